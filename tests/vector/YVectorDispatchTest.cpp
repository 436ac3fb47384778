/*
 * Checks that a dispatched function runs the build that ippJumpIndexForMergedLibs names at the
 * moment of the call. The five hand-written builds of one primitive add their own slot number to
 * the result, so the sum shows which one ran. The fixture saves and restores the index, because
 * the tests overwrite it.
 */
#include "vector/YVectorDispatch.h"

#include <gtest/gtest.h>

// A primitive of this test with five distinguishable builds, and one whose
// processor slots forward to its generic build.
YVEC_PRIMITIVE(int32_t, yvecTestBuildOf, (int32_t base, const int32_t* seen))
YVEC_PRIMITIVE(int32_t, yvecTestGenericOnly, (int32_t a, int32_t b))

extern "C" {
// The sum also includes *seen, so the result shows that the pointer argument arrived: base 10,
// *seen 1000 and index 3 give 1013.
int32_t px_yvecTestBuildOf(int32_t base, const int32_t* seen) { return base + 0 + *seen; }
int32_t w7_yvecTestBuildOf(int32_t base, const int32_t* seen) { return base + 1 + *seen; }
int32_t t7_yvecTestBuildOf(int32_t base, const int32_t* seen) { return base + 2 + *seen; }
int32_t v8_yvecTestBuildOf(int32_t base, const int32_t* seen) { return base + 3 + *seen; }
int32_t p8_yvecTestBuildOf(int32_t base, const int32_t* seen) { return base + 4 + *seen; }
// Weighting a by 100 exposes swapped arguments: (7, 3) gives 703, while (3, 7) would give 307.
int32_t px_yvecTestGenericOnly(int32_t a, int32_t b) { return a * 100 + b; }
}
YVEC_DISPATCH(int32_t, yvecTestBuildOf, (int32_t base, const int32_t* seen), (base, seen))
YVEC_DISPATCH_GENERIC(int32_t, yvecTestGenericOnly, (int32_t a, int32_t b), (a, b))

namespace {

class YVectorDispatch : public ::testing::Test {
 protected:
  // The index is a global, so a value left behind would steer later tests in the same process.
  void SetUp() override { saved_ = ippJumpIndexForMergedLibs; }
  void TearDown() override { ippJumpIndexForMergedLibs = saved_; }
  int32_t saved_ = 0;
};

TEST_F(YVectorDispatch, DispatcherFollowsTheIndexOnEveryCall) {
  const int32_t extra = 1000;
  // Switch back and forth: the dispatcher must not remember an earlier choice.
  const int32_t order[] = {0, 4, 1, 3, 2, 0, 2, 4};
  for (int32_t index : order) {
    ippJumpIndexForMergedLibs = index;
    EXPECT_EQ(yvecTestBuildOf(10, &extra), 10 + index + extra) << "index " << index;
  }
}

TEST_F(YVectorDispatch, TablesListTheBuildsInOrder) {
  const yvecTestBuildOf_fn expected[] = {px_yvecTestBuildOf, w7_yvecTestBuildOf, t7_yvecTestBuildOf,
                                         v8_yvecTestBuildOf, p8_yvecTestBuildOf};
  for (int i = 0; i < YVec::kBuildCount; ++i) EXPECT_EQ(yvecTestBuildOf_arraddr[i], expected[i]);
}

TEST_F(YVectorDispatch, ForwardedSlotsAreFilledAndGiveTheGenericResult) {
  for (int32_t index = 0; index < YVec::kBuildCount; ++index) {
    // ASSERT stops the test at an empty slot, before the dispatcher could call through it.
    ASSERT_NE(yvecTestGenericOnly_arraddr[index], nullptr);
    ippJumpIndexForMergedLibs = index;
    EXPECT_EQ(yvecTestGenericOnly(7, 3), 703);
  }
  EXPECT_EQ(yvecTestGenericOnly_arraddr[0], px_yvecTestGenericOnly);
}

}  // namespace
