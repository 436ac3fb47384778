/*
 * Compares the SSE2 four-channel image copy and fill with the generic build on the same inputs,
 * then tests the row kernels beneath them and the error statuses. Agreement is judged on whole
 * destination buffers, including row padding and margins, so a write outside the rectangle fails
 * just like a wrong pixel. The row kernels are checked against directly computed bytes at all 16
 * destination phases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// Repeatable pseudo-random bytes: equal seeds give equal data. The top byte is used because the
// low bits of such a generator repeat after short periods.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

// The extras are padding bytes added to width * 4 to form each step, and dstOffset shifts the
// destination start in bytes.
struct Shape {
  int32_t width, height, srcExtra, dstExtra, dstOffset;
  bool upward;  // negative steps: rows go up from the first pixel
};

// The two large shapes fill 1,050,624 and 1,048,576 bytes; the others stay at or below 3,600.
const Shape kShapes[] = {
    {1, 1, 0, 0, 0, false},    {3, 2, 0, 0, 3, false},   {16, 4, 0, 0, 0, false}, {17, 3, 8, 4, 5, false},
    {5, 7, 12, 0, 1, false},   {40, 3, 0, 20, 13, false}, {33, 5, 4, 4, 7, true},  {513, 512, 0, 0, 0, false},
    {512, 512, 0, 0, 4, false}, {300, 3, 0, 0, 2, true},
};

// Copies and fills give the generic build's bytes for every shape, step and
// destination offset, touching nothing outside the rectangle.
TEST(YVectorSse2Image, CopyAndSetAgreeWithGenericBuild) {
  const uint8_t value[4] = {0x11, 0x22, 0x33, 0x44};
  for (const Shape& s : kShapes) {
    const int32_t srcStep = s.width * 4 + s.srcExtra;
    const int32_t dstStep = s.width * 4 + s.dstExtra;
    const size_t srcBytes = static_cast<size_t>(srcStep) * s.height;
    // The 32 spare bytes absorb the destination offset, at most 13, and leave a margin after the
    // last row.
    const size_t dstBytes = static_cast<size_t>(dstStep) * s.height + 32;
    const std::vector<uint8_t> src = Noise(srcBytes, static_cast<uint32_t>(s.width));
    std::vector<uint8_t> a(dstBytes, 0xEE), b(dstBytes, 0xEE);
    // With negative steps the first pixel is in the last row of the buffer. For the 33x5 shape the
    // step is 136 and the source holds 680 bytes, so it starts at 544 and walks back to 0.
    const uint8_t* srcFirst = src.data() + (s.upward ? srcBytes - srcStep : 0);
    const size_t dstFirst = s.dstOffset + (s.upward ? static_cast<size_t>(dstStep) * (s.height - 1) : 0);
    const int32_t sign = s.upward ? -1 : 1;
    const YVecSize roi{s.width, s.height};
    ASSERT_EQ(0, w7_ippiCopy_8u_C4R(srcFirst, sign * srcStep, a.data() + dstFirst, sign * dstStep, roi));
    ASSERT_EQ(0, px_ippiCopy_8u_C4R(srcFirst, sign * srcStep, b.data() + dstFirst, sign * dstStep, roi));
    EXPECT_EQ(a, b) << "copy " << s.width << "x" << s.height;
    // Without this reset, pixels left by the copy could hide what the fill writes or misses.
    std::fill(a.begin(), a.end(), 0xEE);
    std::fill(b.begin(), b.end(), 0xEE);
    ASSERT_EQ(0, w7_ippiSet_8u_C4R(value, a.data() + dstFirst, sign * dstStep, roi));
    ASSERT_EQ(0, px_ippiSet_8u_C4R(value, b.data() + dstFirst, sign * dstStep, roi));
    EXPECT_EQ(a, b) << "set " << s.width << "x" << s.height;
  }
}

// The fill kernel keeps the channel order whatever the destination phase.
TEST(YVectorSse2Image, FillKernelKeepsChannelOrder) {
  uint8_t pattern[32];
  for (int i = 0; i < 32; ++i) pattern[i] = static_cast<uint8_t>(1 + i % 4);
  for (int64_t pixels = 1; pixels <= 40; ++pixels) {
    for (int off = 0; off < 16; ++off) {
      for (int32_t streaming : {0, 1}) {
        alignas(16) uint8_t out[16 + 4 * 40 + 16];
        std::memset(out, 0, sizeof out);
        w7_owniSet_8u_C4_W7(pattern, out + off, pixels * 4, streaming);
        for (int i = 0; i < static_cast<int>(sizeof out); ++i) {
          const bool inside = i >= off && i < off + pixels * 4;
          ASSERT_EQ(inside ? 1 + (i - off) % 4 : 0, out[i]) << pixels << " off " << off;
        }
      }
    }
  }
  const std::vector<uint8_t> src = Noise(300, 9);
  for (int64_t n = 1; n <= 200; ++n) {
    for (int off = 0; off < 16; ++off) {
      // The longest run ends at 15 + 200 = 215, so at least 41 bytes remain to reveal an overrun.
      alignas(16) uint8_t out[256];
      std::memset(out, 0xEE, sizeof out);
      // The source starts 3 bytes into its data, and the last argument alternates between 0 and 1
      // with the parity of the length.
      w7_owniCopy_8u_C1_W7(src.data() + 3, out + off, n, static_cast<int32_t>(n % 2));
      for (int i = 0; i < 256; ++i) {
        const bool inside = i >= off && i < off + n;
        ASSERT_EQ(inside ? src[static_cast<size_t>(3 + i - off)] : 0xEE, out[i]) << n << " off " << off;
      }
    }
  }
}

TEST(YVectorSse2Image, StatusesWriteNothing) {
  uint8_t img[16];
  std::memset(img, 0xEE, sizeof img);
  const uint8_t value[4] = {1, 2, 3, 4};
  // A null pointer returns -8 and a zero or negative size returns -6. This call has both faults
  // and expects -8, so the pointer check must come first; the fill with a null destination and a
  // 0x0 size pins the same order.
  EXPECT_EQ(-8, w7_ippiCopy_8u_C4R(nullptr, 4, img, 4, YVecSize{0, 1}));
  EXPECT_EQ(-8, w7_ippiCopy_8u_C4R(img, 4, nullptr, 4, YVecSize{1, 1}));
  EXPECT_EQ(-6, w7_ippiCopy_8u_C4R(img, 4, img + 8, 4, YVecSize{0, 1}));
  EXPECT_EQ(-6, w7_ippiCopy_8u_C4R(img, 4, img + 8, 4, YVecSize{1, -1}));
  EXPECT_EQ(-8, w7_ippiSet_8u_C4R(nullptr, img, 4, YVecSize{1, 1}));
  EXPECT_EQ(-8, w7_ippiSet_8u_C4R(value, nullptr, 4, YVecSize{0, 0}));
  EXPECT_EQ(-6, w7_ippiSet_8u_C4R(value, img, 4, YVecSize{2, 0}));
  for (uint8_t b : img) EXPECT_EQ(0xEE, b);
}

}  // namespace
