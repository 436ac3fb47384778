/*
 * Checks the integer magnitude kernels that divide the root by 2^sf, round to nearest with ties to
 * even and saturate at the type's maximum. Hand-worked tables cover ties, saturation and extreme
 * factors, and a long double sweep covers the 16-bit range. The 32-bit cases also run under a
 * caller's truncating mode.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>

#include "vector/sse2/YVectorSse2.h"

namespace {

TEST(YVectorSse2MagnitudeScaled, SixteenBitNearestWithTiesToEven) {
  // With sf 1, 3 becomes 1.5 and rounds to 2, while 5 becomes 2.5 and also rounds to 2. (23171,
  // 23171) has a root of about 32768.7 and saturates to 32767.
  struct Case {
    int16_t re, im;
    int32_t sf;
    int16_t expected;
  } cases[] = {
      {3, 4, 0, 5},          {1, 1, 0, 1},           {1, 2, 0, 2},           {0, 0, 0, 0},
      {23170, 23170, 0, 32767}, {23171, 23171, 0, 32767}, {-32768, -32768, 0, 32767}, {1, 0, 1, 0},
      {3, 0, 1, 2},          {5, 0, 1, 2},           {7, 0, 1, 4},           {-32768, -32768, 1, 23170},
      {3, 4, -1, 10},        {20000, 0, -1, 32767},  {-32768, -32768, 16, 1}, {-32768, 0, 16, 0},
      {100, 0, 16, 0},       {1, 0, -16, 32767},     {-32768, -32768, -16, 32767}, {0, 0, -16, 0},
      {-32768, -32768, 17, 0}, {300, 400, 3, 62},    {12, 5, 2, 3},          {1000, 1, -5, 32000},
  };
  for (const Case& c : cases) {
    const int16_t pair[2] = {c.re, c.im};
    int16_t a = -1, b = -1;
    w7_ownippsMagn_16sc16s_Sfs_ASM(pair, &a, 1, c.sf);
    w7_ownippsMagn_16s_Sfs_ASM(&c.re, &c.im, &b, 1, c.sf);
    EXPECT_EQ(c.expected, a) << c.re << " " << c.im << " sf " << c.sf;
    EXPECT_EQ(c.expected, b) << c.re << " " << c.im << " sf " << c.sf;
  }
  // Against a long double reference over a sweep of values and factors.
  for (int32_t sf = -6; sf <= 6; ++sf) {
    for (int32_t re = -32768; re < 32768; re += 997) {
      const int16_t pair[2] = {static_cast<int16_t>(re), static_cast<int16_t>(re / 3)};
      int16_t got;
      w7_ownippsMagn_16sc16s_Sfs_ASM(pair, &got, 1, sf);
      const long double v = std::ldexp(std::sqrt(static_cast<long double>(re) * re + (re / 3) * (re / 3)), -sf);
      const long double nearest = std::nearbyint(v);
      // Magnitudes are never negative, so only the upper limit needs clamping.
      EXPECT_EQ(static_cast<int16_t>(std::min<long double>(nearest, 32767)), got) << re << " sf " << sf;
    }
  }
}

TEST(YVectorSse2MagnitudeScaled, ThirtyTwoBit) {
  // Factors of 1100 and -2000 put 2^-sf outside the range of double, yet zero must stay zero and 1
  // must saturate.
  struct Case {
    int32_t re, im, sf, expected;
  } cases[] = {{INT32_MIN, INT32_MIN, 0, INT32_MAX}, {3, 4, 0, 5}, {5, 0, 1, 2}, {6, 0, 2, 2}, {7, 0, 1, 4},
               {3, 4, -2, 20}, {1, 0, -40, INT32_MAX}, {INT32_MAX, 0, 1100, 0}, {1, 0, -2000, INT32_MAX},
               {0, 0, -2000, 0}, {INT32_MIN, 0, 31, 1}};
  const uint32_t saved = _mm_getcsr();
  // The second mode sets rounding toward zero. There 7 / 2 = 3.5 would truncate to 3, but 4 is
  // expected in both modes.
  for (uint32_t mode : {0x1F80u, 0x7F80u}) {
    _mm_setcsr(mode);
    for (const Case& c : cases) {
      const int32_t pair[2] = {c.re, c.im};
      int32_t out = -1;
      w7_ownippsMagn_32sc32s_Sfs_ASM(pair, &out, 1, c.sf);
      EXPECT_EQ(c.expected, out) << c.re << " " << c.im << " sf " << c.sf << " mode " << mode;
    }
    EXPECT_EQ(mode & 0x6000u, _mm_getcsr() & 0x6000u);
    _mm_setcsr(saved);
  }
}

}  // namespace
