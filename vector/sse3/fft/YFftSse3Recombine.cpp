#include "vector/sse3/fft/YFftSse3Kernels.h"

namespace {

struct Cx {
  float re, im;
};

inline Cx Load(const float* p, int64_t k) { return {p[2 * k], p[2 * k + 1]}; }
inline void Store(float* p, int64_t k, Cx v) {
  p[2 * k] = v.re;
  p[2 * k + 1] = v.im;
}
inline Cx Conj(Cx a) { return {a.re, -a.im}; }
inline Cx Add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx Sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx Mul(Cx a, float wr, float wi) { return {a.re * wr - a.im * wi, a.re * wi + a.im * wr}; }

// The table keeps k = 4g+1..4g+4 in groups of eight floats, lanes in the
// order 4g+2, 4g+1, 4g+4, 4g+3: first value of k, then second.
inline void Coefficients(const float* table, int64_t k, float* first, float* second) {
  const int64_t g = (k - 1) / 4;
  const int64_t lane = ((k - 1) % 4) ^ 1;
  *first = table[8 * g + lane];
  *second = table[8 * g + 4 + lane];
}

}  // namespace

// X[k] = R + (P - R)(B - iA), X[h-k] = conj P + (Z[h-k] - conj P)(B + iA),
// with P = Z[k], R = conj Z[h-k]; X[h/2] = conj Z[h/2].
extern "C" void t7_ipps_cRealRecombine_32f(float* data, int h, int /*direction*/, const float* table) {
  for (int64_t k = 1; k < h / 2; ++k) {
    float a, b;
    Coefficients(table, k, &a, &b);
    const Cx p = Load(data, k);
    const Cx mirror = Load(data, h - k);
    const Cx r = Conj(mirror);
    const Cx cp = Conj(p);
    Store(data, k, Add(r, Mul(Sub(p, r), b, -a)));
    Store(data, h - k, Add(cp, Mul(Sub(mirror, cp), b, a)));
  }
  if (h >= 2) data[h + 1] = -data[h + 1];
}

// dst[k] = (P + R) + (P - R)(D + iC), dst[h-k] = (X[h-k] + conj P) +
// (X[h-k] - conj P)(D - iC); dst[h/2] = 2 conj X[h/2].
extern "C" void t7_ipps_cCcsRecombine_32f(const float* src, float* dst, int h, int /*direction*/,
                                          const float* table) {
  for (int64_t k = 1; k < h / 2; ++k) {
    float c, d;
    Coefficients(table, k, &c, &d);
    const Cx p = Load(src, k);
    const Cx mirror = Load(src, h - k);
    const Cx r = Conj(mirror);
    const Cx cp = Conj(p);
    Store(dst, k, Add(Add(p, r), Mul(Sub(p, r), d, c)));
    Store(dst, h - k, Add(Add(mirror, cp), Mul(Sub(mirror, cp), d, -c)));
  }
  if (h >= 2) {
    const Cx mid = Load(src, h / 2);
    Store(dst, h / 2, {2.0f * mid.re, -2.0f * mid.im});
  }
}
