#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"
#include "gfx/kernels/YSpanBlend.h"

namespace {

// n pixels from d on get row v of the mask from column u on, tile by tile:
// a tile of one value as a run of one weight, a tile of its own bytes
// with the coverage of each pixel.
template <class Op>
void MaskRow(uint8* d, const YAlphaMask& mask, int32 u, int32 v, int32 n, const YColor& color,
             const YCoverageBlend<Op>& blend) {
    const YMaskTile* row = mask.tiles + (v >> 4) * mask.tilesAcross;
    const int32 within = (v & 15) << 4;
    while (n > 0) {
        const int32 len = 16 - (u & 15) < n ? 16 - (u & 15) : n;
        const YMaskTile& tile = row[u >> 4];
        if (tile.block != nullptr) {
            blend.Run(d, len, tile.block + within + (u & 15));
        } else {
            const uint8 weighted[4] = {color.red, color.green, color.blue, YWeight(color.alpha, tile.value)};
            YBlendSpan<Op>::Run(d, len, weighted);
        }
        d += len * 4;
        u += len;
        n -= len;
    }
}

// Window r of the target over the mask from p on; with a run list only the
// run pixels inside the window are visited.
template <class Op>
struct MaskKernel {
    static void Run(YBitmap& target, const YRect& r, const YAlphaMask& mask, const YVector2DT<int>& p,
                    const YColor& color) {
        const YCoverageBlend<Op> blend(color);
        if (mask.spans == nullptr) {
            for (int32 y = r.top; y <= r.bottom; ++y)
                MaskRow<Op>(target.PixelAt(r.left, y), mask, p.x, p.y + (y - r.top), r.right - r.left + 1, color,
                            blend);
            return;
        }
        const int32 lastU = p.x + (r.right - r.left), lastV = p.y + (r.bottom - r.top);
        const int32 dx = r.left - p.x, dy = r.top - p.y;
        const YList<YMaskSpan>& runs = *mask.spans;
        int32 i = 0;
        while (i < runs.count && runs.items[i].y < p.y)
            ++i;
        for (; i < runs.count; ++i) {
            const YMaskSpan& run = runs.items[i];
            if (run.y > lastV)
                break;
            // Rows are ascending in a sound list; an out-of-order run is
            // passed over rather than drawn outside the window.
            if (run.y < p.y)
                continue;
            const int32 u1 = run.x1 > p.x ? run.x1 : p.x, u2 = run.x2 < lastU ? run.x2 : lastU;
            if (u1 <= u2)
                MaskRow<Op>(target.PixelAt(u1 + dx, run.y + dy), mask, u1, run.y, u2 - u1 + 1, color, blend);
        }
    }
};

}  // namespace

void YDrawerToYBitmap::FillAlphaMask(int32 x1, int32 y1, int32 x2, int32 y2, const YAlphaMask& mask, int32 maskX,
                                     int32 maskY, const YColor& color, uint32 op) {
    if (op == YColorOp::None || op > YColorOp::AddAndOverflow)
        return;
    YBitmap* target = DrawTarget();
    if (target == nullptr || mask.tiles == nullptr)
        return;
    const YColor c = color;
    YRect r{x1, y1, x2, y2};
    YVector2DT<int> p{maskX, maskY};
    if (ClipBlit(*target, r, mask, p))
        return;
    YDispatchColorOp<MaskKernel>(op, *target, r, mask, p, c);
}
