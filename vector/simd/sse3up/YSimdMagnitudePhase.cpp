// Complex magnitude and phase of the SSE3, SSSE3 and SSE4.1 builds: reciprocal and
// reciprocal-square-root estimates refined by one Newton step.
// Infinite sums take the exact root here and out-of-range phase lanes the exact
// arctangent; the SSE2 build's (vector/sse2/YSse2Magnitude.cpp,
// YSse2Phase.cpp) keep the estimates, so they stay apart.
#include <emmintrin.h>
#include <pmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "vector/simd/YSimdBuild.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorOrderedAdd.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

using YSimdOps::Address;

inline __m128 Bits(uint32_t b) { return _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(b))); }

const uint32_t kSmallestNormal = 0x00800000u;  // 2^-126

// Refined root of the magnitude kernel: a = s*r, b = r*a, (a * -0.5) * (b - 3).
inline __m128 RefinedRoot(__m128 s) {
  const __m128 r = _mm_rsqrt_ps(s);
  const __m128 a = _mm_mul_ps(s, r);
  const __m128 b = _mm_mul_ps(r, a);
  return _mm_mul_ps(_mm_mul_ps(a, _mm_set1_ps(-0.5f)), _mm_sub_ps(b, _mm_set1_ps(3.0f)));
}

// Sums the estimate cannot serve: at or below 2^-126 (zero and subnormals),
// NaN, and +infinity (whose estimate 0 would give NaN instead of infinity).
inline __m128 NeedsExactRoot(__m128 s) {
  const __m128 small = _mm_cmple_ps(s, Bits(kSmallestNormal));
  const __m128 nan = _mm_cmpunord_ps(s, s);
  const __m128 inf = _mm_cmpeq_ps(s, Bits(0x7F800000u));
  return _mm_or_ps(_mm_or_ps(small, nan), inf);
}

// Sums of squares of four complex elements held in two vectors (re, im, re,
// im). The real part's square is the first operand: of two NaNs, its comes
// out in every optimisation (vector/YVectorOrderedAdd.h).
inline __m128 SumOfSquares(__m128 lo, __m128 hi) {
  const __m128 a = _mm_mul_ps(lo, lo);
  const __m128 b = _mm_mul_ps(hi, hi);
  const __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
  return YVecOrderedAdd(re, im);
}

// A group of up to eight elements: all correctly rounded roots when any sum
// needs one, all refined roots otherwise.
void MagnitudeGroup(const YVecComplex32f* src, float* dst, int32_t count) {
  alignas(16) YVecComplex32f in[8];
  for (int32_t i = 0; i < 8; ++i) in[i] = src[i < count ? i : 0];  // surplus lanes copy a loaded one
  const float* f = reinterpret_cast<const float*>(in);
  const __m128 s0 = SumOfSquares(_mm_load_ps(f), _mm_load_ps(f + 4));
  const __m128 s1 = SumOfSquares(_mm_load_ps(f + 8), _mm_load_ps(f + 12));
  const bool exact = _mm_movemask_ps(_mm_or_ps(NeedsExactRoot(s0), NeedsExactRoot(s1))) != 0;
  alignas(16) float out[8];
  _mm_store_ps(out, exact ? _mm_sqrt_ps(s0) : RefinedRoot(s0));
  _mm_store_ps(out + 4, exact ? _mm_sqrt_ps(s1) : RefinedRoot(s1));
  std::memcpy(dst, out, static_cast<size_t>(count) * 4);
}

}  // namespace

