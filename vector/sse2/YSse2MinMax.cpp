// The SSE2 build's position searches, kept apart from the SSSE3 ones: four
// lanes keep a best value and its index over the whole array, where the SSSE3
// build reduces blocks of 2048 and passes over a block whose reduced extreme
// is NaN; the double search looks for the bits of the value search's result,
// which reduces with four accumulators (SSSE3: two), so among NaNs another
// element's bits can be the ones searched for. The value searches are
// vector/simd/YSimdExtremes.cpp.
#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorStatistics.h"
#include "vector/sse2/YSse2Kernels.h"

namespace {

// The running value stays only when an ordered comparison says it is beyond
// the element.
struct MaxStep {
  static __m128 Beyond(__m128 v, __m128 best) { return _mm_cmpgt_ps(v, best); }
  static bool Beyond1(float v, float best) { return v > best; }
};
struct MinStep {
  static __m128 Beyond(__m128 v, __m128 best) { return _mm_cmplt_ps(v, best); }
  static bool Beyond1(float v, float best) { return v < best; }
};

// Index search: the strict test, so NaN elements after element 0 never win
// and among equal values the first index stays. Four lanes carry their own
// best and its index; equal lane bests resolve to the smallest index.
template <typename S>
void IndexSearch(const float* src, int32_t len, float* value, int32_t* index) {
  float best = src[0];
  int32_t at = 0;
  int32_t i = 1;
  if (reinterpret_cast<uintptr_t>(src) % 4 == 0) {
    while (i < len && reinterpret_cast<uintptr_t>(src + i) % 16 != 0) {
      if (S::Beyond1(src[i], best)) best = src[i], at = i;
      ++i;
    }
    if (len - i >= 8) {
      __m128 b = _mm_set1_ps(best);
      __m128i idx = _mm_set1_epi32(at);
      __m128i cur = _mm_add_epi32(_mm_set1_epi32(i), _mm_set_epi32(3, 2, 1, 0));
      const __m128i four = _mm_set1_epi32(4);
      for (; len - i >= 4; i += 4) {
        const __m128 v = _mm_load_ps(src + i);
        const __m128 take = S::Beyond(v, b);
        b = _mm_or_ps(_mm_and_ps(take, v), _mm_andnot_ps(take, b));
        const __m128i t = _mm_castps_si128(take);
        idx = _mm_or_si128(_mm_and_si128(t, cur), _mm_andnot_si128(t, idx));
        cur = _mm_add_epi32(cur, four);
      }
      alignas(16) float lb[4];
      alignas(16) int32_t li[4];
      _mm_store_ps(lb, b);
      _mm_store_si128(reinterpret_cast<__m128i*>(li), idx);
      best = lb[0], at = li[0];
      for (int k = 1; k < 4; ++k)
        if (S::Beyond1(lb[k], best) || (lb[k] == best && li[k] < at)) best = lb[k], at = li[k];
    }
  }
  for (; i < len; ++i)
    if (S::Beyond1(src[i], best)) best = src[i], at = i;
  *value = best;
  *index = at;
}


template <bool kMax>
void Index64(const double* src, int32_t len, double* pValue, int32_t* pIndex) {
  double value;
  (kMax ? w7_ownippsMax_64f : w7_ownippsMin_64f)(src, len, &value);
  uint64_t want;
  std::memcpy(&want, &value, 8);
  int32_t at = 0;
  for (; at < len; ++at) {
    uint64_t bits;
    std::memcpy(&bits, src + at, 8);
    if (bits == want) break;
  }
  *pValue = value;
  *pIndex = at;
}

}  // namespace

extern "C" YVecStatus w7_ippsMaxIndx_32f(const float* src, int32_t len, float* pMax, int32_t* pIndx) {
  if (!src || !pMax) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  if (!pIndx) return w7_ippsMax_32f(src, len, pMax);
  IndexSearch<MaxStep>(src, len, pMax, pIndx);
  return YVec::kOk;
}

extern "C" YVecStatus w7_ippsMinIndx_32f(const float* src, int32_t len, float* pMin, int32_t* pIndx) {
  if (!src || !pMin) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  if (!pIndx) return w7_ippsMin_32f(src, len, pMin);
  IndexSearch<MinStep>(src, len, pMin, pIndx);
  return YVec::kOk;
}

extern "C" void w7_ownsMaxIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex) {
  Index64<true>(src, len, pValue, pIndex);
}
extern "C" void w7_ownsMinIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex) {
  Index64<false>(src, len, pValue, pIndex);
}
