/*
 * Checks the float maximum and minimum searches, with and without positions, against one rule:
 * element 0 is the starting result and a later element replaces it only if strictly greater or
 * smaller. Most tests pass a vector and an offset to RunAll, which calls all five functions on the
 * same data, requires their values to agree bit for bit and hands back a Result for the test to
 * compare with its expectation. The last test calls the functions directly to pin down status
 * codes and untouched outputs.
 */
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

// The values and positions of the two indexed searches, beside the pair from the combined search.
// The plain maximum and minimum are compared inside RunAll and not kept.
struct Result {
  YVecStatus maxStatus, minStatus, minMaxStatus;
  float max, min, mmMin, mmMax;
  int32_t maxIndex, minIndex;
};

// Runs all five at a given element offset from a 16-byte boundary.
Result RunAll(const std::vector<float>& values, int offset) {
  // One buffer serves every call, so size plus offset must stay within 2100; the longest use here
  // is 1000 + 3. Floats past the copied values keep what earlier calls left there.
  alignas(32) static float storage[2100];
  std::copy(values.begin(), values.end(), storage + offset);
  const float* v = storage + offset;
  const int32_t n = static_cast<int32_t>(values.size());
  Result r{};
  float max2, min2;
  r.maxStatus = ippsMaxIndx_32f(v, n, &r.max, &r.maxIndex);
  r.minStatus = ippsMinIndx_32f(v, n, &r.min, &r.minIndex);
  r.minMaxStatus = ippsMinMax_32f(v, n, &r.mmMin, &r.mmMax);
  EXPECT_EQ(ippsMax_32f(v, n, &max2), 0);
  EXPECT_EQ(ippsMin_32f(v, n, &min2), 0);
  // Bits are compared because == would reject two equal NaNs and accept -0 for +0.
  EXPECT_EQ(std::memcmp(&max2, &r.max, 4), 0);
  EXPECT_EQ(std::memcmp(&min2, &r.min, 4), 0);
  EXPECT_EQ(std::memcmp(&r.mmMax, &r.max, 4), 0);
  EXPECT_EQ(std::memcmp(&r.mmMin, &r.min, 4), 0);
  return r;
}

// The rules on the edge inputs, at every alignment and also buried in long
// vectors so that the lane path is taken.
TEST(YVectorStatistics, FirstOccurrenceAndNaNRules) {
  struct Case {
    std::vector<float> v;
    float max;
    int32_t maxIndex;
    float min;
    int32_t minIndex;
  };
  // The NaN in {5, NaN, 9} fails both comparisons, so it is skipped: the maximum is 9 at 2 and the
  // minimum 5 at 0. The longer rows put the first extreme, or its repeats, near the end, as with 9
  // at 13, 17 and 19, where 13 must be reported.
  const Case cases[] = {
      {{3, 7, 7, 1}, 7, 1, 1, 3},
      {{5, kNaN, 9}, 9, 2, 5, 0},
      {{4}, 4, 0, 4, 0},
      {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 2, 0, 2, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 19}, 19, 19, 0, 18},
      {{1, 9, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9, 0, 5, 5, 5, 9, 0}, 9, 1, 0, 2},
      {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9, 5, 5, 5, 9, 5, 9}, 9, 13, 5, 0},
  };
  for (const Case& k : cases)
    for (int offset = 0; offset < 4; ++offset) {
      const Result r = RunAll(k.v, offset);
      EXPECT_EQ(r.maxStatus, 0);
      EXPECT_EQ(r.max, k.max) << offset;
      EXPECT_EQ(r.maxIndex, k.maxIndex) << "offset " << offset << " size " << k.v.size();
      EXPECT_EQ(r.min, k.min) << offset;
      EXPECT_EQ(r.minIndex, k.minIndex) << "offset " << offset << " size " << k.v.size();
    }
}

// No comparison with NaN is true, so nothing replaces a NaN in element 0, not even the 9 at the
// end or the -9 in the middle.
TEST(YVectorStatistics, NaNFirstElementWinsAtAnyLength) {
  for (size_t n : {3u, 9u, 17u, 1000u})
    for (int offset = 0; offset < 4; ++offset) {
      std::vector<float> v(n, 1.0f);
      v[0] = kNaN;
      v[n - 1] = 9.0f;
      v[n / 2] = -9.0f;
      const Result r = RunAll(v, offset);
      EXPECT_TRUE(std::isnan(r.max)) << n << " " << offset;
      EXPECT_TRUE(std::isnan(r.min)) << n << " " << offset;
      EXPECT_EQ(r.maxIndex, 0);
      EXPECT_EQ(r.minIndex, 0);
    }
}

