/*
 * Checks how YLayoutGrid assigns controls to cells, measures its columns and lines, and places the
 * result in a rectangle. AddControl puts a control at the fill position, kept in fillColumn and
 * fillLine, and moves that position on; SetCell addresses a cell directly, and spans can be set
 * after a control is in place. Measuring adjusts the eight accumulators, while Place sets
 * positions and sizes and returns the rectangle left below the lines. Other tests cover removal,
 * shrinking and deletion, where a control that leaves the grid must lose both its InLayout flag
 * and its pointer to the layout.
 */
#include <gtest/gtest.h>

#include "YLayoutFixture.h"
#include "core/YException.h"
#include "gui/window/YLayoutGrid.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

// Text-like content: as many lines of lineHeight pixels as the width needs
// for its length, and the width of one line for a height.
class WrappingControl : public YControl {
public:
    // The Plastic flag marks a control whose height depends on its width; the grid then asks
    // ComputePlasticSize instead of relying on a fixed size.
    WrappingControl(YControl* parent, const char* id, int32 length, int32 lineHeight)
        : YControl(parent, YString(id)), length_(length), lineHeight_(lineHeight) {
        SetFlag(Flag::Plastic, true);
    }
    int32 ComputePlasticSize(bool byHeight, int32 given) override {
        if (byHeight)
            return length_;
        // Rounds up, so a started line counts in full: a length of 50 at a width of 20 gives (50 +
        // 19) / 20 = 3 lines. A width of zero or less counts as one line, which also avoids
        // dividing by zero.
        int32 lines = given > 0 ? (length_ + given - 1) / given : 1;
        return lines * lineHeight_;
    }

private:
    int32 length_;
    int32 lineHeight_;
};

using Sizes = ykit::Sizes;

class GridTest : public ykit::LayoutFixture {
protected:
    // Shortens the fixture's measuring call, with all accumulators at zero unless a test passes
    // its own.
    static Sizes Measure(YLayout* layout, YControl* owner, Sizes s = Sizes()) { return MeasureCurrent(layout, owner, s); }
};

}  // namespace

TEST_F(GridTest, ControlsFillLinesLeftToRightAndTheNextLineComesWithTheNextControl) {
    YXmlItem element;
    element.SetAttribute(YString("columns"), YString("2"));
    YLayoutGrid* grid = new YLayoutGrid(owner, 1, 0);
    grid->LoadFromXml(element);
    ASSERT_EQ(2, grid->columns);
    // c and d become children of the window before a and b, yet land in the second line: cells
    // follow the order of the AddControl calls, not the order of creation.
    YControl* c = Child("c", 10, 10);
    YControl* d = Child("d", 10, 10);
    YControl* a = Add(grid, "a", 10, 10);
    YControl* b = Add(grid, "b", 10, 10);
    // The first line is full, but the second is not created until a control needs it.
    EXPECT_EQ(1, grid->lines.count);
    grid->AddControl(c);
    EXPECT_EQ(2, grid->lines.count);
    grid->AddControl(d);
    EXPECT_EQ(a, grid->GetCell(0, 0));
    EXPECT_EQ(b, grid->GetCell(1, 0));
    EXPECT_EQ(c, grid->GetCell(0, 1));
    EXPECT_EQ(d, grid->GetCell(1, 1));
    EXPECT_EQ(2, grid->lines.count);
    for (YControl* x : {a, b, c, d}) {
        EXPECT_TRUE(x->HasFlag(Flag::InLayout));
        EXPECT_EQ(grid, x->placingLayout);
        EXPECT_EQ(1, YLayoutGrid::GetColumnSpan(x));
        EXPECT_EQ(1, YLayoutGrid::GetRowSpan(x));
    }
}

