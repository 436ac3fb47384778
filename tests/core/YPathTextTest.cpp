/*
 * Checks the text helpers for paths, URLs and XML, and the paths that tree nodes build from their
 * parents. The cases concentrate on boundaries: doubled or mixed separators, empty text, and
 * characters whose low byte looks like another character. Some helpers change their argument and
 * also return it, so the tests compare both. The escape lookup depends on its tables being filled
 * first, and node paths depend on the links and base path set beforehand.
 */
#include "core/YPathText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YTreeNode.h"
#include "tests/core/YStringTestUtil.h"

namespace {

TEST(YPathText, SeparatorAndSplit) {
    EXPECT_EQ(U16(YPathSeparator()), u"/");
    EXPECT_TRUE(YPathSeparator().IsBorrowed());
    YList<YString> pieces;
    // The leading separator yields no piece, while the doubled one yields an empty piece between
    // "me" and "file.txt".
    YSplitPath(YString("/Users/me//file.txt"), pieces);
    std::vector<std::u16string> got;
    for (const YString& p : pieces)
        got.push_back(U16(p));
    EXPECT_EQ(got, (std::vector<std::u16string>{u"Users", u"me", u"", u"file.txt"}));
}

TEST(YPathText, ExtractFileName) {
    // A backslash takes precedence: when one occurs, the name starts after the last of them even
    // if a slash follows, so "a/b\c/d" gives "c/d". Otherwise the last slash counts.
    const struct {
        const char* path;
        const char16_t* name;
    } cases[] = {
        {"/a/b.txt", u"b.txt"}, {"b.txt", u"b.txt"}, {"/a/", u""},
        {"a/b\\c/d", u"c/d"},   {"c:\\dir\\x.ini", u"x.ini"}, {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U16(YExtractFileName(YString(c.path))), c.name) << c.path;
}

TEST(YPathText, PathTests) {
    EXPECT_TRUE(YIsUrl(YString("X://y")));
    EXPECT_TRUE(YIsUrl(YString("https://host/x")));
    // One slash after the colon is not enough for a URL, which keeps drive paths apart.
    EXPECT_FALSE(YIsUrl(YString("c:/x")));
    EXPECT_TRUE(YPath::IsRoot(YString("/")));
    EXPECT_FALSE(YPath::IsRoot(YString("//")));
    EXPECT_FALSE(YPath::IsRoot(YString("")));
    EXPECT_FALSE(YPath::IsAbsolute(YString("")));
    EXPECT_TRUE(YPath::IsAbsolute(YString("/tmp")));
    EXPECT_FALSE(YPath::IsAbsolute(YString("tmp/")));

    YString name("readme");
    // AddExtension supplies the dot and changes name itself; pass a copy if the original is still
    // needed.
    const YString copy = YPath::AddExtension(name, YString("txt"));
    EXPECT_EQ(U16(name), u"readme.txt");
    EXPECT_EQ(U16(copy), u"readme.txt");
}

TEST(YPathText, PercentEncoding) {
    // url is the result of YUrlEncode, which here leaves just ASCII letters and digits as they
    // are; controls is that of YUrlEncodeControls, which also keeps '-', '.', '~' and 0x7F. An
    // escape holds two digits, so it carries the low byte alone.
    const struct {
        const char16_t* input;
        const char16_t* url;
        const char16_t* controls;
    } cases[] = {
        {u"a b", u"a%20b", u"a%20b"},
        {u"x-y.z", u"x%2Dy%2Ez", u"x-y.z"},
        {u"Az09", u"Az09", u"Az09"},
        {u"\u00e9", u"%E9", u"%E9"},
        {u"\u20ac", u"%AC", u"%AC"},       // the high byte is lost
        {u"\u0141", u"%41", u"\u0141"},    // low byte 'A' is no control
        {u"\t\u007f~", u"%09%7F%7E", u"%09\u007f~"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        YString url = YString::FromWide(c.input);
        const YString urlCopy = YUrlEncode(url);
        EXPECT_EQ(U16(url), c.url);
        EXPECT_EQ(U16(urlCopy), c.url);
        // Built afresh because YUrlEncode has already rewritten url.
        YString controls = YString::FromWide(c.input);
        EXPECT_EQ(U16(YUrlEncodeControls(controls)), c.controls);
        EXPECT_EQ(U16(controls), c.controls);
    }
}

TEST(YPathText, XmlEscapeText) {
    // The ampersands brought in by the replacements must not be escaped again, or "&lt;" would
    // turn into "&amp;lt;".
    EXPECT_EQ(U16(YXmlEscapeText(YString("<a&b>"))), u"&lt;a&amp;b&gt;");
    EXPECT_EQ(U16(YXmlEscapeText(YString("say \"hi\"\n'x'"))),
              u"say &quot;hi&quot;&#10;&apos;x&apos;");
    EXPECT_EQ(U16(YXmlEscapeText(YString("plain"))), u"plain");
}

TEST(YPathText, XmlEscapeLookup) {
    YXmlEscapeLookup lookup;
    EXPECT_EQ(U16(lookup.Escape(YString("<a>"))), u"<a>");  // nothing flagged yet
    // A character is replaced only once its flag is set, so the flag and the replacement text are
    // filled in together.
    lookup.present['<'] = 1;
    lookup.replacements['<'] = YString("&lt;");
    lookup.present[0xE9] = 1;
    lookup.replacements[0xE9] = YString("&#233;");
    // U+01E9 shares the low byte 0xE9 with the flagged character but stays, so the lookup must
    // test the whole character before indexing its tables. '>' stays because it has no flag.
    EXPECT_EQ(U16(lookup.Escape(YString::FromWide(u"<\u00e9\u01e9>"))), u"&lt;&#233;\u01e9>");

    // Longer than the gathering buffer.
    std::u16string longText, expected;
    // 3000 characters grow to 7500, and the alternation puts replacements all along the text, so
    // text lost or repeated at a buffer boundary would show.
    for (int i = 0; i < 1500; ++i) {
        longText += u"x<";
        expected += u"x&lt;";
    }
    EXPECT_EQ(U16(lookup.Escape(YString::FromWide(longText.c_str()))), expected);
}

TEST(YTreeNode, PathsFromTheRoot) {
    YTreeNode root;
    root.basePath = YString("/Users");
    YTreeNode* a = new YTreeNode;
    a->name = YString("a");
    // The links are set by hand in both directions: the child gets its parent and depth, and the
    // parent gets the child in its list.
    a->parent = &root;
    a->depth = 1;
    root.children.Add(a);
    YTreeNode* b = new YTreeNode;
    b->name = YString("b.txt");
    b->parent = a;
    b->depth = 2;
    b->kind = 1;
    a->children.Add(b);

    EXPECT_EQ(U16(root.GetPath()), u"/Users");
    // The root adds its base path to full paths only, so its own relative path is empty.
    EXPECT_EQ(U16(root.GetRelativePath()), u"");
    EXPECT_EQ(U16(a->GetPath()), u"/Users/a");
    EXPECT_EQ(U16(a->GetRelativePath()), u"a");
    EXPECT_EQ(U16(b->GetPath()), u"/Users/a/b.txt");
    EXPECT_EQ(U16(b->GetRelativePath()), u"a/b.txt");

    // Paths follow the current base path, so changing it on the root is enough. A base of "/" must
    // not produce a double separator, and an empty base must not leave a leading one.
    root.basePath = YString("/");
    EXPECT_EQ(U16(b->GetPath()), u"/a/b.txt");
    root.basePath = YString("");
    EXPECT_EQ(U16(b->GetPath()), u"a/b.txt");
}

}  // namespace
