/*
 * Checks text drawing on bitmaps pixel by pixel, against the glyph masks of the font itself. A
 * test draws through YDrawerToYBitmap or YBitmapTextOut, then works out for each pixel which
 * coverage the glyphs should leave there and what the colour operation makes of it. Pen positions
 * follow from the fixed cell width of 10 and line height of 19, so the expected places can be
 * worked out by hand. Other tests compare whole bitmaps, where an untouched canvas or a second
 * drawing serves as the reference. Shadow, clipping, vertical limits, missing targets and use of
 * one font by two threads are covered as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YBitmapTextOut.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace yfonttest;
using namespace ydrawtest;

// DejaVu Sans Mono at 16 pixels: cells of 10 pixels, ascent 15, line
// height 19.
namespace {

// Gives YDispatchColorOp a class to instantiate, so that an operation number known at run time
// reaches the matching YPlot. Expected pixels thus come from the one-pixel kernel and the drawing
// is measured against it.
template <class Op>
struct PlotOne {
    static void Run(uint8* pixel, const YColor& color, uint8 coverage) { YPlot<Op>(pixel, color, coverage); }
};

// A background whose every pixel differs, alpha included.
void Gradient(YBitmap& bitmap, int32 w, int32 h) {
    bitmap.Resize(w, h);
    bitmap.ResetClip();
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            uint8* p = bitmap.PixelAt(x, y);
            // The casts keep the low byte: at (20, 15) the product 300 is stored as 44. Alpha runs
            // from 40 to 128 at the sizes used here, so no background pixel is fully transparent
            // or fully opaque, and a wrong alpha blend shows.
            p[0] = uint8(x * 7);
            p[1] = uint8(y * 11);
            p[2] = uint8(x * y);
            p[3] = uint8(40 + x + y);
        }
}

class TextOutTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        LoadMono(font);
    }

    // The coverage that glyph ch, drawn with its cell's pen at (penX,
    // lineTop), leaves at (x, y); 0 outside its mask.
    uint8 CoverageOf(char16 ch, int32 penX, int32 lineTop, int32 x, int32 y) {
        // Works on the font as it is sized now, so a test must call this with the same size that
        // it drew with. Blanks have no mask and count as coverage 0.
        const YFontGlyph* glyph = font.GetGlyph(ch);
        if (glyph->mask == nullptr)
            return 0;
        // The glyph's left and top are offsets from the pen and from the top of the line, not from
        // the baseline; taking them off turns a bitmap position into a mask position.
        const int32 mx = x - penX - glyph->left, my = y - lineTop - glyph->top;
        if (mx < 0 || my < 0 || mx >= glyph->mask->width || my >= glyph->mask->height)
            return 0;
        return glyph->mask->GetCoverage(mx, my);
    }

    YFont font;
};

TEST_F(TextOutTest, CopyLeavesTheGlyphCoverageInTheAlpha) {
    YBitmap canvas;
    Paint(canvas, 40, 25, YColor{9, 8, 7, 0});
    YDrawerToYBitmap drawer(&canvas);
    const YColor color{200, 100, 50, 255};
    drawer.AlignedTextOut(&font, 3, 2, 39, 24, YString("A g"), 0, color, YColorOp::Copy);
    int32 covered = 0;
    for (int32 y = 0; y < 25; ++y)
        for (int32 x = 0; x < 40; ++x) {
            // A starts at pen 3 and g two cells later at 3 + 2 * 10 = 23, the blank taking the
            // cell between. The maximum picks the glyph that covers the pixel, which holds as long
            // as no two glyphs cover the same one.
            const uint8 cov = std::max(CoverageOf('A', 3, 2, x, y), CoverageOf('g', 23, 2, x, y));
            const uint8* p = canvas.PixelAt(x, y);
            if (cov == 0) {
                EXPECT_EQ(0, std::memcmp(p, "\x09\x08\x07\x00", 4)) << x << "," << y;
                continue;
            }
            ++covered;
            // The colour with the weight as alpha: the background goes.
            EXPECT_EQ(200, p[0]);
            EXPECT_EQ(100, p[1]);
            EXPECT_EQ(50, p[2]);
            EXPECT_EQ(cov, p[3]) << x << "," << y;
        }
    // Guards against an empty pass: with no covered pixel the checks above would never have looked
    // at the colour.
    EXPECT_GT(covered, 40);
}

TEST_F(TextOutTest, EveryOperationBlendsOnlyCoveredPixels) {
    const YColor color{200, 100, 50, 180};
    // Relies on the operation numbers being consecutive between these two.
    for (uint32 op = YColorOp::Alphablend; op <= YColorOp::AddAndOverflow; ++op) {
        YBitmap before, canvas;
        // Both bitmaps get the same gradient. One is never drawn on and supplies the starting
        // value of each pixel for the expected blend.
        Gradient(before, 30, 22);
        Gradient(canvas, 30, 22);
        YDrawerToYBitmap drawer(&canvas);
        drawer.AlignedTextOut(&font, 4, 1, 29, 21, YString("W&"), 0, color, op);
        int32 edges = 0;
        for (int32 y = 0; y < 22; ++y)
            for (int32 x = 0; x < 30; ++x) {
                const uint8 cov = std::max(CoverageOf('W', 4, 1, x, y), CoverageOf('&', 14, 1, x, y));
                uint8 want[4];
                std::memcpy(want, before.PixelAt(x, y), 4);
                // Uncovered pixels must skip the kernel altogether, not run it with weight 0:
                // Copy, for one, would still write the colour with alpha 0.
                if (cov != 0)
                    YDispatchColorOp<PlotOne>(op, want, color, cov);
                edges += cov != 0 && cov != 255;
                EXPECT_EQ(0, std::memcmp(want, canvas.PixelAt(x, y), 4)) << "op " << op << " at " << x << "," << y;
            }
        // Partly covered pixels are where the operations have to use the weight, so the test
        // insists on having met some.
        EXPECT_GT(edges, 10);
    }
}

TEST_F(TextOutTest, AddAndOverflowGivesEdgePixelsTheWholeColour) {
    YBitmap canvas;
    Paint(canvas, 20, 20, YColor{100, 200, 250, 255});
    YDrawerToYBitmap drawer(&canvas);
    // The sums are 100 + 10 = 110 in red and 200 + 60 = 250 + 10 = 260 in green and blue, which
    // wraps to 4. Neither the coverage nor the colour's alpha of 40 scales them.
    drawer.AlignedTextOut(&font, 0, 0, 19, 19, YString("O"), 0, YColor{10, 60, 10, 40}, YColorOp::AddAndOverflow);
    int32 edges = 0;
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 20; ++x) {
            const uint8 cov = CoverageOf('O', 0, 0, x, y);
            const uint8* p = canvas.PixelAt(x, y);
            if (cov == 0) {
                EXPECT_EQ(100, p[0]);
                continue;
            }
            edges += cov < 255;
            EXPECT_EQ(110, p[0]);
            EXPECT_EQ(4, p[1]);  // 200 + 60 wraps
            EXPECT_EQ(4, p[2]);
            // The alpha keeps the background's 255; added with wrapping like the colours, it would
            // be 255 + 40 - 256 = 39.
            EXPECT_EQ(255, p[3]);
        }
    EXPECT_GT(edges, 0);
}

TEST_F(TextOutTest, OverlayOnATransparentBitmapTakesTheColourWithItsWeight) {
    YBitmap canvas;
    CoverageCanvas(canvas, 20, 20);
    YDrawerToYBitmap drawer(&canvas);
    drawer.AlignedTextOut(&font, 0, 0, 19, 19, YString("x"), 0, YColor{30, 60, 90, 127}, YColorOp::Overlay);
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 20; ++x) {
            const uint8 cov = CoverageOf('x', 0, 0, x, y);
            const uint8* p = canvas.PixelAt(x, y);
            // Over a transparent pixel the colour arrives unscaled, even at a thin edge; the
            // weight goes into the alpha alone. A pixel without coverage stays 0 in both.
            EXPECT_EQ(cov == 0 ? 0 : 30, p[0]);
            EXPECT_EQ(YWeight(127, cov), p[3]);
        }
}

TEST_F(TextOutTest, TheShadowIsTheInvertedColourOnePixelRightAndDown) {
    // Shadow channels are 255 minus the text's, so 10, 20, 30 gives 245, 235, 225. Its alpha
    // combines both alphas: 255 with 128 gives 128, and 100 with 255 gives 100.
    struct {
        YColor color;
        uint8 shadowAlpha;
        YColor shadow;
    } cases[] = {
        {{255, 255, 255, 255}, 255, {0, 0, 0, 255}},
        {{128, 128, 128, 255}, 255, {127, 127, 127, 255}},
        {{10, 20, 30, 255}, 128, {245, 235, 225, 128}},
        {{10, 20, 30, 100}, 255, {245, 235, 225, 100}},
    };
    for (const auto& c : cases) {
        YBitmap canvas;
        CoverageCanvas(canvas, 20, 22);
        YDrawerToYBitmap drawer(&canvas);
        drawer.textShadowAlpha = c.shadowAlpha;
        drawer.AlignedTextOut(&font, 0, 0, 19, 21, YString("H"), 0, c.color, YColorOp::Copy);
        int32 shadowOnly = 0;
        for (int32 y = 0; y < 22; ++y)
            for (int32 x = 0; x < 20; ++x) {
                const uint8 text = CoverageOf('H', 0, 0, x, y);
                // The shadow is the same glyph with its pen moved to (1, 1).
                const uint8 under = CoverageOf('H', 1, 1, x, y);
                const uint8* p = canvas.PixelAt(x, y);
                // The text is drawn over its shadow.
                const YColor& want = text != 0 ? c.color : c.shadow;
                // Under Copy a text pixel replaces the shadow, even where the text covers it
                // partly, so the shadow's coverage matters only where the text has none.
                const uint8 cov = text != 0 ? text : under;
                if (cov == 0) {
                    EXPECT_EQ(0, p[3]);
                    continue;
                }
                shadowOnly += text == 0;
                EXPECT_EQ(want.red, p[0]) << x << "," << y;
                EXPECT_EQ(want.green, p[1]);
                EXPECT_EQ(want.blue, p[2]);
                EXPECT_EQ(YWeight(want.alpha, cov), p[3]) << x << "," << y;
            }
        EXPECT_GT(shadowOnly, 10);
    }
}

// Compares three canvases per case: untouched, drawn without a shadow and drawn with one. Text is
// expected where the plain one differs from the untouched one, a shadow where the shadowed one
// differs from the plain one. The two small sizes show that line height 10 gets no shadow and 12
// does. The value 0x101 would turn into operation 1 if it were cut down to a byte.
TEST_F(TextOutTest, SmallFontsAndSilentCallsDrawNoShadow) {
    struct {
        double size;  // pixels
        YColor color;
        uint32 op;
        bool shadow, text;
    } cases[] = {
        {-8, {255, 255, 255, 255}, YColorOp::Copy, false, true},  // line height 10
        {-9, {255, 255, 255, 255}, YColorOp::Copy, true, true},   // line height 12
        {-16, {255, 255, 255, 0}, YColorOp::Copy, false, false},
        {-16, {255, 255, 255, 255}, YColorOp::None, false, false},
        {-16, {255, 255, 255, 255}, 17, false, false},
        {-16, {255, 255, 255, 255}, 0x101, false, false},
        {-16, {255, 255, 255, 255}, 0xFFFFFFFF, false, false},
    };
    for (const auto& c : cases) {
        // The cases share one font, so the size has to be set again before each drawing.
        font.SetSize(c.size, 0);
        YBitmap plain, shadowed;
        CoverageCanvas(plain, 20, 22);
        CoverageCanvas(shadowed, 20, 22);
        YDrawerToYBitmap a(&plain), b(&shadowed);
        b.textShadowAlpha = 255;
        a.AlignedTextOut(&font, 0, 0, 19, 21, YString("H"), 0, c.color, c.op);
        b.AlignedTextOut(&font, 0, 0, 19, 21, YString("H"), 0, c.color, c.op);
        YBitmap empty;
        CoverageCanvas(empty, 20, 22);
        EXPECT_EQ(c.text, Bytes(plain) != Bytes(empty)) << c.size << " op " << c.op;
        EXPECT_EQ(c.shadow, Bytes(plain) != Bytes(shadowed)) << c.size << " op " << c.op;
    }
}

// The empty clip rectangle stops both passes under every operation; the
// sign bit of the operation word is no operation either.
TEST_F(TextOutTest, EmptyClipAndNegativeOperationDrawNothing) {
    for (uint32 op = 1; op <= 17; ++op) {
        YBitmap canvas;
        Gradient(canvas, 30, 22);
        // Operations 1 to 16 run with an emptied clip. The last round keeps the full clip and uses
        // 0x80000000, so there the operation alone has to stop the drawing.
        const uint32 used = op == 17 ? 0x80000000u : op;
        if (op != 17)
            canvas.clip = YRect{0, 0, -1, -1};
        const std::vector<uint8> before = Bytes(canvas);
        YDrawerToYBitmap d(&canvas);
        // Turns the shadow pass on, so that it is tested along with the text pass.
        d.textShadowAlpha = 255;
        d.AlignedTextOut(&font, 0, 0, 29, 21, YString("Hg"), 0, YColor{200, 100, 50, 255}, used);
        EXPECT_EQ(Bytes(canvas), before) << "op " << used;
    }
}

TEST_F(TextOutTest, OnlyTheClipRectangleClipsText) {
    YBitmap canvas;
    Gradient(canvas, 60, 30);
    const YColor color{250, 10, 10, 200};
    // A clip that cuts through glyphs on every side.
    EXPECT_EQ("", CompareClipped(canvas, YRect{13, 6, 31, 14}, [&](YDrawerToYBitmap& d) {
                  // The three cells span columns 10 to 39 and rows 2 to 20, while the clip keeps
                  // columns 13 to 31 and rows 6 to 14. The text rectangle itself is larger than
                  // the text and cuts nothing.
                  d.AlignedTextOut(&font, 10, 2, 49, 29, YString("W@M"), 0, color, YColorOp::Alphablend);
              }));
    // A centred single line wider than its rectangle overhangs both edges.
    YBitmap wide;
    CoverageCanvas(wide, 80, 20);
    YDrawerToYBitmap drawer(&wide);
    // Six cells are 60 pixels wide in a rectangle of 20: the start is 30 + ((20 - 60 + 1) >> 1) =
    // 30 - 20 = 10, and the line ends at column 69.
    drawer.AlignedTextOut(&font, 30, 0, 49, 19, YString("MMMMMM"), YTextFlags::SingleLine | YTextFlags::Center,
                          kOpaque, YColorOp::Copy);
    bool left = false, right = false;
    for (int32 y = 0; y < 20; ++y) {
        for (int32 x = 0; x < 30; ++x)
            left = left || wide.PixelAt(x, y)[3] != 0;
        for (int32 x = 50; x < 80; ++x)
            right = right || wide.PixelAt(x, y)[3] != 0;
        EXPECT_EQ(0, wide.PixelAt(9, y)[3]);  // the line starts at 10
        EXPECT_EQ(0, wide.PixelAt(70, y)[3]);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

// A line is drawn whole if its top row lies inside the rectangle, and the first line is drawn in
// any case. Each MM fills a line of its own, as two words would need 50 of the 35 pixels, so the
// lines start at rows 0, 19 and 38. With y2 = 28 the second starts inside and runs on to row 37.
TEST_F(TextOutTest, LinesStartingBelowTheRectangleAreNotDrawn) {
    struct {
        int32 y2;
        uint8 flags;
        int32 lastRow;  // last row that may be touched; -1 nothing
    } cases[] = {
        {28, 0, 37},  // one and a half lines: the second whole, the third not
        {18, 0, 18},
        {0, 0, 18},   // the first line is always drawn
        {69, 0, 56},
    };
    for (const auto& c : cases) {
        YBitmap canvas;
        CoverageCanvas(canvas, 40, 70);
        YDrawerToYBitmap drawer(&canvas);
        drawer.AlignedTextOut(&font, 0, 0, 34, c.y2, YString("MM MM MM"), c.flags, kOpaque, YColorOp::Copy);
        int32 last = -1;
        for (int32 y = 0; y < 70; ++y)
            for (int32 x = 0; x < 40; ++x)
                if (canvas.PixelAt(x, y)[3] != 0)
                    last = y;
        EXPECT_LE(last, c.lastRow) << c.y2;
        // The last touched row must lie in the last expected line, within 19 rows of its end;
        // otherwise a missing line would pass the check above.
        EXPECT_GT(last, c.lastRow - 19) << c.y2;
    }
}

TEST_F(TextOutTest, AnEmptyRectangleDrawsOnlyInSingleLineMode) {
    for (uint8 flags : {uint8(0), uint8(YTextFlags::SingleLine)}) {
        YBitmap canvas;
        CoverageCanvas(canvas, 40, 20);
        YDrawerToYBitmap drawer(&canvas);
        drawer.AlignedTextOut(&font, 10, 0, 9, 19, YString("Ab"), flags, kOpaque, YColorOp::Copy);
        YBitmap empty;
        CoverageCanvas(empty, 40, 20);
        // The rectangle runs from column 10 to 9 and has width 0. Wrapped text finds no room for a
        // character there, while single-line text does not look at the width.
        EXPECT_EQ(flags != 0, Bytes(canvas) != Bytes(empty));
        // Placed from the rectangle's left edge.
        if (flags != 0) {
            EXPECT_EQ(CoverageOf('A', 10, 0, 15, 10), canvas.PixelAt(15, 10)[3]);
        }
    }
}

TEST_F(TextOutTest, OnePassCentresInTheGivenRectangle) {
    // The font list's call: the bitmap's clip rectangle, single line,
    // centred both ways: 20 pixels of text in 60 start at 20, 19 rows in 30
    // at 5.
    YBitmap direct, placed;
    CoverageCanvas(direct, 60, 30);
    CoverageCanvas(placed, 60, 30);
    const YColor color{1, 2, 3, 255};
    YBitmapTextOut(&direct, 0, 0, 59, 29, YString("Ab"), &font, 0x19, &color, YColorOp::Copy);
    YDrawerToYBitmap drawer(&placed);
    drawer.textShadowAlpha = 255;  // the one-pass routine never draws it
    drawer.AlignedTextOut(&font, 20, 5, 39, 23, YString("Ab\nc"), 0x10, color, YColorOp::Copy);
    YBitmap shadowless;
    CoverageCanvas(shadowless, 60, 30);
    YDrawerToYBitmap plain(&shadowless);
    plain.AlignedTextOut(&font, 20, 5, 39, 23, YString("Ab"), 0, color, YColorOp::Copy);
    // The one-pass result must match the text placed by hand at (20, 5) without a shadow, byte for
    // byte, and must differ from the drawing that has one.
    EXPECT_EQ(Bytes(shadowless), Bytes(direct));
    EXPECT_NE(Bytes(placed), Bytes(direct));
    // An alpha of 0 blends with weight 0 there: Copy writes alpha 0.
    YBitmap zero;
    Paint(zero, 60, 30, YColor{9, 9, 9, 9});
    const YColor clear{1, 2, 3, 0};
    // AlignedTextOut returns without drawing when the colour's alpha is 0; this routine goes on,
    // so covered pixels change even though the colour is fully transparent.
    YBitmapTextOut(&zero, 0, 0, 59, 29, YString("Ab"), &font, 0x19, &clear, YColorOp::Copy);
    int32 written = 0;
    for (int32 y = 0; y < 30; ++y)
        for (int32 x = 0; x < 60; ++x) {
            const uint8* p = zero.PixelAt(x, y);
            if (CoverageOf('A', 20, 5, x, y) == 0 && CoverageOf('b', 30, 5, x, y) == 0) {
                EXPECT_EQ(0, std::memcmp(p, "\x09\x09\x09\x09", 4));
                continue;
            }
            ++written;
            EXPECT_EQ(0, std::memcmp(p, "\x01\x02\x03\x00", 4)) << x << "," << y;
        }
    EXPECT_GT(written, 20);
}

// Runs through the missing pieces one by one: a palettised bitmap, a drawer without a bitmap, a
// null font and a font that was never loaded. The first two have no pixels to compare and need
// only return; the last two share a canvas that must stay untouched.
TEST_F(TextOutTest, NothingToDrawIntoDrawsNothing) {
    YBitmap palettised;
    palettised.ResizePalettised(20, 20);
    YDrawerToYBitmap drawer(&palettised);
    drawer.AlignedTextOut(&font, 0, 0, 19, 19, YString("A"), 0, kOpaque, YColorOp::Copy);
    YDrawerToYBitmap none;
    none.AlignedTextOut(&font, 0, 0, 19, 19, YString("A"), 0, kOpaque, YColorOp::Copy);
    YBitmap canvas;
    CoverageCanvas(canvas, 20, 20);
    YDrawerToYBitmap onCanvas(&canvas);
    onCanvas.AlignedTextOut(nullptr, 0, 0, 19, 19, YString("A"), 0, kOpaque, YColorOp::Copy);
    YFont unloaded;
    onCanvas.AlignedTextOut(&unloaded, 0, 0, 19, 19, YString("A"), 0, kOpaque, YColorOp::Copy);
    YBitmap empty;
    CoverageCanvas(empty, 20, 20);
    EXPECT_EQ(Bytes(empty), Bytes(canvas));
}

// Characters 33 to 399 bring many different glyphs into play, and a blank after each multiple of 7
// gives the wrapping places to break.
TEST_F(TextOutTest, PaintingAndMeasuringThreadsShareAFont) {
    YString text;
    for (char16 c = 33; c < 400; ++c) {
        text.AppendChars(&c, 1);
        if (c % 7 == 0)
            text.AppendChars(u" ", 1);
    }
    // A second font makes the reference results, so nothing prepared while making them is already
    // present in the shared font when the threads start.
    YFont reference;
    LoadMono(reference);
    YBitmap expected;
    CoverageCanvas(expected, 200, 400);
    YDrawerToYBitmap(&expected).AlignedTextOut(&reference, 0, 0, 199, 399, text, 0, kOpaque, YColorOp::Copy);
    const int32 lines = reference.CountLines(text, 150);

    YBitmap painted;
    CoverageCanvas(painted, 200, 400);
    int32 measured = 0;
    std::thread painter([&] {
        YDrawerToYBitmap(&painted).AlignedTextOut(&font, 0, 0, 199, 399, text, 0, kOpaque, YColorOp::Copy);
    });
    // Measures at width 150 while the other thread wraps at 200, so the two must not disturb each
    // other's line state.
    std::thread measurer([&] { measured = font.CountLines(text, 150); });
    // Both threads are joined before their results are read; measured and painted have no lock of
    // their own and depend on this order.
    painter.join();
    measurer.join();
    EXPECT_EQ(Bytes(expected), Bytes(painted));
    EXPECT_EQ(lines, measured);
}

}  // namespace
