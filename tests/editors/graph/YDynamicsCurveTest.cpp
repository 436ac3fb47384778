/*
 * Checks the function that turns compressor or expander bands and an optional gate into envelope
 * points of output level over input level. Levels are amplitudes, so 0.5 is about -6 dB. The
 * points go into the caller's list, next to those already there, and the return value is the
 * lowest band threshold, or 1.7e308 without bands. One test reads the result back through an
 * envelope computer, and the last requires bad input to throw before the list is changed.
 */
#include "editors/graph/YDynamicsCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"
#include "editors/graph/YEnvelopePoints.h"

namespace {

struct XY {
    double x, y;
};

void ExpectPoints(const YEnvelopePoints& e, const std::vector<XY>& want) {
    // Stops this helper before the loop could index past the shorter list.
    ASSERT_EQ(int32(want.size()), e.Count());
    for (int32 i = 0; i < e.Count(); ++i) {
        // The expected values are written with four decimals, so the tolerance is half of the last
        // digit.
        EXPECT_NEAR(want[i].x, e.Point(i).x, 5e-5) << "x of point " << i;
        EXPECT_NEAR(want[i].y, e.Point(i).y, 5e-5) << "y of point " << i;
    }
    // The end points must not move sideways, so both carry the fixed-x flag.
    EXPECT_NE(0, e.Point(0).flags & YEnvelopePoint::FixedX);
    EXPECT_NE(0, e.Point(e.Count() - 1).flags & YEnvelopePoint::FixedX);
}

TEST(YBuildDynamicsCurve, BandsAndGate) {
    // Ratios act on decibels. With 4:1 above 0.5, input 1 lies 6.02 dB over the threshold and
    // rises by a quarter of that: 0.5 * 2^(1/4) = 0.5946. A ratio of 20 gives a flat line. The 1:2
    // expansion goes from -20 dB down to -140 dB, taken as 0, when the input reaches -80 dB. With
    // a range of 3 dB the 3:1 ratio ends at 0.1413 and the curve then rises 1:1, ending 2 dB down
    // at 0.7943. Of two bands, the upper one's ratio replaces the lower one's above 0.5.
    struct Case {
        const char* what;
        std::vector<YDynamicsBand> bands;
        bool withGate;
        YDynamicsGate gate;
        std::vector<XY> points;
        double result;
    } cases[] = {
        {"identity", {}, false, {}, {{0, 0}, {1, 1}}, 1.7e308},
        {"4:1 compression above 0.5", {{0.5, 4, 0, 96, true}}, false, {}, {{0, 0}, {0.5, 0.5}, {1, 0.5946}}, 0.5},
        {"limiter", {{0.5, 20, 0, 96, true}}, false, {}, {{0, 0}, {0.5, 0.5}, {1, 0.5}}, 0.5},
        {"1:2 expansion below 0.1 reaching silence at -80 dB",
         {{0.1, 2, 0, 96, false}},
         false,
         {},
         {{0, 0}, {0.0001, 0}, {0.1, 0.1}, {1, 1}},
         0.1},
        {"ratio over a range of 3 dB",
         {{0.1, 3, 0.5, 3, true}},
         false,
         {},
         {{0, 0}, {0.1, 0.1}, {0.1413, 0.1122}, {1, 0.7943}},
         0.1},
        {"gate only", {}, true, {0.01, 0.2, 20, 0.0001}, {{0, 0}, {0.001, 0.0001}, {0.01, 0.01}, {1, 1}}, 1.7e308},
        {"two bands: the lower threshold is the result",
         {{0.5, 4, 0, 96, true}, {0.25, 2, 0, 96, true}},
         false,
         {},
         {{0, 0}, {0.25, 0.25}, {0.5, 0.3536}, {1, 0.4204}},
         0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YEnvelopePoints e;
        e.maxX = e.maxY = 1;
        const double r = YBuildDynamicsCurve(c.bands.data(), int32(c.bands.size()), c.withGate ? &c.gate : nullptr,
                                             e, 0.0);
        EXPECT_NEAR(c.result, r, 1e-12);
        ExpectPoints(e, c.points);
    }
}

TEST(YBuildDynamicsCurve, KneesBecomeSmoothingFactors) {
    YDynamicsBand band{0.1, 3, 0.5, 3, true};
    YEnvelopePoints e;
    YBuildDynamicsCurve(&band, 1, nullptr, e, 0.0);
    ASSERT_EQ(4, e.Count());
    // The band's knee of 0.5 goes to the two inner points, the threshold and the end of the 3 dB
    // range. The fixed ends keep 0.
    const double want[4] = {0, 0.5, 0.5, 0};
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(want[i], e.Point(i).smoothX1) << i;
        EXPECT_EQ(want[i], e.Point(i).smoothX2) << i;
        EXPECT_EQ(YEnvelopePointType::Mode2, e.Point(i).type);
    }
}

TEST(YBuildDynamicsCurve, ExistingPointsStayAndMerge) {
    YEnvelopePoints e;
    e.Add(0.3, 0.7);
    YBuildDynamicsCurve(nullptr, 0, nullptr, e, 0.0);
    // Only the two end points are added around the caller's own point.
    ASSERT_EQ(3, e.Count());
    EXPECT_EQ(0.3, e.Point(1).x);
    EXPECT_EQ(0.7, e.Point(1).y);
}

TEST(YBuildDynamicsCurve, CurveEvaluatesAsTransfer) {
    // The dynamics processor reads the list through a computer.
    YDynamicsBand band{0.5, 4, 0, 96, true};
    YEnvelopePoints e;
    e.maxX = e.maxY = 1;
    YBuildDynamicsCurve(&band, 1, nullptr, e, 0.0);
    YEnvelopeComputer comp;
    comp.Build(e);
    EXPECT_NEAR(0.25, comp.ValueAt(0.25), 1e-12);
    // Straight from (0.5, 0.5) to (1, 0.5946).
    EXPECT_NEAR(0.5473, comp.ValueAt(0.75), 1e-4);
}

TEST(YBuildDynamicsCurve, InvalidInputLeavesTheListAlone) {
    // A threshold must be above 0 and a ratio must not be 0. Not-a-number fails any ordered
    // comparison, so a check for "at or below 0" alone would let the last band through.
    YDynamicsBand bad[] = {{0, 2, 0, 96, true}, {0.5, 0, 0, 96, true}, {-1, 2, 0, 96, false}, {NAN, 2, 0, 96, true}};
    for (const YDynamicsBand& b : bad) {
        YEnvelopePoints e;
        EXPECT_THROW(YBuildDynamicsCurve(&b, 1, nullptr, e, 0.0), YException);
        EXPECT_EQ(0, e.Count());
    }
    YDynamicsGate gate{0, 0, 20, 0.001};
    YEnvelopePoints e;
    EXPECT_THROW(YBuildDynamicsCurve(nullptr, 0, &gate, e, 0.0), YException);
    // Null bands are accepted only together with a count of 0, as in the call above.
    EXPECT_THROW(YBuildDynamicsCurve(nullptr, 1, nullptr, e, 0.0), YException);
    // A top level at or below silence would sort before the silence point.
    EXPECT_THROW(YBuildDynamicsCurve(nullptr, 0, nullptr, e, -140.0), YException);
    // The same list went through all three refused calls.
    EXPECT_EQ(0, e.Count());
}

}  // namespace
