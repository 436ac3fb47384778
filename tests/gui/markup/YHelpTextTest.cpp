/*
 * Covers the helpers that prepare help texts: elements to HTML, replacement by pairs, HTML to
 * plain text, lower-case XML names and a hashed table of help types. The text helpers change the
 * YString they are given, so a test builds one, calls the helper and then compares that same
 * string. The replacing helpers also return a count or a flag, which is checked along with the
 * text. The table test fills one table and then reads it back by name and in bucket order.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "gui/markup/YHelpText.h"
#include "io/YXmlItem.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

TEST(HelpText, HelpElementsBecomeHtml) {
    // Element names match in any case, even when the two ends differ as in <NAME> and </Name>. An
    // opening <P> becomes <br /> and its closing tag vanishes. l1 gives h2 while L2 and l3 both
    // give h1; b and img are passed through as they are.
    YString text = Text(
        "<NAME>Gain</Name> <P>Sets the <value>level</value> in <range>0..1</range>.</p>"
        "<l1>T</l1><L2>U</l2><l3>V</l3><cred>r</cred><cblue>b</cblue><cgreen>g</cgreen>"
        "<shortcut>S</shortcut><shortcutnop>N</shortcutnop><control>C</control>"
        "<reference>R</reference><symbol>Y</symbol><example>E</example><b>kept</b><img icon=ok>");
    YHelpToHtml(text);
    EXPECT_EQ(
        "<span class=\"name\">Gain</span> <br />Sets the <span class=\"value\">level</span> in "
        "<span class=\"range\">0..1</span>."
        "<h2>T</h2><h1>U</h1><h1>V</h1><span class=\"cred\">r</span><span class=\"cblue\">b</span>"
        "<span class=\"cgreen\">g</span><span class=\"shortcut\">S</span><span class=\"shortcutnop\">N</span>"
        "<span class=\"control\">C</span><span class=\"reference\">R</span><span class=\"symbol\">Y</span>"
        "<span class=\"example\">E</span><b>kept</b><img icon=ok>",
        Std(text));
}

YList<YString> List(std::initializer_list<const char*> words) {
    YList<YString> list;
    for (const char* w : words)
        list.Add(Text(w));
    return list;
}

TEST(HelpText, ReplacePairsReplacesEachPairOnceOverTheText) {
    // The initializer_list members only refer to their arrays. Those arrays live as long as cases
    // because the braces below initialize the members directly; a Case returned from a function
    // would not keep them.
    struct Case {
        const char* text;
        std::initializer_list<const char*> patterns;
        std::initializer_list<const char*> replacements;
        const char* result;
        // The sum over all pairs. For abc with a to b and then b to a, the first pair makes bbc
        // with one replacement and the second makes aac with two more, so 3. ABab counts 1 because
        // matching is case-sensitive here.
        int32 count;
    };
    const Case cases[] = {
        {"x-y_z", {"-", "_"}, {"+", "+"}, "x+y+z", 2},
        {"abc", {"q"}, {"r"}, "abc", 0},
        {"ABab", {"ab"}, {"y"}, "ABy", 1},
        // What a replacement makes is not looked at again by its own pair...
        {"aaab", {"ab"}, {"b"}, "aab", 1},
        {"abc", {"a"}, {"aa"}, "aabc", 1},
        // ...but a later pair sees what an earlier one made.
        {"abc", {"a", "b"}, {"b", "a"}, "aac", 3},
        {"cc", {"ab", "c"}, {"x", "ab"}, "abab", 2},
    };
    for (const Case& c : cases) {
        YString text = Text(c.text);
        EXPECT_EQ(c.count, YReplacePairs(text, List(c.patterns), List(c.replacements))) << c.text;
        EXPECT_EQ(c.result, Std(text)) << c.text;
    }
}

TEST(HelpText, ReplacePairsRefusesMalformedLists) {
    struct Case {
        std::initializer_list<const char*> patterns;
        std::initializer_list<const char*> replacements;
    };
    const Case cases[] = {
        {{""}, {"x"}},
        {{"a", "b"}, {"c"}},
    };
    // The lists are checked before anything is replaced: with two patterns and one replacement,
    // abc must not come back as cbc.
    for (const Case& c : cases) {
        YString text = Text("abc");
        EXPECT_THROW(YReplacePairs(text, List(c.patterns), List(c.replacements)), YException);
        EXPECT_EQ("abc", Std(text));
    }
}

TEST(HelpText, ReplaceFirstIgnoresCase) {
    YString text = Text("one TWO two");
    // Unlike YReplacePairs, this matches TWO for two, and it stops there, so the later two
    // survives.
    EXPECT_TRUE(YReplaceFirst(text, Text("two"), Text("2")));
    EXPECT_EQ("one 2 two", Std(text));
    EXPECT_FALSE(YReplaceFirst(text, Text("three"), Text("3")));
    EXPECT_EQ("one 2 two", Std(text));
}

TEST(HelpText, HtmlToText) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"a<BR>b<br />c<Br/>d", "a\nb\nc\nd"},
        {"<p class=\"x\">bold <b>text</b></p>", "bold text"},
        {"&amp;&lt;&gt;&quot;&apos;&nbsp;x", "&<>\"' x"},
        {"a < b", "a < b"},
        {"", ""},
    };
    // Line breaks in any spelling become line feeds, other tags go together with their attributes,
    // and entities are decoded. A < that opens no tag, as in a < b, stays text.
    for (const auto& c : cases) {
        YString text = Text(c.html);
        YHtmlToText(text);
        EXPECT_EQ(c.text, Std(text)) << c.html;
    }
}

TEST(HelpText, LowerCaseNamesWalksTheTree) {
    YXmlItem root;
    root.SetName(Text("Help"));
    root.SetAttribute(Text("Info"), Text("Keep CASE"));
    YXmlItem* child = new YXmlItem;
    child->SetName(Text("ControlItem"));
    child->SetAttribute(Text("ID"), Text("X"));
    root.AppendSubItem(child);
    // One call on the root has to reach the child too. Only names change; the values Keep CASE and
    // X must come through untouched.
    YLowerCaseNames(root);
    EXPECT_EQ("help", Std(root.Name()));
    EXPECT_EQ("info", Std(root.Attribute(0)->name));
    EXPECT_EQ("Keep CASE", Std(root.Attribute(0)->value));
    EXPECT_EQ("controlitem", Std(root.Child(0)->Name()));
    EXPECT_EQ("id", Std(root.Child(0)->Attribute(0)->name));
    EXPECT_EQ("X", Std(root.Child(0)->Attribute(0)->value));
}

}  // namespace

namespace {

TEST(HelpTypeTable, KeepsTheFirstEntryOfEachTypeInBucketOrder) {
    YHelpTypeTable table;
    // 100 names in descending order share the 32 buckets.
    int32 added = 0;
    for (int32 i = 99; i >= 0; --i) {
        const std::string n = "Type" + std::to_string(i);
        added += table.Insert(Text(n), Text("<h2>" + n + "</h2>")) ? 1 : 0;
    }
    // Insert returns false for a type that is already there, compared without case. Knob is new
    // and makes 101, while KNOB and type7 are refused.
    added += table.Insert(Text("Knob"), Text("<h2>Knob</h2>")) ? 1 : 0;
    added += table.Insert(Text("KNOB"), Text("<h2>KNOB</h2>")) ? 1 : 0;
    added += table.Insert(Text("type7"), Text("x")) ? 1 : 0;
    EXPECT_EQ(101, added);
    EXPECT_EQ(101, table.count);
    ASSERT_NE(nullptr, table.Find(Text("knob")));
    EXPECT_EQ("<h2>Knob</h2>", Std(table.Find(Text("knob"))->html));
    EXPECT_EQ(nullptr, table.Find(Text("dial")));

    YList<const YHelpTypeTable::Entry*> ordered;
    table.Ordered(ordered);
    ASSERT_EQ(101, ordered.count);
    int32 sameBucket = 0;
    for (int32 i = 1; i < ordered.count; ++i) {
        // Works out the bucket again from the hash. The mask 31 belongs to a table of 32 buckets,
        // so it has to change with the bucket count.
        const int32 b0 = YString::HashNoCase(ordered[i - 1]->name) & 31;
        const int32 b1 = YString::HashNoCase(ordered[i]->name) & 31;
        EXPECT_LE(b0, b1);
        sameBucket += b0 == b1 ? 1 : 0;
        if (b0 == b1) {
            // Within a bucket the names rise strictly, without regard to case, which also rules
            // out duplicates.
            EXPECT_LT(YString::CompareNoCase(ordered[i - 1]->name, 0, ordered[i]->name, 0, 0x7FFFFFFF), 0);
        }
    }
    // Makes sure the comparison inside the loop has run. With 101 names in 32 buckets at least 69
    // neighbours share one.
    EXPECT_GT(sameBucket, 0);
    EXPECT_EQ("<h2>Type7</h2>", Std(table.Find(Text("TYPE7"))->html));
}

}  // namespace
