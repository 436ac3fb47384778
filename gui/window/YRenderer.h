#pragma once

#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

class YBitmap;
class YControl;
class YDrawer;
class YWindows;

// How the pixels of a control reach its window. A style owns one renderer
// and hands it out for every control it draws; the control layer tells it
// when a control is prepared, invalidated, painted, hidden or released.
// Rectangles are in the control's own coordinates, corners inclusive.
class YRenderer {
public:
    YRenderer() = default;
    YRenderer(const YRenderer&) = delete;
    YRenderer& operator=(const YRenderer&) = delete;
    // The style deletes its renderer through this pointer.
    virtual ~YRenderer() = default;

    // The window manager that loaded the style; kept, never read here.
    virtual void SetOwner(YWindows* owner) { owner_ = owner; }
    virtual void PrepareControl(YControl* control) = 0;
    // Merges the rectangle into the control's pending rectangle; true when
    // something new was marked. Never given an empty rectangle.
    virtual bool InvalidateRect(YControl* control, const YRect* rect) = 0;
    virtual void PaintControl(YControl* control, const YRect* rect) = 0;
    // A drawer bound to the control and its style; given back through
    // DeleteDrawer.
    virtual YDrawer* CreateDrawer(YControl* control) = 0;
    virtual void DeleteDrawer(YControl* control, YDrawer* drawer) = 0;
    virtual void BitmapChanged(YBitmap* bitmap) = 0;
    virtual void ResizeBitmap(YBitmap* bitmap, int32 width, int32 height) = 0;
    // A displayed control was hidden.
    virtual void HideControl(YControl* control) = 0;
    // The style is about to forget the control.
    virtual void ReleaseControl(YControl* control) = 0;

    YWindows* Owner() const { return owner_; }

protected:
    // Merges rect into the control's pending rectangle and marks it for
    // painting; false when rect adds nothing.
    static bool MergeInvalidRect(YControl* control, const YRect& rect);
    // The size a control paints at: its displayed size.
    static int32 PaintWidth(const YControl* control);
    static int32 PaintHeight(const YControl* control);

private:
    YWindows* owner_ = nullptr;
};
