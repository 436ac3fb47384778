/*
 * Draws outlined and filled rounded rectangles on the drawer's target, each through a kernel
 * picked by the colour operation. Without a target neither call does anything.
 */
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YRoundRectKernels.h"

// The corners and the radius go to the kernel as they are; it clamps.
void YDrawerToYBitmap::DrawRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color,
                                     uint32 op) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    const YColor c = color;
    YDispatchColorOp<DrawRoundRectOp>(op, *target, x1, y1, x2, y2, radius, c);
}

void YDrawerToYBitmap::FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color,
                                     uint32 op) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    // The copy keeps the colour steady should the reference point into memory being drawn on.
    const YColor c = color;
    YDispatchColorOp<FillRoundRectOp>(op, *target, x1, y1, x2, y2, radius, c);
}
