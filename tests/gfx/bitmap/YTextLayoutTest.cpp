#include "gfx/bitmap/YTextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bitmap/YFont.h"
#include "tests/gfx/bitmap/YFontFixture.h"

using namespace yfonttest;

// DejaVu Sans Mono at 16 pixels throughout: every character advances 10
// pixels, the ascent is 15 and the line height 19.
namespace {

struct Measured {
    int32 count, consumed, width, spaces;
    bool endsParagraph, endOfText;
    int32 position;
};

class TextLayoutTest : public FontTest {
protected:
    void SetUp() override {
        FontTest::SetUp();
        LoadMono(font);
    }

    Measured Measure(const char* text, int32 start, int32 maxWidth, bool wrapped) {
        YTextSource source(Text(text), &font);
        source.position = start;
        YTextLayout layout;
        layout.source = &source;
        if (wrapped)
            layout.MeasureWrappedLine(maxWidth);
        else
            layout.MeasureLine();
        EXPECT_EQ(layout.lineHeight, layout.lineHeightCheck);
        EXPECT_EQ(layout.count == 0 && layout.consumed == 0 && layout.endOfText ? -1 : 15, layout.lineAscent)
            << text;
        return {layout.count,  layout.consumed,  layout.lineWidth, layout.spaces,
                layout.endsParagraph, layout.endOfText, source.position};
    }

    // Every glyph handed out: "char@penX,lineTop" with the pen recovered
    // from the mask position, so that the test reads as cells of the line.
    std::string Glyphs(const char* text, int32 x1, int32 y1, int32 x2, int32 y2, uint8 flags) {
        YTextSource source(Text(text), &font);
        YTextLayout layout;
        layout.source = &source;
        layout.flags = flags;
        layout.SetRect(x1, y1, x2, y2);
        layout.CountLines();
        layout.Start();
        std::string out;
        YGlyphPlacement g;
        while (layout.NextGlyph(g)) {
            const char16 ch = source.text[source.position - 1];
            const YFontGlyph* glyph = font.GetGlyph(ch);
            if (g.mask == nullptr) {
                out += "_ ";
                continue;
            }
            EXPECT_EQ(glyph->mask, g.mask);
            out += std::string(1, char(ch)) + "@" + std::to_string(g.x - glyph->left) + "," +
                   std::to_string(g.y - glyph->top) + " ";
        }
        return out;
    }

