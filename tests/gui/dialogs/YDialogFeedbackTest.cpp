/*
 * Drives YDialogFeedback through real windows on the headless toolbox layer. ShowModal and
 * ShowText block in a modal loop, so a test queues its answers with Then or WhenBoxOpens first,
 * and they run from inside that loop. One case calls the feedback object from a worker thread
 * while the main thread sits in ShowModal; the others stay on the test's own thread. Values seen
 * inside the loops are kept in locals for checks after the loops end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "gui/dialogs/YDialogFeedback.h"
#include "gui/dialogs/YMessageDialogWindow.h"
#include "gui/dialogs/YProgressWindow.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

class DialogFeedbackTest : public DialogTest {};

}  // namespace

TEST_F(DialogFeedbackTest, AWorkerDrivesTheProgressWindowAndAsksOverIt) {
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    YDialogFeedback feedback;
    std::thread worker;
    std::string rowText;
    double position = -1;
    bool wasOpen = false;
    bool yes = false;
    // Starts as true, so the EXPECT_FALSE below holds only if the worker stored the answer of
    // IsCancelled.
    bool cancelled = true;
    YControl* questionParent = nullptr;
    YProgressWindow* shown = nullptr;
    Then([&] {
        // The thread starts from inside main's loop, so the loop is already running when the
        // worker begins to open windows.
        worker = std::thread([&] {
            feedback.OpenProgress(YString("Checking..."), 0, 200, false, &main);
            feedback.SetProgress(YString("Verifying..."), 0, 400, 100);
            // Positions are in the units of the range, not fractions: within 0 to 400 the bar gets
            // 100, then 300, and 300 is read back.
            feedback.SetPosition(300);
            YProgressWindow* progress = feedback.GetProgressWindow();
            shown = progress;
            wasOpen = progress != nullptr && progress->HasFlag(Flag::WindowOpen);
            rowText = ykit::Ascii(progress->rowTexts[0]->content->data.text);
            position = progress->bars[0]->position;
            yes = feedback.AskYesNo(YString("Go on?"), progress, false);
            cancelled = feedback.IsCancelled();
            feedback.CloseProgress();
            // Comes last in the worker: it ends main's loop, and the 1 is what ShowModal returns
            // below.
            main.EndModal(1);
        });
    });
    WhenBoxOpens([&](YMessageDialogWindow* box) {
        questionParent = box->parentWindow;
        // "Yes" is the default.
        EXPECT_TRUE(box->buttons[0]->HasFlag(Flag::DefaultButton));
        Click(box->buttons[0]);
    });
    EXPECT_EQ(1, main.ShowModal(nullptr));
    // The worker writes the locals checked below, so they are read after the join.
    worker.join();
    EXPECT_TRUE(wasOpen);
    EXPECT_EQ("Verifying...", rowText);
    EXPECT_DOUBLE_EQ(300, position);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(cancelled);
    // The progress window is closed by now; its address is compared, not followed.
    EXPECT_EQ(shown, questionParent);
    EXPECT_EQ(nullptr, feedback.GetProgressWindow());
}

TEST_F(DialogFeedbackTest, ACancelledWindowKeepsItsStateAndTellsTheCaller) {
    YDialogFeedback feedback;
    feedback.OpenProgress(YString("Downloading..."), 0, 10, true, nullptr);
    YProgressWindow* progress = feedback.GetProgressWindow();
    *progress->cancelled = true;
    EXPECT_TRUE(feedback.IsCancelled());
    // Once cancelled, both updates are dropped: neither 5 nor 7 reaches the row, which stays at 0.
    // Hiding and showing still work.
    feedback.SetProgress(YString("more"), 0, 10, 5);
    feedback.SetPosition(7);
    EXPECT_DOUBLE_EQ(0, progress->GetRowPosition(0));
    feedback.HideProgress();
    EXPECT_FALSE(progress->IsWindowVisible());
    feedback.ShowProgress();
    EXPECT_TRUE(progress->IsWindowVisible());
}

TEST_F(DialogFeedbackTest, TextGoesToTheClipboard) {
    YDialogFeedback feedback;
    feedback.SetClipboardText(YString("0123ABCD"));
    EXPECT_EQ("0123ABCD", ykit::Ascii(YWindowSystemCarbon::GetClipboardText()));
}

TEST_F(DialogFeedbackTest, ATextIsShownInAnEditUnderThePromptUntilOk) {
    YDialogFeedback feedback;
    std::string seen;
    // Queued before ShowText, which does not return until Ok is clicked.
    Then([&] {
        YControl* dialog = OpenDialog();
        ASSERT_NE(nullptr, dialog);
        seen = Text(static_cast<YStatic*>(Find(dialog, "Info"))->content) + " " +
               ykit::Ascii(static_cast<YEdit*>(Find(dialog, "Editor"))->GetText());
        EXPECT_EQ(nullptr, dialog->FindControl(YString("Cancel")));
        Click(Find(dialog, "Ok"));
    });
    feedback.ShowText(YString("Resulting MD5 hash is"), YString("0123ABCD"), nullptr);
    EXPECT_EQ("Resulting MD5 hash is 0123ABCD", seen);
    EXPECT_EQ(nullptr, OpenDialog());
}
