#pragma once
#include <xmmintrin.h>

// a + b computed as `addps b, a`: when both hold a NaN the result is a's.
// Written with _mm_add_ps the compiler picks the operand order per file and
// per instruction set, so twin builds compiled apart would disagree on NaNs.
inline __m128 YVecOrderedAdd(__m128 a, __m128 b) {
  __asm__("addps %1, %0" : "+x"(a) : "x"(b));
  return a;
}
inline float YVecOrderedAdd(float a, float b) {
  __asm__("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
}
