// Builds that must give the same bits: the SSE4.1 build and its SSSE3 twin
// for every dispatched function but the square root (the real transforms'
// twins are in YVectorRealFftBuildsTest.cpp). Each case runs one function through a build's table slot and
// records every byte it writes and every status it returns; the two builds'
// records must be equal, on random lengths, misalignments and special values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/vector/YVectorDispatchedCases.h"
#include "tests/vector/YVectorFloatBits.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

using namespace YVecCases;

using YVec::kBuildSse3;
using YVec::kBuildSse41;
using YVec::kBuildSsse3;

// Lengths around the kernels' steps and blocks, and one long run.
const int32_t kLengths[] = {-1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 65, 255, 1023, 2049, 70001};

// Runs every case in both builds over the lengths at four misalignments.
void ExpectTwins(const Cases& cases, int build, int twin) {
  std::mt19937 rng(1234);
  for (int32_t len : kLengths) {
    const size_t n = static_cast<size_t>(len > 0 ? len : 1) * 2 + 8;
    for (int offset = 0; offset < 4; ++offset) {
      // Vector storage is 16-byte aligned; the offset moves off the boundary.
      std::vector<float> a = Signal(rng, n + 4), b = Signal(rng, n + 4);
      const Sample in{a.data() + offset, b.data() + offset, len, a[0]};
      for (const auto& c : cases) {
        Record mine, theirs;
        c.second(build, in, mine);
        c.second(twin, in, theirs);
        ASSERT_EQ(mine.statuses, theirs.statuses) << c.first << " len " << len << " offset " << offset;
        ASSERT_TRUE(mine.bytes == theirs.bytes) << c.first << " len " << len << " offset " << offset;
      }
    }
  }
}

TEST(YVectorTwinBuilds, EverySse41FunctionWritesWhatItsSsse3TwinWrites) {
  ExpectTwins(DispatchedCases(), kBuildSse41, kBuildSsse3);
}

TEST(YVectorTwinBuilds, IirFiltersOfTheSse41BuildAreTheirSsse3Twins) {
  ExpectTwins({{"IIR_32f", [](int b, const Sample& in, Record& out) { FilterTwice<float>(b, in, out, false); }},
               {"IIR64f_32f", [](int b, const Sample& in, Record& out) { FilterTwice<double>(b, in, out, true); }},
               {"IIR_32f, specials", [](int b, const Sample& in, Record& out) { FilterTwice<float>(b, in, out, false, true); }},
               {"IIR64f_32f, specials",
                [](int b, const Sample& in, Record& out) { FilterTwice<double>(b, in, out, true, true); }}},
              kBuildSse41, kBuildSsse3);
}

