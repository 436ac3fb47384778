/*
 * Creates native windows or places a view in a host's window, and carries out the framework's
 * window operations on them. The link between a control and its native side is a descriptor in the
 * control's extension table; CreateWindow attaches it, the other operations look it up and mostly
 * do nothing without it, and DestroyWindow removes it. A window made without a native one gets its
 * view later, from AttachToHostWindow. Framework rectangles include their right and bottom edges
 * while platform rectangles do not, so bounds are converted on the way in and out.
 */
#include <cmath>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "gui/window/YWindowSystemCarbon.h"

using namespace YCarbon;

// The window operations: native windows, their content views and hosting.

namespace {

// Events for windows created here, including closing, bounds changes and content drawing.
const EventTypeSpec kOwnWindowEvents[] = {
    {kEventClassWindow, kEventWindowClose},      {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowDrawContent}, {kEventClassWindow, kEventWindowDeactivated},
    {kEventClassMouse, kEventMouseMoved},        {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseDown},         {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseWheelMoved},   {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},   {kEventClassKeyboard, kEventRawKeyUp},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

// Events sent to the content view itself. The wake-up events are handled at the view, so they
// arrive the same way in an own window and in a host's.
const EventTypeSpec kViewEvents[] = {
    {kEventClassHIObject, kEventHIObjectConstruct},
    {kEventClassHIObject, kEventHIObjectInitialize},
    {kEventClassHIObject, kEventHIObjectDestruct},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlApplyBackground},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
    {YWindowSystemCarbon::kWakeUpEventClass, YWindowSystemCarbon::kWakeEndModal},
    {YWindowSystemCarbon::kWakeUpEventClass, YWindowSystemCarbon::kWakeForceExecute},
};

// Leaves out closing, bounds changes and content drawing, which are the business of the host that
// owns the window.
const EventTypeSpec kHostWindowEvents[] = {
    {kEventClassWindow, kEventWindowDeactivated}, {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged},       {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp},            {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassKeyboard, kEventRawKeyDown},      {kEventClassKeyboard, kEventRawKeyRepeat},
    {kEventClassKeyboard, kEventRawKeyUp},        {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
};

constexpr uint32 kOwnWindowAttributes = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                        kWindowCollapseBoxAttribute | kWindowResizableAttribute |
                                        kWindowCompositingAttribute | kWindowStandardHandlerAttribute |
                                        kWindowLiveResizeAttribute;
// Stops the build if a change to one of the flags alters the combined value.
static_assert(kOwnWindowAttributes == 0x1208001F, "the attributes of the framework's own windows");

std::string Utf8(const YString& text) {
    YSharedBuffer bytes = text.EncodeUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

// Platform edges to inclusive ones: {0,0,100,50} becomes {0,0,99,49}.
YRect ToYRect(const Rect& r) { return YRect{r.left, r.top, r.right - 1, r.bottom - 1}; }

}  // namespace

// --- Creation and destruction -----------------------------------------------------

bool YWindowSystemCarbon::CreateContentView(YCarbonWindowDescriptor* d, WindowRef window) {
    // CreateWindow calls this before the descriptor has its control, so the view starts at 1 by 1
    // there. When attaching to a host the control is known and gives the size.
    Rect frame{0, 0, 1, 1};
    if (d->control) {
        Point size = DisplayedSize(d->control);
        frame = Rect{0, 0, size.x, size.y};
    }
    HIViewRef view = nullptr;
    if (CreateUserPaneControl(window, frame, kControlSupportsEmbedding, &view) != noErr) return false;
    d->view = view;
    InstallEventHandler(GetControlEventTarget(view), WindowEventHandler, int(sizeof kViewEvents / sizeof *kViewEvents),
                        kViewEvents, d, nullptr);
    SetControlDragTrackingEnabled(view, true);
    // Ticks every 0.02 seconds, 50 times a second, and shows the requests left by other threads.
    // The timer holds the bare descriptor pointer, so ReleaseView must run before the descriptor
    // is deleted.
    InstallEventLoopTimer(0.02, 0.02, CarbonWindowTimerAction, d, &d->repaintTimer);
    return true;
}

void YWindowSystemCarbon::CreateWindow(YControl* window, const YString& title, void*, Point position, Point size,
                                       bool noNativeWindow) {
    auto* d = new YCarbonWindowDescriptor;
    d->system = this;
    try {
        // If the table cannot take the descriptor, nobody else owns it, so it is deleted here.
        // Once added it belongs to the table entry, and DestroyWindow deletes it through that
        // entry.
        ExtensionTable(window).AddObject(YCarbonWindowDescriptor::kTag, d);
    } catch (...) {
        delete d;
        throw;
    }
    // No native window, view or timer yet: just the descriptor, ready for AttachToHostWindow.
    if (noNativeWindow) {
        d->control = window;
        return;
    }
    YCarbonCallScope scope(this);
    // The view is made first because the native window is created around it.
    CreateContentView(d, nullptr);
    WindowRef native = nullptr;
    // Right and bottom are position plus size: position 10,20 with size 100,50 gives
    // {10,20,110,70}.
    Rect bounds{position.x, position.y, position.x + size.x, position.y + size.y};
    if (CreateCustomWindow(kMovableModalWindowClass, kOwnWindowAttributes, bounds, d->view, &native) != noErr ||
        !native) {
        // The view and its timer would otherwise outlive the failed window.
        ReleaseView(d);
        throw YException(YString(), YTranslate("Cannot create main window."), 0);
    }
    SetWindowModality(native, kWindowModalityNone);
    // The property stores the descriptor's address, not its contents, so it is good only while the
    // descriptor lives. DestroyWindow therefore disposes of the window before deleting the
    // descriptor.
    SetWindowProperty(native, YCarbonWindowDescriptor::kPropertyCreator, YCarbonWindowDescriptor::kPropertyTag,
                      sizeof d, &d);
    SetThemeWindowBackground(native, kThemeBrushDocumentWindowBackground);
    SetAutomaticControlDragTrackingEnabledForWindow(native, true);
    SetWindowTitleWithCFString(native, Utf8(title));
    InstallEventHandler(GetWindowEventTarget(native), WindowEventHandler,
                        int(sizeof kOwnWindowEvents / sizeof *kOwnWindowEvents), kOwnWindowEvents, d, nullptr);
    InstallReceiveHandler(YWindowSystemCarbonDragReceiver, native, d);
    // The drag handlers are remembered in the descriptor because removing them from a host window
    // later needs the same function pointers.
    d->dragHandler = YWindowSystemCarbonDragReceiver;
    InstallTrackingHandler(YWindowSystemCarbonDragTracker, native, d);
    d->trackingHandler = YWindowSystemCarbonDragTracker;
    d->window = native;
    // The control is set last. Until then DropTarget finds no control in the descriptor and
    // refuses drops.
    d->control = window;
}

// Can be called repeatedly: each handle is cleared once released. The timer goes before the view,
// so no tick can reach a disposed view.
void YWindowSystemCarbon::ReleaseView(YCarbonWindowDescriptor* d) {
    if (d->repaintTimer) RemoveEventLoopTimer(d->repaintTimer);
    d->repaintTimer = nullptr;
    if (d->view) DisposeControl(d->view);
    d->view = nullptr;
    d->viewClass = nullptr;
}

// Undoes AttachToHostWindow and does no harm when nothing is attached. The host window pointer is
// cleared last because taking the view out and removing the drag handlers still depend on it.
void YWindowSystemCarbon::DetachFromHost(YCarbonWindowDescriptor* d) {
    if (d->view && d->hostWindow && d->compositing && HIViewGetSuperview(d->view))
        HIViewRemoveFromSuperview(d->view);
    if (d->hostHandler) RemoveEventHandler(d->hostHandler);
    d->hostHandler = nullptr;
    if (d->hostWindow && d->dragHandler) RemoveReceiveHandler(d->dragHandler, d->hostWindow);
    if (d->hostWindow && d->trackingHandler) RemoveTrackingHandler(d->trackingHandler, d->hostWindow);
    // Disposes of the view after it has left the host's hierarchy and stops its repaint timer.
    ReleaseView(d);
    d->hostWindow = nullptr;
}

void YWindowSystemCarbon::DestroyWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    YCarbonCallScope scope(this);
    if (d->window) {
        // Disposing of the window disposes of its views.
        d->view = nullptr;
        DisposeWindow(d->window);
        d->window = nullptr;
        d->dragHandler = nullptr;
        d->trackingHandler = nullptr;
    }
    if (d->hostWindow) {
        // A host outlives us: its handlers must not keep pointing here.
        DetachFromHost(d);
    }
    // Needed for an own window, whose repaint timer is still running. After DetachFromHost it
    // finds nothing left to release.
    ReleaseView(d);
    YAttachmentTable<16>& table = ExtensionTable(window);
    int slot = table.Find(YCarbonWindowDescriptor::kTag);
    if (slot >= 0) {
        YAttachment& entry = table.Slot(slot);
        // Frees the slot by hand: the key no longer matches a lookup, and an owned object is
        // deleted. That object is the descriptor, so d must not be used past this point.
        entry.key = -1;
        if (entry.kind == 2) delete entry.object;
        entry.kind = 0;
        entry.value = 0;
    }
}

// Moves the window's view into a window owned by someone else. Any earlier host is left first, so
// calling it with a null host simply detaches.
void YWindowSystemCarbon::AttachToHostWindow(YControl* window, NativeWindow host, NativeView parentView) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    YCarbonCallScope scope(this);
    DetachFromHost(d);
    auto* hostWindow = static_cast<WindowRef>(host);
    if (!hostWindow) return;
    // The handler reference is kept because the host lives on: DetachFromHost must remove this
    // handler itself, as no disposal of the window will do it.
    InstallEventHandler(GetWindowEventTarget(hostWindow), WindowEventHandler,
                        int(sizeof kHostWindowEvents / sizeof *kHostWindowEvents), kHostWindowEvents, d,
                        &d->hostHandler);
    SetAutomaticControlDragTrackingEnabledForWindow(hostWindow, true);
    CreateContentView(d, hostWindow);
    auto* parent = static_cast<HIViewRef>(parentView);
    // The host's attributes decide which view model applies. A compositing window takes the view
    // as a subview, a classic one needs it embedded in a control hierarchy, and painting and
    // detaching later follow the flag stored here.
    if (GetWindowAttributes(hostWindow) & kWindowCompositingAttribute) {
        d->compositing = 1;
        if (!parent) parent = HIViewGetContentView(hostWindow);
        if (parent && d->view) HIViewAddSubview(parent, d->view);
        HIViewSetVisible(d->view, true);
        ActivateControl(d->view);
    } else {
        d->compositing = 0;
        // With no parent given, the window's root control is used, and one is created if the
        // window has none.
        if (!parent && GetRootControl(hostWindow, &parent) != noErr) CreateRootControl(hostWindow, &parent);
        if (parent && d->view) EmbedControl(d->view, parent);
        Point size = DisplayedSize(window);
        // Gives the embedded view the window's displayed size, which is the collapsed size while
        // the window is collapsed.
        SizeControl(d->view, size.x, size.y);
    }
    d->dragHandler = YWindowSystemCarbonDragReceiver;
    InstallReceiveHandler(YWindowSystemCarbonDragReceiver, hostWindow, d);
    d->trackingHandler = YWindowSystemCarbonDragTracker;
    InstallTrackingHandler(YWindowSystemCarbonDragTracker, hostWindow, d);
    d->hostWindow = hostWindow;
}

