// Absolute values, products and dot products of the SSE2, SSE3, SSSE3 and
// SSE4.1 builds: one suite run over each of these builds the processor can
// run. The builds part in one place, the order in which a misaligned dot
// product sums, stated once below as a model per build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorProcessor.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
// The SSE4.1 build's names of the SSSE3 kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

namespace {

// A float read from wherever it lies, aligned or not.
float At(const float* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

bool Aligned16(const float* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }
bool Aligned4(const float* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }

// Up to 15 elements every build sums in pairs into an even and an odd sum, an
// odd last product into the odd sum, and returns odd + even.
float ShortDot(const float* a, const float* b, int32_t n) {
  float even = 0.0f, odd = 0.0f;
  int32_t i = 0;
  for (; i + 2 <= n; i += 2) {
    even = even + At(a + i) * At(b + i);
    odd = odd + At(a + i + 1) * At(b + i + 1);
  }
  if (i < n) odd = odd + At(a + i) * At(b + i);
  return odd + even;
}

// Longer ones sum into four accumulators of four lanes, finish in pairs into
// lanes 0 and 1 and a last product into lane 0, and join the lanes as
// T = (A + B) + (C + D), then (T1 + T3) + (T0 + T2).
struct Lanes {
  float acc[4][4] = {};
  void Add(int block, int lane, float product) { acc[block][lane] = acc[block][lane] + product; }
  float Finish(const float* a, const float* b, int32_t i, int32_t n) {
    for (; n - i >= 2; i += 2) {
      Add(0, 0, At(a + i) * At(b + i));
      Add(0, 1, At(a + i + 1) * At(b + i + 1));
    }
    if (i < n) Add(0, 0, At(a + i) * At(b + i));
    float t[4];
    for (int k = 0; k < 4; ++k) t[k] = (acc[0][k] + acc[1][k]) + (acc[2][k] + acc[3][k]);
    return (t[1] + t[3]) + (t[0] + t[2]);
  }
  // Blocks of `step` products, lane j % 4 of accumulator j / 4, while 16 remain.
  int32_t Blocks(const float* a, const float* b, int32_t i, int32_t n, int step) {
    for (; n - i >= 16; i += step) {
      for (int j = 0; j < step; ++j) Add(j / 4, j % 4, At(a + i + j) * At(b + i + j));
    }
    return i;
  }
};

// Where the builds part. The SSE3 build steps single products into lane 0
// until one vector (b, unless only a is 4-byte aligned) reaches a 16-byte
// boundary, for the whole length when that vector is not 4-byte aligned, then
// takes blocks of 16.
float Sse3Dot(const float* a, const float* b, int32_t n) {
  if (n <= 15) return ShortDot(a, b, n);
  Lanes lanes;
  int32_t i = 0;
  if (!Aligned16(a) || !Aligned16(b)) {
    const float* chosen = (!Aligned4(b) && Aligned4(a)) ? a : b;
    const bool all = !Aligned4(chosen);
    for (; i < n && (all || !Aligned16(chosen + i)); ++i) lanes.Add(0, 0, At(a + i) * At(b + i));
  }
  i = lanes.Blocks(a, b, i, n, 16);
  return lanes.Finish(a, b, i, n);
}

// The SSSE3 build, and so the SSE4.1 build, sums a vector that is not 4-byte
// aligned in pairs only; otherwise it steps single products into lane 0 until
// b reaches a 16-byte boundary (when neither starts on one), and when a is
// still off one, four products into the lanes of the first accumulator, then
// blocks of 12 into the first three accumulators; both aligned, blocks of 16.
float Ssse3Dot(const float* a, const float* b, int32_t n) {
  if (n <= 15) return ShortDot(a, b, n);
  Lanes lanes;
  int32_t i = 0;
  if (Aligned4(a) && Aligned4(b)) {
    if (!Aligned16(a) && !Aligned16(b)) {
      for (; !Aligned16(b + i); ++i) lanes.Add(0, 0, At(a + i) * At(b + i));
    }
    if (!(Aligned16(a + i) && Aligned16(b + i))) {
      for (int k = 0; k < 4; ++k, ++i) lanes.Add(0, k, At(a + i) * At(b + i));
      i = lanes.Blocks(a, b, i, n, 12);
    } else {
      i = lanes.Blocks(a, b, i, n, 16);
    }
  }
  return lanes.Finish(a, b, i, n);
}

struct ArithmeticBuild {
  decltype(&t7_ippsAbs_32f) abs;
  decltype(&t7_ippsAbs_32f_I) absInPlace;
  decltype(&t7_ownippsAbs_16s) abs16s;
  decltype(&t7_ownippsAbs_32s) abs32s;
  decltype(&t7_ownippsAbs_64f) abs64f;
  decltype(&t7_ippsDotProd_32f) dot;
  decltype(&t7_DotProd_32f) dotKernel;
  decltype(&t7_ippsFlip_32f_I) flip;
  decltype(&t7_ippsMulC_32f) mulC;
  decltype(&t7_ippsMulC_32f_I) mulCInPlace;
  decltype(&t7_ippsMul_32fc) mul;
  decltype(&t7_ownsMulC_32f) mulCKernel;
  decltype(&t7_ownsMulC_32f_I) mulCKernelInPlace;
  decltype(&t7_ownsMul_32fc) mulKernel;
  float (*order)(const float*, const float*, int32_t);  // the build's summation order, if pinned
  // Members the SSE3 build alone has (null elsewhere).
  decltype(&t7_ownippsAbs_64f_I) abs64fInPlace;
  // Members the SSE2 build lacks (null there).
  decltype(&t7_ownsMul_32fc_I) mulKernelInPlace;
  // The real-by-complex dot product of the SSE2 and SSE3 builds and the
  // complex one of the SSE2 build (null elsewhere).
  decltype(&w7_DotProd_32f32fc) realByComplexDot;
  decltype(&w7_DotProd_32fc) complexDot;
};

#define ARITHMETIC_BUILD(P, ORDER)                                                                                \
  P##_ippsAbs_32f, P##_ippsAbs_32f_I, P##_ownippsAbs_16s, P##_ownippsAbs_32s, P##_ownippsAbs_64f, P##_ippsDotProd_32f, \
      P##_DotProd_32f, P##_ippsFlip_32f_I, P##_ippsMulC_32f, P##_ippsMulC_32f_I, P##_ippsMul_32fc, P##_ownsMulC_32f,    \
      P##_ownsMulC_32f_I, P##_ownsMul_32fc, ORDER

const ArithmeticBuild& Members(int build) {
  // The SSE2 build's order is not pinned: its sums stay within rounding.
  static const ArithmeticBuild sse2{ARITHMETIC_BUILD(w7, nullptr), nullptr, nullptr, w7_DotProd_32f32fc, w7_DotProd_32fc};
  static const ArithmeticBuild sse3{ARITHMETIC_BUILD(t7, Sse3Dot), t7_ownippsAbs_64f_I, t7_ownsMul_32fc_I, t7_DotProd_32f32fc,
                                    nullptr};
  static const ArithmeticBuild ssse3{ARITHMETIC_BUILD(v8, Ssse3Dot), nullptr, v8_ownsMul_32fc_I, nullptr, nullptr};
  static const ArithmeticBuild sse41{ARITHMETIC_BUILD(p8, Ssse3Dot), nullptr, p8_ownsMul_32fc_I, nullptr, nullptr};
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef ARITHMETIC_BUILD

// A processor code that makes the static-init entry choose the build.
int32_t CpuCodeOf(int build) { return YVecBuilds::ByBuild(build, 0x06, 0x08, 0x21, 0x26); }

class YVectorArithmeticBuilds : public YVecBuilds::MembersSuite<ArithmeticBuild, Members> {};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorArithmeticBuilds,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

// The builds that have a real-by-complex dot product.
class YVectorArithmeticBuildsSse2Sse3 : public YVectorArithmeticBuilds {};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorArithmeticBuildsSse2Sse3,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2, YVec::kBuildSse3})),
                         YVecBuilds::ParamName);

