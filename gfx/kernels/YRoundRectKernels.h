#pragma once

// Rounded rectangles, outlined and filled, one instance per pixel operation:
//
//   YDispatchColorOp<YDrawRoundRectOp>(op, bitmap, x1, y1, x2, y2, radius, color);
//
// Corners are inclusive; reversed corners (right < left or bottom < top)
// draw nothing. The radius is clamped to half the smaller side (halves
// truncated); a negative radius draws with radius 0. Pixels wholly covered go to the
// operation at coverage 255, the anti-aliased arc pixels with a computed
// coverage, which may be 0 and is handed over all the same. Every pixel
// outside the clip rectangle is left alone; the others get exactly the
// handovers, in the order, that they would get without the clip. Square
// roots and coverages are single precision throughout, since the truncated
// coverages depend on it.

#include <cmath>

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/kernels/YShapePlot.h"

namespace YRoundRectDetail {

// The radius actually drawn: half the smaller side at most, 0 at least.
inline int64 ClampRadius(int64 x1, int64 y1, int64 x2, int64 y2, int64 radius) {
    const int64 w = (x2 - x1) / 2, h = (y2 - y1) / 2;
    const int64 half = w < h ? w : h;
    const int64 r = radius >= half ? half : radius;
    return r < 0 ? 0 : r;
}

// sqrt in single precision of a non-negative integer; a value below 0 (which
// the arc loop never forms for radii that fit the 32-bit products) counts as 0.
inline float RootOf(int64 v) {
    return std::sqrt(v > 0 ? float(v) : 0.0f);
}

// Half-width of the filled corner row at offset dy from the corner centre.
inline int64 HalfWidth(int64 rr, int64 dy) {
    const float t = std::fabs(float(dy)) - 0.5f;
    const float s = float(rr) - t * t;
    const float w = std::sqrt(s > 0.0f ? s : 0.0f) + 0.99f;
    return int64(w);
}

// Coverage of the pixel at offset (dx, dy) from the corner centre.
inline uint8 FillCoverage(int64 r, int64 dx, int64 dy) {
    const float d = (float(r) - std::sqrt(float(dx * dx + dy * dy))) + 1.0f;
    if (d > 1.0f)
        return 255;
    if (d < 0.0f)
        return 0;
    return YCoverageByte(d * 255.0f);
}

}  // namespace YRoundRectDetail

// The one-pixel outline: four straight edges at full coverage, then the
// four anti-aliased quarter arcs, eight points per arc step.
template <class Op>
struct YDrawRoundRectOp {
    static void Run(YBitmap& target, int32 left, int32 top, int32 right, int32 bottom, int32 radius,
                    const YColor& color) {
        const YRect c = YDrawableClip(target);
        if (c.IsEmpty() || right < left || bottom < top)
            return;
        const int64 x1 = left, y1 = top, x2 = right, y2 = bottom;
        const int64 r = YRoundRectDetail::ClampRadius(x1, y1, x2, y2, radius);
        const int64 xl = x1 + r, xr = x2 - r, yt = y1 + r, yb = y2 - r;

        YRunIn<Op>(target, c, y1, xl, xr - 1, color, 255);
        YRunIn<Op>(target, c, y2, xl, xr - 1, color, 255);
        YColumnIn<Op>(target, c, x1, yt, yb - 1, color, 255);
        YColumnIn<Op>(target, c, x2, yt, yb - 1, color, 255);

        YPlotIn<Op>(target, c, xr, y2, color, 255);
        YPlotIn<Op>(target, c, xr, y1, color, 255);
        YPlotIn<Op>(target, c, x2, yb, color, 255);
        YPlotIn<Op>(target, c, x1, yb, color, 255);

        if (r == 0)
            return;
        const int64 rr = r * r;
        // Every point of arc step v lies v pixels from its corner centre along
        // one axis, so only the steps in these ranges can reach the clip
        // rectangle; the others are skipped. u only falls as v grows, so the
        // loop has ended within a skipped gap exactly when u <= v + 1 holds at
        // the gap's last step.
        int64 ranges[4][2] = {{c.left - xr, c.right - xr},
                              {xl - c.right, xl - c.left},
                              {c.top - yb, c.bottom - yb},
                              {yt - c.bottom, yt - c.top}};
        for (auto& range : ranges)
            if (range[0] < 1)
                range[0] = 1;
        // Lowest start first (four entries: a plain exchange sort).
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (ranges[j][0] < ranges[i][0])
                    for (int k = 0; k < 2; ++k) {
                        const int64 t = ranges[i][k];
                        ranges[i][k] = ranges[j][k];
                        ranges[j][k] = t;
                    }
        int64 done = 0;  // the last step worked out
        for (const auto& range : ranges) {
            if (range[1] < range[0] || range[1] <= done)
                continue;
            const int64 from = range[0] > done + 1 ? range[0] : done + 1;
            if (from > 1 && from > done + 1 && StepU(rr, from - 1) <= from)
                return;
            for (int64 v = from; v <= range[1]; ++v)
                if (ArcStep(target, c, xl, xr, yt, yb, rr, v, color))
                    return;
            done = range[1];
        }
    }

private:
    static int64 Min(int64 a, int64 b) { return a < b ? a : b; }
    static int64 Max(int64 a, int64 b) { return a > b ? a : b; }
    static int64 StepU(int64 rr, int64 v) { return int64(YRoundRectDetail::RootOf(rr - v * v) + 1.0f); }

