/*
 * Drives the Carbon window system with posted keys, text, pointer events, timers and close
 * requests, and checks what a FakeControl records: its messages in order, its activations and its
 * modal result. A test opens the fake as a window, posts events and has them dispatched by
 * DrainQueue, by ProcessPendingEvents or by a running loop. RunModal and Run return only when
 * something ends them, so most loop tests act from the onTimer callback and count its ticks.
 * Timers run on the headless virtual clock, which makes the tick counts exact. The framework's own
 * event queue is separate and is drained at set points, which the last tests pin down.
 */
#include <thread>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "tests/gui/window/YCarbonTestWindows.h"

using namespace YCarbon;
using namespace ycarbontest;
using Point = YWindowSystem::Point;
using Flag = TestWindowSystem::ControlFlag;

namespace {

// Reduces the messages to their kinds in order of arrival, so that one comparison checks order,
// number and absence of extras. As the events posted below show, 0 to 2 are presses, 3 to 5
// releases, 9 is a move, 10 the wheel, 13 and 14 a key going down and up, 15 a character and 18 a
// change of activation.
std::vector<int32> Kinds(const FakeControl& f) {
    std::vector<int32> kinds;
    for (const YControlMessage& m : f.messages) kinds.push_back(m.kind);
    return kinds;
}

class EventsTest : public WindowSystemTest {
protected:
    // An active, shown window at (100, 50) with the pointer over it.
    WindowRef OpenActive(FakeControl& f) {
        WindowRef window = Open(f);
        // The fake's flag is set by hand. With it a pointer event goes straight to the control;
        // without it the window is treated as inactive, as a later test shows.
        f.flags.insert(int(Flag::WindowActive));
        SelectWindow(window);
        // Comes last, so that messages caused by opening and selecting do not appear in the lists
        // the tests compare.
        f.messages.clear();
        return window;
    }
};

// An event whose handler counts its calls, fired into the window manager's queue.
struct QueuedNotify : YEventTarget {
    explicit QueuedNotify(YEventProcessor* queue) : params{queue, nullptr} {
        event.AddHandler(this, &QueuedNotify::OnNotify);
    }
    void OnNotify(YOnNotifyParams*) { ++calls; }
    // Only queues the notification. The count rises when the queue is drained, which lets a test
    // tell the two moments apart.
    void Fire() { event.Fire(&params); }

    int32 calls = 0;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> event;
    YOnNotifyParams params;
};

}  // namespace

// Keys found by their virtual code take precedence over the character: the keypad's 0 gives 256,
// not 48, and its Enter gives 13 like Return. The others use the character, with letters in upper
// case, so 'a' and 'A' both give 'A'.
TEST(CarbonInput, KeysTranslateThroughTheTableOrTheirCharacter) {
    struct Case {
        uint32 virtualKey;
        uint8 charCode;
        uint32 key;
    } cases[] = {
        {122, 0x10, 300}, {111, 0x10, 311}, {105, 0x10, 321}, {76, 3, 13},    {71, 0x1B, 320},
        {82, '0', 256},   {89, '7', 263},   {91, '8', 264},   {92, '9', 265}, {78, '-', 266},
        {69, '+', 267},   {65, '.', 269},   {67, '*', 270},   {0, 'a', 'A'},  {6, 'z', 'Z'},
        {0, 'A', 'A'},    {49, ' ', 32},    {36, 13, 13},     {0, 0x8E, 65422}, {0, 0xFF, 65535},
    };
    // Characters from 0x80 up come out sign-extended to 16 bits: 0x8E becomes 0xFF8E, which is
    // 65422, and 0xFF becomes 65535.
    for (const Case& c : cases)
        EXPECT_EQ(c.key, YWindowSystemCarbon::TranslateKey(c.virtualKey, c.charCode)) << c.virtualKey << " " << int(c.charCode);
}

