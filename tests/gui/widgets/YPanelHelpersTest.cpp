/*
 * These tests drive the helpers that put labels, edit rows and OK/Cancel buttons into a panel or
 * window. Each builds its controls under the fixture's window and checks the links and layouts the
 * helpers leave behind. The tests that compare positions or read and type text call Open() first,
 * and reach controls by a path of ids joined with underscores. The button test needs no opened
 * window, because it looks at pointers, flags and child counts.
 */
#include <gtest/gtest.h>

#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YPanelHelpers.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindows.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// Labels in a two-column grid and the standard OK and Cancel buttons.

namespace {

using PanelHelpersTest = ytest::UiWindowTest;
using Flag = YControl::Flag;

TEST_F(PanelHelpersTest, LabelsGoInFrontOfTheirControlsInATwoColumnGrid) {
    YPanel* panel = new YPanel(window, YString("form"), false);
    // Constructing the layout with the window is enough to register it, so it must exist before
    // layouts[0] is used on the next line.
    new YLayoutBottom(window);
    window->layouts[0]->AddControl(panel);
    YControl* volume = new YPanel(panel, YString("volume"), true);
    YControl* speed = new YPanel(panel, YString("speed"), true);
    YStatic* first = AttachLabel(panel, YString("Volume"), volume);
    YStatic* second = AttachLabel(panel, YString("Speed"), speed);
    EXPECT_EQ("volumeLabel", yfonttest::ToStd(first->id));
    EXPECT_EQ(0, first->layoutratiox);
    EXPECT_EQ(0, first->layoutratioy);
    EXPECT_EQ(100, volume->layoutratiox);
    // A second AttachLabel call has to reuse the grid the first one made. The assertion also
    // guards the layouts[0] access below.
    ASSERT_EQ(1, panel->layouts.count) << "both rows share one grid";
    EXPECT_NE(nullptr, dynamic_cast<YLayoutGrid*>(panel->layouts[0]));
    Open();
    // The + 1 lets the label's right edge touch the control's left edge without overlapping it.
    EXPECT_LT(first->posx + first->sizex, volume->posx + 1) << "label left of its control";
    EXPECT_EQ(first->posx, second->posx);
    EXPECT_LT(first->posy, second->posy) << "one row each";
    volume->SetVisible(false);
    EXPECT_FALSE(first->HasFlag(Flag::Visible)) << "the label follows its control";
    EXPECT_TRUE(second->HasFlag(Flag::Visible));
}

TEST_F(PanelHelpersTest, OkAndCancelEndTheModalWindowAndOkIsTheDefault) {
    YOkCancelButtons only;
    // With false as the last argument no Cancel button is made and its pointer stays null.
    YAddOkCancelButtons(only, window, false);
    ASSERT_NE(nullptr, only.ok);
    EXPECT_EQ(nullptr, only.cancel);
    EXPECT_EQ("okbutton", yfonttest::ToStd(only.ok->id));
    EXPECT_EQ(20, only.ok->minclientsizey);
    EXPECT_TRUE(only.ok->HasFlag(Flag::DefaultButton));
    EXPECT_EQ(1, window->children.count);

    YOkCancelButtons both;
    YAddOkCancelButtons(both, window, true);
    ASSERT_NE(nullptr, both.cancel);
    EXPECT_EQ("cancelbutton", yfonttest::ToStd(both.cancel->id));
    // The second call adds two buttons beside the earlier one, 1 + 2 = 3, and places them in a
    // layout of its own.
    EXPECT_EQ(3, window->children.count);
    EXPECT_NE(only.layout, both.layout);
    EXPECT_FALSE(both.cancel->HasFlag(Flag::DefaultButton));
}

TEST_F(PanelHelpersTest, AnAddedEditIsAnEmptyLabelledRowThatTakesTyping) {
    YPanel* panel = new YPanel(window, YString("form"), false);
    window->SetClientControl(panel);
    YEdit* name = panel->AddEdit(YString("Name"), YString("name"));
    YEdit* city = panel->AddEdit(YString("City"), YString("city"));
    EXPECT_EQ(panel, name->parent);
    EXPECT_EQ("", yfonttest::ToStd(name->GetText()));
    // The edit refers to its label through companionControl; the cast gives null if that is
    // missing or not a YStatic.
    YStatic* label = dynamic_cast<YStatic*>(name->companionControl);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("nameLabel", yfonttest::ToStd(label->id));
    ASSERT_EQ(1, panel->layouts.count) << "both rows share one grid";
    Open();
    EXPECT_LT(label->posx, name->posx);
    EXPECT_LT(name->posy, city->posy);
    EXPECT_EQ("Name", ui.Text("w_form_nameLabel"));
    ui.Type("w_form_city", "Oslo");
    EXPECT_EQ("Oslo", yfonttest::ToStd(city->GetText()));
    EXPECT_EQ("", yfonttest::ToStd(name->GetText()));
}

TEST_F(PanelHelpersTest, ContentIsForwardedToTheLabelOfAControl) {
    YPanel* panel = new YPanel(window, YString("form"), false);
    window->SetClientControl(panel);
    YEdit* name = panel->AddEdit(YString("Name"), YString("name"));
    YEdit* bare = new YEdit(panel, YString("bare"), YString("keep"));
    Open();
    // Each pass uses a different text, so the second cannot succeed on what the first left in the
    // label.
    for (bool locked : {true, false}) {
        YSharedContent* content = nullptr;
        YSharedContent::Create(content);
        content->data.SetText(YString(locked ? "Full name" : "Surname"));
        if (locked) {
            ForwardContent(name, content);
            ForwardContent(bare, content);
        } else {
            ForwardContentUnlocked(name, content);
        }
        // The caller's reference is given up before the label is read, so the shown text must not
        // depend on it.
        YSharedContent::Release(content);
        EXPECT_EQ(locked ? "Full name" : "Surname", ui.Text("w_form_nameLabel"));
    }
    EXPECT_EQ("keep", yfonttest::ToStd(bare->GetText())) << "a control without a label is left alone";
}

}  // namespace
