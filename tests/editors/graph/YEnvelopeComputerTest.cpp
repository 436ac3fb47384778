/*
 * Checks how an envelope computer turns a list of points into a row of curve items and evaluates
 * them, one position at a time or in runs. For a list of several points, Build makes a leading
 * constant, the segments with any corner items, and a trailing constant. Single values, slopes and
 * runs share one cursor whose item index only moves forward, so returning to an earlier item needs
 * SeekBackward. The fixture repeats each test with the SSE2 flag off and on. The last test takes
 * the handle position of a segment from the points and the built curve.
 */
#include "editors/graph/YEnvelopeComputer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/YModule.h"
#include "core/YException.h"
#include "editors/graph/YEnvelopePoints.h"
#include "tests/editors/graph/YGraphTestUtil.h"

namespace {

struct P {
    double x, y;
    int32 type;
    double c;
};

// A list with range 0..1 in both axes and the given points.
void Fill(YEnvelopePoints& e, std::initializer_list<P> list) {
    // Sets the range and appends; it does not clear the list, so it expects an empty one.
    e.minX = 0;
    e.maxX = 1;
    e.minY = 0;
    e.maxY = 1;
    for (const P& p : list) {
        YEnvelopePoint& q = e.Add(p.x, p.y);
        q.type = p.type;
        q.c = p.c;
    }
}

// Every test runs with the plain and the vector forms of the items.
class EnvelopeComputer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The flag is global to the program, so TearDown puts it back for the tests that follow.
        // It has to be set before Build, which picks the item classes by it.
        saved = YCpuHasSSE2;
        YCpuHasSSE2 = GetParam() ? 1 : 0;
    }
    void TearDown() override { YCpuHasSSE2 = saved; }
    uint8 saved = 0;
};

using T = YEnvelopePointType::Enum;

