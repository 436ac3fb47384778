/*
 * Windows, view trees and bitmap drawing are kept as plain objects in the shared World, with each
 * window's picture held in a byte buffer of four bytes a pixel. Marking a view only sets flags;
 * DrawDirtyViews later walks the trees, sends a draw event to each marked view with a context that
 * points straight into the window's pixels, and then hands the window to the native form if there
 * is one. Disposal has two phases: objects are unlinked and queued at once, and CollectGarbage
 * deletes them when no event is being dispatched. Window and view pointers are looked up in the
 * World's lists before use, so many calls can refuse a stale one.
 */
#include "platform/YCarbonWindows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/YCarbonWorld.h"

namespace YCarbon {

namespace {

// Calls that take a window check it here first; for one that is gone they do nothing or answer
// paramErr, zero, null or an empty string.
bool Alive(Window* window) {
    World& w = TheWorld();
    // Only a listed window may be looked at: the pointer may be stale.
    return window && std::find(w.windows.begin(), w.windows.end(), window) != w.windows.end() && !window->disposed;
}

int32_t Width(const Rect& r) { return r.right - r.left; }
int32_t Height(const Rect& r) { return r.bottom - r.top; }

// Keeps the pixels of the window as large as its content, the overlapping
// part of the old picture kept, the rest black.
void FitPixels(Window* window) {
    // A width or height below zero counts as 0 here, so the buffer size cannot wrap when it is
    // turned into size_t.
    int32_t width = std::max(0, Width(window->bounds));
    int32_t height = std::max(0, Height(window->bounds));
    if (width == window->pixelsWidth && height == window->pixelsHeight) return;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    // Rows are copied one by one because the row length changes with the width. Going from 4 by 3
    // to 6 by 2 keeps 4 pixels of 2 rows; the other 2 pixels of each row stay zero.
    int32_t keepW = std::min(width, window->pixelsWidth);
    int32_t keepH = std::min(height, window->pixelsHeight);
    for (int32_t y = 0; y < keepH; ++y)
        std::memcpy(&pixels[size_t(y) * width * 4], &window->pixels[size_t(y) * window->pixelsWidth * 4],
                    size_t(keepW) * 4);
    // The buffer is replaced here, so a context that still points at the old pixels must not be
    // used after a change of size.
    window->pixels.swap(pixels);
    window->pixelsWidth = width;
    window->pixelsHeight = height;
}

// The event is created, sent and released within this call. Handlers run inside it and may dispose
// the window or change the focus, so callers that go on afterwards must check again.
void SendWindowEvent(Window* window, uint32_t kind) {
    Event* e = CreateEvent(kEventClassWindow, kind, TheWorld().now, kEventAttributeNone);
    e->window = window;
    SendEventToEventTarget(e, GetWindowEventTarget(window));
    ReleaseEvent(e);
}

// Enters the view in liveViews, which is what lets ViewAlive judge a pointer without reading
// through it. The view gets no parent here; the caller links it into a tree.
View* NewView(Window* window, const HIRect& frame, uint32_t features) {
    View* v = new View;
    TheWorld().liveViews.insert(v);
    v->window = window;
    v->frame = frame;
    v->features = features;
    v->target.view = v;
    return v;
}

// Keeps the rule that a whole tree names the same window, which drawing and focus rely on.
void SetWindowOfTree(View* view, Window* window) {
    view->window = window;
    for (View* c : view->children) SetWindowOfTree(c, window);
}

// Takes a view, with its subtree intact, out of its parent and its window. The view itself stays
// alive and can be added elsewhere.
void Detach(View* view) {
    if (View* parent = view->parent) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
        view->parent = nullptr;
    }
    // The window's own pointers to the view are cleared before SetWindowOfTree, since that call
    // wipes view->window and the window could no longer be reached from here.
    if (view->window && view->window->root == view) view->window->root = nullptr;
    if (view->window && view->window->content == view) view->window->content = nullptr;
    if (view->window && view->window->focus == view) view->window->focus = nullptr;
    SetWindowOfTree(view, nullptr);
}

// Queues a whole tree for deletion, children first, without freeing anything, because one of its
// handlers may be running now. It does not touch the parent's child list, so callers run Detach
// first.
void KillTree(View* view) {
    for (View* c : view->children) KillTree(c);
    view->children.clear();
    view->disposed = true;
    for (EventHandler* h : view->target.handlers) {
        // The removed mark stays on the handler while it waits in deadHandlers, so code still
        // holding the pointer can tell that it is out of use.
        h->removed = true;
        TheWorld().deadHandlers.push_back(h);
    }
    view->target.handlers.clear();
    TheWorld().deadViews.push_back(view);
}

void RemoveFromZOrder(Window* window) {
    auto& z = TheWorld().zOrder;
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
}

// The clip of a context, intersected with its bounds.
bool InClip(const CGContext& c, double x, double y) {
    return x >= c.clip.x && y >= c.clip.y && x < c.clip.x + c.clip.width && y < c.clip.y + c.clip.height;
}

// Copies the image into the context, rect in top-down context coordinates.
void PutImage(CGContext* context, double rx, double ry, double rw, double rh, const CGImage* image) {
    if (!context || !image || rw <= 0 || rh <= 0 || image->width <= 0 || image->height <= 0) return;
    int32_t x0 = int32_t(std::floor(rx));
    int32_t y0 = int32_t(std::floor(ry));
    // A size such as 0.4 rounds to 0. The loops below then have no pixel to visit, so the
    // divisions by h and w never meet a zero.
    int32_t w = int32_t(std::lround(rw));
    int32_t h = int32_t(std::lround(rh));
    for (int32_t y = std::max(0, y0); y < std::min(context->height, y0 + h); ++y) {
        // The product is taken in 64 bits, as a large offset times a large image height could
        // overflow 32 bits.
        int32_t sy = int32_t(int64_t(y - y0) * image->height / h);
        for (int32_t x = std::max(0, x0); x < std::min(context->width, x0 + w); ++x) {
            // The centre of the pixel decides whether it is in the clip: with a clip starting at
            // 2.5, pixel 2 is drawn, and with one starting at 2.6 it is not.
            if (!InClip(*context, x + 0.5, y + 0.5)) continue;
            int32_t sx = int32_t(int64_t(x - x0) * image->width / w);
            const uint8_t* s = &image->pixels[(size_t(sy) * image->width + sx) * 4];
            uint8_t* d = context->pixels + size_t(y) * context->stride + size_t(x) * 4;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // An image with skipAlpha has no meaning in its fourth byte, so the pixel is written
            // as opaque.
            d[3] = image->skipAlpha ? 255 : s[3];
        }
    }
}

// Draws the view and then its children, marked or not, because the parent's drawing may have
// covered them. A hidden view returns early with its subtree and keeps its marks, so it is drawn
// once it is visible again.
void RenderTree(View* view) {
    Window* window = view->window;
    if (!window || !view->visible || view->disposed) return;
    // The buffer is fitted before any pointer into it is taken; a later fit could move the pixels.
    FitPixels(window);
    HIPoint origin = HIViewOriginInWindow(view);
    CGContext context;
    int32_t ox = int32_t(std::floor(origin.x));
    int32_t oy = int32_t(std::floor(origin.y));
    int32_t vw = int32_t(std::lround(view->frame.width));
    int32_t vh = int32_t(std::lround(view->frame.height));
    // Only the part of the view inside the window's pixels can be drawn.
    int32_t left = std::max(0, ox), top = std::max(0, oy);
    int32_t right = std::min(window->pixelsWidth, ox + vw), bottom = std::min(window->pixelsHeight, oy + vh);
    bool drawn = false;
    if (right > left && bottom > top) {
        // The context starts at the view's corner, so handlers draw in the view's own coordinates.
        // A view at 20, 10 in a window 100 pixels wide starts at byte (10 * 100 + 20) * 4 = 4080.
        context.pixels = window->pixels.data() + (size_t(oy) * window->pixelsWidth + ox) * 4;
        context.width = right - ox;
        context.height = bottom - oy;
        context.stride = window->pixelsWidth * 4;
        context.flipped = true;
        // The visible part in view coordinates. A view 50 wide at x = -10 has left 0 and right 40,
        // so its clip starts at 10 and is 40 wide.
        HIRect all{double(left - ox), double(top - oy), double(right - left), double(bottom - top)};
        context.clip = all;
        // With a dirty rectangle the clip shrinks to its overlap with the visible part. If they do
        // not meet, the size becomes 0 and nothing passes the clip, though the draw event is still
        // sent.
        if (view->hasDirty) {
            double x1 = std::max(all.x, view->dirty.x), y1 = std::max(all.y, view->dirty.y);
            double x2 = std::min(all.x + all.width, view->dirty.x + view->dirty.width);
            double y2 = std::min(all.y + all.height, view->dirty.y + view->dirty.height);
            context.clip = HIRect{x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1)};
        }
        Event* e = CreateEvent(kEventClassControl, kEventControlDraw, TheWorld().now, kEventAttributeNone);
        e->view = view;
        e->context = &context;
        // The marks are cleared before the handler runs, so a view that marks itself again while
        // drawing keeps that mark for the next pass.
        view->needsDisplay = false;
        view->hasDirty = false;
        // DrawDirtyViews compares this count with presentedDrawCount to see whether the window has
        // anything new to present.
        ++window->drawCount;
        drawn = true;
        SendEventToEventTarget(e, &view->target);
        ReleaseEvent(e);
    }
    // A view wholly outside the window's pixels has nothing to draw, yet its marks are cleared, or
    // each later pass would take it up again.
    if (!drawn) {
        view->needsDisplay = false;
        view->hasDirty = false;
    }
    // A copy is walked because a draw handler may add or remove children, which would invalidate
    // iterators into the real list.
    std::vector<View*> children = view->children;
    for (View* c : children) RenderTree(c);
}

