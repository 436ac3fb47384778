// Kept apart from the SSSE3 scaled magnitudes: a double estimate corrected by
// exact 128-bit comparisons of squares, where the SSSE3 build takes an integer
// square root and one rounding test.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "vector/sse2/YVectorSse2.h"

// Integer magnitudes |z| 2^-sf rounded to the nearest integer (ties to even)
// and saturated. The 16-bit results are exact: an estimate of the root is
// corrected by integer comparisons of squares.

namespace {

using U128 = unsigned __int128;

// Compares sqrt(S) 2^-sf with m / 2 exactly: the sign of 4S - m^2 4^sf.
int CompareHalf(uint32_t S, uint64_t m, int32_t sf) {
  U128 left = static_cast<U128>(S) * 4u;
  U128 right = static_cast<U128>(m) * m;
  if (sf > 0)
    right <<= 2 * sf;
  else
    left <<= -2 * sf;
  return left < right ? -1 : (left > right ? 1 : 0);
}

int16_t NearestRoot16(uint32_t S, int32_t sf) {
  if (S == 0) return 0;
  if (sf >= 17) return 0;  // at most sqrt(2^31) / 2^17 < 0.5
  if (sf <= -16) return INT16_MAX;
  uint64_t n = static_cast<uint64_t>(std::ldexp(std::sqrt(static_cast<double>(S)), -sf));
  while (n > 0 && CompareHalf(S, 2 * n, sf) < 0) --n;      // n <= value
  while (CompareHalf(S, 2 * (n + 1), sf) >= 0) ++n;        // value < n + 1
  const int above = CompareHalf(S, 2 * n + 1, sf);          // against n + 1/2
  if (above > 0 || (above == 0 && (n & 1u))) ++n;
  return static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
}

// Re^2 + im^2 of two 16-bit parts, exact modulo 2^32 (both -32768: 2^31).
inline uint32_t SumOfSquares(int16_t re, int16_t im) {
  return static_cast<uint32_t>(static_cast<int32_t>(re) * re) + static_cast<uint32_t>(static_cast<int32_t>(im) * im);
}

}  // namespace

extern "C" void w7_ownippsMagn_16sc16s_Sfs_ASM(const int16_t* src, int16_t* dst, int32_t len, int32_t sf) {
  for (int32_t i = 0; i < len; ++i) dst[i] = NearestRoot16(SumOfSquares(src[2 * i], src[2 * i + 1]), sf);
}

extern "C" void w7_ownippsMagn_16s_Sfs_ASM(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t sf) {
  for (int32_t i = 0; i < len; ++i) dst[i] = NearestRoot16(SumOfSquares(re[i], im[i]), sf);
}

// Double precision, converted with rounding to nearest even whatever the
// caller's rounding control, which it finds unchanged afterwards.
extern "C" void w7_ownippsMagn_32sc32s_Sfs_ASM(const int32_t* src, int32_t* dst, int32_t len, int32_t sf) {
  const uint32_t saved = _mm_getcsr();
  if ((saved & 0x6000u) != 0) _mm_setcsr(saved & ~0x6000u);
  double factor = 1.0;
  if (sf >= -1023 && sf <= 1022) {
    const uint64_t bits = static_cast<uint64_t>(1023 - sf) << 52;
    std::memcpy(&factor, &bits, 8);
  }
  for (int32_t i = 0; i < len; ++i) {
    const double re = src[2 * i], im = src[2 * i + 1];
    double d = std::sqrt(re * re + im * im);
    if (sf > 1022) {
      d = 0.0;
    } else if (sf < -1023) {
      d = d == 0.0 ? 0.0 : 2147483647.0;
    } else if (sf != 0) {
      d = d * factor;
    }
    if (sf <= 0 && d > 2147483647.0) d = 2147483647.0;
    dst[i] = _mm_cvtsd_si32(_mm_set_sd(d));
  }
  const uint32_t now = _mm_getcsr();
  if ((now & 0x6000u) != (saved & 0x6000u)) _mm_setcsr((now & ~0x6000u) | (saved & 0x6000u));
}
