#pragma once

// The state of the headless window system, shared by its sources only.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/YCarbon.h"
#include "platform/YCarbonPasteboard.h"
#include "platform/YCarbonWindows.h"
#include "platform/YCarbonNative.h"

namespace YCarbon {

struct EventHandler {
    EventTarget* target = nullptr;
    EventHandlerProcPtr proc = nullptr;
    std::vector<EventTypeSpec> types;
    void* userData = nullptr;
    bool removed = false;

    bool Takes(const Event& event) const {
        for (const EventTypeSpec& t : types)
            if (t.eventClass == event.eventClass && t.eventKind == event.kind) return true;
        return false;
    }
};

struct EventTarget {
    std::vector<EventHandler*> handlers;  // in install order
    Window* window = nullptr;
    View* view = nullptr;
};

struct EventHandlerCall {
    std::vector<EventHandler*> chain;  // handlers still to try, first to call first
    size_t next = 0;
};

struct EventLoopTimer {
    double fireTime = 0;
    double interval = 0;
    EventLoopTimerProcPtr action = nullptr;
    void* userData = nullptr;
    uint64_t order = 0;
    bool removed = false;
};

struct View {
    Window* window = nullptr;
    View* parent = nullptr;
    std::vector<View*> children;
    HIRect frame;
    bool visible = true;
    bool needsDisplay = false;
    bool hasDirty = false;
    HIRect dirty;
    EventTarget target;
    uint32_t features = 0;
    bool dragTracking = false;
    bool active = false;
    bool disposed = false;
};

struct Window {
    uint32_t windowClass = 0;
    uint32_t attributes = 0;
    Rect bounds;
    bool visible = false;
    bool collapsed = false;
    std::string title;
    WindowModality modality = kWindowModalityNone;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> properties;
    EventTarget target;
    View* root = nullptr;
    View* content = nullptr;
    View* focus = nullptr;
    std::vector<uint8_t> pixels;
    int32_t pixelsWidth = 0;
    int32_t pixelsHeight = 0;
    int32_t drawCount = 0;
    bool dragTracking = false;
    int32_t brush = 0;
    std::vector<std::pair<DragReceiveHandlerUPP, void*>> receiveHandlers;
    std::vector<std::pair<DragTrackingHandlerUPP, void*>> trackingHandlers;
    bool disposed = false;
    // The native form's window and the draw count it last showed.
    uintptr_t nativeId = 0;
    int32_t presentedDrawCount = -1;
};

struct CGContext {
    uint8_t* pixels = nullptr;  // top-left pixel of the context
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    bool flipped = true;
    CGImageAlphaInfo alphaInfo = kCGImageAlphaNoneSkipLast;
    HIRect clip;
    bool antialias = true;
    std::vector<std::pair<HIRect, bool>> saved;
};

struct CGImage {
    int32_t width = 0;
    int32_t height = 0;
    bool skipAlpha = false;
    std::vector<uint8_t> pixels;
};

struct PasteboardItem {
    PasteboardItemID id = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> flavors;
};

struct PasteboardStore {
    std::vector<PasteboardItem> items;
    uint64_t changeCount = 0;
    bool ownedByUs = false;
};

struct Pasteboard {
    PasteboardStore* store = nullptr;
    bool ownsStore = false;  // a unique pasteboard
    bool isClipboard = false;
    uint64_t seenChangeCount = 0;
};

struct Drag {
    std::vector<Headless::DropItem> items;
    PasteboardRef pasteboard = nullptr;
    DragActions dropAction = kDragActionNothing;
};

struct World {
    // Set once, before other threads post.
    std::atomic<NativeForm*> native{nullptr};

    // Guarded by queueMutex: the only state other threads touch.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<Event*> queue;

    double now = 0;
    uint64_t timerOrder = 0;
    std::vector<EventLoopTimer*> timers;

    std::vector<Window*> windows;  // creation order
    std::vector<Window*> zOrder;   // front first
    Window* focus = nullptr;
    Window* pointerCapture = nullptr;
    std::vector<Window*> deadWindows;
    std::vector<View*> deadViews;
    std::vector<EventHandler*> deadHandlers;
    // Every handler and view not yet freed: a stale reference is refused, not followed.
    std::set<EventHandler*> liveHandlers;
    std::set<View*> liveViews;
    int32_t dispatchDepth = 0;

    EventTarget applicationTarget;
    EventTarget dispatcherTarget;

    HIPoint mouse;
    uint32_t buttons = 0;
    uint32_t modifiers = 0;
    int32_t cursor = kThemeArrowCursor;
    bool front = false;
    Rect screen{0, 22, 1440, 900};

    bool quitRequested = false;
    int32_t runDepth = 0;

    double guardVirtualSeconds = Headless::kLoopGuardVirtualSeconds;
    double guardRealSeconds = Headless::kLoopGuardRealSeconds;
    int32_t idleRealWaitMicroseconds = 200;

    OSStatus failNextWindow = noErr;

    PasteboardStore clipboard;
    std::map<std::string, OSStatus> pasteboardFailures;
    bool forceSync = false;
    uint32_t forcedSyncFlags = 0;
    int32_t livePasteboards = 0;
    int32_t liveDrags = 0;
    OSStatus trackDragResult = noErr;
    std::vector<Headless::TrackedDrag> trackedDrags;
};

World& TheWorld();

bool HandlerAlive(EventHandler* handler);
bool ViewAlive(View* view);

// Frees what was disposed while a dispatch ran, once none runs.
void CollectGarbage();
// Removes every window, view and handler (Reset).
void ResetWindows();
void ResetPasteboards();
// Draws the views of visible windows that need display.
void DrawDirtyViews();
// The window under a global point, front first.
Window* WindowAt(double x, double y);

}  // namespace YCarbon
