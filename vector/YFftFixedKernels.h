#pragma once
#include <cstdint>

#include "vector/YFftComplex.h"

// The fixed-size transforms of 1 to 32 points, one source for the SSE3 build
// and the SSSE3 build (and through it the SSE4.1 build): their kernels must
// perform the same operations and give the same bits. Every kernel reads all
// of its input before writing, so it runs in place. Internal linkage: each
// build compiles its own copy with its own instruction set;
// YFFT_FIXED_KERNELS_DEFINE(prefix) defines the build's forty kernels.
namespace YFftFixed {
namespace {

struct Cx {
  float re, im;
};

// Sums and products with their operands in the order written: of two NaNs
// the first's comes out, whatever the optimisation.
using YFft::Plus;
using YFft::Times;
inline Cx Add(Cx a, Cx b) { return {Plus(a.re, b.re), Plus(a.im, b.im)}; }
inline Cx Sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx SubI(Cx a, Cx b) { return {Plus(a.re, b.im), a.im - b.re}; }  // a - i b
inline Cx AddI(Cx a, Cx b) { return {a.re - b.im, Plus(a.im, b.re)}; }  // a + i b
inline Cx Mul(Cx x, Cx w) {
  return {Times(x.re, w.re) - Times(x.im, w.im), Plus(Times(x.im, w.re), Times(x.re, w.im))};
}
inline Cx Scale(Cx x, float f) { return {Times(x.re, f), Times(x.im, f)}; }

const float kR = 0.70710677f;
// cos(2 pi j / 32), j = 0..8.
const float kCos32[9] = {1.0f,       0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                         0.55557024f, 0.38268343f, 0.19509032f, 0.0f};

// e^(-+2 pi i v / 32): minus sign forward, plus inverse.
inline Cx Twiddle32(int v, bool inverse) {
  v &= 31;
  const int q = v / 8, r = v % 8;
  const float c = kCos32[r], s = kCos32[8 - r];
  Cx w;
  switch (q) {
    case 0: w = {c, -s}; break;
    case 1: w = {-s, -c}; break;
    case 2: w = {-c, s}; break;
    default: w = {s, c}; break;
  }
  if (inverse) w.im = -w.im;
  return w;
}

inline Cx Load(const float* p, int i) { return {p[2 * i], p[2 * i + 1]}; }

template <bool kInv>
void Complex4(const Cx* x, Cx* y) {
  const Cx s0 = Add(x[0], x[2]), s1 = Add(x[1], x[3]);
  const Cx d0 = Sub(x[0], x[2]), d1 = Sub(x[1], x[3]);
  y[0] = Add(s0, s1);
  y[2] = Sub(s0, s1);
  y[1] = kInv ? AddI(d0, d1) : SubI(d0, d1);
  y[3] = kInv ? SubI(d0, d1) : AddI(d0, d1);
}

template <bool kInv>
void Complex8(const Cx* x, Cx* y) {
  Cx A[2], B[2], C[2], E[2];
  for (int n = 0; n < 2; ++n) {
    const Cx s = Add(x[n], x[n + 4]), t = Add(x[n + 2], x[n + 6]);
    const Cx d = Sub(x[n], x[n + 4]), e = Sub(x[n + 2], x[n + 6]);
    A[n] = Add(s, t);
    B[n] = Sub(s, t);
    C[n] = kInv ? AddI(d, e) : SubI(d, e);
    E[n] = kInv ? SubI(d, e) : AddI(d, e);
  }
  y[0] = Add(A[0], A[1]);
  y[4] = Sub(A[0], A[1]);
  y[2] = kInv ? AddI(B[0], B[1]) : SubI(B[0], B[1]);
  y[6] = kInv ? SubI(B[0], B[1]) : AddI(B[0], B[1]);
  const Cx c = kInv ? Cx{Times(C[1].re - C[1].im, kR), Times(Plus(C[1].im, C[1].re), kR)}
                    : Cx{Times(Plus(C[1].re, C[1].im), kR), Times(C[1].im - C[1].re, kR)};
  y[1] = Add(C[0], c);
  y[5] = Sub(C[0], c);
  const Cx e = kInv ? Cx{Times(Plus(E[1].re, E[1].im), -kR), Times(E[1].im - E[1].re, -kR)}
                    : Cx{Times(E[1].re - E[1].im, -kR), Times(Plus(E[1].im, E[1].re), -kR)};
  y[3] = Add(E[0], e);
  y[7] = Sub(E[0], e);
}

// 16 and 32 points: a radix-4 pass over (n, n + N/4, n + N/2, n + 3N/4),
// twiddles W^(n j), then a transform of N/4 points on each output j.
template <int N, bool kInv>
void ComplexLarge(const Cx* x, Cx* y) {
  constexpr int Q = N / 4;
  Cx groups[4][Q];
  for (int n = 0; n < Q; ++n) {
    const Cx in[4] = {x[n], x[n + Q], x[n + 2 * Q], x[n + 3 * Q]};
    Cx b[4];
    Complex4<kInv>(in, b);
    groups[0][n] = b[0];
    for (int j = 1; j < 4; ++j) groups[j][n] = Mul(b[j], Twiddle32((32 / N) * n * j, kInv));
  }
  for (int j = 0; j < 4; ++j) {
    Cx out[Q];
    if constexpr (Q == 4) {
      Complex4<kInv>(groups[j], out);
    } else {
      Complex8<kInv>(groups[j], out);
    }
    for (int m = 0; m < Q; ++m) y[4 * m + j] = out[m];
  }
}

template <int N, bool kInv>
void ComplexKernel(const float* src, float* dst, bool scaled, float f) {
  Cx x[N], y[N];
  for (int i = 0; i < N; ++i) x[i] = Load(src, i);
  if constexpr (N == 1) {
    y[0] = x[0];
  } else if constexpr (N == 2) {
    y[0] = Add(x[0], x[1]);
    y[1] = Sub(x[0], x[1]);
  } else if constexpr (N == 4) {
    Complex4<kInv>(x, y);
  } else if constexpr (N == 8) {
    Complex8<kInv>(x, y);
  } else {
    ComplexLarge<N, kInv>(x, y);
  }
  for (int i = 0; i < N; ++i) {
    const Cx v = scaled ? Scale(y[i], f) : y[i];
    dst[2 * i] = v.re;
    dst[2 * i + 1] = v.im;
  }
}

// Real forward: first-stage sums s and differences d (scaled when asked),
// even bins from the half-length real transform of s, odd bins from d.
void RealFwd4(const float* s, const float* d, float* y) {
  y[0] = Plus(s[0], s[1]);
  y[1] = s[0] - s[1];
  y[2] = d[0];
  y[3] = d[1];
}

void RealFwd8(const float* s, const float* d, float* y) {
  y[0] = Plus(Plus(s[0], s[2]), Plus(s[1], s[3]));
  y[1] = Plus(s[0], s[2]) - Plus(s[1], s[3]);
  y[4] = s[0] - s[2];
  y[5] = s[3] - s[1];
  const float p = Times(d[1] - d[3], kR);
  y[2] = Plus(d[0], p);
  y[6] = d[0] - p;
  const float q = Times(Plus(d[1], d[3]), -kR);
  y[3] = q - d[2];
  y[7] = Plus(d[2], q);
}

template <int N>
void RealFwd(const float* x, float* dst, bool scaled, float f) {
  constexpr int H = N / 2;
  float s[H], d[H], y[N];
  for (int n = 0; n < H; ++n) {
    s[n] = Plus(x[n], x[n + H]);
    d[n] = x[n] - x[n + H];
    if (scaled) {
      s[n] = Times(s[n], f);
      d[n] = Times(d[n], f);
    }
  }
  if constexpr (N == 4) {
    // The fourth output is x3 - x1, formed as written.
    const float dd[2] = {d[0], scaled ? Times(x[3] - x[1], f) : x[3] - x[1]};
    RealFwd4(s, dd, y);
  } else if constexpr (N == 8) {
    RealFwd8(s, d, y);
  } else {
    // Even bins: the real transform of s, in packed order.
    float even[H];
    RealFwd<H>(s, even, false, 1.0f);
    y[0] = even[0];
    y[1] = even[1];
    for (int m = 1; m < H / 2; ++m) {
      y[4 * m] = even[2 * m];
      y[4 * m + 1] = even[2 * m + 1];
    }
    // Odd bins k = 2m + 1: sum of d_n W^(n k).
    for (int k = 1; k < H; k += 2) {
      Cx acc = {0.0f, 0.0f};
      for (int n = 0; n < H; ++n) acc = Add(acc, Scale(Twiddle32((32 / N) * n * k, false), d[n]));
      y[2 * k] = acc.re;
      y[2 * k + 1] = acc.im;
    }
  }
  for (int i = 0; i < N; ++i) dst[i] = y[i];
}

// Real inverse from the packed spectrum.
template <int N>
void RealInv(const float* X, float* dst, bool scaled, float f) {
  float y[N];
  const float g = scaled ? f : 1.0f;
  auto sc = [&](float v) { return scaled ? Times(v, g) : v; };
  if constexpr (N == 4) {
    const float h = sc(Plus(X[0], X[1])), e = sc(X[0] - X[1]), a = sc(Times(2.0f, X[2])), b = sc(Times(2.0f, X[3]));
    y[0] = Plus(h, a);
    y[2] = h - a;
    y[1] = e - b;
    y[3] = Plus(e, b);
  } else if constexpr (N == 8) {
    const float R1 = X[2], I1 = X[3], R2 = X[4], I2 = X[5], R3 = X[6], I3 = X[7];
    const float h = sc(Plus(X[0], X[1])), l = sc(Times(2.0f, R2)), e = sc(X[0] - X[1]), a = sc(Times(2.0f, I2));
    const float rs = sc(Plus(R1, R3)), rd = sc(R1 - R3), is = sc(Plus(I1, I3)), id = sc(I1 - I3);
    y[0] = Plus(Plus(h, l), Times(2.0f, rs));
    y[4] = Plus(h, l) - Times(2.0f, rs);
    y[2] = (h - l) - Times(2.0f, id);
    y[6] = Plus(h - l, Times(2.0f, id));
    const float p = Times(rd - is, 1.4142135f);
    y[1] = Plus(e - a, p);
    y[5] = (e - a) - p;
    const float q = Times(Plus(rd, is), -1.4142135f);
    y[3] = Plus(Plus(e, a), q);
    y[7] = Plus(e, a) - q;
  } else {
    const float h = sc(Plus(X[0], X[1])), e = sc(X[0] - X[1]);
    for (int n = 0; n < N; ++n) {
      float acc = (n % 2 == 0) ? h : e;
      for (int k = 1; k < N / 2; ++k) {
        const Cx w = Twiddle32((32 / N) * n * k, true);  // e^(+2 pi i n k / N)
        acc = Plus(acc, Times(2.0f, Times(sc(X[2 * k]), w.re) - Times(sc(X[2 * k + 1]), w.im)));
      }
      y[n] = acc;
    }
  }
  for (int i = 0; i < N; ++i) dst[i] = y[i];
}

void Real1(const float* s, float* d, bool scaled, float f) { d[0] = scaled ? Times(s[0], f) : s[0]; }
void Real2(const float* s, float* d, bool scaled, float f) {
  const float a = Plus(s[0], s[1]), b = s[0] - s[1];
  d[0] = scaled ? Times(a, f) : a;
  d[1] = scaled ? Times(b, f) : b;
}

}  // namespace
}  // namespace YFftFixed

