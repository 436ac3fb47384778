// The logarithm, square root and power functions of every processor build:
// one suite over the four builds (the SSE3 and SSE4.1 builds compile the
// SSSE3 sources again, the SSE4.1 build with a square root of its own).
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorMath.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/sse2/YSse2Kernels.h"

namespace {

struct MathFunctions {
  decltype(&v8_ippsLog10_32f_A24) ippsLog10_32f_A24;
  decltype(&v8_ippsSqrt_32f_A24) ippsSqrt_32f_A24;
  decltype(&v8_ippsPow_32f_A24) ippsPow_32f_A24;
};

#define MATH_FUNCTIONS(P) MathFunctions{P##_ippsLog10_32f_A24, P##_ippsSqrt_32f_A24, P##_ippsPow_32f_A24}
const MathFunctions& MathOf(int build) {
  static const MathFunctions sse2 = MATH_FUNCTIONS(w7), sse3 = MATH_FUNCTIONS(t7), ssse3 = MATH_FUNCTIONS(v8),
                             sse41 = MATH_FUNCTIONS(p8);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef MATH_FUNCTIONS

class MathBuilds : public YVecBuilds::MembersSuite<MathFunctions, MathOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, MathBuilds, ::testing::ValuesIn(YVecBuilds::RunnableSimd()), YVecBuilds::ParamName);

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
  ASSERT_EQ(M().ippsLog10_32f_A24(x.data(), out.data(), static_cast<int32_t>(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double exact = std::log10(static_cast<double>(x[i]));
    if (exact == 0.0) {
      EXPECT_EQ(out[i], 0.0f);
      continue;
    }
    ASSERT_LE(Ulps(out[i], exact), 1.0) << x[i] << " gave " << out[i];
  }
  float ten = 10.0f, r = 0;
  M().ippsLog10_32f_A24(&ten, &r, 1);
  EXPECT_EQ(r, 1.0f);
}

TEST_P(MathBuilds, LogarithmSpecialValuesAndStatus) {
  struct Case {
    uint32_t in, out;
    YVecStatus status;
  };
  const Case cases[] = {{0x00000000u, 0xFF800000u, 18},  {0x80000000u, 0xFF800000u, 18},
                        {0xBF800000u, 0xFFC00000u, 19},  {0xFF800000u, 0xFFC00000u, 19},
                        {0x80000001u, 0xFFC00000u, 19},  {0x7F800000u, 0x7F800000u, 0},
                        {0x7F800001u, 0x7F800001u, 0},   {0x7F812345u, 0x7F812345u, 0},
                        {0x7FC12345u, 0x7FC12345u, 0},   {0xFFC12345u, 0xFFC12345u, 0},
                        {Bits(1.0f), Bits(0.0f), 0},     {Bits(10.0f), Bits(1.0f), 0},
                        {Bits(100.0f), Bits(2.0f), 0},   {Bits(1e-30f), Bits(-30.0f), 0},
                        {Bits(0.5f), Bits(-0.30103001f), 0}, {Bits(2.0f), Bits(0.30103001f), 0},
                        {0x00000001u, Bits(-44.8534698f), 0}, {0x00000100u, Bits(-42.4452286f), 0}};
  for (const Case& c : cases) {
    for (int32_t pos : {0, 5, 9}) {
      std::vector<float> x(10, 100.0f), out(10);
      x[pos] = FromBits(c.in);
      EXPECT_EQ(M().ippsLog10_32f_A24(x.data(), out.data(), 10), c.status) << std::hex << c.in;
      EXPECT_EQ(Bits(out[pos]), c.out) << std::hex << c.in << " at " << pos;
      for (int32_t k = 0; k < 10; ++k) {
        if (k != pos) {
          ASSERT_EQ(out[k], 2.0f);
        }
      }
    }
  }
  float tiny = FromBits(1), r;
  M().ippsLog10_32f_A24(&tiny, &r, 1);
  EXPECT_NEAR(r, -44.8534, 1e-3);
  // The status of the last erroneous element.
  std::vector<float> x(12, 1.0f), out(12);
  x[3] = 0.0f;
  x[10] = -1.0f;
  EXPECT_EQ(M().ippsLog10_32f_A24(x.data(), out.data(), 12), 19);
  x[3] = -1.0f;
  x[10] = 0.0f;
  EXPECT_EQ(M().ippsLog10_32f_A24(x.data(), out.data(), 12), 18);
  // Every element is written, as a call on it alone writes it.
  const std::vector<float> inputs[] = {{0.0f, -1.0f}, {-1.0f, 0.0f}, {1, 2, 3, 4, 5, 6, 7, 8, 0.0f}, {1, 2, 3, -4, 5, 6, 7, 8, 9}};
  const YVecStatus statuses[] = {19, 18, 18, 19};
  for (int k = 0; k < 4; ++k) {
    const std::vector<float>& in = inputs[k];
    std::vector<float> all(in.size(), 77.0f);
    EXPECT_EQ(M().ippsLog10_32f_A24(in.data(), all.data(), static_cast<int32_t>(in.size())), statuses[k]);
    for (size_t i = 0; i < in.size(); ++i) {
      float alone = 0.0f;
      M().ippsLog10_32f_A24(&in[i], &alone, 1);
      EXPECT_EQ(Bits(all[i]), Bits(alone)) << k << " " << i;
    }
  }
}

// Both paths give the same bits: a block spoiled by one zero leaves its
// ordinary elements as a clean call computes them, whatever the offset, also
// in place. Values stay within an ulp of the generic build.
TEST_P(MathBuilds, LogarithmPathsAgreeAndStayNearTheGenericBuild) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> exponent(-40.0f, 38.0f);
  const int32_t n = 61;
  std::vector<float> src(n + 3);
  for (float& v : src) v = std::pow(10.0f, exponent(rng)) * (1.0f + 0.001f * static_cast<float>(rng() % 1000));
  for (int offset = 0; offset < 4; ++offset) {
    const float* s = src.data() + offset % 3;
    std::vector<float> clean(n), generic(n), spoiled(n), in(s, s + n);
    ASSERT_EQ(M().ippsLog10_32f_A24(s, clean.data(), n), 0);
    ASSERT_EQ(px_ippsLog10_32f_A24(s, generic.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      const float ulp = std::nextafter(std::fabs(generic[i]), kInf) - std::fabs(generic[i]);
      EXPECT_LE(std::fabs(clean[i] - generic[i]), ulp) << s[i];
    }
    std::vector<float> with = in;
    with[11] = 0.0f;
    ASSERT_EQ(M().ippsLog10_32f_A24(with.data(), spoiled.data(), n), 18);
    ASSERT_EQ(M().ippsLog10_32f_A24(in.data(), in.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(Bits(in[i]), Bits(clean[i])) << i;
      if (i != 11) {
        EXPECT_EQ(Bits(spoiled[i]), Bits(clean[i])) << i;
      }
    }
  }
}

TEST_P(MathBuilds, SquareRootMatchesTheCorrectlyRoundedRoot) {
  std::vector<float> x;
  for (uint32_t b = 0x00000001u; b < 0x7F800000u; b += 0x0000F00Du) x.push_back(FromBits(b));
  x.push_back(FromBits(0x007FFFFFu));  // the largest subnormal
  std::vector<float> out(x.size());
  ASSERT_EQ(M().ippsSqrt_32f_A24(x.data(), out.data(), static_cast<int32_t>(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    ASSERT_LE(Ulps(out[i], std::sqrt(static_cast<double>(x[i]))), 1.0) << x[i] << " gave " << out[i];
  }
  struct Case {
    uint32_t in, out;
    YVecStatus status;
  };
  const Case cases[] = {{0x00000000u, 0x00000000u, 0},  {0x80000000u, 0x80000000u, 0},  {0x40800000u, 0x40000000u, 0},
                        {Bits(2.0f), 0x3FB504F3u, 0},   {0x00800000u, 0x20000000u, 0},  {0x00000002u, 0x1A800000u, 0},
                        {0x00000001u, Bits(3.74339207e-23f), 0},                       {0xC0800000u, 0xFFC00000u, 19},
                        {Bits(-1.0f), 0xFFC00000u, 19}, {0x80000001u, 0xFFC00000u, 19}, {0xFF800000u, 0xFFC00000u, 19},
                        {0x7F800000u, 0x7F800000u, 0},  {0x7F800001u, 0x7FC00001u, 0},  {0x7FC01234u, 0x7FC01234u, 0}};
  for (const Case& c : cases) {
    for (int32_t len : {1, 9, 16}) {
      std::vector<float> v(len, 9.0f), o(len);
      v[len / 2] = FromBits(c.in);
      EXPECT_EQ(M().ippsSqrt_32f_A24(v.data(), o.data(), len), c.status) << std::hex << c.in;
      EXPECT_EQ(Bits(o[len / 2]), c.out) << std::hex << c.in << " len " << len;
      if (len > 1) {
        EXPECT_EQ(o[0], 3.0f);
      }
    }
    // Inside a block of five the neighbours come out as alone.
    float block[5] = {9.0f, 16.0f, FromBits(c.in), 0.25f, 100.0f}, roots[5];
    EXPECT_EQ(M().ippsSqrt_32f_A24(block, roots, 5), c.status);
    EXPECT_EQ(Bits(roots[2]), c.out) << std::hex << c.in;
    EXPECT_EQ(std::vector<float>({roots[0], roots[1], roots[3], roots[4]}), std::vector<float>({3.0f, 4.0f, 0.5f, 10.0f}));
  }
}

// Where the builds part: the SSE4.1 build's own square root is correctly
// rounded, at every offset and in place.
TEST_P(MathBuilds, Sse41SquareRootIsCorrectlyRounded) {
  if (GetParam() != YVec::kBuildSse41) GTEST_SKIP() << "the rule of the SSE4.1 build's own square root";
  std::mt19937 rng(3);
  std::vector<float> x(1031);
  for (auto& v : x) {
    uint32_t b = rng() & 0x7FFFFFFFu;
    if (b >= 0x7F800000u) b &= 0x3FFFFFFFu;
    v = FromBits(b);  // normals and denormals alike
  }
  for (size_t off = 0; off < 4; ++off) {
    const int32_t n = static_cast<int32_t>(x.size() - off);
    std::vector<float> out(x.size());
    ASSERT_EQ(M().ippsSqrt_32f_A24(x.data() + off, out.data(), n), 0);
    std::vector<float> inPlace(x.begin() + static_cast<std::ptrdiff_t>(off), x.end());
    ASSERT_EQ(M().ippsSqrt_32f_A24(inPlace.data(), inPlace.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      const float want = static_cast<float>(std::sqrt(static_cast<double>(x[off + i])));
      ASSERT_EQ(Bits(out[i]), Bits(want)) << x[off + i];
      ASSERT_EQ(Bits(inPlace[i]), Bits(want));
    }
  }
}

TEST_P(MathBuilds, CallersRoundingModeIsRestored) {
  const unsigned int saved = _mm_getcsr();
  _mm_setcsr((saved & ~0x6000u) | 0x6000u);
  float x[9] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
  float a[9], b[9];
  M().ippsSqrt_32f_A24(x, a, 9);
  M().ippsLog10_32f_A24(x, b, 9);
  const unsigned int during = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(during & 0x6000u, 0x6000u);
  float ra[9], rb[9];
  M().ippsSqrt_32f_A24(x, ra, 9);
  M().ippsLog10_32f_A24(x, rb, 9);
  EXPECT_EQ(0, std::memcmp(a, ra, sizeof a));
  EXPECT_EQ(0, std::memcmp(b, rb, sizeof b));
  // A changed mode is restored from the register read on entry, so the flags
  // raised during the call go with it; the status still warns.
  _mm_setcsr((saved & ~0x3Fu) | 0x6000u);
  float in[2] = {-2.0f, 0.1f}, out[2];
  EXPECT_EQ(M().ippsLog10_32f_A24(in, out, 2), 19);
  const unsigned int after = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(after & 0xE000u, 0x6000u);
  EXPECT_EQ(after & 0x3Fu, 0u);
  float nearest;
  M().ippsLog10_32f_A24(in + 1, &nearest, 1);
  EXPECT_EQ(Bits(out[1]), Bits(nearest));
  // Beside a negative element the roots are rounded to nearest despite the
  // caller's mode, which comes back.
  std::fesetround(FE_UPWARD);
  std::feclearexcept(FE_ALL_EXCEPT);
  const float roots[3] = {-2.0f, 2.0f, 3.0f};
  float r[3];
  EXPECT_EQ(M().ippsSqrt_32f_A24(roots, r, 3), 19);
  // Where the builds part: the SSE4.1 build's own square root leaves the
  // invalid-operation flag of the negative element raised.
  if (GetParam() == YVec::kBuildSse41) {
    EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
  }
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(Bits(r[1]), 0x3FB504F3u);
}

// A caller's directed rounding or flush-to-zero is put back as the call found
// it, flags included, by all three functions, warnings or not.
TEST_P(MathBuilds, CallersModeAndFlagsComeBack) {
  const uint32_t saved = _mm_getcsr();
  for (uint32_t mode : {0x7F80u, 0x9F80u, 0x3F80u}) {
    float x[3] = {0.0f, -1.0f, 2.0f}, y[3] = {-1.0f, 0.5f, 3.0f}, d[3];
    _mm_setcsr(mode);
    const YVecStatus s1 = M().ippsLog10_32f_A24(x, d, 3);
    const YVecStatus s3 = M().ippsPow_32f_A24(x, y, d, 3);
    const uint32_t after = _mm_getcsr();
    const float power = d[2];
    const YVecStatus s2 = M().ippsSqrt_32f_A24(x, d, 3);
    const uint32_t afterRoot = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(after, mode) << std::hex << mode;
    // Where the builds part: the SSE4.1 build's own square root keeps the
    // flags raised during the call; the control bits come back in every build.
    const uint32_t compared = GetParam() == YVec::kBuildSse41 ? ~0x3Fu : ~0u;
    EXPECT_EQ(afterRoot & compared, mode & compared) << std::hex << mode;
    EXPECT_EQ(s1, 19);
    EXPECT_EQ(s2, 19);
    EXPECT_EQ(s3, 19);
    EXPECT_EQ(power, 8.0f);
  }
}

TEST_P(MathBuilds, ChecksAndDispatch) {
  float v[2] = {4, 9}, out[2] = {5, 5};
  EXPECT_EQ(M().ippsSqrt_32f_A24(nullptr, nullptr, 0), -6);
  EXPECT_EQ(M().ippsSqrt_32f_A24(v, out, -1), -6);
  EXPECT_EQ(M().ippsSqrt_32f_A24(nullptr, v, 2), -8);
  EXPECT_EQ(M().ippsSqrt_32f_A24(v, nullptr, 2), -8);
  EXPECT_EQ(M().ippsLog10_32f_A24(nullptr, nullptr, 0), -6);
  EXPECT_EQ(M().ippsLog10_32f_A24(nullptr, out, 1), -8);
  EXPECT_EQ(M().ippsLog10_32f_A24(v, nullptr, 2), -8);
  EXPECT_EQ(M().ippsLog10_32f_A24(v, v, -1), -6);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 5.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsSqrt_32f_A24_arraddr[GetParam()], M().ippsSqrt_32f_A24);
  EXPECT_EQ(ippsLog10_32f_A24_arraddr[GetParam()], M().ippsLog10_32f_A24);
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
  ASSERT_EQ(M().ippsPow_32f_A24(x.data(), y.data(), out.data(), static_cast<int32_t>(x.size())), 0);
  // The same pairs with a NaN base at the end of every group of eight send
  // the other seven through the element routine.
  std::vector<float> x2(x);
  for (size_t i = 7; i < x2.size(); i += 8) x2[i] = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> out2(x.size());
  ASSERT_EQ(M().ippsPow_32f_A24(x2.data(), y.data(), out2.data(), static_cast<int32_t>(x.size())), 0);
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
  const float payload = FromBits(0x7FC00123u);  // passed on as it is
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
      {payload, -0.0f, 0x3F800000u, 0},  {-1, -inf, 0x3F800000u, 0},       {payload, 2, 0x7FC00123u, 0},
      {2, payload, 0x7FC00123u, 0},            {-0.0f, -inf, 0x7F800000u, 19},   {-inf, inf, 0x7F800000u, 0},
      {-0.5f, inf, 0x00000000u, 0},      {inf, 0.5f, 0x7F800000u, 0},      {0, 3, 0x00000000u, 0},
      {0, -3, 0x7F800000u, 19},          {-inf, -2.5f, 0x00000000u, 0},    {-0.0f, -3, 0xFF800000u, 19},
      {-0.0f, -4, 0x7F800000u, 19},      {-2, 2, Bits(4.0f), 0},           {-3, 16777216.0f, 0x7F800000u, 0},
      {2, 10, Bits(1024.0f), 0},         {10, 200, 0x7F800000u, 0},        {10, -200, 0x00000000u, 0},
      {4, 0.5f, Bits(2.0f), 0},          {-8, 1.0f / 3, 0xFFC00000u, 19},  {10, 40, 0x7F800000u, 0},
  };
  for (const Case& c : cases) {
    for (int32_t len : {1, 9}) {
      std::vector<float> x(len, 4.0f), y(len, 0.5f), out(len);
      x[0] = c.x;
      y[0] = c.y;
      EXPECT_EQ(M().ippsPow_32f_A24(x.data(), y.data(), out.data(), len), c.status) << c.x << "^" << c.y;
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
  // Status is 19 when any element warns; the others are computed.
  const float xs[3] = {-2.0f, 2.0f, 0.0f}, ys[3] = {0.5f, 3.0f, 1.0f};
  float warned[3];
  EXPECT_EQ(M().ippsPow_32f_A24(xs, ys, warned, 3), 19);
  EXPECT_EQ(Bits(warned[0]), 0xFFC00000u);
  EXPECT_EQ(warned[1], 8.0f);
  EXPECT_EQ(Bits(warned[2]), 0u);
  // Refusals: the length first, and nothing written.
  float x[2] = {4, 4}, y[2] = {0.5f, 0.5f}, o[2] = {5, 5};
  EXPECT_EQ(M().ippsPow_32f_A24(nullptr, nullptr, nullptr, 0), -6);
  EXPECT_EQ(M().ippsPow_32f_A24(x, y, o, 0), -6);
  EXPECT_EQ(M().ippsPow_32f_A24(nullptr, y, o, 1), -8);
  EXPECT_EQ(M().ippsPow_32f_A24(x, nullptr, o, 2), -8);
  EXPECT_EQ(M().ippsPow_32f_A24(x, y, nullptr, 1), -8);
  EXPECT_EQ(o[0], 5.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsPow_32f_A24_arraddr[GetParam()], M().ippsPow_32f_A24);
  EXPECT_EQ(ippsPow_32f_A24(x, y, o, 2), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(o[1], 2.0f);
}

// Known bits alone, and at index 0 of a block of eight: the fast result when
// all eight are fast, the careful one when another element (a zero base) is not.
TEST_P(MathBuilds, PowerKnownValuesAndRouteDependence) {
  struct Case {
    float x, y;
    uint32_t out;
  };
  const Case alone[] = {
      {2.0f, 3.0f, Bits(8.0f)},              {2.0f, 0.5f, Bits(1.41421354f)},       {10.0f, -2.0f, Bits(0.00999999978f)},
      {3.0f, -50.0f, Bits(1.39295560e-24f)}, {0.5f, 126.0f, Bits(1.17549435e-38f)}, {0.5f, 149.0f, 0x00000001u},
      {2.0f, 128.0f, Bits(kInf)},            {91.0f, 0.5f, 0x4118A159u},            {39.0f, -0.5f, 0x3E23F8A3u},
  };
  for (const Case& c : alone) {
    float out = 0;
    EXPECT_EQ(M().ippsPow_32f_A24(&c.x, &c.y, &out, 1), 0) << c.x << " ^ " << c.y;
    EXPECT_EQ(Bits(out), c.out) << c.x << " ^ " << c.y;
  }
  const Case routed[] = {{91.0f, 0.5f, 0x4118A15Au}, {39.0f, -0.5f, 0x3E23F8A2u}};
  for (const Case& c : routed) {
    float xs[8] = {c.x, 2, 2, 2, 2, 2, 2, 2}, ys[8] = {c.y, 1, 1, 1, 1, 1, 1, 1}, out[8];
    ASSERT_EQ(M().ippsPow_32f_A24(xs, ys, out, 8), 0);
    EXPECT_NE(Bits(out[0]), c.out);
    xs[5] = 0.0f;
    ASSERT_EQ(M().ippsPow_32f_A24(xs, ys, out, 8), 0);
    EXPECT_EQ(Bits(out[0]), c.out) << c.x;
    EXPECT_EQ(out[5], 0.0f);
  }
}

// Fast and careful routes both stay within an ulp of the generic build, at
// every offset, for blocks that are all fast and for blocks spoiled by one
// careful element (a denormal base); in place gives the same bits.
TEST_P(MathBuilds, PowersStayNearTheGenericBuild) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> base(0.01f, 50.0f), power(-20.0f, 20.0f);
  const int32_t n = 67;
  std::vector<float> xs(n + 3), ys(n + 3);
  for (int32_t i = 0; i < n + 3; ++i) {
    xs[i] = base(rng);
    ys[i] = power(rng);
  }
  xs[20] = FromBits(0x00001234u);
  ys[20] = 0.25f;
  xs[40] = -3.0f;
  ys[40] = 5.0f;
  for (int offset = 0; offset < 4; ++offset) {
    const float* x = xs.data() + offset % 3;
    const float* y = ys.data() + offset % 3;
    std::vector<float> mine(n), generic(n);
    ASSERT_EQ(M().ippsPow_32f_A24(x, y, mine.data(), n), 0);
    ASSERT_EQ(px_ippsPow_32f_A24(x, y, generic.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      const float g = std::fabs(generic[i]);
      const float ulp = std::nextafter(g, kInf) - g;
      EXPECT_LE(std::fabs(mine[i] - generic[i]), ulp) << x[i] << " ^ " << y[i];
    }
    std::vector<float> in(x, x + n);
    ASSERT_EQ(M().ippsPow_32f_A24(in.data(), y, in.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(Bits(in[i]), Bits(mine[i])) << i;
  }
}

}  // namespace

namespace {

// The element routines and error hooks that the SSE2 build alone exports.
class MathElementRoutines : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Builds, MathElementRoutines, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2})),
                         YVecBuilds::ParamName);

// The element routines give the vector functions' result for one element,
// and a warning through the function's hook, which raises the warning's flag.
TEST_P(MathElementRoutines, GiveTheVectorResultAndRaiseTheWarningsFlag) {
  const struct {
    const char* what;
    float (*element)(float, int32_t, const float*, float*, int32_t*);
    YVecStatus (*vector)(const float*, float*, int32_t);
  } routines[] = {{"log10", w7_ownsLog10Elem_32f, w7_ippsLog10_32f_A24}, {"sqrt", w7_ownsSqrtElem_32f, w7_ippsSqrt_32f_A24}};
  const struct {
    float x;
    int32_t logStatus, sqrtStatus;  // a warning raises division by zero (18) or invalid (19)
  } cases[] = {{2.5f, 0, 0}, {1e-42f, 0, 0}, {0.0f, 18, 0}, {-3.0f, 19, 19}};
  for (const auto& r : routines) {
    for (const auto& c : cases) {
      float whole[3] = {1.0f, c.x, 1.0f}, out[3];
      const int32_t want = r.vector == w7_ippsLog10_32f_A24 ? c.logStatus : c.sqrtStatus;
      ASSERT_EQ(r.vector(whole, out, 3), want) << r.what << " " << c.x;
      int32_t status = 0;
      _mm_setcsr(_mm_getcsr() & ~0x3Fu);
      const float one = r.element(c.x, 1, whole, out, &status);
      const unsigned flags = _mm_getcsr() & 0x3Fu;
      EXPECT_EQ(Bits(one), Bits(out[1])) << r.what << " " << c.x;
      EXPECT_EQ(status, want) << r.what << " " << c.x;
      if (want != 0) {
        EXPECT_NE(flags & (want == 18 ? 4u : 1u), 0u) << r.what << " " << c.x;
      }
    }
  }
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
  float src = 0, dst = 0;
  EXPECT_EQ(w7_ownsLog10Error_32f(18, 0, &src, &src, &dst, &dst, nullptr), 18);
  EXPECT_NE(_mm_getcsr() & 4u, 0u);
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
  EXPECT_EQ(w7_ownsSqrtError_32f(19, 0, &src, &src, &dst, &dst, nullptr), 19);
  EXPECT_NE(_mm_getcsr() & 1u, 0u);
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
  // The power: a negative base with a fractional exponent is a special pair.
  const float base[2] = {-2.0f, 2.0f}, exponent[2] = {0.5f, 10.0f};
  float pow[2];
  int32_t status = 0;
  EXPECT_TRUE(std::isnan(w7_ownsPowSpecial_32f(-2.0f, 0.5f, 0, base, exponent, pow, &status)));
  EXPECT_EQ(status, 19);
  EXPECT_NE(_mm_getcsr() & 1u, 0u);
  status = 0;
  EXPECT_EQ(w7_ownsPowElem_32f(2.0f, 10.0f, 1, base, exponent, pow, &status), 1024.0f);
  EXPECT_EQ(status, 0);
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
}

}  // namespace
