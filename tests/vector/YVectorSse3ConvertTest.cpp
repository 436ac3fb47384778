/*
 * Runs integer-to-float conversions on fixed patterns and compares the results with the C++ cast
 * of the same integers. A table of function pointers lets one loop drive the SSE2 and SSE3 kernels
 * over the same data, while the later tests call the SSE3 entry points, which also return a
 * status. Two process-wide states change on the way, the SSE control register and the dispatch
 * index; each is saved first and put back before the converted values are judged.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YVectorSse2.h"
#include "vector/sse3/YSse3Kernels.h"

namespace {

// The widening kernels of the SSE2 and SSE3 builds share their contract.
struct WideningKernels {
  const char* build;
  void (*s8)(const int8_t*, float*, int32_t);
  void (*u8)(const uint8_t*, float*, int32_t);
  void (*s16)(const int16_t*, float*, int32_t);
  void (*u16)(const uint16_t*, float*, int32_t);
  void (*s32)(const int32_t*, float*, int32_t);
  void (*s32to64)(const int32_t*, double*, int32_t);
};
const WideningKernels kWidening[] = {
    {"sse2", w7_ownippsCnvrt_8s32f, w7_ownippsCnvrt_8u32f, w7_ownippsCnvrt_16s32f, w7_ownippsCnvrt_16u32f,
     w7_ownippsCnvrt_32s32f, w7_ownippsCnvrt_32s64f},
    {"sse3", t7_ownippsCnvrt_8s32f, t7_ownippsCnvrt_8u32f, t7_ownippsCnvrt_16s32f, t7_ownippsCnvrt_16u32f,
     t7_ownippsCnvrt_32s32f, t7_ownippsCnvrt_32s64f},
};

// Every integer-to-float kernel against the plain conversion, over lengths,
// source and destination offsets, with guard values around the destination.
TEST(YVectorSse3Convert, KernelsMatchThePlainConversionAtEveryAlignment) {
  // Reads reach index 3 + 70 - 1 = 72 at most, so 96 elements cover each combination of offset and
  // length. With the arrays aligned to 16 bytes, the offset alone decides the alignment a kernel
  // sees.
  alignas(16) int8_t s8[96];
  alignas(16) int16_t s16[96];
  alignas(16) int32_t s32[96];
  for (int i = 0; i < 96; ++i) {
    // The narrowing wraps: i = 7 gives 131, stored as -125. Both signs occur, and the unsigned
    // kernel later reads the same bytes as values up to 255.
    s8[i] = static_cast<int8_t>(i * 37 - 128);
    s16[i] = static_cast<int16_t>(i % 3 == 0 ? -32768 : (i % 3 == 1 ? 32767 : i * 1234 - 40000));
    // Odd integers just above 2^24 have no exact float. For i = 2 the value 16777221 lies midway
    // between 16777220 and 16777222, so the kernel must round as the cast does.
    s32[i] = i % 4 == 0 ? INT32_MIN : (i % 4 == 1 ? INT32_MAX : (i % 4 == 2 ? (1 << 24) + 1 + 2 * i : -i * 9876543));
  }
  for (const WideningKernels& k : kWidening) {
    for (int32_t len = 1; len <= 70; ++len) {
      for (int32_t so = 0; so < 4; ++so) {
        for (int32_t dof = 0; dof < 4; ++dof) {
          alignas(16) float out[80];
          alignas(16) double wide[80];
          auto check = [&](const char* name, auto source) {
            for (int i = 0; i < 80; ++i) {
              const bool outside = i < dof || i >= dof + len;
              // Guards are compared as bits. Read as a float the pattern is about -6.3e18, far
              // outside int32, so an element the kernel skipped cannot pass for a converted one.
              ASSERT_TRUE(outside ? Bits(out[i]) == 0xDEADBEEFu : out[i] == static_cast<float>(source[so + i - dof]))
                  << k.build << " " << name << " len=" << len << " so=" << so << " do=" << dof << " i=" << i;
            }
          };
          auto reset = [&] {
            for (float& f : out) {
              const uint32_t guard = 0xDEADBEEFu;
              std::memcpy(&f, &guard, 4);
            }
          };
          reset();
          k.s8(s8 + so, out + dof, len);
          check("8s", s8);
          reset();
          k.u8(reinterpret_cast<const uint8_t*>(s8) + so, out + dof, len);
          check("8u", reinterpret_cast<const uint8_t*>(s8));
          reset();
          k.s16(s16 + so, out + dof, len);
          check("16s", s16);
          reset();
          k.u16(reinterpret_cast<const uint16_t*>(s16) + so, out + dof, len);
          check("16u", reinterpret_cast<const uint16_t*>(s16));
          reset();
          k.s32(s32 + so, out + dof, len);
          check("32s", s32);
          std::fill(wide, wide + 80, -7.5);
          // Two doubles fill 16 bytes, so offsets 0 and 1 cover the possible alignments; dof 2 and
          // 3 repeat them.
          k.s32to64(s32 + so, wide + (dof & 1), len);
          for (int32_t i = 0; i < len; ++i) ASSERT_EQ(wide[(dof & 1) + i], static_cast<double>(s32[so + i]));
          ASSERT_EQ(wide[(dof & 1) + len], -7.5);
        }
      }
    }
  }
}

TEST(YVectorSse3Convert, RoundingOfLargeIntegersFollowsTheCallersMode) {
  // To nearest, 16777217 is a tie that goes to the even 16777216, and 16777219 a tie that goes up
  // to 16777220. Toward zero, 16777219 becomes 16777218 and INT32_MAX drops to 2147483520, the
  // largest float below 2^31.
  const int32_t values[] = {(1 << 24) + 1, (1 << 24) + 3, INT32_MAX, INT32_MIN, -((1 << 24) + 3), 5, 6, 7, 8, 9};
  alignas(16) float out[10];
  ASSERT_EQ(t7_ippsConvert_32s32f(values, out, 10), 0);
  EXPECT_EQ(out[0], 16777216.0f);
  EXPECT_EQ(out[1], 16777220.0f);
  EXPECT_EQ(out[2], 2147483648.0f);
  EXPECT_EQ(out[3], -2147483648.0f);
  const unsigned int saved = _mm_getcsr();
  _mm_setcsr((saved & ~0x6000u) | 0x6000u);  // toward zero
  ASSERT_EQ(t7_ippsConvert_32s32f(values, out, 10), 0);
  _mm_setcsr(saved);
  EXPECT_EQ(out[1], 16777218.0f);
  EXPECT_EQ(out[2], 2147483520.0f);
  EXPECT_EQ(out[4], -16777218.0f);
}

TEST(YVectorSse3Convert, PublicChecksAndDispatch) {
  int16_t s[2] = {1, 2};
  int32_t t[2] = {1, 2};
  float out[2] = {9, 9};
  // A null pointer is reported before a bad length: this call has both and must return -8, not -6.
  EXPECT_EQ(t7_ippsConvert_16s32f(nullptr, out, 0), -8);
  EXPECT_EQ(t7_ippsConvert_16s32f(s, nullptr, 2), -8);
  EXPECT_EQ(t7_ippsConvert_16s32f(s, out, 0), -6);
  EXPECT_EQ(t7_ippsConvert_32s32f(nullptr, out, -1), -8);
  EXPECT_EQ(t7_ippsConvert_32s32f(t, out, -1), -6);
  EXPECT_EQ(out[0], 9.0f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse3;
  EXPECT_EQ(ippsConvert_16s32f_arraddr[YVec::kBuildSse3], &t7_ippsConvert_16s32f);
  EXPECT_EQ(ippsConvert_32s32f_arraddr[YVec::kBuildSse3], &t7_ippsConvert_32s32f);
  EXPECT_EQ(ippsConvert_16s32f(s, out, 2), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(out[1], 2.0f);
}

}  // namespace
