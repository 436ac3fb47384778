// The SSE4.1 build is the SSSE3 sources under the p8_ prefix; their headers
// declare it so.
#define YSSSE3_AS_SSE41

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/ssse3/YSsse3Convert.h"

namespace {

// Each case converts one value; it runs alone and at every position of a
// longer vector (main loop and tail), which must give the same result.
struct Case {
  float x;
  // 0 cuts toward zero and 1 rounds to nearest with ties to even: 2.7 gives 2 and 3, while 2.5
  // gives 2 in both.
  int32_t mode;
  // The value is multiplied by 2 to the power -sf before rounding: 5 with sf 1 becomes 2.5, and
  // 1.5 with sf -3 becomes 12.
  int32_t sf;
  // Wide enough for the full range of every output type used here, so one comparison serves them
  // all.
  int64_t want;
};

template <typename Out>
void RunCases(void (*kernel)(const float*, Out*, int32_t, int32_t, int32_t), const std::vector<Case>& cases,
         const char* what) {
  for (const Case& c : cases) {
    // An SSE register holds four floats: 1 and 3 stay below a full group, 4 fills one, and 5 and 9
    // leave one element over.
    for (int32_t len : {1, 3, 4, 5, 9}) {
      for (int32_t at = 0; at < len; ++at) {
        std::vector<float> src(static_cast<size_t>(len), 1.0f);
        src[static_cast<size_t>(at)] = c.x;
        // One element more than the kernel is told about; its 77 must survive.
        std::vector<Out> dst(static_cast<size_t>(len) + 1, static_cast<Out>(77));
        // The default control word: exceptions masked, flags clear, rounding to nearest. Setting
        // it before every call means a flag seen afterwards was raised by that call.
        _mm_setcsr(0x1F80);
        kernel(src.data(), dst.data(), len, c.mode, c.sf);
        ASSERT_EQ(static_cast<int64_t>(dst[static_cast<size_t>(at)]), c.want)
            << what << " x " << c.x << " mode " << c.mode << " sf " << c.sf << " len " << len << " at " << at;
        ASSERT_EQ(dst[static_cast<size_t>(len)], static_cast<Out>(77)) << what;
        EXPECT_EQ(_mm_getcsr() & 0x6001u, 0u) << what << " " << c.x;  // nearest again, invalid not left raised
      }
    }
  }
}

TEST(YVectorSse41ConvertSfs, RoundingScalingAndSaturation) {
  // Besides rounding, this covers the ends of the range: infinities saturate like large finite
  // values, NaN gives 0, and 3 scaled by 2 to the power -150 vanishes.
  RunCases<int16_t>(p8_ownippsCnvrt_32f16s_Sfs,
               {{2.7f, 0, 0, 2}, {-2.7f, 0, 0, -2}, {2.5f, 1, 0, 2}, {3.5f, 2, 0, 4}, {-2.5f, 1, 0, -2},
                {2.7f, 1, 0, 3}, {5.0f, 1, 1, 2}, {5.0f, 0, 1, 2}, {7.0f, 1, 1, 4}, {7.0f, 0, 1, 3},
                {1.5f, 1, -3, 12}, {1e10f, 1, 0, 32767}, {-1e10f, 1, 0, -32768}, {kNaN, 1, 0, 0},
                {kInf, 0, 0, 32767}, {-kInf, 0, 0, -32768}, {3.0f, 1, 150, 0}},
               "16s");
  RunCases<int8_t>(p8_ownippsCnvrt_32f8s_Sfs,
              {{127.4f, 1, 0, 127}, {1e10f, 1, 0, 127}, {kInf, 0, 0, 127}, {-129.7f, 1, 0, -128},
               {-kInf, 1, 0, -128}, {kNaN, 1, 0, 0}, {-kNaN, 0, 0, 0}},
              "8s");
  // Negative input, down to minus infinity, clamps to 0.
  RunCases<uint8_t>(p8_ownippsCnvrt_32f8u_Sfs,
               {{-0.4f, 1, 0, 0}, {-1.0f, 1, 0, 0}, {-kInf, 1, 0, 0}, {255.5f, 0, 0, 255}, {kNaN, 1, 0, 0},
                {300.0f, 1, 0, 255}, {100.0f, 1, 2, 25}},
               "8u");
  // 40000.4 lies above the signed 16-bit maximum, so a signed saturation on the way would show as
  // 32767.
  RunCases<uint16_t>(p8_ownippsCnvrt_32f16u_Sfs,
                {{65535.5f, 0, 0, 65535}, {1e10f, 1, 0, 65535}, {kInf, 1, 0, 65535}, {-5.0f, 1, 0, 0},
                 {kNaN, 1, 0, 0}, {40000.4f, 1, 0, 40000}},
                "16u");
  // 2147483520 is the largest float below 2^31. The SSE conversion answers INT32_MIN for input out
  // of range, so positive overflow and NaN need handling of their own to reach these results.
  RunCases<int32_t>(p8_ownippsCnvrt_32f32s_Sfs,
               {{2147483520.0f, 1, 0, 2147483520}, {2147483648.0f, 1, 0, 2147483647}, {kInf, 0, 0, 2147483647},
                {-1e20f, 1, 0, INT32_MIN}, {kNaN, 1, 0, 0}, {-kNaN, 1, 0, 0}, {1.0f, 1, -200, 2147483647}},
               "32s");
}

TEST(YVectorSse41ConvertSfs, DoublesSaturateAndDropNaNs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x;
    int32_t mode;
    int32_t sf;
    int32_t want;
  } cases[] = {{2147483647.4, 1, 0, 2147483647}, {2147483647.6, 1, 0, 2147483647}, {-2147483648.4, 1, 0, INT32_MIN},
               {-1e300, 1, 0, INT32_MIN},         {nan, 1, 0, 0},                   {5.0, 1, 1, 2},
               {7.0, 0, 1, 3},                    {1.5, 1, -3, 12}};
  for (const auto& c : cases) {
    for (int32_t len : {1, 2, 3, 5}) {
      std::vector<double> src(static_cast<size_t>(len), 2.0);
      // The case sits in the last element, which for odd lengths is the one left over after pairs
      // of doubles.
      src.back() = c.x;
      std::vector<int32_t> dst(static_cast<size_t>(len), 99);
      p8_ownippsCnvrt_64f32s_Sfs(src.data(), dst.data(), len, c.mode, c.sf);
      EXPECT_EQ(dst.back(), c.want) << c.x << " len " << len;
      if (len > 1) {
        // The neighbours hold 2.0, which gives 2 unscaled, 1 with sf 1 and 16 with sf -3; a
        // special value at the end must not disturb them.
        EXPECT_EQ(dst[0], c.sf == 0 ? 2 : (c.sf > 0 ? 1 : 16));
      }
    }
  }
}

TEST(YVectorSse41ConvertSfs, CallersRoundingModeComesBack) {
  const float in[5] = {2.5f, 0.5f, -1.5f, 3.5f, 2.6f};
  int32_t out[5];
  _mm_setcsr(0x1F80 | 0x4000);  // round upward
  p8_ownippsCnvrt_32f32s_Sfs(in, out, 5, 1, 0);
  // Read before the default is restored, so that the checks below run under normal rounding.
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(0x1F80);
  EXPECT_EQ(after & 0x6000u, 0x4000u);
  // Nearest-even results: rounding upward, as the caller had set, would give 3, 1 and -1 for the
  // first three.
  const int32_t want[5] = {2, 0, -2, 4, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], want[i]) << i;
  // A flag already raised by the caller stays raised.
  _mm_setcsr(0x1F80 | 0x1);
  p8_ownippsCnvrt_32f32s_Sfs(in, out, 5, 0, 0);
  // The kernel must hide only an invalid flag of its own, so it cannot simply clear the bit on
  // return.
  EXPECT_NE(_mm_getcsr() & 0x1u, 0u);
  _mm_setcsr(0x1F80);
}

}  // namespace
