// Kept apart from the SSE3 and SSSE3 dot products: misaligned sources run two,
// three or four lane sets by offset and the sums combine in this build's order;
// the complex product adds the negated product, a's parts first.
#include <emmintrin.h>

#include <cstddef>
#include <utility>

#include "vector/YVectorBasics.h"
#include "vector/YVectorBits.h"
#include "vector/YVectorLoops.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/sse2/YSse2Kernels.h"

namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Four lane sets of partial sums; the layout decides the rounding of the sum.
struct Lanes {
  __m128 s[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};

  // Of two NaNs a sum gives the first operand's as written here: lane 0 alone
  // its running value's, a pair its products'.
  void AddLane0(float x) { s[0] = YVecOrderedAddSs(s[0], _mm_set_ss(x)); }
  void AddLanes01(float x0, float x1) { s[0] = YVecOrderedAdd(_mm_setr_ps(x0, x1, 0.0f, 0.0f), s[0]); }
  float Combine() const {
    // t0 + t2 and t3 + t1, then their sum, in registers.
    const __m128 t = YVecOrderedAdd(YVecOrderedAdd(s[1], s[0]), YVecOrderedAdd(s[3], s[2]));
    const __m128 u0 = YVecOrderedAddSs(t, YVecLane<2>(t));
    const __m128 u1 = YVecOrderedAddSs(YVecLane<3>(t), YVecLane<1>(t));
    return _mm_cvtss_f32(YVecOrderedAddSs(u0, u1));
  }
};

// Of two NaNs the product gives b's, a sum its running value's.
inline float Product(float a, float b) { return YVecOrderedMul(b, a); }
// The same of the elements at a and b, read wherever they lie: a source need
// not be 4-byte aligned.
inline float ProductAt(const float* a, const float* b) { return Product(YVecBits::Load(a), YVecBits::Load(b)); }

// Pairs into lanes 0 and 1 of S0 while two remain, then a last single into lane 0.
inline void Rest(const float* f, const float* r, int32_t i, int32_t n, Lanes& l) {
  for (; n - i >= 2; i += 2) l.AddLanes01(ProductAt(f + i, r + i), ProductAt(f + i + 1, r + i + 1));
  if (i < n) l.AddLane0(ProductAt(f + i, r + i));
}

// kLanes groups of four elements per pass, group j into lane set j. The sums
// live in named registers for the loop: written through `l`, or kept in an
// array indexed by a loop that -O2 does not unroll, they would be stored and
// reloaded on every step.
// The product is the addition's first operand: of two NaNs, the product's
// comes out. r is 16-byte aligned in every pass (the misaligned path steps
// it there first) and is read by the multiplication itself.
inline __m128 MulAdd(__m128 s, const float* f, const float* r) {
  return YVecOrderedAdd(YVecOrderedMulAligned(_mm_loadu_ps(f), r), s);
}

template <int kLanes>
inline int32_t BodyOf(const float* f, const float* r, int32_t i, int32_t n, Lanes& l) {
  __m128 s0 = l.s[0], s1 = l.s[1], s2 = l.s[2], s3 = l.s[3];
  for (; n - i >= 4 * kLanes; i += 4 * kLanes) {
    s0 = MulAdd(s0, f + i, r + i);
    s1 = MulAdd(s1, f + i + 4, r + i + 4);
    if (kLanes > 2) s2 = MulAdd(s2, f + i + 8, r + i + 8);
    if (kLanes > 3) s3 = MulAdd(s3, f + i + 12, r + i + 12);
  }
  l.s[0] = s0;
  l.s[1] = s1;
  l.s[2] = s2;
  l.s[3] = s3;
  return i;
}

int32_t Body(const float* f, const float* r, int32_t i, int32_t n, int lanes, Lanes& l) {
  if (lanes == 2) return BodyOf<2>(f, r, i, n, l);
  if (lanes == 3) return BodyOf<3>(f, r, i, n, l);
  return BodyOf<4>(f, r, i, n, l);
}

}  // namespace

