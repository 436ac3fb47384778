/*
 * Works through audio arrays one element at a time: extremes and sums, gains and mixing, number
 * conversion, resampling, filtering and curve drawing. The per-sample formulas come from
 * YVectorRoutinesDetail.h, and a length of zero or less leaves array outputs untouched while the
 * reductions report 0. Nothing is remembered here between calls; a filter's history lives in the
 * caller's state array, and start positions are read but not written back. The pan entry points at
 * the end turn volume and pan into four gains once per call, then hand them to the vector form or
 * the plain loop according to YCpuHasSSE.
 */
#include <cmath>

#include "app/YModule.h"
#include "routines/YVectorRoutines.h"
#include "routines/YVectorRoutinesDetail.h"

using namespace YVectorDetail;

namespace YVectorPlain {

// Starts from x[0] rather than 0 so that an all-negative array works: {-3, -1} gives -1. Max
// returns its second operand when the comparison fails, so a NaN element replaces the running
// value and is itself replaced by the next number; it reaches the result only when it comes last.
void GetMax(const float* x, int32 n, float* out) {
    float m = n > 0 ? x[0] : 0.0f;
    for (int32 i = 1; i < n; ++i) m = Max(m, x[i]);
    *out = m;
}
void GetMin(const float* x, int32 n, float* out) {
    float m = n > 0 ? x[0] : 0.0f;
    for (int32 i = 1; i < n; ++i) m = Min(m, x[i]);
    *out = m;
}
// Makes two full passes, so min and max must not point into x: the first result is stored before
// the second pass reads the array.
void GetRange(const float* x, int32 n, float* min, float* max) {
    GetMin(x, n, min);
    GetMax(x, n, max);
}
// The sign is removed from the first element too, otherwise {-5, 2} would start at -5 and end at 2
// instead of 5.
void GetMaxAbs(const float* x, int32 n, float* out) {
    float m = n > 0 ? Abs(x[0]) : 0.0f;
    for (int32 i = 1; i < n; ++i) m = Max(m, Abs(x[i]));
    *out = m;
}
// Adds strictly from left to right in float. The vector form keeps four partial sums, so the two
// can differ in the last bits although both add the same elements.
void GetSum(const float* x, int32 n, float* out) {
    float s = 0.0f;
    for (int32 i = 0; i < n; ++i) s += x[i];
    *out = s;
}
void GetSumAbs(const float* x, int32 n, float* out) {
    float s = 0.0f;
    for (int32 i = 0; i < n; ++i) s += Abs(x[i]);
    *out = s;
}
void GetSumOfMultiplies(const float* a, const float* b, int32 n, float* out) {
    float s = 0.0f;
    for (int32 i = 0; i < n; ++i) s += a[i] * b[i];
    *out = s;
}
void GetSumSqr(const float* x, int32 n, float* out) {
    float s = 0.0f;
    for (int32 i = 0; i < n; ++i) s += x[i] * x[i];
    *out = s;
}

void Add(float* x, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) x[i] += v;
}
void AddDst(float* dst, const float* src, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] += src[i];
}
void Subtract(float* dst, const float* src, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = dst[i] - src[i];
}
// The lower bound is applied first and the upper bound last, so high wins if the bounds cross. A
// NaN element fails the comparison in Max and becomes low before Min sees it.
void Limit(float* x, int32 n, float low, float high) {
    for (int32 i = 0; i < n; ++i) x[i] = Min(Max(x[i], low), high);
}
void MultiplySrc(float* x, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) x[i] *= v;
}
void MultiplySrcDst(float* dst, const float* src, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) dst[i] = src[i] * v;
}
// The product is taken once, before either store, so src may be the same array as dst1 or dst2.
void MultiplySrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) {
        const float y = src[i] * v;
        dst1[i] = y;
        dst2[i] = y;
    }
}
void MultiplyAddSrcDst(float* dst, const float* src, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) dst[i] = dst[i] + src[i] * v;
}
void MultiplyAddSrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) {
        const float y = src[i] * v;
        dst1[i] = dst1[i] + y;
        dst2[i] = dst2[i] + y;
    }
}
void MultiplyArraysSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = a[i] * b[i];
}
// The grouping (a * b) * v is part of the result, since float multiplication rounds after each
// step; the vector form groups the same way.
void MultiplyArraysSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) dst[i] = (a[i] * b[i]) * v;
}
void MultiplyArraysSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                 float v) {
    for (int32 i = 0; i < n; ++i) {
        const float y = (a[i] * b[i]) * v;
        dst1[i] = y;
        dst2[i] = y;
    }
}
void MultiplyAndAddArrays(float* dst, const float* a, float va, const float* b, float vb, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = a[i] * va + b[i] * vb;
}
void MultiplyArraysAddSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = dst[i] + a[i] * b[i];
}
void MultiplyArraysAddSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v) {
    for (int32 i = 0; i < n; ++i) dst[i] = dst[i] + (a[i] * b[i]) * v;
}
void MultiplyArraysAddSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                    float v) {
    for (int32 i = 0; i < n; ++i) {
        const float y = (a[i] * b[i]) * v;
        dst1[i] = dst1[i] + y;
        dst2[i] = dst2[i] + y;
    }
}
// n counts complex numbers, stored as real and imaginary neighbours, so each array holds 2 * n
// floats. For example (1 + 2i) * (3 + 4i) stores 3 - 8 = -5 and 4 + 6 = 10.
void MultiplyArraysComplexSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    for (int32 k = 0; k < n; ++k) {
        // All four parts are copied before the first store, which lets dst be the same array as a
        // or b.
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        dst[2 * k] = ar * br - ai * bi;
        dst[2 * k + 1] = ar * bi + ai * br;
    }
}
void MultiplyArraysComplexAddSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    for (int32 k = 0; k < n; ++k) {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        dst[2 * k] = dst[2 * k] + (ar * br - ai * bi);
        dst[2 * k + 1] = dst[2 * k + 1] + (ar * bi + ai * br);
    }
}