TEST_F(GridTest, ColumnSpanFromXmlCoversTheLineAndTheNextControlStartsBelow) {
    style->layoutSpace = 4;
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* wide = Child("wide", 30, 10);
    YControl* left = Child("left", 20, 10);
    YControl* right = Child("right", 40, 10);
    YXmlItem spanning;
    spanning.SetAttribute(YString("hspan"), YString("2"));
    grid->AddControl(wide);
    // The span arrives after the control already has its cell, so the fill position has to move
    // past the newly covered column as well. Otherwise the next control would land in column 1 of
    // the same line.
    grid->LoadControlParameters(wide, spanning);
    grid->AddControl(left);
    grid->AddControl(right);
    EXPECT_EQ(2, YLayoutGrid::GetColumnSpan(wide));
    EXPECT_EQ(left, grid->GetCell(0, 1));
    EXPECT_EQ(right, grid->GetCell(1, 1));
    // A span is recorded with the control in its first cell; the covered cell itself holds no
    // control.
    EXPECT_EQ(nullptr, grid->GetCell(1, 0));

    // The weight makes the control fill its cell of 64 pixels instead of keeping its own 30. It
    // does not make the columns weighted: they stay 20 and 40 wide although 200 pixels are
    // available.
    wide->layoutratiox = 100;
    YRect rest = grid->Place(owner, {0, 0, 199, 99});
    // The spanning cell is both columns and the spacing between them.
    EXPECT_EQ(0, wide->posx);
    EXPECT_EQ(20 + 4 + 40, wide->sizex);
    EXPECT_EQ(24, right->posx);
    EXPECT_EQ(14, left->posy);
    EXPECT_EQ(28, rest.top);
}

TEST_F(GridTest, WeightedColumnsShareTheFreeWidthInProportion) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* a = Add(grid, "a", 5, 10, 1, 0);
    YControl* b = Add(grid, "b", 5, 10, 3, 0);
    // The whole width of 100 is divided 1 to 3, giving 25 and 75. The controls' own widths of 5
    // are not set aside first; that would give about 27 and 73.
    grid->Place(owner, {0, 0, 99, 49});
    EXPECT_EQ(0, a->posx);
    EXPECT_EQ(25, a->sizex);
    EXPECT_EQ(25, b->posx);
    EXPECT_EQ(75, b->sizex);
}

TEST_F(GridTest, MeasureKeepsWeightProportionsWhileEveryColumnGetsWhatItNeeds) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    Add(grid, "a", 40, 10, 1, 0);
    Add(grid, "b", 30, 10, 3, 0);
    // Simply adding the needs would give 70, but at a ratio of 1 to 3 the first column would then
    // get only 17 of its 40 pixels. The column with the largest need for its weight therefore sets
    // the total.
    Sizes s = Measure(grid, owner);
    // t = max(40 * 4 / 1, 30 * 4 / 3) = 160: widths 40 and 120.
    EXPECT_EQ(160, s.w);
}

TEST_F(GridTest, ASpanningCellSpreadsItsDeficitOverUnweightedColumns) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 3, 0);
    Add(grid, "a", 10, 10);
    YControl* b = Add(grid, "b", 10, 10);
    YControl* c = Add(grid, "c", 10, 10);
    YControl* wide = Add(grid, "wide", 103, 10);
    grid->SetColumnSpan(wide, 3, false);

    EXPECT_EQ(103, Measure(grid, owner).w);
    // 73 missing: 24 to the second and third column, 25 to the first.
    grid->Place(owner, {0, 0, 199, 99});
    // 73 / 3 is 24 with a remainder of 1, which goes to the first column. The widths are 35, 34
    // and 34, so the columns start at 0, 35 and 69 and end at the 103 pixels needed. Without a
    // weight c keeps its own width of 10.
    EXPECT_EQ(35, b->posx);
    EXPECT_EQ(69, c->posx);
    EXPECT_EQ(10, c->sizex);
}

TEST_F(GridTest, ASpanningCellOverAWeightedColumnWidensOnlyTheWeightedOnes) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    Add(grid, "fixed", 10, 10);
    Add(grid, "weighted", 10, 10, 100, 0);
    YControl* wide = Add(grid, "wide", 70, 10);
    grid->SetColumnSpan(wide, 2, false);
    // The fixed column keeps 10; the weighted one grows to 60.
    EXPECT_EQ(70, Measure(grid, owner).w);
}

