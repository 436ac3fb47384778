/*
 * Provides the basic array operations of this build: allocation, copy, move, fill, zero, absolute
 * value, conversion to floating point, reversal, scaling, complex product, dot product and
 * four-byte pixel regions. The status-returning entry points check pointers first and lengths
 * second, then call raw kernels that check no pointers. Copy, fill and zero entry points turn
 * element counts into 64-bit byte counts, so a few byte kernels serve several element types.
 * Kernels run wide vector loops first and finish the remainder in smaller steps. No state is kept
 * between calls.
 */
#include "vector/sse41/YSse41Basics.h"

#include <tmmintrin.h>

#include <cstddef>
#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/YVectorMemory.h"
#include "vector/YVectorProcessorState.h"

namespace {

// Widens before multiplying: 2^30 floats are 2^32 bytes, which a 32-bit product could not hold.
constexpr int64_t Bytes(int32_t count, int64_t elementSize) { return static_cast<int64_t>(count) * elementSize; }

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Copies fewer than 64 bytes: 32, 16 and 8 bytes in 8-byte moves by the bits of
// the count, 4 bytes, then the last 1 to 3 bytes from the end backwards.
void ShortCopy(const uint8_t* src, uint8_t* dst, int64_t n) {
  // With n = 47 (32 + 8 + 4 + 3) the loop copies 32 and 8 bytes, the next step 4, and the last
  // loop bytes 46, 45 and 44.
  int64_t i = 0;
  for (int64_t piece = 32; piece >= 8; piece >>= 1) {
    if (n & piece) {
      for (int64_t k = 0; k < piece; k += 8) std::memcpy(dst + i + k, src + i + k, 8);
      i += piece;
    }
  }
  if (n & 4) {
    std::memcpy(dst + i, src + i, 4);
    i += 4;
  }
  for (int64_t k = n - 1; k >= i; --k) dst[k] = src[k];
}

// Copies at least 1 MiB that reach half the largest cache bypass the cache.
constexpr int64_t kStreamingMinimum = 1048576;
// A multiple of 64, so the touching loop and the 16-byte store loop both end exactly at the
// chunk's end.
constexpr int64_t kStreamingChunk = 262144;

// Decides whether a copy bypasses the cache. With an 8 MiB cache the limit is 4 MiB; with a 1 MiB
// cache half would be 512 KiB, so the fixed minimum governs. If the cache size can't be obtained,
// the answer is no and the ordinary loops run.
bool Streams(int64_t n) {
  if (n < kStreamingMinimum) return false;
  int32_t cache = 0;
  if (ippGetMaxCacheSizeB(&cache) != 0 || cache <= 0) return false;
  return n >= static_cast<int64_t>(cache) / 2;
}

// Destination 16-byte aligned: each 256 KiB chunk of the source is touched
// one byte per 64 bytes, then copied with non-temporal stores; a store fence
// closes the run. Returns the bytes left (fewer than 16).
int64_t StreamingCopy(const uint8_t*& in, uint8_t*& out, int64_t n) {
  // Volatile keeps the compiler from dropping the touching reads, whose values are not used.
  volatile uint8_t sink = 0;
  while (n >= 16) {
    // The last chunk is rounded down to whole vectors: 100 bytes left give a chunk of 96 and a
    // remainder of 4 for the caller.
    const int64_t chunk = n >= kStreamingChunk ? kStreamingChunk : (n & ~static_cast<int64_t>(15));
    for (int64_t k = 0; k < chunk; k += 64) sink = in[k];
    for (int64_t k = 0; k < chunk; k += 16) {
      // The streaming store faults on an address that is not a multiple of 16, which is why the
      // caller aligns out first; the source may have any alignment.
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)));
    }
    in += chunk;
    // Both pointers are references, so the caller's own pointers advance and it can finish the
    // tail from there.
    out += chunk;
    n -= chunk;
  }
  // Non-temporal stores are weakly ordered; the fence makes them visible before any store that
  // follows the copy.
  _mm_sfence();
  (void)sink;
  return n;
}

}  // namespace

// ---- allocation ----

extern "C" uint8_t* p8_ippsMalloc_8u(int32_t length) {
  // A zero or negative length yields null without reaching the allocator.
  if (length <= 0) return nullptr;
  return static_cast<uint8_t*>(ippMalloc(length));
}

