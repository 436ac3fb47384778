/*
 * Tests conversions between half-precision floats, held as raw 16-bit patterns, and single floats
 * or 16-bit integers. The tables concentrate on the edges of the half format: subnormals, the
 * largest finite value, infinities, NaN, signed zero and rounding ties. Widening is tried at each
 * position of a short vector, the other directions one element at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

TEST(YVectorSse2Half, HalfToSingle) {
  // 0x0001 and 0x03FF are the smallest and largest subnormals, 2^-24 and 1023 * 2^-24; 0x7BFF is
  // the largest finite half, 65504.
  struct Case {
    uint16_t h;
    float expected;
  } cases[] = {{0x0001, std::ldexp(1.0f, -24)}, {0x03FF, std::ldexp(1023.0f, -24)}, {0x7BFF, 65504.0f},
               {0x7C00, std::numeric_limits<float>::infinity()}, {0xFC00, -std::numeric_limits<float>::infinity()},
               {0x8000, -0.0f}, {0x3C00, 1.0f}, {0xC000, -2.0f}, {0x3555, 0.333251953125f}};
  // Each case at every position of a 9-element vector: the eight-lane body and the tail.
  for (const Case& c : cases) {
    for (int pos = 0; pos < 9; ++pos) {
      std::vector<uint16_t> src(9, 0x3C00);
      src[static_cast<size_t>(pos)] = c.h;
      float dst[10];
      dst[9] = 7.0f;
      w7_ownippsCnvrt_16f32f(src.data(), dst, 9);
      // Bit patterns are compared because a float comparison would accept +0 where 0x8000 must
      // give -0.
      EXPECT_EQ(Bits(c.expected), Bits(dst[pos])) << std::hex << c.h << " at " << pos;
      EXPECT_EQ(7.0f, dst[9]);
    }
  }
  const uint16_t nan = 0x7E01;
  float out;
  w7_ownippsCnvrt_16f32f(&nan, &out, 1);
  EXPECT_TRUE(std::isnan(out));
}

TEST(YVectorSse2Half, SingleAndIntegerToHalf) {
  // 65520 lies halfway between 65504 and 65536, so mode 1 rounds it to infinity while 65519 stays
  // at 0x7BFF. Mode 0 stops at 0x7BFF even for 1e10, but an infinite input stays infinite.
  struct Case {
    float x;
    int32_t mode;
    uint16_t expected;
  } singles[] = {{1.0f, 1, 0x3C00}, {65519.0f, 1, 0x7BFF}, {65520.0f, 1, 0x7C00}, {-0.0f, 1, 0x8000},
                 {std::ldexp(1.0f, -24), 1, 0x0001}, {65519.0f, 0, 0x7BFF}, {1e10f, 0, 0x7BFF},
                 {std::numeric_limits<float>::infinity(), 0, 0x7C00}, {std::numeric_limits<float>::infinity(), 1, 0x7C00},
                 {-std::numeric_limits<float>::quiet_NaN(), 1, 0xFFFF}, {std::numeric_limits<float>::quiet_NaN(), 0, 0x7E00},
                 {-2.0f, 0, 0xC000}};
  for (const Case& c : singles) {
    uint16_t out = 0x1234;
    w7_ownippsCnvrt_32f16f_Asm(&c.x, &out, 1, c.mode);
    EXPECT_EQ(c.expected, out) << c.x << " mode " << c.mode;
  }
  // A half has 11 significant bits, so integers above 2048 can fall between two values. 2049 ties
  // down to 2048 (0x6800) and 2051 ties up to 2052 (0x6802), the even neighbours.
  struct IntCase {
    int16_t v;
    int32_t mode;
    uint16_t expected;
  } ints[] = {{2049, 1, 0x6800}, {2049, 0, 0x6800}, {2051, 1, 0x6802}, {-32768, 1, 0xF800}, {32767, 1, 0x7800},
              {32767, 0, 0x77FF}, {0, 1, 0x0000}, {1, 0, 0x3C00}, {-3, 1, 0xC200}};
  for (const IntCase& c : ints) {
    uint16_t out = 0x1234;
    w7_ownippsCnvrt_16s16f(&c.v, &out, 1, c.mode);
    EXPECT_EQ(c.expected, out) << c.v << " mode " << c.mode;
  }
}

TEST(YVectorSse2Half, HalfToInteger) {
  // Infinity saturates whatever the scale, even with sf 20. 0x4900 is 10, so sf 2 gives 2.5, which
  // rounds to 2.
  struct Case {
    uint16_t h;
    int32_t mode, sf;
    int16_t expected;
  } cases[] = {{0x3C00, 1, 0, 1}, {0x7BFF, 1, 0, 32767}, {0x3C00, 1, -3, 8}, {0x7E00, 1, 0, 0}, {0xFE01, 0, -2, 0},
               {0x7C00, 1, 20, 32767}, {0xFC00, 1, 20, -32768}, {0x0000, 1, 20, 0}, {0x4100, 1, 0, 2},
               {0x4100, 0, 0, 2}, {0x4300, 1, 0, 4}, {0xC100, 1, 0, -2}, {0x4900, 1, 2, 2}, {0x7C00, 1, 0, 32767},
               {0xFC00, 0, -20, -32768}, {0x7BFF, 1, -20, 32767}, {0x6400, 1, -3, 8192}};
  for (const Case& c : cases) {
    int16_t out = 99;
    w7_ownippsCnvrt_16f16s_Asm(&c.h, &out, 1, c.mode, c.sf);
    EXPECT_EQ(c.expected, out) << std::hex << c.h << std::dec << " mode " << c.mode << " sf " << c.sf;
  }
}

}  // namespace
