/*
 * Moves drawing calls from a drawer's own coordinates to its target's by adding originX and
 * originY, and builds tiled, fitted, nine-part and gradient fills on top of the basic primitives.
 * Destination coordinates are shifted just before they are handed to the target; source positions
 * inside bitmaps and masks, radii and colours go on as given. The composite fills work in the
 * drawer's own coordinates and call its primitives, so the origin is added once, there. Their
 * rectangles include the right and bottom edges. A primitive without a target throws, while the
 * lookups of standard items fall back to plain values.
 */
#include "gfx/draw/YDrawer.h"

#include <limits>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"

namespace {

// A destination coordinate moved by the origin; far-off sums stop at the
// ends of the int32 range instead of wrapping round.
int32 Shift(int32 v, int32 origin) {
    const int64 s = int64(v) + origin;
    if (s > std::numeric_limits<int32>::max())
        return std::numeric_limits<int32>::max();
    if (s < std::numeric_limits<int32>::min())
        return std::numeric_limits<int32>::min();
    return int32(s);
}

int32 Clamp32(int64 v) {
    if (v > std::numeric_limits<int32>::max())
        return std::numeric_limits<int32>::max();
    if (v < std::numeric_limits<int32>::min())
        return std::numeric_limits<int32>::min();
    return int32(v);
}

}  // namespace

YDrawer::~YDrawer() {}

YDrawer& YDrawer::Target() {
    if (target == nullptr)
        throw YException("YDrawer", "The drawer has no target to draw into.", YException::kGeneral);
    return *target;
}

// With width at 0, the part of the target right of the origin is reported: a target 800 wide and
// an originX of 50 give 750.
int32 YDrawer::GetWidth() {
    return width != 0 ? width : Clamp32(int64(Target().GetWidth()) - originX);
}

int32 YDrawer::GetHeight() {
    return height != 0 ? height : Clamp32(int64(Target().GetHeight()) - originY);
}

// The calls from here to SetDrawState test the target themselves and not through Target(), so they
// work without one: lookups give null, 0 or a default and SetDrawState does nothing.
YBitmap* YDrawer::GetStdIcon(int32 index) {
    return target != nullptr ? target->GetStdIcon(index) : nullptr;
}

YBitmap* YDrawer::GetStdBitmap(int32 index) {
    return target != nullptr ? target->GetStdBitmap(index) : nullptr;
}

YFont* YDrawer::GetStdFont(int32 index) {
    return target != nullptr ? target->GetStdFont(index) : nullptr;
}

YColor YDrawer::GetStdColor(int32 index) {
    return target != nullptr ? target->GetStdColor(index) : YColor{0, 0, 0, 255};
}

int32 YDrawer::GetStdValue(int32 index) {
    return target != nullptr ? target->GetStdValue(index) : 0;
}

uint8 YDrawer::GetControlAlpha() {
    return target != nullptr ? target->GetControlAlpha() : 255;
}

int32 YDrawer::ResizeX(int32 v) {
    return target != nullptr ? target->ResizeX(v) : v;
}

int32 YDrawer::ResizeY(int32 v) {
    return target != nullptr ? target->ResizeY(v) : v;
}

uint8 YDrawer::GetDrawState() {
    return target != nullptr ? target->GetDrawState() : 0;
}

void YDrawer::SetDrawState(uint8 state) {
    if (target != nullptr)
        target->SetDrawState(state);
}

// The reverse of SetClipRect: with an originX of 10, a target clip of 10 to 109 is reported as 0
// to 99.
YRect YDrawer::GetClipRect() {
    const YRect r = Target().GetClipRect();
    return YRect{Shift(r.left, -originX), Shift(r.top, -originY), Shift(r.right, -originX), Shift(r.bottom, -originY)};
}

void YDrawer::SetClipRect(const YRect& r) {
    const YRect moved{Shift(r.left, originX), Shift(r.top, originY), Shift(r.right, originX), Shift(r.bottom, originY)};
    Target().SetClipRect(moved);
}

// --- Forwarded primitives -------------------------------------------------

void YDrawer::BitBlt(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx, int32 sy, uint8 alpha,
                     uint32 op) {
    Target().BitBlt(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), bitmap, sx, sy,
                    alpha, op);
}

