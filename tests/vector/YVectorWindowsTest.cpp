/*
 * Applies the Bartlett, Hann and Blackman windows in place to small vectors and compares the
 * results with closed formulas. Vectors of ones expose the bare weights, first at lengths 3 to 6
 * and then at 64, and vectors holding infinities and NaNs show how the ends and the middle are
 * treated. The last test covers the status codes for refused arguments. Blackman16 calls the px_
 * function directly, while the other windows go through their public names.
 */
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Fixes the parameter at -0.16 so that the call fits the two-argument tables. That value gives the
// weights 0.42, 0.5 and 0.08: (1 - 0.16) / 2 = 0.42 and 0.16 / 2 = 0.08.
YVecStatus Blackman16(float* x, int32_t n) { return px_ippsWinBlackman_32f_I(x, n, -0.16f); }

// Windows of ones, N = 3 to 6. Triangular values are exact (weights in double,
// rounded once); the cosine windows are checked against their closed forms.
TEST(YVectorWindows, ValueTablesForSmallLengths) {
  struct Case {
    const char* window;
    YVecStatus (*apply)(float*, int32_t);
    // Its size is also the window length N that gets tested.
    std::vector<double> expected;
    double tolerance;
  };
  const Case cases[] = {
      {"triangular", ippsWinBartlett_32f_I, {0, 1, 0}, 0},
      {"triangular", ippsWinBartlett_32f_I, {0, 2.0 / 3.0, 2.0 / 3.0, 0}, 0},
      {"triangular", ippsWinBartlett_32f_I, {0, 0.5, 1, 0.5, 0}, 0},
      {"triangular", ippsWinBartlett_32f_I, {0, 0.4, 0.8, 0.8, 0.4, 0}, 0},
      {"Hann", ippsWinHann_32f_I, {0, 1, 0}, 0},
      {"Hann", ippsWinHann_32f_I, {0, 0.75, 0.75, 0}, 1e-7},
      {"Hann", ippsWinHann_32f_I, {0, 0.5, 1, 0.5, 0}, 1e-7},
      {"Hann", ippsWinHann_32f_I, {0, 0.3454915, 0.9045085, 0.9045085, 0.3454915, 0}, 1e-7},
      {"Blackman", ippsWinBlackmanStd_32f_I, {0, 1, 0}, 0},
      {"Blackman", ippsWinBlackmanStd_32f_I, {0, 0.63, 0.63, 0}, 1e-7},
      {"Blackman", ippsWinBlackmanStd_32f_I, {0, 0.34, 1, 0.34, 0}, 1e-7},
      {"Blackman", ippsWinBlackmanStd_32f_I, {0, 0.2007701, 0.8492299, 0.8492299, 0.2007701, 0}, 1e-7},
      {"Blackman, parameter given", Blackman16, {0, 0.34, 1, 0.34, 0}, 1e-7},
  };
  for (const Case& k : cases) {
    const int32_t n = static_cast<int32_t>(k.expected.size());
    std::vector<float> x(n, 1.0f);
    ASSERT_EQ(k.apply(x.data(), n), 0) << k.window << " " << n;
    for (int32_t i = 0; i < n; ++i) {
      // Zero tolerance asks for the exact float: 2.0 / 3.0 is rounded to single once and must
      // match bit for bit in value.
      if (k.tolerance == 0) {
        EXPECT_EQ(x[i], static_cast<float>(k.expected[i])) << k.window << " N=" << n << " n=" << i;
      } else {
        EXPECT_NEAR(x[i], k.expected[i], k.tolerance) << k.window << " N=" << n << " n=" << i;
      }
    }
    EXPECT_EQ(x[0], x[n - 1]);
  }
}

