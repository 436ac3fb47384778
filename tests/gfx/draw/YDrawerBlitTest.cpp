/*
 * Checks how YDrawerToYBitmap clips, blits and tiles one bitmap onto another. ClipBlit is tested
 * alone as arithmetic on a rectangle and a source point; BitBlt, DrawBitmapPattern and the
 * nine-part drawing are tested by the pixels they leave. Source and Canvas fill bitmaps with
 * values computed from the position, so an expected byte can be traced back to a source column or
 * row, while the count maps show how often a pixel was touched. Preparing a canvas also resets its
 * clip rectangle, so a test that needs a narrower clip sets it afterwards, before drawing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "tests/gfx/draw/YDrawTestMaps.h"

using namespace ydrawtest;

namespace {

// Every pixel different; alphas alternate between 255 and 90.
void Source(YBitmap& b, int32 w, int32 h) {
    // Resize comes first because the loops write through PixelAt for the new size, and ResetClip
    // opens the clip to that size.
    b.Resize(w, h);
    b.ResetClip();
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            uint8* p = b.PixelAt(x, y);
            // Red names the column and green the row: red 31 is column 3, green 42 is row 2. The
            // cast to a byte keeps red unique up to column 25 (251) and green up to row 12 (242),
            // so larger sources would repeat values.
            p[0] = uint8(10 * x + 1);
            p[1] = uint8(20 * y + 2);
            p[2] = uint8(100 + x + y);
            // The alphas form a checkerboard, so neighbours in both directions get different
            // weights when a blend uses the source alpha.
            p[3] = uint8((x + y) % 2 == 0 ? 255 : 90);
        }
}

// A canvas whose pixels every operation changes.
void Canvas(YBitmap& b, int32 w, int32 h) {
    b.Resize(w, h);
    b.ResetClip();
    for (int32 y = 0; y < h; ++y)
        for (int32 x = 0; x < w; ++x) {
            uint8* p = b.PixelAt(x, y);
            // Red falls and green rises with the position, the reverse of Source for red, so a
            // pixel left alone can be told from a copied one: column 5 holds 240 - 35 = 205, a
            // value Source cannot produce in its small bitmaps.
            p[0] = uint8(240 - 7 * x);
            p[1] = uint8(50 + 11 * y);
            p[2] = 128;
            // Every third column has alpha 0 and the others 200, which gives Overlay both of its
            // cases: writing into an empty pixel and raising an alpha that is already there.
            p[3] = uint8(x % 3 == 0 ? 0 : 200);
        }
}

std::string Show(const uint8* p) {
    // Text is compared because EXPECT_EQ on two byte pointers would compare addresses; a failure
    // also prints all four channels at once.
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
}

// Red bytes of one row, to read which source column landed where.
std::vector<int> Reds(const YBitmap& b, int32 y) {
    std::vector<int> v;
    for (int32 x = 0; x < b.width; ++x)
        v.push_back(b.PixelAt(x, y)[0]);
    return v;
}

}  // namespace

// ClipBlit takes the destination rectangle and the source point by reference and changes both. It
// returns true when nothing is left to draw. Whatever is cut from the left or top must be added to
// the source point, or the picture would slide along with the clip edge.
TEST(YClipBlit, MovesTheRectangleAndTheSourceTogether) {
    YBitmap target(20, 10);
    target.SetClipRect(YRect{2, 1, 17, 8});
    YBitmap source(6, 4);
    // r and p go in, wantR and wantP are what they must become. Rows with empty set leave the
    // wanted values at zero, since those are not compared.
    struct Row {
        const char* what;
        YRect r;
        YVector2DT<int> p;
        bool empty;
        YRect wantR;
        YVector2DT<int> wantP;
    };
    // In the second row the left edge moves from 0 to 2 and the source x with it; four of the six
    // source columns remain, so the right edge is 2 + 4 - 1 = 5. In the third, source y -2 moves
    // the top from 3 to 5, and four rows end at 8. In the last, the clip moves left from -4 to 2,
    // which pushes source x to 6, the source width, so nothing remains.
    const Row rows[] = {
        {"inside, negative source x", {10, 2, 15, 3}, {-3, 0}, false, {13, 2, 15, 3}, {0, 0}},
        {"left and top of the clip, cut to the source", {0, 0, 19, 9}, {0, 0}, false, {2, 1, 5, 3}, {2, 1}},
        {"negative source y", {4, 3, 9, 8}, {1, -2}, false, {4, 5, 8, 8}, {1, 0}},
        {"source x at the source width", {4, 2, 9, 3}, {6, 0}, true, {}, {}},
        {"right of the clip", {18, 2, 19, 3}, {0, 0}, true, {}, {}},
        {"inverted", {5, 2, 4, 3}, {0, 0}, true, {}, {}},
        {"source moved past its end by the clip", {-4, 2, 9, 3}, {0, 0}, true, {}, {}},
    };
    for (const Row& row : rows) {
        // Copies are needed because the call overwrites them and the row still serves for the
        // comparison.
        YRect r = row.r;
        YVector2DT<int> p = row.p;
        ASSERT_EQ(YDrawerToYBitmap::ClipBlit(target, r, source, p), row.empty) << row.what;
        if (row.empty)
            continue;
        // The six numbers are compared as one vector, so a failure shows rectangle and source
        // point together.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom, p.x, p.y}),
                  (std::vector<int>{row.wantR.left, row.wantR.top, row.wantR.right, row.wantR.bottom, row.wantP.x,
                                    row.wantP.y}))
            << row.what;
    }
    // A right edge below the left one makes the clip itself empty; a rectangle that would
    // otherwise fit must then be reported as empty too.
    target.clip = YRect{0, 0, -1, -1};
    YRect r{0, 0, 3, 3};
    YVector2DT<int> p{0, 0};
    EXPECT_TRUE(YDrawerToYBitmap::ClipBlit(target, r, source, p));
}

TEST(YDrawerToYBitmapBitBlt, CopyKeepsWholePixelsAndIgnoresAlpha) {
    YBitmap src, b;
    Source(src, 4, 3);
    Canvas(b, 6, 5);
    YDrawerToYBitmap d(&b);
    // The global alpha is 0 on purpose: with Copy, BitBlt must still move all four bytes,
    // including the source alphas of 255 and 90. The pattern drawing treats Copy differently, as
    // CopyIsPerPixelWithTheWeightedAlpha shows.
    d.BitBlt(1, 1, 4, 3, src, 0, 0, 0, YColorOp::Copy);
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 4; ++x)
            EXPECT_EQ(Show(b.PixelAt(x + 1, y + 1)), Show(src.PixelAt(x, y)));
}

TEST(YDrawerToYBitmapBitBlt, WeightIsSourceAlphaTimesGlobalAlpha) {
    struct Row {
        const char* what;
        uint32 op;
        uint8 src[4];
        uint8 alpha;
        uint8 dst[4];
        const char* want;
    };
    // The weight is w = ((source alpha + 1) x global alpha) >> 8, and the Alphablend results fit
    // (source x w + target x (255 - w)) >> 8. For source alpha 100 under 255, w = (101 x 255) >> 8
    // = 100, so red is (255 x 100) >> 8 = 99 and blue (255 x 155) >> 8 = 154. The two factors add
    // up to 255 but the shift divides by 256, which is why weight 0 still turns 10 into 9. The
    // target's alpha stays as it was.
    const Row rows[] = {
        {"half global alpha", YColorOp::Alphablend, {200, 100, 50, 255}, 128, {0, 0, 0, 77}, "100 50 25 77"},
        {"source alpha alone", YColorOp::Alphablend, {255, 0, 0, 100}, 255, {0, 0, 255, 9}, "99 0 154 9"},
        {"alpha 0 still lowers every channel", YColorOp::Alphablend, {9, 9, 9, 255}, 0, {10, 0, 255, 3}, "9 0 254 3"},
        {"transparent source under full alpha", YColorOp::Alphablend, {9, 9, 9, 0}, 255, {10, 1, 2, 3}, "9 0 1 3"},
        {"overlay onto alpha 0 takes the weight",
         YColorOp::Overlay,
         {50, 60, 70, 255},
         100,
         {1, 2, 3, 0},
         "50 60 70 100"},
        {"add-and-overflow ignores the weight",
         YColorOp::AddAndOverflow,
         {100, 1, 0, 0},
         0,
         {200, 255, 7, 5},
         "44 0 7 5"},
    };
    for (const Row& row : rows) {
        YBitmap src(1, 1), b(1, 1);
        std::memcpy(src.pixels, row.src, 4);
        std::memcpy(b.pixels, row.dst, 4);
        YDrawerToYBitmap d(&b);
        // The corners are inclusive, so 0, 0, 0, 0 is exactly one pixel.
        d.BitBlt(0, 0, 0, 0, src, 0, 0, row.alpha, row.op);
        EXPECT_EQ(Show(b.pixels), row.want) << row.what;
    }
}

TEST(YDrawerToYBitmapBitBlt, SourcePositionAndSourceSizeCutTheDestination) {
    YBitmap src;
    Paint(src, 4, 2, kCountColor);
    YBitmap b;
    CountCanvas(b, 16, 3);
    YDrawerToYBitmap d(&b);
    // Source column -3 at x = 10: drawing starts at 13 with column 0; the
    // source's width ends it after four columns, its height after two rows.
    d.BitBlt(10, 0, 30, 9, src, -3, 0, 255, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{".............111", ".............111", "................"}));
    CountCanvas(b, 16, 3);
    // Starting at source column 1 and row 1 leaves three columns and one row of the 4 x 2 source,
    // although the destination asks for 16 x 2. The drawer made earlier works on the repainted
    // canvas.
    d.BitBlt(0, 0, 15, 2, src, 1, 1, 255, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"111.............", "................", "................"}));
}

// The visible part of a clipped blit is what the unclipped blit put there.
TEST(YDrawerToYBitmapBitBlt, ClippedEqualsUnclippedOnTheVisiblePart) {
    YBitmap src, canvas;
    Source(src, 7, 6);
    Canvas(canvas, 12, 10);
    // The clips cut the first blit in the middle, at its top left, at its bottom right and down to
    // a single column.
    const YRect clips[] = {{3, 2, 9, 7}, {0, 0, 4, 4}, {6, 5, 11, 9}, {5, 0, 5, 9}};
    const uint32 ops[] = {YColorOp::Copy, YColorOp::Alphablend, YColorOp::Overlay, YColorOp::Color,
                          YColorOp::AddAndOverflow};
    for (const YRect& clip : clips)
        for (uint32 op : ops) {
            EXPECT_EQ(
                CompareClipped(canvas, clip, [&](YDrawerToYBitmap& d) { d.BitBlt(1, 1, 9, 8, src, 0, 0, 180, op); }),
                "")
                << "op " << op << " clip " << clip.left << "," << clip.top;
            // This blit starts off the canvas and reads from source column 1, so it covers columns
            // up to 3 and rows up to 4. The last two clips miss it, and there the whole canvas
            // must stay unchanged.
            EXPECT_EQ(
                CompareClipped(canvas, clip, [&](YDrawerToYBitmap& d) { d.BitBlt(-2, -1, 11, 9, src, 1, 0, 99, op); }),
                "")
                << "op " << op << " clip " << clip.left << "," << clip.top;
        }
}

// A copy inside one bitmap reads every pixel before overwriting it.
TEST(YDrawerToYBitmapBitBlt, CopyWithinOneBitmapOverlapping) {
    struct Row {
        int32 dx, dy;
    };
    // The shifts need opposite copy directions. With {1, 0}, a plain left-to-right copy would
    // overwrite column 3 with column 2 before column 3 was read and smear one column across the
    // block; {-1, 0} fails the same way from right to left.
    const Row rows[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 2}, {-2, -1}};
    for (const Row& row : rows) {
        YBitmap b, original;
        Source(b, 8, 8);
        Source(original, 8, 8);
        YDrawerToYBitmap d(&b);
        // The 4 x 4 block at 2..5 stays inside the 8 x 8 bitmap for every shift, so no clipping
        // hides a wrong pixel. The expected values come from a second, untouched bitmap.
        d.BitBlt(2 + row.dx, 2 + row.dy, 5 + row.dx, 5 + row.dy, b, 2, 2, 255, YColorOp::Copy);
        for (int32 y = 0; y < 4; ++y)
            for (int32 x = 0; x < 4; ++x)
                EXPECT_EQ(Show(b.PixelAt(2 + row.dx + x, 2 + row.dy + y)), Show(original.PixelAt(2 + x, 2 + y)))
                    << row.dx << "," << row.dy;
    }
}

TEST(YDrawerToYBitmapPattern, TilesAreAnchoredAtTheRequestedCorner) {
    YBitmap src, b;
    Source(src, 8, 4);  // red byte = 10 x column + 1
    Canvas(b, 16, 3);
    b.SetClipRect(YRect{6, 0, 15, 2});
    YDrawerToYBitmap d(&b);
    // Tile columns 2..5; the clip starts 6 columns right of x1, so each row
    // begins with column 2 + (6 mod 4) = 4.
    d.DrawBitmapPattern(0, 0, 15, 2, src, 2, 0, 5, 1, 255, YColorOp::Copy);
    const std::vector<int> row = Reds(b, 0);
    // Only the part from the clip's left edge on is compared. Red 41 is column 4, and after column
    // 5 (51) the tile goes back to column 2 (21).
    EXPECT_EQ(std::vector<int>(row.begin() + 6, row.end()), (std::vector<int>{41, 51, 21, 31, 41, 51, 21, 31, 41, 51}));
    // Rows restart at the tile's top after its last row.
    EXPECT_EQ(b.PixelAt(6, 0)[1], 2);
    EXPECT_EQ(b.PixelAt(6, 1)[1], 22);
    EXPECT_EQ(b.PixelAt(6, 2)[1], 2);
    // The canvas left of the clip is untouched.
    EXPECT_EQ(b.PixelAt(5, 0)[0], 240 - 35);
}

TEST(YDrawerToYBitmapPattern, VerticalAnchorAndCountMap) {
    YBitmap src;
    Paint(src, 3, 3, kCountColor);
    YBitmap b;
    CountCanvas(b, 7, 6);
    b.SetClipRect(YRect{1, 2, 5, 4});
    YDrawerToYBitmap d(&b);
    // The rectangle starts left of and above the canvas, and tiles of 3 x 3 meet inside the clip.
    // A count of exactly 1 everywhere shows that neighbouring tiles neither overlap nor leave
    // gaps.
    d.DrawBitmapPattern(-4, -3, 20, 20, src, 0, 0, 2, 2, 255, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b),
              (std::vector<std::string>{".......", ".......", ".11111.", ".11111.", ".11111.", "......."}));

    Source(src, 3, 5);  // green byte = 20 x row + 2
    Canvas(b, 4, 6);
    // Canvas has just reset the clip, so it has to be set again before drawing.
    b.SetClipRect(YRect{0, 3, 3, 5});
    d.DrawBitmapPattern(0, 1, 3, 5, src, 0, 1, 2, 3, 255, YColorOp::Copy);
    // Row 3 is two rows into the tile of rows 1..3: row 3, then 1, 2.
    EXPECT_EQ(b.PixelAt(0, 3)[1], 62);
    EXPECT_EQ(b.PixelAt(0, 4)[1], 22);
    EXPECT_EQ(b.PixelAt(0, 5)[1], 42);
}

TEST(YDrawerToYBitmapPattern, CopyIsPerPixelWithTheWeightedAlpha) {
    YBitmap src, b;
    Source(src, 2, 2);
    Canvas(b, 2, 2);
    YDrawerToYBitmap d(&b);
    // Unlike BitBlt, a pattern under Copy stores the weight as the alpha byte, while the three
    // colour bytes arrive unchanged.
    d.DrawBitmapPattern(0, 0, 1, 1, src, 0, 0, 1, 1, 128, YColorOp::Copy);
    EXPECT_EQ(Show(b.PixelAt(0, 0)), "1 2 100 128");  // ((255 + 1) x 128) >> 8
    EXPECT_EQ(Show(b.PixelAt(1, 0)), "11 2 101 45");  // ((90 + 1) x 128) >> 8
}

// A tile reaching past the source is kept inside it: no read outside.
TEST(YDrawerToYBitmapPattern, TileBeyondTheSourceIsLimitedToIt) {
    YBitmap src;
    Paint(src, 2, 2, kCountColor);
    YBitmap b;
    CountCanvas(b, 5, 2);
    YDrawerToYBitmap d(&b);
    // The tile asks for columns and rows -1..9 of a 2 x 2 source. Limited to 0..1 it still fills
    // the whole rectangle, once per pixel.
    d.DrawBitmapPattern(0, 0, 4, 1, src, -1, -1, 9, 9, 255, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"11111", "11111"}));
    YBitmap outside;
    CountCanvas(outside, 5, 2);
    YDrawerToYBitmap e(&outside);
    // Here the tile begins at column 5, past the source's width of 2, so no tile is left and
    // nothing may be drawn.
    e.DrawBitmapPattern(0, 0, 4, 1, src, 5, 0, 9, 1, 255, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(outside), (std::vector<std::string>{".....", "....."}));
}

// Corners as they are, edges and centre by their modes, through the
// bitmap drawer's own slots.
TEST(YDrawerToYBitmapPattern, NinePartsPicture) {
    YBitmap src;
    src.Resize(3, 3);
    src.ResetClip();
    const char letters[] = "ABCDEFGHI";
    for (int32 i = 0; i < 9; ++i) {
        uint8* p = src.PixelAt(i % 3, i / 3);
        p[0] = uint8(letters[i]);
        p[1] = p[2] = 0;
        p[3] = 255;
    }
    YBitmap b;
    CoverageCanvas(b, 6, 5);
    YDrawerToYBitmap d(&b);
    // The source's middle part is the single pixel at 1, 1, so on the 6 x 5 target the top and
    // bottom edges repeat over four columns, the side edges over three rows, and the centre over
    // both.
    YDrawer::DrawBitmapNineParts(d, YRect{0, 0, 5, 4}, src, YRect{0, 0, 2, 2}, YVector2DT<int>{1, 1},
                                 YBitmapFill::Pattern, YBitmapFill::Pattern, YBitmapFill::Pattern, 255, YColorOp::Copy);
    std::vector<std::string> rows;
    for (int32 y = 0; y < 5; ++y) {
        std::string row;
        for (int32 x = 0; x < 6; ++x)
            row += char(b.PixelAt(x, y)[0]);
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"ABBBBC", "DEEEEF", "DEEEEF", "DEEEEF", "GHHHHI"}));
    // An untouched pixel would keep alpha 0, so full coverage shows that the nine parts meet
    // without a gap.
    EXPECT_EQ(CoverageRows(b), (std::vector<std::string>{"######", "######", "######", "######", "######"}));
}