// Counterpart of p8_ippsMalloc_8u: the block goes back to the allocator family it came from.
extern "C" void p8_ippsFree(void* block) { ippFree(block); }

// ---- copy, set, zero kernels ----

extern "C" uint8_t* p8_ownsCopy_8u(const uint8_t* src, uint8_t* dst, int64_t n) {
  // The return value is the original dst on every path, not the end of the copied range. The
  // ranges are expected not to overlap; p8_ownsMove_8u sorts out overlapping ones before calling
  // here.
  if (n <= 0) return dst;
  // Short copies leave early, so the code below can rely on at least 64 bytes, enough for the
  // 16-byte aligning store.
  if (n < 64) {
    ShortCopy(src, dst, n);
    return dst;
  }
  const uint8_t* in = src;
  uint8_t* out = dst;
  const uintptr_t misalign = reinterpret_cast<uintptr_t>(out) & 15;
  if (misalign != 0) {
    // One overlapping unaligned store aligns the destination; the bytes written
    // twice get the same value both times.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    // An address ending in 5 gives a step of 11. Bytes 11 to 15 past the old start are then
    // written a second time by the code that follows.
    const int64_t step = static_cast<int64_t>(16 - misalign);
    in += step;
    out += step;
    n -= step;
  }
  // Tested after the alignment step, since both the streaming stores and the aligned stores in the
  // loops below need out on a 16-byte boundary.
  if (Streams(n)) {
    n = StreamingCopy(in, out, n);
  } else if (Aligned16(in)) {
    // Source and destination are both aligned here, so plain aligned loads are allowed. All four
    // loads come before the four stores.
    for (; n >= 64; n -= 64, in += 64, out += 64) {
      const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(in));
      const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(in + 16));
      const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(in + 32));
      const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(in + 48));
      _mm_store_si128(reinterpret_cast<__m128i*>(out), a);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 16), b);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 32), c);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 48), d);
    }
  } else {
    // Only the destination is aligned here, so the loads must be of the unaligned kind while the
    // stores stay aligned.
    for (; n >= 64; n -= 64, in += 64, out += 64) {
      const __m128i a = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(in));
      const __m128i b = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(in + 16));
      const __m128i c = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(in + 32));
      const __m128i d = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(in + 48));
      _mm_store_si128(reinterpret_cast<__m128i*>(out), a);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 16), b);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 32), c);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + 48), d);
    }
  }
  // Fewer than 16 bytes remain after streaming and fewer than 64 after either loop, within the
  // range ShortCopy is built for; zero is fine and copies nothing.
  ShortCopy(in, out, n);
  return dst;
}

// Repeats a four-byte pattern. Every step is a multiple of 4 bytes, so the pattern never shifts
// phase. A remainder below 4 bytes is left unwritten: 23 bytes take one vector and one word, and
// the last 3 stay as they were.
extern "C" void p8_ownsSet_32s(uint32_t pattern, void* dst, int64_t bytes) {
  auto* out = static_cast<uint8_t*>(dst);
  const __m128i v = _mm_set1_epi32(static_cast<int32_t>(pattern));
  int64_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    for (int k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k), v);
  }
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  for (; i + 4 <= bytes; i += 4) std::memcpy(out + i, &pattern, 4);
}

// Eight-byte version of the fill above. The low word lands at the lower address, and a remainder
// below 8 bytes is left unwritten.
extern "C" void p8_ownsSet_64s(uint32_t patternLow, uint32_t patternHigh, void* dst, int64_t bytes) {
  auto* out = static_cast<uint8_t*>(dst);
  const uint64_t pattern = (static_cast<uint64_t>(patternHigh) << 32) | patternLow;
  // The intrinsic lists lanes from highest to lowest, so patternLow ends up in lanes 0 and 2,
  // matching the byte order of the scalar pattern.
  const __m128i v = _mm_set_epi32(static_cast<int32_t>(patternHigh), static_cast<int32_t>(patternLow),
                                  static_cast<int32_t>(patternHigh), static_cast<int32_t>(patternLow));
  int64_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    for (int k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k), v);
  }
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  for (; i + 8 <= bytes; i += 8) std::memcpy(out + i, &pattern, 8);
}

// Unlike the pattern fills, this one ends with single bytes, so every count is cleared exactly; a
// count of zero or less writes nothing.
extern "C" void p8_ownsZero_8u(uint8_t* dst, int64_t bytes) {
  const __m128i zero = _mm_setzero_si128();
  int64_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    for (int k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + k), zero);
  }
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), zero);
  for (; i < bytes; ++i) dst[i] = 0;
}

