/*
 * Computes shaping functions picked by type, polynomials sampled at evenly spaced positions, and a
 * value that glides towards a target. YShaperCurve::Init has to run before Curve gives a chosen
 * shape, since it stores the scales, the member function pointer and the norm. The polynomial
 * loops keep no state between calls, while a follower's Step replaces its own value from the last
 * one.
 */
#include "editors/graph/YCurveHelpers.h"

#include <cmath>

#include "core/YException.h"

// For an amount other than 1 each shape starts with slope 1 at x = 0, because the factors cancel:
// the sine has 1.5708 / (1 - amount) inside and 0.6366 * (1 - amount) outside.
void YShaperCurve::Init(int32 type, double newAmount) {
    amount = newAmount;
    // An amount of 1 would divide by zero here; outScale is then 0, so the shapes that use it give
    // 0.
    inScale = newAmount == 1.0 ? 1.0 : 1.0 / (1.0 - newAmount);
    outScale = 1.0 - newAmount;
    switch (type) {
        case 0:
            inScale *= 1.5707963267948966;
            outScale *= 0.6366197723675814;
            curve = &YShaperCurve::Sine;
            break;
        case 1:
            // At x = 1 - amount this puts y at 1.19419, where the cubic's derivative 1 - 0.3y -
            // 0.45y^2 is zero, so the curve peaks there.
            inScale *= 1.1941918983186133;
            outScale = (1.0 - newAmount) * 0.837386354243376;
            curve = &YShaperCurve::Cubic;
            break;
        case 2:
            outScale *= 0.5;
            curve = &YShaperCurve::Parabola;
            break;
        case 3:
            curve = &YShaperCurve::Rational;
            break;
        case 4:
            inScale *= 3.141592653589793;
            outScale *= 0.3183098861837907;
            curve = &YShaperCurve::HyperbolicTangent;
            break;
        case 5:
            inScale *= 3.0;
            outScale *= 0.3333333333333333;
            curve = &YShaperCurve::TanhApproximation;
            break;
        case 6:
            inScale *= 6.283185307179586;
            outScale *= 0.15915494309189535;
            curve = &YShaperCurve::Arctangent;
            break;
        default:
            curve = &YShaperCurve::Identity;
            break;
    }
    // Comes after the switch because Curve needs the pointer and both scales. Sine with amount
    // 0.5: Curve(0.5) = 0.3183, so norm = 1 / 0.8183 = 1.222.
    norm = 1.0 / (newAmount + Curve(1.0 - newAmount));
}

double YShaperCurve::Sine(double x) const {
    return std::sin(x * inScale) * outScale;
}

double YShaperCurve::Cubic(double x) const {
    const double y = x * inScale;
    const double t = -0.15 * (y * y);
    return (y + t + y * t) * outScale;
}

double YShaperCurve::Parabola(double x) const {
    // d is 0 at x = 1 - amount, the top of the parabola.
    const double d = x * inScale - 1.0;
    return (1.0 - d * d) * outScale;
}

double YShaperCurve::Rational(double x) const {
    const double y = x * inScale;
    return x / (y * y + 1.0);
}

double YShaperCurve::HyperbolicTangent(double x) const {
    return std::tanh(x * inScale) * outScale;
}

double YShaperCurve::TanhApproximation(double x) const {
    const double y = x * inScale;
    const double y2 = y * y;
    return y * (y2 + 27.0) / (9.0 * y2 + 27.0) * outScale;
}

double YShaperCurve::Arctangent(double x) const {
    return std::atan(x * inScale) * outScale;
}

double YShaperCurve::Identity(double x) const {
    return x;
}

namespace {

void CheckOutput(const void* out, int32 count) {
    if (out == nullptr && count > 0)
        throw YException("", "Invalid argument.", YException::kInvalidArgument);
}

}  // namespace

void YQuadratic::Evaluate(double* out, double x0, double step, int32 count) const {
    CheckOutput(out, count);
    double x = x0;
    for (int32 i = 0; i < count; ++i) {
        out[i] = Value(x);
        x += step;
    }
}

void YQuadratic::EvaluateFloat(float* out, double x0, double step, int32 count) const {
    CheckOutput(out, count);
    double x = x0;
    for (int32 i = 0; i < count; ++i) {
        // The sum runs in double and is narrowed only on storing, so float rounding does not build
        // up in x.
        out[i] = static_cast<float>(Value(x));
        x += step;
    }
}

void YCubic::Evaluate(double* out, double x0, double step, int32 count) const {
    CheckOutput(out, count);
    double x = x0;
    for (int32 i = 0; i < count; ++i) {
        out[i] = Value(x);
        x += step;
    }
}

void YCubic::EvaluateFloat(float* out, double x0, double step, int32 count) const {
    CheckOutput(out, count);
    double x = x0;
    for (int32 i = 0; i < count; ++i) {
        out[i] = static_cast<float>(Value(x));
        x += step;
    }
}

void YGeometricFollower::Step(double target, double q) {
    // The negated comparisons refuse NaN as well as zero and negative numbers, which have no
    // usable logarithm.
    if (!(value > 0.0) || !(target > 0.0))
        throw YException("", "Invalid argument.", YException::kInvalidArgument);
    const double e = curve.ValueAt(value - target);
    // The 1e-10 keeps a small pull where the curve gives 0; the cap below stops the value from
    // passing the target.
    double w = (e * e + 1e-10) * (1.0 - q);
    if (w > 1.0) w = 1.0;
    // Interpolates the logarithms: from 4 towards 1 with w = 0.5 the result is 2.
    value = std::exp((1.0 - w) * std::log(value) + w * std::log(target));
}
