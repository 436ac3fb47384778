/*
 * Connects Carbon's event loop, timers and window events to the controls. A native event enters
 * through WindowEventHandler, is sorted by class in HandleWindowEvent and leaves as a
 * YControlMessage for the window's control. Work queued by the program is drained on a 10 ms
 * timer, after dispatched events and when a wake-up event gets a loop moving. Modal loops share
 * one result value per window with EndModal, which must store the result before it posts the
 * wake-up. Timer callbacks hold raw pointers, so their timers have to be removed before the
 * objects they point to are freed.
 */
#include "gui/window/YWindowSystemCarbon.h"

#include <cmath>
#include <cstring>

#include "app/YEventProcessor.h"
#include "app/YSynchronizationObject.h"
#include "core/YCodePageData.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "gfx/draw/YDrawGuard.h"
#include "gui/window/YInputScript.h"
#include "platform/YCarbonAutomation.h"

using namespace YCarbon;

namespace {

// Diagnostic texts of the loop are built and dropped: the debug log of this
// program keeps nothing.
void Trace(const YString& text) { (void)text; }

void TraceHex(const char* pattern, uint32 value) {
    Trace(YFormat::Create(pattern).ArgInt64(value).GetResult());
}

// The Apple Roman byte of a character typed on a real keyboard; 0 when it has none.
uint8_t AppleRomanByte(char32_t character) {
    for (const YEncoding::CodePageData& page : YEncoding::kCodePages) {
        if (std::strcmp(page.names[0], "Apple Roman") != 0) continue;
        // The table covers the bytes 0x80 to 0xFF only, so a match at index 10 answers 0x8A. No
        // match answers 0, which cannot be confused with a hit because hits start at 0x80.
        for (int i = 0; i < 128; ++i)
            if (page.table[i] == character) return uint8_t(0x80 + i);
        return 0;
    }
    return 0;
}

// The callback argument of one control timer. controlTimers_ owns it as a void pointer beside its
// timer, so whoever removes the entry must also delete the record through this type, and only
// after the timer is gone.
struct ControlTimerRecord {
    YWindowSystemCarbon* system;
    YControl* control;
};

}  // namespace

// --- Construction ------------------------------------------------------------

YWindowSystemCarbon::YWindowSystemCarbon() : forceThread_(this) {
    // The form of the toolbox layer is settled before any window exists.
    YCarbon::SetCharacterByteMapper(AppleRomanByte);
    // The toolbox layer reports a bad choice of form with its own error type; it is turned into a
    // YException here so that creating the window system fails with the program's usual exception.
    try {
        YCarbon::SelectedForm();
    } catch (const YCarbon::FormError& e) {
        throw YException(YString(), YString::FromText(e.what()), 0);
    }
    // Fires every 10 ms with this object as its argument, so queued work also moves on while no
    // input arrives. The handle is kept because the destructor has to remove the timer.
    InstallEventLoopTimer(0.01, 0.01, CarbonEvenTimerAction, this, &queueTimer_);
}

YWindowSystemCarbon::~YWindowSystemCarbon() {
    // The timers go first, since their callbacks use this object. In the loop each timer is
    // likewise removed before its record is deleted, or a late callback would read freed memory.
    if (queueTimer_) RemoveEventLoopTimer(queueTimer_);
    queueTimer_ = nullptr;
    for (auto& entry : controlTimers_) {
        RemoveEventLoopTimer(entry.first);
        delete static_cast<ControlTimerRecord*>(entry.second);
    }
}

YWindowSystemCarbon::YForceExecuteEventsThread::~YForceExecuteEventsThread() {
    // Terminate only raises a flag that Thread tests once per pass, so the wait lasts until the
    // current pass and its sleep are over. Without it the thread could go on using members that
    // are being destroyed.
    Terminate();
    WaitFor(kYWaitForever);
}

