/*
 * Routes input down a tree of controls. SendMessage runs once per level: a mouse message follows
 * the capture path or else the child under the pointer, a key follows focusPathChild. At each
 * level the style is asked first, then DispatchMessage, then the child or the control's own
 * OnMessage between TrackPressedButtons and FireClickEvents, and ProcessUnhandled gets what was
 * left. The parent's links hoverChild, capturePathChild and focusPathChild hold the paths; tabNext
 * and tabPrevious form the ring that RebuildTabRing must link before focus can move along it.
 */
#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlWindowLinks.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

// The input half of a control: the route of a message through the tree,
// capture, hover, focus and the tab ring, shortcuts, the cursor and the
// click events.

namespace {

using Flag = YControl::Flag;
using Message = YControlMessage;

// Button bits of the route: the pressed marks of a control as message flags.
constexpr uint8 kLeftBit = 0x01;
constexpr uint8 kMiddleBit = 0x02;
constexpr uint8 kRightBit = 0x04;
constexpr uint8 kButtonBits = 0x07;

// Key values the base handling knows.
constexpr uint32 kKeyTab = 9;
constexpr uint32 kKeyEscape = 27;
constexpr uint32 kKeyLeft = 28;
constexpr uint32 kKeyRight = 29;
constexpr uint32 kKeyUp = 30;
constexpr uint32 kKeyDown = 31;
constexpr uint32 kKeyF1 = 300;

// A range test on the numbering: a mouse kind placed outside LeftDown to MouseLeave would miss the
// positional route in SendMessage.
bool IsMouseKind(int32 kind) { return kind >= Message::LeftDown && kind <= Message::MouseLeave; }

bool IsKeyboardKind(int32 kind) { return kind >= Message::KeyDown && kind <= Message::Char; }

// The pressed mark of the button of a down, up or double-click kind.
Flag PressedFlagOf(int32 kind) {
    // Relies on each group of three being numbered left, right, middle from a multiple of 3:
    // LeftUp is 3 and gives 0, RightUp is 4 and gives 1, MiddleDoubleClick is 8 and gives 2.
    switch (kind % 3) {
        case 0: return Flag::LeftPressed;
        case 1: return Flag::RightPressed;
        default: return Flag::MiddlePressed;
    }
}

// The click event of an up kind (3..5) or a double-click kind (6..8).
YEvent<YOnClickParams, YHandlerNoAdditionals>& ClickEventOf(YControl* c, int32 kind) {
    switch (kind) {
        case Message::LeftUp: return c->OnLeftClick;
        case Message::RightUp: return c->OnRightClick;
        case Message::MiddleUp: return c->OnMiddleClick;
        case Message::LeftDoubleClick: return c->OnLeftDoubleClick;
        case Message::RightDoubleClick: return c->OnRightDoubleClick;
        default: return c->OnMiddleDoubleClick;
    }
}

// Queued to the window manager; the event drops it when it has no handler.
void QueueClick(YEvent<YOnClickParams, YHandlerNoAdditionals>& event, YControl* c, const Message* message) {
    YOnClickParams params = {YGlobalWindows, c, message->x, message->y};
    event.Fire(&params);
}

bool IsInsideClientRect(const YControl* c, int32 x, int32 y) {
    // Message positions are relative to the window, so the control's offset comes off first. Both
    // edges count as inside: a clientRect from 0 to 9 accepts the ten offsets 0 to 9.
    int32 ox = x - c->windowOffset.x;
    int32 oy = y - c->windowOffset.y;
    const YRect& r = c->clientRect;
    return ox >= r.left && ox <= r.right && oy >= r.top && oy <= r.bottom;
}

// Whether a shortcut of the phase takes the key with exactly these
// modifier bits (nothing cleared).
bool ShortcutMatches(YControl* c, uint32 key, uint8 modifiers, uint8 phase) {
    // Handler lists change only under the process-wide lock.
    YEventDetail::GlobalLockScope lock;
    int32 count = c->keyboardShortcuts.HandlerCount();
    for (int32 i = 0; i < count; ++i) {
        if (c->keyboardShortcuts.HandlerAt(i).Matches(static_cast<int32>(key), modifiers, phase))
            return true;
    }
    return false;
}

}  // namespace

// --- Window links ----------------------------------------------------------------

YControl* YFindOpenModalWindow(YControl* control) { return control->FindModalWindow(); }

