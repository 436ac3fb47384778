// Copy and fill of 4-byte pixel regions, SSSE3 build.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorProcessorState.h"
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

inline uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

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

extern "C" void YV8(owniCopy_8u_C1_W7)(const uint8_t* s, uint8_t* d, int32_t n, int streaming) {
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
extern "C" void YV8(owniSet_8u_C4_W7)(const uint8_t* pattern32, uint8_t* d, int32_t n, int streaming) {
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

// The general row copier. Contiguous rows are one row; rows narrower than 64
// bytes go piece by piece; copies of 1 MiB or more that reach half the
// largest cache named by the processor bypass it, as does a region whose size
// a 32-bit count cannot hold (its rows then stay apart).
extern "C" void YV8(owniCopy8uas)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                  int32_t rowBytes, int32_t rows) {
  const int64_t total = static_cast<int64_t>(rowBytes) * rows;
  int streaming = 0;
  if (total > INT32_MAX) {
    streaming = 1;
  } else {
    if (rowBytes == srcStep && rowBytes == dstStep) {
      rowBytes = static_cast<int32_t>(total);
      rows = 1;
    }
    if (rowBytes < 64) {
      for (int32_t r = 0; r < rows; ++r) {
        CopyTail(src + static_cast<std::ptrdiff_t>(r) * srcStep, dst + static_cast<std::ptrdiff_t>(r) * dstStep,
                 rowBytes);
      }
      return;
    }
    if (total >= kStreamingBytes) {
      const int64_t cache = YV8(ownsCacheSize)();
      streaming = cache > 0 && total >= cache / 2 ? 1 : 0;
    }
  }
  for (int32_t r = 0; r < rows; ++r) {
    YV8(owniCopy_8u_C1_W7)(src + static_cast<std::ptrdiff_t>(r) * srcStep,
                           dst + static_cast<std::ptrdiff_t>(r) * dstStep, rowBytes, streaming);
  }
}

extern "C" YVecStatus YV8(ippiCopy_8u_C4R)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         YVecSize roiSize) {
  if (!src || !dst) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t rowBytes = static_cast<int64_t>(roiSize.width) * 4;
  // Rows above 1 GiB are copied as columns the copier's row width can hold.
  for (int64_t done = 0; done < rowBytes; done += 0x40000000) {
    const int64_t piece = rowBytes - done < 0x40000000 ? rowBytes - done : 0x40000000;
    YV8(owniCopy8uas)(src + done, srcStep, dst + done, dstStep, static_cast<int32_t>(piece), roiSize.height);
  }
  return YVec::kOk;
}

extern "C" YVecStatus YV8(ippiSet_8u_C4R)(const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize) {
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
    YV8(owniSet_8u_C4_W7)(pattern, dst, static_cast<int32_t>(total), streaming);
    return YVec::kOk;
  }
  for (int32_t r = 0; r < roiSize.height; ++r) {
    uint8_t* row = dst + static_cast<std::ptrdiff_t>(r) * dstStep;
    for (int64_t done = 0; done < rowBytes; done += 0x40000000) {
      const int64_t piece = rowBytes - done < 0x40000000 ? rowBytes - done : 0x40000000;
      YV8(owniSet_8u_C4_W7)(pattern, row + done, static_cast<int32_t>(piece), streaming);
    }
  }
  return YVec::kOk;
}
