/*
 * Pins down, pixel by pixel, what the outline and fill kernels for rounded rectangles hand to
 * their pixel operation. A shape can be viewed in three ways: as a map of coverages, as a map of
 * how often a pixel was handed over, or as the ordered list of handovers. The helpers run a kernel
 * on a fresh bitmap, or on one whose clip the test has already set, and the tests compare the
 * result with worked tables or with a second run. The later tests lean on relations between runs,
 * such as clamped against exact radius and clipped against unclipped.
 */
#include "gfx/kernels/YRoundRectKernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/kernels/YKernelTestMaps.h"

using namespace ykerneltest;

namespace {

using Map = std::vector<std::vector<int>>;

// Both corners belong to the shape: 0 to 12 is 13 pixels wide. The radius may be negative or too
// large for the sides, since handling that is the kernels' job and part of what is tested.
struct Shape {
    int32 x1, y1, x2, y2, radius;
};

// In the map -1 marks a pixel that was never handed over, which keeps it apart from one handed
// over at coverage 0. The outline tables need that difference.
template <template <class> class Kernel>
Map Coverage(int32 w, int32 h, const Shape& s) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 0});
    EXPECT_TRUE(YDispatchColorOp<Kernel>(YColorOp::Copy, b, s.x1, s.y1, s.x2, s.y2, s.radius, kOpaque));
    return CoverageMap(b);
}

// Adding the same colour at each handover turns the bitmap into a counter, so a double write that
// a plain copy would hide shows up as a 2. Handovers at coverage 0 count as well.
template <template <class> class Kernel>
std::vector<std::string> Counts(int32 w, int32 h, const Shape& s) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 255});
    EXPECT_TRUE(YDispatchColorOp<Kernel>(YColorOp::AddAndOverflow, b, s.x1, s.y1, s.x2, s.y2, s.radius,
                                         kCountColor));
    return CountRows(b);
}

// Calls Run directly with the recording operation instead of going through the dispatcher. The
// bitmap comes from the caller so that a test can set its clip first.
template <template <class> class Kernel>
std::vector<Handover> Handovers(YBitmap& b, const Shape& s) {
    return Recorded(b, [&](YBitmap& t) { Kernel<Record>::Run(t, s.x1, s.y1, s.x2, s.y2, s.radius, kOpaque); });
}

template <template <class> class Kernel>
std::vector<Handover> Handovers(int32 w, int32 h, const Shape& s) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 0});
    return Handovers<Kernel>(b, s);
}

// ---------------------------------------------------------------- outline

TEST(YDrawRoundRectOpTest, RadiusFiveCoverageAndCounts) {
    // An arc step splits 255 between an outer pixel and the inner one next to it: 229 + 26, 148 +
    // 107, 0 + 255. The numbers fit the circle: one step from the centre line, sqrt(25 - 1) =
    // 4.899, and its fraction times 255, rounded down, is 229.
    const Map want = {
        {-1, -1, 0, 148, 229, 255, 255, 255, 229, 148, 0, -1, -1},
        {-1, 0, 255, 107, 26, -1, -1, -1, 26, 107, 255, 0, -1},
        {0, 255, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255, 0},
        {148, 107, -1, -1, -1, -1, -1, -1, -1, -1, -1, 107, 148},
        {229, 26, -1, -1, -1, -1, -1, -1, -1, -1, -1, 26, 229},
        {255, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255},
        {255, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255},
        {255, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255},
        {229, 26, -1, -1, -1, -1, -1, -1, -1, -1, -1, 26, 229},
        {148, 107, -1, -1, -1, -1, -1, -1, -1, -1, -1, 107, 148},
        {0, 255, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255, 0},
        {-1, 0, 255, 107, 26, -1, -1, -1, 26, 107, 255, 0, -1},
        {-1, -1, 0, 148, 229, 255, 255, 255, 229, 148, 0, -1, -1},
    };
    EXPECT_EQ(Coverage<YDrawRoundRectOp>(13, 13, {0, 0, 12, 12, 5}), want);
    // Every pixel once, those at coverage 0 included.
    const std::vector<std::string> counts = {
        "..111111111..", ".1111...1111.", "11.........11", "11.........11", "11.........11",
        "1...........1", "1...........1", "1...........1", "11.........11", "11.........11",
        "11.........11", ".1111...1111.", "..111111111..",
    };
    EXPECT_EQ(Counts<YDrawRoundRectOp>(13, 13, {0, 0, 12, 12, 5}), counts);
}

