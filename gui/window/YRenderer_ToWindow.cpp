/*
 * Draws controls straight into the drawer of their owner window, shifted by the control's window
 * offset, with no pixels kept per control. InvalidateRect records damage on the control and, when
 * forwarding is on, on the owner window as well; PaintControl later draws one rectangle. As
 * nothing is stored per control, the prepare, hide and release calls have nothing to do.
 */
#include "gui/window/YRenderer_ToWindow.h"

#include <algorithm>

#include "gfx/bitmap/YBitmap.h"
#include "gui/window/YDrawerUsingStyle.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

YRenderer_ToWindow::YRenderer_ToWindow(int32 forwardToWindow) : forwardToWindow_(forwardToWindow) {}

void YRenderer_ToWindow::PrepareControl(YControl*) {}

bool YRenderer_ToWindow::InvalidateRect(YControl* control, const YRect* rect) {
    if (!MergeInvalidRect(control, *rect))
        return false;
    YControl* window = control->ownerWindow;
    // When the control is the window itself, its rectangle was merged above already.
    if (forwardToWindow_ == 0 || window == nullptr || window == control)
        return true;
    const int32 x = control->windowOffset.x;
    const int32 y = control->windowOffset.y;
    const YRect& visible = window->visibleRect;
    // Corners are inclusive: columns 0 to 9 at offset 95, in a window visible from 0 to 99, become
    // 95 to 99.
    const YRect inWindow = {std::max(rect->left + x, visible.left), std::max(rect->top + y, visible.top),
                            std::min(rect->right + x, visible.right), std::min(rect->bottom + y, visible.bottom)};
    // Outside the window's visible part there is nothing of it to repaint.
    if (!inWindow.IsEmpty())
        MergeInvalidRect(window, inWindow);
    return true;
}

void YRenderer_ToWindow::PaintControl(YControl* control, const YRect* rect) {
    if (control->controltype == YControlType::Empty)
        return;
    YWindowSystem* system = YControl::GetWindowSystem();
    YDrawer* window = system != nullptr ? system->GetWindowDrawer(control->ownerWindow) : nullptr;
    if (window == nullptr)
        return;
    YDrawerUsingStyle<YDrawer> drawer(control);
    drawer.target = window;
    drawer.originX = control->windowOffset.x;
    drawer.originY = control->windowOffset.y;
    drawer.width = PaintWidth(control);
    drawer.height = PaintHeight(control);
    // The window's drawer clips in window coordinates, so the origin is added. The clip has to
    // stand before PaintAll, which draws the whole control.
    window->SetClipRect({rect->left + drawer.originX, rect->top + drawer.originY, rect->right + drawer.originX,
                         rect->bottom + drawer.originY});
    control->PaintAll(&drawer);
}

YDrawer* YRenderer_ToWindow::CreateDrawer(YControl* control) { return new YDrawerUsingStyle<YDrawer>(control); }

void YRenderer_ToWindow::DeleteDrawer(YControl*, YDrawer* drawer) { delete drawer; }

void YRenderer_ToWindow::BitmapChanged(YBitmap*) {}

void YRenderer_ToWindow::ResizeBitmap(YBitmap* bitmap, int32 width, int32 height) { bitmap->Resize(width, height); }

void YRenderer_ToWindow::HideControl(YControl*) {}

void YRenderer_ToWindow::ReleaseControl(YControl*) {}
