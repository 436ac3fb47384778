/*
 * Checks the w7 Bartlett, Hann and Blackman windows against their formulas and against the px
 * build. Applying a window to an array of ones leaves the weights themselves in the array, so they
 * can be compared directly with the table's weight function. A second test covers lengths too
 * short for a window, argument checks, the exact bits left at the ends and the dispatch table
 * entry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorWindows.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// One row per window: the two builds under test and the exact weight of element n in a window of
// length N, computed in double.
struct Window {
  const char* name;
  std::function<YVecStatus(float*, int32_t)> w7, px;
  std::function<double(int32_t, int32_t)> weight;  // (n, N)
};

const double kPi = 3.14159265358979323846;

const Window kWindows[] = {
    {"Bartlett", w7_ippsWinBartlett_32f_I, px_ippsWinBartlett_32f_I,
     [](int32_t n, int32_t N) { return 2.0 * std::min(n, N - 1 - n) / (N - 1); }},
    {"Hann", w7_ippsWinHann_32f_I, px_ippsWinHann_32f_I,
     [](int32_t n, int32_t N) { return 0.5 - 0.5 * std::cos(2 * kPi * n / (N - 1)); }},
    {"Blackman", w7_ippsWinBlackmanStd_32f_I, px_ippsWinBlackmanStd_32f_I,
     [](int32_t n, int32_t N) {
       // For N = 4 and n = 1, x is 2 * kPi / 3 and both cosines are -0.5, so the weight is 0.42 +
       // 0.25 - 0.04 = 0.63.
       const double x = 2 * kPi * n / (N - 1);
       return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
     }},
};

// Every window, on both sides of the lengths where the procedure changes,
// stays within float rounding of its formula and is symmetric.
TEST(YVectorSse2Windows, WeightsFollowTheFormulas) {
  for (const Window& w : kWindows) {
    for (int32_t N : {4, 5, 6, 7, 8, 9, 10, 11, 12, 33, 100, 1024, 1025, 1026, 1027, 1281, 1282, 1283, 4097}) {
      std::vector<float> ones(static_cast<size_t>(N), 1.0f), generic = ones;
      ASSERT_EQ(0, w.w7(ones.data(), N));
      ASSERT_EQ(0, w.px(generic.data(), N));
      for (int32_t n = 0; n < N; ++n) {
        ASSERT_NEAR(w.weight(n, N), ones[n], 2e-6) << w.name << " N " << N << " n " << n;
        ASSERT_NEAR(generic[n], ones[n], 2e-6) << w.name << " N " << N << " n " << n;
        // Symmetry is checked on bits, which is stricter than the tolerance above: both halves
        // must get the identical weight.
        ASSERT_EQ(Bits(ones[n]), Bits(ones[N - 1 - n])) << w.name << " N " << N << " n " << n;
      }
      EXPECT_EQ(0u, Bits(ones[0])) << w.name << " N " << N;
    }
  }
}

TEST(YVectorSse2Windows, SmallLengthsAndEnds) {
  for (const Window& w : kWindows) {
    // The negative first element shows that length 3 stores +0 at its ends, since -7 times zero
    // would leave -0.
    float three[3] = {-7.0f, 5.0f, 9.0f};
    ASSERT_EQ(0, w.w7(three, 3));
    EXPECT_EQ(0u, Bits(three[0])) << w.name;
    EXPECT_EQ(5.0f, three[1]) << w.name;
    EXPECT_EQ(0u, Bits(three[2])) << w.name;
    for (int32_t N : {2, 1, 0, -4}) {
      float v[2] = {3.0f, 4.0f};
      EXPECT_EQ(-6, w.w7(v, N)) << w.name;
      EXPECT_EQ(3.0f, v[0]);
      EXPECT_EQ(4.0f, v[1]);
    }
    // Length 1 is invalid too, so -8 shows that the pointer is checked before the length.
    EXPECT_EQ(-8, w.w7(nullptr, 1)) << w.name;
    // The middle element of an odd length keeps its bits.
    std::vector<float> odd(9, 2.0f);
    odd[4] = -123.5f;
    ASSERT_EQ(0, w.w7(odd.data(), 9));
    EXPECT_EQ(-123.5f, odd[4]) << w.name;
  }
  float five[5] = {1, 1, 1, 1, 1};
  ASSERT_EQ(0, w7_ippsWinBartlett_32f_I(five, 5));
  const float expected[5] = {0, 0.5f, 1, 0.5f, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], five[i]);
  // Bartlett multiplies its ends by zero: a negative end becomes -0;
  // Blackman sets its ends to +0 whatever they held.
  std::vector<float> v(20, -1.0f);
  ASSERT_EQ(0, w7_ippsWinBartlett_32f_I(v.data(), 20));
  EXPECT_EQ(0x80000000u, Bits(v[0]));
  std::vector<float> inf(1100, INFINITY);
  // Infinity times zero is NaN, so a zero here proves that the ends are stored and not multiplied.
  ASSERT_EQ(0, w7_ippsWinBlackmanStd_32f_I(inf.data(), 1100));
  EXPECT_EQ(0u, Bits(inf[0]));
  EXPECT_EQ(0u, Bits(inf[1099]));
  float four[4] = {1, 1, 1, 1};
  ASSERT_EQ(0, w7_ippsWinBlackmanStd_32f_I(four, 4));
  EXPECT_NEAR(0.63, four[1], 1e-6);
  EXPECT_NEAR(0.63, four[2], 1e-6);

  // The index is global state. Only EXPECT is used until it is put back, because a failing ASSERT
  // would return early and leave it changed.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse2;
  EXPECT_EQ(&w7_ippsWinHann_32f_I, ippsWinHann_32f_I_arraddr[YVec::kBuildSse2]);
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
