#pragma once

#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YBlit.h"
#include "gfx/draw/YDrawer.h"
#include "gfx/kernels/YLineKernels.h"
#include "gfx/kernels/YRoundRectKernels.h"

// The drawer that puts pixels into a YBitmap: the window back buffer and
// the renderers' off-screen bitmaps end here.
//
// Its rasterising slots draw in the bitmap's own coordinates (the origin,
// size and target drawer of YDrawer play no part), only inside the bitmap's
// clip rectangle, and never outside the pixel block. Each is a kernel
// template over the pixel operation (gfx/kernels/YPixelOps.h) run through
// YDispatchColorOp, so the operation is chosen once per call; 0 and every
// value above 16 draw nothing. A missing, empty or palettised target draws
// nothing. The pens of MoveTo and LineTo live in the bitmap, so two drawers
// on one bitmap share them.
//
// The slots are spread over sources by family: YDrawerToYBitmap.cpp (the
// class, size, clip, pens, pixels, gradient), ...Blit.cpp (BitBlt, tiles),
// ...Fill.cpp (rectangles), ...Stretch.cpp (stretched drawing and the
// stretched patterns), ...Mask.cpp (mask fill), ...Text.cpp (text output),
// ...Lines.cpp (lines, polylines, the checkered line), ...RoundRect.cpp
// (rounded rectangles), ...Shapes.cpp (circles, polygons).
class YDrawerToYBitmap : public YDrawer {
public:
    // Not owned.
    YBitmap* bitmap = nullptr;
    // 1 for a window's back buffer, 0 for the renderers' drawers.
    uint8 windowFlag = 0;

    YDrawerToYBitmap() {}
    explicit YDrawerToYBitmap(YBitmap* targetBitmap) : bitmap(targetBitmap) {}
    ~YDrawerToYBitmap() override;

    // Resizes the bitmap; never throws (a refused size leaves it empty).
    static void CreateBitmap(YBitmap& target, int32 newWidth, int32 newHeight);
    // The clipping of every blit-like kernel (see YClipBlit).
    static bool ClipBlit(const YBitmap& target, YRect& r, const YBaseBitmap& source, YVector2DT<int>& p) {
        return YClipBlit(target, r, source, p);
    }

    int32 GetWidth() override;
    int32 GetHeight() override;
    YRect GetClipRect() override;
    // Limited to the bitmap.
    void SetClipRect(const YRect& r) override;

    // --- Bitmaps and masks (Blit, Stretch, Mask sources) --------------------

    // Tiles anchored at the requested corner, whatever the clipping; every
    // operation per pixel, Copy included.
    void DrawBitmapPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1, int32 sy1,
                           int32 sx2, int32 sy2, uint8 alpha, uint32 op) override;
    // Copy copies whole pixels and ignores alpha; the others weigh each
    // source pixel by ((its alpha + 1) x alpha) >> 8.
    void BitBlt(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx, int32 sy, uint8 alpha,
                uint32 op) override;
    // With a run list only the pixels of its runs are visited; without one
    // every pixel of the window, coverage 0 too.
    void FillAlphaMask(int32 x1, int32 y1, int32 x2, int32 y2, const YAlphaMask& mask, int32 maskX, int32 maskY,
                       const YColor& color, uint32 op) override;
    // Bilinear, first and last destination column on sx1 and sx2 (no half-pixel
    // offset); never mirrors. Copy stores the sample with its weighted alpha.
    void BitBltStretched(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1, int32 sy1, int32 sx2,
                         int32 sy2, uint8 alpha, uint32 op) override;
    // One pass: the repeated axis is anchored at the requested top (left).
    void DrawBitmapVPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1, int32 sy1,
                            int32 sx2, int32 sy2, uint8 alpha, uint32 op) override;
    void DrawBitmapHPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& source, int32 sx1, int32 sy1,
                            int32 sx2, int32 sy2, uint8 alpha, uint32 op) override;

    // --- Text (Text source) -------------------------------------------------

    void AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                        const YColor& color, uint32 op) override;

    // --- Lines (Lines source) -----------------------------------------------

    // The line kernels, one instance per pixel operation (YLineKernels.h),
    // for callers that draw with one operation straight into a bitmap.
    template <class Op>
    using DrawPolylineOp = YDrawPolylineOp<Op>;
    template <class Op>
    using DrawAntiAliasedLineOp = YDrawAntiAliasedLineOp<Op>;

    void MoveTo(const YVector2DT<int>& p) override;
    // From the integer pen to p, both ends drawn, then the pen moves to p;
    // p equal to the pen draws nothing. An operation outside 1..16 leaves
    // the pen too.
    void LineTo(const YVector2DT<int>& p, const YColor& color, uint32 op) override;
    void MoveTo(const YVector2DT<double>& p) override;
    // From the real pen to p, then the pen moves to p, also when the line
    // misses the clip rectangle; p within 1e-50 of the pen draws nothing.
    void LineTo(const YVector2DT<double>& p, const YColor& color, uint32 op) override;
    // The pen moves to the first point, then draws to each later point that
    // differs from it, so inner vertices are drawn twice.
    void DrawPolyline(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op) override;

    // An integer line in two alternating colours: pattern[0] where x + y is
    // even, pattern[1] where it is odd, each blended at its own alpha. The
    // line is clipped and stepped as DrawPolylineOp, whose neighbour pixels
    // it plots in full; no pen, no pixel operation.
    static void DrawCheckeredLine(YBitmap& target, int32 x0, int32 y0, int32 x1, int32 y1,
                                  const YColor (&pattern)[2]);

    // --- Rectangles (Fill source) -------------------------------------------

    // Four edges, each clipped on its own; swapped corners draw the same.
    void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) override;
    // Copy, and Alphablend with an opaque colour, set whole pixels.
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op) override;
    // YFillGradient through this drawer's FillRectangle; never throws.
    void FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from, const YColor& to, int32 mode,
                               uint32 op) override;

    // --- Shapes (RoundRect and Shapes sources) ------------------------------

    // The rounded-rectangle kernels (YRoundRectKernels.h).
    template <class Op>
    using DrawRoundRectOp = YDrawRoundRectOp<Op>;
    template <class Op>
    using FillRoundRectOp = YFillRoundRectOp<Op>;

    // The corners and the radius go to the kernel as given; it clamps the
    // radius to half the smaller side.
    void DrawRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color, uint32 op) override;
    void FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color, uint32 op) override;
    void DrawCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op) override;
    void FillCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op) override;
    void FillPolygon(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op) override;

    // --- Single pixels ------------------------------------------------------

    // Outside the clip rectangle: opaque black.
    YColor GetPixel(const YVector2DT<int>& p) override;
    // Inside the clip rectangle the colour's four bytes, as they are.
    void SetPixel(const YVector2DT<int>& p, const YColor& color) override;

protected:
    // The target bitmap for drawing, or null when there is nothing to draw
    // into (no bitmap, no pixels, palettised).
    YBitmap* DrawTarget() const { return bitmap != nullptr && YHasDirectPixels(*bitmap) ? bitmap : nullptr; }
};
