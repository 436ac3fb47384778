// Integer magnitudes |z| 2^-scale of every processor build: 16-bit results
// rounded to the nearest integer (ties to even) and saturated, exactly, from
// an integer square root; 32-bit ones through double precision.
#include <cmath>
#include <cstdint>

#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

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

extern "C" void YSIMD(ownippsMagn_16sc16s_Sfs_ASM)(const int16_t* src, int16_t* dst, int32_t len, int32_t scale) {
  for (int32_t i = 0; i < len; ++i) {
    const int64_t re = src[2 * i], im = src[2 * i + 1];
    dst[i] = ScaledRoot(static_cast<uint64_t>(re * re + im * im), scale);
  }
}

extern "C" void YSIMD(ownippsMagn_16s_Sfs_ASM)(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len,
                                             int32_t scale) {
  for (int32_t i = 0; i < len; ++i) {
    const int64_t a = re[i], b = im[i];
    dst[i] = ScaledRoot(static_cast<uint64_t>(a * a + b * b), scale);
  }
}

// Converted with rounding to nearest even whatever the caller's rounding
// control, which it finds unchanged afterwards.
extern "C" void YSIMD(ownippsMagn_32sc32s_Sfs_ASM)(const int32_t* src, int32_t* dst, int32_t len, int32_t scale) {
  const unsigned int saved = _mm_getcsr();
  if ((saved & 0x6000u) != 0) _mm_setcsr(saved & ~0x6000u);
  // 2^-scale; beyond +-2000 it is already 0 or infinity, and -scale of the
  // most negative scale would overflow.
  const double factor = std::ldexp(1.0, scale < -2000 ? 2000 : (scale > 2000 ? -2000 : -scale));
  for (int32_t i = 0; i < len; ++i) {
    const double re = src[2 * i], im = src[2 * i + 1];
    double root = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(im * im + re * re)));
    if (scale != 0 && root != 0.0) root = root * factor;
    if (scale <= 0) root = root < 2147483647.0 ? root : 2147483647.0;
    dst[i] = root >= 2147483647.0 ? 2147483647 : _mm_cvtsd_si32(_mm_set_sd(root));
  }
  if ((saved & 0x6000u) != 0) _mm_setcsr(_mm_getcsr() | (saved & 0x6000u));
}
