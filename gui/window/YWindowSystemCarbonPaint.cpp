/*
 * Gets the framework's pixels onto the screen. Repaint requests either mark the view at once or
 * wait in the descriptor, under its repaint lock, until the repaint timer or RenderNow picks them
 * up. The platform then sends a draw event, PaintFromEvent works out the area and the context, and
 * PaintWindow paints the control tree into the back buffer and copies it out. Platform view calls
 * are made after the lock is released.
 */
#include "core/YException.h"
#include "gfx/draw/YDrawGuard.h"
#include "gui/window/YWindowSystemCarbon.h"

using namespace YCarbon;

// Painting: every window is painted by the framework into its back buffer;
// the platform only receives finished pixels.

void YWindowSystemCarbon::InvalidateRect(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2, int32) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    {
        std::lock_guard<std::mutex> lock(d->repaintLock);
        // Without compositing the request is just noted, and the timer later updates all controls
        // of the window, so no rectangle is kept.
        if (!d->compositing) {
            d->repaintPending = 1;
            return;
        }
        // Off the GUI thread the view is not touched; the request waits for the timer. Requests
        // merge into one enclosing rectangle: {0,0,9,9} and {5,5,19,14} become {0,0,19,14}. An
        // empty request adds nothing to a waiting one.
        if (!IsGuiThread()) {
            YRect r{x1, y1, x2, y2};
            if (!d->repaintPending) {
                d->repaintPending = 1;
                d->dirtyRect = r;
            } else if (d->dirtyRect.IsEmpty()) {
                d->dirtyRect = r;
            } else if (!(x2 < x1 || y2 < y1)) {
                YRect& u = d->dirtyRect;
                u = YRect{std::min(u.left, x1), std::min(u.top, y1), std::max(u.right, x2), std::max(u.bottom, y2)};
            }
            return;
        }
    }
    // On the GUI thread the whole view is marked, whatever rectangle was asked for.
    if (d->view) HIViewSetNeedsDisplay(d->view, true);
}

// Nothing but a loop guard failure may leave this callback, since its caller is the platform's
// timer code. That handler must stay ahead of the catch-all, which would otherwise take it.
void YWindowSystemCarbon::CarbonWindowTimerAction(EventLoopTimerRef, void* userData) {
    auto* d = static_cast<YCarbonWindowDescriptor*>(userData);
    try {
        d->system->RepaintTick(d);
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;  // a loop that never ends fails; it is not swallowed
    } catch (...) {
        YLogSystemException("CarbonTimerAction");
    }
}

void YWindowSystemCarbon::RepaintTick(YCarbonWindowDescriptor* d) {
    YRect r;
    {
        std::lock_guard<std::mutex> lock(d->repaintLock);
        if (!d->repaintPending) return;
        // The rectangle stays; the next request replaces it.
        d->repaintPending = 0;
        r = d->dirtyRect;
    }
    // The dirty rectangle is inclusive, while the view wants a width and a height, hence the + 1:
    // left 10 and right 19 give a width of 10.
    if (d->compositing) {
        if (d->view)
            HIViewSetNeedsDisplayInRect(
                d->view, HIRect{double(r.left), double(r.top), double(r.right - r.left + 1), double(r.bottom - r.top + 1)},
                true);
    } else {
        UpdateControls(d->NativeWindow());
    }
}

void YWindowSystemCarbon::RenderNow(YControl* window) {
    YCarbonCallScope scope(this);
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || !d->view) return;
    bool pending;
    {
        std::lock_guard<std::mutex> lock(d->repaintLock);
        pending = d->repaintPending != 0;
        // The waiting request is taken over here, so the next timer tick does not paint it a
        // second time.
        d->repaintPending = 0;
    }
    if (pending) HIViewSetNeedsDisplay(d->view, true);
    HIViewRender(d->view);
}

