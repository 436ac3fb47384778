/*
 * Runs the w7 window kernels that work out of place or on complex data against the in-place float
 * windows. Each table row binds one window's four callables to the pointers, length and cosine
 * factors of the current N, and one loop drives all the rows. The in-place float result is the
 * reference: the float copy must match it bit for bit and the complex in-place form within a
 * tolerance, while the complex copy must match the complex in-place bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "vector/YVectorWindows.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

const double kTwoPi = 6.283185307179586;

// Out-of-place forms equal the in-place ones; complex forms weight both
// parts like the float window of the same length, within the rounding of
// their running float weights.
TEST(YVectorSse2WindowForms, AgreeWithInPlaceWindows) {
  for (int32_t N : {4, 5, 8, 9, 31, 1030, 1283}) {
    std::vector<float> src(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i) src[i] = 1.0f + 0.001f * static_cast<float>(i % 17);
    // Bartlett weights climb by this much per element: N = 5 gives 2 / 4 = 0.5, so the weights are
    // 0, 0.5, 1, 0.5, 0.
    const float step = static_cast<float>(2.0 / (N - 1));
    const double c = std::cos(kTwoPi / (N - 1)), c2 = std::cos(2 * kTwoPi / (N - 1));
    std::vector<YVecComplex32f> csrc(static_cast<size_t>(N));
    // The parts differ by a factor of -2, so swapping them or weighting only one fails the
    // comparison.
    for (int32_t i = 0; i < N; ++i) csrc[i] = {src[i], -2.0f * src[i]};

    // The lambdas capture this pass's N, step and cosines by reference, so the table is rebuilt
    // for each length. Pointers go in as first and last element. The complex in-place Bartlett and
    // Blackman kernels take N / 2, the others N.
    struct Form {
      const char* name;
      std::function<YVecStatus(float*, int32_t)> inPlace;
      std::function<void(const float*, float*)> outOfPlace;
      std::function<void(YVecComplex32f*)> complexInPlace;
      std::function<void(const YVecComplex32f*, YVecComplex32f*)> complexOut;
    } forms[] = {
        {"Bartlett", w7_ippsWinBartlett_32f_I,
         [&](const float* s, float* d) { w7_Bartlett32f_A6_2(s, s + N - 1, d, d + N - 1, N, step); },
         [&](YVecComplex32f* p) { w7_Bartlett32fc_A6(p, p + N - 1, N / 2, step); },
         [&](const YVecComplex32f* s, YVecComplex32f* d) { w7_Bartlett32fc_A6_2(s, s + N - 1, d, d + N - 1, N, step); }},
        {"Blackman", w7_ippsWinBlackmanStd_32f_I,
         [&](const float* s, float* d) { w7_Blacman32f_A6_2(s, s + N - 1, d, d + N - 1, -0.16f, N, 0.5 * c, 2 * c); },
         [&](YVecComplex32f* p) { w7_Blacman32fc_A6(p, p + N - 1, -0.16f, N / 2, 0.5 * c, 2 * c); },
         [&](const YVecComplex32f* s, YVecComplex32f* d) {
           w7_Blacman32fc_A6_2(s, s + N - 1, d, d + N - 1, -0.16f, N, 0.5 * c, 2 * c);
         }},
        {"Hann", w7_ippsWinHann_32f_I,
         [&](const float* s, float* d) { w7_Hann32f_W7(s, s + N - 1, d, d + N - 1, N, 0.5 * c, 2 * c, 2 * c2); },
         [&](YVecComplex32f* p) { w7_Hann32fc_W7(p, p + N - 1, p, p + N - 1, N, 0.5 * c, 2 * c); },
         [&](const YVecComplex32f* s, YVecComplex32f* d) { w7_Hann32fc_W7(s, s + N - 1, d, d + N - 1, N, 0.5 * c, 2 * c); }},
    };
    for (const Form& f : forms) {
      // An element the kernel fails to write keeps 99 and breaks the comparison.
      std::vector<float> inPlace = src, out(static_cast<size_t>(N), 99.0f);
      ASSERT_EQ(0, f.inPlace(inPlace.data(), N));
      f.outOfPlace(src.data(), out.data());
      EXPECT_EQ(0, std::memcmp(inPlace.data(), out.data(), 4 * static_cast<size_t>(N))) << f.name << " " << N;
      std::vector<YVecComplex32f> cin = csrc, cout(static_cast<size_t>(N), YVecComplex32f{99.0f, 99.0f});
      f.complexInPlace(cin.data());
      f.complexOut(csrc.data(), cout.data());
      for (int32_t i = 0; i < N; ++i) {
        ASSERT_NEAR(inPlace[i], cin[i].re, 1e-5f) << f.name << " " << N << " " << i;
        ASSERT_NEAR(-2.0f * inPlace[i], cin[i].im, 2e-5f) << f.name << " " << N << " " << i;
        ASSERT_EQ(0, std::memcmp(&cin[i], &cout[i], sizeof(YVecComplex32f))) << f.name << " " << N << " " << i;
      }
    }
  }
}

}  // namespace
