#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "YWindowTestKit.h"
#include "tests/gui/window/YHeadlessWindowTest.h"
#include "app/YModule.h"
#include "app/YSynchronizationObject.h"
#include "app/YThread.h"
#include "core/YColor.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer_ToWindow.h"
#include "gui/window/YControlInvalidator.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonPasteboard.h"
#include "platform/YCarbonWindows.h"

// Real controls in a headless window of the Mac backend: platform input
// travels the backend's loop into the control tree, and what the controls
// paint ends up in the window's pixels.

using namespace YCarbon;
using Flag = YControl::Flag;
using Message = YControlMessage;

namespace {

// The window renderer, marking only the control itself, counting paints.
class WindowRenderer : public YRenderer_ToWindow {
public:
    WindowRenderer() : YRenderer_ToWindow(0) {}
    void PaintControl(YControl* control, const YRect* rect) override {
        ++paints;
        YRenderer_ToWindow::PaintControl(control, rect);
    }
    int32 paints = 0;
};

class WindowStyle : public ykit::TestStyle {
public:
    WindowStyle() { ReplaceRenderer(new WindowRenderer()); }
    WindowRenderer& Painter() { return *static_cast<WindowRenderer*>(renderer_); }
};

using ykit::kBlue;
using ykit::kGreen;
using ykit::kGrey;
using ykit::kRed;
using ykit::Rgba;

// A square of one colour: a press turns it green, the key X blue, and its
// timer counts down to the end of its window's modal run.
class Swatch : public YControl {
public:
    Swatch(YControl* parent, const char* name) : YControl(parent, YString(name)) {}

    bool OnMessage(YControlMessage* message) override {
        kinds.push_back(message->kind);
        if (message->kind == Message::LeftDown) {
            Recolor(kGreen);
            return true;
        }
        if (message->kind == Message::LeftUp)
            return true;
        if (message->kind == Message::KeyDown && message->key == 'X') {
            Recolor(kBlue);
            return true;
        }
        return YControl::OnMessage(message);
    }
    void Paint(YDrawer* drawer) override {
        drawer->FillRectangle(0, 0, drawer->GetWidth() - 1, drawer->GetHeight() - 1, color, 3);
    }
    void OnTimer() override {
        ++ticks;
        color = ticks % 2 == 1 ? kBlue : kRed;
        YControl::OnTimer();
        if (ticks == ticksToRun) {
            StopTimer();
            if (YWindowSystem* system = GetWindowSystem())
                system->EndModal(ownerWindow, 1);
        }
    }
    void Clicked(YOnClickParams* p) { clicks.push_back({p->x, p->y}); }
    // Only drops arrive here in these tests: the request is the path list.
    bool HandleChildRequest(intptr_t request) override {
        const YList<YString>& paths = *reinterpret_cast<const YList<YString>*>(request);
        for (int32 i = 0; i < paths.count; ++i)
            dropped.push_back(ykit::Ascii(paths.items[i]));
        return true;
    }

    void Recolor(const YColor& c) {
        color = c;
        Invalidate();
    }

    YColor color = kRed;
    std::vector<int32> kinds;
    std::vector<YVector2DT<int32>> clicks;
    std::vector<std::string> dropped;
    int32 ticks = 0;
    int32 ticksToRun = 0;
};

// The headless window with the swatches left (10,10 60x30) and right
// (100,10 60x30).
class ControlCarbonTest : public ykit::HeadlessWindowTest {
protected:
    void SetUp() override {
        Start(new WindowStyle());
        window->AddMessageHook(window);
        left = ykit::Overlay(new Swatch(window, "left"), 10, 10, 60, 30);
        right = ykit::Overlay(new Swatch(window, "right"), 100, 10, 60, 30);
        right->color = kBlue;
        Show("Swatches");
    }
    WindowRenderer& Painter() { return static_cast<WindowStyle*>(style)->Painter(); }

    Swatch* left = nullptr;
    Swatch* right = nullptr;
};

}  // namespace

TEST_F(ControlCarbonTest, TheShownWindowShowsWhatItsControlsPaint) {
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(Rgba(kGrey), Pixel(0, 0));
    EXPECT_EQ(Rgba(kGrey), Pixel(199, 99));
    EXPECT_EQ(Rgba(kRed), Pixel(10, 10));
    EXPECT_EQ(Rgba(kRed), Pixel(69, 39));
    EXPECT_EQ(Rgba(kGrey), Pixel(70, 39));
    EXPECT_EQ(Rgba(kBlue), Pixel(130, 20));
}

