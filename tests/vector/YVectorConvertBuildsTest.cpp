// The conversions of the SSE2, SSE3, SSSE3 and SSE4.1 builds (integers to
// floats, floats and doubles to scaled integers, half precision): one suite
// run over each of these builds the processor can run. The builds part in
// what they give back of the caller's control register, stated once below.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
// The SSE4.1 build's names of the SSSE3 kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

namespace {

// The kernels of one build, held as function pointers whose types are taken from the t7 functions.
// A kernel of another build with a different signature therefore fails to compile in the table
// instead of being called wrongly. CONVERT_BUILD fills the fields by position, so a new field
// needs its entry at the same place in the macro.
struct ConvertBuild {
  decltype(&t7_ownippsCnvrt_8s32f) s8;
  decltype(&t7_ownippsCnvrt_8u32f) u8;
  decltype(&t7_ownippsCnvrt_16s32f) s16;
  decltype(&t7_ownippsCnvrt_16u32f) u16;
  decltype(&t7_ownippsCnvrt_32s32f) s32;
  decltype(&t7_ownippsCnvrt_32s64f) s32to64;
  decltype(&t7_ownippsCnvrt_32f8s_Sfs) to8s;
  decltype(&t7_ownippsCnvrt_32f8u_Sfs) to8u;
  decltype(&t7_ownippsCnvrt_32f16s_Sfs) to16s;
  decltype(&t7_ownippsCnvrt_32f16u_Sfs) to16u;
  decltype(&t7_ownippsCnvrt_32f32s_Sfs) to32s;
  decltype(&t7_ownippsCnvrt_64f32s_Sfs) doubleTo32s;
  decltype(&t7_ownippsCnvrt_32f16f_Asm) toHalf;
  decltype(&t7_ownippsCnvrt_16f32f) fromHalf;
  decltype(&t7_ownippsCnvrt_16s16f) shortToHalf;
  decltype(&t7_ownippsCnvrt_16f16s_Asm) halfToShort;
  decltype(&t7_ippsConvert_16s32f) convert16s;
  decltype(&t7_ippsConvert_32s32f) convert32s;
  // Where the builds part: after a conversion that rounds, the SSE2 build
  // gives the caller's control register back whole; the builds of the SSSE3
  // sources give back its rounding mode and the flags it had raised, keep the
  // flags the conversion raised but invalid-operation, and leave
  // denormals-are-zero cleared.
  bool keepsTheWholeControlRegister;
};

// Pastes the prefix P onto each kernel name, in the order of ConvertBuild's fields. WHOLE comes
// last and fills keepsTheWholeControlRegister.
#define CONVERT_BUILD(P, WHOLE)                                                                                         \
  ConvertBuild {                                                                                                        \
    P##_ownippsCnvrt_8s32f, P##_ownippsCnvrt_8u32f, P##_ownippsCnvrt_16s32f, P##_ownippsCnvrt_16u32f,                   \
        P##_ownippsCnvrt_32s32f, P##_ownippsCnvrt_32s64f, P##_ownippsCnvrt_32f8s_Sfs, P##_ownippsCnvrt_32f8u_Sfs,       \
        P##_ownippsCnvrt_32f16s_Sfs, P##_ownippsCnvrt_32f16u_Sfs, P##_ownippsCnvrt_32f32s_Sfs,                          \
        P##_ownippsCnvrt_64f32s_Sfs, P##_ownippsCnvrt_32f16f_Asm, P##_ownippsCnvrt_16f32f, P##_ownippsCnvrt_16s16f,     \
        P##_ownippsCnvrt_16f16s_Asm, P##_ippsConvert_16s32f, P##_ippsConvert_32s32f, WHOLE                              \
  }

// Serves as the Of argument of MembersSuite, which fixes its signature. The tables are local
// statics, built on the first call and alive until the program ends, so the returned reference may
// be kept. The last test also calls it directly to fetch the SSE3 build as a reference.
const ConvertBuild& Members(int build) {
  // Pairs each prefix with its build: w7 is SSE2, t7 SSE3, v8 SSSE3 and p8 SSE4.1. Only w7 is
  // marked as giving the whole control register back.
  static const ConvertBuild sse2 = CONVERT_BUILD(w7, true), sse3 = CONVERT_BUILD(t7, false),
                            ssse3 = CONVERT_BUILD(v8, false), sse41 = CONVERT_BUILD(p8, false);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef CONVERT_BUILD

class YVectorConvertBuilds : public YVecBuilds::MembersSuite<ConvertBuild, Members> {};

// Makes one copy of each test per runnable build, with the build's name as the suffix. A build the
// processor lacks yields no test at all, so its instructions are not reached.
INSTANTIATE_TEST_SUITE_P(Builds, YVectorConvertBuilds,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

// Whole MXCSR values with every exception masked and no flag raised; they differ only in the two
// rounding bits. For example, 0x1F80 | 0x2000 = 0x3F80 rounds down.
const uint32_t kNearest = 0x1F80u, kDown = 0x3F80u, kUp = 0x5F80u, kTowardZero = 0x7F80u;
// MXCSR fields: the two-bit rounding field, whose value 0 means nearest, the denormals-are-zero
// switch, and two of the sticky exception flags, which stay set until software clears them.
const uint32_t kRoundingBits = 0x6000u, kDenormalsAreZero = 0x0040u, kInvalid = 0x0001u, kInexact = 0x0020u;

// Every integer-to-float kernel gives the plain conversion, over lengths that
// reach the loop and every tail, every source and destination offset, with
// guard values around the destination.
TEST_P(YVectorConvertBuilds, WideningKernelsAreExactAtEveryAlignment) {
  // Leaves room for the longest run, 1000 elements, at the largest source offset, 3.
  const int32_t n = 1008;
  std::vector<int8_t> s8(n);
  std::vector<int16_t> s16(n);
  std::vector<int32_t> s32(n);
  for (int32_t i = 0; i < n; ++i) {
    // As 37 is odd, any 256 consecutive elements take all 256 byte values.
    s8[i] = static_cast<int8_t>(i * 37 - 128);
    // Two of three elements are the extremes of the type; the third wraps in the cast, as -37532
    // at i = 2 becomes 28004.
    s16[i] = static_cast<int16_t>(i % 3 == 0 ? -32768 : (i % 3 == 1 ? 32767 : i * 1234 - 40000));
    switch (i % 5) {
      case 0: s32[i] = INT32_MIN; break;
      case 1: s32[i] = INT32_MAX; break;
      // Odd integers above 2^24 lie between two floats, so they test the rounding: at i = 2,
      // 16777221 is halfway between 16777220 and 16777222 and goes to the even one, 16777220.
      case 2: s32[i] = (1 << 24) + 1 + 2 * i; break;
      // The remainder keeps the product inside int32_t: at most 199 * 9876543 = 1965432057.
      case 3: s32[i] = -(i % 200) * 9876543; break;
      // The product is taken unsigned, where wrapping is defined; signed overflow would not be.
      default: s32[i] = static_cast<int32_t>(static_cast<uint32_t>(i) * 16777219u + 1u); break;
    }
  }
  // The same storage read as unsigned, so the bytes and shorts below zero become the upper half of
  // the unsigned range, -32768 turning into 32768.
  const auto* u8 = reinterpret_cast<const uint8_t*>(s8.data());
  const auto* u16 = reinterpret_cast<const uint16_t*>(s16.data());
  std::vector<int32_t> lengths;
  for (int32_t len = 1; len <= 70; ++len) lengths.push_back(len);
  for (int32_t len : {100, 257, 1000}) lengths.push_back(len);
  for (int32_t len : lengths) {
    // Long runs at every source offset, into an aligned destination.
    const int32_t destinationOffsets = len <= 70 ? 4 : 1;
    for (int32_t so = 0; so < 4; ++so) {
      for (int32_t dof = 0; dof < destinationOffsets; ++dof) {
        // The buffer is 8 elements longer than the run and dof is at most 3, so at least 5 guards
        // follow the results. Both vectors carry the same guards, which lets one comparison cover
        // results and surroundings.
        std::vector<float> out(static_cast<size_t>(len) + 8), want(out.size(), FromBits(0xDEADBEEFu));
        // Refills out with guards before each kernel, so a result left by the previous one cannot
        // pass for a new one; want needs only its middle rewritten. ASSERT_EQ returns from the
        // lambda alone, so after a failure the remaining kernels still run.
        auto check = [&](const char* name, auto kernel, const auto* source) {
          for (int32_t i = 0; i < len; ++i) want[dof + i] = static_cast<float>(source[so + i]);
          std::fill(out.begin(), out.end(), FromBits(0xDEADBEEFu));
          kernel(source + so, out.data() + dof, len);
          // Compares bits, not values, so a zero of the wrong sign would count as a difference.
          ASSERT_EQ(std::memcmp(out.data(), want.data(), out.size() * sizeof(float)), 0)
              << name << " len=" << len << " so=" << so << " do=" << dof;
        };
        check("8s", M().s8, s8.data());
        check("8u", M().u8, u8);
        check("16s", M().s16, s16.data());
        check("16u", M().u16, u16);
        check("32s", M().s32, s32.data());
        // Doubles have only two positions within 16 bytes, so the low bit of dof is offset enough.
        // With len + 2 elements at least one guard remains behind the run, and -7.5 cannot come
        // from converting an integer.
        std::vector<double> wide(static_cast<size_t>(len) + 2, -7.5), wideWant = wide;
        for (int32_t i = 0; i < len; ++i) wideWant[(dof & 1) + i] = static_cast<double>(s32[so + i]);
        M().s32to64(s32.data() + so, wide.data() + (dof & 1), len);
        ASSERT_EQ(std::memcmp(wide.data(), wideWant.data(), wide.size() * sizeof(double)), 0) << len;
      }
    }
  }
}

// All 256 byte values, in the loop and in the 8-, 4-, 2- and 1-element tails.
TEST_P(YVectorConvertBuilds, SignedBytesGiveExactValues) {
  alignas(16) int8_t bytes[256];
  for (int32_t i = 0; i < 256; ++i) bytes[i] = static_cast<int8_t>(i - 128);
  // 15 = 8 + 4 + 2 + 1 passes through all the tails in one call. Its 17 runs cover 255 values, and
  // the last one, 127, is left to the other lengths.
  for (int32_t len : {256, 15, 8, 4, 2, 1}) {
    for (int32_t start = 0; start + len <= 256; start += len) {
      alignas(16) float out[256];
      M().s8(bytes + start, out, len);
      for (int32_t i = 0; i < len; ++i) ASSERT_EQ(out[i], static_cast<float>(start + i - 128)) << start << " " << i;
    }
  }
}

// One float to a scaled integer: mode 1 rounds to nearest even, 0 truncates;
// the value is divided by 2^scale; out of range saturates, NaN gives 0.
struct ScaledCase {
  float x;
  // Any mode other than 0 counts as rounding, which the cases with 2 and 7 hold the kernels to. A
  // negative scale multiplies: 3.0 with scale -2 gives 12.
  int32_t mode, scale;
  // Wide enough to hold the results of all the output types, signed and unsigned, in one table
  // format.
  int64_t want;
};

// Each case alone and at every position of longer vectors (loop and tail):
// the same result, nothing past the end written, and the caller's nearest
// mode back without an invalid-operation flag.
template <typename Out>
void ExpectScaled(void (*kernel)(const float*, Out*, int32_t, int32_t, int32_t), const std::vector<ScaledCase>& cases,
                  const char* what) {
  // The register belongs to the thread, so it is put back after each kernel call and before the
  // test library does any work.
  const uint32_t saved = _mm_getcsr();
  for (const ScaledCase& c : cases) {
    for (int32_t len : {1, 3, 4, 5, 7, 9}) {
      for (int32_t at = 0; at < len; ++at) {
        // The filler 1.0 is ordinary data, so a special value must be handled in its own lane
        // without help from its neighbours.
        std::vector<float> src(static_cast<size_t>(len), 1.0f);
        src[static_cast<size_t>(at)] = c.x;
        std::vector<Out> dst(static_cast<size_t>(len) + 1, static_cast<Out>(77));
        // Starts each call with no flags raised, so an invalid-operation flag seen afterwards can
        // only come from this kernel.
        _mm_setcsr(kNearest);
        kernel(src.data(), dst.data(), len, c.mode, c.scale);
        const uint32_t after = _mm_getcsr();
        _mm_setcsr(saved);
        ASSERT_EQ(static_cast<int64_t>(dst[static_cast<size_t>(at)]), c.want)
            << what << " x " << c.x << " mode " << c.mode << " scale " << c.scale << " len " << len << " at " << at;
        ASSERT_EQ(dst[static_cast<size_t>(len)], static_cast<Out>(77)) << what;
        // Nearest is the value 0 of the rounding field, so one test against 0 checks both the mode
        // and the flag.
        ASSERT_EQ(after & (kRoundingBits | kInvalid), 0u) << what << " " << c.x;
      }
    }
  }
}

TEST_P(YVectorConvertBuilds, ScaledKernelsRoundScaleAndSaturate) {
  // 1e10 and infinity lie outside int32 as well, where the SSE conversion gives INT32_MIN;
  // narrowing that alone would yield -128 instead of 127. The tie 127.5 rounds to 128 and then
  // saturates, and 6.0 with scale 2 is 1.5, which rounds to 2.
  ExpectScaled<int8_t>(M().to8s,
                       {{200.0f, 1, 0, 127}, {-200.0f, 1, 0, -128}, {kInf, 1, 0, 127}, {kInf, 0, 0, 127},
                        {-kInf, 1, 0, -128}, {kNaN, 1, 0, 0}, {-kNaN, 0, 0, 0}, {127.4f, 1, 0, 127}, {127.5f, 1, 0, 127},
                        {127.6f, 1, 0, 127}, {-128.6f, 1, 0, -128}, {-129.7f, 1, 0, -128}, {1e10f, 1, 0, 127},
                        {1000.0f, 0, 0, 127}, {-1e9f, 0, 0, -128}, {6.0f, 1, 2, 2}},
                       "8s");
  // Negative input, even -infinity, ends at 0. The ties 0.5 and 1.5 go to the even neighbours 0
  // and 2.
  ExpectScaled<uint8_t>(M().to8u,
                        {{-1.0f, 1, 0, 0}, {-0.4f, 1, 0, 0}, {-3.0f, 1, 0, 0}, {-kInf, 1, 0, 0}, {300.0f, 1, 0, 255},
                         {300.0f, 0, 0, 255}, {255.5f, 0, 0, 255}, {255.6f, 1, 0, 255}, {kNaN, 0, 0, 0},
                         {kNaN, 1, 0, 0}, {0.5f, 1, 0, 0}, {1.5f, 1, 0, 2}, {100.0f, 1, 2, 25}},
                        "8u");
  // The scale applies before the rounding: 7.0 with scale 1 is 3.5, giving 4 in mode 1 and 3 in
  // mode 0, while 5.0 is 2.5 and gives 2 in both. Scale 150 makes the value too small to leave
  // anything but 0.
  ExpectScaled<int16_t>(M().to16s,
                        {{40000.0f, 1, 0, 32767},  {-40000.0f, 0, 0, -32768}, {32767.4f, 1, 0, 32767},
                         {32767.6f, 1, 0, 32767},  {-32768.6f, 1, 0, -32768}, {1e10f, 1, 0, 32767},
                         {-1e10f, 1, 0, -32768},   {kInf, 0, 0, 32767},       {-kInf, 0, 0, -32768},
                         {-kInf, 1, 0, -32768},    {kNaN, 1, 0, 0},           {kNaN, 0, 3, 0},
                         {2.7f, 0, 0, 2},          {-2.7f, 0, 0, -2},         {2.9f, 0, 0, 2},
                         {-2.9f, 0, 0, -2},        {2.5f, 1, 0, 2},           {3.5f, 2, 0, 4},
                         {-2.5f, 1, 0, -2},        {-3.5f, 1, 0, -4},         {2.7f, 1, 0, 3},
                         {5.0f, 1, 1, 2},          {5.0f, 0, 1, 2},           {7.0f, 1, 1, 4},
                         {7.0f, 0, 1, 3},          {3.0f, 1, 1, 2},           {3.0f, 0, 1, 1},
                         {3.0f, 1, -2, 12},        {1.5f, 1, -3, 12},         {3.0f, 1, 150, 0}},
                        "16s");
  // 40000.4 must come out as 40000, above the signed 16-bit maximum, so a signed narrowing would
  // cut it to 32767. 3.0e9 is already beyond int32 and must still give 65535.
  ExpectScaled<uint16_t>(M().to16u,
                         {{70000.0f, 1, 0, 65535}, {3.0e9f, 1, 0, 65535}, {1e10f, 1, 0, 65535}, {kInf, 1, 0, 65535},
                          {65535.4f, 1, 0, 65535}, {65535.5f, 0, 0, 65535}, {40000.4f, 1, 0, 40000}, {-5.0f, 1, 0, 0},
                          {kNaN, 1, 0, 0}, {1.5f, 1, 0, 2}, {1.5f, 0, 0, 1}},
                         "16u");
  // 2147483520 is the largest float below 2^31 and must pass unchanged, while the next float, 2^31
  // itself, saturates. -2^31 fits exactly. Scale -200 multiplies 1.0 far past the float range, and
  // the result still has to be the maximum.
  ExpectScaled<int32_t>(M().to32s,
                        {{2.7f, 0, 0, 2},
                         {-2.7f, 0, 0, -2},
                         {2.5f, 1, 0, 2},
                         {3.5f, 1, 0, 4},
                         {-2.5f, 1, 0, -2},
                         {0.5f, 1, 0, 0},
                         {2.5f, 7, 0, 2},
                         {5.5f, 1, 0, 6},
                         {-5.5f, 0, 0, -5},
                         {5.0f, 1, 1, 2},
                         {1.5f, 1, -2, 6},
                         {1.0f, 1, -200, 2147483647},
                         {2147483520.0f, 1, 0, 2147483520},
                         {2147483648.0f, 1, 0, 2147483647},
                         {-2147483648.0f, 0, 0, INT32_MIN},
                         {-2147483648.0f, 1, 0, INT32_MIN},
                         {-3.0e9f, 1, 0, INT32_MIN},
                         {-1e20f, 1, 0, INT32_MIN},
                         {kInf, 0, 0, 2147483647},
                         {kInf, 1, 0, 2147483647},
                         {kNaN, 1, 0, 0},
                         {-kNaN, 0, 0, 0},
                         {-kNaN, 1, 0, 0}},
                        "32s");
}

// Doubles to 32-bit integers saturate, drop NaN to 0 and take the scale; the
// elements before the case (8, scaled) and the one after it (a guard) tell
// the loop from the tail.
TEST_P(YVectorConvertBuilds, DoublesSaturateAndDropNaNs) {
  // A double can hold fractions next to the int32 limits, so rounding and saturation meet here:
  // 2147483646.7 gives 2147483647 rounded but 2147483646 truncated, and 2147483647.6 would round
  // to 2^31 and is held at the maximum.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x;
    int32_t mode, scale, want;
  } cases[] = {{2147483646.6, 1, 0, 2147483647}, {2147483646.7, 1, 0, 2147483647}, {2147483646.7, 0, 0, 2147483646},
               {2147483647.4, 1, 0, 2147483647}, {2147483647.6, 1, 0, 2147483647}, {2147483648.0, 1, 0, 2147483647},
               {-2147483648.4, 1, 0, INT32_MIN}, {-2147483649.0, 1, 0, INT32_MIN},  {-1e300, 1, 0, INT32_MIN},
               {-5e12, 0, 0, INT32_MIN},         {inf, 1, 0, 2147483647},           {-inf, 1, 0, INT32_MIN},
               {nan, 1, 0, 0},                   {5.0, 1, 1, 2},                    {7.0, 0, 1, 3},
               {10.0, 1, 2, 2},                  {2.5, 1, 0, 2},                    {1.5, 1, -3, 12},
               {3.0, 1, -3, 24}};
  for (const auto& c : cases) {
    for (int32_t len : {1, 2, 3, 5}) {
      std::vector<double> src(static_cast<size_t>(len), 8.0);
      // The case goes last: with length 2 it is the second of a pair, with an odd length the
      // element left over after the pairs.
      src.back() = c.x;
      std::vector<int32_t> dst(static_cast<size_t>(len) + 1, 99);
      M().doubleTo32s(src.data(), dst.data(), len, c.mode, c.scale);
      EXPECT_EQ(dst[static_cast<size_t>(len - 1)], c.want) << c.x << " mode " << c.mode << " len " << len;
      EXPECT_EQ(dst.back(), 99);
      if (len > 1) {
        // 8 divided by 2^scale is a whole number for each scale in the table, for instance 2 for
        // scale 2 and 64 for scale -3, so the mode has no say in it.
        EXPECT_EQ(dst[0], static_cast<int32_t>(std::ldexp(8.0, -c.scale))) << c.x;
      }
    }
  }
}

// Whatever mode the caller rounds in, mode 1 rounds to nearest even and the
// caller's mode comes back; the rest of the register as the build's rule says.
TEST_P(YVectorConvertBuilds, CallersControlRegisterComesBackByTheBuildsRule) {
  const uint32_t saved = _mm_getcsr();
  // The ties show which mode was used: rounding up, the caller's mode in one pass, would turn 2.5
  // into 3. NaN and 1e10 are there to provoke the invalid-operation flag that the builds must not
  // hand back.
  const float src[5] = {2.5f, 3.5f, kNaN, -2.5f, 1e10f};
  const int16_t want16[5] = {2, 4, 0, -2, 32767};
  // The two entries with denormals-are-zero tell the builds apart: the SSE2 build must return that
  // bit set, the others return it cleared.
  for (uint32_t mxcsr : {kNearest, kTowardZero, kDown, kUp, kNearest | kDenormalsAreZero, kTowardZero | kDenormalsAreZero}) {
    int16_t dst[5];
    _mm_setcsr(mxcsr);
    M().to16s(src, dst, 5, 1, 0);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(saved);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dst[i], want16[i]) << std::hex << mxcsr << " " << i;
    if (M().keepsTheWholeControlRegister) {
      // Full equality also means that the inexact flag raised by rounding 2.5 is gone.
      EXPECT_EQ(after, mxcsr) << std::hex << mxcsr;
    } else {
      EXPECT_EQ(after & kRoundingBits, mxcsr & kRoundingBits) << std::hex << mxcsr;
      // Holds for a caller that came in with no invalid-operation flag, as all of these do; a flag
      // raised beforehand is checked further down.
      EXPECT_EQ(after & (kDenormalsAreZero | kInvalid), 0u) << std::hex << mxcsr;
    }
  }
  const float ties[5] = {2.5f, 0.5f, -1.5f, 3.5f, 2.6f};
  // Rounding up as the caller asks would give 3, 1, -1, 4, 3, so the first three elements show
  // that the kernel sets its own mode.
  const int32_t want32[5] = {2, 0, -2, 4, 3};
  int32_t out[5];
  _mm_setcsr(kUp);
  M().to32s(ties, out, 5, 1, 0);
  const uint32_t afterUp = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(afterUp & kRoundingBits, kUp & kRoundingBits);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], want32[i]) << i;
  // A flag the caller had raised stays raised.
  _mm_setcsr(kNearest | kInvalid);
  // Mode 0 on values in range: the conversion itself raises no invalid-operation flag, so the one
  // found afterwards is the caller's. 2.6 becoming 2 confirms the truncation.
  M().to32s(ties, out, 5, 0, 0);
  const uint32_t afterFlag = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_NE(afterFlag & kInvalid, 0u);
  EXPECT_EQ(out[4], 2);
  // The SSE2 build is left out because restoring the whole register also drops the flags of the
  // conversion. For the others the six sticky flags are cleared first, so an inexact flag seen
  // afterwards comes from cutting 2.5 to 2.
  if (!M().keepsTheWholeControlRegister) {
    // Truncating ordinary data keeps the precision flag the conversion raised.
    _mm_setcsr(saved & ~0x3Fu);
    M().to32s(ties, out, 5, 0, 0);
    const uint32_t flags = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_NE(flags & kInexact, 0u);
  }
}

