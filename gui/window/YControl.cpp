#include "gui/window/YControl.h"

#include <atomic>

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/window/YRenderer.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YStyle.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

// Caption buttons belong to the styles; their code deletes one.
void YDeleteCaptionButton(YCaptionButton* button) __attribute__((weak));

namespace {

// Numbers the controls created without an id, across the whole process.
std::atomic<int32> controlIdCounter{0};

const YRect kEmptyRect = {0, 0, -1, -1};

// Flag bytes after construction.
const uint8 kDefaultFlags[YControl::kFlagBytes] = {0x00, 0x86, 0xE1, 0x85, 0xC1, 0x36,
                                                    0xD0, 0x14, 0x44, 0x05, 0x00, 0x00};

}  // namespace

int32 YControlIdCounter() { return controlIdCounter.load(); }

void YControlIdIndex::Release() {
    count = 0;
    for (YList<YControl*>& bucket : buckets)
        bucket.Clear();
    if (kind == 2 && object != nullptr)
        delete object;
    object = nullptr;
    kind = 0;
}

void YControl::InitMembers() {
    // What Reset leaves alone.
    idIndex = nullptr;
    captionContent = nullptr;
    clientRect = layoutRect = fullLayoutRect = visibleRect = kEmptyRect;
    windowLock = nullptr;
}

YControl::YControl(YControl* parentControl, const YString& controlId) {
    InitMembers();
    Reset();
    if (controlId.Length() > 0)
        id = controlId;
    else
        id = YString::FromInt64(controlIdCounter.fetch_add(1), 10, 0, '0');
    parent = parentControl;
    ownerWindow = parent != nullptr ? parent->ownerWindow : this;
    posx = posy = sizex = sizey = 0;
    if (parent != nullptr)
        parent->children.Add(this);
}

YControl::YControl() {
    InitMembers();
    Reset();
}

void YControl::Reset() {
    for (int32 i = 0; i < kFlagBytes; ++i)
        flags[i] = kDefaultFlags[i];
    id = YString("IDNotDefined");
    style = nullptr;
    ownerWindow = nullptr;
    parent = nullptr;
    tabNext = nullptr;
    tabPrevious = nullptr;
    posx = posy = sizex = sizey = 0;
    minimalSize = {0, 0};
    maximalSize = {0x7FFFFFFF, 0x7FFFFFFF};
    minclientsizex = minclientsizey = 0;
    collapsedSize = {0, 0};
    positionOffset = {0, 0};
    windowOffset = {0, 0};
    aspectFactor = 1.0f;
    collapseGroupNext = nullptr;
    layoutParameter = 0;
    layoutratiox = layoutratioy = 100;
    layoutborderx = layoutbordery = 0;
    clientControl = nullptr;
    placingLayout = nullptr;
    layoutplacement = 1;
    pendingRect = paintRect = kEmptyRect;
    pendingFlag = paintFlag = 0;
    captiontype = 0;
    controltype = 4;
    font = 0;
    captionFlags = 15;
    focusedControl = nullptr;
    focusPathChild = nullptr;
    companionControl = nullptr;
    hoverChild = nullptr;
    capturePathChild = nullptr;
    modalResult = 0;
    parentWindow = nullptr;
    backgroundBitmap = nullptr;
    sizingGrip = 6;
    sizingBorderCode = 0;
    for (int32& v : sizingRect)
        v = 0;
    SetFlag(Flag::StylePrepared, false);
}

