#pragma once
#include <emmintrin.h>

#include <cstdint>

#include "vector/YVectorBits.h"

// Additions and multiplications whose operand order is kept: a op b computed
// as `op b, a`, so that when both hold a NaN the result is a's (quieted).
// Written with + or _mm_add_ps the compiler takes them as commutative and
// picks the operand order per file, per instruction set and per optimisation
// level, so a kernel's NaN payloads would change with the build type.
#define YVEC_ORDERED_OP(name, type, instruction)          \
  inline type name(type a, type b) {                      \
    __asm__(instruction " %1, %0" : "+x"(a) : "x"(b)); \
    return a;                                             \
  }
YVEC_ORDERED_OP(YVecOrderedAdd, __m128, "addps")
YVEC_ORDERED_OP(YVecOrderedAdd, __m128d, "addpd")
YVEC_ORDERED_OP(YVecOrderedAdd, float, "addss")
YVEC_ORDERED_OP(YVecOrderedAdd, double, "addsd")
YVEC_ORDERED_OP(YVecOrderedMul, __m128, "mulps")
YVEC_ORDERED_OP(YVecOrderedMul, __m128d, "mulpd")
YVEC_ORDERED_OP(YVecOrderedMul, float, "mulss")
YVEC_ORDERED_OP(YVecOrderedMul, double, "mulsd")
// Differences the compiler cannot merge with a negation around them (a - -b
// into a + b, a + -b into a - b), which would flip the sign of a NaN.
YVEC_ORDERED_OP(YVecOrderedSub, float, "subss")
#undef YVEC_ORDERED_OP

// Lane 0 alone, the other lanes of a as they are.
inline __m128 YVecOrderedAddSs(__m128 a, __m128 b) {
  __asm__("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
}

// Internal linkage: each build compiles its own copy with its own flags.
namespace {
// A short dot product (the SSE3 and SSSE3 builds below 16 elements): even and
// odd products in two sums, an odd last product to the odd one, the odd sum
// first; elements read wherever they lie.
inline float YVecShortDotProduct(const float* a, const float* b, int32_t count) {
  float even = 0.0f;
  float odd = 0.0f;
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    even = YVecOrderedAdd(even, YVecOrderedMul(YVecBits::Load(a + i), YVecBits::Load(b + i)));
    odd = YVecOrderedAdd(odd, YVecOrderedMul(YVecBits::Load(a + i + 1), YVecBits::Load(b + i + 1)));
  }
  if (i < count) odd = YVecOrderedAdd(odd, YVecOrderedMul(YVecBits::Load(a + i), YVecBits::Load(b + i)));
  return YVecOrderedAdd(odd, even);
}
}  // namespace
