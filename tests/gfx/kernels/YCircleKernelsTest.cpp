/*
 * Draws circle outlines and discs on small bitmaps and compares the touched pixels with literal
 * values or with a second, unclipped run. Each drawing is looked at in one of three ways: as a
 * coverage map made with Copy, as the number of writes per pixel made with AddAndOverflow, or as
 * the ordered list of handovers from the Record instance. In the maps -1 means untouched, which
 * differs from a pixel handed over at coverage 0. For clipped runs, Within turns the unclipped
 * result into the expected one.
 */
#include "gfx/kernels/YCircleKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "tests/gfx/kernels/YKernelTestMaps.h"

using namespace ykerneltest;

namespace {

using Map = std::vector<std::vector<int>>;

struct Circle {
    int32 cx, cy, radius;
};

// Coverage map of the kernel drawn with Copy (alpha holds the coverage);
// clip, when given, replaces the whole-bitmap clip rectangle.
template <template <class> class Kernel>
Map Coverage(int32 w, int32 h, const Circle& c, const YRect* clip = nullptr) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 0});
    // Assigned after Canvas has prepared the bitmap, so that the narrower rectangle is the one the
    // kernel sees.
    if (clip != nullptr)
        b.clip = *clip;
    EXPECT_TRUE(YDispatchColorOp<Kernel>(YColorOp::Copy, b, c.cx, c.cy, c.radius, kOpaque));
    return CoverageMap(b);
}

// Counts writes per pixel, which Copy would hide because a second write at the same coverage
// leaves the same value. AddAndOverflow adds the whole colour whatever the coverage, so each write
// adds one step; CountRows shows untouched pixels as '.'.
template <template <class> class Kernel>
std::vector<std::string> Counts(int32 w, int32 h, const Circle& c, const YRect* clip = nullptr) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 255});
    if (clip != nullptr)
        b.clip = *clip;
    EXPECT_TRUE(YDispatchColorOp<Kernel>(YColorOp::AddAndOverflow, b, c.cx, c.cy, c.radius, kCountColor));
    return CountRows(b);
}

template <template <class> class Kernel>
std::vector<Handover> Handovers(int32 w, int32 h, const Circle& c, const YRect* clip = nullptr) {
    YBitmap b;
    Canvas(b, w, h, YColor{0, 0, 0, 0});
    if (clip != nullptr)
        b.clip = *clip;
    // Run is called directly because Record is a test instance, not one of the numbered operations
    // that YDispatchColorOp selects.
    return Recorded(b, [&](YBitmap& t) { Kernel<Record>::Run(t, c.cx, c.cy, c.radius, kOpaque); });
}

// The map restricted to the clip rectangle, -1 outside it.
Map Within(Map m, const YRect& clip) {
    for (int32 y = 0; y < int32(m.size()); ++y)
        for (int32 x = 0; x < int32(m[size_t(y)].size()); ++x)
            if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
                m[size_t(y)][size_t(x)] = -1;
    return m;
}

std::vector<std::string> Within(std::vector<std::string> rows, const YRect& clip) {
    for (int32 y = 0; y < int32(rows.size()); ++y)
        for (int32 x = 0; x < int32(rows[size_t(y)].size()); ++x)
            if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
                rows[size_t(y)][size_t(x)] = '.';
    return rows;
}

bool Untouched(const Map& m) {
    for (const auto& row : m)
        for (int v : row)
            if (v != -1)
                return false;
    return true;
}

// Chosen for a 21 by 21 bitmap with the centre at (10, 10); all four edges are inclusive. The
// single row 2 is the topmost row of radius 8, and the single column 17 cuts radius 8 but misses
// radius 3.
const YRect kClips[] = {
    {0, 0, 9, 20},    // left half
    {11, 0, 20, 20},  // right half
    {0, 0, 20, 6},    // top rows, cut above the centre
    {3, 14, 20, 20},  // bottom rows
    {4, 4, 16, 16},   // a window inside the circle's square
    {10, 10, 10, 10}, // the centre alone
    {7, 2, 13, 2},    // one row
    {17, 0, 17, 20},  // one column
};

// ---------------------------------------------------------------- outline