void YActivateControlWindow(YControl* control) { control->ActivateWindow(); }

void YEndControlModal(YControl* window, int32 result) { window->EndModal(result); }

// --- The route ----------------------------------------------------------------

int32 YControl::SendMessage(YControlMessage* message) {
    // A nonzero result means the message was taken and stops the climb back through the ancestors;
    // 0 lets the caller one level up go on with it.
    YStyle* s = GetEffectiveStyle();
    int32 kind = message->kind;
    int32 result = 0;

    if (IsMouseKind(kind)) {
        YControl* child = ChildAt(message->x, message->y);
        // Worked out before the hover update and the style run, since both can run other code; the
        // display state and AcceptsInput are therefore tested again just before the child is
        // called.
        bool eligible = child != nullptr && child->IsEnabledInTree() && child->HasFlag(Flag::AcceptsInput);
        if (kind <= Message::Wheel)
            UpdateHover(message->x, message->y, child);
        if (s != nullptr) {
            // A nonzero answer from the style ends the route here: neither the children, the
            // shortcuts nor the window's hooks see the message.
            if (int32 answer = s->GetStyleOption(this, message))
                return answer;
        }
        // For mouse kinds this is true while the window tracks the pointer. No child gets the
        // message then, but the hooks still do, because ProcessUnhandled starts from 0.
        if (DispatchMessage(child, message))
            return ProcessUnhandled(message, 0);
        // Capture overrides the position: the message goes down the capture path whatever lies
        // under the pointer, so a release reaches the control that took the press.
        if (capturePathChild != nullptr) {
            result = capturePathChild->SendMessage(message);
            return result != 0 ? result : ProcessUnhandled(message, 0);
        }
        bool declined = false;
        // A control that is itself the captor keeps the message instead of offering it to a child
        // under the pointer.
        if (eligible && child->IsDisplayed() && child->HasFlag(Flag::AcceptsInput) && !IsMouseCaptor()) {
            result = child->SendMessage(message);
            if (result != 0)
                return result;
            declined = true;
        }
        bool pressedHere = true;
        // A release counts only where the matching press was marked. A button pressed elsewhere
        // and released over this control therefore reaches neither OnMessage nor the click events.
        if (kind == Message::LeftUp)
            pressedHere = HasFlag(Flag::LeftPressed);
        else if (kind == Message::RightUp)
            pressedHere = HasFlag(Flag::RightPressed);
        else if (kind == Message::MiddleUp)
            pressedHere = HasFlag(Flag::MiddlePressed);
        if (pressedHere) {
            // The marks are copied before TrackPressedButtons changes them, so a first LeftDown
            // gains no left bit here while its LeftUp does. The bits stay in the message as it
            // climbs to the ancestors.
            if (HasFlag(Flag::LeftPressed))
                message->flags = static_cast<uint8>(message->flags | kLeftBit);
            if (HasFlag(Flag::RightPressed))
                message->flags = static_cast<uint8>(message->flags | kRightBit);
            if (HasFlag(Flag::MiddlePressed))
                message->flags = static_cast<uint8>(message->flags | kMiddleBit);
            // The order matters: focus, capture and marks are set before OnMessage, and marks are
            // dropped and clicks queued after it, so OnMessage finds the control marked as pressed
            // during both the press and the release.
            TrackPressedButtons(message);
            result = OnMessage(message) ? 1 : 0;
            FireClickEvents(message);
        }
        // A child that declined has had its own turn at the cursor further down; setting it again
        // here would replace the child's cursor with this control's.
        if (!declined)
            UpdateCursor(message->x - windowOffset.x, message->y - windowOffset.y);
        return result != 0 ? result : ProcessUnhandled(message, 0);
    }

    if (s != nullptr) {
        if (int32 answer = s->GetStyleOption(this, message))
            return answer;
    }
    // Phase 1 shortcuts fire in DispatchMessage on the way from the window down to the focus,
    // ahead of the focused control. Phase 0 shortcuts fire in ProcessUnhandled on the way back up,
    // once the focused control has declined the key.
    if (IsKeyboardKind(kind)) {
        if (DispatchMessage(focusPathChild, message))
            return 1;
        // The focused control has no focusPathChild, so the descent ends there and it handles the
        // key itself. Its ancestors do not get the key in OnMessage, only in ProcessUnhandled.
        if (ownerWindow != nullptr && ownerWindow->focusedControl != nullptr && focusPathChild != nullptr) {
            result = focusPathChild->SendMessage(message);
        } else {
            TrackPressedButtons(message);
            result = OnMessage(message) ? 1 : 0;
            FireClickEvents(message);
        }
        return result != 0 ? result : ProcessUnhandled(message, 0);
    }
    // Kinds that are neither mouse nor keyboard do not travel down: the control they were sent to
    // handles them itself.
    TrackPressedButtons(message);
    result = OnMessage(message) ? 1 : 0;
    FireClickEvents(message);
    return result != 0 ? result : ProcessUnhandled(message, 0);
}

