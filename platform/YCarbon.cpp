/*
 * Runs a toolbox-style event loop over one shared World that holds the queue, timers, handlers and
 * input state. Posted events are taken out one at a time by Receive and routed by Dispatch to a
 * target, whose matching handlers are tried newest first until one takes the event. Timers and
 * drawing run inside the same waiting call, on the loop's thread. With a native form, time and
 * waiting come from it; without one, a virtual clock jumps to the next timer or deadline. The
 * queue has a mutex because other threads may post.
 */
#include "platform/YCarbon.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/YCarbonWindows.h"
#include "platform/YCarbonWorld.h"

namespace YCarbon {

World& TheWorld() {
    // Lives as long as the process: late destructors may still post.
    static World* world = new World;
    return *world;
}

// --- Events -------------------------------------------------------------------

EventRef CreateEvent(uint32_t eventClass, uint32_t kind, double time, uint32_t attributes) {
    // The count starts at 1, and that reference is the caller's to release.
    Event* event = new Event;
    event->eventClass = eventClass;
    event->kind = kind;
    event->time = time;
    return event;
}

EventRef RetainEvent(EventRef event) {
    if (event) __atomic_add_fetch(&event->refCount, 1, __ATOMIC_ACQ_REL);
    return event;
}

// Whichever thread drops the last reference deletes the event; the acquire-release order lets it
// see what the others wrote before letting go.
void ReleaseEvent(EventRef event) {
    if (event && __atomic_sub_fetch(&event->refCount, 1, __ATOMIC_ACQ_REL) == 0) delete event;
}

uint32_t GetEventClass(EventRef event) { return event->eventClass; }
uint32_t GetEventKind(EventRef event) { return event->kind; }

OSStatus PostEventToQueue(EventRef event, EventPriority priority) {
    if (!event) return paramErr;
    World& w = TheWorld();
    // The queue's reference is taken before the event can be seen there; otherwise a fast receiver
    // could release it to zero while the poster still uses it.
    RetainEvent(event);
    {
        std::lock_guard<std::mutex> lock(w.queueMutex);
        if (priority == kEventPriorityHigh)
            w.queue.push_front(event);
        else
            w.queue.push_back(event);
    }
    // A headless loop sleeps on this condition variable, but a native one sleeps in the window
    // system and has to be woken separately.
    w.queueChanged.notify_all();
    if (NativeForm* native = Native()) native->Wake();
    return noErr;
}

NativeForm* Native() { return TheWorld().native.load(std::memory_order_acquire); }

// The loop's clock: virtual in the headless form, real in a native one.
static double CurrentTime() {
    World& w = TheWorld();
    // The maximum keeps the loop's time from running backwards if the native clock reads lower
    // than a time already handed out.
    if (NativeForm* native = Native()) w.now = std::max(w.now, native->Clock());
    return w.now;
}

double GetCurrentEventTime() { return CurrentTime(); }

// --- Targets and handlers ---------------------------------------------------------

EventTargetRef GetApplicationEventTarget() { return &TheWorld().applicationTarget; }
EventTargetRef GetEventDispatcherTarget() { return &TheWorld().dispatcherTarget; }

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerProcPtr handler, int count, const EventTypeSpec* types,
                             void* userData, EventHandlerRef* outRef) {
    if (!target || !handler || count < 0 || (count > 0 && !types)) return paramErr;
    EventHandler* h = new EventHandler;
    h->target = target;
    h->proc = handler;
    h->types.assign(types, types + count);
    h->userData = userData;
    target->handlers.push_back(h);
    // Membership in this set lets HandlerAlive judge a pointer without reading through it, so a
    // stale handle can be refused.
    TheWorld().liveHandlers.insert(h);
    if (outRef) *outRef = h;
    return noErr;
}

bool HandlerAlive(EventHandler* handler) { return handler && TheWorld().liveHandlers.count(handler) != 0; }

