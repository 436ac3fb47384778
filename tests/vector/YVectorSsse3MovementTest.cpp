#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/ssse3/YSsse3Kernels.h"

namespace {

TEST(YVectorSsse3Movement, MoveGivesMemmoveForEveryOverlap) {
  const int32_t sizes[] = {1, 3, 4, 17, 31, 32, 63, 64, 65, 100, 333};
  const int32_t shifts[] = {-37, -16, -9, -4, -1, 0, 1, 3, 4, 8, 12, 16, 33};
  for (int32_t n : sizes) {
    for (int32_t shift : shifts) {
      for (size_t base = 0; base < 16; base += 5) {
        std::vector<uint8_t> buffer(1024 + 16);
        for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 17 + 3);
        std::vector<uint8_t> expected = buffer;
        const size_t start = (16 - (reinterpret_cast<uintptr_t>(buffer.data()) & 15)) % 16 + 256 + base;
        uint8_t* s = buffer.data() + start;
        uint8_t* d = s + shift;
        std::memmove(expected.data() + (d - buffer.data()), expected.data() + start, static_cast<size_t>(n));
        v8_ownsMove_8u(s, d, n);
        ASSERT_EQ(buffer, expected) << "n=" << n << " shift=" << shift << " base=" << base;
      }
    }
  }
}

TEST(YVectorSsse3Movement, PublicMoveMatchesACopyThroughASeparateBuffer) {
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
  EXPECT_EQ(v8_ippsMove_32f(f, nullptr, 0), -8);
  EXPECT_EQ(v8_ippsMove_32f(f, f + 1, 0), -6);
  EXPECT_EQ(f[1], 2.0f);
}

TEST(YVectorSsse3Movement, FlipReversesEveryKernelAtEveryOffset) {
  for (int32_t len = 1; len <= 80; ++len) {
    for (int32_t off = 0; off < 16; ++off) {
      alignas(16) uint8_t bytes[128];
      alignas(16) uint16_t halves[128];
      alignas(16) float floats[128];
      for (int i = 0; i < 128; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
        halves[i] = static_cast<uint16_t>(i * 3);
        const uint32_t bits = (i == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(i);  // a signalling NaN
        std::memcpy(&floats[i], &bits, 4);
      }
      v8_ownsFlip_8u_I_W7(bytes + off, len);
      v8_ownsFlip_16u_I_W7(halves + off, len);
      ASSERT_EQ(v8_ippsFlip_32f_I(floats + (off & 3), len), 0);
      for (int32_t i = 0; i < len; ++i) {
        ASSERT_EQ(bytes[off + i], static_cast<uint8_t>(off + len - 1 - i)) << len << " " << off;
        ASSERT_EQ(halves[off + i], static_cast<uint16_t>((off + len - 1 - i) * 3)) << len << " " << off;
        const int32_t from = (off & 3) + len - 1 - i;
        const uint32_t expected = (from == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(from);
        uint32_t got;
        std::memcpy(&got, &floats[(off & 3) + i], 4);
        ASSERT_EQ(got, expected) << len << " " << off;
      }
      EXPECT_EQ(bytes[off + len], static_cast<uint8_t>(off + len));
    }
  }
  EXPECT_EQ(v8_ippsFlip_32f_I(nullptr, 0), -8);
  float x = 1.0f;
  EXPECT_EQ(v8_ippsFlip_32f_I(&x, 0), -6);
}

TEST(YVectorSsse3Movement, DispatcherReachesTheSsse3Build) {
  EXPECT_EQ(ippsMove_32f_arraddr[YVec::kBuildSsse3], &v8_ippsMove_32f);
  EXPECT_EQ(ippsFlip_32f_I_arraddr[YVec::kBuildSsse3], &v8_ippsFlip_32f_I);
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
