// The out-of-place reversals, which only the SSE2 build has (the in-place
// ones are vector/simd/YSimdFlip.cpp, the absolute values
// vector/simd/YSimdAbs.cpp).
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/sse2/YSse2Kernels.h"

namespace {

inline __m128i LoadI(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void StoreI(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

inline __m128 Reverse4(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

inline __m128i Reverse8x16(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
}

inline __m128i Reverse16x8(__m128i v) {
  v = Reverse8x16(v);
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

}  // namespace

// Elements move as bit patterns. Out of place the arrays must not overlap.

extern "C" void w7_ownsFlip_32f_W7(const float* src, float* dst, int32_t len) {
  int32_t i = 0;
  for (; i + 4 <= len; i += 4) _mm_storeu_ps(dst + i, Reverse4(_mm_loadu_ps(src + len - 4 - i)));
  for (; i < len; ++i) std::memcpy(dst + i, src + len - 1 - i, 4);
}

extern "C" void w7_ownsFlip_16u_W7(const uint16_t* src, uint16_t* dst, int32_t len) {
  int32_t i = 0;
  for (; i + 8 <= len; i += 8) StoreI(dst + i, Reverse8x16(LoadI(src + len - 8 - i)));
  for (; i < len; ++i) dst[i] = src[len - 1 - i];
}

extern "C" void w7_ownsFlip_8u_W7(const uint8_t* src, uint8_t* dst, int32_t len) {
  int32_t i = 0;
  for (; i + 16 <= len; i += 16) StoreI(dst + i, Reverse16x8(LoadI(src + len - 16 - i)));
  for (; i < len; ++i) dst[i] = src[len - 1 - i];
}
