// The bit-reversal kernels and tables of the SSE2, SSE3, SSSE3 and SSE4.1
// builds (one source compiled for each), one suite over the four builds, and
// the generic build's swap list and permutations of 8-byte elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/vector/YFftBuilds.h"
#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"

using yfftref::ReverseBits;

namespace {

// Element i of a test array carries the pattern i in every 4-byte word.
// The reversed index of every index below 2^bits, each from its half's.
std::vector<uint32_t> Reversal(int bits) {
  std::vector<uint32_t> r(size_t(1) << bits, 0);
  for (size_t i = 1; i < r.size(); ++i) r[i] = (r[i >> 1] >> 1) | (uint32_t(i & 1) << (bits - 1));
  return r;
}

std::vector<uint32_t> Pattern(int n, int words) {
  std::vector<uint32_t> v(size_t(n) * words);
  for (int i = 0; i < n; ++i)
    for (int w = 0; w < words; ++w) v[size_t(i) * words + w] = uint32_t(i) * 16 + w;
  return v;
}

struct Family {
  const char* name;
  int words;   // 4-byte words per element
  bool pairs;  // swap-list table (else the plain one)
  std::function<void(void*, int, const int32_t*)> inPlace;
  std::function<void(const void*, void*, int, const int32_t*)> outOfPlace;  // may be empty
};

// A build's permutation of elements of type T, in place and out of place.
template <class T>
std::function<void(void*, int, const int32_t*)> InPlace(void (*f)(T*, int, const int32_t*)) {
  return [f](void* d, int n, const int32_t* t) { f(static_cast<T*>(d), n, t); };
}
template <class T>
std::function<void(const void*, void*, int, const int32_t*)> OutOfPlace(void (*f)(const T*, T*, int, const int32_t*)) {
  return [f](const void* s, void* d, int n, const int32_t* t) { f(static_cast<const T*>(s), static_cast<T*>(d), n, t); };
}

// Every kernel of the bit-reversal family of a build.
std::vector<Family> Families(const FftBuild& b) {
  return {
      {"BitRev_C", 2, false, InPlace(b.ipps_BitRev1_C), OutOfPlace(b.ipps_BitRev2_C)},
      {"BitRev_S", 1, false, InPlace(b.ipps_BitRev1_S), OutOfPlace(b.ipps_BitRev2_S)},
      {"BitRev_D", 2, false, InPlace(b.ipps_BitRev1_D), OutOfPlace(b.ipps_BitRev2_D)},
      {"BitRev_Z", 4, false, InPlace(b.ipps_BitRev1_Z), OutOfPlace(b.ipps_BitRev2_Z)},
      {"BitRev_4", 1, true, InPlace(b.ipps_BitRev1_4), OutOfPlace(b.ipps_BitRev2_4)},
      {"BitRev_8", 2, true, InPlace(b.ipps_BitRev1_8), OutOfPlace(b.ipps_BitRev2_8)},
      {"cBlk", 2, true, InPlace(b.ipps_cBitRev1_Blk), nullptr},
      {"sBlk", 1, true, InPlace(b.ipps_sBitRev1_Blk), nullptr},
      {"dBlk", 2, true, InPlace(b.ipps_dBitRev1_Blk), nullptr},
      {"zBlk", 4, true, InPlace(b.ipps_zBitRev1_Blk), nullptr},
  };
}

class FftBitRevBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftBitRevBuilds, ::testing::ValuesIn(YFftBuilds::Simd()), YVecBuilds::ParamName);

std::vector<int32_t> TableFor(const FftBuild& build, int bits, bool pairs) {
  std::vector<int32_t> t((size_t(1) << bits) + 64, -5);
  int32_t* p = reinterpret_cast<int32_t*>(YFft::AlignUp32(t.data()));
  if (pairs) {
    build.ipps_initTabBitRev(bits, p);
  } else {
    build.ipps_initTabBitRevNorm(bits, p);
  }
  return std::vector<int32_t>(p, p + (size_t(1) << bits) + 8);
}

