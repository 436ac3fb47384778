/*
 * Moves, sizes, shapes and activates a control's window by passing requests to the window system
 * while the window lock is held. Maximizing, restoring and minimizing share one path: give up the
 * mouse capture, change the window, then end a running drag through ClearPressFlag. Popup
 * placement and centering compute a corner from the screen's work area and hand it to
 * SetWindowPosition. The modal lookup climbs and then descends the window tree, and ActivateWindow
 * uses its answer to choose which window comes forward.
 */
#include <algorithm>

#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

namespace {

using Flag = YControl::Flag;

// Depth-first search that tests a child before its own children, so within a branch the outermost
// open window wins. A child that fails the test is still searched below. The starting window
// itself is never returned.
YControl* FindOpenChildWindow(const YControl* window) {
    for (int32 i = 0; i < window->childWindows.count; ++i) {
        YControl* child = window->childWindows.items[i];
        if (child->HasFlag(Flag::WindowOpen) && child->IsDisplayed())
            return child;
        if (YControl* found = FindOpenChildWindow(child))
            return found;
    }
    return nullptr;
}

}  // namespace

bool YControl::IsMaximized() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    return system != nullptr && ownerWindow != nullptr && system->IsWindowMaximized(ownerWindow);
}

bool YControl::IsMinimized() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    return system != nullptr && ownerWindow != nullptr && system->IsWindowMinimized(ownerWindow);
}

void YControl::Maximize() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr || ownerWindow == nullptr)
        return;
    // One resizable axis is enough. The flags come from this control, while the window being
    // changed is ownerWindow.
    if (!HasFlag(Flag::ResizableX) && !HasFlag(Flag::ResizableY))
        return;
    system->SetMouseCapture(ownerWindow, false);
    system->MaximizeWindow(ownerWindow);
    // A drag begun before the change holds a sizing rectangle for the old bounds, so it is ended
    // here.
    ClearPressFlag();
}

void YControl::Restore() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr || ownerWindow == nullptr)
        return;
    if (!HasFlag(Flag::ResizableX) && !HasFlag(Flag::ResizableY))
        return;
    system->SetMouseCapture(ownerWindow, false);
    system->RestoreWindow(ownerWindow);
    ClearPressFlag();
}

// Maximize and Restore repeat their own checks, so on a control that is resizable in neither
// direction this changes nothing.
void YControl::ToggleMaximize() {
    if (IsMaximized())
        Restore();
    else
        Maximize();
}

// Tests the same chain that Minimize walks: from the owner window up through open windows,
// including the first one that is not open. One TopLeftAnchored window in that chain refuses the
// whole request. Without an owner window the answer is true.
bool YControl::CanMinimize() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    for (const YControl* w = ownerWindow; w != nullptr; w = w->parentWindow) {
        if (w->HasFlag(Flag::TopLeftAnchored))
            return false;
        if (!w->HasFlag(Flag::WindowOpen))
            return true;
    }
    return true;
}

void YControl::Minimize() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    // CanMinimize takes the window lock again while it is held here, so the lock has to allow
    // nested entry by one thread.
    if (system == nullptr || !CanMinimize())
        return;
    YControl* w = ownerWindow;
    // Goes from the inside out. For an open dialog above a main window that lacks WindowOpen, the
    // dialog is minimized first, then the main window, and the loop stops there.
    while (w != nullptr) {
        system->SetMouseCapture(w, false);
        system->MinimizeWindow(w);
        if (!w->HasFlag(Flag::WindowOpen))
            break;
        w = w->parentWindow;
    }
    ClearPressFlag();
}

void YControl::ClearPressFlag() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (!HasFlag(Flag::Tracking))
        return;
    // Must be worked out before the flags are reset below, because Moving and sizingBorderCode
    // tell whether a sizing frame can be on screen. A system with live sizing draws no frame, so
    // nothing has to be erased.
    bool frameShown = !HasFlag(Flag::Moving) && sizingBorderCode != 0;
    YWindowSystem* system = GetWindowSystem();
    if (frameShown && system != nullptr && (system->GetCapabilities() & YWindowSystem::kCapabilityLiveSizing) == 0)
        system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], false);
    SetFlag(Flag::Moving, false);
    SetFlag(Flag::Tracking, false);
    sizingBorderCode = 0;
    ReleaseMouse();
}

int32 YControl::ProcessPendingEvents() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    return system != nullptr && ownerWindow != nullptr ? system->ProcessPendingEvents(ownerWindow) : 0;
}

void YControl::SetWindowBounds(const YRect& bounds) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (YWindowSystem* system = GetWindowSystem(); system != nullptr && ownerWindow != nullptr)
        system->SetWindowBounds(ownerWindow, bounds);
}

void YControl::SetWindowPosition(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (YWindowSystem* system = GetWindowSystem(); system != nullptr && ownerWindow != nullptr)
        system->SetWindowPosition(ownerWindow, {x, y});
}