// --- Queries and simple operations --------------------------------------------------

YWindowSystem::NativeWindow YWindowSystemCarbon::GetNativeWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    return d ? d->NativeWindow() : nullptr;
}

YWindowSystem::NativeView YWindowSystemCarbon::GetNativeView(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    return d ? d->view : nullptr;
}

bool YWindowSystemCarbon::IsWindowVisible(YControl* window) {
    YCarbonCallScope scope(this);
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    // The prefix matters here and in similar calls below: inside the class the bare name would
    // find the member function, not the platform's.
    return d && YCarbon::IsWindowVisible(d->NativeWindow());
}

void YWindowSystemCarbon::SetWindowTitle(YControl* window) {
    YCarbonCallScope scope(this);
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || d->IsHosted()) return;
    SetWindowTitleWithCFString(d->window, Utf8(CaptionText(window)));
}

void YWindowSystemCarbon::SetWindowPosition(YControl* window, Point position) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    // A hosted window's view stays where the host put it; just the control's stored position
    // changes.
    if (!d->IsHosted()) {
        YCarbonCallScope scope(this);
        Point size = ControlSize(window);
        YCarbon::SetWindowBounds(d->window, kWindowStructureRgn,
                                 Rect{position.x, position.y, position.x + size.x, position.y + size.y});
    }
    StoreControlPosition(window, position);
}

