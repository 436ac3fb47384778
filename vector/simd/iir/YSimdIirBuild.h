#pragma once
// What the IIR sources of a processor build see: the build's prefix and
// operations (vector/simd/YSimdOps.h), the declarations of every build, and
// the build's copy, fill, product and allocation kernels
// (vector/simd/YSimdKernels.h).
#include "vector/YVectorBasics.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"
#include "vector/simd/iir/YSimdIir.h"

namespace {

inline YVecSimdIirState* Record(YVecIirState* state) { return reinterpret_cast<YVecSimdIirState*>(state); }

// Sums and products of the filters' equations, operands in the order the
// equations give them: of two NaNs the first operand's comes out, whatever
// the optimisation (vector/YVectorOrderedAdd.h).
template <typename T>
inline T Add(T a, T b) {
  return YVecOrderedAdd(a, b);
}
template <typename T>
inline T Mul(T a, T b) {
  return YVecOrderedMul(a, b);
}

}  // namespace
