/*
 * Checks the kernels that turn float and double vectors into 8-, 16- and 32-bit integers against
 * hand-worked results. Each table row holds an input, a rounding mode, a scale exponent and the
 * expected integer; Check feeds the rows to the float kernels, while the double kernel has its own
 * loop. The tested input sits last in the vector and a sentinel follows the output, so wrong
 * values and overruns both show. The last test compares the MXCSR register before and after a
 * call.
 */
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// Mode 0 truncates and mode 1 rounds to nearest with ties to even, after the value is multiplied
// by 2^-sf. So 3.0 with sf 1 becomes 1.5, which gives 1 in mode 0 and 2 in mode 1. The 64-bit
// expected value lets one table type cover both the unsigned and the 32-bit ranges.
struct Case {
  float x;
  int32_t mode, sf;
  int64_t expected;
};

// Runs each case alone and inside a longer vector (so both the four-lane
// body and the staged tail see it) and compares with the expected value.
template <typename T, typename F>
void Check(const char* what, F kernel, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (int32_t len : {1, 7, 9}) {
      std::vector<float> src(static_cast<size_t>(len), 1.0f);
      src[static_cast<size_t>(len - 1)] = c.x;
      std::vector<T> dst(static_cast<size_t>(len) + 1, static_cast<T>(99));
      kernel(src.data(), dst.data(), len, c.mode, c.sf);
      EXPECT_EQ(c.expected, static_cast<int64_t>(dst[static_cast<size_t>(len - 1)]))
          << what << " x " << c.x << " mode " << c.mode << " sf " << c.sf << " len " << len;
      EXPECT_EQ(static_cast<T>(99), dst[static_cast<size_t>(len)]) << what;
    }
  }
}

TEST(YVectorSse2Convert, ScaledKernelsRoundAndSaturate) {
  Check<int16_t>("16s", w7_ownippsCnvrt_32f16s_Sfs,
                 {{32767.4f, 1, 0, 32767}, {32767.6f, 1, 0, 32767}, {-32768.6f, 1, 0, -32768}, {1e10f, 1, 0, 32767},
                  {-1e10f, 1, 0, -32768}, {2.5f, 1, 0, 2}, {-3.5f, 1, 0, -4}, {kNaN, 1, 0, 0}, {2.9f, 0, 0, 2},
                  {-2.9f, 0, 0, -2}, {3.0f, 1, 1, 2}, {3.0f, 0, 1, 1}, {3.0f, 1, -2, 12}, {kInf, 0, 0, 32767},
                  {-kInf, 1, 0, -32768}, {kNaN, 0, 3, 0}});
  // 3e9 is beyond int32 as well as uint16 and must still clamp to 65535; negative input clamps to
  // 0.
  Check<uint16_t>("16u", w7_ownippsCnvrt_32f16u_Sfs,
                  {{-5.0f, 1, 0, 0}, {70000.0f, 1, 0, 65535}, {3e9f, 1, 0, 65535}, {kNaN, 1, 0, 0}, {65535.4f, 1, 0, 65535},
                   {1.5f, 1, 0, 2}, {1.5f, 0, 0, 1}});
  // 2147483520 is the largest float below 2^31 and passes unchanged, while 2^31 itself saturates
  // to 2147483647.
  Check<int32_t>("32s", w7_ownippsCnvrt_32f32s_Sfs,
                 {{2147483520.0f, 1, 0, 2147483520}, {2147483648.0f, 1, 0, 2147483647}, {-2147483648.0f, 1, 0, -2147483648LL},
                  {-3e9f, 1, 0, -2147483648LL}, {kNaN, 1, 0, 0}, {-kNaN, 0, 0, 0}, {kInf, 1, 0, 2147483647},
                  {5.5f, 1, 0, 6}, {-5.5f, 0, 0, -5}});
  Check<int8_t>("8s", w7_ownippsCnvrt_32f8s_Sfs,
                {{127.6f, 1, 0, 127}, {-128.6f, 1, 0, -128}, {1000.0f, 0, 0, 127}, {-1e9f, 0, 0, -128}, {kNaN, 1, 0, 0},
                 {6.0f, 1, 2, 2}});
  Check<uint8_t>("8u", w7_ownippsCnvrt_32f8u_Sfs,
                 {{255.6f, 1, 0, 255}, {-3.0f, 1, 0, 0}, {300.0f, 0, 0, 255}, {kNaN, 1, 0, 0}, {0.5f, 1, 0, 0},
                  {1.5f, 1, 0, 2}});
}

TEST(YVectorSse2Convert, DoubleToInt32) {
  const double inf = std::numeric_limits<double>::infinity();
  struct D {
    double x;
    int32_t mode, sf;
    int32_t expected;
  } cases[] = {{2147483646.7, 1, 0, 2147483647}, {2147483646.7, 0, 0, 2147483646}, {inf, 1, 0, 2147483647},
               {-inf, 1, 0, INT32_MIN}, {std::nan(""), 1, 0, 0}, {-5e12, 0, 0, INT32_MIN}, {10.0, 1, 2, 2},
               {2.5, 1, 0, 2}, {3.0, 1, -3, 24}};
  for (const D& c : cases) {
    for (int32_t len : {1, 2, 3}) {
      std::vector<double> src(static_cast<size_t>(len), 7.0);
      src.back() = c.x;
      std::vector<int32_t> dst(static_cast<size_t>(len) + 1, 99);
      w7_ownippsCnvrt_64f32s_Sfs(src.data(), dst.data(), len, c.mode, c.sf);
      EXPECT_EQ(c.expected, dst[static_cast<size_t>(len - 1)]) << c.x << " mode " << c.mode << " len " << len;
      EXPECT_EQ(99, dst.back());
    }
  }
}

// The caller's MXCSR comes back whole: rounding mode, denormals-are-zero,
// and no invalid-operation flag raised by the call; a caller rounding toward
// zero still gets rounding to nearest from mode 1.
TEST(YVectorSse2Convert, CallerFloatingPointStateIsKept) {
  const uint32_t saved = _mm_getcsr();
  for (uint32_t mxcsr : {0x1F80u, 0x7F80u, 0x1FC0u, 0x3F80u}) {
    _mm_setcsr(mxcsr);
    // NaN and 1e10 would raise the invalid flag in a plain conversion to int32. The halves expose
    // a leaked rounding mode: truncation turns 3.5 into 3, and rounding down turns -2.5 into -3.
    const float src[5] = {2.5f, 3.5f, kNaN, -2.5f, 1e10f};
    int16_t dst[5];
    w7_ownippsCnvrt_32f16s_Sfs(src, dst, 5, 1, 0);
    const uint32_t after = _mm_getcsr();
    // Restored before the checks, so the test framework does not run under the altered modes.
    _mm_setcsr(saved);
    EXPECT_EQ(mxcsr, after) << std::hex << mxcsr;
    const int16_t expected[5] = {2, 4, 0, -2, 32767};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], dst[i]) << std::hex << mxcsr << " " << i;
  }
  _mm_setcsr(saved);
}

}  // namespace
