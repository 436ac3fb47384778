/*
 * Builds and refreshes the caption panel that a textured style puts on a control. PrepareControl
 * keeps one ControlCaptionInstance per control in the control's extension table, and
 * UpdateCaptionButtons lays the buttons out again from the control's current flags and
 * descriptions. Buttons are made once and afterwards shown, hidden or updated. A button for a
 * YCaptionButton is owned by a tag in that description's table and points back to the description,
 * which is how OnExtra gets from a click to it. ReleaseControl takes this apart and needs the
 * control and its descriptions to exist still.
 */
#include <memory>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YCaptionButton.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindowSystem.h"

// The caption bar of a captioned control: a panel across the bar holding
// right-aligned buttons for Close, Maximize, Minimize, Collapse and Help,
// then one for each of the control's YCaptionButtons.

namespace {

// The first character goes to the lowest byte: "CCDE" becomes 0x45444343. The array length of 5
// includes the terminating zero, so a key of another length does not compile.
constexpr int32 Key(const char (&name)[5]) {
    return int32(uint8(name[0])) | (int32(uint8(name[1])) << 8) | (int32(uint8(name[2])) << 16) |
           (int32(uint32(uint8(name[3])) << 24));
}

// Keys in memory order: the caption record in the control, the made button
// in a description, the description in the made button.
constexpr int32 kCaptionKey = Key("CCDE");
constexpr int32 kExtraTagKey = Key("CSBC");
constexpr int32 kDescriptionKey = Key("CCBI");

// Stores an entry, replacing one under the key when asked; a table with no
// room left refuses it and the caller keeps what it offered.
template <int N>
void StoreExtension(YAttachmentTable<N>& table, int32 key, int32 kind, void* value, bool replace) {
    const int existing = replace ? table.Find(key) : -1;
    if (existing < 0) {
        // A free slot has the key -1. Looking for one first turns a full table into an exception
        // before anything is stored, so a caller's unique_ptr still owns the value. Replacing an
        // entry needs no free slot.
        bool room = false;
        for (int i = 0; i < N && !room; ++i)
            room = table.Slot(i).key == -1;
        if (!room)
            throw YException(YString(), YTranslate(YString("Control extension table is full.")), 0);
    }
    // Kind 2 hands an object over to the table, and RemoveExtension deletes it; other kinds store
    // the bare pointer value and own nothing.
    if (kind == 2)
        table.SetObject(key, static_cast<YObject*>(value));
    else
        table.Set(key, kind, reinterpret_cast<intptr_t>(value));
}

// Empties the key's slot, deleting what it owns.
template <int N>
void RemoveExtension(YAttachmentTable<N>& table, int32 key) {
    const int slot = table.Find(key);
    if (slot < 0)
        return;
    YAttachment& entry = table.Slot(slot);
    YObject* owned = entry.kind == 2 ? entry.object : nullptr;
    // The slot is cleared before the delete, so code run by the destructor no longer finds the
    // entry.
    entry.key = -1;
    entry.kind = 0;
    entry.value = 0;
    delete owned;
}

}  // namespace

// The record only points at the panel: whoever deletes the record deletes the panel first, as
// ReleaseControl and the failure path of PrepareControl do. Double clicks go straight to the
// control, button clicks to this record's handlers.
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

void YTexturedStyle::ControlCaptionInstance::OnHelp(YOnClickParams*) {
    // Command, Option and Shift held: the documentation export instead.
    constexpr uint32 kExportGesture = YControlMessage::Command | YControlMessage::Option | YControlMessage::Shift;
    YWindowSystem* system = YControl::GetWindowSystem();
    if (system != nullptr && (system->GetMouseButtons() & kExportGesture) == kExportGesture)
        YRequestDocumentation(owner);
    else
        owner->ShowHelp(0, owner);
}

void YTexturedStyle::ControlCaptionInstance::OnExtra(YOnClickParams* params) {
    YControl* button = dynamic_cast<YControl*>(params->sender);
    YCaptionButton* description = button != nullptr ? DescriptionOf(button) : nullptr;
    if (description == nullptr)
        return;
    description->pushed = 1;
    // Brings the description in line with the widget before the click is fired, so that handlers
    // read the state the button shows. The query is weak and null without the widgets library.
    if ((description->flags & YCaptionButton::kSwitchable) != 0 && YStyleCaptionButtonSwitched != nullptr) {
        const bool on = YStyleCaptionButtonSwitched(button);
        if (description->IsOn() != on)
            description->StoreState(on);
    }
    description->FireClicked(button);
}

