/*
 * Checks the line kernels by comparing the exact sequence of pixels and coverages they hand over,
 * for segments with whole-number ends and with real ends. Most tests run a kernel with Record
 * through the Segment and RealSegment helpers and compare the returned log, so the order of plots
 * counts as well as their values. A few go through YDispatchColorOp with a real operation and read
 * the canvas back as a coverage or count map. Canvas must come before any clip setting, because it
 * resets the clip rectangle.
 */
#include "gfx/kernels/YLineKernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/kernels/YKernelTestMaps.h"

using namespace ykerneltest;

namespace {

using Log = std::vector<Handover>;

// Draws on a bitmap the caller has prepared, keeping its clip. Record only logs and never writes
// to the canvas, so one bitmap can serve many segments in a row.
Log Segment(YBitmap& b, int32 x1, int32 y1, int32 x2, int32 y2) {
    return Recorded(b, [&](YBitmap& t) { YDrawPolylineOp<Record>::Run(t, x1, y1, x2, y2, kOpaque); });
}

Log Segment(int32 w, int32 h, int32 x1, int32 y1, int32 x2, int32 y2, const YRect* clip = nullptr) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 0});
    // The clip goes on after Canvas, which would otherwise reset it.
    if (clip != nullptr)
        b.SetClipRect(*clip);
    return Segment(b, x1, y1, x2, y2);
}

Log RealSegment(YBitmap& b, double x0, double y0, double x1, double y1) {
    return Recorded(b, [&](YBitmap& t) { YDrawAntiAliasedLineOp<Record>::Run(t, x0, y0, x1, y1, kOpaque); });
}

// ------------------------------------------------------- integer segment