// ---- copy, set, zero API ----

extern "C" YVecStatus p8_ippsCopy_32f(const float* src, float* dst, int32_t len) {
  // Null pointers are tested before the length, so a call that gets both wrong reports the null
  // pointer.
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsCopy_8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), Bytes(len, 4));
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsCopy_64f(const double* src, double* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsCopy_8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), Bytes(len, 8));
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsCopy_8u(src, dst, len);
  return YVec::kOk;
}

extern "C" void p8_ownsMove_8u(const uint8_t* in, uint8_t* out, int64_t bytes) {
  // Ranges that merely touch count as separate and take the fast copy.
  if (in + bytes <= out || out + bytes <= in) {
    p8_ownsCopy_8u(in, out, bytes);
  } else if (in > out) {
    // Overlap with the source above: forwards, each vector loaded before the
    // store that could reach it.
    int64_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    }
    // The tail keeps moving upwards, so each source byte is read before a store can reach it.
    for (; i < bytes; ++i) out[i] = in[i];
  } else if (in < out) {
    // The source lies below, so copying runs from the end down. With out = in + 4 and 20 bytes,
    // the vector at offsets 4 to 19 goes first; it overwrites source bytes 8 to 23, all of them
    // already loaded, and bytes 3 to 0 follow untouched. Equal pointers match neither branch and
    // nothing is written, as the data is already in place.
    int64_t i = bytes;
    for (; i >= 16; i -= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i - 16),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i - 16)));
    }
    for (; i > 0; --i) out[i - 1] = in[i - 1];
  }
}

extern "C" YVecStatus p8_ippsMove_32f(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsMove_8u(reinterpret_cast<const uint8_t*>(src), reinterpret_cast<uint8_t*>(dst), Bytes(len, 4));
  return YVec::kOk;
}

// Fills count 16-bit elements, eight per vector and then singly, and returns dst. A count of zero
// or less writes nothing.
extern "C" uint16_t* p8_ownsSet_16u(uint16_t value, uint16_t* dst, int32_t count) {
  const __m128i v = _mm_set1_epi16(static_cast<int16_t>(value));
  auto* out = reinterpret_cast<uint8_t*>(dst);
  const int64_t bytes = Bytes(count, 2);
  int64_t i = 0;
  for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  for (; i + 2 <= bytes; i += 2) std::memcpy(out + i, &value, 2);
  return dst;
}

// Here count is in 16-byte elements, not bytes. firstHalf goes to the lower address of each
// element and secondHalf to the upper; the intrinsic takes them in the opposite order.
extern "C" void* p8_ownsSet_64sc(uint64_t firstHalf, uint64_t secondHalf, void* dst, int32_t count) {
  const __m128i v = _mm_set_epi64x(static_cast<long long>(secondHalf), static_cast<long long>(firstHalf));
  auto* out = static_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < count; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * static_cast<int64_t>(i)), v);
  return dst;
}

