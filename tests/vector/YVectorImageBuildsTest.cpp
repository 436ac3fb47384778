// The image functions and kernels of every processor build: one suite over
// the four builds (the SSE3 and SSE4.1 builds compile the SSSE3 sources
// again). The SSE2 kernels take 64-bit byte counts and their one-pixel masked
// fills a value, not a pattern; the members below call each build's form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YSse2Kernels.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

// A masked one-pixel fill of the value at `v`, in either build's form.
template <typename T>
void SetPixels(void (*kernel)(T, T*, int32_t, const uint8_t*), const T* v, T* d, int32_t n, const uint8_t* m) {
  // Chosen when the kernel's first parameter is the value itself. T is deduced from both the
  // kernel and the pointers, so exactly one of the two overloads fits a given kernel.
  kernel(*v, d, n, m);
}
template <typename T>
void SetPixels(void (*kernel)(const T*, T*, int32_t, const uint8_t*), const T* v, T* d, int32_t n, const uint8_t* m) {
  kernel(v, d, n, m);
}

// One table of entry points per build, so each test body is written once. The types come from the
// SSSE3 functions, and a build whose function has another signature fails to compile unless a
// lambda wraps it.
struct ImageMembers {
  decltype(&v8_ippiCopy_8u_C4R) ippiCopy_8u_C4R;
  decltype(&v8_ippiSet_8u_C4R) ippiSet_8u_C4R;
  using Run = void (*)(const uint8_t* src, uint8_t* dst, int32_t bytes, int streaming);
  // Pattern fills by pixel size (1, 3, 4, 2, 6, 8, 12, 16 bytes), then the byte copy.
  Run fills[8], copy8u;
  // Counts differ by kernel: the two AC4 copies take channel values, four per pixel, while the
  // C1C4 and C4C1 copies take pixels.
  decltype(&v8_owniCopy8u_AC4_W7) owniCopy8u_AC4_W7;
  decltype(&v8_owniCopy16s_AC4_W7) owniCopy16s_AC4_W7;
  decltype(&v8_owniCopy8u_C1C4_W7) owniCopy8u_C1C4_W7;
  decltype(&v8_owniCopy8u_C4C1_W7) owniCopy8u_C4C1_W7;
  using Masked = void (*)(const uint8_t* src, uint8_t* dst, int32_t count, const uint8_t* mask);
  // Copy and fill for each of 8u C1, 8u C3, 16s C1, 16s C3, 32f C1, 32f C3.
  Masked masked[12];
};

// A lambda without captures converts to a plain function pointer, and the call inside it converts
// n to whatever count type the build's kernel takes.
#define IMAGE_RUN(K) [](const uint8_t* s, uint8_t* d, int32_t n, int streaming) { K(s, d, n, streaming); }
// Lets kernels of different element types share one byte-pointer signature. The count stays in
// pixels.
#define IMAGE_COPY(K, T) \
  [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) { K(reinterpret_cast<const T*>(s), reinterpret_cast<T*>(d), n, m); }
// The source pointer carries the fill value here, and SetPixels passes it on in the form the
// kernel wants.
#define IMAGE_SET(K, T) \
  [](const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* m) { SetPixels(K, reinterpret_cast<const T*>(s), reinterpret_cast<T*>(d), n, m); }
