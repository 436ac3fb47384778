#pragma once
#include <cmath>
#include <random>
#include <vector>

// Test signals and filters of the real IIR filters' suites.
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

// Stable sections, b0 b1 b2 a0 a1 a2 (a0 need not be 1).
inline constexpr double kSections[5][6] = {
    {0.2, 0.4, 0.2, 1, -0.6, 0.25},
    {1, -1.2, 0.5, 1.1, -0.9, 0.3},
    {0.5, 0, -0.5, 2, -1.0, 0.6},
    {0.3, 0.1, 0.05, 1, 0.2, 0.1},
    {1, 0.5, 0.25, 1, -1.5, 0.7},
};

// Taps of n sections. Up to 5 the table above; beyond it pairs that cancel
// each other (so long cascades keep their scale), and one more when n is odd.
inline std::vector<double> Cascade(int n) {
  std::vector<double> t;
  t.reserve(6 * static_cast<size_t>(n));
  const double pairA[6] = {1, 0.1, 0, 1, -0.1, 0}, pairB[6] = {1, -0.1, 0, 1, 0.1, 0};
  for (int k = 0; k < n; ++k) {
    const double* s = n <= 5 ? kSections[k] : (k + 1 == n && n % 2 ? kSections[0] : (k % 2 ? pairB : pairA));
    t.insert(t.end(), s, s + 6);
  }
  return t;
}

// Stable taps of order n, b0..bn a0..an: b = 1, 0.5, 0.25 ...; a0 = 2, then
// small feedback.
template <typename T>
std::vector<T> OrderTaps(int n) {
  std::vector<T> t;
  for (int j = 0; j <= n; ++j) t.push_back(T(std::pow(0.5, j)));
  t.push_back(T(2));
  for (int j = 1; j <= n; ++j) t.push_back(T((j % 2 ? -0.6 : 0.3) / (j * n)));
  return t;
}

}  // namespace YIirTest
