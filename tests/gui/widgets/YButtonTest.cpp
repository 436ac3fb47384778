/*
 * Checks push buttons in their roles: plain, switchable, grouped as radio buttons, modal,
 * repeating, and with an info row. Most tests make a button on the fixture's window, drive it by
 * Click, messages or attributes, and look at its state, the repaint list and the event log. State
 * changes at once, while click and notify handlers are queued until ProcessEvents runs, so the log
 * is read after that call. Reading Repainted also empties it, so a later reading covers just the
 * steps since the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/draw/YDrawer.h"
#include "gui/widgets/YButton.h"
#include "core/YException.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YLayout.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;
using Message = YControlMessage;

namespace {

// Answers one shape colour and control alpha; records fills.
class FillRecorder : public YDrawer {
public:
    // The index shows up in the red part, so index 2 gives red 20. Alpha 199 becomes the round
    // factor 200 once the fade arithmetic adds one.
    YColor GetStdColor(int32 index) override { return {uint8(10 * index), 20, 30, 199}; }
    // Full opacity leaves a fill's alpha as it is, since (a + 1) * 255 >> 8 gives a again for 0 to
    // 255.
    uint8 GetControlAlpha() override { return 255; }
    void FillRectangle(int32 x1, int32 y1, int32 x2, int32 y2, const YColor& c, uint32 op) override {
        // A fill becomes one string of corners, colour and operation, so that a whole paint can be
        // compared as a list and a mismatch is readable.
        fills.push_back(std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2) + " " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                        std::to_string(c.blue) + "," + std::to_string(c.alpha) + " op" + std::to_string(op));
    }
    std::vector<std::string> fills;
};

class ButtonTest : public ywidgettest::WidgetTest {
protected:
    void SetUp() override {
        // The base fixture is set up first because the flag goes on its window.
        WidgetTest::SetUp();
        window->SetFlag(Flag::WindowOpen, true);
    }
    // A text button at (x, 10), 40 x 20, outside every layout.
    template <class B = YButton>
    B* Make(const char* id, int32 x = 10) {
        YSharedContent* c = nullptr;
        YSharedContent::Create(c);
        c->data.SetText(YString(id));
        // The button takes what it needs from the content in its constructor, so the reference
        // from Create can be released right after.
        B* b = ykit::Overlay(new B(window, YString(id), c), x, 10, 40, 20);
        YSharedContent::Release(c);
        // Buttons in a test share one log; a click is recorded as the id and the point, a
        // notification as the id alone. The order of entries is therefore the order across
        // buttons.
        b->OnClick.AddHandler(&log, &EventLog::Clicked);
        b->OnNotify.AddHandler(&log, &EventLog::Notified);
        return b;
    }
    Message At(int32 kind, int32 x, int32 y) { return Msg(kind, x, y); }
    // Key code 13 is Return. A key message has no useful point, so it is sent with 0,0.
    Message Return(int32 kind) { return Msg(kind, 0, 0, 13); }

    // These are references into the log of the base class, which is constructed before them.
    std::vector<std::string>& clicks = log.clicks;
    std::vector<std::string>& notices = log.notices;
};

}  // namespace

TEST_F(ButtonTest, ANewButtonHasTheDefaultsAndCentresItsPrivateContent) {
    YSharedContent* shared = nullptr;
    YSharedContent::Create(shared);
    // LeftTop differs from the centring a button applies, so a button that changed the caller's
    // content in place would be noticed.
    shared->data.alignment = YAlignment::LeftTop;
    auto* b = new YButton(window, YString("b"), shared);
    EXPECT_NE(shared, b->content) << "a shared content is copied";
    EXPECT_EQ(YAlignment::LeftTop, shared->data.alignment);
    EXPECT_EQ(YAlignment::CenterCenter, b->content->data.alignment);
    YSharedContent::Release(shared);

    EXPECT_EQ(YControlType::Button, b->controltype);
    EXPECT_TRUE(b->HasFlag(Flag::HighlightOnHover));
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(1, b->changed);
    // These are the numbers a button writes to its group variable when it is switched on and off.
    // With the defaults, -1 does not collide with a button that is selected by 0.
    EXPECT_EQ(0, b->switchedValue);
    EXPECT_EQ(-1, b->unswitchedValue);
    EXPECT_EQ(1, b->backgroundColor);
    EXPECT_EQ(YModalValue::None, b->modalValue);
    EXPECT_EQ(YStdCursor::Link, b->GetCursorAt(0, 0, nullptr));
}

TEST_F(ButtonTest, StandardButtonsGetTheirCaptionIconAndModalValue) {
    struct Case {
        int32 kind;
        const char* caption;
        int32 icon;
        // Close shares the icon and the modal value of Cancel. Process has no modal value.
        int32 modal;
    } cases[] = {{0, "Ok", YStdIcon::Ok, YModalValue::Ok},
                 {1, "Cancel", YStdIcon::Cancel, YModalValue::Cancel},
                 {2, "Close", YStdIcon::Cancel, YModalValue::Cancel},
                 {3, "Yes", YStdIcon::Ok, YModalValue::Yes},
                 {4, "No", YStdIcon::Cancel, YModalValue::No},
                 {5, "Process", YStdIcon::Process, YModalValue::None}};
    for (const Case& c : cases) {
        auto* b = new YButton(window, YString(), c.kind);
        EXPECT_EQ(c.caption, ykit::Ascii(b->content->data.text));
        EXPECT_EQ(c.icon, b->content->data.imageValue.index);
        EXPECT_EQ(c.modal, b->modalValue) << c.kind;
        // The button holds the one reference to the content built for it.
        EXPECT_EQ(1, b->content->count.load());
    }
    // Kind 6 is one past the last entry of the table. It does not fail but gives a content without
    // flags and no modal value.
    auto* empty = new YButton(window, YString(), 6);
    EXPECT_EQ(0, empty->content->data.flags);
    EXPECT_EQ(YModalValue::None, empty->modalValue);
}

TEST_F(ButtonTest, ASwitchableButtonTogglesOnEachClickAndTellsItsHandlers) {
    YButton* plain = Make("plain");
    YButton* toggle = Make("toggle", 60);
    // Switchable decides two things here: whether a click flips the state, and whether OnNotify
    // fires beside OnClick. The plain button therefore appears among the clicks but not among the
    // notices.
    toggle->switchable = true;
    plain->Click(1, 2);
    toggle->Click(3, 4);
    EXPECT_FALSE(plain->IsChecked());
    EXPECT_TRUE(toggle->IsChecked());
    toggle->Click(5, 6);
    EXPECT_FALSE(toggle->IsChecked());
    EXPECT_TRUE(clicks.empty()) << "handlers run later, on the user-interface thread";
    windows->ProcessEvents();
    EXPECT_EQ((std::vector<std::string>{"plain 1,2", "toggle 3,4", "toggle 5,6"}), clicks);
    EXPECT_EQ((std::vector<std::string>{"toggle", "toggle"}), notices);
}

TEST_F(ButtonTest, AClickWithAModalValueEndsTheWindowsModalLoop) {
    YButton* cancel = Make("cancel");
    cancel->modalValue = YModalValue::Cancel;
    YButton* none = Make("none", 60);
    // A button with the modal value None must not end the loop, so the log holds a single line
    // although two buttons were clicked.
    none->Click(0, 0);
    cancel->Click(0, 0);
    EXPECT_EQ(std::vector<std::string>{"endmodal w 2"}, system->Lines("endmodal"));
}

TEST_F(ButtonTest, ARadioGroupSelectsTheClickedButtonAndRepaintsTheOldOne) {
    // The selection lives in this one number. A button in the group counts as on while the number
    // equals its switchedValue, so at the start r0 is on.
    int32 selected = 0;
    static const char* const kNames[] = {"r0", "r1", "r2"};
    YButton* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = Make(kNames[i], 10 + 50 * i);
        b[i]->switchedValue = i;
        b[i]->groupVariable = &selected;
        b[i]->switchable = true;
    }
    for (int i = 0; i < 3; ++i)
        b[i]->nextInGroup = b[(i + 1) % 3];
    LayOut();

    // The number goes from 0 to 1, so r0 and r1 change their look and are repainted; r2 was off
    // and stays off.
    b[1]->Click(0, 0);
    EXPECT_EQ(1, selected);
    EXPECT_EQ((std::vector<std::string>{"r0", "r1"}), Repainted());
    EXPECT_FALSE(b[0]->IsChecked());
    EXPECT_TRUE(b[1]->IsChecked());

    b[1]->Click(0, 0);
    EXPECT_EQ(1, selected) << "the selected one stays selected";
    EXPECT_TRUE(Repainted().empty());

    // Now a second click writes the unswitchedValue, -1 by default. No member has that as its
    // switchedValue, so the whole group is off.
    b[1]->unswitchable = true;
    b[1]->Click(0, 0);
    EXPECT_EQ(-1, selected) << "an unswitchable one switches the whole group off";
    for (YButton* each : b)
        EXPECT_FALSE(each->IsChecked());

    b[2]->SetChecked(false);
    EXPECT_EQ(2, selected) << "in a group the call selects whatever it is given";
}

TEST_F(ButtonTest, TheStateLinkBindsAnOutsideByteOrCarriesAPlainState) {
    YButton* b = Make("b");
    LayOut();
    int8 outside = 1;
    // The mark is cleared first so that the 1 checked below can come from SetStateLink alone.
    b->changed = 0;
    // The link holds the address of the local byte, so the byte has to live as long as the button
    // is bound to it. Its 1 becomes the button's state at once.
    b->SetStateLink(YStateLink::Bind(&outside));
    EXPECT_EQ(1, b->changed);
    EXPECT_TRUE(b->IsChecked());
    EXPECT_EQ(std::vector<std::string>{"b"}, Repainted());

    b->SetStateLink(YStateLink(0));
    EXPECT_EQ(0, outside) << "a plain state is written through the link";
    EXPECT_EQ(std::vector<std::string>{"b"}, Repainted());
    b->SetStateLink(YStateLink(0));
    EXPECT_TRUE(Repainted().empty()) << "the same value again repaints nothing";

    // An empty link puts the state back on the button's own byte and ends the use of the local
    // one.
    b->SetStateLink(YStateLink());
    EXPECT_EQ(&b->ownState, b->state);
    EXPECT_EQ(std::vector<std::string>{"b"}, Repainted());
}

TEST_F(ButtonTest, TheSwitchedContentIsShownWhileTheButtonIsOn) {
    YButton* b = Make("b");
    YSharedContent* on = nullptr;
    YSharedContent::Create(on);
    on->data.SetText(YString("on"));
    // Giving a switched content also turns on its use, as useSwitchedContent shows. The button
    // keeps it beyond the release of the caller's reference.
    b->SetSwitchedContent(on);
    YSharedContent::Release(on);
    EXPECT_TRUE(b->useSwitchedContent);

    for (bool checked : {false, true}) {
        b->SetChecked(checked);
        YSharedContent* shown = b->GetContent();
        EXPECT_EQ(checked ? "on" : "b", ykit::Ascii(shown->data.text));
        // GetContent hands out a reference of its own: one count for the button and one for the
        // caller, who must release it.
        EXPECT_EQ(2, shown->count.load());
        YSharedContent::Release(shown);
    }
}

TEST_F(ButtonTest, LoadingReadsTheButtonsKeysInOrder) {
    YButton* b = Make("b");
    YXmlItem item;
    item.SetAttribute(YString("switchable"), YString("1"));
    item.SetAttribute(YString("unswitchable"), YString("true"));
    // A number other than 0 counts as on; the 7 itself is not kept as a value, unlike the two
    // group values below it.
    item.SetAttribute(YString("switched"), YString("7"));
    item.SetAttribute(YString("switchedvalue"), YString("3"));
    item.SetAttribute(YString("unswitchedvalue"), YString("-2"));
    // Modal values are given by name here, whereas the switches before it are read as numbers.
    item.SetAttribute(YString("modalvalue"), YString("yes"));
    item.SetAttribute(YString("showbackground"), YString("0"));
    b->LoadFromXml(item);
    EXPECT_TRUE(b->switchable);
    EXPECT_FALSE(b->unswitchable) << "a word reads as 0";
    EXPECT_TRUE(b->IsChecked());
    EXPECT_EQ(3, b->switchedValue);
    EXPECT_EQ(-2, b->unswitchedValue);
    EXPECT_EQ(YModalValue::Yes, b->modalValue);
    EXPECT_EQ(YControlType::NoBackground, b->controltype);
}

TEST_F(ButtonTest, PressAndReleaseInsideClickAndOutsideDoNot) {
    YButton* b = Make("b");
    LayOut();
    // The button covers x 10 to 49 and y 10 to 29, so the release at 20,18 is the point 10,8
    // within it.
    Message down = At(Message::LeftDown, 15, 15), up = At(Message::LeftUp, 20, 18);
    EXPECT_TRUE(b->OnMessage(&down));
    EXPECT_TRUE(b->pressedByMouse);
    EXPECT_TRUE(b->LooksPressed());
    // Bit 8 of the draw state follows the pressed look: set between press and release, clear
    // afterwards.
    EXPECT_NE(0u, b->GetDrawState() & 8);
    EXPECT_TRUE(b->OnMessage(&up));
    EXPECT_FALSE(b->pressedByMouse);
    EXPECT_EQ(0u, b->GetDrawState() & 8);

    // This point is outside the button. The press before it is undone without a click, which
    // leaves one entry in the log.
    Message away = At(Message::LeftUp, 200, 80);
    b->OnMessage(&down);
    b->OnMessage(&away);
    windows->ProcessEvents();
    EXPECT_EQ(std::vector<std::string>{"b 10,8"}, clicks) << "the point is relative to the button";
}

TEST_F(ButtonTest, ReturnClicksTheFocusedButtonAndTheDefaultButtonWhenNothingElseTookIt) {
    YButton* b = Make("b");
    Message down = Return(Message::KeyDown), up = Return(Message::KeyUp);
    // Return works like the mouse: the key going down presses the button, and the click comes when
    // it goes up.
    EXPECT_TRUE(b->OnMessage(&down));
    EXPECT_TRUE(b->pressedByKey);
    EXPECT_TRUE(b->OnMessage(&up));
    EXPECT_FALSE(b->pressedByKey);
    // This is the way of a default button, which is offered keys that no other control took. It
    // needs the same pair of down and up to click.
    EXPECT_TRUE(b->OnUnhandledMessage(&down));
    EXPECT_TRUE(b->OnUnhandledMessage(&up));
    // A key other than Return is not taken, so false lets it go on to others.
    Message other = Return(Message::KeyDown);
    other.key = 'A';
    EXPECT_FALSE(b->OnUnhandledMessage(&other));
    // The release of a Return pressed before the button's window took the
    // keys is swallowed without a click.
    EXPECT_TRUE(b->OnUnhandledMessage(&up));
    windows->ProcessEvents();
    EXPECT_EQ((std::vector<std::string>{"b 0,0", "b 0,0"}), clicks);
}

TEST_F(ButtonTest, AFramelessButtonPaintsOnlyWhenPressedHoveredOrFaint) {
    YButton* b = Make("b");
    // Without the pushed look an idle button has nothing to fill, hence the empty list after the
    // first paint.
    b->SetPushedLook(false);
    b->backgroundColor = 2;
    FillRecorder drawer;
    b->PaintBackground(&drawer);
    EXPECT_TRUE(drawer.fills.empty());

    b->faintIdleBackground = true;
    b->PaintBackground(&drawer);
    // Hovering wins over the faint look although that is still switched on, and the key press
    // below wins over hovering.
    b->SetFlag(Flag::MouseOver, true);
    b->PaintBackground(&drawer);
    b->pressedByKey = true;
    b->PaintBackground(&drawer);
    // Faint: 200 * 5 >> 7; hovered: 200 * 30 >> 8; pressed: inverted, 200 * 230 >> 8;
    // each then scaled by the opacity 255: (a + 1) * 255 >> 8.
    EXPECT_EQ((std::vector<std::string>{"0,0,39,19 20,20,30,7 op1", "0,0,39,19 20,20,30,23 op1",
                                        "0,0,39,19 235,235,225,179 op1"}),
              drawer.fills);
    EXPECT_TRUE(b->HasFlag(Flag::ShowsPressed));
}

TEST_F(ButtonTest, ARepeaterClicksAtOnceThenEverShorterDownToTheMinimum) {
    auto* r = Make<YRepeaterButton>("r");
    Message down = At(Message::LeftDown, 15, 15);
    r->OnMessage(&down);
    // The press starts the first interval and every tick starts another, which makes 1 + 17 = 18
    // intervals.
    for (int i = 0; i < 17; ++i)
        r->OnTimer();
    Message up = At(Message::LeftUp, 15, 15);
    r->OnMessage(&up);
    std::vector<std::string> expected;
    // Each interval is nine tenths of the one before with the fraction dropped, such as 162 to
    // 145. After 43 comes 38, which is raised to the minimum 40. The final 0 is the release
    // stopping the timer.
    for (int ms : {200, 180, 162, 145, 130, 117, 105, 94, 84, 75, 67, 60, 54, 48, 43, 40, 40, 40, 0})
        expected.push_back("timer r " + std::to_string(ms));
    EXPECT_EQ(expected, system->Lines("timer"));
    windows->ProcessEvents();
    EXPECT_EQ(18u, clicks.size()) << "the press and each tick; the release only stops";
}

TEST_F(ButtonTest, TheLoaderBuildsButtonsAndRepeatersOverAText) {
    YXmlItem root;
    YXmlItem* one = root.AddSubItem(YString("button"));
    one->SetAttribute(YString("id"), YString("one"));
    one->SetAttribute(YString("text"), YString("Go"));
    // The element name picks the class, which the casts below confirm. The id is the only
    // attribute given, so the intervals checked later are the defaults.
    root.AddSubItem(YString("repeaterbutton"))->SetAttribute(YString("id"), YString("two"));
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* a = dynamic_cast<YButton*>(window->FindControl(YString("one")));
    auto* r = dynamic_cast<YRepeaterButton*>(window->FindControl(YString("two")));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("Go", ykit::Ascii(a->content->data.text));
    EXPECT_EQ(YModalValue::None, a->modalValue);
    EXPECT_EQ(40, r->minimumInterval);
    EXPECT_EQ(200, r->initialInterval);
}

TEST_F(ButtonTest, AButtonWithInfoShowsALeftAlignedMarkupRow) {
    auto* info = new YButtonWithInfo(window, YString("info"), YString("Update"), YString("Fetch it"), YStdIcon::Ok);
    EXPECT_NE(nullptr, info->content->data.document);
    EXPECT_EQ(YAlignment::LeftCenter, info->content->data.alignment);
    EXPECT_EQ(1, info->content->count.load());
    // An index of -1 is accepted and still gives a markup document, while -2 and 53 are refused.
    auto* plain = new YButtonWithInfo(window, YString("plain"), YString("Update"), YString("Fetch it"), -1);
    EXPECT_NE(nullptr, plain->content->data.document);
    for (int32 bad : {-2, 53}) {
        // When a constructor throws, the new expression frees the memory itself, so nothing is
        // left for the test to delete.
        EXPECT_THROW(new YButtonWithInfo(window, YString(), YString("t"), YString("d"), bad), YException) << bad;
    }
}

TEST_F(ButtonTest, OkAndCancelIconButtonsGoIntoANewFirstBottomLayout) {
    // A layout is there already, so finding the new bottom layout at index 0 proves that it was
    // put in front and not appended.
    new YLayoutTop(window);
    YAddOkIconButtons(window, false);
    ASSERT_EQ(2, window->layouts.count);
    auto* bottom = dynamic_cast<YLayoutBottom*>(window->layouts.items[0]);
    ASSERT_NE(nullptr, bottom);
    auto* ok = dynamic_cast<YButton*>(window->FindControl(YString("buttonok")));
    auto* cancel = dynamic_cast<YButton*>(window->FindControl(YString("buttoncancel")));
    ASSERT_NE(nullptr, ok);
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(YModalValue::Ok, ok->modalValue);
    EXPECT_EQ(YModalValue::Cancel, cancel->modalValue);
    EXPECT_EQ(YStdIcon::Ok, ok->content->data.imageValue.index);
    EXPECT_EQ(YStdIcon::Cancel, cancel->content->data.imageValue.index);
    EXPECT_EQ(bottom, ok->placingLayout);
    EXPECT_EQ(bottom, cancel->placingLayout);
    // With false as second argument both buttons become default buttons, Cancel as well as Ok.
    // With true, as below, Ok does not get the flag.
    EXPECT_TRUE(ok->HasFlag(Flag::DefaultButton));
    EXPECT_TRUE(cancel->HasFlag(Flag::DefaultButton));

    YControl* other = new YControl(window, YString("other"));
    YAddOkIconButtons(other, true);
    EXPECT_FALSE(other->FindControl(YString("buttonok"))->HasFlag(Flag::DefaultButton));
}

TEST_F(ButtonTest, OnlySwitchableOrGroupedButtonsSaveWhetherTheyAreOn) {
    YButton* plain = Make("plain");
    YXmlItem plainItem;
    EXPECT_FALSE(plain->SaveState(plainItem)) << "the base has nothing to keep either";
    EXPECT_FALSE(plainItem.HasAttribute(YString("switched")));
    // The attribute is set by hand so that LoadState has something to pass over; with an empty
    // item the check would prove nothing.
    plainItem.SetAttribute(YString("switched"), YString("1"));
    plain->LoadState(plainItem);
    EXPECT_FALSE(plain->IsChecked()) << "a plain button reads nothing";

    YButton* on = Make("on", 60);
    on->switchable = true;
    on->SetChecked(true);
    YXmlItem item;
    EXPECT_TRUE(on->SaveState(item));
    EXPECT_EQ("1", ykit::Ascii(item.GetAttribute(YString("switched"), YString())));

    YButton* fresh = Make("fresh", 110);
    fresh->switchable = true;
    fresh->LoadState(item);
    EXPECT_TRUE(fresh->IsChecked());
    item.SetAttribute(YString("switched"), YString("0"));
    fresh->LoadState(item);
    EXPECT_FALSE(fresh->IsChecked());

    fresh->SetChecked(true);
    YXmlItem empty;
    fresh->LoadState(empty);
    EXPECT_TRUE(fresh->IsChecked()) << "a missing attribute keeps the current state";
}

TEST_F(ButtonTest, AGroupedButtonSavesItsSelectionAndRestoresOnlyAnOnState) {
    // Two groups with separate variables stand for the state before saving and after loading. Both
    // start at -1, which selects no button.
    int32 saved = -1, restored = -1;
    auto group = [&](int32* variable, const char* prefix, int32 x) {
        std::vector<YButton*> b;
        for (int i = 0; i < 3; ++i) {
            const std::string id = prefix + std::to_string(i);
            // The buttons are 40 wide but 20 apart and overlap. That does no harm, as this test
            // switches them by calls and not by mouse position.
            b.push_back(Make(id.c_str(), x + 20 * i));
            b[i]->switchedValue = i;
            b[i]->groupVariable = variable;
        }
        for (int i = 0; i < 3; ++i)
            b[i]->nextInGroup = b[(i + 1) % 3];
        return b;
    };
    std::vector<YButton*> old = group(&saved, "s", 10);
    std::vector<YButton*> fresh = group(&restored, "r", 150);
    old[2]->SetChecked(true);

    YXmlItem items[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(old[i]->SaveState(items[i])) << "grouped buttons save even when not switchable";
        EXPECT_EQ(i == 2 ? "1" : "0", ykit::Ascii(items[i].GetAttribute(YString("switched"), YString()))) << i;
    }
    fresh[0]->SetChecked(true);
    // If a stored 0 switched the group off, loading the off members after the selected one would
    // wipe out the restored selection. So just the member saved as on writes to the variable.
    fresh[0]->LoadState(items[0]);
    EXPECT_EQ(0, restored) << "an off state does not switch the group off";
    fresh[2]->LoadState(items[2]);
    EXPECT_EQ(2, restored);
    EXPECT_TRUE(fresh[2]->IsChecked());
    EXPECT_FALSE(fresh[0]->IsChecked());
}

TEST_F(ButtonTest, BindingASwitchSetsTheGroupValuesAndOptionsAtOnce) {
    // 7 is neither the switched value 3 nor the unswitched value -5, so the button starts off and
    // both writes below can be told apart.
    int32 selected = 7;
    YButton* b = Make("b");
    LayOut();
    b->BindSwitch(3, &selected, -5, true, true, false);
    EXPECT_EQ(std::vector<std::string>{"b"}, Repainted());
    EXPECT_FALSE(b->IsChecked());
    b->Click(0, 0);
    EXPECT_EQ(3, selected) << "the switched value goes into the bound variable";
    EXPECT_TRUE(b->IsChecked());
    b->Click(0, 0);
    EXPECT_EQ(-5, selected) << "unswitchable: a second click writes the unswitched value";

    YSharedContent* on = nullptr;
    YSharedContent::Create(on);
    on->data.SetText(YString("on"));
    b->SetSwitchedContent(on);
    YSharedContent::Release(on);
    // With both switch options false the click leaves the variable at -5 instead of writing 3.
    b->BindSwitch(3, &selected, -5, false, false, false);
    b->Click(0, 0);
    EXPECT_EQ(-5, selected) << "no longer switchable";
    // Without a group variable the button falls back on its own state, so SetChecked turns it on
    // by itself.
    b->BindSwitch(0, nullptr, -1, false, false, false);
    b->SetChecked(true);
    YSharedContent* shown = b->GetContent();
    EXPECT_EQ("b", ykit::Ascii(shown->data.text)) << "the switched content is off";
    YSharedContent::Release(shown);
    // The last argument alone decides whether the switched content is shown. The content set
    // earlier was kept through the call that turned it off.
    b->BindSwitch(0, nullptr, -1, false, false, true);
    shown = b->GetContent();
    EXPECT_EQ("on", ykit::Ascii(shown->data.text));
    YSharedContent::Release(shown);
}

TEST_F(ButtonTest, TheSwitchedContentCanBeSetUnderTheCallersLockAndCleared) {
    YButton* b = Make("b");
    LayOut();
    b->SetChecked(true);
    // This drops the repaints caused by the layout and by SetChecked, so the next reading concerns
    // the unlocked call alone.
    Repainted();
    YSharedContent* on = nullptr;
    YSharedContent::Create(on);
    on->data.SetText(YString("on"));
    // This variant expects the caller to hold the lock already and asks for no repaint, while
    // ClearSwitchedContent below repaints by itself.
    b->SetSwitchedContentUnlocked(on);
    // The caller's reference goes; the button keeps what it shows.
    YSharedContent::Release(on);
    EXPECT_TRUE(Repainted().empty()) << "the caller repaints";
    YSharedContent* shown = b->GetContent();
    EXPECT_EQ("on", ykit::Ascii(shown->data.text));
    YSharedContent::Release(shown);

    b->ClearSwitchedContent();
    EXPECT_EQ(std::vector<std::string>{"b"}, Repainted());
    shown = b->GetContent();
    EXPECT_EQ("b", ykit::Ascii(shown->data.text)) << "the main content while on";
    YSharedContent::Release(shown);
    ASSERT_NE(nullptr, b->switchedContent) << "the switched content is kept";
    EXPECT_EQ("on", ykit::Ascii(b->switchedContent->data.text));
}
