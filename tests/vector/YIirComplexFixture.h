#pragma once
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "vector/YVectorIirComplex.h"
#include "vector/YVectorTypes.h"

// A complex IIR state laid out in test-owned memory (no operation creates
// one), its filter in double precision, and test signals.
namespace YIirComplexTest {

using Cx = std::complex<double>;

inline Cx Wide(YVecComplex32f c) { return {c.re, c.im}; }
inline YVecComplex32f Narrow(Cx c) { return {static_cast<float>(c.real()), static_cast<float>(c.imag())}; }

// The record fields of a build's state, every table 16-byte aligned.
template <typename State>
class Layout {
 public:
  // order for the arbitrary-order kinds, sections for the biquads (order 0).
  Layout(int32_t order, int32_t sections) {
    const int32_t sizes[6] = {2 * (2 * order + 1) + 10 * sections,
                              2 * (order + 1) + 4 * sections,
                              YVecIirComplex::XTableFloats(order),
                              YVecIirComplex::YTableFloats(order),
                              YVecIirComplex::OneSampleFloats(order) + YVecIirComplex::kBiquadRecordFloats * sections,
                              2 * 1024};
    size_t total = 4;
    for (int32_t size : sizes) total += static_cast<size_t>(size + 4);
    memory_.assign(total, 0.0f);
    float* p = Align(memory_.data());
    void* at[6];
    for (int i = 0; i < 6; ++i) {
      at[i] = p;
      p = Align(p + sizes[i]);
    }
    state_ = State{};
    state_.delayLength = order;
    state_.sections = sections;
    state_.taps = at[0];
    state_.delay = at[1];
    state_.feedForward = at[2];
    state_.blockTable = at[3];
    state_.oneSample = at[4];
    state_.work = at[5];
  }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  State* state() { return &state_; }
  YVecComplex32f* delay() { return static_cast<YVecComplex32f*>(state_.delay); }
  const YVecComplex32f* taps() const { return static_cast<const YVecComplex32f*>(state_.taps); }
  const float* xTable() const { return static_cast<const float*>(state_.feedForward); }
  const float* yTable() const { return static_cast<const float*>(state_.blockTable); }
  YVecComplex32f* work() { return static_cast<YVecComplex32f*>(state_.work); }

 private:
  static float* Align(float* p) {
    return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t{15});
  }
  std::vector<float> memory_;
  State state_;
};

// Taps b0..bN a0..aN of a stable filter: poles inside radius 0.75, a0 not 1.
inline std::vector<YVecComplex32f> OrderTaps(int32_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Cx> a = {Cx(1.0, 0.0)};
  for (int32_t k = 0; k < n; ++k) {
    const Cx pole = std::polar(0.75 * std::fabs(u(rng)), 3.0 * u(rng));
    std::vector<Cx> next(a.size() + 1, Cx());
    for (size_t i = 0; i < a.size(); ++i) next[i] += a[i], next[i + 1] -= pole * a[i];
    a = next;
  }
  const Cx a0(1.25, -0.5);
  std::vector<YVecComplex32f> taps;
  for (int32_t k = 0; k <= n; ++k) taps.push_back(Narrow(Cx(u(rng), u(rng)) * 0.5));
  for (int32_t k = 0; k <= n; ++k) taps.push_back(Narrow(a[static_cast<size_t>(k)] * a0));
  return taps;
}

// Taps b0 b1 b2 a0 a1 a2 of n stable sections.
inline std::vector<YVecComplex32f> BiquadTaps(int32_t n, unsigned seed) {
  std::vector<YVecComplex32f> taps;
  for (int32_t k = 0; k < n; ++k) {
    const std::vector<YVecComplex32f> t = OrderTaps(2, seed + static_cast<unsigned>(k));
    taps.insert(taps.end(), t.begin(), t.end());
  }
  return taps;
}

// Transposed direct form II in double from the float taps; one sample at a time.
class Reference {
 public:
  Reference(const YVecComplex32f* taps, int32_t n) : n_(n), b_(n + 1), a_(n + 1), d_(n + 1) {
    const Cx a0 = Wide(taps[n + 1]);
    for (int32_t k = 0; k <= n; ++k) b_[k] = Wide(taps[k]) / a0, a_[k] = Wide(taps[n + 1 + k]) / a0;
  }
  Cx Step(Cx x) {
    const Cx y = b_[0] * x + d_[0];
    for (int32_t j = 0; j < n_; ++j) d_[j] = b_[j + 1] * x - a_[j + 1] * y + d_[j + 1];
    return y;
  }

 private:
  int32_t n_;
  std::vector<Cx> b_, a_, d_;
};

inline std::vector<YVecComplex32f> Noise(int32_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<YVecComplex32f> v(static_cast<size_t>(count));
  for (auto& c : v) c = {u(rng), u(rng)};
  return v;
}

inline double Tolerance(Cx want) { return 2e-5 * (4.0 + std::abs(want)); }

}  // namespace YIirComplexTest
