// Copy and fill of 4-byte pixel regions of the SSE3, SSSE3 and SSE4.1
// builds; the SSE3 build, without PALIGNR, copies a region row by row with
// the single-row kernel, not with the row copier that joins misaligned lines.
// The SSE2 build keeps its own (vector/sse2/YSse2Image.cpp): 64-bit row
// counts, and a region fill that weighs streaming from 0x80000 bytes.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorProcessorState.h"
#include "vector/simd/sse3up/YSimdCopyPieces.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

constexpr int64_t kStreamingBytes = 0x100000;

// 16 source bytes as the row kernel reads them for the source's alignment.
inline __m128i LoadPiece(const uint8_t* s) {
  const uintptr_t a = Address(s) & 15;
  if (a == 0) return _mm_load_si128(reinterpret_cast<const __m128i*>(s));
  if ((a & 7) == 4) {
    uint32_t w[4];
    std::memcpy(w, s, 16);
    return _mm_set_epi32(static_cast<int>(w[3]), static_cast<int>(w[2]), static_cast<int>(w[1]), static_cast<int>(w[0]));
  }
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 8)));
}

void CopyTail(const uint8_t* s, uint8_t* d, int32_t n) {
  for (; n >= 8; n -= 8, s += 8, d += 8) std::memcpy(d, s, 8);
  for (int32_t step : {4, 2, 1}) {
    if (n >= step) {
      std::memcpy(d, s, static_cast<size_t>(step));
      s += step;
      d += step;
      n -= step;
    }
  }
}

}  // namespace

extern "C" void YSIMD(owniCopy_8u_C1_W7)(const uint8_t* s, uint8_t* d, int32_t n, int streaming) {
  if (n >= 64 && (Address(d) & 15) != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    const int32_t k = 16 - static_cast<int32_t>(Address(d) & 15);
    s += k;
    d += k;
    n -= k;
  }
  if (n >= 64) {
    for (; n >= 64; n -= 64, s += 64, d += 64) {
      for (int q = 0; q < 64; q += 16) {
        if (streaming) {
          const __m128i v = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + q)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + q + 8)));
          _mm_stream_si128(reinterpret_cast<__m128i*>(d + q), v);
        } else {
          _mm_store_si128(reinterpret_cast<__m128i*>(d + q), LoadPiece(s + q));
        }
      }
    }
    if (streaming) _mm_sfence();
  }
  CopyTail(s, d, n);
}

