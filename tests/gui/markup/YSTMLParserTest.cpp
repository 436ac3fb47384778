/*
 * Parses short markup strings with YSTML and compares the resulting tree with an expected form.
 * Many tests go through Parse, which hands the document to DumpChildren; that and Dump call each
 * other down the tree and turn it into one line of text, so a case is a pair of strings. Tests
 * about attribute values, nesting limits or streams read the fields of the built items directly.
 * Malformed input has to end in a YException while the items built before it stay in the document.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "gui/markup/YSTML.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

std::string Dump(const YSTMLItem& item);

// Marks what differs from a plain item, so ordinary trees stay short. The alpha appears in decimal
// although markup gives it in hex: fillalpha=80 prints as ~128, and 0 prints nothing.
std::string Frame(const YSTMLItem& item) {
    std::string s;
    if (item.invert)
        s += "!";
    if (item.fillalpha != 0)
        s += "~" + std::to_string(item.fillalpha);
    return s;
}

std::string DumpChildren(const YSTMLContainer& c) {
    std::string s;
    for (int32 i = 0; i < c.items.count; ++i)
        s += (i > 0 ? " " : "") + Dump(*c.items[i]);
    return s;
}

// P<flags>{runs} with runs "text"/f<font>/c<colour>/i, [I<kind>:<value>]
// for images; R(cells) of C{items} (C* when autosize); H lines, X boxes.
std::string Dump(const YSTMLItem& item) {
    if (auto* p = dynamic_cast<const YSTMLParagraph*>(&item)) {
        std::string s = "P" + std::to_string(p->flags) + Frame(item) + "{";
        for (int32 i = 0; i < p->runs.count; ++i) {
            const YSTMLRun& r = *p->runs[i];
            s += i > 0 ? " " : "";
            // A run whose object is null also gets null from the cast and so prints its text.
            if (auto* img = dynamic_cast<const YSTMLImage*>(r.object))
                s += "[I" + std::to_string(img->kind) + ":" + std::to_string(img->value) + "]";
            else
                s += "\"" + Std(r.text) + "\"";
            if (r.font != -1)
                s += "/f" + std::to_string(r.font);
            if (r.colour != -1)
                s += "/c" + std::to_string(r.colour);
            if (r.inverse)
                s += "/i";
        }
        return s + "}";
    }
    if (auto* row = dynamic_cast<const YSTMLTableRow*>(&item)) {
        std::string s = "R(";
        for (int32 i = 0; i < row->cells.count; ++i)
            s += (i > 0 ? " " : "") + Dump(*row->cells[i]);
        return s + ")";
    }
    if (auto* cell = dynamic_cast<const YSTMLTableCell*>(&item))
        return std::string(cell->autosize ? "C*" : "C") + Frame(item) + "{" + DumpChildren(*cell) + "}";
    if (auto* img = dynamic_cast<const YSTMLImage*>(&item))
        return "I" + std::to_string(img->kind) + ":" + std::to_string(img->value);
    if (dynamic_cast<const YSTMLLine*>(&item))
        return "H";
    if (dynamic_cast<const YSTMLRectangle*>(&item))
        return "X";
    // Has to stay behind the cell test: a cell is a container as well and would print as bare
    // braces here, without its C and its frame marks.
    if (auto* c = dynamic_cast<const YSTMLContainer*>(&item))
        return "{" + DumpChildren(*c) + "}";
    return "?";
}

// Uses a new document for each call, so tag sets and open elements of one case can't reach the
// next. singleLine is set before the parse so that it is in force while paragraphs are made.
std::string Parse(const std::string& markup, bool singleLine = false) {
    YSTML doc;
    doc.singleLine = singleLine;
    doc.ParseText(Text(markup));
    return DumpChildren(doc);
}

struct TreeCase {
    const char* markup;
    const char* tree;
};

TEST(STMLParser, BuildsTheItemTree) {
    // The number after P is the alignment, 0 left, 1 centre, 2 right, 3 justify, plus 16 for a
    // single line: 19 is 3 + 16. Inversion counts openings and closings and may go below zero:
    // after a stray closing ci the next opening just brings it back to 0, so a prints plain and
    // the second opening inverts b. A two-letter image id packs its first letter lowest: AB is
    // 0x41 + 0x42 x 256 = 16961. Two cases let tag sets open themselves, directly or through
    // another set; they must still end.
    const TreeCase cases[] = {
        {"Hello <b>bold</b> end", "P3{\"Hello \" \"bold\"/f1 \" end\"}"},
        {"  lead", "P3{\"lead\"}"},
        // A self-closing font element starts a run but changes no text.
        {"a<s/>b", "P3{\"a\" \"b\"}"},
        {"<l1><cred>x</cred>y</l1>z", "P3{\"x\"/f4/c5 \"y\"/f4 \"z\"}"},
        {"</b></i>a", "P3{\"a\"}"},
        {"<ci>a<ci>b</ci>c</ci>d", "P3{\"a\"/i \"b\"/i \"c\"/i \"d\"}"},
        {"</ci><ci>a<ci>b", "P3{\"a\" \"b\"/i}"},
        {"a&#10;b &amp; &lt;c&gt;", "P3{\"a\nb & <c>\"}"},
        // A line end between two paragraphs is an empty paragraph.
        {"<p>a</p>\n<p>b</p>", "P3{\"a\"} P3{\"\"} P3{\"b\"}"},
        {"<center>a</center>b<left>c", "P1{\"a\"} P1{\"b\"} P0{\"c\"}"},
        {"<p singleline=1 invert=1 fillalpha=80>a</p><right singleline=0>b", "P19!~128{\"a\"} P2{\"b\"}"},
        {"a<img icon=bullet1/>b", "P3{\"a\" [I1:44] \"b\"}"},
        // The tokenizer hands attributes over sorted by name.
        {"<img number=3 bitmap=question>", "P3{[I0:3] \"\"}"},
        {"<img bitmap=question>", "P3{[I2:3] \"\"}"},
        {"<img id=\"AB\">", "P3{[I0:16961] \"\"}"},
        {"a<hline/>b", "P3{\"a\"} H P3{\"b\"}"},
        {"a<rectangle/>b", "P3{\"ab\"} X"},
        {"<foo x=1>a</foo>", "P3{\"a\"}"},
        // Text inside a row but outside its cells is dropped.
        {"<tr>zz<td>a</td>yy<td invert=1 fillalpha=ff>b</tr>c",
         "R(C{P3{\"a\"}} C!~255{P3{\"b\"}}) P3{\"c\"}"},
        {"<tr><td><tr><td>a</td></tr>b</td></tr>", "R(C{R(C{P3{\"a\"}}) P3{\"b\"}})"},
        {"<tr><tr><li></tr>x", "R() P3{\"x\"}"},
        {"</tr>a<td>b", "P3{\"ab\"}"},
        {"<li>x</li><li size=1/><li size=7/>",
         "R(C*{I1:45} C{P3{\"x\"}}) R(C*{I1:44} C{}) R(C*{I1:46} C{})"},
        // Tag sets: replayed forwards on opening, openings closed backwards.
        {"<tagset name=\"name\"><b><cred></tagset><name>x</name>y", "P3{\"x\"/f1/c5 \"y\"}"},
        {"<b><tagset name=t></b></tagset>a<t>b</t>c", "P3{\"a\"/f1 \"bc\"}"},
        {"<tagset name=t><b></tagset><tagset name=T><cred></tagset><t>x</T>y", "P3{\"x\"/f1/c5 \"y\"}"},
        {"<tagset name=t><t><b></tagset><t>x</t>y", "P3{\"x\"/f1 \"y\"}"},
        {"<tagset name=a><b><bb></tagset><tagset name=bb><a><i></tagset><a>x", "P3{\"x\"/f2}"},
        {"<tagset name=t>text<p></tagset>", "P3{\"text\"}"},
    };
    for (const TreeCase& c : cases)
        EXPECT_EQ(c.tree, Parse(c.markup)) << c.markup;
}

TEST(STMLParser, SingleLineDocumentsMarkEveryParagraph) {
    EXPECT_EQ("P19{\"a\"} P17{\"b\"}", Parse("a<center>b", true));
}

TEST(STMLParser, ReadsBlockAttributes) {
    YSTML doc;
    doc.ParseText(Text("<tr height=40 padding=3 cellspaces=5 border=2 borderalpha=7f>"
                       "<td width=50% valign=bottom padding=1 autosize=1 border=4 borderalpha=a0>"
                       "<hline size=3 alpha=100 hspace=2 vspace=4 color=red width=20 align=center valign=top>"
                       "<rectangle color=00ff00 bordercolor=0000ff80 height=scrollerlayoutspace align=right>"
                       "<img icon=play width=7 valign=bottom></td><td width=deflayoutspace valign=middle>"));
    ASSERT_EQ(1, doc.items.count);
    auto& row = *dynamic_cast<YSTMLTableRow*>(doc.items[0]);
    EXPECT_EQ(YSTMLItemRef::kPixels, row.heightRef.kind);
    EXPECT_EQ(40, row.heightRef.value);
    EXPECT_EQ(3, row.padding);
    EXPECT_EQ(5, row.cellspaces);
    EXPECT_EQ(2, row.border);
    EXPECT_EQ(0x7F, row.borderalpha);
    ASSERT_EQ(2, row.cells.count);
    YSTMLTableCell& cell = *row.cells[0];
    EXPECT_EQ(YSTMLItemRef::kPercent, cell.widthRef.kind);
    EXPECT_EQ(50, cell.widthRef.value);
    EXPECT_EQ(2, cell.valign);
    EXPECT_EQ(1, cell.padding);
    EXPECT_TRUE(cell.autosize);
    EXPECT_EQ(4, cell.border);
    EXPECT_EQ(0xA0, cell.borderalpha);
    ASSERT_EQ(3, cell.items.count);
    auto& line = *dynamic_cast<YSTMLLine*>(cell.items[0]);
    EXPECT_EQ(3, line.size);
    // The alpha of a line is read as decimal, 100 staying 100, while borderalpha=a0 above is hex.
    EXPECT_EQ(100, line.alpha);
    EXPECT_EQ(2, line.hspace);
    EXPECT_EQ(4, line.vspace);
    // A line stores a colour index, the same 5 that the cred element gives a run; the rectangle
    // below stores a full colour.
    EXPECT_EQ(5, line.colour);
    EXPECT_EQ(YSTMLItemRef::kPixels, line.widthRef.kind);
    EXPECT_EQ(20, line.widthRef.value);
    EXPECT_EQ(1, line.align);
    EXPECT_EQ(0, line.valign);
    auto& box = *dynamic_cast<YSTMLRectangle*>(cell.items[1]);
    EXPECT_EQ((YColor{0, 255, 0, 255}).red, box.colour.red);
    EXPECT_EQ(255, box.colour.green);
    // Six hex digits leave alpha at 255; with eight, as in bordercolor, the last pair is the
    // alpha, here 0x80.
    EXPECT_EQ(255, box.colour.alpha);
    EXPECT_EQ(255, box.bordercolor.blue);
    EXPECT_EQ(0x80, box.bordercolor.alpha);
    EXPECT_EQ(YSTMLItemRef::kMetric, box.heightRef.kind);
    EXPECT_EQ(1, box.heightRef.metric);
    EXPECT_EQ(2, box.align);
    // No valign is given for the rectangle, so 1 is its default; the line above got 0 from the
    // word top.
    EXPECT_EQ(1, box.valign);
    auto& para = *dynamic_cast<YSTMLParagraph*>(cell.items[2]);
    // An image is part of the text flow: it opens a paragraph and sits there as a run's object,
    // whereas line and rectangle are items of the cell.
    auto& image = *dynamic_cast<YSTMLImage*>(para.runs[0]->object);
    EXPECT_EQ(39, image.value);
    EXPECT_EQ(7, image.widthRef.value);
    EXPECT_EQ(2, image.valign);
    EXPECT_EQ(YSTMLItemRef::kMetric, row.cells[1]->widthRef.kind);
    EXPECT_EQ(0, row.cells[1]->widthRef.metric);
    EXPECT_EQ(0, row.cells[1]->valign);  // an unknown word reads as the first
}

struct ErrorCase {
    const char* markup;
    const char* message;
};

// Every case begins with ok so that a paragraph exists before the malformed element is reached;
// the dump after the catch shows that the exception takes nothing of it away.
TEST(STMLParser, MalformedMarkupThrowsAndKeepsWhatWasBuilt) {
    const ErrorCase cases[] = {
        {"ok<", "Invalid file contents. No element name found."},
        {"ok<b/x>", "Invalid file contents. Invalid element finishing sequence."},
        {"ok<b =1>", "Invalid file contents. Special character found where attribute expected."},
        {"ok<b c>", "Invalid file contents. Invalid character found where attribute expected."},
        {"ok</b c>", "Invalid file contents. Invalid closing element syntax."},
        {"ok</li>", "Index out of range."},
    };
    for (const ErrorCase& c : cases) {
        YSTML doc;
        try {
            doc.ParseText(Text(c.markup));
            ADD_FAILURE() << "no exception from " << c.markup;
        } catch (const YException& e) {
            EXPECT_EQ(c.message, Std(e.Message())) << c.markup;
        }
        EXPECT_EQ("P3{\"ok\"}", DumpChildren(doc)) << c.markup;
    }
}

// Rows opened by tr and by li count towards the same limit, so the markup alternates them. Exactly
// kMaxRowNesting open rows still parse, and one more throws.
TEST(STMLParser, RefusesRowsNestedTooDeeply) {
    std::string markup;
    for (int32 i = 0; i < YSTML::kMaxRowNesting; ++i)
        markup += i % 2 == 0 ? "<tr><td>" : "<li>";
    YSTML doc;
    doc.ParseText(Text(markup + "x"));
    YSTML deeper;
    try {
        deeper.ParseText(Text(markup + "<tr>x"));
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Tables of the markup text are nested too deeply.", Std(e.Message()));
    }
    // The refused row was not added: the open rows stay at the limit, and the document holds the
    // one outermost row.
    EXPECT_EQ(1, deeper.items.count);
    EXPECT_EQ(YSTML::kMaxRowNesting, deeper.openRows.count);
}

TEST(STMLParser, LongTagSetChainsStopAtAFixedDepth) {
    // Set i opens set i + 1; the last set makes text bold.
    std::string markup;
    // Opening t0 would pass through n + 1 = kMaxReplayDepth + 6 sets, from t0 to the one that
    // holds b. Starting at t6 leaves n - 5 = kMaxReplayDepth sets, which just fits, so there x
    // becomes bold.
    const int32 n = YSTML::kMaxReplayDepth + 5;
    for (int32 i = 0; i < n; ++i)
        markup += "<tagset name=t" + std::to_string(i) + "><t" + std::to_string(i + 1) + "></tagset>";
    EXPECT_EQ("P3{\"x\"}", Parse(markup + "<tagset name=t" + std::to_string(n) + "><b></tagset><t0>x"));
    EXPECT_EQ("P3{\"x\"/f1}", Parse(markup + "<tagset name=t" + std::to_string(n) + "><b></tagset><t6>x"));
}

TEST(STMLParser, SecondParseAppendsWithFreshState) {
    YSTML doc;
    doc.ParseText(Text("<center><b><tagset name=t><i></tagset>a"));
    // The first text defined t as italic. If that set survived, c would be a run of its own in
    // font 2; as an unknown element, t leaves b and c in one plain run.
    doc.ParseText(Text("b<t>c"));
    // Alignment back to justify, font stack and tag sets emptied.
    EXPECT_EQ("P1{\"a\"/f1} P3{\"bc\"}", DumpChildren(doc));
    EXPECT_EQ(0, doc.tagSets.count);
}

TEST(STMLParser, ParsesAStreamAsUtf8) {
    YMemoryStream stream;
    const char text[] = "<b>gr\xC3\xBC\xC3\x9F</b> zwei\n<p>drei";
    stream.Write(text, int32(sizeof(text) - 1));
    YStream::Rewind(stream);
    YSTML doc;
    doc.ParseStream(stream);
    ASSERT_EQ(2, doc.items.count);
    auto& p = *dynamic_cast<YSTMLParagraph*>(doc.items[0]);
    ASSERT_EQ(2, p.runs.count);
    // Two UTF-8 bytes make one character: C3 BC is 0xFC and C3 9F is 0xDF, so they stand at 2 and
    // 3, right after g and r.
    EXPECT_EQ(0xFC, p.runs[0]->text.CharAt(2));
    EXPECT_EQ(0xDF, p.runs[0]->text.CharAt(3));
    EXPECT_EQ(" zwei", Std(p.runs[1]->text));
}

}  // namespace
