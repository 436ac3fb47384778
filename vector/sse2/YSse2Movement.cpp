// Kept apart from the SSSE3 memory kernels: the same bytes by other steps, with
// streaming from 128 KiB (SSSE3: 1 MiB; SSE3: 512 KiB, with LDDQU), copies below
// 64 bytes in 4-byte words from the end, and 64-bit fill counts.
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/sse2/YSse2Kernels.h"

namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Blocks below 64 bytes: the last word, then whole destination-aligned words
// downward, then the first word; short blocks byte by byte from the end.
void SmallCopy(const uint8_t* src, uint8_t* dst, int64_t bytes) {
  if (bytes < 4) {
    for (int64_t i = bytes - 1; i >= 0; --i) dst[i] = src[i];
    return;
  }
  uint32_t word;
  std::memcpy(&word, src + bytes - 4, 4);
  std::memcpy(dst + bytes - 4, &word, 4);
  const int64_t lead = static_cast<int64_t>((4 - Addr(dst) % 4) % 4);
  int64_t i = lead + ((bytes - lead) / 4 - 1) * 4;
  for (; i >= lead; i -= 4) {
    std::memcpy(&word, src + i, 4);
    std::memcpy(dst + i, &word, 4);
  }
  if (lead != 0) {
    std::memcpy(&word, src, 4);
    std::memcpy(dst, &word, 4);
  }
}

// Aligned destination: 64-byte passes of aligned stores, then 16-byte moves,
// then the small path for what is left.
void AlignedCopy(const uint8_t* src, uint8_t* dst, int64_t bytes) {
  const bool srcAligned = Addr(src) % 16 == 0;
  int64_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    for (int k = 0; k < 64; k += 16) {
      const __m128i v = srcAligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(src + i + k))
                                   : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + k));
      _mm_store_si128(reinterpret_cast<__m128i*>(dst + i + k), v);
    }
  }
  for (; i + 16 <= bytes; i += 16)
    _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  if (i < bytes) SmallCopy(src + i, dst + i, bytes - i);
}

// Touches one byte in every 32 so the block is in the cache before it streams.
uint8_t Prefetch(const uint8_t* src, int64_t bytes) {
  uint8_t sum = 0;
  for (int64_t i = bytes - 1; i >= 0; i -= 32) sum ^= *static_cast<const volatile uint8_t*>(src + i);
  return sum;
}

constexpr int64_t kStreamBlock = 262144;

void StreamCopy(const uint8_t* src, uint8_t* dst, int64_t bytes) {
  volatile uint8_t sink = 0;
  int64_t i = 0;
  for (; bytes - i >= kStreamBlock; i += kStreamBlock) {
    sink = sink ^ Prefetch(src + i, kStreamBlock);
    for (int64_t k = 0; k < kStreamBlock; k += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + k)));
  }
  const int64_t rest = bytes - i;
  if (rest > 0) sink = sink ^ Prefetch(src + i, rest);
  const int64_t whole = rest / 16 * 16;
  for (int64_t k = 0; k < whole; k += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + k)));
  _mm_sfence();
  if (rest > whole) SmallCopy(src + i + whole, dst + i + whole, rest - whole);
}

// Fills `bytes` bytes at dst with a pattern of `period` bytes (2, 4, 8 or 16)
// that starts at dst. Every aligned 16-byte block holds the same rotation of
// the pattern, so the bulk is aligned stores of one value; the ragged ends
// are unaligned stores that overlap it (no calls and no loop per byte: this
// runs on every call, however short). Blocks larger than `probeAbove` bytes
// stream when the cache is small beside them.
template <int period>
void FillPattern(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int64_t probeAbove, int64_t streamDivisor) {
  __m128i one;
  if constexpr (period == 2) {
    uint16_t v;
    std::memcpy(&v, pattern, 2);
    one = _mm_set1_epi16(static_cast<int16_t>(v));
  } else if constexpr (period == 4) {
    uint32_t v;
    std::memcpy(&v, pattern, 4);
    one = _mm_set1_epi32(static_cast<int32_t>(v));
  } else if constexpr (period == 8) {
    uint64_t v;
    std::memcpy(&v, pattern, 8);
    one = _mm_set1_epi64x(static_cast<int64_t>(v));
  } else {
    one = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  }
  // The bytes at offset o from dst are wide[o % period ...].
  alignas(16) uint8_t wide[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(wide), one);
  _mm_store_si128(reinterpret_cast<__m128i*>(wide + 16), one);
  constexpr int64_t mask = period - 1;
  auto at = [&](int64_t offset) { return wide + (offset & mask); };
  if (bytes < 16) {
    if (bytes >= 8) {
      std::memcpy(dst, wide, 8);
      std::memcpy(dst + bytes - 8, at(bytes - 8), 8);
    } else if (bytes >= 4) {
      std::memcpy(dst, wide, 4);
      std::memcpy(dst + bytes - 4, at(bytes - 4), 4);
    } else if (bytes >= 2) {
      std::memcpy(dst, wide, 2);
      std::memcpy(dst + bytes - 2, at(bytes - 2), 2);
    } else if (bytes == 1) {
      dst[0] = wide[0];
    }
    return;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), one);
  const int64_t head = static_cast<int64_t>((16 - Addr(dst) % 16) % 16);
  // Read back through memory only for a rotated pattern: the round trip
  // would delay every store of the loop.
  const __m128i block = (head & mask) == 0 ? one : _mm_loadu_si128(reinterpret_cast<const __m128i*>(at(head)));
  uint8_t* out = dst + head;
  int64_t left = bytes - head;
  bool stream = false;
  if (bytes > probeAbove) {
    const int64_t cache = w7_ownGetCacheSize();
    stream = cache > 0 && left > cache / streamDivisor;
  }
  if (stream) {
    for (; left >= 16; left -= 16, out += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(out), block);
    _mm_sfence();
  } else {
    for (; left >= 64; left -= 64, out += 64) {
      _mm_store_si128(reinterpret_cast<__m128i*>(out), block);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 16), block);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 32), block);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 48), block);
    }
    for (; left >= 16; left -= 16, out += 16) _mm_store_si128(reinterpret_cast<__m128i*>(out), block);
  }
  if (left > 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + bytes - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(at(bytes - 16))));
  }
}

}  // namespace

