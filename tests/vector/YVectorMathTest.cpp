/*
 * Checks the array functions for float log10, square root and power against three kinds of
 * reference: tables of special inputs with exact results and status codes, long double math over
 * wide sweeps of inputs, and the generic build's own output. Same compares special results bit for
 * bit, while UlpError measures the log10 and power sweeps against the long double value. Some
 * tests change state that outlives them (floating point exception flags, the current processor,
 * the build index), so they put it back before they end.
 */
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorMath.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/YProcessor.h"

namespace {

const float kTiny = std::numeric_limits<float>::denorm_min();

// Same value, with NaNs alike and the sign of zeros told apart.
bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// Distance from the exact value in units of the float spacing there.
double UlpError(float got, long double exact) {
  // An infinity counts as right only if the exact value also becomes that infinity as a float;
  // otherwise 1e9 fails any limit used here. A NaN result falls through and yields NaN, which
  // fails ASSERT_LE too.
  if (std::isinf(got) || std::isinf((double)exact)) return got == (float)exact ? 0.0 : 1e9;
  const float nearest = (float)exact;
  // Picks the neighbour on the side of nearest where the exact value lies, because the spacing
  // halves below a power of two. For an exact value just under 1, nearest is 1 and the gap is
  // 2^-24, not the 2^-23 found above 1.
  const float away = std::nextafter(nearest, fabsl(exact) > fabsl((long double)nearest) ? (exact > 0 ? kInf : -kInf)
                                                                                          : (exact > 0 ? 0.0f : -0.0f));
  long double spacing = fabsl((long double)away - (long double)nearest);
  // Happens when the exact value is 0: nextafter from zero to zero does not move, and the division
  // below needs a nonzero gap.
  if (spacing == 0) spacing = kTiny;
  return double(fabsl((long double)got - exact) / spacing);
}

struct Unary {
  float x, want;
  YVecStatus status;
};

// A zero gives -infinity with status 18, a negative input NaN with status 19. The case -kTiny
// shows that a negative subnormal is not treated as zero, which would give 18.
TEST(YVectorMath, Log10SpecialValues) {
  const Unary cases[] = {
      {1.0f, 0.0f, 0},  {10.0f, 1.0f, 0}, {100.0f, 2.0f, 0},  {kInf, kInf, 0},    {kNaN, kNaN, 0},
      {0.0f, -kInf, 18}, {-0.0f, -kInf, 18}, {-1.0f, kNaN, 19}, {-kInf, kNaN, 19}, {-kTiny, kNaN, 19},
  };
  for (const Unary& c : cases) {
    // A value that no case expects, so an output left unwritten shows up as a mismatch.
    float out = 123.0f;
    EXPECT_EQ(ippsLog10_32f_A24(&c.x, &out, 1), c.status) << c.x;
    EXPECT_TRUE(Same(out, c.want)) << c.x << " gave " << out;
  }
  float out;
  const float thousand = 1000.0f;
  ippsLog10_32f_A24(&thousand, &out, 1);
  EXPECT_LE(UlpError(out, 3.0L), 1.0);
  ippsLog10_32f_A24(&kTiny, &out, 1);
  // The smallest subnormal is 2^-149, and -149 * 0.30103 is about -44.853.
  EXPECT_NEAR(out, -44.85, 0.01);
}

// Minus zero keeps its sign and is no error, while even the smallest negative subnormal gives NaN
// and status 19.
TEST(YVectorMath, SqrtSpecialValues) {
  const Unary cases[] = {
      {4.0f, 2.0f, 0},     {2.0f, 1.41421354f, 0}, {0.0f, 0.0f, 0}, {-0.0f, -0.0f, 0}, {kInf, kInf, 0},
      {kNaN, kNaN, 0},     {-4.0f, kNaN, 19},      {-kInf, kNaN, 19}, {-kTiny, kNaN, 19},
      {kTiny, FromBits(0x1A3504F3), 0},  // 2^-74.5, correctly rounded
  };
  for (const Unary& c : cases) {
    float out = 123.0f;
    EXPECT_EQ(ippsSqrt_32f_A24(&c.x, &out, 1), c.status) << c.x;
    EXPECT_TRUE(Same(out, c.want)) << c.x << " gave " << out;
  }
}

// A zero base with a negative exponent reports 19, not the 18 that log10 reports for its pole.
// Overflow to infinity and underflow to zero keep status 0. The sign follows the parity of the
// exponent: -2 to the 201 is -infinity, and -0 to the 3 is -0 but to the 2 is +0.
TEST(YVectorMath, PowSpecialValues) {
  struct Case {
    float x, y, want;
    YVecStatus status;
  } cases[] = {
      {kNaN, 0.0f, 1.0f, 0},      {kNaN, -0.0f, 1.0f, 0},     {1.0f, kNaN, 1.0f, 0},      {1.0f, -kInf, 1.0f, 0},
      {kNaN, 2.0f, kNaN, 0},      {2.0f, kNaN, kNaN, 0},      {-8.0f, 1.0f / 3, kNaN, 19}, {-2.0f, 3.0f, -8.0f, 0},
      {-2.0f, 2.0f, 4.0f, 0},     {0.0f, 3.0f, 0.0f, 0},      {-0.0f, 3.0f, -0.0f, 0},    {-0.0f, 2.0f, 0.0f, 0},
      {-0.0f, -1.0f, -kInf, 19},  {0.0f, -1.0f, kInf, 19},    {-0.0f, -2.0f, kInf, 19},   {-1.0f, -kInf, 1.0f, 0},
      {-1.0f, kInf, 1.0f, 0},     {-1.0f, 5.0f, -1.0f, 0},    {-1.0f, 4.0f, 1.0f, 0},     {-1.0f, 0.5f, kNaN, 19},
      {0.5f, kInf, 0.0f, 0},      {0.5f, -kInf, kInf, 0},     {-0.5f, kInf, 0.0f, 0},     {2.0f, kInf, kInf, 0},
      {2.0f, -kInf, 0.0f, 0},     {kInf, -1.0f, 0.0f, 0},     {kInf, 0.5f, kInf, 0},      {-kInf, 3.0f, -kInf, 0},
      {-kInf, -3.0f, -0.0f, 0},   {-kInf, 2.0f, kInf, 0},     {2.0f, 200.0f, kInf, 0},    {2.0f, -200.0f, 0.0f, 0},
      {-2.0f, 201.0f, -kInf, 0},  {4.0f, 0.5f, 2.0f, 0},      {2.0f, -149.0f, kTiny, 0},  {3.0f, 1e-30f, 1.0f, 0},
      {2.0f, 1e30f, kInf, 0},     {0.5f, 1e30f, 0.0f, 0},     {kTiny, 0.5f, FromBits(0x1A3504F3), 0},
  };
  for (const auto& c : cases) {
    float out = 123.0f;
    EXPECT_EQ(ippsPow_32f_A24(&c.x, &c.y, &out, 1), c.status) << c.x << " ^ " << c.y;
    EXPECT_TRUE(Same(out, c.want)) << c.x << " ^ " << c.y << " gave " << out;
  }
}

TEST(YVectorMath, StatusOfAWholeCall) {
  float out[3] = {7, 7, 7};
  const float src[3] = {0.0f, -1.0f, 4.0f};
  // The count is checked before the pointers.
  EXPECT_EQ(ippsLog10_32f_A24(nullptr, nullptr, 0), -6);
  EXPECT_EQ(ippsSqrt_32f_A24(nullptr, nullptr, -1), -6);
  EXPECT_EQ(ippsPow_32f_A24(nullptr, nullptr, nullptr, 0), -6);
  EXPECT_EQ(ippsLog10_32f_A24(src, nullptr, 3), -8);
  EXPECT_EQ(ippsSqrt_32f_A24(nullptr, out, 3), -8);
  EXPECT_EQ(ippsPow_32f_A24(src, nullptr, out, 3), -8);
  // Two of the refused calls above were given this buffer, so the old 7 shows that they wrote
  // nothing.
  EXPECT_EQ(out[0], 7.0f);

  // The last error element decides; elements after it are still computed.
  EXPECT_EQ(ippsLog10_32f_A24(src, out, 3), 19);
  EXPECT_TRUE(Same(out[2], std::log10(4.0f)));
  // The order is reversed from src, where 18 came before 19. Getting 18 here shows that position
  // decides, not the larger code.
  const float poleLast[2] = {-1.0f, 0.0f};
  EXPECT_EQ(ippsLog10_32f_A24(poleLast, out, 2), 18);
  const float x[3] = {0.0f, -8.0f, 2.0f}, y[3] = {-1.0f, 0.5f, 10.0f};
  EXPECT_EQ(ippsPow_32f_A24(x, y, out, 3), 19);
  EXPECT_EQ(out[2], 1024.0f);

  // In place.
  float v[2] = {16.0f, 0.25f};
  EXPECT_EQ(ippsSqrt_32f_A24(v, v, 2), 0);
  EXPECT_EQ(v[0], 4.0f);
  EXPECT_EQ(v[1], 0.5f);
}

TEST(YVectorMath, ErrorSignalRaisesItsException) {
  struct Case {
    int32_t code;
    int flag;
  } cases[] = {{19, FE_INVALID}, {18, FE_DIVBYZERO}, {12, FE_OVERFLOW}, {17, FE_UNDERFLOW}, {5, 0}};
  for (const Case& c : cases) {
    // The flags are sticky, so one left by earlier arithmetic would pass for one raised by the
    // call.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(px_vmlsError(c.code, 3, nullptr, nullptr, nullptr, nullptr, nullptr), c.code);
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW);
    // Only the expected flag is required, as others may be raised with it; code 5 must raise none
    // of the four.
    EXPECT_EQ(raised & c.flag, c.flag) << c.code;
    if (c.flag == 0) {
      EXPECT_EQ(raised, 0);
    }
    // Cleared again, or the flag from the first function would satisfy the check of the second.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(px_vmldError(c.code, 0, nullptr, nullptr, nullptr, nullptr, nullptr), c.code);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW) & c.flag, c.flag);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  const float minusOne = -1.0f;
  float out;
  // The same signal must arrive through a public function when an element is in error.
  ippsSqrt_32f_A24(&minusOne, &out, 1);
  EXPECT_TRUE(std::fetestexcept(FE_INVALID));
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A caller's x87 precision setting is given back after the call.
TEST(YVectorMath, ControlWordIsRestored) {
  YPlatform::FakeProcessor fake;
  fake.x87ControlWord = 0x007F;  // 24-bit precision
  YPlatform::SetCurrentProcessor(&fake);
  const float x = 2.0f;
  float out;
  ippsSqrt_32f_A24(&x, &out, 1);
  ippsLog10_32f_A24(&x, &out, 1);
  ippsPow_32f_A24(&x, &x, &out, 1);
  // The fake is a local of this test, so it is deselected before it goes out of scope.
  YPlatform::SetCurrentProcessor(nullptr);
  EXPECT_EQ(fake.x87ControlWord, 0x007F);
  EXPECT_EQ(out, 4.0f);
}

// Every 509th positive float, subnormals included.
std::vector<float> Sweep() {
  std::vector<float> v;
  // Stepping the bit pattern gives about 16,480 samples per power of two, some 4.2 million in all.
  // Starting at 1 leaves out zero, and 0x7F800000 is infinity, so the inputs are all finite and
  // positive.
  for (uint32_t b = 1; b < 0x7F800000u; b += 509) v.push_back(FromBits(b));
  return v;
}

TEST(YVectorMath, Log10WithinOneUlp) {
  const std::vector<float> x = Sweep();
  std::vector<float> out(x.size());
  ASSERT_EQ(ippsLog10_32f_A24(x.data(), out.data(), int32_t(x.size())), 0);
  double worst = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double e = UlpError(out[i], log10l((long double)x[i]));
    if (e > worst) worst = e;
    ASSERT_LE(e, 1.0) << "log10 " << x[i] << " gave " << out[i];
  }
  // Stricter than the check in the loop: a result exactly one unit off passes there but fails
  // here.
  EXPECT_LT(worst, 1.0);
}

TEST(YVectorMath, SqrtCorrectlyRounded) {
  const std::vector<float> x = Sweep();
  std::vector<float> out(x.size());
  ASSERT_EQ(ippsSqrt_32f_A24(x.data(), out.data(), int32_t(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    // Rounding the long double root to float gives the correctly rounded result, since 2 * 24 + 2
    // = 50 bits are enough to rule out a double rounding error. Hence equality, with no tolerance.
    ASSERT_EQ(out[i], (float)sqrtl((long double)x[i])) << "sqrt " << x[i];
  }
}

// Bases over the whole positive range with exponents that keep the result
// finite, negative bases with integer exponents, and bases near 1 with large
// exponents, where the logarithm must be carried beyond double precision.
TEST(YVectorMath, PowWithinOneUlp) {
  std::vector<float> x, y;
  uint32_t seed = 12345;
  // A linear congruential generator that relies on unsigned wraparound. The low 8 bits are dropped
  // because they repeat with short periods, and the other 24 give a fraction in [0, 1). The fixed
  // seed makes each run test the same pairs.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return double(seed >> 8) / double(1 << 24);
  };
  for (uint32_t b = 1; b < 0x7F800000u; b += 2039) {
    const float base = FromBits(b);
    // base^y is 2^(l * y), so |y| up to 140 / |l| keeps the result within 2^+-140. Base 4 has l =
    // 2 and a limit of 70, and 4^70 = 2^140. Base 1 has l = 0 and needs its own limit to avoid the
    // division.
    const double l = std::log2(double(base));
    // Exponents up to a result of about 2^+-140 (float subnormals included).
    const double limit = l == 0 ? 100.0 : 140.0 / std::fabs(l);
    x.push_back(base);
    y.push_back(float((2 * next() - 1) * std::min(limit, 1e6)));
  }
  for (int i = 0; i < 200000; ++i) {
    x.push_back(-float(0.5 + 4 * next()));
    // Whole numbers from -30 to 29, odd and even, since a negative base with a fractional exponent
    // would give NaN and status 19.
    y.push_back(float(std::floor(60 * next()) - 30));
    x.push_back(float(1.0 + (next() - 0.5) * 1e-4));
    // With a base within 5e-5 of 1, the result stays between about e^-5 and e^5, yet an error in
    // the logarithm is multiplied by up to 1e5.
    y.push_back(float((2 * next() - 1) * 1e5));
  }
  std::vector<float> out(x.size());
  ASSERT_EQ(ippsPow_32f_A24(x.data(), y.data(), out.data(), int32_t(x.size())), 0);
  for (size_t i = 0; i < x.size(); ++i) {
    const long double exact = powl((long double)x[i], (long double)y[i]);
    ASSERT_LE(UlpError(out[i], exact), 1.0) << x[i] << " ^ " << y[i] << " gave " << out[i];
  }
}

}  // namespace

namespace {

// Slot 0 must hold the generic functions themselves. Then every index is selected in turn, and the
// public functions must match the generic output bit for bit.
TEST(YVectorMath, EveryBuildSlotGivesTheGenericResult) {
  EXPECT_EQ(ippsLog10_32f_A24_arraddr[0], px_ippsLog10_32f_A24);
  EXPECT_EQ(ippsPow_32f_A24_arraddr[0], px_ippsPow_32f_A24);
  EXPECT_EQ(ippsSqrt_32f_A24_arraddr[0], px_ippsSqrt_32f_A24);
  const float x[3] = {0.5f, 3.0f, 1e-3f}, y[3] = {-2.5f, 0.75f, 3.0f};
  float logs[3], powers[3], roots[3];
  px_ippsLog10_32f_A24(x, logs, 3);
  px_ippsPow_32f_A24(x, y, powers, 3);
  px_ippsSqrt_32f_A24(x, roots, 3);
  // The index is global and steers later tests too. The loop uses EXPECT, not ASSERT, so a
  // mismatch does not return before the value is restored.
  const int32_t saved = ippJumpIndexForMergedLibs;
  for (int32_t index = 0; index < YVec::kBuildCount; ++index) {
    ippJumpIndexForMergedLibs = index;
    float a[3], b[3], c[3];
    EXPECT_EQ(ippsLog10_32f_A24(x, a, 3), 0);
    EXPECT_EQ(ippsPow_32f_A24(x, y, b, 3), 0);
    EXPECT_EQ(ippsSqrt_32f_A24(x, c, 3), 0);
    EXPECT_EQ(std::memcmp(a, logs, sizeof a), 0) << "build " << index;
    EXPECT_EQ(std::memcmp(b, powers, sizeof b), 0) << "build " << index;
    EXPECT_EQ(std::memcmp(c, roots, sizeof c), 0) << "build " << index;
  }
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