TEST_F(ControlCarbonTest, APlatformClickReachesTheControlAndRepaintsOnlyWhatChanged) {
    left->OnLeftClick.AddHandler(left, &Swatch::Clicked);
    int32 paintsBefore = Painter().paints;
    Headless::PostMouse(kEventMouseDown, 130, 70);
    Headless::PostMouse(kEventMouseUp, 131, 71);
    Headless::DrainQueue();

    // The press activated the window, then went to the control under it.
    EXPECT_TRUE(window->HasFlag(Flag::WindowActive));
    EXPECT_EQ(left, window->focusedControl);
    EXPECT_EQ((std::vector<int32>{Message::LeftDown, Message::LeftUp}),
              std::vector<int32>(left->kinds.end() - 2, left->kinds.end()));
    EXPECT_TRUE(right->kinds.empty() || right->kinds.back() != Message::LeftDown);
    // The click event ran on the user-interface thread, drained by the loop.
    ASSERT_EQ(1u, left->clicks.size());
    EXPECT_EQ(31, left->clicks[0].x);
    EXPECT_EQ(21, left->clicks[0].y);

    EXPECT_EQ(Rgba(kGreen), Pixel(10, 10));
    EXPECT_EQ(Rgba(kGreen), Pixel(69, 39));
    EXPECT_EQ(Rgba(kBlue), Pixel(130, 20));
    EXPECT_EQ(Rgba(kGrey), Pixel(5, 5));
    // Only the swatch was painted again, not the window or the other swatch.
    EXPECT_EQ(1, Painter().paints - paintsBefore);
}

TEST_F(ControlCarbonTest, KeysGoToTheFocusedControlAndTabMovesTheFocus) {
    Headless::PostMouse(kEventMouseDown, 130, 70);
    Headless::PostMouse(kEventMouseUp, 130, 70);
    Headless::DrainQueue();
    ASSERT_EQ(left, window->focusedControl);

    // Tab moves on to the right swatch; X there turns it blue (it was red).
    right->color = kRed;
    right->Invalidate();
    Headless::PostKey(kEventRawKeyDown, 48, 9);
    Headless::PostKey(kEventRawKeyUp, 48, 9);
    Headless::PostKey(kEventRawKeyDown, 7, 'x');
    Headless::DrainQueue();
    EXPECT_EQ(right, window->focusedControl);
    EXPECT_EQ(Rgba(kBlue), Pixel(130, 20));
    EXPECT_EQ(Rgba(kGreen), Pixel(20, 20));
}

TEST_F(ControlCarbonTest, MovesOverTheWindowChangeTheHoveredControl) {
    // An inactive window ignores moves; a press on its background activates it.
    Headless::PostMouse(kEventMouseMoved, 120, 70);
    Headless::DrainQueue();
    EXPECT_EQ(nullptr, window->hoverChild);
    Headless::PostMouse(kEventMouseDown, 250, 130);
    Headless::PostMouse(kEventMouseUp, 250, 130);
    Headless::PostMouse(kEventMouseMoved, 120, 70);
    Headless::DrainQueue();
    EXPECT_EQ(window, window->focusedControl);
    EXPECT_EQ(left, window->hoverChild);
    EXPECT_TRUE(left->HasFlag(Flag::MouseOver));
    Headless::PostMouse(kEventMouseMoved, 220, 70);
    Headless::DrainQueue();
    EXPECT_EQ(right, window->hoverChild);
    EXPECT_FALSE(left->HasFlag(Flag::MouseOver));
    EXPECT_TRUE(right->HasFlag(Flag::MouseOver));
}

TEST_F(ControlCarbonTest, AControlTimerTicksThroughTheModalLoopAndRepaints) {
    left->ticksToRun = 3;
    window->SetFlag(Flag::WindowOpen, true);
    left->StartTimer(100);
    system->RunModal(window);
    EXPECT_EQ(1, window->modalResult);
    EXPECT_EQ(3, left->ticks);
    // The last tick painted the swatch blue at once.
    EXPECT_EQ(Rgba(kBlue), Pixel(10, 10));
}

TEST_F(ControlCarbonTest, ADropReachesTheControlThatTakesFiles) {
    left->SetFlag(Flag::AcceptsDroppedFiles, true);
    EXPECT_EQ(noErr, Headless::Drop(native, 20, 20,
                                    {Headless::FileURLItem("/data/one.wav"), Headless::HFSItem("/data/two.wav")}));
    EXPECT_EQ((std::vector<std::string>{"/data/one.wav", "/data/two.wav"}), left->dropped);
    // Over the other swatch, which takes no files, nothing is offered.
    EXPECT_EQ(noErr, Headless::Drop(native, 130, 20, {Headless::FileURLItem("/data/three.wav")}));
    EXPECT_TRUE(right->dropped.empty());
    EXPECT_EQ(2u, left->dropped.size());
}

