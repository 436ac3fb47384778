// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "vector/YVectorWindows.h"
#include "vector/ssse3/YSsse3Windows.h"

namespace {

// The complex kernels take pairs; the tests keep them as floats.
YVecComplex32f* Cx(float* p) { return reinterpret_cast<YVecComplex32f*>(p); }

const double kPi = 3.14159265358979323846;

// Reference weight of element n in double precision. x runs from 0 at the first element to 1 at
// the last, so len must be at least 2 or the division is by zero. For a Bartlett window of 5 the
// weights are 0, 0.5, 1, 0.5, 0. A kind that is neither "bartlett" nor "hann" falls through to the
// Blackman formula.
double Weight(const char* kind, int32_t n, int32_t len) {
  const double x = static_cast<double>(n) / static_cast<double>(len - 1);
  if (std::strcmp(kind, "bartlett") == 0) return n <= (len - 1) / 2 ? 2.0 * x : 2.0 - 2.0 * x;
  if (std::strcmp(kind, "hann") == 0) return 0.5 - 0.5 * std::cos(2.0 * kPi * x);
  // The float nearest to -0.16 is widened, so the reference uses a single-precision alpha.
  // Whatever alpha is, the weight is 0 at the ends, (alpha + 1) / 2 - 0.5 - alpha / 2, and 1 in
  // the middle.
  const double alpha = static_cast<double>(-0.16f);
  return (alpha + 1.0) / 2.0 - 0.5 * std::cos(2.0 * kPi * x) - alpha / 2.0 * std::cos(4.0 * kPi * x);
}

// Ties a kernel that works in place to the name by which Weight picks its formula. A misspelt name
// would be measured as Blackman.
struct Window {
  const char* kind;
  YVecStatus (*fn)(float*, int32_t);
};
const Window kWindows[] = {{"bartlett", p8_ippsWinBartlett_32f_I},
                           {"hann", p8_ippsWinHann_32f_I},
                           {"blackman", p8_ippsWinBlackmanStd_32f_I}};

// Lengths on both sides of the block sizes and of the paths' thresholds
// (640 Bartlett pairs, 512 Blackman pairs).
const int32_t kLengths[] = {4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 31, 100, 1024, 1025, 1026, 1027, 1280, 1281, 1282, 1283, 4001};

// An odd length has a middle element that belongs to no pair, so 1280 and 1281 both make 640 pairs
// and 1282 is the first length with 641.
TEST(YVectorSse41Windows, WeightsFollowTheirFormulas) {
  for (const Window& w : kWindows) {
    for (int32_t len : kLengths) {
      std::vector<float> x(static_cast<size_t>(len));
      // The input cycles through seven levels from 1 to 2.5, so a weight applied to the wrong
      // element tends to show.
      for (int32_t i = 0; i < len; ++i) x[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i % 7) * 0.25f;
      const std::vector<float> orig = x;
      ASSERT_EQ(w.fn(x.data(), len), 0);
      for (int32_t i = 0; i < len; ++i) {
        const double want = static_cast<double>(orig[static_cast<size_t>(i)]) * Weight(w.kind, i, len);
        // Near the ends the wanted value approaches 0, where a purely relative bound would allow
        // nothing; the constant parts keep a floor of 3e-6.
        ASSERT_NEAR(x[static_cast<size_t>(i)], want, 2e-6 * (1.0 + std::fabs(want)) + 1e-6)
            << w.kind << " len " << len << " at " << i;
      }
      if (len % 2 == 1) {
        // The middle weight is 1, and the element must come back equal, not merely close.
        EXPECT_EQ(x[static_cast<size_t>(len / 2)], orig[static_cast<size_t>(len / 2)]) << w.kind;
      }
      if (std::strcmp(w.kind, "hann") != 0) {
        // Bartlett and Blackman ends are +0 exactly.
        EXPECT_EQ(std::memcmp(&x[0], "\0\0\0\0", 4), 0) << w.kind << " " << len;
        // Bytes are compared because -0 equals +0 as a float. The Hann ends are held only to the
        // tolerance above.
        EXPECT_EQ(std::memcmp(&x[static_cast<size_t>(len - 1)], "\0\0\0\0", 4), 0) << w.kind << " " << len;
      }
    }
  }
}

TEST(YVectorSse41Windows, BartlettWeightsAccumulateAsDocumented) {
  // Four pairs take 0, s, 2s, 3s in single precision; a fifth pair continues
  // from the single-precision 4s.
  const float step = 0.1f;
  std::vector<float> x(10, 1.0f);
  // The kernel takes the first element, the last element and the number of pairs. With ones as
  // input, the output is the weight itself.
  p8_Bartlett32f_A6(x.data(), x.data() + 9, 5, step);
  const float want[5] = {0.0f, step, 2.0f * step, 3.0f * step, 4.0f * step};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(x[static_cast<size_t>(i)], want[i]) << i;
    EXPECT_EQ(x[static_cast<size_t>(9 - i)], want[i]) << i;
  }
  // Both paths give a running weight close to i * step.
  for (int32_t n : {640, 641}) {
    std::vector<float> v(static_cast<size_t>(2 * n), 1.0f);
    // 2 * n elements have no middle, so n pairs cover them all. The step is a power of two, which
    // makes i / 1024 an exact reference.
    p8_Bartlett32f_A6(v.data(), v.data() + 2 * n - 1, n, 1.0f / 1024.0f);
    for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(v[static_cast<size_t>(i)], i / 1024.0, 1e-6) << n;
  }
  // Four pairs: 0, 2/3, 2/3, 0 with step 2/3 rounded to single.
  float four[4] = {1, 1, 1, 1};
  ASSERT_EQ(p8_ippsWinBartlett_32f_I(four, 4), 0);
  EXPECT_EQ(four[1], static_cast<float>(2.0 / 3.0));
  EXPECT_EQ(four[2], static_cast<float>(2.0 / 3.0));
}

