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

// a times the four floats at p, which is 16-byte aligned, read by the
// multiplication itself: one instruction fewer than a load and a multiply.
inline __m128 YVecOrderedMulAligned(__m128 a, const float* p) {
  __asm__("mulps %1, %0" : "+x"(a) : "m"(*reinterpret_cast<const __m128*>(p)));
  return a;
}

// Lane 0 alone, the other lanes of a as they are.
inline __m128 YVecOrderedAddSs(__m128 a, __m128 b) {
  __asm__("addss %1, %0" : "+x"(a) : "x"(b));
  return a;
}

// Lane i of v in lane 0, so that sums of lanes stay in registers.
template <int i>
inline __m128 YVecLane(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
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

// The end of the SSE3 and SSSE3 dot products from their four lane sums:
// pairs of the elements left add their products to lanes 0 and 1 of s0, a
// last single to lane 0; lane k of the sums adds up as (s0 + s1) + (s2 + s3),
// and those four as (l1 + l3) + (l0 + l2). All in registers: stored and read
// back one by one, the sums weighed on short products.
inline float YVecDotProductEnd(__m128 s0, __m128 s1, __m128 s2, __m128 s3, const float* a, const float* b,
                               int32_t count) {
  for (; count >= 2; count -= 2, a += 2, b += 2) {
    const __m128 x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    const __m128 y = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    // Lanes 2 and 3 keep their bits: adding 0 would turn a -0 into +0.
    s0 = _mm_shuffle_ps(YVecOrderedAdd(YVecOrderedMul(x, y), s0), s0, _MM_SHUFFLE(3, 2, 1, 0));
  }
  if (count == 1) {
    const __m128 product = YVecOrderedMul(_mm_set_ss(YVecBits::Load(a)), _mm_set_ss(YVecBits::Load(b)));
    s0 = _mm_move_ss(s0, YVecOrderedAddSs(product, s0));
  }
  const __m128 l = YVecOrderedAdd(YVecOrderedAdd(s0, s1), YVecOrderedAdd(s2, s3));
  const __m128 m = YVecOrderedAdd(l, _mm_movehl_ps(l, l));  // l0 + l2, l1 + l3
  return _mm_cvtss_f32(YVecOrderedAddSs(YVecLane<1>(m), m));
}
}  // namespace
