/*
 * Filters blocks of samples in two passes: a feed-forward pass turns the source into weighted
 * sums, then a recursive pass adds the weighted past outputs to them. The recursion forms four
 * outputs at once from tables that express each of them through outputs older than the group. The
 * single-sample routines instead keep their history in the state's delay line and update it on
 * each call, so samples must arrive in order. The mixed-precision kernels compute in double and
 * round only the final output.
 */
#include <emmintrin.h>

#include "vector/simd/iir/YSimdIirSteps.h"

extern "C" {

// ---- biquad kernels ----

// work[i] = (B2 src[i] + B1 src[i+1]) + B0 src[i+2], four sums per step.
void YSIMD(ownsIIRxBQ_32f)(const float* src, float* work, int32_t len, const float* ff) {
  // Each tap is stored four times in ff, so one load fills a vector. The source must hold len + 2
  // samples; with len = 4 the load at src + 2 ends at src[5].
  const __m128 vb0 = _mm_loadu_ps(ff), vb1 = _mm_loadu_ps(ff + 4), vb2 = _mm_loadu_ps(ff + 8);
  int32_t i = 0;
  for (; i + 4 <= len; i += 4) {
    const __m128 x0 = _mm_loadu_ps(src + i), x1 = _mm_loadu_ps(src + i + 1), x2 = _mm_loadu_ps(src + i + 2);
    const __m128 sum = Add(Add(Mul(vb2, x0), Mul(vb1, x1)), Mul(vb0, x2));
    _mm_storeu_ps(work + i, sum);
  }
  const float b0 = ff[0], b1 = ff[4], b2 = ff[8];
  for (; i < len; ++i)
    work[i] = Add(Add(Mul(b2, YVecBits::Load(src + i)), Mul(b1, YVecBits::Load(src + i + 1))),
                  Mul(b0, YVecBits::Load(src + i + 2)));
}

// Outputs dst[2 .. len+1] from dst[0], dst[1] and the feed-forward sums.
void YSIMD(ownsIIRyBQ_32f)(const float* u, float* dst, int32_t len, const float* table) {
  // g0 and g1 weight the last and second-last outputs, g2 to g4 the sums u[k] to u[k + 2]. With p1
  // = 0.5 and p2 = 0.25, g0 is 0.5, 0.5, 0.375, 0.3125: the second lane already contains the first
  // output's effect.
  const __m128 g0 = _mm_loadu_ps(table), g1 = _mm_loadu_ps(table + 4), g2 = _mm_loadu_ps(table + 8),
               g3 = _mm_loadu_ps(table + 12), g4 = _mm_loadu_ps(table + 16);
  // u[k + 3] reaches only the fourth output, with weight 1, so a mask replaces a sixth table
  // group.
  const __m128 lastLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  float ym2 = dst[0], ym1 = dst[1];
  int32_t k = 0;
  for (; k + 4 <= len; k += 4) {
    const __m128 past = Add(Mul(g1, _mm_set1_ps(ym2)), Mul(g0, _mm_set1_ps(ym1)));
    const __m128 w01 = Add(Mul(_mm_set1_ps(u[k]), g2), Mul(_mm_set1_ps(u[k + 1]), g3));
    const __m128 w23 = Add(Mul(_mm_set1_ps(u[k + 2]), g4), _mm_and_ps(_mm_set1_ps(u[k + 3]), lastLane));
    const __m128 y = Add(past, Add(w01, w23));
    _mm_storel_pi(reinterpret_cast<__m64*>(dst + k + 2), y);
    _mm_storeh_pi(reinterpret_cast<__m64*>(dst + k + 4), y);
    // Outputs land two places ahead of the sums, so u and dst must not be the same array: this
    // store would overwrite u[k + 4] and u[k + 5] before they are read.
    ym2 = dst[k + 4];
    ym1 = dst[k + 5];
  }
  const float p1 = table[0], p2 = table[4];
  for (; k < len; ++k) {
    const float y = Add(Add(u[k], Mul(p2, ym2)), Mul(p1, ym1));
    dst[k + 2] = y;
    ym2 = ym1;
    ym1 = y;
  }
}

// One sample through every section, two sections per step.
void YSIMD(ownsIIRBQOne_32f)(float x, float* pY, YVecSimdIirState* s) {
  const float* one = static_cast<const float*>(s->oneSample);
  float* d = static_cast<float*>(s->delay);
  const int32_t n = s->sections;
  int32_t j = 0;
  // SectionOne32f leaves its output in x as the next section's input, so the sections must run in
  // order.
  for (; j + 2 <= n; j += 2) {
    SectionOne32f(one + 8 * j, d + 2 * j, x);
    SectionOne32f(one + 8 * (j + 1), d + 2 * (j + 1), x);
  }
  if (j < n) SectionOne32f(one + 8 * j, d + 2 * j, x);
  *pY = x;
}

void YSIMD(ownsIIRBQOne64f_32f)(float xf, float* pY, YVecSimdIirState* s) {
  *pY = static_cast<float>(CascadeOne64f(xf, s));
}

}  // extern "C"

