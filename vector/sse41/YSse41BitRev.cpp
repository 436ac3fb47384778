/*
 * Permutes arrays of 4-, 8- or 16-byte elements into bit-reversed index order, with tables built
 * beforehand for the same n. An index is split into high, middle and low bits: the table supplies
 * the reversal of the middle, and fixed moves exchange and reverse the ends. Two table layouts
 * exist, one read by the Normal templates and one by the SwapList templates, and they are not
 * interchangeable. The exported functions fix the element size and pass the rest through. Kernels
 * use table words as indices without checking them, so the builder has to run first; some of the
 * smallest sizes are handled without the table.
 */
#include "vector/sse41/YSse41BitRev.h"

#include <utility>

#include <cstring>

namespace {

// Bits above the given width are dropped: Reverse(6, 3) turns 110 into 011, which is 3. A width of
// 0 gives 0, which the builders rely on at order 2.
uint32_t Reverse(uint32_t value, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((value >> b) & 1u) << (bits - 1 - b);
  return r;
}

// An address already on a 32-byte boundary is returned unchanged. From an aligned table, 9 words
// end at byte 36 and the result is byte 64.
uint8_t* RoundUp32(int32_t* end) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(end);
  return reinterpret_cast<uint8_t*>((p + 31) & ~static_cast<uintptr_t>(31));
}

// Moves whole elements of E bytes; the element type never matters.
template <int E>
struct Elem {
  uint8_t b[E];
};

// Copying through memcpy keeps the bits exact and asks no alignment of the buffer; i counts
// elements, not bytes.
template <int E>
Elem<E> Get(const uint8_t* base, int64_t i) {
  Elem<E> e;
  std::memcpy(e.b, base + i * E, E);
  return e;
}

template <int E>
void Put(uint8_t* base, int64_t i, const Elem<E>& e) {
  std::memcpy(base + i * E, e.b, E);
}

// Reversal of a 2-bit number: 1 and 2 trade places, 0 and 3 stay.
constexpr int kRev2[4] = {0, 2, 1, 3};

// Normal table. Element (t, g, s) lies at t*n/4 + 4g + s; its place is
// (rev2(s), rev(g), rev2(t)). A block is the 16 elements of one g.
template <int E>
void GatherBlock(const uint8_t* base, int64_t quarter, int64_t g, Elem<E> out[16]) {
  for (int t = 0; t < 4; ++t) {
    for (int s = 0; s < 4; ++s) out[4 * t + s] = Get<E>(base, t * quarter + 4 * g + s);
  }
}

// Here g is the destination block, so the caller has already reversed it. With n = 64, element 21
// has t = 1, g = 1, s = 1; it is written to block 2 at 2*16 + 4*2 + 2 = 42, and 010101 reversed is
// indeed 101010.
template <int E>
void ScatterTransposed(uint8_t* base, int64_t quarter, int64_t g, const Elem<E> in[16]) {
  for (int t = 0; t < 4; ++t) {
    for (int s = 0; s < 4; ++s) Put<E>(base, kRev2[s] * quarter + 4 * g + kRev2[t], in[4 * t + s]);
  }
}

template <int E>
void NormalInPlace(void* data, int n, const int32_t* table) {
  auto* d = static_cast<uint8_t*>(data);
  if (n == 8) {
    // Of the 3-bit indices, 0, 2, 5 and 7 read the same both ways, so two swaps finish the job
    // without the table.
    for (auto [a, b] : {std::pair<int, int>{1, 4}, std::pair<int, int>{3, 6}}) {
      const Elem<E> x = Get<E>(d, a);
      Put<E>(d, a, Get<E>(d, b));
      Put<E>(d, b, x);
    }
    return;
  }
  const int64_t quarter = n / 4;
  Elem<E> mine[16];
  Elem<E> theirs[16];
  for (int64_t g = n / 16 - 1; g >= 0; --g) {
    // The word is 2 * rev(g) over order - 2 bits. As g has two bits fewer, that equals 8 times its
    // reversal over order - 4 bits. For n = 64, g = 1 the word is 16 and the partner 2.
    const int64_t partner = table[g] / 8;
    if (partner < g) continue;  // exchanged when the partner was visited
    // A pair is handled at its smaller index. Both blocks must be in the local buffers before
    // either is written, because each scatter overwrites the other's source. A block that is its
    // own partner is read and written once.
    GatherBlock<E>(d, quarter, g, mine);
    if (partner > g) {
      GatherBlock<E>(d, quarter, partner, theirs);
      ScatterTransposed<E>(d, quarter, g, theirs);
    }
    ScatterTransposed<E>(d, quarter, partner, mine);
  }
}

