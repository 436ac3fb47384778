/*
 * Drives the wizard dialog through its buttons and compares what is on screen after the clicks.
 * Clicks and checks are queued first, then ShowModal runs the dialog and the queue with it, so the
 * last queued click has to end the dialog. State condenses the wizard into one string, and Expect
 * queues a comparison with it. The page titles are shared contents whose references the fixture
 * keeps until TearDown, when the wizards on the test's stack are gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YEnumNames.h"
#include "gui/dialogs/YWizardWindow.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YColorBox.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutSwitch.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using namespace ydialogtest;
using Flag = YControl::Flag;

namespace {

// Keeps the user on a page while its flag says so.
class VetoingWizard : public YWizardWindow {
public:
    using YWizardWindow::YWizardWindow;
    // Notes the page asked about before answering, so a refused step is recorded as well: a click
    // on page 0 adds "next0 ".
    bool CanGoNext(int32 index) override {
        asked += "next" + std::to_string(index) + " ";
        return !stayForward;
    }
    bool CanGoBack(int32 index) override {
        asked += "back" + std::to_string(index) + " ";
        return true;
    }
    bool stayForward = false;
    std::string asked;
};

class WizardTest : public DialogTest {
protected:
    void TearDown() override {
        for (YSharedContent* title : titles)
            YSharedContent::Release(title);
        DialogTest::TearDown();
    }
    YList<YSharedContent*> Titles(int32 count) {
        YList<YSharedContent*> list;
        for (int32 i = 0; i < count; ++i) {
            // The list carries bare pointers; the reference to release is the one kept in titles,
            // which collects the titles of every call in the test.
            titles.push_back(TextContent(("Step " + std::to_string(i)).c_str()));
            list.Add(titles.back());
        }
        return list;
    }
    // What the user sees: the page shown, whether Previous works and what
    // Next says.
    static std::string State(YWizardWindow& w) {
        // For example "Page1 back Next 1": page 1 visible, Previous enabled, the caption of Next,
        // step 1 of the time line. Two visible pages would run their ids together and fail the
        // comparison.
        std::string shown;
        for (int32 i = 0; i < w.pages.count; ++i)
            if (w.pages.items[i]->HasFlag(Flag::Visible))
                shown += ykit::Ascii(w.pages.items[i]->id);
        return shown + (w.previousButton->HasFlag(Flag::Enabled) ? " back " : " - ") + Text(w.nextButton->content) +
               " " + std::to_string(w.timeLine->currentStep);
    }
    void Expect(YWizardWindow& w, const std::string& state) {
        // The check runs later, inside ShowModal: state is copied because the caller's string is
        // gone by then, and w must outlive the queue.
        ui.Then([this, &w, state] { EXPECT_EQ(state, State(w)); });
    }

    std::vector<YSharedContent*> titles;
};

}  // namespace

TEST_F(WizardTest, ThePageFrameHoldsOnePanelPerPageUnderOneSwitch) {
    for (bool withCancel : {false, true}) {
        YWizardWindow w(nullptr, YString("wizard"), YString("Wizard"), Titles(3), withCancel);
        EXPECT_EQ(w.pagesContainer, w.clientControl);
        EXPECT_EQ("Pages", ykit::Ascii(w.pagesContainer->id));
        EXPECT_TRUE(w.pagesContainer->HasFlag(Flag::HelpFromSubtree));
        ASSERT_EQ(3, w.pages.count);
        ASSERT_EQ(1, w.pagesContainer->layouts.count);
        YLayout* pageSwitch = w.pagesContainer->layouts.items[0];
        EXPECT_EQ(w.pageSwitch, pageSwitch);
        ASSERT_EQ(3, pageSwitch->controls.count);
        for (int32 i = 0; i < 3; ++i) {
            EXPECT_EQ("Page" + std::to_string(i), ykit::Ascii(w.pages.items[i]->id));
            EXPECT_EQ(w.pages.items[i], pageSwitch->controls.items[i]);
        }
        // The button row, then the time line's row above it.
        ASSERT_EQ(2, w.layouts.count);
        YLayout* row = w.layouts.items[0];
        EXPECT_EQ(withCancel ? 3 : 2, row->controls.count);
        EXPECT_EQ("Previous", ykit::Ascii(row->controls.items[0]->id));
        EXPECT_EQ("Next", ykit::Ascii(row->controls.items[1]->id));
        EXPECT_EQ(YStdFont::Large2, w.nextButton->content->data.font);
        if (withCancel) {
            EXPECT_EQ(YModalValue::Cancel, w.cancelButton->modalValue);
        } else {
            EXPECT_EQ(nullptr, w.cancelButton);
        }
        EXPECT_EQ(w.timeLine, w.layouts.items[1]->controls.items[0]);
        EXPECT_EQ(3, w.timeLine->steps->count);
    }
}

TEST_F(WizardTest, NextAndPreviousWalkThePagesAndFinishEndsWithOk) {
    YWizardWindow w(nullptr, YString("wizard"), YString("Wizard"), Titles(3), true);
    Expect(w, "Page0 - Next 0");
    ui.ThenClick("wizard_Next");
    Expect(w, "Page1 back Next 1");
    ui.ThenClick("wizard_Next");
    Expect(w, "Page2 back Finish 2");
    ui.ThenClick("wizard_Previous");
    Expect(w, "Page1 back Next 1");
    // From page 1 the first click leads to page 2 and the second, on Finish, ends the dialog with
    // Ok.
    ui.ThenClick("wizard_Next").ThenClick("wizard_Next");
    EXPECT_EQ(YModalValue::Ok, w.ShowModal(nullptr));
    EXPECT_TRUE(ui.Done());
}

TEST_F(WizardTest, OnePageShowsFinishAtOnce) {
    YWizardWindow w(nullptr, YString("wizard"), YString("Wizard"), Titles(1), false);
    Expect(w, "Page0 - Finish 0");
    // The button keeps its id when its caption reads Finish, so the same click ends the dialog.
    ui.ThenClick("wizard_Next");
    EXPECT_EQ(YModalValue::Ok, w.ShowModal(nullptr));
}

TEST_F(WizardTest, AVetoKeepsThePageAndTheDialogOpen) {
    VetoingWizard w(nullptr, YString("wizard"), YString("Wizard"), Titles(2), true);
    w.stayForward = true;
    ui.ThenClick("wizard_Next");
    Expect(w, "Page0 - Next 0");
    ui.Then([&w] { w.stayForward = false; }).ThenClick("wizard_Next");
    Expect(w, "Page1 back Finish 1");
    // On the last page Finish is asked about too, so a refusal here keeps the dialog from ending
    // with Ok.
    ui.Then([&w] { w.stayForward = true; }).ThenClick("wizard_Next");
    Expect(w, "Page1 back Finish 1");
    ui.ThenClick("wizard_Cancel");
    EXPECT_EQ(YModalValue::Cancel, w.ShowModal(nullptr));
    // Three Next clicks, three questions: page 0 refused, page 0 granted, page 1 refused. Cancel
    // asks nothing.
    EXPECT_EQ("next0 next0 next1 ", w.asked);
}