// Button bits 2 and 4 change places: 2 gives 0x04 and 4 gives 0x02. Control turns button 1 into
// 0x04 and has no flag of its own, so alone it gives 0. The last case adds up as 0x04 for button 1
// with control, 0x02 for bit 4 and 0x40 for shift, together 0x46.
TEST(CarbonInput, ModifiersTranslateToMessageFlags) {
    Headless::Reset();
    struct Case {
        uint32 buttons;
        uint32 modifiers;
        uint8 flags;
    } cases[] = {
        {1, 0, 0x01},          {2, 0, 0x04},         {4, 0, 0x02},       {7, 0, 0x07},
        {0, cmdKey, 0x10},     {0, shiftKey, 0x40},  {0, optionKey, 0x20},
        {1, controlKey, 0x04}, {0, controlKey, 0x00}, {5, controlKey | shiftKey, 0x46},
    };
    for (const Case& c : cases) {
        // The modifiers are not an argument of the call under test; it asks the window manager for
        // them, so they are set there first.
        Headless::SetKeyModifiers(c.modifiers);
        EXPECT_EQ(c.flags, YWindowSystemCarbon::TranslateModifiers(c.buttons)) << c.buttons << " " << c.modifiers;
    }
    // There is no fixture here to clean up, and the modifiers set last would otherwise carry over
    // into the next test.
    Headless::Reset();
}

TEST_F(EventsTest, SpaceSendsACharacterFirstAndTheKeyOnlyWhenItWasLeftUnhandled) {
    FakeControl f;
    OpenActive(f);
    // Key messages carry the pointer's position within the window: 110 - 100 and 60 - 50 give (10,
    // 10).
    Headless::SetGlobalMouse(110, 60);
    Headless::PostKey(kEventRawKeyDown, kVK_Space, ' ');
    Headless::DrainQueue();
    EXPECT_EQ((std::vector<int32>{15, 13}), Kinds(f));
    EXPECT_EQ(32, f.messages[0].character);
    EXPECT_EQ(32u, f.messages[1].key);
    EXPECT_EQ(10, f.messages[1].x);
    EXPECT_EQ(10, f.messages[1].y);

    f.messages.clear();
    // Once the character is handled, the key message that would follow it is left out. The repeat
    // therefore gives a lone 15; the release gives 14 without a character, and F1 gives 13 alone.
    f.handles = {YControlMessage::Char};
    Headless::PostKey(kEventRawKeyRepeat, kVK_Space, ' ');
    Headless::PostKey(kEventRawKeyUp, kVK_Space, ' ', shiftKey);
    Headless::PostKey(kEventRawKeyDown, kVK_F1, 0x10, cmdKey);
    Headless::DrainQueue();
    EXPECT_EQ((std::vector<int32>{15, 14, 13}), Kinds(f));
    EXPECT_EQ(0x40, f.messages[1].flags);
    EXPECT_EQ(300u, f.messages[2].key);
    EXPECT_EQ(0x10, f.messages[2].flags);
}

TEST_F(EventsTest, TextBecomesCharacterMessagesUnlessCommandOrOptionIsHeld) {
    FakeControl f;
    OpenActive(f);
    Headless::PostText(u"x");
    Headless::PostText(u"y", cmdKey);
    Headless::PostText(u"z", optionKey);
    Headless::PostText(u"\x1F");
    Headless::PostText(u"\x7F");
    Headless::PostText(u"");
    Headless::PostText(u"\u00E9!");
    Headless::DrainQueue();
    // Seven texts give two messages. Those with command or option, the control characters 0x1F and
    // 0x7F and the empty text are dropped, and of the last text only the first unit is sent, not
    // the "!".
    ASSERT_EQ((std::vector<int32>{15, 15}), Kinds(f));
    EXPECT_EQ(u'x', f.messages[0].character);
    EXPECT_EQ(0xE9, f.messages[1].character);

    // Keyboard input can be turned off.
    f.messages.clear();
    system->SetInputEnabled(true, false);
    // Text and raw keys arrive as separate events, so both are posted to show that both are shut
    // off.
    Headless::PostText(u"x");
    Headless::PostKey(kEventRawKeyDown, 0, 'a');
    Headless::DrainQueue();
    EXPECT_TRUE(f.messages.empty());
}

