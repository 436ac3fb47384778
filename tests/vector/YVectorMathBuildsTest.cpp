// The logarithm, square root and power functions of the SSSE3 sources in the SSSE3 build and in the SSE3
// build that compiles them again: one suite over both builds.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorMath.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

class MathBuilds : public Ssse3SourceBuilds {};

INSTANTIATE_TEST_SUITE_P(Builds, MathBuilds, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse3, YVec::kBuildSsse3})),
                         YVecBuilds::ParamName);

const Ssse3SourceBuild& K() { return Ssse3SourceBuilds::Current(); }


// Distance in units of the last place between a float and the exact value.
double Ulps(float got, double exact) {
  const double ulp = std::ldexp(1.0, std::ilogb(static_cast<float>(exact)) - 23);
  return std::fabs(got - exact) / ulp;
}

TEST_P(MathBuilds, LogarithmIsAccurateOnBothPaths) {
  std::vector<float> x;
  for (uint32_t b = 0x00000001u; b < 0x7F800000u; b += 0x00013579u) x.push_back(FromBits(b));
  for (float v : {1.0f, 10.0f, 0.1f, 1.5f, 1.4999999f, 1.5000001f, 2.0f, 1.9999999f, 0.99999994f, 1.0000001f, 100.0f})
    x.push_back(v);
  std::vector<float> out(x.size());
  ASSERT_EQ(K().ippsLog10_32f_A24(x.data(), out.data(), static_cast<int32_t>(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double exact = std::log10(static_cast<double>(x[i]));
    if (exact == 0.0) {
      EXPECT_EQ(out[i], 0.0f);
      continue;
    }
    ASSERT_LE(Ulps(out[i], exact), 1.0) << x[i] << " gave " << out[i];
  }
  float ten = 10.0f, r = 0;
  K().ippsLog10_32f_A24(&ten, &r, 1);
  EXPECT_EQ(r, 1.0f);
}

TEST_P(MathBuilds, LogarithmSpecialValuesAndStatus) {
  struct Case {
    uint32_t in, out;
    YVecStatus status;
  };
  const Case cases[] = {{0x00000000u, 0xFF800000u, 18}, {0x80000000u, 0xFF800000u, 18}, {0xBF800000u, 0xFFC00000u, 19},
                        {0xFF800000u, 0xFFC00000u, 19}, {0x7F800000u, 0x7F800000u, 0},  {0x7F800001u, 0x7F800001u, 0},
                        {0xFFC12345u, 0xFFC12345u, 0}};
  for (const Case& c : cases) {
    for (int32_t pos : {0, 5, 9}) {
      std::vector<float> x(10, 100.0f), out(10);
      x[pos] = FromBits(c.in);
      EXPECT_EQ(K().ippsLog10_32f_A24(x.data(), out.data(), 10), c.status) << std::hex << c.in;
      EXPECT_EQ(Bits(out[pos]), c.out) << std::hex << c.in << " at " << pos;
      for (int32_t k = 0; k < 10; ++k) {
        if (k != pos) {
          ASSERT_EQ(out[k], 2.0f);
        }
      }
    }
  }
  float tiny = FromBits(1), r;
  K().ippsLog10_32f_A24(&tiny, &r, 1);
  EXPECT_NEAR(r, -44.8534, 1e-3);
  // The status of the last erroneous element.
  std::vector<float> x(12, 1.0f), out(12);
  x[3] = 0.0f;
  x[10] = -1.0f;
  EXPECT_EQ(K().ippsLog10_32f_A24(x.data(), out.data(), 12), 19);
  x[3] = -1.0f;
  x[10] = 0.0f;
  EXPECT_EQ(K().ippsLog10_32f_A24(x.data(), out.data(), 12), 18);
}

TEST_P(MathBuilds, SquareRootMatchesTheCorrectlyRoundedRoot) {
  std::vector<float> x;
  for (uint32_t b = 0x00000001u; b < 0x7F800000u; b += 0x0000F00Du) x.push_back(FromBits(b));
  std::vector<float> out(x.size());
  ASSERT_EQ(K().ippsSqrt_32f_A24(x.data(), out.data(), static_cast<int32_t>(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    ASSERT_LE(Ulps(out[i], std::sqrt(static_cast<double>(x[i]))), 1.0) << x[i] << " gave " << out[i];
  }
  struct Case {
    uint32_t in, out;
    YVecStatus status;
  };
  const Case cases[] = {{0x00000000u, 0x00000000u, 0}, {0x80000000u, 0x80000000u, 0},  {0x40800000u, 0x40000000u, 0},
                        {0x00800000u, 0x20000000u, 0}, {0x00000002u, 0x1A800000u, 0},  {0xC0800000u, 0xFFC00000u, 19},
                        {0xFF800000u, 0xFFC00000u, 19}, {0x7F800000u, 0x7F800000u, 0}, {0x7F800001u, 0x7FC00001u, 0}};
  for (const Case& c : cases) {
    for (int32_t len : {1, 9, 16}) {
      std::vector<float> v(len, 9.0f), o(len);
      v[len / 2] = FromBits(c.in);
      EXPECT_EQ(K().ippsSqrt_32f_A24(v.data(), o.data(), len), c.status) << std::hex << c.in;
      EXPECT_EQ(Bits(o[len / 2]), c.out) << std::hex << c.in << " len " << len;
      if (len > 1) {
        EXPECT_EQ(o[0], 3.0f);
      }
    }
  }
}

TEST_P(MathBuilds, CallersRoundingModeIsRestored) {
  const unsigned int saved = _mm_getcsr();
  _mm_setcsr((saved & ~0x6000u) | 0x6000u);
  float x[9] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  float a[9], b[9];
  K().ippsSqrt_32f_A24(x, a, 9);
  K().ippsLog10_32f_A24(x, b, 9);
  const unsigned int during = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(during & 0x6000u, 0x6000u);
  float ra[9], rb[9];
  K().ippsSqrt_32f_A24(x, ra, 9);
  K().ippsLog10_32f_A24(x, rb, 9);
  EXPECT_EQ(0, std::memcmp(a, ra, sizeof a));
  EXPECT_EQ(0, std::memcmp(b, rb, sizeof b));
}

TEST_P(MathBuilds, ChecksAndDispatch) {
  float v[2] = {4, 9};
  EXPECT_EQ(K().ippsSqrt_32f_A24(nullptr, nullptr, 0), -6);
  EXPECT_EQ(K().ippsSqrt_32f_A24(nullptr, v, 2), -8);
  EXPECT_EQ(K().ippsLog10_32f_A24(v, nullptr, 2), -8);
  EXPECT_EQ(K().ippsLog10_32f_A24(v, v, -1), -6);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsSqrt_32f_A24_arraddr[GetParam()], K().ippsSqrt_32f_A24);
  EXPECT_EQ(ippsLog10_32f_A24_arraddr[GetParam()], K().ippsLog10_32f_A24);
  EXPECT_EQ(ippsSqrt_32f_A24(v, v, 2), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(v[1], 3.0f);
}

}  // namespace

namespace {

TEST_P(MathBuilds, OrdinaryPowersAreAccurateOnBothRoutes) {
  std::vector<float> x, y;
  for (int i = 0; i < 4000; ++i) {
    x.push_back(std::ldexp(1.0f + static_cast<float>((i * 7919) % 1000) / 1000.0f, (i % 40) - 20));
    y.push_back(static_cast<float>((i * 104729) % 2000) / 97.0f - 10.0f);
  }
  std::vector<float> out(x.size());
  ASSERT_EQ(K().ippsPow_32f_A24(x.data(), y.data(), out.data(), static_cast<int32_t>(x.size())), 0);
  // The same pairs with a NaN base at the end of every group of eight send
  // the other seven through the element routine.
  std::vector<float> x2(x);
  for (size_t i = 7; i < x2.size(); i += 8) x2[i] = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> out2(x.size());
  ASSERT_EQ(K().ippsPow_32f_A24(x2.data(), y.data(), out2.data(), static_cast<int32_t>(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double exact = std::pow(static_cast<double>(x[i]), static_cast<double>(y[i]));
    if (exact == 0.0 || std::isinf(exact) || std::fabs(exact) < 1.2e-38 || std::fabs(exact) > 3.4e38) continue;
    ASSERT_LE(Ulps(out[i], exact), 1.0) << x[i] << "^" << y[i] << " gave " << out[i];
    if (i % 8 != 7) {
      ASSERT_LE(Ulps(out2[i], exact), 1.0) << x[i] << "^" << y[i] << " gave " << out2[i];
    }
  }
}

TEST_P(MathBuilds, SpecialCasesAndStatus) {
  const float inf = kInf;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    uint32_t out;
    YVecStatus status;
  };
  const Case cases[] = {
      {2, 10, 0x44800000u, 0},           {-2, 3, 0xC1000000u, 0},          {-2, 0.5f, 0xFFC00000u, 19},
      {0, -1, 0x7F800000u, 19},          {-0.0f, -3, 0xFF800000u, 19},     {nan, 0, 0x3F800000u, 0},
      {1, nan, 0x3F800000u, 0},          {10, 39, 0x7F800000u, 0},         {0.5f, 200, 0x00000000u, 0},
      {-1, inf, 0x3F800000u, 0},         {0, -inf, 0x7F800000u, 19},       {3, inf, 0x7F800000u, 0},
      {3, -inf, 0x00000000u, 0},         {0.5f, inf, 0x00000000u, 0},      {0.5f, -inf, 0x7F800000u, 0},
      {inf, 2, 0x7F800000u, 0},          {inf, -2, 0x00000000u, 0},        {-inf, 3, 0xFF800000u, 0},
      {-inf, 2, 0x7F800000u, 0},         {-inf, -3, 0x80000000u, 0},       {-inf, -2, 0x00000000u, 0},
      {-0.0f, 3, 0x80000000u, 0},        {-0.0f, 2, 0x00000000u, 0},       {-0.0f, -2, 0x7F800000u, 19},
      {0, 2, 0x00000000u, 0},            {-3, 2, 0x41100000u, 0},          {1e-40f, 0.5f, 0x1F8E8C2Cu, 0},
  };
  for (const Case& c : cases) {
    for (int32_t len : {1, 9}) {
      std::vector<float> x(len, 4.0f), y(len, 0.5f), out(len);
      x[0] = c.x;
      y[0] = c.y;
      EXPECT_EQ(K().ippsPow_32f_A24(x.data(), y.data(), out.data(), len), c.status) << c.x << "^" << c.y;
      if (c.out == 0x1F8E8C2Cu) {
        EXPECT_NEAR(out[0], std::sqrt(static_cast<double>(1e-40f)), 1e-26);
      } else {
        EXPECT_EQ(Bits(out[0]), c.out) << c.x << "^" << c.y << " gave " << out[0];
      }
      if (len > 1) {
        EXPECT_EQ(out[8], 2.0f);
      }
    }
  }
  float x[2] = {4, 4}, y[2] = {0.5f, 0.5f}, o[2];
  EXPECT_EQ(K().ippsPow_32f_A24(x, y, o, 0), -6);
  EXPECT_EQ(K().ippsPow_32f_A24(x, nullptr, o, 2), -8);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsPow_32f_A24_arraddr[GetParam()], K().ippsPow_32f_A24);
  EXPECT_EQ(ippsPow_32f_A24(x, y, o, 2), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(o[1], 2.0f);
}

}  // namespace
