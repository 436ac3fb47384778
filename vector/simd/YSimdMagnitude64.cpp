// Double-precision magnitudes of the builds that have them (SSE2, SSSE3,
// SSE4.1): sums in double precision and the correctly rounded root of each,
// two elements per step, so no value needs special treatment and the result
// does not depend on alignment.
#include <cstdint>

#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

// The SSE3 build has no double-precision members.
#if YSIMD_HAS_DOUBLE_MAGNITUDE

namespace {

// The real part's square first, in an addition the compiler cannot reorder:
// of two NaN parts the real one's comes out, whatever the optimisation.
inline void Interleaved(const double* src, double* dst, int32_t len) {
  int32_t i = 0;
  for (; len - i >= 2; i += 2) {
    const __m128d a = _mm_loadu_pd(src + 2 * i), b = _mm_loadu_pd(src + 2 * i + 2);
    const __m128d sa = _mm_mul_pd(a, a), sb = _mm_mul_pd(b, b);
    const __m128d sum = YVecOrderedAdd(_mm_unpacklo_pd(sa, sb), _mm_unpackhi_pd(sa, sb));
    _mm_storeu_pd(dst + i, _mm_sqrt_pd(sum));
  }
  if (i < len) {
    const __m128d re = _mm_set_sd(src[2 * i]), im = _mm_set_sd(src[2 * i + 1]);
    const __m128d sum = YVecOrderedAdd(_mm_mul_sd(re, re), _mm_mul_sd(im, im));
    _mm_store_sd(dst + i, _mm_sqrt_sd(sum, sum));
  }
}

inline void Split(const double* re, const double* im, double* dst, int32_t len) {
  int32_t i = 0;
  for (; len - i >= 2; i += 2) {
    const __m128d a = _mm_loadu_pd(re + i), b = _mm_loadu_pd(im + i);
    _mm_storeu_pd(dst + i, _mm_sqrt_pd(YVecOrderedAdd(_mm_mul_pd(a, a), _mm_mul_pd(b, b))));
  }
  if (i < len) {
    const __m128d a = _mm_set_sd(re[i]), b = _mm_set_sd(im[i]);
    const __m128d sum = YVecOrderedAdd(_mm_mul_sd(a, a), _mm_mul_sd(b, b));
    _mm_store_sd(dst + i, _mm_sqrt_sd(sum, sum));
  }
}

}  // namespace

extern "C" void YSIMD(ownippsMagn_64fc64f)(const double* src, double* dst, int32_t len) { Interleaved(src, dst, len); }

extern "C" void YSIMD(ownippsMagn_64f)(const double* re, const double* im, double* dst, int32_t len) {
  Split(re, im, dst, len);
}
#endif