TEST_F(EventsTest, PointerEventsBecomeButtonMoveAndWheelMessages) {
    FakeControl f;
    OpenActive(f);
    // The fractions are cut off, not rounded: 110.9 - 100 is 10.9 and is reported as 10.
    Headless::PostMouse(kEventMouseDown, 110.9, 60.9, kEventMouseButtonPrimary, 1);
    Headless::PostMouse(kEventMouseUp, 110, 60, kEventMouseButtonPrimary, 1);
    Headless::PostMouse(kEventMouseDown, 110, 60, kEventMouseButtonPrimary, 2);
    Headless::PostMouse(kEventMouseUp, 110, 60, kEventMouseButtonPrimary, 2);
    Headless::PostMouse(kEventMouseDown, 120, 70, kEventMouseButtonSecondary, 1);
    Headless::PostMouse(kEventMouseUp, 120, 70, kEventMouseButtonSecondary, 1);
    Headless::PostMouse(kEventMouseDown, 120, 70, kEventMouseButtonTertiary, 4);
    Headless::PostMouse(kEventMouseDragged, 121, 71, kEventMouseButtonTertiary);
    Headless::PostMouse(kEventMouseUp, 120, 70, kEventMouseButtonTertiary, 4);
    Headless::PostMouse(kEventMouseMoved, 130, 80);
    Headless::PostWheel(130, 80, -2);
    Headless::PostWheel(130, 80, 1, kEventMouseWheelAxisY, optionKey);
    Headless::PostWheel(130, 80, 3, kEventMouseWheelAxisX);
    Headless::DrainQueue();
    // The presses with click counts 2 and 4 each send two messages, the double click first: 6 then
    // 0, and 8 then 2. A drag is reported as the plain move 9. The horizontal wheel sends nothing,
    // so thirteen events give fourteen messages.
    EXPECT_EQ((std::vector<int32>{0, 3, 6, 0, 3, 1, 4, 8, 2, 9, 5, 9, 10, 10}), Kinds(f));
    EXPECT_EQ(10, f.messages[0].x);
    EXPECT_EQ(10, f.messages[0].y);
    EXPECT_EQ(0x01, f.messages[0].flags & 0x07);
    EXPECT_EQ(0x02, f.messages[5].flags & 0x07);  // secondary press: 0x02
    EXPECT_EQ(0x04, f.messages[8].flags & 0x07);  // tertiary press: 0x04
    // One wheel step is 120, so -2 steps give -240. The option key multiplies by ten: 1 * 120 * 10
    // is 1200, and the message also carries the key's flag 0x20.
    EXPECT_EQ(-240, f.messages[12].wheelDelta);
    EXPECT_EQ(1200, f.messages[13].wheelDelta);
    EXPECT_EQ(0x20, f.messages[13].flags);
}

