#pragma once
// Double-precision references for the transform tests.
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace yfftref {

using Complex = std::complex<double>;

// Deterministic values in [-1, 1).
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(int32_t(state_ >> 8) - (1 << 23)) / float(1 << 23);
  }
  std::vector<float> Floats(size_t count) {
    std::vector<float> v(count);
    for (float& f : v) f = Next();
    return v;
  }

 private:
  uint32_t state_;
};

// sum_j x_j e^(sign 2 pi i jk/L), by an iterative radix-2 transform in double
// with twiddles from the library's cos and sin (errors near 1e-15).
std::vector<Complex> Dft(std::vector<Complex> x, int sign);

// The direct sum, for checking the transform above on small lengths.
std::vector<Complex> DirectDft(const std::vector<Complex>& x, int sign);

std::vector<Complex> FromInterleaved(const float* p, size_t count);

// Perm packing of the forward transform of N reals.
std::vector<double> PermOf(const std::vector<float>& x);

// Largest |got - want| over the largest |want| (or 1 when all are 0).
template <class A, class B>
double RelativeError(const A& got, const B& want, size_t count) {
  double err = 0, scale = 0;
  for (size_t i = 0; i < count; ++i) {
    err = std::max(err, std::abs(double(got[i]) - double(want[i])));
    scale = std::max(scale, std::abs(double(want[i])));
  }
  return err / (scale > 0 ? scale : 1.0);
}

inline uint32_t ReverseBits(uint32_t v, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1u) << (bits - 1 - i);
  return r;
}

std::vector<double> Interleave(const std::vector<Complex>& v);

}  // namespace yfftref
