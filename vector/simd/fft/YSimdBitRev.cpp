// Bit-reversal tables and permutations of every processor build's
// transforms. The SSSE3 and SSE4.1 builds scatter the reads of a 4-byte
// out-of-place permutation from twice the length of the others and close the
// normalised table with a zero word.
#include <cstring>

#include "vector/YFftTables.h"
#include "vector/simd/YSimdBuild.h"
#include "vector/simd/fft/YSimdBitRev.h"
#include "vector/simd/YSimdOps.h"

YSIMD_APPLY(YSIMD_DECLARE_BIT_REVERSAL, YSIMD_PREFIX)

namespace {

// Elements move as byte patterns, so NaN payloads and negative zeros survive.
template <int Size>
struct Element {
  unsigned char bytes[Size];
};

template <int Size>
inline Element<Size> Get(const void* base, int64_t i) {
  Element<Size> e;
  std::memcpy(&e, static_cast<const unsigned char*>(base) + Size * i, Size);
  return e;
}
template <int Size>
inline void Put(void* base, int64_t i, Element<Size> e) {
  std::memcpy(static_cast<unsigned char*>(base) + Size * i, &e, Size);
}

constexpr int kRev2[4] = {0, 2, 1, 3};

inline uint32_t Reverse(uint32_t i, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}

int Log2(int64_t n) {
  int l = 0;
  while ((int64_t(1) << l) < n) ++l;
  return l;
}

// The 4 x 4 block of middle value u: rows r = 0..3 are n/4 elements apart.
template <int Size>
inline void LoadBlock(const void* base, int64_t start, int64_t n, Element<Size> (&b)[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) b[r][c] = Get<Size>(base, start + r * (n / 4) + c);
}
// Stores a block transposed with rev_2 on both axes: (r, c) lands at (rev2 c, rev2 r).
template <int Size>
inline void StoreTransposed(void* base, int64_t start, int64_t n, const Element<Size> (&b)[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) Put<Size>(base, start + kRev2[c] * (n / 4) + kRev2[r], b[r][c]);
}

template <int Size>
void SmallInPlace(void* data, int64_t n) {
  const int bits = Log2(n);
  for (int64_t i = 0; i < n; ++i) {
    int64_t r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    if (i < r) {
      const Element<Size> a = Get<Size>(data, i);
      Put<Size>(data, i, Get<Size>(data, r));
      Put<Size>(data, r, a);
    }
  }
}

template <int Size>
void PlainInPlace(void* data, int64_t n, const int32_t* table) {
  if (n < 16) {
    SmallInPlace<Size>(data, n);
    return;
  }
  for (int64_t u = n / 16 - 1; u >= 0; --u) {
    const int64_t own = 4 * u;
    const int64_t partner = table[u] / 2;
    if (partner < own) continue;  // exchanged when the walk reached the lower block
    Element<Size> a[4][4];
    LoadBlock<Size>(data, own, n, a);
    if (partner == own) {
      StoreTransposed<Size>(data, own, n, a);
      continue;
    }
    Element<Size> b[4][4];
    LoadBlock<Size>(data, partner, n, b);
    StoreTransposed<Size>(data, partner, n, a);
    StoreTransposed<Size>(data, own, n, b);
  }
}

template <int Size>
// Above `scatterAbove` elements the destination is walked in order and the
// reads scatter; below it the source is.
void PlainOutOfPlace(const void* src, void* dst, int64_t n, const int32_t* table, int64_t scatterAbove) {
  if (n < 16) {
    std::memcpy(dst, src, size_t(Size * n));
    SmallInPlace<Size>(dst, n);
    return;
  }
  Element<Size> a[4][4];
  if (n <= scatterAbove) {
    for (int64_t u = n / 16 - 1; u >= 0; --u) {
      LoadBlock<Size>(src, 4 * u, n, a);
      StoreTransposed<Size>(dst, table[u] / 2, n, a);
    }
  } else {
    for (int64_t u = 0; u < n / 16; ++u) {
      LoadBlock<Size>(src, table[u] / 2, n, a);
      StoreTransposed<Size>(dst, 4 * u, n, a);
    }
  }
}

// Swap-pair tables list rev_(L-2) on the 2 x 2 blocks {2m, 2m+1, n/2 + 2m,
// n/2 + 2m + 1} as values 4m: pairs (4k, 4r) up to a 0 word, then the
// self-paired values from the table's back. Block 0 is always self-paired.
template <int Size>
inline void SwapBlocks(void* data, int64_t n, int64_t k, int64_t r) {
  const int64_t half = n / 2;
  const Element<Size> a[4] = {Get<Size>(data, 2 * k), Get<Size>(data, 2 * k + 1), Get<Size>(data, half + 2 * k),
                              Get<Size>(data, half + 2 * k + 1)};
  if (k == r) {
    Put<Size>(data, 2 * k + 1, a[2]);
    Put<Size>(data, half + 2 * k, a[1]);
    return;
  }
  const Element<Size> b[4] = {Get<Size>(data, 2 * r), Get<Size>(data, 2 * r + 1), Get<Size>(data, half + 2 * r),
                              Get<Size>(data, half + 2 * r + 1)};
  // (row, column) of one block lands at (column, row) of the other.
  Put<Size>(data, 2 * r, a[0]);
  Put<Size>(data, half + 2 * r, a[1]);
  Put<Size>(data, 2 * r + 1, a[2]);
  Put<Size>(data, half + 2 * r + 1, a[3]);
  Put<Size>(data, 2 * k, b[0]);
  Put<Size>(data, half + 2 * k, b[1]);
  Put<Size>(data, 2 * k + 1, b[2]);
  Put<Size>(data, half + 2 * k + 1, b[3]);
}

template <int Size>
void PairsInPlace(void* data, int64_t n, const int32_t* table) {
  const int bits = Log2(n);
  if (n < 4) {
    SmallInPlace<Size>(data, n);
    return;
  }
  SwapBlocks<Size>(data, n, 0, 0);
  int64_t w = 0;
  for (; table[w] != 0; w += 2) SwapBlocks<Size>(data, n, table[w] / 4, table[w + 1] / 4);
  // rev_(L-2) fixes 2^ceil((L-2)/2) values, 0 among them.
  const int64_t selfPaired = (int64_t(1) << ((bits - 1) / 2)) - 1;
  const int64_t count = n / 4;
  for (int64_t i = 0; i < selfPaired; ++i) {
    const int64_t m = table[count - 1 - i] / 4;
    SwapBlocks<Size>(data, n, m, m);
  }
}

template <int Size>
void PairsOutOfPlace(const void* src, void* dst, int64_t n, const int32_t* table) {
  if (src != dst) std::memcpy(dst, src, size_t(Size * n));
  PairsInPlace<Size>(dst, n, table);
}

}  // namespace

