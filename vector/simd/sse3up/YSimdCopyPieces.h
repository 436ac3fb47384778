#pragma once
// Pieces shared by the SSSE3 build's byte copier and row copier. Internal
// linkage: each build that includes it compiles its own copy. SSSE3
// instructions.
#include <tmmintrin.h>

#include <cstdint>
#include <cstring>

namespace YSimdCopy {
namespace {

// kBytes bytes in moves of at most 8.
template <int kBytes>
inline void Move(const uint8_t* s, uint8_t* d) {
  if constexpr (kBytes > 8) {
    Move<8>(s, d);
    Move<kBytes - 8>(s + 8, d + 8);
  } else {
    uint8_t w[kBytes];
    std::memcpy(w, s, kBytes);
    std::memcpy(d, w, kBytes);
  }
}

// The kBytes piece when n has that bit, stepping past it.
template <int kBytes, typename Count>
inline void MovePiece(const uint8_t*& s, uint8_t*& d, Count n) {
  if (n & kBytes) {
    Move<kBytes>(s, d);
    s += kBytes;
    d += kBytes;
  }
}

// Copies below 64 bytes: forwards by the bits 5 to 2 of n in 8- and 4-byte
// moves, then the last 1 to 3 bytes from the end towards the front. No byte
// is written twice.
template <typename Count>
inline void SmallCopy(const uint8_t* s, uint8_t* d, Count n) {
  MovePiece<32>(s, d, n);
  MovePiece<16>(s, d, n);
  MovePiece<8>(s, d, n);
  MovePiece<4>(s, d, n);
  switch (n & 3) {
    case 3:
      d[2] = s[2];
      [[fallthrough]];
    case 2:
      d[1] = s[1];
      [[fallthrough]];
    case 1:
      d[0] = s[0];
      break;
    default:
      break;
  }
}

// 64-byte blocks into an aligned destination from a source kOffset (4, 8 or
// 12) bytes into its 16-byte block, each built from aligned loads joined by
// the byte-align instruction; the fifth load of a block is the first of the
// next. A block is made only while 16 bytes follow it, so no load leaves
// the source. Advances the pointers and the count past the blocks made.
template <int kOffset, typename Count>
inline void CopyJoinedBlocks(const uint8_t*& s, uint8_t*& d, Count& n) {
  if (n < 80) return;
  const auto* line = reinterpret_cast<const __m128i*>(s - kOffset);
  __m128i l0 = _mm_load_si128(line);
  for (; n >= 80; n -= 64, s += 64, d += 64, line += 4) {
    const __m128i l1 = _mm_load_si128(line + 1);
    const __m128i l2 = _mm_load_si128(line + 2);
    const __m128i l3 = _mm_load_si128(line + 3);
    const __m128i l4 = _mm_load_si128(line + 4);
    _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_alignr_epi8(l1, l0, kOffset));
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 16), _mm_alignr_epi8(l2, l1, kOffset));
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 32), _mm_alignr_epi8(l3, l2, kOffset));
    _mm_store_si128(reinterpret_cast<__m128i*>(d + 48), _mm_alignr_epi8(l4, l3, kOffset));
    l0 = l4;
  }
}

}  // namespace
}  // namespace YSimdCopy
