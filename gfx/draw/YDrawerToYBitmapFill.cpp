/*
 * Draws filled and outlined rectangles on the drawer's target bitmap under a chosen colour
 * operation. Both calls fetch the target, take a copy of the colour and let the dispatcher run a
 * kernel for the operation; a fill that needs no mixing goes to the bitmap's SetRect instead. The
 * fill kernel gets a rectangle that is already clipped, while the outline kernel clips for itself
 * because it needs the uncut edge positions.
 */
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawGuard.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YSpanBlend.h"

namespace {

// The weighted colour is formed once for the whole rectangle.
template <class Op>
struct FillKernel {
    // r must be non-empty and inside the drawable area, since no pixel is tested here. Both ends
    // are inclusive: columns 3 to 5 make a run of 5 - 3 + 1 = 3.
    static void Run(YBitmap& target, const YRect& r, const YColor& color) {
        const uint8 weighted[4] = {color.red, color.green, color.blue, YWeight(color.alpha, 255)};
        for (int32 y = r.top; y <= r.bottom; ++y)
            YBlendSpan<Op>::Run(target.PixelAt(r.left, y), r.right - r.left + 1, weighted);
    }
};

// Four edges, each clipped on its own: top, bottom, left, right.
template <class Op>
struct OutlineKernel {
    static void Run(YBitmap& target, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color) {
        const YRect c = YDrawableClip(target);
        int64 left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
        if (left < c.left)
            left = c.left;
        if (right > c.right)
            right = c.right;
        const uint8 weighted[4] = {color.red, color.green, color.blue, YWeight(color.alpha, 255)};
        if (left <= right) {
            // The unclamped y decides, so an edge outside the clip is dropped instead of being
            // drawn along its border.
            if (y1 >= c.top && y1 <= c.bottom)
                YBlendSpan<Op>::Run(target.PixelAt(int32(left), y1), int32(right - left + 1), weighted);
            if (y2 >= c.top && y2 <= c.bottom)
                YBlendSpan<Op>::Run(target.PixelAt(int32(left), y2), int32(right - left + 1), weighted);
        }
        // The corners belong to the horizontal edges, so the sides skip both end rows: 2 and 5
        // leave 3 to 4, 2 and 3 leave nothing. In 64 bits the + 1 and - 1 cannot overflow.
        int64 top = int64(y1 < y2 ? y1 : y2) + 1, bottom = int64(y1 < y2 ? y2 : y1) - 1;
        if (top < c.top)
            top = c.top;
        if (bottom > c.bottom)
            bottom = c.bottom;
        if (top > bottom)
            return;
        if (x1 >= c.left && x1 <= c.right)
            for (int64 y = top; y <= bottom; ++y)
                Op::Pixel(target.PixelAt(x1, int32(y)), weighted);
        if (x2 >= c.left && x2 <= c.right)
            for (int64 y = top; y <= bottom; ++y)
                Op::Pixel(target.PixelAt(x2, int32(y)), weighted);
    }
};

}  // namespace

void YDrawerToYBitmap::FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) {
    if (op == YColorOp::None || op > YColorOp::AddAndOverflow)
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    const YColor c = color;
    // At alpha 255 a blend is treated as a copy. SetRect receives the corners unclipped.
    if (op == YColorOp::Copy || (op == YColorOp::Alphablend && c.alpha == 255)) {
        YGuardedDraw("YDrawerToYBitmap::FillRectangle", [&] { target->SetRect(x1, y1, x2, y2, c); });
        return;
    }
    const YRect clip = YDrawableClip(*target);
    const YRect r{x1 > clip.left ? x1 : clip.left, y1 > clip.top ? y1 : clip.top, x2 < clip.right ? x2 : clip.right,
                  y2 < clip.bottom ? y2 : clip.bottom};
    if (r.IsEmpty())
        return;
    YDispatchColorOp<FillKernel>(op, *target, r, c);
}

void YDrawerToYBitmap::DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    const YColor c = color;
    YDispatchColorOp<OutlineKernel>(op, *target, x1, y1, x2, y2, c);
}
