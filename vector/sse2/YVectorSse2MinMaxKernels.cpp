// Kept apart from the SSSE3 members: the double position search reduces with
// the value search's four accumulators (SSSE3: two), so among NaNs another
// element's bits can be the ones searched for.
#include <emmintrin.h>

#include <cstring>

#include "vector/sse2/YVectorSse2.h"

// Extremes of other element types. Float and double searches use the step
// rules (the running value stays only when an ordered comparison keeps it),
// integer searches the plain integer extremes.

namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

inline double Lane(__m128d v, int k) {
  alignas(16) double d[2];
  _mm_store_pd(d, v);
  return d[k];
}

// Both intrinsics return their second operand when either input is NaN or the two compare equal,
// so the order (running value, element) matters. A NaN element replaces r, and the next number in
// that lane replaces the NaN.
template <bool kMax>
inline __m128d Step(__m128d r, __m128d v) {
  return kMax ? _mm_max_pd(r, v) : _mm_min_pd(r, v);
}

// Reads src[0] unconditionally, so len must be at least 1. The block sizes shrink as the remainder
// does: 15 elements from a 16-byte boundary go as 8 + 4 + 2 + 1.
template <bool kMax>
double Search64(const double* src, int32_t len) {
  __m128d r = _mm_set1_pd(src[0]);
  int32_t i = 0;
  // Starting at element 1 puts the following loads on a 16-byte boundary. They stay unaligned
  // loads because the address may be a multiple of neither 8 nor 16.
  if (Addr(src) % 16 == 8) i = 1;  // element 0 is already held
  if (len - i >= 8) {
    // Every accumulator starts from element 0, so none holds a value from outside the array.
    __m128d b = r, c = r, d = r;
    for (; len - i >= 8; i += 8) {
      r = Step<kMax>(r, _mm_loadu_pd(src + i));
      b = Step<kMax>(b, _mm_loadu_pd(src + i + 2));
      c = Step<kMax>(c, _mm_loadu_pd(src + i + 4));
      d = Step<kMax>(d, _mm_loadu_pd(src + i + 6));
    }
    // The fold order decides which NaN survives when several accumulators hold one.
    r = Step<kMax>(Step<kMax>(r, b), Step<kMax>(c, d));
  }
  if (len - i >= 4) {
    r = Step<kMax>(r, _mm_loadu_pd(src + i));
    r = Step<kMax>(r, _mm_loadu_pd(src + i + 2));
    i += 4;
  }
  if (len - i >= 2) {
    r = Step<kMax>(r, _mm_loadu_pd(src + i));
    i += 2;
  }
  // _mm_set_sd zeroes lane 1, so the step there compares against 0.0. Taking only lane 0 of the
  // result keeps that zero from winning, for example as the maximum of all-negative data.
  if (i < len) r = _mm_move_sd(r, Step<kMax>(r, _mm_set_sd(src[i])));
  // lane 1 (+) lane 0, lane 1 the running value.
  return Lane(Step<kMax>(_mm_unpackhi_pd(r, r), r), 0);
}

template <bool kMax>
int16_t Search16(const int16_t* src, int32_t len) {
  int16_t r = src[0];
  for (int32_t i = 1; i < len; ++i) r = kMax ? (src[i] > r ? src[i] : r) : (src[i] < r ? src[i] : r);
  return r;
}

// Needs len of at least 1. The outputs are written only after the whole pass.
template <typename T>
void MinMaxPlain(const T* src, int32_t len, T* pMin, T* pMax) {
  T lo = src[0], hi = src[0];
  for (int32_t i = 1; i < len; ++i) {
    if (src[i] < lo) lo = src[i];
    if (src[i] > hi) hi = src[i];
  }
  *pMin = lo;
  *pMax = hi;
}