extern "C" void YSIMD(ownippsMagn_32fc32f)(const YVecComplex32f* src, float* dst, int32_t len) {
  int32_t i = 0;
  for (; i < len && (Address(dst + i) & 12) != 0; ++i) {
    const float re = src[i].re, im = src[i].im;
    const float s = YVecOrderedAdd(re * re, im * im);
    const __m128 v = _mm_set_ss(s);
    const bool exact = !(s >= 1.17549435e-38f) || s == INFINITY;  // below 2^-126, NaN or infinite
    float result;
    if (exact) {
      result = _mm_cvtss_f32(_mm_sqrt_ss(v));
    } else {
      const __m128 r = _mm_rsqrt_ss(v);
      const __m128 a = _mm_mul_ss(v, r);
      const __m128 b = _mm_mul_ss(r, a);
      result = _mm_cvtss_f32(_mm_mul_ss(_mm_mul_ss(a, _mm_set_ss(-0.5f)), _mm_sub_ss(b, _mm_set_ss(3.0f))));
    }
    std::memcpy(dst + i, &result, 4);
  }
  const bool dstAligned = (Address(dst + i) & 15) == 0;
  const bool srcAligned = (Address(src + i) & 15) == 0;
  for (; len - i >= 8; i += 8) {
    const float* f = reinterpret_cast<const float*>(src + i);
    __m128 v[4];
    for (int k = 0; k < 4; ++k) v[k] = srcAligned && dstAligned ? _mm_load_ps(f + 4 * k) : _mm_loadu_ps(f + 4 * k);
    const __m128 s0 = SumOfSquares(v[0], v[1]);
    const __m128 s1 = SumOfSquares(v[2], v[3]);
    const bool exact = _mm_movemask_ps(_mm_or_ps(NeedsExactRoot(s0), NeedsExactRoot(s1))) != 0;
    const __m128 r0 = exact ? _mm_sqrt_ps(s0) : RefinedRoot(s0);
    const __m128 r1 = exact ? _mm_sqrt_ps(s1) : RefinedRoot(s1);
    if (dstAligned) {
      _mm_store_ps(dst + i, r0);
      _mm_store_ps(dst + i + 4, r1);
    } else {
      _mm_storeu_ps(dst + i, r0);
      _mm_storeu_ps(dst + i + 4, r1);
    }
  }
  if (i < len) MagnitudeGroup(src + i, dst + i, len - i);
}

// ---- phase ----

namespace {

// Four phases from four real and four imaginary parts.
__m128 Phase4(__m128 re, __m128 im) {
  const __m128 magnitude = Bits(0x7FFFFFFFu);
  const __m128 sign = Bits(0x80000000u);
  const __m128 x = _mm_and_ps(re, magnitude);
  const __m128 y = _mm_and_ps(im, magnitude);
  const __m128 imSign = _mm_and_ps(im, sign);
  const __m128 reNegative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(re), 31));
  // Bit patterns of non-negative floats order like the values; a NaN sorts above infinity.
  const __m128 swapped = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_castps_si128(y), _mm_castps_si128(x)));
  const __m128 n = _mm_or_ps(_mm_and_ps(swapped, x), _mm_andnot_ps(swapped, y));
  __m128 d = _mm_or_ps(_mm_and_ps(swapped, y), _mm_andnot_ps(swapped, x));
  const __m128 two = Bits(0x40000000u);
  const __m128 zeroDivisor = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(d), _mm_setzero_si128()));
  d = _mm_or_ps(_mm_and_ps(zeroDivisor, two), _mm_andnot_ps(zeroDivisor, d));
  const __m128 r = _mm_rcp_ps(d);
  const __m128 r2 = _mm_mul_ps(_mm_sub_ps(two, _mm_mul_ps(d, r)), r);
  const __m128 q = YVecOrderedMul(n, r2);  // of two NaNs, the numerator's
  const __m128 w = _mm_mul_ps(q, q);
  const __m128 one = Bits(0x3F800000u);
  __m128 p = _mm_add_ps(_mm_mul_ps(Bits(0x3C0C443Bu), w), Bits(0x3E8F9E4Bu));
  p = _mm_add_ps(_mm_mul_ps(p, w), Bits(0x3F8F63D4u));
  p = _mm_add_ps(_mm_mul_ps(p, w), one);
  p = _mm_mul_ps(p, q);
  __m128 den = _mm_add_ps(_mm_mul_ps(Bits(0x3D48C6ABu), w), Bits(0x3F10A5DFu));
  den = _mm_add_ps(_mm_mul_ps(den, w), Bits(0x3FBA0E7Du));
  den = _mm_add_ps(_mm_mul_ps(den, w), one);
  const __m128 s = _mm_rcp_ps(den);
  const __m128 s2 = _mm_mul_ps(s, _mm_sub_ps(two, _mm_mul_ps(den, s)));
  __m128 a = _mm_mul_ps(s2, p);
  a = _mm_or_ps(_mm_and_ps(swapped, _mm_sub_ps(Bits(0x3FC90FDBu), a)), _mm_andnot_ps(swapped, a));
  a = _mm_or_ps(_mm_and_ps(reNegative, _mm_sub_ps(Bits(0x40490FDBu), a)), _mm_andnot_ps(reNegative, a));
  __m128 result = _mm_or_ps(a, imSign);
  // Where the larger part is infinite, subnormal or 2^126 and above, the
  // estimates lose the angle (NaN or a bare axis angle); those lanes take
  // the exactly computed angle instead.
  const __m128i dBits = _mm_castps_si128(d);
  const __m128i tooSmall = _mm_cmplt_epi32(dBits, _mm_set1_epi32(0x00800000));
  const __m128i tooLarge = _mm_and_si128(_mm_cmpgt_epi32(dBits, _mm_set1_epi32(0x7E7FFFFF)),
                                         _mm_cmplt_epi32(dBits, _mm_set1_epi32(0x7F800001)));
  const __m128i outside = _mm_andnot_si128(_mm_castps_si128(zeroDivisor), _mm_or_si128(tooSmall, tooLarge));
  if (_mm_movemask_epi8(outside) != 0) {
    alignas(16) float res[4], rs[4], is[4];
    alignas(16) int32_t mask[4];
    _mm_store_ps(res, result);
    _mm_store_ps(rs, re);
    _mm_store_ps(is, im);
    _mm_store_si128(reinterpret_cast<__m128i*>(mask), outside);
    for (int k = 0; k < 4; ++k) {
      if (mask[k]) res[k] = static_cast<float>(std::atan2(static_cast<double>(is[k]), static_cast<double>(rs[k])));
    }
    result = _mm_load_ps(res);
  }
  return result;
}