// One half-precision conversion: a value, the mode (1 nearest, 0 truncate),
// a scale for the integer results, and the result.
struct HalfCase {
  // Holds the bits of a 16-bit integer, a half or a float, depending on the test that uses the
  // table.
  uint32_t in;
  int32_t mode, scale;
  // Signed and 32 bits wide, so it fits both negative integer results and half patterns up to
  // 0xFFFF.
  int32_t want;
};

// A half keeps 11 significant bits, so integers above 2048 may need rounding. 2051 lies between
// 2050 (0x6801) and 2052 (0x6802): mode 1 takes the even pattern, 0x6802, and mode 0 gives 0x6801.
// 32767 rounds up to 32768 (0x7800) or is cut to 32752 (0x77FF). 0xF7FD is -2051 and mirrors this
// with the sign set.
TEST_P(YVectorConvertBuilds, IntegersToHalf) {
  const HalfCase cases[] = {
      {2048, 1, 0, 0x6800},   {2048, 0, 0, 0x6800},   {2049, 1, 0, 0x6800},   {2049, 0, 0, 0x6800},
      {2051, 1, 0, 0x6802},   {2051, 0, 0, 0x6801},   {32767, 1, 0, 0x7800},  {32767, 0, 0, 0x77FF},
      {0x8000, 1, 0, 0xF800}, {0x8000, 0, 0, 0xF800}, {0, 1, 0, 0x0000},      {0, 0, 0, 0x0000},
      {0xFFFF, 1, 0, 0xBC00}, {0xFFFF, 0, 0, 0xBC00}, {0xF7FD, 1, 0, 0xE802}, {0xF7FD, 0, 0, 0xE801},
      {1, 1, 0, 0x3C00},      {1, 0, 0, 0x3C00},      {0xFFFD, 1, 0, 0xC200}};
  for (const HalfCase& c : cases) {
    const int16_t in[2] = {static_cast<int16_t>(c.in), static_cast<int16_t>(c.in)};
    uint16_t out[2] = {0x1234, 0x1234};
    M().shortToHalf(in, out, 2, c.mode);
    EXPECT_EQ(out[0], c.want) << static_cast<int16_t>(c.in) << " mode " << c.mode;
    EXPECT_EQ(out[1], c.want) << static_cast<int16_t>(c.in) << " mode " << c.mode;
  }
}

