#include "core/YEnumNames.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gfx/kernels/YPixelOps.h"

namespace {

inline uint8 CoverageAt(const YAlphaMask& mask, int32 u, int32 v) {
    const YMaskTile& tile = mask.tiles[(v >> 4) * mask.tilesAcross + (u >> 4)];
    return tile.block != nullptr ? tile.block[((v & 15) << 4) | (u & 15)] : tile.value;
}

// Window r of the target over the mask from p on; with a run list only the
// run pixels inside the window are visited.
template <class Op>
struct MaskKernel {
    static void Run(YBitmap& target, const YRect& r, const YAlphaMask& mask, const YVector2DT<int>& p,
                    const YColor& color) {
        if (mask.spans == nullptr) {
            for (int32 y = r.top; y <= r.bottom; ++y) {
                const int32 v = p.y + (y - r.top);
                for (int32 x = r.left; x <= r.right; ++x)
                    YColorOpFillPixel<Op>(color, target, x, y, CoverageAt(mask, p.x + (x - r.left), v));
            }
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
            for (int32 u = u1; u <= u2; ++u)
                YColorOpFillPixel<Op>(color, target, u + dx, run.y + dy, CoverageAt(mask, u, run.y));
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