YControl::~YControl() {
    YERWLock* lock = GetWindowLock();
    {
        YSynchronizationGuard guard(lock, kYSyncExclusive, kWaitForever);
        YWindowSystem* system = GetWindowSystem();
        if (IsWindow()) {
            // Child windows outlive their parent window; they only lose it.
            for (int32 i = 0; i < childWindows.count; ++i)
                childWindows.items[i]->parentWindow = nullptr;
            // Closed from a copy: a child window could leave the list.
            YList<YControl*> orphans;
            for (int32 i = 0; i < childWindows.count; ++i)
                orphans.Add(childWindows.items[i]);
            for (int32 i = 0; i < orphans.count; ++i)
                orphans.items[i]->Close();
        }
        if (captionContent != nullptr) {
            YSharedContent::Release(captionContent);
            captionContent = nullptr;
        }
        if (system != nullptr)
            system->SetTimer(this, 0);
        if (IsWindow() && HasFlag(Flag::NativeWindow) && system != nullptr && system->IsWindowVisible(this))
            Hide();
        if (placingLayout != nullptr)
            placingLayout->DetachControl(this);
        while (layouts.count > 0) {
            YLayout* layout = layouts.items[layouts.count - 1];
            layouts.SetCount(layouts.count - 1);
            delete layout;
        }
        layouts.Clear();
        SetFlag(Flag::StylePrepared, false);
        if (YStyle* effective = GetEffectiveStyle()) {
            if (YRenderer* renderer = effective->GetRenderer(this))
                renderer->ReleaseControl(this);
            effective->ReleaseControl(this);
        }
        for (int32 i = 0; i < captionButtons.count; ++i) {
            if (YDeleteCaptionButton != nullptr)
                YDeleteCaptionButton(captionButtons.items[i]);
        }
        captionButtons.Clear();
        while (children.count > 0)
            delete children.items[0];
        if (parent != nullptr) {
            for (int32 i = 0; i < parent->children.count; ++i) {
                if (parent->children.items[i] == this) {
                    parent->children.Delete(i);
                    break;
                }
            }
            // Nothing in the tree may keep pointing at the control.
            if (parent->clientControl == this)
                parent->clientControl = nullptr;
            if (parent->hoverChild == this)
                parent->hoverChild = nullptr;
            if (parent->focusPathChild == this)
                parent->focusPathChild = nullptr;
            if (parent->capturePathChild == this)
                parent->capturePathChild = nullptr;
        }
        if (ownerWindow != nullptr && ownerWindow != this) {
            if (ownerWindow->focusedControl == this)
                ownerWindow->focusedControl = nullptr;
            YList<YControl*>& hooks = ownerWindow->messageHooks;
            for (int32 i = hooks.count - 1; i >= 0; --i) {
                if (hooks.items[i] == this)
                    hooks.Delete(i);
            }
        }
        if (tabNext != nullptr && tabNext != this && tabPrevious != nullptr) {
            tabPrevious->tabNext = tabNext;
            tabNext->tabPrevious = tabPrevious;
        }
        if (IsWindow()) {
            if (HasFlag(Flag::NativeWindow) && YGlobalWindows != nullptr) {
                YList<YControl*>& list = YGlobalWindows->windows;
                for (int32 i = 0; i < list.count; ++i) {
                    if (list.items[i] == this) {
                        list.Delete(i);
                        break;
                    }
                }
            }
            if (parentWindow != nullptr) {
                YList<YControl*>& list = parentWindow->childWindows;
                for (int32 i = 0; i < list.count; ++i) {
                    if (list.items[i] == this) {
                        list.Delete(i);
                        break;
                    }
                }
            }
            if (HasFlag(Flag::NativeWindow) && system != nullptr)
                system->DestroyWindow(this);
        }
        if (idIndex != nullptr) {
            idIndex->Release();
            delete idIndex;
            idIndex = nullptr;
        }
    }
    if (IsWindow() && windowLock != nullptr) {
        delete windowLock;
        windowLock = nullptr;
    }
}

YERWLock* YControl::GetWindowLock() const { return ownerWindow != nullptr ? ownerWindow->windowLock : nullptr; }

YStyle* YControl::GetEffectiveStyle() const {
    if (ownerWindow != nullptr && ownerWindow->style != nullptr)
        return ownerWindow->style;
    return YGlobalWindows != nullptr ? YGlobalWindows->defaultStyle : nullptr;
}

YWindowSystem* YControl::GetWindowSystem() {
    return YGlobalWindows != nullptr ? YGlobalWindows->windowSystem : nullptr;
}

void YControl::FireOnNotify() {
    // Queued to the window manager, whose queue the user-interface thread
    // drains; the event queues nothing when it has no handler. Before any
    // window manager exists the processor is null, and an event without a
    // processor calls its handlers at once.
    YOnNotifyParams params = {YGlobalWindows, this};
    OnNotify.Fire(&params);
}

void YControl::CallNotifyHandlers() {
    YOnNotifyParams params = {nullptr, this};
    OnNotify.Fire(&params);
}

bool YControl::HandleChildRequest(intptr_t request) {
    return parent != nullptr ? parent->HandleChildRequest(request) : false;
}

void YControl::Paint(YDrawer*) {}

bool YControl::ProvidesOwnHelp() { return false; }

void YControl::OnCollapsedChanged() {}
