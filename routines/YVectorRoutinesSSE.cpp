// Vector forms of the audio array routines (SSE and SSE2). Heads and tails
// use the scalar formulas of YVectorRoutinesDetail.h, so the element-wise
// results match the plain loops exactly.

#include <emmintrin.h>

#include <cstdint>

#include "routines/YVectorRoutines.h"
#include "routines/YVectorRoutinesDetail.h"

using namespace YVectorDetail;

namespace {

// Tests for a 16-byte boundary, the width of one vector register.
inline bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

// Single elements until `anchor` reaches a 16-byte boundary, then blocks of
// 16 and of 4, then single elements.
template <typename Scalar, typename Vector>
inline void Run(const void* anchor, size_t elementSize, int32 n, Scalar scalar, Vector vector) {
    // With a float anchor 8 bytes past a boundary and n = 23, elements 0 and 1 go singly, 2 to 17
    // as one block of 16, 18 to 21 as one of 4, and 22 singly. An anchor that is not a multiple of
    // its element size never reaches a boundary, so everything then goes through scalar.
    int32 i = 0;
    const char* a = static_cast<const char*>(anchor);
    while (i < n && !Aligned(a + size_t(i) * elementSize)) scalar(i++);
    // Each index is passed exactly once and in ascending order, which lets callbacks update their
    // arrays in place.
    for (; i + 16 <= n; i += 16) {
        vector(i);
        vector(i + 4);
        vector(i + 8);
        vector(i + 12);
    }
    for (; i + 4 <= n; i += 4) vector(i);
    for (; i < n; ++i) scalar(i);
}

// Unaligned access is used throughout because Run lines up only the anchor; the other arrays may
// sit at any offset.
inline __m128 Load(const float* p) { return _mm_loadu_ps(p); }
inline void Store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
inline float Lane0(__m128 v) { return _mm_cvtss_f32(v); }

// Every bit except the sign, so the AND in AbsV matches the scalar Abs bit for bit, including for
// -0.0 and NaN.
const __m128 kAbsMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));

// Four partial sums: head and tail elements go into lane 0; the lanes end as
// (lane0 + lane2) + (lane1 + lane3).
template <typename Scalar, typename Vector>
inline float Sum(const float* anchor, int32 n, Scalar scalar, Vector vector) {
    // Zero lanes make an empty array sum to 0 and lanes that receive nothing harmless.
    __m128 acc = _mm_setzero_ps();
    // The single-element add changes lane 0 only and carries the other three partial sums through;
    // a four-lane operation in its place would also work on lanes that hold no new element.
    Run(anchor, sizeof(float), n,
        [&](int32 i) { acc = _mm_add_ss(acc, _mm_set_ss(scalar(i))); },
        [&](int32 i) { acc = _mm_add_ps(acc, vector(i)); });
    alignas(16) float l[4];
    _mm_store_ps(l, acc);
    // For 1 to 8 on an aligned array the lanes hold 6, 8, 10 and 12, giving (6 + 10) + (8 + 12) =
    // 36. This grouping differs from a left-to-right sum, so the last bits may differ from the
    // plain loop.
    return (l[0] + l[2]) + (l[1] + l[3]);
}

// Extremes start from the first four elements and continue at element 4.
template <typename Op, typename OpS, typename Map>
inline float Extreme(const float* x, int32 n, Op op, OpS ops, Map map) {
    // The main path loads four elements at once, which would read past the end of a shorter array.
    if (n < 4) {
        // Short arrays: the elements there are, none read beyond them.
        if (n <= 0) return 0.0f;
        // The map is applied to the first element as well, so a single negative value still yields
        // its magnitude when AbsV is used.
        float m = Lane0(map(_mm_set_ss(x[0])));
        for (int32 i = 1; i < n; ++i) m = Lane0(ops(_mm_set_ss(m), map(_mm_set_ss(x[i]))));
        return m;
    }
    // Seeding with real elements rather than zeros keeps the maximum of all-negative and the
    // minimum of all-positive data correct.
    __m128 acc = map(Load(x));
    // Run counts from 0 at x + 4, hence the added 4 in both callbacks. The accumulator is always
    // the first operand: on a NaN these instructions return the second, so a NaN in a lane gives
    // way to the next number there.
    Run(x + 4, sizeof(float), n - 4,
        [&](int32 i) { acc = ops(acc, map(_mm_set_ss(x[4 + i]))); },
        [&](int32 i) { acc = op(acc, map(Load(x + 4 + i))); });
    alignas(16) float l[4];
    _mm_store_ps(l, acc);
    // Folds the four lanes pairwise into one with the single-lane operation.
    const float a = Lane0(ops(_mm_set_ss(l[0]), _mm_set_ss(l[2])));
    const float b = Lane0(ops(_mm_set_ss(l[1]), _mm_set_ss(l[3])));
    return Lane0(ops(_mm_set_ss(a), _mm_set_ss(b)));
}