// Looks for the topmost marked views. The search stops at a marked view, since RenderTree already
// takes in everything below it.
void DrawDirtyTree(View* view) {
    if (!view || view->disposed) return;
    if (view->needsDisplay) {
        RenderTree(view);
        return;
    }
    std::vector<View*> children = view->children;
    for (View* c : children) DrawDirtyTree(c);
}

}  // namespace

// Goes through zOrder from its front, so the topmost window wins where windows overlap. With left
// 10 and right 20, x = 10 hits and x = 20 misses.
Window* WindowAt(double x, double y) {
    for (Window* window : TheWorld().zOrder) {
        if (!window->visible || window->collapsed || window->disposed) continue;
        const Rect& b = window->bounds;
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return window;
    }
    return nullptr;
}

void DrawDirtyViews() {
    // Draw handlers may create or dispose windows, so a copy is walked and each entry is checked
    // with Alive before it is read.
    std::vector<Window*> windows = TheWorld().windows;
    for (Window* window : windows)
        if (Alive(window) && window->visible && !window->collapsed) {
            DrawDirtyTree(window->root);
            NativeForm* native = Native();
            // Alive is asked again because the drawing just done may have disposed the window. The
            // count is stored before Present, and a window with no new drawing is not presented.
            if (native && Alive(window) && window->presentedDrawCount != window->drawCount) {
                window->presentedDrawCount = window->drawCount;
                native->Present(window);
            }
        }
}

