// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "vector/ssse3/YSsse3BitRev.h"

namespace {

// The tests run the p8_ bit-reversal kernels and check their output against Reverse, a plain
// bit-by-bit loop. A table builder fills an index table for one order, Numbered makes the test
// elements, the kernel permutes them, and IsReversed looks up where every element landed. There
// are two table forms: CheckNormal uses the one from p8_ipps_initTabBitRevNorm and CheckSwapList
// the one from p8_ipps_initTabBitRev. A kernel must be paired with the builder of its own form and
// with a table built for the same order as its length.
uint32_t Reverse(uint32_t v, int bits) {
  uint32_t r = 0;
  // Bit b moves to position bits - 1 - b: with three bits, 3 (011) becomes 6 (110). With zero bits
  // the loop does not run and the result is 0.
  for (int b = 0; b < bits; ++b) r |= ((v >> b) & 1u) << (bits - 1 - b);
  return r;
}

// Elements of E bytes whose bytes name their index, so any misplaced or torn
// element shows.
template <int E>
std::vector<uint8_t> Numbered(int n, int offset) {
  // The elements sit between offset bytes in front and 16 bytes behind, and that margin keeps 0xCC
  // so stray writes can be seen.
  std::vector<uint8_t> v(static_cast<size_t>(n) * E + static_cast<size_t>(offset) + 16, 0xCC);
  for (int i = 0; i < n; ++i) {
    // Values wrap at 256. Element 1 starts with 7, and element 256 would start with 0 like element
    // 0 if the last term did not move it to 3.
    for (int b = 0; b < E; ++b) v[static_cast<size_t>(offset) + static_cast<size_t>(i) * E + b] = static_cast<uint8_t>(i * 7 + b + (i >> 8) * 3);
  }
  return v;
}

// Walks the source order and looks for element i at slot Reverse(i). The reversal is one-to-one on
// 0 to n - 1, so every slot is compared once, provided n is 1 << order.
template <int E>
bool IsReversed(const std::vector<uint8_t>& got, const std::vector<uint8_t>& orig, int n, int order, int gotOff,
                int origOff) {
  for (int i = 0; i < n; ++i) {
    const size_t from = static_cast<size_t>(origOff) + static_cast<size_t>(i) * E;
    const size_t to = static_cast<size_t>(gotOff) + static_cast<size_t>(Reverse(static_cast<uint32_t>(i), order)) * E;
    if (std::memcmp(&got[to], &orig[from], E) != 0) return false;
  }
  return true;
}

TEST(YVectorSse41BitRev, TablesHoldTheirDocumentedWords) {
  std::vector<int32_t> t(64, -1);
  uint8_t* end = p8_ipps_initTabBitRevNorm(4, t.data());
  // For order 4 the first four words are 0 to 3 reversed over three bits (1 gives 4, 3 gives 6),
  // followed by a closing 0.
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 5), (std::vector<int32_t>{0, 4, 2, 6, 0}));
  // The builder returns the first 32-byte boundary at or after the five words it wrote; an address
  // already on a boundary stays as it is.
  EXPECT_EQ(end, reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(t.data() + 5) + 31) & ~uintptr_t(31)));
  std::fill(t.begin(), t.end(), -1);
  p8_ipps_initTabBitRev(4, t.data());
  // The words are indices times 4. Of the indices 0 to 3, 1 and 2 trade places, giving the pair 4,
  // 8; a 0 ends the pairs, then comes 12 for index 3, which reverses to itself, and a last 0.
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 5), (std::vector<int32_t>{4, 8, 0, 12, 0}));
  EXPECT_EQ(p8_ipps_initTabBitRev(1, t.data()), reinterpret_cast<uint8_t*>(t.data()));
  EXPECT_EQ(t[0], 4);  // nothing written below order 2

  // Order 12 needs 1024 + 1 words. The large table puts two words in front of them, and both
  // vectors have eight to spare.
  std::vector<int32_t> large(2 + 1025 + 8, -1), list(1025 + 8, -1);
  p8_ipps_initTabBitRevLarge(13, 6, large.data());
  p8_ipps_initTabBitRev(12, list.data());
  EXPECT_EQ(large[0], 0);
  EXPECT_EQ(large[1], 64);
  // Behind its two leading words the large table for 13 holds the plain swap list of order 12.
  EXPECT_TRUE(std::equal(list.begin(), list.begin() + 1025, large.begin() + 2));
  // The swap list: every pair reversed, the self-reversed values after the 0.
  for (int order : {2, 3, 5, 8, 12}) {
    // The list covers a quarter of the array length. For order 2 that is a single index, 0, so the
    // list is just zeros.
    const int q = 1 << (order - 2);
    std::vector<int32_t> s(static_cast<size_t>(q) + 1, -1);
    p8_ipps_initTabBitRev(order, s.data());
    EXPECT_EQ(s[static_cast<size_t>(q)], 0);
    std::vector<int> seen(static_cast<size_t>(q), 0);
    int w = 0;
    // Index 0 reverses to itself and so can never be in a pair, which is what lets 0 mark the end
    // of the pairs.
    for (; s[static_cast<size_t>(w)] != 0; w += 2) {
      const int k = s[static_cast<size_t>(w)] / 4, j = s[static_cast<size_t>(w) + 1] / 4;
      // The smaller index comes first, so a pair cannot turn up a second time the other way round;
      // swapping twice would undo the exchange.
      EXPECT_LT(k, j);
      EXPECT_EQ(static_cast<int>(Reverse(static_cast<uint32_t>(k), order - 2)), j);
      seen[static_cast<size_t>(k)]++;
      seen[static_cast<size_t>(j)]++;
    }
    // Steps over the 0, then reads the indices that are their own reversal. The 0 takes the place
    // of index 0, so the walk ends at q.
    for (++w; w < q; ++w) {
      const int k = s[static_cast<size_t>(w)] / 4;
      EXPECT_EQ(static_cast<int>(Reverse(static_cast<uint32_t>(k), order - 2)), k);
      seen[static_cast<size_t>(k)]++;
    }
    // Starts at 1 because index 0 is never counted above.
    for (int k = 1; k < q; ++k) EXPECT_EQ(seen[static_cast<size_t>(k)], 1) << order << " " << k;
  }
}

