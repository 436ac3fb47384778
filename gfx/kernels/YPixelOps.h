#pragma once

// The sixteen pixel operations of YColorOp, each written once.
//
// Every raster primitive is a kernel written over the operation and made
// once per operation, so no pixel loop branches on it:
//
//   template <class Op>
//   struct FillSpan {
//       static void Run(YBitmap& target, int32 y, int32 x1, int32 x2, const YColor& color) {
//           for (int32 x = x1; x <= x2; ++x)
//               YPlot<Op>(target.PixelAt(x, y), color, 255);
//       }
//   };
//   ...
//   YDispatchColorOp<FillSpan>(op, target, y, x1, x2, color);
//
// YDispatchColorOp switches on the operation value once and runs the
// kernel's instance; 0 and every value above 16 (taken unsigned, so an
// alpha operation in bits 8..15 too) run nothing.
//
// Inside a kernel:
//   - Op::Pixel(pixel, weighted) is the operation itself: `weighted` is the
//     source (a source pixel, a sample or the colour) with its alpha byte
//     replaced by the weight k; the source's own alpha enters only through k.
//   - YWeight(a, b) = ((a + 1) x b) >> 8 forms k from an alpha byte and a
//     second factor (global alpha, coverage, or 255 for solid fills).
//   - YPlot<Op>(pixel, color, coverage) forms k from the colour's alpha and
//     the coverage and applies the operation: the step of the shape kernels.
//   - YPlotClipped<Op>(bitmap, x, y, color, coverage) does the same when
//     (x, y) lies inside the bitmap's clip rectangle.
//
// Pixel arithmetic is integer throughout: bytes widen to int32, ">> 8"
// floors a non-negative value, "/" truncates toward zero. blend(d, x, k) =
// (d (255 - k) + x k) >> 8 is exact at neither end: k = 255 gives x - 1 and
// k = 0 gives d - 1 for every non-zero channel.

#include <cstring>
#include <utility>

#include "core/YColor.h"
#include "core/YEnumNames.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YColorConvert.h"

inline uint8 YWeight(uint32 alpha, uint32 factor) {
    return uint8(((alpha + 1u) * factor) >> 8);
}

namespace YPixelOp {

inline int32 Blend(int32 d, int32 x, int32 k) {
    return (d * (255 - k) + x * k) >> 8;
}

inline int32 Max3(const uint8* c) {
    int32 m = c[0] > c[1] ? c[0] : c[1];
    return c[2] > m ? c[2] : m;
}

inline uint8 Clamp(int32 v) {
    return uint8(v < 0 ? 0 : (v > 255 ? 255 : v));
}

struct Alphablend {
    static constexpr YColorOp::Enum kOp = YColorOp::Alphablend;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = uint8(Blend(d[c], s[c], k));
    }
};

struct Modulate {
    static constexpr YColorOp::Enum kOp = YColorOp::Modulate;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = uint8(Blend(d[c], (s[c] * (d[c] + 1)) >> 8, k));
    }
};

struct Copy {
    static constexpr YColorOp::Enum kOp = YColorOp::Copy;
    static void Pixel(uint8* d, const uint8* s) { std::memcpy(d, s, 4); }
};

struct Overlay {
    static constexpr YColorOp::Enum kOp = YColorOp::Overlay;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        if (d[3] == 0) {
            std::memcpy(d, s, 4);
            return;
        }
        for (int c = 0; c < 3; ++c)
            d[c] = uint8(Blend(d[c], s[c], k));
        const int32 a = d[3] + k;
        d[3] = uint8(a > 255 ? 255 : a);
    }
};

// The source's hue at the destination's saturation and value.
struct Color {
    static constexpr YColorOp::Enum kOp = YColorOp::Color;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        uint8 hs, ss, vs, hd, sd, vd;
        YColor::ToHSV(s, &hs, &ss, &vs);
        YColor::ToHSV(d, &hd, &sd, &vd);
        uint8 e[4];
        YHSVToRGB(e, hs, sd, vd);
        for (int c = 0; c < 3; ++c)
            d[c] = uint8(Blend(d[c], e[c], k));
    }
};

struct Invert {
    static constexpr YColorOp::Enum kOp = YColorOp::Invert;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c)
            d[c] = uint8(Blend(d[c], 255 - d[c], k));
    }
};

struct Add {
    static constexpr YColorOp::Enum kOp = YColorOp::Add;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 v = d[c] + (((s[c] + 1) * k) >> 8);
            d[c] = uint8(v > 255 ? 255 : v);
        }
    }
};

struct Subtract {
    static constexpr YColorOp::Enum kOp = YColorOp::Subtract;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 v = d[c] - (((s[c] + 1) * k) >> 8);
            d[c] = uint8(v < 0 ? 0 : v);
        }
    }
};

// Lighten and Darken move the brightest channel and keep the ratios.
inline void ScaleToBrightness(uint8* d, int32 dmax, int32 n) {
    if (dmax == 0) {
        d[0] = d[1] = d[2] = uint8(n);
        return;
    }
    for (int c = 0; c < 3; ++c)
        d[c] = uint8(d[c] * n / dmax);
}

struct Lighten {
    static constexpr YColorOp::Enum kOp = YColorOp::Lighten;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        const int32 dmax = Max3(d);
        const int32 n = dmax + (((Max3(s) + 1) * k) >> 8);
        ScaleToBrightness(d, dmax, n > 255 ? 255 : n);
    }
};

