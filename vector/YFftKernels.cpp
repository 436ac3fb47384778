/*
 * Computes unnormalised Fourier transforms in portable arithmetic, along two separate paths. The
 * fixed lengths 1 to 32 mostly go through templates that split the input into even and odd samples
 * until a small base case is reached, build the result in a local array and then copy it out,
 * optionally scaled. Longer complex transforms run in place through radix-4 passes, which need
 * bit-reversed input and a twiddle table built beforehand for the same length. Sums, differences
 * and products go through the ordered helpers of YFft, so regrouping or swapping operands can
 * change result bits.
 */
#include "vector/YFftKernels.h"

#include "vector/YFftComplex.h"
#include "vector/YFftTables.h"

using namespace YFft;

namespace {

// cos(m*pi/16) for m = 0..8; sin(m*pi/16) is kCos[8 - m].
constexpr float kCos[9] = {1.0f,       0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                           0.55557024f, 0.38268343f, 0.19509032f, 0.0f};

// a * W^m (forward, W = e^(-i*pi/16)) or a * W^-m (inverse), m = 0..15.
template <bool Inv>
inline Cx Rotate(Cx a, int m) {
  // Rotations by 0 and by a quarter turn skip the product. Besides saving work, this keeps an
  // infinite input from meeting the zero in kCos, which would turn it into NaN.
  if (m == 0) return a;
  if (m == 8) return Inv ? PlusI(a) : MinusI(a);
  Cx w;
  // The table covers one quadrant, so angles past 8 are mirrored into it. For m = 12 both indices
  // become 4, giving w = (-0.7071, -0.7071), which is e^(-i*3*pi/4).
  if (m < 8) {
    w = {kCos[m], -kCos[8 - m]};
  } else {
    w = {-kCos[16 - m], -kCos[m - 8]};
  }
  return Inv ? MulConj(a, w) : Mul(a, w);
}

// Complex transform of L points read at stride s (in complex values) from x,
// decimated in time; out gets natural order.
template <int L, bool Inv>
struct ComplexDit {
  // Transforms the even samples into e and the odd ones into o, then joins them with one butterfly
  // per k. The stride s counts complex values and the pointer counts floats, hence the offset 2 *
  // s to the first odd sample.
  static inline void Run(const float* x, int s, Cx* out) {
    Cx e[L / 2], o[L / 2];
    ComplexDit<L / 2, Inv>::Run(x, 2 * s, e);
    ComplexDit<L / 2, Inv>::Run(x + 2 * s, 2 * s, o);
#pragma GCC unroll 16
    for (int k = 0; k < L / 2; ++k) {
      // The factor 32 / L converts a step of an L-point circle into sixteenths of pi. With L = 8
      // and k = 3 the step is 12. As k stays below L / 2, m never passes 15, the limit of Rotate.
      Cx t = Rotate<Inv>(o[k], k * (32 / L));
      out[k] = Add(e[k], t);
      out[k + L / 2] = Sub(e[k], t);
    }
  }
};

// Ends the recursion for lengths of 4 and more. A 4-point transform needs only quarter turns, so
// it has no multiplication and no rounding from twiddles.
template <bool Inv>
struct ComplexDit<4, Inv> {
  static inline void Run(const float* x, int s, Cx* out) {
    Cx y0 = Load(x, 0), y1 = Load(x, s), y2 = Load(x, 2 * s), y3 = Load(x, 3 * s);
    Cx a = Add(y0, y2), b = Add(y1, y3), c = Sub(y0, y2), d = Sub(y1, y3);
    out[0] = Add(a, b);
    out[2] = Sub(a, b);
    // Forward: y1 = c - i*d, y3 = c + i*d; the inverse exchanges the signs of i.
    out[1] = Inv ? Sub(c, MinusI(d)) : Add(c, MinusI(d));
    out[3] = Inv ? Add(c, MinusI(d)) : Sub(c, MinusI(d));
  }
};

// Serves the 2-point kernels directly; longer lengths stop at the 4-point case. Both directions
// agree here, since the only twiddle is -1.
template <bool Inv>
struct ComplexDit<2, Inv> {
  static inline void Run(const float* x, int s, Cx* out) {
    Cx y0 = Load(x, 0), y1 = Load(x, s);
    out[0] = Add(y0, y1);
    out[1] = Sub(y0, y1);
  }
};

template <bool Inv>
struct ComplexDit<1, Inv> {
  static inline void Run(const float* x, int, Cx* out) { out[0] = Load(x, 0); }
};

// The whole result is held in out before dst is touched, which is what lets src and dst be the
// same buffer. A null scale copies the values without multiplying.
template <int L, bool Inv>
inline void ComplexKernel(const float* src, float* dst, const float* scale) {
  Cx out[L];
  ComplexDit<L, Inv>::Run(src, 1, out);
#pragma GCC unroll 32
  for (int k = 0; k < L; ++k) {
    dst[2 * k] = scale ? Times(out[k].re, *scale) : out[k].re;
    dst[2 * k + 1] = scale ? Times(out[k].im, *scale) : out[k].im;
  }
}

// Half spectrum X[0..L/2] of L reals read at stride s.
template <int L>
struct RealDit {
  // Only bins 0 to L / 2 are kept, because real input makes bin L - k the conjugate of bin k. The
  // halves therefore need L / 4 + 1 bins each.
  static inline void Run(const float* x, int s, Cx* X) {
    Cx e[L / 4 + 1], o[L / 4 + 1];
    RealDit<L / 2>::Run(x, 2 * s, e);
    RealDit<L / 2>::Run(x + s, 2 * s, o);
    X[0] = {Plus(e[0].re, o[0].re), 0.0f};
    X[L / 2] = {Minus(e[0].re, o[0].re), 0.0f};
#pragma GCC unroll 8
    for (int k = 1; k < L / 4; ++k) {
      Cx t = Rotate<false>(o[k], k * (32 / L));
      X[k] = Add(e[k], t);
      // The mirrored bin is the conjugate of e[k] - t, so the imaginary difference is taken the
      // other way round. This saves a second rotation.
      X[L / 2 - k] = {Minus(e[k].re, t.re), Minus(t.im, e[k].im)};
    }
    // The middle bin is rotated by exactly -i. Both halves are real there, so o simply becomes the
    // negated imaginary part.
    X[L / 4] = {e[L / 4].re, -o[L / 4].re};
  }
};

// Base case of the real recursion. For the samples 1, 2, 3, 4 it gives X[0] = 10, X[1] = -2 + 2i
// and X[2] = -2.
template <>
struct RealDit<4> {
  static inline void Run(const float* x, int s, Cx* X) {
    float x0 = x[0], x1 = x[s], x2 = x[2 * s], x3 = x[3 * s];
    float a = Plus(x0, x2), b = Plus(x1, x3);
    X[0] = {Plus(a, b), 0.0f};
    X[2] = {Minus(a, b), 0.0f};
    X[1] = {Minus(x0, x2), Minus(x3, x1)};
  }
};

template <>
struct RealDit<2> {
  static inline void Run(const float* x, int s, Cx* X) {
    X[0] = {Plus(x[0], x[s]), 0.0f};
    X[1] = {Minus(x[0], x[s]), 0.0f};
  }
};

// L reals (written at stride s) from their half spectrum, unnormalised.
template <int L>
struct RealInv {
  // Undoes the even/odd split: a is the spectrum of the even samples and b that of the odd ones,
  // each twice its plain value. These doublings are what make the full result L times the original
  // samples.
  static inline void Run(const Cx* X, float* x, int s) {
    constexpr int M = L / 2;
    Cx a[M / 2 + 1], b[M / 2 + 1];
    a[0] = {Plus(X[0].re, X[M].re), 0.0f};
    b[0] = {Minus(X[0].re, X[M].re), 0.0f};
#pragma GCC unroll 8
    for (int k = 1; k < M / 2; ++k) {
      // Bin k + M lies outside the stored half, but for a real signal it equals the conjugate of
      // bin M - k, which is stored.
      Cx c = {X[M - k].re, -X[M - k].im};
      a[k] = Add(X[k], c);
      b[k] = Rotate<true>(Sub(X[k], c), k * (32 / L));
    }
    a[M / 2] = {Plus(X[M / 2].re, X[M / 2].re), 0.0f};
    // At the middle bin the difference is 2i times the imaginary part, and the rotation there is
    // +i, so the product is real and negative.
    b[M / 2] = {-Plus(X[M / 2].im, X[M / 2].im), 0.0f};
    RealInv<M>::Run(a, x, 2 * s);
    RealInv<M>::Run(b, x + s, 2 * s);
  }
};

template <>
struct RealInv<4> {
  // Reads only the real parts of bins 0 and 2. The spectrum 10, -2 + 2i, -2 gives sum 8 and diff
  // 12, hence the samples 4, 8, 12, 16, four times 1, 2, 3, 4.
  static inline void Run(const Cx* X, float* x, int s) {
    float p0 = X[0].re, p1 = X[2].re, p2 = X[1].re, p3 = X[1].im;
    float sum = Plus(p0, p1), diff = Minus(p0, p1);
    x[0] = Plus(sum, Times(2.0f, p2));
    x[2 * s] = Minus(sum, Times(2.0f, p2));
    x[s] = Minus(diff, Times(2.0f, p3));
    x[3 * s] = Plus(diff, Times(2.0f, p3));
  }
};

// Packs L / 2 + 1 bins into L floats. Bins 0 and L / 2 have no imaginary part, so the latter's
// real part takes slot 1. The samples 1, 2, 3, 4 come out as 10, -2, -2, 2.
template <int L>
inline void RealForwardKernel(const float* src, float* dst, const float* scale) {
  Cx X[L / 2 + 1];
  RealDit<L>::Run(src, 1, X);
  float out[L];
  out[0] = X[0].re;
  out[1] = X[L / 2].re;
#pragma GCC unroll 16
  for (int k = 1; k < L / 2; ++k) {
    out[2 * k] = X[k].re;
    out[2 * k + 1] = X[k].im;
  }
#pragma GCC unroll 32
  for (int i = 0; i < L; ++i) dst[i] = scale ? Times(out[i], *scale) : out[i];
}

// Unpacks the layout written by RealForwardKernel, restoring the zero imaginary parts of the first
// and last bins. Input is copied to X first, so dst may overwrite src.
template <int L>
inline void RealInverseKernel(const float* src, float* dst, const float* scale) {
  Cx X[L / 2 + 1];
  X[0] = {src[0], 0.0f};
  X[L / 2] = {src[1], 0.0f};
#pragma GCC unroll 16
  for (int k = 1; k < L / 2; ++k) X[k] = {src[2 * k], src[2 * k + 1]};
  float out[L];
  RealInv<L>::Run(X, out, 1);
#pragma GCC unroll 32
  for (int i = 0; i < L; ++i) dst[i] = scale ? Times(out[i], *scale) : out[i];
}

}  // namespace

