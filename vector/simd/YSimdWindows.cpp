// Window functions of every processor build: the checks, the length-3
// window and the cosines the kernels start from are the same in every build;
// each hands the weights to its own build's kernels.
#include <cmath>
#include <cstdint>

#include "vector/YVectorWindows.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// Length 3: the ends take weight 0 and the middle weight 1.
void ThreePoint(float* v) {
  v[0] = 0.0f;
  v[2] = 0.0f;
}

}  // namespace

extern "C" YVecStatus YSIMD(ippsWinBartlett_32f_I)(float* v, int32_t len) {
  if (!v) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    ThreePoint(v);
    return YVec::kOk;
  }
  const float step = static_cast<float>(2.0 / static_cast<double>(len - 1));
  YSIMD(Bartlett32f_A6)(v, v + len - 1, len >> 1, step);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsWinHann_32f_I)(float* v, int32_t len) {
  if (!v) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    ThreePoint(v);
    return YVec::kOk;
  }
  const double c1 = std::cos(kTwoPi / static_cast<double>(len - 1));
#if YSIMD_HANN_ON_BLACKMAN_WEIGHTS
  // The SSE3 build's Hann window runs on the Blackman kernels' weights.
  YSIMD(Hann32f_A6)(v, v + len - 1, len >> 1, 0.5 * c1, c1 + c1);
#else
  const double c2 = std::cos(kFourPi / static_cast<double>(len - 1));
  YSIMD(Hann32f_W7)(v, v + len - 1, v, v + len - 1, len, 0.5 * c1, c1 + c1, c2 + c2);
#endif
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsWinBlackman_32f_I)(float* v, int32_t len, float alpha) {
  if (!v) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    ThreePoint(v);
    return YVec::kOk;
  }
  const double c = std::cos(kTwoPi / static_cast<double>(len - 1));
  YSIMD(Blacman32f_A6)(v, v + len - 1, alpha, len >> 1, 0.5 * c, c + c);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsWinBlackmanStd_32f_I)(float* v, int32_t len) {
  return YSIMD(ippsWinBlackman_32f_I)(v, len, -0.16f);
}