TEST_F(GridTest, AnEmptyColumnTakesAShareOfTheFreeWidth) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 3, 1);
    YControl* a = Child("a", 30, 10);
    YControl* c = Child("c", 20, 10);
    grid->SetCell(0, 0, a);
    grid->SetCell(2, 0, c);
    // The occupied columns need 30 and 20, which leaves 50 of the 100 pixels. Only the empty
    // middle column can take them, so the last one starts at 30 + 50 = 80.
    grid->Place(owner, {0, 0, 99, 99});
    EXPECT_EQ(80, c->posx);
}

TEST_F(GridTest, AGridWithoutLinesPlacesNothingAndNeedsNothing) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YRect rest = grid->Place(owner, {3, 4, 99, 98});
    EXPECT_EQ(3, rest.left);
    EXPECT_EQ(4, rest.top);
    EXPECT_EQ(99, rest.right);
    EXPECT_EQ(98, rest.bottom);
    Sizes before;
    // Eight different values, so that a changed or swapped accumulator shows up in the comparison.
    before.W = 1, before.H = 2, before.w = 3, before.h = 4, before.L = 5, before.T = 6, before.R = 7, before.B = 8;
    Sizes after = Measure(grid, owner, before);
    EXPECT_EQ(std::vector<int32>({1, 2, 3, 4, 5, 6, 7, 8}),
              std::vector<int32>({after.W, after.H, after.w, after.h, after.L, after.T, after.R, after.B}));
}

TEST_F(GridTest, MeasureStacksLinesWithSpacingLikeATopStrip) {
    style->layoutSpace = 4;
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    Add(grid, "a", 30, 10);
    Add(grid, "b", 20, 6);
    Add(grid, "c", 10, 20);
    Sizes in;
    in.W = 5;
    in.h = 50;
    in.B = 9;
    // The lines take their 38 pixels out of h, 50 - 38 = 12, and add them to H. Width is not
    // consumed but required: w becomes the sum of the columns, while W and B pass through
    // unchanged.
    Sizes s = Measure(grid, owner, in);
    // Lines of 10 and 20, each with its spacing: 38; columns 30 + 4 + 20.
    EXPECT_EQ(38, s.H);
    EXPECT_EQ(12, s.h);
    EXPECT_EQ(54, s.w);
    EXPECT_EQ(0, s.T);
    EXPECT_EQ(9, s.B);
    EXPECT_EQ(5, s.W);

    // Now h is 2 short of the 38 pixels needed. It stops at zero and the missing 2 appear in T.
    in.h = 36;
    s = Measure(grid, owner, in);
    EXPECT_EQ(0, s.h);
    EXPECT_EQ(2, s.T);
}

TEST_F(GridTest, PlaceTakesABandAtTheTopAndLeavesTheRestBelow) {
    style->layoutSpace = 2;
    YLayoutGrid* grid = new YLayoutGrid(owner, 1, 0);
    YControl* a = Child("a", 30, 10);
    a->layoutbordery = 3;
    grid->AddControl(a);
    YRect rest = grid->Place(owner, {5, 7, 99, 99});
    // The vertical border of 3 applies above and below, so the line is 3 + 10 + 3 = 16 high and
    // the control starts at 7 + 3 = 10.
    EXPECT_EQ(10, a->posy);
    EXPECT_EQ(5, a->posx);
    EXPECT_EQ(7 + 16 + 2, rest.top);
    EXPECT_EQ(5, rest.left);
}

TEST_F(GridTest, LinesTallerThanTheRectangleLeaveAnEmptyRestNotANegativeOne) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 1, 0);
    Add(grid, "a", 30, 60);
    YRect rest = grid->Place(owner, {0, 0, 99, 19});
    // The line would end at 59, far below the rectangle. The top of the rest is limited to one
    // pixel past the bottom edge, which makes its height exactly 0.
    EXPECT_EQ(20, rest.top);
    EXPECT_EQ(19, rest.bottom);
}

TEST_F(GridTest, ALineSpanCoversTheLinesBelowAndTheirSpacing) {
    style->layoutSpace = 3;
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* bottom = Child("bottom", 10, 8);
    YControl* tall = Add(grid, "tall", 10, 10, 0, 100);
    Add(grid, "top", 10, 12);
    grid->NextCell();
    grid->AddControl(bottom);
    grid->SetRowSpan(tall, 2);
    grid->Place(owner, {0, 0, 99, 99});
    // The lines are 12 and 8 high, and the covered area includes the spacing of 3 between them.
    // The vertical weight stretches the control from its own 10 to these 23 pixels.
    EXPECT_EQ(12 + 3 + 8, tall->sizey);
    EXPECT_EQ(15, bottom->posy);
}