// The kernels take their element type; the checks hand them raw bytes.
template <typename T>
T* As(uint8_t* p) {
  return reinterpret_cast<T*>(p);
}
template <typename T>
const T* As(const uint8_t* p) {
  return reinterpret_cast<const T*>(p);
}

// E is the size of the element being moved and T only the pointer type in the kernel's signature;
// a complex kernel moves 8 bytes through float pointers. Both kernels share one table.
template <int E, typename T>
void CheckNormal(void (*inPlace)(T*, int, const int32_t*), void (*outOfPlace)(const T*, T*, int, const int32_t*),
                 const std::vector<int>& orders) {
  for (int order : orders) {
    const int n = 1 << order;
    std::vector<int32_t> table(static_cast<size_t>(n) / 4 + 16);
    p8_ipps_initTabBitRevNorm(order, table.data());
    // Shifts the data from the start of the buffer, so the kernels meet different alignments.
    for (int off : {0, 4, 8}) {
      const std::vector<uint8_t> orig = Numbered<E>(n, off);
      std::vector<uint8_t> work = orig;
      inPlace(As<T>(work.data() + off), n, table.data());
      ASSERT_TRUE(IsReversed<E>(work, orig, n, order, off, off)) << "in place, order " << order << " offset " << off;
      inPlace(As<T>(work.data() + off), n, table.data());
      // Bit reversal is its own inverse, so a second pass must restore the input. Comparing whole
      // buffers also covers the margins, which IsReversed does not look at.
      ASSERT_EQ(work, orig) << "twice, order " << order;
      std::vector<uint8_t> dst(orig.size(), 0xCC);
      outOfPlace(As<T>(orig.data() + off), As<T>(dst.data() + off), n, table.data());
      ASSERT_TRUE(IsReversed<E>(dst, orig, n, order, off, off)) << "out of place, order " << order;
      for (int i = 0; i < off; ++i) ASSERT_EQ(dst[static_cast<size_t>(i)], 0xCC);
      // The bytes past the last element must still hold the fill value.
      for (size_t i = static_cast<size_t>(off) + static_cast<size_t>(n) * E; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xCC);
    }
  }
}

