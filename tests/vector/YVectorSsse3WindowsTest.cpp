#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/YVectorWindows.h"
#include "vector/ssse3/YSsse3Windows.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Window {
  const char* kind;
  YVecStatus (*ssse3)(float*, int32_t);
  YVecStatus (*generic)(float*, int32_t);
  YVecStatus (*sse41)(float*, int32_t);
};
const Window kWindows[] = {
    {"bartlett", v8_ippsWinBartlett_32f_I, px_ippsWinBartlett_32f_I, p8_ippsWinBartlett_32f_I},
    {"hann", v8_ippsWinHann_32f_I, px_ippsWinHann_32f_I, p8_ippsWinHann_32f_I},
    {"blackman", v8_ippsWinBlackmanStd_32f_I, px_ippsWinBlackmanStd_32f_I, p8_ippsWinBlackmanStd_32f_I}};

// Lengths around the kernels' blocks and thresholds (640 Bartlett pairs, 512
// Blackman pairs), odd and even.
const int32_t kLengths[] = {4,   5,    6,    7,    8,    9,    10,   11,   16,   17,  31,
                            100, 1024, 1025, 1026, 1027, 1280, 1281, 1282, 1283, 4001};

std::vector<float> Signal(int32_t len) {
  std::vector<float> x(static_cast<size_t>(len));
  for (int32_t i = 0; i < len; ++i)
    x[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i % 7) * 0.25f - (i % 3 == 0 ? 3.0f : 0.0f);
  return x;
}

// Each window against the generic build on the same input, at a 16-byte
// boundary and one float past it; the middle of an odd length stays as it was.
TEST(YVectorSsse3Windows, AgreeWithTheGenericBuild) {
  for (const Window& w : kWindows) {
    for (int32_t len : kLengths) {
      for (size_t offset : {0, 1}) {
        const std::vector<float> in = Signal(len);
        std::vector<float> mine(in.size() + 4), theirs = in;
        std::memcpy(mine.data() + offset, in.data(), in.size() * sizeof(float));
        float* v = mine.data() + offset;
        ASSERT_EQ(w.ssse3(v, len), 0);
        ASSERT_EQ(w.generic(theirs.data(), len), 0);
        for (int32_t i = 0; i < len; ++i) {
          const float want = theirs[static_cast<size_t>(i)];
          ASSERT_NEAR(v[i], want, 2e-6 * (1.0 + std::fabs(want))) << w.kind << " len " << len << " at " << i;
        }
        if (len % 2 == 1) {
          EXPECT_EQ(v[len / 2], in[static_cast<size_t>(len / 2)]) << w.kind << " " << len;
        }
      }
      // Mirror elements take the same weight: a symmetric signal stays symmetric.
      std::vector<float> sym = Signal(len);
      for (int32_t i = 0; i < len / 2; ++i) sym[static_cast<size_t>(len - 1 - i)] = sym[static_cast<size_t>(i)];
      ASSERT_EQ(w.ssse3(sym.data(), len), 0);
      for (int32_t i = 0; i < len / 2; ++i) {
        ASSERT_EQ(sym[static_cast<size_t>(i)], sym[static_cast<size_t>(len - 1 - i)])
            << w.kind << " " << len << " " << i;
      }
    }
  }
}

// The SSE4.1 build is this build's code: Hann and Blackman give the same bits;
// Bartlett too, apart from the ends, which the SSE4.1 build clears outright.
TEST(YVectorSsse3Windows, SameBitsAsTheSse41Build) {
  for (const Window& w : kWindows) {
    for (int32_t len : kLengths) {
      std::vector<float> mine = Signal(len), theirs = mine;
      ASSERT_EQ(w.ssse3(mine.data(), len), 0);
      ASSERT_EQ(w.sse41(theirs.data(), len), 0);
      EXPECT_EQ(std::memcmp(mine.data() + 1, theirs.data() + 1, static_cast<size_t>(len - 2) * sizeof(float)), 0)
          << w.kind << " " << len;
    }
  }
}

TEST(YVectorSsse3Windows, ShortWindowsEndsAndChecks) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const Window& w : kWindows) {
    float three[3] = {inf, 7.0f, -inf};
    ASSERT_EQ(w.ssse3(three, 3), 0);
    EXPECT_EQ(std::memcmp(&three[0], "\0\0\0\0", 4), 0) << w.kind;
    EXPECT_EQ(three[1], 7.0f);
    EXPECT_EQ(std::memcmp(&three[2], "\0\0\0\0", 4), 0) << w.kind;
    float two[2] = {1, 2};
    for (int32_t len : {2, 1, 0, -5}) EXPECT_EQ(w.ssse3(two, len), -6) << w.kind << " " << len;
    EXPECT_EQ(w.ssse3(nullptr, 0), -8) << w.kind;  // the pointer before the length
    EXPECT_EQ(two[0], 1.0f);
    EXPECT_EQ(two[1], 2.0f);
  }
  EXPECT_EQ(v8_ippsWinBlackman_32f_I(nullptr, 9, 0.1f), -8);
  float two[2] = {1, 2};
  EXPECT_EQ(v8_ippsWinBlackman_32f_I(two, 2, 0.1f), -6);

  // Length 4: Bartlett 0, 2/3, 2/3, 0 (step rounded to single), Hann 0, 0.75, 0.75, 0.
  float bart[4] = {1, 1, 1, 1}, hann[4] = {1, 1, 1, 1}, black[4] = {inf, 1, 1, -inf};
  ASSERT_EQ(v8_ippsWinBartlett_32f_I(bart, 4), 0);
  EXPECT_EQ(bart[0], 0.0f);
  EXPECT_EQ(bart[1], static_cast<float>(2.0 / 3.0));
  EXPECT_EQ(bart[2], static_cast<float>(2.0 / 3.0));
  EXPECT_EQ(bart[3], 0.0f);
  ASSERT_EQ(v8_ippsWinHann_32f_I(hann, 4), 0);
  EXPECT_NEAR(hann[0], 0.0f, 1e-7);
  EXPECT_NEAR(hann[1], 0.75f, 1e-7);
  EXPECT_NEAR(hann[2], 0.75f, 1e-7);
  EXPECT_NEAR(hann[3], 0.0f, 1e-7);
  // Blackman stores +0 at both ends whatever they held; Bartlett and Hann
  // multiply them by 0, so an infinity becomes NaN.
  ASSERT_EQ(v8_ippsWinBlackmanStd_32f_I(black, 4), 0);
  EXPECT_EQ(std::memcmp(&black[0], "\0\0\0\0", 4), 0);
  EXPECT_EQ(std::memcmp(&black[3], "\0\0\0\0", 4), 0);
  float ends[6] = {inf, 1, 1, 1, 1, -inf};
  ASSERT_EQ(v8_ippsWinHann_32f_I(ends, 6), 0);
  EXPECT_TRUE(std::isnan(ends[0]));
  EXPECT_TRUE(std::isnan(ends[5]));
}

