/*
 * Pins down the point class, the point list and the two type tables with small hand-computed
 * cases. Points are built or added to a list, their flags and factors are set through the
 * reference that Point returns, and the list is then asked for targets, smoothing spans or a
 * sorted order. Codes and indexes outside their range must throw YException, while unknown words
 * fall back to the first type.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/YException.h"
#include "editors/graph/YEnvelopePoints.h"
#include "tests/editors/graph/YGraphTestUtil.h"

namespace {

TEST(YEnvelopePoint, ConstructionAndReset) {
    YEnvelopePoint p(0.5, 1);
    EXPECT_EQ(0.5, p.x);
    EXPECT_EQ(1.0, p.y);
    EXPECT_EQ(0x0C, p.flags);
    EXPECT_EQ(YEnvelopePointType::Mode2, p.type);
    EXPECT_EQ(YEnvelopeSmoothingType::Mode1, p.smoothingType);
    EXPECT_EQ(0.0, p.c);
    EXPECT_EQ(0.0, p.cx);
    EXPECT_EQ(0.0, p.smoothX1);
    EXPECT_EQ(0.0, p.smoothX2);

    p.flags = YEnvelopePoint::FixedX | YEnvelopePoint::Selected | YEnvelopePoint::Locked | 0x80;
    p.c = 0.4;
    p.cx = -0.2;
    p.smoothX1 = 0.3;
    p.smoothX2 = 0.6;
    p.type = YEnvelopePointType::Stairs;
    p.smoothingType = YEnvelopeSmoothingType::Mode2;
    // Reset restores the curve settings but only part of the flags: FixedX, Selected and the bit
    // 0x80 survive, Locked is cleared, and LockSides and Proportional are switched on again.
    p.Reset();
    EXPECT_EQ(YEnvelopePoint::FixedX | YEnvelopePoint::Selected | YEnvelopePoint::LockSides |
                  YEnvelopePoint::Proportional | 0x80,
              p.flags);
    EXPECT_EQ(YEnvelopePointType::Mode2, p.type);
    EXPECT_EQ(YEnvelopeSmoothingType::Mode1, p.smoothingType);
    EXPECT_EQ(0.0, p.c + p.cx + p.smoothX1 + p.smoothX2);
}

TEST(YEnvelopePoints, EndPointsSelectionAndTargets) {
    YEnvelopePoints e;
    e.maxX = 1;
    // The end points take x from minX and maxX, so maxX has to be set first. They carry FixedX
    // alone, without the 0x0C that a newly constructed point starts with.
    e.AddEndPoints(0, 1);
    ASSERT_EQ(2, e.Count());
    EXPECT_EQ(0.0, e.Point(0).x);
    EXPECT_EQ(0.0, e.Point(0).y);
    EXPECT_EQ(1.0, e.Point(1).x);
    EXPECT_EQ(1.0, e.Point(1).y);
    EXPECT_EQ(YEnvelopePoint::FixedX, e.Point(0).flags);
    EXPECT_EQ(YEnvelopePoint::FixedX, e.Point(1).flags);

    e.Add(0.5, 0.5);
    EXPECT_EQ(0, e.CountSelected());
    YList<YEnvelopePoint*> all;
    // With nothing selected the targets are all points; once one is selected, only the selected
    // ones count. The pointers refer to the list's own points, so a change through them changes
    // the list.
    e.GetTargetPoints(all);
    ASSERT_EQ(3, all.count);
    EXPECT_EQ(&e.Point(2), all[2]);

    e.Point(2).flags |= YEnvelopePoint::Selected;
    EXPECT_EQ(1, e.CountSelected());
    YList<YEnvelopePoint*> some;
    e.GetTargetPoints(some);
    ASSERT_EQ(1, some.count);
    EXPECT_EQ(&e.Point(2), some[0]);
}

// Each side of the span reaches a factor times half the gap to the neighbour. For x = 0, 0.2, 1
// and the middle point the half gaps are 0.1 and 0.4, so factors 0.5 and 0.25 give 0.2 - 0.05 =
// 0.15 and 0.2 + 0.1 = 0.3. LockSides uses smoothX1 for both sides, Proportional uses the smaller
// half gap for both, and a missing neighbour borrows the gap of the other side.
TEST(YEnvelopePoints, SmoothingSpan) {
    struct Case {
        const char* what;
        std::vector<double> xs;
        int32 index;
        uint8 flags;
        double s1, s2;
        double left, right;
    } cases[] = {
        {"middle, proportional", {0, 0.2, 1}, 1, YEnvelopePoint::Proportional | YEnvelopePoint::LockSides, 1, 0,
         0.1, 0.3},
        {"middle, halfway to each neighbour", {0, 0.2, 1}, 1, YEnvelopePoint::LockSides, 1, 0, 0.1, 0.6},
        {"first point mirrors the right limit", {0, 1}, 0, YEnvelopePoint::LockSides, 1, 0, -0.5, 0.5},
        {"last point mirrors the left limit", {0, 1}, 1, 0, 1, 1, 0.5, 1.5},
        {"unlocked sides use their own factors", {0, 0.2, 1}, 1, 0, 0.5, 0.25, 0.15, 0.3},
        {"proportional last point", {0, 0.4}, 1, YEnvelopePoint::Proportional, 0.5, 1, 0.3, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YEnvelopePoints e;
        for (double x : c.xs) e.Add(x, 0, 0);
        YEnvelopePoint& p = e.Point(c.index);
        p.flags = c.flags;
        p.smoothX1 = c.s1;
        p.smoothX2 = c.s2;
        double left = 0, right = 0;
        e.GetSmoothingSpan(c.index, left, right);
        EXPECT_NEAR(c.left, left, 1e-15);
        EXPECT_NEAR(c.right, right, 1e-15);
    }
    YEnvelopePoints e;
    e.Add(0, 0);
    double l, r;
    EXPECT_THROW(e.GetSmoothingSpan(1, l, r), YException);
    EXPECT_THROW(e.GetSmoothingSpan(-1, l, r), YException);
}

TEST(YEnvelopePoints, SortFullyFixedPointsAfterOthersAndTerminates) {
    const uint8 full = YEnvelopePoint::FixedX | YEnvelopePoint::FixedY;
    YEnvelopePoints e;
    e.Add(0.5, 1);
    e.Add(0.2, 2);
    e.Add(0.8, 3);
    e.Sort();
    EXPECT_EQ(0.2, e.Point(0).x);
    EXPECT_EQ(0.5, e.Point(1).x);
    EXPECT_EQ(0.8, e.Point(2).x);

    YEnvelopePoints same;
    // The fully fixed point is added first and must still end up behind the free one at the same
    // x, which the y values reveal.
    same.Add(0.5, 1, full);
    same.Add(0.5, 2, 0);
    same.Sort();
    EXPECT_EQ(2.0, same.Point(0).y);
    EXPECT_EQ(1.0, same.Point(1).y);

    // Two fully fixed points at one position keep their order.
    YEnvelopePoints both;
    both.Add(0.5, 1, full);
    both.Add(0.5, 2, full);
    both.Sort();
    EXPECT_EQ(1.0, both.Point(0).y);
    EXPECT_EQ(2.0, both.Point(1).y);
}

TEST(YEnvelopePointType, WordsAndProperties) {
    const char* words[] = {"Mode 1", "Mode 2", "Mode 3", "Free 1", "Smooth 1", "Smooth 2", "Stairs", "Pulses"};
    const int32 properties[] = {6, 6, 6, 3, 4, 4, 2, 2};
    for (int32 code = 0; code < 8; ++code) {
        EXPECT_EQ(words[code], Narrow(YEnvelopePointType::Name(code)));
        EXPECT_EQ(code, YEnvelopePointType::Parse(YString(words[code])));
        EXPECT_EQ(properties[code], YEnvelopePointTypeInfo::Of(code).properties);
    }
    EXPECT_EQ(YEnvelopePointType::Smooth2, YEnvelopePointType::Parse(YString("smooth 2")));
    // Parse ignores case but needs the whole word: "Smooth" alone is no type, so it yields Mode1
    // instead of throwing as Name does for a bad code.
    EXPECT_EQ(YEnvelopePointType::Mode1, YEnvelopePointType::Parse(YString("Smooth")));
    EXPECT_EQ(YEnvelopePointType::Mode1, YEnvelopePointType::Parse(YString("")));
    EXPECT_STREQ("Stairs-like image, curvature controls number of stairs.",
                 YEnvelopePointTypeInfo::Of(YEnvelopePointType::Stairs).description);
    EXPECT_THROW(YEnvelopePointTypeInfo::Of(8), YException);
    EXPECT_THROW(YEnvelopePointType::Name(-1), YException);

    EXPECT_EQ("Mode 2", Narrow(YEnvelopeSmoothingType::Name(1)));
    EXPECT_EQ(YEnvelopeSmoothingType::Mode2, YEnvelopeSmoothingType::Parse(YString("MODE 2")));
    EXPECT_EQ(YEnvelopeSmoothingType::Mode1, YEnvelopeSmoothingType::Parse(YString("Pulses")));
    EXPECT_STREQ("Faster, but can give unnecessary curving.", YEnvelopeSmoothingType::Description(1));
    EXPECT_THROW(YEnvelopeSmoothingType::Name(2), YException);
}

}  // namespace