TEST(YVectorSse41BitRev, NormalTableKernelsReverseEverySize) {
  CheckNormal<4>(p8_ipps_BitRev1_S, p8_ipps_BitRev2_S, {3, 4, 5, 6, 9, 16, 17});
  CheckNormal<8>(p8_ipps_BitRev1_C, p8_ipps_BitRev2_C, {3, 4, 5, 7, 10, 15, 16});
  CheckNormal<8>(p8_ipps_BitRev1_D, p8_ipps_BitRev2_D, {3, 4, 8});
  CheckNormal<16>(p8_ipps_BitRev1_Z, p8_ipps_BitRev2_Z, {3, 4, 6, 15, 16});
}

TEST(YVectorSse41BitRev, EightElementsExchangeOneFourAndThreeSix) {
  // Each double is one 8-byte element, which the kernel moves as a pair of floats without doing
  // arithmetic on it.
  double v[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int32_t table[8];
  p8_ipps_initTabBitRevNorm(3, table);
  p8_ipps_BitRev1_C(reinterpret_cast<float*>(v), 8, table);
  // Over three bits 1 (001) trades with 4 (100) and 3 (011) with 6 (110); 0, 2, 5 and 7 read the
  // same both ways and stay.
  const double want[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], want[i]) << i;
}

// Follows the same course as CheckNormal, but with the swap-list table. outOfPlace may be null for
// kernels that are tested in place only.
template <int E, typename T>
void CheckSwapList(void (*inPlace)(T*, int, const int32_t*), void (*outOfPlace)(const T*, T*, int, const int32_t*),
                   const std::vector<int>& orders) {
  for (int order : orders) {
    const int n = 1 << order;
    std::vector<int32_t> table(static_cast<size_t>(n) / 4 + 16);
    p8_ipps_initTabBitRev(order, table.data());
    for (int off : {0, 4, 8}) {
      const std::vector<uint8_t> orig = Numbered<E>(n, off);
      std::vector<uint8_t> work = orig;
      inPlace(As<T>(work.data() + off), n, table.data());
      ASSERT_TRUE(IsReversed<E>(work, orig, n, order, off, off)) << "in place, order " << order;
      if (outOfPlace) {
        std::vector<uint8_t> dst(orig.size(), 0xCC);
        outOfPlace(As<T>(orig.data() + off), As<T>(dst.data() + off), n, table.data());
        ASSERT_TRUE(IsReversed<E>(dst, orig, n, order, off, off)) << "out of place, order " << order;
      }
    }
  }
}

TEST(YVectorSse41BitRev, SwapListKernelsReverseEverySize) {
  CheckSwapList<4>(p8_ipps_BitRev1_4, p8_ipps_BitRev2_4, {2, 3, 4, 5, 8, 11});
  CheckSwapList<8>(p8_ipps_BitRev1_8, p8_ipps_BitRev2_8, {2, 3, 4, 7, 12});
  // T is spelled out here because it cannot be deduced from nullptr.
  CheckSwapList<4, float>(p8_ipps_sBitRev1_Blk, nullptr, {4, 12});
  CheckSwapList<8, float>(p8_ipps_cBitRev1_Blk, nullptr, {3, 6, 12});
  CheckSwapList<8, double>(p8_ipps_dBitRev1_Blk, nullptr, {5, 12});
  CheckSwapList<16, double>(p8_ipps_zBitRev1_Blk, nullptr, {2, 5, 10});
  // Tiny arrays: nothing to do in place, direct copies out of place.
  float two[2] = {1, 2}, out[2] = {0, 0};
  // Two elements are order 1, for which the builder writes nothing, so the table is simply zeros.
  int32_t table[4] = {0, 0, 0, 0};
  p8_ipps_BitRev1_4(two, 2, table);
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 2);
  p8_ipps_BitRev2_4(two, out, 2, table);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
}

}  // namespace
