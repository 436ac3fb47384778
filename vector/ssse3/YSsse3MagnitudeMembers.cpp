// The further members of the SSE3 and SSSE3 magnitude families: two float
// arrays, double precision (SSSE3 only), complex 16-bit to float, 16-bit to
// scaled 16-bit, 32-bit to scaled 32-bit.
// The SSE2 build's scaled magnitudes (vector/sse2/YVectorSse2MagnitudeScaled.cpp)
// reach their roots by a double estimate and 128-bit comparisons.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/YSsse3Kernels.h"
#include "vector/YVectorMagnitude64.h"

namespace {

// a = s*r, b = r*a, a * ((3 - b) * c) from the estimate r.
inline float Refined(float s, float c) {
  const __m128 v = _mm_set_ss(s);
  const __m128 r = _mm_rsqrt_ss(v);
  const __m128 a = _mm_mul_ss(v, r);
  const __m128 b = _mm_mul_ss(r, a);
  return _mm_cvtss_f32(_mm_mul_ss(a, _mm_mul_ss(_mm_sub_ss(_mm_set_ss(3.0f), b), _mm_set_ss(c))));
}

// The float magnitude of one sum: zero gives +0, a positive sum below 2^-126
// and +infinity (whose estimate would give NaN) the correctly rounded root,
// everything else, NaN included, the refined root.
inline float FloatMagnitude(float s) {
  if (s == 0.0f) return 0.0f;
  if ((s > 0.0f && s < 1.17549435e-38f) || s == INFINITY) return std::sqrt(s);
  return Refined(s, 0.5f);
}

uint64_t IntegerSqrt(uint64_t v) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// sqrt(s) * 2^-scale rounded to nearest (ties to even), saturated to 32767.
int16_t ScaledRoot(uint64_t s, int32_t scale) {
  if (s == 0) return 0;
  if (scale < 0) {
    if (scale < -15) return 32767;
    s <<= 2 * -scale;
    scale = 0;
  }
  if (scale >= 32) return 0;
  const uint64_t q = IntegerSqrt(s) >> scale;
  // Up when 4s > (2q+1)^2 * 4^scale; a tie goes to the even neighbour.
  const unsigned __int128 lhs = static_cast<unsigned __int128>(s) * 4;
  const unsigned __int128 rhs = static_cast<unsigned __int128>((2 * q + 1) * (2 * q + 1)) << (2 * scale);
  uint64_t n = q;
  if (lhs > rhs || (lhs == rhs && (q & 1))) n = q + 1;
  return static_cast<int16_t>(n > 32767 ? 32767 : n);
}

}  // namespace

extern "C" void YV8(ownippsMagn_32f)(const float* re, const float* im, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = FloatMagnitude(re[i] * re[i] + im[i] * im[i]);
}

// The SSE3 build has no double-precision members.
#ifndef YSSSE3_AS_SSE3
extern "C" void YV8(ownippsMagn_64fc64f)(const double* src, double* dst, int32_t len) {
  YVecMagnitude64::Interleaved(src, dst, len);
}

extern "C" void YV8(ownippsMagn_64f)(const double* re, const double* im, double* dst, int32_t len) {
  YVecMagnitude64::Split(re, im, dst, len);
}
#endif

extern "C" void YV8(ownippsMagn_16sc32f)(const int16_t* src, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) {
    const int32_t re = src[2 * i], im = src[2 * i + 1];
    // One multiply-add of 16-bit parts: (-32768, -32768) wraps to -2^31.
    const int32_t s = static_cast<int32_t>(static_cast<uint32_t>(re * re) + static_cast<uint32_t>(im * im));
    const float f = std::fabs(_mm_cvtss_f32(_mm_cvtsi32_ss(_mm_setzero_ps(), s)));
    dst[i] = f == 0.0f ? 0.0f : Refined(f, 0.5f);
  }
}

extern "C" void YV8(ownippsMagn_16sc16s_Sfs_ASM)(const int16_t* src, int16_t* dst, int32_t len, int32_t scale) {
  for (int32_t i = 0; i < len; ++i) {
    const int64_t re = src[2 * i], im = src[2 * i + 1];
    dst[i] = ScaledRoot(static_cast<uint64_t>(re * re + im * im), scale);
  }
}

extern "C" void YV8(ownippsMagn_16s_Sfs_ASM)(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len,
                                           int32_t scale) {
  for (int32_t i = 0; i < len; ++i) {
    const int64_t a = re[i], b = im[i];
    dst[i] = ScaledRoot(static_cast<uint64_t>(a * a + b * b), scale);
  }
}

extern "C" void YV8(ownippsMagn_32sc32s_Sfs_ASM)(const int32_t* src, int32_t* dst, int32_t len, int32_t scale) {
  const unsigned int saved = _mm_getcsr();
  if ((saved & 0x6000u) != 0) _mm_setcsr(saved & ~0x6000u);
  const double factor = std::ldexp(1.0, -scale);
  for (int32_t i = 0; i < len; ++i) {
    const double re = src[2 * i], im = src[2 * i + 1];
    double root = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(im * im + re * re)));
    if (scale != 0 && root != 0.0) root = root * factor;
    if (scale <= 0) root = root < 2147483647.0 ? root : 2147483647.0;
    dst[i] = root >= 2147483647.0 ? 2147483647 : _mm_cvtsd_si32(_mm_set_sd(root));
  }
  if ((saved & 0x6000u) != 0) _mm_setcsr(_mm_getcsr() | (saved & 0x6000u));
}