int32 YControl::ProcessUnhandled(YControlMessage* message, int32 result) {
    int32 kind = message->kind;
    if (kind == Message::KeyDown) {
        if (keyboardShortcuts.FirePress(YGlobalWindows, this, static_cast<int32>(message->key),
                                        static_cast<uint8>(message->flags & ~kButtonBits), message->x, message->y,
                                        0))
            result = 1;
    } else if (kind == Message::KeyUp) {
        // The key-up of a shortcut is swallowed; a held button keeps an
        // exact shortcut from matching.
        if (ShortcutMatches(this, message->key, message->flags, 0))
            result = 1;
    }
    // Hooks run only at a window and only while the result is still 0. They are asked in list
    // order, and the first that returns true keeps the message from the rest.
    if (IsWindow() && result == 0) {
        for (int32 i = 0; i < messageHooks.count; ++i) {
            if (messageHooks.items[i]->OnUnhandledMessage(message)) {
                result = 1;
                break;
            }
        }
    }
    // F1 shows the help of the control under the pointer, not of the focus.
    if (IsWindow() && HasFlag(Flag::HelpOnF1) && kind == Message::KeyDown && message->key == kKeyF1) {
        // The result is not looked at, so help appears even when this window's shortcut or hook
        // took the key. A key taken further down the focus path does not get this far.
        YControl* target = DeepestChildAt(message->x, message->y);
        if (target == nullptr)
            target = this;
        target->ShowHelp(0, target);
    }
    if (HasFlag(Flag::NativeHandling))
        return result;
    // Only the window's answer reaches the native window: a press there
    // counts as handled so that the native window does not move itself.
    if (IsWindow() && HasFlag(Flag::MoveFromDragAreaOnly) && kind >= Message::LeftDown &&
        kind <= Message::MiddleDown)
        return 1;
    return result;
}

// Runs before the message goes any deeper; true keeps it from the children and from this control's
// normal handling.
bool YControl::DispatchMessage(YControl*, YControlMessage* message) {
    int32 kind = message->kind;
    if ((kind == Message::LeftUp || kind == Message::MouseMove) && IsWindow() && HasFlag(Flag::Tracking)) {
        if (kind == Message::MouseMove)
            TrackPointer(message->x, message->y);
        else
            EndTracking(message->x, message->y);
        // The qualified name calls the base handling even when a derived class overrides
        // OnMessage; for these two kinds the base does nothing.
        YControl::OnMessage(message);
        return true;
    }
    if (kind == Message::KeyDown) {
        RefreshCursor();
        return keyboardShortcuts.FirePress(YGlobalWindows, this, static_cast<int32>(message->key),
                                           static_cast<uint8>(message->flags & ~kButtonBits), message->x,
                                           message->y, 1);
    }
    if (kind == Message::KeyUp) {
        RefreshCursor();
        // Only matches and fires nothing. The release is taken so that the focused control does
        // not receive the end of a key whose press was used up as a shortcut.
        return ShortcutMatches(this, message->key, static_cast<uint8>(message->flags & ~kButtonBits), 1);
    }
    return false;
}

