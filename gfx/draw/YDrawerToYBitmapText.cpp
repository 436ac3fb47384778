#include "core/YEnumNames.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YBitmapTextOut.h"
#include "gfx/draw/YDrawGuard.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"

namespace {

// Moves a coordinate by one pixel without leaving int32.
int32 NextPixel(int32 v) { return v < 0x7FFFFFFF ? v + 1 : v; }

}  // namespace

void YBitmapTextOut(YBitmap* target, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, YFont* font,
                    uint8 flags, const YColor* color, uint32 op) {
    if (target == nullptr || font == nullptr || color == nullptr || op == YColorOp::None ||
        op > YColorOp::AddAndOverflow || !YHasDirectPixels(*target))
        return;
    YFontLock hold(font);
    YTextSource source(text, font);
    YTextLayout layout;
    layout.source = &source;
    layout.flags = flags;
    layout.SetRect(x1, y1, x2, y2);
    layout.CountLines();
    layout.Start();
    // Each glyph goes through the mask fill: clipped once as a rectangle,
    // then only the pixels of its coverage runs, with the operation chosen
    // once per glyph outside the pixel loops.
    YDrawerToYBitmap drawer(target);
    YGlyphPlacement glyph;
    while (layout.NextGlyph(glyph)) {
        if (glyph.mask == nullptr)
            continue;
        const int64 right = int64(glyph.x) + glyph.mask->width - 1;
        const int64 bottom = int64(glyph.y) + glyph.mask->height - 1;
        if (right > 0x7FFFFFFF || bottom > 0x7FFFFFFF)
            continue;
        drawer.YDrawerToYBitmap::FillAlphaMask(glyph.x, glyph.y, int32(right), int32(bottom), *glyph.mask, 0, 0,
                                               *color, op);
    }
}

void YDrawerToYBitmap::AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text,
                                      uint8 flags, const YColor& color, uint32 op) {
    YGuardedDraw("YDrawerToYBitmap::AlignedTextOut", [&] {
        YBitmap* target = DrawTarget();
        if (target == nullptr || font == nullptr || op == YColorOp::None || op > YColorOp::AddAndOverflow)
            return;
        YFontLock hold(font);
        const YColor c = color;
        // The shadow: the inverted colour at the drawer's share of its alpha.
        const YColor shadow{uint8(255 - c.red), uint8(255 - c.green), uint8(255 - c.blue),
                            YWeight(c.alpha, textShadowAlpha)};
        if (font->lineHeight > 10 && shadow.alpha != 0)
            YBitmapTextOut(target, NextPixel(x1), NextPixel(y1), NextPixel(x2), NextPixel(y2), text, font, flags,
                           &shadow, op);
        if (c.alpha != 0)
            YBitmapTextOut(target, x1, y1, x2, y2, text, font, flags, &c, op);
    });
}
