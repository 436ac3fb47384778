#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/sse41/YSse41Extremes.h"

namespace {

TEST(YVectorSse41Extremes, FloatingKernelsKeepTheSearchRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<double> v;
    double lo, hi;
    int32_t loAt, hiAt;
  } cases[] = {
      {{3, 1, 4, 1, 5, 9, 2, 6}, 1, 9, 1, 5},
      {{nan, 1, 2}, nan, nan, 0, 0},
      {{1, nan, 5, -7, 5}, -7, 5, 3, 2},
      {{-0.0, 0.0, -0.0}, -0.0, -0.0, 0, 0},
      {{2, 2, 2, 2, 2, 2, 2, 2, 2}, 2, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const int32_t n = static_cast<int32_t>(c.v.size());
    double lo = 0, hi = 0;
    int32_t loAt = -1, hiAt = -1;
    p8_ownsMinIndx_64f_W7(c.v.data(), n, &lo, &loAt);
    p8_ownsMaxIndx_64f_W7(c.v.data(), n, &hi, &hiAt);
    EXPECT_EQ(loAt, c.loAt);
    EXPECT_EQ(hiAt, c.hiAt);
    EXPECT_EQ(std::memcmp(&lo, &c.v[static_cast<size_t>(c.loAt)], 8), 0);
    EXPECT_EQ(std::memcmp(&hi, &c.v[static_cast<size_t>(c.hiAt)], 8), 0);
    double lo2 = 0, hi2 = 0;
    p8_MiniMax_64f_W7(c.v.data(), n, &lo2, &hi2);
    EXPECT_EQ(std::memcmp(&lo, &lo2, 8), 0);
    EXPECT_EQ(std::memcmp(&hi, &hi2, 8), 0);
    p8_ownippsMax_64f(c.v.data(), n, &hi2);
    EXPECT_EQ(std::memcmp(&hi, &hi2, 8), 0);
    std::vector<float> f(c.v.begin(), c.v.end());
    float flo = 0, fhi = 0;
    p8_MiniMax_32f_W7(f.data(), n, &flo, &fhi);
    EXPECT_EQ(std::memcmp(&flo, &f[static_cast<size_t>(c.loAt)], 4), 0);
    EXPECT_EQ(std::memcmp(&fhi, &f[static_cast<size_t>(c.hiAt)], 4), 0);
    EXPECT_EQ(p8_ownsIndx_32f_W7(f.data(), &fhi), c.hiAt);  // bit-for-bit match, NaN included
  }
}

TEST(YVectorSse41Extremes, IntegerKernels) {
  const int16_t s16[] = {5, -32768, 7, 32767, -3, 32767, -32768, 0};
  int16_t lo = 0, hi = 0;
  p8_MiniMax_16s_W7(s16, 8, &lo, &hi);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);
  p8_ownsMaxFind_16s_W7(s16, 8, &hi);
  p8_ownsMinFind_16s_W7(s16, 8, &lo);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(p8_ownsIndx_16s_W7(s16, &hi), 3);
  p8_ownippsMin_16s(s16 + 2, 3, &lo);
  EXPECT_EQ(lo, -3);
  const uint8_t u8[] = {200, 3, 255, 0, 17};
  uint8_t a = 0, b = 0;
  p8_MiniMax_8u_W7(u8, 5, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 255);
  const uint16_t u16[] = {40000, 65535, 1, 2};
  uint16_t c = 0, d = 0;
  p8_MiniMax_16u_W7(u16, 4, &c, &d);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 65535);
  const int32_t s32[] = {0, INT32_MIN, INT32_MAX, -1};
  int32_t e = 0, f = 0;
  p8_MiniMax_32s_W7(s32, 4, &e, &f);
  EXPECT_EQ(e, INT32_MIN);
  EXPECT_EQ(f, INT32_MAX);
}

}  // namespace