YDrawer* YWindowSystemCarbon::GetWindowDrawer(YControl* window) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return nullptr;
    // The drawer is the descriptor itself. Its clip is set back to the full area, so a clip left
    // by earlier drawing does not limit the caller.
    d->SetClipRect(YRect{0, 0, d->GetWidth() - 1, d->GetHeight() - 1});
    return d;
}

bool YWindowSystemCarbon::CaptureWindow(YControl* window, YBitmap* out) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d || !out) return false;
    InvalidateAndRender(window);
    out->Recreate(d->backBuffer);
    // The fourth byte of a pixel is ignored when the window is shown, so it may hold anything; the
    // captured bitmap gets it as full opacity.
    for (int32 y = 0; y < out->height; ++y)
        for (int32 x = 0; x < out->width; ++x) out->PixelAt(x, y)[3] = 255;
    return true;
}

void YWindowSystemCarbon::PaintFromEvent(YCarbonWindowDescriptor* d, EventRef event) {
    Point size = DisplayedSize(d->control);
    // A context that comes with the event is used for the whole window. Without one, a context is
    // opened on the native window and must be closed again after painting.
    if (event->context) {
        PaintWindow(d->control, 0, 0, size.x - 1, size.y - 1, event->context, true);
        return;
    }
    YRect r{0, 0, size.x - 1, size.y - 1};
    // The region's right and bottom edges lie just outside it, so 1 is taken off: {10,20,110,70}
    // becomes {10,20,109,69}.
    if (event->hasRegion)
        r = YRect{event->region.left, event->region.top, event->region.right - 1, event->region.bottom - 1};
    CGContextRef context = nullptr;
    if (QDBeginCGContext(d->NativeWindow(), &context) != noErr) return;
    PaintWindow(d->control, r.left, r.top, r.right, r.bottom, context, false);
    CGContextFlush(context);
    QDEndCGContext(d->NativeWindow(), &context);
}

void YWindowSystemCarbon::PaintWindow(YControl* window, int32 x1, int32 y1, int32 x2, int32 y2,
                                      CGContextRef context, bool flipped) {
    YCarbonWindowDescriptor* d = FindDescriptor(window);
    if (!d) return;
    Point size = DisplayedSize(window);
    const int32 W = size.x, H = size.y;
    // True on the first paint and after a size change. The resized buffer has no usable picture,
    // so the full window is requested and the copied area is widened to match.
    if (d->backBuffer.width != W || d->backBuffer.height != H || d->bitmap != &d->backBuffer) {
        d->backBuffer.Resize(W, H);
        d->bitmap = &d->backBuffer;
        RequestControlRepaint(window, YRect{0, 0, W - 1, H - 1});
        x1 = 0;
        y1 = 0;
        x2 = W - 1;
        y2 = H - 1;
    }
    YGuardedDraw("YWindowSystemCarbon::PaintWindow", [&] { PaintControlTree(window); });
    if (!d->backBuffer.IsValid() || !context) return;
    // Wraps the back buffer's memory without copying it, at 4 bytes per pixel with the last one
    // ignored, so the buffer must not be resized while this context is in use.
    CGContextRef bitmap = CGBitmapContextCreate(d->backBuffer.pixels, W, H, 8, W * 4, kCGImageAlphaNoneSkipLast);
    if (!bitmap) return;
    // Saved so that the clip and the antialias setting below do not stay behind in the caller's
    // context.
    CGContextSaveGState(context);
    CGContextClipToRect(context, HIRect{double(x1), double(y1), double(x2 - x1 + 1), double(y2 - y1 + 1)});
    CGContextSetShouldAntialias(context, false);
    CGImageRef image = CGBitmapContextCreateImage(bitmap);
    if (flipped)
        HIViewDrawCGImage(context, HIRect{0, 0, double(W), double(H)}, image);
    else
        CGContextDrawImage(context, HIRect{0, double((y2 - y1 + 1) - H), double(W), double(H)}, image);
    CGImageRelease(image);
    CGContextRelease(bitmap);
    CGContextRestoreGState(context);
    CGContextSynchronize(context);
}