YTexturedStyle::SpecialCaptionButtonTag::~SpecialCaptionButtonTag() { delete button; }

YControl* YTexturedStyle::CaptionButtonOf(YCaptionButton* description) {
    const int slot = description->extensions.Find(kExtraTagKey);
    if (slot < 0)
        return nullptr;
    return static_cast<SpecialCaptionButtonTag*>(description->extensions.Slot(slot).object)->button;
}

YCaptionButton* YTexturedStyle::DescriptionOf(YControl* button) {
    const int slot = button->extensions.Find(kDescriptionKey);
    if (slot < 0)
        return nullptr;
    // The entry is a bare pointer of kind 1: the button does not own its description, which has to
    // outlive it.
    return reinterpret_cast<YCaptionButton*>(button->extensions.Slot(slot).value);
}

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
    // An existing instance is reused, so preparing a control again only refreshes it. If the
    // caption type no longer has a record, the instance stays and UpdateCaptionButtons hides its
    // panel.
    if (caption != nullptr && instance == nullptr) {
        if (YStyleMakeCaptionButton == nullptr)
            return;
        std::unique_ptr<ControlCaptionInstance> made(new ControlCaptionInstance(control));
        try {
            StoreExtension(control->extensions, kCaptionKey, 2, made.get(), false);
        } catch (...) {
            // Deleting the record does not delete the panel, so that is done here; the unique_ptr
            // frees the record.
            delete made->panel;
            throw;
        }
        instance = made.release();
    }
    if (instance != nullptr)
        UpdateCaptionButtons(*instance, control);
}

// Shows or hides one button, making it only the first time it is wanted. The pointer is passed by
// reference, so a new button lands in the instance's array or the description's tag and is found
// there on the next update.
void YTexturedStyle::AddCaptionButton(ControlCaptionInstance& instance, YControl*& button, bool wanted,
                                      const YString& name, YSharedContent* content,
                                      void (ControlCaptionInstance::*click)(YOnClickParams*), bool gap) {
    if (!wanted) {
        if (button != nullptr)
            button->SetVisible(false);
        return;
    }
    if (gap)
        new YLayoutOccupyBorder(instance.panel, 0, 0, 8, 0);
    if (button != nullptr)
        button->SetVisible(true);
    else
        button = YStyleMakeCaptionButton(instance.panel, name, content, YMakeHandler<YOnClickParams>(&instance, click));
    // Needed on each update, because UpdateCaptionButtons has cleared the layouts; the order of
    // the calls thus decides the order of the buttons. The count covers the buttons placed so far.
    YLayout* right = new YLayoutRight(instance.panel);
    right->AddControl(button);
    ++instance.count;
}

