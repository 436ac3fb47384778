/*
 * Turns repaint requests into pending areas and later hands them out for painting. InvalidateRect
 * clips a request, records it with the renderer through RequestRepaint and reports it to the
 * window system; RefreshNow also renders at once. CollectPaintRects then moves pending areas into
 * paint areas and passes the overlapping parts down the tree. Recording and collecting both hold
 * paintSynchronizer, so neither sees the other's half-finished state.
 */
#include <algorithm>

#include "app/YSynchronization.h"
#include "app/YSynchronizationObject.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

YSynchronizer* YControl::paintSynchronizer = nullptr;

namespace {

using Flag = YControl::Flag;

// Right and bottom are inclusive, so -1 makes this empty; with zeros it would cover one pixel.
const YRect kEmptyRect = {0, 0, -1, -1};

bool WindowMayRepaint(const YControl* window) {
    return window != nullptr && window->HasFlag(Flag::PaintEnabled) && !window->HasFlag(Flag::PaintSuspended);
}

}  // namespace

void YControl::Invalidate() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    InvalidateRect(visibleRect);
}

void YControl::InvalidateRect(const YRect& rect) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (!WindowMayRepaint(ownerWindow) || !IsDisplayed())
        return;
    YRect clipped = {std::max(rect.left, visibleRect.left), std::max(rect.top, visibleRect.top),
                     std::min(rect.right, visibleRect.right), std::min(rect.bottom, visibleRect.bottom)};
    if (clipped.IsEmpty())
        return;
    RequestRepaint(clipped);
    // Shifts the area into window coordinates and makes the far edges exclusive. With an offset of
    // 10, columns 5 to 14 become 15 and 25.
    if (YWindowSystem* system = GetWindowSystem())
        system->InvalidateRect(ownerWindow, windowOffset.x + clipped.left, windowOffset.y + clipped.top,
                               windowOffset.x + clipped.right + 1, windowOffset.y + clipped.bottom + 1, 1);
}

bool YControl::RequestRepaint(const YRect& rect) {
    // Tests PaintSuspended but not PaintEnabled, so a direct caller can record an area while
    // painting is disabled.
    if (rect.IsEmpty() || (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::PaintSuspended)))
        return false;
    YSynchronizerScope scope(YControl::paintSynchronizer);
    YStyle* s = GetEffectiveStyle();
    YRenderer* renderer = s != nullptr ? s->GetRenderer(this) : nullptr;
    return renderer != nullptr && renderer->InvalidateRect(this, &rect);
}

void YControl::Redraw() { Invalidate(); }

void YControl::OnTimer() { RefreshNow(); }

void YControl::RenderWindowNow() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (ownerWindow == nullptr || !ownerWindow->HasFlag(Flag::PaintEnabled))
        return;
    if (YWindowSystem* system = GetWindowSystem())
        system->RenderNow(ownerWindow);
}

void YControl::RefreshNow() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (ownerWindow == nullptr || !ownerWindow->HasFlag(Flag::PaintEnabled))
        return;
    Invalidate();
    RenderWindowNow();
}

void YControl::InvalidateWholeControl() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    // Goes around InvalidateRect: the area is not clipped to visibleRect and the window system is
    // not told.
    RequestRepaint({0, 0, DisplayedWidth() - 1, DisplayedHeight() - 1});
}

// The rectangle is in this control's coordinates; null means the parent has no area to add, though
// the control may still have a pending one.
void YControl::CollectPaintRects(const YRect* rect) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (ownerWindow != nullptr && ownerWindow->HasFlag(Flag::PaintSuspended))
        return;
    YSynchronizerScope scope(YControl::paintSynchronizer);
    paintRect = pendingRect;
    paintFlag = pendingFlag;
    if (rect != nullptr) {
        paintFlag = 1;
        if (paintRect.IsEmpty()) {
            paintRect = *rect;
        } else if (!rect->IsEmpty()) {
            // Takes the bounding box, gap included: 0 to 9 joined with 20 to 29 gives 0 to 29.
            paintRect = {std::min(paintRect.left, rect->left), std::min(paintRect.top, rect->top),
                         std::max(paintRect.right, rect->right), std::max(paintRect.bottom, rect->bottom)};
        }
    }
    for (int32 i = 0; i < children.count; ++i) {
        YControl* child = children.items[i];
        // A child that is not displayed loses its pending area, and its descendants are not
        // visited.
        if (!child->IsDisplayed()) {
            child->paintFlag = 0;
            child->pendingFlag = 0;
            child->pendingRect = kEmptyRect;
            continue;
        }
        int32 kx = child->GetWindowX();
        int32 ky = child->GetWindowY();
        YRect part = {std::max(kx, paintRect.left), std::max(ky, paintRect.top),
                      std::min(kx + child->DisplayedWidth() - 1, paintRect.right),
                      std::min(ky + child->DisplayedHeight() - 1, paintRect.bottom)};
        if (part.IsEmpty()) {
            child->CollectPaintRects(nullptr);
        } else {
            // Converts to the child's coordinates. For a child at 50 with width 100 and a paint
            // area of 60 to 200, the overlap 60 to 149 becomes 10 to 99.
            YRect moved = {part.left - kx, part.top - ky, part.right - kx, part.bottom - ky};
            child->CollectPaintRects(&moved);
        }
    }
    pendingFlag = 0;
    pendingRect = kEmptyRect;
}
