#pragma once
#include <random>
#include <vector>

// Test signals of the real IIR filters' suites.
namespace YIirTest {

// n samples uniform in [-1, 1), the same for the same seed.
inline std::vector<float> Noise(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// A unit impulse followed by n - 1 zeros.
inline std::vector<float> Impulse(int n) {
  std::vector<float> v(n, 0.0f);
  v[0] = 1.0f;
  return v;
}

}  // namespace YIirTest
