// The references are compiled optimised (see CMakeLists.txt): in the test
// build's -O0 their complex arithmetic made up most of the transform tests'
// time.
#include "tests/vector/YFftReference.h"

#include <utility>

namespace yfftref {

// sum_j x_j e^(sign 2 pi i jk/L), by an iterative radix-2 transform in double
// with twiddles from the library's cos and sin (errors near 1e-15).
std::vector<Complex> Dft(std::vector<Complex> x, int sign) {
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    for (size_t k = 0; k < len / 2; ++k) {
      const double angle = sign * 2.0 * M_PI * double(k) / double(len);
      const Complex w(std::cos(angle), std::sin(angle));
      for (size_t g = 0; g < n; g += len) {
        const Complex a = x[g + k], b = x[g + k + len / 2] * w;
        x[g + k] = a + b;
        x[g + k + len / 2] = a - b;
      }
    }
  }
  return x;
}

// The direct sum, for checking the transform above on small lengths.
std::vector<Complex> DirectDft(const std::vector<Complex>& x, int sign) {
  const size_t n = x.size();
  std::vector<Complex> y(n);
  for (size_t k = 0; k < n; ++k) {
    Complex s = 0;
    for (size_t j = 0; j < n; ++j) {
      const double angle = sign * 2.0 * M_PI * double((j * k) % n) / double(n);
      s += x[j] * Complex(std::cos(angle), std::sin(angle));
    }
    y[k] = s;
  }
  return y;
}

std::vector<Complex> FromInterleaved(const float* p, size_t count) {
  std::vector<Complex> v(count);
  for (size_t i = 0; i < count; ++i) v[i] = Complex(p[2 * i], p[2 * i + 1]);
  return v;
}

// Perm packing of the forward transform of N reals.
std::vector<double> PermOf(const std::vector<float>& x) {
  const size_t N = x.size();
  std::vector<Complex> c(N);
  for (size_t i = 0; i < N; ++i) c[i] = x[i];
  const std::vector<Complex> X = Dft(c, -1);
  std::vector<double> perm(N);
  perm[0] = X[0].real();
  if (N == 1) return perm;
  perm[1] = X[N / 2].real();
  for (size_t k = 1; k < N / 2; ++k) {
    perm[2 * k] = X[k].real();
    perm[2 * k + 1] = X[k].imag();
  }
  return perm;
}

std::vector<double> Interleave(const std::vector<Complex>& v) {
  std::vector<double> out(2 * v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    out[2 * i] = v[i].real();
    out[2 * i + 1] = v[i].imag();
  }
  return out;
}

}  // namespace yfftref