template <int E>
void NormalOutOfPlace(const void* src, void* dst, int n, const int32_t* table, int threshold) {
  const auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  if (n == 8) {
    for (int i = 0; i < 8; ++i) Put<E>(d, Reverse(static_cast<uint32_t>(i), 3), Get<E>(s, i));
    return;
  }
  const int64_t quarter = n / 4;
  Elem<E> block[16];
  // Both branches give the same result, because the reversal is its own inverse: table[g] / 8
  // serves as destination for a source block or as source for a destination block. The threshold
  // just decides which side is walked sequentially.
  if (n <= threshold) {
    // Source blocks in order from the last, each written to its place.
    for (int64_t g = n / 16 - 1; g >= 0; --g) {
      GatherBlock<E>(s, quarter, g, block);
      ScatterTransposed<E>(d, quarter, table[g] / 8, block);
    }
  } else {
    // Destination blocks in order, each gathered from its source block.
    for (int64_t g = 0; g < n / 16; ++g) {
      const int64_t from = table[g] / 8;
      GatherBlock<E>(s, quarter, from, block);
      ScatterTransposed<E>(d, quarter, g, block);
    }
  }
}

// Swap-list table. Element (t, k, s) lies at t*n/2 + 2k + s; its place is
// (s, rev(k), t).
template <int E>
void SwapListInPlace(void* data, int n, const int32_t* table) {
  // One or two elements are already in reversed order.
  if (n < 4) return;
  auto* d = static_cast<uint8_t*>(data);
  const int64_t half = n / 2;
  int64_t w = 0;
  // The pair list ends at the first 0. Block 0 can't be listed for that reason and is handled
  // separately below.
  for (; table[w] != 0; w += 2) {
    const int64_t k = table[w] / 4;
    const int64_t j = table[w + 1] / 4;
    // All eight elements are loaded before the first store, since the two blocks overwrite each
    // other. The middle two change places on the way: k1 (low bit 1) goes to the upper half, k2
    // (high bit 1) to an odd position.
    const Elem<E> k0 = Get<E>(d, 2 * k), k1 = Get<E>(d, 2 * k + 1), k2 = Get<E>(d, half + 2 * k),
                  k3 = Get<E>(d, half + 2 * k + 1);
    const Elem<E> j0 = Get<E>(d, 2 * j), j1 = Get<E>(d, 2 * j + 1), j2 = Get<E>(d, half + 2 * j),
                  j3 = Get<E>(d, half + 2 * j + 1);
    Put<E>(d, 2 * k, j0);
    Put<E>(d, 2 * k + 1, j2);
    Put<E>(d, half + 2 * k, j1);
    Put<E>(d, half + 2 * k + 1, j3);
    Put<E>(d, 2 * j, k0);
    Put<E>(d, 2 * j + 1, k2);
    Put<E>(d, half + 2 * j, k1);
    Put<E>(d, half + 2 * j + 1, k3);
  }
  auto selfSwap = [&](int64_t k) {
    const Elem<E> a = Get<E>(d, 2 * k + 1);
    Put<E>(d, 2 * k + 1, Get<E>(d, half + 2 * k));
    Put<E>(d, half + 2 * k, a);
  };
  selfSwap(0);
  // The increment steps over the 0; the words up to n/4 - 1 are the self-reversed blocks.
  for (++w; w < n / 4; ++w) selfSwap(table[w] / 4);
}

template <int E>
void SwapListOutOfPlace(const void* src, void* dst, int n, const int32_t* table) {
  const auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  // For n = 1 both stores hit index 0; for n = 4 the two middle elements cross over.
  if (n < 8) {
    Put<E>(d, 0, Get<E>(s, 0));
    Put<E>(d, n - 1, Get<E>(s, n - 1));
    if (n == 4) {
      Put<E>(d, 2, Get<E>(s, 1));
      Put<E>(d, 1, Get<E>(s, 2));
    }
    return;
  }
  const int64_t half = n / 2;
  // Fills destination block k from source block j, so a pair needs a call in each direction.
  auto place = [&](int64_t k, int64_t j) {
    Put<E>(d, 2 * k, Get<E>(s, 2 * j));
    Put<E>(d, 2 * k + 1, Get<E>(s, half + 2 * j));
    Put<E>(d, half + 2 * k, Get<E>(s, 2 * j + 1));
    Put<E>(d, half + 2 * k + 1, Get<E>(s, half + 2 * j + 1));
  };
  int64_t w = 0;
  for (; table[w] != 0; w += 2) {
    const int64_t k = table[w] / 4;
    const int64_t j = table[w + 1] / 4;
    place(k, j);
    place(j, k);
  }
  place(0, 0);
  for (++w; w < n / 4; ++w) place(table[w] / 4, table[w] / 4);
}

}  // namespace