// The table leans on the ends of the scale: 0x7BFF is 65504, which over 2^16 is just under 1 and
// gives 1 rounded or 0 truncated. Infinity must still saturate at scale 17, where reading it as
// 65536 would give 0. The smallest subnormal, 0x0001, is 2^-24, so scale -24 makes it 1, -30 makes
// it 64 and -40 overflows to 32767.
TEST_P(YVectorConvertBuilds, HalfToIntegersWithScaleFactor) {
  const HalfCase cases[] = {
      {0x3C00, 1, 0, 1},       {0x3C00, 0, 0, 1},       {0x3E00, 1, 0, 2},       {0x3E00, 0, 0, 1},
      {0x3800, 1, 0, 0},       {0x4100, 1, 0, 2},       {0x4100, 0, 0, 2},       {0x4300, 1, 0, 4},
      {0xC100, 1, 0, -2},      {0x4900, 1, 2, 2},       {0x4C00, 1, 4, 1},       {0x4500, 1, 1, 2},
      {0x4500, 0, 1, 2},       {0x3E00, 1, -2, 6},      {0x3C00, 1, -3, 8},      {0x6400, 1, -3, 8192},
      {0x7BFF, 1, 0, 32767},   {0x7BFF, 0, 0, 32767},   {0xFBFF, 1, 0, -32768},  {0xFC00, 1, 0, -32768},
      {0xFC00, 0, 0, -32768},  {0x7E00, 1, 0, 0},       {0x7E00, 0, 0, 0},       {0xFE01, 0, -2, 0},
      {0x0001, 1, 0, 0},       {0x0001, 0, 0, 0},       {0x7BFF, 1, 16, 1},      {0x7BFF, 0, 16, 0},
      {0x7BFF, 1, 17, 0},      {0x7BFF, 0, 17, 0},      {0x7C00, 1, 17, 32767},  {0x7C00, 1, 20, 32767},
      {0xFC00, 1, 20, -32768}, {0x0000, 1, 20, 0},      {0x7C00, 1, 0, 32767},   {0xFC00, 0, -20, -32768},
      {0x7BFF, 1, -20, 32767}, {0x0200, 1, -13, 0},     {0x0200, 0, -13, 0},     {0x0200, 1, -20, 32},
      {0x0200, 0, -20, 32},    {0x0001, 1, -24, 1},     {0x0001, 0, -24, 1},     {0x0001, 1, -30, 64},
      {0x0001, 1, -40, 32767}, {0x0001, 0, -40, 32767}, {0x3C00, 1, -40, 32767}, {0x8001, 1, -23, 0},
      {0x8001, 0, -23, 0},     {0x8001, 1, -25, -2},    {0x8001, 0, -25, -2}};
  for (const HalfCase& c : cases) {
    // Alone, and last of three behind a 1.0.
    const uint16_t in[3] = {static_cast<uint16_t>(c.in), 0x3C00, static_cast<uint16_t>(c.in)};
    int16_t one = 99, three[3];
    M().halfToShort(in, &one, 1, c.mode, c.scale);
    M().halfToShort(in, three, 3, c.mode, c.scale);
    EXPECT_EQ(one, static_cast<int16_t>(c.want)) << std::hex << c.in << std::dec << " mode " << c.mode << " scale " << c.scale;
    EXPECT_EQ(three[2], static_cast<int16_t>(c.want)) << std::hex << c.in << std::dec << " scale " << c.scale;
  }
  // Infinities saturate and NaN gives 0 at any scale.
  for (int scale : {-20, -1, 0, 3, 16, 17, 40}) {
    // Both infinities, a NaN and a zero sit side by side, so the special handling of one lane must
    // not leak into another; the zero has to stay 0 even at scale -20.
    const uint16_t special[4] = {0x7C00, 0xFC00, 0x7E00, 0x0000};
    int16_t r[4];
    M().halfToShort(special, r, 4, 1, scale);
    EXPECT_EQ(r[0], 32767);
    EXPECT_EQ(r[1], -32768);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0);
  }
}

