/*
 * Paints a gradient panel from the outside in: up to four border lines, then a gradient over the
 * area they leave. Colours come from the drawer's standard colours times a factor, or from
 * explicit ones.
 */
#include <algorithm>

#include "app/YSynchronizationObject.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YPanel.h"

namespace {

constexpr uint32 kAlphablend = 1;

// The three colour channels times factor, at most 255; alpha unchanged.
YColor Scaled(YColor c, float factor) {
    // Clamped before the cast, since a float beyond the range of uint8 has no defined result: 200
    // * 1.5 = 300 becomes 255.
    auto channel = [factor](uint8 v) { return uint8(std::min(255.0f, std::max(0.0f, v * factor))); };
    c.red = channel(c.red);
    c.green = channel(c.green);
    c.blue = channel(c.blue);
    return c;
}

}  // namespace

void YPanelGradient::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    int32 x1 = 0, y1 = 0, x2 = DisplayedWidth() - 1, y2 = DisplayedHeight() - 1;
    auto line = [drawer](int32 ax, int32 ay, int32 bx, int32 by, int32 index, float factor) {
        drawer->MoveTo(YVector2DT<int>{ax, ay});
        drawer->LineTo(YVector2DT<int>{bx, by}, Scaled(drawer->GetStdColor(index), factor), kAlphablend);
    };
    // Each line drawn moves its edge inwards, so later lines and the gradient don't cover it. With
    // all four borders, a width of 100 leaves columns 1 to 98.
    if (leftBorderIndex != -1) {
        line(x1, y1, x1, y2, leftBorderIndex, leftBorderFactor);
        ++x1;
    }
    if (topBorderIndex != -1) {
        line(x1, y1, x2, y1, topBorderIndex, topBorderFactor);
        ++y1;
    }
    if (rightBorderIndex != -1) {
        line(x2, y1, x2, y2, rightBorderIndex, rightBorderFactor);
        --x2;
    }
    if (bottomBorderIndex != -1) {
        line(x1, y2, x2, y2, bottomBorderIndex, bottomBorderFactor);
        --y2;
    }
    // Alpha only tells whether an explicit colour is set; it is forced to 255 below. Explicit
    // colours ignore the factor.
    YColor from = startColor.alpha != 0 ? startColor : Scaled(drawer->GetStdColor(startColorIndex), startFactor);
    YColor to = endColor.alpha != 0 ? endColor : Scaled(drawer->GetStdColor(endColorIndex), endFactor);
    from.alpha = 255;
    to.alpha = 255;
    drawer->FillRectangleGradient(x1, y1, x2, y2, from, to, 0, kAlphablend);
}
