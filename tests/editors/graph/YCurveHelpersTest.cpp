/*
 * Checks three numeric helpers: a shaper curve with several types, quadratic and cubic polynomials
 * evaluated at evenly spaced positions, and a follower that moves a positive value towards a
 * target. A shaper needs Init first, which derives its scales and norm from type and amount, and
 * only then gives values through Curve. The follower gets its weight from an envelope curve, so a
 * stub returning a constant stands in and records the positions it was asked for.
 */
#include "editors/graph/YCurveHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/YException.h"
#include "editors/graph/YEnvelopeComputer.h"

namespace {

TEST(YShaperCurve, ScalesNormAndCurveValues) {
    const double pi = 3.141592653589793;
    YShaperCurve s;
    s.Init(0, 0.0);
    EXPECT_DOUBLE_EQ(pi / 2, s.inScale);
    EXPECT_DOUBLE_EQ(2 / pi, s.outScale);
    EXPECT_DOUBLE_EQ(pi / 2, s.norm);
    // sin(pi / 2) * 2 / pi is 2 / pi, and norm is the reciprocal of the curve at 1.
    EXPECT_DOUBLE_EQ(2 / pi, s.Curve(1.0));
    EXPECT_EQ(0.0, s.amount);

    // Amount 1: no division by zero, outScale 0, norm 1.
    for (int32 type = 0; type <= 6; ++type) {
        s.Init(type, 1.0);
        EXPECT_EQ(1.0, s.amount);
        EXPECT_EQ(0.0, s.outScale) << type;
        EXPECT_EQ(1.0, s.norm) << type;
    }

    // A type outside 0 to 6 passes its input through, whatever the amount.
    s.Init(9, 0.25);
    EXPECT_EQ(0.7, s.Curve(0.7));
    EXPECT_EQ(1.0, s.norm);

    s.Init(3, 0.0);
    // The curve is x / (1 + x * x), so it gives 1 / 2 at 1 and norm becomes 2.
    EXPECT_EQ(0.5, s.Curve(1.0));  // outScale plays no part
    EXPECT_EQ(2.0, s.norm);
}

TEST(YShaperCurve, EveryShapeAtAmountZero) {
    // With amount 0 inScale and outScale are the type's factors alone.
    const struct {
        int32 type;
        double x;
        double expected;
    } cases[] = {
        {0, 0.5, std::sin(0.5 * 1.5707963267948966) * 0.6366197723675814},
        {1, 0.5, [] {
             const double y = 0.5 * 1.1941918983186133;
             return (y - 0.15 * y * y - 0.15 * y * y * y) * 0.837386354243376;
         }()},
        {2, 0.5, (1 - 0.25) * 0.5},
        {2, 1.0, 0.5},
        {3, 2.0, 2.0 / 5.0},
        {4, 0.25, std::tanh(0.25 * 3.141592653589793) * 0.3183098861837907},
        {5, 0.5, [] {
             // The input 0.5 times the type's factor 3. The fraction approximates tanh: 1.5 *
             // 29.25 / 47.25 = 0.9286, and a third of it is 0.3095.
             const double y = 1.5;
             return y * (y * y + 27) / (9 * y * y + 27) * 0.3333333333333333;
         }()},
        {6, 0.5, std::atan(0.5 * 6.283185307179586) * 0.15915494309189535},
        {-1, 0.3, 0.3},
    };
    for (const auto& c : cases) {
        YShaperCurve s;
        s.Init(c.type, 0.0);
        EXPECT_NEAR(c.expected, s.Curve(c.x), 1e-15) << c.type;
        // Holds for each type: norm scales the curve so that input 1 gives output 1.
        EXPECT_DOUBLE_EQ(1.0 / s.Curve(1.0), s.norm) << c.type;
    }
}

TEST(YShaperCurve, AmountWeighsTheScales) {
    YShaperCurve s;
    s.Init(4, 0.5);
    // An amount of 0.5 divides the type's input factor pi by 1 - 0.5 and multiplies its output
    // factor 1 / pi by the same 0.5.
    EXPECT_DOUBLE_EQ(2 * 3.141592653589793, s.inScale);
    EXPECT_DOUBLE_EQ(0.5 * 0.3183098861837907, s.outScale);
    // The curve at 1 is the amount plus the shaped rest: 0.5 + tanh(pi) / (2 pi) = 0.6586, so norm
    // is about 1.518.
    EXPECT_DOUBLE_EQ(1.0 / (0.5 + std::tanh(0.5 * s.inScale) * s.outScale), s.norm);
    s.Init(1, 0.5);
    EXPECT_DOUBLE_EQ(0.5 * 0.837386354243376, s.outScale);
}

TEST(YPolynomials, EvaluateOverAProgression) {
    // Coefficients are listed from the highest power down, so this is x squared, taken at 0, 0.5
    // and 1.
    const YQuadratic q{1, 0, 0};
    double out[3] = {-1, -1, -1};
    q.Evaluate(out, 0.0, 0.5, 3);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{0, 0.25, 1}));

    const YQuadratic q2{2, -3, 1};
    float f[4];
    q2.EvaluateFloat(f, -1.0, 1.0, 4);
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{6, 1, 0, 3}));

    const YCubic c{1, -2, 3, -4};
    double d[3];
    c.Evaluate(d, 1.0, 1.0, 3);
    // x^3 - 2x^2 + 3x - 4 at 2 is 8 - 8 + 6 - 4 = 2.
    EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{-2, 2, 14}));
    float cf[2];
    const YCubic third{1.0 / 3, 0, 0, 0};
    third.EvaluateFloat(cf, 1.0, 1.0, 2);
    // The sum is formed in double and rounded to float once at the end, which the exact comparison
    // relies on.
    EXPECT_EQ(static_cast<float>(1.0 / 3), cf[0]);
    EXPECT_EQ(static_cast<float>(8.0 / 3), cf[1]);
}