// Every half pattern converts exactly: subnormals, normals, infinities, and
// NaNs with their payload kept and made quiet.
TEST_P(YVectorConvertBuilds, HalfToFloatIsExactForEveryPattern) {
  std::vector<uint16_t> all(65536);
  for (uint32_t i = 0; i < 65536; ++i) all[i] = static_cast<uint16_t>(i);
  std::vector<float> out(65536);
  M().fromHalf(all.data(), out.data(), 65536);
  for (uint32_t h = 0; h < 65536; ++h) {
    // Splits the half into its 5-bit exponent and 10-bit fraction, from which the expected value
    // is computed independently of the kernels.
    const int e = static_cast<int>((h >> 10) & 31);
    const double f = static_cast<double>(h & 0x3FF);
    const double sign = (h & 0x8000) ? -1.0 : 1.0;
    if (e == 31) {
      if (f == 0) {
        ASSERT_EQ(out[h], sign * INFINITY) << h;
      } else {
        // Compared as bits because a NaN is unequal to itself. The sign moves to bit 31,
        // 0x7FC00000 supplies the exponent and the quiet bit, and the payload shifts up by 13:
        // 0x7C01 becomes 0x7FC02000.
        ASSERT_EQ(Bits(out[h]), ((h & 0x8000u) << 16) | 0x7FC00000u | ((h & 0x3FFu) << 13)) << h;
      }
      continue;
    }
    // A subnormal is f * 2^-24; a normal value gains the implicit bit, (1024 + f) * 2^(e - 25).
    // For 0x3C00, e is 15 and f is 0, so 1024 * 2^-10 = 1.
    const double want = sign * (e == 0 ? std::ldexp(f, -24) : std::ldexp(1024.0 + f, e - 25));
    ASSERT_EQ(static_cast<double>(out[h]), want) << h;
    // Needed for 0x8000: -0.0 equals 0.0, so the comparison of values cannot see the sign.
    ASSERT_EQ(std::signbit(out[h]), (h & 0x8000) != 0) << h;
  }
  // A few at every position of a 9-element vector: the eight-lane body and
  // the tail; nothing past the end written.
  for (uint16_t h : {0x0001, 0x03FF, 0x7BFF, 0x7C00, 0xFC00, 0x8000, 0x3C00, 0xC000, 0x3555, 0x7C01, 0x7E01}) {
    for (int pos = 0; pos < 9; ++pos) {
      std::vector<uint16_t> src(9, 0x3C00);
      src[static_cast<size_t>(pos)] = h;
      float dst[10];
      dst[9] = 7.0f;
      M().fromHalf(src.data(), dst, 9);
      // The full run above has already been checked, so its results serve as the reference;
      // comparing bits lets the NaN patterns match.
      EXPECT_EQ(Bits(dst[pos]), Bits(out[h])) << std::hex << h << " at " << pos;
      EXPECT_EQ(dst[9], 7.0f);
    }
  }
}

