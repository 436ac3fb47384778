/*
 * Paints a window's controls from the top down, so children are drawn over their parent.
 * PaintWindowTree decides between a full and a partial paint, and PaintSubtree then limits each
 * control to its own clip and passes it to the renderer of its style. The draw state is computed
 * from the current flags on each call, and timers are left to the window system.
 */
#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "core/YColor.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

// The control's side of painting: the draw state it reports, its
// background and content, the order in which a window's tree is painted,
// and the control's timer.

namespace {

using Flag = YControl::Flag;

}  // namespace

YColor YControl::GetStyleColor(int32 index) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YStyle* s = GetEffectiveStyle();
    if (s == nullptr)
        return YColor{0, 0, 0, 255};
    // GetDrawState takes the same window lock again, so shared locking has to nest.
    return s->GetStdColor(index, this, GetDrawState());
}

// The bits add up: enabled 1, focused 2, hovered 4, pressed 8, so an enabled, focused control
// under the mouse gives 7. The last two also need the control to have opted in by its flag.
uint32 YControl::GetDrawState() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    uint32 state = 0;
    if (IsEnabledInTree())
        state |= 1;
    if (HasFocus())
        state |= 2;
    if (HasFlag(Flag::MouseOver) && HasFlag(Flag::HighlightOnHover))
        state |= 4;
    if (HasFlag(Flag::ShowsPressed) && HasFlag(Flag::LeftPressed))
        state |= 8;
    return state;
}

void YControl::PaintBackground(YDrawer* drawer) {
    // A window's bitmap replaces the style's background instead of being drawn over it.
    if (IsWindow() && backgroundBitmap != nullptr) {
        drawer->BitBlt(0, 0, DisplayedWidth() - 1, DisplayedHeight() - 1, *backgroundBitmap, 0, 0, 255, 3);
        return;
    }
    if (YStyle* s = GetEffectiveStyle())
        s->DrawBackground(this, drawer);
}

// The background goes first because the content is drawn on top of it. A collapsed control shows
// its background alone.
void YControl::PaintAll(YDrawer* drawer) {
    PaintBackground(drawer);
    if (!HasFlag(Flag::Collapsed))
        Paint(drawer);
}

void YControl::PaintWindowTree() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (ownerWindow == nullptr)
        return;
    // In this case no rectangles are collected, and PaintSubtree must use visibleRect without
    // reading paintRect.
    bool whole = ownerWindow->HasFlag(Flag::PaintSuspended);
    if (!whole)
        CollectPaintRects(nullptr);
    if (IsDisplayed())
        PaintSubtree(whole);
}

void YControl::PaintSubtree(bool whole) {
    YRect clip = visibleRect;
    if (!whole) {
        // Intersection of the two: {10, 10, 60, 60} with {0, 0, 49, 99} gives {10, 10, 49, 60}.
        // Rectangles that do not meet give right below left or bottom below top, which is empty.
        clip = {std::max(paintRect.left, visibleRect.left), std::max(paintRect.top, visibleRect.top),
                std::min(paintRect.right, visibleRect.right), std::min(paintRect.bottom, visibleRect.bottom)};
        if (paintRect.IsEmpty())
            clip = {0, 0, -1, -1};
    }
    // Depends on the clip alone, so OnPainted is also called for a control that has no style or
    // renderer.
    bool painted = !clip.IsEmpty();
    if (painted) {
        YStyle* s = GetEffectiveStyle();
        if (YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr)
            renderer->PaintControl(this, &clip);
    }
    // Children are visited even if this control had nothing to paint, since each has its own
    // rectangles. A child that is not displayed takes its whole subtree out.
    for (int32 i = 0; i < children.count; ++i) {
        YControl* child = children.items[i];
        if (child->IsDisplayed())
            child->PaintSubtree(whole);
    }
    // What was painted is told so once its children are done too.
    if (painted) {
        YOnNotifyParams params = {nullptr, this};
        OnPainted.Call(&params);
    }
}

void YControl::StartTimer(int32 intervalMs) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (YWindowSystem* system = GetWindowSystem())
        system->SetTimer(this, intervalMs);
}

void YControl::StopTimer() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // An interval of 0 stops the timer, so StartTimer(0) has the same effect.
    if (YWindowSystem* system = GetWindowSystem())
        system->SetTimer(this, 0);
}
