/*
 * Pins down the exact behaviour of the basic vector functions on floats, doubles, complex pairs
 * and 4-byte pixels: the status they return, the values they store and the memory they leave
 * alone. The tests share no fixture; each builds small buffers, often with guard elements around
 * the written range, calls a function and compares the outcome. Where signed zeros or NaN payloads
 * matter, the comparison is on bit patterns, since float equality cannot tell them apart. Two
 * tests change state that outlives a call, the rounding mode and ippJumpIndexForMergedLibs, and
 * both save the old value first.
 */
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "vector/YVectorProcessorState.h"

namespace {

// Every failing call returns its status and leaves all the buffers as they were.
TEST(YVectorBasics, ChecksComeInOrderAndWriteNothing) {
  alignas(32) float f[8];
  alignas(32) float g[8];
  alignas(32) double d[4];
  int16_t s16[4] = {1, 2, 3, 4};
  int32_t s32[4] = {1, 2, 3, 4};
  YVecComplex32f c[4];
  YVecComplex32f c2[4];
  uint8_t img[64];
  const uint8_t px[4] = {1, 2, 3, 4};
  // Each of the two bad sizes spoils one dimension and keeps the other at 2, so a check that
  // looked at just one of them would be caught.
  const YVecSize roi{2, 2}, noWidth{0, 2}, noHeight{2, -1};
  // One bad call and its status: -8 for a null pointer, -6 for a count or size below 1. Several
  // rows break both rules at once, such as a null pointer with count 0, and expect -8, which fixes
  // the order of the checks.
  struct Case {
    const char* what;
    std::function<YVecStatus()> call;
    YVecStatus expected;
  };
  // The lambdas capture by reference and run later, inside the loop, so they see the buffers as
  // refilled for their own case rather than as they are here.
  const Case cases[] = {
      {"Copy null dst before bad count", [&] { return ippsCopy_32f(f, nullptr, 0); }, -8},
      {"Copy null src", [&] { return ippsCopy_32f(nullptr, g, 4); }, -8},
      {"Copy count 0", [&] { return ippsCopy_32f(f, g, 0); }, -6},
      {"Copy64 count -1", [&] { return px_ippsCopy_64f(d, d + 2, -1); }, -6},
      {"Move null src", [&] { return ippsMove_32f(nullptr, g, 2); }, -8},
      {"Move count 0", [&] { return ippsMove_32f(f, g, 0); }, -6},
      {"Zero null", [&] { return ippsZero_32f(nullptr, -3); }, -8},
      {"Zero count 0", [&] { return ippsZero_32f(g, 0); }, -6},
      {"Zero64 count 0", [&] { return px_ippsZero_64f(d, 0); }, -6},
      {"Zero8u null", [&] { return px_ippsZero_8u(nullptr, 4); }, -8},
      {"Set null", [&] { return ippsSet_32f(1.0f, nullptr, 0); }, -8},
      {"Set count -5", [&] { return ippsSet_32f(1.0f, g, -5); }, -6},
      {"Set64 count 0", [&] { return ippsSet_64f(1.0, d, 0); }, -6},
      {"Convert16 null dst", [&] { return ippsConvert_16s32f(s16, nullptr, 4); }, -8},
      {"Convert32 count 0", [&] { return ippsConvert_32s32f(s32, g, 0); }, -6},
      {"Abs null src", [&] { return ippsAbs_32f(nullptr, g, 0); }, -8},
      {"AbsI count 0", [&] { return ippsAbs_32f_I(g, 0); }, -6},
      {"Flip null", [&] { return ippsFlip_32f_I(nullptr, 4); }, -8},
      {"MulC count 0", [&] { return ippsMulC_32f_I(0.0f, g, 0); }, -6},
      {"Mul null second source", [&] { return ippsMul_32fc(c, nullptr, c2, 0); }, -8},
      {"Mul null dst", [&] { return ippsMul_32fc(c, c, nullptr, 4); }, -8},
      {"Mul count 0", [&] { return ippsMul_32fc(c, c, c2, 0); }, -6},
      {"Magnitude null dst", [&] { return ippsMagnitude_32fc(c, nullptr, 4); }, -8},
      {"Phase count 0", [&] { return ippsPhase_32fc(c, g, 0); }, -6},
      {"DotProd null result", [&] { return ippsDotProd_32f(f, f, 0, nullptr); }, -8},
      {"DotProd count 0", [&] { return ippsDotProd_32f(f, f, 0, g); }, -6},
      {"ImageCopy null src", [&] { return ippiCopy_8u_C4R(nullptr, 8, img, 8, noWidth); }, -8},
      {"ImageCopy width 0", [&] { return ippiCopy_8u_C4R(img, 8, img + 32, 8, noWidth); }, -6},
      {"ImageCopy height -1", [&] { return ippiCopy_8u_C4R(img, 8, img + 32, 8, noHeight); }, -6},
      {"ImageSet null dst before null value", [&] { return ippiSet_8u_C4R(nullptr, nullptr, 8, roi); }, -8},
      {"ImageSet null value", [&] { return ippiSet_8u_C4R(nullptr, img, 8, roi); }, -8},
      {"ImageSet width 0", [&] { return ippiSet_8u_C4R(px, img, 8, noWidth); }, -6},
  };
  for (const Case& k : cases) {
    // Refilled before each case, so damage done by one call is not reported again under the next
    // one's name. The values differ by index, so shifted data would show as well as overwritten
    // data.
    for (int i = 0; i < 8; ++i) f[i] = g[i] = 100.0f + i;
    for (int i = 0; i < 4; ++i) d[i] = 7.0 + i, c[i] = c2[i] = {1.0f, 2.0f};
    for (int i = 0; i < 64; ++i) img[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(k.call(), k.expected) << k.what;
    // g, d, c2 and img are the buffers offered as destinations above; f and c serve as sources
    // only and are not compared.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g[i], 100.0f + i) << k.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], 7.0 + i) << k.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c2[i].im, 2.0f) << k.what;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(img[i], i) << k.what;
  }
}

// Compares bits because a NaN is unequal to itself and -0 equals +0, so float comparison would
// fail on the one and miss the other.
TEST(YVectorBasics, SetStoresTheValueBitForBit) {
  const uint32_t patterns[] = {0x80000000u /* -0 */, 0x7FC01234u /* NaN with payload */, 0xFF800000u, 0x00000001u};
  for (uint32_t pattern : patterns) {
    std::vector<float> v(37, 5.0f);
    // The destination starts one float into the vector. The 35 stored values end at index 35,
    // which leaves elements 0 and 36 as guards on both sides.
    ASSERT_EQ(ippsSet_32f(FromBits(pattern), v.data() + 1, 35), 0);
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v[36], 5.0f);
    for (int i = 1; i <= 35; ++i) EXPECT_EQ(Bits(v[i]), pattern);
  }
  // A NaN whose quiet bit is clear. Arithmetic on it would set that bit, so the pattern survives
  // only if the value is moved without being computed with.
  uint64_t nanBits = 0xFFF0000000000123ull;
  double nan64;
  std::memcpy(&nan64, &nanBits, 8);
  std::vector<double> d(9, 1.0);
  ASSERT_EQ(ippsSet_64f(nan64, d.data(), 9), 0);
  for (double x : d) EXPECT_EQ(std::memcmp(&x, &nanBits, 8), 0);
  // x == 0.0 holds for both zeros; signbit is what shows that the minus sign was kept.
  ASSERT_EQ(ippsSet_64f(-0.0, d.data(), 9), 0);
  for (double x : d) EXPECT_TRUE(x == 0.0 && std::signbit(x));
}

TEST(YVectorBasics, ZeroWritesPositiveZeroOnly) {
  std::vector<float> v(21, -1.0f);
  ASSERT_EQ(ippsZero_32f(v.data() + 1, 19), 0);
  EXPECT_EQ(v[0], -1.0f);
  EXPECT_EQ(v[20], -1.0f);
  for (int i = 1; i < 20; ++i) EXPECT_EQ(Bits(v[i]), 0u);
  std::vector<uint8_t> bytes(10, 0xFF);
  // The count here is in bytes. Nine is no multiple of a word size, so the last byte must be
  // cleared singly without touching bytes[9].
  ASSERT_EQ(px_ippsZero_8u(bytes.data(), 9), 0);
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(bytes[9], 0xFF);
  std::vector<double> d(3, 2.5);
  ASSERT_EQ(px_ippsZero_64f(d.data(), 2), 0);
  EXPECT_EQ(d[1], 0.0);
  EXPECT_EQ(d[2], 2.5);
}

// Copies at every offset of source and destination and every short length,
// so both the aligned block path and the byte path are crossed.
TEST(YVectorBasics, CopyIsExactAtEveryAlignment) {
  // With both arrays aligned to 32 bytes, the offsets so and dof are the exact distance in floats
  // from a 16-byte boundary. The largest index used is 3 + 30 - 1 = 32, well within 48.
  alignas(32) float src[48];
  alignas(32) float dst[48];
  for (int i = 0; i < 48; ++i) src[i] = static_cast<float>(i) + 0.25f;
  for (int so = 0; so < 4; ++so)
    for (int dof = 0; dof < 4; ++dof)
      for (int n : {1, 2, 5, 9, 30}) {
        for (float& x : dst) x = -1.0f;
        ASSERT_EQ(ippsCopy_32f(src + so, dst + dof, n), 0);
        for (int i = 0; i < 48; ++i) {
          // For so = 1, dof = 2, n = 5 the copy fills dst[2..6] from src[1..5], so dst[4] must be
          // src[1 + 4 - 2] = src[3] = 3.25. Elements outside the range must still hold -1, a value
          // that src does not contain.
          const float want = (i >= dof && i < dof + n) ? src[so + i - dof] : -1.0f;
          ASSERT_EQ(dst[i], want) << so << " " << dof << " " << n;
        }
      }
  double a[5] = {1, 2, 3, 4, 5}, b[5] = {};
  ASSERT_EQ(px_ippsCopy_64f(a, b, 5), 0);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

// A copy into an overlapping destination above the source runs forwards and
// repeats the leading values; a move gives the source as it was.
TEST(YVectorBasics, OverlapCopyRepeatsWhereMoveShifts) {
  float v[6] = {1, 2, 3, 4, 5, 6};
  // Storing v[0] into v[1] puts a 1 where the next element is read, and so on up to v[4]. v[5]
  // lies past the four copied elements and keeps its 6.
  ASSERT_EQ(ippsCopy_32f(v, v + 1, 4), 0);
  const float repeated[6] = {1, 1, 1, 1, 1, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i], repeated[i]) << i;

  struct Case {
    int from, to, n;
    float expected[6];
  };
  // Covers a destination above the source, below it, two elements away and equal to it. In the
  // first row 1, 2, 3 land on indices 1 to 3, while 5 and 6 stay.
  const Case moves[] = {
      {0, 1, 3, {1, 1, 2, 3, 5, 6}},
      {1, 0, 5, {2, 3, 4, 5, 6, 6}},
      {0, 2, 4, {1, 2, 1, 2, 3, 4}},
      {2, 2, 3, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& k : moves) {
    float w[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(ippsMove_32f(w + k.from, w + k.to, k.n), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], k.expected[i]) << k.from << "->" << k.to << " at " << i;
  }
}

TEST(YVectorBasics, ConversionsRoundInTheCurrentMode) {
  // Every 16-bit integer fits in a float's 24-bit significand, so these conversions are exact in
  // any rounding mode.
  const int16_t s16[] = {-32768, -1, 0, 32767};
  float out[4];
  ASSERT_EQ(ippsConvert_16s32f(s16, out, 4), 0);
  EXPECT_EQ(out[0], -32768.0f);
  EXPECT_EQ(out[3], 32767.0f);
  // Above 2^24 = 16777216 neighbouring floats are 2 apart, so odd integers fall midway between two
  // of them. 16777217 goes down to 16777216 and 16777219 up to 16777220, the neighbours with an
  // even significand. INT32_MAX rounds up to 2^31.
  const int32_t s32[] = {16777217, 16777219, -16777217, INT32_MAX};
  ASSERT_EQ(ippsConvert_32s32f(s32, out, 4), 0);
  EXPECT_EQ(out[0], 16777216.0f);  // tie to even
  EXPECT_EQ(out[1], 16777220.0f);
  EXPECT_EQ(out[2], -16777216.0f);
  EXPECT_EQ(out[3], 2147483648.0f);

  struct Mode {
    uint32_t rounding;  // MXCSR bits 13..14
    float expected[2];  // 16777219 and -16777219
  };
  // In order: nearest, down, up, toward zero. The positive and negative input together tell the
  // four apart; down and toward zero, for example, agree on 16777219 and differ on -16777219.
  const Mode modes[] = {{0x0000, {16777220.0f, -16777220.0f}},
                        {0x2000, {16777218.0f, -16777220.0f}},
                        {0x4000, {16777220.0f, -16777218.0f}},
                        {0x6000, {16777218.0f, -16777218.0f}}};
  const int32_t odd[2] = {16777219, -16777219};
  const uint32_t saved = ps_get_ssx();
  for (const Mode& m : modes) {
    // Replaces the two rounding bits alone and keeps the rest of the control word, including the
    // exception masks.
    ipp_set_cw_ssx((saved & ~0x6000u) | m.rounding);
    const YVecStatus status = ippsConvert_32s32f(odd, out, 2);
    // Restored before the assertion, because a failing ASSERT leaves the test at once and would
    // carry the changed rounding into later tests.
    ipp_set_cw_ssx(saved);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out[0], m.expected[0]) << std::hex << m.rounding;
    EXPECT_EQ(out[1], m.expected[1]) << std::hex << m.rounding;
  }
}

TEST(YVectorBasics, AbsClearsOnlyTheSignBit) {
  const float in[] = {-0.0f, -kInf, -3.5f, FromBits(0xFFC00042u), 2.0f};
  // Only the top bit may change: 0xFFC00042 becomes 0x7FC00042 with its payload intact, and -0
  // becomes all zero bits.
  const uint32_t want[] = {0u, 0x7F800000u, Bits(3.5f), 0x7FC00042u, Bits(2.0f)};
  float out[5];
  ASSERT_EQ(ippsAbs_32f(in, out, 5), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bits(out[i]), want[i]) << i;
  float inPlace[5];
  std::memcpy(inPlace, in, sizeof in);
  ASSERT_EQ(ippsAbs_32f_I(inPlace, 5), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bits(inPlace[i]), want[i]) << i;
}

TEST(YVectorBasics, FlipReversesAndKeepsTheMiddle) {
  float one[] = {9};
  ASSERT_EQ(ippsFlip_32f_I(one, 1), 0);
  EXPECT_EQ(one[0], 9);
  float four[] = {1, 2, 3, 4};
  ASSERT_EQ(ippsFlip_32f_I(four, 4), 0);
  EXPECT_EQ(std::vector<float>(four, four + 4), (std::vector<float>{4, 3, 2, 1}));
  float five[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(ippsFlip_32f_I(five, 5), 0);
  EXPECT_EQ(std::vector<float>(five, five + 5), (std::vector<float>{5, 4, 3, 2, 1}));
}

// A zero constant of either sign must store +0 everywhere, even over infinity and NaN, where a
// true multiplication would give NaN. A constant of 1 must leave the data as it is.
TEST(YVectorBasics, MulCSpecialConstants) {
  struct Case {
    float c;
    float expected[4];  // for the input {inf, NaN, -2, 3}
  };
  const Case cases[] = {
      {0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
      {-0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
      {1.0f, {kInf, kNaN, -2.0f, 3.0f}},
      {-2.0f, {-kInf, kNaN, 4.0f, -6.0f}},
      {kNaN, {kNaN, kNaN, kNaN, kNaN}},
  };
  for (const Case& k : cases) {
    float v[4] = {kInf, FromBits(0x7FC00077u), -2.0f, 3.0f};
    ASSERT_EQ(ippsMulC_32f_I(k.c, v, 4), 0);
    for (int i = 0; i < 4; ++i) {
      // NaN results are checked by kind, not by bits, because which payload comes out is left open
      // here. The constant 1 is held to more below.
      if (std::isnan(k.expected[i])) {
        EXPECT_TRUE(std::isnan(v[i])) << k.c << " " << i;
      } else {
        EXPECT_EQ(Bits(v[i]), Bits(k.expected[i])) << k.c << " " << i;  // +0, never -0
      }
    }
    if (k.c == 1.0f) {
      EXPECT_EQ(Bits(v[1]), 0x7FC00077u) << "NaN untouched";
    }
  }
}

TEST(YVectorBasics, ComplexProductInPlace) {
  YVecComplex32f a[3] = {{1, 2}, {0.5f, -1}, {3, 0}};
  const YVecComplex32f b[3] = {{3, 4}, {2, 2}, {0, -1}};
  // The destination is the first source, so both parts must be computed before either is stored.
  // (1+2i)(3+4i) is -5+10i; with the real part stored early, the imaginary part would come out as
  // -5*4 + 2*3 = -14.
  ASSERT_EQ(ippsMul_32fc(a, b, a, 3), 0);
  EXPECT_EQ(a[0].re, -5);
  EXPECT_EQ(a[0].im, 10);
  EXPECT_EQ(a[1].re, 3);
  EXPECT_EQ(a[1].im, -1);
  EXPECT_EQ(a[2].re, 0);
  EXPECT_EQ(a[2].im, -3);
  // Destination equal to the second source.
  YVecComplex32f x[1] = {{1, 1}};
  YVecComplex32f y[1] = {{1, -1}};
  ASSERT_EQ(ippsMul_32fc(x, y, y, 1), 0);
  EXPECT_EQ(y[0].re, 2);
  EXPECT_EQ(y[0].im, 0);
}

TEST(YVectorBasics, MagnitudeAndPhaseSpecialValues) {
  const float pi = static_cast<float>(M_PI);
  // On the negative real axis the sign of the zero imaginary part picks the side: +0 gives pi and
  // -0 gives -pi. The origin gives a phase of +0.
  const YVecComplex32f in[] = {{3, 4}, {-1, 0.0f}, {-1, -0.0f}, {0, 0}, {-kInf, 1}, {kNaN, 1}, {3e20f, 4e20f}};
  float mag[7], phase[7];
  ASSERT_EQ(ippsMagnitude_32fc(in, mag, 7), 0);
  ASSERT_EQ(ippsPhase_32fc(in, phase, 7), 0);
  EXPECT_EQ(mag[0], 5.0f);
  EXPECT_EQ(mag[3], 0.0f);
  EXPECT_EQ(mag[4], kInf);
  EXPECT_TRUE(std::isnan(mag[5]));
  EXPECT_EQ(mag[6], 5e20f);  // the squares would overflow in single precision
  EXPECT_EQ(phase[1], pi);
  EXPECT_EQ(phase[2], -pi);
  EXPECT_EQ(Bits(phase[3]), 0u);
  EXPECT_EQ(phase[4], pi);
  EXPECT_TRUE(std::isnan(phase[5]));
  EXPECT_EQ(phase[0], static_cast<float>(std::atan2(4.0, 3.0)));
}

// The products below are exact; only the grouping of the sum decides the result.
// Summed in order, 1e8 swallows the ones; grouped in lanes, the ones survive.
TEST(YVectorBasics, DotProductGroupsBySecondSourceAlignment) {
  alignas(32) float storage[40];
  // Multiplying by ones makes each product equal to b's element, so the sums can be followed by
  // hand.
  alignas(32) float ones[40];
  for (float& x : ones) x = 1.0f;
  struct Case {
    const char* what;
    // Storage is 32-byte aligned, so offset 1 leaves three floats before the next 16-byte
    // boundary. Those form the head; the lanes need eight more elements after it.
    int offset;  // elements of b past a 16-byte boundary
    std::vector<float> b;
    float expected;
  };
  const std::vector<float> eight = {1e8f, 1, 1, 1, -1e8f, 0, 0, 0};
  std::vector<float> headThenEight = {1, 1, 1};
  headThenEight.insert(headThenEight.end(), eight.begin(), eight.end());
  std::vector<float> eightThenTail = eight;
  eightThenTail.insert(eightThenTail.end(), {1e8f, 1, 1, -1e8f, 2});
  // Near 1e8 floats are 8 apart, so adding 1 or 3 is lost. In four lanes, lane 0 cancels to 0 and
  // the others give 3. A head of 3 vanishes into lane 0's 1e8, hence 3 and not 6. The tail carries
  // on from the lane sum: 3 + 1e8 swallows the 3, the ones are lost, -1e8 gives 0 and the final 2
  // remains.
  const Case cases[] = {
      {"aligned, lanes", 0, eight, 3.0f},
      {"misaligned, too short for lanes after its head", 1, eight, 0.0f},
      {"seven elements: always in order", 0, std::vector<float>(eight.begin(), eight.begin() + 7), 0.0f},
      {"head of three folded into lane 0", 1, headThenEight, 3.0f},
      {"tail summed in order after the lanes", 0, eightThenTail, 2.0f},
  };
  for (const Case& k : cases) {
    float* b = storage + k.offset;
    std::copy(k.b.begin(), k.b.end(), b);
    float result = -7.0f;
    ASSERT_EQ(ippsDotProd_32f(ones, b, static_cast<int32_t>(k.b.size()), &result), 0) << k.what;
    EXPECT_EQ(result, k.expected) << k.what;
  }
  float zero = 5.0f;
  // Unlike ippsDotProd_32f, which rejects a count of 0 with -6, this one accepts it and stores an
  // empty sum of 0.
  px_DotProd_32f(ones, ones, 0, &zero);
  EXPECT_EQ(zero, 0.0f);
}

TEST(YVectorBasics, ImageRegionCopyAndSetKeepTheGaps) {
  // Rows are 12 bytes apart but two pixels fill only 8, so bytes 8 to 11 of each row are a gap
  // that must keep its 0xEE.
  uint8_t src[3 * 12], dst[3 * 12];
  for (int i = 0; i < 36; ++i) src[i] = static_cast<uint8_t>(i + 1);
  std::memset(dst, 0xEE, sizeof dst);
  ASSERT_EQ(ippiCopy_8u_C4R(src, 12, dst, 12, YVecSize{2, 3}), 0);
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 12; ++b) EXPECT_EQ(dst[r * 12 + b], b < 8 ? src[r * 12 + b] : 0xEE) << r << " " << b;

  const uint8_t value[4] = {1, 2, 3, 4};
  std::memset(dst, 0xEE, sizeof dst);
  ASSERT_EQ(ippiSet_8u_C4R(value, dst, 12, YVecSize{2, 3}), 0);
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 12; ++b) EXPECT_EQ(dst[r * 12 + b], b < 8 ? value[b % 4] : 0xEE) << r << " " << b;

  // A negative step walks upwards from the last row.
  std::memset(dst, 0, sizeof dst);
  // The destination pointer names the last row, and each step moves 12 bytes back: source rows 0,
  // 1, 2 land at offsets 24, 12, 0, which turns the image upside down.
  ASSERT_EQ(ippiCopy_8u_C4R(src, 12, dst + 24, -12, YVecSize{1, 3}), 0);
  EXPECT_EQ(dst[24], src[0]);
  EXPECT_EQ(dst[12], src[12]);
  EXPECT_EQ(dst[0], src[24]);
}

TEST(YVectorBasics, EveryBuildSlotComputesTheGenericResult) {
  EXPECT_EQ(ippsCopy_32f_arraddr[0], px_ippsCopy_32f);
  EXPECT_EQ(ippsDotProd_32f_arraddr[0], px_ippsDotProd_32f);
  const int32_t saved = ippJumpIndexForMergedLibs;
  alignas(32) float a[20], b[20];
  // The reciprocals are mostly inexact, so a different order of summing could show in the result.
  // Starting at b + 1 gives a head of three and then 16 elements, two full groups of eight.
  for (int i = 0; i < 20; ++i) a[i] = 1.0f / (i + 1), b[i] = static_cast<float>(i * i) - 7.5f;
  float expected;
  ASSERT_EQ(px_ippsDotProd_32f(a, b + 1, 19, &expected), 0);
  for (int32_t index = 0; index < YVec::kBuildCount; ++index) {
    ippJumpIndexForMergedLibs = index;
    EXPECT_NE(ippsCopy_32f_arraddr[index], nullptr);
    EXPECT_NE(ippiSet_8u_C4R_arraddr[index], nullptr);
    float result = 0;
    ASSERT_EQ(ippsDotProd_32f(a, b + 1, 19, &result), 0);
    // Exact equality, with no tolerance: on this input each build has to round its sums just as
    // the generic one does.
    EXPECT_EQ(result, expected) << "build " << index;
    float copy[20] = {};
    ASSERT_EQ(ippsCopy_32f(b, copy, 20), 0);
    EXPECT_EQ(std::memcmp(copy, b, sizeof b), 0) << "build " << index;
  }
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
