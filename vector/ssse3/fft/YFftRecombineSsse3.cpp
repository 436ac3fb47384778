// Recombination passes of the ssse3 real transform and their tables: four
// (k, n-k) pairs per step, in the lane order the loads deliver.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/fft/YFftSsse3.h"

#include <tmmintrin.h>

namespace {

uint8_t* EndRounded(float* dst, int64_t bytes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(dst) + uintptr_t(bytes);
  return reinterpret_cast<uint8_t*>((a + 31) & ~uintptr_t(31));
}

template <bool kReal>
uint8_t* BuildTable(int order, const float* base, int baseOrder, float* dst) {
  const int64_t N = int64_t(1) << order;
  const int64_t quarter = N / 4;
  const int64_t c = int64_t(1) << (baseOrder - order);
  auto first = [&](int64_t k) { return kReal ? base[c * (quarter - k)] * 0.5f : base[c * (quarter - k)]; };
  auto second = [&](int64_t k) {
    return kReal ? float(0.5 - double(base[c * k]) * 0.5) : 0.0f - base[c * k];
  };
  if (N <= 8) {
    for (int64_t k = 0; k < quarter; ++k) {
      dst[2 * k] = first(k);
      dst[2 * k + 1] = second(k);
    }
    return EndRounded(dst, 16);
  }
  static const int kLane[4] = {2, 1, 4, 3};
  for (int64_t g = 0; g < N / 16; ++g) {
    for (int j = 0; j < 4; ++j) {
      const int64_t k = 4 * g + kLane[j];
      dst[8 * g + j] = first(k);
      dst[8 * g + 4 + j] = second(k);
    }
  }
  return EndRounded(dst, 8 * quarter);
}

// Values k = 4t+1..4t+4 of p as (re, im) vectors in lanes k2, k1, k4, k3.
inline void LoadFront(const float* p, int64_t k1, __m128& re, __m128& im) {
  const __m64* q = reinterpret_cast<const __m64*>(p);
  __m128 a = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), q + k1 + 1), q + k1);
  __m128 b = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), q + k1 + 3), q + k1 + 2);
  re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}

inline void StoreFront(float* p, int64_t k1, __m128 re, __m128 im, bool lastStep) {
  __m64* q = reinterpret_cast<__m64*>(p);
  const __m128 lo = _mm_unpacklo_ps(re, im);  // k2, k1
  const __m128 hi = _mm_unpackhi_ps(re, im);  // k4, k3
  _mm_storel_pi(q + k1 + 1, lo);
  _mm_storeh_pi(q + k1, lo);
  if (!lastStep) _mm_storel_pi(q + k1 + 3, hi);
  _mm_storeh_pi(q + k1 + 2, hi);
}

// Values m = n-k for the same k, that is m4..m1 ascending in memory from m4,
// as lanes m2, m1, m4, m3.
inline void LoadBack(const float* p, int64_t m4, __m128& re, __m128& im) {
  const __m128 lo = _mm_loadu_ps(p + 2 * m4);      // m4, m3
  const __m128 hi = _mm_loadu_ps(p + 2 * m4 + 4);  // m2, m1
  re = _mm_shuffle_ps(hi, lo, _MM_SHUFFLE(2, 0, 2, 0));
  im = _mm_shuffle_ps(hi, lo, _MM_SHUFFLE(3, 1, 3, 1));
}

// On the last step lane m4 is value n/2, which the caller handles itself.
inline void StoreBack(float* p, int64_t m4, __m128 re, __m128 im, bool lastStep) {
  const __m128 hi = _mm_unpacklo_ps(re, im);  // m2, m1
  const __m128 lo = _mm_unpackhi_ps(re, im);  // m4, m3
  _mm_storeu_ps(p + 2 * m4 + 4, hi);
  if (lastStep) {
    _mm_storeh_pi(reinterpret_cast<__m64*>(p + 2 * m4 + 2), lo);
  } else {
    _mm_storeu_ps(p + 2 * m4, lo);
  }
}

}  // namespace

extern "C" uint8_t* YV8(ipps_initTabTwdRealRec_32f)(int order, const float* base, int baseOrder, float* dst) {
  return BuildTable<true>(order, base, baseOrder, dst);
}

extern "C" uint8_t* YV8(ipps_initTabTwdCcsRec_32f)(int order, const float* base, int baseOrder, float* dst) {
  return BuildTable<false>(order, base, baseOrder, dst);
}

extern "C" void YV8(ipps_cRealRecombine_32f)(float* data, int n, int, const float* table) {
  const int64_t steps = n / 8;
  for (int64_t t = 0; t < steps; ++t) {
    const int64_t k1 = 4 * t + 1;
    const int64_t m4 = n - 4 * t - 4;
    const bool last = (t == steps - 1);
    __m128 B, E, C, F;
    LoadFront(data, k1, B, E);
    LoadBack(data, m4, C, F);
    const __m128 tr = _mm_load_ps(table + 8 * t);
    const __m128 ti = _mm_load_ps(table + 8 * t + 4);
    const __m128 d = _mm_sub_ps(B, C);
    const __m128 s = _mm_add_ps(E, F);
    const __m128 l = _mm_add_ps(_mm_mul_ps(s, tr), _mm_mul_ps(d, ti));
    const __m128 g = _mm_sub_ps(_mm_mul_ps(s, ti), _mm_mul_ps(d, tr));
    StoreFront(data, k1, _mm_add_ps(C, l), _mm_sub_ps(g, F), last);
    StoreBack(data, m4, _mm_sub_ps(B, l), _mm_sub_ps(g, E), last);
  }
  data[n + 1] = -data[n + 1];
}

extern "C" void YV8(ipps_cCcsRecombine_32f)(const float* src, float* dst, int n, int, const float* table) {
  // Value n/2 is read before the loop: the source may be the destination.
  const float mr = src[n], mi = src[n + 1];
  const int64_t steps = n / 8;
  for (int64_t t = 0; t < steps; ++t) {
    const int64_t k1 = 4 * t + 1;
    const int64_t m4 = n - 4 * t - 4;
    const bool last = (t == steps - 1);
    __m128 B, E, C, F;
    LoadFront(src, k1, B, E);
    LoadBack(src, m4, C, F);
    const __m128 tr = _mm_load_ps(table + 8 * t);
    const __m128 ti = _mm_load_ps(table + 8 * t + 4);
    const __m128 d = _mm_sub_ps(B, C);
    const __m128 a = _mm_add_ps(B, C);
    const __m128 s = _mm_add_ps(E, F);
    const __m128 h = _mm_sub_ps(E, F);
    const __m128 P = _mm_add_ps(_mm_mul_ps(ti, s), _mm_mul_ps(tr, d));
    const __m128 Q = _mm_sub_ps(_mm_mul_ps(d, ti), _mm_mul_ps(s, tr));
    StoreFront(dst, k1, _mm_add_ps(a, Q), _mm_add_ps(h, P), last);
    StoreBack(dst, m4, _mm_sub_ps(a, Q), _mm_sub_ps(P, h), last);
  }
  dst[n] = mr + mr;
  dst[n + 1] = -(mi + mi);
}
