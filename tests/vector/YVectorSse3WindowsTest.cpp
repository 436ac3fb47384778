/*
 * Applies the SSE3 Bartlett, Hann and Blackman windows to float and complex data and checks the
 * weights against formulas in double precision. The public in-place functions are compared with
 * the ideal curve first; the other members are then compared with the in-place kernels, so their
 * accuracy rests on that first test. Throughout, kind 0 means Bartlett, 1 Hann and 2 Blackman.
 * Kernels are given pointers to the first and last elements and work on mirrored pairs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorWindows.h"
#include "vector/sse3/YSse3Kernels.h"

namespace {

const double kPi = 3.14159265358979323846;

// Needs n > 1, since it divides by n - 1.
double Ideal(int kind, int32_t k, int32_t n) {
  const double x = 2.0 * kPi * k / (n - 1);
  switch (kind) {
    // Rises to the middle and falls again: n = 5 gives 0, 0.5, 1, 0.5, 0, and n = 4 gives 0, 2/3,
    // 2/3, 0. The factor 2.0 keeps the division out of integer arithmetic.
    case 0: return k <= (n - 1) / 2 ? 2.0 * k / (n - 1) : 2.0 - 2.0 * k / (n - 1);
    case 1: return 0.5 - 0.5 * std::cos(x);
    default: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
  }
}

YVecStatus ApplyWindow(int kind, float* v, int32_t n) {
  switch (kind) {
    case 0: return t7_ippsWinBartlett_32f_I(v, n);
    case 1: return t7_ippsWinHann_32f_I(v, n);
    default: return t7_ippsWinBlackmanStd_32f_I(v, n);
  }
}

// Both paths of every window (the SIMD path up to 640 or 512 pairs, the
// extended-precision path above), odd and even lengths, at every alignment:
// close to the ideal window, mirror-symmetric bit for bit, middle untouched.
TEST(YVectorSse3Windows, WeightsAreCloseSymmetricAndLeaveTheMiddle) {
  // 1024 and 1025 make 512 pairs, 1026 and 1027 make 513, 1281 makes 640 and 1282 makes 641, so
  // both sides of each switch between paths are run.
  const int32_t lengths[] = {4, 5, 6, 7, 8, 9, 10, 11, 17, 64, 101, 1024, 1025, 1026, 1027, 1281, 1282, 3001};
  for (int kind = 0; kind < 3; ++kind) {
    for (int32_t n : lengths) {
      for (int32_t off = 0; off < 4; ++off) {
        // With an input of ones the output is the weight itself.
        std::vector<float> v(n + 4, 1.0f);
        const float middle = 1.5f;
        // Only an odd length has a middle element. Its value differs from the other inputs and
        // must come back exactly, so it is left out of the weight comparison below.
        if (n % 2 == 1) v[off + n / 2] = middle;
        ASSERT_EQ(ApplyWindow(kind, v.data() + off, n), 0);
        for (int32_t k = 0; k < n; ++k) {
          if (n % 2 == 1 && k == n / 2) continue;
          ASSERT_NEAR(v[off + k], Ideal(kind, k, n), 2e-6) << kind << " n=" << n << " k=" << k;
          ASSERT_EQ(Bits(v[off + k]), Bits(v[off + n - 1 - k])) << kind << " n=" << n << " k=" << k;
        }
        if (n % 2 == 1) {
          EXPECT_EQ(v[off + n / 2], middle);
        }
      }
    }
  }
}

TEST(YVectorSse3Windows, EndsFollowTheElementsExceptForBlackman) {
  for (int32_t n : {4, 9, 1100}) {
    std::vector<float> v(n, -2.0f);
    // Hann multiplies its ends by zero: -2 becomes -0, and infinity times zero is NaN. Blackman
    // writes +0 at both ends instead, even over NaN.
    v[n - 1] = std::numeric_limits<float>::infinity();
    ASSERT_EQ(t7_ippsWinHann_32f_I(v.data(), n), 0);
    EXPECT_EQ(Bits(v[0]), 0x80000000u);
    EXPECT_TRUE(std::isnan(v[n - 1]));
    std::fill(v.begin(), v.end(), -2.0f);
    ASSERT_EQ(t7_ippsWinBartlett_32f_I(v.data(), n), 0);
    EXPECT_EQ(Bits(v[0]), 0x80000000u);
    std::fill(v.begin(), v.end(), std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(t7_ippsWinBlackmanStd_32f_I(v.data(), n), 0);
    EXPECT_EQ(Bits(v[0]), 0u);
    EXPECT_EQ(Bits(v[n - 1]), 0u);
  }
  // Three elements: both ends +0 whatever they held, the middle unchanged.
  for (int kind = 0; kind < 3; ++kind) {
    float v[3] = {std::numeric_limits<float>::quiet_NaN(), 7.0f, -3.0f};
    ASSERT_EQ(ApplyWindow(kind, v, 3), 0);
    EXPECT_EQ(Bits(v[0]), 0u);
    EXPECT_EQ(v[1], 7.0f);
    EXPECT_EQ(Bits(v[2]), 0u);
  }
}

// The out-of-place and complex members give the in-place float results.
TEST(YVectorSse3Windows, OtherMembersAgreeWithTheInPlaceKernels) {
  for (int32_t n : {5, 8, 13, 40, 1100, 1301}) {
    std::vector<float> src(n);
    for (int32_t i = 0; i < n; ++i) src[i] = 0.5f + 0.01f * static_cast<float>(i);
    // Cosine of the angle between neighbouring samples. The Hann and Blackman kernels take half
    // and twice this value, and the Bartlett kernels take the slope below, 0.5 for n = 5.
    const double c = std::cos(6.283185307179586 / (n - 1));
    const float s = static_cast<float>(2.0 / (n - 1));
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<float> inPlace(src), out(n, 9.0f);
      std::vector<YVecComplex32f> cin(n), cout(n, {9.0f, 9.0f});
      // The imaginary part is the negated real part, so one comparison with the float result, sign
      // reversed, shows that both parts got the same weight.
      for (int32_t i = 0; i < n; ++i) cin[i] = {src[i], -src[i]};
      std::vector<YVecComplex32f> cInPlace(cin);
      if (kind == 0) {
        // In-place kernels take the number of pairs, out-of-place ones the full length. For n = 5
        // that is 2 and 5: the in-place call leaves the middle alone, while the other must copy it
        // for the buffers to match.
        t7_Bartlett32f_A6(inPlace.data(), inPlace.data() + n - 1, n / 2, s);
        t7_Bartlett32f_A6_2(src.data(), src.data() + n - 1, out.data(), out.data() + n - 1, n, s);
      } else if (kind == 1) {
        t7_Hann32f_A6(inPlace.data(), inPlace.data() + n - 1, n / 2, 0.5 * c, 2 * c);
        t7_Hann32f_A6_2(src.data(), src.data() + n - 1, out.data(), out.data() + n - 1, n, 0.5 * c, 2 * c);
        t7_Hann32fc_A6(cInPlace.data(), cInPlace.data() + n - 1, n / 2, 0.5 * c, 2 * c);
        t7_Hann32fc_A6_2(cin.data(), cin.data() + n - 1, cout.data(), cout.data() + n - 1, n, 0.5 * c, 2 * c);
      } else {
        // The factor -0.16 gives the standard Blackman weights: (1 - 0.16) / 2 = 0.42 and 0.16 / 2
        // = 0.08.
        t7_Blacman32f_A6(inPlace.data(), inPlace.data() + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
        t7_Blacman32f_A6_2(src.data(), src.data() + n - 1, out.data(), out.data() + n - 1, -0.16f, n, 0.5 * c, 2 * c);
        t7_Blacman32fc_A6(cInPlace.data(), cInPlace.data() + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
        t7_Blacman32fc_A6_2(cin.data(), cin.data() + n - 1, cout.data(), cout.data() + n - 1, -0.16f, n, 0.5 * c,
                            2 * c);
      }
      ASSERT_EQ(0, std::memcmp(inPlace.data(), out.data(), 4u * n)) << kind << " " << n;
      // Complex kernels ran for kinds 1 and 2; for kind 0 cout still holds its fill value.
      if (kind > 0) {
        for (int32_t i = 0; i < n; ++i) {
          ASSERT_EQ(Bits(cInPlace[i].re), Bits(inPlace[i])) << kind << " " << n << " " << i;
          ASSERT_EQ(Bits(cout[i].re), Bits(inPlace[i]));
          ASSERT_EQ(-cout[i].im, inPlace[i]);
        }
      }
    }
    // The complex Bartlett steps its float weights two pairs at a time.
    std::vector<YVecComplex32f> cb(n, {1.0f, 2.0f}), cb2(n);
    // Copied before the in-place call changes cb, so both kernels start from the same input.
    const std::vector<YVecComplex32f> cbSrc(cb);
    t7_Bartlett32fc_A6(cb.data(), cb.data() + n - 1, n / 2, s);
    t7_Bartlett32fc_A6_2(cbSrc.data(), cbSrc.data() + n - 1, cb2.data(), cb2.data() + n - 1, n, s);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_NEAR(cb[i].re, Ideal(0, i, n), 1e-5);  // repeated float additions
      // Doubling a float is exact here, so equal weights on 1 and 2 must give exactly related
      // parts.
      ASSERT_EQ(Bits(cb[i].im), Bits(2.0f * cb[i].re));
      ASSERT_EQ(Bits(cb2[i].re), Bits(cb[i].re));
    }
  }
}

TEST(YVectorSse3Windows, ChecksAndDispatch) {
  float v[4] = {1, 1, 1, 1};
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_EQ(ApplyWindow(kind, nullptr, 0), -8);
    // Three is the shortest accepted length; 1 and 2 are refused like zero and negative lengths.
    for (int32_t n : {-1, 0, 1, 2}) EXPECT_EQ(ApplyWindow(kind, v, n), -6);
  }
  EXPECT_EQ(t7_ippsWinBlackman_32f_I(nullptr, 5, 0.1f), -8);
  EXPECT_EQ(v[0], 1.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse3;
  EXPECT_EQ(ippsWinBartlett_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsWinBartlett_32f_I);
  EXPECT_EQ(ippsWinHann_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsWinHann_32f_I);
  EXPECT_EQ(ippsWinBlackmanStd_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsWinBlackmanStd_32f_I);
  EXPECT_EQ(ippsWinHann_32f_I(v, 4), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(v[0], 0.0f);
  // For n = 4 the angle at k = 1 is a third of a turn, with cosine -0.5, so the weight is 0.5 +
  // 0.25 = 0.75.
  EXPECT_NEAR(v[1], 0.75f, 1e-6);
}

}  // namespace