TEST(YDrawRoundRectOpTest, RadiusFiveHandoverOrder) {
    // The corner centres lie on columns and rows 5 and 7. The straight edges therefore cover 5 and
    // 6 and stop one short of the far centre, which the four end pixels fill in; step v = 1 then
    // lands on 8 and 4.
    const std::vector<Handover> got = Handovers<YDrawRoundRectOp>(13, 13, {0, 0, 12, 12, 5});
    const std::vector<Handover> head = {
        // Edges: top, bottom, left, right.
        {5, 0, 255}, {6, 0, 255}, {5, 12, 255}, {6, 12, 255}, {0, 5, 255}, {0, 6, 255}, {12, 5, 255},
        {12, 6, 255},
        // End pixels.
        {7, 12, 255}, {7, 0, 255}, {12, 7, 255}, {0, 7, 255},
        // Arc step v = 1: eight outer points, then eight inner ones.
        {8, 12, 229}, {8, 0, 229}, {4, 12, 229}, {4, 0, 229}, {12, 8, 229}, {12, 4, 229}, {0, 8, 229},
        {0, 4, 229}, {8, 11, 26}, {8, 1, 26}, {4, 11, 26}, {4, 1, 26}, {11, 8, 26}, {11, 4, 26}, {1, 8, 26},
        {1, 4, 26},
    };
    // 8 edge pixels, 4 end pixels, three arc steps of 16 and the final 4 make 64. The size is
    // asserted, not just expected, because the iterator arithmetic below would run past the end of
    // a shorter list.
    ASSERT_EQ(got.size(), 64u);
    EXPECT_EQ(std::vector<Handover>(got.begin(), got.begin() + long(head.size())), head);
    // The final step: four outer points at coverage 0.
    EXPECT_EQ(std::vector<Handover>(got.end() - 4, got.end()),
              (std::vector<Handover>{{11, 11, 0}, {11, 1, 0}, {1, 11, 0}, {1, 1, 0}}));
}