TEST_F(GridTest, VerticalFillSharesTheFreeHeightAmongWeightedLines) {
    YXmlItem element;
    element.SetAttribute(YString("verticalfill"), YString("1"));
    YLayoutGrid* grid = new YLayoutGrid(owner, 1, 0);
    grid->LoadFromXml(element);
    ASSERT_TRUE(grid->verticalFill);
    Add(grid, "fixed", 10, 20);
    YControl* one = Add(grid, "one", 10, 5, 0, 1);
    YControl* three = Add(grid, "three", 10, 5, 0, 3);
    // The fixed line keeps 20, and the other 80 of the 100 pixels are split 1 to 3 into 20 and 60.
    // The lines thus use the full height, and the returned rest is empty.
    YRect rest = grid->Place(owner, {0, 0, 99, 99});
    EXPECT_EQ(20, one->posy);
    EXPECT_EQ(20, one->sizey);
    EXPECT_EQ(40, three->posy);
    EXPECT_EQ(60, three->sizey);
    EXPECT_EQ(100, rest.top);

    // Without room the weighted lines get nothing rather than a negative
    // height, and are left where they were.
    grid->Place(owner, {0, 0, 99, 9});
    EXPECT_EQ(20, one->posy);
    EXPECT_EQ(20, one->sizey);
}

TEST_F(GridTest, StretchFlagsComeFromWeightedVisibleCells) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    ykit::ResizableControl* wide = new ykit::ResizableControl(owner, "wide");
    ykit::ResizableControl* still = new ykit::ResizableControl(owner, "still");
    still->layoutratiox = 0;
    still->layoutratioy = 0;
    grid->AddControl(wide);
    grid->AddControl(still);
    // Without vertical fill just the horizontal flag, 1, can be reported, even though the control
    // could grow both ways.
    EXPECT_EQ(1, grid->GetStretchFlags());
    grid->verticalFill = true;
    EXPECT_EQ(3, grid->GetStretchFlags());
    // One question for each call so far. Visibility and weight are tested before a control is
    // asked, so the hidden one adds nothing to this count and the unweighted one is never asked.
    EXPECT_EQ(2, wide->asked);
    wide->SetFlag(Flag::Visible, false);
    EXPECT_EQ(0, grid->GetStretchFlags());
    EXPECT_EQ(0, still->asked);
}

TEST_F(GridTest, PlasticCellsGetTheirWidthFromTheLineAndOnlyPlasticLinesTheirHeightFromTheColumn) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* label = Child("label", 20, 10);
    WrappingControl* note = new WrappingControl(owner, "note", 50, 10);
    // Created without the Child helper, which sets both weights to zero, so this has to be done by
    // hand here.
    note->layoutratiox = 0;
    note->layoutratioy = 0;
    YControl* field = Child("field", 30, 12);
    WrappingControl* text = new WrappingControl(owner, "text", 60, 7);
    grid->AddControl(label);
    grid->AddControl(field);
    grid->AddControl(text);
    grid->NextCell();
    grid->AddControl(note);
    grid->NextCell();
    grid->Place(owner, {0, 0, 99, 99});
    // Line 0 is a line of ordinary controls: 12 high and the columns 20 and
    // 30 wide. The text line holds only plastic content: its height comes
    // from the 20 pixels of its column.
    EXPECT_EQ(12, text->posy);
    // The width is read back instead of assumed, and the expected height repeats the control's
    // rounding. A column of 20, for example, gives 60 / 20 = 3 lines and 3 * 7 = 21 pixels.
    int32 column0 = text->sizex;
    EXPECT_EQ((60 + column0 - 1) / column0 * 7, text->sizey);
    EXPECT_EQ(12 + text->sizey, note->posy);
}