bool YControl::OnMessage(YControlMessage* message) {
    switch (message->kind) {
        case Message::KeyDown:
            switch (message->key) {
                case kKeyTab:
                    if (message->flags & Message::Shift)
                        FocusPrevious();
                    else
                        FocusNext();
                    return true;
                // Arrows follow the order of the tab ring, not the layout on screen. A control
                // that needs them for itself has to take them before this base handling.
                case kKeyRight:
                case kKeyDown:
                    FocusNext();
                    return true;
                case kKeyLeft:
                case kKeyUp:
                    FocusPrevious();
                    return true;
                case kKeyEscape: {
                    YControl* window = ownerWindow;
                    // Returning false leaves Escape to ProcessUnhandled here and in the ancestors,
                    // so a phase 0 shortcut or a hook can still use it.
                    if (window == nullptr || !window->HasFlag(Flag::CloseOnEscape))
                        return false;
                    // Asked like the close box: a window that must confirm asks first.
                    if (window->CanClose())
                        window->Close();
                    return true;
                }
                default:
                    return false;
            }
        case Message::KeyUp:
            switch (message->key) {
                // The releases of the keys handled above are taken as well, so that they do not go
                // on alone to shortcuts and hooks.
                case kKeyTab:
                case kKeyLeft:
                case kKeyRight:
                case kKeyUp:
                case kKeyDown:
                    return true;
                case kKeyEscape:
                    return ownerWindow != nullptr && ownerWindow->HasFlag(Flag::CloseOnEscape);
                default:
                    return false;
            }
        case Message::Activate:
            // Losing activation ends such a window's modal run with 2, or
            // closes a window shown without one, unless a window of its own
            // is open above it; asked like the close box.
            if (message->active == 0 && IsWindow() && HasFlag(Flag::ModalClaimsClicks) &&
                (HasFlag(Flag::WindowOpen) || HasFlag(Flag::Shown)) && FindModalWindow() == nullptr &&
                CanClose()) {
                if (HasFlag(Flag::WindowOpen))
                    YEndControlModal(this, 2);
                else
                    Close();
            }
            // False even after closing: activation is only observed here, and ProcessUnhandled can
            // still offer it to the hooks.
            return false;
        default:
            return false;
    }
}

// Turns a left press that nothing else took into sizing or moving the window. The border is tested
// first, so where it overlaps the drag area the window is sized.
bool YControl::OnUnhandledMessage(YControlMessage* message) {
    if (message->kind != Message::LeftDown || !IsWindow())
        return false;
    int32 x = message->x;
    int32 y = message->y;
    if (uint8 border = GetSizingBorderAt(x - windowOffset.x, y - windowOffset.y)) {
        // TrackPressedButtons may have captured the mouse for this same press; that capture is
        // given up before sizing begins.
        ReleaseMouse();
        BeginSizing(x, y, border);
        return true;
    }
    // Without MoveFromDragAreaOnly the window can be moved from anywhere a press was left untaken;
    // with it, only from what the style counts as its caption.
    if (IsMovable() && (!HasFlag(Flag::MoveFromDragAreaOnly) || IsDragArea(x - windowOffset.x, y - windowOffset.y))) {
        ReleaseMouse();
        BeginMoving(x, y);
        return true;
    }
    return false;
}

int32 YControl::ForwardMessage(YControl* to, YControlMessage* message) {
    if (IsMouseKind(message->kind)) {
        int32 fromX = windowOffset.x + (ownerWindow != nullptr ? ownerWindow->posx : 0);
        int32 fromY = windowOffset.y + (ownerWindow != nullptr ? ownerWindow->posy : 0);
        int32 toX = to->windowOffset.x + (to->ownerWindow != nullptr ? to->ownerWindow->posx : 0);
        int32 toY = to->windowOffset.y + (to->ownerWindow != nullptr ? to->ownerWindow->posy : 0);
        // The position is rewritten in the caller's message, so code that goes on using the
        // message after this call sees the shifted values.
        message->x += fromX - toX;
        message->y += fromY - toY;
    }
    return to->SendMessage(message);
}

void YControl::AddMessageHook(YControl* control) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The control must already belong to a window, or nothing is registered. The list holds a
    // plain pointer, so an entry is usable only as long as the control lives.
    if (ownerWindow != nullptr)
        ownerWindow->messageHooks.Add(control);
}

void YControl::SetDefault() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetFlag(Flag::DefaultButton, true);
    font = 1;
    AddMessageHook(this);
}

// --- Pressed buttons and clicks ----------------------------------------------------

void YControl::RepaintForHighlight() {
    if (HasFlag(Flag::HighlightOnHover) && !HasFlag(Flag::CursorFromParent))
        Invalidate();
}