// Worked values at 0.5: the quadratics give 0.5^2 = 0.25 and 1 - 0.5^2 = 0.75, the fourth order
// shapes 0.5^4 = 0.0625 and 1 - 0.5^4 = 0.9375. Four stairs are each 0.25 wide and begin at the
// first point's value, so the end value 1 appears only from the trailing constant on. Eight half
// periods are 0.125 wide: 0.3 lies in the third, which is high, and 0.93 in the eighth, which is
// low.
TEST_P(EnvelopeComputer, ValuesOfSegmentShapes) {
    struct Case {
        const char* what;
        std::vector<P> points;
        std::vector<std::pair<double, double>> values;
    } cases[] = {
        {"empty list: middle of the value range", {}, {{-1, 0.5}, {0.3, 0.5}, {9, 0.5}}},
        {"one point: its value", {{0.3, 0.7, T::Mode2, 0}}, {{0, 0.7}, {5, 0.7}}},
        {"straight line and the constants beyond",
         {{0, 0, T::Mode2, 0}, {1, 1, T::Mode2, 0}},
         {{0.25, 0.25}, {-5, 0}, {7, 1}}},
        {"quadratic starting flat", {{0, 0, T::Mode1, 1}, {1, 1, T::Mode2, 0}}, {{0.5, 0.25}}},
        {"quadratic ending flat", {{0, 0, T::Mode1, -1}, {1, 1, T::Mode2, 0}}, {{0.5, 0.75}}},
        {"fourth order, c -1", {{0, 0, T::Mode2, -1}, {1, 1, T::Mode2, 0}}, {{0.5, 0.9375}, {1.0, 1.0}}},
        {"fourth order, c 1", {{0, 0, T::Mode2, 1}, {1, 1, T::Mode2, 0}}, {{0.5, 0.0625}}},
        {"exponential, c 0 is straight", {{0, 0, T::Mode3, 1e-30}, {1, 1, T::Mode2, 0}}, {{0.5, 0.5}}},
        {"bezier over a control point", {{0, 0, T::Free1, 0.5}, {1, 1, T::Mode2, 0}}, {{0.0, 0.0}}},
        {"flat pair is constant whatever the curvature",
         {{0, 0, T::Mode1, 0.7}, {1, 0, T::Mode2, 0}},
         {{0.5, 0}}},
        {"stairs, c 0.25: four steps",
         {{0, 0, T::Stairs, 0.25}, {1, 1, T::Mode2, 0}},
         {{0.1, 0}, {0.3, 0.25}, {0.6, 0.5}, {0.9, 0.75}, {1.0, 1.0}}},
        {"stairs, c 0.1: one step is a constant",
         {{0, 0, T::Stairs, 0.1}, {1, 1, T::Mode2, 0}},
         {{0.5, 0}, {0.99, 0}}},
        {"pulses, c 0.25: eight half periods starting high",
         {{0, 0, T::Pulses, 0.25}, {1, 1, T::Mode2, 0}},
         {{0.05, 1}, {0.2, 0}, {0.3, 1}, {0.93, 0}}},
        {"pulses, c 0: two half periods starting low",
         {{0, 0, T::Pulses, 0}, {1, 1, T::Mode2, 0}},
         {{0.2, 0}, {0.7, 1}}},
        {"points closer than 1e-8: first value",
         {{0.5, 0.2, T::Mode2, 0}, {0.5 + 1e-9, 0.8, T::Mode2, 0}},
         {{0.5, 0.2}, {0.6, 0.8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YEnvelopePoints e;
        // Adds no points but sets the ranges, so that the empty list has a middle, 0.5, to return.
        Fill(e, {});
        for (const P& p : c.points) {
            YEnvelopePoint& q = e.Add(p.x, p.y);
            q.type = p.type;
            q.c = p.c;
        }
        YEnvelopeComputer comp;
        comp.Build(e);
        for (auto [x, y] : c.values) {
            // The positions are not sorted, as in 0.25, -5, 7, so the cursor may have to go back
            // before each one.
            comp.SeekBackward(x);
            EXPECT_NEAR(y, comp.ValueAt(x), 1e-12) << "at " << x;
        }
    }
}

TEST_P(EnvelopeComputer, ItemKindsChosenByBuild) {
    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Mode2, 0}, {1, 1, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(e);
    ASSERT_EQ(3, comp.items.count);  // leading constant, line, trailing constant
    EXPECT_NE(nullptr, dynamic_cast<YEnvelopeComputer::ItemLinear*>(comp.items[1]));
    // The trailing constant ends near the largest double, so the search for an item always finds
    // an end for ordinary positions.
    EXPECT_EQ(1.7e308, comp.items[2]->endX);

    e.Point(0).c = 0.5;
    comp.Build(e);
    auto* fourth = comp.items[1];
    EXPECT_NE(nullptr, dynamic_cast<YEnvelopeComputer::ItemFourthOrder*>(fourth));
    // The SSE item derives from the plain one. The check above therefore holds in both runs, while
    // this one holds only with the flag on.
    EXPECT_EQ(GetParam(), dynamic_cast<YEnvelopeComputer::ItemFourthOrderSSE*>(fourth) != nullptr);
}

TEST_P(EnvelopeComputer, SmoothTypesTakeTheirEndSlopes) {
    // Smooth 2 at a peak between two rises: the peak's tangent is the mean of
    // the chords; at a valley it is flat.
    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Mode2, 0}, {0.5, 1, T::Smooth2, 0}, {1, 0, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(e);
    // Segment from the peak (slope (-2 + 2) / 2 = 0) to the end point (flat: neighbour clamped).
    EXPECT_NEAR(0.0, comp.items[2]->GetSlopeRight(0.5), 1e-4);
    EXPECT_NEAR(1.0, comp.ValueAt(0.5), 1e-12);
    // Flat at both ends, the segment is symmetric and passes through the middle of 1 and 0.
    EXPECT_NEAR(0.5, comp.ValueAt(0.75), 1e-12);
    EXPECT_NEAR(0.0, comp.ValueAt(1.0), 1e-12);

    // Smooth 1 continues the neighbours' slopes: a line of slope 1 before,
    // one of slope 1 after, so the filled segment is that line as well.
    YEnvelopePoints f;
    Fill(f, {{0, 0, T::Mode2, 0}, {0.25, 0.25, T::Smooth1, 0}, {0.75, 0.75, T::Mode2, 0}, {1, 1, T::Mode2, 0}});
    // Build also returns the cursor to the start: the last position asked for was 1.0, and the
    // loop begins at 0.3.
    comp.Build(f);
    for (double x : {0.3, 0.5, 0.7}) EXPECT_NEAR(x, comp.ValueAt(x), 1e-9) << x;
}

TEST_P(EnvelopeComputer, LeftSlopeAtFollowsTheSegmentValueAtWouldUse) {
    YEnvelopeComputer unbuilt;
    // Without a Build there are no items, and the slope is 0.
    EXPECT_EQ(0.0, unbuilt.LeftSlopeAt(0.5));

    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Mode2, 0}, {0.5, 1, T::Mode2, 0}, {1, 0, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(e);
    // The order of the rows matters, as each one starts from the cursor the row before it left.
    // Asking at 0.5 moves on to the second segment, so the 0.25 after it still gives -2 until a
    // row seeks back.
    const struct {
        double x;
        bool seekBack;
        double slope;
    } cases[] = {
        {-1.0, false, 0.0},  // the constant before the first point
        {0.25, false, 2.0},
        {0.5, false, -2.0},  // a segment's start belongs to it
        {0.25, false, -2.0}, // the cursor only moves forward
        {0.1, true, 2.0},
        {0.75, false, -2.0},
        {3.0, false, 0.0},   // the constant after the last point
    };
    for (const auto& c : cases) {
        if (c.seekBack) comp.SeekBackward(c.x);
        EXPECT_NEAR(c.slope, comp.LeftSlopeAt(c.x), 1e-9) << c.x;
        // The recorded position follows every request, even one that lies before the current item.
        EXPECT_EQ(c.x, comp.cursorX);
    }

    // A quadratic segment: its own slope, not a chord.
    e.Point(0).type = T::Mode1;
    e.Point(0).c = 1;
    comp.Build(e);
    comp.SeekBackward(0.0);
    const double h = 1e-6;
    // The segment is now (2x)^2, whose slope at 0.4 is 8 * 0.4 = 3.2, while the chord would give
    // 2. The backward difference needs no knowledge of the item's formula.
    const double numeric = (comp.ValueAt(0.4) - comp.ValueAt(0.4 - h)) / h;
    // Both calls above left the cursor at about 0.4, so it is rewound before the slope is asked.
    comp.SeekBackward(0.0);
    EXPECT_NEAR(numeric, comp.LeftSlopeAt(0.4), 1e-3);
}

TEST_P(EnvelopeComputer, CornerSmoothing) {
    // The same corner is rounded in both ways: mode 0 puts in a Bezier item, mode 1 another kind
    // of curve.
    for (int32 mode : {0, 1}) {
        SCOPED_TRACE(mode);
        YEnvelopePoints e;
        Fill(e, {{0, 0, T::Mode2, 0}, {0.5, 1, T::Mode2, 0}, {1, 0, T::Mode2, 0}});
        // A factor of 0.5 takes half of each neighbouring half segment: 0.5 * 0.25 = 0.125 on both
        // sides of 0.5, hence the ends 0.375 and 0.625. Setting smoothX1 alone is enough for both
        // sides.
        e.Point(1).smoothX1 = 0.5;
        e.Point(1).smoothingType = mode;
        YEnvelopeComputer comp;
        comp.Build(e);
        // Leading constant, shortened rising line, corner, shortened falling line, trailing
        // constant.
        ASSERT_EQ(5, comp.items.count);
        EXPECT_DOUBLE_EQ(0.375, comp.items[1]->endX);
        EXPECT_DOUBLE_EQ(0.625, comp.items[2]->endX);
        bool bezier = dynamic_cast<YEnvelopeComputer::ItemBezier*>(comp.items[2]) != nullptr;
        EXPECT_EQ(mode == 0, bezier);
        // The tangents cross at the corner: the Bezier over (0.5, 1) gives
        // 0.875 there; the cubic between the same ends and slopes as well.
        EXPECT_NEAR(0.875, comp.ValueAt(0.5), 1e-12);
        EXPECT_NEAR(0.75, comp.ValueAt(0.375), 1e-12);
        EXPECT_NEAR(0.75, comp.ValueAt(0.625), 1e-12);
        EXPECT_NEAR(0.5, comp.ValueAt(0.75), 1e-12);
    }
}

TEST_P(EnvelopeComputer, SilenceStart) {
    YEnvelopePoints e;
    Fill(e, {{0, 1, T::Mode2, 0}, {0.5, 0, T::Mode2, 0}, {1, 0, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(e);
    // The position from which the curve stays at zero up to its end: the last two points are 0, so
    // it is 0.5.
    EXPECT_EQ(0.5, comp.silenceStart);
    e.Point(2).y = 0.1;
    comp.Build(e);
    // The curve now ends above zero, so silence never starts and the value is the same large
    // number that ends the trailing constant.
    EXPECT_EQ(1.7e308, comp.silenceStart);
}

TEST_P(EnvelopeComputer, CursorMovesForwardOnlyUnlessSeekedBack) {
    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Mode2, 0}, {0.5, 1, T::Mode2, 0}, {1, 3, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(e);
    // On the second segment: 1 + 4 * (0.8 - 0.5) = 2.2.
    EXPECT_NEAR(2.2, comp.ValueAt(0.8), 1e-12);
    // The later segment's line (4x - 1) at 0.2.
    EXPECT_NEAR(-0.2, comp.ValueAt(0.2), 1e-12);
    // The cursor now stands at 0.2: seeking there does nothing, below it works.
    comp.SeekBackward(0.2);
    EXPECT_NEAR(-0.2, comp.ValueAt(0.2), 1e-12);
    comp.SeekBackward(0.1);
    // Back on the first line, 2 * 0.2 = 0.4.
    EXPECT_NEAR(0.4, comp.ValueAt(0.2), 1e-12);
    // Positions past the last end and not-a-number stop at the last item.
    EXPECT_EQ(3.0, comp.ValueAt(1e308 * 10));
    comp.SeekBackward(0.0);
    comp.ValueAt(NAN);
    // Comparisons with not-a-number are all false, so the search must be bounded by the item count
    // and not only by the ends.
    EXPECT_LT(comp.cursorIndex, comp.items.count);
}

TEST_P(EnvelopeComputer, RenderRunsPerItem) {
    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Mode2, 0}, {0.55, 1, T::Mode2, 0}, {1, 1, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(e);
    float f[10];
    comp.Render(f, 0.0, 0.1, 10);
    // Samples 0 to 5 lie on the rising line, which ends at 0.55; from sample 6 at 0.6 on, the
    // curve is flat. The step between the two items falls inside one call.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(i * 0.1 / 0.55, f[i], 1e-6) << i;
    for (int i = 6; i < 10; ++i) EXPECT_EQ(1.0f, f[i]) << i;
    // The cursor stops one step past the last sample, at 10 * 0.1, where a following run would
    // begin.
    EXPECT_NEAR(1.0, comp.cursorX, 1e-12);

    // Stairs: the runs give the per-sample values.
    YEnvelopePoints s;
    Fill(s, {{0, 0, T::Stairs, 0.25}, {1, 1, T::Mode2, 0}});
    comp.Build(s);
    double d[10];
    comp.SeekBackward(0.0);
    comp.ComputeRange(d, 0.04, 0.1, 10);
    // The samples stand at 0.04, 0.14 and so on, away from the jumps: three fall below 0.25, two
    // below 0.5, three below 0.75 and two after it.
    const double expected[10] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(expected[i], d[i]) << i;

    // A count of 0 writes nothing and leaves the cursor at x0.
    comp.Render(f, 0.3, 0.1, 0);
    EXPECT_EQ(0.3, comp.cursorX);
}

TEST_P(EnvelopeComputer, RenderMatchesValueAtOverEveryShape) {
    YEnvelopePoints e;
    // Puts the segment types into one list, with corners of both smoothing types among them, so
    // that a single run has to cross from each shape to the next.
    Fill(e, {{0, 0.1, T::Mode1, 0.6},
             {0.1, 0.9, T::Mode2, -0.4},
             {0.2, 0.3, T::Mode3, 0.5},
             {0.3, 0.8, T::Free1, -0.3},
             {0.4, 0.2, T::Smooth1, 0},
             {0.5, 0.6, T::Smooth2, 0},
             {0.6, 0.1, T::Stairs, 0.5},
             {0.7, 0.9, T::Pulses, 0.3},
             {0.8, 0.4, T::Mode2, 0.8},
             {1, 0.7, T::Mode2, 0}});
    e.Point(3).cx = 0.4;
    e.Point(5).smoothX1 = 0.6;
    e.Point(8).smoothX1 = 0.3;
    e.Point(8).smoothingType = YEnvelopeSmoothingType::Mode2;
    YEnvelopeComputer comp;
    comp.Build(e);
    const int n = 1000;
    const double dx = 1.0 / n;
    std::vector<double> d(n);
    std::vector<float> f(n);
    comp.ComputeRange(d.data(), 0.0, dx, n);
    // ComputeRange left the cursor at the end of the curve; without the rewind Render would start
    // from the last item.
    comp.SeekBackward(0.0);
    comp.Render(f.data(), 0.0, dx, n);
    // The copy has its own cursor, so single values can be read in step without disturbing comp.
    YEnvelopeComputer single(comp);
    single.SeekBackward(-1);
    double x = 0.0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(single.ValueAt(x), d[i], 1e-9) << i;
        EXPECT_NEAR(d[i], f[i], 1e-6) << i;
        // Adds the step up instead of computing i * dx. At a stair or pulse edge a rounding
        // difference could put x on the other side of the jump, and the values would differ by a
        // whole step.
        x += dx;
    }
}

TEST_P(EnvelopeComputer, CopiesEvaluateLikeTheOriginal) {
    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Free1, 0.5}, {0.5, 1, T::Mode3, -0.5}, {1, 0.2, T::Mode2, 0}});
    e.Point(1).smoothX1 = 0.3;
    YEnvelopeComputer comp;
    comp.Build(e);
    YEnvelopeComputer copy(comp);
    YEnvelopeComputer assigned;
    // Gives the target items of its own first, so that CopyFrom has to replace an existing curve.
    assigned.Build(YEnvelopePoints());
    assigned.CopyFrom(comp);
    ASSERT_EQ(comp.items.count, copy.items.count);
    // The items are duplicated and not shared between the two computers.
    for (int i = 0; i < comp.items.count; ++i) EXPECT_NE(comp.items[i], copy.items[i]);
    // All three cursors advance together, since each call passes the same rising x.
    for (double x = -0.1; x < 1.1; x += 0.01) {
        const double v = comp.ValueAt(x);
        EXPECT_EQ(v, copy.ValueAt(x));
        EXPECT_EQ(v, assigned.ValueAt(x));
    }
}

TEST_P(EnvelopeComputer, InvalidTypeKeepsThePreviousCurve) {
    YEnvelopePoints good;
    Fill(good, {{0, 0, T::Mode2, 0}, {1, 1, T::Mode2, 0}});
    YEnvelopeComputer comp;
    comp.Build(good);
    YEnvelopePoints bad;
    // The type 8 belongs to the middle point, which starts a segment, so Build has to look at it.
    Fill(bad, {{0, 0, T::Mode2, 0}, {0.5, 1, 8, 0}, {1, 1, T::Mode2, 0}});
    // Caught by hand, because EXPECT_THROW would not let the test read the message and the code.
    try {
        comp.Build(bad);
        FAIL();
    } catch (const YException& ex) {
        EXPECT_EQ("Invalid control point type.", Narrow(ex.Message()));
        EXPECT_EQ(0, ex.Code());
    }
    comp.SeekBackward(0);
    // The earlier line y = x still answers, so the failed Build replaced nothing.
    EXPECT_NEAR(0.25, comp.ValueAt(0.25), 1e-12);
    // The last point's type describes no segment.
    bad.Point(1).type = T::Mode2;
    bad.Point(2).type = -1;
    EXPECT_NO_THROW(comp.Build(bad));
}

TEST_P(EnvelopeComputer, NeverBuiltAndBadRenders) {
    YEnvelopeComputer comp;
    EXPECT_EQ(0.0, comp.ValueAt(0.5));
    float f[2] = {7, 7};
    comp.Render(f, 0, 0.1, 2);
    // Rendering without a curve overwrites the buffer with zeros and does not leave the old
    // content.
    EXPECT_EQ(0.0f, f[0]);
    YEnvelopePoints e;
    Fill(e, {{0, 0, T::Mode2, 0}, {1, 1, T::Mode2, 0}});
    comp.Build(e);
    // A negative step is refused, as the cursor cannot follow positions that run backwards.
    EXPECT_THROW(comp.Render(f, 0, -0.1, 2), YException);
    EXPECT_THROW(comp.Render(nullptr, 0, 0.1, 2), YException);

    // Points out of order give decreasing item ends: every sample is still
    // written exactly once.
    YEnvelopePoints disorder;
    Fill(disorder, {{0, 0, T::Mode2, 0}, {0.6, 1, T::Mode2, 0}, {0.3, 0.5, T::Mode2, 0}, {1, 1, T::Mode2, 0}});
    comp.Build(disorder);
    // One element more than is rendered, all preset to -7, a value that shows both skipped samples
    // and a write past the end.
    std::vector<double> d(12, -7.0);
    comp.ComputeRange(d.data(), 0.0, 0.1, 11);
    for (int i = 0; i < 11; ++i) EXPECT_NE(-7.0, d[i]) << i;
    EXPECT_EQ(-7.0, d[11]);
    // The cursor ends at 11 * 0.1, so the run advanced by exactly the requested count in spite of
    // the disorder.
    EXPECT_NEAR(1.1, comp.cursorX, 1e-12);
}

TEST_P(EnvelopeComputer, SegmentHandle) {
    YEnvelopePoints e;
    // The second and third point share x = 1, so segment 1 is vertical and has no curve value in
    // its middle to use.
    Fill(e, {{0, 0, T::Mode1, 1}, {1, 1, T::Free1, 0.5}, {1, 0, T::Mode2, 0}});
    e.Point(2).x = 1;
    e.maxX = 2;
    e.Point(1).cx = -0.5;
    e.Add(2, 1);
    YEnvelopeComputer comp;
    comp.Build(e);
    double x, y;
    YEnvelopeSegmentPoint(e, comp, 0, x, y);  // on the curve
    EXPECT_EQ(0.5, x);
    // Halfway along the quadratic that starts flat, 0.5^2 = 0.25.
    EXPECT_NEAR(0.25, y, 1e-12);
    YEnvelopeSegmentPoint(e, comp, 1, x, y);  // the control point
    // The expected values spell out a weighted mean of the end points: x is 1, as both ends lie
    // there, and y is (0.5 * 1 + 1.5 * 0) / 2 = 0.25.
    EXPECT_EQ((1.5 * 1 + 0.5 * 1) / 2, x);
    EXPECT_EQ((0.5 * 1 + 1.5 * 0) / 2, y);
    YEnvelopeSegmentPoint(e, comp, 2, x, y);  // on the line from (1, 0) to (2, 1)
    EXPECT_EQ(1.5, x);
    EXPECT_NEAR(0.5, y, 1e-12);
    // A segment narrower than 1e-5: the middle of the two values.
    e.Point(3).x = 1 + 1e-6;
    comp.Build(e);
    YEnvelopeSegmentPoint(e, comp, 2, x, y);
    // The handle takes the x of the segment's first point, and y is (0 + 1) / 2.
    EXPECT_EQ(1.0, x);
    EXPECT_EQ(0.5, y);
    // Index 3 is the last of four points and starts no segment.
    EXPECT_THROW(YEnvelopeSegmentPoint(e, comp, 3, x, y), YException);
}

// Supplies the parameter that SetUp reads: false for the plain items, true for the vector ones.
// The tests above run only through this line.
INSTANTIATE_TEST_SUITE_P(PlainAndVector, EnvelopeComputer, ::testing::Values(false, true));

}  // namespace
