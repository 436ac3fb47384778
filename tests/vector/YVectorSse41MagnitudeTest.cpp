// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/ssse3/YSsse3Kernels.h"
#undef YSSSE3_AS_SSE41
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

// The SSE4.1 magnitude is its SSSE3 twin's, bit for bit: refined estimates in
// groups of eight, not the generic build's correctly rounded root.
TEST(YVectorSse41Magnitude, MatchesItsSsse3TwinBitForBit) {
  // The fixed seed gives the same inputs on every run.
  std::mt19937 rng(2);
  const float inf = std::numeric_limits<float>::infinity();
  const float special[] = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-45f, 3e38f, -3e38f};
  // The longest run reads 209 pairs starting at float 1, which is 419 floats.
  std::vector<float> raw(2 * 210 + 2);
  for (auto& v : raw) {
    uint32_t b = rng();
    // Random bits with a full exponent would be infinity or NaN. Clearing bit 30 makes them
    // finite, so such values come only from the special list.
    if ((b & 0x7F800000u) == 0x7F800000u) b &= 0xBFFFFFFFu;
    std::memcpy(&v, &b, 4);
    // Replaces about one value in six, which mixes special and ordinary parts within a pair.
    if (rng() % 6 == 0) v = special[rng() % 8];
  }
  for (int32_t len : {1, 2, 3, 4, 7, 64, 209}) {
    // An offset of one float shifts the alignment and also pairs the values differently, as old
    // imaginary parts become real ones.
    for (int off = 0; off < 2; ++off) {
      auto* src = reinterpret_cast<const YVecComplex32f*>(raw.data() + off);
      std::vector<float> a(static_cast<size_t>(len) + 1, 7.0f), b(static_cast<size_t>(len) + 1, 7.0f);
      ASSERT_EQ(p8_ippsMagnitude_32fc(src, a.data(), len), 0);
      ASSERT_EQ(v8_ippsMagnitude_32fc(src, b.data(), len), 0);
      // Compares bytes so that equal NaNs match, and includes the extra element holding 7.
      ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << len << " " << off;
      EXPECT_EQ(a[static_cast<size_t>(len)], 7.0f);
    }
  }
  const YVecComplex32f exact[] = {{3, 4}, {-5, 12}, {inf, std::numeric_limits<float>::quiet_NaN()}, {3e38f, 3e38f}};
  float out[4];
  ASSERT_EQ(p8_ippsMagnitude_32fc(exact, out, 4), 0);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 13.0f);
  EXPECT_TRUE(std::isnan(out[2]));  // a NaN part poisons the sum of squares
  EXPECT_EQ(out[3], inf);  // the single-precision sum of squares overflows
}

TEST(YVectorSse41Magnitude, RefusalsWriteNothing) {
  YVecComplex32f c{1, 1};
  float out = 9;
  EXPECT_EQ(p8_ippsMagnitude_32fc(nullptr, &out, 1), -8);
  // Both faults are present here, and -8 shows that pointers are checked before the length.
  EXPECT_EQ(p8_ippsMagnitude_32fc(&c, nullptr, 0), -8);
  EXPECT_EQ(p8_ippsMagnitude_32fc(&c, &out, 0), -6);
  EXPECT_EQ(out, 9);
  // Entry 4 of the dispatch table must be this build's function.
  EXPECT_EQ(ippsMagnitude_32fc_arraddr[4], p8_ippsMagnitude_32fc);
}

}  // namespace

namespace {

TEST(YVectorSse41Phase, MatchesTheGenericBuildAndRefuses) {
  const float inf = std::numeric_limits<float>::infinity();
  // The signs of zero matter: (-1, 0) gives pi and (-1, -0.0) gives -pi.
  const YVecComplex32f v[] = {{1, 0}, {0, 1}, {-1, 0}, {-1, -0.0f}, {0, 0}, {-0.0f, 0}, {inf, inf}, {-3, 4}, {1e-45f, -1}};
  float a[9], b[9];
  ASSERT_EQ(p8_ippsPhase_32fc(v, a, 9), 0);
  ASSERT_EQ(px_ippsPhase_32fc(v, b, 9), 0);
  // A byte comparison, since == would not tell 0.0 from -0.0.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], 4), 0) << i;
  EXPECT_EQ(a[2], static_cast<float>(M_PI));
  EXPECT_EQ(a[3], -static_cast<float>(M_PI));
  float out = 5;
  EXPECT_EQ(p8_ippsPhase_32fc(nullptr, &out, 0), -8);
  EXPECT_EQ(p8_ippsPhase_32fc(v, &out, 0), -6);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(ippsPhase_32fc_arraddr[4], p8_ippsPhase_32fc);
}

}  // namespace


