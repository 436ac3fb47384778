// Kept apart from the SSSE3 magnitudes: single elements up to the destination's
// 16-byte boundary, then blocks of eight; the SSSE3 build groups from the start
// and also gives an infinite sum the exact root.
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/sse2/YSse2Kernels.h"

// Magnitudes: the square root is the processor's reciprocal-square-root
// estimate refined by one Newton-Raphson step, in single precision, with the
// exact root only where the estimate fails (tiny sums, NaN).

namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

const __m128 kThree = _mm_set1_ps(3.0f);
const __m128 kMinusHalf = _mm_set1_ps(-0.5f);
const __m128 kHalf = _mm_set1_ps(0.5f);
const __m128 kSmallestNormal = _mm_castsi128_ps(_mm_set1_epi32(0x00800000));

// (y * -0.5) * (r * y - 3), the complex kernel's form of the refinement.
inline __m128 RefinedComplex(__m128 s) {
  const __m128 r = _mm_rsqrt_ps(s);
  const __m128 y = _mm_mul_ps(s, r);
  return _mm_mul_ps(_mm_mul_ps(y, kMinusHalf), _mm_sub_ps(_mm_mul_ps(r, y), kThree));
}

// y * ((3 - r * y) * 0.5) with r the estimate of `estimateOf`.
inline __m128 Refined(__m128 s, __m128 estimateOf) {
  const __m128 r = _mm_rsqrt_ps(estimateOf);
  const __m128 y = _mm_mul_ps(s, r);
  return _mm_mul_ps(y, _mm_mul_ps(_mm_sub_ps(kThree, _mm_mul_ps(r, y)), kHalf));
}

// Sums of squares take the real part's first: of two NaNs, its comes out
// (vector/YVectorOrderedAdd.h), whatever the optimisation.

// Sums of squares of four complex elements held as two registers of pairs.
inline __m128 ComplexSums(__m128 lo, __m128 hi) {
  const __m128 sqLo = _mm_mul_ps(lo, lo);
  const __m128 sqHi = _mm_mul_ps(hi, hi);
  const __m128 re = _mm_shuffle_ps(sqLo, sqHi, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 im = _mm_shuffle_ps(sqLo, sqHi, _MM_SHUFFLE(3, 1, 3, 1));
  return YVecOrderedAdd(re, im);
}

// A block of eight sums: exact roots for all when any is at or below the
// smallest normal float or NaN, refined roots otherwise.
inline void Block8(__m128 s0, __m128 s1, __m128* out0, __m128* out1) {
  const __m128 tiny = _mm_or_ps(_mm_cmple_ps(s0, kSmallestNormal), _mm_cmpunord_ps(s0, s0));
  const __m128 tiny1 = _mm_or_ps(_mm_cmple_ps(s1, kSmallestNormal), _mm_cmpunord_ps(s1, s1));
  if (_mm_movemask_ps(_mm_or_ps(tiny, tiny1)) != 0) {
    *out0 = _mm_sqrt_ps(s0);
    *out1 = _mm_sqrt_ps(s1);
  } else {
    *out0 = RefinedComplex(s0);
    *out1 = RefinedComplex(s1);
  }
}

}  // namespace

extern "C" void w7_ownippsMagn_32fc32f(const YVecComplex32f* src, float* dst, int32_t len) {
  int32_t i = 0;
  for (; i < len && (Addr(dst + i) & 12) != 0; ++i) {
    const float re = src[i].re, im = src[i].im;
    const float s = YVecOrderedAdd(re * re, im * im);
    const __m128 sv = _mm_set_ss(s);
    const bool exact = !(s >= 1.17549435e-38f);  // below the smallest normal, or NaN
    _mm_store_ss(dst + i, exact ? _mm_sqrt_ss(sv) : RefinedComplex(sv));
  }
  for (; len - i >= 8; i += 8) {
    const float* p = &src[i].re;
    __m128 r0, r1;
    Block8(ComplexSums(_mm_loadu_ps(p), _mm_loadu_ps(p + 4)), ComplexSums(_mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12)),
           &r0, &r1);
    _mm_storeu_ps(dst + i, r0);
    _mm_storeu_ps(dst + i + 4, r1);
  }
  if (i < len) {
    // The last 1 to 7 elements as one block; free lanes repeat tail elements.
    const int32_t rest = len - i;
    YVecComplex32f block[8];
    for (int32_t k = 0; k < 8; ++k) block[k] = src[i + (k < rest ? k : rest - 1)];
    const float* p = &block[0].re;
    __m128 r0, r1;
    Block8(ComplexSums(_mm_loadu_ps(p), _mm_loadu_ps(p + 4)), ComplexSums(_mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12)),
           &r0, &r1);
    float out[8];
    _mm_storeu_ps(out, r0);
    _mm_storeu_ps(out + 4, r1);
    std::memcpy(dst + i, out, static_cast<size_t>(rest) * 4);
  }
}

// Lane by lane, so results never depend on neighbours: a zero sum takes the
// estimate of 3 and gives +0, a nonzero sum below the smallest normal its
// exact root, anything else the refined root.
extern "C" void w7_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; i += 4) {
    const int32_t count = len - i >= 4 ? 4 : len - i;
    float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0}, out[4];
    std::memcpy(a, re + i, static_cast<size_t>(count) * 4);
    std::memcpy(b, im + i, static_cast<size_t>(count) * 4);
    const __m128 x = _mm_loadu_ps(a), y = _mm_loadu_ps(b);
    const __m128 s = YVecOrderedAdd(_mm_mul_ps(x, x), _mm_mul_ps(y, y));
    const __m128 zero = _mm_cmpeq_ps(s, _mm_setzero_ps());
    const __m128 estimateOf = _mm_or_ps(_mm_and_ps(zero, kThree), _mm_andnot_ps(zero, s));
    const __m128 tiny = _mm_andnot_ps(zero, _mm_cmplt_ps(s, kSmallestNormal));
    const __m128 result = _mm_or_ps(_mm_and_ps(tiny, _mm_sqrt_ps(s)), _mm_andnot_ps(tiny, Refined(s, estimateOf)));
    _mm_storeu_ps(out, result);
    std::memcpy(dst + i, out, static_cast<size_t>(count) * 4);
  }
}