struct Darken {
    static constexpr YColorOp::Enum kOp = YColorOp::Darken;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        const int32 dmax = Max3(d);
        const int32 n = dmax - (((256 - Max3(s)) * k) >> 8);
        ScaleToBrightness(d, dmax, n < 0 ? 0 : n);
    }
};

// One-sided: a source at or below the destination pulls toward 0.
struct Difference {
    static constexpr YColorOp::Enum kOp = YColorOp::Difference;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 t = s[c] > d[c] ? s[c] - d[c] : 0;
            d[c] = uint8(Blend(d[c], t, k));
        }
    }
};

// Pushes away from 127 by (4335 - 16 s) / 255: 17 for s = 0, 1 for 255.
struct IncContrast {
    static constexpr YColorOp::Enum kOp = YColorOp::IncContrast;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 v = Clamp(127 + (d[c] - 127) * (4335 - 16 * s[c]) / 255);
            d[c] = uint8(Blend(d[c], v, k));
        }
    }
};

// Draws toward 127 by s / 255.
struct DecContrast {
    static constexpr YColorOp::Enum kOp = YColorOp::DecContrast;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 v = Clamp(127 + (d[c] - 127) * s[c] / 255);
            d[c] = uint8(Blend(d[c], v, k));
        }
    }
};

// Stretches 0..255 - t onto 0..255; no blend, the weight acts through t.
struct LightenByContrast {
    static constexpr YColorOp::Enum kOp = YColorOp::LightenByContrast;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 t = ((s[c] + 1) * k) >> 8;
            if (t == 255) {
                d[c] = 255;
                continue;
            }
            const int32 v = d[c] * 255 / (255 - t);
            d[c] = uint8(v > 255 ? 255 : v);
        }
    }
};

// Stretches t..255 onto 0..255; no blend, the weight acts through t.
struct DarkenByContrast {
    static constexpr YColorOp::Enum kOp = YColorOp::DarkenByContrast;
    static void Pixel(uint8* d, const uint8* s) {
        const int32 k = s[3];
        for (int c = 0; c < 3; ++c) {
            const int32 t = ((256 - s[c]) * k) >> 8;
            d[c] = t == 255 ? 0 : Clamp((d[c] - t) * 255 / (255 - t));
        }
    }
};

// Adds the whole colour and wraps; the weight is formed but not used.
struct AddAndOverflow {
    static constexpr YColorOp::Enum kOp = YColorOp::AddAndOverflow;
    static void Pixel(uint8* d, const uint8* s) {
        for (int c = 0; c < 3; ++c)
            d[c] = uint8(d[c] + s[c]);
    }
};

}  // namespace YPixelOp

// The operation applied to one pixel: the weighted copy of the colour is
// (red, green, blue, ((alpha + 1) x coverage) >> 8).
template <class Op>
inline void YPlot(uint8* pixel, const YColor& color, uint8 coverage) {
    const uint8 weighted[4] = {color.red, color.green, color.blue, YWeight(color.alpha, coverage)};
    Op::Pixel(pixel, weighted);
}

// YPlot at (x, y) when it lies inside the clip rectangle; else nothing.
template <class Op>
inline void YPlotClipped(YBitmap& target, int32 x, int32 y, const YColor& color, uint8 coverage) {
    const YRect& c = target.clip;
    if (x < c.left || x > c.right || y < c.top || y > c.bottom)
        return;
    YPlot<Op>(target.PixelAt(x, y), color, coverage);
}

// The per-pixel fill of the mask fill and the rectangle outline; (x, y) is
// inside the clip rectangle already and is not tested again.
template <class Op>
inline void YColorOpFillPixel(const YColor& color, YBitmap& target, int32 x, int32 y, uint8 coverage) {
    YPlot<Op>(target.PixelAt(x, y), color, coverage);
}

// Runs Kernel<Op>::Run(args...) for the operation; false, with nothing run,
// for 0 and every value above 16.
template <template <class> class Kernel, class... Args>
bool YDispatchColorOp(uint32 op, Args&&... args) {
    switch (op) {
        case YColorOp::Alphablend: Kernel<YPixelOp::Alphablend>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Modulate: Kernel<YPixelOp::Modulate>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Copy: Kernel<YPixelOp::Copy>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Overlay: Kernel<YPixelOp::Overlay>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Color: Kernel<YPixelOp::Color>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Invert: Kernel<YPixelOp::Invert>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Add: Kernel<YPixelOp::Add>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Subtract: Kernel<YPixelOp::Subtract>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Lighten: Kernel<YPixelOp::Lighten>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Darken: Kernel<YPixelOp::Darken>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::Difference: Kernel<YPixelOp::Difference>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::IncContrast: Kernel<YPixelOp::IncContrast>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::DecContrast: Kernel<YPixelOp::DecContrast>::Run(std::forward<Args>(args)...); return true;
        case YColorOp::LightenByContrast:
            Kernel<YPixelOp::LightenByContrast>::Run(std::forward<Args>(args)...);
            return true;
        case YColorOp::DarkenByContrast:
            Kernel<YPixelOp::DarkenByContrast>::Run(std::forward<Args>(args)...);
            return true;
        case YColorOp::AddAndOverflow:
            Kernel<YPixelOp::AddAndOverflow>::Run(std::forward<Args>(args)...);
            return true;
        default: return false;
    }
}
