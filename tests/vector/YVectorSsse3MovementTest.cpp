/*
 * Tests the public SSSE3 move on overlapping ranges and the dispatch to the SSSE3 build. The
 * expected result of a move is made through a separate copy, so overlap cannot affect it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

// The byte mover and the reversals are tested over the SSE3 and SSSE3 builds in
// YVectorMemoryBuildsTest.cpp.
TEST(YVectorSsse3Movement, PublicMoveMatchesACopyThroughASeparateBuffer) {
  // The range starts at element 2 of len + 4, so a shift of one either way stays inside the vector
  // and leaves untouched neighbours to compare.
  for (int32_t len = 1; len <= 100; ++len) {
    for (int32_t shift : {-1, 1}) {
      std::vector<float> a(len + 4);
      for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i) + 0.5f;
      std::vector<float> expected = a;
      const std::vector<float> copy(a.begin() + 2, a.begin() + 2 + len);
      std::memcpy(expected.data() + 2 + shift, copy.data(), copy.size() * 4);
      ASSERT_EQ(v8_ippsMove_32f(a.data() + 2, a.data() + 2 + shift, len), 0);
      ASSERT_EQ(a, expected) << len << " " << shift;
    }
  }
  float f[2] = {1, 2};
  EXPECT_EQ(v8_ippsMove_32f(nullptr, f, 1), -8);
  // With both arguments bad, the pointer error wins over the length error.
  EXPECT_EQ(v8_ippsMove_32f(f, nullptr, 0), -8);
  EXPECT_EQ(v8_ippsMove_32f(f, f + 1, 0), -6);
  EXPECT_EQ(f[1], 2.0f);
}

TEST(YVectorSsse3Movement, DispatcherReachesTheSsse3Build) {
  EXPECT_EQ(ippsMove_32f_arraddr[YVec::kBuildSsse3], &v8_ippsMove_32f);
  EXPECT_EQ(ippsFlip_32f_I_arraddr[YVec::kBuildSsse3], &v8_ippsFlip_32f_I);
  // The index is shared state, so it is put back before the checks.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSsse3;
  float v[3] = {1, 2, 3};
  const YVecStatus status = ippsFlip_32f_I(v, 3);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[2], 1.0f);
}

}  // namespace
