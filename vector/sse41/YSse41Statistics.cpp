#include <emmintrin.h>

#include <cstring>

#include "vector/YVectorStatistics.h"

namespace {

struct Extreme {
  float value;
  int32_t index;
};

float Load(const float* src, int32_t i) {
  float x;
  std::memcpy(&x, reinterpret_cast<const uint8_t*>(src) + static_cast<std::ptrdiff_t>(i) * 4, 4);
  return x;
}

// The extreme under the rule "a later element replaces the running extreme
// only when strictly beyond it": a NaN first element stays, later NaNs never
// win, and among equal values (+0 and -0 included) the first occurrence wins.
// First the extreme value over the non-NaN elements, four lanes at a time;
// then the first element that compares equal to it.
template <bool kMax>
Extreme Find(const float* src, int32_t len) {
  const float first = Load(src, 0);
  if (first != first) return {first, 0};
  __m128 acc = _mm_set1_ps(first);
  int32_t i = 1;
  for (; len - i >= 4; i += 4) {
    const __m128 x = _mm_loadu_ps(src + i);
    // With a NaN in x the second operand, the running extreme, is kept.
    acc = kMax ? _mm_max_ps(x, acc) : _mm_min_ps(x, acc);
  }
  float lanes[4];
  _mm_storeu_ps(lanes, acc);
  float best = lanes[0];
  for (int k = 1; k < 4; ++k) best = kMax ? (lanes[k] > best ? lanes[k] : best) : (lanes[k] < best ? lanes[k] : best);
  for (; i < len; ++i) {
    const float x = Load(src, i);
    if (kMax ? x > best : x < best) best = x;
  }
  const __m128 target = _mm_set1_ps(best);
  int32_t j = 0;
  for (; len - j >= 4; j += 4) {
    const int hit = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(src + j), target));
    if (hit != 0) {
      const int32_t k = j + __builtin_ctz(static_cast<unsigned>(hit));
      return {Load(src, k), k};
    }
  }
  for (; j < len; ++j) {
    const float x = Load(src, j);
    if (x == best) return {x, j};
  }
  return {first, 0};  // not reached: the extreme is one of the elements
}

}  // namespace

extern "C" YVecStatus p8_ippsMax_32f(const float* src, int32_t len, float* max) {
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  *max = Find<true>(src, len).value;
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsMin_32f(const float* src, int32_t len, float* min) {
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  *min = Find<false>(src, len).value;
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsMinMax_32f(const float* src, int32_t len, float* min, float* max) {
  if (!src || !min || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const float low = Find<false>(src, len).value;
  const float high = Find<true>(src, len).value;
  *min = low;
  *max = high;
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsMaxIndx_32f(const float* src, int32_t len, float* max, int32_t* index) {
  if (!index) return p8_ippsMax_32f(src, len, max);
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Extreme e = Find<true>(src, len);
  *max = e.value;
  *index = e.index;
  return YVec::kOk;
}

extern "C" YVecStatus p8_ippsMinIndx_32f(const float* src, int32_t len, float* min, int32_t* index) {
  if (!index) return p8_ippsMin_32f(src, len, min);
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Extreme e = Find<false>(src, len);
  *min = e.value;
  *index = e.index;
  return YVec::kOk;
}