inline __m128 Same(__m128 v) { return v; }
inline __m128 AbsV(__m128 v) { return _mm_and_ps(v, kAbsMask); }
// The instruction returns its second operand on a tie or a NaN, just as the scalar Max does with a
// > b ? a : b. Swapping the arguments would break that agreement.
inline __m128 MaxV(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128 MinV(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128 MaxS(__m128 a, __m128 b) { return _mm_max_ss(a, b); }
inline __m128 MinS(__m128 a, __m128 b) { return _mm_min_ss(a, b); }

// Nearest integer (the processor's rounding mode, ties to even).
inline int32 Nearest(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
// Wraps instead of saturating: 40000 becomes -25536, and the out-of-range result 0x80000000
// becomes 0.
inline int16 Low16(int32 v) { return int16(uint16(uint32(v))); }

// Low 16 bits of four 32-bit results, in the low half of the vector.
inline void StoreLow16(int16* dst, __m128i v) {
    // Sign-extends the low half of each lane so that the saturating pack below finds every value
    // already in range. Without it 40000 would be packed as 32767, while the single-element path
    // stores -25536.
    v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    // Only the low 8 bytes are written, exactly four int16 values, so the last block does not run
    // past the array.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packs_epi32(v, v));
}

}  // namespace

extern "C" {

// Less than four elements take a separate path in Extreme, and an empty array gives 0 as in the
// plain loop.
void asm_GetMax(const float* x, int32 n, float* out) { *out = Extreme(x, n, MaxV, MaxS, Same); }
void asm_GetMin(const float* x, int32 n, float* out) { *out = Extreme(x, n, MinV, MinS, Same); }
// The two searches run one after the other over the whole array, with the minimum stored before
// the second starts.
void asm_GetRange(const float* x, int32 n, float* min, float* max) {
    *min = Extreme(x, n, MinV, MinS, Same);
    *max = Extreme(x, n, MaxV, MaxS, Same);
}
void asm_GetMaxAbs(const float* x, int32 n, float* out) { *out = Extreme(x, n, MaxV, MaxS, AbsV); }

void asm_GetSum(const float* x, int32 n, float* out) {
    *out = Sum(x, n, [x](int32 i) { return x[i]; }, [x](int32 i) { return Load(x + i); });
}
void asm_GetSumAbs(const float* x, int32 n, float* out) {
    *out = Sum(x, n, [x](int32 i) { return Abs(x[i]); }, [x](int32 i) { return AbsV(Load(x + i)); });
}
// Squares are formed per element and only the adding is split over lanes, so any difference from
// the plain loop comes from the order of the additions.
void asm_GetSumSqr(const float* x, int32 n, float* out) {
    *out = Sum(x, n, [x](int32 i) { return x[i] * x[i]; },
               [x](int32 i) {
                   const __m128 v = Load(x + i);
                   return _mm_mul_ps(v, v);
               });
}
// Alignment follows b; a is read with unaligned loads and may have a different offset.
void asm_GetSumOfMultiplies(const float* a, const float* b, int32 n, float* out) {
    *out = Sum(b, n, [a, b](int32 i) { return a[i] * b[i]; },
               [a, b](int32 i) { return _mm_mul_ps(Load(a + i), Load(b + i)); });
}

void asm_Add(float* x, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(x, 4, n, [=](int32 i) { x[i] += v; }, [=](int32 i) { Store(x + i, _mm_add_ps(Load(x + i), vv)); });
}
void asm_AddDst(float* dst, const float* src, int32 n) {
    Run(dst, 4, n, [=](int32 i) { dst[i] += src[i]; },
        [=](int32 i) { Store(dst + i, _mm_add_ps(Load(dst + i), Load(src + i))); });
}
void asm_Subtract(float* dst, const float* src, int32 n) {
    Run(dst, 4, n, [=](int32 i) { dst[i] = dst[i] - src[i]; },
        [=](int32 i) { Store(dst + i, _mm_sub_ps(Load(dst + i), Load(src + i))); });
}
// The lower bound comes first and the upper last, with the element as first operand of the
// maximum. That sends NaN to low and lets high win if the bounds cross, in both the single and the
// four-element path.
void asm_Limit(float* x, int32 n, float low, float high) {
    const __m128 lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    Run(x, 4, n, [=](int32 i) { x[i] = Min(Max(x[i], low), high); },
        [=](int32 i) { Store(x + i, _mm_min_ps(_mm_max_ps(Load(x + i), lo), hi)); });
}
void asm_MultiplySrc(float* x, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(x, 4, n, [=](int32 i) { x[i] *= v; }, [=](int32 i) { Store(x + i, _mm_mul_ps(Load(x + i), vv)); });
}
void asm_MultiplySrcDst(float* dst, const float* src, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst, 4, n, [=](int32 i) { dst[i] = src[i] * v; },
        [=](int32 i) { Store(dst + i, _mm_mul_ps(Load(src + i), vv)); });
}
// Blocks are lined up on dst1 alone, while dst2 and src are accessed unaligned.
void asm_MultiplySrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst1, 4, n, [=](int32 i) { dst1[i] = dst2[i] = src[i] * v; },
        [=](int32 i) {
            const __m128 y = _mm_mul_ps(Load(src + i), vv);
            Store(dst1 + i, y);
            Store(dst2 + i, y);
        });
}
void asm_MultiplyAddSrcDst(float* dst, const float* src, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst, 4, n, [=](int32 i) { dst[i] = dst[i] + src[i] * v; },
        [=](int32 i) { Store(dst + i, _mm_add_ps(Load(dst + i), _mm_mul_ps(Load(src + i), vv))); });
}
// Adds one shared product to two destinations, computing it once per element or block.
void asm_MultiplyAddSrcDst2(float* dst1, float* dst2, const float* src, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst1, 4, n,
        [=](int32 i) {
            const float y = src[i] * v;
            dst1[i] = dst1[i] + y;
            dst2[i] = dst2[i] + y;
        },
        [=](int32 i) {
            const __m128 y = _mm_mul_ps(Load(src + i), vv);
            // The first sum is stored before dst2 is loaded. If both destinations are the same
            // array, the product is therefore added twice, as in the plain loop.
            Store(dst1 + i, _mm_add_ps(Load(dst1 + i), y));
            Store(dst2 + i, _mm_add_ps(Load(dst2 + i), y));
        });
}
void asm_MultiplyArraysSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    Run(dst, 4, n, [=](int32 i) { dst[i] = a[i] * b[i]; },
        [=](int32 i) { Store(dst + i, _mm_mul_ps(Load(a + i), Load(b + i))); });
}
// Multiplies a by b before applying v, in the same grouping as the single-element path, so an
// element's value does not depend on which path Run picks for it.
void asm_MultiplyArraysSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst, 4, n, [=](int32 i) { dst[i] = (a[i] * b[i]) * v; },
        [=](int32 i) { Store(dst + i, _mm_mul_ps(_mm_mul_ps(Load(a + i), Load(b + i)), vv)); });
}
void asm_MultiplyArraysSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b, int32 n,
                                     float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst1, 4, n, [=](int32 i) { dst1[i] = dst2[i] = (a[i] * b[i]) * v; },
        [=](int32 i) {
            const __m128 y = _mm_mul_ps(_mm_mul_ps(Load(a + i), Load(b + i)), vv);
            Store(dst1 + i, y);
            Store(dst2 + i, y);
        });
}
// The two products are rounded separately and then added, so the result matches the plain
// expression a * va + b * vb.
void asm_MultiplyAndAddArrays(float* dst, const float* a, float va, const float* b, float vb, int32 n) {
    const __m128 vA = _mm_set1_ps(va), vB = _mm_set1_ps(vb);
    Run(dst, 4, n, [=](int32 i) { dst[i] = a[i] * va + b[i] * vb; },
        [=](int32 i) {
            Store(dst + i, _mm_add_ps(_mm_mul_ps(Load(a + i), vA), _mm_mul_ps(Load(b + i), vB)));
        });
}
void asm_MultiplyArraysAddSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    Run(dst, 4, n, [=](int32 i) { dst[i] = dst[i] + a[i] * b[i]; },
        [=](int32 i) { Store(dst + i, _mm_add_ps(Load(dst + i), _mm_mul_ps(Load(a + i), Load(b + i)))); });
}
// The scaled product is finished before the destination is added; folding v in at another point
// would change the rounding.
void asm_MultiplyArraysAddSrc2DstValue(float* dst, const float* a, const float* b, int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst, 4, n, [=](int32 i) { dst[i] = dst[i] + (a[i] * b[i]) * v; },
        [=](int32 i) {
            Store(dst + i, _mm_add_ps(Load(dst + i), _mm_mul_ps(_mm_mul_ps(Load(a + i), Load(b + i)), vv)));
        });
}
void asm_MultiplyArraysAddSrc2Dst2Value(float* dst1, float* dst2, const float* a, const float* b,
                                        int32 n, float v) {
    const __m128 vv = _mm_set1_ps(v);
    Run(dst1, 4, n,
        [=](int32 i) {
            const float y = (a[i] * b[i]) * v;
            dst1[i] = dst1[i] + y;
            dst2[i] = dst2[i] + y;
        },
        [=](int32 i) {
            const __m128 y = _mm_mul_ps(_mm_mul_ps(Load(a + i), Load(b + i)), vv);
            Store(dst1 + i, _mm_add_ps(Load(dst1 + i), y));
            Store(dst2 + i, _mm_add_ps(Load(dst2 + i), y));
        });
}

