// Scaled float-to-integer and half-precision conversions of the SSE3, SSSE3
// and SSE4.1 builds.
// Each element goes through the same instructions the vector loops use
// (minimum, maximum, rounding or truncating conversion, saturation), one
// lane at a time, so every result is that of the lane rule.
// The SSE2 build keeps its own (vector/sse2/YSse2Convert.cpp and
// YSse2Half.cpp): vector steps under one MXCSR scope that restores the
// caller's whole register.
#include <emmintrin.h>

#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/YVectorBits.h"

namespace {

using YVecBits::Bits;
using YVecBits::FloatFromBits;

inline int32_t Saturate(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The shared call: multiplier, rounding control, conversion, restore, NaN pass.
template <typename Src, typename Dst, typename Element, typename IsNaN>
void ScaledCall(const Src* src, Dst* dst, int32_t len, int round, int scale, Element element, IsNaN isNaN) {
  const unsigned int saved = _mm_getcsr();
  const float multiplier = scale != 0 ? _mm_cvtss_f32(YSIMD(ownsScaleMul_32f)(scale)) : 1.0f;
  // 0x9FBF clears the rounding field, which selects nearest-even, and the denormals-are-zero bit.
  // Truncation needs no change, since its instruction ignores the rounding field.
  if (round != 0 && (saved & 0x6000u) != 0) _mm_setcsr(saved & 0x9FBFu);
  for (int32_t i = 0; i < len; ++i) dst[i] = element(src[i], multiplier);
  const unsigned int exitValue = _mm_getcsr();
  // A changed rounding field or a newly raised invalid flag brings back the entry value, with
  // denormals-are-zero cleared. exitValue still holds the invalid flag for the test below.
  if (((exitValue ^ saved) & 0x6001u) != 0) _mm_setcsr(saved & 0xFFBFu);
  // A NaN raises the invalid flag in the minimum or the conversion, so the second pass is skipped
  // when the flag is clear. Overflow or a flag already set on entry also triggers it, at the cost
  // of time only. It reads src again, so dst must not overlap src.
  if (exitValue & 1u) {
    for (int32_t i = 0; i < len; ++i)
      if (isNaN(src[i])) dst[i] = 0;
  }
}

inline int32_t Convert(float y, int round) {
  return round == 0 ? _mm_cvttss_si32(_mm_set_ss(y)) : _mm_cvtss_si32(_mm_set_ss(y));
}

inline float Scaled(float x, float multiplier, int scale) { return scale != 0 ? x * multiplier : x; }

// The operand order matters: for a NaN the minimum returns its second operand, here the bound, and
// raises the invalid flag that ScaledCall tests.
inline float MinWith(float y, float bound) { return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(y), _mm_set_ss(bound))); }

bool FloatNaN(float x) { return (Bits(x) & 0x7FFFFFFFu) > 0x7F800000u; }
// An infinity has the high word 0x7FF00000 and a zero low word, so the low word decides when the
// high words are equal.
bool DoubleNaN(double x) {
  const uint64_t b = Bits(x);
  const uint32_t high = static_cast<uint32_t>(b >> 32) & 0x7FFFFFFFu;
  return high > 0x7FF00000u || (high == 0x7FF00000u && static_cast<uint32_t>(b) != 0);
}

}  // namespace

// Returns 2^-scale in all four lanes: scale 3 gives 0.125, scale -3 gives 8.
extern "C" __m128 YSIMD(ownsScaleMul_32f)(int32_t scale) {
  volatile float m = 1.0f;
  if (scale > 0) {
    for (int32_t i = 0; i < scale; ++i) m = m * 0.5f;
  } else {
    for (int32_t i = 0; i < -scale; ++i) m = m * 2.0f;
  }
  return _mm_set1_ps(m);
}

extern "C" void YSIMD(ownippsCnvrt_32f8s_Sfs)(const float* src, int8_t* dst, int32_t len, int32_t round, int32_t scale) {
  ScaledCall(src, dst, len, round, scale, [&](float x, float m) {
    // The bound comes before the conversion because a large positive value would convert to
    // 0x80000000 and saturate to -128. Negative overflow needs no bound: that same result already
    // saturates to the right end.
    const int32_t v = Convert(MinWith(Scaled(x, m, scale), 127.0f), round);
    return static_cast<int8_t>(Saturate(Saturate(v, -32768, 32767), -128, 127));
  }, FloatNaN);
}