// ---- arbitrary-order kernels ----

namespace {

// The lanes of the feed-forward passes: four floats, or two doubles read
// from doubles or widened from floats.
struct Float4 {
  using V = __m128;
  static constexpr int32_t kLanes = 4;
  static V Taps(const float* p) { return _mm_loadu_ps(p); }
  static V Load(const float* p) { return _mm_loadu_ps(p); }
  static V Mul(V a, V b) { return YVecOrderedMul(a, b); }
  static V Add(V a, V b) { return YVecOrderedAdd(a, b); }
  static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
};
struct Double2 {
  using V = __m128d;
  static constexpr int32_t kLanes = 2;
  static V Taps(const double* p) { return _mm_loadu_pd(p); }
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static V Load(const float* p) {
    return _mm_cvtps_pd(_mm_setr_ps(YVecBits::Load(p), YVecBits::Load(p + 1), 0.0f, 0.0f));
  }
  static V Mul(V a, V b) { return YVecOrderedMul(a, b); }
  static V Add(V a, V b) { return YVecOrderedAdd(a, b); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
};

// work[i] = sum of Bj src[i + n - j], the taps walked from BN down to B0, a
// vector of outputs per step and then one at a time; the copies of tap j sit
// at ff[kLanes * j].
template <typename L, typename T, typename In>
void FeedForwardAR(const In* src, T* work, int32_t len, const T* ff, int32_t n) {
  constexpr int32_t w = L::kLanes;
  int32_t i = 0;
  for (; i + w <= len; i += w) {
    // Output i spans src[i] to src[i + n], so the source must hold len + n samples. For w = 4 and
    // n = 2, B2 is loaded from ff + 8 and weights the oldest sample.
    typename L::V acc = L::Mul(L::Taps(ff + w * n), L::Load(src + i));
    for (int32_t j = n - 1; j >= 0; --j) acc = L::Add(acc, L::Mul(L::Taps(ff + w * j), L::Load(src + i + n - j)));
    L::Store(work + i, acc);
  }
  for (; i < len; ++i) {
    T acc = ::Mul(ff[w * n], static_cast<T>(YVecBits::Load(src + i)));
    for (int32_t j = n - 1; j >= 0; --j)
      acc = ::Add(acc, ::Mul(ff[w * j], static_cast<T>(YVecBits::Load(src + i + n - j))));
    work[i] = acc;
  }
}

}  // namespace

extern "C" {

void YSIMD(ownsIIRxAR_32f)(const float* src, float* work, int32_t len, const float* ff, int32_t n) {
  FeedForwardAR<Float4>(src, work, len, ff, n);
}

void YSIMD(ownsIIRxAR_64f)(const double* src, double* work, int32_t len, const double* ff, int32_t n) {
  FeedForwardAR<Double2>(src, work, len, ff, n);
}

void YSIMD(ownsIIRxAR64f_32f)(const float* src, double* work, int32_t len, const double* ff, int32_t n) {
  FeedForwardAR<Double2>(src, work, len, ff, n);
}

void YSIMD(ownsIIRyAR_32f)(const float* work, float* y, int32_t len, const float* table, int32_t n) {
  // y[0] to y[n - 1] must already hold the previous outputs. n must be at least 1, because the
  // block step starts at table[4 * (n - 1)].
  RecursiveAR<float>(work, y, len, table, n, [](int32_t, float) {});
}

void YSIMD(ownsIIRyAR_64f)(const double* work, double* y, int32_t len, const double* table, int32_t n) {
  RecursiveAR<double>(work, y, len, table, n, [](int32_t, double) {});
}

void YSIMD(ownsIIRyAR64f_32f)(const double* work, double* ybuf, int32_t len, const double* table, int32_t n,
                              float* dst) {
  // The recursion reads back only the doubles in ybuf, so rounding into dst never feeds later
  // outputs. dst[0] to dst[n - 1] stay untouched.
  RecursiveAR<double>(work, ybuf, len, table, n, [dst](int32_t i, double v) { dst[i] = static_cast<float>(v); });
}


void YSIMD(ownsIIRAROne_32f)(float x, float* pY, YVecSimdIirState* s) { *pY = StepAR<float>(x, s); }

void YSIMD(ownsIIRAROne64f_32f)(float x, float* pY, YVecSimdIirState* s) {
  *pY = static_cast<float>(StepAR<double>(x, s));
}

void YSIMD(ownsIIRAROne64f_32f_64f)(float x, float* pY, YVecSimdIirState* s, double* yWide) {
  const double y = StepAR<double>(x, s);
  *yWide = y;
  *pY = static_cast<float>(y);
}

}  // extern "C"
