/*
 * Checks the geometry of a list box: visible row counts, item rectangles, hit tests, the scroll
 * range and what Paint draws. Tests set the fields first and then call LayOut, and after a later
 * change they call UpdateLayout or LayoutRows again, since the derived values come from the
 * layout. Rows have one fixed height unless itemHeight is 0, in which case each item is measured.
 * Hit tests on a filled list answer with the nearest item for points outside it, whereas a list
 * without items gives -1.
 */
#include <gtest/gtest.h>

#include "tests/gui/lists/YListFixture.h"

using namespace ylisttest;

namespace {

// Right and bottom are inclusive, so a row of 100 x 20 at the origin reads {0,0,99,19} and an
// empty rectangle reads {0,0,-1,-1}.
std::string R(const YRect& r) { return ListStyle::Rect(r); }

}  // namespace

TEST_F(ListTest, ANewListBoxHasNoItemsAndTheDefaultsOfItsFields) {
    Box* box = Make(100, 90);
    EXPECT_EQ(nullptr, box->items);
    EXPECT_EQ(20, box->itemHeight) << "the style's default row height";
    EXPECT_EQ(4, box->itemMargin);
    EXPECT_EQ(1, box->columnCount);
    EXPECT_EQ(10, box->columnWidth);
    EXPECT_EQ(2, box->minVisibleRows);
    EXPECT_EQ(YListBoxFlags::OwnsItems, box->listFlags);
    EXPECT_EQ(YControlType::ListBox, box->controltype);
    EXPECT_EQ(-1, box->GetFirstSelected());
    EXPECT_EQ(-1, box->HitTest(5, 5));
    EXPECT_EQ(1, box->GetHelpContext());
    LayOut(box);
    EXPECT_FALSE(box->scrollBar->HasFlag(YControl::Flag::Enabled)) << "no items: nothing to scroll";
    int32 w = 0, h = 0;
    box->GetMinimalContentSize(w, h);
    EXPECT_EQ(13 + 8, w);
    // Two rows as the least number visible, at 20 each.
    EXPECT_EQ(40, h);
}

// A height of 90 holds four whole rows and half of a fifth, which counts as visible but not as
// fully visible. At 80 the rows fit exactly, and at 19 not even one is whole.
TEST_F(ListTest, FixedRowsCountWholeAndPartlyVisibleRows) {
    struct Case {
        int32 height, rows, fully, visible;
    } cases[] = {{90, 4, 4, 5}, {80, 4, 4, 4}, {19, 0, 0, 1}};
    for (const Case& c : cases) {
        Box* box = Make(100, c.height);
        Fill(box, 10);
        LayOut(box);
        EXPECT_EQ(c.rows, box->visibleRows) << c.height;
        EXPECT_EQ(c.fully, box->fullyVisibleCount) << c.height;
        EXPECT_EQ(c.visible, box->visibleCount) << c.height;
        delete box;
    }
}

// Ten items in three columns need four rows, so the scroll range is filled up to 12, and a page is
// two rows of three. Item 4 is in row 1, column 1. Item 8 would be in row 2, which starts below
// the height of 40.
TEST_F(ListTest, TenItemsInThreeColumnsScrollOverTwelveAndPlaceRowByRow) {
    Box* box = Make(150, 40);
    box->columnCount = 3;
    Fill(box, 10);
    LayOut(box);
    EXPECT_EQ(50, box->columnWidth) << "the width follows from the column count";
    EXPECT_EQ(0, box->scrollBar->minimum);
    EXPECT_EQ(12, box->scrollBar->maximum);
    EXPECT_EQ(6, box->scrollBar->pageSize);
    EXPECT_EQ("{50,20,99,39}", R(box->GetItemRect(box->topIndex + 4))) << "second column of the second row";
    EXPECT_EQ("{0,0,-1,-1}", R(box->GetItemRect(8))) << "not visible";
    EXPECT_EQ(0, box->HitTest(-30, 5)) << "left of the client area: column 0";
    EXPECT_EQ(2, box->HitTest(400, 5)) << "right of the last column: the last column";
    // 120 / 50 is column 2 and 25 / 20 is row 1, so the item is 1 * 3 + 2 = 5.
    EXPECT_EQ(5, box->HitTest(120, 25));
}

// SetComputeColumnCount decides which value is derived. When it is on, 250 / 100 gives two
// columns, and when it is off, two columns share 250 at 125 each.
TEST_F(ListTest, ColumnsFollowTheWidthOrTheWidthFollowsTheColumns) {
    Box* box = Make(250, 40);
    Fill(box, 4);
    box->columnWidth = 100;
    box->SetComputeColumnCount(true);
    LayOut(box);
    EXPECT_EQ(2, box->columnCount);
    box->SetComputeColumnCount(false);
    box->columnCount = 2;
    box->UpdateLayout();
    EXPECT_EQ(125, box->columnWidth);
}