// Deletes what the dispose calls have queued. During a dispatch it does nothing and the queues
// simply wait, so a handler can dispose its own view or window and still return through it.
void CollectGarbage() {
    World& w = TheWorld();
    if (w.dispatchDepth > 0) return;
    for (EventHandler* h : w.deadHandlers) {
        // The entry leaves the live set together with the object; a pointer left there would make
        // a freed handler look alive.
        w.liveHandlers.erase(h);
        delete h;
    }
    w.deadHandlers.clear();
    for (View* v : w.deadViews) {
        w.liveViews.erase(v);
        delete v;
    }
    w.deadViews.clear();
    for (Window* window : w.deadWindows) delete window;
    w.deadWindows.clear();
}

void ResetWindows() {
    World& w = TheWorld();
    // DisposeWindow removes entries from w.windows, so the loop needs its own copy.
    std::vector<Window*> windows = w.windows;
    for (Window* window : windows) DisposeWindow(window);
    // Views never put into a window, or taken out of one, go too.
    std::vector<View*> loose(w.liveViews.begin(), w.liveViews.end());
    for (View* v : loose)
        if (!v->disposed) {
            // No recursion is needed here, since the children are in liveViews as well and have
            // their own turn in this loop.
            v->children.clear();
            v->parent = nullptr;
            v->disposed = true;
            for (EventHandler* h : v->target.handlers) {
                h->removed = true;
                w.deadHandlers.push_back(h);
            }
            v->target.handlers.clear();
            w.deadViews.push_back(v);
        }
    w.focus = nullptr;
    w.pointerCapture = nullptr;
    // CollectGarbage returns at once when the depth is above zero, so the depth is set to 0 for
    // this one call and then put back.
    int32_t depth = w.dispatchDepth;
    w.dispatchDepth = 0;
    CollectGarbage();
    w.dispatchDepth = depth;
}

// --- Windows ---------------------------------------------------------------------

