/*
 * Runs a modal main window and checks which parent each message box of YSetupDialogFeedback gets.
 * The steps are set up before ShowModal, because that call returns only after EndModal.
 */
#include "setup/app/YSetupDialogFeedback.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/dialogs/YProgressWindow.h"
#include "gui/window/YPanel.h"
#include "tests/gui/dialogs/YDialogFixture.h"

namespace {

class YSetupDialogFeedbackTest : public ydialogtest::DialogTest {};

TEST_F(YSetupDialogFeedbackTest, EachBoxSitsOverTheWindowItsOwnerNames) {
    YWindow main(nullptr, YString("main"), YString("main"), 0);
    YSetupDialogFeedback feedback;
    feedback.SetWindow(&main);
    YProgressWindow* progress = nullptr;
    std::vector<YControl*> parents;
    bool answer = false;
    Then([&] {
        feedback.OpenProgress(YString("Working..."), 0, 10, false);
        progress = feedback.Dialogs().GetProgressWindow();
        answer = feedback.AskYesNo(YString("Over the progress window?"), YSetupFeedback::kOverProgress, false);
        feedback.ShowError(YString("Over the mode's window"), YSetupFeedback::kOverWindow);
        feedback.ShowInformation(YString("Without a parent"), YSetupFeedback::kNoParent, false);
        feedback.CloseProgress();
        main.EndModal(1);
    });
    // One handler for each of the three boxes. It records the parent and clicks the first button,
    // without which the call that opened the box would not return.
    for (int i = 0; i < 3; ++i)
        WhenBoxOpens([&](YMessageDialogWindow* box) {
            parents.push_back(box->parentWindow);
            Click(box->buttons[0]);
        });
    EXPECT_EQ(1, main.ShowModal(nullptr));
    ASSERT_NE(nullptr, progress);
    EXPECT_EQ(parents, (std::vector<YControl*>{progress, &main, nullptr}));
    // The first button of the question box therefore counts as yes.
    EXPECT_TRUE(answer);
    EXPECT_EQ(nullptr, feedback.Dialogs().GetProgressWindow());
}

}  // namespace
