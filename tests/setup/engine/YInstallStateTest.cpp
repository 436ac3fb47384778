#include "setup/engine/YInstallState.h"

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

TEST(YInstallStateTest, FlagsAreDecimalNumbersOtherThanZero) {
    YXmlItem item;
    Parse(item, R"(<files a="1" b="0" c="yes" d="true" e="-1" f="12abc" g="" h=" 1"/>)");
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
    EXPECT_EQ(12, YInstallNumber(item, "f", "0"));
}

TEST(YInstallStateTest, ElementNamesAndOperationWordsIgnoreCase) {
    YXmlItem item;
    Parse(item, "<FiLeS/>");
    EXPECT_TRUE(YIsInstallElement(item, "files"));
    EXPECT_FALSE(YIsInstallElement(item, "file"));
    EXPECT_TRUE(YIsInstallOp(YString("Create"), "create"));
    EXPECT_FALSE(YIsInstallOp(YString("creates"), "create"));
}

TEST(YInstallStateTest, ItemNames) {
    YXmlItem root;
    Parse(root, R"(<files path="a/b/Last.dat"><file name="given"/><file name=""/><file/></files>)");
    EXPECT_EQ("given", Utf8(YInstallItemName(*root.Child(0), root)));
    EXPECT_EQ("Last.dat", Utf8(YInstallItemName(*root.Child(1), root)));
    EXPECT_EQ("Could not find required attribute (name).", MessageOf([&] { YInstallItemName(*root.Child(2), root); }));
    const char* good[] = {"a", "a.b", "..a", "a..", "...", "a b", "Synth.component"};
    for (const char* name : good) YCheckInstallName(YString(name));
    const char* bad[] = {"", ".", "..", "../a", "a/..", "a/./b", "/abs", "\\abs", "a\\..\\b", "Synth.component/Contents"};
    for (const char* name : bad)
        EXPECT_EQ(std::string("Invalid file name \"") + name + "\" in the installation log.",
                  MessageOf([&] { YCheckInstallName(YString(name)); }));
    // Relative paths of sound components (an update's program).
    YCheckInstallRelativePath(YString("bin/tool"));
    for (const char* path : {"../../x", "/bin/sh", "bin//tool", "bin/../../x", "", "a/"})
        EXPECT_THROW(YCheckInstallRelativePath(YString(path)), YException) << path;
}

TEST(YInstallStateTest, PlacesInsideTheMainFolder) {
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/a/b", "/a", true},     {"/a", "/a", true},       {"/a/", "/a", true},       {"/ab", "/a", false},
        {"/a/../b", "/a", false}, {"/a/./b", "/a", false},  {"a/b", "a", false},       {"/b", "/a", false},
        {"/", "/a", false},       {"/a//b", "/a", false},   {"/x", "/", true},         {"", "/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, YIsPathInside(YString(c.path), YString(c.folder))) << c.path << " in " << c.folder;
}

TEST(YInstallStateTest, HostileStatesAreRefused) {
    const struct {
        const char* xml;
        const char* named;
    } cases[] = {
        {R"(<setup mainpath="/m"><files enabled="1" currentpath="/m/a"/></setup>)", nullptr},
        {R"(<setup mainpath="/m"><files enabled="1" currentpath="/m"/></setup>)", nullptr},
        {R"(<setup mainpath="/other"><files enabled="1" currentpath="/other/a"/></setup>)", "/other"},
        {R"(<setup mainpath="/m/.."><files enabled="1" currentpath="/m/a"/></setup>)", "/m/.."},
        {R"(<setup mainpath="/m"><files enabled="1" currentpath="/home/user"/></setup>)", "/home/user"},
        {R"(<setup mainpath="/m"><files enabled="1" currentpath="/m/../user"/></setup>)", "/m/../user"},
        {R"(<setup mainpath="/m"><files currentpath="/ignored"><copy enabled="1" currentpath="m/rel"/></files></setup>)", "m/rel"},
        {R"(<setup mainpath="/m"><files currentpath="/off/not/checked"/></setup>)", nullptr},
    };
    for (const auto& c : cases) {
        YXmlItem root;
        Parse(root, c.xml);
        const std::string expected =
            c.named ? std::string("Invalid file name \"") + c.named + "\" in the installation log." : "(none)";
        EXPECT_EQ(expected, MessageOf([&] { YCheckInstallationState(root, YString("/m")); })) << c.xml;
    }
    // The current folder comes back with links resolved: another name of
    // the same folder is that folder.
    YFile::CreatePath(Text(T("real")));
    ASSERT_EQ(0, symlink(T("real").c_str(), T("alias").c_str()));
    YXmlItem linked;
    Parse(linked, R"(<setup mainpath="$T/alias"><files enabled="1" currentpath="$T/alias/a"/></setup>)");
    EXPECT_EQ("(none)", MessageOf([&] { YCheckInstallationState(linked, Text(T("real"))); }));

    YXmlItem missing;
    Parse(missing, R"(<setup mainpath="/m"><files enabled="1"/></setup>)");
    EXPECT_EQ("Could not find required attribute (currentpath).",
              MessageOf([&] { YCheckInstallationState(missing, YString("/m")); }));
}

TEST(YInstallStateTest, SavedStateKeepsTheDefinitionAndAddsTheRootAttributes) {
    YXmlItem root;
    Parse(root, R"(<setup name="Product" id="p1"><files enabled="1" currentpath="/x"><file name="f" op="create"/></files></setup>)");
    YFile::CreatePath(Text(T("main")));
    YSaveInstallationState(root, Text(T("main")), 1);
    const std::string text = Read("main/setup.state");
    EXPECT_EQ(0u, text.find("<?xml")) << text;
    EXPECT_NE(std::string::npos, text.find("utf-8")) << text;
    YXmlItem loaded;
    loaded.LoadFile(Text(T("main/setup.state")));
    EXPECT_EQ(T("main"), Utf8(loaded.GetRequiredAttribute(YString("mainpath"))));
    EXPECT_EQ("1", Utf8(loaded.GetRequiredAttribute(YString("adminrights"))));
    EXPECT_EQ("Product", Utf8(loaded.GetRequiredAttribute(YString("name"))));
    EXPECT_EQ("/x", Utf8(loaded.FindSubItem(YString("files"))->GetRequiredAttribute(YString("currentpath"))));
    // Attributes are written in name order.
    EXPECT_LT(text.find("adminrights"), text.find("mainpath"));
    EXPECT_LT(text.find("mainpath"), text.find("name="));

    YSaveInstallationState(root, Text(T("main")), 0);
    loaded.LoadFile(Text(T("main/setup.state")));
    EXPECT_EQ("0", Utf8(loaded.GetRequiredAttribute(YString("adminrights"))));
    // A folder that does not exist fails.
    EXPECT_THROW(YSaveInstallationState(root, Text(T("nowhere")), 1), YException);
}

}  // namespace