extern "C" YVecStatus p8_ippsSet_32f(float value, float* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  uint32_t bits;
  // Takes the bit pattern without a numeric conversion, so the integer fill reproduces the value
  // exactly: 1.0f travels as 0x3F800000.
  std::memcpy(&bits, &value, 4);
  p8_ownsSet_32s(bits, dst, Bytes(len, 4));
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsSet_64f(double value, double* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // The double is split into two words for the kernel, which puts the low one first in memory, as
  // a little-endian double needs.
  p8_ownsSet_64s(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), dst, Bytes(len, 8));
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsZero_32f(float* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // All-zero bytes are +0.0 in IEEE format, so the byte kernel serves floats and doubles too.
  p8_ownsZero_8u(reinterpret_cast<uint8_t*>(dst), Bytes(len, 4));
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsZero_64f(double* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsZero_8u(reinterpret_cast<uint8_t*>(dst), Bytes(len, 8));
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsZero_8u(uint8_t* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsZero_8u(dst, len);
  return YVec::kOk;
}

// ---- absolute value ----

extern "C" void p8_ownippsAbs_32f(const float* src, float* dst, int32_t len) {
  // Clears only the sign bit, so -0.0 becomes +0.0 and a NaN keeps its payload.
  const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  uint32_t bits;
  int32_t i = 0;
  // Handles one element through integer bits, giving the same result as the vector mask. It serves
  // both the leading and the trailing elements.
  auto one = [&](int32_t k) {
    std::memcpy(&bits, src + k, 4);
    bits &= 0x7FFFFFFFu;
    std::memcpy(dst + k, &bits, 4);
  };
  while (i < len && (reinterpret_cast<uintptr_t>(dst + i) & 12) != 0) one(i++);
  // The head loop looks only at address bits 2 and 3 and ends after at most three elements. A dst
  // ending in hex 06 steps through 0A and 0E to 12 and stops there, off the boundary, so the
  // stores must remain the unaligned kind.
  for (; len - i >= 16; i += 16) {
    for (int k = 0; k < 16; k += 4) {
      _mm_storeu_ps(dst + i + k, _mm_and_ps(mask, _mm_loadu_ps(src + i + k)));
    }
  }
  // At most 15 elements are left. With 13, the steps take 8 and then 4, and the last loop takes
  // one.
  for (int32_t step = 8; step >= 4; step >>= 1) {
    if (len - i >= step) {
      for (int k = 0; k < step; k += 4) _mm_storeu_ps(dst + i + k, _mm_and_ps(mask, _mm_loadu_ps(src + i + k)));
      i += step;
    }
  }
  while (i < len) one(i++);
}

extern "C" void p8_ownippsAbs_64f(const double* src, double* dst, int32_t len) {
  const __m128d mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  int32_t i = 0;
  for (; len - i >= 2; i += 2) _mm_storeu_pd(dst + i, _mm_and_pd(mask, _mm_loadu_pd(src + i)));
  // An odd last element is loaded and stored alone, so nothing beyond either array is read or
  // written.
  if (i < len) _mm_store_sd(dst + i, _mm_and_pd(mask, _mm_load_sd(src + i)));
}

extern "C" void p8_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t len) {
  // The 16-bit absolute value of -32768 wraps back to -32768. Raising the input to at least -32767
  // first makes the result saturate at 32767.
  const __m128i floor = _mm_set1_epi16(-32767);
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_abs_epi16(_mm_max_epi16(x, floor)));
  }
  // Applies the same saturation to the tail, so a value's result does not depend on its position.
  for (; i < len; ++i) dst[i] = static_cast<int16_t>(src[i] < 0 ? (src[i] == -32768 ? 32767 : -src[i]) : src[i]);
}

extern "C" void p8_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t len) {
  int32_t i = 0;
  for (; len - i >= 4; i += 4) {
    // For INT32_MIN the instruction returns 0x80000000. The shift then gives all ones and the
    // exclusive or gives 0x7FFFFFFF; other results have a zero mask and pass unchanged.
    const __m128i a = _mm_abs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    // Only the most negative value stays negative; flipping its bits saturates it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(a, _mm_srai_epi32(a, 31)));
  }
  for (; i < len; ++i) {
    const int32_t x = src[i];
    // Negating INT32_MIN would overflow, so it is singled out and mapped to INT32_MAX, as in the
    // vector loop.
    dst[i] = x >= 0 ? x : (x == INT32_MIN ? INT32_MAX : -x);
  }
}

