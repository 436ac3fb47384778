// Kept apart from the SSSE3 window kernels: the Hann recurrence starts from
// values rounded to double one at a time (the SSSE3 one keeps them extended
// until the end), and Bartlett and Blackman run loops of their own.
#include <cmath>

#include "vector/YVectorWindows.h"
#include "vector/sse2/YVectorSse2.h"

// Window weights come from recurrences, not from one cosine per element: an
// additive ramp for Bartlett, Chebyshev recurrences for Blackman and Hann.
// `long double` is the x87 unit at the caller's working precision.

namespace {

inline void Scale(float* x, long double w) { *x = static_cast<float>(static_cast<long double>(*x) * w); }

}  // namespace

extern "C" void w7_Bartlett32f_A6(float* first, float* last, int32_t half, float step) {
  int32_t n = 0;
  long double w = 0.0L;
  if (half <= 640) {
    float lanes[4] = {0.0f * step, 1.0f * step, 2.0f * step, 3.0f * step};
    const float increment = 4.0f * step;
    for (; half - n >= 4; n += 4) {
      for (int k = 0; k < 4; ++k) {
        first[n + k] = first[n + k] * lanes[k];
        last[-(n + k)] = last[-(n + k)] * lanes[k];
      }
      for (float& lane : lanes) lane = lane + increment;
    }
    w = lanes[0];
  }
  for (; n < half; ++n) {
    Scale(first + n, w);
    Scale(last - n, w);
    w = w + static_cast<long double>(step);
  }
}

extern "C" void w7_Blacman32f_A6(float* first, float* last, float alpha, int32_t half, double halfC, double twoC) {
  const long double t = twoC;
  long double prev = 0.5L;                                  // h(0)
  long double cur = 0.5L * t - static_cast<long double>(halfC);  // h(1)
  int32_t n = 0;
  if (half > 512) {
    const long double a05 = static_cast<long double>(alpha) + 0.5L;
    const long double a4 = 4.0L * static_cast<long double>(alpha);
    long double h = prev, before = cur;  // h(0) and h(-1) = h(1)
    for (; n < half; ++n) {
      const long double w = (a05 - h) - a4 * (h * h);
      Scale(first + n, w);
      Scale(last - n, w);
      const long double next = t * h - before;
      before = h;
      h = next;
    }
  } else {
    // The x87 recurrence runs four values ahead of the float weights.
    float table[4];
    table[0] = static_cast<float>(prev);
    table[1] = static_cast<float>(cur);
    for (int k = 2; k < 4; ++k) {
      const long double next = t * cur - prev;
      prev = cur;
      cur = next;
      table[k] = static_cast<float>(cur);
    }
    const float a05 = alpha + 0.5f;
    const float m4a = -4.0f * alpha;
    for (; half - n >= 4; n += 4) {
      for (int k = 0; k < 4; ++k) {
        const float w = (a05 - table[k]) + m4a * (table[k] * table[k]);
        first[n + k] = first[n + k] * w;
        last[-(n + k)] = last[-(n + k)] * w;
      }
      for (float& entry : table) {
        const long double next = t * cur - prev;
        prev = cur;
        cur = next;
        entry = static_cast<float>(cur);
      }
    }
    const long double a05x = static_cast<long double>(alpha) + 0.5L;
    const long double a4x = 4.0L * static_cast<long double>(alpha);
    for (int k = 0; n < half; ++n, ++k) {
      const long double h = table[k];
      const long double w = (a05x - h) - a4x * (h * h);
      Scale(first + n, w);
      Scale(last - n, w);
    }
  }
  *first = 0.0f;
  *last = 0.0f;
}

extern "C" void w7_Hann32f_W7(const float* src, const float* srcLast, float* dst, float* dstLast, int32_t N,
                              double halfC1, double twoC1, double twoC2) {
  const int32_t half = N / 2;
  const long double t1 = twoC1;
  const double h0 = 0.5;
  const double h1 = static_cast<double>(0.5L * t1 - static_cast<long double>(halfC1));
  const double h2 = static_cast<double>(t1 * h1 - 0.5L);
  const double h3 = static_cast<double>(t1 * h2 - static_cast<long double>(h1));
  double a0 = h0, a1 = h1, b0 = h2, b1 = h3;  // (h(n), h(n+1)) and (h(n+2), h(n+3))
  int32_t n = 0;
  for (; half - n >= 2; n += 2) {
    const float w0 = static_cast<float>(0.5 - a0);
    const float w1 = static_cast<float>(0.5 - a1);
    const float x0 = src[n], x1 = src[n + 1], y1 = srcLast[-(n + 1)], y0 = srcLast[-n];
    dst[n] = x0 * w0;
    dst[n + 1] = x1 * w1;
    dstLast[-(n + 1)] = y1 * w1;
    dstLast[-n] = y0 * w0;
    const double c0 = twoC2 * b0 - a0;
    const double c1 = twoC2 * b1 - a1;
    a0 = b0, a1 = b1, b0 = c0, b1 = c1;
  }
  if (n < half) {
    const float w = static_cast<float>(0.5 - a0);
    const float x = src[n], y = srcLast[-n];
    dst[n] = x * w;
    dstLast[-n] = y * w;
  }
  if (N % 2 != 0) dst[half] = src[half];
}
