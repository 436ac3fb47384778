/*
 * Checks where YFile places the system, style repository, module data and temporary folders below
 * a test root and a test home, and which of its calls touch the disk. Lookups are wrapped in
 * before-and-after listings of both trees, because they must leave no trace; asking for a
 * sequential temporary name, by contrast, is expected to create its folder. Tests that need a
 * known module name install one through a static hook on YFile, which the fixture clears after
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YCoreStatics.h"
#include "io/YFile.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;

class YSystemFoldersTest : public FileTest {
protected:
    // The name source is set on YFile rather than on the fixture, so it would outlive the test
    // that set it. ModuleNameDefaultsToTheProgramName depends on starting without one.
    void TearDown() override {
        YFile::SetModuleNameSource(nullptr);
        FileTest::TearDown();
    }
};

YString SetupModuleName() { return "setup"; }

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Every entry below folder, by path.
std::vector<std::string> Below(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) names.push_back(entry.path());
    // Directory iteration has no guaranteed order, so the list is sorted; otherwise two listings
    // of an unchanged tree could compare unequal.
    std::sort(names.begin(), names.end());
    return names;
}

// Asking where a folder lies is a look: nothing is made for it, below the
// root folder or the home.
TEST_F(YSystemFoldersTest, EveryFolderResolvesBelowTheRootOrHomeAndIsOnlyLookedAt) {
    const std::string root = ytest::RootDir(), home = ytest::HomeDir();
    const std::string sorvanta = "/Library/Application Support/Sorvanta";
    // The position in this table is the folder index. Several indexes share a path: 6 and 8, 7 and
    // 9, 10 and 11. Entry 13 only keeps the later entries in step, since the loop skips the fonts
    // folder, which has its own test.
    const std::string expected[] = {
        root + sorvanta,          home + sorvanta,          root + "/Users/Shared/Documents",
        home + "/Documents",      root + "/Applications",   root + "/System/Library",
        root + sorvanta + "/Menu", home + sorvanta + "/Menu", root + sorvanta + "/Menu",
        home + sorvanta + "/Menu", home + "/Desktop",       home + "/Desktop",
        root + "/System",         "",                       root + sorvanta + "/tmp",
    };
    // Both listings are taken before the first lookup, so a folder made by any of the lookups
    // shows up as a difference afterwards.
    const std::vector<std::string> root0 = Below(root), home0 = Below(home);
    for (int32 index = 0; index < kSystemFolderCount; ++index) {
        if (index == kFolderFonts) continue;
        const std::string path = Str(YFile::GetSystemFolder(index));
        EXPECT_EQ(path, expected[index]) << index;
        EXPECT_FALSE(IsFolder(path)) << index;
    }
    EXPECT_EQ(root0, Below(root));
    EXPECT_EQ(home0, Below(home));
    // Valid indexes run from 0 to 14, so -1 and 15 are the nearest ones outside on either side.
    // Both must throw with code 2 rather than give an empty path.
    for (int32 index : {-1, 15, 1000}) {
        const Thrown t = Catch([&] { YFile::GetSystemFolder(index); });
        EXPECT_TRUE(t.thrown) << index;
        EXPECT_EQ(t.code, 2);
    }
}

TEST_F(YSystemFoldersTest, IdentifierWordsNameTheFoldersByIndex) {
    // These words follow the same index order as the paths in the test above, so a folder inserted
    // in the middle shifts both tables.
    const char* const names[] = {
        "data",          "userdata",    "documents",         "userdocuments",         "programfiles",
        "components",    "startmenu",   "userstartmenu",     "startmenuprograms",     "userstartmenuprograms",
        "desktop",       "userdesktop", "system",            "fonts",                 "temp",
    };
    for (int32 index = 0; index < kSystemFolderCount; ++index)
        EXPECT_EQ(Str(YFile::GetSystemFolderName(index)), names[index]) << index;
    for (int32 index : {-1, 15}) {
        const Thrown t = Catch([&] { YFile::GetSystemFolderName(index); });
        EXPECT_TRUE(t.thrown) << index;
        EXPECT_EQ(t.code, 2);
    }
}

TEST_F(YSystemFoldersTest, TheFontsFolderIsOnlyLookedAt) {
    const std::string fonts = ytest::RootDir() + "/System/Library/Fonts";
    // Without one below the root, the system's own is named; nothing is made.
    EXPECT_NE(Str(YFile::GetSystemFolder(kFolderFonts)), fonts);
    // The fonts folder named at this point is a different one, so a path below the root's missing
    // fonts folder does not count as inside.
    EXPECT_FALSE(YFile::IsInFontsFolder(S(fonts + "/a.ttf")));
    EXPECT_FALSE(IsFolder(fonts));

    // Creating the folder changes the answer of the very next lookup, so the result must depend on
    // the disk at the time of the call and cannot be remembered from an earlier one.
    YFile::CreatePath(S(fonts));
    EXPECT_EQ(Str(YFile::GetSystemFolder(kFolderFonts)), fonts);
    std::string lower = fonts;
    // 21 is the length of "/System/Library/Fonts" (7 + 8 + 6), so only this tail changes case and
    // the root's own path stays as it is.
    lower.replace(lower.find("/System/Library/Fonts"), 21, "/system/library/fonts");
    // Only a direct child of the fonts folder is inside it: a file one level deeper is not, nor is
    // the folder itself. Case is ignored in the comparison.
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {fonts + "/a.ttf", true},
        {lower + "/a.ttf", true},
        {fonts + "/sub/a.ttf", false},
        {fonts, false},
    };
    for (const Case& c : cases) EXPECT_EQ(YFile::IsInFontsFolder(S(c.path)), c.inside) << c.path;
}

// The style repository's and the module's folders are looks too; a writer
// makes the folder of its file (MakeFolderFor), and one that cannot be made
// is left to the write to report.
TEST_F(YSystemFoldersTest, StyleRepositoryAndUserDataAreLooksAndTheWriterMakesItsFolder) {
    const std::string sorvanta = "/Library/Application Support/Sorvanta";
    const std::string root = ytest::RootDir(), home = ytest::HomeDir();
    const std::vector<std::string> root0 = Below(root), home0 = Below(home);
    // The paths are computed while this table is built, after the listings above, so the
    // comparisons further down cover every one of these calls.
    const struct {
        const char* name;
        std::string path;
        std::string expected;
    } looks[] = {
        {"the person's repository file", Str(YFile::GetStyleRepositoryFile(true)),
         home + sorvanta + "/ystylerepository/ystylerepository.xml"},
        {"the person's repository", Str(YFile::GetStyleRepositoryFolder(true)), home + sorvanta + "/ystylerepository"},
        {"the shared repository file", Str(YFile::GetStyleRepositoryFile(false)),
         root + sorvanta + "/ystylerepository/ystylerepository.xml"},
        {"the shared repository", Str(YFile::GetStyleRepositoryFolder(false)), root + sorvanta + "/ystylerepository"},
        {"the module's data", Str(YFile::GetUserDataPath("setup")), home + sorvanta + "/setup"},
    };
    for (const auto& look : looks) EXPECT_EQ(look.expected, look.path) << look.name;
    EXPECT_EQ(root0, Below(root));
    EXPECT_EQ(home0, Below(home));

    YFile::MakeFolderFor(YFile::GetStyleRepositoryFile(true));
    EXPECT_TRUE(IsFolder(home + sorvanta + "/ystylerepository"));
    // A plain file stands where a folder would be needed, so the inner folder cannot be made.
    // MakeFolderFor must return without throwing, as an exception here would fail the test, and
    // must not replace or alter the file.
    ytest::WriteFile(home + sorvanta + "/blocked", "");
    YFile::MakeFolderFor(S(home + sorvanta + "/blocked/inner/file.xml"));
    EXPECT_EQ("", ytest::ReadFile(home + sorvanta + "/blocked"));
}

TEST_F(YSystemFoldersTest, SequentialTemporaryNamesReuseLeftovers) {
    YFile::SetModuleNameSource(SetupModuleName);
    const std::string temp = ytest::RootDir() + "/Library/Application Support/Sorvanta/tmp";
    EXPECT_FALSE(IsFolder(temp));
    EXPECT_EQ(Str(YFile::GetTemporaryPath(true, ".tmp")), temp + "/setup.tmp");
    EXPECT_TRUE(IsFolder(temp));  // made by the first request

    // A leftover under the first name is deleted and that name is handed out again, so no number
    // is added while the removal works.
    ytest::WriteFile(temp + "/setup.tmp", "left over");
    EXPECT_EQ(Str(YFile::GetTemporaryPath(true, ".tmp")), temp + "/setup.tmp");
    EXPECT_FALSE(YFile::Exists(S(temp + "/setup.tmp")));

    ytest::WriteFile(temp + "/setup.tmp", "in use");
    // With the removal failing, the file counts as in use: the search moves on to the suffix 1 and
    // the contents stay untouched.
    YPlatform::FailFileOperation(temp + "/setup.tmp", EBUSY, YPlatform::FileOp::Remove);
    EXPECT_EQ(Str(YFile::GetTemporaryPath(true, ".tmp")), temp + "/setup1.tmp");
    EXPECT_EQ(ytest::ReadFile(temp + "/setup.tmp"), "in use");
}

TEST_F(YSystemFoldersTest, RandomTemporaryNamesFollowTheProcessRandomState) {
    YFile::SetModuleNameSource(SetupModuleName);
    const std::string temp = ytest::RootDir() + "/Library/Application Support/Sorvanta/tmp";
    YRandomSeed = 1;
    // The expected numbers repeat the generator's step by hand: from seed 1 the state becomes
    // 2745024, whose bits 16 to 30 give 41, and the next step gives 18467. So setup41.x is taken
    // and setup18467.x must be returned.
    const uint32 first = ((1u * 214013u + 2531011u) >> 16) & 0x7FFF;
    const uint32 second = (((1u * 214013u + 2531011u) * 214013u + 2531011u) >> 16) & 0x7FFF;
    const std::string taken = temp + "/setup" + std::to_string(first) + ".x";
    YFile::CreatePath(S(temp));
    ytest::WriteFile(taken, "kept");
    EXPECT_EQ(Str(YFile::GetTemporaryPath(false, ".x")), temp + "/setup" + std::to_string(second) + ".x");
    EXPECT_EQ(ytest::ReadFile(taken), "kept");  // nothing is deleted
}

TEST_F(YSystemFoldersTest, ModuleNameDefaultsToTheProgramName) {
    // This is the name of the test program itself, so renaming the test binary breaks this
    // expectation.
    EXPECT_EQ(Str(YFile::GetModuleName()), "io_tests");
    YFile::SetModuleNameSource(SetupModuleName);
    EXPECT_EQ(Str(YFile::GetModuleName()), "setup");
}

}  // namespace