extern "C" YVecStatus p8_ippsAbs_32f(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownippsAbs_32f(src, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsAbs_32f_I(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Working in place is fine because the kernel loads each element or vector before storing to the
  // same position.
  p8_ownippsAbs_32f(srcDst, srcDst, len);
  return YVec::kOk;
}

// ---- integer to float ----

extern "C" void p8_ownippsCnvrt_16s32f(const int16_t* src, float* dst, int32_t len) {
  int32_t i = 0;
  // Converts up to three elements singly to bring dst towards a 16-byte boundary; the source
  // alignment is not considered.
  while (i < len && (reinterpret_cast<uintptr_t>(dst + i) & 12) != 0) {
    dst[i] = static_cast<float>(src[i]);
    ++i;
  }
  const __m128i zero = _mm_setzero_si128();
  for (; len - i >= 8; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // The comparison yields 0xFFFF for negative words and 0 otherwise. Interleaved above each word
    // it completes the sign extension: -2 is 0xFFFE and becomes 0xFFFFFFFE.
    const __m128i sign = _mm_cmpgt_epi16(zero, x);
    _mm_storeu_ps(dst + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(x, sign)));
    _mm_storeu_ps(dst + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(x, sign)));
  }
  if (len - i >= 4) {
    // Loads just 8 bytes, the four words still known to exist; a full vector load could run past
    // the end of src.
    const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_ps(dst + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(x, _mm_cmpgt_epi16(zero, x))));
    i += 4;
  }
  for (; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

// Floats hold 24 significant bits, so larger magnitudes may be rounded: under round-to-nearest
// 16777217 becomes 16777216.
extern "C" void p8_ownippsCnvrt_32s32f(const int32_t* src, float* dst, int32_t len) {
  int32_t i = 0;
  while (i < len && (reinterpret_cast<uintptr_t>(dst + i) & 12) != 0) {
    dst[i] = static_cast<float>(src[i]);
    ++i;
  }
  for (; len - i >= 8; i += 8) {
    _mm_storeu_ps(dst + i, _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
    _mm_storeu_ps(dst + i + 4, _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4))));
  }
  if (len - i >= 4) {
    _mm_storeu_ps(dst + i, _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
    i += 4;
  }
  for (; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

// Bytes and unsigned words widened to 32-bit lanes; every value is exact.
extern "C" void p8_ownippsCnvrt_8s32f(const int8_t* src, float* dst, int32_t len) {
  int32_t i = 0;
  for (; len - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    for (int g = 0; g < 4; ++g) {
      // Byte 4g + j into the top byte of lane j, then an arithmetic shift.
      const __m128i spread = _mm_shuffle_epi8(
          x, _mm_set_epi8(static_cast<char>(4 * g + 3), -1, -1, -1, static_cast<char>(4 * g + 2), -1, -1, -1,
                          static_cast<char>(4 * g + 1), -1, -1, -1, static_cast<char>(4 * g), -1, -1, -1));
      // The shift by 24 brings the byte down and copies its sign: 0x80 at the top of a lane
      // becomes -128. Index -1 in the shuffle zeroes the other bytes.
      _mm_storeu_ps(dst + i + 4 * g, _mm_cvtepi32_ps(_mm_srai_epi32(spread, 24)));
    }
  }
  for (; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

extern "C" void p8_ownippsCnvrt_8u32f(const uint8_t* src, float* dst, int32_t len) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; len - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Interleaving with zero twice widens bytes to words and then to 32-bit lanes without a sign,
    // so 255 stays 255. The low and high halves come out in source order, four floats each.
    const __m128i lo = _mm_unpacklo_epi8(x, zero);
    const __m128i hi = _mm_unpackhi_epi8(x, zero);
    _mm_storeu_ps(dst + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
    _mm_storeu_ps(dst + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
    _mm_storeu_ps(dst + i + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
    _mm_storeu_ps(dst + i + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
  }
  for (; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

extern "C" void p8_ownippsCnvrt_16u32f(const uint16_t* src, float* dst, int32_t len) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // The zero upper half keeps 65535 positive, so the signed 32-bit conversion is correct for the
    // whole unsigned range.
    _mm_storeu_ps(dst + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(x, zero)));
    _mm_storeu_ps(dst + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(x, zero)));
  }
  for (; i < len; ++i) dst[i] = static_cast<float>(src[i]);
}

extern "C" void p8_ownippsCnvrt_32s64f(const int32_t* src, double* dst, int32_t len) {
  int32_t i = 0;
  // Each round reads 8 bytes, two integers, and writes two doubles. Every 32-bit integer is exact
  // in a double, so no rounding occurs.
  for (; len - i >= 2; i += 2) {
    _mm_storeu_pd(dst + i, _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i))));
  }
  if (i < len) dst[i] = static_cast<double>(src[i]);
}

extern "C" YVecStatus p8_ippsConvert_16s32f(const int16_t* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownippsCnvrt_16s32f(src, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsConvert_32s32f(const int32_t* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownippsCnvrt_32s32f(src, dst, len);
  return YVec::kOk;
}

// ---- reversal, scaling, complex product ----

namespace {

// Here hi is the last index included, unlike in the callers' loops. A middle element stays put,
// and an empty range (hi below lo) does nothing.
template <typename T>
void FlipScalar(T* v, int32_t lo, int32_t hi) {
  for (; lo < hi; ++lo, --hi) {
    const T t = v[lo];
    v[lo] = v[hi];
    v[hi] = t;
  }
}

}  // namespace

extern "C" void p8_ownsFlip_32f_I_W7(float* srcDst, int32_t len) {
  int32_t lo = 0;
  int32_t hi = len;  // one past the back block
  // Eight elements ensure that the front and back blocks of four don't overlap. Both are loaded
  // before either is stored, since each is written over the other.
  while (hi - lo >= 8) {
    const __m128 front = _mm_loadu_ps(srcDst + lo);
    const __m128 back = _mm_loadu_ps(srcDst + hi - 4);
    _mm_storeu_ps(srcDst + lo, _mm_shuffle_ps(back, back, _MM_SHUFFLE(0, 1, 2, 3)));
    _mm_storeu_ps(srcDst + hi - 4, _mm_shuffle_ps(front, front, _MM_SHUFFLE(0, 1, 2, 3)));
    lo += 4;
    hi -= 4;
  }
  // Converts the exclusive bound to an inclusive one. With 10 elements one round leaves lo = 4 and
  // hi = 6, and the scalar loop swaps elements 4 and 5.
  FlipScalar(srcDst, lo, hi - 1);
}

extern "C" void p8_ownsFlip_16u_I_W7(uint16_t* srcDst, int32_t len) {
  // Arguments run from byte 15 down to byte 0, so result bytes 0 and 1 come from bytes 14 and 15.
  // The words are reversed while the two bytes inside each keep their order.
  const __m128i reverse = _mm_set_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  int32_t lo = 0;
  int32_t hi = len;
  while (hi - lo >= 16) {
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcDst + lo));
    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcDst + hi - 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(srcDst + lo), _mm_shuffle_epi8(back, reverse));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(srcDst + hi - 8), _mm_shuffle_epi8(front, reverse));
    lo += 8;
    hi -= 8;
  }
  FlipScalar(srcDst, lo, hi - 1);
}

