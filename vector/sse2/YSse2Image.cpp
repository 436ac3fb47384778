// Kept apart from the SSSE3 image source: the row kernels count in 64 bits and
// return the destination, a region fill weighs streaming from 0x80000 bytes
// (SSSE3: 0x100000), and no row copier joins misaligned lines.
#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "vector/YVectorBasics.h"
#include "vector/YVectorProcessorState.h"
#include "vector/sse2/YSse2Kernels.h"

namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

extern "C" void* w7_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int64_t n, int32_t streaming) {
  void* const start = dst;
  if (n >= 64) {
    if (Addr(dst) % 16 != 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
      const int64_t k = static_cast<int64_t>(16 - Addr(dst) % 16);
      src += k;
      dst += k;
      n -= k;
    }
    if (n >= 64) {
      for (; n >= 64; n -= 64, src += 64, dst += 64) {
        for (int j = 0; j < 64; j += 16) {
          const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j));
          if (streaming)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + j), v);
          else
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + j), v);
        }
      }
      if (streaming) _mm_sfence();
    }
  }
  for (; n >= 8; n -= 8, src += 8, dst += 8) std::memcpy(dst, src, 8);
  for (int64_t size : {4, 2, 1}) {
    if (n >= size) {
      std::memcpy(dst, src, static_cast<size_t>(size));
      src += size;
      dst += size;
      n -= size;
    }
  }
  return start;
}

// pattern: 32 bytes, one pixel repeated; n: whole pixels.
extern "C" void* w7_owniSet_8u_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t n, int32_t streaming) {
  void* const start = dst;
  __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  if (n >= 64 && Addr(dst) % 16 != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), value);
    const int64_t k = static_cast<int64_t>(16 - Addr(dst) % 16);
    dst += k;
    n -= k;
    value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + k));
  }
  if (n >= 64) {
    for (; n >= 64; n -= 64, dst += 64) {
      for (int j = 0; j < 64; j += 16) {
        if (streaming)
          _mm_stream_si128(reinterpret_cast<__m128i*>(dst + j), value);
        else
          _mm_store_si128(reinterpret_cast<__m128i*>(dst + j), value);
      }
    }
    if (streaming) _mm_sfence();
  }
  for (; n >= 16; n -= 16, dst += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), value);
  // The last pixels, backwards from the end of the run; the run's end is a
  // whole number of pixels from its start, so each is the value. After a head
  // jump of k bytes that is no multiple of 4 the rest is not whole pixels:
  // the first pixel then reaches back over bytes already written alike.
  for (; n > 0; n -= 4) std::memcpy(dst + n - 4, pattern, 4);
  return start;
}

extern "C" YVecStatus w7_ippiCopy_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         YVecSize roiSize) {
  if (!src || !dst) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t row = static_cast<int64_t>(roiSize.width) * 4;
  const int64_t total = row * roiSize.height;
  const int32_t streaming = total > 0x100000 ? 1 : 0;
  if (srcStep == row && dstStep == row) {
    w7_owniCopy_8u_C1_W7(src, dst, total, streaming);
    return YVec::kOk;
  }
  for (int32_t r = 0; r < roiSize.height; ++r) {
    w7_owniCopy_8u_C1_W7(src, dst, row, streaming);
    src += static_cast<std::ptrdiff_t>(srcStep);
    dst += static_cast<std::ptrdiff_t>(dstStep);
  }
  return YVec::kOk;
}

extern "C" YVecStatus w7_ippiSet_8u_C4R(const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize) {
  if (!dst || !value) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t row = static_cast<int64_t>(roiSize.width) * 4;
  const int64_t total = row * roiSize.height;
  int32_t streaming = 0;
  if (total > 0x80000) {
    int32_t cache = 0;
    if (ippGetMaxCacheSizeB(&cache) == YVec::kOk) streaming = total >= cache ? 1 : 0;
  }
  uint8_t pattern[32];
  for (int i = 0; i < 32; ++i) pattern[i] = value[i % 4];
  if (dstStep == row) {
    w7_owniSet_8u_C4_W7(pattern, dst, total, streaming);
    return YVec::kOk;
  }
  for (int32_t r = 0; r < roiSize.height; ++r) {
    w7_owniSet_8u_C4_W7(pattern, dst, row, streaming);
    dst += static_cast<std::ptrdiff_t>(dstStep);
  }
  return YVec::kOk;
}
