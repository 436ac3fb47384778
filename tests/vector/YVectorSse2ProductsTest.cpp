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

std::vector<float> Values(size_t n, uint32_t seed) {
  std::vector<float> v(n);
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(static_cast<int32_t>(seed >> 9) % 20001 - 10000) / 1024.0f;
  }
  return v;
}

// Every length and alignment pair gives the sum within the rounding of a
// float sum of that length.
TEST(YVectorSse2Products, DotProductWithinRounding) {
  const std::vector<float> a = Values(1100, 1), b = Values(1100, 2);
  for (int32_t n : {1, 2, 3, 15, 16, 17, 31, 33, 100, 1000}) {
    for (int oa = 0; oa < 4; ++oa) {
      for (int ob = 0; ob < 4; ++ob) {
        double exact = 0, magnitude = 0;
        for (int32_t i = 0; i < n; ++i) {
          exact += static_cast<double>(a[oa + i]) * b[ob + i];
          magnitude += std::fabs(static_cast<double>(a[oa + i]) * b[ob + i]);
        }
        float dp = 0;
        ASSERT_EQ(0, w7_ippsDotProd_32f(a.data() + oa, b.data() + ob, n, &dp));
        EXPECT_NEAR(exact, dp, magnitude * n * 1.2e-7 + 1e-30) << n << " " << oa << " " << ob;
      }
    }
  }
  // Summation order of the short form and the sign of a zero sum.
  const float x[3] = {1e8f, 1.0f, -1e8f}, ones[3] = {1.0f, 1.0f, 1.0f};
  float dp;
  ASSERT_EQ(0, w7_ippsDotProd_32f(x, ones, 3, &dp));
  EXPECT_EQ((1.0f + -1e8f) + 1e8f, dp);
  const float negZero = -0.0f, one = 1.0f;
  ASSERT_EQ(0, w7_ippsDotProd_32f(&negZero, &one, 1, &dp));
  EXPECT_EQ(0u, Bits(dp));
  // Sixteen aligned elements: one product per lane, folded pairwise.
  alignas(16) float p[16], q[16];
  for (int i = 0; i < 16; ++i) {
    p[i] = i == 0 ? 1e8f : (i == 8 ? -1e8f : 1.0f);
    q[i] = 1.0f;
  }
  ASSERT_EQ(0, w7_ippsDotProd_32f(p, q, 16, &dp));
  // Lane 0 folds (1e8 + 1) + (-1e8 + 1) to 0, losing its two ones; the other
  // three lanes keep 4 each: 12 (an index-order sum would give 7).
  EXPECT_EQ(12.0f, dp);
}

TEST(YVectorSse2Products, ComplexDotProducts) {
  const std::vector<float> re = Values(64, 3);
  std::vector<YVecComplex32f> a(40), b(40);
  for (size_t i = 0; i < 40; ++i) {
    a[i] = {re[i], re[i + 1]};
    b[i] = {re[i + 2], -re[i + 3]};
  }
  for (int32_t n : {1, 2, 3, 8, 9, 17, 30}) {
    for (int off = 0; off < 2; ++off) {
      double er = 0, ei = 0, fr = 0, fi = 0;
      for (int32_t i = 0; i < n; ++i) {
        const YVecComplex32f x = a[off + i], y = b[i];
        er += static_cast<double>(x.re) * y.re - static_cast<double>(x.im) * y.im;
        ei += static_cast<double>(x.re) * y.im + static_cast<double>(x.im) * y.re;
        fr += static_cast<double>(re[off + i]) * y.re;
        fi += static_cast<double>(re[off + i]) * y.im;
      }
      YVecComplex32f out;
      w7_DotProd_32fc(a.data() + off, b.data(), n, &out);
      EXPECT_NEAR(er, out.re, 1e-3) << n;
      EXPECT_NEAR(ei, out.im, 1e-3) << n;
      w7_DotProd_32f32fc(re.data() + off, b.data(), n, &out);
      EXPECT_NEAR(fr, out.re, 1e-3) << n;
      EXPECT_NEAR(fi, out.im, 1e-3) << n;
    }
  }
}

