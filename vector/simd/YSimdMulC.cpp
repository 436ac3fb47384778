// Products by a constant, every processor build: single elements to the
// destination's 16-byte boundary, then eight elements a step, streamed to a
// destination the source does not share alignment with or past a size that
// would only evict the cache.
#include <cstdint>
#include <cstring>

#include "vector/YVectorLoops.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

// Where streaming and prefetching start: the SSE2 build, meant for
// processors with smaller caches, starts at half the size.
constexpr int32_t kStreamBlocks = YSIMD_MULC_STREAM_BLOCKS;
constexpr int32_t kPrefetchElements = YSIMD_MULC_PREFETCH_ELEMENTS;

using YSimdOps::Address;
using YSimdOps::Aligned16;

// Single elements through memcpy: the destination may be a float array that
// is not even 4-byte aligned.
inline void MulOne(const float* s, float value, float* d) {
  float x;
  std::memcpy(&x, s, 4);
  x = x * value;
  std::memcpy(d, &x, 4);
}

using YSimdOps::LoadPs;

}  // namespace

extern "C" void YSIMD(ownsMulC_32f)(const float* src, float value, float* dst, int32_t len) {
  if (len < 11) {
    for (int32_t i = 0; i < len; ++i) MulOne(src + i, value, dst + i);
    return;
  }
  const __m128 v = _mm_set1_ps(value);
  int32_t i = 0;
  if ((Address(dst) & 3) != 0) {
    const bool srcAligned = Aligned16(src);
    for (; len - i >= 8; i += 8) {
      _mm_storeu_ps(dst + i, _mm_mul_ps(LoadPs(src + i, srcAligned), v));
      _mm_storeu_ps(dst + i + 4, _mm_mul_ps(LoadPs(src + i + 4, srcAligned), v));
    }
  } else {
    const int32_t head = static_cast<int32_t>((4 - (Address(dst) & 15) / 4) & 3);
    for (; i < head; ++i) MulOne(src + i, value, dst + i);
    const bool srcAligned = Aligned16(src + i);
    const int32_t blocks = (len - i) / 8;
    const bool stream = !srcAligned || blocks > kStreamBlocks;
    for (; len - i >= 8; i += 8) {
      const __m128 x = _mm_mul_ps(LoadPs(src + i, srcAligned), v);
      const __m128 y = _mm_mul_ps(LoadPs(src + i + 4, srcAligned), v);
      if (stream) {
        _mm_stream_ps(dst + i, x);
        _mm_stream_ps(dst + i + 4, y);
      } else {
        _mm_store_ps(dst + i, x);
        _mm_store_ps(dst + i + 4, y);
      }
    }
    // The fence makes the streamed blocks visible before the caller hands them on.
    if (stream) _mm_sfence();
  }
  for (; i < len; ++i) MulOne(src + i, value, dst + i);
}

extern "C" YVEC_ALIGNED_LOOPS void YSIMD(ownsMulC_32f_I)(float value, float* v, int32_t len) {
  if (len < 11) {
    for (int32_t i = 0; i < len; ++i) MulOne(v + i, value, v + i);
    return;
  }
  const __m128 c = _mm_set1_ps(value);
  int32_t i = 0;
  bool aligned = false;
  if ((Address(v) & 3) == 0) {
    for (; !Aligned16(v + i); ++i) MulOne(v + i, value, v + i);
    aligned = true;
  }
  const int32_t whole = (len - i) & ~7;
  YVecLoops::ScaleInPlace(v + i, static_cast<size_t>(whole), c, aligned, whole > kPrefetchElements);
  for (i += whole; i < len; ++i) MulOne(v + i, value, v + i);
}