// 65520 is halfway between the largest finite half, 65504, and 65536, so mode 1 turns it into
// infinity while 65519 stays at 0x7BFF. In mode 0 a finite input stops at 0x7BFF however large it
// is; only infinity gives 0x7C00. At the low end 2^-25 (0x33000000) is a tie that goes to 0. A
// NaN's result depends on the mode: 0x7FFF in mode 1, 0x7E00 in mode 0.
TEST_P(YVectorConvertBuilds, FloatToHalf) {
  const HalfCase cases[] = {
      {Bits(1.0f), 1, 0, 0x3C00},      {Bits(-2.0f), 0, 0, 0xC000},     {Bits(-1.5f), 1, 0, 0xBE00},
      {Bits(-1.5f), 0, 0, 0xBE00},     {Bits(0.1f), 1, 0, 0x2E66},      {Bits(0.1f), 0, 0, 0x2E66},
      {Bits(65504.0f), 1, 0, 0x7BFF},  {Bits(65504.0f), 0, 0, 0x7BFF},  {Bits(65519.0f), 1, 0, 0x7BFF},
      {Bits(65519.0f), 0, 0, 0x7BFF},  {Bits(65520.0f), 1, 0, 0x7C00},  {Bits(65520.0f), 0, 0, 0x7BFF},
      {Bits(65535.0f), 1, 0, 0x7C00},  {Bits(65535.0f), 0, 0, 0x7BFF},  {Bits(70000.0f), 1, 0, 0x7C00},
      {Bits(70000.0f), 0, 0, 0x7BFF},  {Bits(1.0e9f), 1, 0, 0x7C00},    {Bits(1.0e9f), 0, 0, 0x7BFF},
      {Bits(1e10f), 0, 0, 0x7BFF},     {0x7F800000u, 1, 0, 0x7C00},     {0x7F800000u, 0, 0, 0x7C00},
      {0xFF800000u, 1, 0, 0xFC00},     {0xFF800000u, 0, 0, 0xFC00},     {0x33800000u, 1, 0, 0x0001},
      {0x33800000u, 0, 0, 0x0001},     {0x33000000u, 1, 0, 0x0000},     {0x33000000u, 0, 0, 0x0000},
      {0x33C00000u, 1, 0, 0x0002},     {0x33C00000u, 0, 0, 0x0001},     {0x33BFFFFFu, 1, 0, 0x0002},
      {0x33BFFFFFu, 0, 0, 0x0001},     {0x80000000u, 1, 0, 0x8000},     {0x80000000u, 0, 0, 0x8000},
      {0x7FC00000u, 1, 0, 0x7FFF},     {0x7FC00000u, 0, 0, 0x7E00},     {0xFFC00000u, 1, 0, 0xFFFF},
      {0xFFC00000u, 0, 0, 0xFE00}};
  for (const HalfCase& c : cases) {
    for (int32_t len : {1, 9}) {
      std::vector<float> in(static_cast<size_t>(len), 2.0f);
      in.back() = FromBits(c.in);
      std::vector<uint16_t> out(static_cast<size_t>(len) + 1, 0x1234);
      M().toHalf(in.data(), out.data(), len, c.mode);
      EXPECT_EQ(out[static_cast<size_t>(len - 1)], c.want) << std::hex << c.in << " mode " << c.mode;
      // With nine elements the first is the filler 2.0, which is 0x4000; with one it is the case
      // itself.
      EXPECT_EQ(out[0], len > 1 ? 0x4000 : c.want);
      EXPECT_EQ(out.back(), 0x1234);
    }
  }
  // Every finite half converts back to itself in both modes.
  for (uint32_t h = 0; h < 0x7C00; h += 7) {
    const uint16_t in = static_cast<uint16_t>(h);
    float f;
    uint16_t back;
    M().fromHalf(&in, &f, 1);
    M().toHalf(&f, &back, 1, 1);
    ASSERT_EQ(back, in) << h;
    M().toHalf(&f, &back, 1, 0);
    ASSERT_EQ(back, in) << h;
  }
}

