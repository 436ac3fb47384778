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

}  // namespace
