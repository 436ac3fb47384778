#pragma once

// Runs of pixels handed to one pixel operation at once:
//
//   YBlendSpan<Op>::Run(d, n, weighted);
//       the n pixels from d on, each given the same weighted source
//   YCoverageBlend<Op>(color).Run(d, n, coverage);
//       pixel i given the colour at weight YWeight(color.alpha, coverage[i])
//
// Either leaves every pixel exactly as Op::Pixel would, pixel after pixel
// from the left. The general form is that loop; the operations whose colour
// channels are blends or saturating sums of the channel and a constant have
// an SSE2 form (the baseline of x86-64) that takes four pixels at a time in
// exact 16-bit integer arithmetic and hands the pixels left over to
// Op::Pixel.

#include <emmintrin.h>

#include <cstring>

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/kernels/YPixelOps.h"

template <class Op>
struct YBlendSpan {
    static void Run(uint8* d, int32 n, const uint8* weighted) {
#pragma GCC unroll 4
        for (int32 i = 0; i < n; ++i, d += 4)
            Op::Pixel(d, weighted);
    }
};

// The colour at a weight of its own for each pixel, formed once for many
// runs.
template <class Op>
class YCoverageBlend {
public:
    explicit YCoverageBlend(const YColor& color) : color_(color) {}

    void Run(uint8* d, int32 n, const uint8* coverage) const {
        uint8 weighted[4] = {color_.red, color_.green, color_.blue, 0};
        for (int32 i = 0; i < n; ++i, d += 4) {
            weighted[3] = YWeight(color_.alpha, coverage[i]);
            Op::Pixel(d, weighted);
        }
    }

private:
    const YColor color_;
};

namespace YSpanDetail {

// Two pixels' channels as 16-bit lanes: (c0, c1, c2, alpha) twice.
inline __m128i Lanes(int32 c0, int32 c1, int32 c2, int32 alpha) {
    return _mm_set_epi16(short(alpha), short(c2), short(c1), short(c0), short(alpha), short(c2), short(c1),
                         short(c0));
}

inline __m128i Load(const uint8* d) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)); }
inline void Store(uint8* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }

// The four bytes repeated over the 16 bytes of four pixels.
inline __m128i Repeated(const uint8* bytes) {
    int32 v;
    std::memcpy(&v, bytes, 4);
    return _mm_set1_epi32(v);
}

// d' = (d keep + f(d) k) >> 8 on four pixels. With keep's alpha lane 256
// and k's 0 the alpha byte stays; the colour lanes never pass 255 x 255, so
// 16 bits hold every sum.
template <class F>
inline void Blend4(uint8* d, __m128i keep, __m128i k, F f) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = Load(d);
    __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, keep), _mm_mullo_epi16(f(lo), k)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, keep), _mm_mullo_epi16(f(hi), k)), 8);
    Store(d, _mm_packus_epi16(lo, hi));
}

// The span as blends of each channel with f(channel) at the source's weight.
template <class Op, class F>
inline void BlendRun(uint8* d, int32 n, const uint8* s, F f) {
    const int32 k = s[3];
    const __m128i keep = Lanes(255 - k, 255 - k, 255 - k, 256), weight = Lanes(k, k, k, 0);
    for (; n >= 4; n -= 4, d += 16)
        Blend4(d, keep, weight, f);
    for (; n > 0; --n, d += 4)
        Op::Pixel(d, s);
}

// The span with a byte-wise operation on the weighted amount ((s + 1) k) >> 8
// of each colour channel, alpha 0.
template <class Op, class F>
inline void AmountRun(uint8* d, int32 n, const uint8* s, F f) {
    const int32 k = s[3];
    const uint8 amount[4] = {uint8(((s[0] + 1) * k) >> 8), uint8(((s[1] + 1) * k) >> 8),
                             uint8(((s[2] + 1) * k) >> 8), 0};
    const __m128i a = Repeated(amount);
    for (; n >= 4; n -= 4, d += 16)
        Store(d, f(Load(d), a));
    for (; n > 0; --n, d += 4)
        Op::Pixel(d, s);
}

}  // namespace YSpanDetail

// The source's share s k of each channel is formed once for the span.
template <>
struct YBlendSpan<YPixelOp::Alphablend> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        const int32 k = s[3];
        const __m128i keep = YSpanDetail::Lanes(255 - k, 255 - k, 255 - k, 256);
        const __m128i share = YSpanDetail::Lanes(s[0] * k, s[1] * k, s[2] * k, 0);
        const __m128i zero = _mm_setzero_si128();
        for (; n >= 4; n -= 4, d += 16) {
            const __m128i v = YSpanDetail::Load(d);
            const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), keep), share);
            const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), keep), share);
            YSpanDetail::Store(d, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
        }
        for (; n > 0; --n, d += 4)
            YPixelOp::Alphablend::Pixel(d, s);
    }
};

template <>
struct YBlendSpan<YPixelOp::Modulate> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        const __m128i src = YSpanDetail::Lanes(s[0], s[1], s[2], 0), one = _mm_set1_epi16(1);
        YSpanDetail::BlendRun<YPixelOp::Modulate>(
            d, n, s, [&](__m128i c) { return _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(c, one), src), 8); });
    }
};

