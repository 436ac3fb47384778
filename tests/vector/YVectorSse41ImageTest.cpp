// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>

#include <vector>

#include "vector/ssse3/YSsse3Kernels.h"

namespace {

// These tests check the image kernels that fill and copy pixels: plain, under a mask, for chosen
// channels and row by row. Destinations start out with a known filler, so the checks cover bytes a
// kernel must leave alone as well as those it must write. The fill kernels read their pixel from a
// pattern buffer that already holds it many times over. Lengths are not in one unit: the fills
// count bytes, the masked kernels pixels and the AC4 copies single channel values.
TEST(YVectorSse41Image, FillsRepeatTheirPixel) {
  struct Fill {
    void (*fn)(const uint8_t*, uint8_t*, int32_t, int32_t);
    // Pixel size in bytes, from 1 for one 8-bit channel to 16 for four floats.
    int pixel;
  } fills[] = {{p8_owniSet_8u_C1_W7, 1},  {p8_owniSet_8u_C3_W7, 3},  {p8_owniSet_8u_C4_W7, 4},
               {p8_owniSet_16s_C1_W7, 2}, {p8_owniSet_16s_C3_W7, 6}, {p8_owniSet_16s_C4_W7, 8},
               {p8_owniSet_32f_C3_W7, 12}, {p8_owniSet_32f_C4_W7, 16}};
  for (const Fill& f : fills) {
    uint8_t pattern[64];
    for (int i = 0; i < 64; ++i) pattern[i] = static_cast<uint8_t>(0xA0 + i % f.pixel);
    for (int pixels : {1, 2, 5, 16, 33}) {
      // Odd offsets leave the destination unaligned even for 16-bit and float pixels. The pattern
      // must still start at the first byte written, not at the next aligned one.
      for (int offset : {0, 1, 3}) {
        const int bytes = pixels * f.pixel;
        std::vector<uint8_t> dst(static_cast<size_t>(bytes + offset + 8), 0x11);
        // The last argument is 1 only for the 33-pixel run; the bytes written must follow the same
        // pattern either way.
        f.fn(pattern, dst.data() + offset, bytes, pixels > 16);
        for (int i = 0; i < offset; ++i) ASSERT_EQ(dst[static_cast<size_t>(i)], 0x11);
        for (int i = 0; i < bytes; ++i) ASSERT_EQ(dst[static_cast<size_t>(offset + i)], 0xA0 + i % f.pixel) << f.pixel;
        for (size_t i = static_cast<size_t>(offset + bytes); i < dst.size(); ++i) ASSERT_EQ(dst[i], 0x11);
      }
    }
  }
}

TEST(YVectorSse41Image, MaskedAndChannelCopies) {
  // 37 is no multiple of 8 or 16, so a rest is left after whole registers.
  const int n = 37;
  std::vector<uint8_t> src(4 * n), mask(n);
  for (int i = 0; i < 4 * n; ++i) src[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 5 + 1);
  // Each third pixel is off. The others carry different small values, since whatever is not 0
  // counts as on.
  for (int i = 0; i < n; ++i) mask[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i);
  std::vector<uint8_t> a(4 * n, 0xEE), b(4 * n, 0xEE), c(4 * n, 0xEE), d(4 * n, 0xEE);
  p8_owniCopy_8u_C1M_W7(src.data(), a.data(), n, mask.data());
  p8_owniCopy_8u_C3M_W7(src.data(), b.data(), n, mask.data());
  // Eight copies of a three-byte pixel.
  const uint8_t pattern[24] = {7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9, 7, 8, 9};
  p8_owniSet_8u_C3M_W7(pattern, c.data(), n, mask.data());
  p8_owniSet_8u_C1M_W7(pattern, d.data(), n, mask.data());
  for (int i = 0; i < n; ++i) {
    const bool on = mask[static_cast<size_t>(i)] != 0;
    EXPECT_EQ(a[static_cast<size_t>(i)], on ? src[static_cast<size_t>(i)] : 0xEE);
    // The one-channel fill gets the same pattern yet must write 7 throughout, so it may use only
    // the first byte.
    EXPECT_EQ(d[static_cast<size_t>(i)], on ? 7 : 0xEE);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(b[static_cast<size_t>(3 * i + k)], on ? src[static_cast<size_t>(3 * i + k)] : 0xEE);
      EXPECT_EQ(c[static_cast<size_t>(3 * i + k)], on ? 7 + k : 0xEE);
    }
  }
  std::vector<uint8_t> ac4(4 * n, 0x55);
  // The length is 148 channel values, not 37 pixels. The fourth channel of each pixel keeps the
  // destination's value.
  p8_owniCopy8u_AC4_W7(src.data(), ac4.data(), 4 * n);
  for (int i = 0; i < 4 * n; ++i) EXPECT_EQ(ac4[static_cast<size_t>(i)], i % 4 == 3 ? 0x55 : src[static_cast<size_t>(i)]);
  std::vector<int16_t> s16(4 * n), d16(4 * n, -5);
  for (int i = 0; i < 4 * n; ++i) s16[static_cast<size_t>(i)] = static_cast<int16_t>(i * 301);
  p8_owniCopy16s_AC4_W7(s16.data(), d16.data(), 4 * n);
  for (int i = 0; i < 4 * n; ++i) EXPECT_EQ(d16[static_cast<size_t>(i)], i % 4 == 3 ? -5 : s16[static_cast<size_t>(i)]);
  std::vector<uint8_t> planes(4 * n, 0x33), plane(n, 0);
  // Spreads one channel into the first of four and leaves the other three alone; the next call
  // gathers that first channel back out of four. Both count pixels.
  p8_owniCopy8u_C1C4_W7(src.data(), planes.data(), n);
  p8_owniCopy8u_C4C1_W7(src.data(), plane.data(), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(planes[static_cast<size_t>(4 * i)], src[static_cast<size_t>(i)]);
    EXPECT_EQ(planes[static_cast<size_t>(4 * i + 1)], 0x33);
    EXPECT_EQ(plane[static_cast<size_t>(i)], src[static_cast<size_t>(4 * i)]);
  }
  // Row copies with their own steps.
  std::vector<uint8_t> rows(3 * 20, 0);
  // Source rows start 40 bytes apart and destination rows 20, with 17 bytes copied from each of
  // three rows.
  p8_owniCopy8uas(src.data(), 40, rows.data(), 20, 17, 3);
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < 17; ++i) EXPECT_EQ(rows[static_cast<size_t>(20 * r + i)], src[static_cast<size_t>(40 * r + i)]);
    // The first byte past the row width lies in the gap between rows and must stay 0.
    EXPECT_EQ(rows[static_cast<size_t>(20 * r + 17)], 0);
  }
  std::vector<uint8_t> line(n, 0);
  p8_owniCopy_8u_C1_W7(src.data(), line.data(), n, 0);
  EXPECT_TRUE(std::equal(line.begin(), line.end(), src.begin()));
}

}  // namespace