OSStatus CreateCustomWindow(uint32_t windowClass, uint32_t attributes, const Rect& bounds, HIViewRef rootView,
                            WindowRef* outWindow) {
    World& w = TheWorld();
    if (!outWindow) return paramErr;
    *outWindow = nullptr;
    // The scripted failure is used up by the first call that gets this far, before rootView is
    // looked at, so a failed call leaves the caller's view untouched.
    if (w.failNextWindow != noErr) {
        OSStatus status = w.failNextWindow;
        w.failNextWindow = noErr;
        return status;
    }
    // A root view must be free: one that already has a window or a parent would end up in two
    // trees.
    if (rootView && (rootView->window || rootView->parent)) return paramErr;
    Window* window = new Window;
    window->windowClass = windowClass;
    window->attributes = attributes;
    window->bounds = bounds;
    window->target.window = window;
    HIRect frame{0, 0, double(std::max(0, Width(bounds))), double(std::max(0, Height(bounds)))};
    if (rootView) {
        // The window's frame is its root view's.
        window->root = rootView;
        rootView->frame = frame;
        SetWindowOfTree(rootView, window);
    } else {
        // Without a root view given, the window gets a root with a content view inside it. With
        // one given, content is left unset, and SetWindowBounds uses that to tell the two kinds
        // apart.
        window->root = NewView(window, frame, kControlSupportsEmbedding);
        window->content = NewView(window, frame, kControlSupportsEmbedding);
        window->content->parent = window->root;
        window->root->children.push_back(window->content);
    }
    FitPixels(window);
    w.windows.push_back(window);
    // A new window goes to the back of the z order; SelectWindow brings it to the front.
    w.zOrder.push_back(window);
    // The native form is told last, when the window has its views, its pixels and its place in the
    // lists.
    if (NativeForm* native = Native()) native->WindowCreated(window);
    *outWindow = window;
    return noErr;
}

bool IsValidWindowPtr(WindowRef window) { return Alive(window); }

uintptr_t NativeWindowOf(Window* window) { return Alive(window) ? window->nativeId : 0; }

// A second call on the same window does nothing, as Alive fails once the window has left the list.
void DisposeWindow(WindowRef window) {
    if (!Alive(window)) return;
    World& w = TheWorld();
    // The native form hears of it first, while the window still counts as alive and has its views
    // and title.
    if (NativeForm* native = Native()) native->WindowDisposed(window);
    window->disposed = true;
    w.windows.erase(std::remove(w.windows.begin(), w.windows.end(), window), w.windows.end());
    RemoveFromZOrder(window);
    if (w.focus == window) w.focus = nullptr;
    if (w.pointerCapture == window) w.pointerCapture = nullptr;
    if (window->root) {
        View* root = window->root;
        // Detach also clears window->root, so the window keeps no pointer to the tree that
        // KillTree queues.
        Detach(root);
        KillTree(root);
    }
    for (EventHandler* h : window->target.handlers) {
        h->removed = true;
        w.deadHandlers.push_back(h);
    }
    window->target.handlers.clear();
    window->receiveHandlers.clear();
    window->trackingHandlers.clear();
    w.deadWindows.push_back(window);
    // Outside a dispatch this deletes the window right away, so nothing may read it after this
    // line.
    CollectGarbage();
}

OSStatus SetWindowModality(WindowRef window, WindowModality modality) {
    if (!Alive(window)) return paramErr;
    window->modality = modality;
    return noErr;
}

uint32_t GetWindowAttributes(WindowRef window) { return Alive(window) ? window->attributes : 0; }

// Showing neither raises the window nor gives it the focus; SelectWindow does both.
void ShowWindow(WindowRef window) {
    if (!Alive(window)) return;
    window->visible = true;
    if (NativeForm* native = Native()) native->WindowShown(window);
}

void HideWindow(WindowRef window) {
    if (!Alive(window) || !window->visible) return;
    window->visible = false;
    if (NativeForm* native = Native()) native->WindowHidden(window);
    World& w = TheWorld();
    if (w.focus == window) {
        // The focus is cleared before the event, so the SelectWindow call below finds no previous
        // window and does not send a second deactivation.
        w.focus = nullptr;
        SendWindowEvent(window, kEventWindowDeactivated);
        for (Window* next : w.zOrder)
            if (next != window && next->visible && !next->disposed) {
                // SelectWindow rearranges zOrder, which invalidates this loop's iterator, so the
                // loop has to end right after it.
                SelectWindow(next);
                break;
            }
    }
}

bool IsWindowVisible(WindowRef window) { return Alive(window) && window->visible; }

void SelectWindow(WindowRef window) {
    if (!Alive(window)) return;
    World& w = TheWorld();
    RemoveFromZOrder(window);
    w.zOrder.insert(w.zOrder.begin(), window);
    if (NativeForm* native = Native()) native->WindowRaised(window);
    // A window that already has the focus is still raised, but gets no activation event again.
    if (w.focus == window) return;
    Window* previous = w.focus;
    // The focus moves before either event is sent, so a handler that calls GetUserFocusWindow sees
    // the new window.
    w.focus = window;
    if (previous && Alive(previous)) SendWindowEvent(previous, kEventWindowDeactivated);
    // The deactivation handler may have disposed this window or selected another; in either case
    // the activation is dropped.
    if (Alive(window) && w.focus == window) SendWindowEvent(window, kEventWindowActivated);
}

