// Value searches of every processor build: maximum, minimum and both at once
// of floats, doubles and integers, and the block helpers of the position
// searches. The position searches themselves differ between builds and stay
// with each build (vector/sse2/YSse2MinMax.cpp,
// vector/simd/sse3up/YSimdStatistics.cpp).
#include <cstdint>
#include <cstring>

#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

// keep-greater(a, b) is a when a > b, else b (so a NaN or an equal zero in
// either place yields b); keep-less likewise with <. The accumulator is a.
template <typename T>
inline T KeepGreater(T a, T b) {
  return a > b ? a : b;
}
template <typename T>
inline T KeepLess(T a, T b) {
  return a < b ? a : b;
}

struct Greater {
  static float Keep(float a, float b) { return KeepGreater(a, b); }
  static __m128 Keep(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
};
struct Less {
  static float Keep(float a, float b) { return KeepLess(a, b); }
  static __m128 Keep(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
};

template <bool kMax, typename T>
inline T Keep(T a, T b) {
  return kMax ? KeepGreater(a, b) : KeepLess(a, b);
}

inline float Lane(__m128 v, int k) {
  float lanes[4];
  _mm_storeu_ps(lanes, v);
  return lanes[k];
}

inline __m128 SetLane0(__m128 v, float x) { return _mm_move_ss(v, _mm_set_ss(x)); }

// Four accumulators of four lanes over the 16-byte-aligned body (the head
// into lane 0), reduced lanes 0 and 2, 1 and 3, then the two; an array off a
// 4-byte boundary runs one accumulator over unaligned loads.
template <typename R>
float Extreme(const float* s, int32_t len) {
  __m128 acc = _mm_set1_ps(s[0]);
  int32_t i = 0;
  if ((Address(s) & 3) != 0) {
    for (; len - i >= 4; i += 4) acc = R::Keep(acc, _mm_loadu_ps(s + i));
  } else {
    float lane0 = s[0];
    for (; i < len && (Address(s + i) & 15) != 0; ++i) lane0 = R::Keep(lane0, s[i]);
#if YSIMD_SEARCH_ENDS_WITH_HEAD
    // The SSE2 build's search ends with the head only when the head ends
    // before the boundary: a head that reaches it reduces all four lanes
    // (lanes 1 to 3 holding element 0), which among NaNs can give another.
    if (i == len && (Address(s + i) & 15) != 0) return lane0;
#else
    if (i == len) return lane0;
#endif
    acc = SetLane0(acc, lane0);
    if ((Address(s + i) & 16) != 0) {
      if (len - i >= 4) {
        acc = R::Keep(acc, _mm_load_ps(s + i));
        i += 4;
      } else {
        for (; i < len; ++i) lane0 = R::Keep(lane0, s[i]);
        return lane0;
      }
    }
    __m128 a1 = acc, a2 = acc, a3 = acc;
    for (; len - i >= 16; i += 16) {
      _mm_prefetch(reinterpret_cast<const char*>(s + i) + 128, _MM_HINT_T0);
      acc = R::Keep(acc, _mm_load_ps(s + i));
      a1 = R::Keep(a1, _mm_load_ps(s + i + 4));
      a2 = R::Keep(a2, _mm_load_ps(s + i + 8));
      a3 = R::Keep(a3, _mm_load_ps(s + i + 12));
    }
    acc = R::Keep(acc, a2);
    a1 = R::Keep(a1, a3);
    acc = R::Keep(acc, a1);
    for (; len - i >= 4; i += 4) acc = R::Keep(acc, _mm_load_ps(s + i));
  }
  const float t0 = R::Keep(Lane(acc, 0), Lane(acc, 2));
  const float t1 = R::Keep(Lane(acc, 1), Lane(acc, 3));
  float result = R::Keep(t0, t1);
  for (; i < len; ++i) result = R::Keep(result, s[i]);
  return result;
}

// Doubles: four accumulators of two lanes over the 16-byte-aligned body
// (element 0, already held, skipped when it lies before the boundary).
template <bool kMax>
double Extreme64(const double* s, int32_t len) {
  double acc[4][2];
  for (auto& a : acc) a[0] = a[1] = s[0];
  int32_t i = 0;
  if ((Address(s) & 15) >= 8) i = 1;
  for (; len - i >= 8; i += 8) {
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 2; ++k) acc[j][k] = Keep<kMax>(acc[j][k], s[i + 2 * j + k]);
  }
  double r[2];
  for (int k = 0; k < 2; ++k) {
    const double a = Keep<kMax>(acc[0][k], acc[1][k]);
    const double b = Keep<kMax>(acc[2][k], acc[3][k]);
    r[k] = Keep<kMax>(a, b);
  }
  if (len - i >= 4) {
    for (int v = 0; v < 2; ++v)
      for (int k = 0; k < 2; ++k) r[k] = Keep<kMax>(r[k], s[i + 2 * v + k]);
    i += 4;
  }
  if (len - i >= 2) {
    for (int k = 0; k < 2; ++k) r[k] = Keep<kMax>(r[k], s[i + k]);
    i += 2;
  }
  if (i < len) r[0] = Keep<kMax>(r[0], s[i]);
  return Keep<kMax>(r[1], r[0]);
}

void MiniMax64(const double* s, int32_t len, double* min, double* max) {
  double hi[2] = {s[0], s[0]}, lo[2] = {s[0], s[0]};
  int32_t i = 0;
  for (; len - i >= 4; i += 4) {
    for (int v = 0; v < 2; ++v) {
      for (int k = 0; k < 2; ++k) {
        hi[k] = KeepGreater(hi[k], s[i + 2 * v + k]);
        lo[k] = KeepLess(lo[k], s[i + 2 * v + k]);
      }
    }
  }
  for (; i < len; ++i) {
    hi[0] = KeepGreater(hi[0], s[i]);
    lo[0] = KeepLess(lo[0], s[i]);
  }
  *max = KeepGreater(hi[1], hi[0]);
  *min = KeepLess(lo[1], lo[0]);
}

template <typename T>
void ExactMinMax(const T* s, int32_t len, T* min, T* max) {
  T lo = s[0], hi = s[0];
  for (int32_t i = 1; i < len; ++i) {
    lo = s[i] < lo ? s[i] : lo;
    hi = s[i] > hi ? s[i] : hi;
  }
  *min = lo;
  *max = hi;
}

template <bool kMax>
int16_t Extreme16(const int16_t* s, int32_t len) {
  int16_t lo, hi;
  ExactMinMax(s, len, &lo, &hi);
  return kMax ? hi : lo;
}

// Block extreme of floats (a multiple of 8, 16-byte aligned): two
// accumulators of four lanes, reduced as the value search does.
template <bool kMax>
float FindBlock(const float* block, int32_t count) {
  float a0[4], a1[4];
  std::memcpy(a0, block, 16);
  std::memcpy(a1, block + 4, 16);
  for (int32_t i = 8; i < count; i += 8) {
    for (int k = 0; k < 4; ++k) {
      a0[k] = Keep<kMax>(a0[k], block[i + k]);
      a1[k] = Keep<kMax>(a1[k], block[i + 4 + k]);
    }
  }
  for (int k = 0; k < 4; ++k) a0[k] = Keep<kMax>(a0[k], a1[k]);
  return Keep<kMax>(Keep<kMax>(a0[0], a0[2]), Keep<kMax>(a0[1], a0[3]));
}

}  // namespace

