#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "app/YThread.h"
#include "core/YAttachmentTable.h"
#include "core/YByteBuffer.h"
#include "core/YList.h"
#include "core/YString.h"
#include "gui/window/YCarbonWindowDescriptor.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystem.h"
#include "platform/YCarbon.h"

class YERWLock;
class YEventProcessor;
class YMemoryStream;
class YXmlItem;

// The window system over the Mac toolbox layer (platform/YCarbon*.h):
// native windows with one content view each, painted from a back buffer;
// platform events turned into control messages; modal and main loops;
// event-loop timers; the clipboard and file drops.
//
// The backend reaches the controls only through the protected operations at
// the end of the class (what it reads of a control and what it asks of it).
class YWindowSystemCarbon : public YWindowSystem {
public:
    // Class of the wake-up event: kind 0 ends the modal loop of the window
    // it carries, kind 1 only wakes the loop.
    static constexpr uint32 kWakeUpEventClass = YCarbon::FourCC("YLce");
    enum : uint32 { kWakeEndModal = 0, kWakeForceExecute = 1 };
    // Key of a control's timer in its extension table: the bytes "$Ttc".
    static constexpr int32 kTimerTag = 0x63745424;

    // The thread meant to wake the loop from elsewhere. The window system
    // makes it but never starts it: the queue timer drains the queue.
    class YForceExecuteEventsThread : public YThread {
    public:
        explicit YForceExecuteEventsThread(YWindowSystemCarbon* owner) : system(owner) {}
        ~YForceExecuteEventsThread() override;

        YWindowSystemCarbon* system;
        std::atomic<uint8> wakePending{0};

    protected:
        int32 Thread() override;
    };

    YWindowSystemCarbon();
    ~YWindowSystemCarbon() override;

    // --- The window-system operations ---------------------------------------
    uint32 GetCapabilities() override;
    YWindowSystemDescription GetDescription() override;
    void SetOwner(YWindows* windows) override;
    YRect GetScreenWorkArea(Point point) override;
    void SetInputEnabled(bool pointer, bool keys) override;
    void CreateWindow(YControl* window, const YString& title, void* reserved, Point position, Point size,
                      bool noNativeWindow) override;
    void DestroyWindow(YControl* window) override;
    void OnWindowRelayout(YControl* window) override;
    void SetOwnerWindow(YControl* window, YControl* ownerWindow, bool flag) override;
    void AttachToHostWindow(YControl* window, NativeWindow host, NativeView parentView) override;
    NativeWindow GetNativeWindow(YControl* window) override;
    NativeView GetNativeView(YControl* window) override;
    bool IsWindowVisible(YControl* window) override;
    void SetWindowTitle(YControl* window) override;
    void SetWindowPosition(YControl* window, Point position) override;
    void SetWindowSize(YControl* window, Point size) override;
    void SetWindowBounds(YControl* window, const YRect& bounds) override;
    void SetWindowShape(YControl* window, const YAlphaMask& shape) override;
    YRect GetWindowBounds(YControl* window) override;
    void MaximizeWindow(YControl* window) override;
    void RestoreWindow(YControl* window) override;
    void MinimizeWindow(YControl* window) override;
    bool IsWindowMaximized(YControl* window) override;
    bool IsWindowMinimized(YControl* window) override;
    void ShowWindow(YControl* window) override;
    void HideWindow(YControl* window) override;
    void ActivateWindow(YControl* window) override;
    YControl* GetActiveWindow() override;
    int32 ProcessPendingEvents(YControl* window) override;
    void RunModal(YControl* window) override;
    void EndModal(YControl* window, int32 result) override;
    void Run() override;
    void Quit() override;
    void RequestWake() override;
    void DrawSizingFrame(YControl* window, int32 x, int32 y, int32 width, int32 height, bool show) override;
    void InvalidateRect(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2, int32 flag) override;
    void RenderNow(YControl* window) override;
    YDrawer* GetWindowDrawer(YControl* window) override;
    bool CaptureWindow(YControl* window, YBitmap* out) override;
    void SetMouseCapture(YControl* window, bool capture) override;
    void SetCursor(YControl* window, void* cursor, int32 standardCursor) override;
    void GetGlobalMousePosition(Point* out) override;
    void GetMousePosition(YControl* window, Point* out) override;
    bool SetMousePosition(YControl* window, Point position) override;
    void TrackMouse(YControl* window, bool inside) override;
    uint32 GetMouseButtons() override;
    void SetTimer(YControl* control, int32 milliseconds) override;