// Every kernel at every order up to 16, and at 17 the forms that take it (the
// out-of-place walks change at 32768 complex and 65536 real elements), in
// place (twice gives the input back) and out of place (nothing written
// around the destination), at three alignments.
TEST_P(FftBitRevBuilds, EveryKernelAppliesTheReversal) {
  const FftBuild& build = M();
  const std::vector<Family> families = Families(build);
  for (const Family& f : families) {
    const bool upTo17 = std::string(f.name) == "BitRev_S" || std::string(f.name) == "BitRev_C";
    for (int bits = 1; bits <= (upTo17 ? 17 : 16); ++bits) {
      // The in-place complex form goes up to 16.
      const bool inPlace = !(bits == 17 && std::string(f.name) == "BitRev_C");
      const int n = 1 << bits;
      const std::vector<int32_t> table = TableFor(build, bits, f.pairs);
      const std::vector<uint32_t> in = Pattern(n, f.words);
      // Position j holds the pattern of element rev(j) (the reversal is its own inverse).
      const std::vector<uint32_t> reversed = Reversal(bits);
      std::vector<uint32_t> want(in.size());
      for (int j = 0; j < n; ++j)
        for (int w = 0; w < f.words; ++w) want[size_t(j) * f.words + w] = reversed[j] * 16 + w;
      for (int offWords : {0, 1, 2}) {
        std::vector<uint32_t> storage(in.size() + 16);
        uint32_t* data = reinterpret_cast<uint32_t*>(YFft::AlignUp32(storage.data())) + offWords;
        if (uintptr_t(data + in.size()) > uintptr_t(storage.data() + storage.size())) continue;
        std::memcpy(data, in.data(), 4 * in.size());
        if (inPlace) {
          f.inPlace(data, n, table.data());
          EXPECT_EQ(0, std::memcmp(data, want.data(), 4 * in.size())) << f.name << " " << bits << " " << offWords;
          f.inPlace(data, n, table.data());
          EXPECT_EQ(0, std::memcmp(data, in.data(), 4 * in.size())) << f.name << " twice " << bits;
        }
        if (f.outOfPlace) {
          std::vector<uint32_t> out(in.size() + 8, 0);
          f.outOfPlace(data, out.data() + offWords, n, table.data());
          EXPECT_EQ(0, std::memcmp(out.data() + offWords, want.data(), 4 * in.size())) << f.name << " " << bits;
          EXPECT_EQ(0, std::memcmp(data, in.data(), 4 * in.size()));
          EXPECT_TRUE(std::all_of(out.begin(), out.begin() + offWords, [](uint32_t w) { return w == 0; }));
          EXPECT_TRUE(std::all_of(out.begin() + offWords + static_cast<std::ptrdiff_t>(in.size()), out.end(),
                                  [](uint32_t w) { return w == 0; }))
              << f.name << " " << bits;
        }
      }
    }
  }
}