// Element-wise products give the generic build's bits at every length.
TEST(YVectorSse2Products, ElementwiseProductsAgreeWithGenericBuild) {
  const std::vector<float> v = Values(300, 5);
  for (int32_t n : {1, 4, 5, 10, 11, 12, 19, 64, 99}) {
    for (int off = 0; off < 4; ++off) {
      for (float factor : {0.75f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        alignas(16) float x[120], y[120];
        std::memset(x, 0, sizeof x);
        std::memset(y, 0, sizeof y);
        ASSERT_EQ(0, w7_ippsMulC_32f(v.data() + 3, factor, x + off, n));
        for (int32_t i = 0; i < n; ++i) y[off + i] = v[3 + i] * factor;
        ASSERT_EQ(0, std::memcmp(x, y, sizeof x)) << n << " " << off;
        std::memcpy(x + off, v.data(), 4 * static_cast<size_t>(n));
        std::memcpy(y + off, v.data(), 4 * static_cast<size_t>(n));
        ASSERT_EQ(0, w7_ippsMulC_32f_I(factor, x + off, n));
        ASSERT_EQ(0, px_ippsMulC_32f_I(factor, y + off, n));
        ASSERT_EQ(0, std::memcmp(x, y, sizeof x)) << n << " " << off;
      }
      // Sources a whole element apart from alignment in turn, the destination
      // 0, 4, 8 and 12 bytes past a 16-byte boundary.
      std::vector<YVecComplex32f> a(static_cast<size_t>(n) + 1), b(static_cast<size_t>(n) + 1);
      for (int32_t i = 0; i <= n; ++i) {
        a[i] = {v[i], v[i + 50]};
        b[i] = {v[i + 100], v[i + 150]};
      }
      alignas(16) float c1[2 * 100 + 4], c2[2 * 100 + 4];
      std::memset(c1, 0, sizeof c1);
      std::memset(c2, 0, sizeof c2);
      const YVecComplex32f* x = a.data() + off % 2;
      const YVecComplex32f* y = b.data() + off / 2;
      ASSERT_EQ(0, w7_ippsMul_32fc(x, y, reinterpret_cast<YVecComplex32f*>(c1 + off), n));
      ASSERT_EQ(0, px_ippsMul_32fc(x, y, reinterpret_cast<YVecComplex32f*>(c2 + off), n));
      ASSERT_EQ(0, std::memcmp(c1, c2, sizeof c1)) << n << " " << off;
    }
  }
  const YVecComplex32f p{1, 2}, q{3, 4};
  YVecComplex32f r;
  ASSERT_EQ(0, w7_ippsMul_32fc(&p, &q, &r, 1));
  EXPECT_EQ(-5.0f, r.re);
  EXPECT_EQ(10.0f, r.im);
}

TEST(YVectorSse2Products, ConstantShortCutsAndStatuses) {
  const float src[4] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -2.0f,
                        FromBits(0x7F800001u)};
  for (float zero : {0.0f, -0.0f}) {
    float dst[4];
    ASSERT_EQ(0, w7_ippsMulC_32f(src, zero, dst, 4));
    for (float d : dst) EXPECT_EQ(0u, Bits(d));
  }
  float copy[4];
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
  EXPECT_EQ(-6, w7_ippsMulC_32f_I(1.0f, copy, 0));
  EXPECT_EQ(-8, w7_ippsMul_32fc(c, c, nullptr, 1));
  EXPECT_EQ(-6, w7_ippsMul_32fc(c, c, c, 0));

  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse2;
  EXPECT_EQ(&w7_ippsDotProd_32f, ippsDotProd_32f_arraddr[YVec::kBuildSse2]);
  EXPECT_EQ(&w7_ippsMul_32fc, ippsMul_32fc_arraddr[YVec::kBuildSse2]);
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
