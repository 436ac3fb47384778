// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/ssse3/YSsse3Kernels.h"
#undef YSSSE3_AS_SSE41
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

// The SSE4.1 kernels follow their SSSE3 twins' search rules bit for bit, NaN
// included (the lanes' MIN and MAX pass a NaN on), not the generic build's.
TEST(YVectorSse41Extremes, FloatingKernelsAreTheirSsse3Twins) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The inputs put a NaN first, second and in the middle, mix zeros of both signs, repeat equal
  // values, and reach 17 elements to get past short-input handling.
  const std::vector<double> cases[] = {
      {3, 1, 4, 1, 5, 9, 2, 6}, {nan, 1, 2}, {1, nan, 5, -7, 5}, {-0.0, 0.0, -0.0}, {2, 2, 2, 2, 2, 2, 2, 2, 2},
      {1, 2, 3, 4, nan, 6, 7, 8, 9, -1, 0, 5, 5, 5, 5, 5, 5},
  };
  for (const auto& v : cases) {
    const int32_t n = static_cast<int32_t>(v.size());
    double got[4], want[4];
    int32_t gotAt[2] = {-1, -1}, wantAt[2] = {-1, -1};
    p8_ownsMinIndx_64f_W7(v.data(), n, &got[0], &gotAt[0]);
    p8_ownsMaxIndx_64f_W7(v.data(), n, &got[1], &gotAt[1]);
    p8_MiniMax_64f_W7(v.data(), n, &got[2], &got[3]);
    v8_ownsMinIndx_64f_W7(v.data(), n, &want[0], &wantAt[0]);
    v8_ownsMaxIndx_64f_W7(v.data(), n, &want[1], &wantAt[1]);
    v8_MiniMax_64f_W7(v.data(), n, &want[2], &want[3]);
    // Compares bytes because == would call two equal NaNs different and would take -0.0 for 0.0.
    EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << n;
    EXPECT_EQ(std::memcmp(gotAt, wantAt, sizeof gotAt), 0) << n;
    double hi = 0, hi2 = 0;
    p8_ownippsMax_64f(v.data(), n, &hi);
    v8_ownippsMax_64f(v.data(), n, &hi2);
    EXPECT_EQ(std::memcmp(&hi, &hi2, 8), 0);
    // These values convert to float exactly, so the single-precision kernels see the same cases.
    std::vector<float> f(v.begin(), v.end());
    float fr[2], fw[2];
    p8_MiniMax_32f_W7(f.data(), n, &fr[0], &fr[1]);
    v8_MiniMax_32f_W7(f.data(), n, &fw[0], &fw[1]);
    EXPECT_EQ(std::memcmp(fr, fw, sizeof fr), 0) << n;
    // The value to find is passed by address. In the second case it is a NaN, so only agreement
    // between the twins is asked for.
    EXPECT_EQ(p8_ownsIndx_32f_W7(f.data(), &f[1]), v8_ownsIndx_32f_W7(f.data(), &f[1]));
  }
}

TEST(YVectorSse41Extremes, IntegerKernels) {
  const int16_t s16[] = {5, -32768, 7, 32767, -3, 32767, -32768, 0};
  int16_t lo = 0, hi = 0;
  p8_MiniMax_16s_W7(s16, 8, &lo, &hi);
  EXPECT_EQ(lo, -32768);
  EXPECT_EQ(hi, 32767);
  EXPECT_EQ(p8_ownsMaxFind_16s_W7(s16, 8), 32767);
  EXPECT_EQ(p8_ownsMinFind_16s_W7(s16, 8), -32768);
  // 32767 stands at 3 and at 5; the first position is expected.
  EXPECT_EQ(p8_ownsIndx_16s_W7(s16, 32767), 3);
  // Only 7, 32767 and -3 are in range. The -32768 two places further on would show a read past the
  // length.
  p8_ownippsMin_16s(s16 + 2, 3, &lo);
  EXPECT_EQ(lo, -3);
  const uint8_t u8[] = {200, 3, 255, 0, 17};
  uint8_t a = 0, b = 0;
  p8_MiniMax_8u_W7(u8, 5, &a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 255);
  // Compared as signed numbers, 40000 would be the minimum and 2 the maximum.
  const uint16_t u16[] = {40000, 65535, 1, 2};
  uint16_t c = 0, d = 0;
  p8_MiniMax_16u_W7(u16, 4, &c, &d);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 65535);
  // Holds both ends of the 32-bit range, whose difference does not fit in 32 bits.
  const int32_t s32[] = {0, INT32_MIN, INT32_MAX, -1};
  int32_t e = 0, f = 0;
  p8_MiniMax_32s_W7(s32, 4, &e, &f);
  EXPECT_EQ(e, INT32_MIN);
  EXPECT_EQ(f, INT32_MAX);
}

}  // namespace
