// The SSE2 build's IIR kernels for complex data with complex double taps:
// one-sample routines for biquad cascades and order-N filters, and the
// feed-forward (x) and recursive (y) passes of the block path, for complex
// double, float, 16-bit and 32-bit samples. Every complex product is one
// two-lane double operation pair: z.re * (c.re, c.im) + z.im * (-c.im, c.re).
//
// Fields of the state that these read:
//   taps         normalised B0..BN, A1..AN (complex doubles); biquads: B0 B1 B2 A1 A2 per section
//   delay        d0..d(N-1) and a zero d(N); biquads: d0 d1 per section
//   delayLength  the order N; sections the number of biquads
// The block passes take their tables as arguments: the x table is B0..BN and
// the y table P1..PN = -A1..-AN, complex doubles, 16-byte aligned.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/simd/iir/YSimdIir.h"

namespace {

using C64 = YVecComplex64f;

inline __m128d Load(const C64& c) { return _mm_loadu_pd(&c.re); }
inline C64 Store(__m128d v) {
  C64 c;
  _mm_storeu_pd(&c.re, v);
  return c;
}
// c z as two-lane products of z's broadcast parts with c's rows.
inline __m128d Product(const C64& c, __m128d z) {
  const __m128d re = _mm_unpacklo_pd(z, z), im = _mm_unpackhi_pd(z, z);
  const __m128d row = Load(c), swapped = _mm_shuffle_pd(row, row, 1);  // (c.im, c.re)
  const __m128d rotated = _mm_xor_pd(swapped, _mm_set_pd(0.0, -0.0));   // (-c.im, c.re)
  return _mm_add_pd(_mm_mul_pd(re, row), _mm_mul_pd(im, rotated));
}

// Sample conversions in, and the scaled, saturated integer outputs.
inline __m128d In(const C64& x) { return Load(x); }
inline __m128d In(const YVecComplex32f& x) { return _mm_cvtps_pd(_mm_setr_ps(x.re, x.im, 0.0f, 0.0f)); }
inline __m128d In(const YVecComplex16s& x) { return _mm_setr_pd(x.re, x.im); }
inline __m128d In(const YVecComplex32s& x) { return _mm_setr_pd(x.re, x.im); }

// 2^-sf built in the exponent field (1023 - sf).
inline double Scale(int32_t sf) {
  const uint64_t bits = static_cast<uint64_t>(1023 - sf) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
// Clamped to [lo, hi], then rounded in the current mode; NaN gives the minimum.
inline int32_t Clamped(double v, double lo, double hi) {
  const double c = _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(v), _mm_set_sd(lo)), _mm_set_sd(hi)));
  return v != v ? static_cast<int32_t>(lo) : _mm_cvtsd_si32(_mm_set_sd(c));
}
struct To64 {
  void operator()(const C64& y, C64* out) const { *out = y; }
};
struct To32f {
  void operator()(const C64& y, YVecComplex32f* out) const {
    *out = {static_cast<float>(y.re), static_cast<float>(y.im)};
  }
};
struct To16 {
  double scale;
  void operator()(const C64& y, YVecComplex16s* out) const {
    *out = {static_cast<int16_t>(Clamped(y.re * scale, -32768.0, 32767.0)),
            static_cast<int16_t>(Clamped(y.im * scale, -32768.0, 32767.0))};
  }
};
struct To32s {
  double scale;
  void operator()(const C64& y, YVecComplex32s* out) const {
    *out = {Clamped(y.re * scale, -2147483648.0, 2147483647.0), Clamped(y.im * scale, -2147483648.0, 2147483647.0)};
  }
};

// One sample through every section: y = B0 x + d0, d0 = B1 x + (P1 y + d1),
// d1 = B2 x + P2 y, with P = -A.
C64 BiquadOne(__m128d x, YVecSimdIirState* s) {
  const C64* t = static_cast<const C64*>(s->taps);
  C64* d = static_cast<C64*>(s->delay);
  for (int32_t k = 0; k < s->sections; ++k, t += 5, d += 2) {
    const __m128d y = _mm_add_pd(Product(t[0], x), Load(d[0]));
    const __m128d py1 = _mm_sub_pd(_mm_setzero_pd(), Product(t[3], y));
    const __m128d py2 = _mm_sub_pd(_mm_setzero_pd(), Product(t[4], y));
    d[0] = Store(_mm_add_pd(Product(t[1], x), _mm_add_pd(py1, Load(d[1]))));
    d[1] = Store(_mm_add_pd(Product(t[2], x), py2));
    x = y;
  }
  return Store(x);
}

// One sample through the order-N filter: y = B0 x + d0, then
// d(i) = (B(i+1) x - A(i+1) y) + d(i+1) for i = 0..N-1, d(N) being zero.
C64 OrderOne(__m128d x, YVecSimdIirState* s) {
  const C64* t = static_cast<const C64*>(s->taps);
  const int32_t n = s->delayLength;
  if (n == 0) return Store(Product(t[0], x));
  C64* d = static_cast<C64*>(s->delay);
  const __m128d y = _mm_add_pd(Product(t[0], x), Load(d[0]));
  for (int32_t i = 0; i < n; ++i) {
    d[i] = Store(_mm_add_pd(_mm_sub_pd(Product(t[i + 1], x), Product(t[n + i + 1], y)), Load(d[i + 1])));
  }
  return Store(y);
}