namespace {

TEST(YVectorSse41Magnitude, ScaledIntegerMagnitudesRoundAndSaturate) {
  // The root is multiplied by 2 to the power -sf and rounded to nearest, ties to even: 5 with sf 1
  // is 2.5 and gives 2, while 7 is 3.5 and gives 4. Two parts of -32768 have squares adding up to
  // 2^31, one more than a signed 32-bit integer holds. Their root, about 46341, saturates unscaled
  // but fits as 23170 with sf 1.
  const struct {
    int16_t re, im;
    int32_t sf;
    int16_t want;
  } cases[] = {{3, 4, 0, 5},      {1, 1, 0, 1},       {2, 3, 0, 4},          {-32768, -32768, 0, 32767},
               {3, 0, 1, 2},      {5, 0, 1, 2},       {7, 0, 1, 4},          {-32768, -32768, 1, 23170},
               {-32768, -32768, 2, 11585}, {3, 4, -1, 10}, {200, 0, -8, 32767}, {0, 0, -8, 0}};
  for (const auto& c : cases) {
    // The same numbers go in as an interleaved pair and then as separate arrays, and both kernels
    // must give the same answer.
    const int16_t pair[2] = {c.re, c.im};
    int16_t out = -1;
    p8_ownippsMagn_16sc16s_Sfs_ASM(pair, &out, 1, c.sf);
    EXPECT_EQ(out, c.want) << c.re << "," << c.im << " sf " << c.sf;
    out = -1;
    p8_ownippsMagn_16s_Sfs_ASM(&c.re, &c.im, &out, 1, c.sf);
    EXPECT_EQ(out, c.want) << c.re << "," << c.im << " sf " << c.sf;
  }
  // The squares add up to 2^63, just beyond a signed 64-bit integer. The root is about 3037000500,
  // which saturates unscaled and fits once halved.
  const int32_t big[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  int32_t out32[2];
  p8_ownippsMagn_32sc32s_Sfs_ASM(big, out32, 1, 0);
  EXPECT_EQ(out32[0], 2147483647);
  p8_ownippsMagn_32sc32s_Sfs_ASM(big, out32, 2, 1);
  EXPECT_EQ(out32[0], 1518500250);
  EXPECT_EQ(out32[1], 1518500250);
}

TEST(YVectorSse41Magnitude, SplitAndWideKernelsAgree) {
  const float re[3] = {3, -5, 0};
  const float im[3] = {4, 12, -0.0f};
  float out[3];
  // The refined estimate: within 3.3e-7 of the root whatever the processor's
  // estimate; only the zero lane is exact.
  p8_ownippsMagn_32f(re, im, out, 3);
  // The tolerance is relative, so it is multiplied by the expected root.
  EXPECT_NEAR(out[0], 5.0f, 5.0f * 3.3e-7f);
  EXPECT_NEAR(out[1], 13.0f, 13.0f * 3.3e-7f);
  EXPECT_EQ(out[2], 0.0f);
  const double c64[4] = {6, 8, -1e200, 1e200};
  double o64[2];
  p8_ownippsMagn_64fc64f(c64, o64, 2);
  // The double kernels are held to exact results, unlike the single-precision ones above.
  EXPECT_EQ(o64[0], 10.0);
  EXPECT_TRUE(std::isinf(o64[1]));  // the squares overflow, as IEEE arithmetic gives
  const double r64[1] = {5}, i64[1] = {12};
  p8_ownippsMagn_64f(r64, i64, o64, 1);
  EXPECT_EQ(o64[0], 13.0);
  const int16_t s16[4] = {-32768, -32768, 3, 4};
  p8_ownippsMagn_16sc32f(s16, out, 2);
  // The expected root is computed in double, about 46340.95; 46341 only sets the size of the
  // tolerance.
  EXPECT_NEAR(out[0], 32768.0 * std::sqrt(2.0), 46341.0 * 3.3e-7);
  EXPECT_NEAR(out[1], 5.0f, 5.0f * 3.3e-7f);
  float ph[2];
  // Takes the real parts first, whereas std::atan2 below takes the imaginary part first.
  p8_Pase_32f_A6(re, im, ph, 2);
  float twin[2];
  v8_Pase_32f_A6(re, im, twin, 2);
  // The twins must agree in every bit, while the distance to the true angle is only bounded.
  EXPECT_EQ(std::memcmp(ph, twin, sizeof ph), 0);
  EXPECT_NEAR(ph[0], std::atan2(4.0, 3.0), 6e-7);
  EXPECT_NEAR(ph[1], std::atan2(12.0, -5.0), 6e-7);
}

}  // namespace
