/*
 * Exercises the w7_ functions from four sides: the status codes for bad arguments, agreement with
 * the px_ functions on the same input, results worked out by hand for special bit patterns and
 * extreme integers, and the route through the dispatch table. The inputs come from fixed formulas
 * and literals, so a failure repeats with the same data. Where NaNs or signed zeros can occur,
 * results are compared as bits, because float equality would reject equal NaNs and accept a zero
 * of the wrong sign. The dispatch test changes global build indexes, so it saves them first and
 * puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "platform/YProcessor.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorProcessor.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// Deterministic bytes that differ from their neighbours.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step in unsigned arithmetic, which wraps modulo 2^32 by definition.
    // The byte is taken from the top because the low bits of such a generator repeat after short
    // periods.
    seed = seed * 1664525u + 1013904223u;
    v[i] = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

// Special float values mixed with ordinary ones.
std::vector<float> Floats(size_t n) {
  // Besides the zeros and infinities there are a quiet NaN with a payload, a negative signalling
  // NaN, the smallest positive subnormal and the negative subnormal of largest magnitude.
  const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), FromBits(0x7FC01234u), FromBits(0xFFA00001u),
                            FromBits(0x00000001u), FromBits(0x807FFFFFu), 1.5f, -2.25f, 3e38f, -1e-30f};
  std::vector<float> v(n);
  // 7 and 12 share no factor, so the index runs 0, 7, 2, 9, 4, 11 and so on, and any 12
  // consecutive elements draw on each table entry once. Short runs at different offsets therefore
  // still meet special values.
  for (size_t i = 0; i < n; ++i) v[i] = specials[(i * 7) % 12] * (i % 3 == 0 ? 1.0f : 1.0f);
  return v;
}

// A null pointer gives -8 and a count of zero or less gives -6. Cases that are wrong in both ways,
// such as a null destination with count 0, expect -8, which pins the pointer check as the first
// one.
TEST(YVectorSse2Frame, ChecksComeFirstAndWriteNothing) {
  alignas(16) float f[4] = {1, 2, 3, 4};
  alignas(16) float g[4] = {9, 9, 9, 9};
  double d[2] = {5, 6};
  uint8_t b[4] = {7, 7, 7, 7};
  int16_t s16[2] = {1, 2};
  int32_t s32[2] = {1, 2};
  struct Case {
    const char* what;
    // The lambdas capture the arrays by reference and run only when the loop below calls them, so
    // each call's effect is checked before the next one starts.
    std::function<YVecStatus()> call;
    YVecStatus expected;
  };
  const Case cases[] = {
      {"Copy null before count", [&] { return w7_ippsCopy_32f(f, nullptr, 0); }, -8},
      {"Copy count 0", [&] { return w7_ippsCopy_32f(f, g, 0); }, -6},
      {"Copy8u null", [&] { return w7_ippsCopy_8u(nullptr, b, 2); }, -8},
      {"Copy64 count -1", [&] { return w7_ippsCopy_64f(d, d, -1); }, -6},
      {"Move null", [&] { return w7_ippsMove_32f(nullptr, g, 2); }, -8},
      {"Move count 0", [&] { return w7_ippsMove_32f(f, g, 0); }, -6},
      {"Zero null", [&] { return w7_ippsZero_32f(nullptr, -1); }, -8},
      {"Zero count 0", [&] { return w7_ippsZero_32f(g, 0); }, -6},
      {"Zero8u count -2", [&] { return w7_ippsZero_8u(b, -2); }, -6},
      {"Zero64 null", [&] { return w7_ippsZero_64f(nullptr, 1); }, -8},
      {"Set null", [&] { return w7_ippsSet_32f(1.0f, nullptr, 0); }, -8},
      {"Set count 0", [&] { return w7_ippsSet_32f(1.0f, g, 0); }, -6},
      {"Set64 count -1", [&] { return w7_ippsSet_64f(1.0, d, -1); }, -6},
      {"Abs null", [&] { return w7_ippsAbs_32f(f, nullptr, 3); }, -8},
      {"Abs_I count 0", [&] { return w7_ippsAbs_32f_I(g, 0); }, -6},
      {"Flip null", [&] { return w7_ippsFlip_32f_I(nullptr, 0); }, -8},
      {"Flip count -1", [&] { return w7_ippsFlip_32f_I(g, -1); }, -6},
      {"Convert16 null", [&] { return w7_ippsConvert_16s32f(nullptr, g, 2); }, -8},
      {"Convert16 count 0", [&] { return w7_ippsConvert_16s32f(s16, g, 0); }, -6},
      {"Convert32 null", [&] { return w7_ippsConvert_32s32f(s32, nullptr, 2); }, -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.call()) << c.what;
    // g, d and b serve as destinations above, so their starting values must survive each rejected
    // call.
    for (float v : g) EXPECT_EQ(9.0f, v) << c.what;
    EXPECT_EQ(5.0, d[0]) << c.what;
    EXPECT_EQ(7, b[0]) << c.what;
  }
}

// The entry points give the generic build's results.
TEST(YVectorSse2Elementwise, AgreesWithGenericBuild) {
  const std::vector<float> values = Floats(80);
  std::vector<int16_t> s16(80);
  std::vector<int32_t> s32(80);
  for (size_t i = 0; i < 80; ++i) {
    // Odd elements climb from near -32768 and even ones fall from 32767. With i at most 79 the
    // extremes are 31301 and 25201, so the cast loses nothing.
    s16[i] = static_cast<int16_t>(i % 2 ? -32768 + static_cast<int>(i) * 811 : 32767 - static_cast<int>(i) * 97);
    // A float holds integers exactly only up to 2^24 = 16777216. The middle branch goes just past
    // that, so some elements must be rounded: i = 4 gives 16777229, which lies between the floats
    // 16777228 and 16777230.
    s32[i] = i % 3 == 0 ? INT32_MIN + static_cast<int32_t>(i) : (i % 3 == 1 ? 16777217 + static_cast<int32_t>(i) * 3 : -static_cast<int32_t>(i) * 123457);
  }
  struct Case {
    const char* what;
    // Both take the destination, the count and an offset into the source, so one loop can drive
    // every operation.
    std::function<YVecStatus(float*, int32_t, int)> w7, px;
  } cases[] = {
      {"Abs", [&](float* d, int32_t n, int o) { return w7_ippsAbs_32f(values.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsAbs_32f(values.data() + o, d, n); }},
      {"Abs_I",
       [&](float* d, int32_t n, int o) {
         // The in-place functions have no source argument, so the input is first copied into the
         // destination.
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return w7_ippsAbs_32f_I(d, n);
       },
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return px_ippsAbs_32f_I(d, n);
       }},
      {"Flip",
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return w7_ippsFlip_32f_I(d, n);
       },
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return px_ippsFlip_32f_I(d, n);
       }},
      {"Convert16", [&](float* d, int32_t n, int o) { return w7_ippsConvert_16s32f(s16.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsConvert_16s32f(s16.data() + o, d, n); }},
      {"Convert32", [&](float* d, int32_t n, int o) { return w7_ippsConvert_32s32f(s32.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsConvert_32s32f(s32.data() + o, d, n); }},
      {"Copy", [&](float* d, int32_t n, int o) { return w7_ippsCopy_32f(values.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsCopy_32f(values.data() + o, d, n); }},
  };
  for (const Case& c : cases) {
    for (int32_t n = 1; n <= 40; ++n) {
      // Offsets 0 to 3 in a 16-byte aligned array cover each position a float can have within a
      // vector. The furthest element used is 3 + 40 = 43 of 48, which leaves filler behind the
      // longest run.
      for (int off = 0; off < 4; ++off) {
        alignas(16) float a[48], b[48];
        std::memset(a, 0x5A, sizeof a);
        std::memset(b, 0x5A, sizeof b);
        ASSERT_EQ(0, c.w7(a + off, n, off));
        ASSERT_EQ(0, c.px(b + off, n, off));
        // The whole arrays are compared, filler included, so a stray write by just one of the two
        // functions shows up as well as a wrong result.
        ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << c.what << " n " << n << " off " << off;
      }
    }
  }
}

TEST(YVectorSse2Elementwise, AbsAndFlipKeepBitPatterns) {
  float v[4] = {-0.0f, FromBits(0xFFC00123u), -std::numeric_limits<float>::infinity(), -3.0f};
  ASSERT_EQ(0, w7_ippsAbs_32f_I(v, 4));
  // Only the sign bit may change: 0xFFC00123 becomes 0x7FC00123 with its payload intact, and
  // negative zero becomes positive zero.
  EXPECT_EQ(0x00000000u, Bits(v[0]));
  EXPECT_EQ(0x7FC00123u, Bits(v[1]));
  EXPECT_EQ(0x7F800000u, Bits(v[2]));
  EXPECT_EQ(3.0f, v[3]);

  for (int32_t n : {1, 2, 17, 18, 33}) {
    for (int off = 0; off < 4; ++off) {
      alignas(16) float a[40];
      // Each element is a NaN whose low bits hold its index, so the reversed order can be read
      // back from the bits. With n = 17 the first element must end as 0xFFC00010, and the middle
      // one, index 8, stays in place.
      for (int32_t i = 0; i < n; ++i) a[off + i] = FromBits(0xFFC00000u + static_cast<uint32_t>(i));
      ASSERT_EQ(0, w7_ippsFlip_32f_I(a + off, n));
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(0xFFC00000u + static_cast<uint32_t>(n - 1 - i), Bits(a[off + i])) << n;
    }
  }
}

TEST(YVectorSse2Elementwise, IntegerKernels) {
  // -32768 has no positive counterpart in 16 bits, so the expected result saturates to 32767
  // instead of wrapping back to -32768. The 32-bit case below expects the same of INT32_MIN. Ten
  // and six elements also leave two over after one full 16-byte vector.
  const int16_t a16[] = {-32768, -32767, -1, 0, 1, 32767, -5, 7, -32768, 3};
  int16_t r16[10];
  w7_ownippsAbs_16s(a16, r16, 10);
  const int16_t e16[] = {32767, 32767, 1, 0, 1, 32767, 5, 7, 32767, 3};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e16[i], r16[i]) << i;
  const int32_t a32[] = {INT32_MIN, -2147483647, -1, 0, 5, INT32_MAX};
  int32_t r32[6];
  w7_ownippsAbs_32s(a32, r32, 6);
  const int32_t e32[] = {INT32_MAX, INT32_MAX, 1, 0, 5, INT32_MAX};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e32[i], r32[i]) << i;
  // One double 8 bytes past a 16-byte boundary: exactly that element.
  alignas(16) double d[4] = {9.0, -2.0, 9.0, 9.0};
  w7_ownippsAbs_64f(d + 1, d + 1, 1);
  EXPECT_EQ(9.0, d[0]);
  EXPECT_EQ(2.0, d[1]);
  EXPECT_EQ(9.0, d[2]);

  // Widening conversions are exact; flips of bytes and halves reverse.
  for (int32_t n : {1, 15, 16, 17, 33, 40}) {
    std::vector<uint8_t> bytes = Noise(static_cast<size_t>(n), static_cast<uint32_t>(n));
    std::vector<float> f(static_cast<size_t>(n));
    w7_ownippsCnvrt_8u32f(bytes.data(), f.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<float>(bytes[i]), f[i]);
    // The same bytes are now read as signed, so 200 must convert to -56; zero extension in place
    // of sign extension would fail here.
    w7_ownippsCnvrt_8s32f(reinterpret_cast<const int8_t*>(bytes.data()), f.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<float>(static_cast<int8_t>(bytes[i])), f[i]);
    std::vector<uint16_t> halves(static_cast<size_t>(n));
    // Multiplying by 257 repeats the byte in both halves, 0xAB giving 0xABAB, and adding i makes
    // equal bytes differ by position. Sums above 65535 wrap in the cast.
    for (int32_t i = 0; i < n; ++i) halves[i] = static_cast<uint16_t>(bytes[i] * 257 + i);
    w7_ownippsCnvrt_16u32f(halves.data(), f.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<float>(halves[i]), f[i]);
    std::vector<int32_t> ints(static_cast<size_t>(n));
    // Signs alternate and the magnitudes stay above 2^30, more than a float's 24 bits can
    // generally hold, so a conversion that passed through float would lose digits a double keeps.
    for (int32_t i = 0; i < n; ++i) ints[i] = (i % 2 ? -1 : 1) * (2147483000 - i * 77777);
    std::vector<double> wide(static_cast<size_t>(n));
    w7_ownippsCnvrt_32s64f(ints.data(), wide.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<double>(ints[i]), wide[i]);

    // The in-place flips work on copies, because the originals are needed below as the reference
    // for both variants.
    std::vector<uint8_t> rb(static_cast<size_t>(n)), ib = bytes;
    w7_ownsFlip_8u_W7(bytes.data(), rb.data(), n);
    w7_ownsFlip_8u_I_W7(ib.data(), n);
    std::vector<uint16_t> rh(static_cast<size_t>(n)), ih = halves;
    w7_ownsFlip_16u_W7(halves.data(), rh.data(), n);
    w7_ownsFlip_16u_I_W7(ih.data(), n);
    std::vector<float> src32(static_cast<size_t>(n)), r32f(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) src32[i] = static_cast<float>(i) - 0.25f;
    w7_ownsFlip_32f_W7(src32.data(), r32f.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(bytes[n - 1 - i], rb[i]);
      ASSERT_EQ(bytes[n - 1 - i], ib[i]);
      ASSERT_EQ(halves[n - 1 - i], rh[i]);
      ASSERT_EQ(halves[n - 1 - i], ih[i]);
      ASSERT_EQ(src32[n - 1 - i], r32f[i]);
    }
  }
  // The 32-bit conversion rounds in the caller's mode.
  const int32_t big[] = {16777217, 16777219, -16777217, 5};
  float out[4];
  ASSERT_EQ(0, w7_ippsConvert_32s32f(big, out, 4));
  EXPECT_EQ(16777216.0f, out[0]);
  EXPECT_EQ(16777220.0f, out[1]);
  EXPECT_EQ(-16777216.0f, out[2]);
}

// With the build selected the dispatched names reach these functions.
TEST(YVectorSse2Frame, DispatchReachesTheBuild) {
  // Both indexes are globals shared with the other tests in the process, so they are saved before
  // the initialisation below selects another build.
  const int32_t saved = ippJumpIndexForMergedLibs;
  const int32_t savedLP = ippJumpIndexForMergedLibsLP;
  ASSERT_EQ(0, ippStaticInitCpu(0x06));  // a processor whose best set is SSE2
  EXPECT_EQ(YVec::kBuildSse2, ippJumpIndexForMergedLibs);
  ippJumpIndexForMergedLibsLP = savedLP;
  // The table is indexed by build number, so this checks the entry itself; the calls after it go
  // through the undecorated names and must show the same results and status codes.
  EXPECT_EQ(&w7_ippsCopy_32f, ippsCopy_32f_arraddr[YVec::kBuildSse2]);
  float v[3] = {-1.0f, 2.0f, -3.0f};
  EXPECT_EQ(0, ippsAbs_32f_I(v, 3));
  EXPECT_EQ(3.0f, v[2]);
  EXPECT_EQ(-8, ippsFlip_32f_I(nullptr, 3));
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