// The float absolute value clears the sign bit and nothing else (a NaN keeps
// its payload, a subnormal its bits), as the generic build does, at every
// source and destination alignment, into a buffer and in place; arguments are
// checked before anything is written.
TEST_P(YVectorArithmeticBuilds, AbsClearsOnlyTheSignAtEveryAlignment) {
  const float in[] = {-0.0f, -kInf, FromBits(0xFFC0ABCDu), FromBits(0x80000001u), -2.5f};
  const uint32_t want[] = {0u, 0x7F800000u, 0x7FC0ABCDu, 0x00000001u, Bits(2.5f)};
  float out[5];
  ASSERT_EQ(M().abs(in, out, 5), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bits(out[i]), want[i]) << i;

  const float specials[] = {kNaN, -0.0f, 0.0f, -kInf, -1e-40f, -1e-42f, -3.5f, 2.0f};
  std::vector<int32_t> lengths;
  for (int32_t len = 1; len <= 40; ++len) lengths.push_back(len);
  lengths.push_back(100);
  for (int32_t len : lengths) {
    for (int32_t sof = 0; sof < 4; ++sof) {
      for (int32_t dof = 0; dof < 4; ++dof) {
        alignas(16) float src[112];
        alignas(16) float mine[112];
        alignas(16) float theirs[112];
        for (int32_t i = 0; i < 112; ++i) {
          src[i] = specials[i % 8] * static_cast<float>(i + 1);
          mine[i] = theirs[i] = 7.0f;
        }
        std::memcpy(&src[sof + len - 1], "\x34\x12\xC0\xFF", 4);  // a negative NaN last
        ASSERT_EQ(M().abs(src + sof, mine + dof, len), px_ippsAbs_32f(src + sof, theirs + dof, len));
        ASSERT_EQ(0, std::memcmp(mine, theirs, sizeof mine)) << len << " " << sof << " " << dof;
        EXPECT_EQ(Bits(mine[dof + len - 1]), 0x7FC01234u);
        std::memcpy(mine + dof, src + sof, static_cast<size_t>(len) * 4);
        ASSERT_EQ(M().absInPlace(mine + dof, len), 0);
        ASSERT_EQ(0, std::memcmp(mine, theirs, sizeof mine)) << "in place " << len << " " << sof << " " << dof;
      }
    }
  }
  float f = -1.0f;
  EXPECT_EQ(M().abs(nullptr, &f, 1), -8);
  EXPECT_EQ(M().abs(&f, nullptr, 1), -8);
  EXPECT_EQ(M().abs(nullptr, nullptr, 0), -8);
  EXPECT_EQ(M().abs(&f, &f, 0), -6);
  EXPECT_EQ(M().absInPlace(nullptr, 1), -8);
  EXPECT_EQ(M().absInPlace(&f, -1), -6);
  EXPECT_EQ(f, -1.0f);
}

