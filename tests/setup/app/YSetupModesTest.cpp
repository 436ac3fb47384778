#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YFile.h"
#include "platform/YFileFaults.h"
#include "setup/app/YSetupApplication.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::ScriptedFeedback;
using ytest::Text;
using ytest::Utf8;

const char* const kAbc = "900150983CD24FB0D6963F7D28E17F72";     // MD5 of "abc"
const char* const kEmpty = "D41D8CD98F00B204E9800998ECF8427E";   // MD5 of nothing
const char* const kMiB = "B6D81B360A5672D80C27430F39153E2C";     // MD5 of 1 MiB of zero bytes

bool Exists(const std::string& path) {
    struct stat st;
    return stat((ytest::TempDir() + "/" + path).c_str(), &st) == 0;
}

class YSetupModesTest : public ::testing::Test {
protected:
    void SetUp() override { app.SetPath(Text(ytest::TempDir() + "/Setup.app")); }
    void TearDown() override { YPlatform::ClearFileFaults(); }

    // Runs the MD5 tool with the arguments; what it printed.
    std::string RunTool(const std::vector<std::string>& arguments) {
        for (const std::string& argument : arguments) app.Arguments().Add(Text(argument));
        testing::internal::CaptureStdout();
        app.RunMD5Tool(feedback);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    YSetupApplication app;
    ScriptedFeedback feedback;
};

// --- MD5 tool ------------------------------------------------------------------

TEST_F(YSetupModesTest, MD5ToolDigestsSetupDatByDefault) {
    ytest::WriteFile("setup.dat", "abc");
    const std::string printed = RunTool({"md5"});

    EXPECT_EQ(printed, std::string("Generate MD5\nsetup.dat\nProcessing...\nResulting hash: ") + kAbc + "\n");
    // 32 upper-case digits and one line feed, nothing else.
    EXPECT_EQ(ytest::ReadFile("setup.dat.md5"), std::string(kAbc) + "\n");
    const std::vector<std::string> expected = {
        "open|Generating MD5...|0|1|0", "hide", std::string("clipboard|") + kAbc,
        std::string("text|Resulting MD5 hash is|") + kAbc, "close"};
    EXPECT_EQ(feedback.calls, expected);
}

TEST_F(YSetupModesTest, MD5ToolTakesTheSecondArgumentAndReplacesAnOldChecksum) {
    ytest::WriteFile("data/empty.bin", "");
    ytest::WriteFile("data/empty.bin.md5", "old checksum that is longer than the new one\n");
    RunTool({"MD5", "data/empty.bin", "ignored"});
    EXPECT_EQ(ytest::ReadFile("data/empty.bin.md5"), std::string(kEmpty) + "\n");
    EXPECT_FALSE(Exists("setup.dat.md5"));
}

TEST_F(YSetupModesTest, MD5ToolShowsAFailureAndWritesNothing) {
    const std::string printed = RunTool({"md5", "missing.bin"});
    EXPECT_EQ(printed, "Generate MD5\nmissing.bin\n");
    EXPECT_FALSE(Exists("missing.bin.md5"));
    ASSERT_EQ(feedback.Calls("error|").size(), 1u);
    EXPECT_NE(feedback.Calls("error|")[0].find("missing.bin"), std::string::npos);
    EXPECT_TRUE(feedback.Calls("clipboard|").empty());
    EXPECT_TRUE(feedback.Calls("text|").empty());
}

TEST_F(YSetupModesTest, MD5ToolReportsAChecksumFileThatCannotBeWritten) {
    ytest::WriteFile("setup.dat", "abc");
    YPlatform::FailFileOperation(ytest::TempDir() + "/setup.dat.md5", ENOSPC, YPlatform::FileOp::Open);
    RunTool({"md5"});
    EXPECT_EQ(feedback.Calls("error|").size(), 1u);
    EXPECT_TRUE(feedback.Calls("clipboard|").empty());
    EXPECT_EQ(feedback.calls.back(), "close");
}

// --- Integrity check -----------------------------------------------------------

TEST_F(YSetupModesTest, IntegrityCheckComparesTheFirstLineWithoutCase) {
    struct Case {
        std::string checksum;
        bool asked;
    } cases[] = {
        {std::string(kAbc) + "\n", false},
        {"900150983cd24fb0d6963f7d28e17f72\n", false},
        {std::string(kAbc), false},                         // no line feed at all
        {std::string(kAbc) + "\r\nsecond line\n", false},   // CR dropped, rest ignored
        {std::string(kAbc) + " \n", true},                  // a trailing blank differs
        {std::string(kEmpty) + "\n", true},
        {"\n", true},                                       // an empty first line
    };
    ytest::WriteFile("setup.dat", "abc");
    for (const Case& c : cases) {
        for (bool answer : {true, false}) {
            ytest::WriteFile("setup.dat.md5", c.checksum);
            ScriptedFeedback fb;
            fb.answers = {answer};
            const bool go = app.CheckIntegrity(fb);
            EXPECT_EQ(fb.Calls("ask|").size(), c.asked ? 1u : 0u) << c.checksum;
            EXPECT_EQ(go, c.asked ? answer : true) << c.checksum;
            EXPECT_EQ(fb.calls.front(), "open|Checking installer integrity...|0|3|0");
            EXPECT_EQ(fb.calls.back(), "close");
        }
    }
    ScriptedFeedback fb;
    fb.answers = {false};
    ytest::WriteFile("setup.dat.md5", std::string(kEmpty) + "\n");
    app.CheckIntegrity(fb);
    EXPECT_EQ(fb.Calls("ask|")[0],
              "ask|0|0|We are very sorry, but the installer is corrupt. It is strongly recommended to download it "
              "again.\n\nDo you want to try to install the software anyway?");
}

TEST_F(YSetupModesTest, IntegrityCheckGoesOnWithoutAnythingToCompare) {
    struct Case {
        const char* name;
        bool withChecksum;
        std::string checksum;
        bool withDefinition;
    } cases[] = {
        {"no checksum file", false, "", true},
        {"empty checksum file", true, "", true},
        {"no setup.dat", true, std::string(kAbc) + "\n", false},
    };
    for (const Case& c : cases) {
        std::remove((ytest::TempDir() + "/setup.dat.md5").c_str());
        std::remove((ytest::TempDir() + "/setup.dat").c_str());
        if (c.withChecksum) ytest::WriteFile("setup.dat.md5", c.checksum);
        if (c.withDefinition) ytest::WriteFile("setup.dat", "abc");
        ScriptedFeedback fb;
        fb.defaultAnswer = false;
        EXPECT_TRUE(app.CheckIntegrity(fb)) << c.name;
        EXPECT_TRUE(fb.calls.empty()) << c.name;  // no window, no question
    }
}

TEST_F(YSetupModesTest, IntegrityCheckReadsInMebibytesAndMovesTheBar) {
    ytest::WriteFile("setup.dat", std::string(1048576, '\0'));
    ytest::WriteFile("setup.dat.md5", std::string(kMiB) + "\n");
    EXPECT_TRUE(app.CheckIntegrity(feedback));
    const std::vector<std::string> expected = {"open|Checking installer integrity...|0|1048576|0",
                                               "position|1048576", "hide", "close"};
    EXPECT_EQ(feedback.calls, expected);

    // An empty definition with its matching checksum: range 0 to 0, passes.
    ytest::WriteFile("setup.dat", "");
    ytest::WriteFile("setup.dat.md5", std::string(kEmpty) + "\n");
    ScriptedFeedback fb;
    EXPECT_TRUE(app.CheckIntegrity(fb));
    const std::vector<std::string> empty = {"open|Checking installer integrity...|0|0|0", "hide", "close"};
    EXPECT_EQ(fb.calls, empty);
}

TEST_F(YSetupModesTest, IntegrityCheckReadErrorCountsAsMatch) {
    ytest::WriteFile("setup.dat", "abc");
    ytest::WriteFile("setup.dat.md5", std::string(kEmpty) + "\n");
    YPlatform::FailFileOperation(ytest::TempDir() + "/setup.dat", EIO, YPlatform::FileOp::Read);
    feedback.defaultAnswer = false;
    EXPECT_TRUE(app.CheckIntegrity(feedback));
    EXPECT_TRUE(feedback.Calls("ask|").empty());
    EXPECT_EQ(feedback.calls.back(), "close");
}

// --- Self-update copy ----------------------------------------------------------

void MakeBundle() {
    ytest::WriteFile("Setup.app/Contents/MacOS/setup.bin", "new program");
    ytest::WriteFile("Setup.app/Contents/Resources/setup.dat", "definition");
    ytest::WriteFile("Setup.app/Contents/Resources/Setup.DAT.bak", "kept");
    ytest::WriteFile("Setup.app/Contents/Info.plist", "info");
}

TEST_F(YSetupModesTest, SelfUpdateCopiesTheBundleWithoutItsDefinition) {
    MakeBundle();
    ytest::WriteFile("product/setup.state", "<state/>");
    ytest::WriteFile("product/setup.app/Contents/MacOS/setup.bin", "old program");
    ytest::WriteFile("product/setup.app/Contents/Resources/setup.dat", "installed definition");
    YFile::SetCurrentDirectory(Text(ytest::TempDir() + "/product"));
    app.UpdateSetupCopy();

    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/MacOS/setup.bin"), "new program");
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/Info.plist"), "info");
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/Resources/Setup.DAT.bak"), "kept");
    // The installed copy keeps its own definition.
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/Resources/setup.dat"), "installed definition");
    struct stat st;
    ASSERT_EQ(stat((ytest::TempDir() + "/product/setup.app/Contents/MacOS/setup.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u);
}

TEST_F(YSetupModesTest, SelfUpdateExclusionIgnoresLetterCase) {
    MakeBundle();
    std::remove((ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat").c_str());
    ytest::WriteFile("Setup.app/Contents/Resources/SETUP.dat", "definition");
    ASSERT_TRUE(YSetupApplication::CopySetupBundle(Text(ytest::TempDir() + "/Setup.app"),
                                                   Text(ytest::TempDir() + "/copy.app"), 1, 0));
    EXPECT_FALSE(Exists("copy.app/Contents/Resources/SETUP.dat"));
    EXPECT_TRUE(Exists("copy.app/Contents/MacOS/setup.bin"));
}

TEST_F(YSetupModesTest, SelfUpdateRetriesWhileTheTargetIsBusy) {
    MakeBundle();
    const std::string busy = ytest::TempDir() + "/copy.app/Contents/MacOS/setup.bin";
    YPlatform::FailFileOperation(busy, ETXTBSY, YPlatform::FileOp::Open);
    YPlatform::FailFileOperation(busy, ETXTBSY, YPlatform::FileOp::Open);
    EXPECT_TRUE(YSetupApplication::CopySetupBundle(Text(ytest::TempDir() + "/Setup.app"),
                                                   Text(ytest::TempDir() + "/copy.app"), 3, 0));
    EXPECT_EQ(ytest::ReadFile("copy.app/Contents/MacOS/setup.bin"), "new program");
}

TEST_F(YSetupModesTest, SelfUpdateGivesUpAfterTheLastAttempt) {
    MakeBundle();
    const std::string busy = ytest::TempDir() + "/copy.app/Contents/MacOS/setup.bin";
    for (int i = 0; i < 3; ++i) YPlatform::FailFileOperation(busy, ETXTBSY, YPlatform::FileOp::Open);
    EXPECT_FALSE(YSetupApplication::CopySetupBundle(Text(ytest::TempDir() + "/Setup.app"),
                                                    Text(ytest::TempDir() + "/copy.app"), 3, 0));
    EXPECT_FALSE(Exists("copy.app/Contents/MacOS/setup.bin"));
}

}  // namespace
