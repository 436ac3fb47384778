/*
 * Checks the curve pieces an envelope is computed from, with expected values worked out by hand.
 * The curve structs are set up from points and slopes, and the item types wrap them to evaluate a
 * position, give the slope on either side or render a row of evenly spaced samples. Plain items
 * serve as the reference for their SSE counterparts, which must agree within a small tolerance.
 * Items hold their parameters in public fields, so a test fills related fields, such as a width
 * and its reciprocal, together before evaluating.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "editors/graph/YEnvelopeComputer.h"

namespace {

typedef YEnvelopeComputer C;

TEST(YEnvelopeItems, LinearRenderAccumulates) {
    C::ItemLinear item;
    item.slope = 2;
    double d[3];
    // The arguments are the start, the step and the count, so the samples are taken at 0, 0.1 and
    // 0.2 and doubled by the slope.
    item.RenderDouble(d, 0.0, 0.1, 3);
    EXPECT_EQ(0.0, d[0]);
    EXPECT_NEAR(0.2, d[1], 1e-15);
    EXPECT_NEAR(0.4, d[2], 1e-15);
    float f[2] = {5, 5};
    item.RenderFloat(f, 0.0, 0.1, 0);  // n <= 0 writes nothing
    EXPECT_EQ(5.0f, f[0]);
}

TEST(YEnvelopeItems, CurveSetUps) {
    YQuadraticCurve q;
    // Start (1, 0), slope 2 and end (3, 4) already lie on one straight line, so the square term
    // vanishes and the slope is 2 at both ends.
    q.InitSlope(1, 0, 2, 3, 4);
    EXPECT_NEAR(2.0, q.Value(2), 1e-14);
    C::ItemQuadratic quad;
    quad.curve = q;
    EXPECT_NEAR(2.0, quad.GetSlopeLeft(2), 1e-14);
    EXPECT_NEAR(2.0, quad.GetSlopeRight(1), 1e-14);

    YQuadraticCurve three;
    three.InitThreeValues(1, 3, 2);
    EXPECT_NEAR(1.0, three.Value(0), 1e-15);
    EXPECT_NEAR(3.0, three.Value(0.5), 1e-15);
    EXPECT_NEAR(2.0, three.Value(1), 1e-15);

    YCubicCurve h;
    // The curve runs from (1, 2) with slope -1 to (3, 5) with slope 4. The start is probed with
    // the right slope and the end with the left one, the sides that face into the segment.
    h.InitHermite(1, 2, -1, 3, 5, 4);
    C::ItemCubic cubic;
    cubic.curve = h;
    EXPECT_NEAR(2.0, h.Value(1), 1e-12);
    EXPECT_NEAR(5.0, h.Value(3), 1e-12);
    EXPECT_NEAR(-1.0, cubic.GetSlopeRight(1), 1e-12);
    EXPECT_NEAR(4.0, cubic.GetSlopeLeft(3), 1e-12);
    YCubicCurve line;
    // The line passes (2, 1) with slope 3, so at 4 it gives 1 + 3 * 2 = 7.
    line.InitLinear(2, 1, 3);
    EXPECT_EQ(7.0, line.Value(4));

    // u^4 mapped onto (2, 1)..(4, 3): 1 + 2 ((x - 2) / 2)^4.
    YFourthOrderCurve f{1, 0, 0, 0, 0};
    // At x = 3 the inner variable u is 0.5, and 1 + 2 * 0.0625 gives 1.125.
    f.MapToSegment(2, 1, 4, 3);
    EXPECT_NEAR(1.0, f.Value(2), 1e-12);
    EXPECT_NEAR(1.125, f.Value(3), 1e-12);
    EXPECT_NEAR(3.0, f.Value(4), 1e-12);
}

TEST(YEnvelopeItems, BezierStraightAndCurved) {
    YQuadraticBezier flat;
    // The control point's x is midway between the ends, so x grows evenly with the parameter and
    // no root is needed. The height is 2t(1 - t), which gives 0.375 at 0.25.
    flat.Init(0, 0, 0.5, 1, 1, 0);
    EXPECT_EQ(1, flat.straight);
    EXPECT_NEAR(0.5, flat.Value(0.5), 1e-15);
    EXPECT_NEAR(0.375, flat.Value(0.25), 1e-15);

    YQuadraticBezier curved;
    // With the control point at 0.25, x is 0.5t + 0.5t^2 and has to be solved for t. At x = 0.5
    // that gives t = 0.618, and the height 2t - t^2 is then 0.8541.
    curved.Init(0, 0, 0.25, 1, 1, 1);
    EXPECT_EQ(0, curved.straight);
    EXPECT_EQ(0.5, curved.d);
    EXPECT_NEAR(0.0, curved.Value(0), 1e-15);
    EXPECT_NEAR(1.0, curved.Value(1), 1e-15);
    EXPECT_NEAR(0.8541, curved.Value(0.5), 1e-4);
}

TEST(YEnvelopeItems, ExponentialStairsAndPulses) {
    C::ItemExponencial ex;
    ex.widthReciprocal = 1;
    ex.dy = 1;
    EXPECT_NEAR(0.5, ex.Evaluate(0.5), 1e-15);
    ex.k = std::exp(3.0);
    ex.kReciprocal = 1 / ex.k;
    EXPECT_LT(ex.Evaluate(0.5), 0.5);     // positive curvature delays the rise
    EXPECT_EQ(0.0, ex.Evaluate(-0.5));    // before the start: the start value, not NaN
    EXPECT_EQ(1.0, ex.Evaluate(1.0));

    C::ItemPulses pulses;
    pulses.firstLevel = 1;
    pulses.halfPeriod = 0.25;
    pulses.halfPeriodReciprocal = 4;
    EXPECT_EQ(1.0, pulses.Evaluate(0.1));
    EXPECT_EQ(0.0, pulses.Evaluate(0.3));
    EXPECT_EQ(1.0, pulses.Evaluate(0.6));
    float f[8];
    // Two steps of 0.125 fill one half period of 0.25, so the levels change every two samples. The
    // sample exactly on an edge, such as 0.25, already has the next level. These steps are exact
    // in binary, so the edges do not drift.
    pulses.RenderFloat(f, 0.0, 0.125, 8);
    const float want[8] = {1, 1, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(want[i], f[i]) << i;
    // A zero step still ends.
    pulses.RenderFloat(f, 0.3, 0.0, 4);
    EXPECT_EQ(0.0f, f[3]);

    C::ItemStairs stairs;
    stairs.stepWidth = 0.25;
    stairs.stepWidthReciprocal = 4;
    stairs.stepHeight = 0.25;
    // 0.99 * 4 is 3.96, which counts as three full steps of 0.25. The treads are flat, so the
    // slope is 0 even at the edge 0.5.
    EXPECT_EQ(0.75, stairs.Evaluate(0.99));
    EXPECT_EQ(0.0, stairs.GetSlopeLeft(0.5));
}

TEST(YEnvelopeItems, CubicVectorFormUsesDifferenceQuotients) {
    C::ItemCubic exact;
    exact.curve = YCubicCurve{1, 0, 0, 0};
    C::ItemCubicSSE vector;
    vector.curve = exact.curve;
    EXPECT_EQ(3.0, exact.GetSlopeLeft(1.0));
    // The vector form takes the slope from two values 1e-10 apart. Rounding in that tiny
    // difference is blown up by 1e10, so the result is close to 3 but not equal to it, and the
    // tolerance has to be as wide as 1e-5.
    const double quotient = (1.0 - std::pow(1.0 - 1e-10, 3)) * 1e10;
    EXPECT_NEAR(quotient, vector.GetSlopeLeft(1.0), 1e-5);
    EXPECT_NE(3.0, vector.GetSlopeLeft(1.0));
}

TEST(YEnvelopeItems, VectorFormsRenderLikeThePlainOnes) {
    C::ItemQuadratic q;
    C::ItemQuadraticSSE qs;
    q.curve = qs.curve = YQuadraticCurve{0.5, -1, 2};
    C::ItemCubic c;
    C::ItemCubicSSE cs;
    c.curve = cs.curve = YCubicCurve{0.3, -0.2, 1, -1};
    C::ItemFourthOrder f;
    C::ItemFourthOrderSSE fs;
    f.curve = fs.curve = YFourthOrderCurve{0.1, -0.3, 0.2, 1, -2};
    C::ItemBezier b;
    C::ItemBezierSSE bs;
    b.curve.Init(0.1, 0.2, 0.3, 0.9, 1.1, 0.4);
    bs.curve = b.curve;
    C::ItemBezier bl;
    C::ItemBezierSSE bls;
    // A second Bezier pair with evenly spaced x covers the straight case; the pair above, with its
    // control point off the middle, covers the curved one.
    bl.curve.Init(0, 0, 0.5, 1, 1, 0);
    bls.curve = bl.curve;
    const std::pair<const C::Item*, const C::Item*> pairs[] = {{&q, &qs}, {&c, &cs}, {&f, &fs}, {&b, &bs}, {&bl, &bls}};
    for (auto [plain, vector] : pairs) {
        // Counts of 1, 3 and 17 are odd, so a loop working on pairs or groups of four also has to
        // handle the samples left over.
        for (int n : {1, 3, 17}) {
            std::vector<double> d1(n), d2(n);
            std::vector<float> f1(n), f2(n);
            plain->RenderDouble(d1.data(), 0.1, 0.05, n);
            vector->RenderDouble(d2.data(), 0.1, 0.05, n);
            plain->RenderFloat(f1.data(), 0.1, 0.05, n);
            vector->RenderFloat(f2.data(), 0.1, 0.05, n);
            for (int i = 0; i < n; ++i) {
                EXPECT_NEAR(d1[i], d2[i], 1e-12) << i;
                EXPECT_NEAR(f1[i], f2[i], 1e-6) << i;
                EXPECT_NEAR(plain->Evaluate(0.1 + 0.05 * i), d1[i], 1e-12);
            }
        }
    }
}

TEST(YEnvelopeItems, ClonesEvaluateLikeTheirOriginals) {
    std::vector<std::unique_ptr<C::Item>> items;
    auto* k = new C::ItemConstant;
    k->value = 0.3;
    // The vector owns the item from here on. The raw pointers stay usable for copying curves
    // further down, because growth of the vector moves the owning pointers and not the items.
    items.emplace_back(k);
    auto* l = new C::ItemLinear;
    l->slope = 2;
    l->offset = 1;
    items.emplace_back(l);
    auto* q = new C::ItemQuadratic;
    q->curve = YQuadraticCurve{1, 2, 3};
    items.emplace_back(q);
    auto* qs = new C::ItemQuadraticSSE;
    qs->curve = q->curve;
    items.emplace_back(qs);
    auto* c = new C::ItemCubic;
    c->curve = YCubicCurve{1, 2, 3, 4};
    items.emplace_back(c);
    auto* cs = new C::ItemCubicSSE;
    cs->curve = c->curve;
    items.emplace_back(cs);
    auto* f = new C::ItemFourthOrder;
    f->curve = YFourthOrderCurve{1, 2, 3, 4, 5};
    items.emplace_back(f);
    auto* fs = new C::ItemFourthOrderSSE;
    fs->curve = f->curve;
    items.emplace_back(fs);
    auto* b = new C::ItemBezier;
    b->curve.Init(0, 0, 0.25, 1, 1, 1);
    items.emplace_back(b);
    auto* bs = new C::ItemBezierSSE;
    bs->curve = b->curve;
    items.emplace_back(bs);
    auto* e = new C::ItemExponencial;
    e->widthReciprocal = 1;
    e->dy = 2;
    e->k = 2;
    e->kReciprocal = 0.5;
    items.emplace_back(e);
    auto* s = new C::ItemStairs;
    s->stepWidth = 0.2;
    s->stepWidthReciprocal = 5;
    s->stepHeight = 0.1;
    items.emplace_back(s);
    auto* p = new C::ItemPulses;
    p->firstLevel = 1;
    p->halfPeriod = 0.1;
    p->halfPeriodReciprocal = 10;
    items.emplace_back(p);
    for (const auto& item : items) {
        item->endX = 0.77;
        std::unique_ptr<C::Item> clone(item->Clone());
        ASSERT_NE(nullptr, clone);
        // Compares the dynamic types through the base reference, which catches a derived class
        // that inherits a Clone() making a different type.
        EXPECT_EQ(typeid(*item), typeid(*clone));
        EXPECT_EQ(0.77, clone->endX);
        // Exact equality is right here: a clone with the same fields performs the same arithmetic.
        for (double x = 0; x <= 1; x += 0.05) EXPECT_EQ(item->Evaluate(x), clone->Evaluate(x));
    }
    EXPECT_EQ(nullptr, C::Item().Clone());
}

}  // namespace