void YDrawer::FillAlphaMask(int32 x1, int32 y1, int32 x2, int32 y2, const YAlphaMask& mask, int32 maskX, int32 maskY,
                            const YColor& color, uint32 op) {
    // The copy keeps the colour steady if the reference points into what is being drawn over. The
    // primitives below copy their colours for the same reason.
    const YColor c = color;
    Target().FillAlphaMask(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), mask, maskX,
                           maskY, c, op);
}

void YDrawer::BitBltStretched(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                              int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    Target().BitBltStretched(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), bitmap,
                             sx1, sy1, sx2, sy2, alpha, op);
}

void YDrawer::AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                             const YColor& color, uint32 /*op*/) {
    const YColor c = color;
    // The operation passed in has no effect; text goes out with Alphablend.
    Target().AlignedTextOut(font, Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), text,
                            flags, c, YColorOp::Alphablend);
}

void YDrawer::MoveTo(const YVector2DT<int>& p) {
    // The point is shifted with the origin of this moment, so changing the origin before LineTo
    // does not move it.
    Target().MoveTo(YVector2DT<int>{Shift(p.x, originX), Shift(p.y, originY)});
}

void YDrawer::LineTo(const YVector2DT<int>& p, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().LineTo(YVector2DT<int>{Shift(p.x, originX), Shift(p.y, originY)}, c, op);
}

void YDrawer::MoveTo(const YVector2DT<double>& p) {
    Target().MoveTo(YVector2DT<double>{p.x + double(originX), p.y + double(originY)});
}

void YDrawer::LineTo(const YVector2DT<double>& p, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().LineTo(YVector2DT<double>{p.x + double(originX), p.y + double(originY)}, c, op);
}

void YDrawer::DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().DrawRectangle(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), c, op);
}

void YDrawer::FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().FillRectangle(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), c, op);
}

void YDrawer::FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from, const YColor& to,
                                    int32 mode, uint32 op) {
    const YColor a = from, b = to;
    Target().FillRectangleGradient(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), a, b,
                                   mode, op);
}

void YDrawer::DrawRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().DrawRoundRect(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), radius, c,
                           op);
}

void YDrawer::FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().FillRoundRect(Shift(x1, originX), Shift(y1, originY), Shift(x2, originX), Shift(y2, originY), radius, c,
                           op);
}

void YDrawer::DrawCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().DrawCircle(Shift(cx, originX), Shift(cy, originY), radius, c, op);
}

void YDrawer::FillCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op) {
    const YColor c = color;
    Target().FillCircle(Shift(cx, originX), Shift(cy, originY), radius, c, op);
}

namespace {

// The points are moved in a copy, since the caller's list must stay as it is; with the origin at
// 0, 0 the callers skip this step.
YList<YVector2DT<int>> MovedPoints(const YList<YVector2DT<int>>& points, int32 dx, int32 dy) {
    YList<YVector2DT<int>> moved(points);
    for (YVector2DT<int>& p : moved) {
        p.x = Shift(p.x, dx);
        p.y = Shift(p.y, dy);
    }
    return moved;
}

}  // namespace

void YDrawer::DrawPolyline(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op) {
    const YColor c = color;
    if (originX == 0 && originY == 0)
        Target().DrawPolyline(points, c, op);
    else
        Target().DrawPolyline(MovedPoints(points, originX, originY), c, op);
}

void YDrawer::FillPolygon(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op) {
    const YColor c = color;
    if (originX == 0 && originY == 0)
        Target().FillPolygon(points, c, op);
    else
        Target().FillPolygon(MovedPoints(points, originX, originY), c, op);
}

YColor YDrawer::GetPixel(const YVector2DT<int>& p) {
    return Target().GetPixel(YVector2DT<int>{Shift(p.x, originX), Shift(p.y, originY)});
}

void YDrawer::SetPixel(const YVector2DT<int>& p, const YColor& color) {
    const YColor c = color;
    Target().SetPixel(YVector2DT<int>{Shift(p.x, originX), Shift(p.y, originY)}, c);
}

// --- Bitmap filling built on BitBlt and BitBltStretched -------------------