int32 YWindowSystemCarbon::YForceExecuteEventsThread::Thread() {
    for (;;) {
        if (IsTerminated()) return 0;
        // However many requests set the flag during one pass, they yield a single wake-up event:
        // the event only gets a loop to drain the queue, and one drain serves them together.
        if (wakePending.load()) {
            try {
                PostWakeUpEvent(kWakeForceExecute, nullptr);
            } catch (const YException&) {
            } catch (...) {
                YLogSystemException("YWindowSystemCarbon::SendForceExecuteEvents");
            }
            wakePending = 0;
        }
        Sleep(10);
    }
}

uint32 YWindowSystemCarbon::GetCapabilities() { return kCapabilityRoutedHover | kCapabilityLiveSizing; }

YWindowSystemDescription YWindowSystemCarbon::GetDescription() {
    YWindowSystemDescription description;
    description.name = "Mac OS X native window-system";
    description.info = "Native windows shown from back buffers that the framework paints";
    return description;
}

void YWindowSystemCarbon::SetOwner(YWindows* windows) {
    StoreOwner(windows);
    // A script named by the environment plays into the program's loops.
    if (windows != nullptr)
        YInputScript::StartFromEnvironment();
}

void YWindowSystemCarbon::SetInputEnabled(bool pointer, bool keys) { StoreInputFlags(pointer, keys); }

// --- Input translation -----------------------------------------------------------

uint8 YWindowSystemCarbon::TranslateModifiers(uint32 buttonState) {
    uint8 flags = 0;
    if (buttonState & 1) flags |= YControlMessage::LeftButton;
    if (buttonState & 2) flags |= YControlMessage::MiddleButton;
    if (buttonState & 4) flags |= YControlMessage::RightButton;
    // The modifier keys are read from the keyboard as it is now; the argument supplies nothing but
    // the three button bits.
    uint32 modifiers = GetCurrentKeyModifiers();
    if (modifiers & cmdKey) flags |= YControlMessage::Command;
    if (modifiers & shiftKey) flags |= YControlMessage::Shift;
    if (modifiers & optionKey) flags |= YControlMessage::Option;
    // A control-click is a right click.
    if ((modifiers & controlKey) && (flags & YControlMessage::LeftButton))
        flags = uint8((flags & ~YControlMessage::LeftButton) | YControlMessage::MiddleButton);
    return flags;
}

uint32 YWindowSystemCarbon::TranslateKey(uint32 virtualKey, uint8 charCode) {
    static const struct {
        uint32 virtualKey;
        uint32 key;
    } table[] = {
        {76, 13},   {82, 256},  {83, 257},  {84, 258},  {85, 259},  {86, 260},  {87, 261},  {88, 262},
        {89, 263},  {91, 264},  {92, 265},  {78, 266},  {69, 267},  {65, 269},  {67, 270},  {71, 320},
        {122, 300}, {120, 301}, {99, 302},  {118, 303}, {96, 304},  {97, 305},  {98, 306},  {100, 307},
        {101, 308}, {109, 309}, {103, 310}, {111, 311}, {105, 321},
    };
    // Keys in the table are matched by virtual key and their character is ignored, so virtual key
    // 122 gives 300 whatever charCode says. The search must come before the character fallback
    // below.
    for (const auto& row : table)
        if (row.virtualKey == virtualKey) return row.key;
    // Letters are reported in upper case: 'a' (97) becomes 65, the same key as 'A'. The byte is
    // taken as signed, so 0x8A becomes -118 and is answered as 65418, not 138.
    int32 c = int8(charCode);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return uint16(c);
}

int32 YWindowSystemCarbon::ThemeCursorFor(int32 standardCursor) {
    switch (standardCursor) {
        case 1: return kThemeWatchCursor;
        case 2: return kThemeCrossCursor;
        case 3: return kThemeIBeamCursor;
        case 4: return kThemePointingHandCursor;
        case 5: return kThemeNotAllowedCursor;
        case 10: return kThemeResizeLeftRightCursor;
        case 11: return kThemeResizeUpDownCursor;
        case 12: return kThemeResizeLeftRightCursor;
        // The ids 0, 6 to 9 and 13 have no case of their own and get the arrow, as does a value
        // outside that range.
        default: return kThemeArrowCursor;
    }
}

uint32 YWindowSystemCarbon::GetMouseButtons() { return TranslateModifiers(GetCurrentButtonState()); }

// --- Records ------------------------------------------------------------------------

