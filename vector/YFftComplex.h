#pragma once
#include "vector/YVectorOrderedAdd.h"

// Single-precision complex arithmetic of the generic transforms, each product,
// sum and difference rounded to float in the order written. Every operation
// is kept as written: of two NaNs a sum gives the first's, and a negation the
// compiler folded into a neighbouring sum, difference or constant would flip
// a NaN's sign, differently per optimisation level.
namespace YFft {

struct Cx {
  float re, im;
};

inline float Plus(float a, float b) { return YVecOrderedAdd(a, b); }
inline float Minus(float a, float b) { return YVecOrderedSub(a, b); }
inline float Times(float a, float b) { return YVecOrderedMul(a, b); }
inline Cx Add(Cx a, Cx b) { return {Plus(a.re, b.re), Plus(a.im, b.im)}; }
inline Cx Sub(Cx a, Cx b) { return {Minus(a.re, b.re), Minus(a.im, b.im)}; }
inline Cx Mul(Cx a, Cx w) {
  return {Minus(Times(a.re, w.re), Times(a.im, w.im)), Plus(Times(a.re, w.im), Times(a.im, w.re))};
}
// a times the conjugate of w.
inline Cx MulConj(Cx a, Cx w) {
  return {Plus(Times(a.re, w.re), Times(a.im, w.im)), Minus(Times(a.im, w.re), Times(a.re, w.im))};
}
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
