// Positions of the maximum and minimum, SSE3, SSSE3 and SSE4.1
// builds (the value searches are
// vector/simd/YSimdExtremes.cpp). The SSE2 build's position searches
// (vector/sse2/YSse2MinMax.cpp) run lanes with their own indices over
// the whole array, not blocks of 2048, and its double search reduces with
// four accumulators, not two.
#include <emmintrin.h>

#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorStatistics.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

// keep-greater(a, b) is a when a > b, else b (so a NaN or an equal zero in
// either place yields b); keep-less likewise with <. The accumulator is a.
struct Greater {
  static float Keep(float a, float b) { return a > b ? a : b; }
  static __m128 Keep(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
  static bool Beyond(float x, float r) { return x > r; }
};
struct Less {
  static float Keep(float a, float b) { return a < b ? a : b; }
  static __m128 Keep(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
  static bool Beyond(float x, float r) { return x < r; }
};

inline float Lane(__m128 v, int k) {
  float lanes[4];
  _mm_storeu_ps(lanes, v);
  return lanes[k];
}

struct Found {
  float value;
  int32_t index;
};

template <typename R>
Found ShortIndex(const float* s, int32_t len) {
  Found r{s[0], 0};
  int32_t i = 1;
  int32_t head = 0;
  while (head < 3 && (Address(s + 1 + head) & 15) != 0) ++head;
  if ((Address(s) & 3) == 0 && len - 1 >= head + 8) {
    for (; i <= head; ++i)
      if (R::Beyond(s[i], r.value)) r = {s[i], i};
    Found lane[4] = {r, r, r, r};
    for (; len - i >= 8; i += 8) {
      for (int k = 0; k < 4; ++k)
        if (R::Beyond(s[i + k], lane[k].value)) lane[k] = {s[i + k], i + k};
      for (int k = 0; k < 4; ++k)
        if (R::Beyond(s[i + 4 + k], lane[k].value)) lane[k] = {s[i + 4 + k], i + 4 + k};
    }
    const float t0 = R::Keep(lane[0].value, lane[2].value);
    const float t1 = R::Keep(lane[1].value, lane[3].value);
    const float best = R::Keep(t0, t1);
    int32_t index = -1;
    for (const Found& l : lane)
      if (l.value == best && (index < 0 || l.index < index)) index = l.index;
    // Only a NaN first element leaves no lane equal to the result; it keeps position 0.
    r = {best, index < 0 ? r.index : index};
  }
  for (; i < len; ++i)
    if (R::Beyond(s[i], r.value)) r = {s[i], i};
  return r;
}

template <typename R>
float BlockExtreme(const float* block, int32_t count) {
  __m128 a0 = _mm_load_ps(block);
  __m128 a1 = _mm_load_ps(block + 4);
  for (int32_t i = 8; i < count; i += 8) {
    a0 = R::Keep(a0, _mm_load_ps(block + i));
    a1 = R::Keep(a1, _mm_load_ps(block + i + 4));
  }
  a0 = R::Keep(a0, a1);
  const float t0 = R::Keep(Lane(a0, 0), Lane(a0, 2));
  const float t1 = R::Keep(Lane(a0, 1), Lane(a0, 3));
  return R::Keep(t0, t1);
}

int32_t FirstWithBits(const float* block, float value) {
  uint32_t want;
  std::memcpy(&want, &value, 4);
  for (int32_t i = 0;; ++i) {
    uint32_t bits;
    std::memcpy(&bits, block + i, 4);
    if (bits == want) return i;
  }
}

template <typename R>
Found LongIndex(const float* s, int32_t len) {
  Found r{s[0], 0};
  int32_t i = 0;
  for (; i < len && (Address(s + i) & 15) != 0; ++i)
    if (R::Beyond(s[i], r.value)) r = {s[i], i};
  const int32_t body = (len - i) & ~7;
  if (body > 0) {
    const int32_t whole = (body - 1) / 2048;
    for (int32_t b = 0; b <= whole; ++b) {
      const int32_t count = b < whole ? 2048 : body - whole * 2048;
      const float* block = s + i;
      const float best = BlockExtreme<R>(block, count);
      if (R::Beyond(best, r.value)) r = {best, i + FirstWithBits(block, best)};
      i += count;
    }
  }
  for (; i < len; ++i)
    if (R::Beyond(s[i], r.value)) r = {s[i], i};
  return r;
}

template <typename R>
Found Index(const float* s, int32_t len) {
  return len <= 33 ? ShortIndex<R>(s, len) : LongIndex<R>(s, len);
}

// Doubles: two accumulators of two lanes, then the first element with the
// bits of their result.
template <bool kMax>
void Indx64(const double* s, int32_t len, double* value, int32_t* index) {
  const auto keep = [](double a, double b) { return kMax ? (a > b ? a : b) : (a < b ? a : b); };
  double a0[2] = {s[0], s[0]}, a1[2] = {s[0], s[0]};
  int32_t i = 0;
  if ((Address(s) & 15) >= 8) i = 1;
  for (; len - i >= 4; i += 4) {
    for (int k = 0; k < 2; ++k) {
      a0[k] = keep(a0[k], s[i + k]);
      a1[k] = keep(a1[k], s[i + 2 + k]);
    }
  }
  for (; i < len; ++i) a0[0] = keep(a0[0], s[i]);
  for (int k = 0; k < 2; ++k) a0[k] = keep(a0[k], a1[k]);
  const double v = keep(a0[0], a0[1]);
  uint64_t want;
  std::memcpy(&want, &v, 8);
  int32_t at = 0;
  for (;; ++at) {
    uint64_t bits;
    std::memcpy(&bits, s + at, 8);
    if (bits == want) break;
  }
  *value = v;
  *index = at;
}

}  // namespace

extern "C" YVecStatus YSIMD(ippsMaxIndx_32f)(const float* src, int32_t len, float* max, int32_t* index) {
  if (!index) return YSIMD(ippsMax_32f)(src, len, max);
  if (!src || !max) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Found r = Index<Greater>(src, len);
  *max = r.value;
  *index = r.index;
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsMinIndx_32f)(const float* src, int32_t len, float* min, int32_t* index) {
  if (!index) return YSIMD(ippsMin_32f)(src, len, min);
  if (!src || !min) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  const Found r = Index<Less>(src, len);
  *min = r.value;
  *index = r.index;
  return YVec::kOk;
}

extern "C" void YSIMD(ownsMaxIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index) {
  Indx64<true>(s, len, value, index);
}
extern "C" void YSIMD(ownsMinIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index) {
  Indx64<false>(s, len, value, index);
}
