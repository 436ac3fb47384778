/*
 * Tests the SSE4.1 square root for exact bits, statuses, rounding and its effect on the
 * floating-point environment. Values go in alone, inside a short block and as a long random array,
 * and the root must be the same in each setting. Expected roots are fixed patterns or
 * double-precision roots rounded to single. One test also calls the error routine p8_vmlsError
 * directly to see that a warning code raises its matching exception flag.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorMath.h"

// With C linkage the parameter types are not part of the linked name, so a mismatch between this
// declaration and the definition would go unnoticed at link time.
extern "C" int32_t p8_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                                float* dst2, const char* context);

namespace {

// Minus zero is its own root and does not warn. A quiet NaN passes unchanged, while a signalling
// one gains the quiet bit and keeps its payload: 0x7F800001 becomes 0x7FC00001.
TEST(YVectorSse41Sqrt, SpecialValuesAndStatuses) {
  struct Case {
    uint32_t in;
    uint32_t out;
  } cases[] = {
      {Bits(2.0f), 0x3FB504F3u},     {Bits(4.0f), Bits(2.0f)},   {0x7F800000u, 0x7F800000u},
      {0x00000000u, 0x00000000u},    {0x80000000u, 0x80000000u}, {0x00000001u, Bits(3.74339207e-23f)},
      {Bits(-1.0f), 0xFFC00000u},    {0xFF800000u, 0xFFC00000u}, {0x7FC01234u, 0x7FC01234u},
      {0x7F800001u, 0x7FC00001u},    {0x80000001u, 0xFFC00000u},
  };
  for (const Case& c : cases) {
    // Each value alone (element routine) and inside a block of four (packed
    // path or its fallback); the neighbours must come out as alone.
    const bool negative = (c.in & 0x80000000u) != 0 && (c.in & 0x7FFFFFFFu) != 0 && (c.in & 0x7FFFFFFFu) <= 0x7F800000u;
    float out = 0.0f;
    const float x = FromBits(c.in);
    // Minus zero and the NaNs do not count as negative here, so status 19 is expected only for
    // values truly below zero, minus infinity included.
    EXPECT_EQ(p8_ippsSqrt_32f_A24(&x, &out, 1), negative ? 19 : 0) << std::hex << c.in;
    EXPECT_EQ(Bits(out), c.out) << std::hex << c.in;
    // Five elements make one group of four, with the tested value at index 2, and a tail of one.
    float block[5] = {9.0f, 16.0f, x, 0.25f, 100.0f};
    float roots[5];
    EXPECT_EQ(p8_ippsSqrt_32f_A24(block, roots, 5), negative ? 19 : 0);
    EXPECT_EQ(Bits(roots[2]), c.out) << std::hex << c.in;
    EXPECT_EQ(roots[0], 3.0f);
    EXPECT_EQ(roots[1], 4.0f);
    EXPECT_EQ(roots[3], 0.5f);
    EXPECT_EQ(roots[4], 10.0f);
  }
}

TEST(YVectorSse41Sqrt, RefusalsComeLengthFirstAndWriteNothing) {
  float out[2] = {5.0f, 5.0f};
  const float in[2] = {4.0f, 9.0f};
  EXPECT_EQ(p8_ippsSqrt_32f_A24(nullptr, nullptr, 0), -6);
  EXPECT_EQ(p8_ippsSqrt_32f_A24(in, out, -1), -6);
  EXPECT_EQ(p8_ippsSqrt_32f_A24(nullptr, out, 2), -8);
  EXPECT_EQ(p8_ippsSqrt_32f_A24(in, nullptr, 2), -8);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 5.0f);
}

TEST(YVectorSse41Sqrt, RootsAreCorrectlyRoundedAtEveryOffsetAndInPlace) {
  std::mt19937 rng(3);
  std::vector<float> x(1031);
  for (auto& v : x) {
    uint32_t b = rng() & 0x7FFFFFFFu;
    // Patterns from 0x7F800000 up are infinity or NaN. Clearing bit 30 turns them into ordinary
    // numbers: 0x7F912345 becomes 0x3F912345, about 1.13.
    if (b >= 0x7F800000u) b &= 0x3FFFFFFFu;
    v = FromBits(b);  // normals and denormals alike
  }
  for (size_t off = 0; off < 4; ++off) {
    // The length shrinks as the start moves, so reading ends with the buffer. Lengths 1031 down to
    // 1028 leave 3, 2, 1 and 0 elements after groups of four.
    const int32_t n = static_cast<int32_t>(x.size() - off);
    std::vector<float> out(x.size()), generic(x.size());
    ASSERT_EQ(p8_ippsSqrt_32f_A24(x.data() + off, out.data(), n), 0);
    ASSERT_EQ(px_ippsSqrt_32f_A24(x.data() + off, generic.data(), n), 0);
    std::vector<float> inPlace(x.begin() + static_cast<std::ptrdiff_t>(off), x.end());
    ASSERT_EQ(p8_ippsSqrt_32f_A24(inPlace.data(), inPlace.data(), n), 0);
    for (int32_t i = 0; i < n; ++i) {
      // Rounding the double root to single gives the correctly rounded single root, because 53
      // bits of precision exceed twice 24 plus two.
      const float want = static_cast<float>(std::sqrt(static_cast<double>(x[off + i])));
      ASSERT_EQ(Bits(out[i]), Bits(want)) << x[off + i];
      ASSERT_EQ(Bits(inPlace[i]), Bits(want));
      // The generic build is held only to a relative error of about 2^-23.
      EXPECT_LE(std::fabs(static_cast<double>(out[i]) - generic[i]), std::fabs(static_cast<double>(want)) * 1.2e-7);
    }
  }
}

TEST(YVectorSse41Sqrt, NegativeElementRaisesInvalidAndKeepsTheCallersMode) {
  // Upward rounding would show in the result: the root of 2 lies just above 0x3FB504F3, so a
  // kernel computing in the caller's mode would return 0x3FB504F4.
  std::fesetround(FE_UPWARD);
  std::feclearexcept(FE_ALL_EXCEPT);
  const float in[3] = {-2.0f, 2.0f, 3.0f};
  float out[3];
  EXPECT_EQ(p8_ippsSqrt_32f_A24(in, out, 3), 19);
  // The invalid flag has to outlive the call, so putting the caller's mode back must not wipe it.
  EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  EXPECT_EQ(Bits(out[1]), 0x3FB504F3u);  // rounded to nearest despite the caller's mode
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);

  const struct {
    int32_t code;
    int flag;
  } codes[] = {{12, FE_OVERFLOW}, {17, FE_UNDERFLOW}, {18, FE_DIVBYZERO}, {19, FE_INVALID}};
  for (const auto& c : codes) {
    // Cleared before each code, or a flag left by an earlier one could pass the check.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(p8_vmlsError(c.code, 0, nullptr, nullptr, nullptr, nullptr, nullptr), c.code);
    EXPECT_NE(std::fetestexcept(c.flag), 0) << c.code;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  // Code 5 is none of the four above: it is returned in the same way but raises no flag.
  EXPECT_EQ(p8_vmlsError(5, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(YVectorSse41Sqrt, DispatcherHoldsTheBuildsRoot) {
  EXPECT_EQ(ippsSqrt_32f_A24_arraddr[4], p8_ippsSqrt_32f_A24);
}

}  // namespace
