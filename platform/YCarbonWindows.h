#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/YCarbon.h"

// Windows, content views and drawing contexts of the headless window system.
// A window's structure and content are the same rectangle (no frame is
// drawn); its pixels are kept in memory in the order red, green, blue,
// alpha, rows top first, and follow the window's size.
namespace YCarbon {

using WindowRef = Window*;
using HIViewRef = View*;

enum : uint32_t {
    kDocumentWindowClass = 6,
    kMovableModalWindowClass = 4,
};
enum : uint32_t {
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowCompositingAttribute = 1u << 19,
};
enum WindowModality { kWindowModalityNone = 0, kWindowModalityAppModal = 2 };
enum WindowRegionCode { kWindowStructureRgn = 32, kWindowContentRgn = 33 };
enum : uint32_t { kControlSupportsEmbedding = 1u << 1 };
enum : int32_t { kThemeBrushDocumentWindowBackground = 3 };

// Creates a window whose content is the given view (it becomes the root
// view; it may be null, and then an empty root and content view are made
// for the window, as for any ordinary window). A scripted refusal (see
// Headless::FailNextWindowCreation) returns its status.
OSStatus CreateCustomWindow(uint32_t windowClass, uint32_t attributes, const Rect& bounds, HIViewRef rootView,
                            WindowRef* outWindow);
void DisposeWindow(WindowRef window);
bool IsValidWindowPtr(WindowRef window);
OSStatus SetWindowModality(WindowRef window, WindowModality modality);
uint32_t GetWindowAttributes(WindowRef window);

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
// Raises and activates the window: the window that was active gets a
// deactivation event, this one an activation event (both sent at once).
void SelectWindow(WindowRef window);
// The window that has the user focus.
WindowRef GetUserFocusWindow();
OSStatus CollapseWindow(WindowRef window, bool collapse);
bool IsWindowCollapsed(WindowRef window);
OSStatus SetWindowTitleWithCFString(WindowRef window, const std::string& titleUtf8);
std::string GetWindowTitle(WindowRef window);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* out);
// Sends a bounds-changed event when the bounds change.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect& bounds);
OSStatus SetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, uint32_t size, const void* data);
OSStatus GetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, uint32_t size, uint32_t* actualSize,
                           void* out);
OSStatus SetThemeWindowBackground(WindowRef window, int32_t brush);
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool enabled);
bool IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window);

// --- Views ---------------------------------------------------------------------

// A user pane in the given window (none: not yet in a window).
OSStatus CreateUserPaneControl(WindowRef window, const Rect& bounds, uint32_t features, HIViewRef* outView);
void DisposeControl(HIViewRef view);
HIViewRef HIViewGetRoot(WindowRef window);
// The content view of an ordinary window.
HIViewRef HIViewGetContentView(WindowRef window);
OSStatus GetRootControl(WindowRef window, HIViewRef* out);
OSStatus CreateRootControl(WindowRef window, HIViewRef* out);
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
OSStatus EmbedControl(HIViewRef child, HIViewRef parent);
OSStatus HIViewRemoveFromSuperview(HIViewRef view);
HIViewRef HIViewGetSuperview(HIViewRef view);
WindowRef GetControlOwner(HIViewRef view);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect& frame);
OSStatus HIViewGetFrame(HIViewRef view, HIRect* out);
void SizeControl(HIViewRef view, int32_t width, int32_t height);
OSStatus HIViewSetVisible(HIViewRef view, bool visible);
bool HIViewIsVisible(HIViewRef view);
OSStatus ActivateControl(HIViewRef view);
OSStatus HIViewSetFocus(HIViewRef view, int32_t part, uint32_t options);
HIViewRef GetFocusedView(WindowRef window);
OSStatus SetControlDragTrackingEnabled(HIViewRef view, bool enabled);
// The view's position in its window's content.
HIPoint HIViewOriginInWindow(HIViewRef view);

// Marks the whole view, or a rectangle of it, as needing display. The event
// loop draws such views of visible windows before it waits.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect& rect, bool needsDisplay);
bool HIViewGetNeedsDisplay(HIViewRef view);
// Draws what of the view and its subviews needs display, now: a control
// draw event with a flipped context on the window's pixels, clipped to the
// marked rectangle (the whole view when it was marked whole).
OSStatus HIViewRender(HIViewRef view);
// Draws the views of a non-compositing window: draw events without a
// context, carrying the window's port region.
OSStatus UpdateControls(WindowRef window);

// --- Drawing contexts and images ------------------------------------------------

struct CGImage;
using CGContextRef = CGContext*;
using CGImageRef = CGImage*;

enum CGImageAlphaInfo { kCGImageAlphaPremultipliedLast = 1, kCGImageAlphaNoneSkipLast = 5 };

// A context over caller-owned pixels (4 bytes each, rows top first).
CGContextRef CGBitmapContextCreate(void* data, int32_t width, int32_t height, int32_t bitsPerComponent,
                                   int32_t bytesPerRow, CGImageAlphaInfo alphaInfo);
void CGContextRelease(CGContextRef context);
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
void CGImageRelease(CGImageRef image);
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextClipToRect(CGContextRef context, const HIRect& rect);
void CGContextSetShouldAntialias(CGContextRef context, bool antialias);
void CGContextSynchronize(CGContextRef context);
void CGContextFlush(CGContextRef context);
// Draws with y growing downwards from the context's top (a flipped view).
OSStatus HIViewDrawCGImage(CGContextRef context, const HIRect& rect, CGImageRef image);
// Draws with y growing upwards from the context's bottom (a port context).
void CGContextDrawImage(CGContextRef context, const HIRect& rect, CGImageRef image);
// A context on the window's pixels for a non-compositing window.
OSStatus QDBeginCGContext(WindowRef port, CGContextRef* out);
OSStatus QDEndCGContext(WindowRef port, CGContextRef* context);

namespace Headless {
// The next window creation answers this status instead.
void FailNextWindowCreation(OSStatus status);
// Every window of the process, oldest first.
std::vector<WindowRef> Windows();
// The window's pixels and size (its content size).
int32_t PixelsWidth(WindowRef window);
int32_t PixelsHeight(WindowRef window);
// Red, green, blue, alpha of one pixel.
uint32_t PixelAt(WindowRef window, int32_t x, int32_t y);
// How many times a view of the window was drawn.
int32_t DrawCount(WindowRef window);
// The close box was clicked: a close event goes to the window.
void ClickCloseBox(WindowRef window);
// The window becomes active without any call of the program (the user
// clicked it): as SelectWindow.
void UserSelectsWindow(WindowRef window);
}  // namespace Headless

}  // namespace YCarbon
