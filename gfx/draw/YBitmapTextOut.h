#pragma once

#include "core/YColor.h"
#include "core/YTypes.h"

class YBitmap;
class YFont;
class YString;

// One pass of text into a bitmap: lays the text out in the rectangle x1, y1,
// x2, y2 (inclusive) by the YTextFlags and blends every glyph's coverage into
// the bitmap with the pixel operation, weighting the colour's alpha by the
// coverage. The rectangle places the text; only the bitmap's clip rectangle
// clips it. No shadow; an alpha of 0 blends with weight 0. Operation 0 and
// values above 16, a missing bitmap, font or colour, and a bitmap without
// direct pixels draw nothing. Holds the font's lock for the whole pass.
void YBitmapTextOut(YBitmap* target, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, YFont* font,
                    uint8 flags, const YColor* color, uint32 op);
