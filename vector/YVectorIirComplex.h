#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "vector/YVectorIirComplexMembers.h"
#include "vector/YVectorTypes.h"

// IIR filters with complex single-precision taps over complex data (complex
// floats, or complex 16-bit integers with a scale factor): the tap setting,
// the one-sample kernels, and the x part (feed-forward sums of a block) and
// y part (the recursion, four outputs per step) of the block path. The SSE3
// and SSSE3 builds include this into their own kernels, each compiled with
// its own instruction set; everything here has internal linkage, so no build
// ever runs another build's copy. SSE2 instructions only.
//
// A state is the build's IIR record; the fields used here:
//   taps         normalised complex taps: B0..BN, A1..AN (order N); biquads: b0 b1 b2 a1 a2 per section
//   delay        complex delay line: D0..D(N-1) and a zero DN, 16-byte aligned; biquads: d0 d1 per section
//   delayLength  the order N
//   feedForward  x-part table: per tap Bk two rows of 4 floats (Bk.re x4) and (-Bk.im, Bk.im, -Bk.im, Bk.im)
//   blockTable   y-part table: per k = 1..N four rows holding Rk[0..3], then four tail rows for (1, h1, h2, h3)
//   oneSample    order >= 4: (B0.re, B0.re, -B0.im, B0.im) and four rows per pair of delay values;
//                biquads: 20 floats per section
//   sections     biquad sections
// A complex coefficient c acts on a broadcast value z as z.re * (c.re, c.im) + z.im * (-c.im, c.re):
// those two pairs are its "re row" and "im row".
namespace YVecIirComplex {
namespace {

using Complex = YVecComplex32f;

// Table sizes in floats for order n.
inline int32_t XTableFloats(int32_t n) { return 8 * (n + 1); }
inline int32_t YTableFloats(int32_t n) { return 16 * n + 16; }
inline int32_t OneSampleFloats(int32_t n) { return 4 + 16 * ((n + 1) / 2); }
constexpr int32_t kBiquadRecordFloats = 20;

inline Complex Add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex Sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
// c z with the imaginary part of z negated by a subtraction from 0.
inline Complex Mul(Complex c, Complex z) { return {c.re * z.re + c.im * (0.0f - z.im), c.re * z.im + c.im * z.re}; }
inline bool IsZero(Complex c) { return c.re == 0.0f && c.im == 0.0f; }
// 1 / a, formed in double so that |a|^2 neither overflows nor underflows for
// any float a (in float a leading tap beyond about 1e19 would give 0).
inline Complex Reciprocal(Complex a) {
  const double re = a.re, im = a.im;
  const double d = re * re + im * im;
  return {static_cast<float>(re / d), static_cast<float>(-im / d)};
}

// The re row then the im row of two coefficients, lanes (c0, c1).
inline void Rows(float* out, Complex c0, Complex c1) {
  const float rows[8] = {c0.re, c0.im, c1.re, c1.im, -c0.im, c0.re, -c1.im, c1.re};
  std::memcpy(out, rows, sizeof rows);
}

inline __m128 Load(const float* p) { return _mm_load_ps(p); }
// z times the coefficients whose re row is at rows and im row at rows + 4.
inline __m128 Term(Complex z, const float* rows) {
  return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(z.re), Load(rows)), _mm_mul_ps(_mm_set1_ps(z.im), Load(rows + 4)));
}
// The same for lanes 0 and 1 in scalar arithmetic (rows need no alignment).
inline Complex TermOne(Complex z, const float* rows) {
  return {z.re * rows[0] + z.im * rows[4], z.re * rows[1] + z.im * rows[5]};
}

// 2^-sf as a float, built in the exponent of 1.0 (sf from -127 to 126).
inline float Scale(int32_t sf) {
  const uint32_t bits = 0x3F800000u - static_cast<uint32_t>(sf) * 0x800000u;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
// Rounded in the current mode and saturated; values beyond the range go to
// the nearer end (the bare conversion would turn them into the minimum), NaN
// to the minimum.
inline int16_t To16(float v) {
  if (v != v) return -32768;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(v)));
}
inline YVecComplex16s To16(Complex y, float scale) { return {To16(y.re * scale), To16(y.im * scale)}; }
inline Complex ToFloat(YVecComplex16s x) { return {static_cast<float>(x.re), static_cast<float>(x.im)}; }

// ---- tap setting ----

