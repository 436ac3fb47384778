// Kept apart from the SSSE3 searches for the position search: four lanes keep a
// best value and its index over the whole array, where the SSSE3 build reduces
// blocks of 2048 and passes over a block whose reduced extreme is NaN.
#include <emmintrin.h>

#include "vector/YVectorStatistics.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// The step rules: the running value (left) stays only when an ordered
// comparison says it is beyond the element, so NaN elements replace it.
struct MaxStep {
  static __m128 Step(__m128 r, __m128 v) { return _mm_max_ps(r, v); }
  static float Step1(float r, float v) { return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(r), _mm_set_ss(v))); }
  static __m128 Beyond(__m128 v, __m128 best) { return _mm_cmpgt_ps(v, best); }
  static bool Beyond1(float v, float best) { return v > best; }
};
struct MinStep {
  static __m128 Step(__m128 r, __m128 v) { return _mm_min_ps(r, v); }
  static float Step1(float r, float v) { return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(r), _mm_set_ss(v))); }
  static __m128 Beyond(__m128 v, __m128 best) { return _mm_cmplt_ps(v, best); }
  static bool Beyond1(float v, float best) { return v < best; }
};

inline float Lane(__m128 v, int k) {
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  return f[k];
}

// lane0 <- lane0 (+) lane2, lane1 <- lane1 (+) lane3, then lane0 (+) lane1.
template <typename S>
float Combine(__m128 r) {
  const __m128 a = S::Step(r, _mm_movehl_ps(r, r));
  return S::Step1(Lane(a, 0), Lane(a, 1));
}

template <typename S>
float ValueSearch(const float* src, int32_t len) {
  __m128 r = _mm_set1_ps(src[0]);
  int32_t i = 0;
  if (reinterpret_cast<uintptr_t>(src) % 4 != 0) {
    for (; i + 4 <= len; i += 4) r = S::Step(r, _mm_loadu_ps(src + i));
    float value = Combine<S>(r);
    for (; i < len; ++i) value = S::Step1(value, src[i]);
    return value;
  }
  while (reinterpret_cast<uintptr_t>(src + i) % 16 != 0) {
    if (i == len) return Lane(r, 0);
    r = _mm_move_ss(r, _mm_set_ss(S::Step1(Lane(r, 0), src[i])));
    ++i;
  }
  if (reinterpret_cast<uintptr_t>(src + i) % 32 == 16) {
    if (len - i >= 4) {
      r = S::Step(r, _mm_load_ps(src + i));
      i += 4;
    } else {
      float value = Lane(r, 0);
      for (; i < len; ++i) value = S::Step1(value, src[i]);
      return value;
    }
  }
  if (len - i >= 16) {
    __m128 b = r, c = r, d = r;
    for (; len - i >= 16; i += 16) {
      r = S::Step(r, _mm_load_ps(src + i));
      b = S::Step(b, _mm_load_ps(src + i + 4));
      c = S::Step(c, _mm_load_ps(src + i + 8));
      d = S::Step(d, _mm_load_ps(src + i + 12));
    }
    r = S::Step(r, c);
    b = S::Step(b, d);
    r = S::Step(r, b);
  }
  for (; len - i >= 4; i += 4) r = S::Step(r, _mm_load_ps(src + i));
  float value = Combine<S>(r);
  for (; i < len; ++i) value = S::Step1(value, src[i]);
  return value;
}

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

}  // namespace

extern "C" void w7_ownippsMax_32f(const float* src, int32_t len, float* out) { *out = ValueSearch<MaxStep>(src, len); }
extern "C" void w7_ownippsMin_32f(const float* src, int32_t len, float* out) { *out = ValueSearch<MinStep>(src, len); }

// Both extremes in one pass, 8 elements a step, the rest into lane 0.
extern "C" void w7_MiniMax_32f_W7(const float* src, int32_t len, float* pMin, float* pMax) {
  __m128 lo = _mm_set1_ps(src[0]), hi = lo;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    const __m128 a = _mm_loadu_ps(src + i), b = _mm_loadu_ps(src + i + 4);
    lo = _mm_min_ps(_mm_min_ps(lo, a), b);
    hi = _mm_max_ps(_mm_max_ps(hi, a), b);
  }
  for (; i < len; ++i) {
    const __m128 v = _mm_set_ss(src[i]);
    lo = _mm_move_ss(lo, _mm_min_ss(lo, v));
    hi = _mm_move_ss(hi, _mm_max_ss(hi, v));
  }
  // (lane2 (+) lane0, lane3 (+) lane1), then lane1 (+) lane0.
  const __m128 lo2 = _mm_min_ps(_mm_movehl_ps(lo, lo), lo);
  const __m128 hi2 = _mm_max_ps(_mm_movehl_ps(hi, hi), hi);
  *pMin = MinStep::Step1(Lane(lo2, 1), Lane(lo2, 0));
  *pMax = MaxStep::Step1(Lane(hi2, 1), Lane(hi2, 0));
}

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