TEST(YDrawPolylineOpTest, WorkedSegmentsInBothDirections) {
    struct Case {
        const char* what;
        int32 x1, y1, x2, y2;
        Log want;
    };
    // Away from the ends, each step along the longer axis splits 255 between two neighbours. For
    // (0, 0) to (4, 1) the line is at y = 0.25 when x = 1, giving 191 to row 0 and 64 to row 1.
    // The pixel nearer the line comes first; at x = 2 the halves tie, and row 1 leads with 127
    // before row 0 with 128.
    const Case cases[] = {
        {"four by one", 0, 0, 4, 1,
         {{0, 0, 255}, {1, 0, 191}, {1, 1, 64}, {2, 1, 127}, {2, 0, 128}, {3, 1, 191}, {3, 0, 64}, {4, 1, 255}}},
        {"tie at half a pixel takes the minor step", 0, 0, 2, 1, {{0, 0, 255}, {1, 1, 127}, {1, 0, 128}, {2, 1, 255}}},
        {"one by one is y-major without neighbours", 0, 0, 1, 1, {{0, 0, 255}, {1, 1, 255}}},
        {"horizontal", 1, 2, 4, 2, {{1, 2, 255}, {2, 2, 255}, {3, 2, 255}, {4, 2, 255}}},
        {"vertical upwards", 3, 4, 3, 1, {{3, 4, 255}, {3, 3, 255}, {3, 2, 255}, {3, 1, 255}}},
        {"diagonal upwards", 1, 4, 4, 1, {{1, 4, 255}, {2, 3, 255}, {3, 2, 255}, {4, 1, 255}}},
        {"single point", 2, 2, 2, 2, {{2, 2, 255}}},
        // y-major: neighbours left and right, the minor step always +1 in x.
        {"one by four upwards", 0, 4, 1, 0,
         {{0, 4, 255}, {0, 3, 191}, {1, 3, 64}, {1, 2, 127}, {0, 2, 128}, {1, 1, 191}, {0, 1, 64}, {1, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Segment(8, 8, c.x1, c.y1, c.x2, c.y2), c.want);
        // Reversed ends give the same plots in the same order, except for a
        // vertical segment, whose ends keep their order.
        if (c.x1 != c.x2) {
            EXPECT_EQ(Segment(8, 8, c.x2, c.y2, c.x1, c.y1), c.want);
        }
    }
}

TEST(YDrawPolylineOpTest, CoverageAndCountMapsOfTheWorkedSegment) {
    YBitmap b;
    Canvas(b, 6, 3, YColor{0, 0, 0, 0});
    ASSERT_TRUE(YDispatchColorOp<YDrawPolylineOp>(YColorOp::Copy, b, 0, 0, 4, 1, kOpaque));
    EXPECT_EQ(CoverageMap(b), (std::vector<std::vector<int>>{
                                  {255, 191, 128, 64, -1, -1}, {-1, 64, 127, 191, 255, -1}, {-1, -1, -1, -1, -1, -1}}));
    Canvas(b, 6, 3, YColor{0, 0, 0, 255});
    // Drawn from the other end, and counted: a 1 in each touched place shows that no pixel is
    // handed over twice, which a blending operation would show as a darker or lighter spot.
    ASSERT_TRUE(YDispatchColorOp<YDrawPolylineOp>(YColorOp::AddAndOverflow, b, 4, 1, 0, 0, kCountColor));
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"1111..", ".1111.", "......"}));
    // The clipped example: the clipped start at full coverage.
    Canvas(b, 12, 5, YColor{0, 0, 0, 0});
    b.SetClipRect(YRect{2, 2, 10, 10});
    // The cut ends are whole pixels, (7, 2) and (10, 3), and the slope is taken anew between them:
    // one row in three columns. So (8, 2) gets 170, though the uncut line passes exactly through
    // it and would give it 255.
    ASSERT_TRUE(YDispatchColorOp<YDrawPolylineOp>(YColorOp::Copy, b, 12, 3, 0, 0, kOpaque));
    const int n = -1;
    EXPECT_EQ(CoverageMap(b), (std::vector<std::vector<int>>{{n, n, n, n, n, n, n, n, n, n, n, n},
                                                             {n, n, n, n, n, n, n, n, n, n, n, n},
                                                             {n, n, n, n, n, n, n, 255, 170, 85, n, n},
                                                             {n, n, n, n, n, n, n, n, 85, 170, 255, n},
                                                             {n, n, n, n, n, n, n, n, n, n, n, n}}));
    Canvas(b, 6, 3, YColor{0, 0, 0, 255});
    ASSERT_TRUE(YDispatchColorOp<YDrawPolylineOp>(YColorOp::AddAndOverflow, b, 4, 1, 0, 0, kCountColor));
    // No pixel operation for 0 or above 16.
    EXPECT_FALSE(YDispatchColorOp<YDrawPolylineOp>(0u, b, 0, 0, 4, 1, kCountColor));
    EXPECT_FALSE(YDispatchColorOp<YDrawPolylineOp>(17u, b, 0, 0, 4, 1, kCountColor));
    // The same counts as after a single draw, so the two refused dispatches added nothing.
    EXPECT_EQ(CountRows(b), (std::vector<std::string>{"1111..", ".1111.", "......"}));
}

TEST(YDrawPolylineOpTest, ClippedSegmentsRestartAtTheirClippedEnds) {
    const YRect clip{2, 2, 10, 10};
    struct Case {
        const char* what;
        int32 x1, y1, x2, y2;
        Log want;
    };
    // The corner case has a bounding box that overlaps the clip, yet the line x + y = -2 misses
    // it, so comparing boxes alone cannot reject it. In "cut left and top" the line x + y = 5
    // meets the clip's edges at (2, 3) and (3, 2).
    const Case cases[] = {
        {"cut on three sides", 0, 0, 12, 3,
         {{7, 2, 255}, {8, 2, 170}, {8, 3, 85}, {9, 3, 170}, {9, 2, 85}, {10, 3, 255}}},
        {"cut left and top", 0, 5, 5, 0, {{2, 3, 255}, {3, 2, 255}}},
        {"passing outside a corner", -5, 3, 3, -5, {}},
        {"wholly left", -9, 0, 1, 12, {}},
        {"wholly below", 0, 11, 12, 14, {}},
        {"wholly right, reversed", 14, 0, 11, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Segment(12, 12, c.x1, c.y1, c.x2, c.y2, &clip), c.want);
        // Cut ends are rounded to pixels, so this pins that the rounding does not depend on which
        // end is given first.
        EXPECT_EQ(Segment(12, 12, c.x2, c.y2, c.x1, c.y1, &clip), c.want);
    }
}

