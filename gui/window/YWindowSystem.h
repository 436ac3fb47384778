#pragma once

#include <pthread.h>

#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "core/YVector2D.h"
#include "gfx/bitmap/YRect.h"

class YAlphaMask;
class YBitmap;
class YControl;
class YDrawer;
class YWindows;

// What GetDescription tells about a window system.
struct YWindowSystemDescription {
    int32 reserved = 0;
    YString name;
    YString info;
};

// The seam between the controls and the platform. Every top-level control
// (a control that is its own owner window) gets its native window here,
// every input event reaches the controls from here, and every repaint,
// cursor change, modal loop and timer goes through here. The window
// arguments are always the top-level control, never a child.
//
// Everything but RequestWake and InvalidateRect runs on the GUI thread
// (the thread that called SetOwner); those two may be called from any thread
// and never block. Only CreateWindow and the clipboard throw; callbacks into
// the controls never let an exception out of the backend.
class YWindowSystem : public YObject {
public:
    // Capability bits of GetCapabilities.
    enum : uint32 {
        // A control that receives a routed pointer message counts as entered
        // without its own hit test.
        kCapabilityRoutedHover = 1u << 0,
        // Windows move and resize live while a border is dragged: no
        // rubber-band frame is drawn.
        kCapabilityLiveSizing = 1u << 1,
    };
    // Bits of the input flags.
    enum : uint32 { kInputPointer = 1u << 0, kInputKeys = 1u << 1 };

    using NativeWindow = void*;
    using NativeView = void*;
    using Point = YVector2DT<int>;

    YWindowSystem() = default;
    YWindowSystem(const YWindowSystem&) = delete;
    YWindowSystem& operator=(const YWindowSystem&) = delete;
    ~YWindowSystem() override;

    virtual uint32 GetCapabilities() = 0;
    virtual YWindowSystemDescription GetDescription() = 0;
    // Called once by the window manager: stores it and the calling thread
    // as the GUI thread, and turns pointer and keyboard input on.
    virtual void SetOwner(YWindows* windows) = 0;
    // The screen area available to windows near the point (a window's centre).
    virtual YRect GetScreenWorkArea(Point point) = 0;
    virtual void SetInputEnabled(bool pointer, bool keys) = 0;

    // Makes the native window and the per-window record and attaches the
    // record to the control; with noNativeWindow only the record (the
    // window is later given a host with AttachToHostWindow). Throws
    // "Cannot create main window." when the platform refuses.
    virtual void CreateWindow(YControl* window, const YString& title, void* reserved, Point position, Point size,
                              bool noNativeWindow) = 0;
    // Disposes of the own native window (never of a host), stops its repaint
    // timer and frees the record; a control without a record is ignored.
    virtual void DestroyWindow(YControl* window) = 0;
    virtual void OnWindowRelayout(YControl* window) = 0;
    virtual void SetOwnerWindow(YControl* window, YControl* ownerWindow, bool flag) = 0;
    // Embeds the window's content view in somebody else's window; null detaches.
    virtual void AttachToHostWindow(YControl* window, NativeWindow host, NativeView parentView) = 0;
    // The host window when hosted, else the own window. Default: null.
    virtual NativeWindow GetNativeWindow(YControl* window);
    // The window's content view. Default: null.
    virtual NativeView GetNativeView(YControl* window);
    virtual bool IsWindowVisible(YControl* window) = 0;
    // The native title from the control's caption; hosted windows are left alone.
    virtual void SetWindowTitle(YControl* window) = 0;
    // Moves the outer frame's top-left corner to the point and stores it as
    // the control's position.
    virtual void SetWindowPosition(YControl* window, Point position) = 0;
    // Resizes keeping the position, then the control's SetSize.
    virtual void SetWindowSize(YControl* window, Point size) = 0;
    // Stores (x1, y1) as the position and calls SetSize with the rectangle's size.
    virtual void SetWindowBounds(YControl* window, const YRect& bounds) = 0;
    virtual void SetWindowShape(YControl* window, const YAlphaMask& shape) = 0;
    // The outer frame in screen coordinates; a hosted window answers
    // (0, 0, width - 1, height - 1).
    virtual YRect GetWindowBounds(YControl* window) = 0;
    // Remembers the bounds and takes the work area; a second call does nothing.
    virtual void MaximizeWindow(YControl* window) = 0;
    // Un-minimizes a minimized window (forgetting the maximized state), else
    // gives a maximized window its remembered bounds back.
    virtual void RestoreWindow(YControl* window) = 0;
    virtual void MinimizeWindow(YControl* window) = 0;
    virtual bool IsWindowMaximized(YControl* window) = 0;
    virtual bool IsWindowMinimized(YControl* window) = 0;
    virtual void ShowWindow(YControl* window) = 0;
    virtual void HideWindow(YControl* window) = 0;
    // Brings the application and the window to the front with the keyboard
    // focus, then routes message 18 {active 1} to the window.
    virtual void ActivateWindow(YControl* window) = 0;
    // The window control that has the user focus; null when it is not ours.
    virtual YControl* GetActiveWindow() = 0;
    // Dispatches the platform events already waiting, then drains the
    // window manager's queue; answers how many platform events it dispatched.
    virtual int32 ProcessPendingEvents(YControl* window) = 0;
    // A nested event loop until the window's modal result is non-zero.
    virtual void RunModal(YControl* window) = 0;
    // Stores the result and wakes RunModal; ignored when a result is set.
    virtual void EndModal(YControl* window, int32 result) = 0;
    // The main event loop, until Quit.
    virtual void Run() = 0;
    virtual void Quit() = 0;
    // Asks the GUI thread to drain the window manager's queue soon.
    virtual void RequestWake() = 0;
    virtual void DrawSizingFrame(YControl* window, int32 x, int32 y, int32 width, int32 height, bool show) = 0;
    // x2 and y2 exclusive, window coordinates.
    virtual void InvalidateRect(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 flag) = 0;
    // Repaints what is pending before returning.
    virtual void RenderNow(YControl* window) = 0;
    // The back-buffer drawer, its clip reset to the whole buffer.
    virtual YDrawer* GetWindowDrawer(YControl* window) = 0;
    // Renders the window and copies its back buffer with every alpha byte
    // 255. Default: false.
    virtual bool CaptureWindow(YControl* window, YBitmap* out);
    virtual void SetMouseCapture(YControl* window, bool capture) = 0;
    // The style's cursor object and a standard cursor id (0..13).
    virtual void SetCursor(YControl* window, void* cursor, int32 standardCursor) = 0;
    virtual void GetGlobalMousePosition(Point* out) = 0;
    // In the window's coordinates; (0, 0) when x lies beyond +-10000.
    virtual void GetMousePosition(YControl* window, Point* out) = 0;
    // Default: false (cannot).
    virtual bool SetMousePosition(YControl* window, Point position);
    virtual void TrackMouse(YControl* window, bool inside) = 0;
    // Current buttons and modifiers in the message flag bits.
    virtual uint32 GetMouseButtons() = 0;
    // Replaces the control's repeating timer; 0 or less stops it.
    virtual void SetTimer(YControl* control, int32 milliseconds) = 0;

    YWindows* Owner() const { return owner_; }
    uint32 InputFlags() const { return inputFlags_; }
    bool IsGuiThread() const;

protected:
    // The shared halves of SetOwner and SetInputEnabled.
    void StoreOwner(YWindows* windows);
    void StoreInputFlags(bool pointer, bool keys);

    YWindows* owner_ = nullptr;
    pthread_t guiThread_{};
    bool hasGuiThread_ = false;
    uint32 inputFlags_ = 0;
};