extern "C" {

void YSIMD(ipps_BitRev1_C)(float* data, int n, const int32_t* table) { PlainInPlace<8>(data, n, table); }
void YSIMD(ipps_BitRev2_C)(const float* src, float* dst, int n, const int32_t* table) {
  PlainOutOfPlace<8>(src, dst, n, table, 32768);
}
void YSIMD(ipps_BitRev1_S)(float* data, int n, const int32_t* table) { PlainInPlace<4>(data, n, table); }
void YSIMD(ipps_BitRev2_S)(const float* src, float* dst, int n, const int32_t* table) {
  PlainOutOfPlace<4>(src, dst, n, table, YSIMD_LONG_BIT_REVERSAL ? 65536 : 32768);
}
void YSIMD(ipps_BitRev1_D)(double* data, int n, const int32_t* table) { PlainInPlace<8>(data, n, table); }
void YSIMD(ipps_BitRev2_D)(const double* src, double* dst, int n, const int32_t* table) {
  PlainOutOfPlace<8>(src, dst, n, table, 32768);
}
void YSIMD(ipps_BitRev1_Z)(double* data, int n, const int32_t* table) { PlainInPlace<16>(data, n, table); }
void YSIMD(ipps_BitRev2_Z)(const double* src, double* dst, int n, const int32_t* table) {
  PlainOutOfPlace<16>(src, dst, n, table, 32768);
}
void YSIMD(ipps_BitRev1_4)(void* data, int n, const int32_t* table) { PairsInPlace<4>(data, n, table); }
void YSIMD(ipps_BitRev2_4)(const void* src, void* dst, int n, const int32_t* table) {
  PairsOutOfPlace<4>(src, dst, n, table);
}
void YSIMD(ipps_BitRev1_8)(void* data, int n, const int32_t* table) { PairsInPlace<8>(data, n, table); }
void YSIMD(ipps_BitRev2_8)(const void* src, void* dst, int n, const int32_t* table) {
  PairsOutOfPlace<8>(src, dst, n, table);
}
void YSIMD(ipps_cBitRev1_Blk)(float* data, int n, const int32_t* table) { PairsInPlace<8>(data, n, table); }
void YSIMD(ipps_sBitRev1_Blk)(float* data, int n, const int32_t* table) { PairsInPlace<4>(data, n, table); }
void YSIMD(ipps_dBitRev1_Blk)(double* data, int n, const int32_t* table) { PairsInPlace<8>(data, n, table); }
void YSIMD(ipps_zBitRev1_Blk)(double* data, int n, const int32_t* table) { PairsInPlace<16>(data, n, table); }

extern "C" uint8_t* YSIMD(ipps_initTabBitRevNorm)(int length, int32_t* table) {
  if (length < 2) return reinterpret_cast<uint8_t*>(table);
  const int64_t count = int64_t(1) << (length - 2);
  for (int64_t i = 0; i < count; ++i) table[i] = int32_t(Reverse(uint32_t(i), length - 1));
#if YSIMD_LONG_BIT_REVERSAL
  table[count] = 0;
#endif
  return YFft::AlignUp32(table + count + 1);
}

extern "C" uint8_t* YSIMD(ipps_initTabBitRev)(int bits, int32_t* table) {
  if (bits < 2) return reinterpret_cast<uint8_t*>(table);
  const int64_t count = int64_t(1) << (bits - 2);
  int64_t front = 0;
  int64_t back = count - 1;
  for (int64_t k = 1; k < count; ++k) {
    const int64_t r = Reverse(uint32_t(k), bits - 2);
    if (k < r) {
      table[front++] = int32_t(4 * k);
      table[front++] = int32_t(4 * r);
    } else if (k == r) {
      table[back--] = int32_t(4 * k);
    }
  }
  table[front] = 0;
  table[count] = 0;
  return YFft::AlignUp32(table + count + 1);
}

extern "C" uint8_t* YSIMD(ipps_initTabBitRevLarge)(int length, int tileBits, int32_t* table) {
  const int middle = length - 2 * tileBits;
  const int64_t count = int64_t(1) << middle;
  for (int64_t u = 0; u < count; ++u) table[u] = int32_t(Reverse(uint32_t(u), middle) << tileBits);
  return YSIMD(ipps_initTabBitRev)(2 * tileBits, table + count);
}

}  // extern "C"
