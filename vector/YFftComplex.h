#pragma once

// Single-precision complex arithmetic of the generic transforms, each product,
// sum and difference rounded to float in the order written.
namespace YFft {

struct Cx {
  float re, im;
};

inline Cx Add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx Sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx Mul(Cx a, Cx w) { return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re}; }
// a times the conjugate of w.
inline Cx MulConj(Cx a, Cx w) { return {a.re * w.re + a.im * w.im, a.im * w.re - a.re * w.im}; }
inline Cx MinusI(Cx a) { return {a.im, -a.re}; }
inline Cx PlusI(Cx a) { return {-a.im, a.re}; }
inline Cx Load(const float* p, long i) { return {p[2 * i], p[2 * i + 1]}; }
inline void Store(float* p, long i, Cx v) {
  p[2 * i] = v.re;
  p[2 * i + 1] = v.im;
}

// The twiddle product and quarter turn of a direction: forward multiplies by
// w and by -i, inverse by conj(w) and by +i.
template <bool Inv>
inline Cx Twist(Cx a, Cx w) {
  return Inv ? MulConj(a, w) : Mul(a, w);
}
template <bool Inv>
inline Cx QuarterTurn(Cx a) {
  return Inv ? PlusI(a) : MinusI(a);
}

}  // namespace YFft