namespace {
// Four complex products: real and imaginary parts separated, multiplied,
// and interleaved again.
inline void Complex4(const float* a, const float* b, __m128* lo, __m128* hi) {
    // Everything is loaded before the caller stores anything, so a destination equal to a or b
    // still yields correct products.
    const __m128 a0 = Load(a), a1 = Load(a + 4), b0 = Load(b), b1 = Load(b + 4);
    // Picks lanes 0 and 2 of both registers, the real parts of four numbers; the next shuffle
    // picks lanes 1 and 3, the imaginary parts. The order of the four numbers is kept.
    const __m128 ar = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 ai = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 br = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 bi = _mm_shuffle_ps(b0, b1, _MM_SHUFFLE(3, 1, 3, 1));
    // Applies (ar + i ai)(br + i bi) to four numbers at once. The imaginary sum has its terms
    // swapped against the plain loop, which does not change the value.
    const __m128 re = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
    const __m128 im = _mm_add_ps(_mm_mul_ps(ai, br), _mm_mul_ps(ar, bi));
    *lo = _mm_unpacklo_ps(re, im);
    *hi = _mm_unpackhi_ps(re, im);
}
}  // namespace

void asm_MultiplyArraysComplexSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    // Needed before the mask below: for n = -1, n & 3 is 3, and three numbers would be processed.
    if (n <= 0) return;
    // The remainder goes first so that the rest is a multiple of four. With n = 7 the plain loop
    // handles 0 to 2 and one block handles 3 to 6.
    const int32 single = n & 3;
    YVectorPlain::MultiplyArraysComplexSrc2Dst(dst, a, b, single);
    for (int32 k = single; k < n; k += 4) {
        __m128 lo, hi;
        // k counts complex numbers, so the float offset is 2 * k, and one block fills eight
        // floats.
        Complex4(a + 2 * k, b + 2 * k, &lo, &hi);
        Store(dst + 2 * k, lo);
        Store(dst + 2 * k + 4, hi);
    }
}
// Splits the work as the overwriting form does, but adds each product to the destination.
void asm_MultiplyArraysComplexAddSrc2Dst(float* dst, const float* a, const float* b, int32 n) {
    if (n <= 0) return;
    const int32 single = n & 3;
    YVectorPlain::MultiplyArraysComplexAddSrc2Dst(dst, a, b, single);
    for (int32 k = single; k < n; k += 4) {
        __m128 lo, hi;
        Complex4(a + 2 * k, b + 2 * k, &lo, &hi);
        Store(dst + 2 * k, _mm_add_ps(Load(dst + 2 * k), lo));
        Store(dst + 2 * k + 4, _mm_add_ps(Load(dst + 2 * k + 4), hi));
    }
}

