/*
 * Checks the SSSE3 bit-reversal permutations against a plain bit loop. A test builds an index
 * table with the initialiser that goes with the forms under test, permutes an array of distinct
 * values in place or into a second array, and has ExpectReversed compare the bits at the positions
 * Reversed computes. The plain and swap-pair forms take tables from different initialisers, so
 * each test keeps to its own kind. The last test looks at table contents instead of permuted data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vector/ssse3/YSsse3BitRev.h"

namespace {

// Moves bit b of i to bit bits - 1 - b. With bits = 4, i = 3 (0011) gives 12 (1100). Applying it
// twice gives i back.
uint32_t Reversed(uint32_t i, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}

// Element i carries a distinct pattern; after the permutation position
// rev(i) must hold it, bit for bit.
template <typename T, int Width>
std::vector<T> Source(int64_t n) {
  std::vector<T> v(static_cast<size_t>(n * Width));
  // The sums are exact even in float: the largest index used is 2^18 - 1, which with the .25 needs
  // 20 of the 24 significant bits, so no two elements round to one value.
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<T>(i) + static_cast<T>(0.25);
  return v;
}

// Returns void because ASSERT_EQ leaves with a plain return, so a mismatch ends this check but not
// the calling test. While i runs from 0 to n - 1, r takes each position once, so the whole output
// is compared.
template <typename T, int Width>
void ExpectReversed(const std::vector<T>& src, const std::vector<T>& got, int bits, const char* name) {
  const int64_t n = int64_t(1) << bits;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t r = Reversed(static_cast<uint32_t>(i), bits);
    ASSERT_EQ(0, std::memcmp(&got[r * Width], &src[i * Width], sizeof(T) * Width)) << name << " bits=" << bits << " i=" << i;
  }
}

// The plain-table forms, in place and out of place, on both sides of the
// out-of-place walks' thresholds (32768 complex, 65536 real elements).
TEST(YVectorSsse3BitRev, PlainTableFormsReverseEveryIndex) {
  // 17 bits give 131072 elements, the one size here above 65536.
  for (int bits = 1; bits <= 17; ++bits) {
    const int64_t n = int64_t(1) << bits;
    std::vector<int32_t> table(static_cast<size_t>(n) + 16);
    v8_ipps_initTabBitRevNorm(bits, table.data());
    const int nn = static_cast<int>(n);
    {
      auto src = Source<float, 2>(n);
      std::vector<float> out(src.size());
      v8_ipps_BitRev2_C(src.data(), out.data(), nn, table.data());
      ExpectReversed<float, 2>(src, out, bits, "2_C");
      if (bits <= 16) {
        // The in-place form needs the natural order again: reversing the already reversed data
        // would bring back src and fail the check.
        out = src;
        v8_ipps_BitRev1_C(out.data(), nn, table.data());
        ExpectReversed<float, 2>(src, out, bits, "1_C");
      }
    }
    {
      auto src = Source<float, 1>(n);
      std::vector<float> out(src.size());
      v8_ipps_BitRev2_S(src.data(), out.data(), nn, table.data());
      ExpectReversed<float, 1>(src, out, bits, "2_S");
      out = src;
      v8_ipps_BitRev1_S(out.data(), nn, table.data());
      ExpectReversed<float, 1>(src, out, bits, "1_S");
    }
    if (bits <= 16) {
      auto d = Source<double, 1>(n);
      std::vector<double> out(d.size());
      v8_ipps_BitRev2_D(d.data(), out.data(), nn, table.data());
      ExpectReversed<double, 1>(d, out, bits, "2_D");
      out = d;
      v8_ipps_BitRev1_D(out.data(), nn, table.data());
      ExpectReversed<double, 1>(d, out, bits, "1_D");
      auto z = Source<double, 2>(n);
      std::vector<double> zo(z.size());
      v8_ipps_BitRev2_Z(z.data(), zo.data(), nn, table.data());
      ExpectReversed<double, 2>(z, zo, bits, "2_Z");
      zo = z;
      v8_ipps_BitRev1_Z(zo.data(), nn, table.data());
      ExpectReversed<double, 2>(z, zo, bits, "1_Z");
    }
  }
}

// The swap-pair forms with the swap-pair table.
TEST(YVectorSsse3BitRev, SwapPairFormsReverseEveryIndex) {
  for (int bits = 1; bits <= 14; ++bits) {
    const int64_t n = int64_t(1) << bits;
    std::vector<int32_t> table(static_cast<size_t>(n) + 16);
    v8_ipps_initTabBitRev(bits, table.data());
    const int nn = static_cast<int>(n);
    auto s = Source<float, 1>(n);
    std::vector<float> out = s;
    v8_ipps_BitRev1_4(out.data(), nn, table.data());
    ExpectReversed<float, 1>(s, out, bits, "1_4");
    v8_ipps_BitRev2_4(s.data(), out.data(), nn, table.data());
    ExpectReversed<float, 1>(s, out, bits, "2_4");
    out = s;
    v8_ipps_sBitRev1_Blk(out.data(), nn, table.data());
    ExpectReversed<float, 1>(s, out, bits, "s_Blk");
    auto c = Source<float, 2>(n);
    std::vector<float> co = c;
    v8_ipps_BitRev1_8(co.data(), nn, table.data());
    ExpectReversed<float, 2>(c, co, bits, "1_8");
    v8_ipps_BitRev2_8(c.data(), co.data(), nn, table.data());
    ExpectReversed<float, 2>(c, co, bits, "2_8");
    co = c;
    v8_ipps_cBitRev1_Blk(co.data(), nn, table.data());
    ExpectReversed<float, 2>(c, co, bits, "c_Blk");
    auto d = Source<double, 1>(n);
    std::vector<double> dout = d;
    v8_ipps_dBitRev1_Blk(dout.data(), nn, table.data());
    ExpectReversed<double, 1>(d, dout, bits, "d_Blk");
    auto z = Source<double, 2>(n);
    std::vector<double> zout = z;
    v8_ipps_zBitRev1_Blk(zout.data(), nn, table.data());
    ExpectReversed<double, 2>(z, zout, bits, "z_Blk");
  }
}

// The large transform's table: the middle bits reversed and shifted past a
// tile, then the tile's own swap-pair table.
TEST(YVectorSsse3BitRev, LargeTableJoinsMiddleAndTileTables) {
  const int length = 14;
  const int tileBits = 4;
  std::vector<int32_t> large(4096, -1);
  std::vector<int32_t> tile(4096, -1);
  const uint8_t* end = v8_ipps_initTabBitRevLarge(length, tileBits, large.data());
  const int64_t middle = int64_t(1) << (length - 2 * tileBits);
  // The middle has 14 - 2 * 4 = 6 bits, hence 64 entries. For u = 1 the reversal is 32, and
  // shifted left by 4 it is 512.
  for (int64_t u = 0; u < middle; ++u) EXPECT_EQ(large[u], static_cast<int32_t>(Reversed(static_cast<uint32_t>(u), 6) << tileBits));
  const uint8_t* tileEnd = v8_ipps_initTabBitRev(2 * tileBits, tile.data());
  // The end pointer counts bytes, so the distance is divided by 4 to get int32_t entries. Both
  // arrays start as -1, so an entry below the end that neither call wrote still compares equal.
  const int64_t tileWords = (tileEnd - reinterpret_cast<const uint8_t*>(tile.data())) / 4;
  EXPECT_EQ(0, std::memcmp(large.data() + middle, tile.data(), static_cast<size_t>(tileWords) * 4));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(end) % 32, 0u);
}

}  // namespace
