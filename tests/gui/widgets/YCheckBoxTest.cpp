/*
 * Checks the check box's state handling: clamping, toggling, groups, linked storage, images, and
 * loading and saving. The tests build boxes with Make, which puts them in the fixture's window and
 * sends their notices to a shared log. Notices are queued, so a test that counts them first calls
 * ProcessEvents. Tests that send mouse positions or look at repaints call LayOut after making
 * their boxes. A state is 0 for off, 1 for on and 2 for grayed, and lives either in the box or in
 * outside storage it is linked to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;
using Message = YControlMessage;

namespace {

class CheckBoxTest : public ywidgettest::WidgetTest {
protected:
    // Create leaves one reference with this function, which gives it up after the constructor has
    // run. The box therefore has to hold its own reference for the label to outlive this call.
    YCheckBox* Make(const char* id, const YStateLink& initial = YStateLink(), int32 x = 10) {
        YSharedContent* c = nullptr;
        YSharedContent::Create(c);
        c->data.SetText(YString(id));
        YCheckBox* b = ykit::Overlay(new YCheckBox(window, YString(id), c, initial), x, 10, 60, 20);
        YSharedContent::Release(c);
        b->OnNotify.AddHandler(&log, &EventLog::Notified);
        return b;
    }
};

}  // namespace

TEST_F(CheckBoxTest, ANewBoxClampsItsStateAlsoInOutsideStorage) {
    struct Case {
        int8 initial;
        int8 kept;
    } cases[] = {{5, 2}, {-1, 0}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        YCheckBox* plain = Make("plain", YStateLink(c.initial));
        EXPECT_EQ(c.kept, plain->GetState());
        EXPECT_EQ(c.kept, plain->defaultState);
        int8 outside = c.initial;
        // The clamp is written back through the link: with an initial 5, outside itself becomes 2,
        // and with -1 it becomes 0.
        YCheckBox* bound = Make("bound", YStateLink::Bind(&outside));
        EXPECT_EQ(&outside, bound->state);
        EXPECT_EQ(c.kept, outside);
        delete plain;
        // bound points at the loop's local variable, so it has to go before that variable's scope
        // ends.
        delete bound;
    }
    YCheckBox* box = Make("box");
    EXPECT_EQ(YControlType::CheckBox, box->controltype);
    EXPECT_EQ(0, box->layoutratioy);
    EXPECT_TRUE(box->HasFlag(Flag::HighlightOnHover));
    EXPECT_EQ(1, box->changed);
    EXPECT_EQ(YStdCursor::Link, box->GetCursorAt(0, 0, nullptr));
}

TEST_F(CheckBoxTest, TwoStateBoxesToggleAndThreeStateBoxesCycle) {
    YCheckBox* two = Make("two");
    YCheckBox* three = Make("three");
    three->threeState = true;
    std::vector<int32> seenTwo, seenThree;
    for (int i = 0; i < 4; ++i) {
        // From 0 the two-state box runs 1, 0, 1, 0, while the three-state box passes through
        // grayed before it is off again: 1, 2, 0, 1.
        two->Toggle();
        three->Toggle();
        seenTwo.push_back(two->GetState());
        seenThree.push_back(three->GetState());
    }
    EXPECT_EQ((std::vector<int32>{1, 0, 1, 0}), seenTwo);
    EXPECT_EQ((std::vector<int32>{1, 2, 0, 1}), seenThree);

    two->SetStateLink(YStateLink(int8(2)));  // as a restore could leave it
    two->Toggle();
    EXPECT_EQ(0, two->GetState()) << "the negation of grayed is off";
    windows->ProcessEvents();
    // Four toggles of each box and the last one of two make nine, so swapping the state link sends
    // no notice.
    EXPECT_EQ(9u, log.notices.size());
}

TEST_F(CheckBoxTest, ThePressTogglesInsideTheClientAreaAndReturnTogglesAlways) {
    YCheckBox* box = Make("box");
    LayOut();
    // The box covers x 10 to 69 and y 10 to 29, so (200, 80) misses it and (30, 15) hits it. The
    // miss is still reported as handled, only without a toggle.
    Message outside = Msg(Message::LeftDown, 200, 80), inside = Msg(Message::LeftDown, 30, 15);
    EXPECT_TRUE(box->OnMessage(&outside));
    EXPECT_EQ(0, box->GetState());
    box->OnMessage(&inside);
    EXPECT_EQ(1, box->GetState());
    // Both halves of the key stroke are handled, but together they change the state once, from 1
    // to 0. If each half toggled, the box would end where it began.
    Message down = Msg(Message::KeyDown, 0, 0, 13), up = Msg(Message::KeyUp, 0, 0, 13);
    EXPECT_TRUE(box->OnMessage(&down));
    EXPECT_TRUE(box->OnMessage(&up));
    EXPECT_EQ(0, box->GetState());
    Message other = Msg(Message::KeyDown, 0, 0, 'A');
    box->OnMessage(&other);
    EXPECT_EQ(0, box->GetState());
}

TEST_F(CheckBoxTest, LoadingReadsThreeStateDefaultAndCheckAsOnOrOff) {
    YCheckBox* box = Make("box");
    YXmlItem item;
    item.SetAttribute(YString("threestate"), YString("1"));
    // These attributes are read as on or off, so "2" becomes 1 even for a three-state box.
    // LoadState, in contrast, takes "2" as the number and restores grayed.
    item.SetAttribute(YString("default"), YString("2"));
    item.SetAttribute(YString("check"), YString("2"));
    box->LoadFromXml(item);
    EXPECT_TRUE(box->threeState);
    EXPECT_EQ(1, box->defaultState);
    EXPECT_EQ(1, box->GetState()) << "\"2\" reads as on, not grayed";
}

TEST_F(CheckBoxTest, InAGroupClickingAMemberTurnsTheOthersOffAndTheSelectedStaysOn) {
    YCheckBoxGroup group;
    YCheckBox* a = Make("a", YStateLink(int8(1)), 10);
    YCheckBox* b = Make("b", YStateLink(), 80);
    YCheckBox* c = Make("c", YStateLink(int8(1)), 150);
    LayOut();
    // The first box that is on becomes the selection. When c joins, also on, the group already has
    // a selected, so c is turned off to keep one box on at most.
    group.Add(a);
    group.Add(b);
    group.Add(c);
    EXPECT_EQ(a, group.selected);
    EXPECT_EQ(0, c->GetState()) << "a box that is on joins a group with a selection off";
    EXPECT_TRUE(Repainted().empty()) << "without a repaint";

    b->Toggle();
    EXPECT_EQ((std::vector<int32>{0, 1, 0}), (std::vector<int32>{a->GetState(), b->GetState(), c->GetState()}));
    EXPECT_EQ(b, group.selected);
    // b is the selected box now. Toggling it again must not turn it off, or the group would be
    // left without a selection.
    b->Toggle();
    EXPECT_EQ((std::vector<int32>{0, 1, 0}), (std::vector<int32>{a->GetState(), b->GetState(), c->GetState()}));
}

TEST_F(CheckBoxTest, AGroupThatGoesFirstLeavesNoPointerInItsMembers) {
    YCheckBox* a = Make("a");
    {
        // The inner scope destroys the group while its member lives on. The member's back pointer
        // has to be cleared then, because the toggle further down would otherwise reach a dead
        // group.
        YCheckBoxGroup group;
        group.Add(a);
        EXPECT_EQ(&group, a->group);
    }
    EXPECT_EQ(nullptr, a->group);
    a->Toggle();
    EXPECT_EQ(1, a->GetState());
}

TEST_F(CheckBoxTest, ALinkToOutsideStorageShowsItAndWritesThroughIt) {
    YCheckBox* box = Make("box");
    LayOut();
    int8 outside = 1;
    // Linking takes over the value found outside: the box was off and now shows 1, which is why it
    // repaints. Its old state is not copied out.
    box->SetStateLink(YStateLink::Bind(&outside));
    EXPECT_EQ(1, box->GetState());
    EXPECT_EQ(std::vector<std::string>{"box"}, Repainted());
    box->Toggle();
    EXPECT_EQ(0, outside);
}

TEST_F(CheckBoxTest, StateImagesExistForTheThreeStatesOnly) {
    YCheckBox* box = Make("box");
    YBitmap on;
    // Slot 0 belongs to state 1, so the image index is one below the state.
    box->images[0] = &on;
    box->alphas[0] = 90;
    YBitmap* image = nullptr;
    uint8 alpha = 0;
    box->GetStateImage(1, image, alpha);
    EXPECT_EQ(&on, image);
    EXPECT_EQ(90, alpha);
    // State 2 has no image set. The call overwrites both results, with null and full opacity, so
    // nothing is left over from the previous query.
    box->GetStateImage(2, image, alpha);
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(255, alpha);
    for (int32 bad : {3, -1}) {
        try {
            box->GetStateImage(bad, image, alpha);
            // Reached only if the bad state did not throw.
            ADD_FAILURE() << bad;
        } catch (const YException& e) {
            EXPECT_EQ("Invalid checkbox state to get image to.", ykit::Ascii(e.Message()));
        }
    }
}

TEST_F(CheckBoxTest, TheStyleReadsTheStateAndImageAndIsSpareWithStrangeStates) {
    ywidgettest::StyleProbe probe;
    YCheckBox* box = Make("box", YStateLink(int8(1)));
    YBitmap on;
    box->images[0] = &on;
    box->alphas[0] = 77;
    int32 state = -1;
    YBitmap* icon = nullptr;
    uint8 alpha = 0;
    ASSERT_TRUE(probe.ReadCheckBox(box, state, icon, alpha));
    EXPECT_EQ(1, state);
    EXPECT_EQ(&on, icon);
    EXPECT_EQ(77, alpha);
    *box->state = 7;
    // Writing through the state pointer bypasses the clamp, so the style meets a 7. It passes the
    // number on with a null icon, whereas GetStateImage throws for a state out of range.
    ASSERT_TRUE(probe.ReadCheckBox(box, state, icon, alpha)) << "painting never throws";
    EXPECT_EQ(7, state);
    EXPECT_EQ(nullptr, icon);
    // A control that is not a check box is refused by the return value.
    EXPECT_FALSE(probe.ReadCheckBox(window, state, icon, alpha));
}

TEST_F(CheckBoxTest, TheMarkTakesRoomAtTheLeftOfTheClientArea) {
    struct MarkStyle : ykit::TestStyle {
        int32 GetMetric(int32 metric) override { return metric == YStdMetric::CheckBoxIconSize ? 12 : 0; }
    };
    YCheckBox* box = Make("box");
    YRect client{0, 0, 59, 19}, layout{1, 1, 58, 18};
    MarkStyle marks;
    window->style = &marks;
    // The 12 pixels of the mark are added to both left edges, 0 to 12 and 1 to 13. The right edges
    // stay, so the content gets narrower rather than moving.
    box->AdjustClientRects(client, layout);
    // The style is a local of this test, so the window must not keep its address.
    window->style = nullptr;
    EXPECT_EQ(12, client.left);
    EXPECT_EQ(13, layout.left);
    EXPECT_EQ(59, client.right);
}

TEST_F(CheckBoxTest, TheLoaderBuildsAnUnboundBoxAndTheInfoBoxIsMarkup) {
    YXmlItem root;
    YXmlItem* one = root.AddSubItem(YString("checkbox"));
    one->SetAttribute(YString("id"), YString("one"));
    one->SetAttribute(YString("check"), YString("1"));
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* box = dynamic_cast<YCheckBox*>(window->FindControl(YString("one")));
    ASSERT_NE(nullptr, box);
    // With no outside storage given, the link points at the box's own member.
    EXPECT_EQ(&box->ownState, box->state);
    EXPECT_EQ(1, box->GetState());

    auto* info = new YCheckBoxWithInfo(window, YString("info"), YString("Title"), YString("More"), YStateLink());
    EXPECT_NE(nullptr, info->content->data.document);
    // A count of 1 means the constructor kept no extra reference to the content it created.
    EXPECT_EQ(1, info->content->count.load());
}

TEST_F(CheckBoxTest, TheStateIsSavedAsANumberAndRestoredOrDefaulted) {
    YCheckBox* box = Make("box", YStateLink(2));
    YXmlItem item;
    EXPECT_TRUE(box->SaveState(item)) << "a check box always has something to keep";
    EXPECT_EQ("2", ykit::Ascii(item.GetAttribute(YString("check"), YString())));

    YCheckBox* fresh = Make("fresh", YStateLink(0), 80);
    // A new box starts with changed at 1, so it is cleared here to show that LoadState sets it.
    fresh->changed = 0;
    fresh->LoadState(item);
    EXPECT_EQ(2, *fresh->state);
    EXPECT_EQ(1, fresh->changed);

    int8 outside = 1;
    YCheckBox* linked = Make("linked", YStateLink::Bind(&outside), 150);
    // The default was taken from the initial 1. Setting it to 0 makes it differ from the current
    // state, so the load below has a visible effect.
    linked->defaultState = 0;
    YXmlItem empty;
    linked->LoadState(empty);
    EXPECT_EQ(0, outside) << "a missing attribute reads as the default state, written through the link";
    linked->LoadState(item);
    EXPECT_EQ(2, outside);
}
