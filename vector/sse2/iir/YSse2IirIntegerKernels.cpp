/*
 * Runs recursive filters in two passes: a feed-forward pass writes sums of the inputs to a work
 * buffer, then a recursive pass adds the weighted earlier outputs and hands each result to a store
 * callback that converts it. These block passes take no state; their history is the leading
 * elements of the source and of the output buffer, which the caller must supply. The single-sample
 * functions instead keep their history in the state's delay values. Templates hold the arithmetic,
 * and the exported functions choose the types, tap spacing and conversion.
 */
#include <emmintrin.h>

#include <cstring>

#include "vector/sse2/iir/YSse2Iir.h"

// Members of the biquad and arbitrary-order kernel families for double data
// and for integer samples. The filter runs on the unscaled input; outputs are
// scaled by 2^-sf, rounded in the current rounding mode and saturated, and
// the recursion always goes on from the unconverted values.

namespace {

// Builds 2^-sf directly in the exponent bits: sf = 3 gives exponent 124, which is 0.125, and a
// negative sf scales up. The result is a normal number only for sf from -127 to 126.
float ScaleF(int32_t sf) {
  const uint32_t bits = static_cast<uint32_t>(127 - sf) << 23;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Same construction with the double exponent, giving a normal number for sf from -1023 to 1022.
double ScaleD(int32_t sf) {
  const uint64_t bits = static_cast<uint64_t>(1023 - sf) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Clamped before rounding, so a product of any magnitude saturates to the
// nearer end (the conversion alone would turn an overflow into the minimum).
int16_t To16(float v) {
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  // With the default rounding mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  // A NaN passes both comparisons and ends as 0, the low half of the conversion's 0x80000000.
  return static_cast<int16_t>(_mm_cvtss_si32(_mm_set_ss(v)));
}
int16_t To16(double v) {
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<int16_t>(_mm_cvtsd_si32(_mm_set_sd(v)));
}
int32_t To32(double v) {
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  // A NaN arrives here as well and gives INT32_MIN.
  return _mm_cvtsd_si32(_mm_set_sd(v));
}

// Feed-forward sums of a section: (B2 x[i] + B1 x[i+1]) + B0 x[i+2]; the
// copies of tap j sit at ff[rep * j].
template <typename T, typename In>
void XBQ(const In* src, T* work, int32_t len, const T* ff, int32_t rep) {
  // Reads len + 2 inputs: src[0] and src[1] are the two samples before the first new one, so
  // work[i] belongs to the output at index i + 2.
  const T b0 = ff[0], b1 = ff[rep], b2 = ff[2 * rep];
  for (int32_t i = 0; i < len; ++i)
    work[i] = (b2 * static_cast<T>(src[i]) + b1 * static_cast<T>(src[i + 1])) + b0 * static_cast<T>(src[i + 2]);
}

// Recursive pass of a section: y[0], y[1] are present, y[2 .. len+1] formed.
template <typename T, typename Store>
void YBQ(const T* u, T* y, int32_t len, const T* g, Store store) {
  // Four outputs come from the two before them, since g holds the recursion already expanded:
  // g[0..3] weight y[k + 1], g[4..7] weight y[k], and three further groups weight u[k] to u[k +
  // 2].
  int32_t k = 0;
  for (; k + 4 <= len; k += 4) {
    const T ym2 = y[k], ym1 = y[k + 1];
    T out[4];
    for (int32_t l = 0; l < 4; ++l) {
      // u[k + 3] belongs to the last output of the block alone and enters with weight 1, so it
      // needs no group in the table.
      const T last = l == 3 ? u[k + 3] : T(0);
      out[l] = (g[4 + l] * ym2 + g[l] * ym1) + ((u[k] * g[8 + l] + u[k + 1] * g[12 + l]) + (u[k + 2] * g[16 + l] + last));
    }
    // The index given to store counts from y[0], so the first call is for index 2 and a
    // destination's elements 0 and 1 stay untouched.
    for (int32_t l = 0; l < 4; ++l) y[k + 2 + l] = out[l], store(k + 2 + l, out[l]);
  }
  for (; k < len; ++k) {
    // Uses the first lane of each feedback group, which holds the unexpanded weights.
    const T v = (u[k] + g[4] * y[k]) + g[0] * y[k + 1];
    y[k + 2] = v;
    store(k + 2, v);
  }
}

// Transposed form with two delay values per section. The feedback weights t[4] and t[5] are added,
// so the table must hold them with their sign already turned.
float OneFloat(float x, YW7_IIR_STATE* s) {
  const float* one = static_cast<const float*>(s->oneSample);
  float* d = static_cast<float*>(s->delay);
  for (int32_t j = 0; j < s->sections; ++j) {
    const float* t = one + 8 * j;
    float* dj = d + 2 * j;
    const float y = t[0] * x + dj[0];
    // dj[0] has to be updated first because it takes the old dj[1].
    dj[0] = (t[1] * x + dj[1]) + t[4] * y;
    dj[1] = t[2] * x + t[5] * y;
    x = y;
  }
  return x;
}

// The double table has six entries per section and another layout: the feed-forward weights are
// t[0], t[2] and t[3]. The grouping of the sum also differs from the float version, which can
// change the last bits.
double OneDouble(double x, YW7_IIR_STATE* s) {
  const double* one = static_cast<const double*>(s->oneSample);
  double* d = static_cast<double*>(s->delay);
  for (int32_t j = 0; j < s->sections; ++j) {
    const double* t = one + 6 * j;
    double* dj = d + 2 * j;
    const double y = t[0] * x + dj[0];
    dj[0] = t[2] * x + (t[4] * y + dj[1]);
    dj[1] = t[3] * x + t[5] * y;
    x = y;
  }
  return x;
}

// Arbitrary order n: sums walk the taps from BN down to B0.
template <typename T, typename In>
void XAR(const In* src, T* work, int32_t len, const T* ff, int32_t n, int32_t rep) {
  // Needs len + n inputs, the first n being history. For n = 2 the sum is ff[2 * rep] * src[i],
  // then ff[rep] * src[i + 1], then ff[0] * src[i + 2], as in XBQ.
  for (int32_t i = 0; i < len; ++i) {
    T acc = ff[rep * n] * static_cast<T>(src[i]);
    for (int32_t j = n - 1; j >= 0; --j) acc = acc + ff[rep * j] * static_cast<T>(src[i + n - j]);
    work[i] = acc;
  }
}

template <typename T, typename Store>
void YAR(const T* w, T* y, int32_t len, const T* table, int32_t n, Store store) {
  // The n feedback groups come first, group 0 for the newest output, followed by three groups for
  // w. For n = 2 this is the layout YBQ reads. The block loop needs n of at least 1, as it starts
  // from group n - 1.
  const T* wt = table + 4 * n;
  int32_t k = 0;
  for (; k + 4 <= len; k += 4) {
    T out[4];
    for (int32_t l = 0; l < 4; ++l) {
      T acc = y[k] * table[4 * (n - 1) + l];
      for (int32_t g = n - 2; g >= 0; --g) acc = acc + y[k + n - 1 - g] * table[4 * g + l];
      const T last = l == 3 ? w[k + 3] : T(0);
      out[l] = acc + ((w[k] * wt[l] + w[k + 1] * wt[4 + l]) + (w[k + 2] * wt[8 + l] + last));
    }
    for (int32_t l = 0; l < 4; ++l) y[n + k + l] = out[l], store(n + k + l, out[l]);
  }
  for (; k < len; ++k) {
    T acc = T(0);
    for (int32_t j = 0; j < n; ++j) acc = acc + table[4 * (n - 1 - j)] * y[k + j];
    const T v = acc + w[k];
    y[n + k] = v;
    store(n + k, v);
  }
}

template <typename T>
T StepAR(T x, YW7_IIR_STATE* s) {
  // taps holds b[0..n] followed directly by the n feedback taps. With n = 2, a points at taps[2],
  // so a[1] is taps[3]; a[0] is really b[2] and is not used as a feedback tap.
  const int32_t n = s->delayLength;
  const T* b = static_cast<const T*>(s->taps);
  const T* a = b + n;
  T* d = static_cast<T*>(s->delay);
  // Order 0 is a plain gain and leaves the delay line alone.
  if (n <= 0) return b[0] * x;
  const T y = b[0] * x + d[0];
  // Runs upward so that d[i + 1] is still the old value. The last turn reads d[n], which is not
  // written here, so the delay line needs n + 1 elements with a zero at the end. Feedback is
  // subtracted, unlike in OneFloat, so these taps keep their original sign.
  for (int32_t i = 0; i < n; ++i) d[i] = (b[i + 1] * x - a[i + 1] * y) + d[i + 1];
  return y;
}

}  // namespace

extern "C" {

// ---- biquad family ----

void YW7(ownsIIRxBQ_32f_16s)(const int16_t* src, float* work, int32_t len, const float* ff) {
  // The spacing must match how ff was laid out: four copies of each float tap, two of each double
  // tap.
  XBQ<float>(src, work, len, ff, 4);
}
void YW7(ownsIIRyBQ_32f_16s)(const float* work, float* yf, int32_t len, const float* table, int16_t* dst, int32_t sf) {
  const float scale = ScaleF(sf);
  YBQ<float>(work, yf, len, table, [=](int32_t i, float v) { dst[i] = To16(v * scale); });
}
void YW7(ownsIIRBQOne32f_16s)(int16_t x, int16_t* pY, YW7_IIR_STATE* s, int32_t sf) {
  *pY = To16(OneFloat(static_cast<float>(x), s) * ScaleF(sf));
}

void YW7(ownsIIRxBQ_64f)(const double* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YW7(ownsIIRyBQ_64f)(const double* work, double* dst, int32_t len, const double* table) {
  // No conversion is needed, so the recursion runs in dst itself, whose first two elements must
  // hold the previous outputs.
  YBQ<double>(work, dst, len, table, [](int32_t, double) {});
}
void YW7(ownsIIRBQOne_64f)(double x, double* pY, YW7_IIR_STATE* s) { *pY = OneDouble(x, s); }

void YW7(ownsIIRxBQ64f_32f)(const float* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YW7(ownsIIRyBQ64f_32f)(const double* work, double* ybuf, int32_t len, const double* table, float* dst) {
  // Only narrows to float, with no scaling or clamping.
  YBQ<double>(work, ybuf, len, table, [=](int32_t i, double v) { dst[i] = static_cast<float>(v); });
}

void YW7(ownsIIRxBQ64f_16s)(const int16_t* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YW7(ownsIIRyBQ64f_16s)(const double* work, double* ybuf, int32_t len, const double* table, int16_t* dst,
                          int32_t sf) {
  const double scale = ScaleD(sf);
  YBQ<double>(work, ybuf, len, table, [=](int32_t i, double v) { dst[i] = To16(v * scale); });
}
void YW7(ownsIIRBQOne64f_16s)(int16_t x, int16_t* pY, YW7_IIR_STATE* s, int32_t sf) {
  *pY = To16(OneDouble(x, s) * ScaleD(sf));
}

void YW7(ownsIIRxBQ64f_32s)(const int32_t* src, double* work, int32_t len, const double* ff) {
  XBQ<double>(src, work, len, ff, 2);
}
void YW7(ownsIIRyBQ64f_32s)(const double* work, double* ybuf, int32_t len, const double* table, int32_t* dst,
                          int32_t sf) {
  const double scale = ScaleD(sf);
  YBQ<double>(work, ybuf, len, table, [=](int32_t i, double v) { dst[i] = To32(v * scale); });
}
void YW7(ownsIIRBQOne64f_32s)(int32_t x, int32_t* pY, YW7_IIR_STATE* s, int32_t sf) {
  *pY = To32(OneDouble(x, s) * ScaleD(sf));
}

// ---- arbitrary-order family ----

void YW7(ownsIIRxAR32f_16s)(const int16_t* src, float* work, int32_t len, const float* ff, int32_t order) {
  XAR<float>(src, work, len, ff, order, 4);
}
void YW7(ownsIIRyAR32f_16s)(const float* work, float* ybuf, int32_t len, const float* table, int32_t order,
                          int16_t* dst, int32_t sf) {
  const float scale = ScaleF(sf);
  // Here the first converted sample lands in dst[order], matching its place in ybuf.
  YAR<float>(work, ybuf, len, table, order, [=](int32_t i, float v) { dst[i] = To16(v * scale); });
}
void YW7(ownsIIRxAR64f_16s)(const int16_t* src, double* work, int32_t len, const double* ff, int32_t order) {
  XAR<double>(src, work, len, ff, order, 2);
}
void YW7(ownsIIRxAR64f_32s)(const int32_t* src, double* work, int32_t len, const double* ff, int32_t order) {
  XAR<double>(src, work, len, ff, order, 2);
}
void YW7(ownsIIRyAR64f_16s)(const double* work, double* ybuf, int32_t len, const double* table, int32_t order,
                          int16_t* dst, int32_t sf) {
  const double scale = ScaleD(sf);
  YAR<double>(work, ybuf, len, table, order, [=](int32_t i, double v) { dst[i] = To16(v * scale); });
}
void YW7(ownsIIRyAR64f_32s)(const double* work, double* ybuf, int32_t len, const double* table, int32_t order,
                          int32_t* dst, int32_t sf) {
  const double scale = ScaleD(sf);
  YAR<double>(work, ybuf, len, table, order, [=](int32_t i, double v) { dst[i] = To32(v * scale); });
}

void YW7(ownsIIRAROne32f_16s)(int16_t x, int16_t* pY, YW7_IIR_STATE* s, int32_t sf) {
  *pY = To16(StepAR<float>(x, s) * ScaleF(sf));
}
// Also hands out the unscaled result, so the caller can keep it as history at full precision.
void YW7(ownsIIRAROne32f_16s_32f)(int16_t x, int16_t* pY, YW7_IIR_STATE* s, int32_t sf, float* yWide) {
  const float y = StepAR<float>(x, s);
  *yWide = y;
  *pY = To16(y * ScaleF(sf));
}
void YW7(ownsIIRAROne_64f)(double x, double* pY, YW7_IIR_STATE* s) { *pY = StepAR<double>(x, s); }
void YW7(ownsIIRAROne64f_16s)(int16_t x, int16_t* pY, YW7_IIR_STATE* s, int32_t sf) {
  *pY = To16(StepAR<double>(x, s) * ScaleD(sf));
}
void YW7(ownsIIRAROne64f_16s_64f)(int16_t x, int16_t* pY, YW7_IIR_STATE* s, int32_t sf, double* yWide) {
  const double y = StepAR<double>(x, s);
  *yWide = y;
  *pY = To16(y * ScaleD(sf));
}
void YW7(ownsIIRAROne64f_32s)(int32_t x, int32_t* pY, YW7_IIR_STATE* s, int32_t sf) {
  *pY = To32(StepAR<double>(x, s) * ScaleD(sf));
}
void YW7(ownsIIRAROne64f_32s_64f)(int32_t x, int32_t* pY, YW7_IIR_STATE* s, int32_t sf, double* yWide) {
  const double y = StepAR<double>(x, s);
  *yWide = y;
  *pY = To32(y * ScaleD(sf));
}

}  // extern "C"