TEST(YVectorWindows, LongWindowsFollowTheirFormulasAndStaySymmetric) {
  const int32_t n = 64;
  std::vector<float> hann(n, 1.0f), blackman(n, 1.0f), triangle(n, 1.0f);
  ASSERT_EQ(ippsWinHann_32f_I(hann.data(), n), 0);
  ASSERT_EQ(ippsWinBlackmanStd_32f_I(blackman.data(), n), 0);
  ASSERT_EQ(ippsWinBartlett_32f_I(triangle.data(), n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const double t = 2.0 * M_PI * i / (n - 1);
    EXPECT_NEAR(hann[i], 0.5 * (1 - std::cos(t)), 2e-7) << i;
    EXPECT_NEAR(blackman[i], 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t), 2e-7) << i;
    // The two branches meet without a peak of 1, since 64 is even: i = 31 gives 62/63 and i = 32
    // gives 2 - 64/63, again 62/63.
    EXPECT_NEAR(triangle[i], i <= (n - 1) / 2 ? 2.0 * i / (n - 1) : 2.0 - 2.0 * i / (n - 1), 1e-6) << i;
    EXPECT_EQ(hann[i], hann[n - 1 - i]);
    EXPECT_EQ(blackman[i], blackman[n - 1 - i]);
    EXPECT_EQ(triangle[i], triangle[n - 1 - i]);
  }
}

TEST(YVectorWindows, ElementsAreScaledAndEndsFollowTheirRules) {
  // Triangular ends become +0 whatever they held; the cosine windows multiply
  // them by an exact 0, so an infinite end gives NaN.
  float t[5] = {kInf, 4, kNaN, -4, -kInf};
  ASSERT_EQ(ippsWinBartlett_32f_I(t, 5), 0);
  EXPECT_EQ(t[0], 0.0f);
  // -0 compares equal to +0, so only the sign bit shows that the negative end did not leave a -0.
  EXPECT_FALSE(std::signbit(t[4]));
  EXPECT_EQ(t[1], 2.0f);
  EXPECT_TRUE(std::isnan(t[2])) << "the middle of an odd window is left alone";
  EXPECT_EQ(t[3], -2.0f);

  float h[5] = {kInf, 4, 7, -4, -kInf};
  ASSERT_EQ(ippsWinHann_32f_I(h, 5), 0);
  EXPECT_TRUE(std::isnan(h[0]));
  EXPECT_TRUE(std::isnan(h[4]));
  EXPECT_EQ(h[2], 7.0f);
  EXPECT_NEAR(h[1], 2.0f, 1e-6);
  float b[4] = {kInf, 1, 1, 3};
  ASSERT_EQ(ippsWinBlackmanStd_32f_I(b, 4), 0);
  EXPECT_TRUE(std::isnan(b[0]));
  EXPECT_EQ(b[3], 0.0f);

  // At length 3 the Hann ends are stored as +0 instead of multiplied, otherwise the infinity and
  // the NaN would both come out as NaN.
  float three[3] = {kInf, 5, kNaN};
  ASSERT_EQ(ippsWinHann_32f_I(three, 3), 0);
  EXPECT_EQ(three[0], 0.0f);
  EXPECT_EQ(three[1], 5.0f);
  EXPECT_EQ(three[2], 0.0f);
}

TEST(YVectorWindows, RefusalsWriteNothing) {
  YVecStatus (*const windows[])(float*, int32_t) = {ippsWinBartlett_32f_I, ippsWinHann_32f_I,
                                                    ippsWinBlackmanStd_32f_I, Blackman16};
  for (auto apply : windows) {
    float x[3] = {7, 7, 7};
    // Length 0 is bad as well, so -8 here shows that the null check comes before the length check.
    EXPECT_EQ(apply(nullptr, 0), -8);
    EXPECT_EQ(apply(nullptr, 8), -8);
    for (int32_t n : {2, 1, 0, -4}) {
      EXPECT_EQ(apply(x, n), -6) << n;
      EXPECT_EQ(x[0], 7);
      EXPECT_EQ(x[1], 7);
    }
  }
}

}  // namespace
