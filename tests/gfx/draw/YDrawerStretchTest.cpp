/*
 * Pins the pixel values and the geometry of stretched drawing and of the vertical and horizontal
 * patterns. The first two tests fix the arithmetic with literal numbers; most later ones take
 * their expected pixels from the source's own bilinear sampler, so they check which source
 * position lands where. Sources come from Ramp, whose colours encode their position, and
 * destinations from Canvas, whose pixels differ from drawn ones. A drawer is bound to its bitmap
 * once, and the bitmap is then repainted between draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace ydrawtest;

namespace {

// Both overloads write red, green, blue, alpha in that order, so a stored pixel and a sampled
// colour can be compared as text.
std::string Show(const uint8* p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
}

std::string Show(const YColor& c) {
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
           std::to_string(c.alpha);
}

// Red carries the column (20 x column), green the row (20 x row); opaque.
void Ramp(YBitmap& b, int32 w, int32 h) {
    b.Resize(w, h);
    b.ResetClip();
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            uint8* p = b.PixelAt(x, y);
            // The factor 20 keeps neighbouring columns apart after sampling and fits a byte up to
            // column 12; the sources here are at most 6 wide.
            p[0] = uint8(20 * x);
            p[1] = uint8(20 * y);
            p[2] = 77;
            p[3] = 255;
        }
}

void Canvas(YBitmap& b, int32 w, int32 h) {
    b.Resize(w, h);
    b.ResetClip();
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            uint8* p = b.PixelAt(x, y);
            p[0] = uint8(9 * x + 3);
            p[1] = uint8(250 - 13 * y);
            p[2] = uint8(x * y);
            // Alpha is 0 or 160, never close to the 253 or 254 that an opaque source leaves under
            // Copy at alpha 255, so an untouched pixel can't pass for a drawn one.
            p[3] = uint8((x + y) % 2 ? 0 : 160);
        }
}

// What Copy at alpha 255 stores for a sample: the sample itself.
std::string Sampled(const YBitmap& src, float x, float y) {
    return Show(src.SampleBilinear(x, y));
}

}  // namespace

TEST(YDrawerToYBitmapStretch, OpaqueWhiteIsAttenuatedBySampling) {
    struct Row {
        const char* what;
        int32 srcW, srcH;
        uint32 op;
        YColor canvas;
        const char* want;
    };
    const Row rows[] = {
        // Two stages of (c x 255) >> 8, then k = ((253 + 1) x 255) >> 8.
        {"copy 1:1", 4, 3, YColorOp::Copy, {9, 9, 9, 9}, "253 253 253 253"},
        {"alphablend over black", 4, 3, YColorOp::Alphablend, {0, 0, 0, 17}, "250 250 250 17"},
        {"alphablend over white", 4, 3, YColorOp::Alphablend, {255, 255, 255, 17}, "252 252 252 17"},
        // One pixel wide: the horizontal stage passes the pixel unchanged.
        {"one column", 1, 3, YColorOp::Copy, {9, 9, 9, 9}, "254 254 254 254"},
        {"one row", 4, 1, YColorOp::Copy, {9, 9, 9, 9}, "253 253 253 253"},
    };
    // The blended rows fit (s x k + d x (255 - k)) >> 8 with s = k = 253: over black 64009 >> 8 =
    // 250, over white (64009 + 510) >> 8 = 252, and the canvas alpha 17 stays. With one column a
    // single stage leaves 254, and k = (255 x 255) >> 8 = 254. One row still passes both stages.
    for (const Row& row : rows) {
        YBitmap src, b;
        Paint(src, row.srcW, row.srcH, YColor{255, 255, 255, 255});
        Paint(b, row.srcW, row.srcH, row.canvas);
        YDrawerToYBitmap d(&b);
        d.BitBltStretched(0, 0, row.srcW - 1, row.srcH - 1, src, 0, 0, row.srcW - 1, row.srcH - 1, 255, row.op);
        for (int32 y = 0; y < row.srcH; ++y)
            for (int32 x = 0; x < row.srcW; ++x)
                EXPECT_EQ(Show(b.PixelAt(x, y)), row.want) << row.what << " at " << x << "," << y;
    }
}

TEST(YDrawerToYBitmapStretch, GlobalAlphaZeroIsNoNoOp) {
    YBitmap src, b;
    Paint(src, 2, 2, YColor{100, 100, 100, 255});
    struct Row {
        uint32 op;
        const char* want;
    };
    // The sample is (98, 98, 98, 98); k = 0.
    const Row rows[] = {{YColorOp::Alphablend, "199 0 9 50"},
                        {YColorOp::Copy, "98 98 98 0"},
                        {YColorOp::AddAndOverflow, "42 98 108 50"}};
    // Sampling takes 100 to 99 and then 98. With k = 0, Alphablend still darkens the canvas, 200 x
    // 255 >> 8 = 199, so skipping the draw at alpha 0 would change the result. Copy stores the
    // sampled colour with alpha 0, and the adding operation ignores k: 200 + 98 wraps to 42.
    for (const Row& row : rows) {
        Paint(b, 2, 2, YColor{200, 0, 10, 50});
        YDrawerToYBitmap d(&b);
        d.BitBltStretched(0, 0, 1, 1, src, 0, 0, 1, 1, 0, row.op);
        EXPECT_EQ(Show(b.PixelAt(1, 1)), row.want) << row.op;
    }
}

TEST(YDrawerToYBitmapStretch, EndsMapOntoEndsWithoutHalfPixelOffset) {
    YBitmap src, b;
    Ramp(src, 5, 5);
    Canvas(b, 9, 9);
    YDrawerToYBitmap d(&b);
    // 5 columns onto 9: step 0.5; column 2i shows source column i.
    d.BitBltStretched(0, 0, 8, 8, src, 0, 0, 4, 4, 255, YColorOp::Copy);
    // Odd columns and rows fall halfway between two source pixels: x = 3 samples source column
    // 1.5.
    for (int32 y = 0; y < 9; ++y)
        for (int32 x = 0; x < 9; ++x)
            EXPECT_EQ(Show(b.PixelAt(x, y)), Sampled(src, 0.5f * float(x), 0.5f * float(y))) << x << "," << y;
    // One column wide: every row shows source column sx1, not the middle.
    Canvas(b, 9, 9);
    d.BitBltStretched(3, 0, 3, 8, src, 1, 0, 4, 4, 255, YColorOp::Copy);
    // With a single destination column there is no horizontal step, so x stays at 1.0 while the
    // rows still advance by 0.5.
    for (int32 y = 0; y < 9; ++y)
        EXPECT_EQ(Show(b.PixelAt(3, y)), Sampled(src, 1.0f, 0.5f * float(y))) << y;
    // One row high likewise shows source row sy1.
    Canvas(b, 9, 9);
    d.BitBltStretched(0, 2, 8, 2, src, 0, 3, 4, 4, 255, YColorOp::Copy);
    for (int32 x = 0; x < 9; ++x)
        EXPECT_EQ(Show(b.PixelAt(x, 2)), Sampled(src, 0.5f * float(x), 3.0f)) << x;
}

TEST(YDrawerToYBitmapStretch, SourceBeyondTheBitmapLeavesColumnsUntouched) {
    YBitmap src;
    Paint(src, 4, 2, YColor{255, 255, 255, 255});
    YBitmap b;
    CoverageCanvas(b, 12, 2);
    YDrawerToYBitmap d(&b);
    // Step 1 from column -3: three columns untouched, the fourth shows column 0.
    d.BitBltStretched(0, 0, 9, 0, src, -3, 0, 6, 0, 255, YColorOp::Copy);
    // Destination columns 3 to 6 show source columns 0 to 3. Columns 7 to 9 would need source
    // columns 4 to 6, which the bitmap lacks, and 10 and 11 lie outside the request.
    EXPECT_EQ(CoverageRows(b)[0], "...++++.....");
    Ramp(src, 4, 2);
    CoverageCanvas(b, 12, 2);
    d.BitBltStretched(0, 0, 9, 0, src, -3, 0, 6, 0, 255, YColorOp::Copy);
    // The ramp tells which source column was shown, which the white source could not.
    EXPECT_EQ(Show(b.PixelAt(3, 0)), Sampled(src, 0.0f, 0.0f));
    EXPECT_EQ(Show(b.PixelAt(6, 0)), Sampled(src, 3.0f, 0.0f));
    // Past the right edge: drawing stops at the column of the last source column.
    CoverageCanvas(b, 12, 2);
    d.BitBltStretched(0, 0, 11, 1, src, 1, 0, 12, 1, 255, YColorOp::Copy);
    // The step is again 1, from source column 1: destination columns 0 to 2 show 1 to 3, and
    // column 3 would need column 4.
    EXPECT_EQ(CoverageRows(b), (std::vector<std::string>{"+++.........", "+++........."}));
    // Below the bottom likewise.
    YBitmap tall;
    CoverageCanvas(tall, 2, 8);
    YDrawerToYBitmap t(&tall);
    t.BitBltStretched(0, 0, 1, 7, src, 0, -2, 1, 5, 255, YColorOp::Copy);
    // Source rows -2 to 5 map one to one onto rows 0 to 7, so the two existing source rows land on
    // rows 2 and 3.
    EXPECT_EQ(CoverageRows(tall), (std::vector<std::string>{"..", "..", "++", "++", "..", "..", "..", ".."}));
}

TEST(YDrawerToYBitmapStretch, ClippedEqualsUnclippedOnTheVisiblePart) {
    YBitmap src, canvas;
    Ramp(src, 5, 5);
    Canvas(canvas, 17, 13);
    // Steps 0.25 and 0.5 keep every position exact in single precision.
    const YRect clips[] = {{3, 2, 12, 9}, {0, 0, 5, 4}, {10, 7, 16, 12}, {8, 0, 8, 12}};
    // A clip must not move the sampling: at clip left 3 the first sample is (3 + 1) x 0.25 = 1.0.
    // The third clip starts at row 7, below the last drawn row 6, so nothing may appear. The last
    // is one column wide but must keep the step of the whole request, giving (8 + 1) x 0.25 =
    // 2.25.
    for (const YRect& clip : clips)
        for (uint32 op : {YColorOp::Copy, YColorOp::Alphablend, YColorOp::Lighten, YColorOp::AddAndOverflow})
            EXPECT_EQ(CompareClipped(
                          canvas, clip,
                          [&](YDrawerToYBitmap& d) { d.BitBltStretched(-1, -2, 15, 6, src, 0, 0, 4, 4, 200, op); }),
                      "")
                << "op " << op << " clip " << clip.left << "," << clip.top;
}

TEST(YDrawerToYBitmapStretch, ReversedOrEmptyInputsDrawNothing) {
    YBitmap src, b, empty;
    Ramp(src, 4, 4);
    Canvas(b, 6, 6);
    const std::vector<uint8> before = Bytes(b);
    YDrawerToYBitmap d(&b);
    // Reversed in turn are the source columns, the source rows and the destination columns.
    d.BitBltStretched(0, 0, 5, 5, src, 3, 0, 1, 3, 255, YColorOp::Copy);
    d.BitBltStretched(0, 0, 5, 5, src, 0, 3, 3, 1, 255, YColorOp::Copy);
    d.BitBltStretched(5, 0, 0, 5, src, 0, 0, 3, 3, 255, YColorOp::Copy);
    d.BitBltStretched(0, 0, 5, 5, empty, 0, 0, 3, 3, 255, YColorOp::Copy);
    // Source entirely left of or above the bitmap.
    d.BitBltStretched(0, 0, 5, 5, src, -20, 0, -10, 3, 255, YColorOp::Copy);
    EXPECT_EQ(Bytes(b), before);
}

// --- Stretched patterns --------------------------------------------------------

namespace {

// Rows of a single-column picture drawn by a vertical pattern, read back as
// the source rows they show.
std::vector<int> ShownRows(const YBitmap& b, const YBitmap& src, int32 x, int32 y1, int32 y2) {
    std::vector<int> rows;
    for (int32 y = y1; y <= y2; ++y) {
        int shown = -1;
        // A pixel matching no source row is reported as -1. The match assumes Copy at alpha 255
        // from source column 0, and source rows of distinct colours.
        for (int32 r = 0; r < src.height; ++r)
            if (Show(b.PixelAt(x, y)) == Sampled(src, 0.0f, float(r)))
                shown = r;
        rows.push_back(shown);
    }
    return rows;
}

std::vector<int> ShownColumns(const YBitmap& b, const YBitmap& src, int32 y, int32 x1, int32 x2) {
    std::vector<int> cols;
    for (int32 x = x1; x <= x2; ++x) {
        // As in ShownRows, -1 stands for no match; here the samples come from source row 0.
        int shown = -1;
        for (int32 c = 0; c < src.width; ++c)
            if (Show(b.PixelAt(x, y)) == Sampled(src, float(c), 0.0f))
                shown = c;
        cols.push_back(shown);
    }
    return cols;
}

}  // namespace

TEST(YDrawerToYBitmapVPattern, RowsRepeatFromTheRequestedTop) {
    YBitmap src, b;
    Ramp(src, 1, 6);
    YDrawerToYBitmap d(&b);
    struct Row {
        const char* what;
        int32 y1, y2, sy1, sy2;
        YRect clip;
        int32 firstY, lastY;
        std::vector<int> rows;
    };
    const Row rows[] = {
        {"ten rows of a four-row tile", 0, 9, 0, 3, {0, 0, 2, 11}, 0, 9, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
        {"phase from y1 above the clip", -5, 5, 0, 3, {0, 0, 2, 11}, 0, 5, {1, 2, 3, 0, 1, 2}},
        {"tile partly above the bitmap", 0, 5, -2, 3, {0, 0, 2, 11}, 0, 5, {0, 1, 2, 3, 0, 1}},
        {"tile partly below the bitmap", 0, 5, 4, 9, {0, 0, 2, 11}, 0, 5, {4, 5, 4, 5, 4, 5}},
        {"bottom of the clip", 2, 11, 1, 2, {0, 0, 2, 6}, 2, 6, {1, 2, 1, 2, 1}},
    };
    // The phase counts from y1 and not from the clip: with y1 = -5 and four rows, row 0 shows 5 %
    // 4 = 1. A tile reaching past the bitmap is first cut to the rows that exist, and the cut tile
    // repeats: 4 to 9 becomes 4 to 5, two rows high.
    for (const Row& row : rows) {
        Canvas(b, 3, 12);
        // Canvas resets the clip, so the clip has to be set after it.
        b.SetClipRect(row.clip);
        d.DrawBitmapVPattern(1, row.y1, 1, row.y2, src, 0, row.sy1, 0, row.sy2, 255, YColorOp::Copy);
        EXPECT_EQ(ShownRows(b, src, 1, row.firstY, row.lastY), row.rows) << row.what;
        YBitmap fresh;
        Canvas(fresh, 3, 12);
        for (int32 y = 0; y < 12; ++y) {
            if (y >= row.firstY && y <= row.lastY)
                continue;
            EXPECT_EQ(Show(b.PixelAt(1, y)), Show(fresh.PixelAt(1, y))) << row.what << " row " << y;
        }
    }
}

TEST(YDrawerToYBitmapVPattern, ColumnsStretchAsInStretchedDrawing) {
    YBitmap src, b, want;
    Ramp(src, 5, 4);
    Canvas(b, 9, 8);
    Canvas(want, 9, 8);
    YDrawerToYBitmap d(&b), w(&want);
    d.DrawBitmapVPattern(0, 0, 8, 7, src, 0, 0, 4, 3, 255, YColorOp::Copy);
    // Over exactly one tile height it equals the stretched drawing of each tile.
    w.BitBltStretched(0, 0, 8, 3, src, 0, 0, 4, 3, 255, YColorOp::Copy);
    w.BitBltStretched(0, 4, 8, 7, src, 0, 0, 4, 3, 255, YColorOp::Copy);
    // Comparing bytes covers the alpha channel as well as the colours.
    EXPECT_EQ(Bytes(b), Bytes(want));
    // White through a tile of the destination's own width still comes out 253.
    YBitmap white;
    Paint(white, 3, 2, YColor{255, 255, 255, 255});
    // Nothing is scaled here, three columns onto three, yet both sampling stages still apply; a
    // plain copy would leave 255.
    Canvas(b, 3, 5);
    d.DrawBitmapVPattern(0, 0, 2, 4, white, 0, 0, 2, 1, 255, YColorOp::Copy);
    for (int32 y = 0; y < 5; ++y)
        for (int32 x = 0; x < 3; ++x)
            EXPECT_EQ(Show(b.PixelAt(x, y)), "253 253 253 253");
    // One column: source column sx1 on every row.
    Canvas(b, 9, 8);
    d.DrawBitmapVPattern(4, 0, 4, 7, src, 2, 0, 4, 3, 255, YColorOp::Copy);
    for (int32 y = 0; y < 8; ++y)
        EXPECT_EQ(Show(b.PixelAt(4, y)), Sampled(src, 2.0f, float(y % 4))) << y;
}

TEST(YDrawerToYBitmapHPattern, ColumnsRepeatFromTheRequestedLeft) {
    YBitmap src, b;
    Ramp(src, 6, 1);
    YDrawerToYBitmap d(&b);
    struct Row {
        const char* what;
        int32 x1, x2, sx1, sx2;
        YRect clip;
        int32 firstX, lastX;
        std::vector<int> cols;
    };
    const Row rows[] = {
        {"ten columns of a four-column tile", 0, 9, 0, 3, {0, 0, 11, 2}, 0, 9, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
        {"phase from x1 left of the clip", -5, 5, 0, 3, {0, 0, 11, 2}, 0, 5, {1, 2, 3, 0, 1, 2}},
        {"tile partly left of the bitmap", 0, 5, -2, 3, {0, 0, 11, 2}, 0, 5, {0, 1, 2, 3, 0, 1}},
        {"tile partly right of the bitmap", 0, 5, 4, 9, {0, 0, 11, 2}, 0, 5, {4, 5, 4, 5, 4, 5}},
    };
    // The same rules as for the vertical pattern, turned by 90 degrees: the phase counts from x1
    // and the tile is cut to the bitmap's columns.
    for (const Row& row : rows) {
        Canvas(b, 12, 3);
        b.SetClipRect(row.clip);
        d.DrawBitmapHPattern(row.x1, 1, row.x2, 1, src, row.sx1, 0, row.sx2, 0, 255, YColorOp::Copy);
        EXPECT_EQ(ShownColumns(b, src, 1, row.firstX, row.lastX), row.cols) << row.what;
        YBitmap fresh;
        Canvas(fresh, 12, 3);
        // Only the right side needs checking, since firstX is 0 in each row of the table.
        for (int32 x = row.lastX + 1; x < 12; ++x)
            EXPECT_EQ(Show(b.PixelAt(x, 1)), Show(fresh.PixelAt(x, 1))) << row.what << " column " << x;
    }
}

TEST(YDrawerToYBitmapHPattern, RowsStretchAndClippedEqualsUnclipped) {
    YBitmap src, b, want;
    Ramp(src, 4, 5);
    Canvas(b, 8, 9);
    Canvas(want, 8, 9);
    YDrawerToYBitmap d(&b), w(&want);
    // The four-column tile fits twice into eight columns, while five rows stretch over nine in
    // steps of 0.5.
    d.DrawBitmapHPattern(0, 0, 7, 8, src, 0, 0, 3, 4, 255, YColorOp::Copy);
    w.BitBltStretched(0, 0, 3, 8, src, 0, 0, 3, 4, 255, YColorOp::Copy);
    w.BitBltStretched(4, 0, 7, 8, src, 0, 0, 3, 4, 255, YColorOp::Copy);
    EXPECT_EQ(Bytes(b), Bytes(want));

    YBitmap canvas;
    Canvas(canvas, 14, 11);
    // Both patterns start outside the clip with a three-pixel tile, so the clip begins in
    // mid-tile: horizontally (3 + 2) % 3 = 2 gives source column 3, vertically (2 + 2) % 3 = 1
    // gives source row 2. The stretched axis steps by 0.5, which is exact in single precision.
    for (uint32 op : {YColorOp::Copy, YColorOp::Alphablend, YColorOp::AddAndOverflow}) {
        EXPECT_EQ(CompareClipped(
                      canvas, YRect{3, 2, 10, 8},
                      [&](YDrawerToYBitmap& dd) { dd.DrawBitmapHPattern(-2, -1, 13, 7, src, 1, 0, 3, 4, 180, op); }),
                  "")
            << op;
        EXPECT_EQ(CompareClipped(
                      canvas, YRect{3, 2, 10, 8},
                      [&](YDrawerToYBitmap& dd) { dd.DrawBitmapVPattern(-1, -2, 7, 13, src, 0, 1, 4, 3, 180, op); }),
                  "")
            << op;
    }
}

TEST(YDrawerToYBitmapPatterns, DegenerateInputsDrawNothing) {
    YBitmap src, b, empty;
    Ramp(src, 4, 4);
    Canvas(b, 6, 6);
    const std::vector<uint8> before = Bytes(b);
    YDrawerToYBitmap d(&b);
    // Each input goes through both patterns, so a reversed range is tried on the repeated axis as
    // well as on the stretched one.
    for (int vertical = 0; vertical < 2; ++vertical) {
        auto draw = [&](int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& s, int32 a, int32 c, int32 e, int32 f) {
            if (vertical)
                d.DrawBitmapVPattern(x1, y1, x2, y2, s, a, c, e, f, 255, YColorOp::Copy);
            else
                d.DrawBitmapHPattern(x1, y1, x2, y2, s, a, c, e, f, 255, YColorOp::Copy);
        };
        draw(0, 0, 5, 5, empty, 0, 0, 3, 3);
        draw(5, 0, 0, 5, src, 0, 0, 3, 3);
        draw(0, 5, 5, 0, src, 0, 0, 3, 3);
        draw(0, 0, 5, 5, src, 3, 0, 1, 3);
        draw(0, 0, 5, 5, src, 0, 3, 3, 1);
        // A tile wholly outside the bitmap on the repeated axis.
        draw(0, 0, 5, 5, src, 6, 6, 9, 9);
    }
    EXPECT_EQ(Bytes(b), before);
}