YCarbonWindowDescriptor* YWindowSystemCarbon::FindDescriptor(YControl* window) {
    if (!window) return nullptr;
    YAttachmentTable<16>& table = ExtensionTable(window);
    // The record hangs in the control's extension table under its own tag. A negative slot means
    // the control has none, so callers must be ready for null.
    int slot = table.Find(YCarbonWindowDescriptor::kTag);
    if (slot < 0) return nullptr;
    return static_cast<YCarbonWindowDescriptor*>(table.Slot(slot).object);
}

// --- The queue and the loops ---------------------------------------------------------------

void YWindowSystemCarbon::DrainQueue(const char* context) {
    // A YException from queued work is dropped silently and unknown exceptions are logged under
    // the caller's context, so one failing item does not end the loop that is draining. The loop
    // guard's handler has to stand before the catch-all, which would otherwise swallow it.
    try {
        if (YEventProcessor* queue = OwnerQueue()) queue->ProcessEvents();
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;  // a loop that never ends fails; it is not swallowed
    } catch (...) {
        YLogSystemException(context);
    }
}

void YWindowSystemCarbon::CarbonEvenTimerAction(EventLoopTimerRef, void* userData) {
    auto* system = static_cast<YWindowSystemCarbon*>(userData);
    try {
        system->DrainQueue("YWindowProc (events)");
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;  // a loop that never ends fails; it is not swallowed
    } catch (...) {
        YLogSystemException("CarbonEvenTimerAction");
    }
}

void YWindowSystemCarbon::PostWakeUpEvent(uint32 kind, void* pointer) {
    EventRef event = CreateEvent(kWakeUpEventClass, kind, 0, kEventAttributeUserEvent);
    event->hasUserData = true;
    event->userData = pointer;
    // The queue keeps its own reference to a posted event, so the one from CreateEvent is given
    // back right after. The pointer travels as plain user data; RunModal only compares it with its
    // window.
    PostEventToQueue(event, kEventPriorityStandard);
    ReleaseEvent(event);
}

void YWindowSystemCarbon::RunModal(YControl* window) {
    YCarbonCallScope scope(this);
    // The loop keeps a reference to the stored result, not a copy, so that storage must stay alive
    // until the loop has ended.
    int32& result = ModalResult(window);
    // The acquire load pairs with the exchange in EndModal: a loop that sees the result also sees
    // what the ending thread wrote before it.
    auto ended = [&result] { return __atomic_load_n(&result, __ATOMIC_ACQUIRE) != 0; };
    // A result that is already set when RunModal is called ends it at once, without taking an
    // event from the queue.
    while (!ended()) {
        EventRef event = nullptr;
        // This waits without a time limit, so a result stored while the queue is empty goes
        // unnoticed until some event arrives. That is why EndModal posts one.
        OSStatus status = ReceiveNextEvent(kEventDurationForever, true, &event);
        if (status != noErr) {
            Trace(YString("Error receiving event ") + YString::FromInt64(status, 10, 0, '0'));
            continue;
        }
        EventHold hold(event);
        // The window pointer is part of the test because modal loops can be nested: an inner loop
        // must not take the wake-up meant for an outer window as its own.
        bool ownWakeUp = GetEventClass(event) == kWakeUpEventClass && GetEventKind(event) == kWakeEndModal &&
                         event->userData == static_cast<void*>(window);
        if (ended()) {
            // An event that came in after the result was set belongs to the
            // loop outside: it goes back to the head of the queue.
            if (!ownWakeUp) PostEventToQueue(event, kEventPriorityHigh);
            break;
        }
        // A wake-up for this window can arrive while the result is still 0, for instance one left
        // in the queue by an earlier run that another event had already ended. Other wake-ups are
        // dispatched like normal events, which brings them to the drain below.
        if (GetEventClass(event) == kWakeUpEventClass) {
            Trace("Custom event on DoModal");
            // Only a stored non-zero result ends the loop; see EndModal.
            if (ownWakeUp) continue;
        }
        SendEventToEventTarget(event, GetEventDispatcherTarget());
        DrainQueue("YWindowProc (events)");
    }
}

