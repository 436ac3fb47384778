// The magnitude and phase functions and kernels of every processor build:
// one suite over the four builds (the SSE3 and SSE4.1 builds compile the
// SSSE3 sources again).
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YSse2Kernels.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

struct MagnitudePhase {
  decltype(&v8_ippsMagnitude_32fc) ippsMagnitude_32fc;
  decltype(&v8_ippsPhase_32fc) ippsPhase_32fc;
  decltype(&v8_ownippsMagn_32fc32f) ownippsMagn_32fc32f;
  decltype(&v8_ownippsMagn_32f) ownippsMagn_32f;
  decltype(&v8_ownippsMagn_16sc32f) ownippsMagn_16sc32f;
  decltype(&v8_Pase_32fc_A6) Pase_32fc_A6;
  decltype(&v8_Pase_32f_A6) Pase_32f_A6;
  decltype(&v8_ownippsMagn_16sc16s_Sfs_ASM) pairs16;
  decltype(&v8_ownippsMagn_16s_Sfs_ASM) split16;
  decltype(&v8_ownippsMagn_32sc32s_Sfs_ASM) pairs32;
  // Where the builds part: the SSE3 build has no double magnitudes (null).
  decltype(&v8_ownippsMagn_64fc64f) ownippsMagn_64fc64f;
  decltype(&v8_ownippsMagn_64f) ownippsMagn_64f;
};

#define MAGNITUDE_PHASE(P, DOUBLE_PAIRS, DOUBLE_SPLIT)                                                               \
  MagnitudePhase {                                                                                                 \
    P##_ippsMagnitude_32fc, P##_ippsPhase_32fc, P##_ownippsMagn_32fc32f, P##_ownippsMagn_32f, P##_ownippsMagn_16sc32f, \
        P##_Pase_32fc_A6, P##_Pase_32f_A6, P##_ownippsMagn_16sc16s_Sfs_ASM, P##_ownippsMagn_16s_Sfs_ASM,           \
        P##_ownippsMagn_32sc32s_Sfs_ASM, DOUBLE_PAIRS, DOUBLE_SPLIT                                                \
  }
