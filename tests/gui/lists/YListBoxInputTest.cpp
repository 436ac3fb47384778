/*
 * Feeds mouse, wheel and key messages directly to a list box and checks the current item, the
 * anchor, the selection, the item order and the events posted. MakeList builds and lays out a box
 * with the wanted options, and Click and Press wrap the messages. OnMessage returns whether the
 * box used a message, which is separate from whether anything changed. Handlers run when Events()
 * is called, so tests call it to collect what a step posted or to throw away what came before.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/gui/lists/YListFixture.h"

using namespace ylisttest;
using Strings = std::vector<std::string>;

namespace {

constexpr uint8 kCommand = Message::Command, kShift = Message::Shift;

class ListInputTest : public ListTest {
protected:
    // Rows of 20 in a client 100 wide; four rows visible unless asked.
    Box* MakeList(int32 n, uint16 options, int32 height = 80) {
        // The options are added to the default flags and do not replace them. They are set before
        // the items are added and laid out, because the layout of a multi-selection already
        // selects the current item.
        Box* box = Make(100, height);
        box->listFlags |= options;
        Fill(box, n);
        LayOut(box);
        return box;
    }
    // Aims at the middle of the row, which holds only while the list is not scrolled. The release
    // is always sent so that no drag stays open, but the result is that of the press. The default
    // x of 50 is clear of the check box, and 8 is on it.
    bool Click(Box* box, int32 row, uint8 flags = 0, int32 x = 50) {
        Message down = At(Message::LeftDown, x, row * 20 + 10, flags);
        Message up = At(Message::LeftUp, x, row * 20 + 10, flags);
        const bool used = box->OnMessage(&down);
        box->OnMessage(&up);
        return used;
    }
    bool Press(Box* box, uint32 key, uint8 flags = 0) {
        Message m = Key(Message::KeyDown, key, flags);
        return box->OnMessage(&m);
    }
};

}  // namespace

// Six rows of 20 fill the height of 120, so nothing scrolls between the steps.
TEST_F(ListInputTest, MultiSelectionClicksFollowCommandAndShift) {
    Box* box = MakeList(6, YListBoxFlags::MultiSelect, 120);
    EXPECT_EQ("100000", Selected(box)) << "the layout selected the current item";
    struct Step {
        int32 row;
        uint8 flags;
        const char* selected;
        int32 current, anchor;
    } steps[] = {
        {2, 0, "001000", 2, 2},              // a plain click leaves only the item
        {2, 0, "001000", 2, 2},              // again on the current item: kept, still posted
        {0, kCommand, "101000", 0, 0},       // Command adds one
        {2, kCommand, "100000", 2, 2},       // and removes one, keeping the others
        {3, 0, "000100", 3, 3},
        {1, kShift, "011100", 1, 3},         // from the anchor, which stays
        {5, kShift, "000111", 5, 3},         // the others cleared first
        {0, kShift | kCommand, "111111", 0, 3},  // with Command they stay
    };
    // Each step starts from the result of the one before. The plain click on 3 sets the anchor, so
    // Shift on 1 selects 1 to 3 and Shift on 5 selects 3 to 5. With Command as well, the click on
    // 0 adds 0 to 3 to those and all six are selected.
    for (const Step& s : steps) {
        EXPECT_TRUE(Click(box, s.row, s.flags));
        EXPECT_EQ(s.selected, Selected(box)) << s.row << " " << int(s.flags);
        EXPECT_EQ(s.current, box->current) << s.row;
        EXPECT_EQ(s.anchor, box->anchor) << s.row;
        const Strings events = Events();
        EXPECT_EQ(1, std::count(events.begin(), events.end(), std::string("select"))) << s.row;
    }
}

// The layout selects row 0 and the Command clicks add 1 and 3. A check box click on one of these
// toggles all three, with one event for each item.
TEST_F(ListInputTest, ACheckBoxClickTogglesWithoutSelecting) {
    Box* box = MakeList(5, YListBoxFlags::MultiSelect | YListBoxFlags::ItemChecks, 120);
    Click(box, 1, kCommand);
    Click(box, 3, kCommand);
    Events();
    EXPECT_EQ("11010", Selected(box));
    EXPECT_TRUE(Click(box, 3, 0, 8)) << "on the check box of a selected item";
    EXPECT_EQ((Strings{"check item0", "check item1", "check item3"}), Events());
    EXPECT_EQ("11010", Selected(box)) << "the selection is unchanged";
    EXPECT_EQ(3, box->current);
    Click(box, 4, 0, 8);
    EXPECT_EQ(Strings{"check item4"}, Events()) << "an unselected item toggles alone";
    Message over = At(Message::MouseMove, 8, 70);
    // A y of 70 is in row 3. Over its check box the cursor depends on whether the item is enabled.
    EXPECT_EQ(YStdCursor::Link, box->GetCursorAt(8, 70, nullptr));
    box->GetItem(3)->flags &= ~YListItemFlags::Enabled;
    EXPECT_EQ(YStdCursor::No, box->GetCursorAt(8, 70, nullptr));
    EXPECT_TRUE(box->OnMessage(&over));
}

// The pointer is over the check box of row 2 throughout. Moving there only selects the row, and
// the press that follows only toggles the check.
TEST_F(ListInputTest, SelectOnMoveFollowsThePointerButNeverTogglesOnAMove) {
    Box* box = MakeList(5, YListBoxFlags::SelectOnMove | YListBoxFlags::ItemChecks);
    Message over = At(Message::MouseMove, 8, 50);
    EXPECT_TRUE(box->OnMessage(&over));
    EXPECT_EQ(2, box->current);
    EXPECT_EQ(Strings{"select"}, Events());
    Message press = At(Message::LeftDown, 8, 50);
    box->OnMessage(&press);
    EXPECT_EQ(Strings{"check item2"}, Events());
    Message wheel = At(Message::Wheel, 50, 10);
    wheel.wheelDelta = -240;
    EXPECT_TRUE(box->OnMessage(&wheel));
    EXPECT_EQ(2, box->current) << "no wheel with select-on-move";
}

// The press is in row 2 and the move ends in row 0, so item 2 goes to index 0 and the others shift
// down. The second move finds it there already, which is why only one "move" is logged.
TEST_F(ListInputTest, DraggingMovesTheCurrentItemAndEndsOnce) {
    Box* box = MakeList(5, YListBoxFlags::ItemMovable);
    Message down = At(Message::LeftDown, 50, 50), move = At(Message::MouseMove, 50, 5),
            up = At(Message::LeftUp, 50, 5);
    box->OnMessage(&down);
    Events();
    box->OnMessage(&move);
    box->OnMessage(&move);  // already there: no second step
    EXPECT_EQ("2 0 1 3 4 ", Texts(box));
    EXPECT_EQ(0, box->current);
    box->OnMessage(&up);
    EXPECT_EQ((Strings{"move", "moveend"}), Events());
    box->OnMessage(&move);
    EXPECT_TRUE(Events().empty()) << "no drag without the button";
}

TEST_F(ListInputTest, DraggingASelectionKeepsItsOrderAndPilesAtTheEnds) {
    Box* box = MakeList(6, YListBoxFlags::ItemMovable | YListBoxFlags::MultiSelect, 120);
    // Makes row 1 current first and then builds the selection by hand, since Select would leave
    // just one item selected.
    box->Select(1, false);
    box->SelectAll(false, false);
    box->SetItemSelected(1, true, false);
    box->SetItemSelected(3, true, false);
    Events();
    // Shift and Command on the current item keep the selection.
    Message down = At(Message::LeftDown, 50, 30, kShift | kCommand), move = At(Message::MouseMove, 50, 110),
            up = At(Message::LeftUp, 50, 110);
    box->OnMessage(&down);
    EXPECT_EQ("010100", Selected(box));
    // The pointer goes from row 1 to row 5, a step of 4. For item 3 that would be index 7, so it
    // stops at 5, and item 1 lands right before it at 4. The current index and the anchor follow
    // the pointer to row 5.
    box->OnMessage(&move);
    EXPECT_EQ("0 2 4 5 1 3 ", Texts(box)) << "item 3 to index 5, item 1 to index 4";
    EXPECT_EQ(5, box->current);
    EXPECT_EQ(5, box->anchor);
    box->OnMessage(&up);
    EXPECT_EQ((Strings{"select", "move", "moveend"}), Events());

    Box* up2 = MakeList(6, YListBoxFlags::ItemMovable | YListBoxFlags::MultiSelect, 120);
    up2->Select(5, false);
    up2->SelectAll(false, false);
    up2->SetItemSelected(3, true, false);
    up2->SetItemSelected(5, true, false);
    // Stands in for the press message, which would have changed the selection just set. The move
    // then goes from row 5 to row 1, a step of -4: item 3 stops at index 0 and item 5 lands at 1.
    up2->buttonDown = true;
    Message toRow1 = At(Message::MouseMove, 50, 30);
    up2->OnMessage(&toRow1);
    EXPECT_EQ("3 5 0 1 2 4 ", Texts(up2)) << "moving up, they pile at the start in their order";
    EXPECT_EQ(1, up2->current);
}

// A notch is 120 and moves by one row, here two items. So 240 goes from 10 to 6, and 100 is too
// little to move. That rest is not carried over, because the next -120 still moves a full row to
// 8. Ten notches up would pass the start, and the current item then stays where it is.
TEST_F(ListInputTest, TheWheelMovesByRowsOfColumns) {
    Box* box = MakeList(20, 0);
    box->columnCount = 2;
    box->UpdateLayout();
    box->Select(10, false);
    struct Case {
        int32 delta, current;
    } cases[] = {{240, 6}, {100, 6}, {-120, 8}, {1200, 8}};
    for (const Case& c : cases) {
        Message wheel = At(Message::Wheel, 50, 10);
        wheel.wheelDelta = c.delta;
        EXPECT_TRUE(box->OnMessage(&wheel));
        EXPECT_EQ(c.current, box->current) << c.delta;
    }
}

// A height of 50 shows two whole rows and part of a third, so a page is nine items. Page Down goes
// 7, 16 and then stops at the last item, 19, as 25 is too far. Page Up goes 19, 10, 1, 0. Arrow
// keys do not stop at the end like that: Down from 19 would be 22 and is dropped.
TEST_F(ListInputTest, KeysMoveThroughThreeColumns) {
    Box* box = Make(150, 50);
    box->columnCount = 3;
    Fill(box, 20);
    LayOut(box);
    box->Select(7, false);
    Events();
    struct Step {
        uint32 key;
        int32 current;
        bool posts;
    } steps[] = {
        {31, 10, true},  // Down: a row of three
        {30, 7, true},   // Up
        {29, 8, true},   // Right: the next item
        {28, 7, true},   // Left
        {12, 16, true},  // Page Down: the visible count (nine)
        {12, 19, true},  // near the end: the last item
        {12, 19, false},
        {11, 10, true},  // Page Up
        {11, 1, true},
        {11, 0, true},   // near the start: the first item
        {4, 19, true},   // End
        {31, 19, false}, // Down on the last row: nothing
        {1, 0, true},    // Home
        {30, 0, false},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(Press(box, s.key)) << s.key;
        EXPECT_EQ(s.current, box->current) << s.key;
        const Strings events = Events();
        EXPECT_EQ(s.posts ? 1 : 0, std::count(events.begin(), events.end(), std::string("select"))) << s.key;
        // The release counts as used even for a key that moved nothing, so press and release are
        // treated alike.
        Message up = Key(Message::KeyUp, s.key);
        EXPECT_TRUE(box->OnMessage(&up)) << "its release is swallowed";
    }
}

// Both keys count as used, so they are not passed on, even though one column gives them nowhere to
// go.
TEST_F(ListInputTest, LeftAndRightInOneColumnAreOnlySwallowed) {
    Box* box = MakeList(5, 0);
    box->Select(2, false);
    EXPECT_TRUE(Press(box, 28));
    EXPECT_TRUE(Press(box, 29));
    EXPECT_EQ(2, box->current);
}

// The box uses Return if it has an activate handler or check boxes, and the release follows the
// same rule as the press.
TEST_F(ListInputTest, ReturnActivatesOnlyWhenSomebodyListens) {
    Box* box = MakeList(5, 0);
    Message up = Key(Message::KeyUp, 13);
    EXPECT_FALSE(Press(box, 13)) << "nobody listens: passed on";
    EXPECT_FALSE(box->OnMessage(&up));
    box->OnActivate.AddHandler(&log, &EventLog::Activated);
    EXPECT_TRUE(Press(box, 13));
    EXPECT_TRUE(box->OnMessage(&up));
    EXPECT_EQ(Strings{"activate"}, Events());

    Box* checks = MakeList(5, YListBoxFlags::ItemChecks);
    EXPECT_TRUE(Press(checks, 13));
    EXPECT_EQ(Strings{"check item0"}, Events()) << "Return toggles the current item's check";

    // The layout selected item 0, so Return takes it out of the selection and leaves none
    // selected. The two low flag bits, which hold the check state, stay 0.
    Box* multi = MakeList(5, YListBoxFlags::MultiSelect | YListBoxFlags::ItemChecks);
    EXPECT_TRUE(Press(multi, 13));
    EXPECT_EQ("00000", Selected(multi)) << "and in a multi-selection its selection, not its check";
    EXPECT_EQ(Strings{"select"}, Events());
    EXPECT_EQ(0, multi->GetItem(0)->flags & 3);
}

TEST_F(ListInputTest, CommandASelectsAllOnlyInAMultiSelection) {
    Box* multi = MakeList(4, YListBoxFlags::MultiSelect);
    EXPECT_TRUE(Press(multi, 65, kCommand));
    EXPECT_EQ("1111", Selected(multi));
    EXPECT_EQ(Strings{"select"}, Events());
    Box* single = MakeList(4, 0);
    EXPECT_FALSE(Press(single, 65, kCommand)) << "passed on";
    EXPECT_FALSE(Press(multi, 65)) << "A alone is passed on";
    EXPECT_FALSE(Press(multi, 32)) << "Space is not the list box's";
}

TEST_F(ListInputTest, PressesOnDisabledItemsAndOutsideTheRowsChangeNothing) {
    Box* box = MakeList(3, YListBoxFlags::EnabledItemsOnly | YListBoxFlags::ItemChecks);
    // Replacing the flags takes away Enabled but leaves the check box, so both a row click and a
    // check box click meet a disabled item. Both presses count as used and change nothing.
    box->GetItem(1)->flags = YListItemFlags::HasCheckBox;
    EXPECT_TRUE(Click(box, 1));
    EXPECT_TRUE(Click(box, 1, 0, 8));
    EXPECT_EQ(0, box->current);
    EXPECT_EQ(0, box->GetItem(1)->flags & 3);
    // The client is 100 wide, so 105 is beside the rows. The message is used, but no button press
    // is noted and no drag can start from it.
    Message outside = At(Message::LeftDown, 105, 10);
    EXPECT_TRUE(box->OnMessage(&outside));
    EXPECT_FALSE(box->buttonDown);
    // Three rows end at 60 and the click is at 70, which counts as the last item. It is the one
    // press of this test that posts an event.
    EXPECT_TRUE(Click(box, 3)) << "below the last item: the last one";
    EXPECT_EQ(2, box->current);
    EXPECT_TRUE(Events().size() == 1);
    Message twice = At(Message::LeftDoubleClick, 50, 10);
    box->OnMessage(&twice);
    EXPECT_EQ(2, box->current) << "no double-click action of its own";
}

// With no items there is no row to move to or press, so the current index stays 0 and no button
// press is noted.
TEST_F(ListInputTest, WithoutItemsEveryMessageGoesToTheControlBase) {
    Box* box = Make(100, 80);
    LayOut(box);
    Press(box, 31);
    EXPECT_EQ(0, box->current);
    Message down = At(Message::LeftDown, 10, 10);
    box->OnMessage(&down);
    EXPECT_FALSE(box->buttonDown);
}