OSStatus RemoveEventHandler(EventHandlerRef handler) {
    if (!HandlerAlive(handler) || handler->removed) return paramErr;
    // A chain being called may still hold this handler. The flag makes CallChain skip it, and the
    // object is parked in deadHandlers instead of being deleted here.
    handler->removed = true;
    std::vector<EventHandler*>& list = handler->target->handlers;
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    TheWorld().deadHandlers.push_back(handler);
    CollectGarbage();
    return noErr;
}

// The index moves on before the handler is called, so CallNextEventHandler resumes behind the
// caller, and handlers run that way are not run again. With A, B and C, if A calls on and all
// three answer eventNotHandledErr, the index is already 3 when A returns and the loop ends.
static OSStatus CallChain(EventHandlerCall& call, EventRef event) {
    while (call.next < call.chain.size()) {
        EventHandler* h = call.chain[call.next++];
        if (h->removed) continue;
        OSStatus status = h->proc(&call, event, h->userData);
        if (status != eventNotHandledErr) return status;
    }
    return eventNotHandledErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event) {
    if (!next) return paramErr;
    return CallChain(*next, event);
}

namespace {

// Counts nested dispatches, since a handler or timer action may send events itself. The destructor
// keeps the count right when an exception passes through, and lowers it before asking for
// collection.
struct DispatchScope {
    DispatchScope() { ++TheWorld().dispatchDepth; }
    ~DispatchScope() {
        --TheWorld().dispatchDepth;
        CollectGarbage();
    }
};

// The chain is a copy made before the first call, so handlers may be installed or removed
// meanwhile without upsetting the walk; one installed now first sees a later event.
OSStatus SendToTarget(EventRef event, EventTarget* target) {
    EventHandlerCall call;
    for (auto it = target->handlers.rbegin(); it != target->handlers.rend(); ++it)
        if ((*it)->Takes(*event)) call.chain.push_back(*it);
    return CallChain(call, event);
}

bool IsInput(const Event& e) {
    return e.eventClass == kEventClassMouse || e.eventClass == kEventClassKeyboard ||
           e.eventClass == kEventClassTextInput;
}

// Picks the target in a fixed order: a named view, a named window, then the pointer's or focused
// window for input, and the application for the rest. Input state is updated on the way, so it
// changes when an event is dispatched, not when it is posted.
OSStatus Dispatch(EventRef event) {
    World& w = TheWorld();
    if (IsInput(*event)) w.modifiers = event->modifiers;
    // A queued event may name a window or view that went away meanwhile.
    if (event->view && ViewAlive(event->view)) return SendToTarget(event, &event->view->target);
    // An event for a view or window that is gone is dropped, not rerouted to whatever is there
    // now.
    if (event->view) return eventNotHandledErr;
    Window* window = IsValidWindowPtr(event->window) ? event->window : nullptr;
    if (event->window && !window) return eventNotHandledErr;
    if (event->eventClass == kEventClassMouse) {
        if (event->hasLocation) w.mouse = event->globalLocation;
        // While a button is held, the window that took the press keeps getting the mouse, even
        // when the pointer is over another one.
        if (!window) window = w.pointerCapture ? w.pointerCapture : WindowAt(w.mouse.x, w.mouse.y);
        // Buttons 1, 2 and 3 become bits 1, 2 and 4; another number gives 0 and leaves the held
        // buttons as they are.
        uint32_t bit = event->button >= 1 && event->button <= 3 ? 1u << (event->button - 1) : 0;
        if (event->kind == kEventMouseDown) {
            w.buttons |= bit;
            w.pointerCapture = window;
        } else if (event->kind == kEventMouseUp) {
            w.buttons &= ~bit;
            // Capture ends with the last button: with primary and secondary down (3), releasing
            // primary leaves 2 and the capture stays. This release itself still goes to the
            // captured window, which was chosen above.
            if (w.buttons == 0) w.pointerCapture = nullptr;
        }
        if (!window) return eventNotHandledErr;
        // Worked out from the pointer's last known place, so it is filled in even for an event
        // without a location. A pointer at x 130 over a window whose left is 100 gives 30.
        event->windowLocation.x = w.mouse.x - window->bounds.left;
        event->windowLocation.y = w.mouse.y - window->bounds.top;
        return SendToTarget(event, &window->target);
    }
    if (event->eventClass == kEventClassKeyboard || event->eventClass == kEventClassTextInput) {
        if (!window) window = w.focus;
        if (!window) return eventNotHandledErr;
        // The focused view first, then its containers, then the window.
        for (View* v = window->focus; v; v = v->parent) {
            OSStatus status = SendToTarget(event, &v->target);
            if (status != eventNotHandledErr) return status;
        }
        return SendToTarget(event, &window->target);
    }
    if (window) return SendToTarget(event, &window->target);
    return SendToTarget(event, &w.applicationTarget);
}

}  // namespace

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
    if (!event || !target) return paramErr;
    DispatchScope scope;
    // Only the dispatcher target goes through routing; an event sent straight to another target
    // leaves pointer, buttons and modifiers untouched.
    if (target == &TheWorld().dispatcherTarget) return Dispatch(event);
    return SendToTarget(event, target);
}