void YWindowSystemCarbon::EndModal(YControl* window, int32 result) {
    int32& stored = ModalResult(window);
    int32 expected = 0;
    // The first non-zero result wins: after EndModal(window, 2) a later call with 1 finds 2 and
    // returns. The exchange repeats the test atomically, because two threads could both have read
    // 0 in the plain load.
    if (__atomic_load_n(&stored, __ATOMIC_ACQUIRE) != 0 ||
        !__atomic_compare_exchange_n(&stored, &expected, result, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        Trace("YWindowSystemCarbon::EndModal called more than once");
        return;
    }
    // A result of 0 leaves the loop running: nothing to wake it for.
    if (result != 0) PostWakeUpEvent(kWakeEndModal, window);
}

int32 YWindowSystemCarbon::ProcessPendingEvents(YControl*) {
    int32 count = 0;
    {
        // The scope spans the dispatching only and is closed before the queue is drained, so
        // queued work runs outside it.
        YCarbonCallScope scope(this);
        EventRef event = nullptr;
        // With no waiting time the call fails as soon as nothing is pending, which ends the loop.
        // Events that handlers post meanwhile are still picked up and counted.
        while (ReceiveNextEvent(kEventDurationNoWait, true, &event) == noErr) {
            EventHold hold(event);
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ++count;
        }
    }
    DrainQueue("YWindowProc (events)");
    return count;
}

void YWindowSystemCarbon::Run() {
    // The loop returns after Quit, and also after the close event of an own window that is not
    // marked open; see HandleWindowClass.
    YCarbonCallScope scope(this);
    RunApplicationEventLoop();
}

void YWindowSystemCarbon::Quit() { QuitApplicationEventLoop(); }

// Only sets a flag, so the caller never touches the event queue. The helper thread finds it on its
// next pass, normally within about 10 ms, and posts the event from there.
void YWindowSystemCarbon::RequestWake() { forceThread_.wakePending = 1; }

// --- Control timers ---------------------------------------------------------------------------

void YWindowSystemCarbon::SetTimer(YControl* control, int32 milliseconds) {
    YAttachmentTable<16>& table = ExtensionTable(control);
    int slot = table.Find(kTimerTag);
    // A stopped timer leaves its slot in the table with the value 0, so finding the tag alone does
    // not mean that a timer is running.
    if (slot >= 0 && table.Slot(slot).value != 0) {
        auto timer = reinterpret_cast<EventLoopTimerRef>(table.Slot(slot).value);
        RemoveEventLoopTimer(timer);
        for (auto it = controlTimers_.begin(); it != controlTimers_.end(); ++it)
            if (it->first == timer) {
                delete static_cast<ControlTimerRecord*>(it->second);
                controlTimers_.erase(it);
                break;
            }
        // Cleared at once, because the function may return just below; a stale handle would be
        // removed a second time by the next call.
        table.Slot(slot).value = 0;
    }
    // By now the old timer is gone, so 0 or a negative value simply means stop.
    if (milliseconds < 1) return;
    auto* record = new ControlTimerRecord{this, control};
    EventLoopTimerRef timer = nullptr;
    // Carbon counts in seconds: 250 milliseconds become 0.25, used for both the first delay and
    // the interval.
    double seconds = milliseconds * 0.001;
    InstallEventLoopTimer(seconds, seconds, CarbonControlTimerAction, record, &timer);
    controlTimers_.emplace_back(timer, record);
    if (slot >= 0) {
        table.Slot(slot).value = reinterpret_cast<intptr_t>(timer);
        return;
    }
    // Adding a slot can throw. The timer would then keep firing with no slot to stop it through,
    // so the three steps above are undone; pop_back hits the right entry because it was appended
    // last.
    try {
        table.Add(kTimerTag, 1, reinterpret_cast<intptr_t>(timer));
    } catch (...) {
        RemoveEventLoopTimer(timer);
        controlTimers_.pop_back();
        delete record;
        throw;
    }
}

void YWindowSystemCarbon::CarbonControlTimerAction(EventLoopTimerRef, void* userData) {
    auto* record = static_cast<ControlTimerRecord*>(userData);
    // The callback is called by Carbon's timer code, so ordinary exceptions end here; the timer
    // itself stays installed and fires again.
    try {
        record->system->ControlTimer(record->control);
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;  // a loop that never ends fails; it is not swallowed
    } catch (...) {
        YLogSystemException("CarbonTimerAction");
    }
}

// --- The window event handler --------------------------------------------------------------------

OSStatus YWindowSystemCarbon::WindowEventHandler(EventHandlerCallRef next, EventRef event, void* userData) {
    // Answered before userData is looked at, so this event works without a window record.
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlInitialize) {
        event->features = 0x126;
        return noErr;
    }
    auto* d = static_cast<YCarbonWindowDescriptor*>(userData);
    // With the record missing or incomplete the event is reported as handled and goes no further.
    if (!d || !d->control || !d->system) return noErr;
    return HandleWindowEvent(d, next, event);
}