extern "C" void p8_ownsFlip_8u_I_W7(uint8_t* srcDst, int32_t len) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  int32_t lo = 0;
  int32_t hi = len;
  // Two whole 16-byte blocks must fit, so that front and back stay separate; up to 31 remaining
  // bytes are swapped singly.
  while (hi - lo >= 32) {
    const __m128i front = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcDst + lo));
    const __m128i back = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcDst + hi - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(srcDst + lo), _mm_shuffle_epi8(back, reverse));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(srcDst + hi - 16), _mm_shuffle_epi8(front, reverse));
    lo += 16;
    hi -= 16;
  }
  FlipScalar(srcDst, lo, hi - 1);
}

extern "C" YVecStatus p8_ippsFlip_32f_I(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsFlip_32f_I_W7(srcDst, len);
  return YVec::kOk;
}

// Each vector is loaded before its result is stored at the same index, so src and dst may be the
// same array, which p8_ownsMulC_32f_I relies on.
extern "C" void p8_ownsMulC_32f(const float* src, float value, float* dst, int32_t len) {
  const __m128 v = _mm_set1_ps(value);
  int32_t i = 0;
  for (; len - i >= 4; i += 4) _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_loadu_ps(src + i), v));
  for (; i < len; ++i) dst[i] = src[i] * value;
}

extern "C" void p8_ownsMulC_32f_I(float value, float* srcDst, int32_t len) {
  p8_ownsMulC_32f(srcDst, value, srcDst, len);
}

