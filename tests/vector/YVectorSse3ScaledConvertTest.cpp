/*
 * Feeds chosen values to the SSE3 kernels that round, scale and clamp floats to integers, and to
 * those that convert to and from 16-bit half floats, comparing with tables worked out by hand.
 * Most calls pass a rounding argument, 0 for truncation and 1 for nearest with ties to even, and
 * some a scale that divides by a power of two. One test looks at the SSE control register around a
 * call, so it saves the register and restores it before checking anything.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/sse3/YSse3Kernels.h"

namespace {

TEST(YVectorSse3ScaledConvert, RoundingScalingClampsAndNaN) {
  struct Case {
    int kernel;  // 0 8s, 1 8u, 2 16s, 3 16u, 4 32s
    float x;
    // The result is x * 2^-scale, rounded after scaling: 5.0 with scale 1 is 2.5, which
    // nearest-even turns into 2, and 1.5 with scale -2 is 6.
    int round, scale;
    // Wide enough to hold the results of the five kernels, from INT32_MIN to 65535 and INT32_MAX,
    // without a change of sign.
    int64_t expected;
  };
  // Clamping must act on out-of-range input before it can wrap. 127.5 rounds to 128 and is clamped
  // to 127. 3.0e9 exceeds int32, where the plain SSE conversion yields INT32_MIN, yet the unsigned
  // 16-bit result has to be 65535. NaN becomes 0 whatever its sign.
  const Case cases[] = {
      {4, 2.7f, 0, 0, 2},          {4, -2.7f, 0, 0, -2},        {4, 2.5f, 1, 0, 2},         {4, 3.5f, 1, 0, 4},
      {4, -2.5f, 1, 0, -2},        {4, 0.5f, 1, 0, 0},          {4, 2.5f, 7, 0, 2},         {4, 5.0f, 1, 1, 2},
      {4, 1.5f, 1, -2, 6},         {0, 200.0f, 1, 0, 127},      {0, -200.0f, 1, 0, -128},   {0, kInf, 1, 0, 127},
      {0, -kInf, 1, 0, -128},      {0, kNaN, 1, 0, 0},          {0, 127.5f, 1, 0, 127},     {1, -1.0f, 1, 0, 0},
      {1, 300.0f, 1, 0, 255},      {1, kNaN, 0, 0, 0},          {2, 40000.0f, 1, 0, 32767}, {2, -40000.0f, 0, 0, -32768},
      {3, 70000.0f, 1, 0, 65535},  {3, 3.0e9f, 1, 0, 65535},    {3, -5.0f, 1, 0, 0},        {3, kNaN, 1, 0, 0},
      {4, 2147483520.0f, 1, 0, 2147483520}, {4, 2147483648.0f, 1, 0, 2147483647}, {4, -2147483648.0f, 0, 0, INT32_MIN},
      {4, -3.0e9f, 1, 0, INT32_MIN}, {4, kInf, 0, 0, 2147483647}, {4, kNaN, 1, 0, 0},    {4, -kNaN, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Nine elements make two groups of four and one left over. The value under test heads each
    // group and then is the leftover, so vector and scalar code must agree on it.
    for (int32_t pos : {0, 4, 8}) {
      std::vector<float> src(9, 1.0f);
      src[pos] = c.x;
      int64_t got = 0;
      switch (c.kernel) {
        case 0: { int8_t d[9]; t7_ownippsCnvrt_32f8s_Sfs(src.data(), d, 9, c.round, c.scale); got = d[pos]; break; }
        case 1: { uint8_t d[9]; t7_ownippsCnvrt_32f8u_Sfs(src.data(), d, 9, c.round, c.scale); got = d[pos]; break; }
        case 2: { int16_t d[9]; t7_ownippsCnvrt_32f16s_Sfs(src.data(), d, 9, c.round, c.scale); got = d[pos]; break; }
        case 3: { uint16_t d[9]; t7_ownippsCnvrt_32f16u_Sfs(src.data(), d, 9, c.round, c.scale); got = d[pos]; break; }
        default: { int32_t d[9]; t7_ownippsCnvrt_32f32s_Sfs(src.data(), d, 9, c.round, c.scale); got = d[pos]; break; }
      }
      EXPECT_EQ(got, c.expected) << "kernel " << c.kernel << " x=" << c.x << " round=" << c.round << " scale=" << c.scale;
    }
  }
  // Doubles can hold fractions next to the int32 limits, where floats are 128 apart. 2147483646.6
  // rounds to 2147483647 without clamping, while 2147483648.0 needs the clamp to reach the same
  // result.
  const double doubles[] = {2147483646.6, 2147483647.4, 2147483648.0, -2147483648.4, -2147483649.0,
                            std::numeric_limits<double>::quiet_NaN()};
  const int32_t wanted[] = {2147483647, 2147483647, 2147483647, INT32_MIN, INT32_MIN, 0};
  int32_t out[6];
  t7_ownippsCnvrt_64f32s_Sfs(doubles, out, 6, 1, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], wanted[i]) << doubles[i];
}

TEST(YVectorSse3ScaledConvert, ControlRegisterPolicy) {
  const unsigned int saved = _mm_getcsr();
  // A caller rounding toward zero gets nearest results and its mode back,
  // with denormals-are-zero cleared.
  _mm_setcsr((saved & ~0x6000u) | 0x6000u | 0x0040u);
  // Truncation would give 2, 3, 2 and nearest-even gives 2, 4, 3, so the last two elements show
  // which mode the kernel really used.
  const float src[3] = {2.5f, 3.5f, 2.6f};
  int32_t out[3];
  t7_ownippsCnvrt_32f32s_Sfs(src, out, 3, 1, 0);
  // Read at once after the kernel, before restoring the saved value overwrites what it left
  // behind.
  const unsigned int after = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(after & 0x6000u, 0x6000u);
  EXPECT_EQ(after & 0x0040u, 0u);
  // Truncation on ordinary data leaves the register as the conversion left it.
  _mm_setcsr(saved & ~0x3Fu);
  // The six sticky exception flags were cleared just before, so a precision flag seen afterwards
  // comes from this call: 2.5 to 2 is inexact.
  t7_ownippsCnvrt_32f32s_Sfs(src, out, 3, 0, 0);
  const unsigned int flags = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_NE(flags & 0x20u, 0u);  // precision flag raised by the conversion stays
  EXPECT_EQ(out[2], 2);
}

TEST(YVectorSse3HalfConvert, TableOfValues) {
  struct IntCase {
    int16_t in;
    uint16_t nearest, towardZero;
  };
  // From 2048 to 4096 half floats are 2 apart. 2051 is midway between 2050 (0x6801) and 2052
  // (0x6802): nearest takes the even pattern, truncation the lower one. 32767 rounds up to 32768
  // (0x7800) or down to 32752 (0x77FF).
  const IntCase ints[] = {{2049, 0x6800, 0x6800}, {2051, 0x6802, 0x6801}, {-1, 0xBC00, 0xBC00}, {0, 0, 0},
                          {32767, 0x7800, 0x77FF}, {-32768, 0xF800, 0xF800}};
  for (const IntCase& c : ints) {
    uint16_t a, b;
    t7_ownippsCnvrt_16s16f(&c.in, &a, 1, 1);
    t7_ownippsCnvrt_16s16f(&c.in, &b, 1, 0);
    EXPECT_EQ(a, c.nearest) << c.in;
    EXPECT_EQ(b, c.towardZero) << c.in;
  }
  // The smallest half denormal, 2^-24, becomes a normal float. The signalling NaN 0x7C01 comes out
  // quiet with its payload moved up 13 bits, giving 0x7FC02000; a comparison of values could not
  // show this.
  const uint16_t halves[] = {0x0001, 0x7BFF, 0x8000, 0x7C00, 0xFC00, 0x7E00, 0x7C01, 0x3C00};
  const uint32_t floats[] = {0x33800000u, 0x477FE000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7FC02000u,
                             0x3F800000u};
  float f[8];
  t7_ownippsCnvrt_16f32f(halves, f, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Bits(f[i]), floats[i]) << std::hex << halves[i];
  struct FloatCase {
    uint32_t in;
    uint16_t nearest, towardZero;
  };
  // 65520 is midway between the largest finite half, 65504, and 65536: nearest gives infinity,
  // truncation stays at 0x7BFF, as it does even for 1.0e9. A true infinity stays infinite in both
  // modes. 0x33000000 is 2^-25, half the smallest denormal, and goes to zero.
  const FloatCase fs[] = {{Bits(65504.0f), 0x7BFF, 0x7BFF}, {Bits(65519.0f), 0x7BFF, 0x7BFF},
                          {Bits(65520.0f), 0x7C00, 0x7BFF}, {Bits(1.0e9f), 0x7C00, 0x7BFF},
                          {Bits(65535.0f), 0x7C00, 0x7BFF}, {0x33800000u, 0x0001, 0x0001},
                          {0x33000000u, 0x0000, 0x0000},    {0x33C00000u, 0x0002, 0x0001},
                          {0x33BFFFFFu, 0x0002, 0x0001},    {0x80000000u, 0x8000, 0x8000},
                          {0x7FC00000u, 0x7FFF, 0x7E00},    {0xFFC00000u, 0xFFFF, 0xFE00},
                          {0x7F800000u, 0x7C00, 0x7C00}};
  for (const FloatCase& c : fs) {
    const float x = FromBits(c.in);
    uint16_t a, b;
    t7_ownippsCnvrt_32f16f_Asm(&x, &a, 1, 1);
    t7_ownippsCnvrt_32f16f_Asm(&x, &b, 1, 0);
    EXPECT_EQ(a, c.nearest) << std::hex << c.in;
    EXPECT_EQ(b, c.towardZero) << std::hex << c.in;
  }
  struct ShortCase {
    uint16_t in;
    int round, scale;
    int16_t out;
  };
  // 0x4C00 is 16, so scale 4 gives 1. 0x7BFF with scale 17 is 65504 / 131072, just under one half,
  // and gives 0. At the other end 2^-24 with scale -30 is 64, and 1.0 with scale -40 is clamped.
  const ShortCase ss[] = {{0x3E00, 1, 0, 2},  {0x3E00, 0, 0, 1},  {0x3800, 1, 0, 0},   {0x7BFF, 1, 0, 32767},
                          {0xFBFF, 1, 0, -32768}, {0x4C00, 1, 4, 1}, {0x3E00, 1, -2, 6}, {0x7BFF, 1, 17, 0},
                          {0x0001, 1, -30, 64}, {0x3C00, 1, -40, 32767}};
  for (const ShortCase& c : ss) {
    int16_t r;
    t7_ownippsCnvrt_16f16s_Asm(&c.in, &r, 1, c.round, c.scale);
    EXPECT_EQ(r, c.out) << std::hex << c.in << std::dec << " scale " << c.scale;
  }
  // Infinities clamp and NaN gives 0 at any of these scales. A large scale sends finite halves to
  // 0, but it must not do so to an infinity.
  for (int scale : {-20, -1, 0, 3, 16, 17, 40}) {
    const uint16_t special[4] = {0x7C00, 0xFC00, 0x7E00, 0x0000};
    int16_t r[4];
    t7_ownippsCnvrt_16f16s_Asm(special, r, 4, 1, scale);
    EXPECT_EQ(r[0], 32767);
    EXPECT_EQ(r[1], -32768);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0);
  }
}

}  // namespace