void asm_ConvertInt16toFloat(float* dst, const int16* src, int32 n, float scale) {
    const __m128 s = _mm_set1_ps(scale);
    Run(dst, 4, n, [=](int32 i) { dst[i] = float(src[i]) * scale; },
        [=](int32 i) {
            // Loads just 8 bytes, the four int16 values of this block, so nothing beyond the
            // source's end is read.
            const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
            // Doubling each value into both halves of a 32-bit lane and shifting right
            // arithmetically extends the sign: 0xFFFE becomes 0xFFFEFFFE and then -2.
            const __m128i d = _mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16);
            Store(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(d), s));
        });
}
// A float holds 24 significant bits, so larger integers are rounded before scaling: 16777217
// becomes 16777216.
void asm_ConvertInt32toFloat(float* dst, const int32* src, int32 n, float scale) {
    const __m128 s = _mm_set1_ps(scale);
    Run(dst, 4, n, [=](int32 i) { dst[i] = float(src[i]) * scale; },
        [=](int32 i) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            Store(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(d), s));
        });
}
// Rounds to nearest, where the plain loop truncates: a product of 2.7 gives 3 here and 2 there,
// and 2.5 gives 2 under ties to even. Values beyond int16 wrap.
void asm_ConvertFloattoInt16(int16* dst, const float* src, int32 n, float scale) {
    const __m128 s = _mm_set1_ps(scale);
    // The anchor is src because its elements are the 4-byte ones the given size describes; dst
    // advances by 2 bytes per element.
    Run(src, 4, n, [=](int32 i) { dst[i] = Low16(Nearest(src[i] * scale)); },
        [=](int32 i) { StoreLow16(dst + i, _mm_cvtps_epi32(_mm_mul_ps(Load(src + i), s))); });
}
// Rounds to nearest like the 16-bit form. NaN and products outside the int32 range give 0x80000000
// in both paths.
void asm_ConvertFloattoInt32(int32* dst, const float* src, int32 n, float scale) {
    const __m128 s = _mm_set1_ps(scale);
    Run(src, 4, n, [=](int32 i) { dst[i] = Nearest(src[i] * scale); },
        [=](int32 i) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_cvtps_epi32(_mm_mul_ps(Load(src + i), s)));
        });
}
void asm_ConvertFloattoInt16Limit(int16* dst, const float* src, int32 n, float scale, float low,
                                  float high) {
    const __m128 s = _mm_set1_ps(scale), lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    Run(src, 4, n, [=](int32 i) { dst[i] = Low16(Nearest(Min(Max(src[i], low), high) * scale)); },
        [=](int32 i) {
            // Limits in source units before scaling. The element is the first operand of the
            // maximum, so NaN becomes low instead of reaching the conversion.
            const __m128 v = _mm_min_ps(_mm_max_ps(Load(src + i), lo), hi);
            StoreLow16(dst + i, _mm_cvtps_epi32(_mm_mul_ps(v, s)));
        });
}
// Limiting first keeps large inputs from overflowing the conversion, provided the bounds times
// scale fit an int32.
void asm_ConvertFloattoInt32Limit(int32* dst, const float* src, int32 n, float scale, float low,
                                  float high) {
    const __m128 s = _mm_set1_ps(scale), lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    Run(src, 4, n, [=](int32 i) { dst[i] = Nearest(Min(Max(src[i], low), high) * scale); },
        [=](int32 i) {
            const __m128 v = _mm_min_ps(_mm_max_ps(Load(src + i), lo), hi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_cvtps_epi32(_mm_mul_ps(v, s)));
        });
}
// The decayed value is the first operand and src the second, so a NaN already in dst is replaced
// by the new source value.
void asm_MultiplyAndMaximize(float* dst, const float* src, int32 n, float mul, float add) {
    const __m128 m = _mm_set1_ps(mul), a = _mm_set1_ps(add);
    Run(dst, 4, n, [=](int32 i) { dst[i] = Max(dst[i] * mul + add, src[i]); },
        [=](int32 i) { Store(dst + i, _mm_max_ps(_mm_add_ps(_mm_mul_ps(Load(dst + i), m), a), Load(src + i))); });
}
void asm_ComputeMagnitudes(float* dst, const float* src, int32 n) {
    // Rounds n down to a multiple of four; with n = 10, two entries of dst are left as they were.
    // There is no single-element tail.
    const int32 whole = n > 0 ? n & ~3 : 0;
    for (int32 k = 0; k < whole; k += 4) {
        const __m128 v0 = Load(src + 2 * k), v1 = Load(src + 2 * k + 4);
        const __m128 re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
        // Four magnitudes come from eight source floats, for example (3, 4) gives sqrt(9 + 16) =
        // 5. The write index never overtakes the read index, so dst may be src.
        Store(dst + k, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im))));
    }
}

}  // extern "C"