TEST_F(GridTest, RemovingTheOnlyControlOfTheLastLineDropsTheLineAndMovesTheFillLineBack) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    Add(grid, "a", 10, 10);
    Add(grid, "b", 10, 10);
    YControl* c = Add(grid, "c", 10, 10);
    YControl* d = Add(grid, "d", 10, 10);
    // Four controls fill two lines, so the fill line already points one past the last line
    // although that line does not exist yet.
    EXPECT_EQ(2, grid->fillLine);
    grid->RemoveControl(c);
    // The line still holds d and has to stay, with an empty first cell.
    EXPECT_EQ(2, grid->lines.count);
    grid->RemoveControl(d);
    EXPECT_EQ(1, grid->lines.count);
    // The fill line moves back together with the dropped line. If it stayed at 2, it would no
    // longer point directly behind the remaining one.
    EXPECT_EQ(1, grid->fillLine);
    EXPECT_FALSE(d->HasFlag(Flag::InLayout));
    EXPECT_EQ(nullptr, d->placingLayout);
    YControl* e = Add(grid, "e", 10, 10);
    EXPECT_EQ(e, grid->GetCell(0, 1));
}

TEST_F(GridTest, RemovingALineAtOrBelowTheFillLineNeverMovesItBeforeTheLines) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 3);
    YControl* a = Child("a", 10, 10);
    // SetCell does not touch the fill position, which is still at the first cell when the last
    // line goes.
    grid->SetCell(0, 2, a);
    grid->RemoveControl(a);
    EXPECT_EQ(2, grid->lines.count);
    EXPECT_EQ(0, grid->fillLine);
    YControl* b = Add(grid, "b", 10, 10);
    EXPECT_EQ(b, grid->GetCell(0, 0));
}

TEST_F(GridTest, RemovingAControlTheGridDoesNotHoldChangesNothing) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* stranger = Child("stranger", 10, 10);
    YControl* a = Add(grid, "a", 10, 10);
    // Sets the flag by hand, so that the check below can tell whether the refused call cleared it
    // before throwing.
    stranger->SetFlag(Flag::InLayout, true);
    EXPECT_THROW(grid->RemoveControl(stranger), YException);
    EXPECT_TRUE(stranger->HasFlag(Flag::InLayout));
    EXPECT_EQ(a, grid->GetCell(0, 0));
    EXPECT_EQ(1, grid->lines.count);
}

TEST_F(GridTest, SetCellReplacingTheOnlyControlOfALineKeepsTheLineForTheNewOne) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* b = Child("b", 10, 10);
    YControl* a = Add(grid, "a", 10, 10);
    grid->SetCell(0, 0, b);
    EXPECT_EQ(1, grid->lines.count);
    EXPECT_EQ(b, grid->GetCell(0, 0));
    EXPECT_FALSE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(nullptr, a->placingLayout);
    EXPECT_EQ(1, grid->controls.count);
    grid->SetCell(0, 0, nullptr);
    EXPECT_EQ(nullptr, grid->GetCell(0, 0));
    EXPECT_EQ(0, grid->controls.count);
}

TEST_F(GridTest, CellsOutsideTheGridAreRefused) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 1);
    YControl* a = Child("a", 10, 10);
    struct Case {
        int32 column, line;
    };
    // The indexes lie one past the end and one before the start of each axis; column 31 is within
    // the largest grid allowed but not within this one. Writing to such a cell throws, while
    // reading it returns null.
    for (Case c : {Case{2, 0}, Case{-1, 0}, Case{0, 1}, Case{0, -1}, Case{31, 0}}) {
        EXPECT_THROW(grid->SetCell(c.column, c.line, a), YException) << c.column << "," << c.line;
        EXPECT_EQ(nullptr, grid->GetCell(c.column, c.line));
    }
    EXPECT_FALSE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(0, grid->controls.count);
}

TEST_F(GridTest, ColumnCountsOutsideOneToThirtyTwoAreRefused) {
    for (int32 n : {0, -1, 33}) {
        int32 before = owner->layouts.count;
        try {
            new YLayoutGrid(owner, n, 0);
            ADD_FAILURE() << n;
        } catch (const YException& e) {
            EXPECT_NE(-1, e.Message().FindString(YString("grid columns"), 0));
        }
        // A throwing constructor means that the object's memory is released, so an entry left in
        // the owner's list would point to nothing valid.
        EXPECT_EQ(before, owner->layouts.count);
    }
    YLayoutGrid* grid = new YLayoutGrid(owner, 32, 0);
    YXmlItem element;
    element.SetAttribute(YString("columns"), YString("40"));
    EXPECT_THROW(grid->LoadFromXml(element), YException);
    // The refused value leaves the old column count in force, so the grid remains usable after the
    // exception.
    EXPECT_EQ(32, grid->columns);
}

