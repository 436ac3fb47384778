// Copy, fill and zero kernels of the SSE3, SSSE3 and SSE4.1 builds: where
// the SSE3 build's copy takes other steps (YSIMD_SSE3_BYTE_COPY), or the
// builds without PALIGNR cannot join aligned lines, the piece is marked
// below. The moves are in YSimdMovement.cpp, the checked entry points in
// vector/simd/YSimdMemory.cpp.
// The SSE2 build's copies (vector/sse2/YSse2Movement.cpp) write the same
// bytes by other steps: streaming from 128 KiB, 4-byte words below 64 bytes.
#include <emmintrin.h>
#include <pmmintrin.h>
#include <tmmintrin.h>

#include <cstring>
#include <utility>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorMemory.h"
#include "vector/simd/sse3up/YSimdCopyPieces.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

#if YSIMD_SSE3_BYTE_COPY
inline void Word4(const uint8_t* s, uint8_t* d) {
  uint32_t w;
  std::memcpy(&w, s, 4);
  std::memcpy(d, &w, 4);
}

// The SSE3 build's copies below 64 bytes: aligned 4-byte words from the end
// backwards, with overlapping words at both ends.
void SmallCopy(const uint8_t* s, uint8_t* d, int64_t n) {
  if (n >= 4) {
    Word4(s + n - 4, d + n - 4);
    const int32_t r = static_cast<int32_t>((reinterpret_cast<uintptr_t>(d) + n) & 3);
    int64_t o = n - r - 4;
    for (; o >= 0; o -= 4) Word4(s + o, d + o);
    if (o + 4 > 0) Word4(s, d);
    return;
  }
  for (int64_t i = n - 1; i >= 0; --i) d[i] = s[i];
}

// The SSE3 build reads a misaligned source with the load made for it, weighs
// the page offsets of an aligned copy only from 512 bytes on, and streams
// from 512 KiB (the SSSE3 build from 1 MiB).
constexpr int64_t kPageOffsetsFrom = 512;
constexpr int64_t kStreamFrom = 524288;
#else
using YSimdCopy::SmallCopy;

constexpr int64_t kPageOffsetsFrom = 0;
constexpr int64_t kStreamFrom = 1048576;
#endif

using YSimdOps::Aligned16;
using YSimdOps::LoadUnaligned;

void CopyAlignedForward(const uint8_t* s, uint8_t* d, int64_t n) {
  for (; n >= 64; n -= 64, s += 64, d += 64) {
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i e = _mm_load_si128(reinterpret_cast<const __m128i*>(s + 48));
    _mm_store_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), e);
  }
  for (int32_t step = 32; step >= 1; step /= 2) {
    if (n & step) {
      std::memcpy(d, s, static_cast<size_t>(step));
      s += step;
      d += step;
    }
  }
}

void CopyAlignedBackward(const uint8_t* s, uint8_t* d, int64_t n) {
  const uint8_t* se = s + n;
  uint8_t* de = d + n;
  const int32_t rest = static_cast<int32_t>(n & 63);
  for (int32_t step = 1; step <= 32; step *= 2) {
    if (rest & step) {
      se -= step;
      de -= step;
      std::memcpy(de, se, static_cast<size_t>(step));
    }
  }
  for (int64_t blocks = n >> 6; blocks > 0; --blocks) {
    se -= 64;
    de -= 64;
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(se));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(se + 16));
    const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(se + 32));
    const __m128i e = _mm_load_si128(reinterpret_cast<const __m128i*>(se + 48));
    _mm_store_si128(reinterpret_cast<__m128i*>(de), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(de + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(de + 32), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(de + 48), e);
  }
}

void CopyBothAligned(const uint8_t* s, uint8_t* d, int64_t n) {
  // Forwards only where the source's page offset leads the destination's by
  // a little, so loads never wait on the stores just issued.
  const int32_t dist = static_cast<int32_t>(reinterpret_cast<uintptr_t>(s) & 4095) -
                       static_cast<int32_t>(reinterpret_cast<uintptr_t>(d) & 4095);
  if (n >= kPageOffsetsFrom && ((dist >= 1 && dist <= 160) || dist < -3936)) {
    CopyAlignedForward(s, d, n);
  } else {
    CopyAlignedBackward(s, d, n);
  }
}

// One 64-byte step from any source into an aligned destination.
inline void CopyUnaligned64(const uint8_t* s, uint8_t* d) {
  const __m128i a = LoadUnaligned(s);
  const __m128i b = LoadUnaligned(s + 16);
  const __m128i c = LoadUnaligned(s + 32);
  const __m128i e = LoadUnaligned(s + 48);
  _mm_store_si128(reinterpret_cast<__m128i*>(d), a);
  _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), b);
  _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), c);
  _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), e);
}