WindowRef GetUserFocusWindow() { return TheWorld().focus; }

OSStatus CollapseWindow(WindowRef window, bool collapse) {
    if (!Alive(window)) return paramErr;
    // Asking for the present state succeeds without telling the native form.
    if (window->collapsed == collapse) return noErr;
    window->collapsed = collapse;
    if (NativeForm* native = Native()) native->WindowCollapsed(window);
    return noErr;
}

bool IsWindowCollapsed(WindowRef window) { return Alive(window) && window->collapsed; }

OSStatus SetWindowTitleWithCFString(WindowRef window, const std::string& titleUtf8) {
    if (!Alive(window)) return paramErr;
    window->title = titleUtf8;
    if (NativeForm* native = Native()) native->WindowTitled(window);
    return noErr;
}

std::string GetWindowTitle(WindowRef window) { return Alive(window) ? window->title : std::string(); }

// The region is not looked at: each code gives the same rectangle.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* out) {
    if (!Alive(window) || !out) return paramErr;
    *out = window->bounds;
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect& bounds) {
    if (!Alive(window)) return paramErr;
    // Negative sizes are refused, while an empty rectangle is accepted and leaves the window with
    // no pixels.
    if (bounds.right < bounds.left || bounds.bottom < bounds.top) return paramErr;
    Rect old = window->bounds;
    window->bounds = bounds;
    FitPixels(window);
    if (window->root && !window->content) {
        // A window whose content is its root view: the view takes the size.
        window->root->frame.width = Width(bounds);
        window->root->frame.height = Height(bounds);
    }
    // Only a change of size marks the root. Going from 0, 0, 100, 50 to 10, 10, 110, 60 keeps 100
    // by 50, so the picture stands, but the bounds event below is still sent.
    if (window->root && (Width(old) != Width(bounds) || Height(old) != Height(bounds))) {
        // A new size shows everything anew.
        window->root->needsDisplay = true;
        window->root->hasDirty = false;
    }
    if (old.left != bounds.left || old.top != bounds.top || old.right != bounds.right || old.bottom != bounds.bottom) {
        if (NativeForm* native = Native()) native->WindowMoved(window);
        SendWindowEvent(window, kEventWindowBoundsChanged);
    }
    return noErr;
}

// Stores a copy of the bytes under the creator and tag pair, replacing an earlier value. A null
// data pointer is accepted only with size 0.
OSStatus SetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, uint32_t size, const void* data) {
    if (!Alive(window) || (size && !data)) return paramErr;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    window->properties[{creator, tag}] = std::vector<uint8_t>(bytes, bytes + size);
    return noErr;
}

OSStatus GetWindowProperty(WindowRef window, uint32_t creator, uint32_t tag, uint32_t size, uint32_t* actualSize,
                           void* out) {
    if (!Alive(window)) return paramErr;
    auto it = window->properties.find({creator, tag});
    if (it == window->properties.end()) return errWindowDoesNotHaveProperty;
    // Copies no more than the caller has room for but reports the full length: with 8 bytes stored
    // and size 4, 4 are copied and actualSize becomes 8. Calling with a null out asks for the
    // length alone.
    uint32_t n = std::min<uint32_t>(size, uint32_t(it->second.size()));
    if (n && out) std::memcpy(out, it->second.data(), n);
    if (actualSize) *actualSize = uint32_t(it->second.size());
    return noErr;
}

OSStatus SetThemeWindowBackground(WindowRef window, int32_t brush) {
    if (!Alive(window)) return paramErr;
    window->brush = brush;
    return noErr;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool enabled) {
    if (!Alive(window)) return paramErr;
    window->dragTracking = enabled;
    return noErr;
}

bool IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window) { return Alive(window) && window->dragTracking; }

// The target is part of the window object, so the pointer is good only as long as the window is.
EventTargetRef GetWindowEventTarget(Window* window) { return Alive(window) ? &window->target : nullptr; }
EventTargetRef GetControlEventTarget(View* view) { return ViewAlive(view) ? &view->target : nullptr; }

// --- Views -------------------------------------------------------------------------

OSStatus CreateUserPaneControl(WindowRef window, const Rect& bounds, uint32_t features, HIViewRef* outView) {
    if (!outView) return paramErr;
    HIRect frame{double(bounds.left), double(bounds.top), double(std::max(0, Width(bounds))),
                 double(std::max(0, Height(bounds)))};
    View* view = NewView(nullptr, frame, features);
    if (window && Alive(window)) {
        View* parent = window->content ? window->content : window->root;
        if (parent) {
            view->parent = parent;
            // Children are drawn in list order, so the newest one appears on top of its siblings.
            parent->children.push_back(view);
            view->window = window;
        }
    }
    *outView = view;
    return noErr;
}

