#pragma once

// Anti-aliased circles, outlined and filled, one instance per pixel operation:
//
//   YDispatchColorOp<YDrawCircleOp>(op, bitmap, cx, cy, radius, color);
//   YDispatchColorOp<YFillCircleOp>(op, bitmap, cx, cy, radius, color);
//
// Square roots and coverages are single precision (the disc's half-width
// takes one term in double): the truncated coverages depend on it, so the
// float steps below must stay as they are. Positions are carried in 64 bits,
// so a centre near the 32-bit limits never wraps round; only pixels inside
// the clip rectangle are touched.

#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YShapePlot.h"
#include "gfx/kernels/YSpanBlend.h"

namespace YCircleDetail {

// The largest radius whose square fits a signed 32-bit integer; the outline
// walks |r| / sqrt(2) steps whatever the clip, so larger radii draw nothing.
constexpr int64 kMaxOutlineRadius = 46340;

// True when the square around the circle lies wholly beyond one side of
// clip. r keeps its sign, so a negative radius passes only when the square
// lies wholly inside.
inline bool Rejected(const YRect& clip, int64 cx, int64 cy, int64 r) {
    return cx - r > clip.right || cx + r < clip.left || cy - r > clip.bottom || cy + r < clip.top;
}

// Coverage of the disc pixel at offsets (i, j) from the centre.
inline uint8 DiscCoverage(float radius, int64 i, int64 j) {
    const float dist = std::sqrt(float(i * i + j * j));
    const float v = (radius - dist) + 1.0f;
    if (v > 1.0f)
        return 255;
    if (v < 0.0f)
        return 0;
    return uint8(int32(v * 255.0f));
}

// The largest column offset of disc row i; negative when the row is empty.
inline int64 HalfWidth(int64 rr, int64 i) {
    const double a = double(float(i < 0 ? -i : i)) - 0.5;
    const float t = float(double(rr) - a * a);
    if (t < 0.0f)
        return -1;
    return int64(std::sqrt(t) + 0.5f);
}

}  // namespace YCircleDetail

// The one-pixel outline. Each step along an octant gives the pixel just
// outside the exact circle coverage c and the one just inside 255 - c; the
// axis points and the diagonal are plotted apart so that (radius 0 aside)
// hardly any pixel is handed over twice.
template <class Op>
struct YDrawCircleOp {
    static void Run(YBitmap& target, int32 centreX, int32 centreY, int32 radius, const YColor& color) {
        const YRect clip = YDrawableClip(target);
        const int64 cx = centreX, cy = centreY, r = radius;
        if (YCircleDetail::Rejected(clip, cx, cy, r))
            return;
        if (r > YCircleDetail::kMaxOutlineRadius || r < -YCircleDetail::kMaxOutlineRadius)
            return;
        auto plot = [&](int64 x, int64 y, uint8 coverage) { YPlotIn<Op>(target, clip, x, y, color, coverage); };
        plot(cx, cy + r, 255);
        plot(cx, cy - r, 255);
        plot(cx + r, cy, 255);
        plot(cx - r, cy, 255);
        if (r == 0)
            return;
        const int32 rr = int32(r * r);
        auto outer = [&](int64 h, int64 g, uint8 c) {
            plot(cx + h, cy + g, c);
            plot(cx + h, cy - g, c);
            plot(cx - h, cy + g, c);
            plot(cx - h, cy - g, c);
        };
        auto mirrored = [&](int64 h, int64 g, uint8 c) {
            plot(cx + g, cy + h, c);
            plot(cx + g, cy - h, c);
            plot(cx - g, cy + h, c);
            plot(cx - g, cy - h, c);
        };
        int32 h = 1;
        int32 g = 0;
        uint8 c = 0;
        for (;; ++h) {
            const float x = std::sqrt(float(rr - h * h));
            g = int32(x + 1.0f);
            const float e = std::fabs(float(g) - x);
            const float scaled = e * -255.0f;
            c = uint8(int32(scaled + 255.0f) & 0xFF);
            if (g <= h + 1)
                break;
            outer(h, g, c);
            mirrored(h, g, c);
            if (c != 255) {
                outer(h, g - 1, uint8(255 - c));
                mirrored(h, g - 1, uint8(255 - c));
            }
        }
        if (g - 1 < h) {
            outer(h, g, c);
            return;
        }
        outer(h, g, c);
        mirrored(h, g, c);
        if (c != 255)
            outer(h, g - 1, uint8(255 - c));
    }
};

// The disc. Rows are clipped first; on each row the two ends of the clipped
// span get their own coverage and the pixels between them full coverage,
// except on the cap rows (the first row visited when it lies above the
// centre, and the last row visited), which are plotted pixel by pixel at
// their own coverage. Every pixel is handed over at most once.
template <class Op>
struct YFillCircleOp {
    static void Run(YBitmap& target, int32 centreX, int32 centreY, int32 radius, const YColor& color) {
        const YRect clip = YDrawableClip(target);
        const int64 cx = centreX, cy = centreY, r = radius;
        if (YCircleDetail::Rejected(clip, cx, cy, r))
            return;
        const int64 iFirst = std::max<int64>(clip.top - cy, -r);
        const int64 iLast = std::min<int64>(r, clip.bottom - cy);
        const int64 rr = r * r;
        const float radiusF = float(radius);
        for (int64 i = iFirst; i <= iLast; ++i) {
            const int64 h = YCircleDetail::HalfWidth(rr, i);
            if (h < 0)
                continue;
            const int64 jLeft = std::max<int64>(clip.left - cx, -h);
            const int64 jRight = std::min<int64>(h, clip.right - cx);
            if (jLeft > jRight)
                continue;
            uint8* row = target.PixelAt(int32(cx + jLeft), int32(cy + i));
            if (i == iLast || (i == iFirst && i < 0)) {
                for (int64 j = jLeft; j <= jRight; ++j, row += 4)
                    YPlot<Op>(row, color, YCircleDetail::DiscCoverage(radiusF, i, j));
                continue;
            }
            YPlot<Op>(row, color, YCircleDetail::DiscCoverage(radiusF, i, jLeft));
            if (jRight == jLeft)
                continue;
            const uint8 full[4] = {color.red, color.green, color.blue, YWeight(color.alpha, 255)};
            YBlendSpan<Op>::Run(row + 4, int32(jRight - jLeft - 1), full);
            YPlot<Op>(row + (jRight - jLeft) * 4, color, YCircleDetail::DiscCoverage(radiusF, i, jRight));
        }
    }
};