TEST_F(GridTest, SpansStayBetweenOneAndTheGridAndSkippingStaysBounded) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* b = Child("b", 10, 10);
    YControl* a = Add(grid, "a", 10, 10);
    YXmlItem none;
    none.SetAttribute(YString("hspan"), YString("0"));
    none.SetAttribute(YString("vspan"), YString("-3"));
    grid->LoadControlParameters(a, none);
    EXPECT_EQ(1, YLayoutGrid::GetColumnSpan(a));
    EXPECT_EQ(1, YLayoutGrid::GetRowSpan(a));
    // The fill position is still directly behind a: a span raised to 1 covers no further column.
    EXPECT_EQ(1, grid->fillColumn);

    grid->AddControl(b);
    YXmlItem huge;
    huge.SetAttribute(YString("hspan"), YString("2000000000"));
    grid->LoadControlParameters(b, huge);
    EXPECT_EQ(YLayoutGrid::kMaxColumns, YLayoutGrid::GetColumnSpan(b));
    // Moving the fill position past a span can append lines. Because the span is limited before
    // that, a huge number in the description cannot create lines without end.
    EXPECT_LE(grid->lines.count, 1 + YLayoutGrid::kMaxColumns);
    // The stored span is larger than the two columns of the grid, so Place must stop at the last
    // column and not read past it.
    grid->Place(owner, {0, 0, 99, 99});
    EXPECT_EQ(10, b->sizex);
}

TEST_F(GridTest, AFillLineBeyondTheLinesStartsANewLine) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    Add(grid, "a", 10, 10);
    Add(grid, "b", 10, 10);
    grid->NextLine();
    YControl* c = Add(grid, "c", 10, 10);
    // NextLine moved the fill position past the only line, yet just one line is appended and no
    // empty one is left between.
    EXPECT_EQ(2, grid->lines.count);
    EXPECT_EQ(c, grid->GetCell(0, 1));

    Add(grid, "d", 10, 10);
    Add(grid, "e", 10, 10);
    grid->SetRows(1);
    YControl* f = Add(grid, "f", 10, 10);
    EXPECT_EQ(2, grid->lines.count);
    EXPECT_EQ(f, grid->GetCell(0, 1));
}

TEST_F(GridTest, SetRowsAndSetColumnsTakeTheControlsOfWhatTheyDropOutOfTheLayout) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 3, 0);
    YControl* cells[6];
    const char* names[6] = {"a", "b", "c", "d", "e", "f"};
    for (int32 i = 0; i < 6; ++i) {
        cells[i] = Child(names[i], 10, 10);
        grid->AddControl(cells[i]);
    }
    int32 fill = grid->fillLine;
    grid->SetRows(1);
    EXPECT_EQ(1, grid->lines.count);
    EXPECT_EQ(fill, grid->fillLine);
    // With three columns the second line holds d, e and f, the entries 3 to 5.
    for (int32 i = 3; i < 6; ++i) {
        EXPECT_FALSE(cells[i]->HasFlag(Flag::InLayout));
        EXPECT_EQ(nullptr, cells[i]->placingLayout);
    }
    grid->SetColumns(1);
    EXPECT_EQ(1, grid->columns);
    EXPECT_EQ(1, grid->lines.count);
    EXPECT_FALSE(cells[1]->HasFlag(Flag::InLayout));
    EXPECT_FALSE(cells[2]->HasFlag(Flag::InLayout));
    EXPECT_EQ(1, grid->controls.count);
    grid->SetColumns(3);
    // Widening the grid again brings back empty cells, not the controls that were dropped.
    EXPECT_EQ(nullptr, grid->GetCell(1, 0));
    grid->SetRows(3);
    EXPECT_EQ(3, grid->lines.count);
    // A negative count is taken as zero, and the last control is released with its line.
    grid->SetRows(-2);
    EXPECT_EQ(0, grid->lines.count);
    EXPECT_FALSE(cells[0]->HasFlag(Flag::InLayout));
}