template <>
struct YBlendSpan<YPixelOp::Invert> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        const __m128i full = _mm_set1_epi16(255);
        YSpanDetail::BlendRun<YPixelOp::Invert>(d, n, s, [&](__m128i c) { return _mm_sub_epi16(full, c); });
    }
};

template <>
struct YBlendSpan<YPixelOp::Difference> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        const __m128i src = YSpanDetail::Lanes(s[0], s[1], s[2], 0);
        YSpanDetail::BlendRun<YPixelOp::Difference>(d, n, s, [&](__m128i c) { return _mm_subs_epu16(src, c); });
    }
};

template <>
struct YBlendSpan<YPixelOp::Add> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        YSpanDetail::AmountRun<YPixelOp::Add>(d, n, s, [](__m128i v, __m128i a) { return _mm_adds_epu8(v, a); });
    }
};

template <>
struct YBlendSpan<YPixelOp::Subtract> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        YSpanDetail::AmountRun<YPixelOp::Subtract>(d, n, s,
                                                   [](__m128i v, __m128i a) { return _mm_subs_epu8(v, a); });
    }
};

// Adds the colour itself, wrapping; alpha stays.
template <>
struct YBlendSpan<YPixelOp::AddAndOverflow> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        const uint8 add[4] = {s[0], s[1], s[2], 0};
        const __m128i a = YSpanDetail::Repeated(add);
        for (; n >= 4; n -= 4, d += 16)
            YSpanDetail::Store(d, _mm_add_epi8(YSpanDetail::Load(d), a));
        for (; n > 0; --n, d += 4)
            YPixelOp::AddAndOverflow::Pixel(d, s);
    }
};

template <>
struct YBlendSpan<YPixelOp::Copy> {
    static void Run(uint8* d, int32 n, const uint8* s) {
        const __m128i v = YSpanDetail::Repeated(s);
        for (; n >= 4; n -= 4, d += 16)
            YSpanDetail::Store(d, v);
        for (; n > 0; --n, d += 4)
            std::memcpy(d, s, 4);
    }
};

// The weight differs per pixel: the weights of four (or the last two, or
// the last one) pixels are formed in 16-bit lanes and spread over their
// pixels' colour lanes.
template <>
class YCoverageBlend<YPixelOp::Alphablend> {
public:
    explicit YCoverageBlend(const YColor& color)
        : alpha1_(_mm_set1_epi16(short(color.alpha + 1))),
          src_(YSpanDetail::Lanes(color.red, color.green, color.blue, 0)),
          colourLanes_(YSpanDetail::Lanes(-1, -1, -1, 0)),
          keepBase_(YSpanDetail::Lanes(255, 255, 255, 256)) {}

    void Run(uint8* d, int32 n, const uint8* coverage) const {
        const __m128i zero = _mm_setzero_si128();
        for (; n >= 4; n -= 4, d += 16, coverage += 4) {
            int32 bytes;
            std::memcpy(&bytes, coverage, 4);
            const __m128i kk = Weights(_mm_cvtsi32_si128(bytes));
            const __m128i v = YSpanDetail::Load(d);
            const __m128i lo = Mix(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi32(kk, kk));
            const __m128i hi = Mix(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi32(kk, kk));
            YSpanDetail::Store(d, _mm_packus_epi16(lo, hi));
        }
        if (n >= 2) {
            const __m128i kk = Weights(_mm_cvtsi32_si128(coverage[0] | coverage[1] << 8));
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
            const __m128i lo = Mix(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi32(kk, kk));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, zero));
            n -= 2;
            d += 8;
            coverage += 2;
        }
        if (n == 1) {
            const __m128i kk = Weights(_mm_cvtsi32_si128(coverage[0]));
            int32 pixel;
            std::memcpy(&pixel, d, 4);
            const __m128i lo = Mix(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero), _mm_unpacklo_epi32(kk, kk));
            pixel = _mm_cvtsi128_si32(_mm_packus_epi16(lo, zero));
            std::memcpy(d, &pixel, 4);
        }
    }

private:
    // From up to four coverage bytes, the weights paired (k0 k0 k1 k1 ...).
    __m128i Weights(__m128i coverage) const {
        const __m128i wide = _mm_unpacklo_epi8(coverage, _mm_setzero_si128());
        const __m128i k = _mm_srli_epi16(_mm_mullo_epi16(wide, alpha1_), 8);
        return _mm_unpacklo_epi16(k, k);
    }

    // Two pixels' lanes blended at the weights spread over them (k0 x4, k1 x4).
    __m128i Mix(__m128i pixels, __m128i spread) const {
        const __m128i k = _mm_and_si128(spread, colourLanes_);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(pixels, _mm_sub_epi16(keepBase_, k)), _mm_mullo_epi16(src_, k));
        return _mm_srli_epi16(sum, 8);
    }

    const __m128i alpha1_, src_, colourLanes_, keepBase_;
};