void YControl::TrackPressedButtons(YControlMessage* message) {
    // SetFocus below takes the same lock again, so GetWindowLock has to return one that its
    // holding thread can re-enter.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    switch (message->kind) {
        case Message::LeftDown:
            SetFocus();
            // OnLeftPress is queued at once and only for Clickable controls, while OnLeftClick
            // waits for the release in FireClickEvents.
            if (HasFlag(Flag::Clickable) && IsInsideClientRect(this, message->x, message->y))
                QueueClick(OnLeftPress, this, message);
            // NoMouseCapture exempts only the left press; right and middle presses and double
            // clicks capture regardless.
            if (!HasFlag(Flag::NoMouseCapture))
                CaptureMouse();
            SetFlag(Flag::LeftPressed, true);
            RepaintForHighlight();
            break;
        case Message::RightDown:
        case Message::MiddleDown:
            SetFocus();
            CaptureMouse();
            SetFlag(PressedFlagOf(message->kind), true);
            RepaintForHighlight();
            break;
        case Message::LeftDoubleClick:
        case Message::RightDoubleClick:
        case Message::MiddleDoubleClick:
            // A double click stands for the second press and sets the mark like one, so the
            // release after it clicks again. For down, up, double click, up inside the client
            // rectangle the events are OnLeftClick, OnLeftDoubleClick, OnLeftClick.
            CaptureMouse();
            SetFlag(PressedFlagOf(message->kind), true);
            RepaintForHighlight();
            break;
        case Message::MouseEnter:
            RepaintForHighlight();
            break;
        case Message::FocusGained:
        case Message::FocusLost:
            if (!HasFlag(Flag::CursorFromParent))
                Invalidate();
            break;
        case Message::Activate:
            // The flag is set before the cursor is refreshed, because UpdateCursor asks a control
            // for its cursor only while the window is marked active.
            SetFlag(Flag::WindowActive, message->active != 0);
            if (message->active != 0)
                RefreshCursor();
            break;
        default:
            break;
    }
}

void YControl::FireClickEvents(YControlMessage* message) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    switch (message->kind) {
        case Message::LeftUp:
        case Message::RightUp:
        case Message::MiddleUp:
            // The mark and the capture go wherever the pointer is; only the click depends on the
            // position. Dragging off the control before letting go thus cancels the click.
            SetFlag(PressedFlagOf(message->kind), false);
            ReleaseMouse();
            RepaintForHighlight();
            if (IsInsideClientRect(this, message->x, message->y))
                QueueClick(ClickEventOf(this, message->kind), this, message);
            break;
        case Message::LeftDoubleClick:
        case Message::RightDoubleClick:
        case Message::MiddleDoubleClick:
            if (IsInsideClientRect(this, message->x, message->y))
                QueueClick(ClickEventOf(this, message->kind), this, message);
            break;
        case Message::MouseLeave:
            // With the marks gone, a release that arrives after the pointer has left finds no
            // press here and makes no click.
            SetFlag(Flag::LeftPressed, false);
            SetFlag(Flag::RightPressed, false);
            SetFlag(Flag::MiddlePressed, false);
            RepaintForHighlight();
            break;
        default:
            break;
    }
}

// --- Hit testing ---------------------------------------------------------------------

YControl* YControl::DeepestChildAt(int32 x, int32 y) const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Window positions stay the same at each level, so x and y pass down unchanged. The result is
    // this control when no child is hit, never null.
    const YControl* c = this;
    while (YControl* child = c->ChildAt(x, y))
        c = child;
    return const_cast<YControl*>(c);
}

bool YControl::IsDragArea(int32 x, int32 y) const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YStyle* s = GetEffectiveStyle();
    return s != nullptr && s->IsInCaption(const_cast<YControl*>(this), x, y);
}

// --- Capture and hover ------------------------------------------------------------------

bool YControl::IsMouseCaptor() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The captor is the end of the capture path: its parent points to it and it points no further.
    // A control without a parent is never the captor by this test.
    return parent != nullptr && parent->capturePathChild == this && capturePathChild == nullptr;
}

void YControl::SetHoverChild(YControl* child) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (child == hoverChild)
        return;
    YControl* old = hoverChild;
    // Recorded first: the leave below may look at this link again.
    hoverChild = child;
    // With the new link in place, the old child's OnMouseLeave no longer finds itself in
    // hoverChild and leaves the new value alone.
    if (old != nullptr)
        old->OnMouseLeave();
}