void ConvertInt16toFloat(float* dst, const int16* src, int32 n, float scale) {
    for (int32 i = 0; i < n; ++i) dst[i] = float(src[i]) * scale;
}
void ConvertInt32toFloat(float* dst, const int32* src, int32 n, float scale) {
    for (int32 i = 0; i < n; ++i) dst[i] = float(src[i]) * scale;
}
// Scales, truncates toward zero and keeps the low 16 bits without saturating: 2.7 gives 2, and
// 40000 wraps to -25536. A product outside the int32 range becomes 0x80000000, whose low half is
// 0.
void ConvertFloattoInt16(int16* dst, const float* src, int32 n, float scale) {
    for (int32 i = 0; i < n; ++i) dst[i] = int16(uint16(uint32(Trunc(src[i] * scale))));
}
void ConvertFloattoInt32(int32* dst, const float* src, int32 n, float scale) {
    for (int32 i = 0; i < n; ++i) dst[i] = Trunc(src[i] * scale);
}
// The bounds apply to the source value before scaling, so they are in source units: with limits -1
// and 1 and scale 32767, an input of 1.5 becomes 32767. NaN is turned into low by the same
// comparison order as in Limit.
void ConvertFloattoInt16Limit(int16* dst, const float* src, int32 n, float scale, float low, float high) {
    for (int32 i = 0; i < n; ++i) dst[i] = int16(uint16(uint32(Trunc(Min(Max(src[i], low), high) * scale))));
}
void ConvertFloattoInt32Limit(int32* dst, const float* src, int32 n, float scale, float low, float high) {
    for (int32 i = 0; i < n; ++i) dst[i] = Trunc(Min(Max(src[i], low), high) * scale);
}
// Decays the stored value and lets a larger new one replace it: dst 0.8 with mul 0.5 and add 0
// falls to 0.4, and a src of 0.6 then wins.
void MultiplyAndMaximize(float* dst, const float* src, int32 n, float mul, float add) {
    for (int32 i = 0; i < n; ++i) dst[i] = Max(dst[i] * mul + add, src[i]);
}
void ComputeMagnitudes(float* dst, const float* src, int32 n) {
    // Only complete groups of four are computed, as in the vector form. With n = 10 the first 8
    // magnitudes are written and dst[8] and dst[9] keep their old contents.
    const int32 whole = n > 0 ? n & ~3 : 0;
    for (int32 k = 0; k < whole; ++k) {
        const float re = src[2 * k], im = src[2 * k + 1];
        dst[k] = std::sqrt(re * re + im * im);
    }
}

