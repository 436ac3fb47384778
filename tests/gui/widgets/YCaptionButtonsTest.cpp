#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/style/YTexturedStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindows.h"
#include "tests/gfx/bitmap/YFontFixture.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// The caption bar of the textured style: a panel with the standard buttons,
// right to left in a fixed order, made once and then shown or hidden.

namespace {

using Flag = YControl::Flag;
using CaptionButtonsTest = ytest::UiWindowTest;
using Instance = YTexturedStyle::ControlCaptionInstance;

// The visible caption buttons from right to left.
std::string Order(YControl* control) {
    Instance* instance = YTexturedStyle::CaptionInstanceOf(control);
    if (instance == nullptr || !instance->panel->HasFlag(Flag::Visible))
        return "";
    std::vector<std::pair<int32, std::string>> shown;
    for (YControl* button : instance->buttons)
        if (button != nullptr && button->HasFlag(Flag::Visible))
            shown.push_back({-button->posx, yfonttest::ToStd(button->id)});
    std::sort(shown.begin(), shown.end());
    std::string out;
    for (const auto& [x, name] : shown)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

TEST_F(CaptionButtonsTest, AWindowGetsCloseMinimizeAndCollapseFromRightToLeft) {
    window->SetCaptionFlags(1 | 4);
    window->SetFlag(Flag::Collapsable, true);
    Open();
    EXPECT_EQ("Close Minimize Collapse", Order(window));
    Instance* instance = YTexturedStyle::CaptionInstanceOf(window);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(YControlType::CaptionButton, instance->buttons[Instance::kClose]->controltype);
    EXPECT_FALSE(instance->buttons[Instance::kClose]->HasFlag(Flag::TabStop));
    EXPECT_GT(instance->panel->sizex, 200);
}

TEST_F(CaptionButtonsTest, AChildPanelGetsNoCloseAndASwitchedOffCaptionKeepsItsButtons) {
    auto* panel = ykit::Overlay(new YPanel(window, YString("box"), true), 20, 20, 200, 120);
    panel->SetCaption(YString("Group"), YCaptionType::Normal);
    panel->SetCaptionFlags(1);
    panel->SetFlag(Flag::Collapsable, true);
    Open();
    EXPECT_EQ("Collapse", Order(panel)) << "only top-level windows get Close";
    Instance* instance = YTexturedStyle::CaptionInstanceOf(panel);
    ASSERT_NE(nullptr, instance);
    YControl* collapse = instance->buttons[Instance::kCollapse];

    panel->SetCaptionType(YCaptionType::None);
    windows->defaultStyle->PrepareControl(panel);
    EXPECT_EQ("", Order(panel));
    panel->SetCaptionType(YCaptionType::Normal);
    windows->defaultStyle->PrepareControl(panel);
    EXPECT_EQ("Collapse", Order(panel));
    EXPECT_EQ(collapse, instance->buttons[Instance::kCollapse]) << "the same button again";

    // Deleting the children keeps the caption panel.
    new YPanel(panel, YString("inner"), false);
    panel->DeleteChildren(0);
    ASSERT_EQ(1, panel->children.count);
    EXPECT_EQ(instance->panel, panel->children[0]);

    // The collapse button collapses its control.
    ui.Click("w_box_CaptionPanel_Collapse");
    EXPECT_TRUE(panel->HasFlag(Flag::Collapsed));

    // Releasing the control removes the caption panel and its record.
    windows->defaultStyle->ReleaseControl(panel);
    EXPECT_EQ(nullptr, YTexturedStyle::CaptionInstanceOf(panel));
    EXPECT_EQ(0, panel->children.count);
}

}  // namespace
