/*
 * Places a tip box beside a point, within the client area where it fits, and paints it with a
 * border, a lighter fill and centered text.
 */
#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YControl.h"

YRect YControl::PlaceTip(YVector2DT<int32> point, YVector2DT<int32> size) const {
    YRect box;
    // Prefers the right side. For x 100 and width 80 the box covers 120 to 199; if that passes the
    // client edge it covers 1 to 80 instead.
    box.left = point.x + 20;
    if (box.left + size.x - 1 > clientRect.right)
        box.left = point.x - 20 - size.x + 1;
    box.right = box.left + size.x - 1;
    box.top = point.y - size.y / 2;
    if (box.top + size.y - 1 > clientRect.bottom)
        box.top = clientRect.bottom - size.y + 1;
    // Checked last, so a tip that is too tall keeps its top visible.
    if (box.top < clientRect.top)
        box.top = clientRect.top;
    box.bottom = box.top + size.y - 1;
    return box;
}

YColor YControl::TipTextColor(YDrawer* drawer, const YColor& color) {
    // Zero alpha means no color was given; the inverted shape color then contrasts with it.
    if (color.alpha != 0)
        return color;
    YColor ink = drawer->GetStdColor(YStdColor::Shape);
    ink.red = uint8(255 - ink.red);
    ink.green = uint8(255 - ink.green);
    ink.blue = uint8(255 - ink.blue);
    return ink;
}

void YControl::DrawTip(YDrawer* drawer, const YString& text, const YColor& textColor, const YColor& background,
                       YFont* font, const YRect& box) {
    const YColor ink = TipTextColor(drawer, textColor);
    YColor inside = background;
    // Reduces opacity to about two fifths: 255 becomes 100, and 0 stays 0.
    inside.alpha = uint8(((background.alpha + 1) * 100) >> 8);
    drawer->DrawRectangle(box.left, box.top, box.right, box.bottom, background, YColorOp::Alphablend);
    drawer->FillRectangle(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, inside, YColorOp::Alphablend);
    drawer->AlignedTextOut(font, box.left, box.top, box.right, box.bottom, text,
                           YTextFlags::Center | YTextFlags::VCenter, ink, YColorOp::Alphablend);
}
