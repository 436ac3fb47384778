// Complex products of the SSE3, SSSE3 and SSE4.1 builds (the products by a constant are
// vector/simd/YSimdMulC.cpp).
// The SSE2 build's complex product (vector/sse2/YSse2Products.cpp) adds
// the negated product with a's parts first, so it stays apart.
#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorLoops.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;
using YSimdOps::Aligned16;

// Two complex products in one vector: (a.re*b.re - a.im*b.im, a.im*b.re + a.re*b.im).
// Of two NaNs a product gives its first operand's, in every optimisation
// (vector/YVectorOrderedAdd.h): b's parts come first in the first product,
// a's in the second, as this build has always given them.
inline __m128 ComplexProduct(__m128 a, __m128 b) {
  const __m128 re = _mm_moveldup_ps(b);
  const __m128 im = _mm_movehdup_ps(b);
  const __m128 swapped = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_addsub_ps(YVecOrderedMul(re, a), YVecOrderedMul(swapped, im));
}

// One complex element through the same scheme, in the low half of a vector.
inline void ComplexSingle(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d) {
  const __m128 va = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
  const __m128 vb = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_castps_si128(ComplexProduct(va, vb)));
}

inline __m128 LoadPs(const float* p, bool aligned) { return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); }

}  // namespace

extern "C" void YSIMD(ownsMul_32fc)(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d, int32_t len) {
  int32_t i = 0;
  if (len >= 5) {
    const bool dst8 = (Address(d) & 7) == 0;
    if (dst8 && (Address(d) & 15) == 8) {
      ComplexSingle(a, b, d);
      i = 1;
    }
    const bool aAligned = Aligned16(a + i);
    const bool bAligned = Aligned16(b + i);
    const bool stream = dst8 && aAligned && bAligned;
    for (; len - i >= 4; i += 4) {
      const float* pa = reinterpret_cast<const float*>(a + i);
      const float* pb = reinterpret_cast<const float*>(b + i);
      float* pd = reinterpret_cast<float*>(d + i);
      if (stream) {
        _mm_prefetch(reinterpret_cast<const char*>(pa) + 256, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(pb) + 256, _MM_HINT_T0);
      }
      const __m128 x = ComplexProduct(LoadPs(pa, aAligned), LoadPs(pb, bAligned));
      const __m128 y = ComplexProduct(LoadPs(pa + 4, aAligned), LoadPs(pb + 4, bAligned));
      if (stream) {
        _mm_stream_ps(pd, x);
        _mm_stream_ps(pd + 4, y);
      } else if (dst8) {
        _mm_store_ps(pd, x);
        _mm_store_ps(pd + 4, y);
      } else {
        _mm_storeu_ps(pd, x);
        _mm_storeu_ps(pd + 4, y);
      }
    }
  }
  for (; i < len; ++i) ComplexSingle(a + i, b + i, d + i);
}

extern "C" void YSIMD(ownsMul_32fc_I)(const YVecComplex32f* s, YVecComplex32f* d, int32_t len) {
  int32_t i = 0;
  if (len >= 5) {
    const bool dst8 = (Address(d) & 7) == 0;
    if (dst8 && (Address(d) & 15) == 8) {
      ComplexSingle(s, d, d);
      i = 1;
    }
    const bool sAligned = Aligned16(s + i);
    for (; len - i >= 4; i += 4) {
      const float* ps = reinterpret_cast<const float*>(s + i);
      float* pd = reinterpret_cast<float*>(d + i);
      const __m128 x = ComplexProduct(LoadPs(ps, sAligned), LoadPs(pd, dst8));
      const __m128 y = ComplexProduct(LoadPs(ps + 4, sAligned), LoadPs(pd + 4, dst8));
      if (dst8) {
        _mm_store_ps(pd, x);
        _mm_store_ps(pd + 4, y);
      } else {
        _mm_storeu_ps(pd, x);
        _mm_storeu_ps(pd + 4, y);
      }
    }
  }
  for (; i < len; ++i) ComplexSingle(s + i, d + i, d + i);
}