// `pattern32` holds eight copies of the pixel, so any 16 bytes starting at a
// pixel-phase offset below 16 are valid.
extern "C" void YSIMD(owniSet_8u_C4_W7)(const uint8_t* pattern32, uint8_t* d, int32_t n, int streaming) {
  const uint8_t* p = pattern32;
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  uint8_t* const end = d + n;
  if (n >= 64 && (Address(d) & 15) != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
    const int32_t k = 16 - static_cast<int32_t>(Address(d) & 15);
    d += k;
    p += k;  // keeps the pattern in phase with the pixels
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  if (end - d >= 64) {
    for (; end - d >= 64; d += 64) {
      for (int q = 0; q < 64; q += 16) {
        if (streaming) {
          _mm_stream_si128(reinterpret_cast<__m128i*>(d + q), v);
        } else {
          _mm_store_si128(reinterpret_cast<__m128i*>(d + q), v);
        }
      }
    }
    if (streaming) _mm_sfence();
  }
  for (; end - d >= 16; d += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
  // Whole pixels from the end backwards, each the pattern's first pixel (the
  // row ends on a pixel boundary); the last may reach back over bytes already
  // written with the same values.
  for (uint8_t* q = end - 4; q + 4 > d; q -= 4) std::memcpy(q, pattern32, 4);
}

#if YSIMD_HAS_SSSE3
namespace {

inline __m128i LoadAligned(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadUnaligned(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreAligned(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }

using YSimdCopy::Move;

// Four 16-byte moves into an aligned destination.
template <bool kAlignedSource>
inline void CopyBlock64(const uint8_t* s, uint8_t* d) {
  __m128i v[4];
  for (int q = 0; q < 4; ++q) v[q] = kAlignedSource ? LoadAligned(s + 16 * q) : LoadUnaligned(s + 16 * q);
  for (int q = 0; q < 4; ++q) StoreAligned(d + 16 * q, v[q]);
}

// The last 0 to 63 bytes forwards, by the count's bits from the highest;
// the destination is 16-byte aligned here.
void CopyTailForward(const uint8_t* s, uint8_t* d, int32_t n) {
  if (n & 32) {
    StoreAligned(d, LoadUnaligned(s));
    StoreAligned(d + 16, LoadUnaligned(s + 16));
    s += 32;
    d += 32;
  }
  if (n & 16) {
    StoreAligned(d, LoadUnaligned(s));
    s += 16;
    d += 16;
  }
  YSimdCopy::MovePiece<8>(s, d, n);
  YSimdCopy::MovePiece<4>(s, d, n);
  YSimdCopy::MovePiece<2>(s, d, n);
  if (n & 1) *d = *s;
}

// Both pointers aligned: the pieces the low bits of n select, from the end
// down, then 64-byte blocks from the end toward the start.
void CopyAlignedBackward(const uint8_t* s, uint8_t* d, int32_t n) {
  const uint8_t* se = s + n;
  uint8_t* de = d + n;
  if (n & 1) *--de = *--se;
  if (n & 2) Move<2>(se -= 2, de -= 2);
  if (n & 4) Move<4>(se -= 4, de -= 4);
  if (n & 8) Move<8>(se -= 8, de -= 8);
  if (n & 16) {
    se -= 16;
    de -= 16;
    StoreAligned(de, LoadAligned(se));
  }
  if (n & 32) {
    se -= 32;
    de -= 32;
    StoreAligned(de, LoadAligned(se));
    StoreAligned(de + 16, LoadAligned(se + 16));
  }
  while (de != d) {
    se -= 64;
    de -= 64;
    CopyBlock64<true>(se, de);
  }
}

// One row of at least 64 bytes through the cache.
void CopyCachedRow(const uint8_t* s, uint8_t* d, int32_t n) {
  if (Address(d) & 15) {
    // One unaligned store aligns the destination; the overlap is written twice.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), LoadUnaligned(s));
    const int32_t k = 16 - static_cast<int32_t>(Address(d) & 15);
    s += k;
    d += k;
    n -= k;
    if (n < 64) {
      CopyTailForward(s, d, n);
      return;
    }
  }
  const uintptr_t sourceOffset = Address(s) & 15;
  if (sourceOffset == 0) {
    // Backwards when the source's page offset lies 1 to 160 bytes below the
    // destination's, cyclically, so loads do not meet the stores just issued.
    const int32_t dist = static_cast<int32_t>(Address(s) & 4095) - static_cast<int32_t>(Address(d) & 4095);
    if (dist >= 3936 || (dist >= -160 && dist < 0)) {
      CopyAlignedBackward(s, d, n);
      return;
    }
    for (; n >= 64; n -= 64, s += 64, d += 64) CopyBlock64<true>(s, d);
    if (n > 0) CopyTailForward(s, d, n);
    return;
  }
  if ((sourceOffset & 3) == 0) {
    StoreAligned(d, LoadUnaligned(s));
    s += 16;
    d += 16;
    n -= 16;
    if (sourceOffset == 4) YSimdCopy::CopyJoinedBlocks<4>(s, d, n);
    if (sourceOffset == 8) YSimdCopy::CopyJoinedBlocks<8>(s, d, n);
    if (sourceOffset == 12) YSimdCopy::CopyJoinedBlocks<12>(s, d, n);
  }
  for (; n >= 64; n -= 64, s += 64, d += 64) CopyBlock64<false>(s, d);
  if (n > 0) CopyTailForward(s, d, n);
}

constexpr int32_t kStreamChunk = 262144;

// One row around the cache: each chunk is first read one byte per 64-byte
// line, pulling it in, then stored with non-temporal stores. The caller
// closes the run with a store fence.
void CopyStreamingRow(const uint8_t* s, uint8_t* d, int32_t n) {
  for (; n > 0 && (Address(d) & 15) != 0; --n) *d++ = *s++;
  for (; n >= kStreamChunk; n -= kStreamChunk, s += kStreamChunk, d += kStreamChunk) {
    for (int32_t o = 0; o < kStreamChunk; o += 64) static_cast<void>(*static_cast<const volatile uint8_t*>(s + o));
    for (int32_t o = 0; o < kStreamChunk; o += 16) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + o), LoadUnaligned(s + o));
    }
  }
  for (int32_t o = n - 64; o >= 0; o -= 64) static_cast<void>(*static_cast<const volatile uint8_t*>(s + o));
  for (; n >= 16; n -= 16, s += 16, d += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(d), LoadUnaligned(s));
  for (; n > 0; --n) *d++ = *s++;
}

}  // namespace

// The general row copier. Contiguous rows are one row; rows narrower than 64
// bytes go piece by piece; copies of 1 MiB or more that reach half the
// largest cache named by the processor bypass it, as does a region whose size
// a 32-bit count cannot hold (its rows then stay apart).
extern "C" void YSIMD(owniCopy8uas)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                  int32_t rowBytes, int32_t rows) {
  const int64_t total = static_cast<int64_t>(rowBytes) * rows;
  bool streaming = total > INT32_MAX;
  if (!streaming) {
    if (rowBytes == srcStep && rowBytes == dstStep) {
      rowBytes = static_cast<int32_t>(total);
      rows = 1;
    }
    if (rowBytes < 64) {
      for (int32_t r = 0; r < rows; ++r) {
        YSimdCopy::SmallCopy(src + static_cast<std::ptrdiff_t>(r) * srcStep,
                              dst + static_cast<std::ptrdiff_t>(r) * dstStep, rowBytes);
      }
      return;
    }
    if (total >= kStreamingBytes) {
      const int64_t cache = YSIMD(ownsCacheSize)();
      streaming = cache > 0 && total >= cache / 2;
    }
  }
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src + static_cast<std::ptrdiff_t>(r) * srcStep;
    uint8_t* d = dst + static_cast<std::ptrdiff_t>(r) * dstStep;
    if (streaming) {
      CopyStreamingRow(s, d, rowBytes);
    } else {
      CopyCachedRow(s, d, rowBytes);
    }
  }
  if (streaming) _mm_sfence();
}
#endif

