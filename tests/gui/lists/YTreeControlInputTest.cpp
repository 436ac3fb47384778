/*
 * Feeds mouse, wheel and key messages straight into the tree's OnMessage and checks what changes.
 * Each test makes a tree, gives it a root and lays it out before sending anything, because hits
 * depend on the row and column positions. The outcome is read from three places: the current item,
 * the open and check flags, and the events logged since the last call of Events. Further tests
 * cover disabled boxes, key releases, a hidden root and a tree with no root.
 */
#include "tests/gui/lists/YTreeFixture.h"

namespace ytreetest {
namespace {

class TreeInputTest : public TreeTest {
protected:
    // Open and check state of A and B: "A+0 B-0".
    static std::string States(Tree* tree) {
        std::string s;
        for (const char* name : {"A", "B"}) {
            const uint8 f = Find(tree->root, name)->flags;
            // The sign tells open from closed and the digit is the check state alone, with the
            // other flag bits masked out: an open A with state 1 reads "A+1".
            s += std::string(s.empty() ? "" : " ") + name + ((f & YTreeItemFlags::Open) != 0 ? "+" : "-") +
                 std::to_string(f & YTreeItemFlags::CheckState);
        }
        return s;
    }
};

// Key codes of the keys the tree handles itself. The code 28 in the table below is left out on
// purpose, as the tree passes that key on.
enum : uint32 { kHome = 1, kEnd = 4, kPageUp = 11, kPageDown = 12, kReturn = 13, kUp = 30, kDown = 31, kSpace = 32 };

// Three rows of 20 over Root, A (A1, A2), B closed (B1), C; columns: Root
// 16, A 30, A1 44; A's check box 30..40 (hit up to 41), its expander column
// 16..30.
TEST_F(TreeInputTest, MessagesSelectOpenCheckAndScroll) {
    using M = YControlMessage;
    struct Case {
        const char* name;
        // Made current and scrolled into view before the message is sent, so it also decides which
        // three rows are shown: starting at B shows A1, A2 and B.
        const char* start;
        Message message;
        // Whether check boxes are on. Without them a press at x 35 is an ordinary click on the
        // row, and space opens or closes the item instead of checking it.
        bool checks;
        const char* current;
        const char* states;
        // Order matters: Home, End and the arrows report the selection before the scrolling,
        // paging the other way round. A wheel delta of -1200 is ten notches of 120 yet moves by
        // one item, while -60 is less than a notch and moves nothing. A double click reports a
        // selection only if the item was not current already.
        std::vector<std::string> events;
    } cases[] = {
        {"check box", "Root", At(M::LeftDown, 31, 25), true, "Root", "A+1 B-0", {"check A"}},
        {"check box edge", "Root", At(M::LeftDown, 41, 39), true, "Root", "A+1 B-0", {"check A"}},
        {"check boxes off", "Root", At(M::LeftDown, 35, 25), false, "A", "A+0 B-0", {"select"}},
        {"expander", "Root", At(M::LeftDown, 16, 25), true, "Root", "A-0 B-0", {"expand A"}},
        {"row", "Root", At(M::LeftDown, 100, 25), true, "A", "A+0 B-0", {"select"}},
        {"double click", "Root", At(M::LeftDoubleClick, 100, 25), true, "A", "A-0 B-0", {"select", "expand A"}},
        {"double click on current", "A", At(M::LeftDoubleClick, 100, 25), true, "A", "A-0 B-0", {"expand A"}},
        {"wheel down", "Root", [] { Message m; m.kind = M::Wheel; m.wheelDelta = -1200; return m; }(), true, "A",
         "A+0 B-0", {"select"}},
        {"wheel up", "A", [] { Message m; m.kind = M::Wheel; m.wheelDelta = 1200; return m; }(), true, "Root",
         "A+0 B-0", {"select"}},
        {"wheel below a notch", "Root", [] { Message m; m.kind = M::Wheel; m.wheelDelta = -60; return m; }(), true,
         "Root", "A+0 B-0", {}},
        {"wheel at the top", "Root", [] { Message m; m.kind = M::Wheel; m.wheelDelta = 120; return m; }(), true,
         "Root", "A+0 B-0", {}},
        {"home", "C", Key(M::KeyDown, kHome), true, "Root", "A+0 B-0", {"select", "scroll"}},
        {"end", "Root", Key(M::KeyDown, kEnd), true, "C", "A+0 B-0", {"select", "scroll"}},
        {"page down", "Root", Key(M::KeyDown, kPageDown), true, "A2", "A+0 B-0", {"scroll", "select"}},
        {"page up", "B", Key(M::KeyDown, kPageUp), true, "A", "A+0 B-0", {"scroll", "select"}},
        {"return", "A", Key(M::KeyDown, kReturn), true, "A", "A-0 B-0", {"expand A"}},
        {"up", "A", Key(M::KeyDown, kUp), true, "Root", "A+0 B-0", {"select"}},
        {"up at the top", "Root", Key(M::KeyDown, kUp), true, "Root", "A+0 B-0", {}},
        {"down", "A2", Key(M::KeyDown, kDown), true, "B", "A+0 B-0", {"select", "scroll"}},
        {"space checks", "B", Key(M::KeyDown, kSpace), true, "B", "A+0 B-1", {"check B"}},
        {"space opens without checks", "B", Key(M::KeyDown, kSpace), false, "B", "A+0 B+0", {"scroll", "expand B"}},
        {"left is not the tree's", "A", Key(M::KeyDown, 28), true, "A", "A+0 B-0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree* tree = Make(200, 60);
        tree->SetOption(YTreeOptions::ItemChecks, c.checks);
        tree->SetRoot(Standard());
        LayOut();
        Item* start = Find(tree->root, c.start);
        tree->Select(start, false);
        tree->EnsureVisible(start);
        // Discards the events of the preparation, since EnsureVisible may have scrolled.
        Events();
        Message m = c.message;
        const bool handled = tree->OnMessage(&m);
        // For a key the tree does not handle the result comes from the base class, so it is not
        // checked here.
        if (std::string(c.name) != "left is not the tree's") {
            EXPECT_TRUE(handled);
        }
        EXPECT_EQ(Name(tree->current), c.current);
        EXPECT_EQ(States(tree), c.states);
        EXPECT_EQ(Events(), c.events);
        delete tree;
    }
}

// The six displayed rows end at y 120, so a press at y 130 is inside the 140 high tree but on no
// item.
TEST_F(TreeInputTest, ClicksOutsideRowsOrOnDisabledBoxesChangeNothing) {
    Tree* tree = Make(200, 140);
    tree->SetOption(YTreeOptions::ItemChecks, true);
    tree->SetRoot(Standard());
    LayOut();
    // A press on the box of a disabled item neither checks it nor falls through to selecting its
    // row, so Root stays current.
    Find(tree->root, "A")->flags &= ~YTreeItemFlags::Enabled;
    Message below = At(YControlMessage::LeftDown, 100, 130);  // inside the client area, below the last row
    Message box = At(YControlMessage::LeftDown, 31, 25);
    EXPECT_TRUE(tree->OnMessage(&below));
    EXPECT_TRUE(tree->OnMessage(&box));  // consumed
    EXPECT_EQ(Name(tree->current), "Root");
    EXPECT_EQ(States(tree), "A+0 B-0");
    EXPECT_TRUE(Events().empty());
}

TEST_F(TreeInputTest, ReleasesOfTheTreeKeysAreSwallowed) {
    Tree* tree = Make(200, 60);
    tree->SetRoot(Standard());
    LayOut();
    // The tree acts on the press alone. The release still has to be reported as handled, but must
    // not move, open or check a second time.
    for (uint32 key : {kHome, kEnd, kPageUp, kPageDown, kReturn, kUp, kDown, kSpace}) {
        Message m = Key(YControlMessage::KeyUp, key);
        EXPECT_TRUE(tree->OnMessage(&m)) << key;
    }
    EXPECT_EQ(Name(tree->current), "Root");
    EXPECT_EQ(States(tree), "A+0 B-0");
    EXPECT_TRUE(Events().empty());
}

TEST_F(TreeInputTest, AHiddenRootIsNeverReachedFromTheFirstItem) {
    Tree* tree = Make(200, 60);
    tree->SetOption(YTreeOptions::ShowRoot, false);
    tree->SetRoot(Standard());
    LayOut();
    EXPECT_EQ(Name(tree->current), "A");
    // The previous item of A is the hidden root, so both the key and the wheel handling must stop
    // at the first item themselves. The messages count as handled although nothing moves.
    Message up = Key(YControlMessage::KeyDown, kUp);
    Message wheel;
    wheel.kind = YControlMessage::Wheel;
    wheel.wheelDelta = 120;
    EXPECT_TRUE(tree->OnMessage(&up));
    EXPECT_TRUE(tree->OnMessage(&wheel));
    EXPECT_EQ(Name(tree->current), "A");
    // End scrolls the three rows down to A2, B and C. Home then has to bring back both the current
    // item and the first row to A, not to the root.
    Message end = Key(YControlMessage::KeyDown, kEnd);
    Message home = Key(YControlMessage::KeyDown, kHome);
    tree->OnMessage(&end);
    EXPECT_EQ(Name(tree->current), "C");
    tree->OnMessage(&home);
    EXPECT_EQ(Name(tree->current), "A");
    EXPECT_EQ(Name(tree->firstVisible), "A");
}

TEST_F(TreeInputTest, ATreeWithoutRootLeavesEverythingToTheBase) {
    Tree* tree = Make(200, 60);
    LayOut();
    Message press = At(YControlMessage::LeftDown, 100, 10);
    Message down = Key(YControlMessage::KeyDown, kDown);
    // The results are ignored because the base class decides them; what counts is that no item is
    // looked up and no event sent.
    tree->OnMessage(&press);
    tree->OnMessage(&down);
    EXPECT_EQ(tree->current, nullptr);
    EXPECT_TRUE(Events().empty());
}

}  // namespace
}  // namespace ytreetest
