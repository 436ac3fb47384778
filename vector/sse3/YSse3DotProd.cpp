// Dot products of the SSE3 build.
// Kept apart from the SSSE3 dot product: a misaligned pair is stepped singly
// until the chosen source is aligned and the other read with LDDQU, where the
// SSSE3 build joins aligned lines with PALIGNR.
#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstddef>
#include <type_traits>

#include "vector/YVectorBasics.h"
#include "vector/YVectorLoops.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/YVectorBits.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Aligned16;
using YSimdOps::Address;
// Single elements are read wherever they lie: a source need not be 4-byte aligned.
inline float Ld(const float* p) { return YVecBits::Load(p); }

inline __m128 LoadFloats(const float* p, std::true_type) { return _mm_load_ps(p); }
inline __m128 LoadFloats(const float* p, std::false_type) {
  return _mm_castsi128_ps(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Element j of each 16 into lane j % 4 of sum j / 4; the sums stay in
// registers and one index serves both vectors. Operand order decides which
// of two NaNs a result keeps (vector/YVectorOrderedAdd.h): the block products
// take the second source first, the pair steps add the product to the sum.
// An aligned first source is read by the multiplication itself.
inline __m128 TimesFloats(__m128 x, const float* p, std::true_type) { return YVecOrderedMulAligned(x, p); }
inline __m128 TimesFloats(__m128 x, const float* p, std::false_type) {
  return YVecOrderedMul(x, LoadFloats(p, std::false_type()));
}

template <bool alignedA, bool alignedB>
YVEC_ALIGNED_LOOPS void SixteenAtATime(const float* a, const float* b, size_t count, __m128* acc) {
  __m128 s0 = acc[0], s1 = acc[1], s2 = acc[2], s3 = acc[3];
  const std::integral_constant<bool, alignedA> kA;
  const std::integral_constant<bool, alignedB> kB;
  for (size_t i = 0; i < count; i += 16) {
    s0 = YVecOrderedAdd(s0, TimesFloats(LoadFloats(b + i, kB), a + i, kA));
    s1 = YVecOrderedAdd(s1, TimesFloats(LoadFloats(b + i + 4, kB), a + i + 4, kA));
    s2 = YVecOrderedAdd(s2, TimesFloats(LoadFloats(b + i + 8, kB), a + i + 8, kA));
    s3 = YVecOrderedAdd(s3, TimesFloats(LoadFloats(b + i + 12, kB), a + i + 12, kA));
  }
  acc[0] = s0, acc[1] = s1, acc[2] = s2, acc[3] = s3;
}

}  // namespace

extern "C" YVEC_ALIGNED_LOOPS void t7_DotProd_32f(const float* a, const float* b, int32_t count, float* result) {
  if (count <= 15) {
    *result = YVecShortDotProduct(a, b, count);
    return;
  }
  __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  const int32_t blocks = count / 16 * 16;
  if (Aligned16(a) && Aligned16(b)) {
    // The common case straight to its loop, with nothing set up for steps.
    SixteenAtATime<true, true>(a, b, static_cast<size_t>(blocks), acc);
    *result = YVecDotProductEnd(acc[0], acc[1], acc[2], acc[3], a + blocks, b + blocks, count - blocks);
    return;
  }
  float lane0 = 0.0f;  // lane 0 of the first accumulator, kept apart for the single steps
  float lane1 = 0.0f;
  const bool chooseFirst = (Address(b) & 3) != 0 && (Address(a) & 3) == 0;
  const float* chosen = chooseFirst ? a : b;
  const bool allSingle = (Address(chosen) & 3) != 0;
  while (count > 0 && (allSingle || !Aligned16(chosen))) {
    lane0 = YVecOrderedAdd(lane0, YVecOrderedMul(Ld(a), Ld(b)));
    ++a;
    ++b;
    ++chosen;
    --count;
  }
  acc[0] = _mm_set_ps(0.0f, 0.0f, lane1, lane0);
  // Aligned or not is the same for all four vectors of a step and for every
  // step: decided once, outside the loop.
  const int32_t whole = count / 16 * 16;
  if (Aligned16(a)) {
    if (Aligned16(b)) {
      SixteenAtATime<true, true>(a, b, static_cast<size_t>(whole), acc);
    } else {
      SixteenAtATime<true, false>(a, b, static_cast<size_t>(whole), acc);
    }
  } else {
    SixteenAtATime<false, true>(a, b, static_cast<size_t>(whole), acc);
  }
  a += whole;
  b += whole;
  count -= whole;
  *result = YVecDotProductEnd(acc[0], acc[1], acc[2], acc[3], a, b, count);
}

extern "C" void t7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t count, YVecComplex32f* result) {
  // Lanes 0 and 1 hold one complex partial sum, lanes 2 and 3 another.
  float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float y[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  auto add = [](float* acc, int half, float r, const YVecComplex32f& c) {
    acc[2 * half] = acc[2 * half] + r * c.re;
    acc[2 * half + 1] = acc[2 * half + 1] + r * c.im;
  };
  int32_t i = 0;
  const uintptr_t complexAlign = Address(b) & 15;
  int perPair = 0;  // elements per iteration
  if ((complexAlign & 7) == 0) {
    if (complexAlign == 8 && count > 0) {
      add(x, 0, a[0], b[0]);
      i = 1;
    }
    perPair = ((Address(a + i) & 3) != 0 && !Aligned16(a + i)) ? 6 : 12;
  } else {
    perPair = 6;
  }
  for (; count - i >= perPair; i += perPair) {
    for (int p = 0; p < perPair / 2; ++p) {
      float* acc = (perPair == 12) ? (p % 2 == 0 ? x : y) : (p == 1 ? y : x);
      add(acc, 0, a[i + 2 * p], b[i + 2 * p]);
      add(acc, 1, a[i + 2 * p + 1], b[i + 2 * p + 1]);
    }
  }
  for (; i < count; ++i) add(x, 0, a[i], b[i]);
  float s[4];
  for (int k = 0; k < 4; ++k) s[k] = x[k] + y[k];
  result->re = s[0] + s[2];
  result->im = s[1] + s[3];
}

extern "C" YVecStatus t7_ippsDotProd_32f(const float* src1, const float* src2, int32_t len, float* dp) {
  if (!src1 || !src2 || !dp) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  t7_DotProd_32f(src1, src2, len, dp);
  return YVec::kOk;
}
