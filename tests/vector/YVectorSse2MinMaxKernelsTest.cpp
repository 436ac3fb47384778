/*
 * Checks the lower-level SSE2 minimum and maximum kernels for several element types against the
 * standard library's searches. Random tables are scanned at many lengths, and the double and
 * signed 16-bit ones also from a second starting element. A separate test runs the 32-element
 * block helpers, where a find step yields the extreme and an index step then locates that value in
 * the same block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "vector/sse2/YVectorSse2.h"

namespace {

// The bounds are 64-bit because the full int32 range holds 2^32 values, which would overflow a
// 32-bit hi - lo + 1.
template <typename T>
std::vector<T> Table(size_t n, uint32_t seed, int64_t lo, int64_t hi) {
  std::vector<T> v(n);
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<T>(lo + static_cast<int64_t>(seed >> 4) % (hi - lo + 1));
  }
  return v;
}

// Ordinary numbers: the true extremes at every length and alignment.
TEST(YVectorSse2MinMaxKernels, ExtremesOfEveryType) {
  for (int32_t n : {1, 2, 3, 7, 8, 9, 16, 17, 33, 100}) {
    // Starting one element in shifts a double's address by 8 bytes and an int16_t's by 2, and the
    // tables are one element longer to allow for it.
    for (int off = 0; off < 2; ++off) {
      const auto d = Table<double>(static_cast<size_t>(n + off), static_cast<uint32_t>(n), -100000, 100000);
      const double* ds = d.data() + off;
      const double dmax = *std::max_element(ds, ds + n), dmin = *std::min_element(ds, ds + n);
      double a, b;
      w7_ownippsMax_64f(ds, n, &a);
      w7_ownippsMin_64f(ds, n, &b);
      EXPECT_EQ(dmax, a);
      EXPECT_EQ(dmin, b);
      // The combined kernels take the minimum's address first and the maximum's second.
      w7_MiniMax_64f_W7(ds, n, &b, &a);
      EXPECT_EQ(dmax, a);
      EXPECT_EQ(dmin, b);
      int32_t at;
      w7_ownsMaxIndx_64f_W7(ds, n, &a, &at);
      // The standard search returns the first of equal extremes, so the kernel's zero-based index
      // must also be the first.
      EXPECT_EQ(std::max_element(ds, ds + n) - ds, at);
      w7_ownsMinIndx_64f_W7(ds, n, &b, &at);
      EXPECT_EQ(std::min_element(ds, ds + n) - ds, at);

      const auto s = Table<int16_t>(static_cast<size_t>(n + off), static_cast<uint32_t>(n + 1), -32768, 32767);
      const int16_t* ss = s.data() + off;
      int16_t lo, hi;
      // The return value carries the maximum as an unsigned 16-bit pattern, so -5 would come back
      // as 65531, while the output parameter keeps the signed value.
      EXPECT_EQ(static_cast<uint16_t>(*std::max_element(ss, ss + n)), w7_ownippsMax_16s(ss, n, &hi));
      EXPECT_EQ(*std::max_element(ss, ss + n), hi);
      w7_ownippsMin_16s(ss, n, &lo);
      EXPECT_EQ(*std::min_element(ss, ss + n), lo);
      w7_MiniMax_16s_W7(ss, n, &lo, &hi);
      EXPECT_EQ(*std::min_element(ss, ss + n), lo);
      EXPECT_EQ(*std::max_element(ss, ss + n), hi);
      const auto u8 = Table<uint8_t>(static_cast<size_t>(n), 3, 0, 255);
      uint8_t l8, h8;
      w7_MiniMax_8u_W7(u8.data(), n, &l8, &h8);
      EXPECT_EQ(*std::min_element(u8.begin(), u8.end()), l8);
      EXPECT_EQ(*std::max_element(u8.begin(), u8.end()), h8);
      // Values from 32768 up would order below the others if compared as signed 16-bit numbers, so
      // this range tests truly unsigned ordering.
      const auto u16 = Table<uint16_t>(static_cast<size_t>(n), 4, 0, 65535);
      uint16_t l16, h16;
      w7_MiniMax_16u_W7(u16.data(), n, &l16, &h16);
      EXPECT_EQ(*std::min_element(u16.begin(), u16.end()), l16);
      EXPECT_EQ(*std::max_element(u16.begin(), u16.end()), h16);
      const auto i32 = Table<int32_t>(static_cast<size_t>(n), 5, INT32_MIN, INT32_MAX);
      int32_t l32, h32;
      w7_MiniMax_32s_W7(i32.data(), n, &l32, &h32);
      EXPECT_EQ(*std::min_element(i32.begin(), i32.end()), l32);
      EXPECT_EQ(*std::max_element(i32.begin(), i32.end()), h32);
    }
  }
}

TEST(YVectorSse2MinMaxKernels, BlockSearchAndIndex) {
  alignas(16) float block[32];
  // The fill stays between -11 and 11, so the planted 50 and -40 are the extremes. The 50 appears
  // at 19 and 27, and the index step must report 19.
  for (int i = 0; i < 32; ++i) block[i] = static_cast<float>((i * 7) % 23) - 11.0f;
  block[19] = 50.0f;
  block[27] = 50.0f;
  block[5] = -0.0f;
  block[6] = -40.0f;
  float v;
  w7_ownsMaxFind_32f_W7(block, 32, &v);
  EXPECT_EQ(50.0f, v);
  EXPECT_EQ(19, w7_ownsIndx_32f_W7(block, &v));
  w7_ownsMinFind_32f_W7(block, 32, &v);
  EXPECT_EQ(-40.0f, v);
  EXPECT_EQ(6, w7_ownsIndx_32f_W7(block, &v));
  const float negZero = -0.0f;
  EXPECT_EQ(5, w7_ownsIndx_32f_W7(block, &negZero));  // bitwise: -0 is not +0
  alignas(16) int16_t s[32];
  // The fill climbs from -1600 to 1500, so the maximum is the last element and the planted -30000
  // at index 9 is the minimum.
  for (int i = 0; i < 32; ++i) s[i] = static_cast<int16_t>(i * 100 - 1600);
  s[9] = -30000;
  EXPECT_EQ(1500, w7_ownsMaxFind_16s_W7(s, 32));
  EXPECT_EQ(-30000, w7_ownsMinFind_16s_W7(s, 32));
  EXPECT_EQ(9, w7_ownsIndx_16s_W7(s, -30000));
}

}  // namespace
