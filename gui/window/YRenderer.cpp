/*
 * Collects a control's areas to repaint in one pending rectangle and supplies its paint size.
 */
#include "gui/window/YRenderer.h"

#include <algorithm>

#include "gui/window/YControl.h"

bool YRenderer::MergeInvalidRect(YControl* control, const YRect& rect) {
    YRect& pending = control->pendingRect;
    // An area already covered changes nothing and returns false.
    if (rect.left >= pending.left && rect.top >= pending.top && rect.right <= pending.right &&
        rect.bottom <= pending.bottom)
        return false;
    // An empty pending rectangle is replaced, as its coordinates would distort the union.
    // Otherwise 0 to 9 and 5 to 20 merge to 0 to 20.
    if (pending.IsEmpty())
        pending = rect;
    else if (!rect.IsEmpty())
        pending = {std::min(pending.left, rect.left), std::min(pending.top, rect.top),
                   std::max(pending.right, rect.right), std::max(pending.bottom, rect.bottom)};
    control->pendingFlag = 1;
    return true;
}

int32 YRenderer::PaintWidth(const YControl* control) { return control->DisplayedWidth(); }

int32 YRenderer::PaintHeight(const YControl* control) { return control->DisplayedHeight(); }
