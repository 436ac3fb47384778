#pragma once

// Lines, one instance per pixel operation:
//
//   YDispatchColorOp<YDrawPolylineOp>(op, bitmap, x1, y1, x2, y2, color);
//   YDispatchColorOp<YDrawAntiAliasedLineOp>(op, bitmap, x0, y0, x1, y1, color);
//
// YDrawPolylineOp draws one segment between integer points, both ends
// included: the segment is clipped to the clip rectangle first and then
// stepped from its clipped ends, so a clipped line restarts its error term
// at the clip edge. Each step plots the pixel on the line and, where the
// ideal line lies between two pixels, its neighbour across the line; the two
// share a coverage of 255.
//
// YDrawAntiAliasedLineOp draws between real points: points one unit apart
// along the exact segment, each spread over the 2 x 2 pixels around it.
//
// YClipSegment and YWalkSegment are the integer clipping and stepping,
// shared with the two-colour checkered line of the bitmap drawer.

#include <cmath>

#include "core/YColor.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YRect.h"
#include "gfx/kernels/YShapePlot.h"

namespace YLineDetail {

// a * b / c truncated toward zero, with |a| <= |c|: exact for any 32-bit
// coordinates, where a 32-bit product would wrap.
inline int64 MulDiv(int64 a, int64 b, int64 c) {
    return int64(__int128(a) * __int128(b) / __int128(c));
}

inline int32 Outcode(const YRect& c, int64 x, int64 y) {
    return (x < c.left ? 1 : 0) | (x > c.right ? 2 : 0) | (y < c.top ? 4 : 0) | (y > c.bottom ? 8 : 0);
}

inline int32 OutcodeReal(double l, double t, double r, double b, double x, double y) {
    return (x < l ? 1 : 0) | (x > r ? 2 : 0) | (y < t ? 4 : 0) | (y > b ? 8 : 0);
}

}  // namespace YLineDetail

// Orders the ends left to right (equal x keeps them) and clips the segment
// to the inclusive rectangle: left and right cuts, then top and bottom, with
// every quotient truncated toward zero. False when nothing is left: an empty
// rectangle, both ends beyond one side, or a segment passing a corner. On
// true both ends lie inside the rectangle and x0 <= x1.
inline bool YClipSegment(const YRect& c, int64& x0, int64& y0, int64& x1, int64& y1) {
    using YLineDetail::MulDiv;
    using YLineDetail::Outcode;
    if (c.IsEmpty())
        return false;
    if (x1 < x0) {
        int64 t = x0;
        x0 = x1;
        x1 = t;
        t = y0;
        y0 = y1;
        y1 = t;
    }
    int32 a = Outcode(c, x0, y0), b = Outcode(c, x1, y1);
    if ((a & b) != 0)
        return false;
    int32 u = a | b;
    if (u & 1) {
        y0 += MulDiv(c.left - x0, y1 - y0, x1 - x0);
        x0 = c.left;
    }
    if (u & 2) {
        y1 -= MulDiv(x1 - c.right, y1 - y0, x1 - x0);
        x1 = c.right;
    }
    a = Outcode(c, x0, y0);
    b = Outcode(c, x1, y1);
    if ((a & b) != 0)
        return false;
    u = a | b;
    if (u & 4) {
        if (y0 < c.top) {
            x0 += MulDiv(c.top - y0, x1 - x0, y1 - y0);
            y0 = c.top;
        } else {
            x1 += MulDiv(c.top - y1, x1 - x0, y1 - y0);
            y1 = c.top;
        }
    }
    if (u & 8) {
        if (y0 > c.bottom) {
            x0 -= MulDiv(y0 - c.bottom, x1 - x0, y1 - y0);
            y0 = c.bottom;
        } else {
            x1 -= MulDiv(y1 - c.bottom, x1 - x0, y1 - y0);
            y1 = c.bottom;
        }
    }
    return true;
}

// Steps from (x0, y0) to (x1, y1), x0 <= x1, along the longer axis (y on a
// tie), calling plot(x, y, coverage): per step the pixel on the line at
// 255 - |t| and, when t is not 0, its neighbour across the line at |t|,
// where t / 256 is how far the ideal line lies from the pixel's centre;
// finally the end point at 255. A tie at half a pixel takes the neighbour
// on the far side.
template <class Plot>
inline void YWalkSegment(int64 x0, int64 y0, int64 x1, int64 y1, Plot&& plot) {
    const int64 dx = x1 - x0, dy = y1 - y0;
    const int64 sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const int64 ady = dy < 0 ? -dy : dy;
    int64 x = x0, y = y0;
    if (dx > ady) {
        const int64 major = dx, minor = ady, side = sy != 0 ? sy : 1;
        int64 e = -major;
        while (x != x1) {
            const int64 t = ((e + major) * 256) / (2 * major);
            plot(x, y, uint8(255 - (t < 0 ? -t : t)));
            if (t > 0)
                plot(x, y + side, uint8(t));
            else if (t < 0)
                plot(x, y - side, uint8(-t));
            e += 2 * minor;
            if (e >= 0) {
                e -= 2 * major;
                y += side;
            }
            ++x;
        }
    } else {
        const int64 major = ady, minor = dx;
        int64 e = -major;
        while (y != y1) {
            const int64 t = ((e + major) * 256) / (2 * major);
            plot(x, y, uint8(255 - (t < 0 ? -t : t)));
            if (t > 0)
                plot(x + 1, y, uint8(t));
            else if (t < 0)
                plot(x - 1, y, uint8(-t));
            e += 2 * minor;
            if (e >= 0) {
                e -= 2 * major;
                ++x;
            }
            y += sy;
        }
    }
    plot(x, y, uint8(255));
}

