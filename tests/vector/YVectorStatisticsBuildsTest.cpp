// The statistics functions of every processor build: one suite over the
// four builds (the SSE3 and SSE4.1 builds compile the SSSE3 sources again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/YVectorStatistics.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

// The public searches of one build.
struct Searches {
  decltype(&v8_ippsMax_32f) ippsMax_32f, ippsMin_32f;
  decltype(&v8_ippsMinMax_32f) ippsMinMax_32f;
  decltype(&v8_ippsMaxIndx_32f) ippsMaxIndx_32f, ippsMinIndx_32f;
};

#define SEARCHES(P) Searches{P##_ippsMax_32f, P##_ippsMin_32f, P##_ippsMinMax_32f, P##_ippsMaxIndx_32f, P##_ippsMinIndx_32f}
const Searches& SearchesOf(int build) {
  static const Searches sse2 = SEARCHES(w7), sse3 = SEARCHES(t7), ssse3 = SEARCHES(v8), sse41 = SEARCHES(p8);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef SEARCHES

class StatisticsBuilds : public YVecBuilds::MembersSuite<Searches, SearchesOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, StatisticsBuilds,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

// Values with repeats, so that first occurrences matter, and the extreme
// placed at chosen positions: the head, each lane, a later block, the tail
// (or, at position -1, left to the repeated values themselves).
std::vector<float> Values(int32_t n, int32_t peak, int32_t trough) {
  std::vector<float> v(static_cast<size_t>(n) + 8);
  for (int32_t i = 0; i < n + 8; ++i) v[i] = static_cast<float>((i * 7919) % 23) - 11.0f;
  if (peak >= 0) v[peak] = 1000.0f;
  if (peak >= 0 && peak + 3 < n) v[peak + 3] = 1000.0f;  // a repeat after the first occurrence
  if (trough >= 0) v[trough] = -1000.0f;
  return v;
}

TEST_P(StatisticsBuilds, ExtremesAndFirstPositionsMatchTheGenericBuild) {
  const int32_t lengths[] = {1,  2,  3,  4,  5,  7,   8,   9,    12,   15,   16,   17,   20,  31,
                             33, 34, 35, 40, 64, 100, 2047, 2048, 2049, 2056, 4100, 5000};
  for (int32_t n : lengths) {
    for (int32_t where : {-1, 0, 1, 2, 5, 16, 33, 2049, 4099}) {
      if (where >= n) continue;
      for (int32_t offset = 0; offset < 4; ++offset) {
        const std::vector<float> data = Values(n + offset, where < 0 ? -1 : where + offset, n - 1 + offset);
        const float* s = data.data() + offset;
        float a = 0, b = 0, c = 0, d = 0;
        int32_t ia = -1, ib = -1;
        ASSERT_EQ(M().ippsMax_32f(s, n, &a), 0);
        ASSERT_EQ(px_ippsMax_32f(s, n, &b), 0);
        ASSERT_EQ(a, b) << n << " " << where << " " << offset;
        ASSERT_EQ(M().ippsMin_32f(s, n, &a), 0);
        ASSERT_EQ(px_ippsMin_32f(s, n, &b), 0);
        ASSERT_EQ(a, b) << n << " " << where << " " << offset;
        ASSERT_EQ(M().ippsMinMax_32f(s, n, &a, &c), 0);
        ASSERT_EQ(px_ippsMinMax_32f(s, n, &b, &d), 0);
        ASSERT_EQ(a, b);
        ASSERT_EQ(c, d);
        ASSERT_EQ(M().ippsMaxIndx_32f(s, n, &a, &ia), 0);
        ASSERT_EQ(px_ippsMaxIndx_32f(s, n, &b, &ib), 0);
        ASSERT_EQ(a, b);
        ASSERT_EQ(ia, ib) << "max index n=" << n << " where=" << where << " offset=" << offset;
        ASSERT_EQ(M().ippsMinIndx_32f(s, n, &a, &ia), 0);
        ASSERT_EQ(px_ippsMinIndx_32f(s, n, &b, &ib), 0);
        ASSERT_EQ(a, b);
        ASSERT_EQ(ia, ib) << "min index n=" << n << " where=" << where << " offset=" << offset;
      }
    }
  }
}

// Among equal extremes the first index wins on every path: lanes of the
// short path, the start, later blocks and the tail, at every alignment.
TEST_P(StatisticsBuilds, FirstIndexOfARepeatedExtreme) {
  struct Case {
    int32_t n;
    std::vector<int32_t> at;
    int32_t expected;
  } cases[] = {
      {4, {1, 2}, 1}, {20, {14, 11}, 11}, {34, {0, 33}, 0}, {10000, {5000, 9000}, 5000}, {37, {5, 36}, 5},
      {2100, {2099, 2050}, 2050}, {64, {5, 40}, 5}, {5000, {2047, 2048}, 2047},
  };
  for (const Case& c : cases) {
    for (int off = 0; off < 4; ++off) {
      std::vector<float> data(static_cast<size_t>(c.n + off), 1.0f);
      for (int32_t k : c.at) data[static_cast<size_t>(off + k)] = 9.0f;
      float v = 0;
      int32_t idx = -1;
      ASSERT_EQ(M().ippsMaxIndx_32f(data.data() + off, c.n, &v, &idx), 0);
      EXPECT_EQ(v, 9.0f);
      EXPECT_EQ(idx, c.expected) << c.n << " off " << off;
      for (int32_t k : c.at) data[static_cast<size_t>(off + k)] = -9.0f;
      ASSERT_EQ(M().ippsMinIndx_32f(data.data() + off, c.n, &v, &idx), 0);
      EXPECT_EQ(v, -9.0f);
      EXPECT_EQ(idx, c.expected) << c.n << " off " << off;
    }
  }
  const float small[] = {3, 7, 7, 1};
  float v;
  int32_t idx;
  ASSERT_EQ(M().ippsMaxIndx_32f(small, 4, &v, &idx), 0);
  EXPECT_EQ(v, 7.0f);
  EXPECT_EQ(idx, 1);
  ASSERT_EQ(M().ippsMinIndx_32f(small, 4, &v, &idx), 0);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(idx, 3);
}

// A NaN at the front is the result with position 0 on every path. Below 34
// elements later NaNs are passed over, so the maximum after them is found.
TEST_P(StatisticsBuilds, NaNs) {
  for (int32_t n : {1, 5, 20, 33, 34, 40, 100, 3000, 5000}) {
    std::vector<float> v(n, 0.5f);
    for (int32_t k = 3; k < n; k += 7) v[k] = kNaN;
    if (n > 3) v[n - 2] = 4.0f;
    float m = 0;
    int32_t i = -1;
    if (n > 3 && n < 34) {
      ASSERT_EQ(M().ippsMaxIndx_32f(v.data(), n, &m, &i), 0);
      EXPECT_EQ(m, 4.0f) << n;
      EXPECT_EQ(i, n - 2) << n;
    }
    v[0] = kNaN;
    ASSERT_EQ(M().ippsMaxIndx_32f(v.data(), n, &m, &i), 0);
    EXPECT_TRUE(std::isnan(m)) << n;
    EXPECT_EQ(i, 0) << n;
    ASSERT_EQ(M().ippsMinIndx_32f(v.data(), n, &m, &i), 0);
    EXPECT_TRUE(std::isnan(m)) << n;
    EXPECT_EQ(i, 0) << n;
  }
  // From 34 elements on, one block of 40 whose last element, NaN, is reduced
  // last. Where the builds part: the builds of the SSSE3 sources pass over a
  // block whose reduced extreme is NaN, so element 0 stays the result; the
  // SSE2 build may report any element, with a position that holds its bits.
  alignas(16) float block[40];
  std::fill(block, block + 40, 0.5f);
  block[20] = 4.0f;
  block[39] = kNaN;
  float m = 0;
  int32_t i = -1;
  ASSERT_EQ(M().ippsMaxIndx_32f(block, 40, &m, &i), 0);
  if (GetParam() == YVec::kBuildSse2) {
    ASSERT_TRUE(i >= 0 && i < 40);
    EXPECT_EQ(Bits(block[i]), Bits(m));
  } else {
    EXPECT_EQ(m, 0.5f);
    EXPECT_EQ(i, 0);
  }
}

TEST_P(StatisticsBuilds, SignedZerosFollowTheOperandOrder) {
  // All zeros of both signs: the maximum keeps the later operand of each
  // choice, so the plain and the combined kernels report defined bits.
  alignas(16) float z[8] = {0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 0.0f, -0.0f, 0.0f};
  float mx = 1, mn = 1;
  int32_t i = -1;
  ASSERT_EQ(M().ippsMaxIndx_32f(z, 8, &mx, &i), 0);
  EXPECT_EQ(mx, 0.0f);
  EXPECT_EQ(i, 0);  // no later zero is strictly greater
  ASSERT_EQ(M().ippsMax_32f(z, 3, &mx), 0);
  // Lane 0 alone: keep-greater(keep-greater(keep-greater(z0, z0), z1), z2) = z2.
  EXPECT_EQ(Bits(mx), Bits(z[2]));
  ASSERT_EQ(M().ippsMax_32f(z, 2, &mx), 0);
  EXPECT_EQ(Bits(mx), Bits(-0.0f));
  ASSERT_EQ(M().ippsMinMax_32f(z, 2, &mn, &mx), 0);
  EXPECT_EQ(Bits(mx), Bits(-0.0f));
  EXPECT_EQ(Bits(mn), Bits(-0.0f));
}

TEST_P(StatisticsBuilds, ChecksAndDispatch) {
  float v[3] = {3, 1, 2};
  float m = 9;
  float n = 9;
  int32_t i = 7;
  EXPECT_EQ(M().ippsMax_32f(nullptr, 0, &m), -8);
  EXPECT_EQ(M().ippsMax_32f(nullptr, 2, &m), -8);
  EXPECT_EQ(M().ippsMin_32f(v, 2, nullptr), -8);
  EXPECT_EQ(M().ippsMaxIndx_32f(nullptr, 0, &m, &i), -8);
  EXPECT_EQ(M().ippsMax_32f(v, 3, nullptr), -8);
  EXPECT_EQ(M().ippsMin_32f(v, 0, &m), -6);
  EXPECT_EQ(M().ippsMinMax_32f(v, 3, &m, nullptr), -8);
  EXPECT_EQ(M().ippsMinMax_32f(v, -1, &m, &n), -6);
  EXPECT_EQ(M().ippsMaxIndx_32f(v, 3, nullptr, &i), -8);
  EXPECT_EQ(M().ippsMinIndx_32f(v, 0, &m, &i), -6);
  EXPECT_EQ(m, 9.0f);
  EXPECT_EQ(n, 9.0f);
  EXPECT_EQ(i, 7);
  // A null index pointer: the value alone.
  EXPECT_EQ(M().ippsMaxIndx_32f(v, 3, &m, nullptr), 0);
  EXPECT_EQ(m, 3.0f);
  EXPECT_EQ(M().ippsMinIndx_32f(v, 3, &n, nullptr), 0);
  EXPECT_EQ(n, 1.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsMax_32f_arraddr[GetParam()], M().ippsMax_32f);
  EXPECT_EQ(ippsMin_32f_arraddr[GetParam()], M().ippsMin_32f);
  EXPECT_EQ(ippsMinMax_32f_arraddr[GetParam()], M().ippsMinMax_32f);
  EXPECT_EQ(ippsMaxIndx_32f_arraddr[GetParam()], M().ippsMaxIndx_32f);
  EXPECT_EQ(ippsMinIndx_32f_arraddr[GetParam()], M().ippsMinIndx_32f);
  EXPECT_EQ(ippsMinIndx_32f(v, 3, &m, &i), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(m, 1.0f);
  EXPECT_EQ(i, 1);
}

}  // namespace

namespace {

// The search kernels of the SSE2 build and of the builds of the SSSE3
// sources: one suite over the four builds.
struct StatisticsKernels {
  decltype(&v8_ownippsMax_64f) max64f, min64f;
  decltype(&v8_MiniMax_64f_W7) MiniMax_64f_W7;
  decltype(&v8_ownsMaxIndx_64f_W7) ownsMaxIndx_64f_W7, ownsMinIndx_64f_W7;
  decltype(&v8_MiniMax_16s_W7) MiniMax_16s_W7;
  decltype(&v8_MiniMax_8u_W7) MiniMax_8u_W7;
  decltype(&v8_MiniMax_16u_W7) MiniMax_16u_W7;
  decltype(&v8_MiniMax_32s_W7) MiniMax_32s_W7;
  decltype(&v8_ownippsMax_16s) ownippsMax_16s, ownippsMin_16s;
  decltype(&v8_ownsMaxFind_32f_W7) ownsMaxFind_32f_W7, ownsMinFind_32f_W7;
  decltype(&v8_ownsIndx_32f_W7) ownsIndx_32f_W7;
  decltype(&v8_ownsMaxFind_16s_W7) ownsMaxFind_16s_W7, ownsMinFind_16s_W7;
  decltype(&v8_ownsIndx_16s_W7) ownsIndx_16s_W7;
  // Where the builds part: the SSE2 build's 16-bit maximum also returns the
  // maximum's bits (null in the other builds).
  decltype(&w7_ownippsMax_16s) max16Returning;
};

#define STATISTICS_KERNELS(P, MAX16, MIN16, RETURNING)                                                              \
  StatisticsKernels {                                                                                               \
    P##_ownippsMax_64f, P##_ownippsMin_64f, P##_MiniMax_64f_W7, P##_ownsMaxIndx_64f_W7, P##_ownsMinIndx_64f_W7,     \
        P##_MiniMax_16s_W7, P##_MiniMax_8u_W7, P##_MiniMax_16u_W7, P##_MiniMax_32s_W7, MAX16, MIN16,                \
        P##_ownsMaxFind_32f_W7, P##_ownsMinFind_32f_W7, P##_ownsIndx_32f_W7, P##_ownsMaxFind_16s_W7,                \
        P##_ownsMinFind_16s_W7, P##_ownsIndx_16s_W7, RETURNING                                                      \
  }
#define SSSE3_SOURCE_KERNELS(P) STATISTICS_KERNELS(P, P##_ownippsMax_16s, P##_ownippsMin_16s, nullptr)

class StatisticsKernelBuilds : public ::testing::TestWithParam<int> {
 protected:
  static const StatisticsKernels& M() {
    static const StatisticsKernels sse2 = STATISTICS_KERNELS(
        w7, [](const int16_t* s, int32_t n, int16_t* r) { w7_ownippsMax_16s(s, n, r); },
        [](const int16_t* s, int32_t n, int16_t* r) { w7_ownippsMin_16s(s, n, r); }, w7_ownippsMax_16s);
    static const StatisticsKernels sse3 = SSSE3_SOURCE_KERNELS(t7), ssse3 = SSSE3_SOURCE_KERNELS(v8),
                                   sse41 = SSSE3_SOURCE_KERNELS(p8);
    return YVecBuilds::ByBuild(GetParam(), sse2, sse3, ssse3, sse41);
  }
};
#undef SSSE3_SOURCE_KERNELS
#undef STATISTICS_KERNELS

INSTANTIATE_TEST_SUITE_P(Builds, StatisticsKernelBuilds,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

TEST_P(StatisticsKernelBuilds, MembersOfOtherTypesFindTheExtremes) {
  for (int32_t n : {1, 2, 3, 5, 7, 8, 9, 16, 17, 33, 100}) {
    for (int32_t off = 0; off < 2; ++off) {
      alignas(16) double d[120];
      alignas(16) int16_t s[120];
      alignas(16) uint8_t b[120];
      alignas(16) uint16_t u[120];
      alignas(16) int32_t w[120];
      for (int i = 0; i < 120; ++i) {
        d[i] = static_cast<double>((i * 37) % 101) - 50.0;
        s[i] = static_cast<int16_t>((i * 7919) % 60001 - 30000);
        b[i] = static_cast<uint8_t>(i * 53);
        u[i] = static_cast<uint16_t>(i * 40503);
        w[i] = (i * 1000003) ^ (i << 20);
      }
      const double* dp = d + off;
      double mx = dp[0], mn = dp[0];
      int32_t imx = 0, imn = 0;
      for (int32_t i = 1; i < n; ++i) {
        if (dp[i] > mx) { mx = dp[i]; imx = i; }
        if (dp[i] < mn) { mn = dp[i]; imn = i; }
      }
      double r = 0, r2 = 0;
      int32_t idx = -1;
      M().max64f(dp, n, &r);
      EXPECT_EQ(r, mx);
      M().min64f(dp, n, &r);
      EXPECT_EQ(r, mn);
      M().MiniMax_64f_W7(dp, n, &r, &r2);
      EXPECT_EQ(r, mn);
      EXPECT_EQ(r2, mx);
      M().ownsMaxIndx_64f_W7(dp, n, &r, &idx);
      EXPECT_EQ(r, mx);
      EXPECT_EQ(idx, imx);
      M().ownsMinIndx_64f_W7(dp, n, &r, &idx);
      EXPECT_EQ(r, mn);
      EXPECT_EQ(idx, imn);
      auto check = [&](auto* p, auto minFn) {
        auto lo = p[0], hi = p[0];
        for (int32_t i = 1; i < n; ++i) {
          lo = std::min(lo, p[i]);
          hi = std::max(hi, p[i]);
        }
        decltype(lo) a, c;
        minFn(p, n, &a, &c);
        EXPECT_EQ(a, lo) << n;
        EXPECT_EQ(c, hi) << n;
      };
      check(s + off, M().MiniMax_16s_W7);
      check(b + off, M().MiniMax_8u_W7);
      check(u + off, M().MiniMax_16u_W7);
      check(w + off, M().MiniMax_32s_W7);
      int16_t v;
      M().ownippsMax_16s(s + off, n, &v);
      EXPECT_EQ(v, *std::max_element(s + off, s + off + n));
      if (M().max16Returning) {
        EXPECT_EQ(M().max16Returning(s + off, n, &v), static_cast<uint16_t>(*std::max_element(s + off, s + off + n)));
      }
      M().ownippsMin_16s(s + off, n, &v);
      EXPECT_EQ(v, *std::min_element(s + off, s + off + n));
    }
  }
  // The integer types' own extremes, saturating values included.
  const int16_t s16[] = {5, -32768, 7, 32767, -3, 32767, -32768, 0};
  int16_t lo = 0, hi = 0;
  M().MiniMax_16s_W7(s16, 8, &lo, &hi);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(M().ownsMaxFind_16s_W7(s16, 8), 32767);
  EXPECT_EQ(M().ownsMinFind_16s_W7(s16, 8), -32768);
  EXPECT_EQ(M().ownsIndx_16s_W7(s16, 32767), 3);
  M().ownippsMin_16s(s16 + 2, 3, &lo);
  EXPECT_EQ(lo, -3);
  const uint8_t u8[] = {200, 3, 255, 0, 17};
  uint8_t a8 = 0, b8 = 0;
  M().MiniMax_8u_W7(u8, 5, &a8, &b8);
  EXPECT_EQ(a8, 0);
  EXPECT_EQ(b8, 255);
  const uint16_t u16[] = {40000, 65535, 1, 2};
  uint16_t a16 = 0, b16 = 0;
  M().MiniMax_16u_W7(u16, 4, &a16, &b16);
  EXPECT_EQ(a16, 1);
  EXPECT_EQ(b16, 65535);
  const int32_t s32[] = {0, INT32_MIN, INT32_MAX, -1};
  int32_t a32 = 0, b32 = 0;
  M().MiniMax_32s_W7(s32, 4, &a32, &b32);
  EXPECT_EQ(a32, INT32_MIN);
  EXPECT_EQ(b32, INT32_MAX);

  alignas(16) float block[16];
  for (int i = 0; i < 16; ++i) block[i] = static_cast<float>((i * 5) % 16);
  float m;
  M().ownsMaxFind_32f_W7(block, 16, &m);
  EXPECT_EQ(m, 15.0f);
  EXPECT_EQ(M().ownsIndx_32f_W7(block, &m), 3);
  // The index search compares bits: -0 is not +0.
  block[5] = -0.0f;
  const float negZero = -0.0f;
  EXPECT_EQ(M().ownsIndx_32f_W7(block, &negZero), 5);
  block[5] = static_cast<float>((5 * 5) % 16);
  M().ownsMinFind_32f_W7(block, 16, &m);
  EXPECT_EQ(m, 0.0f);
  alignas(16) int16_t sb[16];
  for (int i = 0; i < 16; ++i) sb[i] = static_cast<int16_t>((i * 5) % 16 - 8);
  EXPECT_EQ(M().ownsMaxFind_16s_W7(sb, 16), 7);
  EXPECT_EQ(M().ownsMinFind_16s_W7(sb, 16), -8);
  EXPECT_EQ(M().ownsIndx_16s_W7(sb, 7), 3);
}

// Two blocks of sixteen: the first of two equal maxima, the minimum, and a
// 16-bit minimum far below the rest.
TEST_P(StatisticsKernelBuilds, BlockSearchAndIndex) {
  alignas(16) float block[32];
  for (int i = 0; i < 32; ++i) block[i] = static_cast<float>((i * 7) % 23) - 11.0f;
  block[19] = 50.0f;
  block[27] = 50.0f;
  block[5] = -0.0f;
  block[6] = -40.0f;
  float v;
  M().ownsMaxFind_32f_W7(block, 32, &v);
  EXPECT_EQ(v, 50.0f);
  EXPECT_EQ(M().ownsIndx_32f_W7(block, &v), 19);
  M().ownsMinFind_32f_W7(block, 32, &v);
  EXPECT_EQ(v, -40.0f);
  EXPECT_EQ(M().ownsIndx_32f_W7(block, &v), 6);
  alignas(16) int16_t s[32];
  for (int i = 0; i < 32; ++i) s[i] = static_cast<int16_t>(i * 100 - 1600);
  s[9] = -30000;
  EXPECT_EQ(M().ownsMaxFind_16s_W7(s, 32), 1500);
  EXPECT_EQ(M().ownsMinFind_16s_W7(s, 32), -30000);
  EXPECT_EQ(M().ownsIndx_16s_W7(s, -30000), 9);
}

}  // namespace