namespace {

// Two resampling reads at a time in double precision.
template <typename S>
void Interpolate2(const double* position, const double* step, int32 n, const S* src, float* dst,
                  int32 lastIndex, double scale) {
    // A local copy is advanced and the caller's position stays unchanged.
    double p = *position;
    const __m128d half = _mm_set1_pd(0.5), sc = _mm_set1_pd(scale);
    int32 k = 0;
    for (; k + 2 <= n; k += 2) {
        // Both positions come from successive additions rather than p + 2 * step, so rounding
        // builds up just as it does in the plain loop.
        const double p0 = p;
        p += *step;
        const double p1 = p;
        p += *step;
        // Limits each index to 0..lastIndex, so the reads below span src[-1] to src[lastIndex +
        // 2]. Those guard elements must exist.
        const int32 i0 = ReadIndex(p0, lastIndex), i1 = ReadIndex(p1, lastIndex);
        // The set call takes the upper lane first, so the later read goes on the left and the
        // earlier one lands in lane 0, which is stored first.
        const __m128d t = _mm_set_pd(p1 - double(i1), p0 - double(i0));
        const __m128d sm1 = _mm_set_pd(src[i1 - 1], src[i0 - 1]);
        const __m128d s0 = _mm_set_pd(src[i1], src[i0]);
        const __m128d s1 = _mm_set_pd(src[i1 + 1], src[i0 + 1]);
        const __m128d s2 = _mm_set_pd(src[i1 + 2], src[i0 + 2]);
        const __m128d m0 = _mm_mul_pd(_mm_sub_pd(s1, sm1), half);
        const __m128d m1 = _mm_mul_pd(_mm_sub_pd(s2, s0), half);
        const __m128d d = _mm_sub_pd(s0, s1);
        const __m128d m0d = _mm_add_pd(m0, d);
        // Follows the order of operations in Cubic so that results agree exactly. For the samples
        // 0, 0, 1, 0 at fraction 0.5, a is -1.5 and b is -2, and the three steps below give
        // 0.5625.
        const __m128d a = _mm_add_pd(_mm_add_pd(m1, m0d), d);
        const __m128d b = _mm_add_pd(a, m0d);
        __m128d y = _mm_sub_pd(_mm_mul_pd(a, t), b);
        y = _mm_add_pd(_mm_mul_pd(y, t), m0);
        y = _mm_add_pd(_mm_mul_pd(y, t), s0);
        // Float sources pass 1.0 and skip this; int16 sources are brought to the -1..1 range
        // before rounding to float.
        if (scale != 1.0) y = _mm_mul_pd(y, sc);
        const __m128 f = _mm_cvtpd_ps(y);
        // The conversion leaves two floats in the low half, and only those 8 bytes are stored.
        _mm_storel_pi(reinterpret_cast<__m64*>(dst + k), f);
    }
    // An odd n leaves one read. By now p has advanced past all pairs and is exactly the position
    // of element k.
    if (k < n) {
        const int32 i = ReadIndex(p, lastIndex);
        double y = Cubic(src[i - 1], src[i], src[i + 1], src[i + 2], p - double(i));
        if (scale != 1.0) y = y * scale;
        dst[k] = float(y);
    }
}

// Pan transfer of four elements: l and r from the sources (times the
// envelope when there is one), then the gains, optionally added.
template <bool kEnvelope, bool kAdd>
void Pan(float* dstL, float* dstR, const float* srcL, const float* srcR, const float* env, int32 n,
         float LL, float LR, float RL, float RR) {
    // Each gain is repeated over four lanes once, before the loop, because it is constant for the
    // whole transfer.
    const __m128 gLL = _mm_set1_ps(LL), gLR = _mm_set1_ps(LR), gRL = _mm_set1_ps(RL), gRR = _mm_set1_ps(RR);
    Run(dstL, 4, n,
        [=](int32 i) {
            float l = srcL[i], r = srcR[i];
            // Without an envelope the callers pass a null env, so it may be touched only inside
            // this condition.
            if (kEnvelope) {
                l = l * env[i];
                r = r * env[i];
            }
            // Both outputs are computed from the copied inputs before either is stored, so source
            // and destination may be the same arrays.
            const float yl = LL * l + LR * r, yr = RL * l + RR * r;
            dstL[i] = kAdd ? dstL[i] + yl : yl;
            dstR[i] = kAdd ? dstR[i] + yr : yr;
        },
        [=](int32 i) {
            __m128 l = Load(srcL + i), r = Load(srcR + i);
            if (kEnvelope) {
                const __m128 e = Load(env + i);
                l = _mm_mul_ps(l, e);
                r = _mm_mul_ps(r, e);
            }
            __m128 yl = _mm_add_ps(_mm_mul_ps(gLL, l), _mm_mul_ps(gLR, r));
            __m128 yr = _mm_add_ps(_mm_mul_ps(gRL, l), _mm_mul_ps(gRR, r));
            // The mixed value is completed before the old contents are added, as in the plain
            // loop, which keeps the rounding equal.
            if (kAdd) {
                yl = _mm_add_ps(Load(dstL + i), yl);
                yr = _mm_add_ps(Load(dstR + i), yr);
            }
            Store(dstL + i, yl);
            Store(dstR + i, yr);
        });
}

// The curve's x values by repeated addition, evaluated two at a time.
template <typename T, typename Eval2>
void Curve2(T* dst, const double* x0, const double* dx, int32 n, Eval2 eval) {
    // x is advanced in double even when T is float, so the output type does not affect where the
    // curve is sampled.
    double x = *x0;
    int32 k = 0;
    for (; k + 2 <= n; k += 2) {
        const double xa = x;
        x += *dx;
        const double xb = x;
        x += *dx;
        // Lane 0 holds the earlier point, so out[0] belongs to dst[k] and out[1] to dst[k + 1].
        const __m128d y = eval(_mm_set_pd(xb, xa));
        alignas(16) double out[2];
        _mm_store_pd(out, y);
        dst[k] = T(out[0]);
        dst[k + 1] = T(out[1]);
    }
    if (k < n) {
        alignas(16) double out[2];
        // For an odd n the upper lane is filled with 0.0 and its result ignored; only one element
        // is written.
        _mm_store_pd(out, eval(_mm_set_pd(0.0, x)));
        dst[k] = T(out[0]);
    }
}

// Evaluates two points with the additions grouped as in CurveCubic: the linear and constant terms
// first, then the cube, then the square. Reordering them would break exact agreement with the
// plain curve.
struct CubicV {
    const double* c;
    __m128d operator()(__m128d x) const {
        const __m128d x2 = _mm_mul_pd(x, x);
        __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(c[2]), x), _mm_set1_pd(c[3]));
        y = _mm_add_pd(y, _mm_mul_pd(_mm_mul_pd(x2, x), _mm_set1_pd(c[0])));
        return _mm_add_pd(y, _mm_mul_pd(x2, _mm_set1_pd(c[1])));
    }
};
// Serves both the plain quadratic curves and, through BezierV, the second stage of the Bezier
// ones.
struct QuadraticV {
    const double* c;
    __m128d operator()(__m128d x) const {
        const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(c[1]), x), _mm_set1_pd(c[2]));
        return _mm_add_pd(y, _mm_mul_pd(_mm_mul_pd(x, x), _mm_set1_pd(c[0])));
    }
};
// Builds the fourth power as x3 * x and adds it before the cubic term, the order CurveFourth uses.
// c[0] is the highest power and c[4] the constant.
struct FourthV {
    const double* c;
    __m128d operator()(__m128d x) const {
        const __m128d x2 = _mm_mul_pd(x, x), x3 = _mm_mul_pd(x2, x);
        __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(c[3]), x), _mm_set1_pd(c[4]));
        y = _mm_add_pd(y, _mm_mul_pd(x2, _mm_set1_pd(c[2])));
        y = _mm_add_pd(y, _mm_mul_pd(_mm_mul_pd(x3, x), _mm_set1_pd(c[0])));
        return _mm_add_pd(y, _mm_mul_pd(x3, _mm_set1_pd(c[1])));
    }
};
// Holds only pointers, so both coefficient arrays must stay valid while the curve is being
// evaluated.
struct BezierV {
    const double* c;
    const double* p;
    __m128d operator()(__m128d x) const {
        const __m128d r = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(p[2]), x), _mm_set1_pd(p[1]));
        // Negative values under the root are raised to 0, so points before the start of the root's
        // range share one parameter, p[0]. With zero as second operand a NaN also becomes 0,
        // matching the scalar comparison.
        const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_sqrt_pd(_mm_max_pd(r, _mm_setzero_pd())), _mm_set1_pd(p[3])),
                                     _mm_set1_pd(p[0]));
        return QuadraticV{c}(t);
    }
};