extern "C" {

void px_ipps_cFFT_1_32fc(const float* src, float* dst) { ComplexKernel<1, false>(src, dst, nullptr); }
void px_ipps_cFFT_2_32fc(const float* src, float* dst) { ComplexKernel<2, false>(src, dst, nullptr); }
void px_ipps_cFFTfwd_4_32fc(const float* src, float* dst) { ComplexKernel<4, false>(src, dst, nullptr); }
void px_ipps_cFFTinv_4_32fc(const float* src, float* dst) { ComplexKernel<4, true>(src, dst, nullptr); }
void px_ipps_cFFTfwd_8_32fc(const float* src, float* dst) { ComplexKernel<8, false>(src, dst, nullptr); }
void px_ipps_cFFTinv_8_32fc(const float* src, float* dst) { ComplexKernel<8, true>(src, dst, nullptr); }
void px_ipps_cFFTfwd_16_32fc(const float* src, float* dst) { ComplexKernel<16, false>(src, dst, nullptr); }
void px_ipps_cFFTinv_16_32fc(const float* src, float* dst) { ComplexKernel<16, true>(src, dst, nullptr); }
void px_ipps_cFFTfwd_32_32fc(const float* src, float* dst) { ComplexKernel<32, false>(src, dst, nullptr); }
void px_ipps_cFFTinv_32_32fc(const float* src, float* dst) { ComplexKernel<32, true>(src, dst, nullptr); }

// The scaled forms pass the address of their own parameter f, which stays valid for the whole
// call; a non-null pointer is what selects scaling.
void px_ipps_cFFT_1_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<1, false>(src, dst, &f); }
void px_ipps_cFFT_2_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<2, false>(src, dst, &f); }
void px_ipps_cFFTfwd_4_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<4, false>(src, dst, &f); }
void px_ipps_cFFTinv_4_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<4, true>(src, dst, &f); }
void px_ipps_cFFTfwd_8_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<8, false>(src, dst, &f); }
void px_ipps_cFFTinv_8_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<8, true>(src, dst, &f); }
void px_ipps_cFFTfwd_16_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<16, false>(src, dst, &f); }
void px_ipps_cFFTinv_16_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<16, true>(src, dst, &f); }
void px_ipps_cFFTfwd_32_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<32, false>(src, dst, &f); }
void px_ipps_cFFTinv_32_scale_32fc(const float* src, float* dst, float f) { ComplexKernel<32, true>(src, dst, &f); }

