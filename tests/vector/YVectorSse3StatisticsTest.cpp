/*
 * Compares the SSE3 minimum and maximum functions with the generic px_ build, then pins down the
 * cases where order matters: repeated extremes, NaN and zeros of both signs. Generated data goes
 * through both builds and must give equal values and equal first positions. The remaining tests
 * use small fixed arrays with expected results written out, and end with the status codes and the
 * dispatch index, a global that is saved and restored around its use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/YVectorDispatch.h"
#include "vector/YVectorStatistics.h"
#include "vector/sse3/YSse3Kernels.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Exposes the sign of a zero, which == ignores.
uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// Values with repeats, so that first occurrences matter, and the extreme
// placed at chosen positions: the head, each lane, a later block, the tail.
std::vector<float> Values(int32_t n, int32_t peak, int32_t trough) {
  // Positions passed in count from the start of the array, not from the offset at which the caller
  // begins reading. The 8 extra elements lie past the range under test.
  std::vector<float> v(static_cast<size_t>(n) + 8);
  // Gives whole numbers from -11 to 11 that repeat every 23 elements, so the planted 1000 and
  // -1000 are clear extremes.
  for (int32_t i = 0; i < n + 8; ++i) v[i] = static_cast<float>((i * 7919) % 23) - 11.0f;
  if (peak >= 0) v[peak] = 1000.0f;
  if (peak >= 0 && peak + 3 < n) v[peak + 3] = 1000.0f;  // a repeat after the first occurrence
  // Written last, so it wins when peak and trough share a position. With n = 1 the single element
  // is -1000 and is both minimum and maximum.
  if (trough >= 0) v[trough] = -1000.0f;
  return v;
}

TEST(YVectorSse3Statistics, ExtremesAndFirstPositionsMatchTheGenericBuild) {
  // The lengths lie on and around multiples of 4, 16 and 32 and around 2048, with a few longer
  // ones, so that block loops end with different remainders.
  const int32_t lengths[] = {1, 2, 3, 4, 5, 8, 9, 12, 15, 16, 17, 31, 33, 34, 35, 40, 64, 100, 2047, 2048, 2056, 4100, 5000};
  for (int32_t n : lengths) {
    for (int32_t where : {0, 1, 2, 5, 16, 33, 2049, 4099}) {
      if (where >= n) continue;
      for (int32_t offset = 0; offset < 4; ++offset) {
        // Adding offset to both positions keeps the peak at s[where] and the trough at s[n - 1],
        // so the minimum is found in the last element at each alignment.
        const std::vector<float> data = Values(n + offset, where + offset, n - 1 + offset);
        const float* s = data.data() + offset;
        float a = 0, b = 0, c = 0, d = 0;
        int32_t ia = -1, ib = -1;
        ASSERT_EQ(t7_ippsMax_32f(s, n, &a), 0);
        ASSERT_EQ(px_ippsMax_32f(s, n, &b), 0);
        ASSERT_EQ(a, b) << n << " " << where << " " << offset;
        ASSERT_EQ(t7_ippsMin_32f(s, n, &a), 0);
        ASSERT_EQ(px_ippsMin_32f(s, n, &b), 0);
        ASSERT_EQ(a, b) << n << " " << where << " " << offset;
        // The minimum comes first in the argument list: a and b receive minima, c and d maxima.
        ASSERT_EQ(t7_ippsMinMax_32f(s, n, &a, &c), 0);
        ASSERT_EQ(px_ippsMinMax_32f(s, n, &b, &d), 0);
        ASSERT_EQ(a, b);
        ASSERT_EQ(c, d);
        ASSERT_EQ(t7_ippsMaxIndx_32f(s, n, &a, &ia), 0);
        ASSERT_EQ(px_ippsMaxIndx_32f(s, n, &b, &ib), 0);
        ASSERT_EQ(a, b);
        ASSERT_EQ(ia, ib) << "max index n=" << n << " where=" << where << " offset=" << offset;
        ASSERT_EQ(t7_ippsMinIndx_32f(s, n, &a, &ia), 0);
        ASSERT_EQ(px_ippsMinIndx_32f(s, n, &b, &ib), 0);
        ASSERT_EQ(a, b);
        ASSERT_EQ(ia, ib) << "min index n=" << n << " where=" << where << " offset=" << offset;
      }
    }
  }
}

TEST(YVectorSse3Statistics, NaNAtTheFrontIsTheResultWithPositionZero) {
  for (int32_t n : {1, 5, 20, 33, 34, 100, 3000}) {
    std::vector<float> v(n, 1.0f);
    v[0] = kNaN;
    // A larger number follows the NaN. Comparisons with NaN are false, so 50 must not displace it,
    // and the position stays 0.
    if (n > 3) v[n - 2] = 50.0f;
    float m = 0;
    int32_t i = -1;
    ASSERT_EQ(t7_ippsMaxIndx_32f(v.data(), n, &m, &i), 0);
    EXPECT_TRUE(std::isnan(m)) << n;
    EXPECT_EQ(i, 0) << n;
    ASSERT_EQ(t7_ippsMinIndx_32f(v.data(), n, &m, &i), 0);
    EXPECT_TRUE(std::isnan(m)) << n;
    EXPECT_EQ(i, 0) << n;
  }
}

TEST(YVectorSse3Statistics, SignedZerosFollowTheOperandOrder) {
  // All zeros of both signs: the maximum keeps the later operand of each
  // choice, so the plain and the combined kernels report defined bits.
  alignas(16) float z[8] = {0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 0.0f, -0.0f, 0.0f};
  float mx = 1, mn = 1;
  int32_t i = -1;
  ASSERT_EQ(t7_ippsMaxIndx_32f(z, 8, &mx, &i), 0);
  EXPECT_EQ(mx, 0.0f);
  EXPECT_EQ(i, 0);  // no later zero is strictly greater
  ASSERT_EQ(t7_ippsMax_32f(z, 3, &mx), 0);
  // Lane 0 alone: keep-greater(keep-greater(keep-greater(z0, z0), z1), z2) = z2.
  EXPECT_EQ(Bits(mx), Bits(z[2]));
  // The last element is -0. A kernel that kept the earlier of two equal zeros would return +0
  // here, which a plain == check would accept.
  ASSERT_EQ(t7_ippsMax_32f(z, 2, &mx), 0);
  EXPECT_EQ(Bits(mx), Bits(-0.0f));
  // Minimum and maximum both keep the later operand, so both report -0.
  ASSERT_EQ(t7_ippsMinMax_32f(z, 2, &mn, &mx), 0);
  EXPECT_EQ(Bits(mx), Bits(-0.0f));
  EXPECT_EQ(Bits(mn), Bits(-0.0f));
}

TEST(YVectorSse3Statistics, ChecksAndDispatch) {
  float v[3] = {3, 1, 2};
  float m = 9;
  float n = 9;
  int32_t i = 7;
  EXPECT_EQ(t7_ippsMax_32f(nullptr, 0, &m), -8);
  EXPECT_EQ(t7_ippsMax_32f(v, 3, nullptr), -8);
  EXPECT_EQ(t7_ippsMin_32f(v, 0, &m), -6);
  EXPECT_EQ(t7_ippsMinMax_32f(v, 3, &m, nullptr), -8);
  EXPECT_EQ(t7_ippsMinMax_32f(v, -1, &m, &n), -6);
  EXPECT_EQ(t7_ippsMaxIndx_32f(v, 3, nullptr, &i), -8);
  EXPECT_EQ(t7_ippsMinIndx_32f(v, 0, &m, &i), -6);
  EXPECT_EQ(m, 9.0f);
  EXPECT_EQ(i, 7);
  // The index output is optional: null is accepted here, whereas a null value output gave -8
  // above.
  EXPECT_EQ(t7_ippsMaxIndx_32f(v, 3, &m, nullptr), 0);
  EXPECT_EQ(m, 3.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse3;
  EXPECT_EQ(ippsMax_32f_arraddr[YVec::kBuildSse3], &t7_ippsMax_32f);
  EXPECT_EQ(ippsMin_32f_arraddr[YVec::kBuildSse3], &t7_ippsMin_32f);
  EXPECT_EQ(ippsMinMax_32f_arraddr[YVec::kBuildSse3], &t7_ippsMinMax_32f);
  EXPECT_EQ(ippsMaxIndx_32f_arraddr[YVec::kBuildSse3], &t7_ippsMaxIndx_32f);
  EXPECT_EQ(ippsMinIndx_32f_arraddr[YVec::kBuildSse3], &t7_ippsMinIndx_32f);
  EXPECT_EQ(ippsMinIndx_32f(v, 3, &m, &i), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(m, 1.0f);
  EXPECT_EQ(i, 1);
}

}  // namespace