TEST_F(EventsTest, AnInactiveWindowIsActivatedByAPressButNotByAMove) {
    FakeControl f;
    Open(f);
    Headless::PostMouse(kEventMouseMoved, 110, 60);
    Headless::DrainQueue();
    EXPECT_TRUE(f.messages.empty());
    // The move is not lost altogether: the cursor is still refreshed, but no message is sent and
    // the window is not activated.
    EXPECT_EQ(1, f.cursorRefreshes);
    EXPECT_EQ(0, f.activations);

    // A child that takes input while inactive gets the move.
    FakeControl child;
    child.flags.insert(int(Flag::InactiveInput));
    f.under = &child;
    Headless::PostMouse(kEventMouseMoved, 111, 61);
    Headless::DrainQueue();
    // The child only decides whether the move is let in; the message itself goes to the window.
    EXPECT_EQ((std::vector<int32>{9}), Kinds(f));
    f.under = nullptr;
    f.messages.clear();

    // A press activates the window, then goes through.
    Headless::PostMouse(kEventMouseDown, 110, 60);
    Headless::DrainQueue();
    EXPECT_EQ(1, f.activations);
    // The order matters: the control hears that it is active before it gets the press.
    EXPECT_EQ((std::vector<int32>{18, 0}), Kinds(f));

    // With activation on any pointer event a move does it too.
    f.messages.clear();
    f.flags.insert(int(Flag::ActivateOnAnyPointer));
    Headless::PostMouse(kEventMouseUp, 110, 60);
    Headless::DrainQueue();
    EXPECT_EQ(2, f.activations);
}

TEST_F(EventsTest, PointerMessagesAreSentUnderTheWindowReadLock) {
    FakeControl f;
    YERWLock lock;
    f.lock = &lock;
    OpenActive(f);
    // Starts at -1, so that a message that never arrives fails the test instead of passing for a
    // count.
    int32 shared = -1;
    f.onMessage = [&](YControlMessage&) { shared = lock.OwnShared(); };
    Headless::PostMouse(kEventMouseMoved, 110, 60);
    Headless::DrainQueue();
    EXPECT_EQ(1, shared);
    // The lock is held only while the message is being sent; the count must be back at zero after
    // the dispatch.
    EXPECT_EQ(0, lock.OwnShared());
}

TEST_F(EventsTest, AModalWindowBlocksPointerInputToTheWindowsItOwns) {
    FakeControl modal, blocked;
    // The modal window lies well away from (110, 60), so the pointer events below hit the blocked
    // window.
    Open(modal, Point{600, 600});
    OpenActive(blocked);
    blocked.blocker = &modal;
    modal.messages.clear();
    Headless::PostMouse(kEventMouseMoved, 110, 60);
    Headless::DrainQueue();
    // Only the news that it lost the focus to the modal window.
    EXPECT_EQ((std::vector<int32>{18}), Kinds(blocked));
    EXPECT_EQ(0, blocked.messages[0].active);
    // The move over the blocked window brings the modal window to the front instead of reaching
    // the control.
    EXPECT_EQ(1, modal.activations);
    blocked.messages.clear();

    // A modal window that claims clicks hears of the press instead.
    modal.flags.insert(int(Flag::ModalClaimsClicks));
    modal.messages.clear();
    Headless::PostMouse(kEventMouseDown, 110, 60);
    Headless::DrainQueue();
    // The claiming window gets one message of lost activation that names the blocked window as its
    // source. It is not activated again, so the count stays at 1, and the blocked window itself
    // gets nothing.
    ASSERT_EQ(1u, modal.messages.size());
    EXPECT_EQ(18, modal.messages[0].kind);
    EXPECT_EQ(0, modal.messages[0].active);
    EXPECT_EQ(blocked.AsControl(), modal.messages[0].sourceWindow);
    EXPECT_EQ(1, modal.activations);
    EXPECT_TRUE(blocked.messages.empty());
    EXPECT_GE(blocked.cursorRefreshes, 2);
}

