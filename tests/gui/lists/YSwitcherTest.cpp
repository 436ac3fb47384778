/*
 * Covers a control that steps through a value by popup menu, wheel, keys and two arrow buttons.
 * Each test gives Make a value, opens the window and then sends real input through ui, comparing
 * the value with the number of notices counted. Menu choices are queued before the click that
 * opens the menu, because they have to run while it is up.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YEnumNames.h"
#include "gui/lists/YMenu.h"
#include "gui/lists/YSwitcher.h"
#include "gui/values/YValueList.h"
#include "gui/values/YValueNumber.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using ListValue = YValueList<char const*, char const* const*, int>;
const char* const kItems[] = {"Sine", "Square", "Saw", "Noise", "Silence"};

// Clicks row index of the popup menu that is open now.
void ClickMenuRow(int32 index) {
    YWindowSystem* system = YControl::GetWindowSystem();
    auto* menu = dynamic_cast<YMenu*>(system->GetActiveWindow());
    // A failed ASSERT leaves only this helper; the calling test goes on and fails on its own
    // checks.
    ASSERT_NE(nullptr, menu) << "no menu is open";
    const YRect bounds = system->GetWindowBounds(menu);
    const YRect row = menu->GetItemRect(index);
    // The menu is itself the window, so its position plus the row's rectangle gives the screen
    // point, with no control offset between.
    const double x = bounds.left + (row.left + row.right) / 2;
    const double y = bounds.top + (row.top + row.bottom) / 2;
    YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, x, y);
    YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, x, y);
}

class SwitcherTest : public ytest::UiWindowTest {
protected:
    YSwitcher* Make(YValue* value) {
        auto* s = ykit::Overlay(new YSwitcher(window, YString("sw"), value, true), 20, 20, 200, 24);
        s->OnNotify.AddHandler(&counter, &Counter::On);
        // Outside the window's layouts: the buttons get their sizes here.
        s->ComputeMinimalSizeRecursive();
        return s;
    }
    struct Counter : YEventTarget {
        int32 count = 0;
        void On(YOnNotifyParams*) { ++count; }
    } counter;
};

}  // namespace

TEST_F(SwitcherTest, ItsMenuListsEveryStepAndTheThirdEntryGivesStepTwo) {
    auto* value = new ListValue(YLink<int32>(0), kItems, 5);
    YSwitcher* s = Make(value);
    Open();
    EXPECT_TRUE(s->HasMenu());
    EXPECT_EQ(YStdCursor::Link, s->GetCursorAt(10, 10, nullptr));
    // Row 2 counts from zero, so this picks the third entry, "Saw", and the value becomes 2.
    ui.Then([] { ClickMenuRow(2); });
    ui.Click("w_sw");
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(2, value->GetIndex());
    EXPECT_EQ("Saw", ykit::Ascii(s->content->data.text));
    EXPECT_EQ(1, counter.count);
}

TEST_F(SwitcherTest, TheWheelMovesWholeStepsAndTheKeysAndButtonsOneIncrement) {
    auto* value = new ListValue(YLink<int32>(3), kItems, 5);
    YSwitcher* s = Make(value);
    Open();
    // Two notches at once take the value from 3 to 1.
    ui.Wheel("w_sw", -2);
    EXPECT_EQ(1, value->GetIndex()) << "-240 is two steps down";
    // The keys below go to the focused control.
    s->SetFocus();
    ui.Key("Up");
    EXPECT_EQ(2, value->GetIndex());
    ui.Key("Down");
    ui.Key("Down");
    EXPECT_EQ(0, value->GetIndex());
    ui.Key("Down");
    EXPECT_EQ(0, value->GetIndex()) << "at the first step nothing changes";
    ui.Click("w_sw_Up");
    EXPECT_EQ(1, value->GetIndex());
    ui.Click("w_sw_Down");
    EXPECT_EQ(0, value->GetIndex());
    // The wheel counts once although it moved two steps, Up once, Down twice, and each arrow
    // button once: 6. The Down at step 0 changed nothing and adds none.
    EXPECT_EQ(6, counter.count) << "one notice per change";
}

TEST_F(SwitcherTest, AValueWithoutStepsHasNoMenuButStillSteps) {
    // No whole number lies in the range: no steps.
    auto* value = new YValueNumber<double, double, 0>(YLink<double>(0.5), 0.2, 0.8);
    value->SetIncrements(0.1, 0.1);
    YSwitcher* s = Make(value);
    Open();
    ASSERT_EQ(0, value->GetStepCount());
    EXPECT_FALSE(s->HasMenu());
    EXPECT_NE(YStdCursor::Link, s->GetCursorAt(10, 10, nullptr));
    // Asking for the menu directly opens nothing either and answers -1.
    EXPECT_EQ(-1, s->ShowValueMenu());
    ui.Click("w_sw");
    EXPECT_TRUE(ui.IsOpen("w")) << "no menu took the click";
    EXPECT_DOUBLE_EQ(0.5, value->GetValue());
    ui.Click("w_sw_Up");
    ui.Wheel("w_sw", 1);
    // One button click and one wheel notch add 0.1 each: 0.5 becomes 0.7. The sum is compared with
    // a tolerance, as 0.1 has no exact binary form.
    EXPECT_NEAR(0.7, value->GetValue(), 1e-12);
}

TEST_F(SwitcherTest, TheArrowsPointAlongTheOrientation) {
    YSwitcher* s = Make(new ListValue(YLink<int32>(0), kItems, 5));
    Open();
    struct Case {
        bool vertical;
        int32 first, second;
    } cases[] = {{true, YStdIcon::Down, YStdIcon::Up}, {false, YStdIcon::Right, YStdIcon::Left}};
    // The first icon of a case belongs to upButton and the second to downButton, in the order of
    // the arrows array.
    for (const Case& c : cases) {
        s->SetArrowOrientation(c.vertical);
        YControlContent* arrows[2] = {s->upButton, s->downButton};
        const int32 icons[2] = {c.first, c.second};
        for (int32 i = 0; i < 2; ++i) {
            // GetContent gives the caller a reference, which the Release at the end of each pass
            // hands back.
            YSharedContent* shown = arrows[i]->GetContent();
            EXPECT_EQ(int32(YContentData::kImageStdIcon), shown->data.imageKind) << c.vertical;
            EXPECT_EQ(icons[i], shown->data.imageValue.index) << c.vertical << " arrow " << i;
            YSharedContent::Release(shown);
        }
    }
    ui.Click("w_sw_Up");
    EXPECT_EQ(1, counter.count) << "the arrows still step the value";
}
