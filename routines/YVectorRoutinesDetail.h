#pragma once
// Scalar formulas shared by the plain loops and the heads and tails of the
// vector forms, so that both evaluate in the same order.

#include <cmath>
#include <cstdint>

#include "core/YTypes.h"

namespace YVectorDetail {

// The biquad's constant that keeps outputs from sinking into denormals.
constexpr float kGuardFloat = 1e-15f;
constexpr double kGuardDouble = 1e-15;

inline float Max(float a, float b) { return a > b ? a : b; }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Abs(float v) {
    uint32 bits;
    __builtin_memcpy(&bits, &v, 4);
    bits &= 0x7FFFFFFFu;
    __builtin_memcpy(&v, &bits, 4);
    return v;
}

// Truncation as the processor's conversion gives it: out of range and NaN
// give the indefinite integer 0x80000000.
inline int32 Trunc(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return int32(v);
}

// The read index of a resampling read: truncated position, kept within
// 0..lastIndex so that reads stay inside the guarded block.
inline int32 ReadIndex(double p, int32 lastIndex) {
    if (p >= double(lastIndex)) return lastIndex;
    if (!(p > 0.0)) return 0;
    return int32(p);
}

inline double Cubic(double sm1, double s0, double s1, double s2, double t) {
    const double m0 = (s1 - sm1) * 0.5;
    const double m1 = (s2 - s0) * 0.5;
    const double d = s0 - s1;
    const double a = (m1 + (m0 + d)) + d;
    const double b = a + (m0 + d);
    return ((a * t - b) * t + m0) * t + s0;
}

inline float BiquadStep(const float* c, float* s, float x) {
    float y = (c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3]);
    y = y + c[0] * x;
    y = y + kGuardFloat;
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = y;
    return y;
}

inline double BiquadStep(const double* c, double* s, double x) {
    double y = (c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3]);
    y = y + c[0] * x;
    y = y + kGuardDouble;
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = y;
    return y;
}

inline double CurveCubic(const double* c, double x) {
    const double x2 = x * x;
    return ((c[2] * x + c[3]) + (x2 * x) * c[0]) + x2 * c[1];
}
inline double CurveQuadratic(const double* c, double x) { return (c[1] * x + c[2]) + (x * x) * c[0]; }
inline double CurveFourth(const double* c, double x) {
    const double x2 = x * x;
    return (((c[3] * x + c[4]) + x2 * c[2]) + ((x2 * x) * x) * c[0]) + (x2 * x) * c[1];
}
inline double BezierT(const double* p, double x) {
    const double r = p[2] * x + p[1];
    return std::sqrt(r > 0.0 ? r : 0.0) * p[3] + p[0];
}
inline double CurveBezier(const double* c, const double* p, double x) {
    const double t = BezierT(p, x);
    return (c[1] * t + c[2]) + (t * t) * c[0];
}

}  // namespace YVectorDetail