    // --- Input translation ----------------------------------------------------
    // Button bits (1 first, 2 second, 4 third) to message flags (0x01, 0x04,
    // 0x02), with command 0x10, shift 0x40 and option 0x20 from the current
    // key modifiers; control with the first button turns 0x01 into 0x04.
    static uint8 TranslateModifiers(uint32 buttonState);
    // A virtual key and its Mac character byte to the framework's key code.
    static uint32 TranslateKey(uint32 virtualKey, uint8 charCode);
    // The standard cursor id to the theme cursor shown for it.
    static int32 ThemeCursorFor(int32 standardCursor);

    // --- Clipboard and drag and drop -------------------------------------------
    static void SetClipboardData(const YString& flavorName, const YByteBuffer& data);
    static void SetClipboardStream(const YString& flavorName, YMemoryStream& stream);
    static void SetClipboardXml(const YString& flavorName, YXmlItem& item);
    static void SetClipboardText(const YString& text);
    static void GetClipboardData(const YString& flavorName, YByteBuffer& out);
    static void GetClipboardStream(const YString& flavorName, YMemoryStream& stream);
    static YString GetClipboardText();
    // Drags one file out of the application; returns when the drag ends.
    static void DragFile(const YString& path);
    // The paths of the dropped items whose first flavor is a file URL or an
    // HFS file, in item order.
    static YList<YString> DroppedFiles(YCarbon::DragRef drag);

    // --- The loop's state ---------------------------------------------------------
    int32 CallDepth() const { return callDepth_; }
    YForceExecuteEventsThread& ForceThread() { return forceThread_; }
    // Posts the wake-up event; any thread.
    static void PostWakeUpEvent(uint32 kind, void* pointer);
    // The record CreateWindow attached to the control, or null.
    YCarbonWindowDescriptor* FindDescriptor(YControl* window);

    // Platform callbacks.
    static YCarbon::OSStatus WindowEventHandler(YCarbon::EventHandlerCallRef next, YCarbon::EventRef event,
                                                void* userData);
    static void CarbonEvenTimerAction(YCarbon::EventLoopTimerRef timer, void* userData);
    static void CarbonWindowTimerAction(YCarbon::EventLoopTimerRef timer, void* userData);
    static void CarbonControlTimerAction(YCarbon::EventLoopTimerRef timer, void* userData);
    static YCarbon::OSStatus YWindowSystemCarbonDragReceiver(YCarbon::WindowRef window, void* descriptor,
                                                             YCarbon::DragRef drag);
    // Tells a drag held over the window whether a drop there would be taken.
    static YCarbon::OSStatus YWindowSystemCarbonDragTracker(YCarbon::DragTrackingMessage message,
                                                            YCarbon::WindowRef window, void* descriptor,
                                                            YCarbon::DragRef drag);
    // The control that takes files dropped at the pointer, or null.
    static YControl* DropTarget(YCarbonWindowDescriptor* d);

    // Paints the window's tree into its back buffer and copies the inclusive
    // rectangle to the context (the content view's draw event).
    void PaintWindow(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2, YCarbon::CGContextRef context,
                     bool flipped);

protected:
    // Flags of a control that the backend reads.
    enum class ControlFlag {
        WindowOpen,            // shown by ShowWindow or ShowModal and not yet ended
        WindowActive,          // the window is active
        ActivateOnAnyPointer,  // any pointer event activates the inactive window
        InactiveInput,         // takes pointer messages while its window is inactive
        ModalClaimsClicks,     // a modal window told of presses on the windows it blocks
        AcceptsDroppedFiles,   // takes files dropped on its window
    };

