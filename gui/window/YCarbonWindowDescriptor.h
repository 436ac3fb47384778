#pragma once

#include <mutex>

#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YRect.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonPasteboard.h"
#include "platform/YCarbonWindows.h"

class YControl;
class YWindowSystemCarbon;

// The native record of one top-level window: its back buffer and the drawer
// that paints into it, its native window (or the host's), its content view
// and its repaint state. The window control keeps it in its extension table
// as an owned entry; the native window carries a pointer to it as the
// property 'ydes'.
class YCarbonWindowDescriptor : public YDrawerToYBitmap {
public:
    // Tag of the record in the control's extension table: the bytes "W3WD".
    static constexpr int32 kTag = 0x44573357;
    // Creator and tag of the window property that leads back to the record.
    static constexpr uint32 kPropertyCreator = 0;
    static constexpr uint32 kPropertyTag = YCarbon::FourCC("ydes");

    YCarbonWindowDescriptor();
    ~YCarbonWindowDescriptor() override;

    // The whole window content, at the window's displayed size once painted.
    YBitmap backBuffer;
    YCarbon::WindowRef window = nullptr;
    YCarbon::WindowRef hostWindow = nullptr;
    YCarbon::EventHandlerRef hostHandler = nullptr;
    YCarbon::DragReceiveHandlerUPP dragHandler = nullptr;
    YCarbon::DragTrackingHandlerUPP trackingHandler = nullptr;
    YCarbon::HIViewRef view = nullptr;
    void* viewClass = nullptr;
    YControl* control = nullptr;
    YRect savedBounds{0, 0, -1, -1};
    uint8 maximized = 0;
    uint8 repaintPending = 0;
    YRect dirtyRect{0, 0, -1, -1};
    uint8 compositing = 1;
    YCarbon::EventLoopTimerRef repaintTimer = nullptr;

    // The window system that made the record; its callbacks start here.
    YWindowSystemCarbon* system = nullptr;
    // Guards repaintPending and dirtyRect, which other threads write.
    std::mutex repaintLock;

    // Hosted: in somebody else's window, or without a window of its own.
    bool IsHosted() const { return hostWindow != nullptr || window == nullptr; }
    // The host window when hosted, else the own window.
    YCarbon::WindowRef NativeWindow() const { return hostWindow ? hostWindow : window; }

    // The record a native window carries, or null.
    static YCarbonWindowDescriptor* FromWindow(YCarbon::WindowRef window);
};