// A source on a 4-byte boundary is read only by aligned lines, joined by
// the byte offset.
template <int kOffset>
void CopyJoined(const uint8_t* s, uint8_t* d, int64_t n) {
  _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  s += 16;
  d += 16;
  n -= 16;
  YSimdCopy::CopyJoinedBlocks<kOffset>(s, d, n);
  if (n >= 64) {
    CopyUnaligned64(s, d);
    s += 64;
    d += 64;
    n -= 64;
  }
  if (n > 0) SmallCopy(s, d, n);
}

void CopyMisalignedSource(const uint8_t* s, uint8_t* d, int64_t n) {
#if YSIMD_HAS_SSSE3
  switch (reinterpret_cast<uintptr_t>(s) & 15) {
    case 4:
      CopyJoined<4>(s, d, n);
      return;
    case 8:
      CopyJoined<8>(s, d, n);
      return;
    case 12:
      CopyJoined<12>(s, d, n);
      return;
    default:
      break;
  }
#endif
  for (; n >= 64; n -= 64, s += 64, d += 64) CopyUnaligned64(s, d);
  if (n > 0) SmallCopy(s, d, n);
}

void CopyStreaming(const uint8_t* s, uint8_t* d, int64_t n) {
  volatile uint8_t sink = 0;
  while (n >= 262144) {
    for (int32_t o = 0; o < 262144; o += 64) sink = sink + s[o];
    for (int32_t o = 0; o < 262144; o += 16) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o)));
    }
    s += 262144;
    d += 262144;
    n -= 262144;
  }
  for (int64_t o = n - 64; o >= 0; o -= 64) sink = sink + s[o];
  for (; n >= 16; n -= 16, s += 16, d += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
  }
  _mm_sfence();
  if (n > 0) SmallCopy(s, d, n);
}

// Stores `bytes` (a multiple of the element size, at least 16) of the
// replicated pattern at an element-aligned destination.
void FillPattern(__m128i pattern, uint8_t* d, int64_t bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), pattern);
  uint8_t* const end = d + bytes;
  uint8_t* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(d) + 16) & ~uintptr_t{15});
  for (; end - p >= 64; p += 64) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), pattern);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), pattern);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), pattern);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), pattern);
  }
  for (; end - p >= 16; p += 16) _mm_store_si128(reinterpret_cast<__m128i*>(p), pattern);
  if (end > p) _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), pattern);
}

void StreamPattern(__m128i pattern, uint8_t* d, int64_t bytes) {
  uint8_t* p = d;
  for (; bytes >= 16; bytes -= 16, p += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(p), pattern);
  _mm_sfence();
  if (bytes > 0) std::memcpy(p, &pattern, static_cast<size_t>(bytes));  // pattern phase kept: p is 16-aligned
}

// A fill of `count` elements of `size` bytes at an element-aligned address.
// Above `largeCount` elements the destination is aligned element by element
// and, when the whole fill exceeds the cache, written with streaming stores.
void FillElements(__m128i pattern, uint8_t* d, int64_t count, int size, int64_t largeCount) {
  const int64_t bytes = count * size;
  if (count > largeCount) {
    while (!Aligned16(d) && count > 0) {
      std::memcpy(d, &pattern, static_cast<size_t>(size));
      d += size;
      --count;
    }
    const int64_t cache = YSIMD(ownsCacheSize)();
    if (cache > 0 && count > cache / size) {
      StreamPattern(pattern, d, count * size);
      return;
    }
    if (count * size >= 16) {
      FillPattern(pattern, d, count * size);
    } else {
      for (; count > 0; --count, d += size) std::memcpy(d, &pattern, static_cast<size_t>(size));
    }
    return;
  }
  if (bytes >= 16) {
    FillPattern(pattern, d, bytes);
    return;
  }
  for (int64_t i = 0; i < count; ++i) std::memcpy(d + i * size, &pattern, static_cast<size_t>(size));
}

void StoreSingles(const void* element, uint8_t* d, int64_t count, int size) {
  for (int64_t i = 0; i < count; ++i) std::memcpy(d + i * size, element, static_cast<size_t>(size));
}

}  // namespace

extern "C" void* YSIMD(ownsCopy_8u)(const uint8_t* s, uint8_t* d, int64_t n) {
  uint8_t* const result = d;
  if (n < 64) {
    SmallCopy(s, d, n);
    return result;
  }
  if (!Aligned16(d)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), LoadUnaligned(s));
    const int64_t k = 16 - static_cast<int64_t>(reinterpret_cast<uintptr_t>(d) & 15);
    s += k;
    d += k;
    n -= k;
    if (n < 64) {
      SmallCopy(s, d, n);
      return result;
    }
    if (Aligned16(s)) {
      CopyBothAligned(s, d, n);
      return result;
    }
  }
  if (n >= kStreamFrom) {
    const int64_t cache = YSIMD(ownsCacheSize)();
    if (cache > 0 && n >= cache / 2) {
      CopyStreaming(s, d, n);
      return result;
    }
  }
  if (Aligned16(s)) {
    CopyBothAligned(s, d, n);
  } else {
    CopyMisalignedSource(s, d, n);
  }
  return result;
}