void YDrawer::DrawBitmapPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    // An inverted source must be refused here: sx2 = sx1 - 1 would make the step dw + 1 zero and
    // the loop would never end.
    if (bitmap.width < 1 || bitmap.height < 1 || sx2 < sx1 || sy2 < sy1)
        return;
    // dw and dh are distances between inclusive edges, so a tile from 0 to 15 has dw = 15 and a
    // step of 16.
    const int64 dw = int64(sx2) - sx1, dh = int64(sy2) - sy1;
    // Coordinates run in 64 bits, because the step past a right or bottom edge near the int32
    // limit would overflow. A 16-pixel tile over 0 to 39 is drawn at 0 to 15, 16 to 31 and 32 to
    // 39, the last one cut.
    for (int64 y = y1; y <= y2; y += dh + 1)
        for (int64 x = x1; x <= x2; x += dw + 1)
            BitBlt(int32(x), int32(y), int32(x + dw < x2 ? x + dw : x2), int32(y + dh < y2 ? y + dh : y2), bitmap, sx1,
                   sy1, alpha, op);
}

void YDrawer::DrawBitmapHPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                 int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    if (bitmap.width < 1 || bitmap.height < 1 || sx2 < sx1 || sy2 < sy1)
        return;
    // The tile repeats across only; each copy is stretched over the full height from y1 to y2.
    const int64 dw = int64(sx2) - sx1;
    for (int64 x = x1; x <= x2; x += dw + 1) {
        const int64 xe = x + dw < x2 ? x + dw : x2;
        // A cut last copy takes an equally narrow part of the source, so it is not squeezed: a
        // copy 8 pixels wide reads sx1 to sx1 + 7.
        BitBltStretched(int32(x), y1, int32(xe), y2, bitmap, sx1, sy1, int32(sx1 + (xe - x)), sy2, alpha, op);
    }
}

void YDrawer::DrawBitmapVPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                 int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    if (bitmap.width < 1 || bitmap.height < 1 || sx2 < sx1 || sy2 < sy1)
        return;
    // The same scheme turned round: copies repeat downwards, each stretched over the full width,
    // and a cut last copy reads fewer source rows.
    const int64 dh = int64(sy2) - sy1;
    for (int64 y = y1; y <= y2; y += dh + 1) {
        const int64 ye = y + dh < y2 ? y + dh : y2;
        BitBltStretched(x1, int32(y), x2, int32(ye), bitmap, sx1, sy1, sx2, int32(sy1 + (ye - y)), alpha, op);
    }
}

void YDrawer::DrawBitmapFitted(const YRect& dst, const YBitmap& bitmap, const YRect& src, uint8 fitFlags, uint8 alpha,
                               uint32 op) {
    // These sizes are right minus left and bottom minus top, one less than the pixel count, so
    // that left + w gives the inclusive edge again. The test below refuses sources one pixel wide
    // or high too, which also keeps the divisions away from zero.
    const int64 sw = int64(src.right) - src.left, sh = int64(src.bottom) - src.top;
    if (sw < 1 || sh < 1)
        return;
    const int64 dw = int64(dst.right) - dst.left, dh = int64(dst.bottom) - dst.top;
    if (dw < 1 || dh < 1)
        return;
    int64 w, h;
    // A source that fits is kept at its own size and not enlarged.
    if (sw <= dw && sh <= dh) {
        w = sw;
        h = sh;
    } else if (dh * sw < dw * sh) {
        // The cross-multiplied test stands for dh / sh < dw / sw without division: here the height
        // is the tighter limit.
        h = dh;
        w = (dh * sw) / sh;
    } else {
        // The width limits: a 200 by 100 source in a 100 by 80 target compares 16000 with 10000
        // and gets w = 100, h = 10000 / 200 = 50.
        w = dw;
        h = (dw * sh) / sw;
    }
    int64 left, top;
    // The first flag that matches decides, in the order fill, left, right, and with none the image
    // is centred. Filling one direction replaces just that size, so the proportions can change.
    if (fitFlags & kFitFillWidth) {
        w = dw;
        left = dst.left;
    } else if (fitFlags & kFitLeft) {
        left = dst.left;
    } else if (fitFlags & kFitRight) {
        left = dst.right - w;
    } else {
        left = dst.left + (dw - w) / 2;
    }
    if (fitFlags & kFitFillHeight) {
        h = dh;
        top = dst.top;
    } else if (fitFlags & kFitTop) {
        top = dst.top;
    } else if (fitFlags & kFitBottom) {
        top = dst.bottom - h;
    } else {
        top = dst.top + (dh - h) / 2;
    }
    if (w == sw && h == sh)
        BitBlt(int32(left), int32(top), int32(left + w), int32(top + h), bitmap, src.left, src.top, alpha, op);
    else
        BitBltStretched(int32(left), int32(top), int32(left + w), int32(top + h), bitmap, src.left, src.top, src.right,
                        src.bottom, alpha, op);
}