// --- Timers ---------------------------------------------------------------------

OSStatus InstallEventLoopTimer(double delay, double interval, EventLoopTimerProcPtr action, void* userData,
                               EventLoopTimerRef* outTimer) {
    // The finiteness test also catches NaN, which passes both comparisons with zero.
    if (!action || delay < 0 || interval < 0 || !std::isfinite(delay) || !std::isfinite(interval)) return paramErr;
    World& w = TheWorld();
    EventLoopTimer* t = new EventLoopTimer;
    // Reading the clock afresh matters in a native form, where the stored time may date from the
    // loop's last pass and shorten the delay.
    t->fireTime = CurrentTime() + delay;
    t->interval = interval;
    t->action = action;
    t->userData = userData;
    t->order = ++w.timerOrder;
    w.timers.push_back(t);
    if (outTimer) *outTimer = t;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
    World& w = TheWorld();
    // The list is searched by address before the timer is read, so a handle that was already freed
    // is not followed.
    auto it = std::find(w.timers.begin(), w.timers.end(), timer);
    if (!timer || it == w.timers.end() || timer->removed) return paramErr;
    // Freed by the loop: the timer may be the one firing now.
    timer->removed = true;
    return noErr;
}

namespace {

void SweepTimers() {
    World& w = TheWorld();
    // A partition keeps the removed pointers intact at the end of the list, where they can be
    // deleted; std::remove_if would leave unspecified values there.
    auto dead = std::stable_partition(w.timers.begin(), w.timers.end(), [](EventLoopTimer* t) { return !t->removed; });
    for (auto it = dead; it != w.timers.end(); ++it) delete *it;
    w.timers.erase(dead, w.timers.end());
}

// Fires the earliest due timer; false when none is due.
bool FireOneDueTimer() {
    World& w = TheWorld();
    EventLoopTimer* due = nullptr;
    for (EventLoopTimer* t : w.timers) {
        if (t->removed || t->fireTime > w.now) continue;
        // Equal times go by order number, so timers due together fire in the order they were set.
        if (!due || t->fireTime < due->fireTime || (t->fireTime == due->fireTime && t->order < due->order)) due = t;
    }
    if (!due) return false;
    // Rescheduling comes before the action, so a loop run inside the action finds the timer
    // already moved on. With interval 2 and fire time 10, a clock at 11 gives 12; a clock at 15
    // gives 17, and the missed rounds are dropped.
    if (due->interval > 0) {
        due->fireTime += due->interval;
        if (due->fireTime <= w.now) due->fireTime = w.now + due->interval;
        due->order = ++w.timerOrder;
    } else {
        // Marked before the action for the same reason: a nested loop must not fire a single-shot
        // timer twice.
        due->removed = true;
    }
    {
        DispatchScope scope;
        // A nested loop may sweep a finished timer away during this call, so nothing here may read
        // it afterwards.
        due->action(due, due->userData);
    }
    SweepTimers();
    return true;
}

double NextTimerTime() {
    double next = std::numeric_limits<double>::infinity();
    for (EventLoopTimer* t : TheWorld().timers)
        if (!t->removed) next = std::min(next, t->fireTime);
    return next;
}

// Hands out the queue's first event; false when the queue is empty.
bool TakeQueued(bool pull, EventRef* outEvent) {
    World& w = TheWorld();
    std::lock_guard<std::mutex> lock(w.queueMutex);
    if (w.queue.empty()) return false;
    Event* event = w.queue.front();
    // Either way the event handed out carries a reference for the caller: a pull passes on the
    // queue's own, a peek adds one.
    if (pull) {
        w.queue.pop_front();
    } else {
        RetainEvent(event);
    }
    if (outEvent) *outEvent = event;
    return true;
}

// A native form: real time, and waits the window system ends.
OSStatus ReceiveNative(NativeForm& native, double timeout, bool pull, EventRef* outEvent, bool honourQuit) {
    World& w = TheWorld();
    const double inf = std::numeric_limits<double>::infinity();
    const double deadline = timeout < 0 ? inf : CurrentTime() + timeout;
    for (;;) {
        if (honourQuit && w.quitRequested) return eventLoopQuitErr;
        DrawDirtyViews();
        native.Pump();
        if (TakeQueued(pull, outEvent)) return noErr;
        // Called for its effect of bringing the stored time up to date, which the timer and
        // deadline tests below compare with.
        CurrentTime();
        if (FireOneDueTimer()) continue;
        if (honourQuit && w.quitRequested) return eventLoopQuitErr;
        // Tested only after drawing, the queue and due timers, so a timeout of 0 still does the
        // work that is ready.
        if (w.now >= deadline) return eventLoopTimedOutErr;
        const double target = std::min(NextTimerTime(), deadline);
        // A negative wait stands for no time limit, used when there is neither a timer nor a
        // deadline.
        native.Wait(target == inf ? -1.0 : target - w.now);
    }
}

OSStatus Receive(double timeout, bool pull, EventRef* outEvent, bool honourQuit) {
    if (NativeForm* native = Native()) return ReceiveNative(*native, timeout, pull, outEvent, honourQuit);
    World& w = TheWorld();
    const double start = w.now;
    const auto realStart = std::chrono::steady_clock::now();
    const double inf = std::numeric_limits<double>::infinity();
    const double deadline = timeout < 0 ? inf : w.now + timeout;
    for (;;) {
        if (honourQuit && w.quitRequested) return eventLoopQuitErr;
        DrawDirtyViews();
        if (TakeQueued(pull, outEvent)) return noErr;
        // One timer per pass: whatever its action posted is taken from the queue before the next
        // timer fires.
        if (FireOneDueTimer()) continue;
        if (honourQuit && w.quitRequested) return eventLoopQuitErr;
        if (w.now >= deadline) return eventLoopTimedOutErr;
        double target = std::min(NextTimerTime(), deadline);
        // Taken only now because TakeQueued and posting lock the same mutex, which is not
        // recursive; each pass lets go of it at its end.
        std::unique_lock<std::mutex> lock(w.queueMutex);
        if (target == inf) {
            // Only another thread can end this wait.
            auto limit = realStart + std::chrono::duration<double>(w.guardRealSeconds);
            // The limit counts from the start of this call, not of this wait, so repeated wake-ups
            // do not extend it.
            if (!w.queueChanged.wait_until(lock, limit, [&] { return !w.queue.empty(); }))
                throw LoopGuardFailure("event loop waits forever with nothing that could wake it");
            continue;
        }
        // Other threads work in real time while this clock races ahead, so
        // a wait fails only once it has lasted long on both clocks.
        if (target - start > w.guardVirtualSeconds &&
            std::chrono::steady_clock::now() - realStart > std::chrono::duration<double>(w.guardRealSeconds))
            throw LoopGuardFailure("event loop did not end within the guard's virtual time");
        // The predicate also catches an event posted between the empty queue check above and
        // taking the lock, whose notification was missed.
        if (w.queueChanged.wait_for(lock, std::chrono::microseconds(w.idleRealWaitMicroseconds),
                                    [&] { return !w.queue.empty(); }))
            continue;
        // Time jumps instead of passing: at 5, with a timer at 6 and a deadline of 8, the clock is
        // set to 6 and the next pass fires the timer.
        if (target > w.now) w.now = target;
    }
}

}  // namespace