void px_ipps_rFFT_1_32f(const float* src, float* dst) { dst[0] = src[0]; }
void px_ipps_rFFT_2_32f(const float* src, float* dst) {
  // Both inputs are loaded before the first store, since with src == dst writing dst[0] would
  // destroy x0 before the difference is formed.
  float x0 = src[0], x1 = src[1];
  dst[0] = Plus(x0, x1);
  dst[1] = Minus(x0, x1);
}
void px_ipps_rFFTfwd_4_32f(const float* src, float* dst) { RealForwardKernel<4>(src, dst, nullptr); }
void px_ipps_rFFTinv_4_32f(const float* src, float* dst) { RealInverseKernel<4>(src, dst, nullptr); }
void px_ipps_rFFTfwd_8_32f(const float* src, float* dst) { RealForwardKernel<8>(src, dst, nullptr); }
void px_ipps_rFFTinv_8_32f(const float* src, float* dst) { RealInverseKernel<8>(src, dst, nullptr); }
void px_ipps_rFFTfwd_16_32f(const float* src, float* dst) { RealForwardKernel<16>(src, dst, nullptr); }
void px_ipps_rFFTinv_16_32f(const float* src, float* dst) { RealInverseKernel<16>(src, dst, nullptr); }
void px_ipps_rFFTfwd_32_32f(const float* src, float* dst) { RealForwardKernel<32>(src, dst, nullptr); }
void px_ipps_rFFTinv_32_32f(const float* src, float* dst) { RealInverseKernel<32>(src, dst, nullptr); }

