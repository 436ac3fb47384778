// Absolute value, flip and dot products of the SSE3 build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse3/YSse3Kernels.h"

namespace {

TEST(YVectorSse3Arithmetic, AbsClearsOnlyTheSignAtEveryAlignment) {
  // Signed zeros, an infinity and a denormal are included because a kernel that computes instead
  // of clearing bit 31 could alter them.
  const float specials[] = {-0.0f, 0.0f, -std::numeric_limits<float>::infinity(), -1e-40f, -3.5f, 2.0f};
  for (int32_t len = 1; len <= 40; ++len) {
    for (int32_t dof = 0; dof < 4; ++dof) {
      for (int32_t sof = 0; sof < 4; sof += 3) {
        alignas(16) float src[48];
        alignas(16) float out[48];
        alignas(16) float ref[48];
        for (int i = 0; i < 48; ++i) src[i] = specials[i % 6] * static_cast<float>(i + 1);
        // A negative NaN with a payload goes into the last element. The expected 0x7FC01234
        // differs from it in the sign bit alone, so the payload must survive.
        const uint32_t negNaN = 0xFFC01234u;
        std::memcpy(&src[sof + len - 1], &negNaN, 4);
        // Both buffers start with the same filler and are compared whole, so a store before or
        // after the len elements is caught too.
        std::fill(out, out + 48, 7.0f);
        std::fill(ref, ref + 48, 7.0f);
        ASSERT_EQ(t7_ippsAbs_32f(src + sof, out + dof, len), 0);
        ASSERT_EQ(px_ippsAbs_32f(src + sof, ref + dof, len), 0);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << len << " " << dof;
        uint32_t last;
        std::memcpy(&last, &out[dof + len - 1], 4);
        EXPECT_EQ(last, 0x7FC01234u);
        // The input is put where the output was, with the filler around it untouched, so the same
        // reference serves the in-place form.
        std::memcpy(out + dof, src + sof, len * 4);
        ASSERT_EQ(t7_ippsAbs_32f_I(out + dof, len), 0);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "in place " << len << " " << dof;
      }
    }
  }
  // Length 0 with null pointers gives -8, so the null check comes first.
  EXPECT_EQ(t7_ippsAbs_32f(nullptr, nullptr, 0), -8);
  float x = -1.0f;
  EXPECT_EQ(t7_ippsAbs_32f(&x, &x, 0), -6);
  EXPECT_EQ(t7_ippsAbs_32f_I(nullptr, 1), -8);
  EXPECT_EQ(t7_ippsAbs_32f_I(&x, -1), -6);
  EXPECT_EQ(x, -1.0f);
}

TEST(YVectorSse3Arithmetic, IntegerAndDoubleAbsKernels) {
  for (int32_t len = 1; len <= 35; ++len) {
    for (int32_t off = 0; off < 8; ++off) {
      alignas(16) int16_t s16[48], d16[48];
      alignas(16) int32_t s32[48], d32[48];
      alignas(16) double s64[48], d64[48];
      for (int i = 0; i < 48; ++i) {
        // Every third element is the type's minimum, whose magnitude does not fit. The kernels
        // must saturate: -32768 becomes 32767.
        s16[i] = static_cast<int16_t>(i % 3 == 0 ? INT16_MIN : (i % 3 == 1 ? -i * 100 : i));
        s32[i] = i % 3 == 0 ? INT32_MIN : (i % 3 == 1 ? -i * 100000 : i);
        s64[i] = i % 4 == 0 ? -0.0 : -static_cast<double>(i) * 1.5;
      }
      t7_ownippsAbs_16s(s16 + off, d16 + off, len);
      // The masks limit the shift to the positions an element can take in a 16-byte block: eight
      // for int16_t, four for int32_t, two for double.
      t7_ownippsAbs_32s(s32 + (off & 3), d32 + (off & 3), len);
      t7_ownippsAbs_64f(s64 + (off & 1), d64 + (off & 1), len);
      for (int32_t i = 0; i < len; ++i) {
        const int16_t x16 = s16[off + i];
        ASSERT_EQ(d16[off + i], x16 == INT16_MIN ? INT16_MAX : static_cast<int16_t>(std::abs(x16)));
        const int32_t x32 = s32[(off & 3) + i];
        ASSERT_EQ(d32[(off & 3) + i], x32 == INT32_MIN ? INT32_MAX : std::abs(x32));
        const double y = d64[(off & 1) + i];
        // -0.0 == 0.0 holds, so the equality below cannot see a sign left on a zero; signbit can.
        ASSERT_FALSE(std::signbit(y));
        ASSERT_EQ(y, std::fabs(s64[(off & 1) + i]));
      }
      // Runs last because it overwrites the source that the loop above compares with.
      t7_ownippsAbs_64f_I(s64, len);
      for (int32_t i = 0; i < len; ++i) ASSERT_FALSE(std::signbit(s64[i]));
    }
  }
}

// The dot product's order of summation, written out independently.
float ReferenceDot(const float* a, const float* b, int32_t n) {
  // Up to 15 elements, even-indexed products go to e and odd-indexed ones to o, but the last
  // product of an odd length joins o. For n = 3 the result is (p1 + p2) + p0.
  if (n <= 15) {
    float e = 0, o = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (i % 2 == 0 && i + 1 < n) e = e + a[i] * b[i];
      else o = o + a[i] * b[i];
    }
    return o + e;
  }
  float acc[4][4] = {};
  int32_t i = 0;
  auto addr = [](const float* p) { return reinterpret_cast<uintptr_t>(p); };
  // If either pointer is off a 16-byte boundary, leading products go one by one into lane 0 until
  // the chosen pointer reaches one. With b 4 bytes past a boundary, that takes three products. A
  // chosen pointer that is not even 4-byte aligned never gets there, so all products are added
  // this way.
  if (addr(a) % 16 != 0 || addr(b) % 16 != 0) {
    const float* chosen = (addr(b) % 4 != 0 && addr(a) % 4 == 0) ? a : b;
    const bool all = addr(chosen) % 4 != 0;
    for (; i < n && (all || addr(chosen + i) % 16 != 0); ++i) acc[0][0] = acc[0][0] + a[i] * b[i];
  }
  for (; n - i >= 16; i += 16) {
    // Product j goes to accumulator j / 4, lane j % 4; j = 6 lands in acc[1][2].
    for (int j = 0; j < 16; ++j) acc[j / 4][j % 4] = acc[j / 4][j % 4] + a[i + j] * b[i + j];
  }
  for (; n - i >= 2; i += 2) {
    acc[0][0] = acc[0][0] + a[i] * b[i];
    acc[0][1] = acc[0][1] + a[i + 1] * b[i + 1];
  }
  if (i < n) acc[0][0] = acc[0][0] + a[i] * b[i];
  float l[4];
  // Float addition is not associative, so this folding order is part of the expected result.
  for (int k = 0; k < 4; ++k) l[k] = (acc[0][k] + acc[1][k]) + (acc[2][k] + acc[3][k]);
  return (l[1] + l[3]) + (l[0] + l[2]);
}