    // --- What the backend reads of the controls and asks of them -------------------
    // Mapped onto YControl beside it; virtual so that a test can stand in a
    // control of its own.
    // The queue of the window manager, drained on the GUI thread.
    virtual YEventProcessor* OwnerQueue();
    virtual YAttachmentTable<16>& ExtensionTable(YControl* control);
    virtual Point ControlPosition(YControl* control);
    virtual void StoreControlPosition(YControl* control, Point position);
    virtual Point ControlSize(YControl* control);
    // The collapsed size while collapsed (when not zero), else the size.
    virtual Point DisplayedSize(YControl* control);
    // The control's SetSize: it resizes within its bounds and lays out again.
    virtual void ResizeControl(YControl* control, Point size);
    virtual YString CaptionText(YControl* control);
    virtual int32& ModalResult(YControl* window);
    virtual bool SendControlMessage(YControl* window, YControlMessage& message);
    virtual void ControlTimer(YControl* control);
    virtual YERWLock* WindowLock(YControl* window);
    // The modal window that blocks this one (one of its owner chain), or null.
    virtual YControl* BlockingModalWindow(YControl* window);
    virtual YControl* DeepestChildAt(YControl* window, int32 x, int32 y);
    virtual YControl* ParentOf(YControl* control);
    virtual bool HasControlFlag(YControl* control, ControlFlag flag);
    // The control layer's own activation of a window.
    virtual void ActivateControlWindow(YControl* window);
    virtual void RefreshControlCursor(YControl* window);
    // The control layer's EndModal of a window.
    virtual void EndControlModal(YControl* window, int32 result);
    // The window's CanClose: whether a close may go ahead (a window that
    // must confirm asks the user).
    virtual bool ControlCanClose(YControl* window);
    // The control's HandleChildRequest with the list of dropped paths.
    virtual bool OfferDroppedFiles(YControl* control, const YList<YString>& paths);
    // Records a dirty rectangle of the whole window for the next paint.
    virtual void RequestControlRepaint(YControl* window, const YRect& rect);
    // Spreads the dirty rectangles over the tree and paints it into the
    // back buffer through the window's renderer.
    virtual void PaintControlTree(YControl* window);
    // Invalidates the whole window and renders it at once.
    virtual void InvalidateAndRender(YControl* window);

private:
    friend struct YCarbonCallScope;

    static YCarbon::OSStatus HandleWindowEvent(YCarbonWindowDescriptor* d, YCarbon::EventHandlerCallRef next,
                                               YCarbon::EventRef event);
    YCarbon::OSStatus HandleKeyboard(YCarbonWindowDescriptor* d, YCarbon::EventRef event);
    YCarbon::OSStatus HandleText(YCarbonWindowDescriptor* d, YCarbon::EventRef event);
    YCarbon::OSStatus HandleMouse(YCarbonWindowDescriptor* d, YCarbon::EventHandlerCallRef next,
                                  YCarbon::EventRef event, bool* stopEarly);
    YCarbon::OSStatus HandleWindowClass(YCarbonWindowDescriptor* d, YCarbon::EventRef event, bool* atOnce);
    void PaintFromEvent(YCarbonWindowDescriptor* d, YCarbon::EventRef event);
    void DrainQueue(const char* context);
    bool CreateContentView(YCarbonWindowDescriptor* d, YCarbon::WindowRef window);
    void InstallWindowHandlers(YCarbonWindowDescriptor* d);
    void ReleaseView(YCarbonWindowDescriptor* d);
    void DetachFromHost(YCarbonWindowDescriptor* d);
    void RepaintTick(YCarbonWindowDescriptor* d);

    YString text_;
    int32 callDepth_ = 0;
    pthread_t callingThread_{};
    YCarbon::EventLoopTimerRef queueTimer_ = nullptr;
    YForceExecuteEventsThread forceThread_;
    // The control timers running, each with the record its ticks receive.
    std::vector<std::pair<YCarbon::EventLoopTimerRef, void*>> controlTimers_;
};

// Raises the call depth for one operation that may re-enter the event loop
// and records the calling thread; platform handlers leave the queue to the
// loops while the depth is above zero.
struct YCarbonCallScope {
    explicit YCarbonCallScope(YWindowSystemCarbon* s) : system(s) {
        ++system->callDepth_;
        system->callingThread_ = pthread_self();
    }
    ~YCarbonCallScope() { --system->callDepth_; }
    YCarbonCallScope(const YCarbonCallScope&) = delete;
    YCarbonCallScope& operator=(const YCarbonCallScope&) = delete;
    YWindowSystemCarbon* system;
};