extern "C" void YSIMD(ownippsCnvrt_32f8u_Sfs)(const float* src, uint8_t* dst, int32_t len, int32_t round, int32_t scale) {
  ScaledCall(src, dst, len, round, scale, [&](float x, float m) {
    const int32_t v = Convert(MinWith(Scaled(x, m, scale), 255.0f), round);
    return static_cast<uint8_t>(Saturate(Saturate(v, -32768, 32767), 0, 255));
  }, FloatNaN);
}

extern "C" void YSIMD(ownippsCnvrt_32f16s_Sfs)(const float* src, int16_t* dst, int32_t len, int32_t round,
                                             int32_t scale) {
  ScaledCall(src, dst, len, round, scale, [&](float x, float m) {
    return static_cast<int16_t>(Saturate(Convert(MinWith(Scaled(x, m, scale), 32767.0f), round), -32768, 32767));
  }, FloatNaN);
}

extern "C" void YSIMD(ownippsCnvrt_32f16u_Sfs)(const float* src, uint16_t* dst, int32_t len, int32_t round,
                                             int32_t scale) {
  ScaledCall(src, dst, len, round, scale, [&](float x, float m) {
    const float y = _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(Scaled(x, m, scale)), _mm_setzero_ps()));
    // Subtracting 32768 lets signed saturation serve an unsigned range, and the final XOR adds it
    // back. 40000 becomes 7232 and returns as 40000; 70000 becomes 37232, is limited to 32767 and
    // returns as 65535. An input of 2^31 or more converts to 0x80000000, wraps to 0x7FFF8000 and
    // also ends at 65535.
    const uint32_t biased = static_cast<uint32_t>(Convert(y, round)) + 0xFFFF8000u;  // wraps like the 32-bit add
    const int32_t s = Saturate(static_cast<int32_t>(biased), -32768, 32767);
    return static_cast<uint16_t>(static_cast<uint16_t>(s) ^ 0x8000u);
  }, [](float) { return false; });  // the maximum with 0 already turned NaN into 0
}

extern "C" void YSIMD(ownippsCnvrt_32f32s_Sfs)(const float* src, int32_t* dst, int32_t len, int32_t round,
                                             int32_t scale) {
  ScaledCall(src, dst, len, round, scale, [&](float x, float m) {
    const float y = Scaled(x, m, scale);
    int32_t v = Convert(y, round);
    // No float equals 2147483647, so a minimum cannot limit the value beforehand. 0x4F000000 is
    // 2^31, and the signed comparison leaves negative inputs at 0x80000000, their correct limit.
    if (static_cast<int32_t>(Bits(y)) > 0x4EFFFFFF) v = ~v;  // positive overflow: indefinite becomes the maximum
    return v;
  }, FloatNaN);
}

extern "C" void YSIMD(ownippsCnvrt_64f32s_Sfs)(const double* src, int32_t* dst, int32_t len, int32_t round,
                                             int32_t scale) {
  ScaledCall(src, dst, len, round, scale, [&](double x, float m) {
    const double y = scale != 0 ? x * static_cast<double>(m) : x;
    // A double holds 2147483647 exactly, so the bound can be applied before the conversion here.
    const __m128d c = _mm_min_sd(_mm_set_sd(y), _mm_set_sd(2147483647.0));
    return round == 0 ? _mm_cvttsd_si32(c) : _mm_cvtsd_si32(c);
  }, DoubleNaN);
}

// ---- half precision ----

extern "C" void YSIMD(ownippsCnvrt_16s16f)(const int16_t* src, uint16_t* dst, int32_t len, int32_t round) {
  for (int32_t i = 0; i < len; ++i) {
    uint32_t b = Bits(static_cast<float>(src[i]));
    // Rounds to nearest-even before the low 13 bits are dropped: a tie carries only when the last
    // kept bit is odd. Thus 2049 becomes 2048 and 2051 becomes 2052.
    if (round != 0) b += 0xFFFu + ((b >> 13) & 1u);
    uint32_t upper = b >> 16;
    // 0x3800 is the exponent bias difference, 127 - 15 = 112, at its place in the upper half. Zero
    // lies below it and stays zero; for 1, 0x3F80 becomes 0x0780, which ends as 0x3C00.
    upper = upper >= 0x3800u ? upper - 0x3800u : 0u;
    b = (upper << 16) | (b & 0xFFFFu);
    dst[i] = static_cast<uint16_t>(((b >> 13) & 0x7FFFu) | (src[i] < 0 ? 0x8000u : 0u));
  }
}

