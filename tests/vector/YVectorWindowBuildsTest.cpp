// The window functions and window kernels of the SSE2, SSE3, SSSE3 and SSE4.1
// builds: one suite run over each of these builds the processor can run.
// Where the builds part, the rule is stated once below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorWindows.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
// The SSE4.1 build's names of the same kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

namespace {

const double kPi = 3.14159265358979323846;

using WindowFn = YVecStatus (*)(float*, int32_t);

// One build's window functions and the Bartlett and Blackman kernels it has.
struct WindowBuild {
  WindowFn windows[3];  // Bartlett, Hann, standard Blackman
  YVecStatus (*blackman)(float*, int32_t, float);
  decltype(&t7_Bartlett32f_A6) bartlett;
  decltype(&t7_Bartlett32f_A6_2) bartlettTo;
  decltype(&t7_Bartlett32fc_A6) bartlettC;
  decltype(&t7_Bartlett32fc_A6_2) bartlettCTo;
  decltype(&t7_Blacman32f_A6) blackmanK;
  decltype(&t7_Blacman32f_A6_2) blackmanTo;
  decltype(&t7_Blacman32fc_A6) blackmanC;
  decltype(&t7_Blacman32fc_A6_2) blackmanCTo;
};

#define WINDOW_BUILD(P)                                                                                                \
  WindowBuild {                                                                                                        \
    {P##_ippsWinBartlett_32f_I, P##_ippsWinHann_32f_I, P##_ippsWinBlackmanStd_32f_I}, P##_ippsWinBlackman_32f_I,       \
        P##_Bartlett32f_A6, P##_Bartlett32f_A6_2, P##_Bartlett32fc_A6, P##_Bartlett32fc_A6_2, P##_Blacman32f_A6,       \
        P##_Blacman32f_A6_2, P##_Blacman32fc_A6, P##_Blacman32fc_A6_2,                                                 \
  }

const WindowBuild& Members(int build) {
  static const WindowBuild sse2 = WINDOW_BUILD(w7), sse3 = WINDOW_BUILD(t7), ssse3 = WINDOW_BUILD(v8),
                           sse41 = WINDOW_BUILD(p8);
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef WINDOW_BUILD

const char* const kKinds[] = {"bartlett", "hann", "blackman"};
const WindowFn kGeneric[] = {px_ippsWinBartlett_32f_I, px_ippsWinHann_32f_I, px_ippsWinBlackmanStd_32f_I};

double Ideal(int kind, int32_t k, int32_t n) {
  const double x = 2.0 * kPi * k / (n - 1);
  switch (kind) {
    case 0: return k <= (n - 1) / 2 ? 2.0 * k / (n - 1) : 2.0 - 2.0 * k / (n - 1);
    case 1: return 0.5 - 0.5 * std::cos(x);
    default: return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
  }
}

// Lengths around the kernels' blocks and thresholds (640 Bartlett pairs, 512
// Hann and Blackman pairs), odd and even.
const int32_t kLengths[] = {4,   5,    6,    7,    8,    9,    10,   11,   16,   17,  31,
                            100, 1024, 1025, 1026, 1027, 1280, 1281, 1282, 1283, 4001};

std::vector<float> Signal(int32_t len) {
  std::vector<float> x(static_cast<size_t>(len));
  for (int32_t i = 0; i < len; ++i)
    x[static_cast<size_t>(i)] = 1.0f + static_cast<float>(i % 7) * 0.25f - (i % 3 == 0 ? 3.0f : 0.0f);
  return x;
}

class YVectorWindowBuilds : public YVecBuilds::MembersSuite<WindowBuild, Members> {};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorWindowBuilds,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

// Both paths of every window (the SIMD path up to 640 or 512 pairs, the
// extended-precision path above), odd and even lengths, at every alignment:
// close to the ideal window, mirror-symmetric bit for bit, middle untouched;
// Bartlett and Blackman give a positive element's ends +0 exactly.
TEST_P(YVectorWindowBuilds, WeightsAreCloseSymmetricAndLeaveTheMiddle) {
  const int32_t lengths[] = {4,    5,    6,    7,    8,    9,    10,   11,   12,   16,   17,   31,   33,  64, 100,
                             101, 1024, 1025, 1026, 1027, 1280, 1281, 1282, 1283, 3001, 4001, 4097};
  for (int kind = 0; kind < 3; ++kind) {
    for (int32_t n : lengths) {
      for (int32_t off = 0; off < 4; ++off) {
        std::vector<float> v(n + 4, 1.0f);
        const float middle = 1.5f;
        if (n % 2 == 1) v[off + n / 2] = middle;
        ASSERT_EQ(M().windows[kind](v.data() + off, n), 0);
        for (int32_t k = 0; k < n; ++k) {
          if (n % 2 == 1 && k == n / 2) continue;
          ASSERT_NEAR(v[off + k], Ideal(kind, k, n), 2e-6) << kKinds[kind] << " n=" << n << " k=" << k;
          ASSERT_EQ(Bits(v[off + k]), Bits(v[off + n - 1 - k])) << kKinds[kind] << " n=" << n << " k=" << k;
        }
        if (n % 2 == 1) {
          EXPECT_EQ(v[off + n / 2], middle);
        }
        if (kind != 1) {
          EXPECT_EQ(Bits(v[off]), 0u) << kKinds[kind] << " n=" << n;
          EXPECT_EQ(Bits(v[off + n - 1]), 0u) << kKinds[kind] << " n=" << n;
        }
      }
    }
  }
}

// Each window against the generic build on the same input, at a 16-byte
// boundary and one float past it; the middle of an odd length stays as it was.
TEST_P(YVectorWindowBuilds, AgreeWithTheGenericBuild) {
  for (int kind = 0; kind < 3; ++kind) {
    const WindowFn window = M().windows[kind];
    for (int32_t len : kLengths) {
      for (size_t offset : {0, 1}) {
        const std::vector<float> in = Signal(len);
        std::vector<float> mine(in.size() + 4), theirs = in;
        std::memcpy(mine.data() + offset, in.data(), in.size() * sizeof(float));
        float* v = mine.data() + offset;
        ASSERT_EQ(window(v, len), 0);
        ASSERT_EQ(kGeneric[kind](theirs.data(), len), 0);
        for (int32_t i = 0; i < len; ++i) {
          const float want = theirs[static_cast<size_t>(i)];
          ASSERT_NEAR(v[i], want, 2e-6 * (1.0 + std::fabs(want))) << kKinds[kind] << " len " << len << " at " << i;
        }
        if (len % 2 == 1) {
          EXPECT_EQ(v[len / 2], in[static_cast<size_t>(len / 2)]) << kKinds[kind] << " " << len;
        }
      }
      // Mirror elements take the same weight: a symmetric signal stays symmetric.
      std::vector<float> sym = Signal(len);
      for (int32_t i = 0; i < len / 2; ++i) sym[static_cast<size_t>(len - 1 - i)] = sym[static_cast<size_t>(i)];
      ASSERT_EQ(window(sym.data(), len), 0);
      for (int32_t i = 0; i < len / 2; ++i) {
        ASSERT_EQ(sym[static_cast<size_t>(i)], sym[static_cast<size_t>(len - 1 - i)])
            << kKinds[kind] << " " << len << " " << i;
      }
    }
  }
}

// Bartlett and Hann multiply the ends by a zero weight (the sign follows the
// element, an infinity or NaN becomes NaN); Blackman stores +0 there whatever
// they held.
TEST_P(YVectorWindowBuilds, EndsFollowTheElementsExceptForBlackman) {
  const uint32_t kAnyNaN = 0x7fc00000u, kMinusZero = 0x80000000u;
  struct Ends {
    int kind;
    float fill, first, last;
    uint32_t wantFirst, wantLast;  // kAnyNaN: some NaN
  };
  const Ends cases[] = {
      {0, -2.0f, kInf, -kInf, kAnyNaN, kAnyNaN},   {0, -2.0f, kInf, -2.0f, kAnyNaN, kMinusZero},
      {0, 2.0f, -kNaN, 3.0f, kAnyNaN, 0u},         {0, -2.0f, -2.0f, -2.0f, kMinusZero, kMinusZero},
      {1, -2.0f, kInf, -kInf, kAnyNaN, kAnyNaN},   {1, -2.0f, kInf, -2.0f, kAnyNaN, kMinusZero},
      {1, 2.0f, -kNaN, 3.0f, kAnyNaN, 0u},         {1, -2.0f, -2.0f, -2.0f, kMinusZero, kMinusZero},
      {2, kNaN, kNaN, -kInf, 0u, 0u},              {2, -2.0f, kInf, -2.0f, 0u, 0u},
      {2, kInf, kInf, kInf, 0u, 0u},
  };
  for (int32_t n : {4, 6, 9, 1100}) {
    for (const Ends& c : cases) {
      std::vector<float> v(n, c.fill);
      v[0] = c.first;
      v[n - 1] = c.last;
      ASSERT_EQ(M().windows[c.kind](v.data(), n), 0);
      for (const auto& end : {std::make_pair(v[0], c.wantFirst), std::make_pair(v[n - 1], c.wantLast)}) {
        if (end.second == kAnyNaN) {
          EXPECT_TRUE(std::isnan(end.first)) << kKinds[c.kind] << " " << n;
        } else {
          EXPECT_EQ(Bits(end.first), end.second) << kKinds[c.kind] << " " << n << " ends " << c.first << " " << c.last;
        }
      }
    }
  }
  // Three elements: both ends +0 whatever they held, the middle unchanged.
  for (int kind = 0; kind < 3; ++kind) {
    for (const auto& ends : {std::vector<float>{kNaN, -3.0f}, std::vector<float>{kInf, -kInf}}) {
      float v[3] = {ends[0], 7.0f, ends[1]};
      ASSERT_EQ(M().windows[kind](v, 3), 0);
      EXPECT_EQ(Bits(v[0]), 0u) << kKinds[kind];
      EXPECT_EQ(v[1], 7.0f);
      EXPECT_EQ(Bits(v[2]), 0u) << kKinds[kind];
    }
  }
  // Length 4: Bartlett 0, 2/3, 2/3, 0 (step rounded to single), Hann 0, 0.75, 0.75, 0.
  float bart[4] = {1, 1, 1, 1}, hann[4] = {1, 1, 1, 1};
  ASSERT_EQ(M().windows[0](bart, 4), 0);
  EXPECT_EQ(std::vector<float>(bart, bart + 4),
            (std::vector<float>{0.0f, static_cast<float>(2.0 / 3.0), static_cast<float>(2.0 / 3.0), 0.0f}));
  ASSERT_EQ(M().windows[1](hann, 4), 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(hann[i], i == 0 || i == 3 ? 0.0f : 0.75f, 1e-7) << i;
  // Length 4 Blackman: 0, 0.63, 0.63, 0; length 5 Bartlett: 0, 0.5, 1, 0.5, 0.
  float blackman[4] = {1, 1, 1, 1}, five[5] = {1, 1, 1, 1, 1};
  ASSERT_EQ(M().windows[2](blackman, 4), 0);
  EXPECT_NEAR(blackman[1], 0.63, 1e-6);
  EXPECT_NEAR(blackman[2], 0.63, 1e-6);
  ASSERT_EQ(M().windows[0](five, 5), 0);
  EXPECT_EQ(std::vector<float>(five, five + 5), (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f, 0.0f}));
}

// A null vector is refused before the length, a length below 3 after it, and
// nothing is written then.
TEST_P(YVectorWindowBuilds, ChecksComeBeforeAnyWrite) {
  for (int kind = 0; kind < 3; ++kind) {
    float two[2] = {1, 2};
    for (int32_t len : {2, 1, 0, -1, -4, -5}) EXPECT_EQ(M().windows[kind](two, len), -6) << kKinds[kind] << " " << len;
    EXPECT_EQ(M().windows[kind](nullptr, 0), -8) << kKinds[kind];
    EXPECT_EQ(M().windows[kind](nullptr, 1), -8) << kKinds[kind];
    EXPECT_EQ(two[0], 1.0f);
    EXPECT_EQ(two[1], 2.0f);
  }
  for (int32_t len : {5, 9}) EXPECT_EQ(M().blackman(nullptr, len, 0.1f), -8);
  float two[2] = {1, 2};
  EXPECT_EQ(M().blackman(two, 2, 0.1f), -6);
  EXPECT_EQ(two[0], 1.0f);
}

TEST_P(YVectorWindowBuilds, BlackmanTakesItsAlpha) {
  // BlackmanStd is alpha = -0.16 in single precision.
  std::vector<float> a = Signal(257), b = a;
  ASSERT_EQ(M().windows[2](a.data(), 257), 0);
  ASSERT_EQ(M().blackman(b.data(), 257, -0.16f), 0);
  EXPECT_EQ(a, b);
  std::vector<float> ones(33, 1.0f);
  ASSERT_EQ(M().blackman(ones.data(), 33, 0.3f), 0);
  const double alpha = static_cast<double>(0.3f);
  for (int i = 1; i < 32; ++i) {
    const double x = i / 32.0;
    EXPECT_NEAR(ones[static_cast<size_t>(i)],
                (alpha + 1) / 2 - 0.5 * std::cos(2 * kPi * x) - alpha / 2 * std::cos(4 * kPi * x), 2e-6)
        << i;
  }
}

// The Bartlett kernel's weights: up to 640 pairs single-precision running
// sums of four lanes (0, s, 2s, 3s, then each plus 4s); from 641 pairs on the
// extended-precision sum, here the exact multiple of the step rounded once.
// A step of 0.1 tells the two apart.
TEST_P(YVectorWindowBuilds, BartlettKernelSwitchesPathsBetween640And641Pairs) {
  const float s = 0.1f;
  std::vector<float> five(10, 1.0f);
  M().bartlett(five.data(), five.data() + 9, 5, s);
  const float want[5] = {0.0f, s, 2.0f * s, 3.0f * s, 4.0f * s};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(five[static_cast<size_t>(i)], want[i]) << i;
    EXPECT_EQ(five[static_cast<size_t>(9 - i)], want[i]) << i;
  }
  for (int32_t n : {640, 641}) {
    std::vector<float> v(static_cast<size_t>(2 * n), 1.0f);
    M().bartlett(v.data(), v.data() + 2 * n - 1, n, s);
    float lanes[4] = {0.0f * s, 1.0f * s, 2.0f * s, 3.0f * s};
    int32_t differ = 0;
    for (int32_t i = 0; i < n; ++i) {
      const float exact = static_cast<float>(static_cast<double>(i) * s);
      const float simd = lanes[i % 4];
      if (i % 4 == 3) {
        for (float& w : lanes) w = w + 4.0f * s;
      }
      differ += simd != exact;
      const float expected = n <= 640 ? simd : exact;
      ASSERT_EQ(v[static_cast<size_t>(i)], expected) << n << " at " << i;
      ASSERT_EQ(v[static_cast<size_t>(2 * n - 1 - i)], expected) << n << " at " << i;
    }
    EXPECT_GT(differ, 0);
    // Either path stays close to i * step.
    std::fill(v.begin(), v.end(), 1.0f);
    M().bartlett(v.data(), v.data() + 2 * n - 1, n, 1.0f / 1024.0f);
    for (int32_t i = 0; i < n; ++i) ASSERT_NEAR(v[static_cast<size_t>(i)], i / 1024.0, 1e-6) << n;
  }
}

// The out-of-place and complex Bartlett and Blackman kernels give the
// in-place float results; into a destination the middle of an odd length is
// copied.
TEST_P(YVectorWindowBuilds, OtherKernelMembersAgreeWithTheInPlaceKernels) {
  for (int32_t n : {2, 3, 4, 5, 8, 9, 13, 40, 1026, 1027, 1100, 1282, 1283, 1301}) {
    std::vector<float> src(n);
    for (int32_t i = 0; i < n; ++i) src[i] = 0.5f + 0.01f * static_cast<float>(i);
    const double c = std::cos(6.283185307179586 / (n - 1));
    const float s = static_cast<float>(2.0 / (n - 1));
    std::vector<float> inPlace(src), out(n, 9.0f);
    M().bartlett(inPlace.data(), inPlace.data() + n - 1, n / 2, s);
    M().bartlettTo(src.data(), src.data() + n - 1, out.data(), out.data() + n - 1, n, s);
    ASSERT_EQ(0, std::memcmp(inPlace.data(), out.data(), 4u * n)) << "bartlett " << n;

    inPlace = src;
    std::fill(out.begin(), out.end(), 9.0f);
    std::vector<YVecComplex32f> cin(n), cout(n, {9.0f, 9.0f});
    for (int32_t i = 0; i < n; ++i) cin[i] = {src[i], -src[i]};
    std::vector<YVecComplex32f> cInPlace(cin);
    M().blackmanK(inPlace.data(), inPlace.data() + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
    M().blackmanTo(src.data(), src.data() + n - 1, out.data(), out.data() + n - 1, -0.16f, n, 0.5 * c, 2 * c);
    M().blackmanC(cInPlace.data(), cInPlace.data() + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
    M().blackmanCTo(cin.data(), cin.data() + n - 1, cout.data(), cout.data() + n - 1, -0.16f, n, 0.5 * c, 2 * c);
    ASSERT_EQ(0, std::memcmp(inPlace.data(), out.data(), 4u * n)) << "blackman " << n;
    ASSERT_EQ(0, std::memcmp(cInPlace.data(), cout.data(), sizeof(YVecComplex32f) * n)) << "blackman complex " << n;
    for (int32_t i = 0; i < n; ++i) {
      // Where the builds part: the SSE2 build's complex kernel keeps running
      // float weights of its own, within their rounding of the float kernel's.
      if (GetParam() == YVec::kBuildSse2) {
        ASSERT_NEAR(cInPlace[i].re, inPlace[i], 1e-5f) << n << " " << i;
      } else {
        ASSERT_EQ(Bits(cInPlace[i].re), Bits(inPlace[i])) << n << " " << i;
      }
      ASSERT_EQ(-cInPlace[i].im, cInPlace[i].re);
    }

    // The complex Bartlett steps its float weights two pairs at a time.
    std::vector<YVecComplex32f> cb(n), cb2(n);
    for (int32_t i = 0; i < n; ++i) cb[i] = {src[i], 2.0f * src[i]};
    const std::vector<YVecComplex32f> cbSrc(cb);
    M().bartlettC(cb.data(), cb.data() + n - 1, n / 2, s);
    M().bartlettCTo(cbSrc.data(), cbSrc.data() + n - 1, cb2.data(), cb2.data() + n - 1, n, s);
    ASSERT_EQ(0, std::memcmp(cb.data(), cb2.data(), sizeof(YVecComplex32f) * n)) << "bartlett complex " << n;
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_NEAR(cb[i].re, src[i] * Ideal(0, i, n), 1e-5 * src[i]) << n << " " << i;  // repeated float additions
      ASSERT_EQ(Bits(cb[i].im), Bits(2.0f * cb[i].re));
    }
  }
}

TEST_P(YVectorWindowBuilds, DispatchTablesHoldTheBuildsWindows) {
  const int build = GetParam();
  EXPECT_EQ(ippsWinBartlett_32f_I_arraddr[build], M().windows[0]);
  EXPECT_EQ(ippsWinHann_32f_I_arraddr[build], M().windows[1]);
  EXPECT_EQ(ippsWinBlackmanStd_32f_I_arraddr[build], M().windows[2]);
  float v[4] = {1, 1, 1, 1};
  {
    YVecBuilds::Selected selected(build);
    EXPECT_EQ(ippsWinHann_32f_I(v, 4), 0);
  }
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_NEAR(v[1], 0.75f, 1e-6);
}

// Where the builds part: the SSE3 build's Hann window runs the Hann members
// of the _A6 family, on the Blackman kernels' weights; the SSSE3 build's, and
// so the SSE4.1 build's, runs a recurrence of its own, the _W7 kernels. Each
// is tested on the builds that have it.

// The out-of-place and complex Hann members give the in-place float results.
TEST(YVectorWindowBuildsSse3, HannMembersAgreeWithTheInPlaceKernel) {
  if (!YVecBuilds::Runs(YVec::kBuildSse3)) GTEST_SKIP() << "the processor cannot run the SSE3 build";
  for (int32_t n : {5, 8, 13, 40, 1100, 1301}) {
    std::vector<float> src(n);
    for (int32_t i = 0; i < n; ++i) src[i] = 0.5f + 0.01f * static_cast<float>(i);
    const double c = std::cos(6.283185307179586 / (n - 1));
    std::vector<float> inPlace(src), out(n, 9.0f);
    std::vector<YVecComplex32f> cin(n), cout(n, {9.0f, 9.0f});
    for (int32_t i = 0; i < n; ++i) cin[i] = {src[i], -src[i]};
    std::vector<YVecComplex32f> cInPlace(cin);
    t7_Hann32f_A6(inPlace.data(), inPlace.data() + n - 1, n / 2, 0.5 * c, 2 * c);
    t7_Hann32f_A6_2(src.data(), src.data() + n - 1, out.data(), out.data() + n - 1, n, 0.5 * c, 2 * c);
    t7_Hann32fc_A6(cInPlace.data(), cInPlace.data() + n - 1, n / 2, 0.5 * c, 2 * c);
    t7_Hann32fc_A6_2(cin.data(), cin.data() + n - 1, cout.data(), cout.data() + n - 1, n, 0.5 * c, 2 * c);
    ASSERT_EQ(0, std::memcmp(inPlace.data(), out.data(), 4u * n)) << n;
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(Bits(cInPlace[i].re), Bits(inPlace[i])) << n << " " << i;
      ASSERT_EQ(Bits(cout[i].re), Bits(inPlace[i]));
      ASSERT_EQ(-cout[i].im, inPlace[i]);
    }
  }
}

// The builds whose Hann windows run the _W7 recurrence kernels.
class YVectorWindowRecurrenceBuilds : public ::testing::TestWithParam<int> {
 protected:
  static decltype(&v8_Hann32f_W7) Hann() {
    return YVecBuilds::ByBuild<decltype(&v8_Hann32f_W7)>(GetParam(), w7_Hann32f_W7, nullptr, v8_Hann32f_W7, p8_Hann32f_W7);
  }
  static decltype(&v8_Hann32fc_W7) HannComplex() {
    return YVecBuilds::ByBuild<decltype(&v8_Hann32fc_W7)>(GetParam(), w7_Hann32fc_W7, nullptr, v8_Hann32fc_W7,
                                                          p8_Hann32fc_W7);
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorWindowRecurrenceBuilds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2, YVec::kBuildSsse3, YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

// Into another buffer the Hann kernel gives the in-place bits and copies the
// middle, as the build's Hann window does; the complex kernel weights both
// parts of an element by the Hann weight, an element and its mirror alike,
// in place as into another buffer.
TEST_P(YVectorWindowRecurrenceBuilds, HannKernelsIntoADestinationAndForComplexData) {
  const auto hann = Hann();
  const auto hannC = HannComplex();
  for (int32_t len : {2, 3, 4, 5, 7, 8, 9, 64, 65, 1027}) {
    const size_t n = static_cast<size_t>(len);
    const double c1 = std::cos(2.0 * kPi / static_cast<double>(len - 1));
    const double c2 = std::cos(4.0 * kPi / static_cast<double>(len - 1));
    const std::vector<float> src = Signal(len);
    std::vector<float> inPlace = src, dst(n + 2, -9.0f);
    hann(inPlace.data(), inPlace.data() + len - 1, inPlace.data(), inPlace.data() + len - 1, len, 0.5 * c1, c1 + c1,
         c2 + c2);
    hann(src.data(), src.data() + len - 1, dst.data() + 1, dst.data() + len, len, 0.5 * c1, c1 + c1, c2 + c2);
    EXPECT_EQ(std::memcmp(inPlace.data(), dst.data() + 1, n * sizeof(float)), 0) << len;
    EXPECT_EQ(dst[0], -9.0f);
    EXPECT_EQ(dst[n + 1], -9.0f);
    if (len >= 4) {
      std::vector<float> window = src;
      ASSERT_EQ(Members(GetParam()).windows[1](window.data(), len), 0);
      EXPECT_EQ(std::memcmp(window.data(), inPlace.data(), n * sizeof(float)), 0) << len;
    }

    // A mirror-symmetric signal, and one whose parts and halves all differ.
    for (bool symmetric : {true, false}) {
      std::vector<YVecComplex32f> csrc(n), cdst(n, {-9.0f, -9.0f});
      for (size_t i = 0; i < n; ++i) {
        const size_t j = symmetric ? std::min(i, n - 1 - i) : i;
        csrc[i] = symmetric ? YVecComplex32f{src[j], 2.0f * src[j] + 1.0f}
                            : YVecComplex32f{1.0f + static_cast<float>((2 * i) % 3), 1.0f + static_cast<float>((2 * i + 1) % 3)};
      }
      hannC(csrc.data(), csrc.data() + n - 1, cdst.data(), cdst.data() + n - 1, len, 0.5 * c1, c1 + c1);
      std::vector<YVecComplex32f> cin = csrc;
      hannC(cin.data(), cin.data() + n - 1, cin.data(), cin.data() + n - 1, len, 0.5 * c1, c1 + c1);
      EXPECT_EQ(std::memcmp(cin.data(), cdst.data(), n * sizeof(YVecComplex32f)), 0) << len;
      for (size_t i = 0; i < n; ++i) {
        const bool middle = len % 2 == 1 && i == n / 2;
        const double w =
            middle ? 1.0 : 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(len - 1));
        ASSERT_NEAR(cdst[i].re, csrc[i].re * w, 3e-6 * (1 + std::fabs(csrc[i].re * w))) << len << " " << i;
        ASSERT_NEAR(cdst[i].im, csrc[i].im * w, 3e-6 * (1 + std::fabs(csrc[i].im * w))) << len << " " << i;
        if (symmetric) {
          ASSERT_EQ(cdst[i].re, cdst[n - 1 - i].re) << len << " " << i;
          ASSERT_EQ(cdst[i].im, cdst[n - 1 - i].im) << len << " " << i;
        }
      }
    }
  }
}

// The builds compiled from the SSSE3 sources.
class YVectorWindowSsse3SourceBuilds : public YVecBuilds::MembersSuite<WindowBuild, Members> {};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorWindowSsse3SourceBuilds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSsse3, YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

// The Bartlett and Blackman kernels give the SSE3 kernels' bits for every
// length (both sides of the 512 and 640 pair thresholds), start alignment and
// both forms.
TEST_P(YVectorWindowSsse3SourceBuilds, BartlettAndBlackmanKernelsGiveTheSse3KernelsBits) {
  for (int32_t n : {3, 4, 5, 8, 9, 17, 64, 1023, 1024, 1025, 1280, 1281, 1282, 1400}) {
    for (int32_t offset = 0; offset < 4; ++offset) {
      const double c = std::cos(2.0 * kPi / (n - 1));
      const float s = 2.0f / static_cast<float>(n - 1);
      std::vector<float> src(n + 4);
      std::vector<YVecComplex32f> csrc(n + 4);
      for (int32_t i = 0; i < n + 4; ++i) {
        src[i] = std::sin(0.37f * static_cast<float>(i)) * 3.0f + (i % 11 == 0 ? -0.0f : 0.5f);
        csrc[i] = {src[i], -src[i] * 0.25f};
      }
      const std::vector<float> dst(n + 4, 9.0f);
      const std::vector<YVecComplex32f> cdst(n + 4, {9.0f, 9.0f});
      // Runs one kernel over a copy of `start` in this build and in the SSE3 build.
      auto same = [&](const auto& start, auto run, const char* what) {
        auto mine = start, theirs = start;
        run(M(), mine.data() + offset);
        run(Members(YVec::kBuildSse3), theirs.data() + offset);
        ASSERT_EQ(std::memcmp(mine.data(), theirs.data(), mine.size() * sizeof(mine[0])), 0)
            << what << " n=" << n << " offset=" << offset;
      };
      const float* in = src.data();
      const YVecComplex32f* cin = csrc.data();
      same(src, [&](const WindowBuild& k, float* v) { k.bartlett(v, v + n - 1, n / 2, s); }, "bartlett");
      same(dst, [&](const WindowBuild& k, float* v) { k.bartlettTo(in, in + n - 1, v, v + n - 1, n, s); }, "bartlett_2");
      same(src, [&](const WindowBuild& k, float* v) { k.blackmanK(v, v + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c); },
           "blackman");
      same(dst, [&](const WindowBuild& k, float* v) { k.blackmanTo(in, in + n - 1, v, v + n - 1, 0.25f, n, 0.5 * c, 2 * c); },
           "blackman_2");
      same(csrc, [&](const WindowBuild& k, YVecComplex32f* v) { k.bartlettC(v, v + n - 1, n / 2, s); }, "bartlett c");
      same(cdst, [&](const WindowBuild& k, YVecComplex32f* v) { k.bartlettCTo(cin, cin + n - 1, v, v + n - 1, n, s); },
           "bartlett c_2");
      same(csrc,
           [&](const WindowBuild& k, YVecComplex32f* v) { k.blackmanC(v, v + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c); },
           "blackman c");
      same(cdst,
           [&](const WindowBuild& k, YVecComplex32f* v) {
             k.blackmanCTo(cin, cin + n - 1, v, v + n - 1, -0.16f, n, 0.5 * c, 2 * c);
           },
           "blackman c_2");
    }
  }
}

// The SSE4.1 build is the SSSE3 build's code: its windows give the same bits.
TEST(YVectorWindowBuildsSsse3, SameBitsAsTheSse41Build) {
  if (!YVecBuilds::Runs(YVec::kBuildSse41)) GTEST_SKIP() << "the processor cannot run the SSE4.1 build";
  const WindowFn sse41[] = {p8_ippsWinBartlett_32f_I, p8_ippsWinHann_32f_I, p8_ippsWinBlackmanStd_32f_I};
  for (int kind = 0; kind < 3; ++kind) {
    for (int32_t len : kLengths) {
      std::vector<float> mine = Signal(len), theirs = mine;
      ASSERT_EQ(Members(YVec::kBuildSsse3).windows[kind](mine.data(), len), 0);
      ASSERT_EQ(sse41[kind](theirs.data(), len), 0);
      EXPECT_EQ(std::memcmp(mine.data(), theirs.data(), static_cast<size_t>(len) * sizeof(float)), 0)
          << kKinds[kind] << " " << len;
    }
  }
}

}  // namespace
