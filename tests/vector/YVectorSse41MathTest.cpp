/*
 * Checks the SSE4.1 base-10 logarithm and power kernels against recorded bit patterns and against
 * the generic build. Each kernel test hands arrays to a p8_ function and looks at two outcomes,
 * the returned status and the output, mostly as bits so that NaN payloads and the sign of zero
 * count. A recurring question is what one special element does to its neighbours in a block: the
 * logarithm must leave their bits alone, while the power may change a last bit. The only state
 * that outlives a test would be the processor's control register, which one test changes and puts
 * back.
 */
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorMath.h"

namespace {

// A zero of either sign gives minus infinity with status 18. Anything below zero, from the
// smallest negative denormal to minus infinity, gives the NaN 0xFFC00000 with status 19. NaN
// inputs come back bit for bit with status 0, which a float comparison could not show because a
// NaN does not equal itself.
TEST(YVectorSse41Log10, KnownValuesAndSpecials) {
  struct Case {
    uint32_t in;
    uint32_t out;
    int32_t status;
  };
  const Case cases[] = {
      {Bits(1.0f), Bits(0.0f), 0},
      {Bits(10.0f), Bits(1.0f), 0},
      {Bits(100.0f), Bits(2.0f), 0},
      {Bits(1e-30f), Bits(-30.0f), 0},
      {Bits(0.5f), Bits(-0.30103001f), 0},
      {Bits(2.0f), Bits(0.30103001f), 0},
      {0x00000001u, Bits(-44.8534698f), 0},
      {0x00000100u, Bits(-42.4452286f), 0},
      {Bits(0.0f), Bits(-INFINITY), 18},
      {Bits(-0.0f), Bits(-INFINITY), 18},
      {Bits(-1.0f), 0xFFC00000u, 19},
      {Bits(-INFINITY), 0xFFC00000u, 19},
      {0x80000001u, 0xFFC00000u, 19},
      {Bits(INFINITY), Bits(INFINITY), 0},
      {0x7FC12345u, 0x7FC12345u, 0},
      {0x7F812345u, 0x7F812345u, 0},  // signalling NaN kept as it is
  };
  for (const Case& c : cases) {
    float in = FromBits(c.in), out = 0;
    EXPECT_EQ(p8_ippsLog10_32f_A24(&in, &out, 1), c.status) << std::hex << c.in;
    EXPECT_EQ(Bits(out), c.out) << std::hex << c.in;
  }
}

// With several warnings in one call the status is that of the last in array order, not the
// gravest: {0, -1} ends with 19 and {-1, 0} with 18. The nine-element rows put the warning at
// index 8, behind a full group of eight, and at index 3, where the ordinary elements after it must
// not clear it.
TEST(YVectorSse41Log10, StatusIsTheLastWarningAndEveryElementIsWritten) {
  struct Case {
    std::vector<float> in;
    int32_t status;
  };
  const Case cases[] = {
      {{0.0f, -1.0f}, 19},
      {{-1.0f, 0.0f}, 18},
      {{1, 2, 3, 4, 5, 6, 7, 8, 0.0f}, 18},
      {{1, 2, 3, -4, 5, 6, 7, 8, 9}, 19},
  };
  for (const Case& c : cases) {
    // The filler 77 is the logarithm of none of these inputs, so an element left unwritten differs
    // from its own one-element call below.
    std::vector<float> out(c.in.size(), 77.0f);
    EXPECT_EQ(p8_ippsLog10_32f_A24(c.in.data(), out.data(), int32_t(c.in.size())), c.status);
    for (size_t i = 0; i < c.in.size(); ++i) {
      float alone = 0.0f;
      p8_ippsLog10_32f_A24(&c.in[i], &alone, 1);
      EXPECT_EQ(Bits(out[i]), Bits(alone)) << i;
    }
  }
}

// The first call is wrong in both ways, null pointers and length 0, and expects -6, so the length
// has to be judged before the pointers, whose own code is -8.
TEST(YVectorSse41Log10, RefusalsComeLengthFirstAndWriteNothing) {
  float v = 3.0f, out = 5.0f;
  EXPECT_EQ(p8_ippsLog10_32f_A24(nullptr, nullptr, 0), -6);
  EXPECT_EQ(p8_ippsLog10_32f_A24(&v, &out, -1), -6);
  EXPECT_EQ(p8_ippsLog10_32f_A24(nullptr, &out, 1), -8);
  EXPECT_EQ(p8_ippsLog10_32f_A24(&v, nullptr, 1), -8);
  EXPECT_EQ(out, 5.0f);
}

// Both paths give the same bits: a block spoiled by one zero leaves its
// ordinary elements as a clean call computes them, whatever the offset, also
// in place. Values stay within an ulp of the generic build.
TEST(YVectorSse41Log10, PathsAgreeAndStayNearTheGenericBuild) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> exponent(-40.0f, 38.0f);
  // 61 is 7 * 8 + 5, so elements are left over after blocks of eight and after groups of four. The
  // three extra floats in src leave room for the shifted starts.
  const int32_t n = 61;
  std::vector<float> src(n + 3);
  // The factor stays below 2 and the exponent below 38, so the largest value is just under 2e38
  // and still finite. Exponents near -40 give denormals. All values are positive, which is why the
  // calls below expect status 0.
  for (float& v : src) v = std::pow(10.0f, exponent(rng)) * (1.0f + 0.001f * float(rng() % 1000));
  for (int offset = 0; offset < 4; ++offset) {
    const float* s = src.data() + offset % 3;
    std::vector<float> clean(n), generic(n), spoiled(n), in(s, s + n);
    ASSERT_EQ(p8_ippsLog10_32f_A24(s, clean.data(), n), 0);
    ASSERT_EQ(px_ippsLog10_32f_A24(s, generic.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      // The gap from the generic magnitude to the next float above is one ulp at that size, about
      // 2.4e-7 for a result of 2.0, so the tolerance scales with the result.
      const float ulp = std::nextafter(std::fabs(generic[i]), INFINITY) - std::fabs(generic[i]);
      EXPECT_LE(std::fabs(clean[i] - generic[i]), ulp) << s[i];
    }
    std::vector<float> with = in;
    // Index 11 lies inside a block, with ordinary elements on both sides, and is the only one left
    // out of the comparison below.
    with[11] = 0.0f;
    ASSERT_EQ(p8_ippsLog10_32f_A24(with.data(), spoiled.data(), n), 18);
    // This call overwrites its own input, so the spoiled copy has to be taken from in beforehand.
    ASSERT_EQ(p8_ippsLog10_32f_A24(in.data(), in.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(Bits(in[i]), Bits(clean[i])) << i;
      if (i != 11) {
        EXPECT_EQ(Bits(spoiled[i]), Bits(clean[i])) << i;
      }
    }
  }
}

// As its twin: a changed mode is restored from the register read on entry, so
// the flags raised during the call go with it; the status still warns.
TEST(YVectorSse41Log10, AChangedModeIsRestoredWithTheEntryFlags) {
  const unsigned int saved = _mm_getcsr();
  // The mask clears the six sticky exception flags, so a flag found after the call would have been
  // left by it. Setting both rounding bits selects truncation whatever they held before.
  _mm_setcsr((saved & ~0x3Fu) | 0x6000u);  // round toward zero
  float in[2] = {-2.0f, 0.1f}, out[2];
  EXPECT_EQ(p8_ippsLog10_32f_A24(in, out, 2), 19);
  // The register is copied first and put back at once, so the checks work on the copy and the last
  // call runs in the saved mode.
  const unsigned int after = _mm_getcsr();
  _mm_setcsr(saved);
  // 0xE000 covers the two rounding bits and flush-to-zero, so truncation must come back and
  // flush-to-zero must be off.
  EXPECT_EQ(after & 0xE000u, 0x6000u);
  EXPECT_EQ(after & 0x3Fu, 0u);
  // The same 0.1 computed in the saved mode must match out[1], so the caller's rounding mode has
  // no influence on the result.
  float nearest;
  p8_ippsLog10_32f_A24(in + 1, &nearest, 1);
  EXPECT_EQ(Bits(out[1]), Bits(nearest));
}

TEST(YVectorSse41Log10, DispatcherHoldsTheBuildsLogarithm) {
  EXPECT_EQ(ippsLog10_32f_A24_arraddr[4], p8_ippsLog10_32f_A24);
}

// A power of zero or a base of 1 gives 1 even beside a NaN. The sign of a zero or infinite base
// survives only an odd integer power: -0 ^ 3 is -0, -0 ^ 2 is +0 and -inf ^ -2.5 is +0. Status 19
// belongs to a zero base with a negative power and to a finite negative base with a fractional
// one; overflow and underflow, as in 10 ^ 200 and 10 ^ -200, keep status 0.
TEST(YVectorSse41Pow, SpecialRowsAndWarnings) {
  const float inf = INFINITY;
  const float qnan = FromBits(0x7FC00123u);
  struct Case {
    float x, y;
    uint32_t out;
    int32_t status;
  };
  const Case cases[] = {
      {qnan, 0.0f, Bits(1.0f), 0},      {qnan, -0.0f, Bits(1.0f), 0},     {1.0f, qnan, Bits(1.0f), 0},
      {-1.0f, inf, Bits(1.0f), 0},      {-1.0f, -inf, Bits(1.0f), 0},     {qnan, 2.0f, Bits(qnan), 0},
      {2.0f, qnan, Bits(qnan), 0},      {0.0f, -inf, Bits(inf), 19},      {-0.0f, -inf, Bits(inf), 19},
      {-inf, inf, Bits(inf), 0},        {3.0f, -inf, Bits(0.0f), 0},      {-0.5f, inf, Bits(0.0f), 0},
      {0.5f, -inf, Bits(inf), 0},       {inf, 0.5f, Bits(inf), 0},        {inf, -2.0f, Bits(0.0f), 0},
      {0.0f, 3.0f, Bits(0.0f), 0},      {0.0f, -3.0f, Bits(inf), 19},     {-inf, 3.0f, Bits(-inf), 0},
      {-inf, 2.0f, Bits(inf), 0},       {-inf, -3.0f, Bits(-0.0f), 0},    {-inf, -2.5f, Bits(0.0f), 0},
      {-0.0f, 3.0f, Bits(-0.0f), 0},    {-0.0f, 2.0f, Bits(0.0f), 0},     {-0.0f, -3.0f, Bits(-inf), 19},
      {-0.0f, -4.0f, Bits(inf), 19},    {-2.0f, 0.5f, 0xFFC00000u, 19},   {-2.0f, 3.0f, Bits(-8.0f), 0},
      {-2.0f, 2.0f, Bits(4.0f), 0},     {-3.0f, 16777216.0f, Bits(inf), 0}, {2.0f, 10.0f, Bits(1024.0f), 0},
      {10.0f, 200.0f, Bits(inf), 0},    {10.0f, -200.0f, Bits(0.0f), 0},  {4.0f, 0.5f, Bits(2.0f), 0},
  };
  for (const Case& c : cases) {
    float out = 5.0f;
    EXPECT_EQ(p8_ippsPow_32f_A24(&c.x, &c.y, &out, 1), c.status) << c.x << " " << c.y;
    EXPECT_EQ(Bits(out), c.out) << c.x << " " << c.y;
  }
  // Status is 19 when any element warns; the others are computed.
  const float xs[3] = {-2.0f, 2.0f, 0.0f}, ys[3] = {0.5f, 3.0f, 1.0f};
  float out[3];
  EXPECT_EQ(p8_ippsPow_32f_A24(xs, ys, out, 3), 19);
  EXPECT_EQ(Bits(out[0]), 0xFFC00000u);
  EXPECT_EQ(out[1], 8.0f);
  EXPECT_EQ(Bits(out[2]), Bits(0.0f));
}

// The last bit of a power may depend on its company: 91 ^ 0.5 is 0x4118A159 when computed alone
// and 0x4118A15A in a block that also holds a zero base. Expected bits therefore hold only for the
// block they were recorded in.
TEST(YVectorSse41Pow, KnownValuesAndRouteDependence) {
  struct Case {
    float x, y;
    uint32_t out;
  };
  // 0.5 ^ 126 is the smallest normal float, 0.5 ^ 149 the smallest denormal, and 2 ^ 128 lies just
  // past the largest float, where infinity comes back without a warning.
  const Case alone[] = {
      {2.0f, 3.0f, Bits(8.0f)},           {2.0f, 0.5f, Bits(1.41421354f)},    {10.0f, -2.0f, Bits(0.00999999978f)},
      {3.0f, -50.0f, Bits(1.39295560e-24f)}, {0.5f, 126.0f, Bits(1.17549435e-38f)}, {0.5f, 149.0f, 0x00000001u},
      {2.0f, 128.0f, Bits(INFINITY)},     {91.0f, 0.5f, 0x4118A159u},         {39.0f, -0.5f, 0x3E23F8A3u},
  };
  for (const Case& c : alone) {
    float out = 0;
    EXPECT_EQ(p8_ippsPow_32f_A24(&c.x, &c.y, &out, 1), 0) << c.x << " ^ " << c.y;
    EXPECT_EQ(Bits(out), c.out) << c.x << " ^ " << c.y;
  }
  // At index 0 of a block of eight: the fast result when all eight are fast,
  // the careful one when another element (a zero base) is not.
  const Case routed[] = {{91.0f, 0.5f, 0x4118A15Au}, {39.0f, -0.5f, 0x3E23F8A2u}};
  for (const Case& c : routed) {
    float xs[8] = {c.x, 2, 2, 2, 2, 2, 2, 2}, ys[8] = {c.y, 1, 1, 1, 1, 1, 1, 1}, out[8];
    ASSERT_EQ(p8_ippsPow_32f_A24(xs, ys, out, 8), 0);
    EXPECT_NE(Bits(out[0]), c.out);
    // 0 ^ 1 is a plain 0 with status 0, so the change of route shows only in the last bit of
    // out[0].
    xs[5] = 0.0f;
    ASSERT_EQ(p8_ippsPow_32f_A24(xs, ys, out, 8), 0);
    EXPECT_EQ(Bits(out[0]), c.out) << c.x;
    EXPECT_EQ(out[5], 0.0f);
  }
}

// Length 0 outranks three null pointers. With a valid length, a null in each of the three
// positions is tried on its own.
TEST(YVectorSse41Pow, RefusalsComeLengthFirstAndWriteNothing) {
  float x = 2.0f, y = 3.0f, out = 5.0f;
  EXPECT_EQ(p8_ippsPow_32f_A24(nullptr, nullptr, nullptr, 0), -6);
  EXPECT_EQ(p8_ippsPow_32f_A24(nullptr, &y, &out, 1), -8);
  EXPECT_EQ(p8_ippsPow_32f_A24(&x, nullptr, &out, 1), -8);
  EXPECT_EQ(p8_ippsPow_32f_A24(&x, &y, nullptr, 1), -8);
  EXPECT_EQ(out, 5.0f);
}

// Fast and careful routes both stay within an ulp of the generic build, at
// every offset, for blocks that are all fast and for blocks spoiled by one
// careful element (a denormal base); in place gives the same bits.
TEST(YVectorSse41Pow, ResultsStayNearTheGenericBuild) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> base(0.01f, 50.0f), power(-20.0f, 20.0f);
  // 67 is 8 * 8 + 3, which leaves a tail of three.
  const int32_t n = 67;
  std::vector<float> xs(n + 3), ys(n + 3);
  for (int32_t i = 0; i < n + 3; ++i) {
    xs[i] = base(rng);
    ys[i] = power(rng);
  }
  // Neither special pair warns: the first has a positive denormal base, and -3 ^ 5 is -243 because
  // the power is an odd integer. The status therefore stays 0 for the whole array.
  xs[20] = FromBits(0x00001234u);
  ys[20] = 0.25f;
  xs[40] = -3.0f;
  ys[40] = 5.0f;
  for (int offset = 0; offset < 4; ++offset) {
    // Both arrays shift by the same amount, so the pairs set up above stay pairs while their
    // places within a block move.
    const float* x = xs.data() + offset % 3;
    const float* y = ys.data() + offset % 3;
    std::vector<float> mine(n), generic(n);
    ASSERT_EQ(p8_ippsPow_32f_A24(x, y, mine.data(), n), 0);
    ASSERT_EQ(px_ippsPow_32f_A24(x, y, generic.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      const float g = std::fabs(generic[i]);
      const float ulp = std::nextafter(g, INFINITY) - g;
      EXPECT_LE(std::fabs(mine[i] - generic[i]), ulp) << x[i] << " ^ " << y[i];
    }
    std::vector<float> in(x, x + n);
    // The results replace the bases, so a block has to read its bases before it stores.
    ASSERT_EQ(p8_ippsPow_32f_A24(in.data(), y, in.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(Bits(in[i]), Bits(mine[i])) << i;
  }
}

TEST(YVectorSse41Pow, DispatcherHoldsTheBuildsPower) {
  EXPECT_EQ(ippsPow_32f_A24_arraddr[4], p8_ippsPow_32f_A24);
}

}  // namespace
