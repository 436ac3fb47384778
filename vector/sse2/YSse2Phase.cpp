// Kept apart from the SSSE3 phase: the estimate's angle stands in every lane,
// where the SSSE3 build recomputes lanes whose larger part is infinite,
// subnormal or at least 2^126 with the exact arctangent.
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/sse2/YSse2Kernels.h"

// atan2 without division or library call: an octant reduction to t in
// [0, 1], a rational approximation t P(t^2) / Q(t^2), and reciprocals
// refined once from the processor's estimate. Branch-free on four lanes.

namespace {

inline __m128 Const(uint32_t bits) { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(bits))); }

inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

__m128 Phase4(__m128 x, __m128 y) {
  const __m128 signBit = Const(0x80000000u);
  const __m128 xneg = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31));
  const __m128 ysign = _mm_and_ps(y, signBit);
  const __m128 ax = _mm_andnot_ps(signBit, x);
  const __m128 ay = _mm_andnot_ps(signBit, y);
  const __m128 swap = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(ay), _mm_castps_si128(ax)));
  const __m128 num = Select(swap, ax, ay);
  __m128 den = Select(swap, ay, ax);
  const __m128 two = _mm_set1_ps(2.0f);
  const __m128 zeroDen = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(den), _mm_setzero_si128()));
  den = Select(zeroDen, two, den);
  const __m128 e = _mm_rcp_ps(den);
  const __m128 e1 = _mm_mul_ps(_mm_sub_ps(two, _mm_mul_ps(den, e)), e);
  const __m128 t = YVecOrderedMul(num, e1);  // of two NaNs, the numerator's
  const __m128 s = _mm_mul_ps(t, t);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 p = _mm_add_ps(
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(Const(0x3C0C443Bu), s), Const(0x3E8F9E4Bu)), s), Const(0x3F8F63D4u)), s),
      one);
  const __m128 q = _mm_add_ps(
      _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(Const(0x3D48C6ABu), s), Const(0x3F10A5DFu)), s), Const(0x3FBA0E7Du)), s),
      one);
  const __m128 v = _mm_mul_ps(p, t);
  const __m128 g = _mm_rcp_ps(q);
  const __m128 g1 = _mm_mul_ps(g, _mm_sub_ps(two, _mm_mul_ps(q, g)));
  __m128 a = _mm_mul_ps(g1, v);
  a = Select(swap, _mm_sub_ps(Const(0x3FC90FDBu), a), a);
  a = Select(xneg, _mm_sub_ps(Const(0x40490FDBu), a), a);
  return _mm_or_ps(a, ysign);
}

}  // namespace

// Every element's result is the same on whichever path computes it, so the
// groups of four are taken from the start and the last 1 to 3 staged.
extern "C" void w7_Pase_32fc_A6(const YVecComplex32f* src, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; i += 4) {
    const int32_t count = len - i >= 4 ? 4 : len - i;
    YVecComplex32f block[4];
    for (int32_t k = 0; k < 4; ++k) block[k] = src[i + (k < count ? k : count - 1)];
    const __m128 lo = _mm_loadu_ps(&block[0].re), hi = _mm_loadu_ps(&block[2].re);
    const __m128 x = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 y = _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1));
    float out[4];
    _mm_storeu_ps(out, Phase4(x, y));
    std::memcpy(dst + i, out, static_cast<size_t>(count) * 4);
  }
}

extern "C" void w7_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; i += 4) {
    const int32_t count = len - i >= 4 ? 4 : len - i;
    float x[4], y[4];
    for (int32_t k = 0; k < 4; ++k) {
      x[k] = re[i + (k < count ? k : count - 1)];
      y[k] = im[i + (k < count ? k : count - 1)];
    }
    float out[4];
    _mm_storeu_ps(out, Phase4(_mm_loadu_ps(x), _mm_loadu_ps(y)));
    std::memcpy(dst + i, out, static_cast<size_t>(count) * 4);
  }
}
