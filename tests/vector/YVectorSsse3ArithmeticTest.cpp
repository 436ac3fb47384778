/*
 * Compares the SSSE3 absolute-value and dot-product kernels with other builds down to the bit.
 * Absolute values run over many lengths and offsets beside the generic and SSE3 functions, and
 * whole arrays are compared so that a write outside the requested range is seen. A floating-point
 * dot product depends on the order of its additions, so ModelDot replays that order one element at
 * a time and the kernel must reproduce it. When both inputs start on a 16-byte boundary, the SSE3
 * kernel supplies the expected value instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/ssse3/YSsse3Arithmetic.h"

namespace {

TEST(YVectorSsse3Arithmetic, AbsMatchesTheGenericBuildAtEveryAlignment) {
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, -1e-42f,
                            -std::numeric_limits<float>::infinity(), -3.5f, 2.0f};
  for (int32_t len : {1, 2, 3, 7, 15, 16, 17, 33, 100}) {
    for (int32_t so = 0; so < 4; ++so) {
      for (int32_t dof = 0; dof < 4; ++dof) {
        alignas(16) float src[112];
        alignas(16) float a[112];
        alignas(16) float b[112];
        for (int32_t i = 0; i < 112; ++i) {
          // Scaling varies the finite values while each keeps its kind: -1e-42 times at most 112
          // is still a denormal.
          src[i] = specials[i % 6] * static_cast<float>(i + 1);
          a[i] = b[i] = 7.0f;
        }
        ASSERT_EQ(v8_ippsAbs_32f(src + so, a + dof, len), px_ippsAbs_32f(src + so, b + dof, len));
        ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << len << " " << so << " " << dof;
        // The array already holds absolute values, so a second pass in place must leave it equal
        // to b.
        ASSERT_EQ(v8_ippsAbs_32f_I(a + dof, len), 0);
        ASSERT_EQ(0, std::memcmp(a, b, sizeof a));
      }
    }
  }
  float f = 1.0f;
  EXPECT_EQ(v8_ippsAbs_32f(nullptr, &f, 1), -8);
  EXPECT_EQ(v8_ippsAbs_32f(&f, nullptr, 1), -8);
  EXPECT_EQ(v8_ippsAbs_32f(&f, &f, 0), -6);
  EXPECT_EQ(v8_ippsAbs_32f_I(nullptr, 1), -8);
  EXPECT_EQ(v8_ippsAbs_32f_I(&f, -1), -6);
}

// The integer kernels saturate the most negative value, in the vector loop
// and in the single steps alike, and agree with the SSE3 kernels.
TEST(YVectorSsse3Arithmetic, IntegerAbsSaturatesLikeTheSse3Kernels) {
  for (int32_t len : {1, 5, 8, 9, 16, 31, 40}) {
    for (int32_t off = 0; off < 8; ++off) {
      alignas(16) int16_t s16[64];
      alignas(16) int16_t a16[64] = {};
      alignas(16) int16_t b16[64] = {};
      alignas(16) int32_t s32[64];
      alignas(16) int32_t a32[64] = {};
      alignas(16) int32_t b32[64] = {};
      alignas(16) double s64[64];
      alignas(16) double a64[64] = {};
      alignas(16) double b64[64] = {};
      for (int32_t i = 0; i < 64; ++i) {
        s16[i] = static_cast<int16_t>(i % 3 == 0 ? INT16_MIN : (i % 3 == 1 ? -i * 1000 : i + INT16_MAX - 64));
        s32[i] = i % 3 == 0 ? INT32_MIN : (i % 3 == 1 ? -i * 70000 : INT32_MAX - i);
        s64[i] = i % 2 ? -0.0 : -static_cast<double>(i);
      }
      // The outputs start as zeros and are compared in full, which also covers the elements before
      // off and after off + len.
      v8_ownippsAbs_16s(s16 + off, a16 + off, len);
      t7_ownippsAbs_16s(s16 + off, b16 + off, len);
      ASSERT_EQ(0, std::memcmp(a16, b16, sizeof a16));
      v8_ownippsAbs_32s(s32 + off, a32 + off, len);
      t7_ownippsAbs_32s(s32 + off, b32 + off, len);
      ASSERT_EQ(0, std::memcmp(a32, b32, sizeof a32));
      v8_ownippsAbs_64f(s64 + off, a64 + off, len);
      t7_ownippsAbs_64f(s64 + off, b64 + off, len);
      ASSERT_EQ(0, std::memcmp(a64, b64, sizeof a64));
      for (int32_t i = off; i < off + len; ++i) {
        // The magnitude of -32768 does not fit in 16 bits, so 32767 is expected. Comparing the two
        // builds alone would miss an error they share.
        if (s16[i] == INT16_MIN) {
          EXPECT_EQ(a16[i], INT16_MAX);
        }
        if (s32[i] == INT32_MIN) {
          EXPECT_EQ(a32[i], INT32_MAX);
        }
      }
    }
  }
}

// Sums whose order decides the last bits: large and small magnitudes mixed.
float Value(int32_t i) { return (i % 4 == 0 ? 1.0e7f : 1.0f) * (i % 3 == 0 ? -1.0f : 1.0f) + 0.1f * static_cast<float>(i); }

// The order the misaligned dot product promises: lane sums by index class.
float At(const float* p) {
  // Some tests place floats at odd byte addresses, where reading through the pointer directly
  // would be undefined; copying the bytes is not.
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// Replays the kernel's additions in scalar code. Start addresses matter as well as values, because
// alignment decides how elements are dealt out to the running sums.
float ModelDot(const float* a, const float* b, int32_t n) {
  if (n <= 15) {
    float even = 0.0f;
    float odd = 0.0f;
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
      even = even + At(a + i) * At(b + i);
      odd = odd + At(a + i + 1) * At(b + i + 1);
    }
    // A leftover element has an even index yet joins the odd sum: for n = 7 that is element 6.
    if (i < n) odd = odd + At(a + i) * At(b + i);
    return odd + even;
  }
  // Sixteen running sums, seen as four groups of four lanes. Groups that a path does not use stay
  // 0.
  float lanes[4][4] = {};
  int32_t i = 0;
  const bool fourAligned = (reinterpret_cast<uintptr_t>(a) & 3) == 0 && (reinterpret_cast<uintptr_t>(b) & 3) == 0;
  auto aligned = [](const float* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; };
  if (fourAligned) {
    if (!aligned(a) && !aligned(b)) {
      // Single steps run until b reaches a 16-byte boundary, at most three for float-aligned data.
      // With a 4 and b 8 bytes past one, two steps align b and leave a 12 past.
      for (; !aligned(b + i); ++i) lanes[0][0] = lanes[0][0] + At(a + i) * At(b + i);
    }
    // If the inputs still disagree in alignment, four elements go into group 0 and then twelve at
    // a time into groups 0 to 2. With both aligned, sixteen at a time fill all four groups. Either
    // loop needs 16 elements left to go round again.
    if (!(aligned(a + i) && aligned(b + i))) {
      for (int k = 0; k < 4; ++k, ++i) lanes[0][k] = lanes[0][k] + At(a + i) * At(b + i);
      for (; n - i >= 16; i += 12) {
        for (int j = 0; j < 12; ++j) lanes[j / 4][j % 4] = lanes[j / 4][j % 4] + At(a + i + j) * At(b + i + j);
      }
    } else {
      for (; n - i >= 16; i += 16) {
        for (int j = 0; j < 16; ++j) lanes[j / 4][j % 4] = lanes[j / 4][j % 4] + At(a + i + j) * At(b + i + j);
      }
    }
  }
  // Takes the tail, or the whole input when a pointer is not even a multiple of 4. Here a leftover
  // element joins lane 0, unlike in the short form above.
  for (; n - i >= 2; i += 2) {
    lanes[0][0] = lanes[0][0] + At(a + i) * At(b + i);
    lanes[0][1] = lanes[0][1] + At(a + i + 1) * At(b + i + 1);
  }
  if (i < n) lanes[0][0] = lanes[0][0] + At(a + i) * At(b + i);
  float l[4];
  // The brackets are part of the model, since grouping the same sums differently could change the
  // last bit.
  for (int k = 0; k < 4; ++k) l[k] = (lanes[0][k] + lanes[1][k]) + (lanes[2][k] + lanes[3][k]);
  return (l[1] + l[3]) + (l[0] + l[2]);
}

TEST(YVectorSsse3Arithmetic, DotProductFollowsItsSummationOrder) {
  // Byte buffers allow starts that are not multiples of 4. The furthest byte used is 12 + 4 * 71 =
  // 296, within the 336 available.
  alignas(16) uint8_t rawA[4 * 80 + 16];
  alignas(16) uint8_t rawB[4 * 80 + 16];
  const int32_t offsets[] = {0, 1, 4, 5, 8, 12};  // bytes past a 16-byte boundary
  for (int32_t n : {1, 7, 15, 16, 17, 28, 29, 40, 64, 71}) {
    for (int32_t oa : offsets) {
      for (int32_t ob : offsets) {
        auto* a = reinterpret_cast<float*>(rawA + oa);
        auto* b = reinterpret_cast<float*>(rawB + ob);
        for (int32_t i = 0; i < n; ++i) {
          const float x = Value(i);
          const float y = Value(i + 5) * 0.5f;
          std::memcpy(a + i, &x, 4);
          std::memcpy(b + i, &y, 4);
        }
        float got = 0.0f;
        ASSERT_EQ(v8_ippsDotProd_32f(a, b, n, &got), 0);
        float expected = 0.0f;
        if (oa == 0 && ob == 0) {
          t7_DotProd_32f(a, b, n, &expected);  // same order as the SSE3 build
        } else {
          expected = ModelDot(a, b, n);
        }
        // Bits are compared without tolerance because a different order of additions is exactly
        // what this test has to detect.
        EXPECT_EQ(std::memcmp(&got, &expected, 4), 0) << "n=" << n << " oa=" << oa << " ob=" << ob;
      }
    }
  }
  float v = 1.0f;
  float r = 5.0f;
  EXPECT_EQ(v8_ippsDotProd_32f(nullptr, &v, 1, &r), -8);
  EXPECT_EQ(v8_ippsDotProd_32f(&v, nullptr, 1, &r), -8);
  EXPECT_EQ(v8_ippsDotProd_32f(&v, &v, 1, nullptr), -8);
  EXPECT_EQ(v8_ippsDotProd_32f(&v, &v, 0, &r), -6);
  // None of the refused calls may have stored a result.
  EXPECT_EQ(r, 5.0f);
}

TEST(YVectorSsse3Arithmetic, DispatcherReachesTheSsse3Build) {
  EXPECT_EQ(ippsAbs_32f_arraddr[YVec::kBuildSsse3], &v8_ippsAbs_32f);
  EXPECT_EQ(ippsAbs_32f_I_arraddr[YVec::kBuildSsse3], &v8_ippsAbs_32f_I);
  EXPECT_EQ(ippsDotProd_32f_arraddr[YVec::kBuildSsse3], &v8_ippsDotProd_32f);
}

}  // namespace