TEST(YVectorSse3Arithmetic, DotProductFollowsItsSummationOrder) {
  alignas(16) float a[80];
  alignas(16) float b[80];
  for (int i = 0; i < 80; ++i) {
    // Values near 1e7 next to small ones, with some negative factors, make the rounding depend on
    // the order of the additions.
    a[i] = (i % 3 == 0) ? 1.0e7f + static_cast<float>(i) : 0.3f * static_cast<float>(i + 1);
    b[i] = (i % 4 == 1) ? -1.0f : 1.0f + 1.0f / static_cast<float>(i + 2);
  }
  for (int32_t n : {1, 2, 7, 15, 16, 17, 31, 32, 47, 60}) {
    for (int32_t oa = 0; oa < 4; ++oa) {
      for (int32_t ob = 0; ob < 4; ++ob) {
        float got = -1;
        ASSERT_EQ(t7_ippsDotProd_32f(a + oa, b + ob, n, &got), 0);
        // The reference gets the same pointers as the kernel because its order depends on their
        // addresses.
        const float want = ReferenceDot(a + oa, b + ob, n);
        ASSERT_EQ(std::memcmp(&got, &want, 4), 0) << n << " " << oa << " " << ob << " " << got << " " << want;
      }
    }
  }
  std::vector<float> ones(40, 1.0f);
  float r = 0;
  t7_ippsDotProd_32f(ones.data(), ones.data(), 15, &r);
  EXPECT_EQ(r, 15.0f);
  t7_ippsDotProd_32f(ones.data(), ones.data() + 1, 16, &r);
  EXPECT_EQ(r, 16.0f);
  EXPECT_EQ(t7_ippsDotProd_32f(a, b, 0, nullptr), -8);
  EXPECT_EQ(t7_ippsDotProd_32f(nullptr, b, 4, &r), -8);
  // A refused length must leave the result as it was, which the 5 makes visible.
  r = 5.0f;
  EXPECT_EQ(t7_ippsDotProd_32f(a, b, 0, &r), -6);
  EXPECT_EQ(r, 5.0f);
}

TEST(YVectorSse3Arithmetic, RealByComplexDotProduct) {
  alignas(16) float a[40];
  alignas(16) YVecComplex32f c[40];
  for (int i = 0; i < 40; ++i) {
    a[i] = static_cast<float>(i % 7) - 2.0f;
    c[i] = {static_cast<float>(i) * 0.5f, 3.0f - static_cast<float>(i % 5)};
  }
  for (int32_t n = 1; n <= 30; ++n) {
    // One element moves a by 4 bytes and c by 8, so at offset 1 neither starts on a 16-byte
    // boundary.
    for (int32_t off = 0; off < 2; ++off) {
      double re = 0, im = 0;
      for (int32_t i = 0; i < n; ++i) {
        re += static_cast<double>(a[off + i]) * c[off + i].re;
        im += static_cast<double>(a[off + i]) * c[off + i].im;
      }
      YVecComplex32f r;
      t7_DotProd_32f32fc(a + off, c + off, n, &r);
      // Small integers and halves: every partial sum is exact.
      EXPECT_EQ(r.re, static_cast<float>(re)) << n << " " << off;
      EXPECT_EQ(r.im, static_cast<float>(im)) << n << " " << off;
    }
  }
}

// The dispatcher reaches this build when slot 2 is selected.
TEST(YVectorSse3Arithmetic, DispatcherReachesTheSse3Build) {
  // Compares the table slots directly and leaves the selected index alone.
  EXPECT_EQ(ippsAbs_32f_arraddr[YVec::kBuildSse3], &t7_ippsAbs_32f);
  EXPECT_EQ(ippsAbs_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsAbs_32f_I);
  EXPECT_EQ(ippsFlip_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsFlip_32f_I);
  EXPECT_EQ(ippsDotProd_32f_arraddr[YVec::kBuildSse3], &t7_ippsDotProd_32f);
}

}  // namespace
