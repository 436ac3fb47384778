#pragma once
#include <xmmintrin.h>

#include <cstdint>

#include "vector/YVectorOrderedAdd.h"

// The real transform's recombination passes, four (k, n-k) pairs per step in
// the lane order the loads deliver (k+1, k, k+3, k+2), one source for the
// SSE3 build and the SSSE3 build (and through it the SSE4.1 build), which
// must give the same bits, and for the SSE2 build. SSE1 instructions only.
// Internal linkage: each build compiles its own copy.
namespace YFftRecombine {
namespace {

// Values k = 4t+1..4t+4 of p as (re, im) vectors in lanes k2, k1, k4, k3.
inline void LoadFront(const float* p, int64_t k1, __m128& re, __m128& im) {
  const __m128 a = _mm_loadu_ps(p + 2 * k1);      // k1, k2
  const __m128 b = _mm_loadu_ps(p + 2 * k1 + 4);  // k3, k4
  re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 2, 0, 2));
  im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 3, 1, 3));
}

inline void StoreFront(float* p, int64_t k1, __m128 re, __m128 im, bool lastStep) {
  __m64* q = reinterpret_cast<__m64*>(p);
  const __m128 lo = _mm_unpacklo_ps(re, im);  // k2, k1
  const __m128 hi = _mm_unpackhi_ps(re, im);  // k4, k3
  _mm_storeu_ps(p + 2 * k1, _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 0, 3, 2)));
  if (lastStep) {
    _mm_storeh_pi(q + k1 + 2, hi);
  } else {
    _mm_storeu_ps(p + 2 * k1 + 4, _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 0, 3, 2)));
  }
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

// The n/8 steps from src to dst (may be the same array; each step reads its
// eight values before writing any). `step` turns the front values (B, E), the
// mirrored ones (C, F) and the table's lanes (first, second) into the new
// front (re, im) and mirrored (re, im) values. n is a multiple of 8, >= 8.
template <typename Step>
void Pairs(const float* src, float* dst, int64_t n, const float* table, Step step) {
  const int64_t steps = n / 8;
  // The last step is apart: its stores leave value n/2 to the caller.
  auto one = [&](int64_t t, bool last) {
    const int64_t k1 = 4 * t + 1;
    const int64_t m4 = n - 4 * t - 4;
    __m128 B, E, C, F;
    LoadFront(src, k1, B, E);
    LoadBack(src, m4, C, F);
    __m128 out[4];
    step(B, E, C, F, _mm_load_ps(table + 8 * t), _mm_load_ps(table + 8 * t + 4), out);
    StoreFront(dst, k1, out[0], out[1], last);
    StoreBack(dst, m4, out[2], out[3], last);
  };
  for (int64_t t = 0; t < steps - 1; ++t) one(t, false);
  one(steps - 1, true);
}