// A window of three stores +0 at its ends even for infinities, where a product with 0 would be
// NaN, and keeps its middle. Two elements are refused with -6 and left alone. A null pointer with
// length 0 gives -8, so here the pointer is judged before the length.
TEST(YVectorSse41Windows, EndsAndShortWindows) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const Window& w : kWindows) {
    float three[3] = {inf, 7.0f, -inf};
    ASSERT_EQ(w.fn(three, 3), 0);
    EXPECT_EQ(std::memcmp(&three[0], "\0\0\0\0", 4), 0) << w.kind;
    EXPECT_EQ(three[1], 7.0f);
    EXPECT_EQ(std::memcmp(&three[2], "\0\0\0\0", 4), 0) << w.kind;
    float two[2] = {1, 2};
    EXPECT_EQ(w.fn(two, 2), -6);
    EXPECT_EQ(w.fn(nullptr, 0), -8);
    EXPECT_EQ(two[0], 1);
  }
  // Longer windows: Bartlett multiplies its ends by a weight of 0 (NaN for an
  // infinite or NaN end, -0 for a negative one); Blackman stores +0.
  const float minusZero = -0.0f;
  for (const auto& ends : {std::pair<float, float>{inf, -2.0f}, {-std::numeric_limits<float>::quiet_NaN(), 3.0f}}) {
    std::vector<float> b(9, 2.0f);
    b[0] = ends.first;
    b[8] = ends.second;
    ASSERT_EQ(p8_ippsWinBartlett_32f_I(b.data(), 9), 0);
    EXPECT_TRUE(std::isnan(b[0]));
    // -2 * 0 is -0 and 3 * 0 is +0, a difference only the bytes reveal.
    if (ends.second < 0) {
      EXPECT_EQ(std::memcmp(&b[8], &minusZero, 4), 0);
    } else {
      EXPECT_EQ(std::memcmp(&b[8], "\0\0\0\0", 4), 0);
    }
  }
  std::vector<float> v(9, 2.0f);
  // The last element is -2, for which a multiplication would leave -0; infinity at the front would
  // give NaN. Both ends must be +0 all the same.
  std::fill(v.begin(), v.end(), -2.0f);
  v[0] = inf;
  ASSERT_EQ(p8_ippsWinBlackmanStd_32f_I(v.data(), 9), 0);
  EXPECT_EQ(std::memcmp(&v[0], "\0\0\0\0", 4), 0);
  EXPECT_EQ(std::memcmp(&v[8], "\0\0\0\0", 4), 0);
  // Blackman with another alpha follows its formula.
  std::vector<float> b(33, 1.0f);
  ASSERT_EQ(p8_ippsWinBlackman_32f_I(b.data(), 33, 0.3f), 0);
  // The divisor is 33 - 1 = 32. Elements 0 and 32 are left out of this comparison.
  for (int i = 1; i < 32; ++i) {
    const double x = i / 32.0;
    const double alpha = static_cast<double>(0.3f);
    EXPECT_NEAR(b[static_cast<size_t>(i)], (alpha + 1) / 2 - 0.5 * std::cos(2 * kPi * x) - alpha / 2 * std::cos(4 * kPi * x), 2e-6);
  }
}