void AudioInterpolate(const double* position, const double* step, int32 n, const float* src, float* dst,
                      int32 lastIndex) {
    double p = *position;
    for (int32 k = 0; k < n; ++k, p += *step) {
        const int32 i = ReadIndex(p, lastIndex);
        // The fraction is measured from the limited index and is not limited itself. Position 10.5
        // with lastIndex 8 evaluates the cubic at 2.5, continuing the last segment's polynomial.
        dst[k] = float(Cubic(src[i - 1], src[i], src[i + 1], src[i + 2], p - double(i)));
    }
}
void AudioInterpolate16(const double* position, const double* step, int32 n, const int16* src,
                        float* dst, int32 lastIndex) {
    double p = *position;
    for (int32 k = 0; k < n; ++k, p += *step) {
        const int32 i = ReadIndex(p, lastIndex);
        // Dividing by 32768 maps the int16 range to -1 up to just below 1; 16384 becomes 0.5.
        dst[k] = float(Cubic(src[i - 1], src[i], src[i + 1], src[i + 2], p - double(i)) * (1.0 / 32768.0));
    }
}
// Blends only src[i] and src[i + 1], so unlike the cubic reads it needs no element before the
// start and just one after lastIndex.
void AudioInterpolate16Linear(const double* position, const double* step, int32 n, const int16* src,
                              float* dst, int32 lastIndex) {
    double p = *position;
    for (int32 k = 0; k < n; ++k, p += *step) {
        const int32 i = ReadIndex(p, lastIndex);
        const double t = p - double(i);
        dst[k] = float(((1.0 - t) * src[i] + t * src[i + 1]) * (1.0 / 32768.0));
    }
}

void TransferBufferPan(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n, float LL,
                       float LR, float RL, float RR) {
    for (int32 i = 0; i < n; ++i) {
        // Both channels are copied before either output is written, so the transfer can run in
        // place; otherwise dstR would be mixed from an already changed left sample.
        const float l = srcL[i], r = srcR[i];
        dstL[i] = LL * l + LR * r;
        dstR[i] = RL * l + RR * r;
    }
}
void TransferBufferPanEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                               const float* env, int32 n, float LL, float LR, float RL, float RR) {
    for (int32 i = 0; i < n; ++i) {
        // One envelope value scales both channels of a frame before the gains, so the stereo
        // balance stays the same while the level moves.
        const float l = srcL[i] * env[i], r = srcR[i] * env[i];
        dstL[i] = LL * l + LR * r;
        dstR[i] = RL * l + RR * r;
    }
}
void TransferBufferPanAdd(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                          float LL, float LR, float RL, float RR) {
    for (int32 i = 0; i < n; ++i) {
        const float l = srcL[i], r = srcR[i];
        dstL[i] = dstL[i] + (LL * l + LR * r);
        dstR[i] = dstR[i] + (RL * l + RR * r);
    }
}
void TransferBufferPanAddEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                  const float* env, int32 n, float LL, float LR, float RL, float RR) {
    for (int32 i = 0; i < n; ++i) {
        const float l = srcL[i] * env[i], r = srcR[i] * env[i];
        dstL[i] = dstL[i] + (LL * l + LR * r);
        dstR[i] = dstR[i] + (RL * l + RR * r);
    }
}

// Each output feeds the next one through state, so samples must go in order, and the same state
// array must be passed for the following block to continue without a break. src may equal dst
// because a sample is read before its slot is written.
void AudioFilterProcessSamples(const float* coefficients, float* state, const float* src, float* dst,
                               int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = BiquadStep(coefficients, state, src[i]);
}
// The history stays in double and only the stored output is rounded to float, so rounding does not
// feed back into the filter.
void AudioFilterProcessSamplesDouble(const double* coefficients, double* state, const float* src,
                                     float* dst, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = float(BiquadStep(coefficients, state, double(src[i])));
}
void AudioFilterProcessSamplesDoubleDoubleData(const double* coefficients, double* state,
                                               const double* src, double* dst, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = BiquadStep(coefficients, state, src[i]);
}

// Adds dx to x for each point instead of computing x0 + k * dx, because the vector form steps the
// same way and must land on identical x values. The formula runs in double, and T rounds only the
// finished value.
template <typename T, typename F>
static void Curve(T* dst, const double* x0, const double* dx, int32 n, F f) {
    double x = *x0;
    for (int32 k = 0; k < n; ++k, x += *dx) dst[k] = T(f(x));
}