extern "C" uint8_t* p8_ipps_initTabBitRevNorm(int order, int32_t* table) {
  if (order < 2) return reinterpret_cast<uint8_t*>(table);
  const int32_t quarter = 1 << (order - 2);
  // For order 5 the words are 0, 8, 4, 12, 2, 10, 6, 14.
  for (int32_t k = 0; k < quarter; ++k) table[k] = static_cast<int32_t>(2 * Reverse(static_cast<uint32_t>(k), order - 2));
  table[quarter] = 0;
  return RoundUp32(table + quarter + 1);
}

extern "C" uint8_t* p8_ipps_initTabBitRev(int order, int32_t* table) {
  if (order < 2) return reinterpret_cast<uint8_t*>(table);
  const int32_t quarter = 1 << (order - 2);
  int32_t w = 0;
  for (int32_t k = 1; k < quarter; ++k) {
    const int32_t j = static_cast<int32_t>(Reverse(static_cast<uint32_t>(k), order - 2));
    if (k < j) {
      table[w++] = 4 * k;
      table[w++] = 4 * j;
    }
  }
  table[w] = 0;
  // Pairs, the 0 and the self-reversed entries fill exactly n/4 words, so the downward fill stops
  // just above the 0. For order 5 the table is 4, 16, 12, 24, 0, 28, 20, 8, 0.
  int32_t top = quarter - 1;
  for (int32_t k = 1; k < quarter; ++k) {
    if (static_cast<int32_t>(Reverse(static_cast<uint32_t>(k), order - 2)) == k) table[top--] = 4 * k;
  }
  table[quarter] = 0;
  return RoundUp32(table + quarter + 1);
}

// Needs order >= 2 * tileOrder, or the shift count is negative. Order 10 with tileOrder 4 gives
// the words 0, 32, 16, 48, followed by the swap list for 256 elements.
extern "C" uint8_t* p8_ipps_initTabBitRevLarge(int order, int tileOrder, int32_t* table) {
  const int outer = order - 2 * tileOrder;
  const int32_t count = 1 << outer;
  for (int32_t i = 0; i < count; ++i) table[i] = static_cast<int32_t>(Reverse(static_cast<uint32_t>(i), outer) << tileOrder);
  return p8_ipps_initTabBitRev(2 * tileOrder, table + count);
}

extern "C" void p8_ipps_BitRev1_S(void* data, int n, const int32_t* table) { NormalInPlace<4>(data, n, table); }
extern "C" void p8_ipps_BitRev1_C(void* data, int n, const int32_t* table) { NormalInPlace<8>(data, n, table); }
extern "C" void p8_ipps_BitRev1_D(void* data, int n, const int32_t* table) { NormalInPlace<8>(data, n, table); }
extern "C" void p8_ipps_BitRev1_Z(void* data, int n, const int32_t* table) { NormalInPlace<16>(data, n, table); }
extern "C" void p8_ipps_BitRev2_S(const void* src, void* dst, int n, const int32_t* table) {
  NormalOutOfPlace<4>(src, dst, n, table, 65536);
}
extern "C" void p8_ipps_BitRev2_C(const void* src, void* dst, int n, const int32_t* table) {
  NormalOutOfPlace<8>(src, dst, n, table, 32768);
}
extern "C" void p8_ipps_BitRev2_D(const void* src, void* dst, int n, const int32_t* table) {
  NormalOutOfPlace<8>(src, dst, n, table, 32768);
}
extern "C" void p8_ipps_BitRev2_Z(const void* src, void* dst, int n, const int32_t* table) {
  NormalOutOfPlace<16>(src, dst, n, table, 32768);
}

extern "C" void p8_ipps_BitRev1_4(void* data, int n, const int32_t* table) { SwapListInPlace<4>(data, n, table); }
extern "C" void p8_ipps_BitRev1_8(void* data, int n, const int32_t* table) { SwapListInPlace<8>(data, n, table); }
extern "C" void p8_ipps_BitRev2_4(const void* src, void* dst, int n, const int32_t* table) {
  SwapListOutOfPlace<4>(src, dst, n, table);
}
extern "C" void p8_ipps_BitRev2_8(const void* src, void* dst, int n, const int32_t* table) {
  SwapListOutOfPlace<8>(src, dst, n, table);
}
extern "C" void p8_ipps_sBitRev1_Blk(void* data, int n, const int32_t* table) { SwapListInPlace<4>(data, n, table); }
extern "C" void p8_ipps_cBitRev1_Blk(void* data, int n, const int32_t* table) { SwapListInPlace<8>(data, n, table); }
extern "C" void p8_ipps_dBitRev1_Blk(void* data, int n, const int32_t* table) { SwapListInPlace<8>(data, n, table); }
extern "C" void p8_ipps_zBitRev1_Blk(void* data, int n, const int32_t* table) { SwapListInPlace<16>(data, n, table); }