// Pastes the build prefix onto each name. The entries are matched to the struct by position, and
// many share a type, so a swapped pair would compile and test the wrong kernel.
#define IMAGE_MEMBERS(P)                                                                                              \
  ImageMembers {                                                                                                      \
    P##_ippiCopy_8u_C4R, P##_ippiSet_8u_C4R,                                                                          \
        {IMAGE_RUN(P##_owniSet_8u_C1_W7), IMAGE_RUN(P##_owniSet_8u_C3_W7), IMAGE_RUN(P##_owniSet_8u_C4_W7),           \
         IMAGE_RUN(P##_owniSet_16s_C1_W7), IMAGE_RUN(P##_owniSet_16s_C3_W7), IMAGE_RUN(P##_owniSet_16s_C4_W7),        \
         IMAGE_RUN(P##_owniSet_32f_C3_W7), IMAGE_RUN(P##_owniSet_32f_C4_W7)},                                         \
        IMAGE_RUN(P##_owniCopy_8u_C1_W7), P##_owniCopy8u_AC4_W7, P##_owniCopy16s_AC4_W7, P##_owniCopy8u_C1C4_W7,      \
        P##_owniCopy8u_C4C1_W7,                                                                                       \
    {                                                                                                                 \
      IMAGE_COPY(P##_owniCopy_8u_C1M_W7, uint8_t), IMAGE_SET(P##_owniSet_8u_C1M_W7, uint8_t),                         \
          IMAGE_COPY(P##_owniCopy_8u_C3M_W7, uint8_t), IMAGE_SET(P##_owniSet_8u_C3M_W7, uint8_t),                     \
          IMAGE_COPY(P##_owniCopy_16s_C1M_W7, int16_t), IMAGE_SET(P##_owniSet_16s_C1M_W7, int16_t),                   \
          IMAGE_COPY(P##_owniCopy_16s_C3M_W7, int16_t), IMAGE_SET(P##_owniSet_16s_C3M_W7, int16_t),                   \
          IMAGE_COPY(P##_owniCopy_32f_C1M_W7, float), IMAGE_SET(P##_owniSet_32f_C1M_W7, float),                       \
          IMAGE_COPY(P##_owniCopy_32f_C3M_W7, float), IMAGE_SET(P##_owniSet_32f_C3M_W7, float)                        \
    }                                                                                                                 \
  }
// The tables are built once, on the first call, and live until the program ends.
const ImageMembers& ImageOf(int build) {
  static const ImageMembers sse2 = IMAGE_MEMBERS(w7), sse3 = IMAGE_MEMBERS(t7), ssse3 = IMAGE_MEMBERS(v8),
                            sse41 = IMAGE_MEMBERS(p8);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef IMAGE_MEMBERS
#undef IMAGE_SET
#undef IMAGE_COPY
#undef IMAGE_RUN

// Inside the tests M() is the table of the build under test and GetParam() its index.
class ImageBuilds : public YVecBuilds::MembersSuite<ImageMembers, ImageOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, ImageBuilds, ::testing::ValuesIn(YVecBuilds::RunnableSimd()), YVecBuilds::ParamName);

// Regions of several shapes, rows going down or (negative steps) up, both
// functions compared with the generic build byte for byte over the whole
// buffer, the bytes between rows and around the region included.
TEST_P(ImageBuilds, CopyAndSetMatchTheGenericBuild) {
  struct Shape {
    int32_t width, height, srcStep, dstStep;
  };
  // Steps are in bytes and pixels take four, so {5, 7, 32, 20} has gaps in the source but a
  // contiguous destination. The last two shapes lie just above and exactly at 1 MiB: 2052 * 512 =
  // 1050624 and 2048 * 512 = 1048576.
  const Shape shapes[] = {{1, 1, 4, 4},        {3, 5, 12, 12},      {16, 4, 64, 64},     {17, 3, 80, 96},
                          {17, 3, 76, 72},     {40, 7, 160, 200},   {5, 4, 20, 36},      {5, 7, 32, 20},
                          {100, 2, 400, 400},  {31, 3, -124, -140}, {33, 5, -136, -136}, {300, 3, -1200, -1200},
                          {513, 512, 2052, 2052}, {512, 512, 2048, 2048}};
  const uint8_t value[4] = {0x11, 0x22, 0x33, 0x44};
  for (const Shape& s : shapes) {
    // Bytes from the lowest row to the end of the highest: a 17 by 3 region with step 80 spans 80
    // * 2 + 68 = 228.
    const size_t srcSpan = static_cast<size_t>(std::abs(s.srcStep)) * (s.height - 1) + 4 * s.width;
    const size_t dstSpan = static_cast<size_t>(std::abs(s.dstStep)) * (s.height - 1) + 4 * s.width;
    std::vector<uint8_t> src(srcSpan + 16);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 13 + 5);
    // With a negative step the first row is the highest in memory. For 31 by 3 at step -124 the
    // span is 372, so it starts 372 - 124 = 248 bytes in and the rows go down to 0. The extra 3
    // misaligns the source.
    const uint8_t* first = src.data() + 3 + (s.srcStep < 0 ? srcSpan - 4 * s.width : 0);
    for (int32_t offset : {0, 1, 2, 3, 4, 5, 6, 7}) {
      if (s.height > 100 && offset % 4 != 0) continue;  // the large regions at two phases
      // The 24 spare bytes leave at least 8 before the region and 9 after it at the largest
      // offset, so a stray write shows up in the comparison.
      std::vector<uint8_t> a(dstSpan + 24, 0xAB), b(dstSpan + 24, 0xAB);
      const size_t base = 8 + offset + (s.dstStep < 0 ? dstSpan - 4 * s.width : 0);
      ASSERT_EQ(M().ippiCopy_8u_C4R(first, s.srcStep, a.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(px_ippiCopy_8u_C4R(first, s.srcStep, b.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(a, b) << s.width << "x" << s.height << " offset " << offset;
      // Runs over the copied pixels. Both buffers are equal at this point, so a later difference
      // comes from the fill.
      ASSERT_EQ(M().ippiSet_8u_C4R(value, a.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(px_ippiSet_8u_C4R(value, b.data() + base, s.dstStep, {s.width, s.height}), 0);
      ASSERT_EQ(a, b) << "set " << s.width << "x" << s.height << " offset " << offset;
    }
  }
}

// Each row is 1024 * 4 = 4096 bytes, so 256 rows make 1048576 bytes and 257 go over. Step 4100
// leaves a 4-byte gap after each row.
TEST_P(ImageBuilds, LargeRegionsStreamWithTheSameResult) {
  // 1 MiB exactly (ordinary stores) and just above (streaming), contiguous and row by row.
  for (int32_t height : {256, 257}) {
    for (int32_t step : {4096, 4100}) {
      const YVecSize roi{1024, height};
      std::vector<uint8_t> src(static_cast<size_t>(step) * height + 16), dst(src.size(), 0);
      // The shift makes neighbouring rows differ. The low byte of i alone repeats every 256 bytes,
      // so with step 4096 all rows would be equal and a mixed-up row would pass.
      for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i ^ (i >> 9));
      std::vector<uint8_t> row(4096);
      // The bytes 1 2 3 4 over and over, the same as the fill value below.
      for (int32_t x = 0; x < 4096; ++x) row[x] = static_cast<uint8_t>(1 + (x & 3));
      ASSERT_EQ(M().ippiCopy_8u_C4R(src.data() + 4, step, dst.data() + 8, step, roi), 0);
      for (int32_t r = 0; r < height; ++r) {
        ASSERT_EQ(0, std::memcmp(dst.data() + 8 + static_cast<size_t>(r) * step, src.data() + 4 + static_cast<size_t>(r) * step, 4096)) << r;
      }
      const uint8_t value[4] = {1, 2, 3, 4};
      // Starts two bytes into the buffer, off a pixel boundary, so the pattern has to be rotated
      // to match aligned stores.
      ASSERT_EQ(M().ippiSet_8u_C4R(value, dst.data() + 2, step, roi), 0);
      for (int32_t r = 0; r < height; ++r) {
        ASSERT_EQ(0, std::memcmp(dst.data() + 2 + static_cast<size_t>(r) * step, row.data(), row.size())) << r;
      }
    }
  }
}

TEST_P(ImageBuilds, ChecksComeBeforeAnyWrite) {
  uint8_t buf[64] = {};
  const uint8_t value[4] = {9, 9, 9, 9};
  // The size is bad as well, so -8 shows that pointers are checked before dimensions.
  EXPECT_EQ(M().ippiCopy_8u_C4R(nullptr, 16, buf, 16, {0, 0}), -8);
  EXPECT_EQ(M().ippiCopy_8u_C4R(buf, 16, nullptr, 16, {2, 2}), -8);
  EXPECT_EQ(M().ippiCopy_8u_C4R(buf, 16, buf + 32, 16, {0, 2}), -6);
  EXPECT_EQ(M().ippiCopy_8u_C4R(buf, 16, buf + 32, 16, {2, -1}), -6);
  EXPECT_EQ(M().ippiSet_8u_C4R(value, nullptr, 16, {2, 2}), -8);
  EXPECT_EQ(M().ippiSet_8u_C4R(nullptr, buf, 16, {0, 2}), -8);
  EXPECT_EQ(M().ippiSet_8u_C4R(value, buf, 16, {2, 0}), -6);
  // None of the refused calls may have touched the buffer.
  for (uint8_t b : buf) ASSERT_EQ(b, 0);
  // The jump index is global to the program, so it has to be put back for the tests that follow.
  // The checks in between are EXPECT, which do not leave the function, so the restore is reached
  // even when one fails.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippiCopy_8u_C4R_arraddr[GetParam()], M().ippiCopy_8u_C4R);
  EXPECT_EQ(ippiSet_8u_C4R_arraddr[GetParam()], M().ippiSet_8u_C4R);
  // Goes through the public name, which picks the build by the jump index. Four rows of 16 bytes
  // fill all 64, so the last byte becomes 9.
  EXPECT_EQ(ippiSet_8u_C4R(value, buf, 16, {4, 4}), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(buf[63], 9);
}

}  // namespace

namespace {

TEST_P(ImageBuilds, PatternFillsOfEveryPixelSizeKeepThePhase) {
  struct Kernel {
    ImageMembers::Run fill;
    int pixel;
  };
  // Parallel to the order of the fills array; the two must change together.
  const int sizes[8] = {1, 3, 4, 2, 6, 8, 12, 16};
  std::vector<Kernel> kernels;
  for (int k = 0; k < 8; ++k) kernels.push_back({M().fills[k], sizes[k]});
  // 100 pixels for a long run, then 1 to 40 for the short heads and tails.
  std::vector<int32_t> counts{100};
  for (int32_t pixels = 1; pixels <= 40; ++pixels) counts.push_back(pixels);
  std::vector<uint8_t> buffer(4096);
  for (const Kernel& k : kernels) {
    uint8_t pixel[16];
    // Multi-byte pixels get bytes 8 apart, such as 0xA0, 0xA8, 0xB0, so a shifted phase is
    // visible. All are multiples of 8 and cannot be mistaken for the guard value 0x55.
    for (int i = 0; i < k.pixel; ++i) pixel[i] = static_cast<uint8_t>(0xA0 + i * 7 + (k.pixel == 1 ? 0 : i));
    uint8_t pattern[96];
    // 96 is a multiple of every pixel size in the list, so the pattern ends on a whole pixel.
    for (int i = 0; i < 96; ++i) pattern[i] = pixel[i % k.pixel];
    for (int32_t pixels : counts) {
      const int32_t n = pixels * k.pixel;
      // One guard byte, then n pixel bytes, then another guard byte.
      std::vector<uint8_t> want(static_cast<size_t>(n) + 2, 0x55);
      for (int32_t j = 0; j < n; ++j) want[1 + j] = pixel[j % k.pixel];
      // The pattern starts with the first pixel byte at d whatever its alignment, so the expected
      // bytes are the same for all sixteen offsets.
      for (int32_t offset = 0; offset < 16; ++offset) {
        for (int streaming : {0, 1}) {
          // Clears everything the previous fill could have reached, up to the largest offset and a
          // margin.
          std::fill(buffer.begin(), buffer.begin() + 64 + 16 + n + 16, 0x55);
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
  // The count is in bytes, four for each of 37 pixels. Source and destination are misaligned by
  // different amounts.
  M().owniCopy8u_AC4_W7(src.data() + 1, dst.data() + 3, 4 * 37);
  for (int p = 0; p < 37; ++p) {
    // The fourth channel of the destination keeps its old 0xEE.
    for (int c = 0; c < 4; ++c) ASSERT_EQ(dst[3 + 4 * p + c], c < 3 ? src[1 + 4 * p + c] : 0xEE);
  }
  std::vector<int16_t> s16(200), d16(200, -1);
  for (size_t i = 0; i < s16.size(); ++i) s16[i] = static_cast<int16_t>(i * 3);
  // The count is in 16-bit values, not bytes: 84 for 21 pixels.
  M().owniCopy16s_AC4_W7(s16.data(), d16.data() + 1, 4 * 21);
  for (int p = 0; p < 21; ++p) {
    for (int c = 0; c < 4; ++c) ASSERT_EQ(d16[1 + 4 * p + c], c < 3 ? s16[4 * p + c] : -1);
  }
  std::fill(dst.begin(), dst.end(), 0xEE);
  // Spreads 50 single bytes into the first channel of 50 four-byte pixels, the last one written at
  // index 2 + 4 * 49 = 198. The channel after it must stay as it was.
  M().owniCopy8u_C1C4_W7(src.data() + 3, dst.data() + 2, 50);
  for (int p = 0; p < 50; ++p) {
    ASSERT_EQ(dst[2 + 4 * p], src[3 + p]);
    ASSERT_EQ(dst[3 + 4 * p], 0xEE);
  }
  // Gathers the first channel of 25 pixels into bytes 300 to 324, past the area written above, so
  // byte 325 still holds 0xEE as a guard.
  M().owniCopy8u_C4C1_W7(src.data() + 1, dst.data() + 300, 25);
  for (int p = 0; p < 25; ++p) ASSERT_EQ(dst[300 + p], src[1 + 4 * p]);
  EXPECT_EQ(dst[325], 0xEE);
  // The byte copy, streaming or not, at every destination phase, writes the
  // run and nothing around it.
  for (int32_t n = 1; n <= 200; n += (n < 40 ? 1 : 37)) {
    for (int32_t offset = 0; offset < 16; ++offset) {
      // Large enough for the worst case: 16 + 15 + 188 bytes, with a guard byte on either side of
      // the run.
      std::vector<uint8_t> line(256, 0x11);
      // Odd lengths take the streaming path and even ones the ordinary path.
      M().copy8u(src.data() + 5, line.data() + 16 + offset, n, n % 2);
      ASSERT_TRUE(std::equal(line.begin() + 16 + offset, line.begin() + 16 + offset + n, src.begin() + 5)) << n;
      ASSERT_EQ(line[15 + offset], 0x11);
      ASSERT_EQ(line[16 + offset + n], 0x11) << n << " " << offset;
    }
  }
}

}  // namespace

namespace {

TEST_P(ImageBuilds, MaskedKernelsChangeOnlySelectedPixels) {
  struct Kernel {
    int pixel;
    bool set;
    ImageMembers::Masked run;
  };
  // Pixel bytes in the order of the masked table, where each size has two entries, a copy and then
  // a fill.
  const int sizes[6] = {1, 3, 2, 6, 4, 12};
  std::vector<Kernel> kernels;
  for (int k = 0; k < 12; ++k) kernels.push_back({sizes[k / 2], k % 2 == 1, M().masked[k]});
  for (const Kernel& k : kernels) {
    // Counts just below, at and just above 16 test the change from whole blocks of mask bytes to
    // the remainder.
    for (int32_t count : {1, 15, 16, 17, 50}) {
      // Aligned because the kernels read these bytes as int16_t or float too.
      alignas(16) uint8_t src[50 * 12];
      for (size_t i = 0; i < sizeof src; ++i) src[i] = static_cast<uint8_t>(i * 11 + 1);
      std::vector<uint8_t> mask(count);
      // The first sixteen pixels are unselected, so counts 1, 15 and 16 must write nothing and 17
      // writes just the last pixel. The selected ones carry varied values because any non-zero
      // mask byte selects.
      for (int32_t i = 0; i < count; ++i) mask[i] = (i < 16) ? 0 : ((i % 3) ? static_cast<uint8_t>(i) : 0);
      // Only count 50 gets here, so the range up to 48 is inside the mask. 0x80 has just its top
      // bit set and must select as well.
      if (count > 33) std::fill(mask.begin() + 32, mask.begin() + 48, 0x80);  // a block fully selected
      // The kernel starts four bytes in, which keeps int16_t and float elements aligned and leaves
      // room for a guard before the pixels.
      std::vector<uint8_t> dst(50 * 12 + 8, 0x5A);
      k.run(src, dst.data() + 4, count, mask.data());
      for (int32_t i = 0; i < count; ++i) {
        for (int b = 0; b < k.pixel; ++b) {
          // A fill takes its bytes from the first source pixel every time, a copy from the pixel
          // at the same index.
          const uint8_t want = mask[i] ? src[(k.set ? 0 : i * k.pixel) + b] : 0x5A;
          ASSERT_EQ(dst[4 + i * k.pixel + b], want) << k.pixel << (k.set ? " set" : " copy") << " count " << count << " i " << i;
        }
      }
      // The bytes just after and just before the pixels must be untouched, selected or not.
      ASSERT_EQ(dst[4 + count * k.pixel], 0x5A);
      ASSERT_EQ(dst[3], 0x5A);
    }
  }
}

}  // namespace
