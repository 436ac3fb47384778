// The rectangle fill, the rectangle outline and text against their
// per-pixel paths: random rectangles, texts, positions, colours and clip
// rectangles under every pixel operation must leave exactly the pixels that
// handing each pixel to the operation on its own leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YBitmapTextOut.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gfx/kernels/YSeededRandom.h"

using namespace yfonttest;

namespace {

typedef ykerneltest::SeededRandom Random;

bool Inside(const YRect& c, int32 x, int32 y) {
    return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
}

// The pixel at full coverage; the rectangle fill sets whole pixels for Copy,
// and for Alphablend with an opaque colour.
template <class Op>
struct FillPixel {
    static void Run(uint8* p, const YColor& color) {
        if (Op::kOp == YColorOp::Copy || (Op::kOp == YColorOp::Alphablend && color.alpha == 255))
            std::memcpy(p, &color, 4);
        else
            YPlot<Op>(p, color, 255);
    }
};

template <class Op>
struct PlotAt {
    static void Run(YBitmap& b, int32 x, int32 y, const YColor& color, uint8 coverage) {
        if (Inside(b.clip, x, y))
            YPlot<Op>(b.PixelAt(x, y), color, coverage);
    }
};

void FillReference(YBitmap& b, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) {
    for (int32 y = y1; y <= y2; ++y)
        for (int32 x = x1; x <= x2; ++x)
            if (Inside(b.clip, x, y))
                YDispatchColorOp<FillPixel>(op, b.PixelAt(x, y), color);
}

// Top and bottom rows over both corners' columns, then the columns between.
void OutlineReference(YBitmap& b, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) {
    const int32 left = std::min(x1, x2), right = std::max(x1, x2);
    const int32 top = std::min(y1, y2), bottom = std::max(y1, y2);
    for (int32 y : {y1, y2})
        for (int32 x = left; x <= right; ++x)
            YDispatchColorOp<PlotAt>(op, b, x, y, color, 255);
    for (int32 x : {x1, x2})
        for (int32 y = top + 1; y < bottom; ++y)
            YDispatchColorOp<PlotAt>(op, b, x, y, color, 255);
}

// A canvas of varied pixels (some with alpha 0) and a random clip, at
// times reaching beyond the canvas, at times empty.
void Canvas(YBitmap& b, Random& r, int32 w, int32 h) {
    b.Resize(w, h);
    b.ResetClip();
    for (int32 i = 0; i < w * h * 4; ++i)
        b.pixels[i] = r.Byte();
    YRect clip{r.In(-3, w / 2), r.In(-3, h / 2), r.In(w / 2, w + 3), r.In(h / 2, h + 3)};
    if (r.In(0, 7) == 0)
        clip.right = clip.left - 1;
    b.SetClipRect(clip);
}

typedef std::function<void(YBitmap&, uint32)> Draw;

// The same call on two copies of one canvas, by the drawer and by the
// reference; "" when they agree. Counts the calls that changed a pixel.
std::string Compare(const YBitmap& canvas, uint32 op, const Draw& fast, const Draw& slow, int32* changed = nullptr) {
    YBitmap a, b;
    for (YBitmap* c : {&a, &b}) {
        c->Resize(canvas.width, canvas.height);
        std::memcpy(c->pixels, canvas.pixels, size_t(canvas.width) * canvas.height * 4);
        c->clip = canvas.clip;
    }
    fast(a, op);
    slow(b, op);
    if (changed != nullptr)
        *changed += std::memcmp(a.pixels, canvas.pixels, size_t(canvas.width) * canvas.height * 4) != 0;
    for (int32 i = 0; i < canvas.width * canvas.height; ++i)
        if (std::memcmp(a.pixels + i * 4, b.pixels + i * 4, 4) != 0)
            return "pixel " + std::to_string(i % canvas.width) + "," + std::to_string(i / canvas.width);
    return "";
}

}  // namespace

TEST(YDrawerPerPixelPath, RectanglesLeaveThePixelsOfThePerPixelPath) {
    Random r(41);
    for (int round = 0; round < 120; ++round) {
        YBitmap canvas;
        Canvas(canvas, r, r.In(1, 48), r.In(1, 40));
        const int32 x1 = r.In(-8, 50), y1 = r.In(-8, 44), x2 = r.In(-8, 50), y2 = r.In(-8, 44);
        const YColor color = r.Color();
        for (uint32 op = 1; op <= 16; ++op) {
            ASSERT_EQ(Compare(
                          canvas, op,
                          [&](YBitmap& b, uint32 o) { YDrawerToYBitmap(&b).FillRectangle(x1, y1, x2, y2, color, o); },
                          [&](YBitmap& b, uint32 o) { FillReference(b, x1, y1, x2, y2, color, o); }),
                      "")
                << "fill, round " << round << ", op " << op;
            ASSERT_EQ(Compare(
                          canvas, op,
                          [&](YBitmap& b, uint32 o) { YDrawerToYBitmap(&b).DrawRectangle(x1, y1, x2, y2, color, o); },
                          [&](YBitmap& b, uint32 o) { OutlineReference(b, x1, y1, x2, y2, color, o); }),
                      "")
                << "outline, round " << round << ", op " << op;
        }
    }
}

class YTextPerPixelPath : public FontTest {};

// Each glyph's mask pixel by pixel: the pixels of its runs that lie inside
// the clip, at their own coverage.
void TextReference(YBitmap& b, YFont* font, const YRect& box, const YString& text, uint8 flags,
                   const YColor& color, uint32 op) {
    YFontLock hold(font);
    YTextSource source(text, font);
    YTextLayout layout;
    layout.source = &source;
    layout.flags = flags;
    layout.SetRect(box.left, box.top, box.right, box.bottom);
    layout.CountLines();
    layout.Start();
    YGlyphPlacement glyph;
    while (layout.NextGlyph(glyph)) {
        if (glyph.mask == nullptr || glyph.mask->spans == nullptr)
            continue;
        for (const YMaskSpan& run : *glyph.mask->spans)
            for (int32 u = run.x1; u <= run.x2; ++u)
                YDispatchColorOp<PlotAt>(op, b, glyph.x + u, glyph.y + run.y, color, glyph.mask->GetCoverage(u, run.y));
    }
}

TEST_F(YTextPerPixelPath, TextLeavesThePixelsOfThePerPixelPath) {
    YFont font;
    LoadMono(font, -13);
    const char* const texts[] = {"Hamburgefonstiv", "0123 {[#]} gjpqy", "W&@ %$ /\\|", "a b\nc d e f g h i j"};
    Random r(5);
    int32 changed = 0;
    for (int round = 0; round < 24; ++round) {
        YBitmap canvas;
        Canvas(canvas, r, r.In(20, 64), r.In(10, 40));
        const int32 x = r.In(-30, canvas.width - 8), y = r.In(-12, canvas.height - 8);
        const YRect box{x, y, x + r.In(-1, 90), y + r.In(0, 40)};
        const YString text = Text(texts[round % 4]);
        const uint8 flags = uint8(r.In(0, 1) ? 0 : 0x19);
        const YColor color = r.Color();
        for (uint32 op = 1; op <= 16; ++op)
            ASSERT_EQ(Compare(
                          canvas, op,
                          [&](YBitmap& b, uint32 o) {
                              YBitmapTextOut(&b, box.left, box.top, box.right, box.bottom, text, &font, flags, &color, o);
                          },
                          [&](YBitmap& b, uint32 o) { TextReference(b, &font, box, text, flags, color, o); },
                          &changed),
                      "")
                << "round " << round << ", op " << op;
    }
    EXPECT_GT(changed, 16 * 12);
}
