/*
 * Checks how YContentData measures and draws text, images, markup and owner-draw content against a
 * style with small known metrics. The measuring tests compare natural, constrained and minimal
 * sizes with sums of character advances, line heights, picture size, gap and borders. The drawing
 * tests paint on the fixture's canvas and then inspect pixels, the inked area, or the rectangle
 * recorded by an owner-draw object. Rectangles include their right and bottom edges throughout, so
 * 10 to 109 is 100 pixels wide. A test that draws more than once and looks at ink refills the
 * canvas with white before it expects different ink.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gui/markup/YContentData.h"
#include "gui/markup/YSTML.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

// The fixture's style with small content metrics (text-image gap 4 across
// and 3 down, borders 2 across and 1 down) and the large font as the
// control's own font (-1).
class ContentDrawer : public StyleDrawer {
public:
    using StyleDrawer::StyleDrawer;
    // Only -1 is redirected. Font 0 still comes from the base style, which lets a test tell the
    // control's font from standard font 0 by size alone.
    YFont* GetStdFont(int32 index) override { return index == -1 ? &large : StyleDrawer::GetStdFont(index); }
    // The four metrics differ from one another, so a swapped axis or a gap taken for a border
    // changes the expected sums. Other indices keep the base style's values.
    int32 GetStdValue(int32 index) override {
        switch (index) {
        case 2:  // xspaceinycontent
            return 4;
        case 3:  // yspaceinycontent
            return 3;
        case 4:  // xborderinycontent
            return 2;
        case 5:  // yborderinycontent
            return 1;
        default:
            return StyleDrawer::GetStdValue(index);
        }
    }
};

// An owner-draw object of a fixed size that records what it is asked.
struct SizedObject : YContentObject {
    // Width and height differ so that exchanged axes show up in the results.
    int32 width = 20;
    int32 height = 10;
    bool wraps = true;
    // Counts WidthForHeight and HeightForWidth calls only; Measure and the minimal sizes leave it
    // alone.
    int32 sizeQueries = 0;
    int32 lastGiven = -1;
    YSharedContent* lastHolder = nullptr;
    // Starts as an empty rectangle (right and bottom below left and top), so an object that was
    // never drawn reads the same as one drawn into nothing.
    YRect drawn{0, 0, -1, -1};
    bool fill = false;

    // The copy carries its own counters. Tests read results through the pointer they created, so
    // their checks depend on the content using that very object and not a clone.
    YContentObject* Clone() const override { return new SizedObject(*this); }
    void Draw(YSharedContent* holder, YDrawer& drawer, const YRect& rect) override {
        lastHolder = holder;
        drawn = rect;
        if (fill)
            drawer.FillRectangle(rect.left, rect.top, rect.right, rect.bottom, YColor{0, 0, 0, 255},
                                 YColorOp::Alphablend);
    }
    void Measure(YSharedContent* holder, YDrawer&, int32& w, int32& h) override {
        lastHolder = holder;
        w = width;
        h = height;
    }
    bool CanWrap(YSharedContent*) override { return wraps; }
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32 given) override {
        ++sizeQueries;
        lastGiven = given;
        return width;
    }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32 given, int32* used) override {
        ++sizeQueries;
        lastGiven = given;
        // One less than the real width, so a caller that passes on the reported width (19) can be
        // told from one that uses the natural width (20).
        if (used != nullptr)
            *used = width - 1;
        return height;
    }
    // Half of the natural size, which keeps minimal results distinct from measured ones: 10 x 5
    // against 20 x 10.
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return width / 2; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return height / 2; }
};

// Ignores the rectangle it is given and fills the whole 200 x 120 canvas, so whatever limits the
// ink must be the clip set by the caller.
void PaintAll(YSharedContent*, YDrawer& drawer, const YRect&) {
    drawer.FillRectangle(0, 0, 199, 119, YColor{0, 0, 0, 255}, YColorOp::Alphablend);
}

// Paints before it throws, so the ink left behind shows which clip was in force during the
// callback.
void PaintThenThrow(YSharedContent* holder, YDrawer& drawer, const YRect& rect) {
    PaintAll(holder, drawer, rect);
    throw YException(YString(), "drawing failed", 0);
}

void Ignore(YSharedContent*, YDrawer&, const YRect&) {}

// A text content with or without the picture, and the sizes expected of it.
struct LayoutCase {
    const char* name;
    const char* text;
    bool image;
    // 0 and 1 put the picture beside the text, so widths add up and the taller part gives the
    // height. 2 and 3 stack them, so heights add up and the wider part gives the width.
    int32 arrangement;
    // The cases use 8 for text that may wrap and 0x18 for single-line text; the added bit 0x10 is
    // what stops wrapping.
    uint8 textFlags;
    int32 width;
    int32 height;
    // Width expected back through the out parameter of ComputeHeightForWidth. The minimal-size
    // cases leave it 0 and do not check it.
    int32 used;
};

class ContentTest : public MarkupTest {
protected:
    // The same object as drawer, kept under its derived type so that tests can reach its fonts and
    // drawState. It is a second pointer, not a second owner.
    ContentDrawer* style = nullptr;

    void SetUp() override {
        MarkupTest::SetUp();
        // The drawer made by the base SetUp is replaced, so it has to go first or it would leak.
        // Both pointers must then name the new object.
        delete drawer;
        style = new ContentDrawer(&canvas);
        drawer = style;
    }

    // Font 0 (the 16-pixel face: advance 10, line height 19) and no borders.
    static void Plain(YContentData& c) {
        // With these settings expected sizes are simple products: four characters are 40 wide, two
        // lines are 38 high.
        c.font = 0;
        c.SetBorders(0, 0);
    }

    // A plain text content, with the standard picture beside it when asked.
    static void Fill(YContentData& c, const char* text, bool image, int32 arrangement, uint8 textFlags) {
        Plain(c);
        c.SetText(Text(text));
        c.textFlags = textFlags;
        if (image)
            c.SetStdIcon(3);
        c.arrangement = arrangement;
    }

    // Alphablend is exact to one step.
    static bool Near(const YColor& p, int r, int g, int b) {
        return std::abs(p.red - r) <= 1 && std::abs(p.green - g) <= 1 && std::abs(p.blue - b) <= 1;
    }
    // Whether a pixel of the area is within one step of the colour.
    bool HasColour(const YRect& area, int r, int g, int b) const {
        // Both edges are inclusive, and an empty rectangle runs no iteration and gives false. One
        // match is enough, so glyph edges blended with the background do not matter.
        for (int32 y = area.top; y <= area.bottom; ++y)
            for (int32 x = area.left; x <= area.right; ++x)
                if (Near(Pixel(x, y), r, g, b))
                    return true;
        return false;
    }

    static bool SameRect(const YRect& a, const YRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    static std::string Show(const YRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
};

// Width is that of the longest line and height is the line count times 19: "ab\ncdef" gives 4 x 10
// = 40 and 2 x 19 = 38. An empty text still counts as one line, and a trailing line feed opens
// another, so "a\n" is 38 high. Spaces never break a line here.
TEST_F(ContentTest, MeasuresTextLinesAtLineFeedsOnly) {
    struct Case {
        const char* text;
        int32 width;
        int32 height;
    } cases[] = {
        {"", 0, 19}, {"abc", 30, 19}, {"ab\ncdef", 40, 38}, {"a\n", 10, 38}, {"one two three", 130, 19},
    };
    for (const Case& c : cases) {
        int32 w = -1, h = -1;
        YContentData::MeasureText(&style->mono, Text(c.text), w, h);
        EXPECT_EQ(c.width, w) << c.text;
        EXPECT_EQ(c.height, h) << c.text;
    }
    // Without a font both results must be written as 0; the -1 start values would expose outputs
    // left untouched.
    int32 w = -1, h = -1;
    YContentData::MeasureText(nullptr, Text("abc"), w, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
}

// A gap counts only when text and picture are both present, and the larger of the style's gap and
// the content's own wins. Beside each other, 40 + 12 with a gap of 4 is 56 wide; an own gap of 9
// makes it 61. Stacked, 19 + 10 with a gap of 3 is 32 high, or 36 with an own gap of 7.
TEST_F(ContentTest, NaturalSizeOfTextAndImageByArrangement) {
    // Text "abcd" is 40 x 19; the standard picture is 12 x 10.
    struct Case {
        const char* name;
        bool text;
        bool image;
        int32 arrangement;
        int32 space;
        int32 width;
        int32 height;
    } cases[] = {
        {"text only", true, false, 1, 0, 40, 19},
        {"image only", false, true, 1, 0, 12, 10},
        {"neither", false, false, 1, 0, 0, 0},
        {"icon left", true, true, 1, 0, 4 + 40 + 12, 19},
        {"icon right", true, true, 0, 0, 4 + 40 + 12, 19},
        {"own gap when larger", true, true, 1, 9, 9 + 40 + 12, 19},
        {"icon below", true, true, 2, 0, 40, 3 + 19 + 10},
        {"text above icon", true, true, 3, 0, 40, 3 + 19 + 10},
        {"own gap below", true, true, 3, 7, 40, 7 + 19 + 10},
    };
    for (const Case& c : cases) {
        YContentData content;
        Plain(content);
        if (c.text)
            content.SetText("abcd");
        if (c.image)
            content.SetStdIcon(3);
        content.arrangement = c.arrangement;
        content.spaceBetweenTextAndBitmap = c.space;
        int32 w = -1, h = -1;
        content.Measure(nullptr, *drawer, w, h);
        EXPECT_EQ(c.width, w) << c.name;
        EXPECT_EQ(c.height, h) << c.name;
    }
}

// Borders count on both sides: the style's 2 and 1 turn 40 x 19 into 44 x 21, and explicit 5 and 6
// turn it into 50 x 31.
TEST_F(ContentTest, BordersComeFromTheStyleUnlessExplicit) {
    YContentData c;
    c.font = 0;
    c.SetText("abcd");
    int32 w = 0, h = 0;
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(40 + 2 * 2, w);
    EXPECT_EQ(19 + 2 * 1, h);
    c.SetBorders(5, 6);
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(50, w);
    EXPECT_EQ(31, h);
    // An explicit zero is a real value and must not fall back to the style's borders.
    c.SetBorders(0, 0);
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(40, w);
    EXPECT_EQ(19, h);

    // Content with nothing in it still measures as its borders, 2 x 2 by 2 x 1, for the natural
    // and the minimal size alike.
    YContentData none;
    none.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(4, w);
    EXPECT_EQ(2, h);
    EXPECT_EQ(4, none.ComputeMinimalWidth(nullptr, *drawer));
    EXPECT_EQ(2, none.ComputeMinimalHeight(nullptr, *drawer));
}

// No font is set, so the expected size is taken from the large face itself. The last check makes
// sure that this face really is taller than font 0, since equal fonts would prove nothing.
TEST_F(ContentTest, TextUsesTheControlFontByDefault) {
    YContentData c;
    c.SetBorders(0, 0);
    c.SetText("ab");
    int32 w = 0, h = 0;
    c.Measure(nullptr, *drawer, w, h);
    int32 lw = 0, lh = 0;
    YContentData::MeasureText(&style->large, Text("ab"), lw, lh);
    EXPECT_EQ(lw, w);
    EXPECT_EQ(lh, h);
    EXPECT_GT(h, 19);
}

TEST_F(ContentTest, TextCallbackSuppliesTheMeasuredText) {
    YContentData c;
    Plain(c);
    c.SetTextCallback([](YSharedContent*) { return YString("abcdef"); });
    int32 w = 0, h = 0;
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(60, w);
}

// A height of 38 holds two lines, "aaa bbb" and "ccc", so the longer one sets the width of 70. A
// picture beside the text adds 12 + 4 to that. A stacked picture first takes 10 + 3 off the
// height, so 51 leaves 38 for two lines while 32 leaves 19 for one.
TEST_F(ContentTest, WidthForHeight) {
    // "aaa bbb ccc": 110 wide on one line, 70 on two.
    struct Case {
        const char* name;
        bool image;
        int32 arrangement;
        uint8 textFlags;
        int32 height;
        int32 width;
    } cases[] = {
        {"one line tall", false, 1, 8, 19, 110},
        {"two lines", false, 1, 8, 38, 70},
        {"single-line text never wraps", false, 1, 0x18, 38, 110},
        {"icon left", true, 1, 8, 38, 12 + 4 + 70},
        {"icon right", true, 0, 8, 38, 12 + 4 + 70},
        {"icon above takes its height", true, 3, 8, 10 + 3 + 38, 70},
        {"icon above, one line left", true, 2, 8, 10 + 3 + 19, 110},
    };
    for (const Case& c : cases) {
        YContentData content;
        Fill(content, "aaa bbb ccc", c.image, c.arrangement, c.textFlags);
        EXPECT_EQ(c.width, content.ComputeWidthForHeight(nullptr, *drawer, c.height)) << c.name;
    }
    // Borders: the height loses 2 x 1 before the text is fitted, the width gains 2 x 2.
    YContentData bordered;
    bordered.font = 0;
    bordered.SetText("aaa bbb ccc");
    EXPECT_EQ(70 + 4, bordered.ComputeWidthForHeight(nullptr, *drawer, 38 + 2));
    // 39 less the borders is 37, one short of two lines, so the text goes back to one line of 110.
    EXPECT_EQ(110 + 4, bordered.ComputeWidthForHeight(nullptr, *drawer, 38 + 1));
    // An empty text takes only the image's width.
    YContentData empty;
    Plain(empty);
    empty.SetText("");
    empty.SetStdIcon(3);
    EXPECT_EQ(12, empty.ComputeWidthForHeight(nullptr, *drawer, 100));
}

// A width of 75 holds seven characters, so the text breaks after "aaa bbb" and reports 70 as used,
// not the 75 offered. Single-line text reports its full 110 even when only 20 is offered. With the
// picture above a one-letter text, the picture's 12 is the wider part and becomes the used width.
TEST_F(ContentTest, HeightForWidthAndTheWidthUsed) {
    const LayoutCase cases[] = {
        {"wraps to two lines", "aaa bbb ccc", false, 1, 8, 75, 38, 70},
        {"fits on one line", "aaa bbb ccc", false, 1, 8, 500, 19, 110},
        {"single line", "aaa bbb ccc", false, 1, 0x18, 20, 19, 110},
        {"line feed", "ab\ncd", false, 1, 8, 1000, 38, 20},
        {"icon left", "aaa bbb ccc", true, 1, 8, 12 + 4 + 75, 38, 12 + 4 + 70},
        {"icon below", "aaa bbb ccc", true, 2, 8, 75, 10 + 3 + 38, 70},
        {"icon above a short text", "a", true, 3, 8, 75, 10 + 3 + 19, 12},
        {"image without text", "", true, 1, 8, 75, 10, 12},
    };
    for (const LayoutCase& c : cases) {
        YContentData content;
        Fill(content, c.text, c.image, c.arrangement, c.textFlags);
        int32 used = -1;
        EXPECT_EQ(c.height, content.ComputeHeightForWidth(nullptr, *drawer, c.width, &used)) << c.name;
        EXPECT_EQ(c.used, used) << c.name;
        // The used width is optional; passing null must give the same height.
        EXPECT_EQ(c.height, content.ComputeHeightForWidth(nullptr, *drawer, c.width, nullptr)) << c.name;
    }
    YContentData bordered;
    bordered.font = 0;
    bordered.SetText("aaa bbb ccc");
    int32 used = 0;
    // The borders come off the offered width (79 - 4 = 75) before wrapping and are added back to
    // both results: 38 + 2 high and 70 + 4 used.
    EXPECT_EQ(38 + 2, bordered.ComputeHeightForWidth(nullptr, *drawer, 75 + 4, &used));
    EXPECT_EQ(70 + 4, used);
}

// Each minimum is found on its own, so they need not be reachable together: "aaa bbbbb cc" can be
// 50 wide, its longest word, or 19 high, on one line, but not both at once. Line feeds always
// count towards the height, giving 3 x 19 = 57 for three lines. For single-line text the width
// follows the first line, 60, although the second is 70 wide.
TEST_F(ContentTest, MinimalSizes) {
    const LayoutCase cases[] = {
        {"widest word", "aaa bbbbb cc", false, 1, 8, 50, 19, 0},
        {"single line takes the first line", "aaa bb\nccccccc", false, 1, 0x18, 60, 38, 0},
        {"lines at line feeds", "a\nb\nc", false, 1, 8, 10, 57, 0},
        {"icon left", "aaa bbbbb cc", true, 1, 8, 12 + 50 + 4, 19, 0},
        {"icon above", "a\nb\nc", true, 3, 8, 12, 10 + 57 + 3, 0},
        {"icon right of lines", "a\nb\nc", true, 0, 8, 12 + 10 + 4, 57, 0},
    };
    for (const LayoutCase& c : cases) {
        YContentData content;
        Fill(content, c.text, c.image, c.arrangement, c.textFlags);
        EXPECT_EQ(c.width, content.ComputeMinimalWidth(nullptr, *drawer)) << c.name;
        EXPECT_EQ(c.height, content.ComputeMinimalHeight(nullptr, *drawer)) << c.name;
    }
    YContentData image;
    Plain(image);
    // This icon is 8 x 6, so borders of 3 and 4 bring both minima to 14: 8 + 6 and 6 + 8.
    image.SetStdIcon(44);
    EXPECT_EQ(8, image.ComputeMinimalWidth(nullptr, *drawer));
    EXPECT_EQ(6, image.ComputeMinimalHeight(nullptr, *drawer));
    image.SetBorders(3, 4);
    EXPECT_EQ(14, image.ComputeMinimalWidth(nullptr, *drawer));
    EXPECT_EQ(14, image.ComputeMinimalHeight(nullptr, *drawer));
}

// A bitmap callback may return null. The content then measures as text alone, without the gap of
// 4, and the text is still drawn.
TEST_F(ContentTest, AnImageThatResolvesToNothingIsNoImage) {
    YContentData c;
    Plain(c);
    c.SetText("abcd");
    c.SetBitmapCallback([](YSharedContent*) -> YBitmap* { return nullptr; });
    int32 w = 0, h = 0;
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(40, w);
    EXPECT_EQ(19, h);
    c.Draw(nullptr, *drawer, 0, 0, 199, 119);
    EXPECT_FALSE(Ink(0, 0, 199, 119).IsEmpty());
}

// A plain draw callback has no way to report a size. Measure therefore gives only the borders, 2 x
// 3 by 2 x 4, while the constrained and minimal sizes are 0 without borders.
TEST_F(ContentTest, OwnerDrawByCallbackMeasuresNothing) {
    YContentData c;
    c.SetDrawCallback(Ignore);
    c.SetBorders(3, 4);
    int32 w = -1, h = -1;
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(6, w);
    EXPECT_EQ(8, h);
    EXPECT_EQ(0, c.ComputeWidthForHeight(nullptr, *drawer, 50));
    // The used width is not written for callback content, so a caller has to initialise it; 77
    // must survive the call.
    int32 used = 77;
    EXPECT_EQ(0, c.ComputeHeightForWidth(nullptr, *drawer, 50, &used));
    EXPECT_EQ(77, used);
    EXPECT_EQ(0, c.ComputeMinimalWidth(nullptr, *drawer));
    EXPECT_EQ(0, c.ComputeMinimalHeight(nullptr, *drawer));
    EXPECT_FALSE(c.CanWrap(nullptr));
}

// The object is asked about the space inside the borders and its answer gets the borders added
// back. An offered height of 50 reaches it as 50 - 8 = 42, and an offered width of 60 as 60 - 6 =
// 54.
TEST_F(ContentTest, OwnerDrawByObjectAddsBorders) {
    YSharedContent* holder = nullptr;
    YSharedContent::Create(holder);
    YContentData& c = holder->data;
    SizedObject* object = new SizedObject;
    c.SetObject(object, true);
    c.SetBorders(3, 4);
    int32 w = 0, h = 0;
    c.Measure(holder, *drawer, w, h);
    EXPECT_EQ(26, w);
    EXPECT_EQ(18, h);
    EXPECT_EQ(holder, object->lastHolder);
    EXPECT_EQ(26, c.ComputeWidthForHeight(holder, *drawer, 50));
    EXPECT_EQ(42, object->lastGiven);
    int32 used = 0;
    EXPECT_EQ(18, c.ComputeHeightForWidth(holder, *drawer, 60, &used));
    EXPECT_EQ(54, object->lastGiven);
    // The object's reported 19 is passed on with the borders, not its natural width of 20.
    EXPECT_EQ(19 + 6, used);
    EXPECT_EQ(10 + 6, c.ComputeMinimalWidth(holder, *drawer));
    EXPECT_EQ(5 + 8, c.ComputeMinimalHeight(holder, *drawer));
    EXPECT_TRUE(c.CanWrap(holder));
    object->wraps = false;
    EXPECT_FALSE(c.CanWrap(holder));
    YSharedContent::Release(holder);
}

// Expected values come from the document itself, so the test pins only how borders are applied.
// The natural size is the document's minimal height together with the width it needs at that
// height. Offered sizes lose the borders first: 66 - 6 = 60 and 79 - 4 = 75.
TEST_F(ContentTest, MarkupMeasuresThroughTheDocument) {
    YContentData c;
    c.SetMarkupText("aaa bbb ccc<br>dd");
    c.font = 0;
    c.SetBorders(2, 3);
    YSTML& doc = *c.document;
    const int32 minH = doc.GetMinimalHeight(*drawer, 0);
    int32 w = 0, h = 0;
    c.Measure(nullptr, *drawer, w, h);
    EXPECT_EQ(minH + 6, h);
    EXPECT_EQ(doc.WidthForHeight(*drawer, minH, 0) + 4, w);
    EXPECT_EQ(doc.WidthForHeight(*drawer, 60, 0) + 4, c.ComputeWidthForHeight(nullptr, *drawer, 66));
    int32 docUsed = 0, used = 0;
    EXPECT_EQ(doc.MeasureAtWidth(*drawer, 75, &docUsed, 0) + 6, c.ComputeHeightForWidth(nullptr, *drawer, 79, &used));
    EXPECT_EQ(docUsed + 4, used);
    EXPECT_EQ(doc.GetMinimalWidth(*drawer, 0) + 4, c.ComputeMinimalWidth(nullptr, *drawer));
    EXPECT_EQ(minH + 6, c.ComputeMinimalHeight(nullptr, *drawer));
    EXPECT_EQ(doc.CanWrap(), c.CanWrap(nullptr));
    EXPECT_TRUE(c.CanWrap(nullptr));
}

// Text and markup both follow the single-line bit 0x10, whether or not they contain spaces to
// break at. An image alone never wraps.
TEST_F(ContentTest, CanWrapByKind) {
    YContentData text;
    text.SetText("a b");
    EXPECT_TRUE(text.CanWrap(nullptr));
    text.textFlags = 0x18;
    EXPECT_FALSE(text.CanWrap(nullptr));
    YContentData image;
    image.SetStdIcon(1);
    EXPECT_FALSE(image.CanWrap(nullptr));
    YContentData single;
    single.textFlags = 0x10;
    single.SetMarkupText("a b c");
    EXPECT_FALSE(single.CanWrap(nullptr));
}

// --- Drawing -------------------------------------------------------------------

TEST_F(ContentTest, LeftTopDrawsWithoutMeasuring) {
    YContentData c;
    SizedObject* object = new SizedObject;
    c.SetObject(object, true);
    c.SetBorders(3, 4);
    // The alignment is left at its default, which gives the object the whole box inside the
    // borders: 10 + 3, 20 + 4, 109 - 3 and 69 - 4. No constrained size is needed for that, hence
    // the count of 0.
    c.Draw(nullptr, *drawer, 10, 20, 109, 69);
    EXPECT_EQ(0, object->sizeQueries);
    EXPECT_TRUE(SameRect(YRect{13, 24, 106, 65}, object->drawn)) << Show(object->drawn);
}

// Bit 1 is left, 2 right, 4 top and 8 bottom; an axis with no bit set is centred. Centring leaves
// (100 - 20) / 2 = 40 on each side, so the object spans 50 to 69, and (50 - 10) / 2 = 20 above it,
// so it starts at 30. Left and top keep the full extent of their axis, while the others shrink it
// to the object's size.
TEST_F(ContentTest, AlignmentPlacesTheContentsSizeInTheBox) {
    // The object is 20 x 10; the box 100 x 50 at (10, 10).
    struct Case {
        uint8 alignment;
        YRect drawn;
    } cases[] = {
        {0, {50, 30, 69, 39}},    // center,center
        {1, {10, 30, 109, 39}},   // left,center keeps the width
        {2, {90, 30, 109, 39}},   // right,center
        {4, {50, 10, 69, 59}},    // center,top keeps the height
        {6, {90, 10, 109, 59}},   // right,top
        {8, {50, 50, 69, 59}},    // center,bottom
        {9, {10, 50, 109, 59}},   // left,bottom
        {10, {90, 50, 109, 59}},  // right,bottom
    };
    for (const Case& k : cases) {
        YContentData c;
        SizedObject* object = new SizedObject;
        c.SetObject(object, true);
        c.SetBorders(0, 0);
        c.alignment = k.alignment;
        c.Draw(nullptr, *drawer, 10, 10, 109, 59);
        EXPECT_TRUE(SameRect(k.drawn, object->drawn)) << int(k.alignment) << ": " << Show(object->drawn);
        EXPECT_GT(object->sizeQueries, 0);
    }
}

// An object of 500 x 300 aligned right and bottom would start far outside the box, so its size is
// cut to the box inside the borders.
TEST_F(ContentTest, AlignmentNeverGrowsBeyondTheBox) {
    YContentData c;
    SizedObject* object = new SizedObject;
    object->width = 500;
    object->height = 300;
    c.SetObject(object, true);
    c.SetBorders(2, 1);
    c.alignment = 10;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    EXPECT_TRUE(SameRect(YRect{12, 11, 107, 58}, object->drawn)) << Show(object->drawn);
}

// The callback paints the full canvas, so ink of exactly 20,30 to 59,49 proves that Draw clips to
// its rectangle. The clip must be back to the full canvas afterwards.
TEST_F(ContentTest, DrawStaysInsideItsRectangle) {
    YContentData c;
    c.SetDrawCallback(PaintAll);
    c.SetBorders(0, 0);
    c.Draw(nullptr, *drawer, 20, 30, 59, 49);
    const YRect ink = Ink(0, 0, 199, 119);
    EXPECT_TRUE(SameRect(YRect{20, 30, 59, 49}, ink)) << Show(ink);
    const YRect clip = drawer->GetClipRect();
    EXPECT_TRUE(SameRect(YRect{0, 0, 199, 119}, clip)) << Show(clip);
}

// Borders of 40 on a 40 x 20 rectangle turn it inside out: left becomes 60 and right 19. The
// object fills whatever it is given, so any ink would betray a rectangle that was not treated as
// empty. The second draw repeats this with centring, where a size has to be worked out as well.
TEST_F(ContentTest, BordersWiderThanTheRectangleDrawNothing) {
    YContentData c;
    SizedObject* object = new SizedObject;
    object->fill = true;
    c.SetObject(object, true);
    c.SetBorders(40, 40);
    c.Draw(nullptr, *drawer, 20, 30, 59, 49);
    EXPECT_TRUE(Ink(0, 0, 199, 119).IsEmpty());
    EXPECT_TRUE(object->drawn.IsEmpty());
    c.alignment = 0;
    c.Draw(nullptr, *drawer, 20, 30, 59, 49);
    EXPECT_TRUE(Ink(0, 0, 199, 119).IsEmpty());
}

// The clip set beforehand is smaller than the canvas, so restoring to the full canvas instead of
// the previous clip would fail here.
TEST_F(ContentTest, ClipIsRestoredWhenDrawingThrows) {
    canvas.SetClipRect(YRect{5, 5, 150, 100});
    YContentData c;
    c.SetDrawCallback(PaintThenThrow);
    c.SetBorders(0, 0);
    EXPECT_THROW(c.Draw(nullptr, *drawer, 0, 0, 30, 30), YException);
    const YRect clip = drawer->GetClipRect();
    EXPECT_TRUE(SameRect(YRect{5, 5, 150, 100}, clip)) << Show(clip);
    // The given rectangle was cut to the clip that was in force.
    const YRect ink = Ink(0, 0, 199, 119);
    EXPECT_TRUE(SameRect(YRect{5, 5, 30, 30}, ink)) << Show(ink);
}

TEST_F(ContentTest, TextAndIconSideBySide) {
    // Icon left of the text: the picture (12 x 10, green) at the left, the
    // text from 12 + 4 on.
    YContentData c;
    Plain(c);
    c.SetText("MM");
    c.SetStdIcon(3);
    // The picture covers 10 to 21 across, the gap 22 to 25, and the text starts at 26. Two
    // characters of advance 10 must end before 46.
    c.imageFlags = YDrawer::kFitTop;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    EXPECT_TRUE(Near(Pixel(12, 12), 0, 255, 0));
    const YRect text = Ink(26, 10, 109, 59);
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_LT(text.right, 26 + 20);
    EXPECT_TRUE(Ink(22, 10, 25, 59).IsEmpty());

    // Icon above the text.
    canvas.Fill(YColor{255, 255, 255, 255});
    c.arrangement = YContentData::kImageAbove;
    // Stacked, the picture covers rows 10 to 19, the gap rows 20 to 22, and the text starts at row
    // 23.
    c.imageFlags = YDrawer::kFitLeft;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    EXPECT_TRUE(Near(Pixel(12, 12), 0, 255, 0));
    const YRect below = Ink(10, 23, 109, 59);
    EXPECT_FALSE(below.IsEmpty());
    EXPECT_GE(below.top, 10 + 10 + 3);
    EXPECT_TRUE(Ink(10, 20, 109, 22).IsEmpty());

    // An arrangement outside 0..3 draws nothing.
    canvas.Fill(YColor{255, 255, 255, 255});
    c.arrangement = 7;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    EXPECT_TRUE(Ink(0, 0, 199, 119).IsEmpty());
}

TEST_F(ContentTest, TextColourAndAlpha) {
    YContentData c;
    Plain(c);
    c.SetText("MMMM");
    // With -1 the colour is taken from explicitColor instead of a style colour index.
    c.textColor = -1;
    c.explicitColor = YColor{0, 0, 255, 255};
    c.Draw(nullptr, *drawer, 0, 0, 199, 119);
    const YRect ink = Ink(0, 0, 199, 119);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_TRUE(HasColour(ink, 0, 0, 255));

    canvas.Fill(YColor{255, 255, 255, 255});
    // Zero alpha must suppress the text completely, even with an opaque explicit colour.
    c.textAlpha = 0;
    c.Draw(nullptr, *drawer, 0, 0, 199, 119);
    EXPECT_TRUE(Ink(0, 0, 199, 119).IsEmpty());
}

TEST_F(ContentTest, MaskImagesAreTintedWithTheirColourAndTheStateAlpha) {
    // Declared before the content that is given its address, so it is destroyed after it.
    YAlphaMask mask;
    mask.Create(6, 4);
    mask.ResetTiles(255);
    YContentData c;
    Plain(c);
    c.SetAlphaMask(&mask, 5);  // red: 200, 0, 0
    // Anchored at the top left, the 6 x 4 mask covers 10 to 15 across and 10 to 13 down, so pixel
    // 11,11 lies inside it and nothing may appear from 20 on.
    c.imageFlags = YDrawer::kFitLeft | YDrawer::kFitTop;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    YColor p = Pixel(11, 11);
    EXPECT_TRUE(Near(p, 200, 0, 0));
    EXPECT_TRUE(Ink(20, 10, 109, 59).IsEmpty());

    // Disabled: the style's "alphadisabled" (128) weighs the tint.
    canvas.Fill(YColor{255, 255, 255, 255});
    style->drawState = 0;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    p = Pixel(11, 11);
    // The tint has no green, so what is left comes from the white background: 255 x (1 - 128 /
    // 255) is about 127. The range leaves room for rounding.
    EXPECT_GT(p.green, 100);
    EXPECT_LT(p.green, 160);

    // The content's own image alpha multiplies in.
    canvas.Fill(YColor{255, 255, 255, 255});
    // The normal state comes back first, so that only the image alpha can account for the missing
    // tint.
    style->drawState = 1;
    c.imageAlpha = 0;
    c.Draw(nullptr, *drawer, 10, 10, 109, 59);
    EXPECT_TRUE(Near(Pixel(11, 11), 255, 255, 255));
}

// Ink height tells the faces apart: letters of font 0 stay below its line height of 19, those of
// the large face exceed it. The same unset font must give the small face for markup and the large
// one for plain text.
TEST_F(ContentTest, MarkupDrawsWithStandardFontZeroWhenTheFontIsUnset) {
    // The control's own font (-1) is the large face; markup takes font 0.
    YContentData markup;
    markup.SetMarkupText("MMMM");
    markup.SetBorders(0, 0);
    ASSERT_EQ(-1, markup.font);
    markup.Draw(nullptr, *drawer, 0, 0, 199, 119);
    const YRect small = Ink(0, 0, 199, 119);
    ASSERT_FALSE(small.IsEmpty());
    EXPECT_LT(small.bottom - small.top + 1, 19);

    canvas.Fill(YColor{255, 255, 255, 255});
    YContentData text;
    text.SetBorders(0, 0);
    text.SetText("MMMM");
    text.Draw(nullptr, *drawer, 0, 0, 199, 119);
    const YRect big = Ink(0, 0, 199, 119);
    EXPECT_GT(big.bottom - big.top + 1, 19);
}

TEST_F(ContentTest, MarkupTakesTheExplicitColour) {
    YContentData c;
    c.SetMarkupText("MMMM");
    c.SetBorders(0, 0);
    c.textColor = -1;
    c.explicitColor = YColor{0, 160, 0, 255};
    c.Draw(nullptr, *drawer, 0, 0, 199, 119);
    const YRect ink = Ink(0, 0, 199, 119);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_TRUE(HasColour(ink, 0, 160, 0));
}

// Draw passes its holder argument through to the object. The object is read before the holder is
// released and not afterwards.
TEST_F(ContentTest, OwnerDrawGetsTheHolder) {
    YSharedContent* holder = nullptr;
    YSharedContent::Create(holder);
    SizedObject* object = new SizedObject;
    holder->data.SetObject(object, true);
    holder->data.SetBorders(0, 0);
    holder->data.Draw(holder, *drawer, 0, 0, 9, 9);
    EXPECT_EQ(holder, object->lastHolder);
    YSharedContent::Release(holder);
}

}  // namespace