extern "C" void w7_DotProd_32f(const float* a, const float* b, int32_t n, float* pDp) {
  if (n <= 15) {
    float even = 0.0f, odd = 0.0f;
    int32_t i = 0;
    for (; n - i >= 2; i += 2) {
      even = YVecOrderedAdd(even, ProductAt(a + i, b + i));
      odd = YVecOrderedAdd(odd, ProductAt(a + i + 1, b + i + 1));
    }
    if (i < n) odd = YVecOrderedAdd(odd, ProductAt(a + i, b + i));
    *pDp = YVecOrderedAdd(odd, even);
    return;
  }
  Lanes l;
  if (Addr(a) % 16 == 0 && Addr(b) % 16 == 0) {
    // The whole product in one function: the sums stay in registers.
    Rest(a, b, BodyOf<4>(a, b, 0, n, l), n, l);
    *pDp = l.Combine();
    return;
  }
  const float* f = a;
  const float* r = b;
  if (Addr(b) % 4 != 0 && Addr(a) % 4 == 0) std::swap(f, r);
  int32_t i = 0;
  if (Addr(r) % 4 != 0) {
    for (; i < n; ++i) l.AddLane0(ProductAt(f + i, r + i));
  } else {
    for (; i < n && Addr(r + i) % 16 != 0; ++i) l.AddLane0(ProductAt(f + i, r + i));
  }
  if (i < n) {
    const uintptr_t fa = Addr(f + i);
    const int lanes = fa % 16 == 0 ? 4 : (fa % 8 == 4 ? 2 : 3);
    Rest(f, r, Body(f, r, i, n, lanes, l), n, l);
  }
  *pDp = l.Combine();
}