// --- Helpers on any drawer ------------------------------------------------

void YDrawer::DrawBitmapFill(YDrawer& drawer, const YRect& dst, const YBitmap& bitmap, const YRect& src, uint8 mode,
                             uint8 alpha, uint32 op) {
    if (bitmap.width < 1 || bitmap.height < 1)
        return;
    switch (mode) {
        case YBitmapFill::Stretch:
            drawer.BitBltStretched(dst.left, dst.top, dst.right, dst.bottom, bitmap, src.left, src.top, src.right,
                                   src.bottom, alpha, op);
            return;
        case YBitmapFill::HPattern:
            drawer.DrawBitmapHPattern(dst.left, dst.top, dst.right, dst.bottom, bitmap, src.left, src.top, src.right,
                                      src.bottom, alpha, op);
            return;
        case YBitmapFill::VPattern:
            drawer.DrawBitmapVPattern(dst.left, dst.top, dst.right, dst.bottom, bitmap, src.left, src.top, src.right,
                                      src.bottom, alpha, op);
            return;
        case YBitmapFill::Pattern:
            drawer.DrawBitmapPattern(dst.left, dst.top, dst.right, dst.bottom, bitmap, src.left, src.top, src.right,
                                     src.bottom, alpha, op);
            return;
        default:
            // An unknown mode is an error, not a silent no-op, but an empty bitmap has returned
            // before the mode is looked at.
            throw YException(YString(), "Invalid bitmap layout flags specified for processing.", YException::kGeneral);
    }
}

void YDrawer::DrawBitmapNineParts(YDrawer& drawer, const YRect& dst, const YBitmap& bitmap, const YRect& src,
                                  const YVector2DT<int>& border, uint8 centreMode, uint8 edgeMode, uint8 sideMode,
                                  uint8 alpha, uint32 op) {
    if (bitmap.width < 1 || bitmap.height < 1)
        return;
    // At equal sizes one plain copy replaces the nine parts, and the border sizes are not looked
    // at.
    if (int64(src.right) - src.left == int64(dst.right) - dst.left &&
        int64(src.bottom) - src.top == int64(dst.bottom) - dst.top) {
        drawer.BitBlt(dst.left, dst.top, dst.right, dst.bottom, bitmap, src.left, src.top, alpha, op);
        return;
    }
    const int32 bx = border.x, by = border.y;
    if (bx < 0 || by < 0)
        throw YException(YString(),
                         YFormat::Create("Invalid border sizes ({0}, {1}) for drawing a bitmap in nine parts.")
                             .ArgInt64(bx)
                             .ArgInt64(by)
                             .GetResult(),
                         YException::kInvalidArgument);
    const YRect& d = dst;
    const YRect& s = src;
    // Top and bottom edges between the corners. With a width of 0 to 99 and bx = 10, the middle is
    // 10 to 89, leaving 0 to 9 and 90 to 99 to the corners.
    if (by > 0) {
        DrawBitmapFill(drawer, YRect{d.left + bx, d.top, d.right - bx, d.top + by - 1}, bitmap,
                       YRect{s.left + bx, s.top, s.right - bx, s.top + by - 1}, edgeMode, alpha, op);
        DrawBitmapFill(drawer, YRect{d.left + bx, d.bottom - by + 1, d.right - bx, d.bottom}, bitmap,
                       YRect{s.left + bx, s.bottom - by + 1, s.right - bx, s.bottom}, edgeMode, alpha, op);
    }
    // The corners measure bx by by pixels in both source and target, so they are copied without
    // scaling.
    if (by > 0 && bx > 0) {
        drawer.BitBlt(d.left, d.top, d.left + bx - 1, d.top + by - 1, bitmap, s.left, s.top, alpha, op);
        drawer.BitBlt(d.left, d.bottom - by + 1, d.left + bx - 1, d.bottom, bitmap, s.left, s.bottom - by + 1, alpha,
                      op);
        drawer.BitBlt(d.right - bx + 1, d.top, d.right, d.top + by - 1, bitmap, s.right - bx + 1, s.top, alpha, op);
        drawer.BitBlt(d.right - bx + 1, d.bottom - by + 1, d.right, d.bottom, bitmap, s.right - bx + 1,
                      s.bottom - by + 1, alpha, op);
    }
    // The sides take the rows between the corners; a border of 0 in either direction leaves out
    // the parts that would have no pixels.
    if (bx > 0) {
        DrawBitmapFill(drawer, YRect{d.left, d.top + by, d.left + bx - 1, d.bottom - by}, bitmap,
                       YRect{s.left, s.top + by, s.left + bx - 1, s.bottom - by}, sideMode, alpha, op);
        DrawBitmapFill(drawer, YRect{d.right - bx + 1, d.top + by, d.right, d.bottom - by}, bitmap,
                       YRect{s.right - bx + 1, s.top + by, s.right, s.bottom - by}, sideMode, alpha, op);
    }
    DrawBitmapFill(drawer, YRect{d.left + bx, d.top + by, d.right - bx, d.bottom - by}, bitmap,
                   YRect{s.left + bx, s.top + by, s.right - bx, s.bottom - by}, centreMode, alpha, op);
}