// A group of one to four elements: surplus lanes copy the first.
void PhaseGroup(const float* re, const float* im, std::ptrdiff_t stride, float* dst, int32_t count) {
  alignas(16) float r[4], m[4], out[4];
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t from = k < count ? k : 0;
    r[k] = re[from * stride];
    m[k] = im[from * stride];
  }
  _mm_store_ps(out, Phase4(_mm_load_ps(r), _mm_load_ps(m)));
  std::memcpy(dst, out, static_cast<size_t>(count) * 4);
}

}  // namespace

extern "C" void YSIMD(Pase_32fc_A6)(const YVecComplex32f* src, float* dst, int32_t len) {
  const float* f = reinterpret_cast<const float*>(src);
  int32_t i = 0;
  const int32_t j = static_cast<int32_t>((Address(dst) & 15) / 4);
  if (j != 0) {
    i = 4 - j < len ? 4 - j : len;
    PhaseGroup(f, f + 1, 2, dst, i);
  }
  for (; len - i >= 8; i += 8) {
    const float* p = f + 2 * i;
    const __m128 v0 = _mm_loadu_ps(p), v1 = _mm_loadu_ps(p + 4), v2 = _mm_loadu_ps(p + 8), v3 = _mm_loadu_ps(p + 12);
    _mm_storeu_ps(dst + i, Phase4(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1))));
    _mm_storeu_ps(dst + i + 4,
                  Phase4(_mm_shuffle_ps(v2, v3, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(3, 1, 3, 1))));
  }
  if (len - i >= 4) {
    PhaseGroup(f + 2 * i, f + 2 * i + 1, 2, dst + i, 4);
    i += 4;
  }
  if (i < len) PhaseGroup(f + 2 * i, f + 2 * i + 1, 2, dst + i, len - i);
}

extern "C" void YSIMD(Pase_32f_A6)(const float* re, const float* im, float* dst, int32_t len) {
  int32_t i = 0;
  const int32_t j = static_cast<int32_t>((Address(dst) & 15) / 4);
  if (j != 0) {
    i = 4 - j < len ? 4 - j : len;
    PhaseGroup(re, im, 1, dst, i);
  }
  for (; len - i >= 8; i += 8) {
    _mm_storeu_ps(dst + i, Phase4(_mm_loadu_ps(re + i), _mm_loadu_ps(im + i)));
    _mm_storeu_ps(dst + i + 4, Phase4(_mm_loadu_ps(re + i + 4), _mm_loadu_ps(im + i + 4)));
  }
  if (len - i >= 4) {
    PhaseGroup(re + i, im + i, 1, dst + i, 4);
    i += 4;
  }
  if (i < len) PhaseGroup(re + i, im + i, 1, dst + i, len - i);
}
