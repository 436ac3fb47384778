/*
 * Checks that both allocators return 32-byte aligned blocks and give null for zero or negative
 * lengths, and that a generic block may go to either release function.
 */
#include "vector/YVectorMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(YVectorMemory, BlocksAreAlignedAndUsableForEveryLength) {
  // 31, 32 and 33 straddle the 32-byte alignment unit, where an error in rounding up the size
  // would show.
  for (int32_t length : {1, 3, 31, 32, 33, 4096, 100001}) {
    auto* block = static_cast<uint8_t*>(ippMalloc(length));
    ASSERT_NE(block, nullptr) << length;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << length;
    std::memset(block, 0xA5, length);  // the sanitizer checks every byte is ours
    ippFree(block);
  }
}

TEST(YVectorMemory, NonPositiveLengthsGiveNull) {
  // INT32_MIN has no positive counterpart in int32_t, so negating it would overflow.
  for (int32_t length : {0, -1, -5, INT32_MIN}) {
    EXPECT_EQ(ippMalloc(length), nullptr) << length;
    EXPECT_EQ(px_ippsMalloc_8u(length), nullptr) << length;
  }
  ippFree(nullptr);
  px_ippsFree(nullptr);
}

TEST(YVectorMemory, GenericAllocatorGivesAlignedBlocksFreedByEitherRelease) {
  uint8_t* a = px_ippsMalloc_8u(100);
  uint8_t* b = px_ippsMalloc_8u(7);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
  px_ippsFree(a);
  ippFree(b);
}

}  // namespace
