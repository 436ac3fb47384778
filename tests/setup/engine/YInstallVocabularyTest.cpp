/*
 * Pins down how attributes, element names, operation words and file names of a setup definition or
 * installation log are read, and which names and paths are refused, by parsing small XML snippets
 * and calling the helpers directly.
 */
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YInstallPlaces.h"

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

TEST(YInstallVocabularyTest, FlagsAreDecimalNumbersOtherThanZero) {
    YXmlItem item;
    Parse(item, R"(<files a="1" b="0" c="yes" d="true" e="-1" f="12abc" g="" h=" 1"/>)");
    // A present attribute keeps its default out, even when empty: g is "" with default "1" and
    // still reads as not set. A finds a="1", so attribute names ignore case.
    const struct {
        const char* name;
        const char* defaultValue;
        bool set;
    } cases[] = {
        {"a", "0", true},  {"b", "1", false}, {"c", "1", false}, {"d", "1", false}, {"e", "0", true},
        {"f", "0", true},  {"g", "1", false}, {"h", "0", false}, {"missing", "1", true}, {"MISSING", "0", false},
        {"A", "0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.set, YInstallFlag(item, c.name, c.defaultValue)) << c.name;
    // Leading digits count and the rest is dropped, which is why f is set above.
    EXPECT_EQ(12, YInstallNumber(item, "f", "0"));
}

TEST(YInstallVocabularyTest, ElementNamesAndOperationWordsIgnoreCase) {
    YXmlItem item;
    Parse(item, "<FiLeS/>");
    EXPECT_TRUE(YIsInstallElement(item, "files"));
    // The whole word must match; a prefix such as "file" is not enough.
    EXPECT_FALSE(YIsInstallElement(item, "file"));
    EXPECT_TRUE(YIsInstallOp(YString("Create"), "create"));
    EXPECT_FALSE(YIsInstallOp(YString("creates"), "create"));
}

TEST(YInstallVocabularyTest, ItemNames) {
    YXmlItem root;
    // An empty name falls back to the last part of the parent's path, while an absent one is an
    // error.
    Parse(root, R"(<files path="a/b/Last.dat"><file name="given"/><file name=""/><file/></files>)");
    EXPECT_EQ("given", Utf8(YInstallItemName(*root.Child(0), root)));
    EXPECT_EQ("Last.dat", Utf8(YInstallItemName(*root.Child(1), root)));
    EXPECT_EQ("Could not find required attribute (name).", MessageOf([&] { YInstallItemName(*root.Child(2), root); }));
    const char* good[] = {"a", "a.b", "..a", "a..", "...", "a b", "Synth.component"};
    // A refused name throws out of the test body and so fails it.
    for (const char* name : good) YCheckInstallName(YString(name));
    // Dots are refused only as a whole part, so "..a" passes; a separator is refused anywhere.
    const char* bad[] = {"", ".", "..", "../a", "a/..", "a/./b", "/abs", "\\abs", "a\\..\\b", "Synth.component/Contents"};
    for (const char* name : bad)
        EXPECT_EQ(std::string("Invalid file name \"") + name + "\" in the installation log.",
                  MessageOf([&] { YCheckInstallName(YString(name)); }));
    // Relative paths of sound components (an update's program).
    YCheckInstallRelativePath(YString("bin/tool"));
    // Here '/' may join parts, but an empty, "." or ".." part is not accepted: "a/" ends in an
    // empty one.
    for (const char* path : {"../../x", "/bin/sh", "bin//tool", "bin/../../x", "", "a/"})
        EXPECT_THROW(YCheckInstallRelativePath(YString(path)), YException) << path;
}

}  // namespace