TEST_F(ControlCarbonTest, AClickOnAWindowBlockedByAClaimingDialogEndsTheDialog) {
    YControl* dialog = new YControl(nullptr, YString("dialog"));
    dialog->windowLock = new YERWLock();
    dialog->SetFlag(Flag::NativeWindow, true);
    dialog->SetFlag(Flag::KeepWindowSize, true);
    dialog->SetFlag(Flag::ModalClaimsClicks, true);
    dialog->sizex = 100;
    dialog->sizey = 80;
    windows->windows.Add(dialog);
    system->CreateWindow(dialog, YString("Dialog"), nullptr, {400, 50}, {100, 80}, false);
    dialog->LayoutWindow();
    dialog->parentWindow = window;
    window->childWindows.Add(dialog);
    dialog->SetFlag(Flag::WindowOpen, true);
    system->ShowWindow(dialog);

    size_t kindsBefore = left->kinds.size();
    Headless::PostMouse(kEventMouseDown, 130, 70);
    system->RunModal(dialog);
    EXPECT_EQ(2, dialog->modalResult);
    // The blocked window's control never saw the press.
    EXPECT_EQ(kindsBefore, left->kinds.size());
    delete dialog;
}

namespace {

// Ends its window's modal run from whatever reaches it, noting the thread
// it ran on.
class LoopEnder : public YEventTarget {
public:
    explicit LoopEnder(YControl* w) : window(w) {}
    void End() {
        ranOn = std::this_thread::get_id();
        ++calls;
        YControl::GetWindowSystem()->EndModal(window, 1);
    }
    void Notified(YOnNotifyParams* p) {
        sender = p->sender;
        End();
    }
    void ThreadEnded(YOnThreadNotifyParams* p) {
        thread = p->thread;
        End();
    }
    void Painted(YOnNotifyParams*) { End(); }

    YControl* window;
    std::thread::id ranOn;
    int32 calls = 0;
    YObject* sender = nullptr;
    YThread* thread = nullptr;
};

class FinishingThread : public YThread {
protected:
    int32 Thread() override { return 7; }
};

}  // namespace

TEST_F(ControlCarbonTest, AWorkersNotificationIsHandledOnTheLoopsThread) {
    LoopEnder ender(window);
    left->OnNotify.AddHandler(&ender, &LoopEnder::Notified);
    window->SetFlag(Flag::WindowOpen, true);
    std::thread worker([this] {
        left->FireOnNotify();
        YGlobalWindows->Wake();
    });
    system->RunModal(window);
    worker.join();
    EXPECT_EQ(1, window->modalResult);
    EXPECT_EQ(1, ender.calls);
    EXPECT_EQ(std::this_thread::get_id(), ender.ranOn);
    EXPECT_EQ(left, ender.sender);
}

TEST_F(ControlCarbonTest, AThreadsEndNotificationWakesTheLoopAndRunsOnIt) {
    LoopEnder ender(window);
    FinishingThread finishing;
    finishing.SetEventProcessor(windows);
    finishing.NotifyEvent().AddHandler(&ender, &LoopEnder::ThreadEnded);
    window->SetFlag(Flag::WindowOpen, true);
    finishing.Start();
    system->RunModal(window);
    EXPECT_TRUE(finishing.WaitFor(kYWaitForever));
    EXPECT_EQ(1, ender.calls);
    EXPECT_EQ(std::this_thread::get_id(), ender.ranOn);
    EXPECT_EQ(&finishing, ender.thread);
}

TEST_F(ControlCarbonTest, AWorkersRepaintRequestsRepaintTheirUnionOnceInTheWindow) {
    LoopEnder ender(window);
    YControlInvalidator invalidator(left);
    left->OnPainted.AddHandler(&ender, &LoopEnder::Painted);
    // The new colour reaches the pixels only through the repaint asked for.
    left->color = kGreen;
    window->SetFlag(Flag::WindowOpen, true);
    int32 paintsBefore = Painter().paints;
    std::thread worker([&invalidator] {
        // Holding the thread's list keeps it from looking between the two.
        YControlInvalidatorThread& thread = YControlInvalidatorThread::Instance();
        YSynchronizerScope held(&thread.listLock);
        invalidator.AddDirtyRect({0, 0, 9, 9});
        invalidator.AddDirtyRect({20, 5, 29, 14});
    });
    system->RunModal(window);
    worker.join();
    EXPECT_EQ(1, ender.calls);
    EXPECT_EQ(std::this_thread::get_id(), ender.ranOn);
    EXPECT_EQ(1, Painter().paints - paintsBefore);
    // The swatch is at (10, 10) of the window: the union is (10..39, 10..24).
    EXPECT_EQ(Rgba(kGreen), Pixel(10, 10));
    EXPECT_EQ(Rgba(kGreen), Pixel(39, 24));
    EXPECT_EQ(Rgba(kGreen), Pixel(25, 20));
    EXPECT_EQ(Rgba(kRed), Pixel(40, 10));
    EXPECT_EQ(Rgba(kRed), Pixel(10, 25));
    EXPECT_TRUE(invalidator.PendingRect().IsEmpty());
    left->OnPainted.RemoveTarget(&ender);
}
