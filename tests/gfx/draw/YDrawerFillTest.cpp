/*
 * Checks filled rectangles and rectangle outlines drawn by YDrawerToYBitmap. Exact colour
 * arithmetic is tested on single pixels, and the shape and clipping on small canvases read back as
 * coverage or count maps. Counts matter for outlines because a blending operation applied twice to
 * a pixel gives another colour than once. One drawer often serves several canvases in a test: the
 * bitmap is repainted under it, which also resets the clip rectangle.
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

// The unnamed namespace keeps this helper local to its source file, so a function of the same name
// elsewhere does not clash when the tests are linked.
std::string Show(const uint8* p) {
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " + std::to_string(p[3]);
}

// One fill of a single pixel: before holds its four bytes ahead of the call, want the result as
// Show prints it, alpha last.
struct PixelCase {
    const char* what;
    uint32 op;
    YColor color;
    uint8 before[4];
    const char* want;
};

}  // namespace

TEST(YDrawerToYBitmapFill, OnePixelUnderEachPath) {
    // The blends fit (colour x a + target x (255 - a)) >> 8 with the colour's alpha as a. At 254,
    // white under red gives (255 x 254 + 255 x 1) >> 8 = 254 in red and (255 x 1) >> 8 = 0 in
    // green, so 254 is not treated as opaque. At 0 the target still loses up to one step per
    // channel, as 255 becomes 254, while Add leaves it alone. Invert expects 254 minus each colour
    // byte, 10 to 244, and keeps the alpha.
    const PixelCase rows[] = {
        // Opaque Alphablend and Copy set whole pixels, alpha included.
        {"opaque alphablend writes the colour", YColorOp::Alphablend, {255, 0, 7, 255}, {1, 2, 3, 4}, "255 0 7 255"},
        {"alpha 254 blends and keeps alpha", YColorOp::Alphablend, {255, 0, 0, 254}, {255, 255, 255, 40}, "254 0 0 40"},
        {"translucent", YColorOp::Alphablend, {200, 100, 0, 128}, {0, 0, 200, 9}, "100 50 99 9"},
        {"alpha 0 lowers every channel", YColorOp::Alphablend, {200, 100, 0, 0}, {255, 0, 1, 9}, "254 0 0 9"},
        {"add at alpha 0 changes nothing", YColorOp::Add, {200, 100, 50, 0}, {10, 20, 30, 9}, "10 20 30 9"},
        {"copy of a transparent colour", YColorOp::Copy, {5, 6, 7, 0}, {1, 2, 3, 200}, "5 6 7 0"},
        {"copy of a translucent colour", YColorOp::Copy, {5, 6, 7, 99}, {1, 2, 3, 200}, "5 6 7 99"},
        {"add-and-overflow wraps whatever the alpha",
         YColorOp::AddAndOverflow,
         {100, 56, 1, 0},
         {200, 200, 255, 9},
         "44 0 0 9"},
        {"overlay onto alpha 0", YColorOp::Overlay, {50, 60, 70, 100}, {1, 2, 3, 0}, "50 60 70 100"},
        {"invert", YColorOp::Invert, {0, 0, 0, 255}, {10, 250, 128, 9}, "244 4 126 9"},
    };
    for (const PixelCase& row : rows) {
        YBitmap b(1, 1);
        std::memcpy(b.pixels, row.before, 4);
        YDrawerToYBitmap d(&b);
        d.FillRectangle(0, 0, 0, 0, row.color, row.op);
        EXPECT_EQ(Show(b.pixels), row.want) << row.what;
    }
}

TEST(YDrawerToYBitmapFill, CoverageAndCountWithinTheClip) {
    YBitmap b;
    CoverageCanvas(b, 6, 5);
    b.SetClipRect(YRect{1, 1, 4, 3});
    YDrawerToYBitmap d(&b);
    // Only rows 2 and 3 and columns 1 to 4 lie in both the rectangle and the clip; both right and
    // bottom edges are inclusive.
    d.FillRectangle(-2, 2, 9, 9, kOpaque, YColorOp::Copy);
    EXPECT_EQ(CoverageRows(b), (std::vector<std::string>{"......", "......", ".####.", ".####.", "......"}));

    CountCanvas(b, 6, 5);
    // CountCanvas reset the clip, so without this line the following fills would reach the canvas
    // border.
    b.SetClipRect(YRect{1, 1, 4, 3});
    d.FillRectangle(0, 0, 2, 4, kCountColor, YColorOp::AddAndOverflow);
    // The two fills share only pixel 2, 3 within the clip, which is the single 2 in the map.
    d.FillRectangle(2, 3, 5, 4, kCountColor, YColorOp::AddAndOverflow);
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"......", ".11...", ".11...", ".1211.", "......"}));
    // Wholly outside the clip rectangle: nothing, Copy included.
    const std::vector<uint8> before = Bytes(b);
    // The first rectangle starts one column right of the clip and the second one row below it, the
    // closest they can be without touching it, so a limit wrong by one would show.
    d.FillRectangle(5, 0, 9, 9, kOpaque, YColorOp::Copy);
    d.FillRectangle(0, 4, 9, 9, kOpaque, YColorOp::Alphablend);
    EXPECT_EQ(Bytes(b), before);
}

TEST(YDrawerToYBitmapFill, ClippedEqualsUnclipped) {
    YBitmap canvas;
    canvas.Resize(9, 7);
    canvas.ResetClip();
    // The 63 pixels are the 9 x 7 canvas in one run of four bytes each. Neighbours differ in every
    // channel, and alphas 180 and 0 alternate for operations that look at the target's alpha.
    for (int32 i = 0; i < 63; ++i) {
        uint8* p = canvas.pixels + i * 4;
        p[0] = uint8(i * 4);
        p[1] = uint8(255 - i);
        p[2] = uint8(i * 7);
        p[3] = uint8(i % 2 ? 0 : 180);
    }
    // The operations go by number, 1 to 16, and need no expected colours, since each clipped fill
    // is measured against its own unclipped one.
    for (uint32 op = 1; op <= 16; ++op)
        EXPECT_EQ(CompareClipped(canvas, YRect{2, 1, 6, 4},
                                 [&](YDrawerToYBitmap& d) {
                                     // The rectangle leaves the canvas on the left and at the
                                     // bottom, so even the unclipped drawing has to be limited to
                                     // the bitmap.
                                     d.FillRectangle(-1, 0, 7, 9, YColor{90, 180, 30, 140}, op);
                                 }),
                  "")
            << "op " << op;
}

// --- Outline -----------------------------------------------------------------

TEST(YDrawerToYBitmapOutline, EdgesAndHowOftenEachPixelIsDrawn) {
    struct Row {
        const char* what;
        YRect corners;
        YRect clip;
        std::vector<std::string> counts;
    };
    // Every pixel of the frame is counted once, corners included: the top and bottom edges take
    // the corners, and the sides fill only the rows between them, 4 to 6 here.
    const std::vector<std::string> box = {"........", "........", "........", "..11111.", "..1...1.",
                                          "..1...1.", "..1...1.", "..11111.", "........"};
    const YRect all{0, 0, 7, 8};
    // The small shapes show how the edges are put together. In one row, top and bottom fall on the
    // same pixels, hence 2. In two rows there is no row between them, so no sides. In one column,
    // left and right coincide between the ends, hence 2 in the middle and 1 at each end. Under a
    // clip, an edge that lies outside vanishes instead of moving to the clip's border.
    const Row rows[] = {
        {"corners in order", {2, 3, 6, 7}, all, box},
        {"swapped corners", {6, 7, 2, 3}, all, box},
        {"swapped x only", {6, 3, 2, 7}, all, box},
        {"one row: drawn twice, no sides",
         {1, 2, 5, 2},
         all,
         {"........", "........", ".22222..", "........", "........", "........", "........", "........", "........"}},
        {"two rows: once each, no sides",
         {1, 2, 5, 3},
         all,
         {"........", "........", ".11111..", ".11111..", "........", "........", "........", "........", "........"}},
        {"one column: the middle twice",
         {3, 1, 3, 5},
         all,
         {"........", "...1....", "...2....", "...2....", "...2....", "...1....", "........", "........", "........"}},
        {"top above the clip: sides clipped, bottom drawn",
         {1, 0, 5, 4},
         {0, 2, 7, 8},
         {"........", "........", ".1...1..", ".1...1..", ".11111..", "........", "........", "........", "........"}},
        {"left outside the clip: no left side",
         {0, 1, 4, 4},
         {1, 0, 7, 8},
         {"........", ".1111...", "....1...", "....1...", ".1111...", "........", "........", "........", "........"}},
        {"far outside",
         {-50, -50, -40, -40},
         all,
         {"........", "........", "........", "........", "........", "........", "........", "........", "........"}},
    };
    for (const Row& row : rows) {
        YBitmap b;
        CountCanvas(b, 8, 9);
        // The clip is set after CountCanvas, which would otherwise widen it again.
        b.SetClipRect(row.clip);
        YDrawerToYBitmap d(&b);
        d.DrawRectangle(row.corners.left, row.corners.top, row.corners.right, row.corners.bottom, kCountColor,
                        YColorOp::AddAndOverflow);
        EXPECT_EQ(CountRows(b), row.counts) << row.what;
    }
}

TEST(YDrawerToYBitmapOutline, ColoursUnderTheOperations) {
    YBitmap b;
    CoverageCanvas(b, 5, 4);
    YDrawerToYBitmap d(&b);
    d.DrawRectangle(0, 0, 4, 3, kOpaque, YColorOp::Copy);
    // The dots inside confirm that only the frame is drawn.
    EXPECT_EQ(CoverageRows(b), (std::vector<std::string>{"#####", "#...#", "#...#", "#####"}));
    EXPECT_EQ(Show(b.PixelAt(4, 2)), "10 20 30 255");
    // Copy of a transparent colour: the colour with alpha 0.
    Paint(b, 5, 4, YColor{1, 1, 1, 99});
    // A zero alpha does not make Copy skip the pixel: the frame takes all four bytes, while the
    // inside keeps its old colour.
    d.DrawRectangle(0, 0, 4, 3, YColor{7, 8, 9, 0}, YColorOp::Copy);
    EXPECT_EQ(Show(b.PixelAt(0, 1)), "7 8 9 0");
    EXPECT_EQ(Show(b.PixelAt(1, 1)), "1 1 1 99");
    // One row under Alphablend at 128 blends twice: 200 -> 99 -> 49.
    Paint(b, 5, 4, YColor{200, 0, 0, 7});
    d.DrawRectangle(0, 1, 4, 1, YColor{0, 0, 0, 128}, YColorOp::Alphablend);
    // (200 x 127) >> 8 = 99, then (99 x 127) >> 8 = 49; the alpha of 7 survives both passes.
    EXPECT_EQ(Show(b.PixelAt(2, 1)), "49 0 0 7");
    EXPECT_EQ(Show(b.PixelAt(2, 0)), "200 0 0 7");
    // Overlay writes into alpha 0, raises other alphas by the colour's.
    Paint(b, 3, 3, YColor{0, 0, 0, 0});
    // One corner gets an alpha of its own, so a single outline meets both an empty and a partly
    // filled pixel.
    b.PixelAt(0, 0)[3] = 200;
    d.DrawRectangle(0, 0, 2, 2, YColor{100, 100, 100, 100}, YColorOp::Overlay);
    // Alpha 100 also shows that this edge pixel was drawn once, since a second pass would raise
    // it.
    EXPECT_EQ(Show(b.PixelAt(1, 0)), "100 100 100 100");
    // 200 + 100 exceeds a byte; the result has to stop at 255, not wrap to 44.
    EXPECT_EQ(b.PixelAt(0, 0)[3], 255);
    EXPECT_EQ(b.PixelAt(1, 1)[3], 0);
}