void YControl::PlacePopupAt(int32 x, int32 y) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    // The requested point selects the work area, whose right and bottom edges are inclusive. With
    // area.right 1919, a width of 200 and x 1800, the popup would end at 1999, so x becomes 1720
    // and it ends at 1919.
    YRect area = system->GetScreenWorkArea({x, y});
    int32 w = DisplayedWidth();
    int32 h = DisplayedHeight();
    if (area.right < x + w - 1)
        x = area.right - w + 1;
    if (area.bottom < y + h - 1)
        y = area.bottom - h + 1;
    // Runs after the far-edge correction, so a popup larger than the work area keeps its top left
    // corner in view.
    x = std::max(x, area.left);
    y = std::max(y, area.top);
    SetWindowPosition(x, y);
}

void YControl::CenterOnScreen() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    // This point just selects the work area: the middle of the parent window, or the origin
    // without one. A parent at 100 with width 401 covers 100 to 500 and gives (200 + 401 - 1) / 2
    // = 300. The window is then centered in that area, not over the parent.
    YWindowSystem::Point point = {0, 0};
    if (YControl* p = ownerWindow != nullptr ? ownerWindow->parentWindow : nullptr) {
        int32 px = p->GetWindowX();
        int32 py = p->GetWindowY();
        point = {(2 * px + p->DisplayedWidth() - 1) / 2, (2 * py + p->DisplayedHeight() - 1) / 2};
    }
    YRect area = system->GetScreenWorkArea(point);
    int32 cx = (area.left + area.right) / 2;
    int32 cy = (area.top + area.bottom) / 2;
    SetWindowPosition(cx - DisplayedWidth() / 2, cy - DisplayedHeight() / 2);
}

void YControl::SetWindowShape(YWindowShape* newShape) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Compares addresses, so passing the same object again has no effect even if its contents have
    // changed.
    if (newShape == shape)
        return;
    shape = newShape;
    if (shape == nullptr)
        return;
    // The shape dictates the size from here on, so automatic sizing and resizing by the user are
    // switched off before its dimensions are taken over.
    SetFlag(Flag::AutoDetectMinimalSize, false);
    SetFlag(Flag::ResizableX, false);
    SetFlag(Flag::ResizableY, false);
    YVector2DT<int32> oldSize = {sizex, sizey};
    sizex = shape->GetWidth();
    sizey = shape->GetHeight();
    YVector2DT<int32> newSize = {sizex, sizey};
    YWindowSystem* system = GetWindowSystem();
    if (system != nullptr)
        system->SetWindowSize(this, {newSize.x, newSize.y});
    // The control learns its new size before the mask is rendered and passed on, so the mask meets
    // a window that already has the shape's dimensions.
    OnWindowResized(oldSize, newSize);
    YAlphaMask mask;
    shape->Render(mask);
    if (system != nullptr)
        system->SetWindowShape(this, mask);
    SetFlag(Flag::MoveFromDragAreaOnly, false);
    captiontype = 0;
}

void YControl::ShowSizingFrame() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (YWindowSystem* system = GetWindowSystem())
        system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], true);
}

void YControl::HideSizingFrame() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (YWindowSystem* system = GetWindowSystem())
        system->DrawSizingFrame(this, sizingRect[0], sizingRect[1], sizingRect[2], sizingRect[3], false);
}

bool YControl::IsWindowVisible() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    return system != nullptr && ownerWindow != nullptr && system->IsWindowVisible(ownerWindow);
}

// Climbs to the nearest open window, or to the topmost one, and searches below it. Because the
// starting point is not a result, a control inside the innermost open window gets null and is not
// blocked by its own window.
YControl* YControl::FindModalWindow() const {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    const YControl* w = ownerWindow != nullptr ? ownerWindow : this;
    while (!w->HasFlag(Flag::WindowOpen) && w->parentWindow != nullptr)
        w = w->parentWindow;
    return FindOpenChildWindow(w);
}

bool YControl::HasNoModalWindow() const { return FindModalWindow() == nullptr; }

void YControl::ActivateWindow() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return;
    YControl* modal = FindModalWindow();
    // An open modal window takes precedence, so activating a window behind it brings the modal one
    // forward instead.
    YControl* target = modal != nullptr ? modal->ownerWindow : ownerWindow;
    if (target != nullptr)
        system->ActivateWindow(target);
}

bool YWindows::AnyWindowVisible() {
    for (int32 i = 0; i < windows.count; ++i) {
        if (windows.items[i]->IsWindowVisible())
            return true;
    }
    return false;
}

// True means that Run was entered and has returned; false means it was never started.
bool YWindows::RunIfAnyWindowVisible() {
    if (!AnyWindowVisible() || windowSystem == nullptr)
        return false;
    windowSystem->Run();
    return true;
}