void YTexturedStyle::AddStandardCaptionButton(ControlCaptionInstance& instance, int32 slot, bool wanted, int32 icon,
                                              void (ControlCaptionInstance::*click)(YOnClickParams*)) {
    static const char* const kNames[ControlCaptionInstance::kButtons] = {"Close", "Maximize", "Minimize",
                                                                        "Collapse", "Help"};
    YSharedContent* content = nullptr;
    // The icon content is created only when the button is still to be made; otherwise content
    // stays null and is passed on and released as null.
    if (wanted && instance.buttons[slot] == nullptr) {
        YSharedContent::Create(content);
        content->data.SetStdIcon(icon);
    }
    try {
        AddCaptionButton(instance, instance.buttons[slot], wanted, YString(kNames[slot]), content, click, false);
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
}

void YTexturedStyle::AddExtraCaptionButton(ControlCaptionInstance& instance, YCaptionButton* description,
                                           int32 index) {
    SpecialCaptionButtonTag* tag = nullptr;
    const int found = description->extensions.Find(kExtraTagKey);
    if (found >= 0) {
        tag = static_cast<SpecialCaptionButtonTag*>(description->extensions.Slot(found).object);
    } else {
        // The tag is stored before its button exists. If making the button throws, the tag stays
        // with a null button and the next update tries again.
        std::unique_ptr<SpecialCaptionButtonTag> made(new SpecialCaptionButtonTag());
        StoreExtension(description->extensions, kExtraTagKey, 2, made.get(), false);
        tag = made.release();
    }
    const uint8 f = description->flags;
    const bool gap = (f & YCaptionButton::kGapBefore) != 0 && instance.count > 0;
    // The button counts as wanted even if the description is invisible: it keeps its place in the
    // layouts and is hidden below. Index 2 gives the name "Button2".
    AddCaptionButton(instance, tag->button, true,
                     YFormat::Create(YString("Button{0}")).ArgInt64(index).GetResult(), description->content,
                     &ControlCaptionInstance::OnExtra, gap);
    YControl* button = tag->button;
    StoreExtension(button->extensions, kDescriptionKey, 1, description, true);
    button->SetHelpText(description->helpText);
    button->SetVisible((f & YCaptionButton::kVisible) != 0);
    button->SetEnabled((f & YCaptionButton::kEnabled) != 0);
    if (YStyleSetCaptionButtonToggle == nullptr)
        return;
    // A description can lose the flag between updates, so a reused button is turned back into a
    // push button.
    if ((f & YCaptionButton::kSwitchable) == 0) {
        YStyleSetCaptionButtonToggle(button, false, nullptr, false, nullptr);
        return;
    }
    YSharedContent* switched = (f & YCaptionButton::kHasSwitchedContent) != 0 ? description->switchedContent : nullptr;
    YStyleSetCaptionButtonToggle(button, true, description->stateCell, (f & YCaptionButton::kSwitched) != 0, switched);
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
    // The panel is the caption image less its content borders: a control 200 wide with borders of
    // 4 and 6 gets a panel 190 wide.
    panel->sizex = control->DisplayedWidth() - caption->contentleftborder - caption->contentrightborder;
    panel->sizey = caption->captionimageheight - caption->contenttopborder - caption->contentbottomborder;
    panel->ClearLayouts();
    instance.count = 0;
    const bool window = control->IsWindow();
    using I = ControlCaptionInstance;
    // Bits 1, 2, 4 and 8 of captionFlags ask for Close, Maximize, Minimize and Help; the first
    // three also need a window. Collapse follows the Collapsable flag alone.
    AddStandardCaptionButton(instance, I::kClose, (flags & 1) != 0 && window, YStdIcon::Close, &I::OnClose);
    AddStandardCaptionButton(instance, I::kMaximize, (flags & 2) != 0 && window && control->IsResizable(true),
                             YStdIcon::Maximize, &I::OnMaximize);
    if (YControl* maximize = instance.buttons[I::kMaximize]; maximize != nullptr && YStyleSetCaptionButtonToggle)
        YStyleSetCaptionButtonToggle(maximize, true, nullptr, control->IsMaximized(), nullptr);
    AddStandardCaptionButton(instance, I::kMinimize, (flags & 4) != 0 && window && control->CanMinimize(),
                             YStdIcon::Minimize, &I::OnMinimize);
    AddStandardCaptionButton(instance, I::kCollapse, control->HasFlag(YControl::Flag::Collapsable),
                             YStdIcon::Collapse, &I::OnCollapse);
    AddStandardCaptionButton(instance, I::kHelp,
                             (flags & 8) != 0 && !control->HasFlag(YControl::Flag::UseParentHelp), YStdIcon::Help,
                             &I::OnHelp);
    // Runs from last to first, so each description is placed after the one that follows it in the
    // list.
    for (int32 i = control->captionButtons.count - 1; i >= 0; --i)
        AddExtraCaptionButton(instance, control->captionButtons.items[i], i);
    panel->SetVisible(true);
}

void YTexturedStyle::ReleaseControl(YControl* control) {
    YBaseStyle::ReleaseControl(control);
    const int slot = control->extensions.Find(kCaptionKey);
    if (slot < 0)
        return;
    ControlCaptionInstance* instance = static_cast<ControlCaptionInstance*>(control->extensions.Slot(slot).object);
    // The extra buttons go before the panel that contains them, through their tags, so no
    // description keeps a pointer to a button of a deleted panel.
    for (int32 i = control->captionButtons.count - 1; i >= 0; --i)
        RemoveExtension(control->captionButtons.items[i]->extensions, kExtraTagKey);
    delete instance->panel;
    // The record goes last, because it holds the panel pointer and the buttons' click handlers
    // refer to it.
    RemoveExtension(control->extensions, kCaptionKey);
}
