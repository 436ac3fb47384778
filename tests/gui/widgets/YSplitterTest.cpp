/*
 * Covers how a grid of cells shares its room among columns and rows. The static size arithmetic is
 * tested on plain lists first, then a live splitter is laid out, dragged, saved and loaded. Make
 * fills the cells with spacers, and DragX sends a press, a move and a release through Mouse, which
 * converts control coordinates to screen ones. Drag tests must call Open() first, because they
 * read the separator positions from sizes in pixels that exist only after layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YSplitter.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowSystem.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using SizeList = YSplitter::SizeList;

// Pairs the two vectors by index, so minimums needs at least as many entries as sizes.
SizeList Sizes(std::vector<double> sizes, std::vector<int32> minimums) {
    SizeList list;
    for (size_t i = 0; i < sizes.size(); ++i)
        list.push_back(YSplitter::Size{sizes[i], minimums[i]});
    return list;
}

std::vector<double> SizesOf(const SizeList& list) {
    std::vector<double> out;
    for (const auto& s : list)
        out.push_back(s.size);
    return out;
}

class SplitterTest : public ytest::UiWindowTest {
protected:
    // A splitter at (10, 10) of the window with columns x rows cells, each
    // holding a child of the layout ratios given per column.
    YSplitter* Make(int32 columns, int32 rows, std::vector<int32> ratios, int32 width, int32 height) {
        auto* s = ykit::Overlay(new YSplitter(window, YString("split"), false), 10, 10, width, height);
        s->SetCellCount(columns, rows);
        for (int32 r = 0; r < rows; ++r)
            for (int32 c = 0; c < columns; ++c) {
                YControl* child = new YSpacer(s, YString::FromText(("c" + std::to_string(c) + std::to_string(r)).c_str()));
                // Looked up by column only, so ratios needs one entry per column and the children
                // in one column all share it.
                child->layoutratiox = ratios[size_t(c)];
                child->layoutratioy = 100;
                child->minclientsizex = 20;
                s->SetControl(c, r, child);
            }
        return s;
    }
    void Mouse(uint32_t kind, YControl* c, int32 x, int32 y) {
        // The window's place on the screen is read again for each event, and windowOffset then
        // leads from the window to the control.
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(window);
        YCarbon::SynthesizeMouse(kind, bounds.left + c->windowOffset.x + x, bounds.top + c->windowOffset.y + y);
        // Lets the event take effect before the next one is sent; a drag depends on the press
        // having been handled.
        ui.Settle();
    }
    // Press at x, move to x + dx, release (y inside the control).
    void DragX(YControl* c, int32 x, int32 y, int32 dx, int32 dy = 0) {
        Mouse(YCarbon::kEventMouseDown, c, x, y);
        Mouse(YCarbon::kEventMouseDragged, c, x + dx, y + dy);
        Mouse(YCarbon::kEventMouseUp, c, x + dx, y + dy);
    }
};

}  // namespace

TEST(SplitterSizes, DistributingScalesToTheRoomThenFeedsTheMinimumsFromTheFirstWithRoom) {
    // Sizes act as weights: 402 * 100 / 400 = 100.5. A weight of 0 still adds 1 to the total,
    // hence the 101; that first column comes to about 198.02 and gives up 19 to end near 179.02.
    // With {10, 80, 10} the last column lacks 20, the first is already at its minimum, so the
    // second drops to 60. Minimums of 80 + 80 exceed 100 and are ignored.
    const struct {
        const char* name;
        std::vector<double> sizes;
        std::vector<int32> minimums;
        int32 available;
        std::vector<double> expected;
    } cases[] = {
        {"ratios", {100, 300}, {1, 1}, 402, {100.5, 301.5}},
        {"already fitting", {30, 70}, {1, 1}, 100, {30, 70}},
        {"weight 0 raised to its minimum", {100, 0}, {10, 20}, 200, {200.0 * 100 / 101 - 19, 20}},
        {"taken from the first with room", {10, 80, 10}, {10, 10, 30}, 100, {10, 60, 30}},
        {"minimums that do not fit are not enforced", {50, 50}, {80, 80}, 100, {50, 50}},
        {"no room", {50, 50}, {1, 1}, -5, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizeList list = Sizes(c.sizes, c.minimums);
        YSplitter::DistributeSizes(list, c.available);
        const std::vector<double> got = SizesOf(list);
        // Stops here on a wrong count, since the loop below indexes both vectors.
        ASSERT_EQ(c.expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(c.expected[i], got[i]) << i;
    }
}

TEST(SplitterSizes, DraggingKeepsThePairsTotalAndBothMinimums) {
    // Only the column at index and its right neighbour change, and their sum stays 400. Position
    // 390 would leave the neighbour 10, so it keeps 60 and the column gets 340. For index 1 the
    // position is first reduced by column 0 and the 4-pixel separator: 254 - 100 - 4 = 150,
    // leaving 250 for the last column.
    const struct {
        int32 position;
        int32 index;
        std::vector<double> expected;
    } cases[] = {
        {150, 0, {150, 250, 100}},
        {10, 0, {50, 350, 100}},   // the column's own minimum
        {390, 0, {340, 60, 100}},  // the neighbour's minimum
        {254, 1, {100, 150, 250}}, // measured past column 0 and its separator
        {500, 2, {100, 300, 100}}, // no separator after the last column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        SizeList list = Sizes({100, 300, 100}, {50, 60, 60});
        YSplitter::DragSeparator(c.position, c.index, 4, list);
        EXPECT_EQ(c.expected, SizesOf(list));
    }
    // The minimums add up to 300 but the pair has only 200. The dragged column gets its 150 and
    // the neighbour falls to 50, below its own minimum, so the total still holds.
    SizeList crossed = Sizes({100, 100}, {150, 150});
    YSplitter::DragSeparator(0, 0, 4, crossed);
    EXPECT_EQ((std::vector<double>{150, 50}), SizesOf(crossed)) << "the first minimum wins";
}

TEST_F(SplitterTest, RatiosBecomePixelsThatKeepTheirProportionsWhenResized) {
    const int32 sep = window->GetEffectiveStyle()->GetMetric(YStdMetric::VSplitterSize);
    // 402 pixels left for the two columns.
    YSplitter* s = Make(2, 1, {100, 300}, 402 + sep, 100);
    Open();
    // The pixel values below hold only if the client area has exactly this width, so the test ends
    // here if a border takes some of it.
    ASSERT_EQ(402 + sep, s->clientRect.right - s->clientRect.left + 1);
    EXPECT_DOUBLE_EQ(100.5, s->ColumnSizes[0].size);
    EXPECT_DOUBLE_EQ(301.5, s->ColumnSizes[1].size);
    YControl* right = s->children.items[1];
    // The cell starts at 100.5 + sep, and the fraction is cut off.
    EXPECT_EQ(s->clientRect.left + 100 + sep, right->posx) << "the second cell starts past the separator";
    // Positions are whole pixels with both ends included: from 100 + sep to 401 + sep makes 401 -
    // 100 + 1 = 302, although the stored size is 301.5.
    EXPECT_EQ(302, right->sizex) << "both ends truncated on their own: 100.5 + s .. 401 + s";
    // Half of the 402 pixels remain, so the columns become about 50.25 and 150.75. The ratio of 3
    // is what has to survive, and it is compared with a tolerance because it comes from a
    // division.
    s->sizex -= 201;
    s->UpdateClientArea();
    EXPECT_NEAR(3.0, s->ColumnSizes[1].size / s->ColumnSizes[0].size, 1e-9);
}

TEST_F(SplitterTest, DraggingASeparatorStopsAtTheMinimumsAndACrossingMovesBoth) {
    YSplitter* s = Make(2, 2, {100, 100}, 300, 200);
    // The cell minimums are set before Open(), so that the layout can work them into the column
    // minimums.
    for (auto& row : s->Cells)
        for (auto& cell : row)
            cell.minWidth = 40;
    Open();
    ASSERT_GT(s->ColumnSeparatorWidth(), 0);
    ASSERT_GT(s->RowSeparatorHeight(), 0);
    // The column's minimum comes out one above the 40 its cells ask for.
    ASSERT_EQ(41, s->ColumnSizes[0].minimum);
    const double total = s->ColumnSizes[0].size + s->ColumnSizes[1].size;
    // Evaluated anew at each call, because every drag moves the separator. The result is the first
    // pixel of the separator after column 0, and rowY does the same for rows.
    auto columnX = [&] { return s->clientRect.left + int32(s->ColumnSizes[0].size); };
    auto rowY = [&] { return s->clientRect.top + int32(s->RowSizes[0].size); };
    // Far to the left: the first column keeps its minimum.
    DragX(s, columnX(), s->clientRect.top + 2, -140);
    EXPECT_DOUBLE_EQ(41, s->ColumnSizes[0].size);
    // What one column loses the other gains, so the total is untouched even when a minimum stops
    // the drag.
    EXPECT_DOUBLE_EQ(total, s->ColumnSizes[0].size + s->ColumnSizes[1].size);
    // Far to the right: the neighbour keeps its own.
    DragX(s, columnX(), s->clientRect.top + 2, 250);
    EXPECT_DOUBLE_EQ(41, s->ColumnSizes[1].size);
    EXPECT_EQ(-1, s->DragColumn) << "the release ends the drag";
    // The crossing: both move.
    const int32 column0 = int32(s->ColumnSizes[0].size);
    // Mouse positions are whole pixels, so the sizes expected after the drag are counted from the
    // truncated ones.
    const int32 row0 = int32(s->RowSizes[0].size);
    DragX(s, columnX(), rowY(), -100, 30);
    EXPECT_DOUBLE_EQ(column0 - 100, s->ColumnSizes[0].size);
    EXPECT_DOUBLE_EQ(row0 + 30, s->RowSizes[0].size);
}

TEST_F(SplitterTest, TheCursorTellsWhichSeparatorsArePointedAt) {
    YSplitter* s = Make(2, 2, {100, 100}, 300, 200);
    Open();
    // x and y are the first pixels of the two separators, so (x, y) is their crossing. Going back
    // 10 pixels on one axis leaves only the other separator under the point, and on both axes it
    // lands inside a cell.
    const int32 x = s->clientRect.left + int32(s->ColumnSizes[0].size);
    const int32 y = s->clientRect.top + int32(s->RowSizes[0].size);
    EXPECT_EQ(YStdCursor::Size, s->GetCursorAt(x, y, nullptr));
    EXPECT_EQ(YStdCursor::ArrowLR, s->GetCursorAt(x, y - 10, nullptr));
    EXPECT_EQ(YStdCursor::ArrowUD, s->GetCursorAt(x - 10, y, nullptr));
    EXPECT_NE(YStdCursor::Size, s->GetCursorAt(x - 10, y - 10, nullptr));
    // Both start at 0, a valid index, so the -1 expected below must have been written by the call.
    int32 column = 0, row = 0;
    s->HitTestSeparator(x - 1, y - 1, false, column, row);
    EXPECT_EQ(-1, column);
    EXPECT_EQ(-1, row);
}

TEST_F(SplitterTest, SizesAreSavedAsRowAndColumnsAttributesAndReloadExactly) {
    // The window is never opened here, so the column sizes still hold the ratios given to Make;
    // that is where the saved 300 comes from.
    YSplitter* s = Make(2, 1, {100, 300}, 300, 100);
    s->ColumnSizes[0].size = 123.456789012345;
    YXmlItem item;
    s->SaveState(item);
    // Sizes are written with twelve decimals, enough to bring this one back unchanged.
    EXPECT_EQ("123.456789012345", ykit::Ascii(item.GetAttribute(YString("columns0"), YString())));
    EXPECT_EQ("300.000000000000", ykit::Ascii(item.GetAttribute(YString("columns1"), YString())));
    // The names are "columns0" but "row0", one plural and one singular. States already saved
    // depend on this spelling, so changing either name would make them unreadable.
    EXPECT_TRUE(item.HasAttribute(YString("row0")));
    // Both sizes are overwritten so that the load has something to restore; only columns0 is
    // present in the partial item.
    s->ColumnSizes[0].size = 1;
    s->ColumnSizes[1].size = 2;
    YXmlItem partial;
    partial.SetAttribute(YString("columns0"), item.GetAttribute(YString("columns0"), YString()));
    s->LoadState(partial);
    EXPECT_DOUBLE_EQ(123.456789012345, s->ColumnSizes[0].size);
    EXPECT_DOUBLE_EQ(2, s->ColumnSizes[1].size) << "a missing attribute keeps the size";
}

TEST_F(SplitterTest, XmlChildrenFillTheCellsRowByRowAndTheRestStayEmpty) {
    YXmlItem item;
    item.SetName(YString("splitter"));
    item.SetAttribute(YString("columns"), YString("2"));
    item.SetAttribute(YString("rows"), YString("2"));
    // Three children for four cells: the first row is filled from left to right, then the second,
    // and the last cell is left over.
    for (const char* id : {"a", "b", "c"}) {
        YXmlItem* child = item.AddSubItem(YString("static"));
        child->SetAttribute(YString("id"), YString(id));
    }
    auto* s = new YSplitter(window, YString("split"), false);
    s->LoadFromXml(item);
    EXPECT_EQ(YControlType::NoBackground, s->controltype);
    ASSERT_EQ(2, s->RowCount);
    EXPECT_EQ("a", ykit::Name(s->Cells[0][0].control));
    EXPECT_EQ("b", ykit::Name(s->Cells[0][1].control));
    EXPECT_EQ("c", ykit::Name(s->Cells[1][0].control));
    EXPECT_EQ(nullptr, s->Cells[1][1].control);
    // An empty cell still has a minimum width of 1.
    EXPECT_EQ(1, s->Cells[1][1].minWidth);
}