void YControl::UpdateHover(int32 x, int32 y, YControl* child) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Hover stands still during capture and tracking, so controls passed over in a drag are
    // neither entered nor left.
    if (capturePathChild != nullptr || HasFlag(Flag::Tracking) || IsMouseCaptor())
        return;
    if (child == nullptr)
        child = ChildAt(x, y);
    SetHoverChild(child);
    YWindowSystem* system = GetWindowSystem();
    bool routedHover = system != nullptr && (system->GetCapabilities() & YWindowSystem::kCapabilityRoutedHover) != 0;
    // With routed hover the message's arrival is proof enough that the pointer is here, and the
    // position is not tested. The leave branch cannot run then, so the leave has to come from
    // another call.
    if (routedHover || ContainsPoint(x, y)) {
        if (!HasFlag(Flag::MouseOver))
            OnMouseEnter();
    } else if (HasFlag(Flag::MouseOver)) {
        OnMouseLeave();
    }
}

void YControl::SendPointerNotice(int32 kind) {
    // No incoming message lies behind an enter or leave, so position and buttons are read now;
    // without a window system the position is 0, 0.
    YControlMessage notice;
    notice.kind = kind;
    YVector2DT<int32> position = GetMousePosition();
    notice.x = position.x;
    notice.y = position.y;
    if (YWindowSystem* system = GetWindowSystem())
        notice.flags = static_cast<uint8>(system->GetMouseButtons());
    SendMessage(&notice);
}

void YControl::OnMouseEnter() {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // Marked before the parent is told and the notice sent, so that a hover update set off by
        // either does not enter this control a second time.
        SetFlag(Flag::MouseOver, true);
        if (parent != nullptr)
            parent->SetHoverChild(this);
    }
    // Sent after the guarded block has released its own hold of the lock, though a caller such as
    // UpdateHover may still be holding it.
    SendPointerNotice(Message::MouseEnter);
    if (IsWindow()) {
        if (YWindowSystem* system = GetWindowSystem())
            system->TrackMouse(this, true);
    }
}

void YControl::OnMouseLeave() {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        if (IsWindow()) {
            if (YWindowSystem* system = GetWindowSystem())
                system->TrackMouse(this, false);
        }
        // The hovered child leaves first and does the same for its own child, so leave notices go
        // out from the innermost control outwards.
        SetHoverChild(nullptr);
        SetFlag(Flag::MouseOver, false);
        capturePathChild = nullptr;
        if (parent != nullptr && parent->hoverChild == this)
            parent->hoverChild = nullptr;
    }
    SendPointerNotice(Message::MouseLeave);
}

void YControl::ClearHover() {
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // The captured branch is cleared while its link still exists; afterwards it could no
        // longer be reached from here.
        if (capturePathChild != nullptr)
            capturePathChild->ClearHover();
        SetFlag(Flag::MouseOver, false);
        capturePathChild = nullptr;
        for (YControl* c = this; c != nullptr;) {
            // Read before the link is cleared, or the walk would end at the first control.
            YControl* next = c->hoverChild;
            c->SetFlag(Flag::MouseOver, false);
            c->hoverChild = nullptr;
            c = next;
        }
    }
    // Controls along the hover chain lose their marks without a notice of their own; only this
    // control sends one. UpdateHover then builds the hover anew from the present pointer position.
    SendPointerNotice(Message::MouseLeave);
    YVector2DT<int32> position = GetMousePosition();
    UpdateHover(position.x, position.y, nullptr);
}

YVector2DT<int32> YControl::GetMousePosition() const {
    YWindowSystem::Point point = {0, 0};
    if (YWindowSystem* system = GetWindowSystem())
        system->GetMousePosition(ownerWindow, &point);
    return {point.x, point.y};
}

bool YControl::SetMousePosition(int32 x, int32 y) { return SetWindowMousePosition(x + windowOffset.x, y + windowOffset.y); }

bool YControl::SetWindowMousePosition(int32 x, int32 y) {
    YWindowSystem* system = GetWindowSystem();
    return system != nullptr && system->SetMousePosition(ownerWindow, {x, y});
}

// --- Focus and the tab ring ------------------------------------------------------------------

bool YControl::HasFocus() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return ownerWindow != nullptr && ownerWindow->focusedControl == this;
}

bool YControl::ContainsFocus() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (ownerWindow == nullptr || ownerWindow->focusedControl == nullptr)
        return false;
    // True for the focused control and its ancestors. A child below the focused control fails,
    // because SetFocus cleared that control's own link; for the root the loop does not run, and a
    // focus anywhere in the window counts.
    for (const YControl* c = this; c->parent != nullptr; c = c->parent) {
        if (c->parent->focusPathChild != c)
            return false;
    }
    return true;
}

