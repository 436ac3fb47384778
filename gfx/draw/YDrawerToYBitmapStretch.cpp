/*
 * Draws part of a source bitmap onto the target with bilinear sampling, either stretched on both
 * axes or stretched on one and repeated on the other. Each call works out the source step per
 * destination pixel, clips the destination while moving the source start along with it, and trims
 * pixels whose samples would leave the source. The kernels then receive a clipped rectangle, the
 * sample position of its first pixel and the steps. The order matters, as every trim builds on the
 * start and edges left by the one before.
 */
#include <limits>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"

namespace {

// Conversion toward zero that stops at the ends of the int32 range (a tiny
// step makes its inverse huge) instead of being undefined.
int64 Trunc(float v) {
    // Only NaN differs from itself; 0 leaves the caller's edge where it was.
    if (!(v == v))
        return 0;
    // The bound is 2 to the power 31 because the largest int32 has no exact float; from there on
    // the cast below would be undefined.
    if (v >= 2147483648.0f)
        return std::numeric_limits<int32>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32>::min();
    return int64(int32(v));
}

// The step runs from end to end, so the first pixel samples s1 and the last s2: 0 to 9 over 0 to
// 18 gives 9 / 18 = 0.5. A single pixel gets step 0, which avoids dividing by zero.
float Step(int32 s1, int32 s2, int32 d1, int32 d2) {
    return d1 == d2 ? 0.0f : (float(s2) - float(s1)) / float(int64(d2) - d1);
}

// The sample weighted by its own alpha and the global alpha, then the operation.
template <class Op>
inline void Apply(const YColor& sample, uint8 alpha, uint8* d) {
    const uint8 weighted[4] = {sample.red, sample.green, sample.blue, YWeight(sample.alpha, alpha)};
    Op::Pixel(d, weighted);
}

// One sample per destination pixel, its position multiplied out from the
// column and row counters so no error accumulates.
template <class Op>
struct StretchKernel {
    // c and d are the sample position for the corner of the clipped r, not for the corner the
    // caller asked for.
    static void Run(YBitmap& target, const YRect& r, const YBitmap& source, float c, float d, float e, float f,
                    uint8 alpha) {
        for (int32 y = r.top; y <= r.bottom; ++y) {
            const float sy = float(y - r.top) * f + d;
            uint8* p = target.PixelAt(r.left, y);
            for (int32 x = r.left; x <= r.right; ++x, p += 4)
                Apply<Op>(source.SampleBilinear(float(x - r.left) * e + c, sy), alpha, p);
        }
    }
};

// Rows repeat by remainder from the requested top y0; columns stretch.
template <class Op>
struct VPatternKernel {
    static void Run(YBitmap& target, const YRect& r, const YBitmap& source, float c, float e, int32 y0, int32 tileTop,
                    int64 tileHeight, uint8 alpha) {
        for (int32 y = r.top; y <= r.bottom; ++y) {
            // Counting from y0, not r.top, keeps the pattern in place when the top is clipped: y0
            // -3, a height of 4 and y 0 give 3 % 4, the tile's fourth row. y must not be less than
            // y0, or the remainder turns negative.
            const float row = float(tileTop + int32((int64(y) - y0) % tileHeight));
            uint8* p = target.PixelAt(r.left, y);
            for (int32 x = r.left; x <= r.right; ++x, p += 4)
                Apply<Op>(source.SampleBilinear(float(x - r.left) * e + c, row), alpha, p);
        }
    }
};

// Columns repeat by remainder from the requested left x0; rows stretch.
template <class Op>
struct HPatternKernel {
    static void Run(YBitmap& target, const YRect& r, const YBitmap& source, float d, float f, int32 x0, int32 tileLeft,
                    int64 tileWidth, uint8 alpha) {
        for (int32 y = r.top; y <= r.bottom; ++y) {
            const float sy = float(y - r.top) * f + d;
            uint8* p = target.PixelAt(r.left, y);
            for (int32 x = r.left; x <= r.right; ++x, p += 4) {
                // With x0 10, tileLeft 2 and tileWidth 3, x 14 gives 4 % 3 = 1 and so column 3. As
                // with rows, x must not lie left of x0.
                const float column = float(tileLeft + int32((int64(x) - x0) % tileWidth));
                Apply<Op>(source.SampleBilinear(column, sy), alpha, p);
            }
        }
    }
};

bool BadOp(uint32 op) {
    return op == YColorOp::None || op > YColorOp::AddAndOverflow;
}

}  // namespace