TEST(YVectorSse41Windows, DispatchersHoldTheBuildsWindows) {
  EXPECT_EQ(ippsWinBartlett_32f_I_arraddr[4], p8_ippsWinBartlett_32f_I);
  EXPECT_EQ(ippsWinHann_32f_I_arraddr[4], p8_ippsWinHann_32f_I);
  EXPECT_EQ(ippsWinBlackmanStd_32f_I_arraddr[4], p8_ippsWinBlackmanStd_32f_I);
}

}  // namespace

namespace {

TEST(YVectorSse41Windows, DestinationAndComplexVariantsWeightAsTheirModels) {
  for (int32_t len : {2, 3, 4, 5, 8, 9, 13, 1282, 1283, 1026, 1027}) {
    std::vector<float> src(static_cast<size_t>(len));
    for (int32_t i = 0; i < len; ++i) src[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i % 5) * 0.5f;
    const float step = static_cast<float>(2.0 / static_cast<double>(len - 1));
    // The cosine of one step of the window, about 0 for length 5 and -1 for length 3. The kernels
    // below take it twice, halved and doubled, in that order.
    const double c = std::cos(2.0 * kPi / static_cast<double>(len - 1));
    const size_t n = static_cast<size_t>(len);

    // Real: into a destination equals in place, the middle copied.
    std::vector<float> inPlace = src, dst(n, -9.0f);
    p8_Bartlett32f_A6(inPlace.data(), inPlace.data() + len - 1, len >> 1, step);
    // The in-place kernel is given the number of pairs, the copying one the whole length, since it
    // also has a middle to write: for length 9 that is 4 and 9. A destination element it skipped
    // would still hold -9, which no weighted input here equals.
    p8_Bartlett32f_A6_2(src.data(), src.data() + len - 1, dst.data(), dst.data() + len - 1, len, step);
    EXPECT_EQ(std::memcmp(inPlace.data(), dst.data(), n * 4), 0) << "bartlett " << len;
    // The Bartlett run has overwritten inPlace, so it starts again from src. The Blackman result
    // it receives next must survive until the complex loop, which uses it as its reference.
    inPlace = src;
    std::fill(dst.begin(), dst.end(), -9.0f);
    p8_Blacman32f_A6(inPlace.data(), inPlace.data() + len - 1, -0.16f, len >> 1, 0.5 * c, c + c);
    p8_Blacman32f_A6_2(src.data(), src.data() + len - 1, dst.data(), dst.data() + len - 1, -0.16f, len, 0.5 * c, c + c);
    EXPECT_EQ(std::memcmp(inPlace.data(), dst.data(), n * 4), 0) << "blackman " << len;

    // Complex: both parts take one weight, the Blackman weight of the real
    // kernel, the Bartlett weight within rounding of i * step.
    std::vector<float> cx(2 * n), cxOut(2 * n, -9.0f);
    // Both parts of an element get the same value, so one real result can judge them both.
    for (size_t i = 0; i < n; ++i) cx[2 * i] = cx[2 * i + 1] = src[i];
    std::vector<float> cxIn = cx;
    // The last complex element starts at float 2 * (n - 1), index 8 for length 5.
    p8_Blacman32fc_A6(Cx(cxIn.data()), Cx(cxIn.data() + 2 * (n - 1)), -0.16f, len >> 1, 0.5 * c, c + c);
    p8_Blacman32fc_A6_2(Cx(cx.data()), Cx(cx.data() + 2 * (n - 1)), Cx(cxOut.data()), Cx(cxOut.data() + 2 * (n - 1)), -0.16f, len,
                        0.5 * c, c + c);
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(cxIn[2 * i], inPlace[i]) << "blackman fc " << len << " " << i;
      ASSERT_EQ(cxIn[2 * i + 1], inPlace[i]);
      ASSERT_EQ(cxOut[2 * i], inPlace[i]) << "blackman fc_2 " << len << " " << i;
    }
    cxIn = cx;
    std::fill(cxOut.begin(), cxOut.end(), -9.0f);
    p8_Bartlett32fc_A6(Cx(cxIn.data()), Cx(cxIn.data() + 2 * (n - 1)), len >> 1, step);
    p8_Bartlett32fc_A6_2(Cx(cx.data()), Cx(cx.data() + 2 * (n - 1)), Cx(cxOut.data()), Cx(cxOut.data() + 2 * (n - 1)), len, step);
    EXPECT_EQ(cxIn, std::vector<float>(cxOut.begin(), cxOut.end())) << "bartlett fc " << len;
    for (size_t i = 0; i < n; ++i) {
      // The distance to the nearer end is the number of the pair: 0, 1, 2, 1, 0 for length 5. The
      // middle belongs to no pair and is copied, so its weight is set to 1.
      const size_t pair = std::min(i, n - 1 - i);
      const double w = (len % 2 == 1 && i == n / 2) ? 1.0 : static_cast<double>(pair) * static_cast<double>(step);
      ASSERT_NEAR(cxOut[2 * i], src[i] * w, 4e-6 * (1 + src[i] * w)) << "bartlett fc " << len << " " << i;
      ASSERT_EQ(cxOut[2 * i], cxOut[2 * i + 1]);
    }
  }
}

}  // namespace

