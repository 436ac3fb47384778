/*
 * Holds the SSE4.1 minimum and maximum searches to the results of the SSSE3 build.
 * ExpectSameAsTwin runs both over the same range and compares values as bits and positions as
 * numbers, so a wrong sign of zero or the later of two equal elements is noticed. It is fed random
 * arrays drawn from a few awkward values and then short sequences made by hand. Refused arguments
 * are tested separately.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorStatistics.h"

namespace {

// Every search against its SSSE3 twin: value bits and index alike.
void ExpectSameAsTwin(const float* src, int32_t len, const char* what) {
  // For the minimum-maximum pair, a and c take this build's minimum and maximum, b and d the
  // twin's. The variables are reused from search to search, so a failed status has to end the
  // function before old values are compared.
  float a = 0, b = 0, c = 0, d = 0;
  int32_t ia = -1, ib = -1;
  ASSERT_EQ(p8_ippsMaxIndx_32f(src, len, &a, &ia), 0);
  ASSERT_EQ(v8_ippsMaxIndx_32f(src, len, &b, &ib), 0);
  EXPECT_EQ(Bits(a), Bits(b)) << what << " max len " << len;
  EXPECT_EQ(ia, ib) << what << " max len " << len;
  ASSERT_EQ(p8_ippsMinIndx_32f(src, len, &a, &ia), 0);
  ASSERT_EQ(v8_ippsMinIndx_32f(src, len, &b, &ib), 0);
  EXPECT_EQ(Bits(a), Bits(b)) << what << " min len " << len;
  EXPECT_EQ(ia, ib) << what << " min len " << len;
  ASSERT_EQ(p8_ippsMinMax_32f(src, len, &a, &c), 0);
  ASSERT_EQ(v8_ippsMinMax_32f(src, len, &b, &d), 0);
  EXPECT_EQ(Bits(a), Bits(b)) << what;
  EXPECT_EQ(Bits(c), Bits(d)) << what;
  ASSERT_EQ(p8_ippsMax_32f(src, len, &a), 0);
  ASSERT_EQ(v8_ippsMax_32f(src, len, &b), 0);
  EXPECT_EQ(Bits(a), Bits(b)) << what;
  ASSERT_EQ(p8_ippsMin_32f(src, len, &c), 0);
  ASSERT_EQ(v8_ippsMin_32f(src, len, &d), 0);
  EXPECT_EQ(Bits(c), Bits(d)) << what;
}

TEST(YVectorSse41Statistics, SearchesMatchTheirSsse3Twins) {
  std::mt19937 rng(11);
  // With only ten values to draw from, long arrays are full of ties, mixed zeros and NaNs, which
  // is where two searches are likeliest to disagree.
  const float pool[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, kNaN, kInf, -kInf, 1e-45f, -1e-45f};
  std::vector<float> buf(300);
  for (int round = 0; round < 40; ++round) {
    for (auto& v : buf) v = pool[rng() % 10];
    // The longest range ends at 2 + 297 = 299, within the 300 floats. Lengths such as 8 and 9 or
    // 16 and 17 run with and without a tail.
    for (int32_t len : {1, 2, 3, 4, 5, 8, 9, 16, 17, 33, 100, 297}) {
      for (int32_t off = 0; off < 3; ++off) ExpectSameAsTwin(buf.data() + off, len, "pool");
    }
  }
  // Named cases: first occurrence among equals, NaN handling, signed zeros.
  struct Case {
    const char* what;
    std::vector<float> v;
  } cases[] = {
      {"nan first", {kNaN, 5.0f, -5.0f, 7.0f, 1.0f}},
      {"nan later", {1.0f, kNaN, 5.0f, kNaN, -3.0f, 5.0f}},
      {"zeros", {-0.0f, 0.0f, -0.0f, 0.0f, -1.0f, -0.0f, 0.0f, -2.0f, 0.0f}},
      {"repeats", {3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1}},
      {"infinities", {-kInf, kInf, 0, kInf, -kInf, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    // Searching each prefix moves the end of the range past the special values one at a time; the
    // first prefix of "nan first" is a lone NaN.
    for (int32_t len = 1; len <= static_cast<int32_t>(c.v.size()); ++len) ExpectSameAsTwin(c.v.data(), len, c.what);
  }
  // Nine elements put the NaN at the head of a group of eight and leave one element over.
  const float nanFirst[] = {kNaN, 5.0f, 7.0f, 1.0f, 9.0f, 2.0f, 3.0f, 4.0f, 6.0f};
  ExpectSameAsTwin(nanFirst, 9, "nan first of a block");
}

TEST(YVectorSse41Statistics, RefusalsWriteNothing) {
  const float v[2] = {1, 2};
  float a = 9, b = 9;
  int32_t i = 9;
  EXPECT_EQ(p8_ippsMax_32f(nullptr, 2, &a), -8);
  EXPECT_EQ(p8_ippsMin_32f(v, 2, nullptr), -8);
  EXPECT_EQ(p8_ippsMin_32f(v, 0, &a), -6);
  EXPECT_EQ(p8_ippsMinMax_32f(v, 2, &a, nullptr), -8);
  EXPECT_EQ(p8_ippsMinMax_32f(v, -1, &a, &b), -6);
  // A null source combined with length 0 gives -8, so these searches judge the pointer before the
  // length.
  EXPECT_EQ(p8_ippsMaxIndx_32f(nullptr, 0, &a, &i), -8);
  EXPECT_EQ(p8_ippsMinIndx_32f(v, 0, &a, &i), -6);
  // The untouched 9s have to be checked before the successful call below, which writes a.
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(i, 9);
  // Without an index location the indexed searches are the plain ones.
  EXPECT_EQ(p8_ippsMaxIndx_32f(v, 2, &a, nullptr), 0);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(ippsMax_32f_arraddr[4], p8_ippsMax_32f);
  EXPECT_EQ(ippsMinIndx_32f_arraddr[4], p8_ippsMinIndx_32f);
}

}  // namespace