// Order N from the state's delay length; taps b0..bN, a0..aN. Only a zero a0
// is refused. The delay line is left alone.
template <typename State>
YVecStatus SetTaps(const Complex* taps, State* s) {
  const int32_t n = s->delayLength;
  const Complex a0 = taps[n + 1];
  if (IsZero(a0)) return YVec::kZeroLeadingTap;
  const Complex r = Reciprocal(a0);
  Complex* t = static_cast<Complex*>(s->taps);
  for (int32_t k = 0; k <= n; ++k) t[k] = Mul(taps[k], r);
  for (int32_t k = 1; k <= n; ++k) t[n + k] = Mul(taps[n + 1 + k], r);

  float* xt = static_cast<float*>(s->feedForward);
  for (int32_t k = 0; k <= n; ++k) {
    const Complex b = t[k];
    const float rows[8] = {b.re, b.re, b.re, b.re, -b.im, b.im, -b.im, b.im};
    std::memcpy(xt + 8 * k, rows, sizeof rows);
  }

  if (n > 0) {
    // c_k = -A'k, zero beyond the order; Rk[j] is the weight of y[t-k] in y[t+j].
    const Complex zero = {0.0f, 0.0f};
    auto c = [&](int32_t k) { return k <= n ? Sub(zero, t[n + k]) : zero; };
    const Complex c1 = c(1), c2 = c(2), c3 = c(3);
    float* yt = static_cast<float*>(s->blockTable);
    Complex h[3] = {};
    for (int32_t k = 1; k <= n; ++k) {
      const Complex r0 = c(k);
      const Complex r1 = Add(Mul(c1, r0), c(k + 1));
      const Complex r2 = Add(Add(Mul(c1, r1), Mul(c2, r0)), c(k + 2));
      const Complex r3 = Add(Add(Add(Mul(c1, r2), Mul(c2, r1)), Mul(c3, r0)), c(k + 3));
      Rows(yt + 16 * (k - 1), r0, r1);
      Rows(yt + 16 * (k - 1) + 8, r2, r3);
      if (k == 1) h[0] = r0, h[1] = r1, h[2] = r2;
    }
    Rows(yt + 16 * n, {1.0f, 0.0f}, h[0]);
    Rows(yt + 16 * n + 8, h[1], h[2]);
  }

  if (n >= 4) {
    float* o = static_cast<float*>(s->oneSample);
    const float head[4] = {t[0].re, t[0].re, -t[0].im, t[0].im};
    std::memcpy(o, head, sizeof head);
    const Complex zero = {0.0f, 0.0f};
    for (int32_t j = 0; j < n; j += 2) {
      const Complex b1 = t[j + 1], a1 = t[n + j + 1];
      const Complex b2 = j + 2 <= n ? t[j + 2] : zero, a2 = j + 2 <= n ? t[n + j + 2] : zero;
      const float rows[16] = {b1.re,  b1.re,  b2.re,  b2.re,  -b1.im, b1.im,  -b2.im, b2.im,
                              -a1.re, -a1.im, -a2.re, -a2.im, a1.im,  -a1.re, a2.im,  -a2.re};
      std::memcpy(o + 4 + 8 * j, rows, sizeof rows);
    }
  }
  return YVec::kOk;
}

// Biquad sections: taps b0 b1 b2 a0 a1 a2 per section. A zero a0 or b0 stops
// with the sections before it normalised; the records are written only once
// every section passed.
template <typename State>
YVecStatus SetBiquadTaps(const Complex* taps, State* s) {
  Complex* t = static_cast<Complex*>(s->taps);
  for (int32_t k = 0; k < s->sections; ++k) {
    const Complex* in = taps + 6 * k;
    if (IsZero(in[3]) || IsZero(in[0])) return YVec::kZeroLeadingTap;
    const Complex r = Reciprocal(in[3]);
    Complex* out = t + 5 * k;
    out[0] = Mul(in[0], r), out[1] = Mul(in[1], r), out[2] = Mul(in[2], r);
    out[3] = Mul(in[4], r), out[4] = Mul(in[5], r);
  }
  float* rec = static_cast<float*>(s->oneSample);
  for (int32_t k = 0; k < s->sections; ++k) {
    const Complex* q = t + 5 * k;
    const Complex b0 = q[0], b1 = q[1], b2 = q[2], a1 = q[3], a2 = q[4];
    const float r[kBiquadRecordFloats] = {b0.re,  b0.im, -b0.im, b0.re,  b1.re,  b1.im,  b2.re, b2.im,  -b1.im, b1.re,
                                          -b2.im, b2.re, -a1.re, -a1.im, -a2.re, -a2.im, a1.im, -a1.re, a2.im,  -a2.re};
    std::memcpy(rec + kBiquadRecordFloats * k, r, sizeof r);
  }
  return YVec::kOk;
}