void px_ipps_rFFT_1_scale_32f(const float* src, float* dst, float f) { dst[0] = Times(src[0], f); }
void px_ipps_rFFT_2_scale_32f(const float* src, float* dst, float f) {
  float x0 = src[0], x1 = src[1];
  dst[0] = Times(Plus(x0, x1), f);
  dst[1] = Times(Minus(x0, x1), f);
}
void px_ipps_rFFTfwd_4_scale_32f(const float* src, float* dst, float f) { RealForwardKernel<4>(src, dst, &f); }
void px_ipps_rFFTinv_4_scale_32f(const float* src, float* dst, float f) { RealInverseKernel<4>(src, dst, &f); }
void px_ipps_rFFTfwd_8_scale_32f(const float* src, float* dst, float f) { RealForwardKernel<8>(src, dst, &f); }
void px_ipps_rFFTinv_8_scale_32f(const float* src, float* dst, float f) { RealInverseKernel<8>(src, dst, &f); }
void px_ipps_rFFTfwd_16_scale_32f(const float* src, float* dst, float f) { RealForwardKernel<16>(src, dst, &f); }
void px_ipps_rFFTinv_16_scale_32f(const float* src, float* dst, float f) { RealInverseKernel<16>(src, dst, &f); }
void px_ipps_rFFTfwd_32_scale_32f(const float* src, float* dst, float f) { RealForwardKernel<32>(src, dst, &f); }
void px_ipps_rFFTinv_32_scale_32f(const float* src, float* dst, float f) { RealInverseKernel<32>(src, dst, &f); }

// Fills one entry of six floats for each j from 0 to N / 4 inclusive, holding the twiddles of j,
// 2j and 3j as re, im pairs. Order 5 gives N = 32 and nine entries, 54 floats. The returned
// pointer is the end of the table passed through AlignUp32.
uint8_t* px_ipps_initTabTwd_L1_32f(int order, const float* sine, int sineOrder, float* table) {
  const int64_t quarter = (int64_t(1) << order) / 4;
  for (int64_t j = 0; j <= quarter; ++j) {
    float* e = table + 6 * j;
    YFft::Twiddle(sine, sineOrder, order, j, &e[0], &e[1]);
    YFft::Twiddle(sine, sineOrder, order, 2 * j, &e[2], &e[3]);
    YFft::Twiddle(sine, sineOrder, order, 3 * j, &e[4], &e[5]);
  }
  return YFft::AlignUp32(table + 6 * (quarter + 1));
}

}  // extern "C"