OSStatus ReceiveNextEvent(double timeout, bool pull, EventRef* outEvent) {
    // A quit request does not end this call; it stays pending for the running application loop.
    return Receive(timeout, pull, outEvent, false);
}

void RunApplicationEventLoop() {
    World& w = TheWorld();
    ++w.runDepth;
    // Runs on every way out, a thrown LoopGuardFailure included. Clearing the request means that a
    // quit ends the innermost loop only and the one around it goes on.
    struct Leave {
        World& w;
        ~Leave() {
            --w.runDepth;
            w.quitRequested = false;
        }
    } leave{w};
    for (;;) {
        EventRef event = nullptr;
        OSStatus status = Receive(kEventDurationForever, true, &event, true);
        if (status == eventLoopQuitErr) break;
        if (status != noErr) continue;
        EventHold hold(event);
        SendEventToEventTarget(event, GetEventDispatcherTarget());
    }
}

void QuitApplicationEventLoop() {
    World& w = TheWorld();
    // Without a running loop the request is ignored, or it would end the next loop as soon as it
    // started.
    if (w.runDepth > 0) w.quitRequested = true;
}

// --- Input state -------------------------------------------------------------------

void GetGlobalMouse(HIPoint* out) {
    if (out) *out = TheWorld().mouse;
}
uint32_t GetCurrentButtonState() { return TheWorld().buttons; }
uint32_t GetCurrentKeyModifiers() { return TheWorld().modifiers; }
void SetThemeCursor(int32_t cursor) {
    TheWorld().cursor = cursor;
    if (NativeForm* native = Native()) native->CursorSet(cursor);
}
OSStatus SetFrontProcess() {
    TheWorld().front = true;
    return noErr;
}
Rect GetAvailableWindowPositioningBounds() {
    if (NativeForm* native = Native()) return native->WorkArea();
    return TheWorld().screen;
}

