/*
 * Exercises the geometry and clean-up operations of the point list: segment lookup, scaling,
 * stretching, move limits, deletion, sorting and normalizing. A typical test fills a list in the
 * order given, sets the ranges the operation needs, runs it and compares the x or y values in list
 * order, so that both values and order are checked. The comparisons are exact, without a
 * tolerance.
 */
#include "editors/graph/YEnvelopePoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/YException.h"

namespace {

struct P {
    double x;
    double y;
    uint8 flags;
};

void Fill(YEnvelopePoints& e, const std::vector<P>& points) {
    for (const P& p : points) e.Add(p.x, p.y, p.flags);
}

std::vector<double> Xs(const YEnvelopePoints& e) {
    std::vector<double> xs;
    for (int32 i = 0; i < e.Count(); ++i) xs.push_back(e.Point(i).x);
    return xs;
}

std::vector<double> Ys(const YEnvelopePoints& e) {
    std::vector<double> ys;
    for (int32 i = 0; i < e.Count(); ++i) ys.push_back(e.Point(i).y);
    return ys;
}

TEST(YEnvelopePoints, FindSegment) {
    YEnvelopePoints e;
    EXPECT_EQ(0, e.FindSegment(1.0));  // no points
    Fill(e, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // A point belongs to the segment it starts, so x = 0 is in segment 0. Left of the first point
    // the result is -1; at or beyond the last it is the point count, here 3, not the last index 2.
    const struct {
        double x;
        int32 segment;
    } cases[] = {{-0.5, -1}, {0, 0}, {0.5, 0}, {1.5, 1}, {1.999, 1}, {2, 3}, {5, 3}};
    for (const auto& c : cases) EXPECT_EQ(c.segment, e.FindSegment(c.x)) << c.x;
}

TEST(YEnvelopePoints, IsFlat) {
    YEnvelopePoints e;
    EXPECT_TRUE(e.IsFlat(0.5));
    Fill(e, {{0, 0.5, 0}, {1, 0.5, 0}, {2, 0.5, 0}});
    EXPECT_TRUE(e.IsFlat(0.5));
    EXPECT_FALSE(e.IsFlat(0.25));
    e.Point(0).y = 0.5 + 1e-12;
    EXPECT_FALSE(e.IsFlat(0.5));
}

TEST(YEnvelopePoints, ScaleAndOffsetWithAndWithoutRanges) {
    YEnvelopePoints e;
    e.minX = 0;
    e.maxX = 4;
    e.minY = -1;
    e.maxY = 1;
    Fill(e, {{1, 0.5, 0}, {2, -0.5, 0}});

    const double factors[2] = {2, 3};
    // Scale takes the x factor first and leaves the ranges alone. Nothing is clamped: y ends at
    // 1.5 although maxY is still 1.
    e.Scale(factors);
    EXPECT_EQ(Xs(e), (std::vector<double>{2, 4}));
    EXPECT_EQ(Ys(e), (std::vector<double>{1.5, -1.5}));
    EXPECT_EQ(4, e.maxX);

    e.ScaleX(0.5, false);
    EXPECT_EQ(Xs(e), (std::vector<double>{1, 2}));
    EXPECT_EQ(4, e.maxX);
    e.ScaleX(2, true);
    EXPECT_EQ(Xs(e), (std::vector<double>{2, 4}));
    EXPECT_EQ(8, e.maxX);
    e.ScaleY(2, true);
    EXPECT_EQ(Ys(e), (std::vector<double>{3, -3}));
    EXPECT_EQ(-2, e.minY);
    EXPECT_EQ(2, e.maxY);

    const double delta[2] = {1, -1};
    e.Offset(delta, false);
    EXPECT_EQ(Xs(e), (std::vector<double>{3, 5}));
    EXPECT_EQ(Ys(e), (std::vector<double>{2, -4}));
    EXPECT_EQ(0, e.minX);
    // With the flag the ranges move too: x 0..8 becomes 1..9 and y -2..2 becomes -3..1.
    e.Offset(delta, true);
    EXPECT_EQ(Xs(e), (std::vector<double>{4, 6}));
    EXPECT_EQ(1, e.minX);
    EXPECT_EQ(9, e.maxX);
    EXPECT_EQ(-3, e.minY);
    EXPECT_EQ(1, e.maxY);
}

TEST(YEnvelopePoints, StretchY) {
    YEnvelopePoints e;
    e.minY = 0;
    e.maxY = 1;
    Fill(e, {{0, 2, 0}, {1, 4, 0}, {2, 6, 0}});
    e.StretchY();
    EXPECT_EQ(Ys(e), (std::vector<double>{0, 0.5, 1}));  // the first point, the lowest, maps too

    YEnvelopePoints high;
    high.minY = 0;
    high.maxY = 1;
    Fill(high, {{0, 6, 0}, {1, 4, 0}, {2, 2, 0}});
    high.StretchY();
    EXPECT_EQ(Ys(high), (std::vector<double>{1, 0.5, 0}));  // the first point is the highest

    // A range away from 0: the span lands on minY..maxY.
    YEnvelopePoints r;
    r.minY = 10;
    r.maxY = 20;
    Fill(r, {{0, 0, 0}, {1, 1, 0}, {2, 3, 0}, {3, 5, 0}});
    // The span 0..5 maps onto 10..20, so y = 1 becomes 10 + 1 / 5 * 10 = 12.
    r.StretchY();
    EXPECT_EQ(Ys(r), (std::vector<double>{10, 12, 16, 20}));

    YEnvelopePoints flat;
    flat.maxY = 1;
    Fill(flat, {{0, 3, 0}, {1, 3, 0}});
    // Equal y values leave no span to divide by, so the points stay at 3 even though that is above
    // maxY.
    flat.StretchY();
    EXPECT_EQ(Ys(flat), (std::vector<double>{3, 3}));

    YEnvelopePoints one;
    one.maxY = 1;
    Fill(one, {{0, 3, 0}});
    one.StretchY();
    EXPECT_EQ(Ys(one), (std::vector<double>{3}));
}

TEST(YEnvelopePoints, MoveLimits) {
    const uint8 S = YEnvelopePoint::kSymmetric;
    // Without the flag a point may go halfway to each neighbour: 4 between 0 and 6 gives 4 - 2 = 2
    // and 4 + 1 = 5. An end point mirrors its only gap, so 0 next to 4 gives -2 and 2, and the 99
    // passed in is overwritten.
    const struct {
        std::vector<double> xs;
        int32 index;
        uint8 flags;
        double lowerIn, upperIn;
        double lower, upper;
    } cases[] = {
        {{0, 4, 6}, 1, 0, 0, 0, 2, 5},
        {{0, 4, 6}, 1, S, 0, 0, 3, 5},  // half of the smaller gap on both sides
        {{0, 4}, 0, 0, 99, 99, -2, 2},
        {{0, 4}, 1, 0, 99, 99, 2, 6},
        {{0, 4}, 0, S, 0, 0, -2, 2},
        {{0, 4}, 1, S, 0, 0, 2, 6},
        {{3}, 0, S, 0, 0, 3 - 1.7e308, 3 + 1.7e308},
        // A lone point without the flag mirrors what the caller passed in.
        {{3}, 0, 0, 1, 4, 2, 4},
    };
    for (const auto& c : cases) {
        YEnvelopePoints e;
        for (double x : c.xs) e.Add(x, 0, 0);
        e.Point(c.index).flags = c.flags;
        // Both start with the caller's values because a lone point reads them. In the last case x
        // is 3 with 1 and 4 passed in: lower becomes 3 - (4 - 3) = 2, and upper ends at 4 rather
        // than the 5 that mirroring the old lower would give.
        double lower = c.lowerIn, upper = c.upperIn;
        e.GetMoveLimits(c.index, lower, upper);
        EXPECT_EQ(c.lower, lower) << c.xs.size() << " points, index " << c.index << " flags " << int(c.flags);
        EXPECT_EQ(c.upper, upper) << c.xs.size() << " points, index " << c.index << " flags " << int(c.flags);
    }
}

TEST(YEnvelopePoints, MoveLimitsRefuseAnIndexOutsideTheList) {
    YEnvelopePoints e;
    double lower = 0, upper = 0;
    EXPECT_THROW(e.GetMoveLimits(0, lower, upper), YException);
    e.Add(1, 0);
    EXPECT_THROW(e.GetMoveLimits(1, lower, upper), YException);
    EXPECT_THROW(e.GetMoveLimits(-1, lower, upper), YException);
}

TEST(YEnvelopePoints, SelectionAndDeleteSelected) {
    const uint8 F = YEnvelopePoint::kFixed, Pr = YEnvelopePoint::kProtected, Sel = YEnvelopePoint::kSelected;
    YEnvelopePoints e;
    Fill(e, {{0, 0, F}, {1, 0, 0}, {2, 0, Pr}, {3, 0, 0}, {4, 0, F}});
    e.SelectAll();
    for (int32 i = 0; i < e.Count(); ++i) EXPECT_NE(0, e.Point(i).flags & Sel);
    // Selection alone does not make a point deletable: of the five selected points only those at 1
    // and 3, which are neither fixed nor protected, go.
    e.DeleteSelected();
    EXPECT_EQ(Xs(e), (std::vector<double>{0, 2, 4}));  // fixed and protected points stay
    e.DeselectAll();
    EXPECT_EQ(F, e.Point(0).flags);
    EXPECT_EQ(Pr, e.Point(1).flags);

    YEnvelopePoints some;
    Fill(some, {{0, 0, 0}, {1, 0, Sel}, {2, 0, 0}, {3, 0, Sel}});
    some.DeleteSelected();
    EXPECT_EQ(Xs(some), (std::vector<double>{0, 2}));
}

TEST(YEnvelopePoints, RemoveDuplicates) {
    YEnvelopePoints e;
    Fill(e, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1 + 1e-12, 0}});
    // Both x and y must match exactly. The three points at (0, 0) shrink to one, while the point
    // just 1e-12 above (1, 1) stays.
    e.RemoveDuplicates();
    EXPECT_EQ(Xs(e), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(Ys(e), (std::vector<double>{0, 1, 1, 1 + 1e-12}));
}

TEST(YEnvelopePoints, RemoveOutside) {
    YEnvelopePoints e;
    e.minX = 0;
    e.maxX = 1;
    e.minY = 0;
    e.maxY = 1;
    Fill(e, {{-1e-21, 0.5, 0},
             {-1e-10, 0.5, 0},
             {0.5, 1 + 1e-21, 0},
             {0.5, 1.5, 0},
             {0.5, -0.1, 0},
             {1.1, 0.5, 0},
             {1, 0, 0}});
    // The edges count as inside, with a tolerance: x = -1e-21 stays, and is not clamped, while
    // -1e-10 goes. In a double 1 + 1e-21 is exactly 1, so that point lies on the edge.
    e.RemoveOutside();
    EXPECT_EQ(Xs(e), (std::vector<double>{-1e-21, 0.5, 1}));
}

TEST(YEnvelopePoints, NormalizeSeparatesPointsThatShareAnX) {
    YEnvelopePoints e;
    e.maxX = 1;
    e.maxY = 1;
    Fill(e, {{0.2, 0, 0}, {0.2, 0, 0}, {0.5, 0, 0}});
    e.Normalize();
    // The first of the two is pulled below its neighbour.
    EXPECT_EQ(Xs(e), (std::vector<double>{0.2 - 1e-10, 0.2, 0.5}));

    // With the first point fixed, as the ends of a list are, the second moves up.
    YEnvelopePoints f;
    f.maxX = 1;
    f.maxY = 1;
    Fill(f, {{0.2, 0, YEnvelopePoint::kFixed}, {0.2, 0, 0}, {0.5, 0, 0}});
    f.Normalize();
    EXPECT_EQ(Xs(f), (std::vector<double>{0.2, 0.2 + 1e-10, 0.5}));

    // A point moved up past its predecessor is not pulled back below it by
    // its successor: three points at one x end up in order.
    YEnvelopePoints g;
    g.maxX = 1;
    g.maxY = 1;
    Fill(g, {{0.3, 0, YEnvelopePoint::kFixed}, {0.3, 0, 0}, {0.3, 0, 0}, {1, 0, YEnvelopePoint::kFixed}});
    g.Normalize();
    // The sum is written as two steps of 1e-10 because each point is placed from its predecessor,
    // and adding 2e-10 at once could round differently.
    EXPECT_EQ(Xs(g), (std::vector<double>{0.3, 0.3 + 1e-10, 0.3 + 1e-10 + 1e-10, 1}));
}

TEST(YEnvelopePoints, NormalizeKeepsFixedAndPinnedPoints) {
    for (uint8 flag : {uint8(YEnvelopePoint::kFixed), uint8(YEnvelopePoint::kPinned)}) {
        YEnvelopePoints e;
        e.maxX = 1;
        e.maxY = 1;
        Fill(e, {{0, 0, YEnvelopePoint::kFixed}, {0.5, 0, flag}, {0.5, 0, flag}, {1, 0, YEnvelopePoint::kFixed}});
        e.Normalize();
        // Points with either flag are not separated, so two of them may keep the same x after
        // normalizing.
        EXPECT_EQ(Xs(e), (std::vector<double>{0, 0.5, 0.5, 1})) << int(flag);
    }
}

TEST(YEnvelopePoints, NormalizeClampsAndDeletesPointsPushedOutOfRange) {
    YEnvelopePoints e;
    e.minX = 0;
    e.maxX = 1;
    e.minY = 0;
    e.maxY = 1;
    Fill(e, {{0, 0, YEnvelopePoint::kFixed}, {1, 0.5, YEnvelopePoint::kFixed}, {1.5, 2, 0}});
    // The push adds 1e-10, which puts the point at 1 + 1e-10, beyond maxX, so it is removed; the
    // fixed point at 1 does not give way.
    e.Normalize();  // the last is clamped onto 1, then pushed past it
    EXPECT_EQ(Xs(e), (std::vector<double>{0, 1}));

    YEnvelopePoints low;
    low.maxX = 1;
    low.maxY = 1;
    Fill(low, {{-3, -2, 0}, {0, 0.5, YEnvelopePoint::kFixed}});
    low.Normalize();  // clamped onto 0, then pushed below it
    EXPECT_EQ(Xs(low), (std::vector<double>{0}));
    EXPECT_EQ(Ys(low), (std::vector<double>{0.5}));

    YEnvelopePoints y;
    y.maxX = 1;
    y.maxY = 1;
    Fill(y, {{0.5, 7, 0}, {0.6, -7, 0}});
    y.Normalize();
    EXPECT_EQ(Ys(y), (std::vector<double>{1, 0}));
}

TEST(YEnvelopePoints, NormalizeSortsPointsGivenOutOfOrder) {
    YEnvelopePoints e;
    e.maxX = 1;
    e.maxY = 1;
    Fill(e, {{0.5, 0.1, 0}, {0.2, 0.2, 0}});
    // Separation runs in list order before the sort. The free point at 0.5 is followed by 0.2, so
    // it is pulled down to 0.2 - 1e-10 and loses its own x; y shows which point is which.
    e.Normalize();
    EXPECT_EQ(Xs(e), (std::vector<double>{0.2 - 1e-10, 0.2}));
    EXPECT_EQ(Ys(e), (std::vector<double>{0.1, 0.2}));

    YEnvelopePoints three;
    three.maxX = 1;
    three.maxY = 1;
    // Fixed points are not separated, so only the sort puts them in order.
    Fill(three, {{0.9, 0.9, YEnvelopePoint::kFixed}, {0.1, 0.1, YEnvelopePoint::kFixed}, {0.5, 0.5, 0}});
    three.Normalize();
    EXPECT_EQ(Xs(three), (std::vector<double>{0.1, 0.5, 0.9}));
    EXPECT_EQ(Ys(three), (std::vector<double>{0.1, 0.5, 0.9}));
}

TEST(YEnvelopePoints, SortPutsFixedProtectedPointsLastAmongEqualX) {
    const uint8 FP = YEnvelopePoint::kFixed | YEnvelopePoint::kProtected;
    YEnvelopePoints e;
    // Only the point with both flags goes behind its equals; the one that is merely fixed keeps
    // its place after the free point, giving y = 2, 3, 1.
    Fill(e, {{2, 0, 0}, {1, 1, FP}, {1, 2, 0}, {1, 3, YEnvelopePoint::kFixed}, {0, 4, 0}});
    e.Sort();
    EXPECT_EQ(Xs(e), (std::vector<double>{0, 1, 1, 1, 2}));
    EXPECT_EQ(Ys(e), (std::vector<double>{4, 2, 3, 1, 0}));
}

}  // namespace
