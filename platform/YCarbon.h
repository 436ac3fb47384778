#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The window-system layer that the framework's Mac backend is written over.
// It speaks the toolbox's vocabulary (event classes and kinds, modifier bits,
// virtual key codes, handlers on event targets, event-loop timers, windows
// with content views, a pasteboard), so the backend reads as it would on the
// Mac, while this form of the layer is headless: windows live in memory with
// their pixels, input comes from a scripted queue, timers run on a virtual
// clock and the pasteboard is a table in memory.
//
// Everything here belongs to the GUI thread except PostEventToQueue,
// CreateEvent, RetainEvent and ReleaseEvent, which any thread may call.
namespace YCarbon {

using OSStatus = int32_t;

constexpr uint32_t FourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

enum : OSStatus {
    noErr = 0,
    unimpErr = -4,
    paramErr = -50,
    memFullErr = -108,
    errUnknownControl = -30584,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
    eventNotInQueueErr = -9877,
    errWindowDoesNotHaveProperty = -5603,
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    userCanceledErr = -128,
    badPasteboardSyncErr = -25130,
    badPasteboardIndexErr = -25131,
    badPasteboardItemErr = -25132,
    badPasteboardFlavorErr = -25133,
    duplicatePasteboardFlavorErr = -25134,
    notPasteboardOwnerErr = -25135,
};

// --- Event classes and kinds -----------------------------------------------

constexpr uint32_t kEventClassMouse = FourCC("mous");
constexpr uint32_t kEventClassKeyboard = FourCC("keyb");
constexpr uint32_t kEventClassTextInput = FourCC("text");
constexpr uint32_t kEventClassWindow = FourCC("wind");
constexpr uint32_t kEventClassControl = FourCC("cntl");
constexpr uint32_t kEventClassHIObject = FourCC("hiob");

enum : uint32_t {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseEntered = 8,
    kEventMouseExited = 9,
    kEventMouseWheelMoved = 10,

    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,

    kEventTextInputUpdateActiveInputArea = 1,
    kEventTextInputUnicodeForKeyEvent = 2,

    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowBoundsChanged = 27,
    kEventWindowClose = 72,
    kEventWindowInit = 1000,
    kEventWindowDispose = 1001,
    kEventWindowDrawFrame = 1013,

    kEventControlDraw = 4,
    kEventControlApplyBackground = 5,
    kEventControlInitialize = 1000,

    kEventHIObjectConstruct = 1,
    kEventHIObjectInitialize = 2,
    kEventHIObjectDestruct = 3,
};

enum : uint16_t { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2, kEventMouseButtonTertiary = 3 };
enum : uint16_t { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// Modifier word bits.
enum : uint32_t {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// Virtual key codes of the keys the framework names itself.
enum : uint32_t {
    kVK_ANSI_Keypad0 = 82,
    kVK_ANSI_Keypad1 = 83,
    kVK_ANSI_Keypad7 = 89,
    kVK_ANSI_Keypad8 = 91,
    kVK_ANSI_Keypad9 = 92,
    kVK_ANSI_KeypadEnter = 76,
    kVK_ANSI_KeypadMinus = 78,
    kVK_ANSI_KeypadPlus = 69,
    kVK_ANSI_KeypadDecimal = 65,
    kVK_ANSI_KeypadMultiply = 67,
    kVK_ANSI_KeypadClear = 71,
    kVK_F1 = 122,
    kVK_F2 = 120,
    kVK_F3 = 99,
    kVK_F4 = 118,
    kVK_F5 = 96,
    kVK_F6 = 97,
    kVK_F7 = 98,
    kVK_F8 = 100,
    kVK_F9 = 101,
    kVK_F10 = 109,
    kVK_F11 = 103,
    kVK_F12 = 111,
    kVK_F13 = 105,
    kVK_Space = 49,
    kVK_Return = 36,
    kVK_Escape = 53,
};

// --- Geometry ----------------------------------------------------------------

// Integer rectangle with exclusive right and bottom.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
struct HIPoint {
    double x = 0;
    double y = 0;
};
struct HIRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Window;
struct View;
struct CGContext;
struct Drag;

// --- Events --------------------------------------------------------------

// An event and the parameters that the framework reads; a parameter that an
// event lacks reads as its "has" flag cleared.
struct Event {
    uint32_t eventClass = 0;
    uint32_t kind = 0;
    double time = 0;

    // Mouse: the global location, the location in the target window's
    // content (filled in by the dispatcher), the button, clicks and wheel.
    bool hasLocation = false;
    HIPoint globalLocation;
    HIPoint windowLocation;
    uint16_t button = 0;
    uint32_t clickCount = 0;
    uint16_t wheelAxis = kEventMouseWheelAxisY;
    int32_t wheelDelta = 0;

    // Keyboard: modifier word, virtual key code and the Mac character byte.
    uint32_t modifiers = 0;
    uint32_t keyCode = 0;
    uint8_t charCode = 0;

    // Text input: UTF-16 units.
    std::u16string text;

    // User events: the 'usrd' pointer.
    bool hasUserData = false;
    void* userData = nullptr;

    // Control draw: a drawing context, or the region to draw.
    CGContext* context = nullptr;
    bool hasRegion = false;
    Rect region;

    // Where the dispatcher sends the event: a window, a view, or the
    // window under the pointer (mouse) / the focused window (keys, text)
    // when both are null.
    Window* window = nullptr;
    View* view = nullptr;