// --- Headless ------------------------------------------------------------------------

namespace Headless {

// Deletes timers and handlers outright, without the deferral used elsewhere, so it must not be
// called from inside a handler or timer action.
void Reset() {
    World& w = TheWorld();
    ResetWindows();
    ResetPasteboards();
    for (EventLoopTimer* t : w.timers) delete t;
    w.timers.clear();
    {
        std::lock_guard<std::mutex> lock(w.queueMutex);
        // Drops the queue's reference only; an event that someone else still holds lives on.
        for (Event* e : w.queue) ReleaseEvent(e);
        w.queue.clear();
    }
    for (EventTarget* target : {&w.applicationTarget, &w.dispatcherTarget}) {
        for (EventHandler* h : target->handlers) {
            // Struck from the live set first, so that HandlerAlive answers false for handles kept
            // from before.
            w.liveHandlers.erase(h);
            delete h;
        }
        target->handlers.clear();
    }
    w.now = 0;
    w.timerOrder = 0;
    w.mouse = HIPoint{};
    w.buttons = 0;
    w.modifiers = 0;
    w.cursor = kThemeArrowCursor;
    w.front = false;
    w.screen = Rect{0, 22, 1440, 900};
    w.quitRequested = false;
    w.runDepth = 0;
    w.guardVirtualSeconds = kLoopGuardVirtualSeconds;
    w.guardRealSeconds = kLoopGuardRealSeconds;
    w.idleRealWaitMicroseconds = 200;
    w.failNextWindow = noErr;
}

double Now() { return TheWorld().now; }
void AdvanceClock(double seconds) {
    // Zero and negative steps are ignored. Timers that become due fire in the next receiving call,
    // not here.
    if (seconds > 0) TheWorld().now += seconds;
}

void SetLoopGuard(double virtualSeconds, double realSeconds) {
    TheWorld().guardVirtualSeconds = virtualSeconds;
    TheWorld().guardRealSeconds = realSeconds;
}
void SetIdleRealWait(int32_t microseconds) { TheWorld().idleRealWaitMicroseconds = std::max(0, microseconds); }

void SetScreen(const Rect& available) { TheWorld().screen = available; }
void SetGlobalMouse(double x, double y) { TheWorld().mouse = HIPoint{x, y}; }
void SetButtonState(uint32_t buttons) { TheWorld().buttons = buttons; }
void SetKeyModifiers(uint32_t modifiers) { TheWorld().modifiers = modifiers; }
int32_t CurrentThemeCursor() { return TheWorld().cursor; }
bool IsFrontProcess() { return TheWorld().front; }

int32_t QueuedEventCount() {
    World& w = TheWorld();
    std::lock_guard<std::mutex> lock(w.queueMutex);
    return int32_t(w.queue.size());
}

// Gives up the creating reference once the queue has its own, so the event must not be touched
// after this.
static void PostOwned(Event* event) {
    PostEventToQueue(event, kEventPriorityStandard);
    ReleaseEvent(event);
}

// No window is named, so the target is found when the event is dispatched, by the capture and
// window layout of that moment. The pointer also moves only then.
void PostMouse(uint32_t kind, double globalX, double globalY, uint16_t button, uint32_t clickCount,
               uint32_t modifiers) {
    Event* e = CreateEvent(kEventClassMouse, kind, Now(), kEventAttributeNone);
    e->hasLocation = true;
    e->globalLocation = HIPoint{globalX, globalY};
    e->button = button;
    e->clickCount = clickCount;
    e->modifiers = modifiers;
    PostOwned(e);
}

void PostWheel(double globalX, double globalY, int32_t delta, uint16_t axis, uint32_t modifiers) {
    // The button stays 0 and the kind is neither press nor release, so a wheel turn leaves held
    // buttons and capture alone.
    Event* e = CreateEvent(kEventClassMouse, kEventMouseWheelMoved, Now(), kEventAttributeNone);
    e->hasLocation = true;
    e->globalLocation = HIPoint{globalX, globalY};
    e->wheelAxis = axis;
    e->wheelDelta = delta;
    e->modifiers = modifiers;
    PostOwned(e);
}

void PostKey(uint32_t kind, uint32_t keyCode, uint8_t charCode, uint32_t modifiers) {
    Event* e = CreateEvent(kEventClassKeyboard, kind, Now(), kEventAttributeNone);
    e->keyCode = keyCode;
    e->charCode = charCode;
    e->modifiers = modifiers;
    PostOwned(e);
}

void PostText(const std::u16string& text, uint32_t modifiers) {
    Event* e = CreateEvent(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, Now(), kEventAttributeNone);
    e->text = text;
    e->modifiers = modifiers;
    PostOwned(e);
}

void PostWindowEvent(Window* window, uint32_t kind) {
    Event* e = CreateEvent(kEventClassWindow, kind, Now(), kEventAttributeNone);
    // The window may go away before dispatch, which checks it again; a null window sends the event
    // to the application target.
    e->window = window;
    PostOwned(e);
}

int32_t DrainQueue() {
    int32_t count = 0;
    EventRef event = nullptr;
    // Due timers fire here too but are not counted, while events that handlers post during the
    // drain are dispatched and counted as well.
    while (ReceiveNextEvent(kEventDurationNoWait, true, &event) == noErr) {
        EventHold hold(event);
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        ++count;
    }
    DrawDirtyViews();
    return count;
}

}  // namespace Headless

}  // namespace YCarbon