void YWindowSystemCarbon::SetWindowSize(YControl* window, Point size) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    YCarbonCallScope scope(this);
    if (d->IsHosted()) {
        HIRect frame;
        // The current frame supplies the origin, so a resize leaves the view in its place within
        // the host.
        if (d->view && HIViewGetFrame(d->view, &frame) == noErr)
            HIViewSetFrame(d->view, HIRect{frame.x, frame.y, double(size.x), double(size.y)});
    } else {
        Point position = ControlPosition(window);
        YCarbon::SetWindowBounds(d->window, kWindowStructureRgn,
                                 Rect{position.x, position.y, position.x + size.x, position.y + size.y});
    }
    // The control is resized after the native side, so its layout runs with the window already at
    // the new size.
    ResizeControl(window, size);
}

void YWindowSystemCarbon::SetWindowBounds(YControl* window, const YRect& bounds) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    YCarbonCallScope scope(this);
    // Both edges count: {10,20,109,69} is 100 by 50, and the platform gets {10,20,110,70}.
    Point size{bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1};
    if (d->IsHosted()) {
        HIRect frame;
        if (d->view && HIViewGetFrame(d->view, &frame) == noErr)
            HIViewSetFrame(d->view, HIRect{frame.x, frame.y, double(size.x), double(size.y)});
    } else {
        YCarbon::SetWindowBounds(d->window, kWindowStructureRgn,
                                 Rect{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1});
    }
    StoreControlPosition(window, Point{bounds.left, bounds.top});
    ResizeControl(window, size);
}

