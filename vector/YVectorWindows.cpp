#include "vector/YVectorWindows.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

void ApplyPair(float* x, int32_t len, int32_t n, double w) {
  x[n] = static_cast<float>(static_cast<double>(x[n]) * w);
  x[len - 1 - n] = static_cast<float>(static_cast<double>(x[len - 1 - n]) * w);
}

// The common frame: checks, the N = 3 shortcut, then weights for the pairs
// n = 0 ... h - 1 and, for even N, the middle pair.
template <typename Weights>
YVecStatus Apply(float* x, int32_t len, Weights weights) {
  if (!x) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    x[0] = 0.0f;
    x[2] = 0.0f;
    return YVec::kOk;
  }
  weights(x, len, (len - 1) / 2);
  return YVec::kOk;
}

// Hann and Blackman: the cosine of n theta by rotation, from one cos and sqrt.
template <typename WeightOf>
void Rotating(float* x, int32_t len, int32_t h, WeightOf weightOf) {
  const double theta = kTwoPi / static_cast<double>(len - 1);
  const double c = std::cos(theta);
  const double s = std::sqrt(1.0 - c * c);
  double C = 1.0, S = 0.0;
  for (int32_t n = 0; n < h; ++n) {
    ApplyPair(x, len, n, weightOf(C));
    const double nextC = (C * c) - (S * s);
    const double nextS = (S * c) + (C * s);
    C = nextC;
    S = nextS;
  }
  if (len % 2 == 0) ApplyPair(x, len, h, weightOf(C));
}

}  // namespace

extern "C" YVecStatus px_ippsWinBartlett_32f_I(float* srcDst, int32_t len) {
  return Apply(srcDst, len, [](float* x, int32_t n, int32_t h) {
    const double step = 2.0 / static_cast<double>(n - 1);
    x[0] = 0.0f;  // whatever they held, infinities included
    x[n - 1] = 0.0f;
    double w = 0.0;
    for (int32_t i = 1; i < h; ++i) {
      w = w + step;  // a running sum, as the other builds form it
      ApplyPair(x, n, i, w);
    }
    if (n % 2 == 0) ApplyPair(x, n, h, step + w);
  });
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsWinBartlett_32f_I, (float* srcDst, int32_t len), (srcDst, len))

extern "C" YVecStatus px_ippsWinHann_32f_I(float* srcDst, int32_t len) {
  return Apply(srcDst, len, [](float* x, int32_t n, int32_t h) {
    Rotating(x, n, h, [](double C) { return (1.0 - C) * 0.5; });
  });
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsWinHann_32f_I, (float* srcDst, int32_t len), (srcDst, len))

extern "C" YVecStatus px_ippsWinBlackman_32f_I(float* srcDst, int32_t len, float alpha) {
  const double a = static_cast<double>(alpha);
  const double k0 = (a + 1.0) * 0.5;
  const double k2 = a * 0.5;
  return Apply(srcDst, len, [k0, k2](float* x, int32_t n, int32_t h) {
    Rotating(x, n, h, [k0, k2](double C) {
      const double T = ((C + C) * C) - 1.0;  // cos(2 n theta)
      return (k0 - (C * 0.5)) - (k2 * T);
    });
  });
}

extern "C" YVecStatus px_ippsWinBlackmanStd_32f_I(float* srcDst, int32_t len) {
  return px_ippsWinBlackman_32f_I(srcDst, len, -0.16f);
}
YVEC_DISPATCH_GENERIC(YVecStatus, ippsWinBlackmanStd_32f_I, (float* srcDst, int32_t len), (srcDst, len))
