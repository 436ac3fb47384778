#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/markup/YSTML.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

constexpr YColor kWhite{255, 255, 255, 255};
constexpr YColor kNone{0, 0, 0, 0};

class STMLDraw : public MarkupTest {
protected:
    void DrawMarkup(const std::string& markup, int32 x1, int32 y1, int32 x2, int32 y2, bool singleLine = false) {
        YSTML doc;
        doc.singleLine = singleLine;
        doc.ParseText(Text(markup));
        doc.Draw(*drawer, x1, y1, x2, y2, false, 0, kNone);
    }
    std::string Snapshot() const {
        return std::string(reinterpret_cast<const char*>(canvas.pixels), size_t(canvas.width) * canvas.height * 4);
    }
    void Clear() { canvas.Fill(kWhite); }
};

bool Same(const YRect& a, const YRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const YRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(STMLDraw, AlignsLinesInTheBox) {
    DrawMarkup("<left>ab", 0, 0, 99, 39);
    const YRect left = Ink(0, 0, 199, 119);
    ASSERT_FALSE(left.IsEmpty());
    EXPECT_LE(left.right, 19);
    const struct {
        const char* markup;
        int32 shift;
    } cases[] = {{"<center>ab", 40}, {"<right>ab", 80}, {"<justify>ab", 0}};
    for (const auto& c : cases) {
        Clear();
        DrawMarkup(c.markup, 0, 0, 99, 39);
        const YRect r = Ink(0, 0, 199, 119);
        EXPECT_TRUE(Same(YRect{left.left + c.shift, left.top, left.right + c.shift, left.bottom}, r))
            << c.markup << ": " << Show(r);
    }
}

TEST_F(STMLDraw, CentredTextWiderThanTheBoxOverflowsToBothSides) {
    DrawMarkup("<left>abcdefghij", 30, 0, 129, 39, true);
    const std::string expected = Snapshot();
    Clear();
    // 100 pixels of text in a 60-pixel box from 50: it starts 20 earlier.
    DrawMarkup("<center>abcdefghij", 50, 0, 109, 39, true);
    EXPECT_TRUE(expected == Snapshot());
}

TEST_F(STMLDraw, JustifiesAllButTheLastLine) {
    // "a b" in 35 pixels: one pixel after every character and two more on
    // the blank put "b" at 24; the last line stays left-aligned.
    DrawMarkup("<left>a", 0, 0, 199, 18);
    DrawMarkup("<left>b", 24, 0, 199, 18);
    DrawMarkup("<left>c", 0, 19, 199, 37);
    const std::string expected = Snapshot();
    Clear();
    DrawMarkup("<justify>a b c", 0, 0, 34, 119);
    EXPECT_TRUE(expected == Snapshot());
    Clear();
    // A line ending at a line feed is not stretched either.
    DrawMarkup("<left>a b", 0, 0, 199, 18);
    DrawMarkup("<left>c", 0, 19, 199, 37);
    const std::string forced = Snapshot();
    Clear();
    DrawMarkup("<justify>a b&#10;c", 0, 0, 99, 119);
    EXPECT_TRUE(forced == Snapshot());
}

TEST_F(STMLDraw, StopsAfterTheLineThatStartsAtTheBottom) {
    YSTML doc;
    doc.ParseText(Text("aaa bbb ccc"));
    YSTMLContext context = Context(doc);
    doc.items[0]->Draw(context, 0, 0, 34, 19, false);
    EXPECT_FALSE(Ink(0, 0, 199, 18).IsEmpty());
    EXPECT_FALSE(Ink(0, 19, 199, 37).IsEmpty());
    EXPECT_TRUE(Ink(0, 38, 199, 119).IsEmpty());
}

TEST_F(STMLDraw, InverseVideoAndInvertedItems) {
    struct Case {
        const char* markup;
        bool boxBlack;    // the first line's box, outside the glyph cells, is black
        bool cellBlack;   // the corner of the first cell is black
        bool whiteGlyph;  // some glyph pixel is white
    };
    const Case cases[] = {
        {"<ci>a</ci>", false, true, true},
        {"<p invert=1>a</p>", true, true, true},
        // Inverse on inverted: normal colour on the filled cell.
        {"<p invert=1><ci>a</ci></p>", true, true, false},
        {"<p fillalpha=ff>a</p>", true, true, false},
        {"a", false, false, false},
    };
    for (const Case& c : cases) {
        Clear();
        DrawMarkup(c.markup, 0, 0, 99, 119);
        const YColor box = Pixel(50, 5);
        EXPECT_EQ(c.boxBlack, box.red == 0 && box.green == 0 && box.blue == 0) << c.markup;
        const YColor corner = Pixel(0, 0);
        EXPECT_EQ(c.cellBlack, corner.red == 0) << c.markup;
        bool white = false;
        for (int32 y = 0; y < 19; ++y)
            for (int32 x = 0; x < 10; ++x)
                white = white || (Pixel(x, y).red >= 250 && c.cellBlack);
        EXPECT_EQ(c.whiteGlyph, white) << c.markup;
        EXPECT_TRUE(Ink(0, 19, 199, 119).IsEmpty()) << c.markup;
    }
}

TEST_F(STMLDraw, SingleLinesLeaveATrailingBlankUndrawn) {
    DrawMarkup("<ci>ab </ci>", 0, 0, 199, 119);
    EXPECT_EQ(29, Ink(0, 0, 199, 119).right);
    Clear();
    DrawMarkup("<ci>ab </ci>", 0, 0, 199, 119, true);
    EXPECT_EQ(19, Ink(0, 0, 199, 119).right);
}

TEST_F(STMLDraw, RulesAndRectangles) {
    struct Case {
        const char* markup;
        YRect ink;
    };
    const Case cases[] = {
        {"<hline>", {6, 5, 193, 5}},
        {"<hline size=3 hspace=0 width=50 align=right>", {150, 5, 199, 7}},
        {"<hline alpha=0>", {1, 1, 0, 0}},
        // A width of 0 is no width: the rule is as narrow as its natural size.
        {"<hline color=light alpha=255 width=0>", {6, 5, 6, 5}},
        {"<rectangle width=10 height=6 align=center color=00ff00>", {94, 0, 103, 5}},
        {"<rectangle width=10 height=6 color=00ff0000>", {1, 1, 0, 0}},
        {"<rectangle width=50% height=4 bordercolor=0000ff>", {0, 0, 99, 3}},
        {"<img icon=ok>", {0, 0, 11, 9}},
        {"<img number=3>", {1, 1, 0, 0}},
        // An empty paragraph is one line high and draws only its frame.
        {"<p fillalpha=ff></p>", {0, 0, 199, 18}},
    };
    for (const Case& c : cases) {
        Clear();
        DrawMarkup(c.markup, 0, 0, 199, 119);
        const YRect r = Ink(0, 0, 199, 119);
        if (c.ink.IsEmpty())
            EXPECT_TRUE(r.IsEmpty()) << c.markup << ": " << Show(r);
        else
            EXPECT_TRUE(Same(c.ink, r)) << c.markup << ": " << Show(r);
    }
    Clear();
    DrawMarkup("<rectangle width=10 height=6 color=00ff00 bordercolor=0000ff>", 0, 0, 199, 119);
    // Blending at full alpha may leave one step of the background.
    EXPECT_GE(Pixel(0, 0).blue, 254);
    EXPECT_EQ(0, Pixel(0, 0).green);
    EXPECT_GE(Pixel(1, 1).green, 254);
    EXPECT_EQ(0, Pixel(1, 1).blue);
    EXPECT_GE(Pixel(9, 5).blue, 254);
    // The rule's alpha weighs the shape colour.
    Clear();
    DrawMarkup("<hline>", 0, 0, 199, 119);
    const YColor rule = Pixel(100, 5);
    EXPECT_NEAR(255 - (255 - 10) * 200 / 255, rule.red, 1);
}

TEST_F(STMLDraw, ImagesUseTheEnabledOrDisabledAlpha) {
    DrawMarkup("<img icon=ok>", 0, 0, 199, 119);
    EXPECT_LE(Pixel(5, 5).red, 1);
    Clear();
    drawer->drawState = 0;
    DrawMarkup("<img icon=ok>", 0, 0, 199, 119);
    EXPECT_GT(Pixel(5, 5).red, 100);
    EXPECT_LT(Pixel(5, 5).red, 160);
}

TEST_F(STMLDraw, RowAndCellFramesAndSpacing) {
    // Fixed cell 20 + 2 x 2 wide, 10 pixels of spacing, then the rest.
    DrawMarkup("<tr cellspaces=10><td width=20 fillalpha=ff>a</td><td fillalpha=ff>b</td></tr>", 0, 0, 99, 119);
    EXPECT_EQ(0, Pixel(0, 0).red);
    EXPECT_EQ(0, Pixel(23, 22).red);
    EXPECT_EQ(255, Pixel(24, 0).red);
    EXPECT_EQ(255, Pixel(33, 22).red);
    EXPECT_EQ(0, Pixel(34, 0).red);
    EXPECT_EQ(0, Pixel(99, 22).red);
    EXPECT_EQ(255, Pixel(50, 23).red);
    Clear();
    DrawMarkup("<tr border=2 padding=1><td border=1>a</td></tr>", 0, 0, 99, 119);
    // Row: two rings, then one pixel of padding; the cell's ring inside it.
    EXPECT_EQ(0, Pixel(0, 0).red);
    EXPECT_EQ(0, Pixel(1, 1).red);
    EXPECT_EQ(255, Pixel(2, 2).red);
    EXPECT_EQ(0, Pixel(3, 3).red);
    EXPECT_EQ(255, Pixel(4, 4).red);
    EXPECT_EQ(0, Pixel(99, 0).red);
    const int32 rowHeight = 19 + 2 * 3 + 2 * 3;
    EXPECT_EQ(0, Pixel(0, rowHeight - 1).red);
    EXPECT_TRUE(Ink(0, rowHeight, 199, 119).IsEmpty());
}

TEST_F(STMLDraw, CellsPlaceShortContentVertically) {
    struct Case {
        const char* valign;
        int32 top;
    };
    // A 60-pixel row; the short cell's content is 19 high inside 2 of padding.
    const Case cases[] = {{"top", 2}, {"center", 29 - 9}, {"bottom", 57 - 18}};
    for (const Case& c : cases) {
        Clear();
        const std::string markup = std::string("<tr height=60><td width=20 valign=") + c.valign +
                                   "><rectangle height=19 width=5></td></tr>";
        DrawMarkup(markup, 0, 0, 99, 119);
        const YRect r = Ink(0, 0, 199, 119);
        EXPECT_EQ(c.top, r.top) << c.valign;
        EXPECT_EQ(c.top + 18, r.bottom) << c.valign;
    }
}

}  // namespace
