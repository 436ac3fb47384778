#include <algorithm>

#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YControl.h"

namespace {

int32 Luminance(const YColor& c) { return (19595 * c.red + 38469 * c.green + 7471 * c.blue) >> 16; }

// Black or white at the alpha, whichever stands out more from what the
// drawer shows in the rectangle; only pixels within its clip and its extent
// are read, since others may hold anything. Black when none can be read.
YColor ReadableInk(YDrawer* drawer, const YRect& r, uint8 alpha) {
    const YRect clip = drawer->GetClipRect();
    const int32 left = std::max({r.left, clip.left, 0}), top = std::max({r.top, clip.top, 0});
    const int32 right = std::min({r.right, clip.right, drawer->GetWidth() - 1});
    const int32 bottom = std::min({r.bottom, clip.bottom, drawer->GetHeight() - 1});
    int64 sum = 0, count = 0;
    for (int32 y = top; y <= bottom; ++y)
        for (int32 x = left; x <= right; ++x) {
            sum += Luminance(drawer->GetPixel(YVector2DT<int>{x, y}));
            ++count;
        }
    // Against black the contrast is the mean itself, against white 255 less it.
    const bool light = count > 0 && sum * 2 < 255 * count;
    const uint8 v = light ? 255 : 0;
    return YColor{v, v, v, alpha};
}

}  // namespace

YColor YControl::TipTextColor(YDrawer* drawer, const YColor& color) {
    if (color.alpha != 0)
        return color;
    YColor ink = drawer->GetStdColor(YStdColor::Shape);
    ink.red = uint8(255 - ink.red);
    ink.green = uint8(255 - ink.green);
    ink.blue = uint8(255 - ink.blue);
    return ink;
}

void YControl::DrawHintBox(YDrawer* drawer, const YString& text, const YColor& textColor, const YColor& boxColor,
                           YFont* font, const YRect& box) {
    YColor ink = TipTextColor(drawer, textColor);
    YColor inside = boxColor;
    inside.alpha = uint8((boxColor.alpha * 100 + 100) >> 8);
    drawer->DrawRectangle(box.left, box.top, box.right, box.bottom, boxColor, YColorOp::Alphablend);
    drawer->FillRectangle(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, inside, YColorOp::Alphablend);
    // The callers size the box from the text's extent plus 4: the text fits
    // the inside with a margin of 2.
    const YRect textRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    // The inverted standard colour alone can vanish into the box (light ink
    // on a light box over light paper): an unset colour takes the ink that
    // reads on the box as it was drawn.
    if (textColor.alpha == 0)
        ink = ReadableInk(drawer, textRect, ink.alpha);
    drawer->AlignedTextOut(font, textRect.left, textRect.top, textRect.right, textRect.bottom, text, 0, ink,
                           YColorOp::Alphablend);
}
