/*
 * Compares the SSSE3 conversion kernels with their SSE3 counterparts by running both on the same
 * input and matching the output bytes. The integer-to-float kernels that write single precision
 * are also held to the plain C++ conversion, which would catch an error the two builds share.
 * Conversions from float, with rounding and scaling, are compared only between the builds. The
 * last test covers the public functions' argument checks and their entries in the dispatch tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/ssse3/YSsse3Convert.h"

namespace {

// Every integer-to-float kernel against its SSE3 counterpart and the plain
// conversion, over lengths that reach the loop and every tail block.
TEST(YVectorSsse3Convert, IntegerKernelsMatchTheSse3KernelsAtEveryAlignment) {
  alignas(16) int8_t s8[320];
  alignas(16) int16_t s16[160];
  alignas(16) int32_t s32[160];
  // 37 is odd, so the byte pattern goes through all 256 values before it repeats.
  for (int32_t i = 0; i < 320; ++i) s8[i] = static_cast<int8_t>(i * 37 - 128);
  for (int32_t i = 0; i < 160; ++i) {
    s16[i] = static_cast<int16_t>(i % 5 == 0 ? INT16_MIN : i * 409 - 32000);
    // The product is taken in uint32_t so that it wraps instead of overflowing a signed int. Many
    // results need rounding in float: i = 2 gives 33554439, which becomes 33554440.
    s32[i] = i % 7 == 0 ? INT32_MIN : (i % 7 == 1 ? INT32_MAX : static_cast<int32_t>(static_cast<uint32_t>(i) * 16777219u + 1u));
  }
  for (int32_t len : {1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 47, 100}) {
    for (int32_t so = 0; so < 4; ++so) {
      for (int32_t dof = 0; dof < 4; ++dof) {
        alignas(16) float a[128];
        alignas(16) float b[128];
        alignas(16) double wa[128];
        alignas(16) double wb[128];
        // The parameters are generic so that one lambda serves every source type. Its ASSERTs
        // leave only the lambda, and the remaining kernels still run.
        auto check = [&](auto v8, auto t7, const auto* src, const char* name) {
          std::fill(a, a + 128, -7.0f);
          std::fill(b, b + 128, -7.0f);
          v8(src + so, a + dof, len);
          t7(src + so, b + dof, len);
          // The whole arrays are compared, not just len elements: a store outside the range by one
          // build alone would replace a -7 and show up here.
          ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << name << " len=" << len << " so=" << so << " do=" << dof;
          for (int32_t i = 0; i < len; ++i) ASSERT_EQ(a[dof + i], static_cast<float>(src[so + i])) << name << i;
        };
        check(v8_ownippsCnvrt_8s32f, t7_ownippsCnvrt_8s32f, s8, "8s");
        // The same bytes read as unsigned put values with the top bit set through the kernel: -128
        // becomes 128, and in the 16-bit case below INT16_MIN becomes 32768.
        check(v8_ownippsCnvrt_8u32f, t7_ownippsCnvrt_8u32f, reinterpret_cast<const uint8_t*>(s8), "8u");
        check(v8_ownippsCnvrt_16s32f, t7_ownippsCnvrt_16s32f, s16, "16s");
        check(v8_ownippsCnvrt_16u32f, t7_ownippsCnvrt_16u32f, reinterpret_cast<const uint16_t*>(s16), "16u");
        check(v8_ownippsCnvrt_32s32f, t7_ownippsCnvrt_32s32f, s32, "32s");
        std::fill(wa, wa + 128, 1.5);
        std::fill(wb, wb + 128, 1.5);
        // A 16-byte vector holds two doubles, so dof & 1 already gives both positions of the
        // destination within it.
        v8_ownippsCnvrt_32s64f(s32 + so, wa + (dof & 1), len);
        t7_ownippsCnvrt_32s64f(s32 + so, wb + (dof & 1), len);
        ASSERT_EQ(0, std::memcmp(wa, wb, sizeof wa));
      }
    }
  }
}

// All 256 byte values, in the loop and in the 8-, 4-, 2- and 1-element tails.
TEST(YVectorSsse3Convert, SignedBytesGiveExactValues) {
  alignas(16) int8_t bytes[256];
  for (int32_t i = 0; i < 256; ++i) bytes[i] = static_cast<int8_t>(i - 128);
  for (int32_t len : {256, 15, 8, 4, 2, 1}) {
    // Steps by whole blocks, so 8, 4, 2 and 1 cover all 256 values; with 15 the last block starts
    // at 240 and ends at element 254.
    for (int32_t start = 0; start + len <= 256; start += len) {
      alignas(16) float out[256];
      v8_ownippsCnvrt_8s32f(bytes + start, out, len);
      for (int32_t i = 0; i < len; ++i) ASSERT_EQ(out[i], static_cast<float>(start + i - 128)) << start << " " << i;
    }
  }
}

TEST(YVectorSsse3Convert, ScaledAndHalfKernelsMatchTheSse3Kernels) {
  std::vector<float> src(40);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 1e-42f, std::numeric_limits<float>::infinity(),
                            -1e10f, 2.5f, -2.5f, 70000.5f};
  // Every third element is a special value. As 3 and 8 have no common factor, all eight appear by
  // i = 21: NaN, infinity, a negative zero, a subnormal, two halfway cases for the rounding mode,
  // and values beyond the 32-bit and 16-bit ranges. The others run from about -187 to 308, past
  // both ends of the 8-bit types.
  for (size_t i = 0; i < src.size(); ++i) src[i] = i % 3 == 0 ? specials[i % 8] : static_cast<float>(i) * 13.37f - 200.0f;
  std::vector<double> wide(src.begin(), src.end());
  for (int32_t round : {0, 1}) {
    for (int32_t scale : {-3, 0, 2}) {
      int8_t a8[40], b8[40];
      v8_ownippsCnvrt_32f8s_Sfs(src.data(), a8, 40, round, scale);
      t7_ownippsCnvrt_32f8s_Sfs(src.data(), b8, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(a8, b8, 40));
      uint8_t u8a[40], u8b[40];
      v8_ownippsCnvrt_32f8u_Sfs(src.data(), u8a, 40, round, scale);
      t7_ownippsCnvrt_32f8u_Sfs(src.data(), u8b, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(u8a, u8b, 40));
      int16_t a16[40], b16[40];
      v8_ownippsCnvrt_32f16s_Sfs(src.data(), a16, 40, round, scale);
      t7_ownippsCnvrt_32f16s_Sfs(src.data(), b16, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(a16, b16, sizeof a16));
      uint16_t u16a[40], u16b[40];
      v8_ownippsCnvrt_32f16u_Sfs(src.data(), u16a, 40, round, scale);
      t7_ownippsCnvrt_32f16u_Sfs(src.data(), u16b, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(u16a, u16b, sizeof u16a));
      int32_t a32[40], b32[40];
      v8_ownippsCnvrt_32f32s_Sfs(src.data(), a32, 40, round, scale);
      t7_ownippsCnvrt_32f32s_Sfs(src.data(), b32, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(a32, b32, sizeof a32));
      v8_ownippsCnvrt_64f32s_Sfs(wide.data(), a32, 40, round, scale);
      t7_ownippsCnvrt_64f32s_Sfs(wide.data(), b32, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(a32, b32, sizeof a32));
      uint16_t ha[40], hb[40];
      v8_ownippsCnvrt_32f16f_Asm(src.data(), ha, 40, round);
      t7_ownippsCnvrt_32f16f_Asm(src.data(), hb, 40, round);
      EXPECT_EQ(0, std::memcmp(ha, hb, sizeof ha));
      int16_t ia[40], ib[40];
      // Both builds read ha, the output of the v8 kernel above, so a mismatch here comes from this
      // conversion and not from an earlier one. The steps below share their input in the same way.
      v8_ownippsCnvrt_16f16s_Asm(ha, ia, 40, round, scale);
      t7_ownippsCnvrt_16f16s_Asm(ha, ib, 40, round, scale);
      EXPECT_EQ(0, std::memcmp(ia, ib, sizeof ia));
      v8_ownippsCnvrt_16s16f(a16, ha, 40, round);
      t7_ownippsCnvrt_16s16f(a16, hb, 40, round);
      EXPECT_EQ(0, std::memcmp(ha, hb, sizeof ha));
      float fa[40], fb[40];
      v8_ownippsCnvrt_16f32f(ha, fa, 40);
      t7_ownippsCnvrt_16f32f(ha, fb, 40);
      EXPECT_EQ(0, std::memcmp(fa, fb, sizeof fa));
    }
  }
  // The multiplier is 2 to the power -scale: 3 gives 1/8 and -2 gives 4.
  EXPECT_EQ(_mm_cvtss_f32(v8_ownsScaleMul_32f(3)), 0.125f);
  EXPECT_EQ(_mm_cvtss_f32(v8_ownsScaleMul_32f(-2)), 4.0f);
}

TEST(YVectorSsse3Convert, PublicChecksAndDispatch) {
  int16_t s16[3] = {-1, 0, 32767};
  int32_t s32[3] = {-1, 0, INT32_MAX};
  float out[3] = {9, 9, 9};
  EXPECT_EQ(v8_ippsConvert_16s32f(nullptr, out, 3), -8);
  EXPECT_EQ(v8_ippsConvert_16s32f(s16, nullptr, 3), -8);
  EXPECT_EQ(v8_ippsConvert_16s32f(s16, out, 0), -6);
  EXPECT_EQ(v8_ippsConvert_32s32f(nullptr, out, 3), -8);
  EXPECT_EQ(v8_ippsConvert_32s32f(s32, out, -1), -6);
  // The rejected calls must leave the destination untouched.
  EXPECT_EQ(out[0], 9.0f);
  EXPECT_EQ(v8_ippsConvert_16s32f(s16, out, 3), 0);
  EXPECT_EQ(out[2], 32767.0f);
  EXPECT_EQ(v8_ippsConvert_32s32f(s32, out, 3), 0);
  // INT32_MAX has 31 significant bits, so float rounds it up to 2^31.
  EXPECT_EQ(out[2], 2147483648.0f);
  EXPECT_EQ(ippsConvert_16s32f_arraddr[YVec::kBuildSsse3], &v8_ippsConvert_16s32f);
  EXPECT_EQ(ippsConvert_32s32f_arraddr[YVec::kBuildSsse3], &v8_ippsConvert_32s32f);
}

}  // namespace
