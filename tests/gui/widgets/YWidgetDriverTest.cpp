/*
 * The tests put a widget on the fixture's window, bring the window up, act on the widget through
 * the driver `ui`, and then read the widget's own state or the window's pixels. The driver finds a
 * widget by a name built from the window's id and the widget's, such as "w_ok" for "ok" in window
 * "w". Most tests call Open() before the first driver action. The modal test instead queues its
 * actions ahead of ShowModal, which returns only when the window has ended.
 */
#include <gtest/gtest.h>

#include "app/YModule.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/widgets/YSelector.h"
#include "gui/widgets/YZoomer.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"
#include "platform/YCarbon.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// Each widget in a window of the default style, used through the UI driver
// as a user would: clicks, the wheel and keys posted to the headless window
// system.

using Flag = YControl::Flag;

using WidgetDriverTest = ytest::UiWindowTest;

TEST_F(WidgetDriverTest, AButtonEndsItsModalWindowWithItsValue) {
    ykit::Overlay(new YButton(window, YString("ok"), kYButtonOk), 20, 20, 80, 24);
    ykit::Overlay(new YButton(window, YString("cancel"), kYButtonCancel), 120, 20, 80, 24);
    ui.ThenWaitForWindow("w").ThenClick("w_cancel");
    EXPECT_EQ(2, window->ShowModal(nullptr));
    ui.ThenWaitForWindow("w").ThenClick("w_ok");
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_TRUE(ui.Done());
}

TEST_F(WidgetDriverTest, ACheckBoxTogglesOnEachClick) {
    auto* box = ykit::Overlay(new YCheckBox(window, YString("box"), nullptr, YStateLink()), 20, 20, 18, 18);
    Open();
    EXPECT_EQ(0, box->GetState());
    ui.Click("w_box");
    EXPECT_EQ(1, box->GetState());
    ui.Click("w_box");
    EXPECT_EQ(0, box->GetState());
}

TEST_F(WidgetDriverTest, TheWheelMovesAScrollBar) {
    auto* bar = ykit::Overlay(new YScrollBar(window, YString("bar"), 0, 0, 100, 0, 10, 1), 20, 20, 16, 150);
    Open();
    // A negative wheel step raises the position and a positive one lowers it. Only the direction
    // is checked, so the distance of a step can change freely.
    ui.Wheel("w_bar", -1);
    const int32 moved = bar->GetRange().position;
    EXPECT_GT(moved, 0);
    ui.Wheel("w_bar", 1);
    EXPECT_LT(bar->GetRange().position, moved);
}

TEST_F(WidgetDriverTest, TheWheelOverAZoomedZoomerMovesItsView) {
    auto* zoomer =
        ykit::Overlay(new YZoomer(window, YString("zoom"), 1, 0.0, 100.0, 0, 1.0), 20, 20, 240, 18);
    // A quarter of the range 0 to 100 gives a page of 25 and leaves the view room to move. With
    // the whole range in view the wheel would have nothing to scroll.
    zoomer->SetZoom(0.25, false);
    Open();
    const double page = zoomer->pageSize;
    const double before = zoomer->position;
    ui.Wheel("w_zoom_ScrollBar", -1);
    EXPECT_NE(before, zoomer->position);
    EXPECT_EQ(page, zoomer->pageSize) << "moved, not zoomed";
}

TEST_F(WidgetDriverTest, AClickOnASelectorSelectsTheOptionUnderIt) {
    auto* selector = ykit::Overlay(new YSelector(window, YString("choice"), nullptr, false), 20, 20, 240, 24);
    for (const char* text : {"One", "Two", "Three"}) {
        YSharedContent* option = nullptr;
        YSharedContent::Create(option);
        option->data.SetText(YString::FromText(text));
        selector->AddOption(option);
        YSharedContent::Release(option);
    }
    Open();
    // The click lands in the middle of the selector: 240 pixels for three options is 80 each, and
    // x = 120 falls in the second, whose value is 1. The key below moves on from there.
    ui.Click("w_choice");
    EXPECT_EQ(1, selector->GetValue()) << "the middle option";
    ui.Key("Right");
    EXPECT_EQ(2, selector->GetValue());
}

TEST_F(WidgetDriverTest, AProgressBarFillsUpToItsPosition) {
    auto* bar = ykit::Overlay(new YProgressBar(window, YString("progress"), 0.0, 1.0), 20, 20, 200, 20);
    bar->SetPosition(0.5);
    Open();
    YControl& found = ui.Get("w_progress");
    ASSERT_EQ(bar, &found);
    YBitmap picture;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &picture));
    const int32 y = found.windowOffset.y + found.sizey / 2;
    // With the bar 200 wide and half full, the samples lie 50 and 150 pixels in, well away from
    // the edge of the fill near 100.
    const uint8* filled = picture.PixelAt(found.windowOffset.x + found.sizex / 4, y);
    const uint8* empty = picture.PixelAt(found.windowOffset.x + found.sizex * 3 / 4, y);
    EXPECT_NE(0, std::memcmp(filled, empty, 3)) << "the filled half looks different";
}