TEST(YDrawPolylineOpTest, NothingOutsideTheClipRectangle) {
    // Steep and shallow segments through a small clip rectangle: every plot
    // lands inside it and within the rows (columns) its clipped ends span.
    YBitmap b;
    Canvas(b, 16, 16, YColor{0, 0, 0, 0});
    // The clip lies well inside the bitmap. Record works out x and y from the pixel's address, so
    // a plot just past the clip still shows its true position instead of wrapping into another
    // row.
    const YRect clip{4, 5, 11, 9};
    b.SetClipRect(clip);
    const int32 ends[][4] = {{0, 0, 15, 13}, {0, 15, 15, 2}, {1, 3, 14, 11}, {6, 0, 9, 15}, {15, 6, 0, 8}};
    for (const auto& e : ends) {
        const Log log = Segment(b, e[0], e[1], e[2], e[3]);
        // Without this, an empty log would pass the loop below.
        EXPECT_FALSE(log.empty());
        for (const Handover& h : log)
            EXPECT_TRUE(h.x >= clip.left && h.x <= clip.right && h.y >= clip.top && h.y <= clip.bottom) << h;
    }
    // Set directly as a field, with right below left: an empty clip must draw nothing.
    b.clip = YRect{0, 0, -1, -1};
    EXPECT_TRUE(Segment(b, 0, 0, 15, 13).empty());
    // A clip of one pixel is not empty.
    b.SetClipRect(YRect{5, 5, 5, 5});
    EXPECT_EQ(Segment(b, 0, 0, 9, 9), (Log{{5, 5, 255}}));
}

// Coordinates whose clip products leave 32 bits are clipped exactly.
TEST(YDrawPolylineOpTest, FarEndsAreClippedExactly) {
    // The x distance alone, 4000000000, is beyond a signed 32-bit integer.
    EXPECT_EQ(Segment(4, 4, -2000000000, 2, 2000000000, 2),
              (Log{{0, 2, 255}, {1, 2, 255}, {2, 2, 255}, {3, 2, 255}}));
    EXPECT_EQ(Segment(4, 4, -2000000000, -2000000000, 2000000000, 2000000000),
              (Log{{0, 0, 255}, {1, 1, 255}, {2, 2, 255}, {3, 3, 255}}));
    // Both ends satisfy x + y = 3, the rising diagonal of the 4 by 4 bitmap, so one unit of
    // rounding error in a cut would shift the plots.
    const Log cross = {{0, 3, 255}, {1, 2, 255}, {2, 1, 255}, {3, 0, 255}};
    EXPECT_EQ(Segment(4, 4, 2147483647, -2147483644, -2147483644, 2147483647), cross);
    EXPECT_EQ(Segment(4, 4, -2147483644, 2147483647, 2147483647, -2147483644), cross);
    // x + y = -1 passes just above the bitmap.
    EXPECT_TRUE(Segment(4, 4, 2147483647, -2147483647 - 1, -2147483647 - 1, 2147483647).empty());
}

// ---------------------------------------------------------- real segment

TEST(YDrawAntiAliasedLineOpTest, SplatsOfSinglePoints) {
    YBitmap b;
    Canvas(b, 12, 12, YColor{0, 0, 0, 0});
    // A point on a pixel corner covers that pixel alone.
    EXPECT_EQ(RealSegment(b, 3, 4, 3, 4), (Log{{3, 4, 255}}));
    // Otherwise up to four pixels, bottom right first.
    EXPECT_EQ(RealSegment(b, 3.5, 4.25, 3.5, 4.25), (Log{{4, 5, 31}, {4, 4, 96}, {3, 5, 31}, {3, 4, 96}}));
    // A segment that clips to a single point: the corner (9, 0) of the clip.
    b.SetClipRect(YRect{0, 0, 9, 9});
    // The line x - y = 9 meets the clip only at that corner.
    EXPECT_EQ(RealSegment(b, 4, -5, 14, 5), (Log{{9, 0, 255}}));
}