TEST(YDrawCircleOpTest, SmallRadiiHandovers) {
    struct Case {
        int32 radius;
        std::vector<Handover> want;
    };
    // The order of the handovers counts too. At radius 0 the four axis points fall on one pixel,
    // which is plotted four times. At radius 2, offset 1 has its rim at sqrt(4 - 1) = 1.732, so
    // the outer pixel gets 0.732 * 255 = 186 and the inner one the rest, 69.
    const Case cases[] = {
        {0, {{5, 5, 255}, {5, 5, 255}, {5, 5, 255}, {5, 5, 255}}},
        {1, {{5, 6, 255}, {5, 4, 255}, {6, 5, 255}, {4, 5, 255}, {6, 6, 0}, {6, 4, 0}, {4, 6, 0}, {4, 4, 0}}},
        {2, {{5, 7, 255}, {5, 3, 255}, {7, 5, 255}, {3, 5, 255},
             {6, 7, 186}, {6, 3, 186}, {4, 7, 186}, {4, 3, 186},
             {7, 6, 186}, {7, 4, 186}, {3, 6, 186}, {3, 4, 186},
             {6, 6, 69},  {6, 4, 69},  {4, 6, 69},  {4, 4, 69}}},
        // A negative radius: the same points, the axis points in the other order.
        {-1, {{5, 4, 255}, {5, 6, 255}, {4, 5, 255}, {6, 5, 255}, {6, 6, 0}, {6, 4, 0}, {4, 6, 0}, {4, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(Handovers<YDrawCircleOp>(11, 11, {5, 5, c.radius}), c.want);
    }
}

TEST(YDrawCircleOpTest, RadiusFiveQuadrantAndPlotCount) {
    // Offsets (dx, dy) of one quadrant with their coverage; the others mirror it.
    const std::map<std::pair<int, int>, int> quadrant = {
        {{0, 5}, 255}, {{5, 0}, 255}, {{1, 5}, 229}, {{1, 4}, 26},  {{5, 1}, 229}, {{4, 1}, 26},
        {{2, 5}, 148}, {{2, 4}, 107}, {{5, 2}, 148}, {{4, 2}, 107}, {{3, 5}, 0},   {{3, 4}, 255},
        {{5, 3}, 0},   {{4, 3}, 255}, {{4, 4}, 0}};
    Map want(13, std::vector<int>(13, -1));
    for (const auto& [offset, coverage] : quadrant)
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                want[size_t(6 + sy * offset.second)][size_t(6 + sx * offset.first)] = coverage;
    EXPECT_EQ(Coverage<YDrawCircleOp>(13, 13, {6, 6, 5}), want);
    // The two axis entries of the map stand for 4 pixels in all, the other 13 for 4 each: 4 + 52 =
    // 56. Handovers at coverage 0 are included.
    EXPECT_EQ(Handovers<YDrawCircleOp>(13, 13, {6, 6, 5}).size(), 56u);
    // Every pixel of the outline once.
    for (const std::string& row : Counts<YDrawCircleOp>(13, 13, {6, 6, 5}))
        EXPECT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
}

TEST(YDrawCircleOpTest, NoPixelTwiceFromRadiusOne) {
    for (int32 radius = 1; radius <= 40; ++radius) {
        SCOPED_TRACE(radius);
        // Leaves one free row and column on each side: radius 40 gives size 83 and centre 41, so
        // the outline spans 1 to 81. Radius 0 is left out of the loop because it plots its pixel
        // four times.
        const int32 size = 2 * radius + 3;
        for (const std::string& row : Counts<YDrawCircleOp>(size, size, {radius + 1, radius + 1, radius}))
            ASSERT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
    }
}

TEST(YDrawCircleOpTest, ClippedEqualsUnclippedOnTheVisiblePart) {
    for (int32 radius : {3, 8, -8}) {
        const Map whole = Coverage<YDrawCircleOp>(21, 21, {10, 10, radius});
        for (const YRect& clip : kClips) {
            SCOPED_TRACE(testing::Message() << radius << " clip " << clip.left << "," << clip.top << ","
                                            << clip.right << "," << clip.bottom);
            const Map clipped = Coverage<YDrawCircleOp>(21, 21, {10, 10, radius}, &clip);
            // The square around radius 8 runs from 2 to 18, and every rectangle in kClips cuts it,
            // so radius -8 must leave the bitmap untouched for each of them.
            if (radius < 0 && (clip.left > 2 || clip.top > 2 || clip.right < 18 || clip.bottom < 18))
                EXPECT_TRUE(Untouched(clipped));  // a negative radius draws only wholly inside
            else
                EXPECT_EQ(clipped, Within(whole, clip));
        }
    }
}

TEST(YDrawCircleOpTest, RejectedOrOutsideDrawsNothing) {
    // The first four miss the bitmap by one pixel: -9 + 8 = -1 and 29 - 8 = 21. With radius 30
    // even the corners, about 14.1 from the centre, lie inside the outline. The square of 46341 is
    // 2147488281, just above the 32-bit limit of 2147483647, and 0x7FFFFFF0 + 100 would overflow
    // as well.
    const Circle cases[] = {
        {-9, 5, 8},   // beyond the left side
        {29, 5, 8},   // beyond the right side
        {5, -9, 8},   // above
        {5, 29, 8},   // below
        {10, 10, 30}, // the clip lies wholly inside the circle
        {10, 10, 46341},   // a square that does not fit 32 bits
        {10, 10, -46341},
        {0x7FFFFFF0, 5, 100}, // near the limits of the coordinates
        {-0x7FFFFFF0, 5, 100},
    };
    for (const Circle& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " r " << c.radius);
        EXPECT_TRUE(Untouched(Coverage<YDrawCircleOp>(21, 21, c)));
    }
}

TEST(YDrawCircleOpTest, LargeRadiusFarOutsideDrawsItsArc) {
    // Centre far to the left: the arc crosses the bitmap near column 10.
    const int32 r = 46000;
    // The square of 46000 is 2116000000, which still fits 32 bits, so this radius is drawn. The
    // rightmost point of the circle lies at column 10.
    const Circle c{10 - r, 10, r};
    const Map m = Coverage<YDrawCircleOp>(21, 21, c);
    int touched = 0;
    for (int32 y = 0; y < 21; ++y)
        for (int32 x = 0; x < 21; ++x)
            if (m[size_t(y)][size_t(x)] != -1) {
                ++touched;
                const double dx = double(x) - c.cx, dy = double(y) - c.cy;
                EXPECT_LT(std::fabs(std::sqrt(dx * dx + dy * dy) - r), 1.5) << x << "," << y;
            }
    EXPECT_GE(touched, 21);  // at least one pixel per row
    for (const std::string& row : Counts<YDrawCircleOp>(21, 21, c))
        EXPECT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
}

TEST(YDrawCircleOpTest, RadiusWithRoundedLoopEndPlotsOnePixelTwice) {
    // Radius 24765 ends its loop at h = 17512 with g = h - 1: the pixel
    // (cx + h, cy + h - 1) comes at 255 as an inner point, then at 254.
    const int32 h = 17512;
    // Puts the centre at (-17510, -17509), which moves the pixel in question to (2, 2), so a 5 by
    // 5 bitmap is enough.
    const Circle c{2 - h, 2 - (h - 1), 24765};
    std::vector<Handover> at;
    for (const Handover& o : Handovers<YDrawCircleOp>(5, 5, c))
        if (o.x == 2 && o.y == 2)
            at.push_back(o);
    EXPECT_EQ(at, (std::vector<Handover>{{2, 2, 255}, {2, 2, 254}}));
}

// ---------------------------------------------------------------- disc

TEST(YFillCircleOpTest, SmallRadiiCoverage) {
    struct Case {
        int32 radius;
        Map want;
    };
    // Unlike the outline, a disc of radius 0 or less draws nothing. Rim coverage is (radius + 1 -
    // distance) * 255, cut to a whole number: at radius 1 a corner is 1.414 away and gets 0.586 *
    // 255 = 149. Each row also ends at its own half-width, so radius 2 leaves out offset (2, 2)
    // although its distance is below 3.
    const Case cases[] = {
        {0, Map(7, std::vector<int>(7, -1))},
        {-3, Map(7, std::vector<int>(7, -1))},
        {1,
         {{-1, -1, -1, -1, -1, -1, -1},
          {-1, -1, -1, -1, -1, -1, -1},
          {-1, -1, 149, 255, 149, -1, -1},
          {-1, -1, 255, 255, 255, -1, -1},
          {-1, -1, 149, 255, 149, -1, -1},
          {-1, -1, -1, -1, -1, -1, -1},
          {-1, -1, -1, -1, -1, -1, -1}}},
        {2,
         {{-1, -1, -1, -1, -1, -1, -1},
          {-1, -1, 194, 255, 194, -1, -1},
          {-1, 194, 255, 255, 255, 194, -1},
          {-1, 255, 255, 255, 255, 255, -1},
          {-1, 194, 255, 255, 255, 194, -1},
          {-1, -1, 194, 255, 194, -1, -1},
          {-1, -1, -1, -1, -1, -1, -1}}},
        {3,
         {{-1, 100, 213, 255, 213, 100, -1},
          {100, 255, 255, 255, 255, 255, 100},
          {213, 255, 255, 255, 255, 255, 213},
          {255, 255, 255, 255, 255, 255, 255},
          {213, 255, 255, 255, 255, 255, 213},
          {100, 255, 255, 255, 255, 255, 100},
          {-1, 100, 213, 255, 213, 100, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(Coverage<YFillCircleOp>(7, 7, {3, 3, c.radius}), c.want);
    }
}

// Radius 8 centred at (10, 10): row -7 (y = 3) spans columns 5 to 15.
TEST(YFillCircleOpTest, CapAndBodyRowsDependOnTheClip) {
    // A body row computes coverage only at its two ends and fills between them with 255; a cap row
    // computes it for each pixel. In row -7, offset 5 is sqrt(74) = 8.602 away and gets 101 in
    // both. Offset 4 is sqrt(65) = 8.062 away, which gives 239 in a cap row but 255 inside a body
    // row.
    const std::vector<int> body = {101, 255, 255, 255, 255, 255, 255, 255, 255, 255, 101};
    const std::vector<int> cap = {101, 239, 255, 255, 255, 255, 255, 255, 255, 239, 101};
    struct Case {
        const char* name;
        YRect clip;
        int32 y;
        std::vector<int> want;  // columns 5 to 15
    };
    const Case cases[] = {
        {"whole", {0, 0, 20, 20}, 3, body},
        {"whole, bottom", {0, 0, 20, 20}, 17, body},
        {"clip top at row -7", {0, 3, 20, 20}, 3, cap},
        {"clip bottom at row 7", {0, 0, 20, 17}, 17, cap},
        {"clip bottom at row -7", {0, 0, 20, 3}, 3, cap},
        {"first row below the centre is a body row", {0, 17, 20, 20}, 17, body},
        {"clip left at cx + 4", {14, 0, 20, 20}, 3, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 239, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Map m = Coverage<YFillCircleOp>(21, 21, {10, 10, 8}, &c.clip);
        EXPECT_EQ(std::vector<int>(m[size_t(c.y)].begin() + 5, m[size_t(c.y)].begin() + 16), c.want);
    }
}

// Compares write counts rather than coverages, because a clip can turn a body row into a cap row
// and so change the coverage of pixels that stay visible.
TEST(YFillCircleOpTest, ClippedTouchesTheSamePixelsOnceEach) {
    for (int32 radius : {1, 2, 3, 5, 8, 9}) {
        const std::vector<std::string> whole = Counts<YFillCircleOp>(21, 21, {10, 10, radius});
        for (const std::string& row : whole)
            ASSERT_EQ(row.find_first_not_of(".1"), std::string::npos) << row;
        for (const YRect& clip : kClips) {
            SCOPED_TRACE(testing::Message() << radius << " clip " << clip.left << "," << clip.top << ","
                                            << clip.right << "," << clip.bottom);
            EXPECT_EQ(Counts<YFillCircleOp>(21, 21, {10, 10, radius}, &clip), Within(whole, clip));
        }
    }
}

TEST(YFillCircleOpTest, OneRowAndOneColumnClips) {
    // One row: a cap row, every pixel at its own coverage.
    YRect row{0, 3, 20, 3};
    const Map capped = Coverage<YFillCircleOp>(21, 21, {10, 10, 8}, &row);
    EXPECT_EQ(capped[3][6], 239);
    // One column: one-pixel spans at their own coverage.
    YRect column{6, 0, 6, 20};
    const Map m = Coverage<YFillCircleOp>(21, 21, {10, 10, 8}, &column);
    // Offset (-4, -7) again: the clip shortens the span to this one pixel, which therefore counts
    // as an end and gets 239 instead of the 255 it has in the unclipped disc.
    EXPECT_EQ(m[3][6], 239);
    EXPECT_EQ(m[10][6], 255);
}

TEST(YFillCircleOpTest, SinglePrecisionCoverageAndDoubleHalfWidth) {
    struct Case {
        const char* name;
        int32 radius, row, column, coverage;
    };
    // In the first case the exact coverage is (99 - sqrt(9634)) * 255 = 215.9998, which would be
    // cut to 215; single precision rounds it up to 216. Computing the distance in double would
    // therefore change this pixel.
    const Case cases[] = {
        {"radius 98, right end of row 15", 98, 15, 97, 216},
        {"radius 2070, right end of row 46", 2070, 46, 2070, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The centre lies far outside so that the pixel lands on (2, 2).
        const Map m = Coverage<YFillCircleOp>(5, 5, {2 - c.column, 2 - c.row, c.radius});
        EXPECT_EQ(m[2][2], c.coverage);
        // The next column must stay untouched, which pins the half-width of the row.
        EXPECT_EQ(m[2][3], -1);
    }
}

TEST(YFillCircleOpTest, FarOutsideOrHugeRadii) {
    // Beyond each side: untouched.
    for (const Circle& c : {Circle{-9, 5, 8}, Circle{29, 5, 8}, Circle{5, -9, 8}, Circle{5, 29, 8}})
        EXPECT_TRUE(Untouched(Coverage<YFillCircleOp>(21, 21, c)));
    // A disc far larger than 32-bit squares allow, its centre far away:
    // the rim crosses column 10, everything left of it is inside.
    const int32 r = 1000000000;
    const Map m = Coverage<YFillCircleOp>(21, 21, {10 - r, 10, r});
    for (int32 y = 0; y < 21; ++y) {
        // Ten rows from the centre the rim moves back by only about 100 / (2 * r) = 0.00000005
        // pixels, so it is a straight edge here and all rows expect the same.
        EXPECT_EQ(m[size_t(y)][0], 255);
        EXPECT_EQ(m[size_t(y)][20], -1);
    }
    // The whole bitmap inside a huge disc.
    const Map inside = Coverage<YFillCircleOp>(21, 21, {10, 10, 0x7FFFFFFF});
    EXPECT_EQ(inside[0][0], 255);
    EXPECT_EQ(inside[20][20], 255);
}

TEST(YFillCircleOpTest, CopyRimAlphaAndAddAndOverflowAtAlphaZero) {
    YBitmap b;
    Canvas(b, 7, 7, YColor{0, 0, 0, 0});
    YDispatchColorOp<YFillCircleOp>(YColorOp::Copy, b, 3, 3, 1, YColor{10, 20, 30, 99});
    const uint8* corner = b.PixelAt(2, 2);
    // Copy stores the colour channels unscaled and puts the coverage into alpha: (99 + 1) * 149 >>
    // 8 = 58 at the corner. At full coverage 100 * 255 >> 8 gives back 99, as the centre shows.
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2], corner[3]}),
              (std::vector<int>{10, 20, 30, (100 * 149) >> 8}));
    EXPECT_EQ(b.PixelAt(3, 3)[3], 99);

    Canvas(b, 7, 7, YColor{250, 0, 0, 0});
    // 250 + 10 = 260 wraps to 4 in all nine pixels, corners at coverage 149 included, although the
    // colour has alpha 0. Counts relies on this: neither coverage nor alpha scales what is added.
    YDispatchColorOp<YFillCircleOp>(YColorOp::AddAndOverflow, b, 3, 3, 1, YColor{10, 1, 0, 0});
    for (int32 y = 2; y <= 4; ++y)
        for (int32 x = 2; x <= 4; ++x)
            EXPECT_EQ(b.PixelAt(x, y)[0], 4) << x << "," << y;
    EXPECT_EQ(b.PixelAt(1, 1)[0], 250);
}

}  // namespace