YRect YWindowSystemCarbon::GetWindowBounds(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    // Right and bottom of -1 make an inclusive rectangle of zero width and height, the answer for
    // a missing window or a failed query.
    if (!d) return YRect{0, 0, -1, -1};
    if (d->IsHosted()) {
        // A hosted window reports its size from the origin 0,0, not its place inside the host.
        Point size = DisplayedSize(window);
        return YRect{0, 0, size.x - 1, size.y - 1};
    }
    YCarbonCallScope scope(this);
    Rect r;
    if (YCarbon::GetWindowBounds(d->window, kWindowStructureRgn, &r) != noErr) return YRect{0, 0, -1, -1};
    return ToYRect(r);
}

void YWindowSystemCarbon::MaximizeWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    // The check for an already maximized window protects savedBounds: a second call would replace
    // the normal bounds with the maximized ones.
    if (!d || d->IsHosted() || d->maximized) return;
    YCarbonCallScope scope(this);
    d->maximized = 1;
    d->savedBounds = GetWindowBounds(window);
    const YRect& b = d->savedBounds;
    // For {100,50,299,149} the centre is 200,100. GetScreenWorkArea takes a point but does not use
    // it, so the result is the same wherever the window stands.
    Point centre{b.left + (b.right - b.left + 1) / 2, b.top + (b.bottom - b.top + 1) / 2};
    SetWindowBounds(window, GetScreenWorkArea(centre));
}

void YWindowSystemCarbon::RestoreWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || d->IsHosted()) return;
    YCarbonCallScope scope(this);
    if (IsWindowMinimized(window)) {
        CollapseWindow(d->window, false);
        d->maximized = 0;
    } else if (d->maximized) {
        d->maximized = 0;
        // The saved bounds are empty when they could not be read at maximizing; the window then
        // keeps its current size instead of shrinking to nothing.
        if (!d->savedBounds.IsEmpty()) SetWindowBounds(window, d->savedBounds);
    }
}

void YWindowSystemCarbon::MinimizeWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || d->IsHosted()) return;
    YCarbonCallScope scope(this);
    CollapseWindow(d->window, true);
}