namespace {

inline float HalfToFloat(uint16_t h) {
  const uint32_t w = static_cast<uint32_t>(h) << 16;
  // Puts exponent and fraction at the float's positions; the multiplication then corrects the
  // bias. 0x3C00 becomes 2^-112 and returns as 1.0. A subnormal half passes through a subnormal
  // float, so denormals-are-zero must be off.
  uint32_t m = ((w & 0x7FFFFFFFu) >> 3) | (w & 0x80000000u);
  // A full exponent field keeps infinity and NaN unchanged in kind by the multiplication.
  if ((h & 0x7C00u) == 0x7C00u) m |= 0x7F800000u;
  return FloatFromBits(m) * FloatFromBits(0x77800000u);  // 2^112
}

}  // namespace

extern "C" void YSIMD(ownippsCnvrt_16f32f)(const uint16_t* src, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = HalfToFloat(src[i]);
}

extern "C" void YSIMD(ownippsCnvrt_32f16f_Asm)(const float* src, uint16_t* dst, int32_t len, int32_t round) {
  const __m128 down = _mm_set_ss(FloatFromBits(0x07800000u));  // 2^-112
  for (int32_t i = 0; i < len; ++i) {
    const uint32_t bits = Bits(src[i]);
    const uint32_t sign = (bits >> 31) << 15;
    const float a = FloatFromBits(bits & 0x7FFFFFFFu);
    uint32_t r;
    if (round != 0) {
      // The limit 65536 becomes 0x7C00, the half infinity, after scaling. The NaN survives because
      // it is the second operand, and the cap at 0x7FFF below keeps it a NaN.
      const float c = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(65536.0f), _mm_set_ss(a)));  // a NaN passes through
      const uint32_t y = Bits(_mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(c), down)));
      r = (y + 0xFFFu + ((y >> 13) & 1u)) >> 13;
      if (r > 0x7FFFu) r = 0x7FFFu;
    } else {
      // Truncation must not turn a finite value into infinity, so those stop just below 65536 and
      // give 0x7BFF, which is 65504. Infinity gets the bound 65536 and gives 0x7C00.
      const float bound = (bits & 0x7FFFFFFFu) < 0x7F800000u ? FloatFromBits(0x477FFFFFu) : 65536.0f;
      const float c = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(bound), _mm_set_ss(a)));
      const uint32_t y = Bits(_mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(c), down)));
      r = (y >> 13) & 0x7FFFu;
    }
    dst[i] = static_cast<uint16_t>(r | sign);
  }
}

extern "C" void YSIMD(ownippsCnvrt_16f16s_Asm)(const uint16_t* src, int16_t* dst, int32_t len, int32_t round,
                                           int32_t scale) {
  for (int32_t i = 0; i < len; ++i) {
    const uint16_t h = src[i];
    const uint32_t magnitude = h & 0x7FFFu;
    const bool negative = (h & 0x8000u) != 0;
    int32_t v;
    if (magnitude > 0x7C00u) {
      v = 0;
    } else if (magnitude == 0x7C00u) {
      v = negative ? -32768 : 32767;
    } else if (scale > 16) {
      v = 0;  // 65504 * 2^-17 is below one half
    } else {
      // The exact scaled value, limited well beyond the 16-bit range before
      // the conversion, so a magnitude of 2^31 or more still saturates.
      double d = static_cast<double>(HalfToFloat(h));
      for (int32_t k = 0; k < scale; ++k) d *= 0.5;
      // Stops once the limit is reached, so 1.0 with scale -20 doubles 16 times and then saturates
      // to 32767.
      for (int32_t k = 0; k < -scale && d < 65536.0 && d > -65536.0; ++k) d *= 2.0;
      if (d > 65536.0) d = 65536.0;
      if (d < -65536.0) d = -65536.0;
      // The cast to float is exact, as a half has at most 11 significant bits and scaling moves
      // only the exponent; rounding happens once, in Convert.
      v = Saturate(Convert(static_cast<float>(d), round), -32768, 32767);
    }
    dst[i] = static_cast<int16_t>(v);
  }
}