TEST_F(EventsTest, HostedWindowsPassOnWhatTheyDoNotTake) {
    WindowRef host = nullptr;
    ASSERT_EQ(noErr, CreateCustomWindow(kDocumentWindowClass, kWindowCompositingAttribute, Rect{0, 0, 300, 300},
                                        nullptr, &host));
    ShowWindow(host);
    std::vector<uint32> reachedHost;
    EventTypeSpec specs[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseWheelMoved}};
    // The handler has to convert to a plain function pointer, so it captures nothing and gets the
    // vector through the user data argument.
    InstallEventHandler(
        GetWindowEventTarget(host),
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            static_cast<std::vector<uint32>*>(data)->push_back(GetEventKind(e));
            return noErr;
        },
        2, specs, &reachedHost, nullptr);
    FakeControl f;
    f.size = Point{50, 50};
    f.flags.insert(int(Flag::WindowActive));
    system->CreateWindow(f.AsControl(), "", nullptr, Point{0, 0}, f.size, true);
    system->AttachToHostWindow(f.AsControl(), host, nullptr);
    // The control covers 50 x 50 at the corner of the 300 x 300 host, so (200, 200) is inside the
    // host but outside the control, and only the host gets that press.
    Headless::PostMouse(kEventMouseDown, 200, 200);  // outside the control
    Headless::PostWheel(20, 20, 1, kEventMouseWheelAxisX);
    Headless::PostMouse(kEventMouseDown, 20, 20);
    Headless::DrainQueue();
    // Outside the control, a horizontal wheel, and (hosted windows answer
    // only a taken wheel) the press the control got.
    EXPECT_EQ((std::vector<uint32>{kEventMouseDown, kEventMouseWheelMoved, kEventMouseDown}), reachedHost);
    EXPECT_EQ((std::vector<int32>{0}), Kinds(f));
    reachedHost.clear();
    // Now the control takes the wheel, so the event stops there and the host's handler is not
    // reached.
    f.handles = {YControlMessage::Wheel};
    Headless::PostWheel(20, 20, 1);
    Headless::DrainQueue();
    EXPECT_TRUE(reachedHost.empty());
    system->DestroyWindow(f.AsControl());
}

TEST_F(EventsTest, ClosingAShownWindowEndsItsModalLoopWithTwo) {
    FakeControl f;
    WindowRef window = Open(f);
    // This flag decides what closing means. With it the window gets the modal result 2 through a
    // single EndModal call; without it, as in the next test, the main loop ends and the result
    // stays 0.
    f.flags.insert(int(Flag::WindowOpen));
    Headless::ClickCloseBox(window);
    system->RunModal(f.AsControl());
    EXPECT_EQ(2, f.modalResult);
    EXPECT_EQ(std::vector<int32>{2}, f.endModalCalls);
}

TEST_F(EventsTest, ClosingAWindowThatWasNeverShownAsAWindowEndsTheMainLoop) {
    FakeControl f;
    WindowRef window = Open(f);
    Headless::ClickCloseBox(window);
    system->Run();
    EXPECT_EQ(0, f.modalResult);
    EXPECT_TRUE(f.endModalCalls.empty());
    // The depth counts the window system's calls in progress; a loop that returns must take back
    // what it added.
    EXPECT_EQ(0, system->CallDepth());
}

// The close box and the window manager's close request ask the window
// first: No keeps the loop running, the next Yes ends it as before.
TEST_F(EventsTest, ACloseRequestAsksTheWindowAndNoKeepsItsLoopRunning) {
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        FakeControl f;
        WindowRef window = Open(f);
        if (modal) f.flags.insert(int(Flag::WindowOpen));
        f.canClose = false;
        int32 tick = 0;
        f.onTimer = [&] {
            // The first tick makes a request that is refused. Reaching tick 3 proves that the loop
            // went on, with one question asked so far; the second request is then allowed and ends
            // the loop, which makes two questions.
            ++tick;
            if (tick == 1) Headless::ClickCloseBox(window);
            if (tick == 3) {
                EXPECT_EQ(1, f.closeQuestions);
                f.canClose = true;
                Headless::ClickCloseBox(window);
            }
        };
        system->SetTimer(f.AsControl(), 10);
        if (modal)
            system->RunModal(f.AsControl());
        else
            system->Run();
        EXPECT_GE(tick, 3) << "the refused request left the loop running";
        EXPECT_EQ(2, f.closeQuestions);
        EXPECT_EQ(modal ? 2 : 0, f.modalResult);
        EXPECT_EQ(modal ? std::vector<int32>{2} : std::vector<int32>{}, f.endModalCalls);
        // The control and the variables its callback refers to end with each round, so the timer
        // and the window have to go before them.
        system->SetTimer(f.AsControl(), 0);
        system->DestroyWindow(f.AsControl());
    }
}