// Coefficients run from the highest power down: c[0] belongs to x cubed and c[3] is the constant.
// With c = {1, 0, 2, 5}, x = 2 gives 8 + 4 + 5 = 17.
void InterpolationCubic(const double* c, double* dst, const double* x0, const double* dx, int32 n) {
    Curve(dst, x0, dx, n, [c](double x) { return CurveCubic(c, x); });
}
void InterpolationCubicFloat(const double* c, float* dst, const double* x0, const double* dx, int32 n) {
    Curve(dst, x0, dx, n, [c](double x) { return CurveCubic(c, x); });
}
void InterpolationQuadratic(const double* c, double* dst, const double* x0, const double* dx, int32 n) {
    Curve(dst, x0, dx, n, [c](double x) { return CurveQuadratic(c, x); });
}
void InterpolationQuadraticFloat(const double* c, float* dst, const double* x0, const double* dx,
                                 int32 n) {
    Curve(dst, x0, dx, n, [c](double x) { return CurveQuadratic(c, x); });
}
// First solves x for the curve parameter through a square root using p, then evaluates the
// quadratic c there. With p = {0, 0, 1, 1} and c = {1, 2, 3}, x = 4 gives the parameter 2 and the
// value 4 + 4 + 3 = 11.
void InterpolationBezierQuadratic(const double* c, const double* p, double* dst, const double* x0,
                                  const double* dx, int32 n) {
    Curve(dst, x0, dx, n, [c, p](double x) { return CurveBezier(c, p, x); });
}
void InterpolationBezierQuadraticFloat(const double* c, const double* p, float* dst, const double* x0,
                                       const double* dx, int32 n) {
    Curve(dst, x0, dx, n, [c, p](double x) { return CurveBezier(c, p, x); });
}
void InterpolationFourthOrder(const double* c, double* dst, const double* x0, const double* dx, int32 n) {
    Curve(dst, x0, dx, n, [c](double x) { return CurveFourth(c, x); });
}
void InterpolationFourthOrderFloat(const double* c, float* dst, const double* x0, const double* dx,
                                   int32 n) {
    Curve(dst, x0, dx, n, [c](double x) { return CurveFourth(c, x); });
}

}  // namespace YVectorPlain

namespace {

// A 2 by 2 matrix: the first letter names the output channel, the second the source channel it
// takes from.
struct PanGains {
    float LL, LR, RL, RR;
};

// Panning folds the weakened channel into the other side instead of discarding it. Volume 1 and
// pan -0.25 give LL 1, LR 0.25, RL 0 and RR 0.75, so a quarter of the right source moves left. Pan
// 0 passes both channels straight through at volume. The pan is not limited here; outside -1..1 a
// gain changes sign.
PanGains GainsOf(float v, float p) {
    if (p < 0.0f) return {v, -p * v, 0.0f, (1.0f + p) * v};
    return {(1.0f - p) * v, 0.0f, p * v, v};
}

}  // namespace

// Overwrites the destination; the Add entry points below mix into what it already holds. Both
// branches receive the same gains, so the choice of processor path does not alter the panning law.
void YTransferBufferPan(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                        float volume, float pan) {
    const PanGains g = GainsOf(volume, pan);
    if (YCpuHasSSE)
        asm_TransferBufferPan(dstL, dstR, srcL, srcR, n, g.LL, g.LR, g.RL, g.RR);
    else
        YVectorPlain::TransferBufferPan(dstL, dstR, srcL, srcR, n, g.LL, g.LR, g.RL, g.RR);
}
void YTransferBufferPanEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                const float* env, int32 n, float volume, float pan) {
    const PanGains g = GainsOf(volume, pan);
    if (YCpuHasSSE)
        asm_TransferBufferPanEnvelope(dstL, dstR, srcL, srcR, env, n, g.LL, g.LR, g.RL, g.RR);
    else
        YVectorPlain::TransferBufferPanEnvelope(dstL, dstR, srcL, srcR, env, n, g.LL, g.LR, g.RL, g.RR);
}
void YTransferBufferPanAdd(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                           float volume, float pan) {
    const PanGains g = GainsOf(volume, pan);
    if (YCpuHasSSE)
        asm_TransferBufferPanAdd(dstL, dstR, srcL, srcR, n, g.LL, g.LR, g.RL, g.RR);
    else
        YVectorPlain::TransferBufferPanAdd(dstL, dstR, srcL, srcR, n, g.LL, g.LR, g.RL, g.RR);
}
void YTransferBufferPanAddEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                   const float* env, int32 n, float volume, float pan) {
    const PanGains g = GainsOf(volume, pan);
    if (YCpuHasSSE)
        asm_TransferBufferPanAddEnvelope(dstL, dstR, srcL, srcR, env, n, g.LL, g.LR, g.RL, g.RR);
    else
        YVectorPlain::TransferBufferPanAddEnvelope(dstL, dstR, srcL, srcR, env, n, g.LL, g.LR, g.RL, g.RR);
}