// ---- one-sample kernels ----

// One sample through the order-N filter; the delay line advances.
template <typename State>
Complex OrderOne(Complex x, State* s) {
  const int32_t n = s->delayLength;
  const Complex* t = static_cast<const Complex*>(s->taps);
  Complex* d = static_cast<Complex*>(s->delay);
  if (n == 0) return Mul(t[0], x);
  if (n < 4) {
    const Complex y = Add(Mul(t[0], x), d[0]);
    for (int32_t j = 0; j < n; ++j) d[j] = Add(Sub(Mul(t[j + 1], x), Mul(t[n + j + 1], y)), d[j + 1]);
    return y;
  }
  // Two delay values per step from the prepared rows.
  const float* o = static_cast<const float*>(s->oneSample);
  const Complex y = {(d[0].re + o[0] * x.re) + o[2] * x.im, (d[0].im + o[1] * x.im) + o[3] * x.re};
  const __m128 xv = _mm_setr_ps(x.re, x.im, x.re, x.im), xs = _mm_setr_ps(x.im, x.re, x.im, x.re);
  const __m128 yr = _mm_set1_ps(y.re), yi = _mm_set1_ps(y.im);
  float* df = &d[0].re;
  int32_t j = 0;
  for (; j < n; j += 2) {
    const float* g = o + 4 + 8 * j;
    const __m128 xpart = _mm_add_ps(_mm_mul_ps(Load(g), xv), _mm_mul_ps(Load(g + 4), xs));
    const __m128 ypart = _mm_add_ps(_mm_mul_ps(Load(g + 8), yr), _mm_mul_ps(Load(g + 12), yi));
    if (j + 2 <= n) {
      _mm_store_ps(df + 2 * j, _mm_add_ps(_mm_add_ps(xpart, ypart), _mm_loadu_ps(df + 2 * j + 2)));
    } else {
      // The last value of an odd order: its successor is the zero DN.
      _mm_storel_pi(reinterpret_cast<__m64*>(df + 2 * j), _mm_add_ps(xpart, ypart));
    }
  }
  return y;
}

// One sample through every biquad section.
template <typename State>
Complex BiquadOne(Complex x, State* s) {
  const int32_t sections = s->sections;
  Complex* d = static_cast<Complex*>(s->delay);
  if (sections < 5) {
    const Complex* t = static_cast<const Complex*>(s->taps);
    for (int32_t k = 0; k < sections; ++k) {
      const Complex* q = t + 5 * k;
      Complex* dk = d + 2 * k;
      const Complex y = Add(Mul(q[0], x), dk[0]);
      const Complex d0 = Sub(Add(Mul(q[1], x), dk[1]), Mul(q[3], y));
      const Complex d1 = Sub(Mul(q[2], x), Mul(q[4], y));
      dk[0] = d0;
      dk[1] = d1;
      x = y;
    }
    return x;
  }
  const float* rec = static_cast<const float*>(s->oneSample);
  for (int32_t k = 0; k < sections; ++k) {
    const float* r = rec + kBiquadRecordFloats * k;
    float* dk = &d[2 * k].re;
    const Complex y = {(x.re * r[0] + x.im * r[2]) + dk[0], (x.re * r[1] + x.im * r[3]) + dk[1]};
    const __m128 shifted = _mm_setr_ps(dk[2], dk[3], 0.0f, 0.0f);
    const __m128 xpart =
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(x.re), Load(r + 4)), _mm_mul_ps(_mm_set1_ps(x.im), Load(r + 8)));
    const __m128 ypart =
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(y.re), Load(r + 12)), _mm_mul_ps(_mm_set1_ps(y.im), Load(r + 16)));
    _mm_storeu_ps(dk, _mm_add_ps(_mm_add_ps(shifted, xpart), ypart));
    x = y;
  }
  return x;
}

// ---- block kernels ----

// Samples of the x part, one or two at a time.
struct FloatSamples {
  const Complex* p;
  Complex One(int32_t i) const { return p[i]; }
  __m128 Two(int32_t i) const { return _mm_loadu_ps(&p[i].re); }
};
struct Int16Samples {
  const YVecComplex16s* p;
  Complex One(int32_t i) const { return ToFloat(p[i]); }
  __m128 Two(int32_t i) const {
    const __m128i raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16));
  }
};