TEST_F(EventsTest, EndModalKeepsTheFirstResultAndZeroDoesNotEndTheLoop) {
    FakeControl f;
    Open(f);
    int32 tick = 0;
    f.onTimer = [&] {
        ++tick;
        // A result of 0 means that there is none yet, so the loop goes on to tick 3. There 7 is
        // stored and 9 comes too late. The count stays at 3 because the loop ends without another
        // tick.
        if (tick == 1) system->EndModal(f.AsControl(), 0);
        if (tick == 3) system->EndModal(f.AsControl(), 7);
        if (tick == 3) system->EndModal(f.AsControl(), 9);
    };
    system->SetTimer(f.AsControl(), 100);
    system->RunModal(f.AsControl());
    EXPECT_EQ(7, f.modalResult);
    EXPECT_EQ(3, tick);
    EXPECT_EQ(0, system->CallDepth());
    // Not even after the loop has returned is a stored result replaced.
    system->EndModal(f.AsControl(), 1);
    EXPECT_EQ(7, f.modalResult);
}

TEST_F(EventsTest, AWakeUpForAnotherWindowDoesNotEndTheLoop) {
    FakeControl f, other;
    Open(f);
    int32 tick = 0;
    f.onTimer = [&] {
        // A wake-up only makes the loop look again; it ends when its own window has a result.
        // Neither the wake-up for the other window nor the one for no window gives it one, so the
        // ticks go on to 4.
        if (++tick == 1) YWindowSystemCarbon::PostWakeUpEvent(YWindowSystemCarbon::kWakeEndModal, other.AsControl());
        if (tick == 2) YWindowSystemCarbon::PostWakeUpEvent(YWindowSystemCarbon::kWakeForceExecute, nullptr);
        if (tick == 4) system->EndModal(f.AsControl(), 3);
    };
    system->SetTimer(f.AsControl(), 10);
    system->RunModal(f.AsControl());
    EXPECT_EQ(4, tick);
    EXPECT_EQ(3, f.modalResult);
}

TEST_F(EventsTest, NestedModalLoopsEachWaitForTheirOwnWindow) {
    FakeControl outer, inner;
    Open(outer);
    Open(inner, Point{300, 300});
    int32 tick = 0;
    outer.onTimer = [&] {
        ++tick;
        // The outer window's timer goes on ticking inside the inner loop. Tick 2 therefore runs
        // while tick 1 is still waiting in RunModal, and ends the inner loop with 5. Tick 1 then
        // continues, finds the outer result untouched and stores 4.
        if (tick == 1) {
            system->RunModal(inner.AsControl());
            EXPECT_EQ(0, outer.modalResult);
            system->EndModal(outer.AsControl(), 4);
        }
        if (tick == 2) system->EndModal(inner.AsControl(), 5);
    };
    system->SetTimer(outer.AsControl(), 10);
    system->RunModal(outer.AsControl());
    EXPECT_EQ(5, inner.modalResult);
    EXPECT_EQ(4, outer.modalResult);
}

TEST_F(EventsTest, AnEventArrivingAfterTheResultIsLeftForTheOuterLoop) {
    FakeControl f;
    OpenActive(f);
    f.onTimer = [&] {
        // Input already waits when the result is stored: it is not lost.
        Headless::PostMouse(kEventMouseMoved, 110, 60);
        system->EndModal(f.AsControl(), 1);
        // Stops the timer, so that no later tick posts more events and spoils the count below.
        system->SetTimer(f.AsControl(), 0);
    };
    system->SetTimer(f.AsControl(), 10);
    system->RunModal(f.AsControl());
    EXPECT_TRUE(f.messages.empty());
    // The move and the wake-up that came too late to be needed.
    EXPECT_EQ(2, system->ProcessPendingEvents(f.AsControl()));
    EXPECT_EQ((std::vector<int32>{9}), Kinds(f));
}