// One anti-aliased segment between integer points, both ends plotted.
template <class Op>
struct YDrawPolylineOp {
    static void Run(YBitmap& target, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color) {
        const YRect c = YDrawableClip(target);
        int64 px = x1, py = y1, qx = x2, qy = y2;
        if (!YClipSegment(c, px, py, qx, qy))
            return;
        YWalkSegment(px, py, qx, qy,
                     [&](int64 x, int64 y, uint8 coverage) { YPlotIn<Op>(target, c, x, y, color, coverage); });
    }
};

// One anti-aliased segment between real points. The clip rectangle is taken
// as the region left..right x top..bottom, so a clip one pixel wide or high
// draws nothing and the last column (row) only gets the share of points up
// to its left (top) edge. Points one unit of length apart from the left end
// (the top end of a segment within 0.001 of vertical) are each spread over
// their 2 x 2 block with bilinear 8-bit coverages; pixels at coverage 0 are
// passed over.
template <class Op>
struct YDrawAntiAliasedLineOp {
    static void Run(YBitmap& target, double x0, double y0, double x1, double y1, const YColor& color) {
        const YRect c = YDrawableClip(target);
        const double l = c.left, t = c.top, r = c.right, b = c.bottom;
        if (c.IsEmpty() || r <= l + 1e-50 || b <= t + 1e-50)
            return;
        if (x1 < x0) {
            double s = x0;
            x0 = x1;
            x1 = s;
            s = y0;
            y0 = y1;
            y1 = s;
        }
        int32 c0 = YLineDetail::OutcodeReal(l, t, r, b, x0, y0), c1 = YLineDetail::OutcodeReal(l, t, r, b, x1, y1);
        if ((c0 & c1) != 0)
            return;
        if ((c0 | c1) & 1) {
            y0 = y0 + (l - x0) * (y1 - y0) / (x1 - x0);
            x0 = l;
        }
        if ((c0 | c1) & 2) {
            y1 = y1 - (x1 - r) * (y1 - y0) / (x1 - x0);
            x1 = r;
        }
        c0 = YLineDetail::OutcodeReal(l, t, r, b, x0, y0);
        c1 = YLineDetail::OutcodeReal(l, t, r, b, x1, y1);
        if ((c0 & c1) != 0)
            return;
        if ((c0 | c1) & 4) {
            if (y0 < t) {
                x0 = x0 + (t - y0) * (x1 - x0) / (y1 - y0);
                y0 = t;
            } else {
                x1 = x1 + (t - y1) * (x1 - x0) / (y1 - y0);
                y1 = t;
            }
        }
        if ((c0 | c1) & 8) {
            if (y0 > b) {
                x0 = x0 - (y0 - b) * (x1 - x0) / (y1 - y0);
                y0 = b;
            } else {
                x1 = x1 - (y1 - b) * (x1 - x0) / (y1 - y0);
                y1 = b;
            }
        }

        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (len == 0.0) {
            Splat(target, c, x0, y0, color);
            return;
        }
        const double sx = dx * (1.0 / len), sy = dy * (1.0 / len);
        const double eps = double(1.2e-38f);
        // The walk visits floor(len) + 1 points; the limit only guards against
        // rounding that would keep a degenerate walk from reaching its end.
        const int64 limit = std::isfinite(len) ? int64(len) + 3 : 1;
        if (std::fabs(sx) < 0.001) {
            double x = x0, y = y0, stepX = sx, stepY = sy, end = y1;
            if (y0 > y1) {
                x = x1;
                y = y1;
                stepX = -sx;
                stepY = -sy;
                end = y0;
            }
            for (int64 n = 0; n < limit; ++n) {
                Splat(target, c, x, y, color);
                x += stepX;
                y += stepY;
                if (!(y <= end + eps))
                    break;
            }
        } else {
            double x = x0, y = y0;
            for (int64 n = 0; n < limit; ++n) {
                Splat(target, c, x, y, color);
                x += sx;
                y += sy;
                if (!(x <= x1 + eps))
                    break;
            }
        }
    }

private:
    // The point's share of the pixels (ix + 1, iy + 1), (ix + 1, iy),
    // (ix, iy + 1) and (ix, iy), in that order.
    static void Splat(YBitmap& target, const YRect& c, double x, double y, const YColor& color) {
        // A point that is not a finite position in or next to the clip region
        // (only NaN or infinite input leads here) touches nothing.
        if (!(x >= double(c.left) - 1.0 && x <= double(c.right) + 1.0 && y >= double(c.top) - 1.0 &&
              y <= double(c.bottom) + 1.0))
            return;
        const int64 ix = int64(x), iy = int64(y);
        const int64 fx = int64((x - double(ix)) * 255.0), fy = int64((y - double(iy)) * 255.0);
        Touch(target, c, ix + 1, iy + 1, (fx + 1) * fy, color);
        Touch(target, c, ix + 1, iy, (fx + 1) * (255 - fy), color);
        Touch(target, c, ix, iy + 1, (256 - fx) * fy, color);
        Touch(target, c, ix, iy, (256 - fx) * (255 - fy), color);
    }

    static void Touch(YBitmap& target, const YRect& c, int64 x, int64 y, int64 w, const YColor& color) {
        const int64 coverage = w >> 8;
        if (coverage <= 0 || coverage > 255)
            return;
        YPlotIn<Op>(target, c, x, y, color, uint8(coverage));
    }
};