// work[i] = sum of Bj src[i + N - j] over j, BN first.
template <typename T>
void XPass(const T* src, C64* work, int32_t len, const double* xTaps, int32_t n) {
  const C64* b = reinterpret_cast<const C64*>(xTaps);
  for (int32_t i = 0; i < len; ++i) {
    __m128d acc = Product(b[n], In(src[i]));
    for (int32_t j = n - 1; j >= 0; --j) acc = _mm_add_pd(acc, Product(b[j], In(src[i + n - j])));
    work[i] = Store(acc);
  }
}

// With y[0..N-1] the previous outputs: y[N + i] = sum of P(N - j) y[i + j],
// oldest first, plus w[i]; each output also goes through `put` to dst[N + i].
template <typename Out, typename Put>
void YPass(const C64* w, C64* y, int32_t len, const double* yTaps, int32_t n, Out* dst, Put put) {
  const C64* p = reinterpret_cast<const C64*>(yTaps);
  for (int32_t i = 0; i < len; ++i) {
    __m128d acc = _mm_setzero_pd();
    for (int32_t j = 0; j < n; ++j) acc = _mm_add_pd(acc, Product(p[n - j - 1], Load(y[i + j])));
    y[n + i] = Store(_mm_add_pd(acc, Load(w[i])));
    if (dst) put(y[n + i], dst + n + i);
  }
}

}  // namespace

extern "C" {

void w7_ownsIIRBQOne_64fc(YVecComplex64f x, YVecComplex64f* y, YVecSimdIirState* state) {
  To64()(BiquadOne(In(x), state), y);
}
void w7_ownsIIRBQOne64fc_32fc(YVecComplex32f x, YVecComplex32f* y, YVecSimdIirState* state) {
  To32f()(BiquadOne(In(x), state), y);
}
void w7_ownsIIRBQOne64fc_16sc(YVecComplex16s x, YVecComplex16s* y, YVecSimdIirState* state, int32_t sf) {
  To16{Scale(sf)}(BiquadOne(In(x), state), y);
}
void w7_ownsIIRBQOne64fc_32sc(YVecComplex32s x, YVecComplex32s* y, YVecSimdIirState* state, int32_t sf) {
  To32s{Scale(sf)}(BiquadOne(In(x), state), y);
}

void w7_ownsIIRAROne_64fc(YVecComplex64f x, YVecComplex64f* y, YVecSimdIirState* state) {
  To64()(OrderOne(In(x), state), y);
}
void w7_ownsIIRAROne64fc_32fc(YVecComplex32f x, YVecComplex32f* y, YVecSimdIirState* state) {
  To32f()(OrderOne(In(x), state), y);
}
void w7_ownsIIRAROne64fc_32fc_64fc(YVecComplex32f x, YVecComplex32f* y, YVecSimdIirState* state,
                                   YVecComplex64f* yWide) {
  *yWide = OrderOne(In(x), state);
  To32f()(*yWide, y);
}
void w7_ownsIIRAROne64fc_16sc(YVecComplex16s x, YVecComplex16s* y, YVecSimdIirState* state, int32_t sf) {
  To16{Scale(sf)}(OrderOne(In(x), state), y);
}
void w7_ownsIIRAROne64fc_16sc_64fc(YVecComplex16s x, YVecComplex16s* y, YVecSimdIirState* state, int32_t sf,
                                   YVecComplex64f* yWide) {
  *yWide = OrderOne(In(x), state);
  To16{Scale(sf)}(*yWide, y);
}
void w7_ownsIIRAROne64fc_32sc(YVecComplex32s x, YVecComplex32s* y, YVecSimdIirState* state, int32_t sf) {
  To32s{Scale(sf)}(OrderOne(In(x), state), y);
}
void w7_ownsIIRAROne64fc_32sc_64fc(YVecComplex32s x, YVecComplex32s* y, YVecSimdIirState* state, int32_t sf,
                                   YVecComplex64f* yWide) {
  *yWide = OrderOne(In(x), state);
  To32s{Scale(sf)}(*yWide, y);
}

void w7_ownsIIRxAR_64fc(const YVecComplex64f* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                        int32_t order) {
  XPass(src, work, len, xTaps, order);
}
void w7_ownsIIRxAR64fc_32fc(const YVecComplex32f* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                            int32_t order) {
  XPass(src, work, len, xTaps, order);
}
void w7_ownsIIRxAR64fc_16sc(const YVecComplex16s* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                            int32_t order) {
  XPass(src, work, len, xTaps, order);
}
void w7_ownsIIRxAR64fc_32sc(const YVecComplex32s* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                            int32_t order) {
  XPass(src, work, len, xTaps, order);
}

void w7_ownsIIRyAR_64fc(const YVecComplex64f* work, YVecComplex64f* y, int32_t len, const double* yTaps,
                        int32_t order) {
  YPass(work, y, len, yTaps, order, static_cast<C64*>(nullptr), To64());
}
void w7_ownsIIRyAR64fc_32fc(const YVecComplex64f* work, YVecComplex64f* ybuf, int32_t len, const double* yTaps,
                            int32_t order, YVecComplex32f* dst) {
  YPass(work, ybuf, len, yTaps, order, dst, To32f());
}
void w7_ownsIIRyAR64fc_16sc(const YVecComplex64f* work, YVecComplex64f* ybuf, int32_t len, const double* yTaps,
                            int32_t order, YVecComplex16s* dst, int32_t sf) {
  YPass(work, ybuf, len, yTaps, order, dst, To16{Scale(sf)});
}
void w7_ownsIIRyAR64fc_32sc(const YVecComplex64f* work, YVecComplex64f* ybuf, int32_t len, const double* yTaps,
                            int32_t order, YVecComplex32s* dst, int32_t sf) {
  YPass(work, ybuf, len, yTaps, order, dst, To32s{Scale(sf)});
}

}  // extern "C"