// The public conversions give the generic build's bits at every offset, write
// nothing around the destination, and round large integers in the caller's mode.
TEST_P(YVectorConvertBuilds, PublicConversionsMatchTheGenericBuild) {
  // The fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int32_t len : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 257, 1000}) {
    for (size_t so = 0; so < 4; ++so) {
      for (size_t dof = 0; dof < 4; ++dof) {
        std::vector<int32_t> w(static_cast<size_t>(len) + 4);
        std::vector<int16_t> s(static_cast<size_t>(len) + 8);
        for (auto& x : w) x = static_cast<int32_t>(rng());
        for (auto& x : s) x = static_cast<int16_t>(rng());
        // Random data would seldom hit the minimum, which has no positive counterpart, so it is
        // planted in the first converted element.
        w[so] = INT32_MIN;
        s[so] = -32768;
        // Both buffers start out equal, guards included, so comparing them whole also catches a
        // write outside the run. The 16-bit conversion then overwrites the same range.
        std::vector<float> mine(static_cast<size_t>(len) + 8, -9.0f), theirs = mine;
        ASSERT_EQ(M().convert32s(w.data() + so, mine.data() + dof, len), 0);
        ASSERT_EQ(px_ippsConvert_32s32f(w.data() + so, theirs.data() + dof, len), 0);
        EXPECT_EQ(std::memcmp(mine.data(), theirs.data(), mine.size() * 4), 0) << "32s " << len;
        ASSERT_EQ(M().convert16s(s.data() + so, mine.data() + dof, len), 0);
        ASSERT_EQ(px_ippsConvert_16s32f(s.data() + so, theirs.data() + dof, len), 0);
        EXPECT_EQ(std::memcmp(mine.data(), theirs.data(), mine.size() * 4), 0) << "16s " << len;
      }
    }
  }
  // 2^24 + 1 and 2^24 + 3 are ties: to nearest even they become 16777216 and 16777220. Ten
  // elements leave two beyond the last full group of four, and the two ties are repeated there.
  const int32_t big[] = {(1 << 24) + 1, (1 << 24) + 3, INT32_MAX, INT32_MIN, -((1 << 24) + 3), 0, -7, 12345, (1 << 24) + 1, (1 << 24) + 3};
  const float nearest[] = {16777216.0f, 16777220.0f, 2147483648.0f, -2147483648.0f, -16777220.0f,
                           0.0f,        -7.0f,       12345.0f,      16777216.0f,    16777220.0f};
  float out[10];
  ASSERT_EQ(M().convert32s(big, out, 10), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], nearest[i]) << i;
  const uint32_t saved = _mm_getcsr();
  // Unlike the scaled kernels, convert32s follows the caller's rounding mode: toward zero, 2^24 +
  // 3 drops to 16777218 and INT32_MAX to 2147483520. The register is restored before the results
  // are compared.
  _mm_setcsr(kTowardZero);
  ASSERT_EQ(M().convert32s(big, out, 10), 0);
  _mm_setcsr(saved);
  EXPECT_EQ(out[1], 16777218.0f);
  EXPECT_EQ(out[2], 2147483520.0f);
  EXPECT_EQ(out[4], -16777218.0f);
}

