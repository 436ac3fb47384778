/*
 * Checks how a tracker and a rotator turn mouse, wheel, key and message input into changes of the
 * value objects they hold. A test overlays controls on the fixture's window, opens it, and sends
 * input through helpers that convert control coordinates to screen points and settle the UI before
 * returning. Expectations then read the value object through the pointer the test kept, so those
 * reads must come before a control that owns the value is deleted. Tests of saved state and value
 * replacement call the control directly and never open the window. Controls passed through the
 * watch helper share one notification count.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YEnumNames.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/values/YValueNumber.h"
#include "gui/widgets/YTracker.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YWindowSystem.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

// The tracker and the knob in a window of the default style, driven with
// posted mouse, wheel and key input.

namespace {

using Number = YValueNumber<double, double, 0>;

// 0..1000 from start, one unit per step.
Number* MakeNumber(int32 start = 500) {
    auto* n = new Number(YLink<double>(start), 0, 1000);
    n->SetIncrements(1, 10);
    // The default differs from the usual start of 500, so a reset to it shows up as a change.
    n->SetDefaultValue(100);
    return n;
}

// A whole number refuses a text without digits (a real one reads it as 0).
YValueNumber<int32, int32, 1>* MakeWhole() {
    auto* n = new YValueNumber<int32, int32, 1>(YLink<int32>(500), 0, 1000);
    n->SetIncrements(1, 10);
    return n;
}

class ValueControlTest : public ytest::UiWindowTest {
protected:
    // Screen point of a point of the control.
    void At(YControl* c, int32 x, int32 y, double& gx, double& gy) {
        // The sum runs from window origin to control offset to point: with the window's left edge
        // at 100 and a control offset of 20, x = 20 becomes 140 on the screen.
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        gx = bounds.left + c->windowOffset.x + x;
        gy = bounds.top + c->windowOffset.y + y;
    }
    void Mouse(uint32_t kind, YControl* c, int32 x, int32 y, uint16_t button = YCarbon::kEventMouseButtonPrimary,
               uint32_t modifiers = 0) {
        double gx = 0, gy = 0;
        At(c, x, y, gx, gy);
        YCarbon::SynthesizeMouse(kind, gx, gy, button, 1, modifiers);
        // Settling here lets the callers check values and counts right after the call.
        ui.Settle();
    }
    // Press at (x, y), move to (x, y + dy), release there.
    void Drag(YControl* c, int32 x, int32 y, int32 dy, uint16_t button, uint32_t modifiers) {
        // A negative dy drags upward, which raises the value. The release repeats the last dragged
        // point, so it adds no movement of its own.
        Mouse(YCarbon::kEventMouseDown, c, x, y, button, modifiers);
        Mouse(YCarbon::kEventMouseDragged, c, x, y + dy, button, modifiers);
        Mouse(YCarbon::kEventMouseUp, c, x, y + dy, button, modifiers);
    }
    void Wheel(YControl* c, int32 delta, uint32_t modifiers = 0) {
        double gx = 0, gy = 0;
        // Aims at the middle of the control, so the wheel event lands on the control under test.
        At(c, c->sizex / 2, c->sizey / 2, gx, gy);
        YCarbon::SynthesizeWheel(gx, gy, delta, modifiers);
        ui.Settle();
    }
    // Adds up the notifications of every watched control in a test, so expected counts are totals
    // and not per control.
    int32 notices = 0;
    struct Counter : YEventTarget {
        int32* count;
        void On(YOnNotifyParams*) { ++*count; }
    } counter;
    template <class C>
    C* Watch(C* c) {
        // The counter has no target until this assignment, so it must come before the handler is
        // registered. The control is returned so that the call can wrap its creation.
        counter.count = &notices;
        c->OnNotify.AddHandler(&counter, &Counter::On);
        return c;
    }
};

}  // namespace

TEST_F(ValueControlTest, AKnobDraggedUpMovesFourStepsAPixelAndOneWithCommand) {
    const struct {
        uint32_t modifiers;
        int32 dy;
        int32 expected;
    } cases[] = {{0, -10, 540}, {YCarbon::cmdKey, -10, 510}, {0, 5, 480}};
    // With four steps a pixel, 10 pixels up give 500 + 40 = 540 and 5 pixels down give 500 - 20 =
    // 480. Command cuts the rate to one step, so 10 pixels up give 510.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers);
        Number* n = MakeNumber();
        auto* knob = ykit::Overlay(new YRotator(window, YString("knob"), n, true), 20, 20, 40, 40);
        Open();
        Drag(knob, 20, 30, c.dy, YCarbon::kEventMouseButtonPrimary, c.modifiers);
        EXPECT_EQ(c.expected, n->GetValue());
        EXPECT_FALSE(knob->dragging);
        // The next round puts a new knob at the same place, so the old one has to go first. The
        // value is read before this, since the knob was created as its owner.
        delete knob;
    }
}

TEST_F(ValueControlTest, AWheelNotchMovesAKnobOneStepAndATrackerFour) {
    Number* kn = MakeNumber();
    Number* tn = MakeNumber();
    auto* knob = Watch(ykit::Overlay(new YRotator(window, YString("knob"), kn, true), 20, 20, 40, 40));
    auto* tracker = Watch(ykit::Overlay(new YTracker(window, YString("tr"), tn, true, nullptr, false), 80, 20, 200, 20));
    Open();
    Wheel(knob, 1);
    Wheel(tracker, 1);
    EXPECT_EQ(501, kn->GetValue());
    EXPECT_EQ(504, tn->GetValue());
    // Two notches down take 2 * 4 = 8 steps from 504, giving 496. They arrive as one event and so
    // add one notification, the third in total.
    Wheel(tracker, -2);
    EXPECT_EQ(496, tn->GetValue());
    EXPECT_EQ(3, notices);
    // Half a notch rounds toward zero: nothing moves, nothing is told.
    YControlMessage half;
    // A full notch is a delta of 120. The tracker also stays put at 60, so the notch count is cut
    // to zero before the factor of four applies; otherwise it would move two steps.
    half.kind = YControlMessage::Wheel;
    half.wheelDelta = 60;
    knob->OnMessage(&half);
    tracker->OnMessage(&half);
    ui.Settle();
    EXPECT_EQ(501, kn->GetValue());
    EXPECT_EQ(496, tn->GetValue());
    EXPECT_EQ(3, notices);
}

TEST_F(ValueControlTest, ARightClickGivesTheDefaultAndOnAnIntervalDragsTheTopLimit) {
    Number* kn = MakeNumber();
    Number* tn = MakeNumber();
    auto* knob = ykit::Overlay(new YRotator(window, YString("knob"), kn, true), 20, 20, 40, 40);
    auto* tracker = ykit::Overlay(new YTracker(window, YString("tr"), tn, true, nullptr, false), 80, 20, 200, 20);
    Number* low = MakeNumber(200);
    Number* high = MakeNumber(300);
    auto* interval = ykit::Overlay(new YTracker(window, YString("iv"), low, true, high, true), 80, 60, 200, 20);
    Open();
    const auto right = YCarbon::kEventMouseButtonSecondary;
    Mouse(YCarbon::kEventMouseDown, knob, 20, 20, right);
    Mouse(YCarbon::kEventMouseUp, knob, 20, 20, right);
    Mouse(YCarbon::kEventMouseDown, tracker, 150, 10, right);
    Mouse(YCarbon::kEventMouseUp, tracker, 150, 10, right);
    EXPECT_EQ(100, kn->GetValue());
    EXPECT_EQ(100, tn->GetValue());
    // The press and the release both place the top limit at the pointer.
    const double at = YControl::GetWindowSystem() != nullptr
                          ? interval->GetEffectiveStyle()->TrackerValueFromPosition(interval, 150)
                          : 0.0;
    Mouse(YCarbon::kEventMouseDown, interval, 150, 10, right);
    Mouse(YCarbon::kEventMouseUp, interval, 150, 10, right);
    EXPECT_EQ(200, low->GetValue());
    EXPECT_DOUBLE_EQ(at * 1000, high->GetValue());
    // Guards against a pointer position that happens to match the starting limit, where the check
    // above would pass without any movement.
    EXPECT_NE(300, high->GetValue());
}

TEST_F(ValueControlTest, OptionMovesAnIntervalsTopLimitAndCrossedLimitsSwapOnRedraw) {
    Number* low = MakeNumber(200);
    Number* high = MakeNumber(300);
    auto* interval = ykit::Overlay(new YTracker(window, YString("iv"), low, true, high, true), 20, 20, 200, 20);
    Open();
    YControlMessage wheel;
    wheel.kind = YControlMessage::Wheel;
    wheel.wheelDelta = 120;
    // The flag directs the wheel to the top limit: one notch is four steps, 300 to 304, while the
    // bottom limit keeps its 200.
    wheel.flags = YControlMessage::Option;
    interval->OnMessage(&wheel);
    EXPECT_EQ(200, low->GetValue());
    EXPECT_EQ(304, high->GetValue());
    Wheel(interval, 1, YCarbon::optionKey);
    EXPECT_EQ(200, low->GetValue());
    EXPECT_GT(high->GetValue(), 304);
    interval->SetFocus();
    // Option+Home sends the top limit to 0, below the bottom limit of 200, and the swap leaves 0
    // and 200. End without Option then sends the bottom limit from 0 to 1000, past 200, and the
    // second swap leaves 200 and 1000.
    ui.Key("option+Home");
    EXPECT_EQ(0, low->GetValue()) << "the top limit went below the bottom: the two swapped";
    EXPECT_EQ(200, high->GetValue());
    ui.Key("End");
    EXPECT_EQ(200, low->GetValue());
    EXPECT_EQ(1000, high->GetValue()) << "swapped again";
    EXPECT_EQ("200.0000 .. 1000.0000", ykit::Ascii(interval->content->data.text));
}

// The built-in style with a value box: the last 40 pixels of a tracker.
class ThumbStyle : public YBuiltinStyle {
public:
    // The right and bottom edges are inclusive, hence the - 1. For a tracker 240 wide the box
    // spans 200 to 239, so a click at 220 hits it and one at 100 does not.
    YRect GetTrackerValueButtonRect(YControl* control) override {
        const int32 w = control->DisplayedWidth();
        return YRect{w - 40, 0, w - 1, control->DisplayedHeight() - 1};
    }
};

TEST_F(ValueControlTest, AClickOnTheThumbAsksForTheTextAndOnlyAParsedAnswerCounts) {
    ThumbStyle thumbStyle;
    thumbStyle.LoadDefinition(windows);
    window->SetStyle(&thumbStyle);
    auto* n = MakeWhole();
    auto* tracker = Watch(ykit::Overlay(new YTracker(window, YString("tr"), n, true, nullptr, false), 20, 20, 240, 20));
    Open();
    EXPECT_EQ(YStdCursor::Link, tracker->GetCursorAt(220, 10, nullptr));
    // The refused text leaves both value and count alone. The last case clicks at 20, far from the
    // thumb, where Shift is what brings up the dialog.
    const struct {
        int32 x;
        uint32_t modifiers;
        const char* typed;
        int32 value;
        int32 notices;
    } cases[] = {
        {220, 0, "abc", 500, 0},
        {220, 0, "250", 250, 1},
        {20, YCarbon::shiftKey, "300", 300, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = c.typed;
        // The answers are queued before the click, because the dialog opens during the release and
        // must be filled in and closed before that call returns.
        ui.ThenWaitForWindow("edittext")
            .Then([typed] { YWindowAutomation::TypeText(YString(typed.c_str())); })
            .ThenClick("edittext_Ok");
        Mouse(YCarbon::kEventMouseDown, tracker, c.x, 10, YCarbon::kEventMouseButtonPrimary, c.modifiers);
        // The count before the release is that of the previous case: 0, 0 and then 1.
        EXPECT_EQ(c.notices == 0 ? 0 : c.notices - 1, notices) << "the press alone changes nothing";
        Mouse(YCarbon::kEventMouseUp, tracker, c.x, 10, YCarbon::kEventMouseButtonPrimary, c.modifiers);
        EXPECT_TRUE(ui.Done());
        EXPECT_EQ(c.value, n->GetValue());
        EXPECT_EQ(c.notices, notices);
    }
    // Beside the thumb a click jumps there, and no dialog opens.
    Mouse(YCarbon::kEventMouseDown, tracker, 100, 10);
    Mouse(YCarbon::kEventMouseUp, tracker, 100, 10);
    EXPECT_FALSE(ui.IsOpen("edittext"));
    // Adding 0.5 before the cast rounds to the nearest whole number, so a share of 0.4186 gives
    // 419.
    EXPECT_EQ(int32(thumbStyle.TrackerValueFromPosition(tracker, 100) * 1000 + 0.5), n->GetValue());
    EXPECT_EQ(3, notices);
    delete tracker;
    // The style is a local object, so the window must let go of it before the test returns.
    window->SetStyle(nullptr);
}

TEST_F(ValueControlTest, TheDefaultStylesThumbSitsAtTheValueAndAClickOnItAsksForTheText) {
    auto* n = new Number(YLink<double>(50), 0, 100);
    auto* tracker = Watch(ykit::Overlay(new YTracker(window, YString("tr"), n, true, nullptr, false), 20, 20, 200, 20));
    Open();
    YStyle* style = tracker->GetEffectiveStyle();
    const YRect thumb = style->GetTrackerThumbRect(tracker);
    ASSERT_FALSE(thumb.IsEmpty());
    const int32 x = (thumb.left + thumb.right) / 2;
    const int32 y = (thumb.top + thumb.bottom) / 2;
    EXPECT_NEAR(0.5, style->TrackerValueFromPosition(tracker, x), 0.02) << "the thumb stands where the value is";
    EXPECT_EQ(YStdCursor::Link, tracker->GetCursorAt(x, y, nullptr));
    ui.ThenWaitForWindow("edittext")
        .Then([] { YWindowAutomation::TypeText(YString("75")); })
        .ThenClick("edittext_Ok");
    Mouse(YCarbon::kEventMouseDown, tracker, x, y);
    EXPECT_EQ(50, n->GetValue()) << "the press alone changes nothing";
    Mouse(YCarbon::kEventMouseUp, tracker, x, y);
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(75, n->GetValue());
    EXPECT_EQ(1, notices);
    // The thumb follows the value; where it was, a click now jumps.
    const YRect moved = style->GetTrackerThumbRect(tracker);
    // The new thumb must lie wholly to the right of the old one, or the click at the old centre
    // would open the dialog again instead of jumping.
    EXPECT_GT(moved.left, thumb.right);
    Mouse(YCarbon::kEventMouseDown, tracker, x, y);
    Mouse(YCarbon::kEventMouseUp, tracker, x, y);
    EXPECT_FALSE(ui.IsOpen("edittext"));
    // The tolerance is needed because 100 units are spread over at most 200 pixels, so a pixel is
    // worth about half a unit or more.
    EXPECT_NEAR(50, n->GetValue(), 1.0);
    delete tracker;
}

TEST_F(ValueControlTest, ATrackerDragsOneStepAPixelWithCommandOrTheMiddleButton) {
    const struct {
        uint16_t button;
        uint32_t modifiers;
    } cases[] = {{YCarbon::kEventMouseButtonPrimary, YCarbon::cmdKey}, {YCarbon::kEventMouseButtonTertiary, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Number* n = MakeNumber();
        auto* tracker = ykit::Overlay(new YTracker(window, YString("tr"), n, true, nullptr, false), 20, 20, 200, 20);
        Open();
        // Ten pixels up at one step each give 510. A jump to x = 50 on a tracker 200 wide would
        // land near a quarter of the range instead.
        Drag(tracker, 50, 10, -10, c.button, c.modifiers);
        EXPECT_DOUBLE_EQ(510, n->GetValue()) << "a relative drag, not a jump to x";
        EXPECT_FALSE(tracker->relativeDrag);
        delete tracker;
    }
}

TEST_F(ValueControlTest, AnIntervalSavesItsTopLimitAsMaxValueAndAMissingOneIsTheDefault) {
    Number* low = MakeNumber(200);
    Number* high = MakeNumber(300);
    // Set apart from the 100 that the bottom limit has as its default, so the last check shows
    // whose default was used.
    high->SetDefaultValue(900);
    auto* interval = new YTracker(window, YString("iv"), low, true, high, true);
    YXmlItem saved;
    interval->SaveState(saved);
    // Both limits are moved to the ends of the range, 0 and 1000, so only the load can bring back
    // 200 and 300.
    low->SetNormalized(0.0);
    high->SetNormalized(1.0);
    interval->LoadState(saved);
    EXPECT_DOUBLE_EQ(200, low->GetValue());
    EXPECT_DOUBLE_EQ(300, high->GetValue());
    YXmlItem bare;
    bare.SetAttribute(YString("value"), YString("150"));
    interval->LoadState(bare);
    EXPECT_DOUBLE_EQ(150, low->GetValue());
    EXPECT_DOUBLE_EQ(900, high->GetValue());
}

TEST_F(ValueControlTest, ADragIsMeasuredFromTheLastPointerPositionSinceThePointerStays) {
    Number* n = MakeNumber();
    auto* knob = ykit::Overlay(new YRotator(window, YString("knob"), n, true), 20, 20, 40, 40);
    Open();
    Mouse(YCarbon::kEventMouseDown, knob, 20, 30);
    Mouse(YCarbon::kEventMouseDragged, knob, 20, 25);
    EXPECT_DOUBLE_EQ(520, n->GetValue());
    // Five pixels at four steps add 20 to 520. Measured from the press, the distance would be 10
    // pixels and the result 560.
    Mouse(YCarbon::kEventMouseDragged, knob, 20, 20);
    EXPECT_DOUBLE_EQ(540, n->GetValue()) << "5 more pixels, not 10 from the press";
    Mouse(YCarbon::kEventMouseUp, knob, 20, 20);
}

TEST_F(ValueControlTest, ReplacingAValueWithItselfKeepsItAndAnotherOneDeletesTheOld) {
    Number* n = MakeNumber(250);
    auto* tracker = new YTracker(window, YString("tr"), n, true, nullptr, false);
    // The tracker already owns this value, so deleting the old one without comparing the pointers
    // would leave it holding a dead object.
    tracker->SetValue(n, true);
    EXPECT_EQ(n, tracker->value);
    EXPECT_DOUBLE_EQ(250, n->GetValue()) << "still alive";
    Number* other = MakeNumber(300);
    tracker->SetValue(other, false);  // deletes n, which it owned
    EXPECT_EQ("300.0000", ykit::Ascii(tracker->content->data.text));
    delete tracker;  // leaves other, which it does not own
    EXPECT_DOUBLE_EQ(300, other->GetValue());
    // Passing false left ownership with the test, so it has to free this value itself.
    delete other;
}
