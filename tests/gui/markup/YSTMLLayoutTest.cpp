/*
 * Checks the sizes that layout computes, without looking at pixels. Each test parses markup into a
 * YSTML and asks for its height at a width, its minimal width or height, or the narrowest width
 * for a height. The expected numbers are sums of character cells, line heights and the natural
 * sizes of the objects in the markup.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/markup/YSTML.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

// The fixture's font advances 10 pixels per character in lines of 19.
namespace {

class STMLLayout : public MarkupTest {
protected:
    // Returns the height and stores the width really taken in used; each call parses into a new
    // document.
    int32 Measure(const std::string& markup, int32 width, int32* used, bool singleLine = false) {
        YSTML doc;
        doc.singleLine = singleLine;
        doc.ParseText(Text(markup));
        return doc.MeasureAtWidth(*drawer, width, used, 0);
    }
};

struct MeasureCase {
    const char* markup;
    int32 width;
    int32 height;
    int32 used;
};

TEST_F(STMLLayout, BreaksLinesAtBlanksAndCutsLongWords) {
    // The used width is that of the widest line, without the blank it breaks at: aaa bbb needs 70
    // and still fits at 70, but at 69 each word gets its own line and 30 remain. An inline image
    // adds its width, 10 + 8 + 10 = 28. The rectangle counts here with its natural height of 1,
    // not the given 20.
    const MeasureCase cases[] = {
        {"aaa bbb ccc", 1000, 19, 110},
        {"aaa bbb ccc", 75, 38, 70},
        {"aaa bbb ccc", 70, 38, 70},
        {"aaa bbb ccc", 69, 57, 30},
        {"aaa bbb ccc", 35, 57, 30},
        // A word longer than the box is cut where it stops fitting.
        {"abcdef", 35, 38, 30},
        {"ab cdefgh", 35, 57, 30},
        // A box narrower than the first character shows nothing more.
        {"abc", 5, 19, 0},
        {"ab abc", 25, 57, 20},
        {"ab&#10;cd", 1000, 38, 20},
        {"ab&#10;&#10;cd", 1000, 57, 20},
        {"<p></p>", 100, 19, 0},
        {"<p>a</p><p>bb</p>", 100, 38, 20},
        {"a<l1>b</l1>", 1000, -1, -1},  // the large font's line, checked below
        {"<hline>", 100, 13, 13},
        {"<hline size=4 vspace=1 hspace=0>", 100, 6, 1},
        {"<rectangle height=20>", 100, 1, 1},
        {"a<img icon=bullet1>b", 1000, 19, 28},
        {"<img icon=ok>", 5, 19, 0},
    };
    for (const MeasureCase& c : cases) {
        // No compared row expects -1, so a call that leaves used unset fails.
        int32 used = -1;
        const int32 h = Measure(c.markup, c.width, &used);
        if (c.height < 0) {
            EXPECT_EQ(drawer->large.lineHeight, h) << c.markup;
            EXPECT_EQ(10 + drawer->large.GetTextWidth(Text("b")), used) << c.markup;
            continue;
        }
        EXPECT_EQ(c.height, h) << c.markup << " at " << c.width;
        EXPECT_EQ(c.used, used) << c.markup << " at " << c.width;
    }
}

TEST_F(STMLLayout, ObjectLayoutTakesTheLargerOfNaturalAndGivenHeight) {
    YSTML doc;
    doc.ParseText(Text("<rectangle height=20><rectangle height=50%><hline height=3>"));
    YSTMLContext context = Context(doc);
    // The first rectangle gets its given 20, the one with 50% stays at its natural 1, and the rule
    // keeps its natural 13 because the given 3 is smaller.
    EXPECT_EQ(20 + 1 + 13, doc.Layout(context, 100, 1000));
    EXPECT_EQ(20, doc.items[0]->height);
    EXPECT_EQ(1, doc.items[1]->height);
    EXPECT_EQ(13, doc.items[2]->height);
    // The container's height never exceeds what it is given.
    EXPECT_EQ(25, doc.Layout(context, 100, 25));
}

TEST_F(STMLLayout, SingleLineParagraphsNeverWrap) {
    int32 used = 0;
    EXPECT_EQ(19, Measure("aaa bbb ccc", 35, &used, true));
    EXPECT_EQ(110, used);
    // Text after the line feed does not count: bbbb would need 40, yet only the 30 of aaa are
    // used.
    EXPECT_EQ(19, Measure("aaa&#10;bbbb", 35, &used, true));
    EXPECT_EQ(30, used);
    YSTML doc;
    doc.singleLine = true;
    doc.ParseText(Text("aaa bbb ccc"));
    EXPECT_EQ(110, doc.GetMinimalWidth(*drawer, 0));
    EXPECT_FALSE(doc.CanWrap());
}

TEST_F(STMLLayout, MinimalSizes) {
    struct Case {
        const char* markup;
        int32 width;
    };
    // The minimal width is that of the widest piece that cannot be broken. An image is no place to
    // break, so aa, the image and bb give 20 + 12 + 20 = 52. The cell adds 2 pixels of padding on
    // each side to its 25.
    const Case cases[] = {
        {"aa bbbb c", 40},
        {"aa<img icon=ok>bb cc", 52},
        {"aa&#10;bbb", 30},
        {"<tr><td width=25>a</td></tr>", 29},
        {"<hline>", 13},
    };
    for (const Case& c : cases) {
        YSTML doc;
        doc.ParseText(Text(c.markup));
        EXPECT_EQ(c.width, doc.GetMinimalWidth(*drawer, 0)) << c.markup;
    }
    YSTML doc;
    doc.ParseText(Text("<p>a</p><p>b<l1>c</l1></p><p></p>"));
    // One large character raises its whole line, and the empty paragraph still takes 19.
    EXPECT_EQ(19 + drawer->large.lineHeight + 19, doc.GetMinimalHeight(*drawer, 0));
    EXPECT_TRUE(doc.CanWrap());
}

TEST_F(STMLLayout, WidthForHeightFindsTheNarrowestFit) {
    YSTML doc;
    doc.ParseText(Text("aaa bbb ccc"));
    // Two lines need aaa bbb side by side, hence 70; a single line needs all 110.
    EXPECT_EQ(70, doc.WidthForHeight(*drawer, 38, 0));
    EXPECT_EQ(110, doc.WidthForHeight(*drawer, 19, 0));
    // The search never tries the minimal width itself.
    EXPECT_EQ(31, doc.WidthForHeight(*drawer, 57, 0));
    // Nothing fits: the natural width.
    EXPECT_EQ(110, doc.WidthForHeight(*drawer, 5, 0));
}

}  // namespace
