/*
 * Checks the classes that prepare dynamics curves for evaluation. Prepare converts the transfer
 * points in place into a domain, linear for 0, square root for 1 and base-10 logarithm for 2, and
 * then builds the curve objects from the converted points. The shaping curves start with two
 * points each, which give a constant factor of 1.
 */
#include "editors/graph/YDynamicsTransferCurves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/YException.h"

namespace {

// Straight segments from (0, 0) through (0.1, 0.1) to (1, 0.4).
void Fill(YEnvelopePoints& p) {
    p.minX = p.minY = 0.0;
    p.maxX = p.maxY = 1.0;
    p.Add(0.0, 0.0);
    p.Add(0.1, 0.1);
    p.Add(1.0, 0.4);
}

TEST(YDynamicsTransferCurves, PointsMoveIntoTheDomain) {
    const struct {
        int32 domain;
        double x1, y2, minX, maxX;
    } cases[] = {
        {0, 0.1, 0.4, 0.0, 1.0},
        {1, std::sqrt(0.1), std::sqrt(0.4), 0.0, 1.0},
        {2, -1.0, std::log10(0.4), -300.0, 300.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.domain);
        // A fresh object for each domain, since a second Prepare would convert points that are
        // already converted.
        YDynamicsTransferCurves t;
        Fill(t.curveAPoints);
        t.Prepare(k.domain, false);
        ASSERT_EQ(t.curveAPoints.Count(), 3);
        EXPECT_NEAR(t.curveAPoints.Point(1).x, k.x1, 1e-12);
        EXPECT_NEAR(t.curveAPoints.Point(2).y, k.y2, 1e-12);
        EXPECT_EQ(t.curveAPoints.minX, k.minX);
        EXPECT_EQ(t.curveAPoints.maxX, k.maxX);
        // The curve is built from the converted points, so it passes through them.
        EXPECT_NEAR(t.curveA.ValueAt(t.curveAPoints.Point(1).x), t.curveAPoints.Point(1).y, 1e-9);
        // With the second argument false, curve B stays without items.
        EXPECT_EQ(t.curveB.items.count, 0);
    }
    // Level 0 in the log domain lands on the bottom of the range.
    YDynamicsTransferCurves t;
    Fill(t.curveAPoints);
    t.Prepare(2, true);
    EXPECT_EQ(t.curveAPoints.Point(0).x, -300.0);
    EXPECT_EQ(t.curveAPoints.Point(0).y, -300.0);
    // The empty B list took the converted A list.
    ASSERT_EQ(t.curveBPoints.Count(), 3);
    EXPECT_EQ(t.curveBPoints.Point(1).x, -1.0);
    EXPECT_EQ(t.curveBPoints.maxY, 300.0);
    // Input 0 in the log domain is level 1, where the list ends at 0.4.
    EXPECT_NEAR(t.curveB.ValueAt(0.0), std::log10(0.4), 1e-9);
}

TEST(YDynamicsTransferCurves, Refusals) {
    YDynamicsTransferCurves t;
    Fill(t.curveAPoints);
    EXPECT_THROW(t.Prepare(3, false), YException);
    // A negative level has no logarithm.
    t.curveAPoints.Point(1).y = -0.1;
    EXPECT_THROW(t.Prepare(2, false), YException);
    // The refusal comes before any conversion: the last point still holds 0.4 and not log10(0.4).
    EXPECT_EQ(t.curveAPoints.Point(2).y, 0.4);
    // The linear domain takes neither root nor logarithm, so the same list is accepted here.
    EXPECT_NO_THROW(t.Prepare(0, false));
}

TEST(YDynamicsShapingCurves, StartFlatAtOne) {
    YDynamicsShapingCurves s;
    ASSERT_EQ(s.attackCurvePoints.Count(), 2);
    EXPECT_EQ(s.attackCurvePoints.maxY, 4.0);
    s.Prepare(6, 1);
    EXPECT_NEAR(s.attackCurve.ValueAt(0.5), 1.0, 1e-12);
    // These arguments build the attack curve alone; the next call builds the release curve.
    EXPECT_EQ(s.releaseCurve.items.count, 0);
    s.Prepare(0, 7);
    EXPECT_NEAR(s.releaseCurve.ValueAt(0.25), 1.0, 1e-12);
}

}  // namespace