#define YFFT_FIXED_REAL_PAIR(P, NAME, BODY)                                                                       \
  void P##_ipps_##NAME##_32f(const float* s, float* d) { YFftFixed::BODY(s, d, false, 1.0f); }                   \
  void P##_ipps_##NAME##_scale_32f(const float* s, float* d, float f) { YFftFixed::BODY(s, d, true, f); }
#define YFFT_FIXED_COMPLEX_PAIR(P, NAME, N, INV)                                                                  \
  void P##_ipps_##NAME##_32fc(const float* s, float* d) { YFftFixed::ComplexKernel<N, INV>(s, d, false, 1.0f); } \
  void P##_ipps_##NAME##_scale_32fc(const float* s, float* d, float f) {                                         \
    YFftFixed::ComplexKernel<N, INV>(s, d, true, f);                                                              \
  }
#define YFFT_FIXED_KERNELS_DEFINE(P)                        \
  extern "C" {                                              \
  YFFT_FIXED_REAL_PAIR(P, rFFT_1, Real1)                    \
  YFFT_FIXED_REAL_PAIR(P, rFFT_2, Real2)                    \
  YFFT_FIXED_REAL_PAIR(P, rFFTfwd_4, RealFwd<4>)            \
  YFFT_FIXED_REAL_PAIR(P, rFFTfwd_8, RealFwd<8>)            \
  YFFT_FIXED_REAL_PAIR(P, rFFTfwd_16, RealFwd<16>)          \
  YFFT_FIXED_REAL_PAIR(P, rFFTfwd_32, RealFwd<32>)          \
  YFFT_FIXED_REAL_PAIR(P, rFFTinv_4, RealInv<4>)            \
  YFFT_FIXED_REAL_PAIR(P, rFFTinv_8, RealInv<8>)            \
  YFFT_FIXED_REAL_PAIR(P, rFFTinv_16, RealInv<16>)          \
  YFFT_FIXED_REAL_PAIR(P, rFFTinv_32, RealInv<32>)          \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFT_1, 1, false)              \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFT_2, 2, false)              \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTfwd_4, 4, false)           \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTfwd_8, 8, false)           \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTfwd_16, 16, false)         \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTfwd_32, 32, false)         \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTinv_4, 4, true)            \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTinv_8, 8, true)            \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTinv_16, 16, true)          \
  YFFT_FIXED_COMPLEX_PAIR(P, cFFTinv_32, 32, true)          \
  }