extern "C" void* YSIMD(ownsZero_8u)(uint8_t* d, int64_t n) {
  uint8_t* const result = d;
  const uint64_t zero8 = 0;
  const uint32_t zero4 = 0;
  if (n < 16) {
    if (n >= 8) {
      if (n > 8) std::memcpy(d, &zero8, 8);
      std::memcpy(d + n - 8, &zero8, 8);
    } else if (n >= 4) {
      if (n > 4) std::memcpy(d, &zero4, 4);
      std::memcpy(d + n - 4, &zero4, 4);
    } else {
      for (int64_t i = 0; i < n; ++i) d[i] = 0;
    }
    return result;
  }
  const int32_t k = static_cast<int32_t>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
  for (int32_t step = 1; step <= 8; step *= 2) {
    if (k & step) {
      std::memset(d, 0, static_cast<size_t>(step));
      d += step;
      n -= step;
    }
  }
  const __m128i z = _mm_setzero_si128();
  if (n >= 64) {
    const int64_t cache = n > 524288 ? YSIMD(ownsCacheSize)() : 0;
    if (cache > 0 && n >= cache) {
      for (; n >= 16; n -= 16, d += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(d), z);
      _mm_sfence();
    } else {
      for (; n >= 64; n -= 64, d += 64) {
        _mm_store_si128(reinterpret_cast<__m128i*>(d), z);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), z);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), z);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), z);
      }
    }
  }
  for (; n >= 16; n -= 16, d += 16) _mm_store_si128(reinterpret_cast<__m128i*>(d), z);
  if (n > 0) YSIMD(ownsZero_8u)(d, n);
  return result;
}

extern "C" void* YSIMD(ownsSet_32s)(uint32_t value, void* dst, int64_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  const uintptr_t a = reinterpret_cast<uintptr_t>(d) & 3;
  if (a & 1) {
    StoreSingles(&value, d, count, 4);
    return dst;
  }
  if (a == 2) {
    // Whole first and last elements; between them the pattern shifted by half an element.
    std::memcpy(d, &value, 4);
    std::memcpy(d + static_cast<int64_t>(count) * 4 - 4, &value, 4);
    if (count == 1) return dst;
    value = (value >> 16) | (value << 16);
    d += 2;
    --count;
  }
  FillElements(_mm_set1_epi32(static_cast<int>(value)), d, count, 4, 262144);
  return dst;
}

extern "C" void* YSIMD(ownsSet_64s)(uint64_t value, void* dst, int64_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  const uintptr_t a = reinterpret_cast<uintptr_t>(d) & 7;
  if (a & 3) {
    StoreSingles(&value, d, count, 8);
    return dst;
  }
  if (a == 4) {
    std::memcpy(d, &value, 8);
    std::memcpy(d + static_cast<int64_t>(count) * 8 - 8, &value, 8);
    if (count == 1) return dst;
    value = (value >> 32) | (value << 32);
    d += 4;
    --count;
  }
  FillElements(_mm_set1_epi64x(static_cast<long long>(value)), d, count, 8, 131072);
  return dst;
}

extern "C" void* YSIMD(ownsSet_16u)(uint16_t value, void* dst, int64_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  if (reinterpret_cast<uintptr_t>(d) & 1) {
    StoreSingles(&value, d, count, 2);
    return dst;
  }
  FillElements(_mm_set1_epi16(static_cast<short>(value)), d, count, 2, 524288);
  return dst;
}

// The 16-byte value is `first` then `second`, each 8 bytes as given.
extern "C" void* YSIMD(ownsSet_64sc)(uint64_t first, uint64_t second, void* dst, int64_t count) {
  auto* d = static_cast<uint8_t*>(dst);
  const uintptr_t a = reinterpret_cast<uintptr_t>(d) & 15;
  if (a != 0 && a != 8) {
    const __m128i v = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
    for (int64_t i = 0; i < count; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * i), v);
    return dst;
  }
  if (a == 8) {
    // Halves at both ends; between them whole elements with the halves swapped, now 16-byte aligned.
    std::memcpy(d, &first, 8);
    std::memcpy(d + 16 * static_cast<int64_t>(count) - 8, &second, 8);
    if (count == 1) return dst;
    std::swap(first, second);
    d += 8;
    --count;
  }
  FillElements(_mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first)), d, count, 16, 65536);
  return dst;
}

