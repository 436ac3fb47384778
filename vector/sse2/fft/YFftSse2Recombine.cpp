#include "vector/YFftRecombineKernels.h"
#include "vector/sse2/fft/YFftSse2Kernels.h"

// Four pairs per step with the shared loads and stores; the arithmetic is
// this build's own, lane by lane as written below.

// X[k] = R + (P - R)(B - iA), X[h-k] = conj P + (Z[h-k] - conj P)(B + iA),
// with P = Z[k], R = conj Z[h-k]; X[h/2] = conj Z[h/2].
namespace {
struct RealStep {
  void operator()(__m128 pr, __m128 pi, __m128 mr, __m128 mi, __m128 a, __m128 b, __m128* out) const {
  const __m128 xr = _mm_sub_ps(pr, mr), s = _mm_add_ps(pi, mi), yr = _mm_sub_ps(mr, pr);
  out[0] = _mm_add_ps(mr, _mm_add_ps(_mm_mul_ps(xr, b), _mm_mul_ps(s, a)));
  out[1] = _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(s, b), _mm_mul_ps(xr, a)), mi);
  out[2] = _mm_add_ps(pr, _mm_sub_ps(_mm_mul_ps(yr, b), _mm_mul_ps(s, a)));
  out[3] = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(yr, a), _mm_mul_ps(s, b)), pi);
  }
};
}  // namespace

extern "C" void w7_ipps_cRealRecombine_32f(float* data, int h, int /*direction*/, const float* table) {
  YFftRecombine::Pairs(data, data, h, table, RealStep());
  if (h >= 2) data[h + 1] = -data[h + 1];
}

void w7_RealRecombineQuadSplit(float* data, int h, const float* table) {
  YFftRecombine::PairsFromQuadSplit(data, h, table, RealStep());
  data[h + 1] = -data[h + 1];
}

// dst[k] = (P + R) + (P - R)(D + iC), dst[h-k] = (X[h-k] + conj P) +
// (X[h-k] - conj P)(D - iC); dst[h/2] = 2 conj X[h/2].
extern "C" void w7_ipps_cCcsRecombine_32f(const float* src, float* dst, int h, int /*direction*/,
                                          const float* table) {
  const float mre = src[h], mim = src[h + 1];  // the source may be the destination
  YFftRecombine::Pairs(src, dst, h, table,
                       [](__m128 pr, __m128 pi, __m128 mr, __m128 mi, __m128 c, __m128 d, __m128* out) {
                         const __m128 xr = _mm_sub_ps(pr, mr), s = _mm_add_ps(pi, mi), yr = _mm_sub_ps(mr, pr);
                         out[0] = _mm_add_ps(_mm_add_ps(pr, mr), _mm_sub_ps(_mm_mul_ps(xr, d), _mm_mul_ps(s, c)));
                         out[1] = _mm_add_ps(_mm_sub_ps(pi, mi), _mm_add_ps(_mm_mul_ps(xr, c), _mm_mul_ps(s, d)));
                         out[2] = _mm_add_ps(_mm_add_ps(mr, pr), _mm_add_ps(_mm_mul_ps(yr, d), _mm_mul_ps(s, c)));
                         out[3] = _mm_add_ps(_mm_sub_ps(mi, pi), _mm_sub_ps(_mm_mul_ps(s, d), _mm_mul_ps(yr, c)));
                       });
  if (h >= 2) {
    dst[h] = 2.0f * mre;
    dst[h + 1] = -2.0f * mim;
  }
}
