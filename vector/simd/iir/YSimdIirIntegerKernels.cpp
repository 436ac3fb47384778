#include <emmintrin.h>

#include <cstring>

#include "vector/simd/iir/YSimdIirSteps.h"

// Members of the biquad and arbitrary-order kernel families for double data
// and for integer samples. The filter runs on the unscaled input; outputs are
// scaled by 2^-sf, rounded in the current rounding mode and saturated, and
// the recursion always goes on from the unconverted values.

namespace {

float ScaleF(int32_t sf) {
  const uint32_t bits = static_cast<uint32_t>(127 - sf) << 23;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

double ScaleD(int32_t sf) {
  const uint64_t bits = static_cast<uint64_t>(1023 - sf) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// A NaN output. The SSSE3 build (and its SSE4.1 twin) gives in 16 bits the
// conversion's indefinite value, -32768, except in the 16-bit y-part with
// double taps, which limits from above first and takes the limit when the
// comparison fails, 32767; a 32-bit output is limited from above first
// likewise, 2147483647. The SSE2 and SSE3 builds keep in 16 bits the low 16
// bits of the indefinite value, 0, and give it whole in 32 bits.
constexpr bool kNanHasFixedValues = YSIMD_IIR_FIXED_NAN_OUTPUTS;

// Clamped before rounding, so a product of any magnitude saturates to the
// nearer end (the conversion alone would turn an overflow into the minimum).
int16_t To16(float v) {
  if (kNanHasFixedValues && v != v) return -32768;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(v)));
}
int16_t To16(double v) {
  if (kNanHasFixedValues && v != v) return -32768;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(_mm_cvtsd_si32(_mm_set_sd(v)));
}
int16_t To16Limited(double v) { return kNanHasFixedValues && v != v ? int16_t{32767} : To16(v); }
int32_t To32(double v) {
  if (v >= 2147483647.0 || (kNanHasFixedValues && v != v)) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return _mm_cvtsd_si32(_mm_set_sd(v));
}

// Feed-forward sums of a section: (B2 x[i] + B1 x[i+1]) + B0 x[i+2]; the
// copies of tap j sit at ff[rep * j].
template <typename T, typename In>
void XBQ(const In* src, T* work, int32_t len, const T* ff, int32_t rep) {
  const T b0 = ff[0], b1 = ff[rep], b2 = ff[2 * rep];
  for (int32_t i = 0; i < len; ++i)
    work[i] = (b2 * static_cast<T>(YVecBits::Load(src + i)) + b1 * static_cast<T>(YVecBits::Load(src + i + 1))) +
              b0 * static_cast<T>(YVecBits::Load(src + i + 2));
}

// Recursive pass of a section: y[0], y[1] are present, y[2 .. len+1] formed.
template <typename T, typename Store>
void YBQ(const T* u, T* y, int32_t len, const T* g, Store store) {
  int32_t k = 0;
  for (; k + 4 <= len; k += 4) {
    const T ym2 = y[k], ym1 = y[k + 1];
    T out[4];
    for (int32_t l = 0; l < 4; ++l) {
      const T last = l == 3 ? u[k + 3] : T(0);
      out[l] = (g[4 + l] * ym2 + g[l] * ym1) + ((u[k] * g[8 + l] + u[k + 1] * g[12 + l]) + (u[k + 2] * g[16 + l] + last));
    }
    for (int32_t l = 0; l < 4; ++l) y[k + 2 + l] = out[l], store(k + 2 + l, out[l]);
  }
  for (; k < len; ++k) {
    const T v = (u[k] + g[4] * y[k]) + g[0] * y[k + 1];
    y[k + 2] = v;
    store(k + 2, v);
  }
}

float OneFloat(float x, YVecSimdIirState* s) {
  const float* one = static_cast<const float*>(s->oneSample);
  float* d = static_cast<float*>(s->delay);
  for (int32_t j = 0; j < s->sections; ++j) SectionOne32f(one + 8 * j, d + 2 * j, x);
  return x;
}

// Arbitrary order n: sums walk the taps from BN down to B0.
template <typename T, typename In>
void XAR(const In* src, T* work, int32_t len, const T* ff, int32_t n, int32_t rep) {
  for (int32_t i = 0; i < len; ++i) {
    T acc = ff[rep * n] * static_cast<T>(YVecBits::Load(src + i));
    for (int32_t j = n - 1; j >= 0; --j) acc = acc + ff[rep * j] * static_cast<T>(YVecBits::Load(src + i + n - j));
    work[i] = acc;
  }
}

}  // namespace

