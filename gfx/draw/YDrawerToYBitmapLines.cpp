/*
 * Draws lines from a pen position kept in the drawer's bitmap, and a two-coloured line between
 * explicit points. The integer calls share one pen and the double call has another, so moving one
 * leaves the other alone. Each accepted call leaves its pen at the last point, which is where the
 * next line starts.
 */
#include <cmath>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YLineKernels.h"
#include "gfx/kernels/YPixelOps.h"

namespace {

// A refused operation also leaves the pen unmoved, because callers test this first.
bool IsDrawingOp(uint32 op) {
    return op != YColorOp::None && op <= YColorOp::AddAndOverflow;
}

}  // namespace

void YDrawerToYBitmap::LineTo(const YVector2DT<int>& p, const YColor& color, uint32 op) {
    if (!IsDrawingOp(op) || bitmap == nullptr)
        return;
    if (p.x == bitmap->penX && p.y == bitmap->penY)
        return;
    const YColor c = color;
    if (YBitmap* target = DrawTarget())
        YDispatchColorOp<DrawPolylineOp>(op, *target, bitmap->penX, bitmap->penY, p.x, p.y, c);
    // The pen moves even when there is no target to draw on.
    bitmap->penX = p.x;
    bitmap->penY = p.y;
}

void YDrawerToYBitmap::LineTo(const YVector2DT<double>& p, const YColor& color, uint32 op) {
    if (!IsDrawingOp(op) || bitmap == nullptr)
        return;
    // A NaN difference counts as different.
    if (std::fabs(bitmap->penRealX - p.x) < 1e-50 && std::fabs(bitmap->penRealY - p.y) < 1e-50)
        return;
    const YColor c = color;
    if (YBitmap* target = DrawTarget())
        YDispatchColorOp<DrawAntiAliasedLineOp>(op, *target, bitmap->penRealX, bitmap->penRealY, p.x, p.y, c);
    bitmap->penRealX = p.x;
    bitmap->penRealY = p.y;
}

// An empty list leaves the pen where it is.
void YDrawerToYBitmap::DrawPolyline(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op) {
    if (!IsDrawingOp(op) || bitmap == nullptr || points.count < 1)
        return;
    // The pen jumps to the first point without drawing, so a one-point list is a plain move.
    bitmap->penX = points[0].x;
    bitmap->penY = points[0].y;
    if (points.count < 2)
        return;
    const YColor c = color;
    YBitmap* target = DrawTarget();
    for (int32 i = 1; i < points.count; ++i) {
        const YVector2DT<int> p = points[i];
        // The pen doubles as the previous point; a repeated point would be a segment of no length.
        if (p.x == bitmap->penX && p.y == bitmap->penY)
            continue;
        if (target != nullptr)
            YDispatchColorOp<DrawPolylineOp>(op, *target, bitmap->penX, bitmap->penY, p.x, p.y, c);
        bitmap->penX = p.x;
        bitmap->penY = p.y;
    }
}

void YDrawerToYBitmap::DrawCheckeredLine(YBitmap& target, int32 x0, int32 y0, int32 x1, int32 y1,
                                         const YColor (&pattern)[2]) {
    if (!YHasDirectPixels(target))
        return;
    const YRect clip = YDrawableClip(target);
    int64 px = x0, py = y0, qx = x1, qy = y1;
    if (!YClipSegment(clip, px, py, qx, qy))
        return;
    const YColor colors[2] = {pattern[0], pattern[1]};
    // The colour follows the parity of the absolute position: (3, 4) sums to 7 and takes
    // colors[1], (4, 4) takes colors[0]. The cast needs YColor to start with its four channel
    // bytes in the order Pixel reads.
    YWalkSegment(px, py, qx, qy, [&](int64 x, int64 y, uint8 /*coverage*/) {
        if (YInsideClip(clip, x, y))
            YPixelOp::Alphablend::Pixel(target.PixelAt(int32(x), int32(y)),
                                        reinterpret_cast<const uint8*>(&colors[(x + y) & 1]));
    });
}
