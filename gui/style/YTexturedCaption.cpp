#include <memory>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YPanel.h"

// The caption bar of a captioned control: a panel across the bar holding
// right-aligned buttons for Close, Maximize, Minimize, Collapse and Help.

namespace {

// "CCDE" in memory order.
constexpr int32 kCaptionKey = int32('C') | (int32('C') << 8) | (int32('D') << 16) | (int32('E') << 24);

}  // namespace

YTexturedStyle::ControlCaptionInstance::ControlCaptionInstance(YControl* control) : owner(control) {
    panel = new YPanel(control, YString("CaptionPanel"), false);
    panel->SetFlag(YControl::Flag::NativeHandling, true);
    panel->SetFlag(YControl::Flag::OverlayControl, true);
    panel->SetFlag(YControl::Flag::KeepOnDeleteChildren, true);
    panel->SetFlag(YControl::Flag::EnableSaveState, false);
    panel->OnLeftDoubleClick.AddHandler(control, &YControl::OnCaptionDoubleClick);
}

void YTexturedStyle::ControlCaptionInstance::OnClose(YOnClickParams*) { owner->CloseRequest(); }

void YTexturedStyle::ControlCaptionInstance::OnMaximize(YOnClickParams*) {
    if (owner->IsMaximized())
        owner->Restore();
    else
        owner->Maximize();
}

void YTexturedStyle::ControlCaptionInstance::OnMinimize(YOnClickParams*) { owner->Minimize(); }

void YTexturedStyle::ControlCaptionInstance::OnCollapse(YOnClickParams*) { owner->ToggleCollapsed(); }

void YTexturedStyle::ControlCaptionInstance::OnHelp(YOnClickParams*) { owner->ShowHelp(0, owner); }

YTexturedStyle::ControlCaptionInstance* YTexturedStyle::CaptionInstanceOf(YControl* control) {
    const int slot = control->extensions.Find(kCaptionKey);
    if (slot < 0)
        return nullptr;
    return static_cast<ControlCaptionInstance*>(control->extensions.Slot(slot).object);
}

void YTexturedStyle::PrepareControl(YControl* control) {
    YBaseStyle::PrepareControl(control);
    const YStyleCaption* caption = GetCaptionRecord(control->controltype, control->captiontype);
    ControlCaptionInstance* instance = CaptionInstanceOf(control);
    if (caption != nullptr && instance == nullptr) {
        if (YStyleMakeCaptionButton == nullptr)
            return;
        std::unique_ptr<ControlCaptionInstance> made(new ControlCaptionInstance(control));
        try {
            control->extensions.AddObject(kCaptionKey, made.get());
        } catch (...) {
            delete made->panel;
            throw;
        }
        instance = made.release();
    }
    if (instance != nullptr)
        UpdateCaptionButtons(*instance, control);
}

void YTexturedStyle::AddCaptionButton(ControlCaptionInstance& instance, int32 slot, bool wanted, int32 icon,
                                      void (ControlCaptionInstance::*click)(YOnClickParams*), bool gap) {
    YControl*& button = instance.buttons[slot];
    if (!wanted) {
        if (button != nullptr)
            button->SetVisible(false);
        return;
    }
    if (gap) {
        YLayoutOccupyBorder* border = new YLayoutOccupyBorder(instance.panel, 0, 0, 8, 0);
        (void)border;
    }
    if (button != nullptr) {
        button->SetVisible(true);
    } else {
        static const char* const kNames[ControlCaptionInstance::kButtons] = {"Close", "Maximize", "Minimize",
                                                                            "Collapse", "Help"};
        button = YStyleMakeCaptionButton(instance.panel, YString(kNames[slot]), icon,
                                         YMakeHandler<YOnClickParams>(&instance, click));
    }
    YLayout* right = new YLayoutRight(instance.panel);
    right->AddControl(button);
    ++instance.count;
}

void YTexturedStyle::UpdateCaptionButtons(ControlCaptionInstance& instance, YControl* control) {
    const YStyleCaption* caption = GetCaptionRecord(control->controltype, control->captiontype);
    YPanel* panel = instance.panel;
    if (caption == nullptr) {
        panel->SetVisible(false);
        return;
    }
    const uint8 flags = control->captionFlags;
    panel->posx = caption->contentleftborder;
    panel->posy = caption->contenttopborder;
    panel->sizex = control->DisplayedWidth() - caption->contentleftborder - caption->contentrightborder;
    panel->sizey = caption->captionimageheight - caption->contenttopborder - caption->contentbottomborder;
    panel->ClearLayouts();
    instance.count = 0;
    const bool window = control->IsWindow();
    using I = ControlCaptionInstance;
    AddCaptionButton(instance, I::kClose, (flags & 1) != 0 && window, YStdIcon::Close, &I::OnClose, false);
    AddCaptionButton(instance, I::kMaximize, (flags & 2) != 0 && window && control->IsResizable(true),
                     YStdIcon::Maximize, &I::OnMaximize, false);
    AddCaptionButton(instance, I::kMinimize, (flags & 4) != 0 && window && control->CanMinimize(),
                     YStdIcon::Minimize, &I::OnMinimize, false);
    AddCaptionButton(instance, I::kCollapse, control->HasFlag(YControl::Flag::Collapsable), YStdIcon::Collapse,
                     &I::OnCollapse, false);
    AddCaptionButton(instance, I::kHelp, (flags & 8) != 0 && !control->HasFlag(YControl::Flag::UseParentHelp),
                     YStdIcon::Help, &I::OnHelp, false);
    panel->SetVisible(true);
}

void YTexturedStyle::ReleaseControl(YControl* control) {
    YBaseStyle::ReleaseControl(control);
    const int slot = control->extensions.Find(kCaptionKey);
    if (slot < 0)
        return;
    ControlCaptionInstance* instance = static_cast<ControlCaptionInstance*>(control->extensions.Slot(slot).object);
    delete instance->panel;
    YAttachment& entry = control->extensions.Slot(slot);
    entry.key = -1;
    entry.kind = 0;
    entry.object = nullptr;
    delete instance;
}
