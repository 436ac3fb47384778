#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YModule.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "tests/support/YUiWindowTest.h"

// The ways a window closes besides its close box: Escape, losing the
// activation, and the question of a window that must confirm, all driven
// through posted input on the headless Mac backend.

using Flag = YControl::Flag;

namespace {

int questions = 0;
bool answer = true;

bool CountingQuestion(YSharedContent*, YControl*) {
    ++questions;
    return answer;
}

class ClosePathsTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        auto* style = new ykit::TestStyle();
        style->ReplaceRenderer(new ykit::WindowRenderer());
        StartWindows(style);
        questions = 0;
        answer = true;
        YWindowCloseQuestion = &CountingQuestion;
        main = NewWindow("main", 100);
        dialog = NewWindow("dialog", 400);
    }
    void TearDown() override {
        delete dialog;
        delete main;
        YWindowCloseQuestion = &YDefaultCloseQuestion;
        UiWindowTest::TearDown();
    }
    static YWindow* NewWindow(const char* id, int32 x) { return UiWindowTest::NewWindow(id, id, x, 100, 200, 120); }
    // Shown without a modal run, and made the active window.
    void Open(YControl* w) {
        w->Show();
        w->ActivateWindow();
        ui.Settle();
    }

    YWindow* main = nullptr;
    YWindow* dialog = nullptr;
};

}  // namespace

TEST_F(ClosePathsTest, EscapeEndsAModalDialogWithTwo) {
    Open(main);
    ui.ThenWaitForWindow("dialog").ThenKey("Escape");
    EXPECT_EQ(2, dialog->ShowModal(main));
    EXPECT_FALSE(ui.IsOpen("dialog"));
    EXPECT_TRUE(ui.IsOpen("main"));
    EXPECT_TRUE(ui.Done());
}

TEST_F(ClosePathsTest, EscapeClosesAWindowOnlyWhenItClosesOnEscape) {
    Open(main);
    Open(dialog);
    dialog->SetFlag(Flag::CloseOnEscape, false);
    ui.Key("Escape");
    EXPECT_TRUE(ui.IsOpen("dialog")) << "Escape left to the controls";

    dialog->SetFlag(Flag::CloseOnEscape, true);
    ui.Key("Escape");
    EXPECT_FALSE(ui.IsOpen("dialog"));
    EXPECT_FALSE(dialog->HasFlag(Flag::Shown));
    EXPECT_TRUE(ui.IsOpen("main"));
}

// A window opened with ShowWindow has no modal run waiting for a result:
// closing it hides it instead of storing a result nobody reads.
TEST_F(ClosePathsTest, EscapeHidesAWindowOpenedWithoutAModalRun) {
    Open(main);
    dialog->ShowWindow();
    ui.Settle();
    ASSERT_TRUE(ui.IsOpen("dialog"));
    ui.Key("Escape");
    EXPECT_FALSE(ui.IsOpen("dialog"));
    EXPECT_FALSE(dialog->HasFlag(Flag::WindowOpen));
}

TEST_F(ClosePathsTest, AClaimingWindowClosesWhenAnotherWindowIsActivated) {
    Open(main);
    dialog->SetFlag(Flag::ModalClaimsClicks, true);
    dialog->SetFlag(Flag::ConfirmClose, true);
    Open(dialog);
    ui.Click("main");
    EXPECT_FALSE(ui.IsOpen("dialog"));
    EXPECT_EQ(1, questions) << "asked like the close box";

    // Without the flag the window stays when it loses the activation.
    dialog->SetFlag(Flag::ModalClaimsClicks, false);
    Open(dialog);
    ui.Click("main");
    EXPECT_TRUE(ui.IsOpen("dialog"));
}

TEST_F(ClosePathsTest, AConfirmingWindowAsksOncePerCloseAndNoKeepsItOpen) {
    Open(main);
    Open(dialog);
    dialog->SetFlag(Flag::ConfirmClose, true);
    answer = false;
    ui.Key("Escape");
    EXPECT_EQ(1, questions);
    EXPECT_TRUE(ui.IsOpen("dialog"));

    answer = true;
    ui.Key("Escape");
    EXPECT_EQ(2, questions);
    EXPECT_FALSE(ui.IsOpen("dialog"));

    // A modal run asks too, and No keeps it running.
    answer = false;
    ui.ThenWaitForWindow("dialog").ThenKey("Escape").Then([this] {
        EXPECT_TRUE(ui.IsOpen("dialog"));
        answer = true;
    });
    ui.ThenKey("Escape");
    EXPECT_EQ(2, dialog->ShowModal(main));
    EXPECT_EQ(4, questions);
}

TEST_F(ClosePathsTest, TheWindowManagersCloseRequestAsksAConfirmingWindowFirst) {
    Open(main);
    dialog->SetFlag(Flag::ConfirmClose, true);
    auto closeRequest = [this] {
        YCarbon::Headless::ClickCloseBox(
            static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(dialog)));
    };
    // A modal run: No keeps it running, Yes ends it with 2.
    answer = false;
    ui.ThenWaitForWindow("dialog").Then(closeRequest).Then([this, closeRequest] {
        EXPECT_EQ(1, questions);
        EXPECT_TRUE(ui.IsOpen("dialog"));
        answer = true;
        closeRequest();
    });
    EXPECT_EQ(2, dialog->ShowModal(main));
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(2, questions);
    EXPECT_FALSE(ui.IsOpen("dialog"));
    EXPECT_TRUE(ui.IsOpen("main"));

    // A window without a run: No keeps it open.
    dialog->ShowWindow();
    ui.Settle();
    answer = false;
    closeRequest();
    ui.Settle();
    EXPECT_EQ(3, questions);
    EXPECT_TRUE(ui.IsOpen("dialog"));
    EXPECT_TRUE(dialog->HasFlag(Flag::WindowOpen));
}
