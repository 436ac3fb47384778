#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YCoreStatics.h"
#include "io/YFile.h"
#include "tests/io/YFileTestUtil.h"

namespace {

using namespace yfiletest;

class YSystemFoldersTest : public FileTest {
protected:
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

TEST_F(YSystemFoldersTest, EveryFolderResolvesBelowTheRootOrHomeAndIsCreated) {
    const std::string root = ytest::RootDir(), home = ytest::HomeDir();
    const std::string sorvanta = "/Library/Application Support/Sorvanta";
    const std::string expected[] = {
        root + sorvanta,          home + sorvanta,          root + "/Users/Shared/Documents",
        home + "/Documents",      root + "/Applications",   root + "/System/Library",
        root + sorvanta + "/Menu", home + sorvanta + "/Menu", root + sorvanta + "/Menu",
        home + sorvanta + "/Menu", home + "/Desktop",       home + "/Desktop",
        root + "/System",         "",                       root + sorvanta + "/tmp",
    };
    for (int32 index = 0; index < kSystemFolderCount; ++index) {
        if (index == kFolderFonts) continue;
        const std::string path = Str(YFile::GetSystemFolder(index));
        EXPECT_EQ(path, expected[index]) << index;
        EXPECT_TRUE(IsFolder(path)) << index;
    }
    for (int32 index : {-1, 15, 1000}) {
        const Thrown t = Catch([&] { YFile::GetSystemFolder(index); });
        EXPECT_TRUE(t.thrown) << index;
        EXPECT_EQ(t.code, 2);
    }
}

TEST_F(YSystemFoldersTest, IdentifierWordsNameTheFoldersByIndex) {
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
    EXPECT_FALSE(YFile::IsInFontsFolder(S(fonts + "/a.ttf")));
    EXPECT_FALSE(IsFolder(fonts));

    YFile::CreatePath(S(fonts));
    EXPECT_EQ(Str(YFile::GetSystemFolder(kFolderFonts)), fonts);
    std::string lower = fonts;
    lower.replace(lower.find("/System/Library/Fonts"), 21, "/system/library/fonts");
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

TEST_F(YSystemFoldersTest, StyleRepositoryAndUserData) {
    const std::string sorvanta = "/Library/Application Support/Sorvanta";
    EXPECT_EQ(Str(YFile::GetStyleRepositoryFile(true)),
              ytest::HomeDir() + sorvanta + "/ystylerepository/ystylerepository.xml");
    EXPECT_TRUE(IsFolder(ytest::HomeDir() + sorvanta + "/ystylerepository"));
    EXPECT_EQ(Str(YFile::GetStyleRepositoryFolder(false)), ytest::RootDir() + sorvanta + "/ystylerepository");
    EXPECT_TRUE(IsFolder(ytest::RootDir() + sorvanta + "/ystylerepository"));

    EXPECT_EQ(Str(YFile::GetUserDataPath("setup")), ytest::HomeDir() + sorvanta + "/setup");
    EXPECT_TRUE(IsFolder(ytest::HomeDir() + sorvanta + "/setup"));
    ytest::WriteFile(ytest::HomeDir() + sorvanta + "/blocked", "");
    const Thrown t = Catch([] { YFile::GetUserDataPath("blocked/inner"); });
    EXPECT_EQ(t.message, "Could not create path \"" + ytest::HomeDir() + sorvanta + "/blocked\".");
}

TEST_F(YSystemFoldersTest, SequentialTemporaryNamesReuseLeftovers) {
    YFile::SetModuleNameSource(SetupModuleName);
    const std::string temp = ytest::RootDir() + "/Library/Application Support/Sorvanta/tmp";
    EXPECT_FALSE(IsFolder(temp));
    EXPECT_EQ(Str(YFile::GetTemporaryPath(true, ".tmp")), temp + "/setup.tmp");
    EXPECT_TRUE(IsFolder(temp));  // made by the first request

    ytest::WriteFile(temp + "/setup.tmp", "left over");
    EXPECT_EQ(Str(YFile::GetTemporaryPath(true, ".tmp")), temp + "/setup.tmp");
    EXPECT_FALSE(YFile::Exists(S(temp + "/setup.tmp")));

    ytest::WriteFile(temp + "/setup.tmp", "in use");
    YPlatform::FailFileOperation(temp + "/setup.tmp", EBUSY, YPlatform::FileOp::Remove);
    EXPECT_EQ(Str(YFile::GetTemporaryPath(true, ".tmp")), temp + "/setup1.tmp");
    EXPECT_EQ(ytest::ReadFile(temp + "/setup.tmp"), "in use");
}

TEST_F(YSystemFoldersTest, RandomTemporaryNamesFollowTheProcessRandomState) {
    YFile::SetModuleNameSource(SetupModuleName);
    const std::string temp = ytest::RootDir() + "/Library/Application Support/Sorvanta/tmp";
    YRandomSeed = 1;
    const uint32 first = ((1u * 214013u + 2531011u) >> 16) & 0x7FFF;
    const uint32 second = (((1u * 214013u + 2531011u) * 214013u + 2531011u) >> 16) & 0x7FFF;
    const std::string taken = temp + "/setup" + std::to_string(first) + ".x";
    YFile::CreatePath(S(temp));
    ytest::WriteFile(taken, "kept");
    EXPECT_EQ(Str(YFile::GetTemporaryPath(false, ".x")), temp + "/setup" + std::to_string(second) + ".x");
    EXPECT_EQ(ytest::ReadFile(taken), "kept");  // nothing is deleted
}

TEST_F(YSystemFoldersTest, ModuleNameDefaultsToTheProgramName) {
    EXPECT_EQ(Str(YFile::GetModuleName()), "io_tests");
    YFile::SetModuleNameSource(SetupModuleName);
    EXPECT_EQ(Str(YFile::GetModuleName()), "setup");
}

}  // namespace