TEST_F(GridTest, XmlRowsAppendEmptyLines) {
    YXmlItem element;
    element.SetAttribute(YString("rows"), YString("3"));
    element.SetAttribute(YString("layoutspace"), YString("2"));
    YLayoutGrid* grid = new YLayoutGrid(owner, 1, 0);
    grid->LoadFromXml(element);
    EXPECT_EQ(3, grid->lines.count);
    EXPECT_EQ(2, grid->layoutSpace);
    // Lines that come from the description do not move the fill position, so added controls start
    // in the first of them.
    EXPECT_EQ(0, grid->fillLine);
    EXPECT_EQ(nullptr, grid->GetCell(0, 2));
}

TEST_F(GridTest, DeletingAControlEmptiesItsCellAndDeletingTheGridReleasesEveryControl) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* a = Add(grid, "a", 10, 10);
    YControl* b = Add(grid, "b", 10, 10);
    delete b;
    EXPECT_EQ(nullptr, grid->GetCell(1, 0));
    EXPECT_EQ(1, grid->controls.count);
    grid->Place(owner, {0, 0, 99, 99});
    // The grid leaves the owner's list before it is deleted, so the owner keeps no pointer to it.
    // The control outlives the grid and must not go on pointing to it either.
    owner->layouts.Delete(owner->layouts.count - 1, true);
    delete grid;
    EXPECT_FALSE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(nullptr, a->placingLayout);
}

TEST_F(GridTest, AWindowLaysOutAFormThroughItsGrid) {
    style->layoutSpace = 2;
    YLayoutGrid* grid = new YLayoutGrid(owner, 2, 0);
    YControl* label = Add(grid, "label", 40, 10);
    YControl* edit = Add(grid, "edit", 50, 14, 100, 0);
    Layout(owner);
    EXPECT_EQ(0, label->posx);
    // The first column takes 40 and the spacing 2; the weighted second column gets the remaining
    // 158 of the window's 200 pixels.
    EXPECT_EQ(42, edit->posx);
    EXPECT_EQ(200 - 42, edit->sizex);
}

TEST_F(GridTest, AddSpanningKeepsTheSpanOnOneLineAndAdvancesPastIt) {
    YLayoutGrid* grid = new YLayoutGrid(owner, 3, 0);
    YControl* a = Child("a", 10, 10);
    YControl* b = Child("b", 10, 10);
    YControl* c = Child("c", 10, 10);
    YControl* d = Child("d", 10, 10);
    YControl* e = Child("e", 10, 10);
    // The rows run in order on one grid, each starting at the fill position the row before has
    // left, so they cannot be reordered or run alone.
    const struct {
        YControl* control;
        int32 span;
        int32 column, line, keptSpan, next, lines;
    } cases[] = {
        {a, 2, 0, 0, 2, 2, 1},   // the first line comes with the first control
        {b, 2, 0, 1, 2, 2, 2},   // one column left: a new line
        {c, 1, 2, 1, 1, 0, 2},   // fills the line: the next control starts below
        {d, 9, 0, 2, 3, 0, 3},   // limited to the column count
        {e, 0, 0, 3, 1, 1, 4},   // at least one column
    };
    for (const auto& k : cases) {
        // The return value is the column where the next control would go; 0 means that the span
        // reached the end of the line.
        EXPECT_EQ(k.next, grid->AddSpanning(k.control, k.span)) << k.span;
        EXPECT_EQ(k.control, grid->GetCell(k.column, k.line));
        EXPECT_EQ(k.keptSpan, YLayoutGrid::GetColumnSpan(k.control));
        EXPECT_EQ(1, YLayoutGrid::GetRowSpan(k.control));
        EXPECT_EQ(k.lines, grid->lines.count);
        EXPECT_TRUE(k.control->HasFlag(Flag::InLayout));
    }
    EXPECT_EQ(nullptr, grid->GetCell(2, 0)) << "the column a span could not use stays empty";
}