extern "C" void w7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t n, YVecComplex32f* pDp) {
  // s[k]: lanes 0, 1 the real and imaginary sums of one element, 2, 3 of the next.
  __m128 s[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  auto single = [&](int32_t i) {
    s[0] = _mm_add_ps(s[0], _mm_setr_ps(a[i] * b[i].re, a[i] * b[i].im, 0.0f, 0.0f));
  };
  auto pair = [&](int32_t i, int set) {
    const __m128 bv = _mm_loadu_ps(&b[i].re);
    s[set] = _mm_add_ps(s[set], _mm_mul_ps(_mm_setr_ps(a[i], a[i], a[i + 1], a[i + 1]), bv));
  };
  int32_t i = 0;
  const uintptr_t ba = Addr(b);
  if (ba % 8 == 0) {
    if (ba % 16 == 8 && i < n) single(i++);
    for (; n - i >= 8; i += 8) {
      pair(i, 0);
      pair(i + 2, 1);
      pair(i + 4, 2);
      pair(i + 6, 3);
    }
  } else {
    for (; n - i >= 4; i += 4) {
      pair(i, 0);
      pair(i + 2, 1);
    }
  }
  for (; i < n; ++i) single(i);
  alignas(16) float t[4];
  _mm_store_ps(t, _mm_add_ps(_mm_add_ps(s[0], s[1]), _mm_add_ps(s[2], s[3])));
  pDp->re = t[0] + t[2];
  pDp->im = t[1] + t[3];
}

extern "C" void w7_DotProd_32fc(const YVecComplex32f* a, const YVecComplex32f* b, int32_t n, YVecComplex32f* pDp) {
  // P gathers (re a re b, im a im b), Q (re a im b, im a re b); lanes 0-1 or 2-3.
  if (Addr(b) % 8 != 0 && Addr(a) % 8 == 0) std::swap(a, b);
  float p[4] = {0, 0, 0, 0}, q[4] = {0, 0, 0, 0};
  auto add = [&](int32_t i, int half) {
    p[2 * half] = p[2 * half] + a[i].re * b[i].re;
    p[2 * half + 1] = p[2 * half + 1] + a[i].im * b[i].im;
    q[2 * half] = q[2 * half] + a[i].re * b[i].im;
    q[2 * half + 1] = q[2 * half + 1] + a[i].im * b[i].re;
  };
  int32_t i = 0;
  if (Addr(b) % 16 == 8 && n > 0) add(i++, 0);
  for (; n - i >= 2; i += 2) {
    add(i, 0);
    add(i + 1, 1);
  }
  if (i < n) add(i, 0);
  pDp->re = (p[0] + p[2]) - (p[1] + p[3]);
  pDp->im = (q[0] + q[2]) + (q[1] + q[3]);
}

namespace {

// re = re a * re b + (-(im a * im b)), im = re a * im b + im a * re b, in
// this operand order (of two NaNs the first's comes out) and as an addition
// of the negated product, whose NaN has its sign flipped: written plainly
// the compiler would subtract instead and swap operands at will.
inline void MultiplyOne(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d) {
  const YVecComplex32f x = *a, y = *b;
  const float re = YVecOrderedAdd(YVecOrderedMul(x.re, y.re), -YVecOrderedMul(x.im, y.im));
  const float im = YVecOrderedAdd(YVecOrderedMul(x.re, y.im), YVecOrderedMul(x.im, y.re));
  d->re = re;
  d->im = im;
}

// Two complex products by the scalar rule, lane by lane.
inline __m128 MultiplyTwo(__m128 av, __m128 bv) {
  const __m128 negateReal =
      _mm_castsi128_ps(_mm_setr_epi32(static_cast<int32_t>(0x80000000u), 0, static_cast<int32_t>(0x80000000u), 0));
  const __m128 re = _mm_shuffle_ps(av, av, _MM_SHUFFLE(2, 2, 0, 0));
  const __m128 im = _mm_shuffle_ps(av, av, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128 swapped = _mm_shuffle_ps(bv, bv, _MM_SHUFFLE(2, 3, 0, 1));
  return YVecOrderedAdd(YVecOrderedMul(re, bv), _mm_xor_ps(YVecOrderedMul(im, swapped), negateReal));
}

template <bool aligned>
inline __m128 LoadTwo(const YVecComplex32f* p) {
  return aligned ? _mm_load_ps(&p->re) : _mm_loadu_ps(&p->re);
}

// `count` elements, a multiple of 4, in blocks of four; the loads and stores
// the addresses allow are chosen before the loop.
template <bool alignedA, bool alignedB, bool alignedD>
YVEC_ALIGNED_LOOPS void MultiplyBlocks(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d,
                                       size_t count) {
  for (size_t i = 0; i < count; i += 4) {
    const __m128 lo = MultiplyTwo(LoadTwo<alignedA>(a + i), LoadTwo<alignedB>(b + i));
    const __m128 hi = MultiplyTwo(LoadTwo<alignedA>(a + i + 2), LoadTwo<alignedB>(b + i + 2));
    if (alignedD) {
      _mm_store_ps(&d[i].re, lo);
      _mm_store_ps(&d[i + 2].re, hi);
    } else {
      _mm_storeu_ps(&d[i].re, lo);
      _mm_storeu_ps(&d[i + 2].re, hi);
    }
  }
}

template <bool alignedD>
YVEC_ALIGNED_LOOPS void MultiplyBlocksTo(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* d,
                                         size_t count) {
  const bool alignedA = Addr(a) % 16 == 0, alignedB = Addr(b) % 16 == 0;
  if (alignedA) {
    alignedB ? MultiplyBlocks<true, true, alignedD>(a, b, d, count)
             : MultiplyBlocks<true, false, alignedD>(a, b, d, count);
  } else {
    alignedB ? MultiplyBlocks<false, true, alignedD>(a, b, d, count)
             : MultiplyBlocks<false, false, alignedD>(a, b, d, count);
  }
}

}  // namespace

extern "C" YVEC_ALIGNED_LOOPS void w7_ownsMul_32fc(const YVecComplex32f* a, const YVecComplex32f* b,
                                                   YVecComplex32f* dst, int32_t n) {
  int32_t i = 0;
  if (n >= 5) {
    const bool storesAligned = Addr(dst) % 8 == 0;
    if (storesAligned && Addr(dst) % 16 == 8) {
      MultiplyOne(a, b, dst);
      i = 1;
    }
    const int32_t whole = (n - i) / 4 * 4;
    if (storesAligned) {
      MultiplyBlocksTo<true>(a + i, b + i, dst + i, static_cast<size_t>(whole));
    } else {
      MultiplyBlocksTo<false>(a + i, b + i, dst + i, static_cast<size_t>(whole));
    }
    i += whole;
  }
  for (; i < n; ++i) MultiplyOne(a + i, b + i, dst + i);
}

extern "C" YVecStatus w7_ippsDotProd_32f(const float* src1, const float* src2, int32_t len, float* pDp) {
  if (!src1 || !src2 || !pDp) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  w7_DotProd_32f(src1, src2, len, pDp);
  return YVec::kOk;
}