TEST_P(YVectorConvertBuilds, PublicChecksAndDispatch) {
  int16_t s16[3] = {-1, 0, 32767};
  int32_t s32[3] = {-1, 0, INT32_MAX};
  float out[3] = {9, 9, 9};
  // The pointer check comes before the length check: a null source gives -8 even with a length of
  // 0. With valid pointers a length of 0 or below gives -6.
  EXPECT_EQ(M().convert16s(nullptr, out, 0), -8);
  EXPECT_EQ(M().convert16s(nullptr, out, 3), -8);
  EXPECT_EQ(M().convert16s(s16, nullptr, 3), -8);
  EXPECT_EQ(M().convert16s(s16, out, 0), -6);
  EXPECT_EQ(M().convert32s(nullptr, out, -1), -8);
  EXPECT_EQ(M().convert32s(nullptr, out, 3), -8);
  EXPECT_EQ(M().convert32s(s32, out, -1), -6);
  // The rejected calls must not have touched the destination.
  EXPECT_EQ(out[0], 9.0f);
  EXPECT_EQ(M().convert32s(s32, out, 3), 0);
  EXPECT_EQ(out[2], 2147483648.0f);
  const int build = GetParam();
  // Ties the tables here to the dispatcher: entry number build must be the very function the tests
  // above exercised.
  EXPECT_EQ(ippsConvert_16s32f_arraddr[build], M().convert16s);
  EXPECT_EQ(ippsConvert_32s32f_arraddr[build], M().convert32s);
  {
    // The selection lasts only for this block, so tests that run later find the dispatcher as it
    // was.
    YVecBuilds::Selected selected(build);
    EXPECT_EQ(ippsConvert_16s32f(s16, out, 3), 0);
  }
  EXPECT_EQ(out[0], -1.0f);
  // This is the telling element: it held 2147483648 from the 32-bit call, while out[0] was -1
  // already.
  EXPECT_EQ(out[2], 32767.0f);
}

