/*
 * Checks the SSE2 multiplication kernels: a real vector times a constant, into another array or in
 * place, and the element-wise complex product. Results must match plain multiplication or the
 * generic build bit for bit at several lengths and alignments. The second test covers the
 * constants 0 and 1, which do not behave like ordinary multiplication, along with status codes and
 * dispatch table entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// The 23 remaining bits reduce to -10000 to 10000, so each value is a multiple of 1/1024 of at
// most about 9.77 in size.
std::vector<float> Values(size_t n, uint32_t seed) {
  std::vector<float> v(n);
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<int32_t>(seed >> 9) % 20001 - 10000) / 1024.0f;
  }
  return v;
}

// Element-wise products give the generic build's bits at every length.
TEST(YVectorSse2Products, ElementwiseProductsAgreeWithGenericBuild) {
  const std::vector<float> v = Values(300, 5);
  for (int32_t n : {1, 4, 5, 10, 11, 12, 19, 64, 99}) {
    for (int off = 0; off < 4; ++off) {
      for (float factor : {0.75f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        alignas(16) float x[120], y[120];
        // Both arrays start zeroed and are later compared whole, so a write before the offset or
        // past element n also fails the comparison.
        std::memset(x, 0, sizeof x);
        std::memset(y, 0, sizeof y);
        ASSERT_EQ(0, w7_ippsMulC_32f(v.data() + 3, factor, x + off, n));
        for (int32_t i = 0; i < n; ++i) y[off + i] = v[3 + i] * factor;
        ASSERT_EQ(0, std::memcmp(x, y, sizeof x)) << n << " " << off;
        // Both arrays are refilled because the in-place form reads its input from the array it
        // overwrites.
        std::memcpy(x + off, v.data(), 4 * static_cast<size_t>(n));
        std::memcpy(y + off, v.data(), 4 * static_cast<size_t>(n));
        ASSERT_EQ(0, w7_ippsMulC_32f_I(factor, x + off, n));
        ASSERT_EQ(0, px_ippsMulC_32f_I(factor, y + off, n));
        ASSERT_EQ(0, std::memcmp(x, y, sizeof x)) << n << " " << off;
      }
      // Sources a whole element apart from alignment in turn, the destination
      // 0, 4, 8 and 12 bytes past a 16-byte boundary.
      std::vector<YVecComplex32f> a(static_cast<size_t>(n) + 1), b(static_cast<size_t>(n) + 1);
      // One element more than n is built, since either source may start at element 1. With n at 99
      // the highest value read is v[249], inside the 300.
      for (int32_t i = 0; i <= n; ++i) {
        a[i] = {v[i], v[i + 50]};
        b[i] = {v[i + 100], v[i + 150]};
      }
      alignas(16) float c1[2 * 100 + 4], c2[2 * 100 + 4];
      std::memset(c1, 0, sizeof c1);
      std::memset(c2, 0, sizeof c2);
      // Offsets 0 to 3 give the starts (0, 0), (1, 0), (0, 1) and (1, 1) for x and y, covering
      // every pairing of the two source alignments.
      const YVecComplex32f* x = a.data() + off % 2;
      const YVecComplex32f* y = b.data() + off / 2;
      ASSERT_EQ(0, w7_ippsMul_32fc(x, y, reinterpret_cast<YVecComplex32f*>(c1 + off), n));
      ASSERT_EQ(0, px_ippsMul_32fc(x, y, reinterpret_cast<YVecComplex32f*>(c2 + off), n));
      ASSERT_EQ(0, std::memcmp(c1, c2, sizeof c1)) << n << " " << off;
    }
  }
  // (1 + 2i)(3 + 4i) has real part 3 - 8 = -5 and imaginary part 4 + 6 = 10.
  const YVecComplex32f p{1, 2}, q{3, 4};
  YVecComplex32f r;
  ASSERT_EQ(0, w7_ippsMul_32fc(&p, &q, &r, 1));
  EXPECT_EQ(-5.0f, r.re);
  EXPECT_EQ(10.0f, r.im);
}

TEST(YVectorSse2Products, ConstantShortCutsAndStatuses) {
  const float src[4] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -2.0f,
                        FromBits(0x7F800001u)};
  // Real multiplication would give NaN for a NaN or an infinity and -0 for -2 times 0. A zero
  // constant of either sign must instead fill the output with +0.
  for (float zero : {0.0f, -0.0f}) {
    float dst[4];
    ASSERT_EQ(0, w7_ippsMulC_32f(src, zero, dst, 4));
    for (float d : dst) EXPECT_EQ(0u, Bits(d));
  }
  float copy[4];
  // A factor of 1 must copy the bits, because an actual multiplication would turn the signalling
  // NaN into a quiet one.
  ASSERT_EQ(0, w7_ippsMulC_32f(src, 1.0f, copy, 4));
  EXPECT_EQ(0, std::memcmp(src, copy, sizeof copy));  // the signalling NaN stays signalling
  float inPlace[4];
  std::memcpy(inPlace, src, sizeof inPlace);
  ASSERT_EQ(0, w7_ippsMulC_32f_I(1.0f, inPlace, 4));
  EXPECT_EQ(0, std::memcmp(src, inPlace, sizeof inPlace));
  ASSERT_EQ(0, w7_ippsMulC_32f_I(-0.0f, inPlace, 4));
  for (float d : inPlace) EXPECT_EQ(0u, Bits(d));

  float out = 5;
  YVecComplex32f c[1] = {{1, 1}};
  EXPECT_EQ(-8, w7_ippsDotProd_32f(src, nullptr, 0, &out));
  EXPECT_EQ(-6, w7_ippsDotProd_32f(src, src, 0, &out));
  EXPECT_EQ(5.0f, out);
  EXPECT_EQ(-8, w7_ippsMulC_32f(nullptr, 2.0f, copy, 1));
  EXPECT_EQ(-6, w7_ippsMulC_32f(src, 2.0f, copy, -1));
  EXPECT_EQ(-8, w7_ippsMulC_32f_I(2.0f, nullptr, 1));
  // The factor 1 still has its length checked, so the copying case does not bypass the status
  // rules.
  EXPECT_EQ(-6, w7_ippsMulC_32f_I(1.0f, copy, 0));
  EXPECT_EQ(-8, w7_ippsMul_32fc(c, c, nullptr, 1));
  EXPECT_EQ(-6, w7_ippsMul_32fc(c, c, c, 0));

  // The index is a global, so it is saved and put back for later tests. The checks in between use
  // EXPECT, which does not return early and so cannot skip the restore.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse2;
  EXPECT_EQ(&w7_ippsDotProd_32f, ippsDotProd_32f_arraddr[YVec::kBuildSse2]);
  EXPECT_EQ(&w7_ippsMul_32fc, ippsMul_32fc_arraddr[YVec::kBuildSse2]);
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
