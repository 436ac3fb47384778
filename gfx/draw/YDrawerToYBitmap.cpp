/*
 * Gives a bitmap-backed drawer its size, clip rectangle, pens, single pixels and gradient. The
 * state lives in the bitmap, not in the drawer: MoveTo only records a position there, in one of
 * two separate pens, for a later LineTo to start from. Single-pixel access goes through DrawTarget
 * and then YDrawableClip, while a gradient comes back through this drawer's own FillRectangle.
 */
#include "gfx/draw/YDrawerToYBitmap.h"

#include <cstring>

#include "gfx/draw/YDrawGuard.h"

YDrawerToYBitmap::~YDrawerToYBitmap() {}

void YDrawerToYBitmap::CreateBitmap(YBitmap& target, int32 newWidth, int32 newHeight) {
    YGuardedDraw("YDrawerToYBitmap::CreateBitmap", [&] { target.Resize(newWidth, newHeight); });
}

int32 YDrawerToYBitmap::GetWidth() {
    return bitmap != nullptr ? bitmap->width : 0;
}

int32 YDrawerToYBitmap::GetHeight() {
    return bitmap != nullptr ? bitmap->height : 0;
}

YRect YDrawerToYBitmap::GetClipRect() {
    // Both ends are inclusive, so 0 to -1 spans -1 - 0 + 1 = 0 pixels: without a bitmap the clip
    // is empty.
    return bitmap != nullptr ? bitmap->clip : YRect{0, 0, -1, -1};
}

void YDrawerToYBitmap::SetClipRect(const YRect& r) {
    if (bitmap != nullptr)
        bitmap->SetClipRect(r);
}

void YDrawerToYBitmap::MoveTo(const YVector2DT<int>& p) {
    if (bitmap == nullptr)
        return;
    bitmap->penX = p.x;
    bitmap->penY = p.y;
}

void YDrawerToYBitmap::MoveTo(const YVector2DT<double>& p) {
    if (bitmap == nullptr)
        return;
    bitmap->penRealX = p.x;
    bitmap->penRealY = p.y;
}

void YDrawerToYBitmap::FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from,
                                             const YColor& to, int32 mode, uint32 op) {
    // Copies keep both end colours fixed while the fill writes, even if a reference points into
    // the bitmap's own pixels.
    const YColor a = from, b = to;
    YGuardedDraw("YDrawerToYBitmap::FillRectangleGradient",
                 [&] { YFillGradient(*this, x1, y1, x2, y2, a, b, mode, op); });
}

YColor YDrawerToYBitmap::GetPixel(const YVector2DT<int>& p) {
    YColor c{0, 0, 0, 255};
    const YBitmap* target = DrawTarget();
    if (target == nullptr)
        return c;
    const YRect clip = YDrawableClip(*target);
    // Must precede PixelAt, so that no address is formed from a point outside the drawable area.
    if (p.x < clip.left || p.x > clip.right || p.y < clip.top || p.y > clip.bottom)
        return c;
    std::memcpy(&c, target->PixelAt(p.x, p.y), 4);
    return c;
}

void YDrawerToYBitmap::SetPixel(const YVector2DT<int>& p, const YColor& color) {
    YBitmap* target = DrawTarget();
    if (target == nullptr)
        return;
    const YRect clip = YDrawableClip(*target);
    if (p.x < clip.left || p.x > clip.right || p.y < clip.top || p.y > clip.bottom)
        return;
    std::memcpy(target->PixelAt(p.x, p.y), &color, 4);
}