    // Arc step v: its eight outer points and, where the arc falls between
    // two pixels, eight inner ones; the final step (true) hands over only the
    // points that are not also those of another octant.
    static bool ArcStep(YBitmap& target, const YRect& c, int64 xl, int64 xr, int64 yt, int64 yb, int64 rr, int64 v,
                        const YColor& color) {
        const float x = YRoundRectDetail::RootOf(rr - v * v);
        const int64 u = int64(x + 1.0f);
        const float d = std::fabs(float(u) - x);
        const uint8 a = YCoverageByte(255.0f - d * 255.0f);
        if (u <= v + 1) {
            Outer4(target, c, xl, xr, yt, yb, u, v, color, a);
            if (u - 1 >= v) {
                Outer4(target, c, xl, xr, yt, yb, v, u, color, a);
                if (a != 255)
                    Inner4(target, c, xl, xr, yt, yb, u, v, color, uint8(255 - a));
            }
            return true;
        }
        Outer4(target, c, xl, xr, yt, yb, u, v, color, a);
        Outer4(target, c, xl, xr, yt, yb, v, u, color, a);
        if (a != 255) {
            Inner4(target, c, xl, xr, yt, yb, u, v, color, uint8(255 - a));
            Inner4X(target, c, xl, xr, yt, yb, u, v, color, uint8(255 - a));
        }
        return false;
    }

    // The points (±v, ±u) about the four corner centres: bottom right, top
    // right, bottom left, top left. Called with (u, v) swapped for the other
    // octant of each corner.
    static void Outer4(YBitmap& t, const YRect& c, int64 xl, int64 xr, int64 yt, int64 yb, int64 u, int64 v,
                       const YColor& color, uint8 a) {
        YPlotIn<Op>(t, c, xr + v, yb + u, color, a);
        YPlotIn<Op>(t, c, xr + v, yt - u, color, a);
        YPlotIn<Op>(t, c, xl - v, yb + u, color, a);
        YPlotIn<Op>(t, c, xl - v, yt - u, color, a);
    }
    // One pixel nearer the centre than the outer points (±v, ±u), stepping in y.
    static void Inner4(YBitmap& t, const YRect& c, int64 xl, int64 xr, int64 yt, int64 yb, int64 u, int64 v,
                       const YColor& color, uint8 a) {
        YPlotIn<Op>(t, c, xr + v, yb + u - 1, color, a);
        YPlotIn<Op>(t, c, xr + v, yt - u + 1, color, a);
        YPlotIn<Op>(t, c, xl - v, yb + u - 1, color, a);
        YPlotIn<Op>(t, c, xl - v, yt - u + 1, color, a);
    }
    // One pixel nearer the centre than the outer points (±u, ±v), stepping in x.
    static void Inner4X(YBitmap& t, const YRect& c, int64 xl, int64 xr, int64 yt, int64 yb, int64 u, int64 v,
                        const YColor& color, uint8 a) {
        YPlotIn<Op>(t, c, xr + u - 1, yb + v, color, a);
        YPlotIn<Op>(t, c, xr + u - 1, yt - v, color, a);
        YPlotIn<Op>(t, c, xl - u + 1, yb + v, color, a);
        YPlotIn<Op>(t, c, xl - u + 1, yt - v, color, a);
    }
};

