// Window functions of the SSSE3 build and its Hann kernels, compiled for the
// SSE3 build too, whose Hann window takes the weights kernel instead; one
// window costs one or two cosine calls, the rest comes from recurrences.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/YSsse3Windows.h"

#include <cmath>

#include "vector/YVectorHannRecurrence.h"
#include "vector/YVectorWindows.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// Length 3: the ends take weight 0 and the middle weight 1.
void ThreePoint(float* v) {
  v[0] = 0.0f;
  v[2] = 0.0f;
}

}  // namespace

#ifndef YSSSE3_AS_SSE3
extern "C" void YV8(Hann32f_W7)(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                              double a, double b, double k) {
  YVecHann::Real(srcFirst, srcLast, dstFirst, dstLast, len, a, b, k);
}

extern "C" void YV8(Hann32fc_W7)(const YVecComplex32f* srcFirst, const YVecComplex32f* srcLast, YVecComplex32f* dstFirst,
                               YVecComplex32f* dstLast, int32_t len, double a, double b) {
  YVecHann::Complex(&srcFirst->re, &srcLast->re, &dstFirst->re, &dstLast->re, len, a, b);
}
#endif

extern "C" YVecStatus YV8(ippsWinBartlett_32f_I)(float* v, int32_t len) {
  if (!v) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    ThreePoint(v);
    return YVec::kOk;
  }
  const float step = static_cast<float>(2.0 / static_cast<double>(len - 1));
  YV8(Bartlett32f_A6)(v, v + len - 1, len >> 1, step);
  return YVec::kOk;
}

extern "C" YVecStatus YV8(ippsWinHann_32f_I)(float* v, int32_t len) {
  if (!v) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    ThreePoint(v);
    return YVec::kOk;
  }
  const double c1 = std::cos(kTwoPi / static_cast<double>(len - 1));
#ifdef YSSSE3_AS_SSE3
  YV8(Hann32f_A6)(v, v + len - 1, len >> 1, 0.5 * c1, c1 + c1);
#else
  const double c2 = std::cos(kFourPi / static_cast<double>(len - 1));
  YV8(Hann32f_W7)(v, v + len - 1, v, v + len - 1, len, 0.5 * c1, c1 + c1, c2 + c2);
#endif
  return YVec::kOk;
}

extern "C" YVecStatus YV8(ippsWinBlackman_32f_I)(float* v, int32_t len, float alpha) {
  if (!v) return YVec::kNullPointer;
  if (len < 3) return YVec::kBadLength;
  if (len == 3) {
    ThreePoint(v);
    return YVec::kOk;
  }
  const double c = std::cos(kTwoPi / static_cast<double>(len - 1));
  YV8(Blacman32f_A6)(v, v + len - 1, alpha, len >> 1, 0.5 * c, c + c);
  return YVec::kOk;
}

extern "C" YVecStatus YV8(ippsWinBlackmanStd_32f_I)(float* v, int32_t len) {
  return YV8(ippsWinBlackman_32f_I)(v, len, -0.16f);
}
