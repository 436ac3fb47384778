#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/markup/YSTML.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

class STMLTable : public MarkupTest {
protected:
    YSTML doc;

    YSTMLTableRow& Row(const std::string& markup) {
        doc.ParseText(Text(markup));
        return *dynamic_cast<YSTMLTableRow*>(doc.items[0]);
    }
    std::vector<int32> Widths(const YSTMLTableRow& row) const {
        std::vector<int32> w;
        for (int32 i = 0; i < row.cells.count; ++i)
            w.push_back(row.cells[i]->width);
        return w;
    }
};

struct WidthCase {
    const char* markup;
    int32 width;
    std::vector<int32> widths;
};

TEST_F(STMLTable, DistributesWidthsAmongCells) {
    const WidthCase cases[] = {
        // Three cells without widths share 33, 33 and 34 percent.
        {"<tr><td>a</td><td>b</td><td>c</td></tr>", 300, {99, 99, 102}},
        // Percents summing to 100 leave a share of 0 to a cell without width.
        {"<tr><td width=60%>a</td><td width=40%>b</td><td>c</td></tr>", 200, {120, 80, 0}},
        // Fixed widths include the cell's border and padding; padding and
        // spacing of the row come off first.
        {"<tr cellspaces=4 padding=3><td width=20 border=1>a</td><td>b</td></tr>", 200, {26, 164}},
        {"<tr cellspaces=5><td width=10%>a</td><td width=30>b</td><td>c</td></tr>", 200, {15, 34, 140}},
        // An autosize cell is its content at unlimited width plus four times
        // (border + padding): the 8-pixel bullet gives 16.
        {"<li>x</li>", 200, {16, 184}},
        {"<tr><td autosize=1 padding=0>abc</td><td width=deflayoutspace padding=0>x</td><td>y</td></tr>", 300,
         {30, 100, 170}},
    };
    for (const WidthCase& c : cases) {
        doc.items.Clear();
        YSTMLTableRow& row = Row(c.markup);
        YSTMLContext context = Context(doc);
        row.Layout(context, c.width, 1000);
        EXPECT_EQ(c.widths, Widths(row)) << c.markup;
    }
}

TEST_F(STMLTable, SharingHappensOnceAndIsWrittenIntoTheCells) {
    YSTMLTableRow& row = Row("<tr><td>a</td><td>b</td><td>c</td></tr>");
    YSTMLContext context = Context(doc);
    row.Layout(context, 300, 100);
    EXPECT_EQ(33, row.cells[0]->widthRef.value);
    EXPECT_EQ(33, row.cells[1]->widthRef.value);
    EXPECT_EQ(34, row.cells[2]->widthRef.value);
    row.Layout(context, 100, 100);
    EXPECT_EQ(std::vector<int32>({33, 33, 34}), Widths(row));
}

TEST_F(STMLTable, RowHeights) {
    YSTMLContext context = Context(doc);
    struct Case {
        const char* markup;
        int32 available;
        int32 height;
    };
    const Case cases[] = {
        {"<tr><td>a</td><td>b&#10;c</td></tr>", 100, 19 * 2 + 4},
        {"<tr padding=1 border=2><td>a</td></tr>", 100, 19 + 4 + 6},
        // Laid out, a pixel height is a minimum.
        {"<tr height=40><td>a</td></tr>", 1000, 40},
        {"<tr height=40><td>a&#10;b&#10;c</td></tr>", 1000, 61},
        {"<tr height=10><td>a</td></tr>", 1000, 23},
        // A percent height takes its share when larger than the cells.
        {"<tr height=50%><td>a</td></tr>", 100, 50},
        {"<tr height=50%><td>a</td></tr>", 30, 23},
        // Cells get no more height than is available.
        {"<tr height=50%><td>a</td></tr>", 20, 20},
    };
    for (const Case& c : cases) {
        doc.items.Clear();
        YSTMLTableRow& row = Row(c.markup);
        EXPECT_EQ(c.height, row.Layout(context, 200, c.available)) << c.markup;
    }
    doc.items.Clear();
    // Measured, a pixel height holds whatever the cells need.
    YSTMLTableRow& fixed = Row("<tr height=40><td>aaaa bbbb</td></tr>");
    int32 used = 0;
    EXPECT_EQ(40, fixed.MeasureAtWidth(context, 30, used));
    EXPECT_EQ(fixed.GetMinimalWidth(context), used);
    EXPECT_EQ(40, fixed.GetMinimalHeight(context));
}

TEST_F(STMLTable, MeasuresTheWidthARowNeeds) {
    YSTMLContext context = Context(doc);
    YSTMLTableRow& row = Row("<tr cellspaces=2><td width=30%>aaaa</td><td width=20>b</td></tr>");
    int32 used = 0;
    EXPECT_EQ(23, row.MeasureAtWidth(context, 1000, used));
    // Spacing 2, the fixed cell 24, and the 44 pixels of the percent cell
    // as 30 percent of a row: 147.
    EXPECT_EQ(2 + 24 + 147, used);
    EXPECT_EQ(24 + 147 + 2, row.GetMinimalWidth(context));
    EXPECT_EQ(23, row.GetMinimalHeight(context));
    EXPECT_TRUE(row.CanWrap());

    // A narrow row wraps its percent cell: 24 pixels, 20 inside.
    EXPECT_EQ(19 * 2 + 4, row.MeasureAtWidth(context, 106, used));
}

TEST_F(STMLTable, ClonesCopyCellsAndTheirContent) {
    YSTMLTableRow& row = Row("<tr padding=3 border=1 borderalpha=80 cellspaces=4 height=30>"
                             "<td width=25% valign=bottom autosize=1 border=2>x</td><td>y</td></tr>");
    YSTMLItem* clone = row.Clone();
    auto* copy = dynamic_cast<YSTMLTableRow*>(clone);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(3, copy->padding);
    EXPECT_EQ(1, copy->border);
    EXPECT_EQ(0x80, copy->borderalpha);
    EXPECT_EQ(4, copy->cellspaces);
    EXPECT_EQ(30, copy->heightRef.value);
    ASSERT_EQ(2, copy->cells.count);
    EXPECT_EQ(25, copy->cells[0]->widthRef.value);
    EXPECT_EQ(2, copy->cells[0]->valign);
    EXPECT_TRUE(copy->cells[0]->autosize);
    EXPECT_EQ(2, copy->cells[0]->border);
    ASSERT_EQ(1, copy->cells[1]->items.count);
    EXPECT_NE(row.cells[1]->items[0], copy->cells[1]->items[0]);
    delete clone;
}

}  // namespace
