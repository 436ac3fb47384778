#pragma once

#include "core/YColor.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YRect.h"

class YAlphaMask;
class YFont;
class YString;

// The surface every control, style and markup renderer paints through.
//
// The base class draws nothing itself: it is a window onto another drawer,
// its target. It adds its origin to every destination coordinate and
// forwards the call, so a child is painted in its own coordinates through a
// drawer whose origin is the child's position. Source coordinates in
// bitmaps and masks are never moved. The bitmap-filling helpers (patterns
// and fitted drawing) are built here on the drawer's own BitBlt and
// BitBltStretched, so every drawer has them.
//
// Rectangles given as x1, y1, x2, y2 include both ends. Every drawing slot
// takes the pixel operation (a YColorOp value) last; 0 and every value above
// 16 draw nothing. Colours, rectangles, points, lists, texts and images are
// only read.
class YDrawer : public YObject {
public:
    // Not owned; every forwarding slot ends here.
    YDrawer* target = nullptr;
    int32 originX = 0;
    int32 originY = 0;
    // 0: the target's size minus the origin.
    int32 width = 0;
    int32 height = 0;
    // Not 0: text is first drawn one pixel right and down in the inverted
    // colour at this share of the colour's alpha (style-aware drawers only).
    uint8 textShadowAlpha = 0;

    YDrawer() {}
    ~YDrawer() override;

    // --- Surface ----------------------------------------------------------

    virtual int32 GetWidth();
    virtual int32 GetHeight();

    // --- Style queries ----------------------------------------------------
    // Forwarded to the target; a drawer without a target answers neutral
    // values (no resources, opaque black, 0, full control alpha, unscaled
    // sizes, draw state 0). The style-aware drawers answer them.

    virtual YBitmap* GetStdIcon(int32 index);
    virtual YBitmap* GetStdBitmap(int32 index);
    // -1: the control's own standard font.
    virtual YFont* GetStdFont(int32 index);
    virtual YColor GetStdColor(int32 index);
    virtual int32 GetStdValue(int32 index);
    virtual uint8 GetControlAlpha();
    virtual int32 ResizeX(int32 v);
    virtual int32 ResizeY(int32 v);
    // Bit 0 enabled, bit 1 focused, bit 2 highlighted, bit 3 clicked.
    virtual uint8 GetDrawState();
    virtual void SetDrawState(uint8 state);

    // --- Clipping ---------------------------------------------------------

    virtual YRect GetClipRect();
    virtual void SetClipRect(const YRect& r);

    // --- Bitmaps and masks ------------------------------------------------