void YDrawerToYBitmap::BitBltStretched(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1,
                                       int32 sy1, int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    if (BadOp(op))
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr || !YHasDirectPixels(source))
        return;
    // Reversed corners draw nothing; they do not mirror the image.
    if (x1 > x2 || y1 > y2 || float(sx1) > float(sx2) || float(sy1) > float(sy2))
        return;
    const YRect clip = YDrawableClip(*target);
    float c = float(sx1), d = float(sy1), g = float(sx2), h = float(sy2);
    const float e = Step(sx1, sx2, x1, x2), f = Step(sy1, sy2, y1, y2);
    // The inverses count destination pixels per source pixel. A zero step gets a zero inverse, so
    // the trims below add no shift.
    const float ie = e == 0.0f ? 0.0f : 1.0f / e, jf = f == 0.0f ? 0.0f : 1.0f / f;
    int64 l = x1, t = y1, r = x2, b = y2;
    // Each column cut off moves the sample start by one step: x1 -4, a clip at 0 and step 0.5
    // advance c by 2.
    if (l < clip.left) {
        c = c + float(clip.left - l) * e;
        l = clip.left;
    }
    if (t < clip.top) {
        d = d + float(clip.top - t) * f;
        t = clip.top;
    }
    // Skips the columns whose samples lie left of the source: c -3 with step 0.5 moves l by 6.
    // This follows the clip, which may already have raised c.
    if (c < 0.0f) {
        l = l - Trunc(c * ie);
        c = 0.0f;
    }
    if (d < 0.0f) {
        t = t - Trunc(d * jf);
        d = 0.0f;
    }
    // g is the sample at the right edge and moves back with it, so the test against the width
    // below sees the clipped edge.
    if (r > clip.right) {
        g = g - float(r - clip.right) * e;
        r = clip.right;
    }
    if (b > clip.bottom) {
        h = h - float(b - clip.bottom) * f;
        b = clip.bottom;
    }
    // Ends the row at the source's last column: width 10, c 0 and step 0.5 give l + 18. The cut
    // can only shorten the row, and 64 bits hold the sum even when Trunc stops at its limit.
    if (g >= float(source.width)) {
        const int64 cut = l + Trunc((float(source.width - 1) - c) * ie);
        r = cut < r ? cut : r;
    }
    if (h >= float(source.height)) {
        const int64 cut = t + Trunc(jf * (float(source.height - 1) - d));
        b = cut < b ? cut : b;
    }
    // Past this test all four edges lie within the clip, so narrowing them to int32 loses nothing.
    if (r < l || b < t)
        return;
    YDispatchColorOp<StretchKernel>(op, *target, YRect{int32(l), int32(t), int32(r), int32(b)}, source, c, d, e, f,
                                    alpha);
}

void YDrawerToYBitmap::DrawBitmapVPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1,
                                          int32 sy1, int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    if (!source.IsValid() || BadOp(op))
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr || !YHasDirectPixels(source))
        return;
    if (x1 > x2 || y1 > y2 || float(sx1) > float(sx2) || sy2 < sy1)
        return;
    const YRect clip = YDrawableClip(*target);
    const float e = Step(sx1, sx2, x1, x2), ie = e == 0.0f ? 0.0f : 1.0f / e;
    float c = float(sx1), g = float(sx2);
    int64 l = x1, r = x2;
    if (l < clip.left) {
        c = c + float(clip.left - l) * e;
        l = clip.left;
    }
    // Rows are clipped without moving a source position, because the kernel finds its row from y1.
    const int32 top = y1 > clip.top ? y1 : clip.top;
    if (c < 0.0f) {
        l = l - Trunc(c * ie);
        c = 0.0f;
    }
    const int32 tileTop = sy1 > 0 ? sy1 : 0;
    if (r > clip.right) {
        g = g - float(r - clip.right) * e;
        r = clip.right;
    }
    const int32 bottom = y2 < clip.bottom ? y2 : clip.bottom;
    if (g >= float(source.width)) {
        const int64 cut = l + Trunc(ie * (float(source.width - 1) - c));
        r = cut < r ? cut : r;
    }
    // Only the part of the tile inside the source repeats: rows -2 to 5 of a source 4 high become
    // 0 to 3, a period of 4.
    const int32 tileBottom = sy2 < source.height ? sy2 : source.height - 1;
    if (r < l || bottom < top)
        return;
    // A tile wholly outside the bitmap has nothing to repeat.
    const int64 tileHeight = int64(tileBottom) - tileTop + 1;
    // This also protects the kernel's remainder from a zero divisor: sy1 4 in a source 4 high
    // gives 3 - 4 + 1 = 0.
    if (tileHeight <= 0)
        return;
    YDispatchColorOp<VPatternKernel>(op, *target, YRect{int32(l), top, int32(r), bottom}, source, c, e, y1, tileTop,
                                     tileHeight, alpha);
}

// The vertical pattern with the axes exchanged: rows are stepped, clipped and trimmed through d,
// h, t and b, while columns only need clipping.
void YDrawerToYBitmap::DrawBitmapHPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1,
                                          int32 sy1, int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    if (!source.IsValid() || BadOp(op))
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr || !YHasDirectPixels(source))
        return;
    if (x1 > x2 || y1 > y2 || sx2 < sx1 || float(sy1) > float(sy2))
        return;
    const YRect clip = YDrawableClip(*target);
    const float f = Step(sy1, sy2, y1, y2), jf = f == 0.0f ? 0.0f : 1.0f / f;
    float d = float(sy1), h = float(sy2);
    int64 t = y1, b = y2;
    const int32 left = x1 > clip.left ? x1 : clip.left;
    if (t < clip.top) {
        d = d + float(clip.top - t) * f;
        t = clip.top;
    }
    const int32 tileLeft = sx1 > 0 ? sx1 : 0;
    if (d < 0.0f) {
        t = t - Trunc(d * jf);
        d = 0.0f;
    }
    const int32 right = x2 < clip.right ? x2 : clip.right;
    if (b > clip.bottom) {
        h = h - float(b - clip.bottom) * f;
        b = clip.bottom;
    }
    const int32 tileRight = sx2 < source.width ? sx2 : source.width - 1;
    if (h >= float(source.height)) {
        // d and t must be final here, since the count of rows left is measured from them: height
        // 5, d 1 and step 0.5 give t + 6.
        const int64 cut = t + Trunc(jf * (float(source.height - 1) - d));
        b = cut < b ? cut : b;
    }
    if (right < left || b < t)
        return;
    const int64 tileWidth = int64(tileRight) - tileLeft + 1;
    if (tileWidth <= 0)
        return;
    // x1 goes along beside the clipped left so the columns keep their phase.
    YDispatchColorOp<HPatternKernel>(op, *target, YRect{left, int32(t), right, int32(b)}, source, d, f, x1, tileLeft,
                                     tileWidth, alpha);
}