extern "C" YVecStatus YSIMD(ippiCopy_8u_C4R)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         YVecSize roiSize) {
  if (!src || !dst) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t rowBytes = static_cast<int64_t>(roiSize.width) * 4;
#if !YSIMD_HAS_SSSE3
  const int64_t total = rowBytes * roiSize.height;
  const int streaming = total > kStreamingBytes ? 1 : 0;
  if (srcStep == dstStep && srcStep == rowBytes && total <= INT32_MAX) {
    YSIMD(owniCopy_8u_C1_W7)(src, dst, static_cast<int32_t>(total), streaming);
    return YVec::kOk;
  }
  for (int32_t r = 0; r < roiSize.height; ++r) {
    const std::ptrdiff_t so = static_cast<std::ptrdiff_t>(r) * srcStep;
    const std::ptrdiff_t dof = static_cast<std::ptrdiff_t>(r) * dstStep;
    // Rows above 1 GiB are copied in pieces the kernel's count can hold.
    for (int64_t done = 0; done < rowBytes; done += 0x40000000) {
      const int64_t piece = rowBytes - done < 0x40000000 ? rowBytes - done : 0x40000000;
      YSIMD(owniCopy_8u_C1_W7)(src + so + done, dst + dof + done, static_cast<int32_t>(piece), streaming);
    }
  }
#else
  // Rows above 1 GiB are copied as columns the copier's row width can hold.
  for (int64_t done = 0; done < rowBytes; done += 0x40000000) {
    const int64_t piece = rowBytes - done < 0x40000000 ? rowBytes - done : 0x40000000;
    YSIMD(owniCopy8uas)(src + done, srcStep, dst + done, dstStep, static_cast<int32_t>(piece), roiSize.height);
  }
#endif
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippiSet_8u_C4R)(const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize) {
  if (!dst || !value) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t rowBytes = static_cast<int64_t>(roiSize.width) * 4;
  const int64_t total = rowBytes * roiSize.height;
  int streaming = 0;
  if (total > kStreamingBytes) {
    int32_t cache = 0;
    if (ippGetMaxCacheSizeB(&cache) == YVec::kOk) streaming = total >= cache ? 1 : 0;
  }
  alignas(16) uint8_t pattern[32];
  for (int i = 0; i < 32; ++i) pattern[i] = value[i & 3];
  if (dstStep == rowBytes && total <= INT32_MAX) {
    YSIMD(owniSet_8u_C4_W7)(pattern, dst, static_cast<int32_t>(total), streaming);
    return YVec::kOk;
  }
  for (int32_t r = 0; r < roiSize.height; ++r) {
    uint8_t* row = dst + static_cast<std::ptrdiff_t>(r) * dstStep;
    for (int64_t done = 0; done < rowBytes; done += 0x40000000) {
      const int64_t piece = rowBytes - done < 0x40000000 ? rowBytes - done : 0x40000000;
      YSIMD(owniSet_8u_C4_W7)(pattern, row + done, static_cast<int32_t>(piece), streaming);
    }
  }
  return YVec::kOk;
}