bool YWindowSystemCarbon::IsWindowMaximized(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    return d && d->maximized;
}

bool YWindowSystemCarbon::IsWindowMinimized(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    return d && !d->IsHosted() && IsWindowCollapsed(d->window);
}

void YWindowSystemCarbon::ShowWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || d->IsHosted()) return;
    YCarbonCallScope scope(this);
    YCarbon::ShowWindow(d->window);
}

void YWindowSystemCarbon::HideWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || d->IsHosted()) return;
    YCarbonCallScope scope(this);
    YCarbon::HideWindow(d->window);
}

void YWindowSystemCarbon::ActivateWindow(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    if (d->window) {
        // The application comes to the front before its window is selected, and the view gets the
        // keyboard focus after that, so typing goes to the right place.
        SetFrontProcess();
        SelectWindow(d->window);
        if (d->view) HIViewSetFocus(d->view, 0, 1);
    }
    // Sent for a hosted window too, which skips the native steps above, so the control layer
    // learns of the activation either way.
    YControlMessage message;
    message.kind = YControlMessage::Activate;
    message.active = 1;
    SendControlMessage(window, message);
}

YControl* YWindowSystemCarbon::GetActiveWindow() {
    // Goes from the native window that has the user focus back to its descriptor; null when that
    // window has none.
    YCarbonWindowDescriptor* d = YCarbonWindowDescriptor::FromWindow(GetUserFocusWindow());
    return d ? d->control : nullptr;
}

YRect YWindowSystemCarbon::GetScreenWorkArea(Point) { return ToYRect(GetAvailableWindowPositioningBounds()); }

void YWindowSystemCarbon::OnWindowRelayout(YControl*) {}
void YWindowSystemCarbon::SetOwnerWindow(YControl*, YControl*, bool) {}
void YWindowSystemCarbon::SetWindowShape(YControl*, const YAlphaMask&) {}
void YWindowSystemCarbon::DrawSizingFrame(YControl*, int32, int32, int32, int32, bool) {}
void YWindowSystemCarbon::SetMouseCapture(YControl*, bool) {}
void YWindowSystemCarbon::TrackMouse(YControl*, bool) {}
bool YWindowSystemCarbon::SetMousePosition(YControl*, Point) { return false; }

// --- Cursor and pointer ---------------------------------------------------------------

void YWindowSystemCarbon::SetCursor(YControl*, void*, int32 standardCursor) {
    YCarbonCallScope scope(this);
    // The standard cursor id alone decides what is shown; the cursor pointer is not used.
    SetThemeCursor(ThemeCursorFor(standardCursor));
}

void YWindowSystemCarbon::GetGlobalMousePosition(Point* out) {
    if (!out) return;
    YCarbonCallScope scope(this);
    HIPoint p;
    GetGlobalMouse(&p);
    *out = Point{int32(std::trunc(p.x)), int32(std::trunc(p.y))};
}

void YWindowSystemCarbon::GetMousePosition(YControl* window, Point* out) {
    if (!out) return;
    YCarbonCallScope scope(this);
    HIPoint p;
    GetGlobalMouse(&p);
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    // Turns the global position into one relative to the window's content area: a pointer at
    // 350.7,220.2 over content starting at 100,80 gives 250,140. Without a native window, or when
    // its bounds cannot be read, the position stays global.
    if (d && d->NativeWindow()) {
        Rect bounds;
        if (YCarbon::GetWindowBounds(d->NativeWindow(), kWindowContentRgn, &bounds) == noErr) {
            p.x -= bounds.left;
            p.y -= bounds.top;
        }
    }
    // Truncation goes toward zero, so -0.5 becomes 0. It is done in floating point so that the
    // range can be checked before converting to an integer, which is undefined for values that do
    // not fit.
    double x = std::trunc(p.x);
    double y = std::trunc(p.y);
    // Far away (beyond 10000 pixels) reads as the corner; y is not looked at.
    if (!(x >= -10000 && x <= 10000)) {
        *out = Point{0, 0};
        return;
    }
    *out = Point{int32(x), y >= -2147483648.0 && y <= 2147483647.0 ? int32(y) : 0};
}