namespace {

// Expects length to be a power of two of at least 4, x in bit-reversed order, and a table built
// for this length. Each pass merges finished runs into longer ones, and the last leaves natural
// order.
template <bool Inv>
void Radix4(float* x, int length, const float* table) {
  for (int g = 0; g < length; g += 4) {
    // Bit reversal puts samples half a block apart next to each other, so a0 and a1 pair up here
    // where a natural-order butterfly would pair a0 and a2.
    Cx a0 = Load(x, g), a1 = Load(x, g + 1), a2 = Load(x, g + 2), a3 = Load(x, g + 3);
    Cx A = Add(a0, a1), B = Add(a2, a3), C = Sub(a0, a1), D = Sub(a2, a3);
    Store(x, g, Add(A, B));
    Store(x, g + 1, Add(C, QuarterTurn<Inv>(D)));
    Store(x, g + 2, Sub(A, B));
    Store(x, g + 3, Sub(C, QuarterTurn<Inv>(D)));
  }
  int order = 0;
  while ((1 << order) < length) ++order;
  int run = 4;
  // Radix-4 passes alone reach only even orders, so an odd order takes one radix-2 pass from runs
  // of 4 to 8. For length 32 the runs go 4, 8, 32; for length 64 they go 4, 16, 64.
  if (order & 1) {
    // Entry N / 8 holds the eighth turn and, in its last pair, three eighths. The quarter turn
    // between them needs no table.
    const float* e = table + 6 * (length / 8);
    const Cx w1 = {e[0], e[1]};
    const Cx w3 = {e[4], e[5]};
    for (int g = 0; g < length; g += 8) {
      Cx b[4] = {Load(x, g + 4), Twist<Inv>(Load(x, g + 5), w1), QuarterTurn<Inv>(Load(x, g + 6)),
                 Twist<Inv>(Load(x, g + 7), w3)};
      for (int m = 0; m < 4; ++m) {
        Cx a = Load(x, g + m);
        Store(x, g + m, Add(a, b[m]));
        Store(x, g + 4 + m, Sub(a, b[m]));
      }
    }
    run = 8;
  }
  for (; 4 * run <= length; run *= 4) {
    // One table serves every pass by skipping entries. With length 64 and run 4 the stride is 4,
    // so k = 3 reads entry 12, the same angle as 3/16 of a turn.
    const int stride = length / (4 * run);
    for (int g = 0; g < length; g += 4 * run) {
      float* y = x + 2 * g;
      for (int k = 0; k < run; ++k) {
        const float* e = table + 6 * (k * stride);
        const Cx t1 = {e[0], e[1]}, t2 = {e[2], e[3]}, t3 = {e[4], e[5]};
        Cx a0 = Load(y, k), a1 = Load(y, k + run), a2 = Load(y, k + 2 * run), a3 = Load(y, k + 3 * run);
        // The second run takes the doubled twiddle and the third the single one, because bit
        // reversal swaps the two middle sub-sequences. Exchanging t1 and t2 would break the
        // transform.
        Cx u1 = Twist<Inv>(a1, t2);
        Cx u2 = Twist<Inv>(a2, t1);
        Cx u3 = Twist<Inv>(a3, t3);
        Cx p = Add(a0, u1), d = Sub(a0, u1), q = Add(u2, u3), r = Sub(u2, u3);
        Store(y, k, Add(p, q));
        Store(y, k + 2 * run, Sub(p, q));
        Store(y, k + run, Add(d, QuarterTurn<Inv>(r)));
        Store(y, k + 3 * run, Sub(d, QuarterTurn<Inv>(r)));
      }
    }
  }
}

}  // namespace

extern "C" void px_ipps_cRadix4Fwd_32fc(float* data, int length, const float* table) {
  Radix4<false>(data, length, table);
}

extern "C" void px_ipps_cRadix4Inv_32fc(float* data, int length, const float* table) {
  Radix4<true>(data, length, table);
}

namespace YFft {

// The tables get external linkage from their extern declarations in the header, as a const array
// would otherwise be local to this unit. The expansion must stay inside the namespace that
// declares them.
YFFT_DEFINE_KERNEL_TABLES(px)

}  // namespace YFft