    int32_t features = 0;  // 'cftr' of the control initialise event

    int refCount = 1;
};
using EventRef = Event*;

enum : uint32_t { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };
enum EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

// Any thread.
EventRef CreateEvent(uint32_t eventClass, uint32_t kind, double time, uint32_t attributes);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
uint32_t GetEventClass(EventRef event);
uint32_t GetEventKind(EventRef event);
// Holds one reference of an event and releases it on every way out of a scope.
struct EventHold {
    EventRef event = nullptr;
    EventHold() = default;
    explicit EventHold(EventRef e) : event(e) {}
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;
    ~EventHold() { ReleaseEvent(event); }
};
// Posts the event to the main queue (the one queue of the process); takes
// its own reference. Wakes a waiting ReceiveNextEvent.
OSStatus PostEventToQueue(EventRef event, EventPriority priority);
double GetCurrentEventTime();

// --- Handlers and targets ----------------------------------------------------

struct EventTarget;
struct EventHandler;
struct EventHandlerCall;
using EventTargetRef = EventTarget*;
using EventHandlerRef = EventHandler*;
using EventHandlerCallRef = EventHandlerCall*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef next, EventRef event, void* userData);

struct EventTypeSpec {
    uint32_t eventClass;
    uint32_t eventKind;
};

EventTargetRef GetWindowEventTarget(Window* window);
EventTargetRef GetControlEventTarget(View* view);
EventTargetRef GetApplicationEventTarget();
// Sends events to the window or view they name, or finds one (see Event).
EventTargetRef GetEventDispatcherTarget();

// The handler installed last is called first; a handler that answers
// eventNotHandledErr passes the event on.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerProcPtr handler, int count, const EventTypeSpec* types,
                             void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);

// --- The event loop and timers ------------------------------------------------

constexpr double kEventDurationForever = -1.0;
constexpr double kEventDurationNoWait = 0.0;

// Waits for the next queued event up to the timeout (virtual seconds),
// firing due timers and drawing views that need display meanwhile. With
// pull the event leaves the queue and the caller owns a reference.
OSStatus ReceiveNextEvent(double timeout, bool pull, EventRef* outEvent);

void RunApplicationEventLoop();
void QuitApplicationEventLoop();

struct EventLoopTimer;
using EventLoopTimerRef = EventLoopTimer*;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
// Repeating when interval > 0. Timers fire only inside ReceiveNextEvent.
OSStatus InstallEventLoopTimer(double delay, double interval, EventLoopTimerProcPtr action, void* userData,
                               EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);

// --- Input state, cursor and process ------------------------------------------

void GetGlobalMouse(HIPoint* out);
uint32_t GetCurrentButtonState();     // bit 0 primary, bit 1 secondary, bit 2 tertiary
uint32_t GetCurrentKeyModifiers();    // modifier word
void SetThemeCursor(int32_t cursor);
OSStatus SetFrontProcess();

enum : int32_t {
    kThemeArrowCursor = 0,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemeWatchCursor = 7,
    kThemePointingHandCursor = 10,
    kThemeNotAllowedCursor = 18,
    kThemeResizeLeftRightCursor = 19,
    kThemeResizeUpDownCursor = 22,
};

// The main screen's area where windows may be placed.
Rect GetAvailableWindowPositioningBounds();

// --- The headless world, for tests ---------------------------------------------

// Raised out of ReceiveNextEvent when a wait goes on beyond the guard: a loop
// that never ends fails instead of hanging.
class LoopGuardFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Headless {
// Disposes of every window, timer, handler, queued event and pasteboard and
// puts clock, screen, pointer and guards back to their starting state.
void Reset();

// The virtual clock, in seconds; it advances only while a loop waits.
double Now();
void AdvanceClock(double seconds);

// A single wait fails once it has lasted this many virtual seconds (default
// 600) and this many real seconds (default 60), or, with nothing that could
// ever end it on this thread (no timer), this many real seconds.
constexpr double kLoopGuardVirtualSeconds = 600, kLoopGuardRealSeconds = 60;
void SetLoopGuard(double virtualSeconds, double realSeconds);
// While idle the loop gives other threads this long (real microseconds,
// default 200) to post before the clock moves on.
void SetIdleRealWait(int32_t microseconds);

void SetScreen(const Rect& available);
void SetGlobalMouse(double x, double y);
void SetButtonState(uint32_t buttons);
void SetKeyModifiers(uint32_t modifiers);
int32_t CurrentThemeCursor();
bool IsFrontProcess();
int32_t QueuedEventCount();

// Input scripts. Mouse events find the window under the point (the pointer
// moves there); while a button is down moves and releases go to the window
// that took the press. Key and text events go to the focused window.
void PostMouse(uint32_t kind, double globalX, double globalY, uint16_t button = kEventMouseButtonPrimary,
               uint32_t clickCount = 1, uint32_t modifiers = 0);
void PostWheel(double globalX, double globalY, int32_t delta, uint16_t axis = kEventMouseWheelAxisY,
               uint32_t modifiers = 0);
void PostKey(uint32_t kind, uint32_t keyCode, uint8_t charCode, uint32_t modifiers = 0);
void PostText(const std::u16string& text, uint32_t modifiers = 0);
void PostWindowEvent(Window* window, uint32_t kind);

// Dispatches every queued event and draws what needs display, without
// waiting; returns how many events were dispatched.
int32_t DrainQueue();
}  // namespace Headless

}  // namespace YCarbon
