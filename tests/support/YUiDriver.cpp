/*
 * Drives a test's windows with made-up mouse and keyboard input, and sets up and takes down the
 * window system such tests run on. Direct calls post their input at once and then settle, so the
 * test sees the handlers' results on return. The Then calls only queue steps on the player's
 * script, which run later, in order. A direct call reports trouble by throwing Failure; a script
 * failure becomes a test failure through the handler set in the constructor. Window lookups and
 * bounds go through the one window system that System() returns, so it must be running first.
 */
#include "tests/support/YUiDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/YModule.h"
#include "core/YSharedBuffer.h"
#include "gui/window/YControl.h"
#include "gui/window/YInputScript.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"

namespace ytest {

namespace {

using YWindowAutomation::FromUtf8;
using YWindowAutomation::ToUtf8;

YWindowSystem& System() {
    YWindowSystem* system = YControl::GetWindowSystem();
    if (system == nullptr)
        throw YWindowAutomation::Failure("no window manager is running");
    return *system;
}

// Ends every open modal run, so that a test whose script failed goes on.
void EndOpenRuns() {
    if (YGlobalWindows == nullptr)
        return;
    YList<YControl*>& windows = YGlobalWindows->windows;
    for (int32 i = 0; i < windows.count; ++i)
        if (windows.items[i]->HasFlag(YControl::Flag::WindowOpen))
            System().EndModal(windows.items[i], -1);
}

}  // namespace

struct UiDriver::Player {
    YInputScript script;
    // Adds the step and plays on (the player stops whenever it runs out).
    void Queue(YInputScript::Step step, const std::string& text) {
        script.Add(std::move(step), text);
        script.Start();
    }
};

UiDriver::UiDriver() : player_(new Player()) {
    player_->script.SetFailureHandler([](const YInputScript::Failure& failure) {
        // ADD_FAILURE marks the test failed without leaving the handler, so the open runs are
        // still ended afterwards.
        ADD_FAILURE() << "UI step \"" << failure.step << "\": " << failure.reason;
        EndOpenRuns();
    });
}

UiDriver::~UiDriver() { delete player_; }

YControl* UiDriver::Find(const std::string& qualifiedId) const {
    return YWindowAutomation::Find(FromUtf8(qualifiedId));
}

YControl& UiDriver::Get(const std::string& qualifiedId) const {
    return YWindowAutomation::Require(FromUtf8(qualifiedId));
}

std::string UiDriver::Text(const std::string& qualifiedId) const {
    return ToUtf8(YWindowAutomation::Text(Get(qualifiedId)));
}

bool UiDriver::IsOpen(const std::string& windowId) const {
    YControl* window = Find(windowId);
    // A missing id counts as closed, just like a hidden window or a control that is no window.
    // Waiting for a misspelt id to close therefore succeeds at once.
    return window != nullptr && window->IsWindow() && YWindowAutomation::IsWindowShown(window);
}

void UiDriver::Click(const std::string& qualifiedId) {
    YWindowAutomation::Click(Get(qualifiedId));
    Settle();
}

void UiDriver::ClickAt(int x, int y) {
    YWindowAutomation::ClickAt(x, y);
    Settle();
}

void UiDriver::Type(const std::string& qualifiedId, const std::string& text) {
    // Click settles before the text is typed, so handlers of the click have run by the time the
    // keys arrive.
    Click(qualifiedId);
    YWindowAutomation::TypeText(FromUtf8(text));
    Settle();
}

void UiDriver::Key(const std::string& name) {
    YWindowAutomation::PressKey(name);
    Settle();
}

void UiDriver::Wheel(const std::string& qualifiedId, int notches) {
    YControl& control = Get(qualifiedId);
    const YVector2DT<int32> at = ScreenPoint(qualifiedId, control.sizex / 2, control.sizey / 2);
    YCarbon::SynthesizeWheel(at.x, at.y, notches);
    Settle();
}

void UiDriver::Hover(const std::string& qualifiedId, int x, int y) {
    Mouse(YCarbon::kEventMouseMoved, qualifiedId, x, y);
}

void UiDriver::Press(const std::string& qualifiedId, int x, int y) {
    Mouse(YCarbon::kEventMouseDown, qualifiedId, x, y);
}

// Posts one drag event at the target, with no points in between. Press, DragTo and Release each
// settle on their own, so a test can look at the state between them.
void UiDriver::DragTo(const std::string& qualifiedId, int x, int y) {
    Mouse(YCarbon::kEventMouseDragged, qualifiedId, x, y);
}

void UiDriver::Release(const std::string& qualifiedId, int x, int y) {
    Mouse(YCarbon::kEventMouseUp, qualifiedId, x, y);
}

void UiDriver::Mouse(uint32_t kind, const std::string& qualifiedId, int x, int y) {
    const YVector2DT<int32> at = ScreenPoint(qualifiedId, x, y);
    YCarbon::SynthesizeMouse(kind, at.x, at.y);
    Settle();
}

YVector2DT<int32> UiDriver::ScreenPoint(const std::string& qualifiedId, int x, int y) const {
    YControl& control = Get(qualifiedId);
    // The owner window is needed for the bounds below, and input aimed at a control not displayed
    // would land on whatever else is there.
    if (control.ownerWindow == nullptr || !control.IsDisplayed())
        throw YWindowAutomation::Failure("control \"" + qualifiedId + "\" is not on the screen");
    const YRect bounds = System().GetWindowBounds(control.ownerWindow);
    // x and y count from the control's own corner and are not checked against its size. With a
    // window at 200,150, a control offset of 10,30 and the point 5,5, the result is 215,185.
    return {bounds.left + control.windowOffset.x + x, bounds.top + control.windowOffset.y + y};
}

bool UiDriver::WaitForWindow(const std::string& windowId, bool open, double seconds) {
    // The deadline is on the event clock. The window is looked at before the deadline is, so even
    // 0 seconds gives one settled look.
    const double end = YCarbon::GetCurrentEventTime() + seconds;
    for (;;) {
        Settle();
        if (IsOpen(windowId) == open)
            return true;
        if (YCarbon::GetCurrentEventTime() >= end)
            return false;
        // Lets the virtual clock move on to the next timer.
        YCarbon::EventRef event = nullptr;
        // The event is taken off the queue (true), so it must be dispatched here or it would be
        // lost. When nothing arrives in 0.01 seconds the loop just looks again.
        if (YCarbon::ReceiveNextEvent(0.01, true, &event) == YCarbon::noErr) {
            YCarbon::EventHold hold(event);
            YCarbon::SendEventToEventTarget(event, YCarbon::GetEventDispatcherTarget());
        }
    }
}

// Stops early once a round dispatched nothing and left the queue empty. The cap of four rounds
// keeps handlers that go on posting input from holding the test forever, so events may remain
// afterwards.
void UiDriver::Settle() {
    // Handlers queued by the input may post more input of their own.
    for (int round = 0; round < 4; ++round) {
        const int32 dispatched = System().ProcessPendingEvents(nullptr);
        YCarbon::Headless::DrainQueue();
        if (dispatched == 0 && YCarbon::Headless::QueuedEventCount() == 0)
            break;
    }
}

// Returns before the step has run: whatever the step captured by reference must live until then.
UiDriver& UiDriver::Then(std::function<void()> step) {
    player_->Queue(
        [step] {
            step();
            return true;
        },
        "step");
    return *this;
}

UiDriver& UiDriver::ThenClick(const std::string& qualifiedId) {
    const YString id = FromUtf8(qualifiedId);
    player_->Queue(
        [id] {
            // The control is looked up when the step runs, so it may belong to a window that an
            // earlier step opens.
            YWindowAutomation::Click(YWindowAutomation::Require(id));
            return true;
        },
        "click " + qualifiedId);
    return *this;
}

UiDriver& UiDriver::ThenType(const std::string& qualifiedId, const std::string& text) {
    ThenClick(qualifiedId);
    const YString typed = FromUtf8(text);
    player_->Queue(
        [typed] {
            YWindowAutomation::TypeText(typed);
            return true;
        },
        "type " + text);
    return *this;
}

UiDriver& UiDriver::ThenKey(const std::string& name) {
    YCarbon::NamedKey key;
    // Checks the name while queuing, so a misspelt key throws at the caller; the looked-up key
    // itself is not used.
    if (!YCarbon::LookupKeyName(name, key))
        throw YWindowAutomation::Failure("unknown key \"" + name + "\"");
    player_->Queue(
        [name] {
            YWindowAutomation::PressKey(name);
            return true;
        },
        "key " + name);
    return *this;
}

UiDriver& UiDriver::ThenWaitForWindow(const std::string& windowId, bool open) {
    const double limit = 10;
    // Shared by the copies of the step, and negative until its first run. Time spent in earlier
    // steps thus does not count: queued at 3 and first run at 12, the step gives up at 22.
    auto end = std::make_shared<double>(-1);
    player_->Queue(
        [this, windowId, open, end, limit] {
            const double now = YCarbon::GetCurrentEventTime();
            if (*end < 0)
                *end = now + limit;
            if (IsOpen(windowId) == open)
                return true;
            if (now >= *end)
                throw YWindowAutomation::Failure("the window did not " + std::string(open ? "open" : "close"));
            // Not finished yet: the script keeps the step and tries it again.
            return false;
        },
        "wait for " + windowId);
    return *this;
}

bool UiDriver::Done() const { return player_->script.Finished(); }

}  // namespace ytest

