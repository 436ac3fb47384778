// The complex 16-bit to float magnitude of every processor build: the exact
// integer sum of squares, then the refined reciprocal-square-root estimate
// with the factor 0.5, four lanes at a time; results do not depend on the
// neighbours or on alignment.
#include <cstdint>
#include <cstring>

#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

// The one sum beyond the signed range (both parts -32768) wraps to -2^31 and
// is read back as 2^31 through the absolute value; a zero sum takes the
// estimate of 0.5, so that y = 0 * r gives +0.
extern "C" void YSIMD(ownippsMagn_16sc32f)(const int16_t* src, float* dst, int32_t len) {
  const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 three = _mm_set1_ps(3.0f);
  for (int32_t i = 0; i < len; i += 4) {
    const int32_t count = len - i >= 4 ? 4 : len - i;
    int16_t pairs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(pairs, src + 2 * i, static_cast<size_t>(count) * 4);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs));
    const __m128i sums = _mm_madd_epi16(v, v);
    const __m128 s = _mm_and_ps(_mm_cvtepi32_ps(sums), magnitudeMask);
    const __m128 zero = _mm_castsi128_ps(_mm_cmpeq_epi32(sums, _mm_setzero_si128()));
    // y = s * r, then y * ((3 - r * y) * 0.5).
    const __m128 r = _mm_rsqrt_ps(_mm_or_ps(_mm_and_ps(zero, half), _mm_andnot_ps(zero, s)));
    const __m128 y = _mm_mul_ps(s, r);
    float out[4];
    _mm_storeu_ps(out, _mm_mul_ps(y, _mm_mul_ps(_mm_sub_ps(three, _mm_mul_ps(r, y)), half)));
    std::memcpy(dst + i, out, static_cast<size_t>(count) * 4);
  }
}