    YFont font;
};

TEST_F(TextLayoutTest, WrappedLineMeasurement) {
    struct {
        const char* text;
        int32 start, maxWidth;
        Measured expected;
    } cases[] = {
        // Breaks at the last blank; the blank is taken, not drawn, not spread.
        {"ab cd ef", 0, 75, {5, 6, 50, 1, false, false, 8}},
        {"ab cd", 0, 35, {2, 3, 20, 0, false, false, 4}},
        {"abc\n", 0, 1000, {3, 4, 30, 0, true, false, 4}},
        {"a b\nc", 0, 1000, {3, 4, 30, 1, true, false, 4}},
        // At the end of the text a trailing blank stays in count and width.
        {"ab ", 0, 1000, {3, 3, 30, 1, true, true, 3}},
        {"ab cd", 3, 1000, {2, 2, 20, 0, true, true, 5}},
        // Nothing fits.
        {"ab", 0, 5, {0, 0, 0, 0, false, false, 1}},
        {" ab", 0, 5, {0, 1, 0, 0, false, false, 1}},
        // A word wider than the line is cut at the last character that fits.
        {"abcdefgh", 0, 45, {4, 4, 40, 0, false, false, 5}},
        // Control characters take no room but are break opportunities.
        {"ab\x01" "cd", 0, 35, {2, 3, 20, 0, false, false, 5}},
        {"ab\x01" "cd", 0, 100, {5, 5, 40, 0, true, true, 5}},
        {"a\tb c", 0, 45, {3, 4, 30, 1, false, false, 5}},
        {"", 0, 100, {0, 0, 0, 0, true, true, 0}},
        {"ab", 2, 100, {0, 0, 0, 0, true, true, 2}},
    };
    for (const auto& c : cases) {
        const Measured m = Measure(c.text, c.start, c.maxWidth, true);
        const Measured& e = c.expected;
        EXPECT_EQ(e.count, m.count) << c.text << " " << c.maxWidth;
        EXPECT_EQ(e.consumed, m.consumed) << c.text << " " << c.maxWidth;
        EXPECT_EQ(e.width, m.width) << c.text << " " << c.maxWidth;
        EXPECT_EQ(e.spaces, m.spaces) << c.text << " " << c.maxWidth;
        EXPECT_EQ(e.endsParagraph, m.endsParagraph) << c.text << " " << c.maxWidth;
        EXPECT_EQ(e.endOfText, m.endOfText) << c.text << " " << c.maxWidth;
        EXPECT_EQ(e.position, m.position) << c.text << " " << c.maxWidth;
    }
}

TEST_F(TextLayoutTest, UnwrappedLineMeasurement) {
    struct {
        const char* text;
        int32 start;
        Measured expected;
    } cases[] = {
        {"ab cd\nef", 0, {5, 5, 50, 1, true, false, 6}},
        {"ab cd\nef", 6, {2, 2, 20, 0, true, true, 8}},
        // A separator that ends the text is measured but not counted.
        {"ab ", 0, {2, 2, 30, 1, true, true, 3}},
        {"ab\t", 0, {2, 2, 30, 1, true, true, 3}},
        {"ab\x01", 0, {2, 2, 20, 0, true, true, 3}},
        {"a\x01" "b", 0, {3, 3, 20, 0, true, true, 3}},
        {"ab\n", 0, {2, 2, 20, 0, true, false, 3}},
        {"", 0, {0, 0, 0, 0, true, true, 0}},
    };
    for (const auto& c : cases) {
        const Measured m = Measure(c.text, c.start, 0, false);
        const Measured& e = c.expected;
        EXPECT_EQ(e.count, m.count) << c.text;
        EXPECT_EQ(e.consumed, m.consumed) << c.text;
        EXPECT_EQ(e.width, m.width) << c.text;
        EXPECT_EQ(e.spaces, m.spaces) << c.text;
        EXPECT_EQ(e.endsParagraph, m.endsParagraph) << c.text;
        EXPECT_EQ(e.endOfText, m.endOfText) << c.text;
        EXPECT_EQ(e.position, m.position) << c.text;
    }
    // A NUL inside a text is counted without width.
    YTextSource source(YString::FromWide(u"ab"), &font);
    source.text.AppendChars(u"\0c", 2);
    YTextLayout layout;
    layout.source = &source;
    layout.MeasureLine();
    EXPECT_EQ(4, layout.count);
    EXPECT_EQ(30, layout.lineWidth);
}

TEST_F(TextLayoutTest, CountingPass) {
    struct {
        const char* text;
        int32 width;
        uint8 flags;
        int32 lines, textHeight, widest;
    } cases[] = {
        {"ab cd", 35, 0, 2, 38, 20},
        {"ab cd", 1000, 0, 1, 19, 50},
        {"a\n", 1000, 0, 1, 19, 10},
        {"a\n\nb", 1000, 0, 3, 57, 10},
        {"abcdefgh", 45, 0, 2, 38, 40},
        // Narrower than one character: no lines at all.
        {"abc", 9, 0, 0, 0, 0},
        {"", 1000, 0, 0, 0, 0},
        // One line up to the first line feed, whatever the width.
        {"ab\ncdef", 5, YTextFlags::SingleLine, 1, 19, 20},
        {"", 5, YTextFlags::SingleLine, 1, 0, 0},
    };
    for (const auto& c : cases) {
        YTextSource source(Text(c.text), &font);
        YTextLayout layout;
        layout.source = &source;
        layout.flags = c.flags;
        layout.SetRect(0, 0, c.width - 1, 999);
        layout.CountLines();
        EXPECT_EQ(c.lines, layout.lineCount) << c.text << " " << c.width;
        EXPECT_EQ(c.textHeight, layout.textHeight) << c.text << " " << c.width;
        EXPECT_EQ(c.widest, layout.widestLine) << c.text << " " << c.width;
    }
}

TEST_F(TextLayoutTest, LinesArePlacedByTheFlags) {
    using namespace YTextFlags;
    struct {
        const char* text;
        int32 x1, y1, x2, y2;
        uint8 flags;
        const char* glyphs;
    } cases[] = {
        {"ab cd", 100, 50, 134, 200, 0, "a@100,50 b@110,50 c@100,69 d@110,69 "},
        {"ab cd", 100, 50, 134, 200, Right, "a@115,50 b@125,50 c@115,69 d@125,69 "},
        // (35 - 20 + 1) >> 1 = 8
        {"ab cd", 100, 50, 134, 200, Center, "a@108,50 b@118,50 c@108,69 d@118,69 "},
        // 100 rows, 38 of text: 31 above with VCenter, 62 with Bottom.
        {"ab cd", 0, 0, 34, 99, VCenter, "a@0,31 b@10,31 c@0,50 d@10,50 "},
        {"ab cd", 0, 0, 34, 99, Bottom, "a@0,62 b@10,62 c@0,81 d@10,81 "},
        {"ab cd", 0, 0, 34, 99, VCenter | Bottom, "a@0,31 b@10,31 c@0,50 d@10,50 "},
        // A block taller than the rectangle starts at its top edge.
        {"ab cd", 0, 0, 34, 9, VCenter, "a@0,0 b@10,0 "},
        {"ab cd", 0, 0, 34, 9, Bottom, "a@0,0 b@10,0 "},
        // One and a half lines high: the second line starts inside and is
        // drawn whole; the third is not.
        {"ab cd ef", 0, 0, 34, 28, 0, "a@0,0 b@10,0 c@0,19 d@10,19 "},
        // A single line wider than the rectangle overhangs both edges.
        {"abcdef", 100, 0, 129, 50, SingleLine | Center, "a@85,0 b@95,0 c@105,0 d@115,0 e@125,0 f@135,0 "},
        {"ab\ncd", 0, 0, 99, 50, SingleLine, "a@0,0 b@10,0 "},
        // An empty rectangle: nothing when wrapping, the line in single-line mode.
        {"ab", 10, 10, 9, 50, 0, ""},
        {"ab", 10, 10, 9, 50, SingleLine, "a@10,10 b@20,10 "},
        // Blanks hand out no mask; control characters are skipped entirely.
        {"a b", 0, 0, 99, 50, 0, "a@0,0 _ b@20,0 "},
        {"a\x01\x02" "b", 0, 0, 99, 50, 0, "a@0,0 b@10,0 "},
        {"abc", 0, 0, 8, 50, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.glyphs, Glyphs(c.text, c.x1, c.y1, c.x2, c.y2, c.flags)) << c.text << " " << int(c.flags);
}

TEST_F(TextLayoutTest, CentringRoundsTowardMinusInfinity) {
    // Width 10: lines of 7, 8 and 14 pixels start 2, 1 and -2 from the edge.
    struct {
        int32 spacing;
        const char* text;
        uint8 flags;
        int32 penX;
    } cases[] = {
        {-3, "a", YTextFlags::Center, 2},
        {-2, "a", YTextFlags::Center, 1},
        {-3, "ab", YTextFlags::Center | YTextFlags::SingleLine, -2},
        {-3, "ab", YTextFlags::Right | YTextFlags::SingleLine, -4},
    };
    for (const auto& c : cases) {
        font.charSpacing = c.spacing;
        YTextSource source(YString(c.text), &font);
        YTextLayout layout;
        layout.source = &source;
        layout.flags = c.flags;
        layout.SetRect(0, 0, 9, 99);
        layout.CountLines();
        layout.Start();
        EXPECT_EQ(c.penX, layout.penX) << c.spacing << c.text;
    }
}

TEST_F(TextLayoutTest, JustifiedLinesSpreadToTheWidth) {
    using namespace YTextFlags;
    struct {
        const char* text;
        int32 width;
        const char* glyphs;
    } cases[] = {
        // Gap 18 / 5 = 3 after every character, remainder 3 over the two
        // inner blanks as 1 and 2; the last character's cell ends 3 short.
        {"a b c dd", 68, "a@0,0 _ b@27,0 _ c@55,0 d@0,19 d@10,19 "},
        // 5 pixels over 3 blanks: 1, 2 and 2.
        {"a b c d eeeee", 75, "a@0,0 _ b@21,0 _ c@43,0 _ d@65,0 e@0,19 e@10,19 e@20,19 e@30,19 e@40,19 "},
        // A cut word: gap 5 / 2 = 2, the remainder 1 is lost.
        {"abcde", 35, "a@0,0 b@12,0 c@24,0 d@0,19 e@10,19 "},
        // Lines that end a paragraph stay as they are.
        {"a b\nc d e", 68, "a@0,0 _ b@20,0 c@0,19 _ d@20,19 _ e@40,19 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.glyphs, Glyphs(c.text, 0, 0, c.width - 1, 999, Justify)) << c.text;
    // Single-line text is never spread.
    EXPECT_EQ("a@0,0 _ b@20,0 ", Glyphs("a b", 0, 0, 99, 99, Justify | SingleLine));
}

TEST_F(TextLayoutTest, GlyphsSitOnTheLinesBaseline) {
    YTextSource source(YString("Mg"), &font);
    YTextLayout layout;
    layout.source = &source;
    layout.SetRect(7, 3, 200, 200);
    layout.CountLines();
    layout.Start();
    YGlyphPlacement g;
    for (char16 ch : {u'M', u'g'}) {
        ASSERT_TRUE(layout.NextGlyph(g));
        const YFontGlyph* glyph = font.GetGlyph(ch);
        EXPECT_EQ(3 + glyph->top, g.y);
        // The baseline lies ascent rows below the line's top.
        EXPECT_EQ(3 + 15 + (ch == 'g' ? 3 : 0), g.y + g.mask->height);
    }
    EXPECT_FALSE(layout.NextGlyph(g));
    EXPECT_FALSE(layout.NextGlyph(g));
}

TEST_F(TextLayoutTest, WidthForHeight) {
    struct {
        const char* text;
        int32 maxHeight;
        uint8 flags;
        int32 width;
    } cases[] = {
        // Two lines allowed: the wider word, not the whole text.
        {"ab cd", 38, 0, 20},
        {"ab cdef", 38, 0, 40},
        {"a bb ccc dd", 38, 0, 60},
        {"a bb ccc dd", 57, 0, 40},
        // Taller than allowed even unwrapped: the natural width.
        {"ab cd", 18, 0, 50},
        {"ab\nabcd", 19, 0, 40},
        {"ab\nabcd ef", 1000, YTextFlags::SingleLine, 70},
        {"", 100, 0, 0},
    };
    for (const auto& c : cases) {
        YTextSource source(YString(c.text), &font);
        EXPECT_EQ(c.width, YTextLayout::WidthForHeight(source, c.maxHeight, c.flags)) << c.text << " " << c.maxHeight;
    }
}

TEST_F(TextLayoutTest, CharacterSpacingCountsAfterEveryCharacter) {
    font.charSpacing = 4;
    const Measured m = Measure("ab cd", 0, 45, true);
    EXPECT_EQ(2, m.count);
    EXPECT_EQ(28, m.width);
    EXPECT_EQ("a@0,0 b@14,0 c@0,19 d@14,19 ", Glyphs("ab cd", 0, 0, 44, 99, 0));
}

}  // namespace
