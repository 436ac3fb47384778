#pragma once

// Plotting helpers of the shape kernels (rounded rectangles, lines).
//
// Geometry is carried in 64 bits so that no corner, radius or offset of
// 32-bit input wraps round; whatever the input, only pixels inside the clip
// rectangle are touched. The clip rectangle is taken once per call with
// YDrawableClip, which keeps it inside the pixel block.

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"
#include "gfx/bitmap/YRect.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YSpanBlend.h"

inline bool YInsideClip(const YRect& clip, int64 x, int64 y) {
    return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

// The operation at (x, y) with the coverage when the pixel lies inside clip.
template <class Op>
inline void YPlotIn(YBitmap& target, const YRect& clip, int64 x, int64 y, const YColor& color, uint8 coverage) {
    if (YInsideClip(clip, x, y))
        YPlot<Op>(target.PixelAt(int32(x), int32(y)), color, coverage);
}

// The pixels x1..x2 of row y, left to right, as far as they lie inside clip.
template <class Op>
inline void YRunIn(YBitmap& target, const YRect& clip, int64 y, int64 x1, int64 x2, const YColor& color,
                   uint8 coverage) {
    if (y < clip.top || y > clip.bottom)
        return;
    if (x1 < clip.left)
        x1 = clip.left;
    if (x2 > clip.right)
        x2 = clip.right;
    if (x1 > x2)
        return;
    const uint8 weighted[4] = {color.red, color.green, color.blue, YWeight(color.alpha, coverage)};
    YBlendSpan<Op>::Run(target.PixelAt(int32(x1), int32(y)), int32(x2 - x1 + 1), weighted);
}

// The pixels y1..y2 of column x, top to bottom, as far as they lie inside clip.
template <class Op>
inline void YColumnIn(YBitmap& target, const YRect& clip, int64 x, int64 y1, int64 y2, const YColor& color,
                      uint8 coverage) {
    if (x < clip.left || x > clip.right)
        return;
    if (y1 < clip.top)
        y1 = clip.top;
    if (y2 > clip.bottom)
        y2 = clip.bottom;
    const uint8 weighted[4] = {color.red, color.green, color.blue, YWeight(color.alpha, coverage)};
    for (int64 y = y1; y <= y2; ++y)
        Op::Pixel(target.PixelAt(int32(x), int32(y)), weighted);
}

// A float truncated toward zero and held to 0..255; NaN gives 0.
inline uint8 YCoverageByte(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint8(int32(v));
}