TEST(YVectorSsse3Windows, BlackmanTakesItsAlpha) {
  // BlackmanStd is alpha = -0.16 in single precision.
  std::vector<float> a = Signal(257), b = a;
  ASSERT_EQ(v8_ippsWinBlackmanStd_32f_I(a.data(), 257), 0);
  ASSERT_EQ(v8_ippsWinBlackman_32f_I(b.data(), 257, -0.16f), 0);
  EXPECT_EQ(a, b);
  std::vector<float> ones(33, 1.0f);
  ASSERT_EQ(v8_ippsWinBlackman_32f_I(ones.data(), 33, 0.3f), 0);
  const double alpha = static_cast<double>(0.3f);
  for (int i = 1; i < 32; ++i) {
    const double x = i / 32.0;
    EXPECT_NEAR(ones[static_cast<size_t>(i)],
                (alpha + 1) / 2 - 0.5 * std::cos(2 * kPi * x) - alpha / 2 * std::cos(4 * kPi * x), 2e-6)
        << i;
  }
}

// Into another buffer the Hann kernel gives the in-place bits and copies the
// middle; the complex kernel weights both parts by the Hann weight.
TEST(YVectorSsse3Windows, HannKernelsIntoADestinationAndForComplexData) {
  for (int32_t len : {2, 3, 4, 5, 8, 9, 64, 65, 1027}) {
    const size_t n = static_cast<size_t>(len);
    const double c1 = std::cos(2.0 * kPi / static_cast<double>(len - 1));
    const double c2 = std::cos(4.0 * kPi / static_cast<double>(len - 1));
    const std::vector<float> src = Signal(len);
    std::vector<float> inPlace = src, dst(n + 2, -9.0f);
    v8_Hann32f_W7(inPlace.data(), inPlace.data() + len - 1, inPlace.data(), inPlace.data() + len - 1, len, 0.5 * c1,
                  c1 + c1, c2 + c2);
    v8_Hann32f_W7(src.data(), src.data() + len - 1, dst.data() + 1, dst.data() + len, len, 0.5 * c1, c1 + c1, c2 + c2);
    EXPECT_EQ(std::memcmp(inPlace.data(), dst.data() + 1, n * sizeof(float)), 0) << len;
    EXPECT_EQ(dst[0], -9.0f);
    EXPECT_EQ(dst[n + 1], -9.0f);

    std::vector<YVecComplex32f> csrc(n), cdst(n, {-9.0f, -9.0f});
    for (size_t i = 0; i < n; ++i) csrc[i] = {src[std::min(i, n - 1 - i)], 2.0f * src[std::min(i, n - 1 - i)] + 1.0f};
    v8_Hann32fc_W7(csrc.data(), csrc.data() + n - 1, cdst.data(), cdst.data() + n - 1, len, 0.5 * c1, c1 + c1);
    for (size_t i = 0; i < n; ++i) {
      const bool middle = len % 2 == 1 && i == n / 2;
      const double w =
          middle ? 1.0 : 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(len - 1));
      ASSERT_NEAR(cdst[i].re, csrc[i].re * w, 3e-6 * (1 + std::fabs(csrc[i].re * w))) << len << " " << i;
      ASSERT_NEAR(cdst[i].im, csrc[i].im * w, 3e-6 * (1 + std::fabs(csrc[i].im * w))) << len << " " << i;
      // An element and its mirror take one weight.
      ASSERT_EQ(cdst[i].re, cdst[n - 1 - i].re) << len << " " << i;
      ASSERT_EQ(cdst[i].im, cdst[n - 1 - i].im) << len << " " << i;
    }
  }
}

TEST(YVectorSsse3Windows, DispatchersHoldTheBuildsWindows) {
  EXPECT_EQ(ippsWinBartlett_32f_I_arraddr[YVec::kBuildSsse3], &v8_ippsWinBartlett_32f_I);
  EXPECT_EQ(ippsWinHann_32f_I_arraddr[YVec::kBuildSsse3], &v8_ippsWinHann_32f_I);
  EXPECT_EQ(ippsWinBlackmanStd_32f_I_arraddr[YVec::kBuildSsse3], &v8_ippsWinBlackmanStd_32f_I);
}

}  // namespace
