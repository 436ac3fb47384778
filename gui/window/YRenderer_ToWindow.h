#pragma once

#include "gui/window/YRenderer.h"

// Paints every control straight into its window's back buffer, through a
// style-bound drawer placed at the control's position in the window.
class YRenderer_ToWindow : public YRenderer {
public:
    // forwardToWindow not 0: an invalidated rectangle is also marked in the
    // owner window.
    explicit YRenderer_ToWindow(int32 forwardToWindow);

    void PrepareControl(YControl* control) override;
    bool InvalidateRect(YControl* control, const YRect* rect) override;
    void PaintControl(YControl* control, const YRect* rect) override;
    YDrawer* CreateDrawer(YControl* control) override;
    void DeleteDrawer(YControl* control, YDrawer* drawer) override;
    void BitmapChanged(YBitmap* bitmap) override;
    // Errors of the resize pass on.
    void ResizeBitmap(YBitmap* bitmap, int32 width, int32 height) override;
    void HideControl(YControl* control) override;
    void ReleaseControl(YControl* control) override;

    int32 ForwardToWindow() const { return forwardToWindow_; }

private:
    int32 forwardToWindow_;
};