TEST_P(FftBitRevBuilds, KernelExamples) {
  const FftBuild& build = M();
  const std::vector<int32_t> table = TableFor(build, 12, true);
  std::vector<float> tile(2 * 4096);
  for (int i = 0; i < 4096; ++i) tile[2 * i] = float(i);
  build.ipps_cBitRev1_Blk(tile.data(), 4096, table.data());
  EXPECT_EQ(tile[2 * 1], 2048.0f);
  EXPECT_EQ(tile[2 * 2], 1024.0f);
  EXPECT_EQ(tile[2 * 3], 3072.0f);
  // Eight complex elements: 1 and 4, 3 and 6 change places.
  double v[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int32_t eight[8];
  build.ipps_initTabBitRevNorm(3, eight);
  build.ipps_BitRev1_C(reinterpret_cast<float*>(v), 8, eight);
  EXPECT_EQ(std::vector<double>(v, v + 8), (std::vector<double>{0, 4, 2, 6, 1, 5, 3, 7}));
  // Two elements: nothing to do in place, a copy out of place.
  float two[2] = {1, 2}, out[2] = {0, 0};
  int32_t none[4] = {0, 0, 0, 0};
  build.ipps_BitRev1_4(two, 2, none);
  EXPECT_EQ(two[0], 1);
  EXPECT_EQ(two[1], 2);
  build.ipps_BitRev2_4(two, out, 2, none);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
}

// The tables: the plain one holds the reversed indexes of the first quarter
// as byte offsets of complex pairs, then a 0, and ends on a 32-byte
// boundary; the large transform's table is the middle bits reversed and
// shifted past a tile, then the tile's swap list.
TEST_P(FftBitRevBuilds, TablesHoldTheirDocumentedWords) {
  const FftBuild& build = M();
  // Where the builds part: the SSSE3 sources close the plain table with a 0
  // word; the SSE2 sources end it after the last index.
  const bool closed = GetParam() == YVec::kBuildSsse3 || GetParam() == YVec::kBuildSse41;
  const int words = closed ? 5 : 4;
  std::vector<int32_t> t(64, -1);
  uint8_t* end = build.ipps_initTabBitRevNorm(4, t.data());
  EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 5), (std::vector<int32_t>{0, 4, 2, 6, closed ? 0 : -1}));
  EXPECT_EQ(end, reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(t.data() + words) + 31) & ~uintptr_t(31)));
  for (const auto& shape : {std::make_pair(13, 6), std::make_pair(14, 4)}) {
    const int length = shape.first, tileBits = shape.second;
    std::vector<int32_t> large(4096, -1), tile(4096, -1);
    const uint8_t* largeEnd = build.ipps_initTabBitRevLarge(length, tileBits, large.data());
    const int middleBits = length - 2 * tileBits;
    const int64_t middle = int64_t(1) << middleBits;
    for (int64_t u = 0; u < middle; ++u) EXPECT_EQ(large[u], ReverseBits(static_cast<int>(u), middleBits) << tileBits);
    const uint8_t* tileEnd = build.ipps_initTabBitRev(2 * tileBits, tile.data());
    const int64_t tileWords = (tileEnd - reinterpret_cast<const uint8_t*>(tile.data())) / 4;
    EXPECT_EQ(0, std::memcmp(large.data() + middle, tile.data(), static_cast<size_t>(tileWords) * 4)) << length;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(largeEnd) % 32, 0u);
  }
}

// Worked examples of the tables: the plain one of 2^6 points and the tiled
// table of 2^17 points on tiles of 6 bits.
TEST_P(FftBitRevBuilds, TableExamples) {
  const FftBuild& build = M();
  std::vector<int32_t> storage(2048 + 64, -7);
  int32_t* t = reinterpret_cast<int32_t*>(YFft::AlignUp32(storage.data()));
  EXPECT_EQ(build.ipps_initTabBitRevNorm(6, t), YFft::AlignUp32(t + 17));
  EXPECT_EQ(std::vector<int32_t>(t, t + 16),
            (std::vector<int32_t>{0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30}));
  EXPECT_EQ(build.ipps_initTabBitRevNorm(1, t), reinterpret_cast<uint8_t*>(t));

  uint8_t* end = build.ipps_initTabBitRevLarge(17, 6, t);
  for (int u = 0; u < 32; ++u) EXPECT_EQ(t[u], int32_t(ReverseBits(u, 5) * 64)) << u;
  EXPECT_EQ(std::vector<int32_t>(t + 32, t + 38), (std::vector<int32_t>{4, 2048, 8, 1024, 12, 3072}));
  EXPECT_EQ(end, YFft::AlignUp32(t + 32 + 1025));
}

// The swap list and the permutations of 8-byte elements that read it: every
// build.
class FftSwapListBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftSwapListBuilds, ::testing::ValuesIn(YFftBuilds::All()), YVecBuilds::ParamName);

