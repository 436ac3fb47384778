/*
 * Copies and tiles bitmap pixels into the target bitmap. Both slots first reject unusable
 * operations and bitmaps, then clip, then let YDispatchColorOp run a kernel built for the chosen
 * operation. The kernels do no bounds checks of their own, so the rectangle and source position
 * they receive must already be clipped.
 */
#include "core/YEnumNames.h"
#include "gfx/draw/YDrawGuard.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"

namespace {

// Each source pixel weighted by its own alpha and the global alpha.
template <class Op>
struct BlitKernel {
    static void Run(YBitmap& target, const YRect& r, const YBitmap& source, const YVector2DT<int>& p, uint8 alpha) {
        for (int32 y = r.top; y <= r.bottom; ++y) {
            const uint8* s = source.PixelAt(p.x, p.y + (y - r.top));
            uint8* d = target.PixelAt(r.left, y);
            for (int32 x = r.left; x <= r.right; ++x, s += 4, d += 4) {
                // Only the alpha byte is scaled: source alpha 255 with global alpha 128 gives (256
                // x 128) >> 8 = 128, and global alpha 255 leaves it unchanged.
                const uint8 weighted[4] = {s[0], s[1], s[2], YWeight(s[3], alpha)};
                Op::Pixel(d, weighted);
            }
        }
    }
};

// The tile tx1..tx2 x ty1..ty2 repeated over r, starting at (col0, row0).
template <class Op>
struct PatternKernel {
    static void Run(YBitmap& target, const YRect& r, const YBitmap& source, const YRect& tile, int32 col0, int32 row0,
                    uint8 alpha) {
        int32 row = row0;
        for (int32 y = r.top; y <= r.bottom; ++y) {
            // Address of column 0 in this tile row, kept so that each wrap can jump back to the
            // tile's left column.
            const uint8* rowStart = source.PixelAt(0, row);
            const uint8* s = rowStart + int64(col0) * 4;
            int32 col = col0;
            uint8* d = target.PixelAt(r.left, y);
            for (int32 x = r.left; x <= r.right; ++x, d += 4) {
                const uint8 weighted[4] = {s[0], s[1], s[2], YWeight(s[3], alpha)};
                Op::Pixel(d, weighted);
                // tile.right is itself drawn, so the wrap comes only after passing it; col and s
                // must move together.
                if (++col > tile.right) {
                    col = tile.left;
                    s = rowStart + int64(col) * 4;
                } else {
                    s += 4;
                }
            }
            if (++row > tile.bottom)
                row = tile.top;
        }
    }
};

}  // namespace

void YDrawerToYBitmap::BitBlt(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx, int32 sy,
                              uint8 alpha, uint32 op) {
    if (op == YColorOp::None || op > YColorOp::AddAndOverflow)
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr || !YHasDirectPixels(source))
        return;
    // Leaves before ClipBlit, so CopyRect receives the requested corners unclipped.
    if (op == YColorOp::Copy) {
        // Whole pixels, alpha bytes included; the global alpha plays no part.
        YGuardedDraw("YDrawerToYBitmap::BitBlt", [&] { target->CopyRect(x1, y1, x2, y2, source, sx, sy); });
        return;
    }
    YRect r{x1, y1, x2, y2};
    YVector2DT<int> p{sx, sy};
    // Clipping adjusts r and p together, so the remaining pixels keep their source positions; true
    // means nothing is left to draw.
    if (ClipBlit(*target, r, source, p))
        return;
    YDispatchColorOp<BlitKernel>(op, *target, r, source, p, alpha);
}

void YDrawerToYBitmap::DrawBitmapPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1,
                                         int32 sy1, int32 sx2, int32 sy2, uint8 alpha, uint32 op) {
    if (!source.IsValid() || op == YColorOp::None || op > YColorOp::AddAndOverflow)
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr || !YHasDirectPixels(source))
        return;
    const YRect clip = YDrawableClip(*target);
    const YRect r{x1 > clip.left ? x1 : clip.left, y1 > clip.top ? y1 : clip.top, x2 < clip.right ? x2 : clip.right,
                  y2 < clip.bottom ? y2 : clip.bottom};
    if (r.IsEmpty())
        return;
    // The tile is kept inside the source so no read leaves its pixels.
    const YRect tile{sx1 > 0 ? sx1 : 0, sy1 > 0 ? sy1 : 0, sx2 < source.width - 1 ? sx2 : source.width - 1,
                     sy2 < source.height - 1 ? sy2 : source.height - 1};
    // Widened to 64 bits so the subtraction cannot overflow. A reversed source range gives a size
    // of 0 or less, and the test below also keeps zero out of the remainders.
    const int64 tw = int64(tile.right) - tile.left + 1, th = int64(tile.bottom) - tile.top + 1;
    if (tw <= 0 || th <= 0)
        return;
    // Anchored at the requested corner: clipping does not shift the tiles.
    const int32 col0 = int32((int64(r.left) - x1) % tw) + tile.left;
    // r.top is never above y1, so the remainder is not negative. With y1 = -5, r.top = 0 and tile
    // rows 10..13, 5 % 4 = 1 and drawing starts at row 11.
    const int32 row0 = int32((int64(r.top) - y1) % th) + tile.top;
    YDispatchColorOp<PatternKernel>(op, *target, r, source, tile, col0, row0, alpha);
}