// One biquad step with the two pairs of products in the lanes of a vector.
inline double BiquadStepV(const double* c, double* s, double x) {
    // A sample needs the previous output, so the work is paired inside one step instead of across
    // samples. Lane 0 takes c[1] * s[0] + c[3] * s[2] and lane 1 takes c[2] * s[1] + c[4] * s[3],
    // the two bracketed sums of BiquadStep.
    const __m128d pairs = _mm_add_pd(_mm_mul_pd(_mm_set_pd(c[2], c[1]), _mm_set_pd(s[1], s[0])),
                                     _mm_mul_pd(_mm_set_pd(c[4], c[3]), _mm_set_pd(s[3], s[2])));
    // Adds the upper lane to the lower, then the current input's product, then the guard constant;
    // the scalar step adds them in the same order.
    const __m128d sum = _mm_add_sd(pairs, _mm_unpackhi_pd(pairs, pairs));
    const __m128d y = _mm_add_sd(_mm_add_sd(sum, _mm_mul_sd(_mm_set_sd(c[0]), _mm_set_sd(x))),
                                 _mm_set_sd(kGuardDouble));
    const double yv = _mm_cvtsd_f64(y);
    // s[0] and s[1] hold the input and output of two samples ago, s[2] and s[3] the latest ones.
    // The older pair must be refilled before the newer is overwritten.
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = yv;
    return yv;
}
// The float overload is chosen by the type of the coefficient and state pointers. Its two upper
// lanes are filled with zeros and take no part in the result.
inline float BiquadStepV(const float* c, float* s, float x) {
    const __m128 pairs = _mm_add_ps(_mm_mul_ps(_mm_setr_ps(c[1], c[2], 0, 0), _mm_setr_ps(s[0], s[1], 0, 0)),
                                    _mm_mul_ps(_mm_setr_ps(c[3], c[4], 0, 0), _mm_setr_ps(s[2], s[3], 0, 0)));
    // Brings lane 1 down to lane 0 so the single-lane add can join the two partial sums.
    const __m128 sum = _mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 y =
        _mm_add_ss(_mm_add_ss(sum, _mm_mul_ss(_mm_set_ss(c[0]), _mm_set_ss(x))), _mm_set_ss(kGuardFloat));
    const float yv = _mm_cvtss_f32(y);
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = yv;
    return yv;
}

}  // namespace