// Pairs in place on a quad-split array (each group of four values as four
// real parts then four imaginary parts; n >= 16), leaving it interleaved:
// the same steps on the same lanes. A step's front stores overwrite the start
// of the group after it, which the next step therefore takes from registers.
// Values 0 and n/2 are moved to their interleaved places unchanged.
template <typename Step>
void PairsFromQuadSplit(float* data, int64_t n, const float* table, Step step) {
  const float re0 = data[0], im0 = data[4], reMid = data[n], imMid = data[n + 4];
  const int64_t steps = n / 8;
  __m128 aRe = _mm_loadu_ps(data), aIm = _mm_loadu_ps(data + 4);  // values k1-1 .. k1+2
  auto one = [&](int64_t t, bool last) {
    const int64_t k1 = 4 * t + 1;
    const int64_t m4 = n - 4 * t - 4;
    const __m128 bRe = _mm_loadu_ps(data + 2 * (k1 + 3)), bIm = _mm_loadu_ps(data + 2 * (k1 + 3) + 4);
    // (k1+3, k1, k1+1, k1+2) to the lanes k2, k1, k4, k3.
    const __m128 fRe = _mm_move_ss(aRe, bRe), fIm = _mm_move_ss(aIm, bIm);
    const __m128 B = _mm_shuffle_ps(fRe, fRe, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128 E = _mm_shuffle_ps(fIm, fIm, _MM_SHUFFLE(3, 0, 1, 2));
    // (m4, m3, m2, m1) to the lanes m2, m1, m4, m3.
    const __m128 cRe = _mm_loadu_ps(data + 2 * m4), cIm = _mm_loadu_ps(data + 2 * m4 + 4);
    const __m128 C = _mm_shuffle_ps(cRe, cRe, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128 F = _mm_shuffle_ps(cIm, cIm, _MM_SHUFFLE(1, 0, 3, 2));
    __m128 out[4];
    step(B, E, C, F, _mm_load_ps(table + 8 * t), _mm_load_ps(table + 8 * t + 4), out);
    StoreFront(data, k1, out[0], out[1], last);
    StoreBack(data, m4, out[2], out[3], last);
    aRe = bRe;
    aIm = bIm;
  };
  for (int64_t t = 0; t < steps - 1; ++t) one(t, false);
  one(steps - 1, true);
  data[0] = re0;
  data[1] = im0;
  data[n] = reMid;
  data[n + 1] = imMid;
}

struct RealStep {
  void operator()(__m128 B, __m128 E, __m128 C, __m128 F, __m128 tr, __m128 ti, __m128* out) const {
    const __m128 d = _mm_sub_ps(B, C);
    const __m128 s = YVecOrderedAdd(E, F);
    const __m128 l = YVecOrderedAdd(_mm_mul_ps(s, tr), _mm_mul_ps(d, ti));
    const __m128 g = _mm_sub_ps(_mm_mul_ps(s, ti), _mm_mul_ps(d, tr));
    out[0] = YVecOrderedAdd(C, l);
    out[1] = _mm_sub_ps(g, F);
    out[2] = _mm_sub_ps(B, l);
    out[3] = _mm_sub_ps(g, E);
  }
};

// Half-length complex spectrum to the packed real spectrum, in place; value
// n/2 is conjugated here, value 0 is the caller's.
inline void Real(float* data, int64_t n, const float* table) {
  Pairs(data, data, n, table, RealStep());
  data[n + 1] = -data[n + 1];
}

// As Real, from the spectrum in quad-split form (n >= 16).
inline void RealFromQuadSplit(float* data, int64_t n, const float* table) {
  PairsFromQuadSplit(data, n, table, RealStep());
  data[n + 1] = -data[n + 1];
}

// Packed real spectrum to the input of the half-length inverse transform;
// values 0 of the destination are the caller's. src may be dst.
inline void Ccs(const float* src, float* dst, int64_t n, const float* table) {
  // Value n/2 is read before the steps: the source may be the destination.
  const float mr = src[n], mi = src[n + 1];
  Pairs(src, dst, n, table, [](__m128 B, __m128 E, __m128 C, __m128 F, __m128 tr, __m128 ti, __m128* out) {
    const __m128 d = _mm_sub_ps(B, C);
    const __m128 a = YVecOrderedAdd(B, C);
    const __m128 s = YVecOrderedAdd(E, F);
    const __m128 h = _mm_sub_ps(E, F);
    const __m128 P = YVecOrderedAdd(_mm_mul_ps(ti, s), _mm_mul_ps(tr, d));
    const __m128 Q = _mm_sub_ps(_mm_mul_ps(d, ti), _mm_mul_ps(s, tr));
    out[0] = YVecOrderedAdd(a, Q);
    out[1] = YVecOrderedAdd(h, P);
    out[2] = _mm_sub_ps(a, Q);
    out[3] = _mm_sub_ps(P, h);
  });
  dst[n] = mr + mr;
  dst[n + 1] = -(mi + mi);
}

}  // namespace
}  // namespace YFftRecombine
