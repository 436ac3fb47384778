/*
 * Clips and performs plain rectangle copies and fills, and samples single points between pixels.
 * YDrawableClip reduces a bitmap's clip to what may really be written, and YClipBlit builds on it
 * to adjust a target rectangle and its source position together. CopyRect and SetRect form pixel
 * addresses only after that clipping, as PixelAt checks nothing. Rectangles are inclusive at both
 * ends, hence the + 1 wherever a size is formed.
 */
#include <cstring>

#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"
#include "vector/YVectorBasics.h"

// The clip is a plain public field that can be set past the edges, so it is limited again here. A
// bitmap without direct pixels gives an empty rectangle, which makes callers draw nothing.
YRect YDrawableClip(const YBitmap& bitmap) {
    if (!YHasDirectPixels(bitmap))
        return YRect{0, 0, -1, -1};
    YRect r = bitmap.clip;
    if (r.left < 0)
        r.left = 0;
    if (r.top < 0)
        r.top = 0;
    if (r.right > bitmap.width - 1)
        r.right = bitmap.width - 1;
    if (r.bottom > bitmap.height - 1)
        r.bottom = bitmap.height - 1;
    return r;
}

// Returns true when nothing is left, and then r and p are unchanged. Left and top edges come first
// because the right and bottom limits depend on the final start. For a target 100 wide, r from 0
// to 99, p.x = -5 and a source 20 wide, x1 becomes 5, px 0 and x2 5 + 20 - 0 - 1 = 24, which is 20
// columns.
bool YClipBlit(const YBitmap& target, YRect& r, const YBaseBitmap& source, YVector2DT<int>& p) {
    if (r.left > r.right || r.top > r.bottom)
        return true;
    const YRect c = YDrawableClip(target);
    // 64 bits: a far-off source position must not wrap round.
    int64 x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom, px = p.x, py = p.y;
    if (x1 < c.left) {
        px += c.left - x1;
        x1 = c.left;
    }
    if (y1 < c.top) {
        py += c.top - y1;
        y1 = c.top;
    }
    if (px < 0) {
        x1 -= px;
        px = 0;
    }
    if (py < 0) {
        y1 -= py;
        py = 0;
    }
    if (x2 > c.right)
        x2 = c.right;
    if (y2 > c.bottom)
        y2 = c.bottom;
    if (x2 - x1 + px >= source.width)
        x2 = x1 + source.width - px - 1;
    if (y2 - y1 + py >= source.height)
        y2 = y1 + source.height - py - 1;
    if (x2 < x1 || y2 < y1)
        return true;
    r = YRect{int32(x1), int32(y1), int32(x2), int32(y2)};
    p = YVector2DT<int>{int32(px), int32(py)};
    return false;
}

void YBitmap::CopyRect(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx, int32 sy) {
    if (!YHasDirectPixels(source))
        return;
    YRect r{x1, y1, x2, y2};
    YVector2DT<int> p{sx, sy};
    if (YClipBlit(*this, r, source, p))
        return;
    // A rectangle within one block may overlap itself; copy through rows
    // in the order that reads each row before it is overwritten.
    const YVecSize size{r.right - r.left + 1, r.bottom - r.top + 1};
    // Comparing the blocks as well as the objects catches two bitmaps that share one block.
    if (&source == this || source.pixels == pixels) {
        // When the target lies below the source, rows run from the last to the first; otherwise
        // from the first. Overlap within a single row is left to memmove.
        const bool upward = r.top > p.y;
        for (int32 i = 0; i < size.height; ++i) {
            const int32 row = upward ? size.height - 1 - i : i;
            std::memmove(PixelAt(r.left, r.top + row), source.PixelAt(p.x, p.y + row), size_t(size.width) * 4);
        }
        return;
    }
    ippiCopy_8u_C4R(source.PixelAt(p.x, p.y), source.width * 4, PixelAt(r.left, r.top), width * 4, size);
}

void YBitmap::SetRect(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color) {
    const YRect c = YDrawableClip(*this);
    YRect r{x1 > c.left ? x1 : c.left, y1 > c.top ? y1 : c.top, x2 < c.right ? x2 : c.right,
            y2 < c.bottom ? y2 : c.bottom};
    if (r.IsEmpty())
        return;
    uint8 value[4];
    std::memcpy(value, &color, 4);
    ippiSet_8u_C4R(value, PixelAt(r.left, r.top), width * 4, YVecSize{r.right - r.left + 1, r.bottom - r.top + 1});
}

namespace {

// The weights add up to 255 but the shift divides by 256, so results fall slightly: 200 blended
// with 200 gives 51000 >> 8 = 199.
inline int32 Lerp(int32 a, int32 b, int32 w) {
    return (a * (255 - w) + b * w) >> 8;
}

inline void LerpPixel(uint8* out, const uint8* a, const uint8* b, int32 w) {
    for (int c = 0; c < 4; ++c)
        out[c] = uint8(Lerp(a[c], b[c], w));
}

}  // namespace

YColor YBitmap::SampleBilinear(float x, float y) const {
    // Outside the bitmap (and for NaN) the nearest position inside.
    const float maxX = float(width - 1), maxY = float(height - 1);
    // Written as a negated comparison because NaN fails every comparison and so lands on 0 too.
    if (!(x >= 0.0f))
        x = 0.0f;
    else if (x > maxX)
        x = maxX;
    if (!(y >= 0.0f))
        y = 0.0f;
    else if (y > maxY)
        y = maxY;
    int32 ix = int32(x), iy = int32(y);
    // Steps back from the last column so that the right-hand neighbour exists. At width 4 and x =
    // 3, ix becomes 2, fx 1.0 and wx 255, which puts all the weight on column 3.
    if (ix >= width - 1 && width >= 2)
        ix = width - 2;
    if (iy >= height - 1 && height >= 2)
        iy = height - 2;
    const float fx = x - float(ix), fy = y - float(iy);
    const int32 wx = int32(fx * 255.0f), wy = int32(fy * 255.0f);

    const uint8* p00 = PixelAt(ix, iy);
    uint8 upper[4], lower[4];
    // A bitmap one pixel wide or high has no neighbour in that direction, so the pixel itself is
    // used in place of a blend.
    if (width >= 2)
        LerpPixel(upper, p00, p00 + 4, wx);
    else
        std::memcpy(upper, p00, 4);
    if (height >= 2) {
        const uint8* p01 = PixelAt(ix, iy + 1);
        if (width >= 2)
            LerpPixel(lower, p01, p01 + 4, wx);
        else
            std::memcpy(lower, p01, 4);
    } else {
        std::memcpy(lower, p00, 4);
    }
    YColor result;
    LerpPixel(reinterpret_cast<uint8*>(&result), upper, lower, wy);
    return result;
}