TEST_F(EventsTest, AnotherThreadEndsTheModalLoop) {
    FakeControl f;
    Open(f);
    // The result may be stored before the loop starts or while it waits; in both cases RunModal
    // has to return with 6.
    std::thread worker([&] { system->EndModal(f.AsControl(), 6); });
    system->RunModal(f.AsControl());
    // The loop can return while the worker is still inside EndModal, so the thread must finish
    // before the control it uses goes out of scope.
    worker.join();
    EXPECT_EQ(6, f.modalResult);
}

TEST_F(EventsTest, AModalLoopThatNeverEndsFailsTheGuard) {
    YSKIP_UNLESS_HEADLESS("a real window system may wait for ever");
    FakeControl f;
    Open(f);
    Headless::SetLoopGuard(2.0, 1.0);
    EXPECT_THROW(system->RunModal(f.AsControl()), LoopGuardFailure);
    // The exception leaves RunModal in the middle of its loop, and the depth must still be taken
    // back.
    EXPECT_EQ(0, system->CallDepth());
}

TEST_F(EventsTest, ALoopThatNeverEndsFailsAlsoWhenNestedInACallback) {
    YSKIP_UNLESS_HEADLESS("a real window system may wait for ever");
    FakeControl f, dialog;
    OpenActive(f);
    Open(dialog, Point{300, 300});
    // A message handler that runs a modal loop nobody ends: the callback
    // must not swallow the failure.
    f.onMessage = [&](YControlMessage&) { system->RunModal(dialog.AsControl()); };
    Headless::SetLoopGuard(2.0, 1.0);
    Headless::PostMouse(kEventMouseMoved, 110, 60);
    EXPECT_THROW(system->ProcessPendingEvents(f.AsControl()), LoopGuardFailure);
    // The failure passes through two levels, the inner modal loop and ProcessPendingEvents, and
    // each has to undo its own count.
    EXPECT_EQ(0, system->CallDepth());
}

TEST_F(EventsTest, ControlTimersTickOnTheVirtualClockUntilStopped) {
    FakeControl f;
    Open(f);
    system->SetTimer(f.AsControl(), 0);  // no timer: nothing
    // Stopping a timer that was never set does not create an entry in the control's table.
    EXPECT_EQ(-1, f.table.Find(YWindowSystemCarbon::kTimerTag));
    system->SetTimer(f.AsControl(), 50);
    int slot = f.table.Find(YWindowSystemCarbon::kTimerTag);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(1, f.table.Slot(slot).kind);
    EXPECT_NE(0, f.table.Slot(slot).value);
    // The first tick comes after one whole interval: 50 ms fits five times into 260 ms, at 50,
    // 100, 150, 200 and 250.
    RunFor(0.26);
    EXPECT_EQ(5, f.timerTicks);

    // Replacing keeps one timer.
    system->SetTimer(f.AsControl(), 100);
    // At 100 ms there are three more ticks in 350 ms, which makes 8. Had the 50 ms timer lived on
    // beside the new one, there would be more.
    RunFor(0.35);
    EXPECT_EQ(8, f.timerTicks);
    system->SetTimer(f.AsControl(), 0);
    RunFor(0.5);
    EXPECT_EQ(8, f.timerTicks);
    // A stopped timer keeps its slot in the table; only the ticking ends.
    EXPECT_EQ(slot, f.table.Find(YWindowSystemCarbon::kTimerTag));
}