extern "C" void YSIMD(ownippsMax_32f)(const float* src, int32_t len, float* result) {
  *result = Extreme<Greater>(src, len);
}
extern "C" void YSIMD(ownippsMin_32f)(const float* src, int32_t len, float* result) {
  *result = Extreme<Less>(src, len);
}

// Both extremes in one pass, eight elements a step, the rest into lane 0.
extern "C" void YSIMD(MiniMax_32f_W7)(const float* src, int32_t len, float* min, float* max) {
  __m128 hi = _mm_set1_ps(src[0]);
  __m128 lo = hi;
  int32_t i = 0;
  for (; len - i >= 8; i += 8) {
    const __m128 x = _mm_loadu_ps(src + i);
    const __m128 y = _mm_loadu_ps(src + i + 4);
    hi = _mm_max_ps(hi, x);
    lo = _mm_min_ps(lo, x);
    hi = _mm_max_ps(hi, y);
    lo = _mm_min_ps(lo, y);
  }
  float hi0 = Lane(hi, 0), lo0 = Lane(lo, 0);
  for (; i < len; ++i) {
    hi0 = KeepGreater(hi0, src[i]);
    lo0 = KeepLess(lo0, src[i]);
  }
  const float ht0 = KeepGreater(Lane(hi, 2), hi0);
  const float ht1 = KeepGreater(Lane(hi, 3), Lane(hi, 1));
  *max = KeepGreater(ht1, ht0);
  const float lt0 = KeepLess(Lane(lo, 2), lo0);
  const float lt1 = KeepLess(Lane(lo, 3), Lane(lo, 1));
  *min = KeepLess(lt1, lt0);
}