OSStatus YWindowSystemCarbon::HandleWindowEvent(YCarbonWindowDescriptor* d, EventHandlerCallRef next,
                                                EventRef event) {
    YWindowSystemCarbon* system = d->system;
    // Stays in force when a handler throws or has nothing to say, and tells Carbon to go on with
    // its own handling.
    OSStatus answer = eventNotHandledErr;
    try {
        uint32 kind = GetEventKind(event);
        switch (GetEventClass(event)) {
            case kEventClassHIObject:
                // Initialization has to reach the base class through the next handler, while
                // construct and destruct are merely acknowledged.
                if (kind == kEventHIObjectInitialize)
                    answer = CallNextEventHandler(next, event);
                else if (kind == kEventHIObjectConstruct || kind == kEventHIObjectDestruct)
                    answer = noErr;
                break;
            case kEventClassControl:
                if (kind == kEventControlApplyBackground) return noErr;
                if (kind == kEventControlDraw) system->PaintFromEvent(d, event);
                break;
            case kEventClassKeyboard:
                // With keyboard input switched off the event is not consumed; it stays unhandled,
                // and the same holds for text below.
                if (system->InputFlags() & kInputKeys) answer = system->HandleKeyboard(d, event);
                break;
            case kEventClassTextInput:
                if (kind == kEventTextInputUnicodeForKeyEvent) {
                    if (system->InputFlags() & kInputKeys) answer = system->HandleText(d, event);
                } else {
                    Trace("Unhanded text event");
                }
                break;
            case kEventClassMouse: {
                bool stopEarly = false;
                OSStatus status = system->HandleMouse(d, next, event, &stopEarly);
                answer = status;
                break;
            }
            case kEventClassWindow: {
                bool atOnce = false;
                answer = system->HandleWindowClass(d, event, &atOnce);
                if (atOnce) return answer;
                break;
            }
            default:
                TraceHex("Unhandled message {0x}", kind);
                break;
        }
    } catch (const YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;  // a loop that never ends fails; it is not swallowed
    } catch (...) {
        YLogSystemException("YWindowProc (messages)");
    }
    // At a positive call depth the queue is left alone here; RunModal and ProcessPendingEvents
    // drain it themselves after dispatching. This line is also reached after a swallowed
    // exception, but not by the early returns above.
    if (system->callDepth_ <= 0) system->DrainQueue("YWindowProc (events)");
    return answer;
}

OSStatus YWindowSystemCarbon::HandleKeyboard(YCarbonWindowDescriptor* d, EventRef event) {
    uint32 kind = GetEventKind(event);
    if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat && kind != kEventRawKeyUp) {
        Trace("Unhanded keyboard event");
        return eventNotHandledErr;
    }
    YControlMessage message;
    message.flags = TranslateModifiers(event->modifiers);
    Point pointer{0, 0};
    GetMousePosition(d->control, &pointer);
    message.x = pointer.x;
    message.y = pointer.y;
    uint32 key = TranslateKey(event->keyCode, event->charCode);
    // Releases leave before the space bar's special case, so a released space sends one KeyUp with
    // key 32 and no character.
    if (kind == kEventRawKeyUp) {
        message.kind = YControlMessage::KeyUp;
        message.key = key;
        return SendControlMessage(d->control, message) ? noErr : eventNotHandledErr;
    }
    // Space is offered as a character first. Only if no control takes it does it follow as KeyDown
    // 32, so a control that accepts the character does not get the same press twice from here.
    if (key == 32) {
        YControlMessage space = message;
        space.kind = YControlMessage::Char;
        space.character = 32;
        if (SendControlMessage(d->control, space)) return noErr;
    }
    message.kind = YControlMessage::KeyDown;
    message.key = key;
    return SendControlMessage(d->control, message) ? noErr : eventNotHandledErr;
}

