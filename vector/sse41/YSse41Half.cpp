// Half-precision conversions, built from integer and single-precision
// operations on bit patterns (the processor has no half-precision
// instructions at this level).
#include <emmintrin.h>

#include <cstring>

#include "vector/sse41/YSse41Convert.h"

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// A product in single precision at run time, under the caller's environment
// (rounding, flush-to-zero, denormals-are-zero), never folded by the compiler.
float MulRuntime(float a, uint32_t factorBits) {
  return _mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(a), _mm_set_ss(FromBits(factorBits))));
}

int16_t SaturateTo16(int32_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

uint16_t IntToHalf(int16_t x, bool rounding) {
  const uint32_t b = Bits(static_cast<float>(x));
  uint32_t r;
  uint32_t s;
  if (rounding) {
    const uint32_t t = b + 0xFFFu;
    r = t + ((b >> 13) & 1u);
    s = static_cast<uint32_t>(static_cast<int32_t>(t) >> 16) & 0xFFFF8000u;
  } else {
    r = b;
    s = static_cast<uint32_t>(static_cast<int32_t>(x)) & 0xFFFF8000u;
  }
  // Exponent from bias 127 to bias 15 in the upper half, saturating at 0.
  const uint32_t upper = r >> 16;
  r = ((upper >= 0x3800u ? upper - 0x3800u : 0u) << 16) | (r & 0xFFFFu);
  return static_cast<uint16_t>(SaturateTo16(static_cast<int32_t>((r >> 13) | s)));
}

float HalfToFloat(uint16_t h) {
  uint32_t w = (static_cast<uint32_t>(h & 0x8000u) << 16) | (static_cast<uint32_t>(h & 0x7FFFu) << 13);
  if ((h & 0x7C00u) == 0x7C00u) w |= 0x7F800000u;
  return MulRuntime(FromBits(w), 0x77800000u);  // 2^112
}

int16_t HalfToInt(uint16_t h, bool rounding, int32_t scaleFactor) {
  if ((h & 0x7FFFu) > 0x7C00u) return 0;  // NaN
  const bool negative = (h & 0x8000u) != 0;
  if ((h & 0x7FFFu) == 0x7C00u) return negative ? -32768 : 32767;
  if (scaleFactor > 16) return 0;  // every finite half times 2^-17 lies below 0.5
  // The value, exact in double, scaled, clamped to the range and converted;
  // exact for subnormal halves at every scale factor.
  const uint32_t magnitude = h & 0x7FFFu;
  const int exponent = static_cast<int>(magnitude >> 10);
  const double fraction = static_cast<double>(magnitude & 0x3FFu);
  double v = exponent == 0 ? fraction : (1024.0 + fraction);
  int shift = (exponent == 0 ? -24 : exponent - 25) - scaleFactor;
  while (shift > 0 && v < 65536.0) {
    v *= 2.0;
    --shift;
  }
  while (shift < 0 && v != 0.0) {
    if (shift < -60) {
      v = 0.0;  // far below one half
      break;
    }
    v *= 0.5;  // exact: a half has 11 significant bits
    ++shift;
  }
  if (shift > 0) v = 65536.0;
  if (negative) v = -v;
  if (v > 32767.0) v = 32767.0;
  if (v < -32768.0) v = -32768.0;
  const __m128d d = _mm_set_sd(v);
  return static_cast<int16_t>(rounding ? _mm_cvtsd_si32(d) : _mm_cvttsd_si32(d));
}

uint16_t FloatToHalf(float x, bool rounding) {
  const uint32_t bits = Bits(x);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const uint32_t a = bits & 0x7FFFFFFFu;
  uint32_t c;
  if (rounding) {
    c = (a > 0x47800000u && a <= 0x7F800000u) ? 0x47800000u : a;  // NaNs pass through
  } else {
    const uint32_t bound = a < 0x7F800000u ? 0x477FFFFFu : 0x47800000u;
    c = (a > 0x7F800000u) ? a : (a < bound ? a : bound);
  }
  uint32_t p = Bits(MulRuntime(FromBits(c), 0x07800000u));  // 2^-112
  uint32_t r;
  if (rounding) {
    p = p + 0xFFFu + ((p >> 13) & 1u);
    r = static_cast<uint32_t>(SaturateTo16(static_cast<int32_t>((p >> 13) & 0x7FFFFFFFu))) & 0xFFFFu;
  } else {
    r = (p >> 13) & 0x7FFFu;
  }
  return static_cast<uint16_t>(r | sign);
}

}  // namespace

extern "C" void p8_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t rndMode) {
  for (int32_t i = 0; i < len; ++i) dst[i] = IntToHalf(src[i], rndMode != 0);
}

extern "C" void p8_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t rndMode,
                                           int32_t scaleFactor) {
  for (int32_t i = 0; i < len; ++i) dst[i] = HalfToInt(src[i], rndMode != 0, scaleFactor);
}

extern "C" void p8_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = HalfToFloat(src[i]);
}

extern "C" void p8_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t rndMode) {
  for (int32_t i = 0; i < len; ++i) dst[i] = FloatToHalf(src[i], rndMode != 0);
}