extern "C" void YSIMD(ownippsMax_64f)(const double* s, int32_t len, double* r) { *r = Extreme64<true>(s, len); }
extern "C" void YSIMD(ownippsMin_64f)(const double* s, int32_t len, double* r) { *r = Extreme64<false>(s, len); }

#if YSIMD_EXTREMES16_RETURN_VALUE
// The SSE2 build's 16-bit extremes also return the value, zero-extended, as
// its declarations (vector/sse2/YSse2Kernels.h) have always said.
extern "C" int32_t YSIMD(ownippsMax_16s)(const int16_t* s, int32_t len, int16_t* r) {
  *r = Extreme16<true>(s, len);
  return static_cast<uint16_t>(*r);
}
extern "C" int32_t YSIMD(ownippsMin_16s)(const int16_t* s, int32_t len, int16_t* r) {
  *r = Extreme16<false>(s, len);
  return static_cast<uint16_t>(*r);
}
#else
extern "C" void YSIMD(ownippsMax_16s)(const int16_t* s, int32_t len, int16_t* r) { *r = Extreme16<true>(s, len); }
extern "C" void YSIMD(ownippsMin_16s)(const int16_t* s, int32_t len, int16_t* r) { *r = Extreme16<false>(s, len); }
#endif

extern "C" void YSIMD(MiniMax_64f_W7)(const double* s, int32_t len, double* min, double* max) {
  MiniMax64(s, len, min, max);
}
extern "C" void YSIMD(MiniMax_16s_W7)(const int16_t* s, int32_t len, int16_t* min, int16_t* max) {
  ExactMinMax(s, len, min, max);
}
extern "C" void YSIMD(MiniMax_8u_W7)(const uint8_t* s, int32_t len, uint8_t* min, uint8_t* max) {
  ExactMinMax(s, len, min, max);
}
extern "C" void YSIMD(MiniMax_16u_W7)(const uint16_t* s, int32_t len, uint16_t* min, uint16_t* max) {
  ExactMinMax(s, len, min, max);
}
extern "C" void YSIMD(MiniMax_32s_W7)(const int32_t* s, int32_t len, int32_t* min, int32_t* max) {
  ExactMinMax(s, len, min, max);
}

extern "C" void YSIMD(ownsMaxFind_32f_W7)(const float* block, int32_t count, float* r) {
  *r = FindBlock<true>(block, count);
}
extern "C" void YSIMD(ownsMinFind_32f_W7)(const float* block, int32_t count, float* r) {
  *r = FindBlock<false>(block, count);
}

// Offset of the first element with the value's exact bit pattern.
extern "C" int32_t YSIMD(ownsIndx_32f_W7)(const float* block, const float* value) {
  uint32_t want;
  std::memcpy(&want, value, 4);
  for (int32_t i = 0;; ++i) {
    uint32_t bits;
    std::memcpy(&bits, block + i, 4);
    if (bits == want) return i;
  }
}

extern "C" int32_t YSIMD(ownsMaxFind_16s_W7)(const int16_t* block, int32_t count) {
  return Extreme16<true>(block, count);
}
extern "C" int32_t YSIMD(ownsMinFind_16s_W7)(const int16_t* block, int32_t count) {
  return Extreme16<false>(block, count);
}
// The value is compared as a 16-bit element, so that a value passed
// zero-extended (as the SSE2 extremes return it) is found too.
extern "C" int32_t YSIMD(ownsIndx_16s_W7)(const int16_t* block, int32_t value) {
  for (int32_t i = 0;; ++i)
    if (block[i] == static_cast<int16_t>(value)) return i;
}