// dst[i] = sum over j = 0..N of B(N-j) src[i+j]. Up to order 3 the terms are
// added in turn; above, groups of four terms (oldest first) are summed and
// added to a sum that starts at 0, then the one to three left over; the last
// output of an odd count is summed term by term from 0.
template <typename Samples>
void XPart(Samples src, Complex* dst, int32_t len, const float* xt, int32_t n) {
  auto vterm = [&](int32_t i, int32_t j) {
    const __m128 z = src.Two(i + j);
    const __m128 swapped = _mm_shuffle_ps(z, z, _MM_SHUFFLE(2, 3, 0, 1));
    const float* rows = xt + 8 * (n - j);
    return _mm_add_ps(_mm_mul_ps(Load(rows), z), _mm_mul_ps(Load(rows + 4), swapped));
  };
  auto sterm = [&](int32_t i, int32_t j) {
    const Complex z = src.One(i + j);
    const float* rows = xt + 8 * (n - j);
    return Complex{rows[0] * z.re + rows[4] * z.im, rows[0] * z.im + rows[5] * z.re};
  };
  int32_t i = 0;
  for (; i + 2 <= len; i += 2) {
    __m128 acc;
    if (n <= 3) {
      acc = vterm(i, 0);
      for (int32_t j = 1; j <= n; ++j) acc = _mm_add_ps(acc, vterm(i, j));
    } else {
      acc = _mm_setzero_ps();
      int32_t j = 0;
      for (; n + 1 - j >= 4; j += 4) {
        acc = _mm_add_ps(
            acc, _mm_add_ps(_mm_add_ps(vterm(i, j), vterm(i, j + 1)), _mm_add_ps(vterm(i, j + 2), vterm(i, j + 3))));
      }
      for (; j <= n; ++j) acc = _mm_add_ps(acc, vterm(i, j));
    }
    _mm_storeu_ps(&dst[i].re, acc);
  }
  if (i < len) {
    Complex acc = n <= 3 ? sterm(i, 0) : Add({0.0f, 0.0f}, sterm(i, 0));
    for (int32_t j = 1; j <= n; ++j) acc = Add(acc, sterm(i, j));
    dst[i] = acc;
  }
}

// y[N+i] for i = 0..len-1 from y[0..N-1] and the feed-forward values v[i];
// every result is stored in y and also handed to put(index, value).
template <typename Put>
void YPart(const Complex* v, Complex* y, int32_t len, const float* yt, int32_t n, Put put) {
  const float* tail = yt + 16 * n;
  int32_t s = 0;
  for (; s + 4 <= len; s += 4) {
    Complex* o = y + n + s;
    // History oldest first, two values at a time: outputs (0, 1) in a, (2, 3) in b.
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    int32_t k = n;
    for (; k >= 2; k -= 2) {
      const float* r0 = yt + 16 * (k - 1);
      const float* r1 = yt + 16 * (k - 2);
      a = _mm_add_ps(a, _mm_add_ps(Term(o[-k], r0), Term(o[1 - k], r1)));
      b = _mm_add_ps(b, _mm_add_ps(Term(o[-k], r0 + 8), Term(o[1 - k], r1 + 8)));
    }
    if (k == 1) {
      a = _mm_add_ps(a, Term(o[-1], yt));
      b = _mm_add_ps(b, Term(o[-1], yt + 8));
    }
    // The group's own feed-forward values: v0 through the tail rows, v1 through
    // R1 (its weights h1, h2 in outputs 2, 3), v2 through the tail's (1, h1),
    // v1 and v3 plainly in outputs 1 and 3.
    const Complex v0 = v[s], v1 = v[s + 1], v2 = v[s + 2], v3 = v[s + 3];
    const __m128 fa = _mm_add_ps(Term(v0, tail), _mm_setr_ps(0.0f, 0.0f, v1.re, v1.im));
    const __m128 fb = _mm_add_ps(_mm_add_ps(Term(v0, tail + 8), Term(v1, yt)),
                                 _mm_add_ps(Term(v2, tail), _mm_setr_ps(0.0f, 0.0f, v3.re, v3.im)));
    _mm_storeu_ps(&o[0].re, _mm_add_ps(a, fa));
    _mm_storeu_ps(&o[2].re, _mm_add_ps(b, fb));
    for (int32_t l = 0; l < 4; ++l) put(n + s + l, o[l]);
  }
  for (; s < len; ++s) {
    Complex* o = y + n + s;
    Complex acc = {0.0f, 0.0f};
    for (int32_t k = n; k >= 1; --k) acc = Add(acc, TermOne(o[-k], yt + 16 * (k - 1)));
    o[0] = Add(acc, v[s]);
    put(n + s, o[0]);
  }
}

}  // namespace
}  // namespace YVecIirComplex

