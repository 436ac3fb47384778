// The image functions of the SSSE3 sources in the SSSE3 build and in the SSE3
// and SSE4.1 builds that compile them again: one suite over the three builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

class ImageBuilds : public Ssse3SourceBuilds {};

INSTANTIATE_TEST_SUITE_P(Builds, ImageBuilds, ::testing::ValuesIn(RunnableSsse3SourceBuilds()), YVecBuilds::ParamName);


// Regions of several shapes inside a larger buffer, both functions compared
// with the generic build byte for byte, including the bytes between rows.
TEST_P(ImageBuilds, CopyAndSetMatchTheGenericBuild) {
  struct Shape {
    int32_t width, height, srcStep, dstStep;
  };
  const Shape shapes[] = {{1, 1, 4, 4},    {3, 5, 12, 12},  {16, 4, 64, 64}, {17, 3, 80, 96},
                          {40, 7, 160, 200}, {5, 4, 20, 36}, {100, 2, 400, 400}, {31, 3, -124, -140}};
  const uint8_t value[4] = {0x11, 0x22, 0x33, 0x44};
  for (const Shape& s : shapes) {
    for (int32_t offset = 0; offset < 8; ++offset) {
      std::vector<uint8_t> src(4096), a(4096, 0xAB), b(4096, 0xAB);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + 5);
      const int32_t base = 1536 + offset;
      ASSERT_EQ(K().ippiCopy_8u_C4R(src.data() + 1536 + 3, s.srcStep, a.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(px_ippiCopy_8u_C4R(src.data() + 1536 + 3, s.srcStep, b.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(a, b) << s.width << "x" << s.height << " offset " << offset;
      ASSERT_EQ(K().ippiSet_8u_C4R(value, a.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(px_ippiSet_8u_C4R(value, b.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(a, b) << "set " << s.width << "x" << s.height << " offset " << offset;
    }
  }
}

TEST_P(ImageBuilds, LargeRegionsStreamWithTheSameResult) {
  // 1 MiB exactly (ordinary stores) and just above (streaming), contiguous and row by row.
  for (int32_t height : {256, 257}) {
    for (int32_t step : {4096, 4100}) {
      const YVecSize roi{1024, height};
      std::vector<uint8_t> src(static_cast<size_t>(step) * height + 16), dst(src.size(), 0);
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i ^ (i >> 9));
      std::vector<uint8_t> row(4096);
      for (int32_t x = 0; x < 4096; ++x) row[x] = static_cast<uint8_t>(1 + (x & 3));
      ASSERT_EQ(K().ippiCopy_8u_C4R(src.data() + 4, step, dst.data() + 8, step, roi), 0);
      for (int32_t r = 0; r < height; ++r) {
        ASSERT_EQ(0, std::memcmp(dst.data() + 8 + static_cast<size_t>(r) * step, src.data() + 4 + static_cast<size_t>(r) * step, 4096)) << r;
      }
      const uint8_t value[4] = {1, 2, 3, 4};
      ASSERT_EQ(K().ippiSet_8u_C4R(value, dst.data() + 2, step, roi), 0);
      for (int32_t r = 0; r < height; ++r) {
        ASSERT_EQ(0, std::memcmp(dst.data() + 2 + static_cast<size_t>(r) * step, row.data(), row.size())) << r;
      }
    }
  }
}

TEST_P(ImageBuilds, ChecksComeBeforeAnyWrite) {
  uint8_t buf[64] = {};
  const uint8_t value[4] = {9, 9, 9, 9};
  EXPECT_EQ(K().ippiCopy_8u_C4R(nullptr, 16, buf, 16, {0, 0}), -8);
  EXPECT_EQ(K().ippiCopy_8u_C4R(buf, 16, nullptr, 16, {2, 2}), -8);
  EXPECT_EQ(K().ippiCopy_8u_C4R(buf, 16, buf + 32, 16, {0, 2}), -6);
  EXPECT_EQ(K().ippiCopy_8u_C4R(buf, 16, buf + 32, 16, {2, -1}), -6);
  EXPECT_EQ(K().ippiSet_8u_C4R(value, nullptr, 16, {2, 2}), -8);
  EXPECT_EQ(K().ippiSet_8u_C4R(nullptr, buf, 16, {0, 2}), -8);
  EXPECT_EQ(K().ippiSet_8u_C4R(value, buf, 16, {2, 0}), -6);
  for (uint8_t b : buf) ASSERT_EQ(b, 0);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippiCopy_8u_C4R_arraddr[GetParam()], K().ippiCopy_8u_C4R);
  EXPECT_EQ(ippiSet_8u_C4R_arraddr[GetParam()], K().ippiSet_8u_C4R);
  EXPECT_EQ(ippiSet_8u_C4R(value, buf, 16, {4, 4}), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(buf[63], 9);
}

}  // namespace

namespace {

TEST_P(ImageBuilds, PatternFillsOfEveryPixelSizeKeepThePhase) {
  struct Kernel {
    void (*fill)(const uint8_t*, uint8_t*, int32_t, int);
    int pixel;
  };
  const Kernel kernels[] = {{K().owniSet_8u_C1_W7, 1},  {K().owniSet_8u_C3_W7, 3},  {K().owniSet_8u_C4_W7, 4},
                            {K().owniSet_16s_C1_W7, 2}, {K().owniSet_16s_C3_W7, 6}, {K().owniSet_16s_C4_W7, 8},
                            {K().owniSet_32f_C3_W7, 12}, {K().owniSet_32f_C4_W7, 16}};
  for (const Kernel& k : kernels) {
    uint8_t pixel[16];
    for (int i = 0; i < k.pixel; ++i) pixel[i] = static_cast<uint8_t>(0xA0 + i * 7 + (k.pixel == 1 ? 0 : i));
    uint8_t pattern[96];
    for (int i = 0; i < 96; ++i) pattern[i] = pixel[i % k.pixel];
    for (int32_t pixels : {1, 2, 5, 16, 17, 40, 100}) {
      const int32_t n = pixels * k.pixel;
      std::vector<uint8_t> want(static_cast<size_t>(n) + 2, 0x55);
      for (int32_t j = 0; j < n; ++j) want[1 + j] = pixel[j % k.pixel];
      for (int32_t offset = 0; offset < 16; ++offset) {
        for (int streaming : {0, 1}) {
          std::vector<uint8_t> buffer(4096, 0x55);
          uint8_t* d = buffer.data() + 64 + offset;
          k.fill(pattern, d, n, streaming);
          // The pixels and one guard byte on either side.
          ASSERT_EQ(0, std::memcmp(d - 1, want.data(), want.size())) << k.pixel << " " << pixels << " " << offset;
        }
      }
    }
  }
}

TEST_P(ImageBuilds, ChannelCopies) {
  std::vector<uint8_t> src(400), dst(400, 0xEE);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  K().owniCopy8u_AC4_W7(src.data() + 1, dst.data() + 3, 4 * 37);
  for (int p = 0; p < 37; ++p) {
    for (int c = 0; c < 4; ++c) ASSERT_EQ(dst[3 + 4 * p + c], c < 3 ? src[1 + 4 * p + c] : 0xEE);
  }
  std::vector<int16_t> s16(200), d16(200, -1);
  for (size_t i = 0; i < s16.size(); ++i) s16[i] = static_cast<int16_t>(i * 3);
  K().owniCopy16s_AC4_W7(s16.data(), d16.data() + 1, 4 * 21);
  for (int p = 0; p < 21; ++p) {
    for (int c = 0; c < 4; ++c) ASSERT_EQ(d16[1 + 4 * p + c], c < 3 ? s16[4 * p + c] : -1);
  }
  std::fill(dst.begin(), dst.end(), 0xEE);
  K().owniCopy8u_C1C4_W7(src.data() + 3, dst.data() + 2, 50);
  for (int p = 0; p < 50; ++p) {
    ASSERT_EQ(dst[2 + 4 * p], src[3 + p]);
    ASSERT_EQ(dst[3 + 4 * p], 0xEE);
  }
  K().owniCopy8u_C4C1_W7(src.data() + 1, dst.data() + 300, 25);
  for (int p = 0; p < 25; ++p) ASSERT_EQ(dst[300 + p], src[1 + 4 * p]);
  EXPECT_EQ(dst[325], 0xEE);
  std::vector<uint8_t> line(38, 0x11);
  K().owniCopy_8u_C1_W7(src.data() + 5, line.data(), 37, 0);
  EXPECT_TRUE(std::equal(line.begin(), line.end() - 1, src.begin() + 5));
  EXPECT_EQ(line.back(), 0x11);
}

}  // namespace

namespace {

TEST_P(ImageBuilds, MaskedKernelsChangeOnlySelectedPixels) {
  struct Kernel {
    int pixel;
    bool set;
    void (*run)(const uint8_t* src, uint8_t* dst, int32_t count, const uint8_t* mask);
  };
  const Kernel kernels[] = {
      {1, false, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) { K().owniCopy_8u_C1M_W7(s, d, n, m); }},
      {1, true, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) { K().owniSet_8u_C1M_W7(s, d, n, m); }},
      {3, false, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) { K().owniCopy_8u_C3M_W7(s, d, n, m); }},
      {3, true, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) { K().owniSet_8u_C3M_W7(s, d, n, m); }},
      {2, false, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniCopy_16s_C1M_W7(reinterpret_cast<const int16_t*>(s), reinterpret_cast<int16_t*>(d), n, m); }},
      {2, true, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniSet_16s_C1M_W7(reinterpret_cast<const int16_t*>(s), reinterpret_cast<int16_t*>(d), n, m); }},
      {6, false, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniCopy_16s_C3M_W7(reinterpret_cast<const int16_t*>(s), reinterpret_cast<int16_t*>(d), n, m); }},
      {6, true, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniSet_16s_C3M_W7(reinterpret_cast<const int16_t*>(s), reinterpret_cast<int16_t*>(d), n, m); }},
      {4, false, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniCopy_32f_C1M_W7(reinterpret_cast<const float*>(s), reinterpret_cast<float*>(d), n, m); }},
      {4, true, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniSet_32f_C1M_W7(reinterpret_cast<const float*>(s), reinterpret_cast<float*>(d), n, m); }},
      {12, false, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniCopy_32f_C3M_W7(reinterpret_cast<const float*>(s), reinterpret_cast<float*>(d), n, m); }},
      {12, true, [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) {
         K().owniSet_32f_C3M_W7(reinterpret_cast<const float*>(s), reinterpret_cast<float*>(d), n, m); }},
  };
  for (const Kernel& k : kernels) {
    for (int32_t count : {1, 15, 16, 17, 50}) {
      alignas(16) uint8_t src[50 * 12];
      for (size_t i = 0; i < sizeof src; ++i) src[i] = static_cast<uint8_t>(i * 11 + 1);
      std::vector<uint8_t> mask(count);
      for (int32_t i = 0; i < count; ++i) mask[i] = (i < 16) ? 0 : ((i % 3) ? static_cast<uint8_t>(i) : 0);
      if (count > 33) std::fill(mask.begin() + 32, mask.begin() + 48, 0x80);  // a block fully selected
      std::vector<uint8_t> dst(50 * 12 + 8, 0x5A);
      k.run(src, dst.data() + 4, count, mask.data());
      for (int32_t i = 0; i < count; ++i) {
        for (int b = 0; b < k.pixel; ++b) {
          const uint8_t want = mask[i] ? src[(k.set ? 0 : i * k.pixel) + b] : 0x5A;
          ASSERT_EQ(dst[4 + i * k.pixel + b], want) << k.pixel << (k.set ? " set" : " copy") << " count " << count << " i " << i;
        }
      }
      ASSERT_EQ(dst[4 + count * k.pixel], 0x5A);
      ASSERT_EQ(dst[3], 0x5A);
    }
  }
}

}  // namespace
