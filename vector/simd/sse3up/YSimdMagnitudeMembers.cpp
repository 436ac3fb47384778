// The further member of the SSE3, SSSE3 and SSE4.1 magnitude families: two float
// arrays (the complex 16-bit, scaled integer and double members are
// vector/simd/YSimdMagnitude16.cpp, YSimdMagnitudeScaled.cpp and
// YSimdMagnitude64.cpp).
// The SSE2 build keeps its own (vector/sse2/YSse2Magnitude.cpp): four
// lanes at a time, an infinite sum giving its estimate's NaN.
#include <emmintrin.h>

#include <cmath>

#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/YSimdBuild.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

namespace {

// a = s*r, b = r*a, a * ((3 - b) * c) from the estimate r.
inline float Refined(float s, float c) {
  const __m128 v = _mm_set_ss(s);
  const __m128 r = _mm_rsqrt_ss(v);
  const __m128 a = _mm_mul_ss(v, r);
  const __m128 b = _mm_mul_ss(r, a);
  return _mm_cvtss_f32(_mm_mul_ss(a, _mm_mul_ss(_mm_sub_ss(_mm_set_ss(3.0f), b), _mm_set_ss(c))));
}

// The float magnitude of one sum: zero gives +0, a positive sum below 2^-126
// and +infinity (whose estimate would give NaN) the correctly rounded root,
// everything else, NaN included, the refined root.
inline float FloatMagnitude(float s) {
  if (s == 0.0f) return 0.0f;
  if ((s > 0.0f && s < 1.17549435e-38f) || s == INFINITY) return std::sqrt(s);
  return Refined(s, 0.5f);
}

}  // namespace

// The real part's square first: of two NaNs, its comes out at every
// optimisation (vector/YVectorOrderedAdd.h).
extern "C" void YSIMD(ownippsMagn_32f)(const float* re, const float* im, float* dst, int32_t len) {
  for (int32_t i = 0; i < len; ++i) dst[i] = FloatMagnitude(YVecOrderedAdd(re[i] * re[i], im[i] * im[i]));
}