TEST(YPolynomials, XAdvancesByRepeatedAddition) {
    // 0.1 added ten times is not 1.0; the last value shows which x was used.
    const YQuadratic linear{0, 1, 0};
    double out[11];
    linear.Evaluate(out, 0.0, 0.1, 11);
    // Repeats the same additions, so the result can be compared for exact equality.
    double x = 0.0;
    for (int32 i = 0; i < 10; ++i) x += 0.1;
    EXPECT_EQ(x, out[10]);
    EXPECT_NE(1.0, out[10]);
}

TEST(YPolynomials, CountBelowOneWritesNothingAndNullOutputIsRefused) {
    const YQuadratic q{1, 1, 1};
    double out[1] = {42};
    q.Evaluate(out, 0.0, 1.0, 0);
    q.Evaluate(out, 0.0, 1.0, -3);
    EXPECT_EQ(42, out[0]);
    // The count is looked at before the pointer: a null output is accepted as long as nothing
    // would be written.
    q.Evaluate(nullptr, 0.0, 1.0, 0);
    EXPECT_THROW(q.Evaluate(nullptr, 0.0, 1.0, 2), YException);
    EXPECT_THROW(YCubic().EvaluateFloat(nullptr, 0.0, 1.0, 1), YException);
}

// An envelope curve that gives a constant and records where it was asked.
class ConstantCurve : public YEnvelopeCurve {
public:
    explicit ConstantCurve(double v) : value(v) {}
    double ValueAt(double x) override {
        asked.push_back(x);
        return value;
    }
    double value;
    std::vector<double> asked;
};

// The weight is w = (v * v + 1e-10) * (1 - q), cut to at most 1, where v is the curve's value. The
// new value is value^(1 - w) * target^w.
TEST(YGeometricFollower, Step) {
    ConstantCurve curve(0.0);
    YGeometricFollower f(curve, 2.0);
    f.Step(8.0, 1.0);  // q = 1: w = 0
    EXPECT_NEAR(2.0, f.value, 1e-15);
    // The curve is asked at the current value minus the target, 2 - 8 = -6.
    EXPECT_EQ(std::vector<double>{-6.0}, curve.asked);

    curve.value = 2.0;  // w = (4 + 1e-10) x 1 is cut to 1: straight to the target
    f.Step(8.0, 0.0);
    EXPECT_NEAR(8.0, f.value, 1e-13);

    // w = (0.25 + 1e-10) x 0.5: geometric mean weighting.
    curve.value = 0.5;
    YGeometricFollower g(curve, 1.0);
    g.Step(16.0, 0.5);
    const double w = (0.25 + 1e-10) * 0.5;
    // Starting from 1, the old value's share stays 1 and only 16^w remains, about 1.414.
    EXPECT_DOUBLE_EQ(std::pow(16.0, w), g.value);
}

TEST(YGeometricFollower, RefusesValuesThatAreNotPositive) {
    ConstantCurve curve(0.0);
    YGeometricFollower f(curve, 1.0);
    EXPECT_THROW(f.Step(0.0, 0.5), YException);
    EXPECT_THROW(f.Step(-1.0, 0.5), YException);
    // A refused step leaves the value as it was. A start value of 0 is refused too, since a
    // geometric mean needs both sides positive.
    EXPECT_EQ(1.0, f.value);
    YGeometricFollower z(curve, 0.0);
    EXPECT_THROW(z.Step(1.0, 0.5), YException);
    EXPECT_EQ(0.0, z.value);
}

}  // namespace