namespace {

TEST(YVectorSse41Windows, ComplexHannFollowsItsFormula) {
  for (int32_t len : {2, 3, 4, 7, 64, 65}) {
    const size_t n = static_cast<size_t>(len);
    std::vector<float> src(2 * n), dst(2 * n, -9.0f);
    // With a cycle of three over pairs of floats, the elements are (1, 2), (3, 1), (2, 3), so
    // exchanged parts would be noticed.
    for (size_t i = 0; i < 2 * n; ++i) src[i] = 1.0f + static_cast<float>(i % 3);
    const double c = std::cos(2.0 * kPi / static_cast<double>(len - 1));
    p8_Hann32fc_W7(Cx(src.data()), Cx(src.data() + 2 * (n - 1)), Cx(dst.data()), Cx(dst.data() + 2 * (n - 1)), len, 0.5 * c, c + c);
    for (size_t i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(len - 1));
      for (size_t part = 0; part < 2; ++part) {
        // The middle of an odd length is expected unscaled. For length 2 both weights are 0, so
        // the whole output should be about 0.
        const double want = (len % 2 == 1 && i == n / 2) ? src[2 * i + part] : src[2 * i + part] * w;
        ASSERT_NEAR(dst[2 * i + part], want, 3e-6 * (1 + std::fabs(want))) << len << " " << i;
      }
    }
  }
}

}  // namespace

namespace {

// Up to 640 pairs the Bartlett weights are single-precision running sums of
// four lanes; from 641 on each is the extended-precision sum, here the exact
// multiple of the step rounded once. A step of 0.1 tells the two apart.
TEST(YVectorSse41Windows, BartlettSwitchesPathsBetween640And641Pairs) {
  const float s = 0.1f;
  for (int32_t n : {640, 641}) {
    std::vector<float> v(static_cast<size_t>(2 * n), 1.0f);
    p8_Bartlett32f_A6(v.data(), v.data() + 2 * n - 1, n, s);
    // A model of the four running sums. Each lane serves every fourth element and then grows by 4
    // * s, so weight 5 is s + 4 * s, rounded on the way, instead of 5 * s rounded once.
    float lanes[4] = {0.0f * s, 1.0f * s, 2.0f * s, 3.0f * s};
    int32_t differ = 0;
    for (int32_t i = 0; i < n; ++i) {
      // The product of a small integer and a float fits a double exactly, so the cast to float is
      // the only rounding.
      const float exact = static_cast<float>(static_cast<double>(i) * s);
      const float simd = lanes[i % 4];
      if (i % 4 == 3) {
        // The lanes advance only after the fourth of them has been read for this group.
        for (float& w : lanes) w = w + 4.0f * s;
      }
      differ += simd != exact;
      const float want = n <= 640 ? simd : exact;
      ASSERT_EQ(v[static_cast<size_t>(i)], want) << n << " at " << i;
      ASSERT_EQ(v[static_cast<size_t>(2 * n - 1 - i)], want) << n << " at " << i;
    }
    // Guards the test itself: if both models agreed at every index, the comparisons could not tell
    // which path ran.
    EXPECT_GT(differ, 0);
  }
}

}  // namespace
