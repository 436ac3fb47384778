// How far each build's float biquad cascade strays from the same filter in
// double precision at a low cut-off, where the recursion's rounding grows: the
// SIMD builds keep the arithmetic order fixed for them and are within
// rounding of it, but further off than the generic build. The measured bounds
// are pinned so that a change that worsens them fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vector/YVectorDispatch.h"
#include "vector/YVectorIir.h"

namespace {

// A second-order low-pass at 88 Hz for 44.1 kHz, Q = 1/sqrt(2), as float taps
// b0 b1 b2 a0 a1 a2.
std::vector<float> LowPass() {
  const double w = 2.0 * M_PI * 88.0 / 44100.0, alpha = std::sin(w) / (2.0 * std::sqrt(0.5)), c = std::cos(w);
  const double b1 = 1.0 - c, b0 = b1 / 2.0;
  return {float(b0), float(b1), float(b0), float(1.0 + alpha), float(-2.0 * c), float(1.0 - alpha)};
}

// The taps as given, the recursion in double.
std::vector<double> Reference(const std::vector<float>& t, const std::vector<float>& x) {
  const double a0 = t[3];
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    y[i] = (t[0] * double(x[i]) + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2) / a0;
    x2 = x1, x1 = x[i], y2 = y1, y1 = y[i];
  }
  return y;
}

// RMS error over the output's RMS, filtered in blocks of 1000 samples.
double RelativeError(int build, const std::vector<float>& t, const std::vector<float>& x) {
  YVecIirState* state = nullptr;
  EXPECT_EQ(ippsIIRInitAlloc_BiQuad_32f_arraddr[build](&state, t.data(), 1, nullptr), 0);
  std::vector<float> y(x.size());
  for (size_t i = 0; i < x.size(); i += 1000) {
    const int32_t len = int32_t(std::min<size_t>(1000, x.size() - i));
    EXPECT_EQ(ippsIIR_32f_arraddr[build](x.data() + i, y.data() + i, len, state), 0);
  }
  ippsIIRFree_32f_arraddr[build](state);
  const std::vector<double> want = Reference(t, x);
  double err = 0, power = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    err += (y[i] - want[i]) * (y[i] - want[i]);
    power += want[i] * want[i];
  }
  return std::sqrt(err / power);
}

TEST(YVectorIirAccuracy, LowCutOffErrorStaysWithinTheMeasuredBounds) {
  std::vector<float> x(20000);
  uint32_t s = 7;
  for (size_t i = 0; i < x.size(); ++i) {
    s = s * 1664525u + 1013904223u;
    x[i] = float(std::sin(0.004 * double(i))) + float(int32_t(s >> 8) - (1 << 23)) / float(1 << 24);
  }
  const std::vector<float> t = LowPass();
  // Measured: 3.1e-4 for the generic build, 6.7e-4 for every SIMD build.
  EXPECT_LT(RelativeError(YVec::kBuildGeneric, t, x), 4e-4);
  for (int build = YVec::kBuildSse2; build <= YVec::kBuildSse41; ++build) {
    EXPECT_LT(RelativeError(build, t, x), 8e-4) << "build " << build;
  }
}

}  // namespace