// The builds of the SSSE3 sources against the SSE3 build's kernels: the same
// bits for specials, both modes and several scales.
class YVectorConvertSsse3SourceBuilds : public YVectorConvertBuilds {};

// A suite's tests run for all of its parameters, so the comparison has its own class, which
// inherits M() but is given only the two builds to be compared.
INSTANTIATE_TEST_SUITE_P(Builds, YVectorConvertSsse3SourceBuilds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSsse3, YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

TEST_P(YVectorConvertSsse3SourceBuilds, ScaledAndHalfKernelsGiveTheSse3KernelsBits) {
  // A processor that runs SSSE3 code also runs SSE3 code, so the reference needs no check of its
  // own.
  const ConvertBuild& sse3 = Members(YVec::kBuildSse3);
  std::vector<float> src(40);
  const float specials[] = {kNaN, -0.0f, 1e-42f, kInf, -1e10f, 2.5f, -2.5f, 70000.5f};
  // The indexes divisible by 3 pick specials[i % 8], and since 3 and 8 share no factor all eight
  // have appeared by i = 21. The rest run from about -187 to 308, past both ends of the 8-bit
  // ranges.
  for (size_t i = 0; i < src.size(); ++i) src[i] = i % 3 == 0 ? specials[i % 8] : static_cast<float>(i) * 13.37f - 200.0f;
  const std::vector<double> wide(src.begin(), src.end());
  // Runs both kernels on the same 40 elements into separate copies of out, so its type and size
  // come from the caller's vector. The trailing arguments are passed on as they are: mode and
  // scale, mode alone, or none. Comparing bits lets equal NaNs match.
  auto same = [&](auto kernel, auto reference, const auto& input, auto out, const char* what, auto... args) {
    decltype(out) mine = out, theirs = out;
    kernel(input.data(), mine.data(), 40, args...);
    reference(input.data(), theirs.data(), 40, args...);
    EXPECT_EQ(0, std::memcmp(mine.data(), theirs.data(), sizeof(mine[0]) * mine.size())) << what;
  };
  for (int32_t round : {0, 1}) {
    for (int32_t scale : {-3, 0, 2}) {
      same(M().to8s, sse3.to8s, src, std::vector<int8_t>(40), "8s", round, scale);
      same(M().to8u, sse3.to8u, src, std::vector<uint8_t>(40), "8u", round, scale);
      same(M().to16s, sse3.to16s, src, std::vector<int16_t>(40), "16s", round, scale);
      same(M().to16u, sse3.to16u, src, std::vector<uint16_t>(40), "16u", round, scale);
      same(M().to32s, sse3.to32s, src, std::vector<int32_t>(40), "32s", round, scale);
      same(M().doubleTo32s, sse3.doubleTo32s, wide, std::vector<int32_t>(40), "64f", round, scale);
      same(M().toHalf, sse3.toHalf, src, std::vector<uint16_t>(40), "to half", round);
      std::vector<uint16_t> halves(40);
      // The inputs of the following half conversions come from the SSE3 build, so a difference in
      // the tested toHalf shows up once and does not spread to them.
      sse3.toHalf(src.data(), halves.data(), 40, round);
      same(M().halfToShort, sse3.halfToShort, halves, std::vector<int16_t>(40), "half to 16s", round, scale);
      same(M().fromHalf, sse3.fromHalf, halves, std::vector<float>(40), "half to float");
      std::vector<int16_t> shorts(40);
      sse3.to16s(src.data(), shorts.data(), 40, round, scale);
      same(M().shortToHalf, sse3.shortToHalf, shorts, std::vector<uint16_t>(40), "16s to half", round);
    }
  }
  // This helper is not a member of ConvertBuild, so it is chosen here by build. It returns
  // 2^-scale in a register, of which only the lowest lane is read: scale 3 gives 0.125 and -2
  // gives 4.
  const auto scaleMul = GetParam() == YVec::kBuildSse41 ? p8_ownsScaleMul_32f : v8_ownsScaleMul_32f;
  EXPECT_EQ(_mm_cvtss_f32(scaleMul(3)), 0.125f);
  EXPECT_EQ(_mm_cvtss_f32(scaleMul(-2)), 4.0f);
  EXPECT_EQ(_mm_cvtss_f32(scaleMul(3)), _mm_cvtss_f32(t7_ownsScaleMul_32f(3)));
}

}  // namespace