bool YControl::IsEnabledInTree() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!HasFlag(Flag::Enabled))
        return false;
    for (const YControl* c = this; c->parent != nullptr; c = c->parent) {
        const YControl* p = c->parent;
        // A parent without EnablesChildren disables what is below it, except a direct child with
        // NativeHandling. The parent's own Enabled flag is required in both cases.
        if (!c->HasFlag(Flag::NativeHandling) && !p->HasFlag(Flag::EnablesChildren))
            return false;
        if (!p->HasFlag(Flag::Enabled))
            return false;
    }
    return true;
}

bool YControl::CanTakeFocus() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!HasFlag(Flag::TabStop) || !IsEnabledInTree() || !HasFlag(Flag::AcceptsInput))
        return false;
    if (IsDisplayed())
        return true;
    // While the window is not visible its controls need not be displayed to qualify, so the focus
    // can be chosen before the window is shown.
    YWindowSystem* system = GetWindowSystem();
    return system == nullptr || ownerWindow == nullptr || !system->IsWindowVisible(ownerWindow);
}

YControl* YControl::NextTabStop() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // The walk ends at a null link or back at this control, so this control must be on the ring it
    // follows. With no other candidate it returns itself, which lets FocusNext call SetFocus
    // without a null test.
    for (YControl* c = tabNext; c != nullptr && c != this; c = c->tabNext) {
        if (c->CanTakeFocus())
            return c;
    }
    return const_cast<YControl*>(this);
}

YControl* YControl::PreviousTabStop() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    for (YControl* c = tabPrevious; c != nullptr && c != this; c = c->tabPrevious) {
        if (c->CanTakeFocus())
            return c;
    }
    return const_cast<YControl*>(this);
}

void YControl::FocusNext() { NextTabStop()->SetFocus(); }

void YControl::FocusPrevious() { PreviousTabStop()->SetFocus(); }

void YControl::FocusHereOrNext() {
    if (CanTakeFocus())
        SetFocus();
    else
        FocusNext();
}

void YControl::SetFocus() {
    YControl* previous = nullptr;
    {
        YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
        // Activation comes before the tests below, so a window is activated even when it cannot
        // take the focus itself.
        if (IsWindow())
            YActivateControlWindow(this);
        if (HasFocus() || !CanTakeFocus() || ownerWindow == nullptr)
            return;
        previous = ownerWindow->focusedControl;
        // The old path goes, so that no control keeps leading to the old focus.
        if (previous != nullptr) {
            for (YControl* c = previous; c->parent != nullptr; c = c->parent)
                c->parent->focusPathChild = nullptr;
        }
        // The path must end at the new focus; a link left here would carry keys past it to a
        // child.
        focusPathChild = nullptr;
        ownerWindow->focusedControl = this;
        for (YControl* c = this; c->parent != nullptr; c = c->parent)
            c->parent->focusPathChild = c;
    }
    // The notices follow once all links are in place, so a handler that calls HasFocus gets the
    // new state; the old control hears of its loss before the new one of its gain.
    YVector2DT<int32> position = GetMousePosition();
    if (previous != nullptr) {
        YControlMessage lost;
        lost.kind = Message::FocusLost;
        lost.x = position.x;
        lost.y = position.y;
        previous->SendMessage(&lost);
    }
    YControlMessage gained;
    gained.kind = Message::FocusGained;
    gained.x = position.x;
    gained.y = position.y;
    SendMessage(&gained);
}

void YControl::SetEnabled(bool enabled) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // This also ends the round between two controls that are each other's companion: the flag is
    // already set when the call comes back.
    if (HasFlag(Flag::Enabled) == enabled)
        return;
    SetFlag(Flag::Enabled, enabled);
    Invalidate();
    if (companionControl != nullptr)
        companionControl->SetEnabled(enabled);
    // The flag is already off, so the ring search skips this control and the children it disables.
    // If nothing else can take the focus, it stays where it is.
    if (!enabled && ContainsFocus())
        FocusNext();
}

void YControl::SetEnabledAll(const YList<YControl*>& list, bool enabled) {
    for (int32 i = 0; i < list.count; ++i)
        list.items[i]->SetEnabled(enabled);
}

