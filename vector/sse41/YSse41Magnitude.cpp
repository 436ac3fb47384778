#include <emmintrin.h>

#include <cmath>

#include "vector/YVectorBasics.h"

// Magnitudes of complex floats: the sum of squares and its root in double,
// rounded once to single, two elements per step.
extern "C" YVecStatus p8_ippsMagnitude_32fc(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const float* in = &src->re;
  int32_t i = 0;
  for (; len - i >= 2; i += 2) {
    const __m128 x = _mm_loadu_ps(in + 2 * i);  // re0 im0 re1 im1
    const __m128d lo = _mm_cvtps_pd(x);
    const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(x, x));
    const __m128d re = _mm_unpacklo_pd(lo, hi);
    const __m128d im = _mm_unpackhi_pd(lo, hi);
    const __m128d root = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)));
    _mm_storel_pi(reinterpret_cast<__m64*>(dst + i), _mm_cvtpd_ps(root));
  }
  for (; i < len; ++i) {
    const double re = src[i].re;
    const double im = src[i].im;
    dst[i] = static_cast<float>(std::sqrt(re * re + im * im));
  }
  return YVec::kOk;
}

// Phases of complex floats: the angle in double, rounded once to single.
extern "C" YVecStatus p8_ippsPhase_32fc(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  for (int32_t i = 0; i < len; ++i) {
    dst[i] = static_cast<float>(std::atan2(static_cast<double>(src[i].im), static_cast<double>(src[i].re)));
  }
  return YVec::kOk;
}
