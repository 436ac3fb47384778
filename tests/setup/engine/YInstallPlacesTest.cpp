#include "setup/engine/YInstallPlaces.h"

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

TEST(YInstallPlacesTest, PlacesInsideTheMainFolder) {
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

TEST(YInstallPlacesTest, HostileStatesAreRefused) {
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

// The folders a run may have made on its way to the main folder or to a
// menu or desktop folder: those inside the root or home folder that holds
// it (the longer one), and that folder itself, which a run makes when it is
// missing; never one above it, nor "/".
TEST(YInstallPlacesTest, FoldersAboveTheProductStopAtItsRootOrHomeFolder) {
    const std::string root = ytest::RootDir();
    const std::string home = ytest::HomeDir();
    const std::string main = root + "/Applications/Product";
    const struct {
        std::string path;
        std::string main;
        bool above;
    } cases[] = {
        {root + "/Applications", main, true},
        {main, main, true},
        {root, main, true},
        {ytest::TempDir(), main, false},
        {"/", main, false},
        {home + "/Programs", home + "/Programs/Product", true},
        {home, home + "/Programs/Product", true},
        // On the way to the menu folders, whatever the main folder.
        {root + "/Library/Application Support", main, true},
        {home + "/Library", main, true},
        {root + "/Library/Application Support/Sorvanta/Menu/Tools", main, false},
        // Held by neither: "/" holds it.
        {"/opt", "/opt/Product", true},
        {"/", "/opt/Product", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.above, YIsInstallAncestor(Text(c.path), Text(c.main))) << c.path << " above " << c.main;

    // A home inside the root holds what lies in it: the root's folders
    // above the home are above it.
    setenv("HOME", (root + "/Users/me").c_str(), 1);
    const std::string inHome = root + "/Users/me/Programs/Product";
    EXPECT_TRUE(YIsInstallAncestor(Text(root + "/Users/me"), Text(inHome)));
    EXPECT_FALSE(YIsInstallAncestor(Text(root + "/Users"), Text(inHome)));
}

}  // namespace
