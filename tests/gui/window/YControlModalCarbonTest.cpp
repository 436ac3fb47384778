/*
 * Runs real modal loops over the headless toolbox layer and checks how they end, which result they
 * return and what window state is kept. ShowModal blocks, so each test first plans an action with
 * Soon; a timer then runs it from inside the loop, where it ends the dialog, clicks its close box
 * or opens a nested one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "io/YFile.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonWindows.h"
#include "tests/support/YUiWindowTest.h"

using Flag = YControl::Flag;

namespace {

// Windows over the headless toolbox layer, with the real modal loop.
class ModalCarbonTest : public ytest::UiWindowTest {
protected:
    void SetUp() override { StartWindows(new ykit::TestStyle()); }

    // Runs action once on the user-interface thread from inside the loops.
    void Soon(std::function<void()> action) {
        // One action can be waiting at a time, since a second call replaces it. The interval of 0
        // makes the timer fire once.
        pending = std::move(action);
        YCarbon::InstallEventLoopTimer(
            0.05, 0,
            [](YCarbon::EventLoopTimerRef, void* data) {
                auto* self = static_cast<ModalCarbonTest*>(data);
                // Moved out before it runs, because the action may itself call Soon. That would
                // assign to pending while the function stored there was still executing.
                std::function<void()> run = std::move(self->pending);
                run();
            },
            this, &timer);
    }

    YWindow* NewDialog(const char* id, YControl* parentWindow) {
        YWindow* w = new YWindow(parentWindow, YString(id), YString(id), 0);
        w->SetFlag(Flag::AutoDetectMinimalSize, false);
        w->SetFlag(Flag::KeepWindowSize, true);
        w->sizex = 120;
        w->sizey = 90;
        return w;
    }

    YCarbon::EventLoopTimerRef timer = nullptr;
    std::function<void()> pending;
};

}  // namespace

TEST_F(ModalCarbonTest, AWorkerThreadEndsTheModalLoop) {
    YWindow* main = NewDialog("main", nullptr);
    YWindow* dialog = NewDialog("dialog", main);
    std::thread worker;
    // The thread is started from the timer, so the loop is already running when EndModal arrives
    // from outside. The assignment to worker is complete before ShowModal can return, which makes
    // the join below valid.
    Soon([&] { worker = std::thread([&] { dialog->EndModal(7); }); });
    EXPECT_EQ(7, dialog->ShowModal(main));
    worker.join();
    EXPECT_FALSE(dialog->HasFlag(Flag::WindowOpen));
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(0, main->modalResult);
    delete dialog;
    delete main;
}

TEST_F(ModalCarbonTest, TheCloseBoxOfAModalWindowEndsItWithTwo) {
    YWindow* dialog = NewDialog("dialog", nullptr);
    Soon([&] {
        EXPECT_TRUE(dialog->IsWindowVisible());
        YCarbon::Headless::ClickCloseBox(
            static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(dialog)));
    });
    EXPECT_EQ(2, dialog->ShowModal(nullptr));
    EXPECT_FALSE(dialog->IsWindowVisible());
    delete dialog;
}

TEST_F(ModalCarbonTest, AResultForTheParentDuringAChildsLoopIsDropped) {
    YWindow* outer = NewDialog("outer", nullptr);
    YWindow* inner = NewDialog("inner", outer);
    int32 innerResult = 0;
    int32 outerAfterInner = -1;
    Soon([&] {
        // Planned from within the outer loop but run by the inner one, which starts a few lines
        // down. At that moment inner is the modal window in front of outer, so the 4 is dropped
        // and the 5 ends inner.
        Soon([&] {
            EXPECT_EQ(inner, outer->FindModalWindow());
            outer->EndModal(4);
            inner->EndModal(5);
        });
        innerResult = inner->ShowModal(YControl::kKeepParentWindow);
        outerAfterInner = outer->modalResult;
        // Planned only after the inner loop has returned, when outer accepts a result again. If
        // the 4 had been kept, outerAfterInner would not be 0.
        Soon([&] { outer->EndModal(3); });
    });
    EXPECT_EQ(3, outer->ShowModal(nullptr));
    EXPECT_EQ(5, innerResult);
    EXPECT_EQ(0, outerAfterInner);
    delete inner;
    delete outer;
}

TEST_F(ModalCarbonTest, ADialogThatSavesOnConfirmationOnlyKeepsItsStateOnlyWhenAccepted) {
    YWindow* dialog = NewDialog("filedialog", nullptr);
    dialog->SetFlag(Flag::SaveStateOnConfirmOnly, true);
    const YString path = dialog->GetStateFilePath();
    Soon([&] {
        YCarbon::Headless::ClickCloseBox(
            static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(dialog)));
    });
    EXPECT_EQ(2, dialog->ShowModal(nullptr));
    EXPECT_FALSE(YFile::Exists(path));

    // The same dialog is shown a second time. Result 2 above left no state file behind, while
    // result 1 counts as a confirmation and writes it.
    Soon([&] { dialog->EndModal(1); });
    EXPECT_EQ(1, dialog->ShowModal(nullptr));
    EXPECT_TRUE(YFile::Exists(path));
    delete dialog;
}

TEST_F(ModalCarbonTest, AWindowReopensWhereItWasHidden) {
    YWindow* first = NewDialog("placed", nullptr);
    first->Show();
    first->SetWindowPosition(200, 150);
    first->Hide();
    // The second window shares nothing with this one but its id, so the position has to come back
    // from what was saved under that id.
    delete first;

    YWindow* again = NewDialog("placed", nullptr);
    again->Show();
    const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(again);
    EXPECT_EQ(200, bounds.left);
    EXPECT_EQ(150, bounds.top);
    EXPECT_TRUE(again->HasFlag(Flag::PlacementRestored));
    again->Hide();
    delete again;
}
