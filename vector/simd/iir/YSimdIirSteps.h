#pragma once
// Scalar steps that the float kernels and the members for other data types
// share. Internal to each build's objects (anonymous namespace), so that no
// build links another build's copy, compiled with other instructions.
#include "vector/YVectorBits.h"
#include "vector/simd/iir/YSimdIirBuild.h"

namespace {

// One biquad section of the float one-sample table (B0 B1 B2 0 P1 P2 0 0):
// x goes in, its output comes out in x, d0 and d1 move on.
inline void SectionOne32f(const float* one, float* d, float& x) {
  const float y = Add(Mul(one[0], x), d[0]);
  d[0] = Add(Add(Mul(one[1], x), d[1]), Mul(one[4], y));
  d[1] = Add(Mul(one[2], x), Mul(one[5], y));
  x = y;
}

// One sample through every section of a double-tap biquad state.
inline double CascadeOne64f(double x, YVecSimdIirState* s) {
  const double* one = static_cast<const double*>(s->oneSample);
  double* d = static_cast<double*>(s->delay);
  for (int32_t j = 0; j < s->sections; ++j) {
    const double* t = one + 6 * j;
    double* dj = d + 2 * j;
    const double y = Add(Mul(t[0], x), dj[0]);
    dj[0] = Add(Mul(t[2], x), Add(Mul(t[4], y), dj[1]));
    dj[1] = Add(Mul(t[3], x), Mul(t[5], y));
    x = y;
  }
  return x;
}

// One sample through an order-N filter; d[N] is the spare zero.
template <typename T>
T StepAR(T x, YVecSimdIirState* s) {
  const int32_t n = s->delayLength;
  const T* b = static_cast<const T*>(s->taps);
  const T* a = b + n;
  T* d = static_cast<T*>(s->delay);
  if (n <= 0) return Mul(b[0], x);
  const T y = Add(Mul(b[0], x), d[0]);
  for (int32_t i = 0; i < n; ++i) d[i] = Add(Mul(b[i + 1], x) - Mul(a[i + 1], y), d[i + 1]);
  return y;
}

// Recursive pass of an order-n filter: y[0..n-1] hold the first outputs,
// outputs y[n .. n+len-1] are formed four at a time, the past outputs oldest
// first, then the w terms, then one at a time from zero; store(i, v) also
// receives every output.
template <typename T, typename Store>
void RecursiveAR(const T* w, T* y, int32_t len, const T* table, int32_t n, Store store) {
  const T* wt = table + 4 * n;  // w groups
  int32_t k = 0;
  for (; k + 4 <= len; k += 4) {
    T out[4];
    for (int32_t l = 0; l < 4; ++l) {
      T acc = Mul(y[k], table[4 * (n - 1) + l]);
      for (int32_t g = n - 2; g >= 0; --g) acc = Add(acc, Mul(y[k + n - 1 - g], table[4 * g + l]));
      const T last = l == 3 ? w[k + 3] : T(0);
      out[l] = Add(acc, Add(Add(Mul(w[k], wt[l]), Mul(w[k + 1], wt[4 + l])), Add(Mul(w[k + 2], wt[8 + l]), last)));
    }
    for (int32_t l = 0; l < 4; ++l) {
      y[n + k + l] = out[l];
      store(n + k + l, out[l]);
    }
  }
  for (; k < len; ++k) {
    T acc = T(0);
    for (int32_t j = 0; j < n; ++j) acc = Add(acc, Mul(table[4 * (n - 1 - j)], y[k + j]));
    const T v = Add(acc, w[k]);
    y[n + k] = v;
    store(n + k, v);
  }
}

}  // namespace
