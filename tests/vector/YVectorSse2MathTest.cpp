/*
 * Checks the SSE2 log10, square root and power functions for accuracy, special values, returned
 * warnings and their effect on the SSE control register. Random positive inputs are compared with
 * the generic build, while tables fix the results for zeros, negatives, infinities, NaNs and
 * subnormals. The vector functions must leave the caller's mode and flags as they were. The
 * element routines and error hooks, called directly, instead leave the matching exception flag
 * raised.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorMath.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// Spreads values evenly on a logarithmic scale. The exponent runs from 0 up to but not including
// 1, so a midpoint of 0.5 between 1e-30 and 1e30 gives about 1. The ratio is formed in double
// because 1e60 does not fit in a float.
std::vector<float> Positive(size_t n, uint32_t seed, float lo, float hi) {
  std::vector<float> v(n);
  for (auto& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = static_cast<float>(lo * std::pow(static_cast<double>(hi) / lo, (seed >> 8) / 16777216.0));
  }
  return v;
}

// Ordinary arguments, on the block path and the tail, stay within about
// 24 bits of the generic build's correctly rounded results.
TEST(YVectorSse2Math, OrdinaryArgumentsWithin24Bits) {
  // Lengths 7, 8 and 9 sit on either side of one block of eight, and the length also seeds the
  // data, so each length gets its own values.
  for (int32_t n : {1, 7, 8, 9, 17, 100}) {
    const std::vector<float> x = Positive(static_cast<size_t>(n), static_cast<uint32_t>(n), 1e-30f, 1e30f);
    const std::vector<float> y = Positive(static_cast<size_t>(n), static_cast<uint32_t>(n + 5), 0.01f, 2.5f);
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    ASSERT_EQ(0, w7_ippsLog10_32f_A24(x.data(), a.data(), n));
    ASSERT_EQ(0, px_ippsLog10_32f_A24(x.data(), b.data(), n));
    // The logarithm nears zero as the argument nears 1, where a purely relative tolerance would
    // shrink to nothing; the 6e-8 term keeps a small absolute allowance.
    for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(b[i], a[i], 2.5e-7 * std::fabs(b[i]) + 6e-8) << "log " << x[i];
    ASSERT_EQ(0, w7_ippsSqrt_32f_A24(x.data(), a.data(), n));
    ASSERT_EQ(0, px_ippsSqrt_32f_A24(x.data(), b.data(), n));
    for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(b[i], a[i], 2.5e-7 * b[i]) << "sqrt " << x[i];
    // Bases from 0.05 to 20 with exponents up to 2.5 keep every power between about 5.6e-4 and
    // 1789, so neither overflow nor underflow enters this comparison.
    const std::vector<float> base = Positive(static_cast<size_t>(n), static_cast<uint32_t>(n + 9), 0.05f, 20.0f);
    ASSERT_EQ(0, w7_ippsPow_32f_A24(base.data(), y.data(), a.data(), n));
    ASSERT_EQ(0, px_ippsPow_32f_A24(base.data(), y.data(), b.data(), n));
    for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(b[i], a[i], 2.5e-7 * b[i]) << "pow " << base[i] << " " << y[i];
  }
}

struct Unary {
  float x, expected;  // NaN expected: the default NaN bits
  YVecStatus status;
};

// Puts the case in element 0 and fills the other seven places with 4.0, which raises no warning,
// so the returned status can come only from the case itself.
void CheckUnary(const char* what, YVecStatus (*f)(const float*, float*, int32_t), const std::vector<Unary>& cases) {
  for (const Unary& c : cases) {
    // Alone (tail) and inside a block of eight ordinary values.
    for (int32_t n : {1, 8}) {
      std::vector<float> src(static_cast<size_t>(n), 4.0f), dst(static_cast<size_t>(n));
      src[0] = c.x;
      EXPECT_EQ(c.status, f(src.data(), dst.data(), n)) << what << " " << c.x;
      if (std::isnan(c.expected)) {
        // NaN compares unequal to itself, so the exact pattern is compared: a quiet NaN with its
        // sign bit set.
        EXPECT_EQ(0xFFC00000u, Bits(dst[0])) << what << " " << c.x;
      } else if (c.expected == 0.0f || std::isinf(c.expected)) {
        // A float comparison treats -0 and +0 as equal, so the bits are compared to hold the sign
        // of zero.
        EXPECT_EQ(Bits(c.expected), Bits(dst[0])) << what << " " << c.x;
      } else {
        EXPECT_NEAR(c.expected, dst[0], std::fabs(c.expected) * 1.2e-7f) << what << " " << c.x;
      }
    }
  }
}

TEST(YVectorSse2Math, SpecialValuesAndWarnings) {
  // Zero of either sign gives -infinity with 18, and a negative argument gives NaN with 19. The
  // negative subnormal -1e-40 must count as negative and not as zero, and the smallest positive
  // subnormal must still get its true logarithm.
  CheckUnary("log10", w7_ippsLog10_32f_A24,
             {{1.0f, 0.0f, 0}, {10.0f, 1.0f, 0}, {100.0f, 2.0f, 0}, {0.0f, -kInf, 18}, {-0.0f, -kInf, 18},
              {-1.0f, kNaN, 19}, {kInf, kInf, 0}, {-kInf, kNaN, 19}, {FromBits(1), static_cast<float>(std::log10(static_cast<double>(FromBits(1)))), 0}, {-1e-40f, kNaN, 19}});
  // CheckUnary allows a small relative error, so this holds the logarithms of 10 and 100 to exact
  // results.
  float exact[2] = {10.0f, 100.0f}, out[2];
  ASSERT_EQ(0, w7_ippsLog10_32f_A24(exact, out, 2));
  EXPECT_EQ(1.0f, out[0]);
  EXPECT_EQ(2.0f, out[1]);
  CheckUnary("sqrt", w7_ippsSqrt_32f_A24,
             {{4.0f, 2.0f, 0}, {-0.0f, -0.0f, 0}, {0.0f, 0.0f, 0}, {-4.0f, kNaN, 19}, {kInf, kInf, 0}, {-kInf, kNaN, 19},
              {FromBits(1), std::sqrt(FromBits(1)), 0}, {FromBits(0x007FFFFF), std::sqrt(FromBits(0x007FFFFF)), 0}});
  // The warning of the last affected element is returned.
  std::vector<float> v(16, 2.0f), d(16);
  // Elements 3 and 10 lie in different groups of eight, so a later group's warning must replace an
  // earlier one; swapping the two values turns 19 into 18.
  v[3] = 0.0f;
  v[10] = -1.0f;
  EXPECT_EQ(19, w7_ippsLog10_32f_A24(v.data(), d.data(), 16));
  v[3] = -1.0f;
  v[10] = 0.0f;
  EXPECT_EQ(18, w7_ippsLog10_32f_A24(v.data(), d.data(), 16));
  // The length is checked before the pointers here, so null pointers with length 0 give -6, and -8
  // appears only once the length is positive.
  EXPECT_EQ(-6, w7_ippsLog10_32f_A24(nullptr, nullptr, 0));
  EXPECT_EQ(-8, w7_ippsSqrt_32f_A24(v.data(), nullptr, 3));
  EXPECT_EQ(-6, w7_ippsPow_32f_A24(nullptr, v.data(), d.data(), -1));
  EXPECT_EQ(-8, w7_ippsPow_32f_A24(v.data(), nullptr, d.data(), 1));
}

TEST(YVectorSse2Math, PowerSpecialTable) {
  // An odd integer exponent keeps the base's sign, as in (-2)^3 = -8, while 16777216 is even, so
  // (-2)^16777216 overflows to +infinity. A zero base with a negative exponent warns with 19, but
  // ordinary overflow such as 10^40 and underflow such as 10^-50 return 0.
  struct Case {
    float x, y, expected;
    YVecStatus status;
  } cases[] = {
      {kNaN, 0.0f, 1.0f, 0},     {1.0f, kNaN, 1.0f, 0},     {-8.0f, 1.0f / 3, kNaN, 19}, {-2.0f, 3.0f, -8.0f, 0},
      {0.0f, -1.0f, kInf, 19},   {-0.0f, -3.0f, -kInf, 19}, {10.0f, 40.0f, kInf, 0},     {-1.0f, kInf, 1.0f, 0},
      {2.0f, kInf, kInf, 0},     {2.0f, -kInf, 0.0f, 0},    {0.5f, kInf, 0.0f, 0},       {0.5f, -kInf, kInf, 0},
      {kInf, 2.0f, kInf, 0},     {kInf, -2.0f, 0.0f, 0},    {0.0f, 2.0f, 0.0f, 0},       {-kInf, 3.0f, -kInf, 0},
      {-kInf, 2.0f, kInf, 0},    {-kInf, -3.0f, -0.0f, 0},  {-0.0f, 3.0f, -0.0f, 0},     {-0.0f, 2.0f, 0.0f, 0},
      {-0.0f, -2.0f, kInf, 19},  {0.0f, -kInf, kInf, 19},   {-3.0f, 2.0f, 9.0f, 0},      {-2.0f, 16777216.0f, kInf, 0},
      {10.0f, -50.0f, 0.0f, 0},  {FromBits(0x00400000), 0.5f, std::sqrt(FromBits(0x00400000)), 0}, {4.0f, 0.5f, 2.0f, 0},
  };
  for (const Case& c : cases) {
    for (int32_t n : {1, 8}) {
      std::vector<float> x(static_cast<size_t>(n), 2.0f), y(static_cast<size_t>(n), 0.5f), d(static_cast<size_t>(n));
      // The case goes in the last element, leaving element 0 of the longer run as an ordinary
      // 2^0.5 that a special neighbour must not disturb.
      x[static_cast<size_t>(n - 1)] = c.x;
      y[static_cast<size_t>(n - 1)] = c.y;
      EXPECT_EQ(c.status, w7_ippsPow_32f_A24(x.data(), y.data(), d.data(), n)) << c.x << " ^ " << c.y;
      const float got = d[static_cast<size_t>(n - 1)];
      if (std::isnan(c.expected)) {
        EXPECT_EQ(0xFFC00000u, Bits(got)) << c.x << " ^ " << c.y;
      } else if (c.expected == 0.0f || std::isinf(c.expected)) {
        EXPECT_EQ(Bits(c.expected), Bits(got)) << c.x << " ^ " << c.y;
      } else {
        EXPECT_NEAR(c.expected, got, std::fabs(c.expected) * 2.5e-7f) << c.x << " ^ " << c.y;
      }
      // With one element, element 0 is the case itself, so the neighbour is checked only in the
      // run of eight.
      if (n == 8) {
        EXPECT_NEAR(1.41421356f, d[0], 3e-7f);  // 2^0.5 beside it, by either path
      }
    }
  }
}

// A caller's directed rounding and flush-to-zero come back unchanged, flags included.
TEST(YVectorSse2Math, CallerModeIsRestored) {
  const uint32_t saved = _mm_getcsr();
  // The modes are rounding toward zero, flush-to-zero, and rounding down, each with exceptions
  // masked and no flags set. Comparing the whole register therefore also catches a flag left
  // raised by the zero or negative inputs.
  for (uint32_t mode : {0x7F80u, 0x9F80u, 0x3F80u}) {
    _mm_setcsr(mode);
    float x[3] = {0.0f, -1.0f, 2.0f}, y[3] = {-1.0f, 0.5f, 3.0f}, d[3];
    const YVecStatus s1 = w7_ippsLog10_32f_A24(x, d, 3);
    const YVecStatus s2 = w7_ippsSqrt_32f_A24(x, d, 3);
    const YVecStatus s3 = w7_ippsPow_32f_A24(x, y, d, 3);
    // The register is read before any check and the saved mode is put back first, so the test
    // framework's own arithmetic cannot change the reading or run in the altered mode.
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(mode, after) << std::hex << mode;
    EXPECT_EQ(19, s1);
    EXPECT_EQ(19, s2);
    EXPECT_EQ(19, s3);
    // The three calls share d, so this is the power's result, 2^3 = 8, exact even under directed
    // rounding.
    EXPECT_EQ(8.0f, d[2]);
  }
  EXPECT_EQ(&w7_ippsPow_32f_A24, ippsPow_32f_A24_arraddr[YVec::kBuildSse2]);
  EXPECT_EQ(&w7_ippsSqrt_32f_A24, ippsSqrt_32f_A24_arraddr[YVec::kBuildSse2]);
}

}  // namespace

namespace {

// The element routines under their own names: the vector functions' results
// for one element, and a warning through the function's hook, which raises
// the warning's flag.
TEST(YVectorSse2Math, ElementRoutinesAndErrorHooks) {
  const struct {
    const char* what;
    float (*element)(float, int32_t, const float*, float*, int32_t*);
    YVecStatus (*vector)(const float*, float*, int32_t);
  } routines[] = {{"log10", w7_ownsLog10Elem_32f, w7_ippsLog10_32f_A24}, {"sqrt", w7_ownsSqrtElem_32f, w7_ippsSqrt_32f_A24}};
  const struct {
    float x;
    int32_t logStatus, sqrtStatus;  // a warning raises division by zero (18) or invalid (19)
  } cases[] = {{2.5f, 0, 0}, {1e-42f, 0, 0}, {0.0f, 18, 0}, {-3.0f, 19, 19}};
  for (const auto& r : routines) {
    for (const auto& c : cases) {
      // The case sits at index 1 between two ones, which raise no warning, so the vector status
      // belongs to the same element that is passed to the element routine below.
      float whole[3] = {1.0f, c.x, 1.0f}, out[3];
      const int32_t want = r.vector == w7_ippsLog10_32f_A24 ? c.logStatus : c.sqrtStatus;
      ASSERT_EQ(r.vector(whole, out, 3), want) << r.what << " " << c.x;
      int32_t status = 0;
      // Exception flags are sticky, so the six flag bits are cleared first and read straight after
      // the call; otherwise an earlier operation could satisfy the check.
      _mm_setcsr(_mm_getcsr() & ~0x3Fu);
      const float one = r.element(c.x, 1, whole, out, &status);
      const unsigned flags = _mm_getcsr() & 0x3Fu;
      EXPECT_EQ(Bits(one), Bits(out[1])) << r.what << " " << c.x;
      EXPECT_EQ(status, want) << r.what << " " << c.x;
      if (want != 0) {
        // Status 18 pairs with the divide-by-zero flag, bit value 4, and 19 with the invalid flag,
        // bit value 1.
        EXPECT_NE(flags & (want == 18 ? 4u : 1u), 0u) << r.what << " " << c.x;
      }
    }
  }
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
  float src = 0, dst = 0;
  EXPECT_EQ(w7_ownsLog10Error_32f(18, 0, &src, &src, &dst, &dst, nullptr), 18);
  EXPECT_NE(_mm_getcsr() & 4u, 0u);
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
  EXPECT_EQ(w7_ownsSqrtError_32f(19, 0, &src, &src, &dst, &dst, nullptr), 19);
  EXPECT_NE(_mm_getcsr() & 1u, 0u);
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
  // The power: a negative base with a fractional exponent is a special pair.
  const float base[2] = {-2.0f, 2.0f}, exponent[2] = {0.5f, 10.0f};
  float pow[2];
  int32_t status = 0;
  EXPECT_TRUE(std::isnan(w7_ownsPowSpecial_32f(-2.0f, 0.5f, 0, base, exponent, pow, &status)));
  EXPECT_EQ(status, 19);
  EXPECT_NE(_mm_getcsr() & 1u, 0u);
  status = 0;
  // Status is reset beforehand so that the 0 checked next cannot be confused with the 19 left by
  // the special pair.
  EXPECT_EQ(w7_ownsPowElem_32f(2.0f, 10.0f, 1, base, exponent, pow, &status), 1024.0f);
  EXPECT_EQ(status, 0);
  _mm_setcsr(_mm_getcsr() & ~0x3Fu);
}

}  // namespace
