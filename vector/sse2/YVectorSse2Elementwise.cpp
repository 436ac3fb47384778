// Kept apart from the SSSE3 absolute values and reversals: sign masks where
// that build has the absolute-value instruction, a walk that aligns only the
// destination, and the out-of-place reversals no other build has.
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/sse2/YVectorSse2.h"

namespace {


inline __m128i LoadI(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void StoreI(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Elements before the destination's first 16-byte boundary, at most len.
template <typename T>
int32_t HeadCount(const T* dst, int32_t len) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(dst);
  if (a % sizeof(T) != 0) return 0;  // cannot be aligned: the body stores unaligned
  const int32_t head = static_cast<int32_t>((16 - a % 16) % 16 / sizeof(T));
  return head < len ? head : len;
}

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

// ---- absolute value ----

extern "C" void w7_ownippsAbs_32f(const float* src, float* dst, int32_t len) {
  const int32_t head = HeadCount(dst, len);
  const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  int32_t i = 0;
  for (; i < head; ++i) _mm_store_ss(dst + i, _mm_and_ps(_mm_load_ss(src + i), mask));
  for (; i + 4 <= len; i += 4) _mm_storeu_ps(dst + i, _mm_and_ps(_mm_loadu_ps(src + i), mask));
  for (; i < len; ++i) _mm_store_ss(dst + i, _mm_and_ps(_mm_load_ss(src + i), mask));
}

extern "C" void w7_ownippsAbs_64f(const double* src, double* dst, int32_t len) {
  const int32_t head = HeadCount(dst, len);
  const __m128d mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
  int32_t i = 0;
  for (; i < head; ++i) _mm_store_sd(dst + i, _mm_and_pd(_mm_load_sd(src + i), mask));
  for (; i + 2 <= len; i += 2) _mm_storeu_pd(dst + i, _mm_and_pd(_mm_loadu_pd(src + i), mask));
  for (; i < len; ++i) _mm_store_sd(dst + i, _mm_and_pd(_mm_load_sd(src + i), mask));
}

// (x ^ s) - s with signed saturation turns -32768 into 32767.
extern "C" void w7_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t len) {
  int32_t i = 0;
  for (; i + 8 <= len; i += 8) {
    const __m128i x = LoadI(src + i);
    const __m128i s = _mm_srai_epi16(x, 15);
    StoreI(dst + i, _mm_subs_epi16(_mm_xor_si128(x, s), s));
  }
  for (; i < len; ++i) dst[i] = src[i] == INT16_MIN ? INT16_MAX : static_cast<int16_t>(src[i] < 0 ? -src[i] : src[i]);
}

// (x ^ s) - (e ^ s), e marking the most negative value, gives 2147483647 for it.
extern "C" void w7_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t len) {
  const __m128i minimum = _mm_set1_epi32(INT32_MIN);
  int32_t i = 0;
  for (; i + 4 <= len; i += 4) {
    const __m128i x = LoadI(src + i);
    const __m128i s = _mm_srai_epi32(x, 31);
    const __m128i e = _mm_cmpeq_epi32(x, minimum);
    StoreI(dst + i, _mm_sub_epi32(_mm_xor_si128(x, s), _mm_xor_si128(e, s)));
  }
  for (; i < len; ++i) dst[i] = src[i] == INT32_MIN ? INT32_MAX : (src[i] < 0 ? -src[i] : src[i]);
}

// ---- reversal ----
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

// In place: blocks from both ends are loaded before either is stored, and
// the middle (fewer than two blocks) is exchanged element by element.
extern "C" void w7_ownsFlip_32f_I_W7(float* a, int32_t len) {
  int32_t lo = 0, hi = len;  // hi: one past the back element
  for (; hi - lo >= 8; lo += 4, hi -= 4) {
    const __m128 front = _mm_loadu_ps(a + lo);
    const __m128 back = _mm_loadu_ps(a + hi - 4);
    _mm_storeu_ps(a + lo, Reverse4(back));
    _mm_storeu_ps(a + hi - 4, Reverse4(front));
  }
  for (; hi - lo >= 2; ++lo, --hi) {
    uint32_t x, y;
    std::memcpy(&x, a + lo, 4);
    std::memcpy(&y, a + hi - 1, 4);
    std::memcpy(a + lo, &y, 4);
    std::memcpy(a + hi - 1, &x, 4);
  }
}

namespace {

// Whole vectors from both ends, each reversed by `reverse`, while two fit
// between them; then single elements.
template <typename T, typename Reverse>
void FlipInPlace(T* a, int32_t len, Reverse reverse) {
  constexpr int32_t kLanes = 16 / sizeof(T);
  int32_t lo = 0, hi = len;
  for (; hi - lo >= 2 * kLanes; lo += kLanes, hi -= kLanes) {
    const __m128i front = LoadI(a + lo);
    const __m128i back = LoadI(a + hi - kLanes);
    StoreI(a + lo, reverse(back));
    StoreI(a + hi - kLanes, reverse(front));
  }
  for (; hi - lo >= 2; ++lo, --hi) {
    const T t = a[lo];
    a[lo] = a[hi - 1];
    a[hi - 1] = t;
  }
}

}  // namespace

extern "C" void w7_ownsFlip_16u_I_W7(uint16_t* a, int32_t len) { FlipInPlace(a, len, Reverse8x16); }

extern "C" void w7_ownsFlip_8u_I_W7(uint8_t* a, int32_t len) { FlipInPlace(a, len, Reverse16x8); }
