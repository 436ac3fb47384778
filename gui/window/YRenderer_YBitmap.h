#pragma once

#include "gui/window/YRenderer.h"

// Gives every control that is not of the empty type a buffer bitmap of its
// own, attached to the control. A paint starts the damaged rectangle from
// the nearest buffered ancestor's pixels, paints the control into its
// buffer and copies the rectangle into the window's back buffer.
class YRenderer_YBitmap : public YRenderer {
public:
    // The attachment key of a control's buffer: "YBCP" in memory order.
    static constexpr int32 kBufferKey = int32('Y') | (int32('B') << 8) | (int32('C') << 16) | (int32('P') << 24);

    YRenderer_YBitmap();

    void PrepareControl(YControl* control) override;
    bool InvalidateRect(YControl* control, const YRect* rect) override;
    void PaintControl(YControl* control, const YRect* rect) override;
    YDrawer* CreateDrawer(YControl* control) override;
    void DeleteDrawer(YControl* control, YDrawer* drawer) override;
    void BitmapChanged(YBitmap* bitmap) override;
    // Never throws: a refused size leaves the bitmap as the resize left it.
    void ResizeBitmap(YBitmap* bitmap, int32 width, int32 height) override;
    // Both free the control's buffer; the next paint makes a new one.
    void HideControl(YControl* control) override;
    void ReleaseControl(YControl* control) override;

    // The control's buffer; null before its first paint.
    static YBitmap* GetBuffer(const YControl* control);

    // Copied into the flag byte of every bitmap drawer this renderer builds.
    uint8 drawerFlag;
    // A top-level control that is not a window starts each paint from black.
    uint8 clearFlag;

private:
    static void FreeBuffer(YControl* control);
};