// --- Gradients --------------------------------------------------------------

namespace {

// h runs from 0 (from) to 255 (to). The weights sum to 255 and the shift divides by 256, so a
// channel of 200 mixed with 200 gives 51000 >> 8 = 199.
YColor Mix(const YColor& from, const YColor& to, int32 h) {
    return YColor{uint8(((255 - h) * from.red + h * to.red) >> 8), uint8(((255 - h) * from.green + h * to.green) >> 8),
                  uint8(((255 - h) * from.blue + h * to.blue) >> 8),
                  uint8(((255 - h) * from.alpha + h * to.alpha) >> 8)};
}

}  // namespace

void YFillGradient(YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from, const YColor& to,
                   int32 mode, uint32 op) {
    if (x2 < x1 || y2 < y1)
        return;
    // Mode 1 runs from left to right; any other value runs from top to bottom.
    const bool horizontal = mode == 1;
    const int64 span = horizontal ? int64(x2) - x1 : int64(y2) - y1;
    // A span of one pixel would divide by 0; with e = 1 that single line gets h = 0, the from
    // colour.
    const int64 e = span < 1 ? 1 : span;
    for (int64 i = 0; i <= span; ++i) {
        // Five rows have span 4 and get h = 0, 63, 127, 191 and 255.
        const YColor c = Mix(from, to, int32((255 * i) / e));
        if (horizontal)
            drawer.FillRectangle(int32(x1 + i), y1, int32(x1 + i), y2, c, op);
        else
            drawer.FillRectangle(x1, int32(y1 + i), x2, int32(y1 + i), c, op);
    }
}

void YFillGradientMirrored(YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from,
                           const YColor& to, int32 mode, uint32 op) {
    // Copies: the caller's colours may live in what is being drawn over.
    const YColor a = from, b = to;
    if (mode == 2) {
        // Rows 0 to 9 give mid = 4, so 0 to 4 run from a to b and 5 to 9 run back. The sum is
        // taken in 64 bits, as y1 + y2 can exceed int32.
        const int64 mid = (int64(y1) + y2) / 2;
        drawer.FillRectangleGradient(x1, y1, x2, int32(mid), a, b, 2, op);
        // At the int32 limit mid + 1 has no int32 value, and no row is left for a second half.
        if (mid < std::numeric_limits<int32>::max())
            drawer.FillRectangleGradient(x1, int32(mid + 1), x2, y2, b, a, 2, op);
        return;
    }
    // Any mode but 2 splits the width instead, and the mode is passed on unchanged to both halves.
    const int64 mid = (int64(x1) + x2) / 2;
    drawer.FillRectangleGradient(x1, y1, int32(mid), y2, a, b, mode, op);
    if (mid < std::numeric_limits<int32>::max())
        drawer.FillRectangleGradient(int32(mid + 1), y1, x2, y2, b, a, mode, op);
}