// The set is searched by address before the view is read, so a pointer to a deleted view is not
// followed.
bool ViewAlive(View* view) { return view && TheWorld().liveViews.count(view) != 0 && !view->disposed; }

void DisposeControl(HIViewRef view) {
    if (!ViewAlive(view)) return;
    Detach(view);
    KillTree(view);
    CollectGarbage();
}

HIViewRef HIViewGetRoot(WindowRef window) { return Alive(window) ? window->root : nullptr; }
HIViewRef HIViewGetContentView(WindowRef window) { return Alive(window) ? window->content : nullptr; }

OSStatus GetRootControl(WindowRef window, HIViewRef* out) {
    if (!Alive(window) || !out) return paramErr;
    *out = window->root;
    return window->root ? noErr : errUnknownControl;
}

OSStatus CreateRootControl(WindowRef window, HIViewRef* out) {
    if (!Alive(window) || !out) return paramErr;
    // An existing root is returned as it is. A window can lack one after its root was disposed or
    // moved under another view.
    if (!window->root) {
        window->root = NewView(window, HIRect{0, 0, double(Width(window->bounds)), double(Height(window->bounds))},
                               kControlSupportsEmbedding);
    }
    *out = window->root;
    return noErr;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child) {
    if (!parent || !child || parent == child || parent->disposed || child->disposed) return paramErr;
    // Walks from the new parent up to the top to refuse a loop. If B is inside A, adding A to B
    // meets A on the way and answers paramErr; a loop would make the recursive tree walks endless.
    for (View* v = parent; v; v = v->parent)
        if (v == child) return paramErr;
    // A view has one parent at most, so it leaves its old place first. Adding it again to the same
    // parent moves it to the end of the list, on top of its siblings.
    if (child->parent || (child->window && child->window->root == child)) Detach(child);
    child->parent = parent;
    parent->children.push_back(child);
    SetWindowOfTree(child, parent->window);
    return noErr;
}

OSStatus EmbedControl(HIViewRef child, HIViewRef parent) { return HIViewAddSubview(parent, child); }

// The view lives on without a window, and the caller can add it elsewhere or dispose it. A root
// view has no parent and so gets paramErr.
OSStatus HIViewRemoveFromSuperview(HIViewRef view) {
    if (!ViewAlive(view) || !view->parent) return paramErr;
    Detach(view);
    return noErr;
}

HIViewRef HIViewGetSuperview(HIViewRef view) { return ViewAlive(view) ? view->parent : nullptr; }
WindowRef GetControlOwner(HIViewRef view) { return view ? view->window : nullptr; }

// The frame is in the parent's coordinates. Nothing is marked for drawing here; that takes a
// separate HIViewSetNeedsDisplay call.
OSStatus HIViewSetFrame(HIViewRef view, const HIRect& frame) {
    if (!view || view->disposed || frame.width < 0 || frame.height < 0) return paramErr;
    view->frame = frame;
    return noErr;
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* out) {
    if (!view || !out) return paramErr;
    *out = view->frame;
    return noErr;
}

void SizeControl(HIViewRef view, int32_t width, int32_t height) {
    if (!view || width < 0 || height < 0) return;
    view->frame.width = width;
    view->frame.height = height;
}

OSStatus HIViewSetVisible(HIViewRef view, bool visible) {
    if (!view) return paramErr;
    view->visible = visible;
    return noErr;
}

bool HIViewIsVisible(HIViewRef view) { return view && view->visible; }

OSStatus ActivateControl(HIViewRef view) {
    if (!view) return paramErr;
    view->active = true;
    return noErr;
}

OSStatus HIViewSetFocus(HIViewRef view, int32_t part, uint32_t options) {
    if (!view || !view->window) return paramErr;
    // Part 0 without options takes the focus away.
    view->window->focus = part == 0 && options == 0 ? nullptr : view;
    return noErr;
}

HIViewRef GetFocusedView(WindowRef window) { return Alive(window) ? window->focus : nullptr; }

OSStatus SetControlDragTrackingEnabled(HIViewRef view, bool enabled) {
    if (!view) return paramErr;
    view->dragTracking = enabled;
    return noErr;
}

// Adds up the frame origins on the way to the root: a view at 5, 7 in a pane at 10, 20 in a
// content view at 0, 0 gives 15, 27. For a loose tree the sum runs up to its topmost view.
HIPoint HIViewOriginInWindow(HIViewRef view) {
    HIPoint p;
    for (View* v = view; v; v = v->parent) {
        // The root view spans the window; its frame origin does not move it.
        if (v->window && v->window->root == v) break;
        p.x += v->frame.x;
        p.y += v->frame.y;
    }
    return p;
}