extern "C" {

// A scale of exactly 1.0 makes the shared routine leave out the multiplication.
void asm_AudioInterpolate(const double* position, const double* step, int32 n, const float* src,
                          float* dst, int32 lastIndex) {
    Interpolate2(position, step, n, src, dst, lastIndex, 1.0);
}
void asm_AudioInterpolate16(const double* position, const double* step, int32 n, const int16* src,
                            float* dst, int32 lastIndex) {
    Interpolate2(position, step, n, src, dst, lastIndex, 1.0 / 32768.0);
}
// Reads src[i] and src[i + 1] only, so it needs no guard element before the start. Samples 0 and
// 16384 at fraction 0.5 give 8192 / 32768 = 0.25.
void asm_AudioInterpolate16Linear(const double* position, const double* step, int32 n,
                                  const int16* src, float* dst, int32 lastIndex) {
    double p = *position;
    const __m128d one = _mm_set1_pd(1.0), sc = _mm_set1_pd(1.0 / 32768.0);
    int32 k = 0;
    for (; k + 2 <= n; k += 2) {
        const double p0 = p;
        p += *step;
        const double p1 = p;
        p += *step;
        const int32 i0 = ReadIndex(p0, lastIndex), i1 = ReadIndex(p1, lastIndex);
        const __m128d t = _mm_set_pd(p1 - double(i1), p0 - double(i0));
        const __m128d s0 = _mm_set_pd(src[i1], src[i0]), s1 = _mm_set_pd(src[i1 + 1], src[i0 + 1]);
        const __m128d y = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, t), s0), _mm_mul_pd(t, s1)), sc);
        _mm_storel_pi(reinterpret_cast<__m64*>(dst + k), _mm_cvtpd_ps(y));
    }
    // The last element of an odd count goes to the plain loop, starting from the advanced local p
    // rather than the caller's position.
    if (k < n) YVectorPlain::AudioInterpolate16Linear(&p, step, 1, src, dst + k, lastIndex);
}

