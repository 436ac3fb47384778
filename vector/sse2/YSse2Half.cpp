// Kept apart from the SSSE3 half conversions: halves widen eight at a time in
// integer vector steps and reach integers through their exact double value;
// the SSSE3 build converts element by element through a clamped float.
#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "vector/sse2/YSse2Kernels.h"
#include "vector/YVectorBits.h"

// Half precision <-> single precision and 16-bit integers. No instruction
// knows half precision here: the bit patterns are assembled with integer
// operations around one multiplication by a power of two that moves the
// exponent between the two biases (2^112 = 2^(127 - 15)).

namespace {

using YVecBits::Bits;
using YVecBits::FloatFromBits;

// The multiplication runs in the caller's MXCSR mode, through the SSE unit.
inline float Mul(float a, float b) { return _mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(a), _mm_set_ss(b))); }

const float kUp112 = FloatFromBits(0x77800000u);    // 2^112
const float kDown112 = FloatFromBits(0x07800000u);  // 2^-112

uint16_t SingleToHalf(float x, int32_t roundMode) {
  const uint32_t sign = (Bits(x) >> 16) & 0x8000u;
  const float a = FloatFromBits(Bits(x) & 0x7FFFFFFFu);
  float limit;
  if (roundMode != 0) {
    limit = 65536.0f;
  } else {
    limit = std::isinf(a) ? 65536.0f : FloatFromBits(0x477FFFFFu);
  }
  const float b = _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(limit), _mm_set_ss(a)));  // a NaN passes through
  uint32_t c = Bits(Mul(b, kDown112));
  uint32_t h;
  if (roundMode != 0) {
    c += 0xFFFu + ((c >> 13) & 1u);
    h = c >> 13;
    if (h > 0x7FFFu) h = 0x7FFFu;
  } else {
    h = (c >> 13) & 0x7FFFu;
  }
  return static_cast<uint16_t>(h | sign);
}

uint16_t IntegerToHalf(int16_t v, int32_t roundMode) {
  const float f = static_cast<float>(v);
  const uint32_t sign = v < 0 ? 0x8000u : 0u;
  uint32_t bits = Bits(f) & 0x7FFFFFFFu;
  if (roundMode != 0) bits += 0xFFFu + ((bits >> 13) & 1u);
  uint32_t high = bits >> 16;
  high = high > 0x3800u ? high - 0x3800u : 0u;
  bits = (high << 16) | (bits & 0xFFFFu);
  if (high == 0) bits = 0;
  return static_cast<uint16_t>(((bits >> 13) & 0x7FFFu) | sign);
}

int16_t HalfToInteger(uint16_t h, int32_t roundMode, int32_t sf) {
  const uint32_t magnitude = h & 0x7FFFu;
  if (magnitude > 0x7C00u) return 0;  // NaN
  const bool negative = (h & 0x8000u) != 0;
  const bool infinite = magnitude == 0x7C00u;
  if (sf > 16) {
    if (!infinite) return 0;
    return negative ? INT16_MIN : INT16_MAX;
  }
  if (infinite) return negative ? INT16_MIN : INT16_MAX;
  // The half's exact value times 2^-sf; normal halves keep all their bits.
  double value = (magnitude >> 10) == 0
                     ? std::ldexp(static_cast<double>(magnitude), -24)
                     : std::ldexp(1024.0 + (magnitude & 0x3FFu), static_cast<int>(magnitude >> 10) - 25);
  value = std::ldexp(value, -sf);
  if (negative) value = -value;
  if (value >= 2147483648.0) return INT16_MAX;
  if (value <= -2147483648.0) return INT16_MIN;
  const int32_t whole = roundMode == 0 ? _mm_cvttsd_si32(_mm_set_sd(value)) : _mm_cvtsd_si32(_mm_set_sd(value));
  return static_cast<int16_t>(whole > INT16_MAX ? INT16_MAX : (whole < INT16_MIN ? INT16_MIN : whole));
}

}  // namespace

// Eight halves a pass: each moved into the upper half of a 32-bit word, the
// magnitude shifted into place, the exponent filled for infinities and NaNs,
// then one multiplication by 2^112.
extern "C" void w7_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len) {
  const __m128i signMask = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
  const __m128i exponent31 = _mm_set1_epi32(0x0F800000);  // half exponent 31 after the shift
  const __m128i allExponent = _mm_set1_epi32(0x7F800000);
  const __m128 scale = _mm_set1_ps(kUp112);
  auto convert4 = [&](__m128i halvesHigh) {
    const __m128i sign = _mm_and_si128(halvesHigh, signMask);
    __m128i m = _mm_srli_epi32(_mm_andnot_si128(signMask, halvesHigh), 3);
    const __m128i special = _mm_cmpeq_epi32(_mm_and_si128(m, exponent31), exponent31);
    m = _mm_or_si128(m, _mm_and_si128(special, allExponent));
    return _mm_mul_ps(_mm_castsi128_ps(_mm_or_si128(m, sign)), scale);
  };
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 8 <= len; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_ps(dst + i, convert4(_mm_unpacklo_epi16(zero, x)));
    _mm_storeu_ps(dst + i + 4, convert4(_mm_unpackhi_epi16(zero, x)));
  }
  for (; i < len; ++i) {
    const __m128i x = _mm_cvtsi32_si128(static_cast<int32_t>(static_cast<uint32_t>(src[i]) << 16));
    _mm_store_ss(dst + i, convert4(x));
  }
}

extern "C" void w7_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t roundMode) {
  for (int32_t i = 0; i < len; ++i) dst[i] = SingleToHalf(src[i], roundMode);
}

extern "C" void w7_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t roundMode) {
  for (int32_t i = 0; i < len; ++i) dst[i] = IntegerToHalf(src[i], roundMode);
}

extern "C" void w7_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t roundMode,
                                           int32_t sf) {
  for (int32_t i = 0; i < len; ++i) dst[i] = HalfToInteger(src[i], roundMode, sf);
}