// The definitions of the members that YVEC_IIR_COMPLEX_DECLARE names, for the
// build that expands this in one of its own source files.
#define YVEC_IIR_COMPLEX_DEFINE(P, S)                                                                                  \
  extern "C" {                                                                                                         \
  YVecStatus P##_ownsIIRSetTaps_32fc(const YVecComplex32f* taps, S* state) {                                           \
    return YVecIirComplex::SetTaps(taps, state);                                                                       \
  }                                                                                                                    \
  YVecStatus P##_ownsIIRSetTaps_BiQuad_32fc(const YVecComplex32f* taps, S* state) {                                    \
    return YVecIirComplex::SetBiquadTaps(taps, state);                                                                 \
  }                                                                                                                    \
  void P##_ownsIIRBQOne_32fc(YVecComplex32f x, YVecComplex32f* out, S* state) {                                        \
    *out = YVecIirComplex::BiquadOne(x, state);                                                                        \
  }                                                                                                                    \
  void P##_ownsIIRBQOne32fc_16sc(YVecComplex16s x, YVecComplex16s* out, S* state, int32_t sf) {                        \
    *out =                                                                                                             \
        YVecIirComplex::To16(YVecIirComplex::BiquadOne(YVecIirComplex::ToFloat(x), state), YVecIirComplex::Scale(sf)); \
  }                                                                                                                    \
  void P##_ownsIIRAROne_32fc(YVecComplex32f x, YVecComplex32f* out, S* state) {                                        \
    *out = YVecIirComplex::OrderOne(x, state);                                                                         \
  }                                                                                                                    \
  void P##_ownsIIRAROne32fc_16sc(YVecComplex16s x, YVecComplex16s* out, S* state, int32_t sf) {                        \
    *out =                                                                                                             \
        YVecIirComplex::To16(YVecIirComplex::OrderOne(YVecIirComplex::ToFloat(x), state), YVecIirComplex::Scale(sf));  \
  }                                                                                                                    \
  void P##_ownsIIRAROne32fc_16sc_32fc(YVecComplex16s x, YVecComplex16s* out, YVecComplex32f* outf, S* state,           \
                                      int32_t sf) {                                                                    \
    const YVecComplex32f y = YVecIirComplex::OrderOne(YVecIirComplex::ToFloat(x), state);                              \
    *outf = y;                                                                                                         \
    *out = YVecIirComplex::To16(y, YVecIirComplex::Scale(sf));                                                         \
  }                                                                                                                    \
  void P##_ownsIIRxAR_32fc(const YVecComplex32f* src, YVecComplex32f* dst, int32_t len, const float* xTaps,            \
                           int32_t order) {                                                                            \
    YVecIirComplex::XPart(YVecIirComplex::FloatSamples{src}, dst, len, xTaps, order);                                  \
  }                                                                                                                    \
  void P##_ownsIIRxAR32fc_16sc(const YVecComplex16s* src, YVecComplex32f* dst, int32_t len, const float* xTaps,        \
                               int32_t order) {                                                                        \
    YVecIirComplex::XPart(YVecIirComplex::Int16Samples{src}, dst, len, xTaps, order);                                  \
  }                                                                                                                    \
  void P##_ownsIIRyAR_32fc(const YVecComplex32f* v, YVecComplex32f* y, int32_t len, const float* yTaps,                \
                           int32_t order) {                                                                            \
    YVecIirComplex::YPart(v, y, len, yTaps, order, [](int32_t, YVecComplex32f) {});                                    \
  }                                                                                                                    \
  void P##_ownsIIRyAR32fc_16sc(const YVecComplex32f* v, YVecComplex32f* yf, int32_t len, const float* yTaps,           \
                               int32_t order, YVecComplex16s* dst, int32_t sf) {                                       \
    const float scale = YVecIirComplex::Scale(sf);                                                                     \
    YVecIirComplex::YPart(v, yf, len, yTaps, order,                                                                    \
                          [dst, scale](int32_t i, YVecComplex32f y) { dst[i] = YVecIirComplex::To16(y, scale); });     \
  }                                                                                                                    \
  }
