#include "bench/vector/ReferenceLoops.h"

namespace YVecBench {

void SetLoop(float value, float* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = value;
}

void MulCLoop(float value, float* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] *= value;
}

void MultiplyLoop(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = {a[i].re * b[i].re - a[i].im * b[i].im, a[i].re * b[i].im + a[i].im * b[i].re};
}

void ConvertLoop(const int16_t* s, float* d, size_t n) {
  for (size_t i = 0; i < n; ++i) d[i] = float(s[i]);
}

float DotLoop(const float* a, const float* b, size_t n) {
  float s = 0;
#pragma omp simd reduction(+ : s)
  for (size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

}  // namespace YVecBench