// The integer kernels saturate the most negative value, in the vector loop and
// in the single steps alike; the double kernels clear the sign, into a buffer
// and in place (the SSE3 build's in-place kernel); nothing past the count is
// written.
TEST_P(YVectorArithmeticBuilds, IntegerAndDoubleAbsKernels) {
  const int16_t s16[] = {-32768, -32767, -1, 0, 32767, -5, 100, -32768, 7};
  const int16_t w16[] = {32767, 32767, 1, 0, 32767, 5, 100, 32767, 7};
  int16_t o16[9];
  M().abs16s(s16, o16, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(o16[i], w16[i]) << i;
  const int32_t s32[] = {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX, INT32_MIN};
  const int32_t w32[] = {INT32_MAX, INT32_MAX, 1, 0, INT32_MAX, INT32_MAX};
  int32_t o32[6];
  M().abs32s(s32, o32, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o32[i], w32[i]) << i;

  for (int32_t len = 1; len <= 40; ++len) {
    for (int32_t off = 0; off < 8; ++off) {
      alignas(16) int16_t a16[64], d16[64];
      alignas(16) int32_t a32[64], d32[64];
      alignas(16) double a64[64], d64[64];
      for (int32_t i = 0; i < 64; ++i) {
        a16[i] = static_cast<int16_t>(i % 3 == 0 ? INT16_MIN : (i % 3 == 1 ? -i * 1000 : i + INT16_MAX - 64));
        a32[i] = i % 3 == 0 ? INT32_MIN : (i % 3 == 1 ? -i * 70000 : INT32_MAX - i);
        a64[i] = i % 4 == 0 ? -0.0 : i % 4 == 1 ? -std::numeric_limits<double>::infinity() : -1.5e299 * i;
        d16[i] = 9;
        d32[i] = 9;
        d64[i] = 9.0;
      }
      M().abs16s(a16 + off, d16 + off, len);
      M().abs32s(a32 + off, d32 + off, len);
      M().abs64f(a64 + off, d64 + off, len);
      for (int32_t i = 0; i < 64; ++i) {
        const bool inside = i >= off && i < off + len;
        const int16_t want16 = a16[i] == INT16_MIN ? INT16_MAX : static_cast<int16_t>(std::abs(a16[i]));
        const int32_t want32 = a32[i] == INT32_MIN ? INT32_MAX : std::abs(a32[i]);
        const double want64 = inside ? std::fabs(a64[i]) : 9.0;
        ASSERT_EQ(d16[i], inside ? want16 : 9) << len << " " << off << " " << i;
        ASSERT_EQ(d32[i], inside ? want32 : 9) << len << " " << off << " " << i;
        ASSERT_EQ(std::memcmp(&d64[i], &want64, sizeof want64), 0) << len << " " << off << " " << i;
      }
      if (!M().abs64fInPlace) continue;
      M().abs64fInPlace(a64 + off, len);
      for (int32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(std::signbit(a64[i]), i < off || i >= off + len) << len << " " << off << " " << i;
      }
    }
  }
}

// Sums whose order decides the last bits: large and small magnitudes mixed.
float Value(int32_t i) { return (i % 4 == 0 ? 1.0e7f : 1.0f) * (i % 3 == 0 ? -1.0f : 1.0f) + 0.1f * static_cast<float>(i); }

// Every length and byte offset past a 16-byte boundary gives the bits of the
// build's summation order, within the rounding of a float sum of that length;
// both vectors aligned, every build with a pinned order sums in the SSE3
// build's order.
TEST_P(YVectorArithmeticBuilds, DotProductFollowsItsSummationOrder) {
  alignas(16) uint8_t rawA[4 * 1000 + 16];
  alignas(16) uint8_t rawB[4 * 1000 + 16];
  const int32_t offsets[] = {0, 1, 4, 5, 8, 12};
  for (int32_t n : {1, 2, 3, 7, 15, 16, 17, 20, 28, 29, 31, 32, 33, 40, 47, 60, 64, 71, 100, 1000}) {
    for (int32_t oa : offsets) {
      for (int32_t ob : offsets) {
        auto* a = reinterpret_cast<float*>(rawA + oa);
        auto* b = reinterpret_cast<float*>(rawB + ob);
        double exact = 0.0, magnitude = 0.0;
        for (int32_t i = 0; i < n; ++i) {
          const float x = Value(i);
          const float y = Value(i + 5) * 0.5f;
          std::memcpy(a + i, &x, 4);
          std::memcpy(b + i, &y, 4);
          exact += static_cast<double>(x) * y;
          magnitude += std::fabs(static_cast<double>(x) * y);
        }
        float got = 0.0f;
        ASSERT_EQ(M().dot(a, b, n, &got), 0);
        EXPECT_NEAR(got, exact, n * FLT_EPSILON * magnitude) << "n=" << n << " oa=" << oa << " ob=" << ob;
        float kernel = 0.0f;
        M().dotKernel(a, b, n, &kernel);
        EXPECT_EQ(Bits(kernel), Bits(got));
        if (!M().order) continue;
        const float expected = M().order(a, b, n);
        EXPECT_EQ(Bits(got), Bits(expected)) << "n=" << n << " oa=" << oa << " ob=" << ob;
        if (oa == 0 && ob == 0) {
          float sse3 = 0.0f;
          t7_DotProd_32f(a, b, n, &sse3);
          EXPECT_EQ(Bits(got), Bits(sse3)) << "n=" << n;
        }
      }
    }
  }
}

TEST_P(YVectorArithmeticBuilds, DotProductSpecialCasesAndArgumentChecks) {
  float r = 0.0f;
  // The odd last product joins the odd sum: (1 + -1e8) + 1e8.
  const float a3[] = {1e8f, 1.0f, -1e8f}, b3[] = {1.0f, 1.0f, 1.0f};
  ASSERT_EQ(M().dot(a3, b3, 3, &r), 0);
  EXPECT_EQ(r, (1.0f + -1e8f) + 1e8f);
  // A lone -0 product sums to +0.
  const float negZero[] = {-0.0f}, one[] = {1.0f};
  ASSERT_EQ(M().dot(negZero, one, 1, &r), 0);
  EXPECT_EQ(Bits(r), 0u);
  // Sixteen aligned elements, one product per lane of each block: lane 0
  // folds (1e8 + 1) + (-1e8 + 1) to 0, losing its two ones; the other three
  // lanes keep 4 each: 12 (an index-order sum would give 7).
  alignas(16) float p[16], q[16];
  for (int i = 0; i < 16; ++i) {
    p[i] = i == 0 ? 1e8f : (i == 8 ? -1e8f : 1.0f);
    q[i] = 1.0f;
  }
  ASSERT_EQ(M().dot(p, q, 16, &r), 0);
  EXPECT_EQ(r, 12.0f);
  // Opposite infinities poison the sum on the block path.
  std::vector<float> c(20, 1.0f), d(20, 1.0f);
  c[13] = kInf;
  c[17] = -kInf;
  ASSERT_EQ(M().dot(c.data(), d.data(), 20, &r), 0);
  EXPECT_TRUE(std::isnan(r));
  // Exact sums on the short and the block paths, one vector a float off.
  const std::vector<float> ones(40, 1.0f);
  ASSERT_EQ(M().dot(ones.data(), ones.data(), 15, &r), 0);
  EXPECT_EQ(r, 15.0f);
  ASSERT_EQ(M().dot(ones.data(), ones.data() + 1, 16, &r), 0);
  EXPECT_EQ(r, 16.0f);

  float v = 1.0f;
  r = 5.0f;
  EXPECT_EQ(M().dot(nullptr, &v, 1, &r), -8);
  EXPECT_EQ(M().dot(&v, nullptr, 1, &r), -8);
  EXPECT_EQ(M().dot(&v, &v, 1, nullptr), -8);
  EXPECT_EQ(M().dot(&v, &v, 0, nullptr), -8);
  EXPECT_EQ(M().dot(&v, &v, 0, &r), -6);
  EXPECT_EQ(r, 5.0f);
}

// The SSE2 and SSE3 builds alone have a real-by-complex dot product, the
// SSE2 build alone a complex one. Small integers and halves: every partial
// sum is exact, whatever the order.
TEST_P(YVectorArithmeticBuildsSse2Sse3, ComplexDotProducts) {
  alignas(16) float a[40];
  alignas(16) YVecComplex32f c[40];
  for (int i = 0; i < 40; ++i) {
    a[i] = static_cast<float>(i % 7) - 2.0f;
    c[i] = {static_cast<float>(i) * 0.5f, 3.0f - static_cast<float>(i % 5)};
  }
  for (int32_t n = 1; n <= 30; ++n) {
    for (int32_t off = 0; off < 2; ++off) {
      double re = 0, im = 0;
      for (int32_t i = 0; i < n; ++i) {
        re += static_cast<double>(a[off + i]) * c[off + i].re;
        im += static_cast<double>(a[off + i]) * c[off + i].im;
      }
      YVecComplex32f r;
      M().realByComplexDot(a + off, c + off, n, &r);
      EXPECT_EQ(r.re, static_cast<float>(re)) << n << " " << off;
      EXPECT_EQ(r.im, static_cast<float>(im)) << n << " " << off;
      if (!M().complexDot) continue;
      // Complex by complex: (x.re y.re - x.im y.im, x.re y.im + x.im y.re).
      double cre = 0, cim = 0;
      for (int32_t i = 0; i < n; ++i) {
        const YVecComplex32f x = {a[off + i], 0.5f * static_cast<float>(i % 3)}, y = c[i];
        cre += static_cast<double>(x.re) * y.re - static_cast<double>(x.im) * y.im;
        cim += static_cast<double>(x.re) * y.im + static_cast<double>(x.im) * y.re;
      }
      std::vector<YVecComplex32f> x(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = {a[off + i], 0.5f * static_cast<float>(i % 3)};
      M().complexDot(x.data(), c, n, &r);
      EXPECT_EQ(r.re, static_cast<float>(cre)) << n << " " << off;
      EXPECT_EQ(r.im, static_cast<float>(cim)) << n << " " << off;
    }
  }
}

// Products by a constant give the plain product's bits, at every source and
// destination offset; a factor of one copies (a signalling NaN stays
// signalling) and a factor of zero clears to +0, whatever the source holds.
std::vector<float> Factors(size_t n) {
  std::vector<float> v(n);
  const float specials[] = {kInf, -0.0f, 1e-40f, kNaN, -3.0e38f, FromBits(0x7F800001u)};
  for (size_t i = 0; i < n; ++i) v[i] = (i % 9 == 4) ? specials[i % 6] : 0.7f * static_cast<float>(i) - 11.3f;
  return v;
}

TEST_P(YVectorArithmeticBuilds, ProductsByAConstantGiveThePlainProducts) {
  for (float value : {2.5f, -1.0f / 3.0f, kInf, kNaN, 1.0f, 0.0f, -0.0f}) {
    for (int32_t len : {1, 4, 5, 10, 11, 12, 19, 64, 99, 300}) {
      for (int32_t so = 0; so < 4; ++so) {
        for (int32_t dof = 0; dof < 4; ++dof) {
          const std::vector<float> src = Factors(len + 8);
          std::vector<float> out(len + 8, 42.0f), want(len + 8, 42.0f);
          for (int32_t i = 0; i < len; ++i) {
            const float x = src[so + i];
            want[dof + i] = value == 1.0f ? x : value == 0.0f ? 0.0f : x * value;
          }
          ASSERT_EQ(M().mulC(src.data() + so, value, out.data() + dof, len), 0);
          ASSERT_EQ(0, std::memcmp(out.data(), want.data(), out.size() * 4)) << value << " " << len << " " << so << " " << dof;
          std::vector<float> mine(src), generic(src);
          ASSERT_EQ(M().mulCInPlace(value, mine.data() + dof, len), px_ippsMulC_32f_I(value, generic.data() + dof, len));
          ASSERT_EQ(0, std::memcmp(mine.data(), generic.data(), mine.size() * 4)) << value << " " << len << " " << dof;
        }
      }
    }
  }
  const float specials[4] = {kNaN, -kInf, -2.0f, FromBits(0x7F800001u)};
  float inPlace[4];
  std::memcpy(inPlace, specials, sizeof inPlace);
  ASSERT_EQ(M().mulCInPlace(1.0f, inPlace, 4), 0);
  EXPECT_EQ(0, std::memcmp(specials, inPlace, sizeof inPlace));
  ASSERT_EQ(M().mulCInPlace(-0.0f, inPlace, 4), 0);
  for (float v : inPlace) EXPECT_EQ(Bits(v), 0u);
  // The kernels write every element of a destination off a float boundary.
  std::vector<uint8_t> raw(4 * 40 + 16);
  const std::vector<float> src = Factors(40);
  float* odd = reinterpret_cast<float*>(raw.data() + 1);
  M().mulCKernel(src.data(), 3.0f, odd, 37);
  M().mulCKernelInPlace(0.5f, odd, 37);
  for (int i = 0; i < 37; ++i) {
    float got;
    std::memcpy(&got, raw.data() + 1 + 4 * i, 4);
    ASSERT_EQ(Bits(got), Bits((src[i] * 3.0f) * 0.5f)) << i;
  }
}

// Complex products give the generic build's bits at every offset of either
// source and the destination, into a buffer and in place.
TEST_P(YVectorArithmeticBuilds, ComplexProductsMatchTheGenericBuild) {
  for (int32_t len : {1, 4, 5, 6, 9, 10, 11, 12, 19, 33, 64, 99, 100}) {
    for (int32_t oa = 0; oa < 2; ++oa) {
      for (int32_t ob = 0; ob < 2; ++ob) {
        for (int32_t od = 0; od < 4; ++od) {
          const std::vector<float> fa = Factors(2 * len + 4), fb = Factors(2 * len + 9);
          std::vector<YVecComplex32f> a(len + 2), b(len + 2);
          std::memcpy(a.data(), fa.data(), a.size() * 8);
          std::memcpy(b.data(), fb.data() + 5, b.size() * 8);
          // The destination 0, 4, 8 or 12 bytes past a 16-byte boundary.
          alignas(16) float out[2 * 102 + 4], ref[2 * 102 + 4];
          std::fill(std::begin(out), std::end(out), 7.0f);
          std::fill(std::begin(ref), std::end(ref), 7.0f);
          auto* o = reinterpret_cast<YVecComplex32f*>(out + od);
          auto* r = reinterpret_cast<YVecComplex32f*>(ref + od);
          ASSERT_EQ(M().mul(a.data() + oa, b.data() + ob, o, len), 0);
          ASSERT_EQ(px_ippsMul_32fc(a.data() + oa, b.data() + ob, r, len), 0);
          ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << len << oa << ob << od;
          std::fill(std::begin(out), std::end(out), 7.0f);
          M().mulKernel(a.data() + oa, b.data() + ob, o, len);
          ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "kernel " << len << oa << ob << od;
          if (!M().mulKernelInPlace || od > 1) continue;
          std::vector<YVecComplex32f> inPlace(b), expect(b);
          M().mulKernelInPlace(a.data() + oa, inPlace.data() + od, len);
          px_ippsMul_32fc(a.data() + oa, b.data() + od, expect.data() + od, len);
          ASSERT_EQ(0, std::memcmp(inPlace.data(), expect.data(), expect.size() * 8)) << len << oa << od;
        }
      }
    }
  }
  YVecComplex32f x[2] = {{1, 2}, {kInf, 0}};
  YVecComplex32f y[2] = {{3, 4}, {1, 0}};
  YVecComplex32f r[2];
  ASSERT_EQ(M().mul(x, y, r, 2), 0);
  EXPECT_EQ(r[0].re, -5.0f);
  EXPECT_EQ(r[0].im, 10.0f);
  EXPECT_EQ(r[1].re, kInf);
  EXPECT_TRUE(std::isnan(r[1].im));
  // Squares in place when the source is the destination.
  YVecComplex32f sq[6] = {{1, 1}, {2, 0}, {0, 3}, {1, -1}, {2, 2}, {-1, 0}};
  ASSERT_EQ(M().mul(sq, sq, sq, 6), 0);
  EXPECT_EQ(sq[0].re, 0.0f);
  EXPECT_EQ(sq[0].im, 2.0f);
  EXPECT_EQ(sq[2].re, -9.0f);
  EXPECT_EQ(sq[4].im, 8.0f);
}

TEST_P(YVectorArithmeticBuilds, ProductChecksComeFirstAndWriteNothing) {
  alignas(16) float v[4] = {1, 2, 3, 4};
  float o[4] = {5, 5, 5, 5};
  YVecComplex32f c[2] = {{6, 6}, {6, 6}};
  EXPECT_EQ(M().mulC(nullptr, 2.0f, o, 0), -8);
  EXPECT_EQ(M().mulC(v, 2.0f, nullptr, 4), -8);
  EXPECT_EQ(M().mulC(v, 2.0f, o, 0), -6);
  EXPECT_EQ(M().mulC(v, 1.0f, o, -1), -6);
  EXPECT_EQ(M().mulCInPlace(1.0f, nullptr, 4), -8);
  EXPECT_EQ(M().mulCInPlace(2.0f, v, -4), -6);
  EXPECT_EQ(M().mulCInPlace(0.0f, v, 0), -6);
  EXPECT_EQ(M().mul(c, nullptr, c, 1), -8);
  EXPECT_EQ(M().mul(c, c, nullptr, 0), -8);
  EXPECT_EQ(M().mul(c, c, c, 0), -6);
  EXPECT_EQ(o[0], 5.0f);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(c[0].re, 6.0f);
}

// The static-init entry, given a processor code of the build, points the
// dispatcher at the build: the dispatched names reach the build's functions
// and give its own bits.
TEST_P(YVectorArithmeticBuilds, StaticInitSelectsTheBuild) {
  const int build = GetParam();
  EXPECT_EQ(ippsAbs_32f_arraddr[build], M().abs);
  EXPECT_EQ(ippsAbs_32f_I_arraddr[build], M().absInPlace);
  EXPECT_EQ(ippsFlip_32f_I_arraddr[build], M().flip);
  EXPECT_EQ(ippsDotProd_32f_arraddr[build], M().dot);
  EXPECT_EQ(ippsMulC_32f_I_arraddr[build], M().mulCInPlace);
  EXPECT_EQ(ippsMul_32fc_arraddr[build], M().mul);
  // A 16-element aligned dot product shows the build's own grouping.
  alignas(16) float a[16];
  alignas(16) float b[16];
  for (int i = 0; i < 16; ++i) {
    a[i] = (i % 2) ? 1e-3f * static_cast<float>(i) : 3.0e4f * static_cast<float>(i + 1);
    b[i] = 1.0f + static_cast<float>(i) * 0.25f;
  }
  float viaDispatch = 0.0f, direct = 0.0f;
  float v[3] = {-1.0f, 2.0f, -3.0f};
  const int32_t saved = ippJumpIndexForMergedLibs, savedSecond = ippJumpIndexForMergedLibsLP;
  ASSERT_EQ(ippStaticInitCpu(CpuCodeOf(build)), 0);
  const int32_t chosen = ippJumpIndexForMergedLibs;
  const YVecStatus dotStatus = ippsDotProd_32f(a, b, 16, &viaDispatch);
  const YVecStatus absStatus = ippsAbs_32f_I(v, 3);
  const YVecStatus nullStatus = ippsMulC_32f_I(2.0f, nullptr, 3);
  ippJumpIndexForMergedLibs = saved;
  ippJumpIndexForMergedLibsLP = savedSecond;
  EXPECT_EQ(chosen, build);
  EXPECT_EQ(dotStatus, 0);
  M().dotKernel(a, b, 16, &direct);
  EXPECT_EQ(Bits(viaDispatch), Bits(direct));
  EXPECT_EQ(absStatus, 0);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_EQ(nullStatus, -8);
}

}  // namespace
