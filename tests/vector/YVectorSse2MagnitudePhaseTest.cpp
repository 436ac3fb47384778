/*
 * Checks the SSE2 complex magnitude and phase kernels against the generic build, a
 * double-precision formula and tables of special inputs. Seeded samples pass through interleaved
 * and split forms, and results are compared within a tolerance or bit for bit. Special values run
 * both alone and among ordinary neighbours, because short inputs and full blocks can take
 * different paths. Status codes and the SSE2 dispatch table entries are checked at the end.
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

// Unsigned wraparound keeps the sequence repeatable. The shift leaves 24 bits, so the cast stays
// non-negative and the remainder minus 100000 spans -100000 to 100000, giving real parts up to
// about 1370 in size and imaginary parts up to about 710.
std::vector<YVecComplex32f> Samples(size_t n) {
  std::vector<YVecComplex32f> v(n);
  uint32_t seed = 11;
  for (auto& z : v) {
    seed = seed * 1664525u + 1013904223u;
    z.re = static_cast<float>(static_cast<int32_t>(seed >> 8) % 200001 - 100000) * 0.0137f;
    seed = seed * 1664525u + 1013904223u;
    z.im = static_cast<float>(static_cast<int32_t>(seed >> 8) % 200001 - 100000) * 0.0071f;
  }
  return v;
}

// Ordinary values: within a few units in the last place of the generic
// build at every length and alignment; the other kernels likewise.
TEST(YVectorSse2Magnitude, CloseToGenericBuild) {
  const std::vector<YVecComplex32f> z = Samples(80);
  for (int32_t n : {1, 2, 3, 7, 8, 9, 15, 16, 17, 40, 63}) {
    // Each step moves the source by 8 bytes and the destination by 4, so all four destination
    // offsets within 16 bytes occur. The highest sample read is 3 + 63 - 1 = 65, inside the 80
    // generated.
    for (int off = 0; off < 4; ++off) {
      alignas(16) float a[72], b[72];
      ASSERT_EQ(0, w7_ippsMagnitude_32fc(z.data() + off, a + off, n));
      ASSERT_EQ(0, px_ippsMagnitude_32fc(z.data() + off, b + off, n));
      for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(b[off + i], a[off + i], 3.5e-7 * b[off + i] + 1e-37) << n << " " << i;
      std::vector<float> re(static_cast<size_t>(n)), im(static_cast<size_t>(n)), two(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) re[i] = z[off + i].re, im[i] = z[off + i].im;
      w7_ownippsMagn_32f(re.data(), im.data(), two.data(), n);
      for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(b[off + i], two[i], 3.5e-7 * b[off + i]) << n;
      std::vector<double> zd(2 * static_cast<size_t>(n)), red(re.begin(), re.end()), imd(im.begin(), im.end());
      std::vector<double> d1(static_cast<size_t>(n)), d2(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) zd[2 * i] = re[i], zd[2 * i + 1] = im[i];
      w7_ownippsMagn_64fc64f(zd.data(), d1.data(), n);
      w7_ownippsMagn_64f(red.data(), imd.data(), d2.data(), n);
      for (int32_t i = 0; i < n; ++i) {
        // A float squared fits in a double without rounding, so only the sum and the root round
        // here, and both double kernels must equal this result exactly.
        const double exact = std::sqrt(red[i] * red[i] + imd[i] * imd[i]);
        ASSERT_EQ(exact, d1[i]);
        ASSERT_EQ(exact, d2[i]);
      }
    }
  }
}

TEST(YVectorSse2Magnitude, SpecialValues) {
  // Squaring 3e19 gives 9e38, above the float limit of about 3.4e38, while squaring 1e-20 gives
  // 1e-40, a subnormal whose root is still expected.
  struct Case {
    float re, im;
    int position;  // 0: alone (head or tail path), 1: inside a block of ordinary values
    float expected;  // NaN stands for "any NaN"
  } cases[] = {
      {0.0f, 0.0f, 0, 0.0f},      {0.0f, -0.0f, 1, 0.0f},   {kNaN, 1.0f, 0, kNaN},  {1.0f, kNaN, 1, kNaN},
      {3e19f, 0.0f, 0, kNaN},     {kInf, 1.0f, 1, kNaN},     {1e-20f, 0.0f, 0, std::sqrt(1e-40f)},
      {1e-20f, 0.0f, 1, std::sqrt(1e-40f)},
  };
  for (const Case& c : cases) {
    alignas(16) YVecComplex32f z[8];
    for (auto& e : z) e = {3.0f, 4.0f};
    alignas(16) float out[8];
    const int32_t n = c.position == 0 ? 1 : 8;
    z[c.position == 0 ? 0 : 5] = {c.re, c.im};
    ASSERT_EQ(0, w7_ippsMagnitude_32fc(z, out, n));
    const float got = out[c.position == 0 ? 0 : 5];
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << c.re << " " << c.im;
    else
      EXPECT_EQ(Bits(c.expected), Bits(got)) << c.re << " " << c.im << " pos " << c.position;
  }
  // An overflowing element beside a tiny sum in the same block gets +inf.
  alignas(16) YVecComplex32f z[8];
  for (auto& e : z) e = {3.0f, 4.0f};
  // The table above expects NaN for the same 3e19 on its own, so the result of an overflow depends
  // on what shares its block.
  z[2] = {3e19f, 0.0f};
  z[6] = {1e-20f, 0.0f};
  alignas(16) float out[8];
  ASSERT_EQ(0, w7_ippsMagnitude_32fc(z, out, 8));
  EXPECT_EQ(kInf, out[2]);
  EXPECT_EQ(5.0f, out[0]);

  // The first pair's squares sum to 2^31, one past the int32 maximum, so a sum wrapped to a signed
  // 32-bit value would miss the root of about 46340.95.
  const int16_t ints[8] = {-32768, -32768, 0, 0, 3, 4, -5, 12};
  float m[4];
  w7_ownippsMagn_16sc32f(ints, m, 4);
  EXPECT_NEAR(46340.95f, m[0], 0.02f);
  EXPECT_EQ(0u, Bits(m[1]));
  EXPECT_NEAR(5.0f, m[2], 2e-6f);
  EXPECT_NEAR(13.0f, m[3], 4e-6f);
  const float zeros[2] = {0.0f, -0.0f};
  float mz[2];
  w7_ownippsMagn_32f(zeros, zeros, mz, 2);
  EXPECT_EQ(0u, Bits(mz[0]));
  EXPECT_EQ(0u, Bits(mz[1]));

  // A null pointer is reported even when the length is zero, so pointers are checked before the
  // length.
  EXPECT_EQ(-8, w7_ippsMagnitude_32fc(nullptr, out, 0));
  EXPECT_EQ(-6, w7_ippsMagnitude_32fc(z, out, 0));
}

TEST(YVectorSse2Phase, SpecialCasesAndAccuracy) {
  const float pi = 3.14159274f, halfPi = 1.57079637f;
  // The signs of zeros choose the result, so (-0, -0) gives -pi. Extreme ratios are pinned to
  // exact limits: (1e38, 1) gives +0 and (-1e38, 5) gives pi.
  struct Case {
    float re, im, expected;
    float tolerance;  // 0: exact bits
  } cases[] = {
      {0.0f, 0.0f, 0.0f, 0},     {-0.0f, 0.0f, pi, 0},         {0.0f, -0.0f, -0.0f, 0},     {-0.0f, -0.0f, -pi, 0},
      {0.0f, 1.0f, halfPi, 0},   {0.0f, -1.0f, -halfPi, 0},    {-0.0f, -1.0f, -halfPi, 0},  {-1.0f, 0.0f, pi, 0},
      {-1.0f, -0.0f, -pi, 0},    {1.0f, -0.0f, -0.0f, 0},      {1.0f, 1.0f, 0.785398185f, 6e-7f},
      {-1.0f, 1.0f, 2.3561945f, 6e-7f}, {3.0f, 4.0f, 0.92729533f, 6e-7f}, {1e38f, 1.0f, 0.0f, 0},
      {1.0f, -1e38f, -halfPi, 0},  {-1e38f, 5.0f, pi, 0},
  };
  for (const Case& c : cases) {
    // Alone (head and tail paths) and inside the eight-element body.
    for (int32_t n : {1, 9}) {
      std::vector<YVecComplex32f> z(static_cast<size_t>(n), YVecComplex32f{2.0f, 1.0f});
      z[static_cast<size_t>(n / 2)] = {c.re, c.im};
      std::vector<float> out(static_cast<size_t>(n));
      ASSERT_EQ(0, w7_ippsPhase_32fc(z.data(), out.data(), n));
      const float got = out[static_cast<size_t>(n / 2)];
      if (c.tolerance == 0)
        EXPECT_EQ(Bits(c.expected), Bits(got)) << c.re << " " << c.im;
      else
        EXPECT_NEAR(c.expected, got, c.tolerance) << c.re << " " << c.im;
    }
  }
  for (YVecComplex32f z : {YVecComplex32f{kInf, 1.0f}, YVecComplex32f{1.0f, kNaN}, YVecComplex32f{1e-39f, 1e-40f}}) {
    float out;
    ASSERT_EQ(0, w7_ippsPhase_32fc(&z, &out, 1));
    EXPECT_TRUE(std::isnan(out));
  }
  const std::vector<YVecComplex32f> z = Samples(70);
  for (int off = 0; off < 4; ++off) {
    float a[64], b[64], c[64];
    std::vector<float> re(64), im(64);
    for (int i = 0; i < 63; ++i) re[i] = z[off + i].re, im[i] = z[off + i].im;
    ASSERT_EQ(0, w7_ippsPhase_32fc(z.data() + off, a, 63));
    ASSERT_EQ(0, px_ippsPhase_32fc(z.data() + off, b, 63));
    // The 63 elements make seven groups of eight and a tail of seven. The split form must match
    // the interleaved one to the bit, while the generic build is matched only within 6e-7.
    w7_Pase_32f_A6(re.data(), im.data(), c, 63);
    for (int i = 0; i < 63; ++i) {
      ASSERT_NEAR(b[i], a[i], 6e-7f) << i;
      ASSERT_EQ(Bits(a[i]), Bits(c[i])) << i;
    }
  }
  float out = 7;
  EXPECT_EQ(-8, w7_ippsPhase_32fc(nullptr, &out, -1));
  EXPECT_EQ(-6, w7_ippsPhase_32fc(z.data(), &out, 0));
  EXPECT_EQ(7.0f, out);
  EXPECT_EQ(&w7_ippsPhase_32fc, ippsPhase_32fc_arraddr[YVec::kBuildSse2]);
  EXPECT_EQ(&w7_ippsMagnitude_32fc, ippsMagnitude_32fc_arraddr[YVec::kBuildSse2]);
}

}  // namespace