extern "C" {

// ---- biquad family ----

void YSIMD(ownsIIRxBQ_32f_16s)(const int16_t* src, float* work, int32_t len, const float* ff) {
  XBQ<float>(src, work, len, ff, 4);
}
void YSIMD(ownsIIRyBQ_32f_16s)(const float* work, float* yf, int32_t len, const float* table, int16_t* dst,
                               int32_t sf) {
  const float scale = ScaleF(sf);
  YBQ<float>(work, yf, len, table, [=](int32_t i, float v) { dst[i] = To16(v * scale); });
}
void YSIMD(ownsIIRBQOne32f_16s)(int16_t x, int16_t* pY, YVecSimdIirState* s, int32_t sf) {
  *pY = To16(OneFloat(static_cast<float>(x), s) * ScaleF(sf));
}

void YSIMD(ownsIIRxBQ_64f)(const double* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YSIMD(ownsIIRyBQ_64f)(const double* work, double* dst, int32_t len, const double* table) {
  YBQ<double>(work, dst, len, table, [](int32_t, double) {});
}
void YSIMD(ownsIIRBQOne_64f)(double x, double* pY, YVecSimdIirState* s) { *pY = CascadeOne64f(x, s); }

void YSIMD(ownsIIRxBQ64f_32f)(const float* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YSIMD(ownsIIRyBQ64f_32f)(const double* work, double* ybuf, int32_t len, const double* table, float* dst) {
  YBQ<double>(work, ybuf, len, table, [=](int32_t i, double v) { dst[i] = static_cast<float>(v); });
}

void YSIMD(ownsIIRxBQ64f_16s)(const int16_t* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YSIMD(ownsIIRyBQ64f_16s)(const double* work, double* ybuf, int32_t len, const double* table, int16_t* dst,
                              int32_t sf) {
  const double scale = ScaleD(sf);
  YBQ<double>(work, ybuf, len, table, [=](int32_t i, double v) { dst[i] = To16(v * scale); });
}
void YSIMD(ownsIIRBQOne64f_16s)(int16_t x, int16_t* pY, YVecSimdIirState* s, int32_t sf) {
  *pY = To16(CascadeOne64f(x, s) * ScaleD(sf));
}

void YSIMD(ownsIIRxBQ64f_32s)(const int32_t* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YSIMD(ownsIIRyBQ64f_32s)(const double* work, double* ybuf, int32_t len, const double* table, int32_t* dst,
                              int32_t sf) {
  const double scale = ScaleD(sf);
  YBQ<double>(work, ybuf, len, table, [=](int32_t i, double v) { dst[i] = To32(v * scale); });
}
void YSIMD(ownsIIRBQOne64f_32s)(int32_t x, int32_t* pY, YVecSimdIirState* s, int32_t sf) {
  *pY = To32(CascadeOne64f(x, s) * ScaleD(sf));
}

// ---- arbitrary-order family ----

void YSIMD(ownsIIRxAR32f_16s)(const int16_t* src, float* work, int32_t len, const float* ff, int32_t order) {
  XAR<float>(src, work, len, ff, order, 4);
}
void YSIMD(ownsIIRyAR32f_16s)(const float* work, float* ybuf, int32_t len, const float* table, int32_t order,
                              int16_t* dst, int32_t sf) {
  const float scale = ScaleF(sf);
  RecursiveAR<float>(work, ybuf, len, table, order, [=](int32_t i, float v) { dst[i] = To16(v * scale); });
}
void YSIMD(ownsIIRxAR64f_16s)(const int16_t* src, double* work, int32_t len, const double* ff, int32_t order) {
  XAR<double>(src, work, len, ff, order, 2);
}
void YSIMD(ownsIIRxAR64f_32s)(const int32_t* src, double* work, int32_t len, const double* ff, int32_t order) {
  XAR<double>(src, work, len, ff, order, 2);
}
void YSIMD(ownsIIRyAR64f_16s)(const double* work, double* ybuf, int32_t len, const double* table, int32_t order,
                              int16_t* dst, int32_t sf) {
  const double scale = ScaleD(sf);
  RecursiveAR<double>(work, ybuf, len, table, order, [=](int32_t i, double v) { dst[i] = To16Limited(v * scale); });
}
void YSIMD(ownsIIRyAR64f_32s)(const double* work, double* ybuf, int32_t len, const double* table, int32_t order,
                              int32_t* dst, int32_t sf) {
  const double scale = ScaleD(sf);
  RecursiveAR<double>(work, ybuf, len, table, order, [=](int32_t i, double v) { dst[i] = To32(v * scale); });
}

void YSIMD(ownsIIRAROne32f_16s)(int16_t x, int16_t* pY, YVecSimdIirState* s, int32_t sf) {
  *pY = To16(StepAR<float>(x, s) * ScaleF(sf));
}
void YSIMD(ownsIIRAROne32f_16s_32f)(int16_t x, int16_t* pY, YVecSimdIirState* s, int32_t sf, float* yWide) {
  const float y = StepAR<float>(x, s);
  *yWide = y;
  *pY = To16(y * ScaleF(sf));
}
void YSIMD(ownsIIRAROne_64f)(double x, double* pY, YVecSimdIirState* s) { *pY = StepAR<double>(x, s); }
void YSIMD(ownsIIRAROne64f_16s)(int16_t x, int16_t* pY, YVecSimdIirState* s, int32_t sf) {
  *pY = To16(StepAR<double>(x, s) * ScaleD(sf));
}
void YSIMD(ownsIIRAROne64f_16s_64f)(int16_t x, int16_t* pY, YVecSimdIirState* s, int32_t sf, double* yWide) {
  const double y = StepAR<double>(x, s);
  *yWide = y;
  *pY = To16(y * ScaleD(sf));
}
void YSIMD(ownsIIRAROne64f_32s)(int32_t x, int32_t* pY, YVecSimdIirState* s, int32_t sf) {
  *pY = To32(StepAR<double>(x, s) * ScaleD(sf));
}
void YSIMD(ownsIIRAROne64f_32s_64f)(int32_t x, int32_t* pY, YVecSimdIirState* s, int32_t sf, double* yWide) {
  const double y = StepAR<double>(x, s);
  *yWide = y;
  *pY = To32(y * ScaleD(sf));
}

}  // extern "C"