// Each divisor of the layout is raised to at least 1, so a zero or negative setting can't cause a
// division by zero. The column count has the same lower limit: 50 / 200 would be 0 and becomes 1.
TEST_F(ListTest, ZeroColumnsZeroWidthsAndTinyRowsCountAsOne) {
    Box* box = Make(50, 40);
    Fill(box, 4);
    box->columnCount = 0;
    LayOut(box);
    EXPECT_EQ(50, box->columnWidth) << "a column count of 0 is one column";
    box->columnWidth = 0;
    box->SetComputeColumnCount(true);
    box->UpdateLayout();
    EXPECT_EQ(50, box->columnCount) << "a column width of 0 is one pixel wide";
    box->columnWidth = 200;
    box->UpdateLayout();
    EXPECT_EQ(1, box->columnCount) << "a client narrower than one column still has one";
    EXPECT_EQ(0, box->HitTest(10, 10));
    box->SetOption(YListBoxFlags::PixelItemHeight, true);
    box->itemHeight = -3;
    box->UpdateLayout();
    EXPECT_EQ(40, box->visibleRows) << "a row height below 1 is one pixel";
}

TEST_F(ListTest, VariableRowsPullTheViewUpWhenTheEndIsShown) {
    Box* box = Make(100, 100);
    box->itemHeight = 0;
    for (int i = 0; i < 3; ++i)
        box->AddItem(Tall(30));
    LayOut(box);
    // Three rows of 30 take 90 of the 100 pixels, so a view starting at item 2 would be mostly
    // blank. LayoutRows moves the top back until all three show.
    box->topIndex = 2;
    box->LayoutRows();
    EXPECT_EQ(0, box->topIndex);
    EXPECT_EQ(3, box->visibleCount);
    EXPECT_EQ(3, box->fullyVisibleCount);
    EXPECT_EQ("{0,30,99,59}", R(box->GetItemRect(1)));
    EXPECT_EQ(2, box->HitTest(50, 95)) << "below the last whole item of the only column";
}

// The third item would end at 90 in a column of 70, so it opens the second column. Item 3 is there
// from 30 to 79 and is cut off. It stays because no column is left, and so it counts as visible
// but not as fully visible.
TEST_F(ListTest, VariableRowsFillColumnsFromTheTop) {
    Box* box = Make(100, 70);
    box->itemHeight = 0;
    box->columnCount = 2;
    const int32 heights[] = {30, 30, 30, 50, 30, 30};
    for (int32 h : heights)
        box->AddItem(Tall(h));
    LayOut(box);
    // Column 0: 30 + 30; the third does not fit and opens column 1, whose
    // second item is cut by the bottom.
    EXPECT_EQ("{0,0,49,29}", R(box->GetItemRect(0)));
    EXPECT_EQ("{50,0,99,29}", R(box->GetItemRect(2)));
    EXPECT_EQ("{50,30,99,79}", R(box->GetItemRect(3)));
    EXPECT_EQ(4, box->visibleCount);
    EXPECT_EQ(3, box->fullyVisibleCount);
    EXPECT_EQ(1, box->HitTest(10, 45));
    EXPECT_EQ(2, box->HitTest(60, 10));
    EXPECT_EQ(5, box->scrollBar->maximum);
}

// The box is 13 pixels high in a row of 20. Of the 7 spare pixels 4 go above, which puts the top
// at 40 + 4. The left edge is the item margin of 4.
TEST_F(ListTest, TheCheckBoxIsCentredInItsRowAfterTheMargin) {
    Box* box = Make(100, 90);
    box->SetOption(YListBoxFlags::ItemChecks, true);
    Fill(box, 5);
    LayOut(box);
    EXPECT_EQ("{0,40,99,59}", R(box->GetItemRect(2)));
    EXPECT_EQ("{4,44,16,56}", R(box->GetCheckBoxRect(2)));
}

// With one column the highest top is 10 - 4 = 6. With three columns the index is rounded down to
// the start of its row, 4 to 3 and 7 to 6, and the highest top is 12 - 6 = 6, which leaves the
// last row partly empty.
TEST_F(ListTest, SetTopIndexKeepsTheLastPageFullAndWholeRowsOfColumns) {
    struct Case {
        int32 columns, height, index, top;
    } cases[] = {
        {1, 80, 1000, 6},  // ten items, a page of four
        {1, 80, -5, 0},
        {1, 80, 3, 3},
        {3, 40, 4, 3},  // three columns, a page of six
        {3, 40, 7, 6},
        {3, 40, 1000, 6},
    };
    for (const Case& c : cases) {
        Box* box = Make(150, c.height);
        box->columnCount = c.columns;
        Fill(box, 10);
        LayOut(box);
        Events();
        box->SetTopIndex(c.index);
        EXPECT_EQ(c.top, box->topIndex) << c.columns << " columns, index " << c.index;
        EXPECT_EQ(c.top == 0 ? 0u : 1u, Events().size()) << "OnScroll only when it moved";
        delete box;
    }
}