// Expects finished gains, not volume and pan; those are converted by the entry points in
// YVectorRoutinesPlain.cpp. The null env is never read, because the envelope switch is off.
void asm_TransferBufferPan(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                           float LL, float LR, float RL, float RR) {
    Pan<false, false>(dstL, dstR, srcL, srcR, nullptr, n, LL, LR, RL, RR);
}
void asm_TransferBufferPanEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                   const float* env, int32 n, float LL, float LR, float RL, float RR) {
    Pan<true, false>(dstL, dstR, srcL, srcR, env, n, LL, LR, RL, RR);
}
void asm_TransferBufferPanAdd(float* dstL, float* dstR, const float* srcL, const float* srcR, int32 n,
                              float LL, float LR, float RL, float RR) {
    Pan<false, true>(dstL, dstR, srcL, srcR, nullptr, n, LL, LR, RL, RR);
}
void asm_TransferBufferPanAddEnvelope(float* dstL, float* dstR, const float* srcL, const float* srcR,
                                      const float* env, int32 n, float LL, float LR, float RL,
                                      float RR) {
    Pan<true, true>(dstL, dstR, srcL, srcR, env, n, LL, LR, RL, RR);
}

// Goes sample by sample since each output feeds the next. state is updated in place, so a long
// signal may be cut into blocks of any size without changing the output.
void asm_AudioFilterProcessSamples(const float* coefficients, float* state, const float* src,
                                   float* dst, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = BiquadStepV(coefficients, state, src[i]);
}
// Widens each input to double and rounds only what is stored in dst; the feedback in state keeps
// full precision.
void asm_AudioFilterProcessSamplesDouble(const double* coefficients, double* state, const float* src,
                                         float* dst, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = float(BiquadStepV(coefficients, state, double(src[i])));
}
void asm_AudioFilterProcessSamplesDoubleDoubleData(const double* coefficients, double* state,
                                                   const double* src, double* dst, int32 n) {
    for (int32 i = 0; i < n; ++i) dst[i] = BiquadStepV(coefficients, state, src[i]);
}

// Coefficients and stepping are the same as in the plain form, and x0 and dx are only read, so the
// caller moves the start itself for a following segment.
void asm_InterpolationCubic(const double* c, double* dst, const double* x0, const double* dx, int32 n) {
    Curve2(dst, x0, dx, n, CubicV{c});
}
void asm_InterpolationCubicFloat(const double* c, float* dst, const double* x0, const double* dx,
                                 int32 n) {
    Curve2(dst, x0, dx, n, CubicV{c});
}
void asm_InterpolationQuadratic(const double* c, double* dst, const double* x0, const double* dx,
                                int32 n) {
    Curve2(dst, x0, dx, n, QuadraticV{c});
}
void asm_InterpolationQuadraticFloat(const double* c, float* dst, const double* x0, const double* dx,
                                     int32 n) {
    Curve2(dst, x0, dx, n, QuadraticV{c});
}
// Needs both arrays: p maps x to the curve parameter and c gives the value at that parameter.
void asm_InterpolationBezierQuadratic(const double* c, const double* p, double* dst, const double* x0,
                                      const double* dx, int32 n) {
    Curve2(dst, x0, dx, n, BezierV{c, p});
}
void asm_InterpolationBezierQuadraticFloat(const double* c, const double* p, float* dst,
                                           const double* x0, const double* dx, int32 n) {
    Curve2(dst, x0, dx, n, BezierV{c, p});
}
void asm_InterpolationFourthOrder(const double* c, double* dst, const double* x0, const double* dx,
                                  int32 n) {
    Curve2(dst, x0, dx, n, FourthV{c});
}
// Calculates in double and rounds each point to float when it is stored, so it gives the rounded
// results of the double form.
void asm_InterpolationFourthOrderFloat(const double* c, float* dst, const double* x0, const double* dx,
                                       int32 n) {
    Curve2(dst, x0, dx, n, FourthV{c});
}

}  // extern "C"
