#include "tests/gui/lists/YTreeFixture.h"

namespace ytreetest {
namespace {

class TreeLayoutTest : public TreeTest {
protected:
    // A tree of the standard items with B open, rows of 20.
    Tree* Open(int32 height) {
        Tree* tree = Make(100, height);
        Item* root = Standard();
        Find(root, "B")->flags |= YTreeItemFlags::Open;
        tree->SetRoot(root);
        LayOut();
        return tree;
    }
    Item* At(Tree* tree, const char* name) { return Find(tree->root, name); }
};

// 2.5 rows: two whole rows; the partial third one still has a row index
// but counts as out of view for EnsureVisible.
TEST_F(TreeLayoutTest, CountsWholeRowsOnly) {
    Tree* tree = Make(100, 50);
    tree->SetRoot(Flat(5));
    LayOut();
    EXPECT_EQ(tree->visibleRows, 2);
    EXPECT_EQ(tree->displayedCount, 6);
    EXPECT_EQ(Shown(tree), "Root i0");
    EXPECT_EQ(tree->GetVisibleIndex(At(tree, "i1")), 2);
    EXPECT_EQ(tree->GetVisibleIndex(At(tree, "i2")), -1);
    YRect r;
    EXPECT_EQ(tree->GetItemRect(At(tree, "i1"), r), 2);
    EXPECT_EQ(R(r), R(YRect{0, 40, 99, 59}));
    EXPECT_EQ(Name(tree->ItemAtY(45)), "i1");
    EXPECT_EQ(Name(tree->ItemAtY(-30)), "Root");
    tree->EnsureVisible(At(tree, "i1"));
    EXPECT_EQ(Shown(tree), "i0 i1");
    EXPECT_EQ(Events(), std::vector<std::string>{"scroll"});
    EXPECT_EQ(tree->scrollBar->maximum, 5);
    EXPECT_EQ(tree->scrollBar->position, 1);
    EXPECT_EQ(tree->scrollBar->pageSize, 2);
    tree->EnsureVisible(At(tree, "i0"));  // in view: nothing
    EXPECT_TRUE(Events().empty());
}

TEST_F(TreeLayoutTest, ClosingFillsTheViewFromAbove) {
    Tree* tree = Open(60);
    tree->SetFirstVisible(At(tree, "B"));
    EXPECT_EQ(Shown(tree), "B B1 C");
    tree->ToggleOpen(At(tree, "B"));
    EXPECT_EQ(Shown(tree), "A2 B C");
    EXPECT_EQ(tree->firstVisibleIndex, 3);
    EXPECT_EQ(tree->scrollBar->position, 3);
}

TEST_F(TreeLayoutTest, EnsureVisibleOpensClosedAncestors) {
    Tree* tree = Make(100, 40);
    tree->SetRoot(Standard());
    LayOut();
    Item* b1 = At(tree, "B1");
    tree->EnsureVisible(b1);
    EXPECT_NE(At(tree, "B")->flags & YTreeItemFlags::Open, 0);
    EXPECT_EQ(tree->firstVisible, b1);
    EXPECT_EQ(Shown(tree), "B1 C");
    EXPECT_EQ(Events(), std::vector<std::string>{"scroll"});
}

TEST_F(TreeLayoutTest, PagesByWholeRowsAndAlwaysReports) {
    Tree* tree = Open(60);
    EXPECT_EQ(Name(tree->current), "Root");  // the first layout chose it
    tree->PageDown();
    EXPECT_EQ(Name(tree->current), "A2");
    tree->PageDown();
    tree->PageDown();
    EXPECT_EQ(Name(tree->current), "C");
    EXPECT_EQ(Shown(tree), "B B1 C");
    Events();
    tree->PageDown();  // on the last item
    EXPECT_EQ(Name(tree->current), "C");
    EXPECT_EQ(Events(), std::vector<std::string>{"select"});
    tree->PageUp();
    tree->PageUp();
    tree->PageUp();
    EXPECT_EQ(Name(tree->current), "Root");
    EXPECT_EQ(Shown(tree), "Root A A1");
}

// Page Up and the arrow keys stop at the first item: a hidden root is not
// reached although it is the previous item of its first child.
TEST_F(TreeLayoutTest, PageUpStopsBelowAHiddenRoot) {
    Tree* tree = Make(100, 60);
    tree->SetOption(YTreeOptions::ShowRoot, false);
    tree->SetRoot(Standard());
    LayOut();
    EXPECT_EQ(Name(tree->current), "A");
    tree->PageUp();
    EXPECT_EQ(Name(tree->current), "A");
    EXPECT_EQ(Events(), std::vector<std::string>{"select"});
    tree->SetFirstVisible(tree->root);
    EXPECT_EQ(Name(tree->firstVisible), "A");
    EXPECT_TRUE(Events().empty());
}

// FirstVisible hidden by closing an ancestor used to leave the count of
// rows below it at the smallest integer, so that filling the view walked
// an overflowing count; now it moves to the nearest displayed ancestor.
TEST_F(TreeLayoutTest, ClosingAboveTheFirstVisibleItemMovesTheViewToTheAncestor) {
    for (bool showRoot : {true, false}) {
        SCOPED_TRACE(showRoot);
        Tree* tree = Make(100, 60);
        tree->SetOption(YTreeOptions::ShowRoot, showRoot);
        Item* root = Standard();
        Find(root, "B")->flags |= YTreeItemFlags::Open;
        tree->SetRoot(root);
        LayOut();
        tree->SetFirstVisible(At(tree, "A1"));
        At(tree, "A")->flags &= ~YTreeItemFlags::Open;  // not through ToggleOpen
        tree->Redraw();
        EXPECT_EQ(Shown(tree), "A B B1");
        EXPECT_EQ(tree->rowsFromFirstVisible, 3);
        EXPECT_EQ(tree->scrollBar->position, showRoot ? 1 : 0);
        EXPECT_EQ(tree->scrollBar->maximum, showRoot ? 4 : 3);
        delete tree;
    }
}

TEST_F(TreeLayoutTest, RowsAreAtLeastOnePixelHigh) {
    struct Case {
        int32 itemHeight;
        int32 scaleDenominator;
    } cases[] = {{0, 1}, {-5, 1}, {20, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemHeight);
        style->scaleDenominator = c.scaleDenominator;
        Tree* tree = Make(100, 50);
        tree->SetRoot(Flat(100));
        tree->itemHeight = c.itemHeight;
        LayOut();
        EXPECT_EQ(tree->RowHeight(), 1);
        EXPECT_EQ(tree->visibleRows, 50);
        EXPECT_EQ(Name(tree->ItemAtY(3)), "i2");
        delete tree;
    }
}

TEST_F(TreeLayoutTest, AllFittingDisablesTheScrollBar) {
    Tree* tree = Make(100, 100);
    tree->SetRoot(Flat(2));
    LayOut();
    EXPECT_EQ(tree->scrollBar->minimum, 0);
    EXPECT_EQ(tree->scrollBar->maximum, 2);
    EXPECT_EQ(tree->visibleRows, 5);
    EXPECT_EQ(tree->scrollBar->pageSize, 3);  // the bar keeps its page inside its range
    EXPECT_EQ(tree->scrollBar->position, 0);
    EXPECT_FALSE(tree->scrollBar->HasFlag(YControl::Flag::Enabled));
}

TEST_F(TreeLayoutTest, MinimalSizeReservesTheMinimalRows) {
    Tree* tree = Make(100, 100);
    tree->itemHeight = 16;
    int32 w = -1, h = -1;
    tree->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 32);
}

// The first layout brings the current item into view; later ones keep the
// scroll position.
TEST_F(TreeLayoutTest, OnlyTheFirstLayoutScrollsToTheCurrentItem) {
    Tree* tree = Make(100, 40);
    tree->SetRoot(Flat(10));
    tree->Select(At(tree, "i8"), false);
    LayOut();
    EXPECT_EQ(Shown(tree), "i7 i8");
    tree->SetFirstVisible(tree->root);
    tree->sizey = 60;
    LayOut();
    EXPECT_EQ(Shown(tree), "Root i0 i1");
}

TEST_F(TreeLayoutTest, TheScrollBarMovesTheView) {
    Tree* tree = Make(100, 40);
    tree->SetRoot(Flat(10));
    LayOut();
    tree->scrollBar->position = 4;
    tree->OnScrollBarChange(nullptr);
    EXPECT_EQ(Shown(tree), "i3 i4");
    EXPECT_EQ(Events(), std::vector<std::string>{"scroll"});
}

}  // namespace
}  // namespace ytreetest