void YControl::RebuildTabRing() {
    // For a control W with children A and B, where A has a child A1, the ring is W, A, A1, B and
    // back to W. It reflects the tree at this moment, so a later change of children needs another
    // call. Called on a control inside a window, it ties that subtree into a ring of its own.
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YControl* last = this;
    // Depth-first pre-order without recursion: the next control after c is
    // its first child, else the next sibling of c or of its nearest ancestor
    // below this control.
    YControl* c = this;
    for (;;) {
        YControl* next = nullptr;
        if (c->children.count > 0) {
            next = c->children.items[0];
        } else {
            // Climbs until an ancestor has a following sibling. From A1 in that example, A has
            // nothing after A1, then W gives B after A. The bound i + 1 leaves out the last child,
            // which has no successor.
            for (YControl* up = c; up != this && next == nullptr; up = up->parent) {
                YControl* p = up->parent;
                for (int32 i = 0; i + 1 < p->children.count; ++i) {
                    if (p->children.items[i] == up) {
                        next = p->children.items[i + 1];
                        break;
                    }
                }
            }
        }
        if (next == nullptr)
            break;
        last->tabNext = next;
        next->tabPrevious = last;
        last = next;
        c = next;
    }
    // Closes the ring in both directions; a control without children ends up linked to itself.
    last->tabNext = this;
    tabPrevious = last;
}

// --- Cursor ----------------------------------------------------------------------------------------

int32 YControl::GetCursorAt(int32 x, int32 y, YCursor** cursorOut) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (IsWindow()) {
        uint8 border = GetSizingBorderAt(x, y);
        // Two bits serve each direction: a border of 5 has bits in both masks and gives 10, 2
        // gives 12, 8 gives 11, and 0 means no border and gives cursor 0.
        bool horizontal = (border & 3) != 0;
        bool vertical = (border & 12) != 0;
        if (horizontal && vertical)
            return 10;
        if (horizontal)
            return 12;
        if (vertical)
            return 11;
        return 0;
    }
    if (HasFlag(Flag::Clickable))
        return 4;
    // The position is moved from this control's origin to the parent's: with offsets 30 here and
    // 10 in the parent, x 5 becomes 25. Clickable was tested first and wins over the parent's
    // cursor.
    if (HasFlag(Flag::CursorFromParent) && parent != nullptr)
        return parent->GetCursorAt(x + windowOffset.x - parent->windowOffset.x,
                                   y + windowOffset.y - parent->windowOffset.y, cursorOut);
    return 0;
}

void YControl::UpdateCursor(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr || ownerWindow == nullptr)
        return;
    int32 cursor = 0;
    // An override other than -1 applies even in an inactive window; without one, an inactive
    // window gets cursor 0.
    if (YGlobalWindows != nullptr && YGlobalWindows->cursorOverride != -1) {
        cursor = YGlobalWindows->cursorOverride;
    } else if (ownerWindow->HasFlag(Flag::WindowActive)) {
        YCursor* object = nullptr;
        cursor = GetCursorAt(x, y, &object);
        if (object != nullptr) {
            system->SetCursor(ownerWindow, object, cursor);
            return;
        }
    }
    YStyle* s = GetEffectiveStyle();
    system->SetCursor(ownerWindow, s != nullptr ? s->GetStdCursor(cursor) : nullptr, cursor);
}

void YControl::RefreshCursor() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YVector2DT<int32> position = GetMousePosition();
    // Serves changes that bring no mouse message, such as keys and activation. With the pointer
    // outside this control the cursor is left alone.
    if (!ContainsPoint(position.x, position.y))
        return;
    YControl* target = DeepestChildAt(position.x, position.y);
    target->UpdateCursor(position.x - target->windowOffset.x, position.y - target->windowOffset.y);
}

// --- Other -------------------------------------------------------------------------------------------

void YControl::SetHelpText(const YString& text) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    helpText = text;
}

void YControl::NotifyHidden() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YStyle* s = GetEffectiveStyle();
    if (YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr)
        renderer->HideControl(this);
    YControlMessage hidden;
    hidden.kind = Message::NotDisplayed;
    SendMessage(&hidden);
    for (int32 i = 0; i < children.count; ++i) {
        YControl* child = children.items[i];
        // A child with Visible off was hidden already, so neither it nor anything below it is
        // notified again.
        if (child->HasFlag(Flag::Visible))
            child->NotifyHidden();
    }
}
