/*
 * Checks what decorates a folder in a listing: the font named in its .dirsettings and its icon.
 * The two follow different rules, since a font counts for its own folder only while an icon is
 * also inherited from the folders above. YReadDirectorySettingsFont is tested alone and through
 * YDirectoryDecoration::Load, which takes the parent folder, the name and a switch for
 * decorations. Injected file faults show which files were opened.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "gfx/bitmap/YDirectorySettings.h"
#include "gfx/bitmap/YImageFile.h"
#include "platform/YFileFaults.h"
#include "tests/io/YXmlTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

YString Dir(const std::string& relative) { return S(ytest::TempDir() + "/" + relative); }

void WriteIcon(const std::string& folder, uint8 red) {
    YBitmap icon(1, 1);
    const uint8 p[4] = {red, 0, 0, 255};
    std::memcpy(icon.pixels, p, 4);
    YWritePNGFile(icon, S(ytest::TempDir() + "/" + folder + "/.directoryicon"));
}

TEST(YDirectorySettings, FontComesFromTheFoldersOwnSettings) {
    // An unknown or empty font name gives 0, while a missing attribute, broken XML, an empty file
    // or no file gives -1. Font names match in any case, and the name of the root element does not
    // matter.
    struct Case {
        const char* settings;
        int32 font;
    } cases[] = {
        {"<s font=\"BOLD\"/>", 1},
        {"<anything font=\"large4\" colour=\"red\"><x/></anything>", 7},
        {"<s font=\"huge\"/>", 0},
        {"<s font=\"\"/>", 0},
        {"<s/>", -1},
        {"<s font=", -1},
        {"", -1},
        {nullptr, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = "f" + std::to_string(n++);
        ytest::WriteFile(folder + "/file.txt", "x");
        if (c.settings)
            ytest::WriteFile(folder + "/.dirsettings", c.settings);
        EXPECT_EQ(YReadDirectorySettingsFont(Dir(folder)), c.font) << (c.settings ? c.settings : "none");
    }
    EXPECT_EQ(YReadDirectorySettingsFont(Dir("missing")), -1);
}

TEST(YDirectorySettings, ParentSettingsDoNotReachSubFolders) {
    ytest::WriteFile("top/.dirsettings", "<s font=\"italic\"/>");
    ytest::WriteFile("top/sub/file.txt", "x");
    YDirectoryDecoration top, sub;
    top.Load(Dir(""), S("top"), true);
    sub.Load(Dir("top"), S("sub"), true);
    EXPECT_EQ(top.font, 2);
    EXPECT_EQ(sub.font, -1);
}

TEST(YDirectorySettings, IconsComeFromTheNearestFolderThatHasOne) {
    ytest::WriteFile("top/sub/deeper/file.txt", "x");
    ytest::WriteFile("top/own/file.txt", "x");
    WriteIcon("top", 10);
    WriteIcon("top/own", 20);
    YDirectoryDecoration inherited, own, missing;
    inherited.Load(Dir("top/sub"), S("deeper"), true);
    own.Load(Dir("top"), S("own"), true);
    // The folder does not exist, so it gets no icon at all, although its parent top has one that
    // an existing folder would inherit.
    missing.Load(Dir("top"), S("gone"), true);
    ASSERT_EQ(inherited.icon.width, 1);
    EXPECT_EQ(inherited.icon.pixels[0], 10);
    ASSERT_EQ(own.icon.width, 1);
    EXPECT_EQ(own.icon.pixels[0], 20);
    EXPECT_EQ(missing.icon.width, 0);
    EXPECT_EQ(missing.font, -1);
}

TEST(YDirectorySettings, WithoutDecorationsNothingIsOpened) {
    ytest::WriteFile("top/.dirsettings", "<s font=\"bold\"/>");
    WriteIcon("top", 10);
    const std::string settings = ytest::TempDir() + "/top/.dirsettings";
    const std::string icon = ytest::TempDir() + "/top/.directoryicon";
    // A rule is used up by the first operation it fails, so one that still answers after Load
    // proves that its file was left alone.
    YPlatform::FailFileOperation(settings, EIO);
    YPlatform::FailFileOperation(icon, EIO);
    YDirectoryDecoration plain;
    plain.Load(Dir(""), S("top"), false);
    EXPECT_EQ(plain.font, -1);
    EXPECT_EQ(plain.icon.width, 0);
    // Both rules are still armed: neither file was touched.
    EXPECT_EQ(YPlatform::CheckFileFault(settings, YPlatform::FileOp::Open), EIO);
    EXPECT_EQ(YPlatform::CheckFileFault(icon, YPlatform::FileOp::Open), EIO);
}

TEST(YDirectorySettings, SettingsThatCannotBeReadArePassedOver) {
    ytest::WriteFile("top/.dirsettings", "<s font=\"bold\"/>");
    const std::string settings = ytest::TempDir() + "/top/.dirsettings";
    YPlatform::FailFileOperation(settings, EACCES, YPlatform::FileOp::Open);
    // The first read meets the fault and gives -1, the same as no settings; the second finds the
    // rule spent and reads bold, 1.
    EXPECT_EQ(YReadDirectorySettingsFont(Dir("top")), -1);
    EXPECT_EQ(YReadDirectorySettingsFont(Dir("top")), 1);
    YPlatform::ClearFileFaults();
}

}  // namespace
