#include "gfx/draw/YDrawGuard.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YCircleKernels.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YPolygonFill.h"

// The kernels get a private copy of the colour, the centre and the radius
// as they are; they clip.
void YDrawerToYBitmap::DrawCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    const YColor c = color;
    YDispatchColorOp<YDrawCircleOp>(op, *target, cx, cy, radius, c);
}

void YDrawerToYBitmap::FillCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    const YColor c = color;
    YDispatchColorOp<YFillCircleOp>(op, *target, cx, cy, radius, c);
}

// The list is closed implicitly: the last point joins the first. Building
// the edge table allocates, so the call is guarded and never throws; the
// table is freed on every way out.
void YDrawerToYBitmap::FillPolygon(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    YGuardedDraw("YDrawerToYBitmap::FillPolygon",
                 [&] { YDispatchColorOp<YFillPolygonOp>(op, *target, points, color); });
}