// The swap list holds every pair once as byte offsets, then a 0, then the
// self-reversed values (nothing below order 2), and ends on a 32-byte
// boundary.
TEST_P(FftSwapListBuilds, SwapListWords) {
  const FftBuild& build = M();
  struct Case {
    int order;
    std::vector<int32_t> words;
  } cases[] = {
      {2, {0, 0}},
      {3, {0, 4, 0}},
      {4, {4, 8, 0, 12, 0}},
      {6, {4, 32, 8, 16, 12, 48, 20, 40, 28, 56, 44, 52, 0, 60, 36, 24, 0}},
  };
  for (const Case& c : cases) {
    alignas(32) int32_t table[64];
    std::memset(table, 0x55, sizeof table);
    uint8_t* end = build.ipps_initTabBitRev(c.order, table);
    EXPECT_EQ(std::vector<int32_t>(table, table + c.words.size()), c.words) << "order " << c.order;
    EXPECT_EQ(end, YFft::AlignUp32(table + c.words.size())) << "order " << c.order;
  }
  std::vector<int32_t> t(2048, 4);
  EXPECT_EQ(build.ipps_initTabBitRev(1, t.data()), reinterpret_cast<uint8_t*>(t.data()));
  EXPECT_EQ(t[0], 4);
  for (int order : {2, 3, 5, 8, 12}) {
    const int q = 1 << (order - 2);
    std::vector<int32_t> s(static_cast<size_t>(q) + 1, -1);
    build.ipps_initTabBitRev(order, s.data());
    EXPECT_EQ(s[static_cast<size_t>(q)], 0);
    std::vector<int> seen(static_cast<size_t>(q), 0);
    int w = 0;
    for (; s[static_cast<size_t>(w)] != 0; w += 2) {
      const int k = s[static_cast<size_t>(w)] / 4, j = s[static_cast<size_t>(w) + 1] / 4;
      EXPECT_LT(k, j);
      EXPECT_EQ(ReverseBits(k, order - 2), j);
      seen[static_cast<size_t>(k)]++;
      seen[static_cast<size_t>(j)]++;
    }
    for (++w; w < q; ++w) {
      const int k = s[static_cast<size_t>(w)] / 4;
      EXPECT_EQ(ReverseBits(k, order - 2), k);
      seen[static_cast<size_t>(k)]++;
    }
    for (int k = 1; k < q; ++k) EXPECT_EQ(seen[static_cast<size_t>(k)], 1) << order << " " << k;
  }
  // 12 bits: 496 pairs and 31 self-reversed values.
  build.ipps_initTabBitRev(12, t.data());
  int pairs = 0, selfs = 0;
  for (int w = 0; t[w] != 0; w += 2) ++pairs;
  for (int w = 1023; t[w] != 0 && w > 2 * pairs; --w) ++selfs;
  EXPECT_EQ(pairs, 496);
  EXPECT_EQ(selfs, 31);
}

// Value j lands at position rev(j) in place and out of place; the values
// travel as bit patterns. One or two values stay in place; out of place
// four values keep 0 and 3 while 1 and 2 exchange.
TEST_P(FftSwapListBuilds, PermutationsReverseTheIndexBits) {
  for (int c = 2; c <= 10; ++c) {
    const int n = 1 << c;
    std::vector<int32_t> table((n >> 2) + 1);
    M().ipps_initTabBitRev(c, table.data());
    std::vector<float> src(2 * n);
    for (int j = 0; j < n; ++j) {
      src[2 * j] = float(j);
      src[2 * j + 1] = -float(j) - 0.5f;
    }
    std::vector<float> inPlace = src;
    std::vector<float> outOfPlace(2 * n, 0.0f);
    M().ipps_BitRev1_8(inPlace.data(), n, table.data());
    M().ipps_BitRev2_8(src.data(), outOfPlace.data(), n, table.data());
    for (int j = 0; j < n; ++j) {
      const uint32_t r = ReverseBits(uint32_t(j), c);
      ASSERT_EQ(inPlace[2 * r], float(j)) << "c " << c << " j " << j;
      ASSERT_EQ(inPlace[2 * r + 1], -float(j) - 0.5f);
      ASSERT_EQ(outOfPlace[2 * r], float(j)) << "c " << c << " j " << j;
      ASSERT_EQ(outOfPlace[2 * r + 1], -float(j) - 0.5f);
    }
  }
  const int32_t table[2] = {0, 0};
  for (int n : {1, 2}) {
    float v[6] = {1, 2, 3, 4, 5, 6};
    M().ipps_BitRev1_8(v, n, table);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 2, 3, 4, 5, 6})) << n;
  }
  const float src[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  float two[4] = {};
  M().ipps_BitRev2_8(src, two, 2, table);
  EXPECT_EQ(std::vector<float>(two, two + 4), (std::vector<float>{0, 0, 1, 1}));
  float four[8] = {};
  M().ipps_BitRev2_8(src, four, 4, table);
  EXPECT_EQ(std::vector<float>(four, four + 8), (std::vector<float>{0, 0, 2, 2, 1, 1, 3, 3}));
}

}  // namespace
