/*
 * Computes magnitudes and phases of complex samples given either interleaved or as separate real
 * and imaginary arrays. Parts are widened to double before squaring, and float results are
 * narrowed once at the end. Scaled integer results pass from Root to ScaledRoot, which uses
 * RoundHalfEven and then saturates. Only the two functions returning a status check their
 * arguments; the kernels beneath them do not.
 */
#include <emmintrin.h>

#include <cmath>

#include "vector/YVectorBasics.h"
#include "vector/sse41/YSse41Magnitude.h"

// Magnitudes of complex floats: the sum of squares and its root in double,
// rounded once to single, two elements per step.
extern "C" void p8_ownippsMagn_32fc32f(const YVecComplex32f* src, float* dst, int32_t len) {
  // Relies on re and im lying next to each other without padding, so that element i starts at in[2
  // * i].
  const float* in = &src->re;
  int32_t i = 0;
  for (; len - i >= 2; i += 2) {
    const __m128 x = _mm_loadu_ps(in + 2 * i);  // re0 im0 re1 im1
    const __m128d lo = _mm_cvtps_pd(x);
    // The conversion widens only the two low floats, so the second complex number is moved down
    // first.
    const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(x, x));
    // Regroups (re0, im0) and (re1, im1) into (re0, re1) and (im0, im1), so one addition and one
    // root serve both elements.
    const __m128d re = _mm_unpacklo_pd(lo, hi);
    const __m128d im = _mm_unpackhi_pd(lo, hi);
    const __m128d root = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im)));
    // Stores exactly two floats, so nothing past the current pair is written.
    _mm_storel_pi(reinterpret_cast<__m64*>(dst + i), _mm_cvtpd_ps(root));
  }
  for (; i < len; ++i) {
    const double re = src[i].re;
    const double im = src[i].im;
    dst[i] = static_cast<float>(std::sqrt(re * re + im * im));
  }
}

extern "C" YVecStatus p8_ippsMagnitude_32fc(const YVecComplex32f* src, float* dst, int32_t len) {
  // Pointers are tested before the length, so a null pointer with length 0 reports the null
  // pointer.
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownippsMagn_32fc32f(src, dst, len);
  return YVec::kOk;
}

namespace {

double Root(double re, double im) { return std::sqrt(re * re + im * im); }

// Nearest integer, ties to even, whatever the caller's rounding mode; the
// value is not negative.
double RoundHalfEven(double v) {
  // floor and the subtraction are exact here, which keeps the result independent of the rounding
  // mode.
  const double r = std::floor(v);
  const double diff = v - r;
  if (diff > 0.5) return r + 1.0;
  if (diff < 0.5) return r;
  // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Infinity also ends up here,
  // because its diff is NaN, and it stays infinite for the caller to clamp.
  return std::fmod(r, 2.0) == 0.0 ? r : r + 1.0;
}

// root * 2^-scaleFactor rounded and saturated at `top`; the root of integer
// parts below 2^31 is correctly rounded in double, so ties are exact.
int32_t ScaledRoot(double root, int32_t scaleFactor, double top) {
  const double v = RoundHalfEven(std::ldexp(root, -scaleFactor));
  // The clamp must precede the cast, since converting an out-of-range double is undefined. Parts
  // of -32768 and -32768 have a root near 46340.95, which saturates to 32767 at scale 0 and gives
  // 23170 at scale 1.
  return static_cast<int32_t>(v > top ? top : v);
}

}  // namespace

extern "C" void p8_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<float>(Root(re[i], im[i]));
}

extern "C" void p8_ownippsMagn_64fc64f(const double* src, double* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = Root(src[2 * i], src[2 * i + 1]);
}

extern "C" void p8_ownippsMagn_64f(const double* re, const double* im, double* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = Root(re[i], im[i]);
}

extern "C" void p8_ownippsMagn_16sc32f(const int16_t* src, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<float>(Root(src[2 * i], src[2 * i + 1]));
}

extern "C" void p8_ownippsMagn_16sc16s_Sfs_ASM(const int16_t* src, int16_t* dst, int32_t len, int32_t scaleFactor) {
  for (int32_t i = 0; i < len; ++i) {
    dst[i] = static_cast<int16_t>(ScaledRoot(Root(src[2 * i], src[2 * i + 1]), scaleFactor, 32767.0));
  }
}

extern "C" void p8_ownippsMagn_16s_Sfs_ASM(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len,
                                          int32_t scaleFactor) {
  for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<int16_t>(ScaledRoot(Root(re[i], im[i]), scaleFactor, 32767.0));
}

extern "C" void p8_ownippsMagn_32sc32s_Sfs_ASM(const int32_t* src, int32_t* dst, int32_t len, int32_t scaleFactor) {
  // The limit 2^31 - 1 is exact in double, so a clamped value still fits the result type.
  for (int32_t i = 0; i < len; ++i) dst[i] = ScaledRoot(Root(src[2 * i], src[2 * i + 1]), scaleFactor, 2147483647.0);
}

// Phases of complex floats: the angle in double, rounded once to single.
extern "C" void p8_Pase_32fc_A6(const YVecComplex32f* src, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) {
    // The imaginary part comes first, which gives the full range from -pi to pi; 0 + 0i yields 0
    // instead of an error.
    dst[i] = static_cast<float>(std::atan2(static_cast<double>(src[i].im), static_cast<double>(src[i].re)));
  }
}

extern "C" void p8_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) {
    dst[i] = static_cast<float>(std::atan2(static_cast<double>(im[i]), static_cast<double>(re[i])));
  }
}

extern "C" YVecStatus p8_ippsPhase_32fc(const YVecComplex32f* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_Pase_32fc_A6(src, dst, len);
  return YVec::kOk;
}
