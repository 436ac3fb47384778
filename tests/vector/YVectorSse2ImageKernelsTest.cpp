/*
 * Exercises the SSE2 row kernels for pixel fills, channel copies and masked copies or fills, each
 * on a single run of pixels. Every test prepares the destination with a known background, calls
 * the kernel, then compares the buffer byte by byte, so a missing write and a stray one both fail.
 * Fills are swept over length, destination offset and the streaming switch; the masked kernels
 * share one mask and a table of callables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "vector/sse2/YVectorSse2.h"

namespace {

// Every fill writes whole pixels in channel order from the destination's
// start, at any alignment, streaming or not, and nothing beyond the run.
TEST(YVectorSse2ImageKernels, FillsOfEveryLayout) {
  struct Fill {
    int pixel;
    std::function<void(const uint8_t*, uint8_t*, int64_t, int32_t)> kernel;
  } fills[] = {{1, w7_owniSet_8u_C1_W7},  {3, w7_owniSet_8u_C3_W7},  {2, w7_owniSet_16s_C1_W7}, {6, w7_owniSet_16s_C3_W7},
               {8, w7_owniSet_16s_C4_W7}, {12, w7_owniSet_32f_C3_W7}, {16, w7_owniSet_32f_C4_W7}, {4, w7_owniSet_8u_C4_W7}};
  for (const Fill& f : fills) {
    // The kernel receives the pixel repeated through 64 bytes. Its values start at 1, so a 0 in
    // the output means an unwritten byte.
    uint8_t pattern[64];
    for (int i = 0; i < 64; ++i) pattern[i] = static_cast<uint8_t>(1 + i % f.pixel);
    for (int pixels = 1; pixels <= 30; ++pixels) {
      for (int off = 0; off < 16; off += 3) {
        for (int32_t streaming : {0, 1}) {
          // Room for the largest offset, 30 pixels of 16 bytes and at least one spare byte beyond,
          // where an overrun would show.
          alignas(16) uint8_t out[16 + 16 * 30 + 16];
          std::memset(out, 0, sizeof out);
          // The fill kernels take their length in bytes, not pixels: 5 pixels of 12 bytes pass 60.
          const int64_t bytes = static_cast<int64_t>(pixels) * f.pixel;
          f.kernel(pattern, out + off, bytes, streaming);
          for (int i = 0; i < static_cast<int>(sizeof out); ++i) {
            const bool inside = i >= off && i < off + bytes;
            ASSERT_EQ(inside ? 1 + (i - off) % f.pixel : 0, out[i]) << f.pixel << " px " << pixels << " off " << off;
          }
        }
      }
    }
  }
}

TEST(YVectorSse2ImageKernels, ChannelAndMaskedCopies) {
  uint8_t src[40], dst[40];
  for (int i = 0; i < 40; ++i) src[i] = static_cast<uint8_t>(i + 1);
  std::memset(dst, 0xEE, sizeof dst);
  // The count is in channel values, so 36 means nine pixels. The fourth byte of each pixel must
  // keep its 0xEE, and so must the tenth pixel.
  w7_owniCopy8u_AC4_W7(src, dst, 36);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(i < 36 && i % 4 != 3 ? src[i] : 0xEE, dst[i]) << i;
  int16_t s16[12], d16[12];
  for (int i = 0; i < 12; ++i) s16[i] = static_cast<int16_t>(-i), d16[i] = 500;
  w7_owniCopy16s_AC4_W7(s16, d16, 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(i % 4 != 3 ? s16[i] : 500, d16[i]);
  std::memset(dst, 0, sizeof dst);
  // Here the count is in pixels: nine source bytes land at offsets 0, 4, up to 32, and the bytes
  // between them stay untouched.
  w7_owniCopy8u_C1C4_W7(src, dst, 9);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(i % 4 == 0 && i < 36 ? src[i / 4] : 0, dst[i]) << i;
  uint8_t one[10];
  w7_owniCopy8u_C4C1_W7(src, one, 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(src[4 * i], one[i]);

  // Any nonzero mask byte selects its pixel, not just 1 or 255. Pixels 0, 2, 5, 6 and 8 are
  // written.
  const uint8_t mask[10] = {1, 0, 255, 0, 0, 7, 1, 0, 1, 0};
  // One row per masked kernel. The pixel size is in bytes, and call hides the element type behind
  // a byte pointer. For a fill, value holds the bytes of one pixel.
  struct Masked {
    const char* name;
    int pixel;
    std::function<void(uint8_t*)> call;
    std::vector<uint8_t> value;  // empty: copy of src
  };
  const float f1 = 2.5f;
  const int16_t v3[3] = {7, 8, 9};
  const float f3[3] = {1.0f, 2.0f, 3.0f};
  const uint8_t v8[16] = {42};
  const uint8_t p3[3] = {5, 6, 7};
  // None of these 240 bytes equals 0xEE, so a copied byte cannot be mistaken for the background.
  std::vector<uint8_t> raw(240);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7 + 3);
  auto bytesOf = [](const void* p, int n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  };
  // The lambdas capture the locals above by reference, so they may only be called while this test
  // body runs.
  const Masked cases[] = {
      {"copy8C1", 1, [&](uint8_t* d) { w7_owniCopy_8u_C1M_W7(raw.data(), d, 10, mask); }, {}},
      {"set8C1", 1, [&](uint8_t* d) { w7_owniSet_8u_C1M_W7(v8, d, 10, mask); }, bytesOf(v8, 1)},
      {"copy8C3", 3, [&](uint8_t* d) { w7_owniCopy_8u_C3M_W7(raw.data(), d, 10, mask); }, {}},
      {"set8C3", 3, [&](uint8_t* d) { w7_owniSet_8u_C3M_W7(p3, d, 10, mask); }, bytesOf(p3, 3)},
      {"copy16C1", 2, [&](uint8_t* d) { w7_owniCopy_16s_C1M_W7(reinterpret_cast<const int16_t*>(raw.data()), reinterpret_cast<int16_t*>(d), 10, mask); }, {}},
      {"set16C1", 2, [&](uint8_t* d) { w7_owniSet_16s_C1M_W7(v3[0], reinterpret_cast<int16_t*>(d), 10, mask); }, bytesOf(v3, 2)},
      {"copy16C3", 6, [&](uint8_t* d) { w7_owniCopy_16s_C3M_W7(reinterpret_cast<const int16_t*>(raw.data()), reinterpret_cast<int16_t*>(d), 10, mask); }, {}},
      {"set16C3", 6, [&](uint8_t* d) { w7_owniSet_16s_C3M_W7(v3, reinterpret_cast<int16_t*>(d), 10, mask); }, bytesOf(v3, 6)},
      {"copy32C1", 4, [&](uint8_t* d) { w7_owniCopy_32f_C1M_W7(reinterpret_cast<const float*>(raw.data()), reinterpret_cast<float*>(d), 10, mask); }, {}},
      {"set32C1", 4, [&](uint8_t* d) { w7_owniSet_32f_C1M_W7(f1, reinterpret_cast<float*>(d), 10, mask); }, bytesOf(&f1, 4)},
      {"copy32C3", 12, [&](uint8_t* d) { w7_owniCopy_32f_C3M_W7(reinterpret_cast<const float*>(raw.data()), reinterpret_cast<float*>(d), 10, mask); }, {}},
      {"set32C3", 12, [&](uint8_t* d) { w7_owniSet_32f_C3M_W7(f3, reinterpret_cast<float*>(d), 10, mask); }, bytesOf(f3, 12)},
  };
  for (const Masked& m : cases) {
    alignas(16) uint8_t out[256];
    std::memset(out, 0xEE, sizeof out);
    m.call(out);
    for (int i = 0; i < 256; ++i) {
      const int p = i / m.pixel;
      uint8_t expected = 0xEE;
      // A copy keeps each byte at its own offset, while a fill repeats its pixel. With 12-byte
      // pixels, byte 65 belongs to pixel 5, which is selected, and expects raw[65] or value[5].
      if (p < 10 && mask[p] != 0) expected = m.value.empty() ? raw[static_cast<size_t>(i)] : m.value[static_cast<size_t>(i % m.pixel)];
      ASSERT_EQ(expected, out[i]) << m.name << " at " << i;
    }
  }
}

}  // namespace