TEST(YDrawAntiAliasedLineOpTest, AxisLinesTouchOneRowOrColumn) {
    YBitmap b;
    Canvas(b, 12, 12, YColor{0, 0, 0, 255});
    ASSERT_TRUE(YDispatchColorOp<YDrawAntiAliasedLineOp>(YColorOp::AddAndOverflow, b, 1.0, 2.0, 6.0, 2.0,
                                                         kCountColor));
    ASSERT_TRUE(YDispatchColorOp<YDrawAntiAliasedLineOp>(YColorOp::AddAndOverflow, b, 9.0, 9.0, 9.0, 4.0,
                                                         kCountColor));
    const std::vector<std::string> rows = CountRows(b);
    // Counts ignore coverage, so a neighbouring row handed over at weight 0 would show here too.
    EXPECT_EQ(rows[2], ".111111.....");
    for (int y = 0; y < 12; ++y)
        if (y != 2) {
            EXPECT_EQ(rows[size_t(y)], y >= 4 && y <= 9 ? ".........1.." : "............") << y;
        }
}

TEST(YDrawAntiAliasedLineOpTest, NearVerticalLinesWalkFromTheTop) {
    YBitmap b;
    Canvas(b, 12, 1001, YColor{0, 0, 0, 0});
    // The first end given is the bottom one, yet the log starts at row 0, where x = 10.5 is shared
    // by columns 11 and 10.
    const Log down = RealSegment(b, 10, 1000, 10.5, 0);
    ASSERT_GE(down.size(), 2u);
    EXPECT_EQ(down[0], (Handover{11, 0, 127}));
    EXPECT_EQ(down[1], (Handover{10, 0, 128}));
    for (const Handover& h : down)
        EXPECT_TRUE(h.x == 10 || h.x == 11) << h;
    // Either direction, the same plots.
    EXPECT_EQ(RealSegment(b, 10.5, 40, 10.5, 10), RealSegment(b, 10.5, 10, 10.5, 40));
    // A walk from the first end given would log the rows in opposite orders.
    EXPECT_EQ(RealSegment(b, 10.25, 40, 10.5, 10), RealSegment(b, 10.5, 10, 10.25, 40));
}

TEST(YDrawAntiAliasedLineOpTest, ClipRegionIsContinuous) {
    YBitmap b;
    Canvas(b, 12, 6, YColor{0, 0, 0, 0});
    // One column or one row of clip draws nothing.
    b.SetClipRect(YRect{4, 0, 4, 5});
    // The clip spans from its left to its right coordinate as real numbers, so a single column has
    // width 0 although it holds pixels.
    EXPECT_TRUE(RealSegment(b, 0, 2.5, 11, 3).empty());
    b.SetClipRect(YRect{0, 3, 11, 3});
    EXPECT_TRUE(RealSegment(b, 0, 2.5, 11, 3.5).empty());
    // Column 9 (the right edge) only gets the share of the point at 8.5.
    b.SetClipRect(YRect{0, 0, 9, 5});
    // The points lie at x = 0.5, 1.5 and so on, and the clip ends at 9.0. The last one, 8.5, gives
    // half to column 9; a clip reaching 10.0 would let 9.5 add a second handover there.
    const Log log = RealSegment(b, 0.5, 2, 20, 2);
    int column9 = 0;
    for (const Handover& h : log) {
        EXPECT_TRUE(h.y == 2 && h.x <= 9) << h;
        if (h.x == 9) {
            EXPECT_EQ(h.coverage, 127);
            ++column9;
        }
    }
    EXPECT_EQ(column9, 1);
    // Beyond the clip on one side, nothing.
    EXPECT_TRUE(RealSegment(b, 0, -3, 11, -0.5).empty());
}

TEST(YDrawAntiAliasedLineOpTest, NonFiniteEndsTouchNothingOutsideTheClip) {
    YBitmap b;
    Canvas(b, 8, 8, YColor{0, 0, 0, 0});
    b.SetClipRect(YRect{2, 2, 5, 5});
    const double nan = std::nan(""), inf = HUGE_VAL;
    // NaN fails every ordered comparison, so it can slip past range tests, and a slope of infinity
    // over infinity is NaN again. Only containment is checked: an empty log passes as well.
    const double ends[][4] = {{nan, 3, 4, 4}, {3, nan, 4, 4}, {-inf, 3, inf, 3}, {3, -inf, 3, inf},
                              {-inf, -inf, inf, inf}, {nan, nan, nan, nan}};
    for (const auto& e : ends)
        for (const Handover& h : RealSegment(b, e[0], e[1], e[2], e[3]))
            EXPECT_TRUE(h.x >= 2 && h.x <= 5 && h.y >= 2 && h.y <= 5) << h;
}

}  // namespace