TEST(YDrawRoundRectOpTest, SmallRadiiEndInTheFinalStep) {
    // r = 2: the loop ends at once; outer points 1 to 8 with 186, inner 1 to 4 with 69.
    std::vector<Handover> got = Handovers<YDrawRoundRectOp>(11, 11, {0, 0, 10, 10, 2});
    ASSERT_GE(got.size(), 12u);
    // sqrt(4 - 1) = 1.732 gives 186 outside and 69 inside. The inner pixel is one column and one
    // row from its centre, so it lies on the diagonal and is its own mirror image: four inner
    // points instead of eight.
    EXPECT_EQ(std::vector<Handover>(got.end() - 12, got.end()),
              (std::vector<Handover>{{9, 10, 186}, {9, 0, 186}, {1, 10, 186}, {1, 0, 186}, {10, 9, 186},
                                     {10, 1, 186}, {0, 9, 186}, {0, 1, 186}, {9, 9, 69}, {9, 1, 69},
                                     {1, 9, 69}, {1, 1, 69}}));
    const int n = -1;
    const Map r2 = {
        {n, 186, 255, 255, 255, 255, 255, 255, 255, 186, n}, {186, 69, n, n, n, n, n, n, n, 69, 186},
        {255, n, n, n, n, n, n, n, n, n, 255},             {255, n, n, n, n, n, n, n, n, n, 255},
        {255, n, n, n, n, n, n, n, n, n, 255},             {255, n, n, n, n, n, n, n, n, n, 255},
        {255, n, n, n, n, n, n, n, n, n, 255},             {255, n, n, n, n, n, n, n, n, n, 255},
        {255, n, n, n, n, n, n, n, n, n, 255},             {186, 69, n, n, n, n, n, n, n, 69, 186},
        {n, 186, 255, 255, 255, 255, 255, 255, 255, 186, n},
    };
    EXPECT_EQ(Coverage<YDrawRoundRectOp>(11, 11, {0, 0, 10, 10, 2}), r2);
    // r = 1: the whole outline at full coverage but the corners, which come
    // last with coverage 0.
    got = Handovers<YDrawRoundRectOp>(11, 11, {0, 0, 10, 10, 1});
    // 40 is the whole perimeter of an 11 x 11 square, 4 x 10, so with radius 1 no pixel is handed
    // over twice.
    ASSERT_EQ(got.size(), 40u);
    // The bound is written as i + 4 because size() - 4 is unsigned and would wrap around for a
    // list shorter than four.
    for (size_t i = 0; i + 4 < got.size(); ++i)
        EXPECT_EQ(got[i].coverage, 255) << got[i];
    EXPECT_EQ(std::vector<Handover>(got.end() - 4, got.end()),
              (std::vector<Handover>{{10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}));
}

TEST(YDrawRoundRectOpTest, RadiusClampedToHalfTheSmallerSide) {
    // The smaller side is 15 - 0, and half of it rounded down is 7, so 100 becomes 7. The corner
    // centres are then columns 7 and 13 and rows 7 and 8, which leaves a single pixel each for the
    // left and right edges before the end pixels.
    const std::vector<Handover> got = Handovers<YDrawRoundRectOp>(21, 16, {0, 0, 20, 15, 100});
    const std::vector<Handover> straight = {
        {7, 0, 255},  {8, 0, 255},  {9, 0, 255},  {10, 0, 255},  {11, 0, 255},  {12, 0, 255},
        {7, 15, 255}, {8, 15, 255}, {9, 15, 255}, {10, 15, 255}, {11, 15, 255}, {12, 15, 255},
        {0, 7, 255},  {20, 7, 255}, {13, 15, 255}, {13, 0, 255}, {20, 8, 255}, {0, 8, 255},
    };
    ASSERT_GT(got.size(), straight.size());
    EXPECT_EQ(std::vector<Handover>(got.begin(), got.begin() + long(straight.size())), straight);
    // The arcs are those of radius 7 drawn on its own.
    YBitmap clamped, exact;
    Canvas(clamped, 21, 16, YColor{0, 0, 0, 0});
    Canvas(exact, 21, 16, YColor{0, 0, 0, 0});
    YDrawRoundRectOp<YPixelOp::Copy>::Run(clamped, 0, 0, 20, 15, 100, kOpaque);
    YDrawRoundRectOp<YPixelOp::Copy>::Run(exact, 0, 0, 20, 15, 7, kOpaque);
    EXPECT_EQ(CoverageMap(clamped), CoverageMap(exact));
}

TEST(YDrawRoundRectOpTest, RadiusZeroHandsTheCornersOverMoreThanOnce) {
    struct Case {
        const char* what;
        Shape shape;
        size_t handovers;
        std::vector<std::string> counts;  // of the 8 x 8 area from (4, 4) on
    };
    // With radius 0 there are no arc steps, only the four edges without their far ends, plus the
    // four end pixels, which now fall on the corners. For the square that is 5 + 5 + 4 + 4 + 4 =
    // 22. A single pixel has empty edges and gets just the four end pixels. Sides of 1 or 0 clamp
    // any radius to 0.
    const Case cases[] = {
        {"square, radius 0", {5, 5, 10, 9, 0}, 22,
         {"........", ".211112.", ".1....1.", ".1....1.", ".1....1.", ".211112.", "........", "........"}},
        {"two wide, clamped", {5, 5, 6, 9, 4}, 14,
         {"........", ".22.....", ".11.....", ".11.....", ".11.....", ".22.....", "........", "........"}},
        {"one wide", {5, 5, 5, 9, 4}, 12,
         {"........", ".3......", ".2......", ".2......", ".2......", ".3......", "........", "........"}},
        {"one high", {5, 5, 9, 5, 0}, 12,
         {"........", ".32223..", "........", "........", "........", "........", "........", "........"}},
        {"single pixel", {5, 5, 5, 5, 3}, 4,
         {"........", ".4......", "........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Handovers<YDrawRoundRectOp>(16, 16, c.shape).size(), c.handovers);
        const std::vector<std::string> rows = Counts<YDrawRoundRectOp>(16, 16, c.shape);
        std::vector<std::string> area;
        for (int y = 4; y < 12; ++y)
            area.push_back(rows[size_t(y)].substr(4, 8));
        // The digits of each expected area add up to the expected number of handovers, so the two
        // checks together also rule out pixels drawn outside this window.
        EXPECT_EQ(area, c.counts);
    }
    // The 16-pixel square: 60 outline pixels, the four corners twice.
    EXPECT_EQ(Handovers<YDrawRoundRectOp>(24, 24, {5, 5, 20, 20, 0}).size(), 64u);
}

// ------------------------------------------------------------------- fill

TEST(YFillRoundRectOpTest, RadiusFiveCoverage) {
    // Unlike the outline's, these values fit the pixel's distance from the corner centre: 255 * (1
    // + radius - distance), rounded down. Pixel (2, 0) is 3 columns and 5 rows from (5, 5),
    // distance 5.831, which gives 43; (1, 1) at 5.657 gives 87. Pixels at a distance above radius
    // + 1 are not handed over.
    const Map want = {
        {-1, -1, 43, 156, 229, 255, 255, 255, 229, 156, 43, -1, -1},
        {-1, 87, 255, 255, 255, 255, 255, 255, 255, 255, 255, 87, -1},
        {43, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 43},
        {156, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 156},
        {229, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 229},
        {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
        {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
        {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
        {229, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 229},
        {156, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 156},
        {43, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 43},
        {-1, 87, 255, 255, 255, 255, 255, 255, 255, 255, 255, 87, -1},
        {-1, -1, 43, 156, 229, 255, 255, 255, 229, 156, 43, -1, -1},
    };
    EXPECT_EQ(Coverage<YFillRoundRectOp>(13, 13, {0, 0, 12, 12, 5}), want);
}

TEST(YFillRoundRectOpTest, EveryPixelOnceForAnyShape) {
    const Shape shapes[] = {
        {0, 0, 12, 12, 5}, {1, 2, 14, 9, 3}, {0, 0, 20, 15, 100}, {2, 2, 3, 11, 4},
        {3, 3, 3, 3, 0},   {0, 0, 10, 10, 4}, {0, 0, 15, 15, 1},  {4, 1, 13, 1, 2},
    };
    // Double handovers matter most for blending operations, where a pixel drawn twice would come
    // out differently from its neighbours. The shapes include a single pixel, a one-row strip and
    // radii that clamp to 0.
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.x1) + "," + std::to_string(s.y1) + "-" + std::to_string(s.x2) + "," +
                     std::to_string(s.y2) + " r " + std::to_string(s.radius));
        for (const std::string& row : Counts<YFillRoundRectOp>(22, 17, s))
            EXPECT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
    }
}

TEST(YFillRoundRectOpTest, SmallRadii) {
    // r = 1: everything at 255 (full or computed) but the corners at 149.
    Map got = Coverage<YFillRoundRectOp>(7, 5, {1, 1, 5, 3, 1});
    // A corner is one column and one row from its centre, distance 1.414, and 255 * (2 - 1.414)
    // rounds down to 149.
    const Map r1 = {
        {-1, -1, -1, -1, -1, -1, -1},   {-1, 149, 255, 255, 255, 149, -1}, {-1, 255, 255, 255, 255, 255, -1},
        {-1, 149, 255, 255, 255, 149, -1}, {-1, -1, -1, -1, -1, -1, -1},
    };
    EXPECT_EQ(got, r1);
    // r = 4: the edge rows at dy = -3 and 3 hand their edge pixels over at 0.
    got = Coverage<YFillRoundRectOp>(11, 11, {0, 0, 10, 10, 4});
    // Pixel (0, 1) is 4 columns and 3 rows from the centre (4, 4). Its distance of 5 is exactly
    // radius + 1, so it is still handed over, but with nothing to show.
    EXPECT_EQ(got[1][0], 0);
    EXPECT_EQ(got[1][10], 0);
    EXPECT_EQ(got[9][0], 0);
    EXPECT_EQ(got[9][10], 0);
    // r = 0, given or clamped: the plain rectangle, (x2, y2) included.
    const Shape plain[] = {{2, 1, 6, 3, 0}, {2, 1, 6, 2, 9}, {2, 1, 2, 3, 9}, {4, 2, 4, 2, 0}};
    for (const Shape& s : plain) {
        got = Coverage<YFillRoundRectOp>(8, 5, s);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= s.x1 && x <= s.x2 && y >= s.y1 && y <= s.y2;
                EXPECT_EQ(got[size_t(y)][size_t(x)], inside ? 255 : -1) << x << "," << y;
            }
    }
    // The same one-pixel shape takes four handovers as an outline; the fill must produce just one.
    EXPECT_EQ(Handovers<YFillRoundRectOp>(8, 5, {4, 2, 4, 2, 0}), (std::vector<Handover>{{4, 2, 255}}));
}

TEST(YFillRoundRectOpTest, RadiusClampedToHalfTheSmallerSide) {
    EXPECT_EQ(Coverage<YFillRoundRectOp>(21, 16, {0, 0, 20, 15, 100}),
              Coverage<YFillRoundRectOp>(21, 16, {0, 0, 20, 15, 7}));
    // Shows that the maps do tell neighbouring radii apart, so the equality above really singles
    // out 7.
    EXPECT_NE(Coverage<YFillRoundRectOp>(21, 16, {0, 0, 20, 15, 7}),
              Coverage<YFillRoundRectOp>(21, 16, {0, 0, 20, 15, 6}));
}

// --------------------------------------------------------------- both

// A clip rectangle removes the pixels outside it and changes nothing else:
// the pixels inside get the same handovers, coverages and order.
TEST(YRoundRectKernelsTest, ClippingOnlyRemovesPixels) {
    // The last two shapes reach beyond the 18 x 14 bitmap, so clipping cuts through their arcs and
    // edges. Their radii are clamped too: 20 to 18 and 33 to 21.
    const Shape shapes[] = {{0, 0, 12, 12, 5}, {2, 1, 17, 13, 6}, {3, 3, 9, 9, 0}, {0, 0, 17, 6, 2},
                            {-10, -12, 30, 25, 20}, {-3, 4, 40, 60, 33}};
    const YRect clips[] = {{0, 0, 17, 13}, {3, 2, 9, 8}, {0, 0, 4, 13}, {10, 9, 17, 13}, {6, 0, 6, 13},
                           {5, 5, 5, 5},   {12, 0, 17, 0}};
    for (const Shape& s : shapes)
        for (const YRect& clip : clips) {
            SCOPED_TRACE("shape " + std::to_string(s.x1) + "," + std::to_string(s.y1) + " r " +
                         std::to_string(s.radius) + " clip " + std::to_string(clip.left) + "," +
                         std::to_string(clip.top) + "," + std::to_string(clip.right) + "," +
                         std::to_string(clip.bottom));
            YBitmap b;
            Canvas(b, 18, 14, YColor{0, 0, 0, 0});
            // Must be recorded before SetClipRect narrows the clip, as both runs use the same
            // bitmap.
            const std::vector<Handover> whole[2] = {Handovers<YDrawRoundRectOp>(b, s),
                                                    Handovers<YFillRoundRectOp>(b, s)};
            b.SetClipRect(clip);
            const std::vector<Handover> clipped[2] = {Handovers<YDrawRoundRectOp>(b, s),
                                                      Handovers<YFillRoundRectOp>(b, s)};
            for (int k = 0; k < 2; ++k) {
                std::vector<Handover> want;
                // Filtering keeps the order and any repeats, so the comparison also catches a
                // kernel that reorders or merges handovers when clipped. The clip's right and
                // bottom are inclusive.
                for (const Handover& h : whole[k])
                    if (h.x >= clip.left && h.x <= clip.right && h.y >= clip.top && h.y <= clip.bottom)
                        want.push_back(h);
                EXPECT_EQ(clipped[k], want) << (k == 0 ? "outline" : "fill");
            }
        }
}

TEST(YRoundRectKernelsTest, NothingWithAnEmptyClipOrOutsideIt) {
    YBitmap b;
    Canvas(b, 16, 16, YColor{0, 0, 0, 0});
    b.clip = YRect{0, 0, -1, -1};
    EXPECT_TRUE(Handovers<YDrawRoundRectOp>(b, {0, 0, 12, 12, 5}).empty());
    EXPECT_TRUE(Handovers<YFillRoundRectOp>(b, {0, 0, 12, 12, 5}).empty());
    // Brings back a usable clip; otherwise the next two checks would pass because of the empty
    // clip and not because the shapes lie outside the bitmap.
    b.ResetClip();
    EXPECT_TRUE(Handovers<YDrawRoundRectOp>(b, {20, 20, 40, 40, 5}).empty());
    EXPECT_TRUE(Handovers<YFillRoundRectOp>(b, {-30, 2, -3, 9, 5}).empty());
}

// Input the kernels do not expect: reversed corners draw nothing, a negative
// radius draws the plain rectangle, and corners or radii far beyond 32-bit
// products stay inside the clip rectangle.
TEST(YRoundRectKernelsTest, InputOutsideTheContract) {
    // One call reverses the columns and the other the rows, so each kernel is tried with a
    // different side below zero.
    EXPECT_TRUE(Handovers<YDrawRoundRectOp>(16, 16, {12, 3, 2, 9, 2}).empty());
    EXPECT_TRUE(Handovers<YFillRoundRectOp>(16, 16, {2, 12, 9, 3, 2}).empty());
    EXPECT_EQ(Coverage<YDrawRoundRectOp>(16, 16, {2, 3, 12, 9, -4}),
              Coverage<YDrawRoundRectOp>(16, 16, {2, 3, 12, 9, 0}));
    EXPECT_EQ(Coverage<YFillRoundRectOp>(16, 16, {2, 3, 12, 9, -4}),
              Coverage<YFillRoundRectOp>(16, 16, {2, 3, 12, 9, 0}));

    // A huge rounded rectangle whose top-left corner arc passes the bitmap:
    // only pixels of the bitmap are handed over, each at most once.
    const Shape huge = {-2000000000, -2000000000, 2000000000, 2000000000, 2000000000};
    // The width is 4000000000, too large for a 32-bit int, and half of it equals the radius, so
    // nothing is clamped. All four corner centres meet at (0, 0), which puts the bitmap deep
    // inside the shape.
    YBitmap b;
    Canvas(b, 8, 8, YColor{0, 0, 0, 255});
    YFillRoundRectOp<YPixelOp::AddAndOverflow>::Run(b, huge.x1, huge.y1, huge.x2, huge.y2, huge.radius,
                                                    kCountColor);
    for (const std::string& row : CountRows(b))
        EXPECT_EQ(row, "11111111");
    // The outline of a huge rectangle passes far from the bitmap.
    EXPECT_TRUE(Handovers<YDrawRoundRectOp>(8, 8, {-100000, -100000, 100000, 100000, 50000}).empty());
    // The top edge runs along row 3 and its arcs begin 50000 columns away on either side, so the
    // bitmap sees one straight pixel in each of its 8 columns.
    const std::vector<Handover> edge = Handovers<YDrawRoundRectOp>(8, 8, {-100000, 3, 100000, 100000, 50000});
    ASSERT_EQ(edge.size(), 8u);
    for (const Handover& h : edge)
        EXPECT_EQ(h.y, 3);
    // A radius of 40000 whose top-left arc crosses the bitmap on its
    // diagonal: only the steps near the bitmap are worked out, and they draw
    // the arc symmetric about the diagonal, every pixel once.
    const Shape arc = {-11713, -11713, 68287, 68287, 40000};
    const Map diagonal = Coverage<YDrawRoundRectOp>(8, 8, arc);
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            drawn += diagonal[size_t(y)][size_t(x)] >= 0;
            EXPECT_EQ(diagonal[size_t(y)][size_t(x)], diagonal[size_t(x)][size_t(y)]) << x << "," << y;
        }
    // An empty map would be symmetric as well, so this makes sure that the arc was drawn at all.
    EXPECT_GE(drawn, 8);
    Canvas(b, 8, 8, YColor{0, 0, 0, 255});
    YDrawRoundRectOp<YPixelOp::AddAndOverflow>::Run(b, arc.x1, arc.y1, arc.x2, arc.y2, arc.radius, kCountColor);
    for (const std::string& row : CountRows(b))
        EXPECT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
    // Radii far beyond that stay inside the bitmap and take no time.
    Canvas(b, 8, 8, YColor{0, 0, 0, 255});
    // The centre is at 707106784 on both axes and the arc crosses the diagonal about 2.8 pixels
    // from the origin, so the steps that matter lie some 700 million into the arc.
    YDrawRoundRectOp<YPixelOp::AddAndOverflow>::Run(b, -292893216, -292893216, 1707106784, 1707106784,
                                                     1000000000, kCountColor);
    // The radius is clamped to 1000000000, half of either side, which puts the left centre on
    // column 1003. The bitmap's columns are about 1000 steps into the arc, where it has dropped
    // only about 0.0005 of a pixel from row 0.
    YDrawRoundRectOp<YPixelOp::AddAndOverflow>::Run(b, 1003 - 1000000000, 0, 1000001003, 2000000000, 2000000000,
                                                     kCountColor);
}

}  // namespace