const MagnitudePhase& MagnitudePhaseOf(int build) {
  static const MagnitudePhase sse2 = MAGNITUDE_PHASE(w7, w7_ownippsMagn_64fc64f, w7_ownippsMagn_64f);
  static const MagnitudePhase sse3 = MAGNITUDE_PHASE(t7, nullptr, nullptr);
  static const MagnitudePhase ssse3 = MAGNITUDE_PHASE(v8, v8_ownippsMagn_64fc64f, v8_ownippsMagn_64f);
  static const MagnitudePhase sse41 = MAGNITUDE_PHASE(p8, p8_ownippsMagn_64fc64f, p8_ownippsMagn_64f);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef MAGNITUDE_PHASE

class MagnitudePhaseBuilds : public YVecBuilds::MembersSuite<MagnitudePhase, MagnitudePhaseOf> {
 protected:
  // Where the builds part: the SSE2 build's float magnitude and phase keep
  // the plain estimate-based results at the ends of the range. An infinite
  // sum of squares takes the refined root, NaN, unless its group takes exact
  // roots; the phase is owed only where the larger magnitude is a normal
  // float below 2^126: beyond it the reciprocal estimate is 0 and the angle
  // is the larger part's direction, below it (and for an infinite or NaN
  // part) the angle is NaN. The other builds give +inf and stay near atan2.
  static bool EstimateBased() { return GetParam() == YVec::kBuildSse2; }
  static bool PhaseOwed(float re, float im) {
    const float larger = std::max(std::fabs(re), std::fabs(im));
    return !EstimateBased() || larger == 0.0f || (larger >= std::numeric_limits<float>::min() && larger < 0x1p126f);
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, MagnitudePhaseBuilds,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

const double kPi = 3.14159265358979323846;

std::vector<YVecComplex32f> Spectrum(int32_t n) {
  std::vector<YVecComplex32f> v(static_cast<size_t>(n) + 4);
  for (int32_t i = 0; i < n + 4; ++i) v[i] = {std::cos(0.37f * i) * (1.0f + i), std::sin(1.1f * i) * (0.5f + 0.25f * i)};
  return v;
}

// The refined roots of the public function and of the two-array kernel stay
// within the refined estimate's bound of the root, at every length and offset.
TEST_P(MagnitudePhaseBuilds, RefinedRootsAreCloseAndGroupsWithSpecialSumsAreExact) {
  for (int32_t len = 1; len <= 40; ++len) {
    for (int32_t off = 0; off < 4; ++off) {
      const std::vector<YVecComplex32f> src = Spectrum(len);
      std::vector<float> out(len + 8, 123.0f), re(len + 4), im(len + 4), split(len + 4);
      ASSERT_EQ(M().ippsMagnitude_32fc(src.data(), out.data() + off, len), 0);
      for (int32_t i = 0; i < len; ++i) re[off + i] = src[i].re, im[3 - off + i] = src[i].im;
      M().ownippsMagn_32f(re.data() + off, im.data() + 3 - off, split.data() + off / 2, len);
      for (int32_t i = 0; i < len; ++i) {
        const double want = std::hypot(static_cast<double>(src[i].re), static_cast<double>(src[i].im));
        ASSERT_NEAR(out[off + i], want, want * 3.5e-7) << len << " " << off << " " << i;
        ASSERT_NEAR(split[off / 2 + i], want, want * 3.5e-7) << len << " " << off << " " << i;
      }
      EXPECT_EQ(out[off + len], 123.0f);
      if (off > 0) {
        EXPECT_EQ(out[off - 1], 123.0f);
      }
    }
  }
  // A zero in a group of eight makes every root of the group correctly rounded.
  alignas(16) YVecComplex32f group[8] = {{3, 4}, {0, 0}, {1, 1}, {5, 12}, {-0.0f, -0.0f}, {2, 3}, {6, 8}, {1e-20f, 0}};
  alignas(16) float r[8];
  M().ownippsMagn_32fc32f(group, r, 8);
  EXPECT_EQ(r[0], 5.0f);
  EXPECT_EQ(Bits(r[1]), 0u);
  EXPECT_EQ(r[2], std::sqrt(2.0f));
  EXPECT_EQ(r[3], 13.0f);
  EXPECT_EQ(Bits(r[4]), 0u);
  EXPECT_EQ(r[6], 10.0f);
  EXPECT_EQ(r[7], std::sqrt(1e-20f * 1e-20f));
  EXPECT_TRUE(std::isfinite(r[7]));
}

// Zeros give +0, a NaN part NaN (even beside an infinite one), a subnormal
// sum its correctly rounded root; an infinite or overflowing sum of squares
// gives +infinity, or NaN in the estimate-based build.
TEST_P(MagnitudePhaseBuilds, SpecialPartsAtEveryPosition) {
  struct Case {
    YVecComplex32f value;
    float expected;
  };
  const float infinite = EstimateBased() ? kNaN : kInf;
  const Case cases[] = {{{kInf, 1}, infinite},         {{2, -kInf}, infinite},    {{3e19f, 3e19f}, infinite},
                        {{3e38f, 3e38f}, infinite},    {{3e19f, 0}, infinite},    {{kNaN, 1}, kNaN},
                        {{1, kNaN}, kNaN},             {{kInf, kNaN}, kNaN},      {{0, -0.0f}, 0.0f},
                        {{-0.0f, -0.0f}, 0.0f},        {{1e-20f, 0}, std::sqrt(1e-20f * 1e-20f)}};
  for (const Case& c : cases) {
    for (int32_t pos = 0; pos < 11; ++pos) {
      for (int32_t off = 0; off < 4; ++off) {
        std::vector<YVecComplex32f> src(11, {3, 4});
        src[pos] = c.value;
        std::vector<float> out(16);
        M().ownippsMagn_32fc32f(src.data(), out.data() + off, 11);
        const float got = out[off + pos];
        if (std::isnan(c.expected)) {
          EXPECT_TRUE(std::isnan(got)) << pos << " " << off;
        } else {
          EXPECT_EQ(Bits(got), Bits(c.expected)) << c.value.re << " " << c.value.im << " at " << pos << " " << off;
        }
      }
    }
  }
  // An overflowing sum beside a subnormal one in an aligned group of eight
  // takes the exact root too: +infinity in every build.
  alignas(16) YVecComplex32f group[8];
  std::fill(group, group + 8, YVecComplex32f{3, 4});
  group[2] = {3e19f, 0};
  group[6] = {1e-20f, 0};
  alignas(16) float roots[8];
  ASSERT_EQ(M().ippsMagnitude_32fc(group, roots, 8), 0);
  EXPECT_EQ(roots[2], kInf);
  EXPECT_EQ(roots[0], 5.0f);
  // The public function on a group with special sums: exact roots.
  const YVecComplex32f exact[] = {{3, 4}, {-5, 12}, {kInf, kNaN}, {3e38f, 3e38f}};
  float out[4];
  ASSERT_EQ(M().ippsMagnitude_32fc(exact, out, 4), 0);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 13.0f);
  EXPECT_TRUE(std::isnan(out[2]));
  EXPECT_EQ(out[3], kInf);
}

TEST_P(MagnitudePhaseBuilds, AnglesAndTheirSigns) {
  struct Case {
    float re, im;
    uint32_t bits;  // 0 when only checked against atan2
  };
  const Case exact[] = {{0.0f, 0.0f, 0x00000000u},  {-0.0f, 0.0f, 0x40490FDBu}, {-0.0f, -0.0f, 0xC0490FDBu},
                        {0.0f, -0.0f, 0x80000000u}, {5.0f, 0.0f, 0x00000000u},  {5.0f, -0.0f, 0x80000000u},
                        {-5.0f, 0.0f, 0x40490FDBu}, {-5.0f, -0.0f, 0xC0490FDBu}, {0.0f, 2.0f, 0x3FC90FDBu},
                        {0.0f, -2.0f, 0xBFC90FDBu}, {-0.0f, -2.0f, 0xBFC90FDBu}};
  for (const Case& c : exact) {
    for (int32_t pos = 0; pos < 9; ++pos) {
      std::vector<YVecComplex32f> src(9, {1, 2});
      src[pos] = {c.re, c.im};
      std::vector<float> out(9);
      ASSERT_EQ(M().ippsPhase_32fc(src.data(), out.data(), 9), 0);
      EXPECT_EQ(Bits(out[pos]), c.bits) << c.re << " " << c.im << " at " << pos;
    }
  }
  // Named angles and the ends of the range, alone and in the body: near
  // atan2, or where the estimate-based build owes no angle, its rule's value.
  const float pi = 3.14159274f, halfPi = 1.57079637f;
  const struct {
    float re, im, estimateBased;
  } named[] = {{1, 1, 0.0f},          {-1, 1, 0.0f},        {3, 4, 0.0f},    {1e38f, 1, 0.0f}, {1, -1e38f, -halfPi},
               {-1e38f, 5, pi},       {kInf, 1, kNaN},      {1, kNaN, kNaN}, {1e-39f, 1e-40f, kNaN}};
  for (const auto& c : named) {
    for (int32_t pos : {0, 4}) {
      std::vector<YVecComplex32f> src(9, {1, 2});
      src[pos] = {c.re, c.im};
      float out[9];
      ASSERT_EQ(M().ippsPhase_32fc(src.data(), out, pos == 0 ? 1 : 9), 0);
      const double want = std::atan2(static_cast<double>(c.im), static_cast<double>(c.re));
      if (PhaseOwed(c.re, c.im) ? std::isnan(want) : std::isnan(c.estimateBased)) {
        EXPECT_TRUE(std::isnan(out[pos])) << c.re << " " << c.im;
      } else if (!PhaseOwed(c.re, c.im)) {
        EXPECT_EQ(Bits(out[pos]), Bits(c.estimateBased)) << c.re << " " << c.im;
      } else {
        EXPECT_NEAR(out[pos], want, 6e-7) << c.re << " " << c.im;
      }
    }
  }
  // Everything else within a few units in the last place of atan2, at every
  // length and alignment; huge, tiny and infinite parts included where owed.
  const float parts[] = {1.0f, -1.0f, 3.5f, -0.25f, 1e-3f, 7e4f, 1e-40f, 3e38f, kInf, -kInf, 2.0f, -6.0f};
  for (int32_t len = 1; len <= 24; ++len) {
    for (int32_t off = 0; off < 4; ++off) {
      std::vector<YVecComplex32f> src(len);
      for (int32_t i = 0; i < len; ++i) src[i] = {parts[(i * 5 + off) % 12], parts[(i * 7 + len) % 12]};
      std::vector<float> out(len + 8, 99.0f);
      M().Pase_32fc_A6(src.data(), out.data() + off, len);
      std::vector<float> re(len), im(len), split(len + 4, 99.0f);
      for (int32_t i = 0; i < len; ++i) {
        re[i] = src[i].re;
        im[i] = src[i].im;
      }
      M().Pase_32f_A6(re.data(), im.data(), split.data() + (3 - off), len);
      for (int32_t i = 0; i < len; ++i) {
        ASSERT_EQ(Bits(split[3 - off + i]), Bits(out[off + i]));
        if (!PhaseOwed(src[i].re, src[i].im)) continue;
        const double want = std::atan2(static_cast<double>(src[i].im), static_cast<double>(src[i].re));
        ASSERT_NEAR(out[off + i], want, 6e-7) << src[i].re << " " << src[i].im;
      }
      EXPECT_EQ(out[off + len], 99.0f);
    }
  }
  // The public function gives the generic build's bits, pi and -pi included.
  const YVecComplex32f v[] = {{1, 0}, {0, 1}, {-1, 0}, {-1, -0.0f}, {0, 0}, {-0.0f, 0}, {kInf, kInf}, {-3, 4}, {1e-45f, -1}};
  float mine[9], generic[9];
  ASSERT_EQ(M().ippsPhase_32fc(v, mine, 9), 0);
  ASSERT_EQ(px_ippsPhase_32fc(v, generic, 9), 0);
  for (int i = 0; i < 9; ++i) {
    if (PhaseOwed(v[i].re, v[i].im)) {
      EXPECT_EQ(Bits(mine[i]), Bits(generic[i])) << v[i].re << " " << v[i].im;
    }
  }
  EXPECT_EQ(mine[2], static_cast<float>(kPi));
  EXPECT_EQ(mine[3], -static_cast<float>(kPi));
  YVecComplex32f nanPart[2] = {{kNaN, 1.0f}, {1.0f, kNaN}};
  float r[2];
  M().Pase_32fc_A6(nanPart, r, 2);
  EXPECT_TRUE(std::isnan(r[0]));
  EXPECT_TRUE(std::isnan(r[1]));
}

TEST_P(MagnitudePhaseBuilds, ChecksAndDispatch) {
  YVecComplex32f c[2] = {{3, 4}, {0, 1}};
  float out[2] = {7, 7};
  EXPECT_EQ(M().ippsMagnitude_32fc(nullptr, out, 0), -8);
  EXPECT_EQ(M().ippsMagnitude_32fc(nullptr, out, 1), -8);
  EXPECT_EQ(M().ippsMagnitude_32fc(c, nullptr, 0), -8);
  EXPECT_EQ(M().ippsPhase_32fc(nullptr, out, 0), -8);
  EXPECT_EQ(M().ippsMagnitude_32fc(c, nullptr, 2), -8);
  EXPECT_EQ(M().ippsMagnitude_32fc(c, out, 0), -6);
  EXPECT_EQ(M().ippsPhase_32fc(c, nullptr, -1), -8);
  EXPECT_EQ(M().ippsPhase_32fc(c, out, -1), -6);
  EXPECT_EQ(out[0], 7.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsMagnitude_32fc_arraddr[GetParam()], M().ippsMagnitude_32fc);
  EXPECT_EQ(ippsPhase_32fc_arraddr[GetParam()], M().ippsPhase_32fc);
  EXPECT_EQ(ippsPhase_32fc(c, out, 2), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(Bits(out[1]), 0x3FC90FDBu);
}

// Scaled by 2^-scale, rounded to nearest with ties to even, saturated.
TEST_P(MagnitudePhaseBuilds, SixteenBitMagnitudesRoundToNearestEven) {
  struct Case {
    int16_t re, im;
    int32_t scale;
    int16_t out;
  };
  const Case cases[] = {{-32768, -32768, 0, 32767}, {1, 1, 0, 1},         {1, 2, 0, 2},           {2, 3, 0, 4},
                        {3, 4, 0, 5},               {0, 0, 0, 0},         {32767, 0, 0, 32767},   {23170, 23170, 0, 32767},
                        {23171, 23171, 0, 32767},   {1, 0, 1, 0},         {3, 0, 1, 2},           {5, 0, 1, 2},
                        {7, 0, 1, 4},               {-32768, -32768, 1, 23170},                   {-32768, -32768, 2, 11585},
                        {1, 1, -1, 3},              {3, 4, -1, 10},       {20000, 0, -1, 32767},  {1, 0, -15, 32767},
                        {200, 0, -8, 32767},        {0, 0, -8, 0},        {0, 0, 5, 0},           {300, 400, 2, 125},
                        {300, 400, 3, 62},          {12, 5, 2, 3},        {1000, 1, -5, 32000},   {-32768, -32768, 16, 1},
                        {-32768, 0, 16, 0},         {100, 0, 16, 0},      {1, 0, -16, 32767},     {-32768, -32768, -16, 32767},
                        {0, 0, -16, 0},             {-32768, -32768, 17, 0}};
  for (const Case& c : cases) {
    const int16_t pair[2] = {c.re, c.im};
    int16_t a = -1, b = -1;
    M().pairs16(pair, &a, 1, c.scale);
    M().split16(&c.re, &c.im, &b, 1, c.scale);
    EXPECT_EQ(a, c.out) << c.re << "," << c.im << " sf " << c.scale;
    EXPECT_EQ(b, c.out) << c.re << "," << c.im << " sf " << c.scale;
  }
  // Against a long double reference over a sweep of values and factors.
  for (int32_t sf = -6; sf <= 6; ++sf) {
    for (int32_t re = -32768; re < 32768; re += 997) {
      const int16_t pair[2] = {static_cast<int16_t>(re), static_cast<int16_t>(re / 3)};
      int16_t got;
      M().pairs16(pair, &got, 1, sf);
      const long double v = std::ldexp(std::sqrt(static_cast<long double>(re) * re + (re / 3) * (re / 3)), -sf);
      EXPECT_EQ(static_cast<int16_t>(std::min<long double>(std::nearbyint(v), 32767)), got) << re << " sf " << sf;
    }
  }
}

// The 32-bit form rounds the same way in the caller's nearest and
// toward-zero modes and gives the mode back.
TEST_P(MagnitudePhaseBuilds, ThirtyTwoBitMagnitudes) {
  struct Wide {
    int32_t re, im, scale, out;
  };
  const Wide wide[] = {{INT32_MIN, INT32_MIN, 0, 2147483647}, {INT32_MIN, INT32_MIN, 1, 1518500250},
                       {2147483647, 2147483647, 1, 1518500249}, {3, 4, 0, 5}, {3, 0, 1, 2}, {5, 0, 1, 2},
                       {6, 0, 2, 2}, {7, 0, 1, 4}, {3, 4, -2, 20}, {0, 0, -40, 0}, {1, 0, -40, 2147483647},
                       {INT32_MAX, 0, 1100, 0}, {1, 0, -2000, 2147483647}, {0, 0, -2000, 0}, {INT32_MIN, 0, 31, 1},
                       // The extreme factors, whose negation would overflow.
                       {1, 0, INT32_MIN, 2147483647}, {0, 0, INT32_MIN, 0}, {INT32_MAX, 0, INT32_MAX, 0}};
  const unsigned int saved = _mm_getcsr();
  for (unsigned int mode : {0x1F80u, 0x7F80u}) {
    _mm_setcsr(mode);
    for (const Wide& c : wide) {
      const int32_t pair[2] = {c.re, c.im};
      int32_t r = -1;
      M().pairs32(pair, &r, 1, c.scale);
      EXPECT_EQ(r, c.out) << c.re << "," << c.im << " sf " << c.scale << " mode " << mode;
    }
    const unsigned int after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(after & 0x6000u, mode & 0x6000u);
  }
  // Two pairs at once.
  const int32_t big[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  int32_t two[2];
  M().pairs32(big, two, 2, 1);
  EXPECT_EQ(two[0], 1518500250);
  EXPECT_EQ(two[1], 1518500250);
}

TEST_P(MagnitudePhaseBuilds, FloatMembers) {
  // The last element's parts are both NaN: the sum takes the real part's
  // square first, so its NaN comes out (quieted), in every build.
  const float re[6] = {3, 0, 1e-20f, kInf, 6, FromBits(0xFF812345u)};
  const float im[6] = {4, -0.0f, 0, 1, 8, FromBits(0x7FC00077u)};
  float out[6];
  M().ownippsMagn_32f(re, im, out, 6);
  // The refined estimate: within 3.3e-7 of the root whatever the processor's
  // estimate; a zero lane is exact.
  EXPECT_NEAR(out[0], 5.0f, 5.0f * 3.3e-7f);
  EXPECT_EQ(Bits(out[1]), 0u);
  EXPECT_EQ(out[2], std::sqrt(1e-20f * 1e-20f));
  if (EstimateBased()) {
    EXPECT_TRUE(std::isnan(out[3]));
  } else {
    EXPECT_EQ(out[3], kInf);
  }
  EXPECT_NEAR(out[4], 10.0f, 1e-5);
  EXPECT_EQ(Bits(out[5]), 0xFFC12345u);
  const int16_t pairs[8] = {-32768, -32768, 0, 0, 3, 4, -5, 12};
  M().ownippsMagn_16sc32f(pairs, out, 4);
  EXPECT_NEAR(out[0], 46340.95f, 0.01f);
  EXPECT_EQ(Bits(out[1]), 0u);
  EXPECT_NEAR(out[2], 5.0f, 5.0f * 3.5e-7f);
  EXPECT_NEAR(out[3], 13.0f, 13.0f * 3.5e-7f);
  const float re2[3] = {-5, 0, -0.0f}, im2[3] = {12, -0.0f, -0.0f};
  M().ownippsMagn_32f(re2, im2, out, 3);
  EXPECT_NEAR(out[0], 13.0f, 13.0f * 3.3e-7f);
  EXPECT_EQ(Bits(out[1]), 0u);
  EXPECT_EQ(Bits(out[2]), 0u);
}

// The double members take the correctly rounded root of the double sum of
// squares, as a plain loop does, at every length and offset; an overflowing
// sum gives +infinity.
TEST_P(MagnitudePhaseBuilds, DoubleMembers) {
  if (!M().ownippsMagn_64fc64f) GTEST_SKIP() << "the SSE3 build has no double magnitude members";
  const std::vector<YVecComplex32f> z = Spectrum(70);
  for (int32_t n : {1, 2, 3, 7, 8, 9, 16, 17, 63}) {
    for (int32_t off = 0; off < 2; ++off) {
      std::vector<double> pairs(2 * (n + 1)), re(n + 1), im(n + 1), d1(n + 1), d2(n + 1);
      for (int32_t i = 0; i < n; ++i) {
        pairs[2 * (off + i)] = re[off + i] = z[i].re * 1e3;
        pairs[2 * (off + i) + 1] = im[1 - off + i] = z[i].im;
      }
      M().ownippsMagn_64fc64f(pairs.data() + 2 * off, d1.data() + 1 - off, n);
      M().ownippsMagn_64f(re.data() + off, im.data() + 1 - off, d2.data() + off, n);
      for (int32_t i = 0; i < n; ++i) {
        const double r = re[off + i], m = im[1 - off + i];
        ASSERT_EQ(d1[1 - off + i], std::sqrt(r * r + m * m)) << n << " " << off << " " << i;
        ASSERT_EQ(d2[off + i], std::sqrt(r * r + m * m)) << n << " " << off << " " << i;
      }
    }
  }
  const double c64[4] = {6, 8, -1e200, 1e200};
  double o64[2];
  M().ownippsMagn_64fc64f(c64, o64, 2);
  EXPECT_EQ(o64[0], 10.0);
  EXPECT_TRUE(std::isinf(o64[1]));  // the squares overflow, as IEEE arithmetic gives
  // Two NaN parts give the real part's NaN, quieted, in the pairs and the tail.
  const auto nan = [](uint64_t b) { return YVecBits::DoubleFromBits(b); };
  const double reNaN[3] = {nan(0xFFF0000000012345u), nan(0x7FF0000000000A01u), nan(0xFFF8000000000B02u)};
  const double imNaN[3] = {nan(0x7FF8000000000077u), nan(0xFFF8000000000088u), nan(0x7FF0000000000099u)};
  const uint64_t expected[3] = {0xFFF8000000012345u, 0x7FF8000000000A01u, 0xFFF8000000000B02u};
  double both[6], fromPairs[3], fromSplit[3];
  for (int i = 0; i < 3; ++i) {
    both[2 * i] = reNaN[i];
    both[2 * i + 1] = imNaN[i];
  }
  M().ownippsMagn_64fc64f(both, fromPairs, 3);
  M().ownippsMagn_64f(reNaN, imNaN, fromSplit, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(YVecBits::Bits(fromPairs[i]), expected[i]) << i;
    EXPECT_EQ(YVecBits::Bits(fromSplit[i]), expected[i]) << i;
  }
}

}  // namespace