// --- The window fixture ----------------------------------------------------------

#include "gfx/bitmap/YFont.h"
#include "gui/window/YPanel.h"
#include "tests/support/YUiWindowTest.h"

namespace ytest {

void UiWindowTest::SetUp() {
    YStartFontEngine();
    fontEngine_ = true;
    StartWindows(nullptr);
    window = NewWindow("w", "Window", 200, 150, 360, 220);
}

// The driver goes first, with its queued steps, then the window, then the window system. The
// global pointer is cleared before its object is deleted, and the font engine ends last, only if
// SetUp started it.
void UiWindowTest::TearDown() {
    driver_.reset();
    delete window;
    window = nullptr;
    YGlobalWindows = nullptr;
    delete windows;
    windows = nullptr;
    YCarbon::Headless::Reset();
    if (fontEngine_) YShutdownFontEngine();
    fontEngine_ = false;
}

void UiWindowTest::StartWindows(YStyle* style) {
    YCarbon::Headless::Reset();
    windows = new YWindows(nullptr, style, nullptr);
    YGlobalWindows = windows;
}

namespace {

void PlaceWindow(YWindow* window, int32 x, int32 y, int32 width, int32 height) {
    window->sizex = width;
    window->sizey = height;
    // The bounds include their last pixel: x 200 with width 360 gives 200 to 559.
    System().SetWindowBounds(window, YRect{x, y, x + width - 1, y + height - 1});
}

}  // namespace

YWindow* UiWindowTest::NewWindow(const char* id, const char* title, int32 x, int32 y, int32 width, int32 height) {
    YWindow* made = new YWindow(nullptr, YString(id), YString(title), 0);
    // These flags keep the given size and position in force, which tests using screen coordinates
    // depend on.
    made->SetFlag(YControl::Flag::AutoDetectMinimalSize, false);
    made->SetFlag(YControl::Flag::KeepWindowSize, true);
    made->SetFlag(YControl::Flag::MoveToScreenCenter, false);
    PlaceWindow(made, x, y, width, height);
    return made;
}

void UiWindowTest::Place(int32 x, int32 y, int32 width, int32 height) { PlaceWindow(window, x, y, width, height); }

void UiWindowTest::Open() {
    window->ShowWindow();
    ui.Settle();
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for it.
    ASSERT_TRUE(ui.IsOpen("w"));
}

}  // namespace ytest
