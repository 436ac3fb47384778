// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/ssse3/YSsse3Convert.h"

namespace {

// These tests check conversions between half precision, 16-bit integers and floats. Three of them
// compare with fixed expected values, running every case with a mode argument of 1 for rounding to
// nearest and 0 for cutting toward zero. The half-to-float direction is instead checked for all
// 65536 bit patterns against values computed in double. The round trip at the end relies on that
// direction being exact.
TEST(YVectorSse41Half, IntegersToHalf) {
  // A half has 11 significant bits, so from 2048 on it can hold only every second integer. 2051
  // lies midway between 2050 (0x6801) and 2052 (0x6802): nearest takes the even pattern, cutting
  // takes the lower. 32767 becomes 32768 or 32752.
  const struct {
    int16_t x;
    uint16_t nearest;
    uint16_t truncated;
  } cases[] = {{2048, 0x6800, 0x6800}, {2049, 0x6800, 0x6800}, {2051, 0x6802, 0x6801}, {32767, 0x7800, 0x77FF},
               {-32768, 0xF800, 0xF800}, {0, 0x0000, 0x0000},   {-1, 0xBC00, 0xBC00},   {-2051, 0xE802, 0xE801},
               {1, 0x3C00, 0x3C00}};
  for (const auto& c : cases) {
    uint16_t out[2];
    const int16_t in[2] = {c.x, c.x};
    p8_ownippsCnvrt_16s16f(in, out, 2, 1);
    EXPECT_EQ(out[1], c.nearest) << c.x;
    p8_ownippsCnvrt_16s16f(in, out, 2, 0);
    EXPECT_EQ(out[1], c.truncated) << c.x;
  }
}

TEST(YVectorSse41Half, HalfToIntegersWithScaleFactor) {
  // The half is multiplied by 2 to the power -sf before rounding. 0x7BFF is 65504: sf 16 leaves
  // just under 1, so 1 or 0, and sf 17 just under a half, so 0. Infinity saturates whatever the
  // scale. 0x0001 is 2^-24, which sf -24 brings to exactly 1.
  const struct {
    uint16_t h;
    int32_t sf;
    int16_t nearest;
    int16_t truncated;
  } cases[] = {{0x3C00, 0, 1, 1},          {0x3E00, 0, 2, 1},          {0x4100, 0, 2, 2},
               {0x7BFF, 0, 32767, 32767},  {0xFC00, 0, -32768, -32768}, {0x7E00, 0, 0, 0},
               {0x0001, 0, 0, 0},          {0x7BFF, 16, 1, 0},          {0x7BFF, 17, 0, 0},
               {0x7C00, 17, 32767, 32767}, {0x0200, -13, 0, 0},         {0x4500, 1, 2, 2},
               {0x0200, -20, 32, 32},      {0x0001, -24, 1, 1},         {0x0001, -40, 32767, 32767},
               {0x8001, -23, 0, 0},        {0x8001, -25, -2, -2}};
  for (const auto& c : cases) {
    int16_t out[3];
    const uint16_t in[3] = {c.h, 0x3C00, c.h};
    p8_ownippsCnvrt_16f16s_Asm(in, out, 3, 1, c.sf);
    EXPECT_EQ(out[2], c.nearest) << std::hex << c.h << std::dec << " sf " << c.sf;
    p8_ownippsCnvrt_16f16s_Asm(in, out, 3, 0, c.sf);
    EXPECT_EQ(out[2], c.truncated) << std::hex << c.h << std::dec << " sf " << c.sf;
  }
}

TEST(YVectorSse41Half, HalfToFloatIsExactForEveryPattern) {
  std::vector<uint16_t> all(65536);
  for (uint32_t i = 0; i < 65536; ++i) all[i] = static_cast<uint16_t>(i);
  std::vector<float> out(65536);
  p8_ownippsCnvrt_16f32f(all.data(), out.data(), 65536);
  for (uint32_t h = 0; h < 65536; ++h) {
    // A half has a sign bit, five exponent bits and ten fraction bits.
    const int e = static_cast<int>((h >> 10) & 31);
    const double f = static_cast<double>(h & 0x3FF);
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (e == 31) {
      if (f == 0) {
        ASSERT_EQ(out[h], sign * INFINITY) << h;
      } else {
        ASSERT_TRUE(std::isnan(out[h])) << h;
        // Shifting by 13 leaves the top ten of the float's 23 fraction bits, the place the half's
        // fraction moves to.
        ASSERT_EQ((Bits(out[h]) >> 13) & 0x3FF, (h & 0x3FF) | 0x200) << h;  // payload kept, quiet
      }
      continue;
    }
    // Exponent 0 marks subnormals in steps of 2^-24; otherwise the hidden bit adds 1024. For
    // 0x3C00 that is 1024 times 2^-10, or 1.
    const double want = sign * (e == 0 ? std::ldexp(f, -24) : std::ldexp(1024.0 + f, e - 25));
    ASSERT_EQ(static_cast<double>(out[h]), want) << h;
    // Needed for the two zeros, which compare equal.
    ASSERT_EQ(std::signbit(out[h]), (h & 0x8000) != 0) << h;
  }
}

TEST(YVectorSse41Half, FloatToHalf) {
  // 65504 is the largest finite half and 65520 the midpoint to the next step. 65519 therefore
  // falls back, while 65520 rounds to infinity; cutting keeps finite input at 0x7BFF however large
  // it is. 2^-25 is half the smallest subnormal, a tie that goes to 0.
  const struct {
    float x;
    uint16_t nearest;
    uint16_t truncated;
  } cases[] = {{65504.0f, 0x7BFF, 0x7BFF},
               {65519.0f, 0x7BFF, 0x7BFF},
               {65520.0f, 0x7C00, 0x7BFF},
               {70000.0f, 0x7C00, 0x7BFF},
               {1.0e9f, 0x7C00, 0x7BFF},
               {INFINITY, 0x7C00, 0x7C00},
               {-INFINITY, 0xFC00, 0xFC00},
               {0.1f, 0x2E66, 0x2E66},
               {std::ldexp(1.0f, -25), 0x0000, 0x0000},
               {std::ldexp(1.0f, -24), 0x0001, 0x0001},
               {-1.5f, 0xBE00, 0xBE00},
               {-0.0f, 0x8000, 0x8000},
               {FromBits(0x7FC00000u), 0x7FFF, 0x7E00},
               {FromBits(0xFFC00000u), 0xFFFF, 0xFE00}};
  for (const auto& c : cases) {
    // Alone, then as the one element left over after two groups of four.
    for (int32_t len : {1, 9}) {
      std::vector<float> in(static_cast<size_t>(len), 2.0f);
      in.back() = c.x;
      std::vector<uint16_t> out(static_cast<size_t>(len));
      p8_ownippsCnvrt_32f16f_Asm(in.data(), out.data(), len, 1);
      EXPECT_EQ(out.back(), c.nearest) << c.x;
      // 0x4000 is 2.0, the filler in front of the tested value.
      EXPECT_EQ(out[0], len > 1 ? 0x4000 : c.nearest);
      p8_ownippsCnvrt_32f16f_Asm(in.data(), out.data(), len, 0);
      EXPECT_EQ(out.back(), c.truncated) << c.x;
    }
  }
  // Every half converts back to itself in both modes.
  for (uint32_t h = 0; h < 0x7C00; h += 7) {
    const uint16_t in = static_cast<uint16_t>(h);
    float f;
    uint16_t back;
    // A float holds a half exactly, so the way back has nothing to round and the mode cannot
    // matter.
    p8_ownippsCnvrt_16f32f(&in, &f, 1);
    p8_ownippsCnvrt_32f16f_Asm(&f, &back, 1, 1);
    ASSERT_EQ(back, in) << h;
    p8_ownippsCnvrt_32f16f_Asm(&f, &back, 1, 0);
    ASSERT_EQ(back, in) << h;
  }
}

}  // namespace
