/*
 * Checks how macros in braces, such as {programfiles}, are turned into folder paths. Each test
 * fills a YSetupPathMacros through CreatePathMacros, AddPathMacro or both, and reads the outcome
 * through Expand, which passes a path to ExpandPathMacros and returns UTF-8 text. Expected paths
 * are put together from the test's own root, home and temporary folders rather than written out in
 * full.
 */
#include "setup/engine/YSetupPathMacros.h"

#include <cstdlib>

#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

std::string Expand(const YSetupPathMacros& m, const char* path) { return Utf8(m.ExpandPathMacros(YString(path))); }

TEST(YSetupPathMacrosTest, StandardMacrosNameTheSystemFolders) {
    YSetupPathMacros m;
    m.CreatePathMacros();
    // Keys and values are parallel tables, so their counts must agree. These are assertions
    // because the reads at index 4 and 15 further down need all sixteen entries.
    ASSERT_EQ(16, m.pathMacroKeys.count);
    ASSERT_EQ(16, m.pathMacroValues.count);
    const std::string root = ytest::RootDir(), home = ytest::HomeDir();
    const std::string data = "/Library/Application Support/Sorvanta";
    // Names match in any case, as {DATA} and {.EXE} show. An unknown name and a brace that is
    // never closed stay in the path as they were.
    const std::string expected[][2] = {
        {"{programfiles}/Product", root + "/Applications/Product"},
        {"{DATA}/x", root + data + "/x"},
        {"{UserData}", home + data},
        {"{documents}|{userdocuments}", root + "/Users/Shared/Documents|" + home + "/Documents"},
        {"{components}|{system}", root + "/System/Library|" + root + "/System"},
        {"{startmenu}|{startmenuprograms}", root + data + "/Menu|" + root + data + "/Menu"},
        {"{userstartmenu}|{userstartmenuprograms}", home + data + "/Menu|" + home + data + "/Menu"},
        {"{temp}", root + data + "/tmp"},
        {"{desktop}|{userdesktop}", home + "/Desktop|" + home + "/Desktop"},
        {"{programfiles}/Synth{.EXE}", root + "/Applications/Synth.app"},
        {"{nomacro}/{programfiles", "{nomacro}/{programfiles"},
    };
    for (const auto& e : expected) EXPECT_EQ(e[1], Expand(m, e[0].c_str())) << e[0];
    EXPECT_EQ("{programfiles}", Utf8(m.pathMacroKeys[4]));
    EXPECT_EQ("{.exe}", Utf8(m.pathMacroKeys[15]));
    // Resolving creates nothing: a run makes only what it writes into.
    EXPECT_FALSE(Exists("root/Applications"));
    EXPECT_FALSE(Exists("home/Desktop"));
}

TEST(YSetupPathMacrosTest, MakingTheTablesAgainStartsOver) {
    YSetupPathMacros m;
    // The first entry for a key wins, so if CreatePathMacros kept old entries, this one would give
    // "/elsewhere" and the count would exceed 16.
    m.AddPathMacro(YString("programfiles"), YString("/elsewhere"));
    m.CreatePathMacros();
    m.CreatePathMacros();
    EXPECT_EQ(16, m.pathMacroKeys.count);
    EXPECT_EQ(ytest::RootDir() + "/Applications", Expand(m, "{programfiles}"));
}

TEST(YSetupPathMacrosTest, DirectoryMacrosMayNameOtherMacros) {
    YSetupPathMacros m;
    m.CreatePathMacros();
    // The value is expanded in turn: "{maindir}/sub" becomes "{data}/Product/sub", and then {data}
    // is replaced by its folder.
    m.AddPathMacro(YString("maindir"), YString("{data}/Product"));
    m.AddPathMacro(YString("programfiles"), YString("/never used"));
    EXPECT_EQ(ytest::RootDir() + "/Library/Application Support/Sorvanta/Product/sub", Expand(m, "{maindir}/sub"));
    EXPECT_EQ(ytest::RootDir() + "/Applications", Expand(m, "{programfiles}"));
    // A chosen folder that leads back to itself is refused, not expanded
    // without end.
    m.AddPathMacro(YString("loop"), YString("/x/{loop}"));
    EXPECT_EQ("Path \"{loop}\" cannot be expanded.", MessageOf([&] { m.ExpandPathMacros(YString("{loop}")); }));
}

TEST(YSetupPathMacrosTest, SixtyFourBitTablesDropTheX86Suffix) {
    const std::string root = ytest::TempDir() + "/Program Files (x86)";
    setenv("YLIB_ROOT", root.c_str(), 1);
    YSetupPathMacros m;
    m.CreatePathMacros();
    EXPECT_EQ(root + "/Applications", Expand(m, "{programfiles}"));
    // The flag is set before the tables are made again; the root then loses its " (x86)" ending,
    // so "Program Files (x86)/Applications" becomes "Program Files/Applications".
    m.x64 = 1;
    m.CreatePathMacros();
    EXPECT_EQ(ytest::TempDir() + "/Program Files/Applications", Expand(m, "{programfiles}"));
}

}  // namespace