// The filled shape: three bands at full coverage (top, bottom, middle), then
// the corner rows with anti-aliased ends. No pixel is handed over twice.
template <class Op>
struct YFillRoundRectOp {
    static void Run(YBitmap& target, int32 left, int32 top, int32 right, int32 bottom, int32 radius,
                    const YColor& color) {
        const YRect c = YDrawableClip(target);
        if (c.IsEmpty() || right < left || bottom < top)
            return;
        const int64 x1 = left, y1 = top, x2 = right, y2 = bottom;
        const int64 r = YRoundRectDetail::ClampRadius(x1, y1, x2, y2, radius);
        const int64 xl = x1 + r, xr = x2 - r, yt = y1 + r, yb = y2 - r;

        Band(target, c, y1, yt - 1, xl, xr - 1, color);
        Band(target, c, yb, y2, xl, xr - 1, color);
        Band(target, c, yt, yb - 1, x1, x2, color);
        if (r == 0) {
            YPlotIn<Op>(target, c, x2, y2, color, 255);
            return;
        }

        const int64 rr = r * r;
        EndRow(target, c, y1, -r, r, rr, xl, xr, color);
        // Upper edge rows, then lower edge rows, top to bottom; only the rows
        // inside the clip rectangle are worked out.
        for (int64 y = (y1 + 1 > c.top ? y1 + 1 : c.top), last = (yt - 1 < c.bottom ? yt - 1 : c.bottom); y <= last;
             ++y)
            EdgeRow(target, c, y, y - yt, r, rr, xl, xr, color);
        for (int64 y = (yb > c.top ? yb : c.top), last = (y2 - 1 < c.bottom ? y2 - 1 : c.bottom); y <= last; ++y)
            EdgeRow(target, c, y, y - yb, r, rr, xl, xr, color);
        EndRow(target, c, y2, r, r, rr, xl, xr, color);
    }

private:
    static void Band(YBitmap& t, const YRect& c, int64 ya, int64 yz, int64 xa, int64 xz, const YColor& color) {
        if (ya < c.top)
            ya = c.top;
        if (yz > c.bottom)
            yz = c.bottom;
        for (int64 y = ya; y <= yz; ++y)
            YRunIn<Op>(t, c, y, xa, xz, color, 255);
    }

    // The first or the last row: every pixel with its own coverage. Only the
    // offsets whose pixels lie inside the clip rectangle are visited.
    static void EndRow(YBitmap& t, const YRect& c, int64 y, int64 dy, int64 r, int64 rr, int64 xl, int64 xr,
                       const YColor& color) {
        if (y < c.top || y > c.bottom)
            return;
        const int64 w = YRoundRectDetail::HalfWidth(rr, dy);
        int64 from = -w > c.left - xl ? -w : c.left - xl;
        int64 to = -1 < c.right - xl ? -1 : c.right - xl;
        for (int64 dx = from; dx <= to; ++dx)
            YPlot<Op>(t.PixelAt(int32(xl + dx), int32(y)), color, YRoundRectDetail::FillCoverage(r, dx, dy));
        from = 0 > c.left - xr ? 0 : c.left - xr;
        to = w < c.right - xr ? w : c.right - xr;
        for (int64 dx = from; dx <= to; ++dx)
            YPlot<Op>(t.PixelAt(int32(xr + dx), int32(y)), color, YRoundRectDetail::FillCoverage(r, dx, dy));
    }

    // A row between: one edge pixel with the edge coverage at each end and
    // full coverage between the edge pixel and the band.
    static void EdgeRow(YBitmap& t, const YRect& c, int64 y, int64 dy, int64 r, int64 rr, int64 xl, int64 xr,
                        const YColor& color) {
        const int64 w = YRoundRectDetail::HalfWidth(rr, dy);
        const uint8 e = YRoundRectDetail::FillCoverage(r, w, dy);
        YPlotIn<Op>(t, c, xl - w, y, color, e);
        YRunIn<Op>(t, c, y, xl - w + 1, xl - 1, color, 255);
        YRunIn<Op>(t, c, y, xr, xr + w - 1, color, 255);
        YPlotIn<Op>(t, c, xr + w, y, color, e);
    }
};