// ---- kernels ----

extern "C" void* w7_ownsCopy_8u(const uint8_t* source, uint8_t* destination, int64_t bytes) {
  const auto* src = static_cast<const uint8_t*>(source);
  auto* dst = static_cast<uint8_t*>(destination);
  if (bytes < 64) {
    SmallCopy(src, dst, bytes);
    return destination;
  }
  if (Addr(dst) % 16 != 0) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    const int64_t step = static_cast<int64_t>(16 - Addr(dst) % 16);
    src += step;
    dst += step;
    bytes -= step;
    if (bytes < 64) {
      SmallCopy(src, dst, bytes);
      return destination;
    }
  }
  if (bytes > 131072) {
    const int64_t cache = w7_ownGetCacheSize();
    if (cache > 0 && bytes >= cache / 2) {
      StreamCopy(src, dst, bytes);
      return destination;
    }
  }
  AlignedCopy(src, dst, bytes);
  return destination;
}

// Forward when the destination lies below the source, backward when above;
// every step loads its bytes before it stores them, so overlap is safe.
extern "C" void w7_ownsMove_8u_W7(const uint8_t* source, uint8_t* destination, int64_t bytes) {
  const auto* src = static_cast<const uint8_t*>(source);
  auto* dst = static_cast<uint8_t*>(destination);
  if (src == dst) return;
  if (dst < src) {
    int64_t i = 0;
    while (i < bytes && Addr(dst + i) % 16 != 0) {
      dst[i] = src[i];
      ++i;
    }
    for (; i + 16 <= bytes; i += 16)
      _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    for (; i < bytes; ++i) dst[i] = src[i];
  } else {
    int64_t end = bytes;
    while (end > 0 && Addr(dst + end) % 16 != 0) {
      --end;
      dst[end] = src[end];
    }
    for (; end >= 16; end -= 16)
      _mm_store_si128(reinterpret_cast<__m128i*>(dst + end - 16),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + end - 16)));
    while (end > 0) {
      --end;
      dst[end] = src[end];
    }
  }
}

extern "C" void* w7_ownsZero_8u(uint8_t* dst, int64_t bytes) {
  const uint8_t zero[16] = {};
  FillPattern<16>(zero, dst, bytes, 524288, 1);
  return dst;
}

extern "C" void* w7_ownsSet_16u(uint16_t value, void* dst, int64_t count) {
  uint8_t p[2];
  std::memcpy(p, &value, 2);
  FillPattern<2>(p, static_cast<uint8_t*>(dst), count * 2, 524288 * 2, 2);
  return dst;
}

extern "C" void* w7_ownsSet_32s(uint32_t value, void* dst, int64_t count) {
  uint8_t p[4];
  std::memcpy(p, &value, 4);
  FillPattern<4>(p, static_cast<uint8_t*>(dst), count * 4, 262144 * 4, 1);
  return dst;
}

extern "C" void* w7_ownsSet_64s(uint64_t value, void* dst, int64_t count) {
  uint8_t p[8];
  std::memcpy(p, &value, 8);
  FillPattern<8>(p, static_cast<uint8_t*>(dst), count * 8, 131072 * 8, 1);
  return dst;
}

extern "C" void* w7_ownsSet_64sc(uint64_t re, uint64_t im, void* dst, int64_t count) {
  uint8_t p[16];
  std::memcpy(p, &re, 8);
  std::memcpy(p + 8, &im, 8);
  FillPattern<16>(p, static_cast<uint8_t*>(dst), count * 16, 65536 * 16, 1);
  return dst;
}
