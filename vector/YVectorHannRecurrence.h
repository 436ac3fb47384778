#pragma once
#include <cstdint>

// The Hann weights 0.5 - 0.5 cos(n theta) of the SSSE3 and SSE4.1 builds, from
// the Chebyshev recurrence for 0.5 cos(n theta) (a = 0.5 cos theta,
// b = 2 cos theta, k = 2 cos 2 theta). Each build includes this into its own
// kernels, compiled with its own instruction set; the functions have internal
// linkage so that no build ever runs another build's copy.
namespace YVecHann {
namespace {

// Real elements: two front positions per step with the two-step recurrence.
// src and dst may be the same; an odd len copies the middle element.
inline void Real(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len, double a,
                 double b, double k) {
  // Start values in extended precision; g takes f before it is rounded.
  const long double e = static_cast<long double>(b) * 0.5L - a;
  const long double f = e * b - 0.5L;
  const long double g = b * f - e;
  double p0 = 0.5, p1 = static_cast<double>(e);
  double q0 = static_cast<double>(f), q1 = static_cast<double>(g);
  const int32_t half = len >> 1;
  int32_t n = 0;
  for (; half - n >= 2; n += 2) {
    const float w0 = static_cast<float>(0.5 - p0);
    const float w1 = static_cast<float>(0.5 - p1);
    dstFirst[n] = srcFirst[n] * w0;
    dstFirst[n + 1] = srcFirst[n + 1] * w1;
    dstLast[-n] = srcLast[-n] * w0;
    dstLast[-n - 1] = srcLast[-n - 1] * w1;
    const double r0 = (k * q0) - p0;
    const double r1 = (k * q1) - p1;
    p0 = q0;
    p1 = q1;
    q0 = r0;
    q1 = r1;
  }
  if (n < half) {
    const float w0 = static_cast<float>(0.5 - p0);
    dstFirst[n] = srcFirst[n] * w0;
    dstLast[-n] = srcLast[-n] * w0;
  }
  if ((len & 1) != 0 && srcFirst != dstFirst) dstFirst[half] = srcFirst[half];
}

// Complex elements (pairs of floats): one weight for both parts, the one-step
// recurrence; len >= 2.
inline void Complex(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len, double a,
                    double b) {
  double p = 0.5;
  double q = b * 0.5 - a;
  const int32_t half = len >> 1;
  for (int32_t n = 0; n < half; ++n) {
    const float w = static_cast<float>(0.5 - p);
    for (int c = 0; c < 2; ++c) {
      dstFirst[2 * n + c] = srcFirst[2 * n + c] * w;
      dstLast[-2 * n + c] = srcLast[-2 * n + c] * w;
    }
    const double r = (b * q) - p;
    p = q;
    q = r;
  }
  if ((len & 1) != 0) {
    for (int c = 0; c < 2; ++c) dstFirst[2 * half + c] = srcFirst[2 * half + c];
  }
}

}  // namespace
}  // namespace YVecHann
