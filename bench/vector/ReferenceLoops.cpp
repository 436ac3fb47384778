/*
 * Simple element loops to time against, and two dot products that add their partial sums in a
 * fixed order, because float addition rounds differently when regrouped.
 */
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

float DotEightSums(const float* a, const float* b, size_t n) {
  float s[8] = {};
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (int k = 0; k < 8; ++k) s[k] += a[i + k] * b[i + k];
  float r[4];
  for (int k = 0; k < 4; ++k) r[k] = s[k] + s[k + 4];
  // The remainder is added after the folding: with n = 19, two blocks fill the eight sums and
  // elements 16 to 18 follow one by one.
  float sum = (r[2] + r[3]) + (r[0] + r[1]);
  for (; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

float DotSixteenSums(const float* a, const float* b, size_t n) {
  float s[16] = {};
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    for (int k = 0; k < 16; ++k) s[k] += a[i + k] * b[i + k];
  // What is left goes in pairs to the first two sums, a last one to the first.
  for (; i + 2 <= n; i += 2) {
    s[0] += a[i] * b[i];
    s[1] += a[i + 1] * b[i + 1];
  }
  if (i < n) s[0] += a[i] * b[i];
  float l[4];
  // Here the remainder is already in the first two sums, so the folding comes last and its
  // grouping decides the final bits.
  for (int k = 0; k < 4; ++k) l[k] = (s[k] + s[k + 4]) + (s[k + 8] + s[k + 12]);
  return (l[0] + l[2]) + (l[1] + l[3]);
}

}  // namespace YVecBench