TEST_F(EventsTest, TimerTicksSwallowExceptions) {
    FakeControl f;
    Open(f);
    f.onTimer = [&] {
        // The fake counts a tick before it calls onTimer, so the first call sees 1. Both a
        // YException and a plain int must be stopped at the timer callback and leave the timer
        // running, or tick 3 would not come to end the loop.
        if (f.timerTicks == 1) throw YException(YString(), YString("x"), 0);
        if (f.timerTicks == 2) throw 42;
        system->EndModal(f.AsControl(), 1);
    };
    system->SetTimer(f.AsControl(), 10);
    system->RunModal(f.AsControl());
    EXPECT_EQ(3, f.timerTicks);
}

TEST_F(EventsTest, TheFrameworkQueueIsDrainedWhileAnyLoopRuns) {
    FakeControl f;
    Open(f);
    QueuedNotify counter(&system->queue);
    counter.Fire();
    counter.Fire();
    EXPECT_EQ(0, counter.calls);
    RunFor(0.05);
    EXPECT_EQ(2, counter.calls);

    // ProcessPendingEvents dispatches what waits and drains too.
    counter.Fire();
    Headless::PostMouse(kEventMouseMoved, 110, 60);
    Headless::PostMouse(kEventMouseMoved, 111, 60);
    // The result counts the window manager's events that were dispatched, here the two moves. The
    // notification drained along with them is not included.
    EXPECT_EQ(2, system->ProcessPendingEvents(f.AsControl()));
    EXPECT_EQ(3, counter.calls);
    EXPECT_EQ(0, system->ProcessPendingEvents(f.AsControl()));
}

TEST_F(EventsTest, TheHandlerDrainsTheQueueOnlyOutsideTheWindowSystemsOwnCalls) {
    FakeControl f;
    OpenActive(f);
    QueuedNotify counter(&system->queue);
    counter.Fire();
    // Dispatched outside any call of the window system: the handler drains.
    Headless::PostMouse(kEventMouseMoved, 110, 60);
    Headless::DrainQueue();
    EXPECT_EQ(1, counter.calls);
    // Inside one (a render here) it leaves the queue alone.
    counter.Fire();
    // Leaves an area to repaint, so that RenderNow has something to draw.
    system->InvalidateRect(f.AsControl(), 0, 0, 10, 10, 1);
    system->RenderNow(f.AsControl());
    EXPECT_EQ(1, counter.calls);
}

TEST_F(EventsTest, WakeRequestsReachTheLoopThroughTheForceThread) {
    FakeControl f;
    Open(f);
    EXPECT_EQ(0, system->ForceThread().wakePending.load());
    // The request is remembered although the thread is not running yet; once started, it finds the
    // pending mark and posts the event.
    system->RequestWake();
    EXPECT_EQ(1, system->ForceThread().wakePending.load());
    // Never started by the window system; started here it posts the event.
    system->ForceThread().Start();
    EventRef event = nullptr;
    // Waits without a limit because the event comes from another thread at an unknown moment. The
    // true takes it off the queue, which makes the test its owner and the release below necessary.
    ASSERT_EQ(noErr, ReceiveNextEvent(kEventDurationForever, true, &event));
    EXPECT_EQ(YWindowSystemCarbon::kWakeUpEventClass, GetEventClass(event));
    EXPECT_EQ(uint32(YWindowSystemCarbon::kWakeForceExecute), GetEventKind(event));
    EXPECT_EQ(nullptr, event->userData);
    ReleaseEvent(event);
    // Terminate only asks the thread to stop; the wait makes sure that it has ended before the
    // fixture is taken down.
    system->ForceThread().Terminate();
    EXPECT_TRUE(system->ForceThread().WaitFor(kYWaitForever));
}

TEST_F(EventsTest, MouseButtonsReportButtonsAndModifiers) {
    Headless::SetButtonState(2);
    Headless::SetKeyModifiers(cmdKey);
    // Button bit 2 gives 0x04 and command gives 0x10, by the same rules as in the modifier table
    // above.
    EXPECT_EQ(0x14u, system->GetMouseButtons());
}
