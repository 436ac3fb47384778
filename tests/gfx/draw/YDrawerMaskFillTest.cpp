/*
 * Checks how an alpha mask is filled with a colour, comparing the resulting pixels with
 * hand-written maps, byte strings and a slower reference. Small masks come from rows of text, with
 * or without a list of runs, and go through FillAlphaMask under a numbered pixel operation. The
 * run list decides which pixels are visited, while coverage and the colour's alpha decide the
 * weight there, so many cases run both ways. The last test replaces fixed expectations with random
 * input and a per-pixel path that shares the clipping step ClipBlit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/draw/YDrawTestMaps.h"
#include "tests/gfx/kernels/YSeededRandom.h"

using namespace ydrawtest;

namespace {

// Gives the four bytes in memory order as decimals, so an expected pixel can be written as text
// such as "127 0 0 9" and a failure prints readable values.
std::string Show(const uint8* p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
}

// A mask from rows of text: '.' 0, '#' 255, '+' 128.
void MaskFrom(YAlphaMask& mask, const std::vector<std::string>& rows, bool withRuns) {
    // The first row fixes the width, so rows must not be empty and no later row may be shorter
    // than the first.
    mask.Create(int32(rows[0].size()), int32(rows.size()));
    for (int32 y = 0; y < mask.height; ++y)
        for (int32 x = 0; x < mask.width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            mask.SetCoverage(x, y, c == '#' ? 255 : (c == '+' ? 128 : 0));
        }
    // Runs are built last because they have to reflect the coverage set above; without this step
    // the mask is filled as one without runs.
    if (withRuns)
        mask.BuildSpans();
}

// The third row has a gap and so needs two runs, and the '+' pixels check that partial coverage
// belongs to a run just as full coverage does.
const std::vector<std::string> kShape = {
    "..##..",
    ".####.",
    "##..+#",
    ".+##..",
};

}  // namespace

TEST(YDrawerToYBitmapMask, CopyLeavesTheCoverageInTheAlphaByte) {
    for (bool runs : {false, true}) {
        YAlphaMask mask;
        MaskFrom(mask, kShape, runs);
        YBitmap b;
        CoverageCanvas(b, 8, 6);
        YDrawerToYBitmap d(&b);
        // The window is inclusive at both ends: columns 1..6 and rows 1..4 hold exactly the 6 x 4
        // mask, shifted by one pixel from the canvas corner.
        d.FillAlphaMask(1, 1, 6, 4, mask, 0, 0, kOpaque, YColorOp::Copy);
        EXPECT_EQ(CoverageRows(b),
                  (std::vector<std::string>{"........", "...##...", "..####..", ".##..+#.", "..+##...", "........"}))
            << runs;
        // Without runs, coverage 0 still writes the colour with alpha 0.
        EXPECT_EQ(Show(b.PixelAt(1, 1)), runs ? "0 0 0 0" : "10 20 30 0");
        // This pixel lies outside the window, so it keeps the blank canvas value in both variants.
        EXPECT_EQ(Show(b.PixelAt(0, 0)), "0 0 0 0");
    }
}

TEST(YDrawerToYBitmapMask, RunsLimitWhichPixelsAreVisited) {
    for (bool runs : {false, true}) {
        YAlphaMask mask;
        MaskFrom(mask, kShape, runs);
        YBitmap b;
        CountCanvas(b, 6, 4);
        YDrawerToYBitmap d(&b);
        // This operation adds the count colour whatever the coverage is, so the map counts visits:
        // without runs even the '.' pixels of the mask show 1.
        d.FillAlphaMask(0, 0, 5, 3, mask, 0, 0, kCountColor, YColorOp::AddAndOverflow);
        const std::vector<std::string> visited = runs
                                                     ? std::vector<std::string>{"..11..", ".1111.", "11..11", ".111.."}
                                                     : std::vector<std::string>{"111111", "111111", "111111", "111111"};
        EXPECT_EQ(CountRows(b), visited) << runs;
    }
}

TEST(YDrawerToYBitmapMask, AlphablendAtCoverageZeroDependsOnRuns) {
    for (bool runs : {false, true}) {
        YAlphaMask mask;
        MaskFrom(mask, {"#."}, runs);
        YBitmap b;
        // The blend works as (old x (255 - weight) + colour x weight) >> 8. At weight 0 that turns
        // 200 into (200 x 255) >> 8 = 199 and 1 into 0; the alpha byte 33 stays as it is.
        Paint(b, 2, 1, YColor{200, 100, 1, 33});
        YDrawerToYBitmap d(&b);
        d.FillAlphaMask(0, 0, 1, 0, mask, 0, 0, YColor{255, 255, 255, 255}, YColorOp::Alphablend);
        // Full coverage of an opaque 255 gives 254, whatever was there.
        EXPECT_EQ(Show(b.PixelAt(0, 0)), "254 254 254 33");
        // Weight 0 lowers each non-zero channel by one; runs skip the pixel.
        EXPECT_EQ(Show(b.PixelAt(1, 0)), runs ? "200 100 1 33" : "199 99 0 33");
    }
}

TEST(YDrawerToYBitmapMask, WeightFromCoverageAndColourAlpha) {
    struct Row {
        const char* what;
        uint32 op;
        YColor color;
        char coverage;
        uint8 before[4];
        const char* want;
    };
    // Coverage '+' with colour alpha 255 gives weight 128, hence (255 x 128) >> 8 = 127 in the
    // first row. The "wraps" row uses neither coverage nor alpha: 200 + 100 = 300, which leaves 44
    // in a byte. Overlay onto alpha 0 takes the colour unmixed and stores the weight 128 as the
    // new alpha.
    const Row rows[] = {
        {"half coverage", YColorOp::Alphablend, {255, 0, 0, 255}, '+', {0, 0, 0, 9}, "127 0 0 9"},
        {"copy at alpha 0", YColorOp::Copy, {5, 6, 7, 0}, '#', {1, 2, 3, 4}, "5 6 7 0"},
        {"copy at half coverage", YColorOp::Copy, {5, 6, 7, 255}, '+', {1, 2, 3, 4}, "5 6 7 128"},
        {"wraps", YColorOp::AddAndOverflow, {100, 0, 0, 0}, '+', {200, 9, 9, 9}, "44 9 9 9"},
        {"lighten-by-contrast at full weight",
         YColorOp::LightenByContrast,
         {255, 255, 255, 255},
         '#',
         {1, 90, 200, 9},
         "255 255 255 9"},
        {"darken-by-contrast at full weight",
         YColorOp::DarkenByContrast,
         {0, 0, 0, 255},
         '#',
         {1, 90, 255, 9},
         "0 0 0 9"},
        {"overlay onto alpha 0", YColorOp::Overlay, {9, 8, 7, 255}, '+', {1, 2, 3, 0}, "9 8 7 128"},
        {"modulate", YColorOp::Modulate, {128, 128, 128, 255}, '#', {200, 100, 0, 9}, "99 49 0 9"},
    };
    for (const Row& row : rows) {
        YAlphaMask mask;
        MaskFrom(mask, {std::string(1, row.coverage)}, false);
        YBitmap b(1, 1);
        // All four bytes are preset, alpha included, because the result can depend on the old
        // alpha, as in the overlay row.
        std::memcpy(b.pixels, row.before, 4);
        YDrawerToYBitmap d(&b);
        d.FillAlphaMask(0, 0, 0, 0, mask, 0, 0, row.color, row.op);
        EXPECT_EQ(Show(b.pixels), row.want) << row.what;
    }
}

TEST(YDrawerToYBitmapMask, MaskPositionAndWindow) {
    YAlphaMask mask;
    MaskFrom(mask, {"####", "####"}, false);
    YBitmap b;
    // The drawer is bound to the bitmap before it has a canvas; the loop below prepares a new
    // canvas in the same object for each row.
    YDrawerToYBitmap d(&b);
    struct Row {
        const char* what;
        int32 x1, x2, mx, my;
        std::string row0;
    };
    // Pixel x reads mask column mx + (x - x1), and columns outside 0..3 draw nothing. With x1 = 0
    // and mx = -3, columns 0..3 land on pixels 3..6; with x1 = 2 and mx = 1, only columns 1..3
    // remain, on pixels 2..4.
    const Row rows[] = {
        {"negative mask x: column 0 at x1 + 3", 0, 9, -3, 0, "...1111..."},
        {"mask x at the width", 0, 9, 4, 0, ".........."},
        {"cut where the mask ends", 2, 9, 1, 0, "..111....."},
        {"mask y at the height", 0, 9, 0, 2, ".........."},
    };
    for (const Row& row : rows) {
        CountCanvas(b, 10, 1);
        d.FillAlphaMask(row.x1, 0, row.x2, 0, mask, row.mx, row.my, kCountColor, YColorOp::AddAndOverflow);
        EXPECT_EQ(CountRows(b)[0], row.row0) << row.what;
    }
}

TEST(YDrawerToYBitmapMask, RunsAboveAndBelowTheWindowArePassedOver) {
    YAlphaMask mask;
    // The diagonal gives each mask row one run of its own, so a run taken from the wrong row would
    // show up in a wrong column.
    MaskFrom(mask,
             {
                 "#....",
                 ".#...",
                 "..#..",
                 "...#.",
                 "....#",
             },
             true);
    YBitmap b;
    CountCanvas(b, 5, 5);
    YDrawerToYBitmap d(&b);
    // Mask rows 1..3 land on rows 0..2, columns 1..4 on columns 0..3.
    d.FillAlphaMask(0, 0, 3, 2, mask, 1, 1, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"1....", ".1...", "..1..", ".....", "....."}));
    // A present list without runs covers nothing.
    mask.spans->Clear();
    CountCanvas(b, 5, 5);
    // The canvas is not cleared between operations, so a mark left by any of the sixteen would
    // still be there at the final check. An empty list differs from a null one, which lets the
    // whole window be visited.
    for (uint32 op = 1; op <= 16; ++op)
        d.FillAlphaMask(0, 0, 4, 4, mask, 0, 0, kCountColor, op);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{".....", ".....", ".....", ".....", "....."}));
}

// Masks span several tiles; uniform and own-block tiles read alike.
TEST(YDrawerToYBitmapMask, ReadsAcrossTiles) {
    // On a grid of 16 pixels this size gives three by two cells, with the right and bottom ones
    // only partly filled. The condition below fills cells in a checkerboard and scatters single
    // pixels over the others.
    YAlphaMask mask(40, 20);
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 40; ++x)
            if ((x / 16 + y / 16) % 2 == 0 || (x * 7 + y * 3) % 11 == 0)
                mask.SetCoverage(x, y, uint8(x * 5 + y));
    // The far corner would hold 39 x 5 + 19 = 214 from the loop; full coverage there makes the
    // last row and column count.
    mask.SetCoverage(39, 19, 255);
    // The variant without runs has to come first, since both passes use the same mask and the runs
    // stay once built.
    for (bool runs : {false, true}) {
        if (runs)
            mask.BuildSpans();
        YBitmap b;
        CoverageCanvas(b, 44, 22);
        YDrawerToYBitmap d(&b);
        // The window is 42 x 21, larger than the mask, so the fill has to stop at the mask's edge.
        // Where runs skip coverage 0, the canvas already holds alpha 0, so one expectation fits
        // both passes.
        d.FillAlphaMask(2, 1, 43, 21, mask, 0, 0, kOpaque, YColorOp::Copy);
        for (int32 y = 0; y < 20; ++y)
            for (int32 x = 0; x < 40; ++x)
                ASSERT_EQ(b.PixelAt(x + 2, y + 1)[3], mask.GetCoverage(x, y)) << x << "," << y << " runs " << runs;
    }
}

TEST(YDrawerToYBitmapMask, ClippedEqualsUnclipped) {
    YAlphaMask plain, runs;
    MaskFrom(plain, kShape, false);
    MaskFrom(runs, kShape, true);
    YBitmap canvas;
    canvas.Resize(9, 7);
    canvas.ResetClip();
    for (int32 i = 0; i < 63; ++i) {
        uint8* p = canvas.pixels + i * 4;
        p[0] = uint8(i * 4);
        p[1] = uint8(255 - i);
        p[2] = uint8(i * 7);
        // Alpha alternates between 180 and 0 so that operations that treat a transparent target
        // differently take both of their paths.
        p[3] = uint8(i % 2 ? 0 : 180);
    }
    // The mask lands on columns 0..5 and rows 1..4. The first clip cuts off its left columns, the
    // second its right and bottom, and the third its left and top, where reading must start at
    // mask column 4, row 2.
    const YRect clips[] = {{2, 1, 6, 4}, {0, 0, 2, 2}, {4, 3, 8, 6}};
    for (const YRect& clip : clips)
        for (uint32 op = 1; op <= 16; ++op)
            for (const YAlphaMask* m : {&plain, &runs})
                EXPECT_EQ(CompareClipped(canvas, clip,
                                         [&](YDrawerToYBitmap& d) {
                                             d.FillAlphaMask(0, 1, 8, 6, *m, 0, 0, YColor{90, 180, 30, 200}, op);
                                         }),
                          "")
                    << "op " << op;
}

namespace {

// The mask fill pixel by pixel, as its comments describe it: the window
// clipped as a blit, then each visited pixel handed to the operation with
// its own coverage.
template <class Op>
struct MaskReference {
    static void Run(YBitmap& target, const YRect& window, const YAlphaMask& mask, const YVector2DT<int>& at,
                    const YColor& color) {
        // Working copies, because ClipBlit narrows the rectangle and adjusts the mask position to
        // match; a result of true means nothing is left to draw.
        YRect r = window;
        YVector2DT<int> p = at;
        if (YDrawerToYBitmap::ClipBlit(target, r, mask, p))
            return;
        for (int32 y = r.top; y <= r.bottom; ++y)
            for (int32 x = r.left; x <= r.right; ++x) {
                // The offset is taken from the clipped left and top, so it is only right together
                // with the position that ClipBlit adjusted.
                const int32 u = p.x + (x - r.left), v = p.y + (y - r.top);
                bool visited = mask.spans == nullptr;
                if (!visited)
                    for (const YMaskSpan& run : *mask.spans)
                        visited = visited || (run.y == v && run.x1 <= u && u <= run.x2);
                // The whole list is searched for each pixel, so the order of the runs doesn't
                // matter and a pixel is plotted at most once. Without a list, pixels of coverage 0
                // are plotted too.
                if (visited)
                    YPlot<Op>(target.PixelAt(x, y), color, mask.GetCoverage(u, v));
            }
    }
};

}  // namespace

// Random masks (uniform tiles of several values, tiles of their own bytes,
// with and without runs), windows, positions, clips and colours: the fill
// leaves exactly the pixels of the pixel-by-pixel path, under every operation.
TEST(YDrawerToYBitmapMask, TileWalkLeavesThePixelsOfThePerPixelPath) {
    // The fixed seed makes the sequence repeatable, so the round and operation in a failure
    // message lead back to the same input.
    ykerneltest::SeededRandom random(99);
    for (int round = 0; round < 150; ++round) {
        YAlphaMask mask;
        mask.Create(random.In(1, 40), random.In(1, 40));
        const uint8 tileValues[] = {0, 255, random.Byte()};
        for (int32 y = 0; y < mask.height; ++y)
            for (int32 x = 0; x < mask.width; ++x) {
                // The kind is constant within a 16 x 16 cell: 0 to 2 pick a uniform value, 3 draws
                // a new byte for each pixel. In round 0, cell (0, 0) has kind 0 and cell (1, 0)
                // kind 3; adding the round moves cell (0, 0) through all four kinds.
                const uint32 kind = ((x >> 4) * 3 + (y >> 4) + round) % 4;
                mask.SetCoverage(x, y, kind < 3 ? tileValues[kind] : random.Byte());
            }
        if (round % 2 == 1)
            mask.BuildSpans();
        YBitmap canvas;
        canvas.Resize(random.In(1, 50), random.In(1, 50));
        canvas.ResetClip();
        for (int32 i = 0; i < canvas.width * canvas.height * 4; ++i)
            canvas.pixels[i] = random.Byte();
        // The clip may reach past the canvas, and its left or top may exceed its right or bottom,
        // so clips that leave nothing to draw are covered too.
        canvas.SetClipRect(YRect{random.In(-2, 20), random.In(-2, 20), random.In(10, 52),
                                 random.In(10, 52)});
        const int32 x1 = random.In(-20, 40), y1 = random.In(-20, 40);
        // An extent of -1 puts the right edge just before the left one, which makes an empty
        // window.
        const YRect window{x1, y1, x1 + random.In(-1, 45), y1 + random.In(-1, 45)};
        const YVector2DT<int> at{random.In(-5, 20), random.In(-5, 20)};
        const YColor color{random.Byte(), random.Byte(), random.Byte(), random.Byte()};
        for (uint32 op = 1; op <= 16; ++op) {
            // Each operation starts from new copies of the canvas, so a difference belongs to that
            // operation alone.
            YBitmap fast, slow;
            fast.Resize(canvas.width, canvas.height);
            slow.Resize(canvas.width, canvas.height);
            std::memcpy(fast.pixels, canvas.pixels, size_t(canvas.width) * canvas.height * 4);
            std::memcpy(slow.pixels, canvas.pixels, size_t(canvas.width) * canvas.height * 4);
            fast.clip = slow.clip = canvas.clip;
            YDrawerToYBitmap d(&fast);
            d.FillAlphaMask(window.left, window.top, window.right, window.bottom, mask, at.x, at.y, color, op);
            YDispatchColorOp<MaskReference>(op, slow, window, mask, at, color);
            // The whole canvas is compared, so a write outside the window or the clip fails as
            // well.
            ASSERT_EQ(0, std::memcmp(fast.pixels, slow.pixels, size_t(canvas.width) * canvas.height * 4))
                << "round " << round << ", op " << op;
        }
    }
}