OSStatus YWindowSystemCarbon::HandleText(YCarbonWindowDescriptor* d, EventRef event) {
    uint8 flags = uint8(GetMouseButtons());
    if (flags & (YControlMessage::Command | YControlMessage::Option)) return eventNotHandledErr;
    if (event->text.empty()) return eventNotHandledErr;
    char16 unit = event->text[0];
    // Control characters are not text: Return (13), Escape (27) and Delete (127) reach the
    // controls as key messages through HandleKeyboard.
    if (unit < 32 || unit == 127) return eventNotHandledErr;
    YControlMessage message;
    message.kind = YControlMessage::Char;
    message.flags = flags;
    message.character = unit;
    Point pointer{0, 0};
    GetMousePosition(d->control, &pointer);
    message.x = pointer.x;
    message.y = pointer.y;
    return SendControlMessage(d->control, message) ? noErr : eventNotHandledErr;
}

OSStatus YWindowSystemCarbon::HandleMouse(YCarbonWindowDescriptor* d, EventHandlerCallRef next, EventRef event,
                                          bool* stopEarly) {
    YControl* control = d->control;
    OSStatus answer = eventNotHandledErr;
    uint32 kind = GetEventKind(event);
    HIPoint location = event->windowLocation;
    YControl* blocker = BlockingModalWindow(control);
    if ((InputFlags() & kInputPointer) && !blocker) {
        // A hosted window gets locations relative to the host's window. Taking off the view's
        // origin makes them its own: (120, 80) with the origin at (100, 50) becomes (20, 30).
        if (d->IsHosted()) {
            if (d->view) {
                HIPoint origin = HIViewOriginInWindow(d->view);
                location.x -= origin.x;
                location.y -= origin.y;
            }
            Point size = DisplayedSize(control);
            bool inside = location.x >= 0 && location.x <= size.x - 1 && location.y >= 0 && location.y <= size.y - 1;
            // A press outside the view belongs to the host, so it is passed on. Moves and releases
            // outside continue below, so a drag that leaves the view can still be followed and
            // finished.
            if (kind == kEventMouseDown && !inside) return CallNextEventHandler(next, event);
        }
        // Cuts towards zero, so 12.9 gives 12 and -0.5 gives 0.
        int32 x = int32(std::trunc(location.x));
        int32 y = int32(std::trunc(location.y));
        YSynchronizationGuard lock(WindowLock(control), 0);
        // In an inactive window the control under the pointer decides: one marked InactiveInput
        // gets the message without activation. Otherwise a press activates the window and is then
        // delivered as well, while other pointer events are dropped unless the window activates on
        // any of them.
        if (!HasControlFlag(control, ControlFlag::WindowActive)) {
            YControl* target = DeepestChildAt(control, x, y);
            if (!target || !HasControlFlag(target, ControlFlag::InactiveInput)) {
                if (kind == kEventMouseDown || HasControlFlag(control, ControlFlag::ActivateOnAnyPointer)) {
                    ActivateControlWindow(control);
                } else {
                    RefreshControlCursor(control);
                    *stopEarly = true;
                    return answer;
                }
            }
        }
        YControlMessage message;
        message.x = x;
        message.y = y;
        message.flags = TranslateModifiers(event->modifiers);
        uint16 button = event->button;
        bool handled = false;
        switch (kind) {
            case kEventMouseDown:
                if (button < 1 || button > 3) break;
                // The pressed button is added explicitly, so the message names it even if the
                // translated state does not include it.
                message.flags |= button == 1 ? YControlMessage::LeftButton
                                 : button == 2 ? YControlMessage::RightButton
                                               : YControlMessage::MiddleButton;
                // Even click counts add a double-click message ahead of the normal press: clicks 2
                // and 4 send both, clicks 1 and 3 the press alone.
                if (event->clickCount % 2 == 0) {
                    YControlMessage twice = message;
                    twice.kind = button + 5;
                    handled |= SendControlMessage(control, twice);
                }
                // The message kinds follow from the button number. Button 1 gives 0 for the press,
                // 3 for the release and 6 for the double click; button 3 gives 2, 5 and 8.
                // Renumbering the kinds would break this arithmetic.
                message.kind = button - 1;
                handled |= SendControlMessage(control, message);
                break;
            case kEventMouseUp:
                if (button < 1 || button > 3) break;
                message.kind = button + 2;
                handled = SendControlMessage(control, message);
                break;
            case kEventMouseMoved:
            case kEventMouseDragged:
                message.kind = YControlMessage::MouseMove;
                handled = SendControlMessage(control, message);
                break;
            case kEventMouseWheelMoved:
                if (event->wheelAxis != kEventMouseWheelAxisY) break;
                message.kind = YControlMessage::Wheel;
                // One wheel step counts 120, or ten times that with Option held: a delta of 2
                // gives 240 or 2400.
                message.wheelDelta = event->wheelDelta * ((message.flags & YControlMessage::Option) ? 1200 : 120);
                handled = SendControlMessage(control, message);
                if (handled) answer = noErr;
                break;
            default:
                TraceHex("Unhandled mouse message {0x}", kind);
                break;
        }
    } else {
        RefreshControlCursor(control);
        if (blocker) {
            // A modal window that claims clicks is told of a press elsewhere by a deactivation
            // message naming the clicked window, and can react to it. Other cases, mere movement
            // included, bring the modal window to the front.
            if (kind == kEventMouseDown && HasControlFlag(blocker, ControlFlag::ModalClaimsClicks)) {
                YControlMessage message;
                message.kind = YControlMessage::Activate;
                message.active = 0;
                message.sourceWindow = control;
                SendControlMessage(blocker, message);
            } else {
                ActivateControlWindow(blocker);
            }
        }
    }
    // Own windows consume their mouse events whether or not a control used them. In a hosted
    // window only a wheel message that was handled is consumed, so the host still sees the rest.
    if (!d->IsHosted()) answer = noErr;
    return answer;
}

