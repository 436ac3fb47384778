/*
 * Checks the public SSE2 float minimum and maximum functions, with and without an index, against
 * the generic build and hand-built vectors. Lengths run from one element to thousands and starting
 * offsets cover four alignments. Further tests fix the rules a caller relies on: the first of
 * equal extremes is reported, a NaN counts only at element 0 in the index search for the maximum,
 * and failed calls leave the outputs untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorStatistics.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// Allocates four extra elements so that a start shifted by up to three still has n readable
// values. Values are multiples of 0.125 from -125 to 125, which a float holds exactly.
std::vector<float> Values(int32_t n, uint32_t seed) {
  std::vector<float> v(static_cast<size_t>(n) + 4);
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<int32_t>(seed >> 8) % 2001 - 1000) * 0.125f;
  }
  return v;
}

// For ordinary numbers every search gives the generic build's value and index.
TEST(YVectorSse2MinMax, AgreesWithGenericBuildOnOrdinaryNumbers) {
  // Only 2001 distinct values can occur, so lengths 2049 and 5000 must contain repeats. The index
  // is compared as well as the value, so a search that picked a different one of two equal
  // extremes would fail.
  for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 20, 33, 34, 35, 64, 100, 2049, 5000}) {
    for (int off = 0; off < 4; ++off) {
      const std::vector<float> data = Values(n, static_cast<uint32_t>(n * 4 + off));
      const float* src = data.data() + off;
      float a = 0, b = 0, c = 0, d = 0;
      int32_t ia = -1, ib = -1;
      ASSERT_EQ(0, w7_ippsMax_32f(src, n, &a));
      ASSERT_EQ(0, px_ippsMax_32f(src, n, &b));
      EXPECT_EQ(b, a) << n << " " << off;
      ASSERT_EQ(0, w7_ippsMin_32f(src, n, &a));
      ASSERT_EQ(0, px_ippsMin_32f(src, n, &b));
      EXPECT_EQ(b, a) << n << " " << off;
      ASSERT_EQ(0, w7_ippsMinMax_32f(src, n, &a, &c));
      ASSERT_EQ(0, px_ippsMinMax_32f(src, n, &b, &d));
      EXPECT_EQ(b, a);
      EXPECT_EQ(d, c);
      ASSERT_EQ(0, w7_ippsMaxIndx_32f(src, n, &a, &ia));
      ASSERT_EQ(0, px_ippsMaxIndx_32f(src, n, &b, &ib));
      EXPECT_EQ(b, a);
      EXPECT_EQ(ib, ia) << n << " " << off;
      ASSERT_EQ(0, w7_ippsMinIndx_32f(src, n, &a, &ia));
      ASSERT_EQ(0, px_ippsMinIndx_32f(src, n, &b, &ib));
      EXPECT_EQ(b, a);
      EXPECT_EQ(ib, ia) << n << " " << off;
    }
  }
}

// Among equal extremes the first index wins on every path.
TEST(YVectorSse2MinMax, FirstIndexOfRepeatedExtreme) {
  // The positions in at are relative to the shifted start and need not be sorted: {14, 11} expects
  // 11. Pairs such as {0, 33} of 34 place equal extremes at both ends.
  struct Case {
    int32_t n;
    std::vector<int32_t> at;
    int32_t expected;
  } cases[] = {
      {4, {1, 2}, 1}, {20, {14, 11}, 11}, {34, {0, 33}, 0}, {10000, {5000, 9000}, 5000}, {37, {5, 36}, 5},
      {2100, {2099, 2050}, 2050},
  };
  for (const Case& c : cases) {
    for (int off = 0; off < 4; ++off) {
      std::vector<float> data(static_cast<size_t>(c.n + off), 1.0f);
      for (int32_t k : c.at) data[static_cast<size_t>(off + k)] = 9.0f;
      float v = 0;
      int32_t idx = -1;
      ASSERT_EQ(0, w7_ippsMaxIndx_32f(data.data() + off, c.n, &v, &idx));
      EXPECT_EQ(9.0f, v);
      EXPECT_EQ(c.expected, idx) << c.n << " off " << off;
      // Overwriting the same positions turns each 9 into -9 below a background of 1, so one vector
      // serves both searches and the expected index stays the same.
      for (int32_t k : c.at) data[static_cast<size_t>(off + k)] = -9.0f;
      ASSERT_EQ(0, w7_ippsMinIndx_32f(data.data() + off, c.n, &v, &idx));
      EXPECT_EQ(-9.0f, v);
      EXPECT_EQ(c.expected, idx) << c.n << " off " << off;
    }
  }
  const float small[] = {3, 7, 7, 1};
  float v;
  int32_t idx;
  ASSERT_EQ(0, w7_ippsMaxIndx_32f(small, 4, &v, &idx));
  EXPECT_EQ(7.0f, v);
  EXPECT_EQ(1, idx);
  ASSERT_EQ(0, w7_ippsMinIndx_32f(small, 4, &v, &idx));
  EXPECT_EQ(1.0f, v);
  EXPECT_EQ(3, idx);
}

// A NaN inside a long vector never hides the true maximum from the index
// search, and a NaN at element 0 is reported with index 0.
TEST(YVectorSse2MinMax, IndexSearchIgnoresLaterNaNs) {
  for (int32_t n : {20, 40, 3000, 5000}) {
    std::vector<float> data(static_cast<size_t>(n), 0.5f);
    for (int32_t k = 3; k < n; k += 7) data[static_cast<size_t>(k)] = kNaN;
    // Written after the NaNs because for length 40 index 38 is itself a NaN position, 3 + 5 * 7;
    // in the other order the only 4.0 would be lost.
    data[static_cast<size_t>(n - 2)] = 4.0f;
    float v;
    int32_t idx;
    ASSERT_EQ(0, w7_ippsMaxIndx_32f(data.data(), n, &v, &idx));
    EXPECT_EQ(4.0f, v) << n;
    EXPECT_EQ(n - 2, idx) << n;
    data[0] = kNaN;
    ASSERT_EQ(0, w7_ippsMaxIndx_32f(data.data(), n, &v, &idx));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(0, idx);
  }
}

// A null pointer gives -8 even with length 0, and a length of zero or less gives -6 once the
// pointers are valid. The starting values -1 and -7 must survive all the failing calls.
TEST(YVectorSse2MinMax, StatusesAndNullIndex) {
  float src[3] = {1, 5, 2};
  float out = -1, out2 = -1;
  int32_t idx = -7;
  EXPECT_EQ(-8, w7_ippsMax_32f(nullptr, 0, &out));
  EXPECT_EQ(-8, w7_ippsMin_32f(src, 3, nullptr));
  EXPECT_EQ(-6, w7_ippsMax_32f(src, 0, &out));
  EXPECT_EQ(-8, w7_ippsMinMax_32f(src, 3, &out, nullptr));
  EXPECT_EQ(-6, w7_ippsMinMax_32f(src, -1, &out, &out2));
  EXPECT_EQ(-8, w7_ippsMaxIndx_32f(nullptr, 3, &out, &idx));
  EXPECT_EQ(-6, w7_ippsMinIndx_32f(src, 0, &out, &idx));
  EXPECT_EQ(-1.0f, out);
  EXPECT_EQ(-1.0f, out2);
  EXPECT_EQ(-7, idx);
  // The index pointer is optional: a null one still succeeds and the extreme is still written.
  EXPECT_EQ(0, w7_ippsMaxIndx_32f(src, 3, &out, nullptr));
  EXPECT_EQ(5.0f, out);
  EXPECT_EQ(0, w7_ippsMinIndx_32f(src, 3, &out, nullptr));
  EXPECT_EQ(1.0f, out);
}

}  // namespace