// Item 5 needs a top of 5 - 4 + 1 = 2. Item 3 is then in view already, so nothing moves. An index
// past the end is treated as the last item.
TEST_F(ListTest, EnsureVisibleScrollsAsLittleAsPossible) {
    Box* box = Make(100, 80);
    Fill(box, 10);
    LayOut(box);
    box->EnsureVisible(5);
    EXPECT_EQ(2, box->topIndex);
    box->EnsureVisible(3);
    EXPECT_EQ(2, box->topIndex);
    box->EnsureVisible(0);
    EXPECT_EQ(0, box->topIndex);
    box->EnsureVisible(99);
    EXPECT_EQ(6, box->topIndex);

    Box* partly = Make(100, 90);
    Fill(partly, 10);
    LayOut(partly);
    partly->EnsureVisible(4);
    EXPECT_EQ(1, partly->topIndex) << "shown whole, not only partly in the fifth row";
}

TEST_F(ListTest, PaintDrawsTheVisibleRowsAndTheCurrentRowOfASingleSelectionAsSelected) {
    Box* box = Make(100, 60);
    box->SetOption(YListBoxFlags::ItemChecks, true);
    for (int i = 0; i < 5; ++i)
        box->AddItem(Tall(20));
    box->GetItem(1)->flags = YListItemFlags::Enabled;  // no check box
    box->GetItem(2)->flags |= 1;
    LayOut(box);
    box->Select(2, false);
    StateDrawer drawer;
    drawer.clip = {0, 0, 200, 45};
    // Drops anything drawn before, so the list holds this one Paint call.
    style->drawn.clear();
    box->Paint(&drawer);
    // Each check box follows its row, and row 1 has none. Row 2 adds its check bit 1 and the
    // selected bit 8 to 36, which makes 45, although it is merely the current item. The clip ends
    // at 45, so the rows from 60 on are not drawn.
    EXPECT_EQ((std::vector<std::string>{"row {0,0,99,19} f36", "box {4,4,16,16} s0", "row {0,20,99,39} f4",
                                        "row {0,40,99,59} f45 current", "box {4,44,16,56} s1"}),
              style->drawn);
    EXPECT_EQ(200, drawer.GetClipRect().right) << "the clip comes back";
    EXPECT_EQ("{0,40,99,45}", style->rowClips[2]) << "each row clipped to the area asked for";
}

TEST_F(ListTest, WithoutItemsPaintDrawsNothingAndQueriesAreEmpty) {
    Box* box = Make(100, 50);
    LayOut(box);
    StateDrawer drawer;
    box->Paint(&drawer);
    EXPECT_TRUE(style->drawn.empty());
    EXPECT_TRUE(box->GetItemRect(0).IsEmpty());
    EXPECT_TRUE(box->GetCheckBoxRect(0).IsEmpty());
    // Up to here the item list was null. From here on it exists but is empty, and Clear has to
    // handle that as well.
    box->EnsureItems();
    box->Clear();
    EXPECT_EQ(0, box->visibleCount);
    EXPECT_FALSE(box->scrollBar->HasFlag(YControl::Flag::Enabled));
}

TEST_F(ListTest, MovingTheScrollBarScrollsTheRows) {
    Box* box = Make(100, 80);
    Fill(box, 10);
    LayOut(box);
    EXPECT_TRUE(box->scrollBar->HasFlag(YControl::Flag::Enabled));
    // The position change is only queued. Events() runs the handler, which is why the top is still
    // 0 before that call and 3 after it.
    box->scrollBar->SetPosition(3, true);
    EXPECT_EQ(0, box->topIndex) << "the handler runs from the queue";
    EXPECT_EQ(std::vector<std::string>{"scroll"}, Events());
    EXPECT_EQ(3, box->topIndex);
    EXPECT_EQ("{0,0,99,19}", R(box->GetItemRect(3)));
}

// Heights of 0 are raised to 1, so the four rows lie at y 0 to 3 and a hit at y 2 finds item 2.
// Without that minimum the rows would all share one position.
TEST_F(ListTest, VariableRowsOfNoHeightStillHitTestAndLayOut) {
    Box* box = Make(100, 50);
    box->itemHeight = 0;
    for (int i = 0; i < 4; ++i)
        box->AddItem(Tall(0));
    LayOut(box);
    EXPECT_EQ(1, box->MeasureItemHeight(0)) << "a row is at least one pixel high";
    EXPECT_EQ(4, box->visibleCount);
    EXPECT_EQ(0, box->HitTest(10, -20)) << "above the list";
    EXPECT_EQ(3, box->HitTest(10, 500)) << "below it";
    EXPECT_EQ(2, box->HitTest(10, 2));
}
