// Kept apart from the SSSE3 window kernels: the out-of-place forms copy the
// source and weight the copy in place, and the complex forms step their own
// weights instead of the SSSE3 weight generator.
#include <cstring>
#include <vector>

#include "vector/YVectorTypes.h"
#include "vector/sse2/YVectorSse2.h"

// Out-of-place and complex forms of the windows. The out-of-place float
// forms copy the source and weight the copy with the in-place kernel, so
// their arithmetic is the in-place one. A complex element takes one weight
// for both parts.

namespace {

void WeightComplex(YVecComplex32f* first, YVecComplex32f* last, int32_t n, float w) {
  first[n].re = first[n].re * w;
  first[n].im = first[n].im * w;
  last[-n].re = last[-n].re * w;
  last[-n].im = last[-n].im * w;
}

// Bartlett weights of complex elements: lanes (0, 0, s, s) step 2s.
void BartlettComplex(YVecComplex32f* first, YVecComplex32f* last, int32_t half, float step) {
  float even = 0.0f * step, odd = 1.0f * step;
  const float increment = 2.0f * step;
  for (int32_t n = 0; n < half; n += 2) {
    WeightComplex(first, last, n, even);
    if (n + 1 < half) WeightComplex(first, last, n + 1, odd);
    even = even + increment;
    odd = odd + increment;
  }
}

// Blackman weights of complex elements: the float kernel's weights.
void BlackmanComplex(YVecComplex32f* first, YVecComplex32f* last, float alpha, int32_t half, double halfC, double twoC) {
  const int32_t n = static_cast<int32_t>(last - first) + 1;
  std::vector<float> weights(static_cast<size_t>(n), 1.0f);
  w7_Blacman32f_A6(weights.data(), weights.data() + n - 1, alpha, half, halfC, twoC);
  for (int32_t k = 0; k < half; ++k) WeightComplex(first, last, k, weights[static_cast<size_t>(k)]);
  first[0] = {0.0f, 0.0f};
  last[0] = {0.0f, 0.0f};
}

}  // namespace

extern "C" void w7_Bartlett32f_A6_2(const float* src, const float*, float* dst, float* dstLast, int32_t N, float step) {
  std::memmove(dst, src, static_cast<size_t>(N) * sizeof(float));
  w7_Bartlett32f_A6(dst, dstLast, N / 2, step);
}

extern "C" void w7_Bartlett32fc_A6(YVecComplex32f* first, YVecComplex32f* last, int32_t half, float step) {
  BartlettComplex(first, last, half, step);
}

extern "C" void w7_Bartlett32fc_A6_2(const YVecComplex32f* src, const YVecComplex32f*, YVecComplex32f* dst,
                                     YVecComplex32f* dstLast, int32_t N, float step) {
  std::memmove(dst, src, static_cast<size_t>(N) * sizeof(YVecComplex32f));
  BartlettComplex(dst, dstLast, N / 2, step);
}

extern "C" void w7_Blacman32f_A6_2(const float* src, const float*, float* dst, float* dstLast, float alpha, int32_t N,
                                   double halfC, double twoC) {
  std::memmove(dst, src, static_cast<size_t>(N) * sizeof(float));
  w7_Blacman32f_A6(dst, dstLast, alpha, N / 2, halfC, twoC);
}

extern "C" void w7_Blacman32fc_A6(YVecComplex32f* first, YVecComplex32f* last, float alpha, int32_t half, double halfC,
                                  double twoC) {
  BlackmanComplex(first, last, alpha, half, halfC, twoC);
}

extern "C" void w7_Blacman32fc_A6_2(const YVecComplex32f* src, const YVecComplex32f*, YVecComplex32f* dst,
                                    YVecComplex32f* dstLast, float alpha, int32_t N, double halfC, double twoC) {
  std::memmove(dst, src, static_cast<size_t>(N) * sizeof(YVecComplex32f));
  BlackmanComplex(dst, dstLast, alpha, N / 2, halfC, twoC);
}

// One element a step: h(n+1) = T1 h(n) - h(n-1) in double.
extern "C" void w7_Hann32fc_W7(const YVecComplex32f* src, const YVecComplex32f* srcLast, YVecComplex32f* dst,
                               YVecComplex32f* dstLast, int32_t N, double halfC1, double twoC1) {
  const int32_t half = N / 2;
  double hn = 0.5;  // h(0)
  double hnext = static_cast<double>(0.5L * static_cast<long double>(twoC1) - static_cast<long double>(halfC1));
  for (int32_t n = 0; n < half; ++n) {
    const float w = static_cast<float>(0.5 - hn);
    const YVecComplex32f x = src[n], y = srcLast[-n];
    dst[n] = {x.re * w, x.im * w};
    dstLast[-n] = {y.re * w, y.im * w};
    const double after = twoC1 * hnext - hn;
    hn = hnext;
    hnext = after;
  }
  if (N % 2 != 0) dst[half] = src[half];
}