extern "C" YVecStatus p8_ippsMulC_32f(const float* src, float value, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  if (value == 1.0f) return p8_ippsCopy_32f(src, dst, len);
  // The comparison is also true for -0.0f. The output is +0 throughout, where a real product such
  // as -3 * 0 would give -0.
  if (value == 0.0f) return p8_ippsZero_32f(dst, len);
  p8_ownsMulC_32f(src, value, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsMulC_32f_I(float value, float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // Multiplying by one in place changes nothing, so the array is not touched; this comes after the
  // checks, so bad arguments are still reported.
  if (value == 1.0f) return YVec::kOk;
  if (value == 0.0f) return p8_ippsZero_32f(srcDst, len);  // infinities and NaNs become +0 too
  p8_ownsMulC_32f_I(value, srcDst, len);
  return YVec::kOk;
}

extern "C" void p8_ownsMul_32fc(const YVecComplex32f* src1, const YVecComplex32f* src2, YVecComplex32f* dst,
                                int32_t len) {
  const float* a = &src1->re;
  const float* b = &src2->re;
  float* out = &dst->re;
  int32_t i = 0;
  // Two complex values per vector: (ar br - ai bi, ar bi + ai br), each product
  // and the final sum rounded as in the scalar form.
  for (; len - i >= 2; i += 2) {
    const __m128 x = _mm_loadu_ps(a + 2 * i);
    const __m128 y = _mm_loadu_ps(b + 2 * i);
    const __m128 xr = _mm_moveldup_ps(x);
    const __m128 xi = _mm_movehdup_ps(x);
    const __m128 ySwap = _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 3, 0, 1));
    // The add-subtract instruction subtracts in even lanes and adds in odd ones. For (1 + 2i)(3 +
    // 4i) the products are (3, 4) and (8, 6), giving 3 - 8 = -5 and 4 + 6 = 10.
    _mm_storeu_ps(out + 2 * i, _mm_addsub_ps(_mm_mul_ps(xr, y), _mm_mul_ps(xi, ySwap)));
  }
  for (; i < len; ++i) {
    // Both operands are copied before dst is written, because p8_ownsMul_32fc_I passes the same
    // array as src2 and dst.
    const YVecComplex32f x = src1[i];
    const YVecComplex32f y = src2[i];
    const float re = (x.re * y.re) - (x.im * y.im);
    const float im = (x.re * y.im) + (x.im * y.re);
    dst[i].re = re;
    dst[i].im = im;
  }
}

extern "C" void p8_ownsMul_32fc_I(const YVecComplex32f* src, YVecComplex32f* srcDst, int32_t len) {
  p8_ownsMul_32fc(src, srcDst, srcDst, len);
}

extern "C" YVecStatus p8_ippsMul_32fc(const YVecComplex32f* src1, const YVecComplex32f* src2, YVecComplex32f* dst,
                                      int32_t len) {
  if (!src1 || !src2 || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_ownsMul_32fc(src1, src2, dst, len);
  return YVec::kOk;
}

// ---- dot product ----

namespace {

// Declared ahead because DotLanes uses it before its definition.
float At(const float* v, int32_t k);

// Four accumulators of four lanes; each product goes to the lane its path names.
struct DotLanes {
  // Float addition is not associative, so which lane receives a product can affect the last bits
  // of the result. Changing the distribution or the order in Join can change results.
  __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};

  void AddToLane0(float product) { acc[0] = _mm_add_ps(acc[0], _mm_set_ps(0.0f, 0.0f, 0.0f, product)); }

  // Pairs of products to lanes 0 and 1 of the first accumulator; a last single to lane 0.
  void PairStep(const float* a, const float* b, int32_t i, int32_t n) {
    for (; i + 1 < n; i += 2) {
      const float p0 = At(a, i) * At(b, i);
      const float p1 = At(a, i + 1) * At(b, i + 1);
      acc[0] = _mm_add_ps(acc[0], _mm_set_ps(0.0f, 0.0f, p1, p0));
    }
    // An odd count leaves one product, which joins lane 0.
    if (i < n) AddToLane0(At(a, i) * At(b, i));
  }

  float Join() const {
    float t[4];
    _mm_storeu_ps(t, _mm_add_ps(_mm_add_ps(acc[0], acc[1]), _mm_add_ps(acc[2], acc[3])));
    // Adds lanes 1 and 3, then 0 and 2, then the two sums; this fixed order is part of the
    // rounding behaviour.
    return (t[1] + t[3]) + (t[0] + t[2]);
  }
};

__m128 Products(const float* a, const float* b) { return _mm_mul_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)); }

// Element k of a vector that may not even be 4-byte aligned.
float At(const float* v, int32_t k) {
  float x;
  std::memcpy(&x, reinterpret_cast<const uint8_t*>(v) + static_cast<std::ptrdiff_t>(k) * 4, 4);
  return x;
}

}  // namespace