// Block extreme of floats: A = elements 0-3, B = 4-7, then eight at a time.
template <bool kMax>
float FindBlock(const float* src, int32_t n) {
  auto step = [](__m128 r, __m128 v) { return kMax ? _mm_max_ps(r, v) : _mm_min_ps(r, v); };
  // Two vectors are read before any length test, with aligned loads: src must lie on a 16-byte
  // boundary and n must be a multiple of 8, at least 8.
  __m128 a = _mm_load_ps(src), b = _mm_load_ps(src + 4);
  for (int32_t i = 8; i < n; i += 8) {
    a = step(a, _mm_load_ps(src + i));
    b = step(b, _mm_load_ps(src + i + 4));
  }
  a = step(a, b);
  // Lanes 2 and 3 fold onto 0 and 1, then lane 1 onto 0. For a maximum, (3, 9, 5, 1) becomes 5 and
  // 9 in the low lanes, then 9.
  a = step(a, _mm_movehl_ps(a, a));
  a = step(a, _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(a);
}

template <bool kMax>
void Index64(const double* src, int32_t len, double* pValue, int32_t* pIndex) {
  const double value = Search64<kMax>(src, len);
  // Comparing bits rather than doubles lets a NaN result match itself and tells +0 from -0. The
  // scan runs forward, so {1, 5, 5} gives index 1 for the maximum.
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

extern "C" void w7_ownippsMax_64f(const double* src, int32_t len, double* pOut) { *pOut = Search64<true>(src, len); }
extern "C" void w7_ownippsMin_64f(const double* src, int32_t len, double* pOut) { *pOut = Search64<false>(src, len); }

extern "C" int32_t w7_ownippsMax_16s(const int16_t* src, int32_t len, int16_t* pOut) {
  *pOut = Search16<true>(src, len);
  // The return value is zero-extended: a maximum of -1 is stored as -1 but returned as 65535.
  return static_cast<uint16_t>(*pOut);
}
extern "C" int32_t w7_ownippsMin_16s(const int16_t* src, int32_t len, int16_t* pOut) {
  *pOut = Search16<false>(src, len);
  return static_cast<uint16_t>(*pOut);
}

// Both extremes of doubles in one pass, two lanes, the rest into lane 0.
extern "C" void w7_MiniMax_64f_W7(const double* src, int32_t len, double* pMin, double* pMax) {
  __m128d lo = _mm_set1_pd(src[0]), hi = lo;
  int32_t i = 0;
  for (; len - i >= 4; i += 4) {
    const __m128d a = _mm_loadu_pd(src + i), b = _mm_loadu_pd(src + i + 2);
    // Each lane takes a before b, keeping array order, so the later NaN replaces the earlier one.
    lo = _mm_min_pd(_mm_min_pd(lo, a), b);
    hi = _mm_max_pd(_mm_max_pd(hi, a), b);
  }
  for (; i < len; ++i) {
    const __m128d v = _mm_set_sd(src[i]);
    lo = _mm_move_sd(lo, _mm_min_sd(lo, v));
    hi = _mm_move_sd(hi, _mm_max_sd(hi, v));
  }
  *pMin = Lane(_mm_min_pd(_mm_unpackhi_pd(lo, lo), lo), 0);
  *pMax = Lane(_mm_max_pd(_mm_unpackhi_pd(hi, hi), hi), 0);
}

extern "C" void w7_MiniMax_16s_W7(const int16_t* src, int32_t len, int16_t* pMin, int16_t* pMax) {
  MinMaxPlain(src, len, pMin, pMax);
}
extern "C" void w7_MiniMax_8u_W7(const uint8_t* src, int32_t len, uint8_t* pMin, uint8_t* pMax) {
  MinMaxPlain(src, len, pMin, pMax);
}
extern "C" void w7_MiniMax_16u_W7(const uint16_t* src, int32_t len, uint16_t* pMin, uint16_t* pMax) {
  MinMaxPlain(src, len, pMin, pMax);
}
extern "C" void w7_MiniMax_32s_W7(const int32_t* src, int32_t len, int32_t* pMin, int32_t* pMax) {
  MinMaxPlain(src, len, pMin, pMax);
}

extern "C" void w7_ownsMaxFind_32f_W7(const float* src, int32_t n, float* pOut) { *pOut = FindBlock<true>(src, n); }
extern "C" void w7_ownsMinFind_32f_W7(const float* src, int32_t n, float* pOut) { *pOut = FindBlock<false>(src, n); }

// Offset of the first element with the value's exact bit pattern.
extern "C" int32_t w7_ownsIndx_32f_W7(const float* src, const float* pValue) {
  uint32_t want;
  std::memcpy(&want, pValue, 4);
  // The loop has no length limit, so the caller must pass a value whose exact bits occur in src,
  // such as the extreme found over the same block.
  for (int32_t i = 0;; ++i) {
    uint32_t bits;
    std::memcpy(&bits, src + i, 4);
    if (bits == want) return i;
  }
}

// Unlike the ownipps forms above, the result is sign-extended, so -1 comes back as -1.
extern "C" int32_t w7_ownsMaxFind_16s_W7(const int16_t* src, int32_t n) { return Search16<true>(src, n); }
extern "C" int32_t w7_ownsMinFind_16s_W7(const int16_t* src, int32_t n) { return Search16<false>(src, n); }

// Only the low 16 bits of value count, so -1 and 65535 find the same element. As in the float
// form, the value must be present.
extern "C" int32_t w7_ownsIndx_16s_W7(const int16_t* src, int32_t value) {
  for (int32_t i = 0;; ++i)
    if (src[i] == static_cast<int16_t>(value)) return i;
}

extern "C" void w7_ownsMaxIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex) {
  Index64<true>(src, len, pValue, pIndex);
}
extern "C" void w7_ownsMinIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex) {
  Index64<false>(src, len, pValue, pIndex);
}
