// Overlap-safe move of the SSE3, SSSE3 and SSE4.1 builds (the
// in-place reversals are vector/simd/YSimdFlip.cpp).
// The SSE2 build's move (vector/sse2/YSse2Movement.cpp) goes byte by byte
// to the destination's 16-byte boundary, then 16 bytes a step.
#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorBasics.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

namespace {

// One step of a move: every byte is loaded before any is stored.
inline void MoveStep(const uint8_t* s, uint8_t* d, int64_t bytes) {
  // Going through the buffer lets source and destination overlap by any amount within a step. It
  // holds 32 bytes, so no caller may pass a larger step.
  uint8_t buffer[32];
  std::memcpy(buffer, s, static_cast<size_t>(bytes));
  std::memcpy(d, buffer, static_cast<size_t>(bytes));
}

// Reads the same 16 bytes whichever way it goes; the source's offset from a 16-byte boundary only
// picks the load. All of them are in the register before the caller stores, which the overlapping
// moves rely on.
inline __m128i LoadHalf(const uint8_t* s) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(s) & 15;
  if (a == 0) return _mm_load_si128(reinterpret_cast<const __m128i*>(s));
  if (a == 4 || a == 12) {
    uint32_t w[4];
    std::memcpy(w, s, 16);
    return _mm_set_epi32(static_cast<int>(w[3]), static_cast<int>(w[2]), static_cast<int>(w[1]), static_cast<int>(w[0]));
  }
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 8));
  return _mm_unpacklo_epi64(lo, hi);
}

// Needs d below s when the ranges overlap: each store then lands only on source bytes that have
// already been read.
void MoveForward(const uint8_t* s, uint8_t* d, int64_t n) {
  if (n >= 64) {
    // Bytes up to d's next 16-byte boundary. With d at offset 3, k is 13, done as 8, 4 and 1. At
    // most 15 go, so at least 49 of the 64 remain for the aligned loop.
    int32_t k = static_cast<int32_t>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15);
    for (int32_t step : {8, 4}) {
      if (k >= step) {
        MoveStep(s, d, step);
        s += step;
        d += step;
        n -= step;
        k -= step;
      }
    }
    for (; k > 0; --k, --n) *d++ = *s++;
    for (; n >= 32; n -= 32, s += 32, d += 32) {
      _mm_store_si128(reinterpret_cast<__m128i*>(d), LoadHalf(s));
      // The second half is loaded after the first is stored; d + 15 lies below s + 16, so that
      // store cannot have changed it.
      _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), LoadHalf(s + 16));
    }
  }
  // Each size is needed once at most: 63 bytes go as 32, 16, 8, 4 and three single bytes.
  for (int32_t step : {32, 16, 8, 4}) {
    if (n >= step) {
      MoveStep(s, d, step);
      s += step;
      d += step;
      n -= step;
    }
  }
  for (; n > 0; --n) *d++ = *s++;
}

// Mirror of MoveForward for d above s: it works down from the ends, so stores hit only source
// bytes already read.
void MoveBackward(const uint8_t* s, uint8_t* d, int64_t n) {
  const uint8_t* se = s + n;
  uint8_t* de = d + n;
  if (n >= 64) {
    // Here the end of the destination is brought to a 16-byte boundary, since the aligned stores
    // count down from it.
    int32_t k = static_cast<int32_t>(reinterpret_cast<uintptr_t>(de) & 15);
    for (int32_t step : {8, 4}) {
      if (k >= step) {
        se -= step;
        de -= step;
        MoveStep(se, de, step);
        n -= step;
        k -= step;
      }
    }
    for (; k > 0; --k, --n) *--de = *--se;
    for (; n >= 32; n -= 32) {
      se -= 32;
      de -= 32;
      // The upper half must go first; storing the lower one first could overwrite source bytes of
      // the upper half not yet read.
      _mm_store_si128(reinterpret_cast<__m128i*>(de + 16), LoadHalf(se + 16));
      _mm_store_si128(reinterpret_cast<__m128i*>(de), LoadHalf(se));
    }
  }
  for (int32_t step : {32, 16, 8, 4}) {
    if (n >= step) {
      se -= step;
      de -= step;
      MoveStep(se, de, step);
      n -= step;
    }
  }
  for (; n > 0; --n) *--de = *--se;
}

}  // namespace

// The direction depends on the addresses alone, so ranges that do not overlap take either path
// with the same result. A count of zero or less moves nothing.
extern "C" void YSIMD_MOVE_8U(const uint8_t* s, uint8_t* d, int64_t n) {
  if (d == s) return;
  if (d < s) {
    MoveForward(s, d, n);
  } else {
    MoveBackward(s, d, n);
  }
}
