#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YControl.h"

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
    const YColor ink = TipTextColor(drawer, textColor);
    YColor inside = boxColor;
    inside.alpha = uint8((boxColor.alpha * 100 + 100) >> 8);
    drawer->DrawRectangle(box.left, box.top, box.right, box.bottom, boxColor, YColorOp::Alphablend);
    drawer->FillRectangle(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, inside, YColorOp::Alphablend);
    // The callers size the box from the text's extent plus 4: the text fits
    // the inside with a margin of 2.
    drawer->AlignedTextOut(font, box.left + 2, box.top + 2, box.right - 2, box.bottom - 2, text, 0, ink,
                           YColorOp::Alphablend);
}