    // Tiles sx1..sx2 x sy1..sy2 of the bitmap from the top-left corner of
    // the destination on; the last tiles are cut, not scaled.
    virtual void DrawBitmapPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                   int32 sx2, int32 sy2, uint8 alpha, uint32 op);
    // Source pixel (sx, sy) lands on (x1, y1).
    virtual void BitBlt(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx, int32 sy, uint8 alpha,
                        uint32 op);
    // Mask pixel (maskX, maskY) lands on (x1, y1); each pixel's coverage
    // weighs the colour.
    virtual void FillAlphaMask(int32 x1, int32 y1, int32 x2, int32 y2, const YAlphaMask& mask, int32 maskX, int32 maskY,
                               const YColor& color, uint32 op);
    // The source rectangle scaled onto the destination.
    virtual void BitBltStretched(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                 int32 sx2, int32 sy2, uint8 alpha, uint32 op);
    // Source rows repeat downwards, source columns stretch across.
    virtual void DrawBitmapVPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                    int32 sx2, int32 sy2, uint8 alpha, uint32 op);
    // Source columns repeat to the right, source rows stretch down.
    virtual void DrawBitmapHPattern(int32 x1, int32 y1, int32 x2, int32 y2, const YBitmap& bitmap, int32 sx1, int32 sy1,
                                    int32 sx2, int32 sy2, uint8 alpha, uint32 op);
    // Fits the source into the destination, never enlarging it except along
    // an axis it is told to fill; flags: kFit*.
    virtual void DrawBitmapFitted(const YRect& dst, const YBitmap& bitmap, const YRect& src, uint8 fitFlags,
                                  uint8 alpha, uint32 op);

    static constexpr uint8 kFitLeft = 0x01;
    static constexpr uint8 kFitRight = 0x02;
    static constexpr uint8 kFitFillWidth = 0x04;
    static constexpr uint8 kFitTop = 0x08;
    static constexpr uint8 kFitBottom = 0x10;
    static constexpr uint8 kFitFillHeight = 0x20;

    // --- Text -------------------------------------------------------------

    // flags: YTextFlags (alignment and wrapping). A forwarding drawer always
    // passes Alphablend on, whatever operation it was given.
    virtual void AlignedTextOut(YFont* font, int32 x1, int32 y1, int32 x2, int32 y2, const YString& text, uint8 flags,
                                const YColor& color, uint32 op);

    // --- Lines and shapes -------------------------------------------------

    // The integer and the real pen are separate.
    virtual void MoveTo(const YVector2DT<int>& p);
    virtual void LineTo(const YVector2DT<int>& p, const YColor& color, uint32 op);
    virtual void MoveTo(const YVector2DT<double>& p);
    // Anti-aliased.
    virtual void LineTo(const YVector2DT<double>& p, const YColor& color, uint32 op);
    // The one-pixel outline.
    virtual void DrawRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op);
    virtual void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& color, uint32 op);
    // mode 1 runs left to right, any other value top to bottom.
    virtual void FillRectangleGradient(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from, const YColor& to,
                                       int32 mode, uint32 op);
    virtual void DrawRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color, uint32 op);
    virtual void FillRoundRect(int32 x1, int32 y1, int32 x2, int32 y2, int32 radius, const YColor& color, uint32 op);
    virtual void DrawCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op);
    virtual void FillCircle(int32 cx, int32 cy, int32 radius, const YColor& color, uint32 op);
    virtual void DrawPolyline(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op);
    virtual void FillPolygon(const YList<YVector2DT<int>>& points, const YColor& color, uint32 op);

    // --- Single pixels ----------------------------------------------------

    virtual YColor GetPixel(const YVector2DT<int>& p);
    // Stores the colour as it is: no operation, no blending.
    virtual void SetPixel(const YVector2DT<int>& p, const YColor& color);

    // --- Helpers on any drawer --------------------------------------------

    // Draws src of the bitmap into dst by a YBitmapFill mode: Stretch by
    // BitBltStretched, HPattern, VPattern and Pattern by the pattern slots.
    // An empty bitmap draws nothing; any other mode throws.
    static void DrawBitmapFill(YDrawer& drawer, const YRect& dst, const YBitmap& bitmap, const YRect& src, uint8 mode,
                               uint8 alpha, uint32 op);
    // Draws src of the bitmap into dst as four corners of border.x by
    // border.y pixels drawn as they are, four edges and a centre drawn by
    // their YBitmapFill modes. Source and destination of one size are one
    // BitBlt. Negative borders throw.
    static void DrawBitmapNineParts(YDrawer& drawer, const YRect& dst, const YBitmap& bitmap, const YRect& src,
                                    const YVector2DT<int>& border, uint8 centreMode, uint8 edgeMode, uint8 sideMode,
                                    uint8 alpha, uint32 op);

protected:
    // The target of a forwarding slot; throws when there is none.
    YDrawer& Target();
};

// A gradient drawn line by line through the drawer's FillRectangle: mode 1
// column by column from left to right, any other mode row by row from top
// to bottom. Line i of n + 1 gets the weight h = 255 i / n and the colour
// ((255 - h) from + h to) >> 8 in all four bytes, so the last line holds
// 255/256 of to.
void YFillGradient(YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from, const YColor& to,
                   int32 mode, uint32 op);

// From `from` to `to` and back, as two gradients: mode 2 splits the rows,
// any other mode the columns (each half then runs by its mode).
void YFillGradientMirrored(YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2, const YColor& from,
                           const YColor& to, int32 mode, uint32 op);