OSStatus YWindowSystemCarbon::HandleWindowClass(YCarbonWindowDescriptor* d, EventRef event, bool* atOnce) {
    YControl* control = d->control;
    switch (GetEventKind(event)) {
        // Reported as done without further work or a drain of the queue; the window's painting
        // hangs on the control draw event instead.
        case kEventWindowUpdate:
        case kEventWindowDrawContent:
        case kEventWindowInit:
        case kEventWindowDispose:
        case kEventWindowDrawFrame:
            *atOnce = true;
            return noErr;
        case kEventWindowActivated:
            // A window blocked by a modal one is not told that it became active. Deactivation
            // below is passed on without this test.
            if (!BlockingModalWindow(control)) {
                YControlMessage message;
                message.kind = YControlMessage::Activate;
                message.active = 1;
                SendControlMessage(control, message);
            }
            break;
        case kEventWindowDeactivated: {
            YControlMessage message;
            message.kind = YControlMessage::Activate;
            message.active = 0;
            SendControlMessage(control, message);
            break;
        }
        case kEventWindowBoundsChanged:
            break;
        case kEventWindowClose:
            // Asked like Escape and the close button: No keeps the window
            // and its loop as they are.
            if (!ControlCanClose(control))
                break;
            // An open window ends its modal state with the result 2. An own window that is not
            // open stops the application's loop instead, and a hosted one does neither, because
            // that loop belongs to the host.
            if (HasControlFlag(control, ControlFlag::WindowOpen))
                EndControlModal(control, 2);
            else if (!d->IsHosted())
                QuitApplicationEventLoop();
            break;
        default:
            TraceHex("Unhandled message {0x}", GetEventKind(event));
            break;
    }
    return eventNotHandledErr;
}