// The searches and their kernels on values where the rules for first
// occurrences, NaN (the lanes' MIN and MAX pass a NaN on) and signed zeros
// decide the bits: random draws from a pool of such values and named cases.
TEST(YVectorTwinBuilds, SearchesOfTheSse41BuildAreTheirSsse3Twins) {
  const Ssse3SourceBuild& mine = Ssse3SourceBuildOf(kBuildSse41);
  const Ssse3SourceBuild& twin = Ssse3SourceBuildOf(kBuildSsse3);
  auto expectTwins = [&](const float* src, int32_t len, const char* what) {
    float a[5], b[5];
    int32_t ia[2] = {-1, -1}, ib[2] = {-1, -1};
    for (const Ssse3SourceBuild* k : {&mine, &twin}) {
      float* r = k == &mine ? a : b;
      int32_t* at = k == &mine ? ia : ib;
      ASSERT_EQ(k->ippsMaxIndx_32f(src, len, &r[0], &at[0]), 0);
      ASSERT_EQ(k->ippsMinIndx_32f(src, len, &r[1], &at[1]), 0);
      ASSERT_EQ(k->ippsMinMax_32f(src, len, &r[2], &r[3]), 0);
      ASSERT_EQ(k->ippsMax_32f(src, len, &r[4]), 0);
    }
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << what << " len " << len;
    EXPECT_EQ(std::memcmp(ia, ib, sizeof ia), 0) << what << " len " << len;
    float lo = 0, lo2 = 0;
    ASSERT_EQ(mine.ippsMin_32f(src, len, &lo), 0);
    ASSERT_EQ(twin.ippsMin_32f(src, len, &lo2), 0);
    EXPECT_EQ(Bits(lo), Bits(lo2)) << what << " len " << len;
  };
  std::mt19937 rng(11);
  const float pool[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, kNaN, kInf, -kInf, 1e-45f, -1e-45f};
  std::vector<float> buf(300);
  for (int round = 0; round < 40; ++round) {
    for (auto& v : buf) v = pool[rng() % 10];
    for (int32_t len : {1, 2, 3, 4, 5, 8, 9, 16, 17, 33, 100, 297}) {
      for (int32_t off = 0; off < 3; ++off) expectTwins(buf.data() + off, len, "pool");
    }
  }
  const struct {
    const char* what;
    std::vector<float> v;
  } cases[] = {
      {"nan first", {kNaN, 5.0f, -5.0f, 7.0f, 1.0f}},
      {"nan later", {1.0f, kNaN, 5.0f, kNaN, -3.0f, 5.0f}},
      {"zeros", {-0.0f, 0.0f, -0.0f, 0.0f, -1.0f, -0.0f, 0.0f, -2.0f, 0.0f}},
      {"repeats", {3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1}},
      {"infinities", {-kInf, kInf, 0, kInf, -kInf, 1, 2, 3}},
      {"nan first of a block", {kNaN, 5.0f, 7.0f, 1.0f, 9.0f, 2.0f, 3.0f, 4.0f, 6.0f}},
  };
  for (const auto& c : cases) {
    for (int32_t len = 1; len <= static_cast<int32_t>(c.v.size()); ++len) expectTwins(c.v.data(), len, c.what);
  }
  // The double and float kernels behind the searches.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> doubles[] = {
      {3, 1, 4, 1, 5, 9, 2, 6}, {nan, 1, 2}, {1, nan, 5, -7, 5}, {-0.0, 0.0, -0.0}, {2, 2, 2, 2, 2, 2, 2, 2, 2},
      {1, 2, 3, 4, nan, 6, 7, 8, 9, -1, 0, 5, 5, 5, 5, 5, 5},
  };
  for (const auto& v : doubles) {
    const int32_t n = static_cast<int32_t>(v.size());
    const std::vector<float> f(v.begin(), v.end());
    double d[2][5];
    int32_t at[2][2];
    float fr[2][2];
    int32_t found[2];
    for (int k = 0; k < 2; ++k) {
      const Ssse3SourceBuild& b = k == 0 ? mine : twin;
      b.ownsMinIndx_64f_W7(v.data(), n, &d[k][0], &at[k][0]);
      b.ownsMaxIndx_64f_W7(v.data(), n, &d[k][1], &at[k][1]);
      b.MiniMax_64f_W7(v.data(), n, &d[k][2], &d[k][3]);
      b.ownippsMax_64f(v.data(), n, &d[k][4]);
      b.MiniMax_32f_W7(f.data(), n, &fr[k][0], &fr[k][1]);
      found[k] = b.ownsIndx_32f_W7(f.data(), &f[1]);
    }
    EXPECT_EQ(std::memcmp(d[0], d[1], sizeof d[0]), 0) << n;
    EXPECT_EQ(std::memcmp(at[0], at[1], sizeof at[0]), 0) << n;
    EXPECT_EQ(std::memcmp(fr[0], fr[1], sizeof fr[0]), 0) << n;
    EXPECT_EQ(found[0], found[1]) << n;
  }
}

// The magnitude: refined estimates in groups of eight, on random bits with
// specials, at two alignments.
TEST(YVectorTwinBuilds, MagnitudeOfTheSse41BuildIsItsSsse3Twin) {
  std::mt19937 rng(2);
  const float special[] = {0.0f, -0.0f, kInf, -kInf, kNaN, 1e-45f, 3e38f, -3e38f};
  std::vector<float> raw(2 * 210 + 2);
  for (auto& v : raw) {
    uint32_t b = rng();
    if ((b & 0x7F800000u) == 0x7F800000u) b &= 0xBFFFFFFFu;
    v = FromBits(b);
    if (rng() % 6 == 0) v = special[rng() % 8];
  }
  for (int32_t len : {1, 2, 3, 4, 7, 64, 209}) {
    for (int off = 0; off < 2; ++off) {
      auto* src = reinterpret_cast<const YVecComplex32f*>(raw.data() + off);
      std::vector<float> a(static_cast<size_t>(len) + 1, 7.0f), b(static_cast<size_t>(len) + 1, 7.0f);
      ASSERT_EQ(Ssse3SourceBuildOf(kBuildSse41).ippsMagnitude_32fc(src, a.data(), len), 0);
      ASSERT_EQ(Ssse3SourceBuildOf(kBuildSsse3).ippsMagnitude_32fc(src, b.data(), len), 0);
      ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << len << " " << off;
      EXPECT_EQ(a[static_cast<size_t>(len)], 7.0f);
    }
  }
  const float re[3] = {3, -5, 0}, im[3] = {4, 12, -0.0f};
  float ph[2], twin[2];
  Ssse3SourceBuildOf(kBuildSse41).Pase_32f_A6(re, im, ph, 2);
  Ssse3SourceBuildOf(kBuildSsse3).Pase_32f_A6(re, im, twin, 2);
  EXPECT_EQ(std::memcmp(ph, twin, sizeof ph), 0);
}

}  // namespace