TEST(YVectorStatistics, EqualValuesReportTheFirstOnEveryPath) {
  for (int offset = 0; offset < 4; ++offset) {
    const Result r = RunAll(std::vector<float>(1000, 0.5f), offset);
    EXPECT_EQ(r.maxIndex, 0);
    EXPECT_EQ(r.minIndex, 0);
  }
  // Both zeros: the first zero is the extreme and its sign is kept.
  const Result z = RunAll({-0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.0f, 0.0f, 0.0f}, 0);
  // +0 is not greater than -0, so the leading -0 stays, and its sign bit shows which zero was
  // returned.
  EXPECT_EQ(z.maxIndex, 0);
  EXPECT_TRUE(std::signbit(z.max));
}

// Random vectors with many repeats and a few NaNs: the lane path must agree
// with the element-by-element rule at every length and alignment.
TEST(YVectorStatistics, LanePathAgreesWithTheElementRule) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 12);
  for (int n = 1; n <= 70; ++n)
    for (int offset = 0; offset < 4; ++offset) {
      std::vector<float> v(n);
      for (float& x : v) {
        const int p = pick(rng);
        // Twelve of the thirteen draws fold onto 0 to 5, so ties are frequent; the thirteenth
        // gives NaN, which may also land in element 0.
        x = p == 12 ? kNaN : static_cast<float>(p % 6);
      }
      float max = v[0], min = v[0];
      int32_t maxIndex = 0, minIndex = 0;
      for (int i = 1; i < n; ++i) {
        // The strict comparison keeps the first of equal values and passes over later NaNs.
        if (v[i] > max) max = v[i], maxIndex = i;
        if (v[i] < min) min = v[i], minIndex = i;
      }
      const Result r = RunAll(v, offset);
      ASSERT_EQ(r.maxIndex, maxIndex) << n << " " << offset;
      ASSERT_EQ(r.minIndex, minIndex) << n << " " << offset;
      ASSERT_EQ(std::memcmp(&r.max, &max, 4), 0);
      ASSERT_EQ(std::memcmp(&r.min, &min, 4), 0);
    }
}

TEST(YVectorStatistics, ChecksInOrderAndNothingWritten) {
  const float v[3] = {1, 2, 3};
  float a = -1, b = -1;
  int32_t idx = -1;
  struct Case {
    const char* what;
    std::function<YVecStatus()> call;
    YVecStatus expected;
  };
  // Null pointers are reported (-8) before a count below 1 (-6), so a null result with count -1
  // gives -8. A null index is no error in itself: with count 0 the status is still -6.
  const Case cases[] = {
      {"Max null vector", [&] { return ippsMax_32f(nullptr, 0, &a); }, -8},
      {"Max null result", [&] { return ippsMax_32f(v, 3, nullptr); }, -8},
      {"Max count 0", [&] { return ippsMax_32f(v, 0, &a); }, -6},
      {"Min null result before count", [&] { return ippsMin_32f(v, -1, nullptr); }, -8},
      {"Min count -1", [&] { return ippsMin_32f(v, -1, &a); }, -6},
      {"MinMax null max", [&] { return ippsMinMax_32f(v, 3, &a, nullptr); }, -8},
      {"MinMax count 0", [&] { return ippsMinMax_32f(v, 0, &a, &b); }, -6},
      {"MaxIndx null max", [&] { return ippsMaxIndx_32f(v, 3, nullptr, &idx); }, -8},
      {"MaxIndx count 0", [&] { return ippsMaxIndx_32f(v, 0, &a, &idx); }, -6},
      {"MaxIndx count 0, null index", [&] { return ippsMaxIndx_32f(v, 0, &a, nullptr); }, -6},
      {"MinIndx null vector", [&] { return ippsMinIndx_32f(nullptr, 3, &a, &idx); }, -8},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.call(), k.expected) << k.what;
    // The lambdas capture these outputs by reference, so a partial write by a rejected call would
    // show, such as a minimum stored before the null maximum is noticed.
    EXPECT_EQ(a, -1) << k.what;
    EXPECT_EQ(b, -1) << k.what;
    EXPECT_EQ(idx, -1) << k.what;
  }
  // With a valid count, a null index just drops the position. These calls write a and b, so they
  // must follow the loop that expects -1.
  EXPECT_EQ(ippsMaxIndx_32f(v, 3, &a, nullptr), 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(ippsMinIndx_32f(v, 3, &b, nullptr), 0);
  EXPECT_EQ(b, 1);
}

}  // namespace