// The two flags work together: needsDisplay without hasDirty means the whole view, and with
// hasDirty only the dirty rectangle. Clearing hasDirty here therefore widens a partial mark to the
// whole view, or drops it when needsDisplay is false.
OSStatus HIViewSetNeedsDisplay(HIViewRef view, bool needsDisplay) {
    if (!ViewAlive(view)) return paramErr;
    view->needsDisplay = needsDisplay;
    view->hasDirty = false;
    return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect& rect, bool needsDisplay) {
    if (!ViewAlive(view)) return paramErr;
    // A part cannot be unmarked: a false needsDisplay leaves the existing marks as they are, as
    // does an empty rectangle.
    if (!needsDisplay || rect.width <= 0 || rect.height <= 0) return noErr;
    if (view->needsDisplay && !view->hasDirty) return noErr;  // the whole view is marked already
    if (view->hasDirty) {
        // Only one rectangle is kept, so it grows to enclose both. 0, 0, 10, 10 joined with 20, 5,
        // 10, 10 becomes 0, 0, 30, 15, including the gap between them.
        double x1 = std::min(view->dirty.x, rect.x), y1 = std::min(view->dirty.y, rect.y);
        double x2 = std::max(view->dirty.x + view->dirty.width, rect.x + rect.width);
        double y2 = std::max(view->dirty.y + view->dirty.height, rect.y + rect.height);
        view->dirty = HIRect{x1, y1, x2 - x1, y2 - y1};
    } else {
        view->dirty = rect;
        view->hasDirty = true;
    }
    view->needsDisplay = true;
    return noErr;
}

bool HIViewGetNeedsDisplay(HIViewRef view) { return view && view->needsDisplay; }

// Draws only what is marked in this view's tree; an unmarked tree succeeds without any draw event.
// Presenting is left to DrawDirtyViews, which notices the raised draw count.
OSStatus HIViewRender(HIViewRef view) {
    if (!ViewAlive(view)) return paramErr;
    DrawDirtyTree(view);
    return noErr;
}

// Sends a draw event to the views of the window whether or not they are marked or visible, and
// leaves their marks alone. No context is set on these events, unlike those of RenderTree.
OSStatus UpdateControls(WindowRef window) {
    if (!Alive(window)) return paramErr;
    std::vector<View*> stack;
    if (window->root) stack.push_back(window->root);
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        Event* e = CreateEvent(kEventClassControl, kEventControlDraw, TheWorld().now, kEventAttributeNone);
        e->view = v;
        e->window = window;
        ++window->drawCount;
        SendEventToEventTarget(e, &v->target);
        ReleaseEvent(e);
        // The stack gives back the last entry first, so children are pushed in reverse to be
        // visited in list order, each parent before its children.
        for (auto it = v->children.rbegin(); it != v->children.rend(); ++it) stack.push_back(*it);
    }
    return noErr;
}

// --- Contexts -------------------------------------------------------------------------

CGContextRef CGBitmapContextCreate(void* data, int32_t width, int32_t height, int32_t bitsPerComponent,
                                   int32_t bytesPerRow, CGImageAlphaInfo alphaInfo) {
    // Only 8 bits per component with 4 bytes a pixel is supported. A row may be longer than width
    // * 4, in which case the extra bytes are padding.
    if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8 || bytesPerRow < width * 4) return nullptr;
    CGContext* c = new CGContext;
    // The context draws straight into the caller's memory, which must outlive it.
    c->pixels = static_cast<uint8_t*>(data);
    c->width = width;
    c->height = height;
    c->stride = bytesPerRow;
    c->flipped = true;
    c->alphaInfo = alphaInfo;
    c->clip = HIRect{0, 0, double(width), double(height)};
    return c;
}

void CGContextRelease(CGContextRef context) { delete context; }

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    if (!context) return nullptr;
    CGImage* image = new CGImage;
    image->width = context->width;
    image->height = context->height;
    image->skipAlpha = context->alphaInfo == kCGImageAlphaNoneSkipLast;
    // The image gets its own copy with the row padding left out, so later drawing in the context
    // does not change it.
    image->pixels.resize(size_t(context->width) * context->height * 4);
    for (int32_t y = 0; y < context->height; ++y)
        std::memcpy(&image->pixels[size_t(y) * context->width * 4], context->pixels + size_t(y) * context->stride,
                    size_t(context->width) * 4);
    return image;
}

void CGImageRelease(CGImageRef image) { delete image; }

// Saves the clip and the antialias setting, nothing else. As CGContextClipToRect can only shrink
// the clip, restoring is the way to widen it again.
void CGContextSaveGState(CGContextRef context) {
    if (context) context->saved.emplace_back(context->clip, context->antialias);
}

