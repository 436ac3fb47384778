/*
 * Pins down the exact bytes YXmlItem writes and checks that its loader reads them back. Most tests
 * build a small tree, save it to memory and compare the result with a literal that begins with the
 * shared header line. Randomly built trees then go through save, load and save again in both
 * layouts and two encodings. The last test works on a real file and checks that a save which
 * fails, for whatever of the tried reasons, leaves the earlier content in place.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <functional>
#include <random>
#include <string>

#include "core/YException.h"
#include "io/YXmlItem.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "tests/io/YXmlTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

TEST(YXmlWriterTest, IndentedDocumentIsByteExact) {
    YXmlItem single;
    single.SetName("a");
    single.SetAttribute("z", "1");
    single.SetAttribute("B", "x&y");
    // Attributes are written in name order, not in the order they were set: z is set first, yet B
    // comes out before it.
    EXPECT_EQ(SaveBytes(single, false), kHeader + "<a B=\"x&amp;y\" z=\"1\"/>\n");

    YXmlItem root;
    root.SetName("setup");
    root.SetAttribute("name", S("Prodüct \"1\""));
    root.SetText("line one\nline <two>\tend");
    YXmlItem* log = root.AddSubItem("log");
    log->AddSubItem("file")->SetAttribute("op", "create");
    log->AddSubItem("dir")->SetText("x");
    root.AddSubItem("empty");
    // The line break inside the text has to be written as &#10;, since a bare one would look like
    // the writer's own layout and be read back as a blank. The tab inside the text stays as it is.
    // Text stands on its own line, one level deeper than its element, and an element with neither
    // text nor children closes itself.
    EXPECT_EQ(SaveBytes(root, false),
              kHeader +
                  "<setup name=\"Prodüct &quot;1&quot;\">\n"
                  "\tline one&#10;line &lt;two&gt;\tend\n"
                  "\t<log>\n"
                  "\t\t<file op=\"create\"/>\n"
                  "\t\t<dir>\n"
                  "\t\t\tx\n"
                  "\t\t</dir>\n"
                  "\t</log>\n"
                  "\t<empty/>\n"
                  "</setup>\n");
}

TEST(YXmlWriterTest, CompactDocumentPutsEachTopLevelChildOnItsOwnLine) {
    YXmlItem root;
    root.SetName("root");
    root.AddSubItem("c1");
    root.AddSubItem("c2");
    // The first child follows the start tag directly; the break comes after each child of the
    // root.
    EXPECT_EQ(SaveBytes(root, true), kHeader + "<root><c1/>\n<c2/>\n</root>\n");

    YXmlItem index;
    index.SetName("index");
    index.SetText("a'b");
    YXmlItem* entry = index.AddSubItem("entry");
    entry->SetAttribute("name", "x<y");
    entry->AddSubItem("part")->SetText("p\nq");
    entry->AddSubItem("more");
    index.AddSubItem("tail")->SetText("t");
    // Only the root's children end with a break. Inside entry, part and more follow each other
    // without one, and the root's own text is joined directly to the first child.
    EXPECT_EQ(SaveBytes(index, true), kHeader +
                                          "<index>a&apos;b<entry name=\"x&lt;y\"><part>p&#10;q</part><more/></entry>\n"
                                          "<tail>t</tail>\n"
                                          "</index>\n");

    YXmlItem lone;
    lone.SetName("lone");
    EXPECT_EQ(SaveBytes(lone, true), kHeader + "<lone/>\n");
}

TEST(YXmlWriterTest, LongTextsWrapAtTheFirstBlankAfterSixtyCharacters) {
    std::string text(150, 'x');
    // A line is cut at the first blank that has at least sixty characters before it, and that
    // blank is dropped. The blank at 30 is too early, so the first line is 0 to 69. Counting
    // starts again at 71: 100 is too early, 140 is taken, and the second line has 69 characters.
    // The last nine follow from 141.
    for (int blank : {30, 70, 100, 140})
        text[blank] = ' ';
    YXmlItem item;
    item.SetName("t");
    item.SetText(S(text));
    EXPECT_EQ(SaveBytes(item, false), kHeader + "<t>\n\t" + text.substr(0, 70) + "\n\t" + text.substr(71, 69) +
                                          "\n\t" + text.substr(141) + "\n</t>\n");
    YXmlItem back;
    ASSERT_TRUE(LoadBytes(back, SaveBytes(item, false)));
    // The break and the tab that replaced a blank are read back as a single blank, so wrapping
    // does not change the text.
    EXPECT_EQ(U8(back.Text()), text);

    // No blank after the first sixty characters: one line.
    std::string solid(61, 'y');
    // This blank has just 59 characters before it, one short of the limit, and none follows it.
    solid[59] = ' ';
    item.SetText(S(solid));
    EXPECT_EQ(SaveBytes(item, false), kHeader + "<t>\n\t" + solid + "\n</t>\n");
    // Escapes count in the escaped text.
    item.SetText(S(std::string(20, '&') + " " + std::string(5, 'z') + " end"));
    // Twenty ampersands become 100 characters once escaped, so the blank after them ends the line
    // although it is at index 20 of the raw text. The remaining nine characters are too few for
    // another cut.
    EXPECT_EQ(SaveBytes(item, false),
              kHeader + "<t>\n\t" + [] {
                  std::string s;
                  for (int i = 0; i < 20; ++i) s += "&amp;";
                  return s;
              }() + "\n\tzzzzz end\n</t>\n");
}

TEST(YXmlWriterTest, DeepTreesKeepThirtyTwoTabs) {
    YXmlItem root;
    root.SetName("n0");
    YXmlItem* item = &root;
    // Each pass descends into the child just added, which gives one chain from n0 down to n35.
    for (int i = 1; i <= 35; ++i)
        item = item->AddSubItem(YString::Printf("n%d", i));
    std::string expected = kHeader;
    // Indentation grows by one tab a level and stops at 32, so levels 32 to 35 start in the same
    // column. n35 is written apart from the loop because, as the leaf, it closes itself.
    for (int i = 0; i <= 34; ++i)
        expected += std::string(i < 32 ? i : 32, '\t') + "<n" + std::to_string(i) + ">\n";
    expected += std::string(32, '\t') + "<n35/>\n";
    for (int i = 34; i >= 0; --i)
        expected += std::string(i < 32 ? i : 32, '\t') + "</n" + std::to_string(i) + ">\n";
    EXPECT_EQ(SaveBytes(root, false), expected);
    YXmlItem back;
    ASSERT_TRUE(LoadBytes(back, expected));
    EXPECT_EQ(SaveBytes(back, false), expected);
}

TEST(YXmlWriterTest, Utf16OutputStartsWithItsByteOrderMark) {
    YXmlItem item;
    item.SetName(S("é"));
    item.SetAttribute("k", "v");
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<\xE9 k=\"v\"/>\n";
    std::string expected = "\xFF\xFE";
    // Each character of this text is below 0x100, so its little-endian UTF-16 form is the byte
    // itself followed by a zero. That is why é is spelled \xE9 above and not as its two UTF-8
    // bytes.
    for (char c : text) {
        expected.push_back(c);
        expected.push_back('\0');
    }
    EXPECT_EQ(SaveBytes(item, false, "utf-16"), expected);
}

TEST(YXmlWriterTest, FailuresStopTheSave) {
    YXmlItem item;
    item.SetName("a");
    item.AddSubItem("b");
    item.AddSubItem("");
    YMemoryStream stream;
    try {
        item.Save(stream, false, "utf-8");
        // Reached only if Save returns normally, which would otherwise let the test pass without
        // an exception.
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U8(e.Message()), "XML entity cannot have empty name.");
        EXPECT_EQ(e.Code(), 0);
    }
    // What was written before the failure stays.
    EXPECT_EQ(StreamBytes(stream), kHeader + "<a>\n\t<b/>\n");

    YMemoryStream untouched;
    EXPECT_THROW(item.Save(untouched, true, "no-such-encoding"), YException);
    // The item still has its nameless child, so an exception would come in any case. The empty
    // stream is what shows that the encoding is refused before the header is written.
    EXPECT_EQ(untouched.GetLength(), 0);
}

// Random trees with accented names and values full of the escaped
// characters read back as they were written, in both layouts.
TEST(YXmlWriterTest, GeneratedTreesRoundTrip) {
    // The fixed seed gives a build the same thirty trees on every run, so a failure can be
    // repeated.
    std::mt19937 random(11);
    const char* const nameParts[] = {"a", "Élan", "ñu", "x_1", "Über", "k-2", "z.q"};
    const char* const valueParts[] = {"&", "<", ">", "'", "\"", "\n", "é", "plain", "  ", "&amp;", "]]>", "€"};
    // The array is taken by reference: passed by value it would decay to a pointer and the sizeof
    // quotient would no longer be its number of entries.
    auto pick = [&](auto& parts) { return std::string(parts[random() % (sizeof(parts) / sizeof(parts[0]))]); };
    auto value = [&] {
        // Attribute values, unlike element text, must keep line breaks and double blanks, so the
        // parts are joined freely.
        std::string v;
        for (int n = random() % 6; n > 0; --n)
            v += pick(valueParts);
        return v;
    };
    auto text = [&] {
        // Element text is read back whitespace-normalised: build it so.
        std::string t;
        for (int n = random() % 5; n > 0; --n) {
            if (!t.empty()) t += ' ';
            // Words are joined by single blanks and neither start nor end with white space. The
            // line break inside a word is written escaped, so it survives the normalising.
            t += pick(nameParts) + (random() % 2 ? "&<>'\"\nx" : "x");
        }
        return t;
    };
    // Gives an item up to three attributes and, above depth 4, up to three children, so that
    // recursion ends and a tree has at most 1+3+9+27+81 items.
    std::function<void(YXmlItem&, int)> fill = [&](YXmlItem& item, int depth) {
        for (int n = random() % 4; n > 0; --n)
            item.SetAttribute(S(pick(nameParts) + std::to_string(random() % 3)), S(value()));
        item.SetText(S(text()));
        if (depth < 4)
            for (int n = random() % 4; n > 0; --n)
                fill(*item.AddSubItem(S(pick(nameParts))), depth + 1);
    };
    // Compares two trees item by item. The ASSERTs on the counts return from the current call, so
    // the loops below them never index past the shorter list.
    std::function<void(const YXmlItem&, const YXmlItem&)> same = [&](const YXmlItem& a, const YXmlItem& b) {
        EXPECT_EQ(U8(a.Name()), U8(b.Name()));
        EXPECT_EQ(U8(a.Text()), U8(b.Text()));
        ASSERT_EQ(a.AttributeCount(), b.AttributeCount());
        for (int32 i = 0; i < a.AttributeCount(); ++i) {
            EXPECT_EQ(U8(a.Attribute(i)->name), U8(b.Attribute(i)->name));
            EXPECT_EQ(U8(a.Attribute(i)->value), U8(b.Attribute(i)->value));
        }
        ASSERT_EQ(a.ChildCount(), b.ChildCount());
        for (int32 i = 0; i < a.ChildCount(); ++i)
            same(*a.Child(i), *b.Child(i));
    };
    for (int round = 0; round < 30; ++round) {
        YXmlItem tree;
        tree.SetName(S(pick(nameParts)));
        fill(tree, 0);
        for (bool compact : {false, true}) {
            for (const char* encoding : {"utf-8", "utf-16"}) {
                SCOPED_TRACE(std::to_string(round) + (compact ? " compact " : " indented ") + encoding);
                YXmlItem back;
                const std::string bytes = SaveBytes(tree, compact, encoding);
                ASSERT_TRUE(LoadBytes(back, bytes));
                same(tree, back);
                // A second save must repeat the bytes, which also covers what the comparison of
                // trees does not see, such as the layout.
                EXPECT_EQ(SaveBytes(back, compact, encoding), bytes);
            }
        }
    }
}

class YXmlFileTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so a fault set for one test cannot reach
    // the next.
    void TearDown() override { YPlatform::ClearFileFaults(); }
};

TEST_F(YXmlFileTest, SaveFileReplacesTheFileOnlyWhenTheDocumentIsComplete) {
    const std::string path = ytest::TempDir() + "/state.xml";
    YXmlItem item;
    item.SetName("state");
    item.SetAttribute("v", "1");
    item.SaveFile(path.c_str(), false, "utf-8");
    EXPECT_EQ(ytest::ReadFile(path), kHeader + "<state v=\"1\"/>\n");

    YXmlItem loaded;
    loaded.LoadFile(path.c_str());
    EXPECT_EQ(U8(loaded.GetAttribute("v", "")), "1");

    const std::string before = ytest::ReadFile(path);
    YXmlItem bad;
    bad.SetName("state");
    bad.AddSubItem("ok");
    bad.AddSubItem("");
    EXPECT_THROW(bad.SaveFile(path.c_str(), false, "utf-8"), YException);
    EXPECT_THROW(item.SaveFile(path.c_str(), false, "no-such-encoding"), YException);
    YXmlItem accented;  // a character its code page lacks
    accented.SetName("state");
    accented.SetAttribute("v", S("é"));
    EXPECT_THROW(accented.SaveFile(path.c_str(), false, "windows-1251"), YException);
    // Here the document and the encoding are fine and the failure comes from the rename. The item
    // now says v is 2 while the file has to keep 1.
    YPlatform::FailFileOperation(path, EIO, YPlatform::FileOp::Rename);
    item.SetAttribute("v", "2");
    EXPECT_THROW(item.SaveFile(path.c_str(), false, "utf-8"), YException);
    EXPECT_EQ(ytest::ReadFile(path), before);

    // Nothing is left beside the file.
    std::vector<YPlatform::DirEntry> entries;
    ASSERT_EQ(YPlatform::ListFolder(ytest::TempDir(), &entries), 0);
    // Counts names that begin with "state", which is the target and anything a failed save would
    // leave under a name derived from it.
    int files = 0;
    for (const auto& e : entries)
        if (e.name.find("state") == 0) ++files;
    EXPECT_EQ(files, 1);

    // The same item and path that failed above succeed now without the fault being cleared, so the
    // fault was spent on that one rename.
    item.SaveFile(path.c_str(), true, "utf-8");
    EXPECT_EQ(ytest::ReadFile(path), kHeader + "<state v=\"2\"/>\n");

    try {
        loaded.LoadFile((ytest::TempDir() + "/missing.xml").c_str());
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 257);
    }
}

}  // namespace