extern "C" void p8_DotProd_32f(const float* a, const float* b, int32_t n, float* dp) {
  // Short vectors use two scalar sums, for even and odd positions. A count of zero or less gives
  // 0.
  if (n <= 15) {
    float s0 = 0.0f;
    float s1 = 0.0f;
    int32_t k = 0;
    for (; k + 1 < n; k += 2) {
      s0 = s0 + At(a, k) * At(b, k);
      s1 = s1 + At(a, k + 1) * At(b, k + 1);
    }
    // An odd last product goes to the second sum here, whereas PairStep puts it in lane 0.
    if (k < n) s1 = s1 + At(a, k) * At(b, k);
    *dp = s1 + s0;
    return;
  }
  DotLanes lanes;
  const uintptr_t pa = reinterpret_cast<uintptr_t>(a);
  const uintptr_t pb = reinterpret_cast<uintptr_t>(b);
  auto aligned16 = [](const float* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; };
  // Takes 16 products per round, four to each accumulator, and leaves up to 15 for PairStep.
  auto blocks16 = [&](int32_t i) {
    for (; n - i >= 16; i += 16) {
      for (int k = 0; k < 4; ++k) lanes.acc[k] = _mm_add_ps(lanes.acc[k], Products(a + i + 4 * k, b + i + 4 * k));
    }
    lanes.PairStep(a, b, i, n);
  };
  // If either address is not a multiple of 4, no number of whole floats reaches a 16-byte
  // boundary, so the entire sum goes through pairs read bytewise.
  if ((pa & 3) != 0 || (pb & 3) != 0) {
    lanes.PairStep(a, b, 0, n);
  } else if (aligned16(a) && aligned16(b)) {
    blocks16(0);
  } else {
    int32_t i = 0;
    // If one vector already starts on a boundary, the single-product lead-in is skipped.
    bool aligned = aligned16(b) || aligned16(a);
    if (!aligned) {
      // Single products until the second vector is aligned.
      while (i < n && !aligned16(b + i)) {
        // At most three rounds are needed, since b is 4-byte aligned on this path.
        lanes.AddToLane0(a[i] * b[i]);
        ++i;
      }
      if (i == n) {
        *dp = lanes.Join();
        return;
      }
      // Both vectors reached a boundary together, so the rest follows the 16-product path.
      if (aligned16(a + i)) {
        blocks16(i);
        *dp = lanes.Join();
        return;
      }
    }
    // One group of four goes to the first accumulator before the main loop. It stays in bounds,
    // because n is at least 16 and i at most 3.
    lanes.acc[0] = _mm_add_ps(lanes.acc[0], Products(a + i, b + i));
    i += 4;
    // Consumes 12 products per round but requires 16 to be left, so 4 to 15 remain for PairStep.
    // With n = 40 and i starting at 4, rounds run at 4 and 16 and stop at 28 with 12 left. The
    // fourth accumulator stays zero on this path.
    for (; n - i >= 16; i += 12) {
      for (int k = 0; k < 3; ++k) lanes.acc[k] = _mm_add_ps(lanes.acc[k], Products(a + i + 4 * k, b + i + 4 * k));
    }
    lanes.PairStep(a, b, i, n);
  }
  *dp = lanes.Join();
}

extern "C" YVecStatus p8_ippsDotProd_32f(const float* src1, const float* src2, int32_t len, float* dp) {
  if (!src1 || !src2 || !dp) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  p8_DotProd_32f(src1, src2, len, dp);
  return YVec::kOk;
}

// ---- image regions of four bytes per pixel ----

extern "C" YVecStatus p8_ippiCopy_8u_C4R(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep,
                                         YVecSize roiSize) {
  if (!src || !dst) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  const int64_t rowBytes = Bytes(roiSize.width, 4);
  for (int32_t r = 0; r < roiSize.height; ++r) {
    // Steps are in bytes, and the row offset is computed at pointer width rather than in 32 bits.
    // Only rowBytes are written per row, so padding between rows is kept.
    p8_ownsCopy_8u(src + static_cast<std::ptrdiff_t>(r) * srcStep, dst + static_cast<std::ptrdiff_t>(r) * dstStep,
                   rowBytes);
  }
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippiSet_8u_C4R(const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize) {
  if (!dst || !value) return YVec::kNullPointer;
  if (roiSize.width <= 0 || roiSize.height <= 0) return YVec::kBadLength;
  uint32_t pattern;
  // Copies the four channel bytes in memory order, so each pixel receives value[0] to value[3] in
  // that sequence.
  std::memcpy(&pattern, value, 4);
  const int64_t rowBytes = Bytes(roiSize.width, 4);
  for (int32_t r = 0; r < roiSize.height; ++r) {
    p8_ownsSet_32s(pattern, dst + static_cast<std::ptrdiff_t>(r) * dstStep, rowBytes);
  }
  return YVec::kOk;
}