void CGContextRestoreGState(CGContextRef context) {
    // A restore without a matching save is ignored.
    if (!context || context->saved.empty()) return;
    context->clip = context->saved.back().first;
    context->antialias = context->saved.back().second;
    context->saved.pop_back();
}

void CGContextClipToRect(CGContextRef context, const HIRect& rect) {
    if (!context) return;
    HIRect r = rect;
    // The clip is kept top-down, so a rectangle of an unflipped context is turned over: with
    // height 100, y = 10 and a rectangle 20 high, it starts at 100 - 30 = 70.
    if (!context->flipped) r.y = context->height - (rect.y + rect.height);
    double x1 = std::max(context->clip.x, r.x), y1 = std::max(context->clip.y, r.y);
    double x2 = std::min(context->clip.x + context->clip.width, r.x + r.width);
    double y2 = std::min(context->clip.y + context->clip.height, r.y + r.height);
    // Rectangles that do not meet give a size of 0 rather than a negative one, and InClip then
    // refuses every pixel.
    context->clip = HIRect{x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1)};
}

void CGContextSetShouldAntialias(CGContextRef context, bool antialias) {
    if (context) context->antialias = antialias;
}
void CGContextSynchronize(CGContextRef) {}
void CGContextFlush(CGContextRef) {}

// Takes the rectangle from the top of the context, while CGContextDrawImage takes it from the
// bottom.
OSStatus HIViewDrawCGImage(CGContextRef context, const HIRect& rect, CGImageRef image) {
    if (!context || !image) return paramErr;
    PutImage(context, rect.x, rect.y, rect.width, rect.height, image);
    return noErr;
}

void CGContextDrawImage(CGContextRef context, const HIRect& rect, CGImageRef image) {
    if (!context || !image) return;
    // In a context 100 high, an image 30 high at y = 0 lands on rows 70 to 99.
    PutImage(context, rect.x, context->height - (rect.y + rect.height), rect.width, rect.height, image);
}

// Opens a context right on the window's pixels, with y counted from the bottom. It must be ended
// before the window changes size, because FitPixels then replaces the buffer. A window without
// pixels is refused.
OSStatus QDBeginCGContext(WindowRef port, CGContextRef* out) {
    if (!Alive(port) || !out) return paramErr;
    FitPixels(port);
    if (port->pixelsWidth <= 0 || port->pixelsHeight <= 0) return paramErr;
    CGContext* c = new CGContext;
    c->pixels = port->pixels.data();
    c->width = port->pixelsWidth;
    c->height = port->pixelsHeight;
    c->stride = port->pixelsWidth * 4;
    c->flipped = false;
    c->clip = HIRect{0, 0, double(c->width), double(c->height)};
    *out = c;
    return noErr;
}

OSStatus QDEndCGContext(WindowRef port, CGContextRef* context) {
    if (!context) return paramErr;
    // The context is freed even when the window has gone in the meantime; only the presenting
    // below needs a live one.
    delete *context;
    *context = nullptr;
    NativeForm* native = Native();
    // Drawing of this kind does not raise drawCount, so DrawDirtyViews would not notice it and the
    // window is presented here.
    if (native && Alive(port) && port->visible && !port->collapsed) native->Present(port);
    return noErr;
}

namespace Headless {

// Holds for one creation only; setting noErr takes back a failure not yet used.
void FailNextWindowCreation(OSStatus status) { TheWorld().failNextWindow = status; }
std::vector<WindowRef> Windows() { return TheWorld().windows; }
int32_t PixelsWidth(WindowRef window) { return Alive(window) ? window->pixelsWidth : 0; }
int32_t PixelsHeight(WindowRef window) { return Alive(window) ? window->pixelsHeight : 0; }

uint32_t PixelAt(WindowRef window, int32_t x, int32_t y) {
    if (!Alive(window) || x < 0 || y < 0 || x >= window->pixelsWidth || y >= window->pixelsHeight) return 0;
    const uint8_t* p = &window->pixels[(size_t(y) * window->pixelsWidth + x) * 4];
    // The first byte of the pixel goes to the top: bytes 1, 2, 3, 4 give 0x01020304. A point
    // outside the window also gives 0, the same as a pixel never drawn.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int32_t DrawCount(WindowRef window) { return Alive(window) ? window->drawCount : 0; }
// Only posts the close event; the window stays open unless a handler disposes it.
void ClickCloseBox(WindowRef window) { PostWindowEvent(window, kEventWindowClose); }
void UserSelectsWindow(WindowRef window) { SelectWindow(window); }

}  // namespace Headless

}  // namespace YCarbon
