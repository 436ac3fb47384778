/*
 * Tests the modes of YSetupApplication that work on files: the MD5 tool, the integrity check of
 * setup.dat, the replacement of an installed setup bundle and the move of old folders. The tests
 * lay out files in the temporary directory, run a mode, and compare what is on disk with the calls
 * that ScriptedFeedback recorded as fields joined by a bar. Failures are provoked by faults
 * registered for a path and an operation. Faults are kept outside the application object, so
 * TearDown clears them before the next test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YFile.h"
#include "platform/YFileFaults.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/engine/YSetupTestFeedback.h"
#include "tests/support/YTestSupport.h"

namespace {

using ytest::ScriptedFeedback;
using ytest::Text;
using ytest::Utf8;

const char* const kAbc = "900150983CD24FB0D6963F7D28E17F72";     // MD5 of "abc"
const char* const kEmpty = "D41D8CD98F00B204E9800998ECF8427E";   // MD5 of nothing
const char* const kMiB = "B6D81B360A5672D80C27430F39153E2C";     // MD5 of 1 MiB of zero bytes

// The path is relative to the temporary directory. A stat that fails for whatever reason counts as
// absent, not just a missing file.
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
        // The arguments are added to those already there, so a second call within one test would
        // also pass on the first call's arguments.
        for (const std::string& argument : arguments) app.Arguments().Add(Text(argument));
        testing::internal::CaptureStdout();
        app.RunMD5Tool(feedback);
        // Pushes what stdio still buffers into the capture before the text is taken.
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
    // The order matters: the progress is hidden before the result is shown and closed only after
    // it, and the digest reaches the clipboard before the text box opens.
    const std::vector<std::string> expected = {
        "open|Generating MD5...|0|1|0", "hide", std::string("clipboard|") + kAbc,
        std::string("text|Resulting MD5 hash is|") + kAbc, "close"};
    EXPECT_EQ(feedback.calls, expected);
}

// The tool's name is accepted in either case and a third argument has no effect. The old checksum
// is longer than the 33 bytes of the new one, so a tail left by writing over it would show.
TEST_F(YSetupModesTest, MD5ToolTakesTheSecondArgumentAndReplacesAnOldChecksum) {
    ytest::WriteFile("data/empty.bin", "");
    ytest::WriteFile("data/empty.bin.md5", "old checksum that is longer than the new one\n");
    RunTool({"MD5", "data/empty.bin", "ignored"});
    EXPECT_EQ(ytest::ReadFile("data/empty.bin.md5"), std::string(kEmpty) + "\n");
    EXPECT_FALSE(Exists("setup.dat.md5"));
}

TEST_F(YSetupModesTest, MD5ToolShowsAFailureAndWritesNothing) {
    const std::string printed = RunTool({"md5", "missing.bin"});
    // The output stops before "Processing...", so the failure came before a digest was begun.
    EXPECT_EQ(printed, "Generate MD5\nmissing.bin\n");
    EXPECT_FALSE(Exists("missing.bin.md5"));
    ASSERT_EQ(feedback.Calls("error|").size(), 1u);
    EXPECT_NE(feedback.Calls("error|")[0].find("missing.bin"), std::string::npos);
    EXPECT_TRUE(feedback.Calls("clipboard|").empty());
    EXPECT_TRUE(feedback.Calls("text|").empty());
}

TEST_F(YSetupModesTest, MD5ToolReportsAChecksumFileThatCannotBeWritten) {
    ytest::WriteFile("setup.dat", "abc");
    ytest::WriteFile("setup.dat.md5", "previous\n");
    // The fault is on the rename, so it strikes after the new checksum has been written under
    // another name. That is why the old file can survive a full disk.
    YPlatform::FailFileOperation(ytest::TempDir() + "/setup.dat.md5", ENOSPC, YPlatform::FileOp::Rename);
    RunTool({"md5"});
    EXPECT_EQ(feedback.Calls("error|").size(), 1u);
    // The digest is not offered on the clipboard when its file could not be put in place.
    EXPECT_TRUE(feedback.Calls("clipboard|").empty());
    EXPECT_EQ(feedback.calls.back(), "close");
    // The old checksum file stays whole and nothing is left beside it.
    EXPECT_EQ(ytest::ReadFile("setup.dat.md5"), "previous\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ytest::TempDir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // home and root belong to the test sandbox. A temporary file left by the failed write would
    // appear here as a fifth name.
    EXPECT_EQ(names, (std::vector<std::string>{"home", "root", "setup.dat", "setup.dat.md5"}));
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
        // Both answers are tried in each case. Where a question is asked, the answer is the
        // result; where none is asked, the result is true even with No scripted.
        for (bool answer : {true, false}) {
            ytest::WriteFile("setup.dat.md5", c.checksum);
            ScriptedFeedback fb;
            fb.answers = {answer};
            const bool go = app.CheckIntegrity(fb);
            EXPECT_EQ(fb.Calls("ask|").size(), c.asked ? 1u : 0u) << c.checksum;
            EXPECT_EQ(go, c.asked ? answer : true) << c.checksum;
            // The upper end 3 is the length of "abc": the progress range is the definition's size
            // in bytes.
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
    };
    for (const Case& c : cases) {
        // On the first pass these files do not exist. std::remove then just reports a failure,
        // which is ignored here.
        std::remove((ytest::TempDir() + "/setup.dat.md5").c_str());
        std::remove((ytest::TempDir() + "/setup.dat").c_str());
        if (c.withChecksum) ytest::WriteFile("setup.dat.md5", c.checksum);
        if (c.withDefinition) ytest::WriteFile("setup.dat", "abc");
        ScriptedFeedback fb;
        // With No as the default, a question asked by mistake would also turn the result to false.
        fb.defaultAnswer = false;
        EXPECT_TRUE(app.CheckIntegrity(fb)) << c.name;
        EXPECT_TRUE(fb.calls.empty()) << c.name;  // no window, no question
    }
}

TEST_F(YSetupModesTest, IntegrityCheckReadsInMebibytesAndMovesTheBar) {
    // The file is exactly one block long, so one position call is expected, at 1048576. Reading in
    // smaller blocks would add calls before it.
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
    // Nothing is read from an empty file, so there is no position call, yet the window still goes
    // through open, hide and close.
    const std::vector<std::string> empty = {"open|Checking installer integrity...|0|0|0", "hide", "close"};
    EXPECT_EQ(fb.calls, empty);
}

TEST_F(YSetupModesTest, IntegrityCheckAsksWhenTheDefinitionCannotBeRead) {
    // A checksum beside a definition that is missing or fails to read is a
    // mismatch: the user is asked, and No stops the installation.
    struct Case {
        const char* name;
        bool write;
        YPlatform::FileOp op;
    } cases[] = {{"read error", true, YPlatform::FileOp::Read},
                 {"open error", true, YPlatform::FileOp::Open},
                 {"missing", false, YPlatform::FileOp::Any}};
    for (const Case& c : cases) {
        std::remove((ytest::TempDir() + "/setup.dat").c_str());
        // The "missing" case sets no fault and leaves the file removed; the operation in its row
        // is not used.
        if (c.write) {
            ytest::WriteFile("setup.dat", "abc");
            YPlatform::FailFileOperation(ytest::TempDir() + "/setup.dat", EIO, c.op);
        }
        // This is the right checksum for "abc", so the question can only come from the failed read
        // and not from a differing digest.
        ytest::WriteFile("setup.dat.md5", std::string(kAbc) + "\n");
        ScriptedFeedback fb;
        fb.answers = {false};
        EXPECT_FALSE(app.CheckIntegrity(fb)) << c.name;
        EXPECT_EQ(fb.Calls("ask|").size(), 1u) << c.name;
        // The progress has to be closed on the failing path as well.
        EXPECT_FALSE(fb.open) << c.name;
        // A fault that has not struck would otherwise be met by the next case, which uses the same
        // path.
        YPlatform::ClearFileFaults();
    }
}

TEST_F(YSetupModesTest, IntegrityCheckDigestsTheDefinitionThatWillBeLoaded) {
    // The definition inside the bundle wins over the one beside it, and its
    // checksum file lies beside it.
    ytest::WriteFile("Setup.app/Contents/Resources/setup.dat", "abc");
    ytest::WriteFile("Setup.app/Contents/Resources/setup.dat.md5", std::string(kAbc) + "\n");
    ytest::WriteFile("setup.dat", "other");
    // The outer checksum does not fit the outer file. If the check took that pair, it would ask,
    // get No and return false.
    ytest::WriteFile("setup.dat.md5", std::string(kEmpty) + "\n");
    feedback.defaultAnswer = false;
    EXPECT_TRUE(app.CheckIntegrity(feedback));
    EXPECT_TRUE(feedback.Calls("ask|").empty());

    // Now the inner checksum is the wrong one. The refusal shows that the success above came from
    // a real comparison and not from skipping it.
    ytest::WriteFile("Setup.app/Contents/Resources/setup.dat.md5", std::string(kEmpty) + "\n");
    ScriptedFeedback fb;
    fb.answers = {false};
    EXPECT_FALSE(app.CheckIntegrity(fb));

    // Without a checksum beside the bundled definition nothing is compared,
    // whatever lies beside the bundle.
    std::remove((ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat.md5").c_str());
    ScriptedFeedback quiet;
    quiet.defaultAnswer = false;
    EXPECT_TRUE(app.CheckIntegrity(quiet));
    EXPECT_TRUE(quiet.calls.empty());
}

// --- Self-update copy ----------------------------------------------------------

void MakeBundle() {
    ytest::WriteFile("Setup.app/Contents/MacOS/setup.bin", "new program");
    ytest::WriteFile("Setup.app/Contents/Resources/setup.dat", "definition");
    // This name differs from setup.dat by its ending and by case. It has to be copied, which shows
    // that the exclusion matches the whole name and not its beginning.
    ytest::WriteFile("Setup.app/Contents/Resources/Setup.DAT.bak", "kept");
    ytest::WriteFile("Setup.app/Contents/Info.plist", "info");
}

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits. A failed
// stat gives 0, which cannot equal the 0755 expected below.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    if (stat((ytest::TempDir() + "/" + path).c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST_F(YSetupModesTest, SelfUpdateReplacesTheInstalledCopyWithoutItsDefinition) {
    MakeBundle();
    ytest::WriteFile("product/setup.state", "<state/>");
    ytest::WriteFile("product/setup.app/Contents/MacOS/setup.bin", "old program");
    // A file that exists only in the old copy tells replacing from merging: it would survive if
    // the new files were merely written over the old ones.
    ytest::WriteFile("product/setup.app/Contents/Resources/obsolete.txt", "old");
    // UpdateSetupCopy is given no target. It updates the setup.app in the current directory, so
    // this has to be set before the call.
    YFile::SetCurrentDirectory(Text(ytest::TempDir() + "/product"));
    app.UpdateSetupCopy(feedback);

    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/MacOS/setup.bin"), "new program");
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/Info.plist"), "info");
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/Resources/Setup.DAT.bak"), "kept");
    EXPECT_FALSE(Exists("product/setup.app/Contents/Resources/setup.dat"));
    EXPECT_FALSE(Exists("product/setup.app/Contents/Resources/obsolete.txt"));
    // The new copy is built under the -new name and then renamed into place. Neither working name
    // may remain after a success.
    EXPECT_FALSE(Exists("product/setup.app.ysetup-new"));
    EXPECT_FALSE(Exists("product/setup.app.ysetup-old"));
    // Without its execute bits the copied program could not be started.
    EXPECT_EQ(ModeOf("product/setup.app/Contents/MacOS/setup.bin"), 0755u);
    EXPECT_EQ(ytest::ReadFile("product/setup.state"), "<state/>");
    const std::vector<std::string> expected = {"open|Updating the installer...|0|1|0", "hide", "close"};
    EXPECT_EQ(feedback.calls, expected);
}

TEST_F(YSetupModesTest, SelfUpdateExclusionIgnoresLetterCase) {
    MakeBundle();
    // On a file system that ignores case, writing SETUP.dat over an existing setup.dat would keep
    // the old spelling, so the old file has to go first.
    std::remove((ytest::TempDir() + "/Setup.app/Contents/Resources/setup.dat").c_str());
    ytest::WriteFile("Setup.app/Contents/Resources/SETUP.dat", "definition");
    // A single attempt, without a place for the error text: the last argument may be null.
    ASSERT_TRUE(YSetupApplication::CopySetupBundle(Text(ytest::TempDir() + "/Setup.app"),
                                                   Text(ytest::TempDir() + "/copy.app"), 1, 0, nullptr));
    EXPECT_FALSE(Exists("copy.app/Contents/Resources/SETUP.dat"));
    EXPECT_TRUE(Exists("copy.app/Contents/MacOS/setup.bin"));
}

TEST_F(YSetupModesTest, SelfUpdateRetriesAFailingCopyAndCleansUp) {
    MakeBundle();
    ytest::WriteFile("copy.app/Contents/MacOS/setup.bin", "old program");
    // The first attempt cannot write the program, the second cannot put the
    // new copy in place; the old copy stays whole in between.
    YPlatform::FailFileOperation(ytest::TempDir() + "/copy.app.ysetup-new/Contents/MacOS/setup.bin", ETXTBSY,
                                 YPlatform::FileOp::Open);
    YPlatform::FailFileOperation(ytest::TempDir() + "/copy.app.ysetup-new", EBUSY, YPlatform::FileOp::Rename);
    YString failure;
    // There are two faults and three attempts, so the third one goes through.
    EXPECT_TRUE(YSetupApplication::CopySetupBundle(Text(ytest::TempDir() + "/Setup.app"),
                                                   Text(ytest::TempDir() + "/copy.app"), 3, 0, &failure));
    EXPECT_EQ(ytest::ReadFile("copy.app/Contents/MacOS/setup.bin"), "new program");
    EXPECT_FALSE(Exists("copy.app.ysetup-new"));
    EXPECT_FALSE(Exists("copy.app.ysetup-old"));
    // The text of an earlier failed attempt stays in failure although the call returns true.
    // Callers have to go by the result and not by whether the text is empty.
    EXPECT_FALSE(Utf8(failure).empty());
}

TEST_F(YSetupModesTest, SelfUpdateTriesTenTimesThenReportsTheFailure) {
    MakeBundle();
    ytest::WriteFile("product/setup.app/Contents/MacOS/setup.bin", "old program");
    YFile::SetCurrentDirectory(Text(ytest::TempDir() + "/product"));
    // Takes out the wait between attempts, so the nineteen failures below do not slow the test.
    app.SetCopyPause(0);
    const std::string busy = ytest::TempDir() + "/product/setup.app.ysetup-new/Contents/MacOS/setup.bin";

    // Nine failures: the tenth attempt succeeds, silently.
    for (int i = 0; i < YSetupApplication::kCopyAttempts - 1; ++i)
        YPlatform::FailFileOperation(busy, ETXTBSY, YPlatform::FileOp::Open);
    // Each attempt uses up one fault, so nine of them leave the last of the ten attempts free. The
    // caller sees kSetupDone and no trace of the retries.
    EXPECT_EQ(app.UpdateSetupCopy(feedback), kSetupDone);
    EXPECT_TRUE(feedback.Calls("error|").empty());
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/MacOS/setup.bin"), "new program");

    // Ten failures: the old copy stays and the last error is shown.
    ytest::WriteFile("product/setup.app/Contents/MacOS/setup.bin", "old program");
    for (int i = 0; i < YSetupApplication::kCopyAttempts; ++i)
        YPlatform::FailFileOperation(busy, ETXTBSY, YPlatform::FileOp::Open);
    // A fresh feedback, so the calls recorded by the successful run above do not mix with those of
    // the failing one.
    ScriptedFeedback fb;
    // A lasting failure is reported twice, as an error box for the user and as kSetupFailed for
    // the caller.
    EXPECT_EQ(app.UpdateSetupCopy(fb), kSetupFailed);
    EXPECT_EQ(ytest::ReadFile("product/setup.app/Contents/MacOS/setup.bin"), "old program");
    EXPECT_FALSE(Exists("product/setup.app.ysetup-new"));
    ASSERT_EQ(fb.Calls("error|").size(), 1u);
    const std::string error = fb.Calls("error|")[0];
    // rfind with start 0 tests for a prefix only. What follows the blank line is the error of the
    // attempt itself, of which the next check wants just the path of the busy file.
    EXPECT_EQ(error.rfind("error|0|The installer in \"" + ytest::TempDir() + "/product/setup.app\" could not be "
                          "updated.\n\n", 0), 0u) << error;
    EXPECT_NE(error.find("setup.app.ysetup-new/Contents/MacOS/setup.bin"), std::string::npos) << error;
    EXPECT_EQ(fb.calls.back(), "close");
}

}  // namespace

namespace {

// --- Folder migration ----------------------------------------------------------

class YSetupMigrationTest : public YSetupModesTest {
protected:
    // Absolute paths inside the sandbox's home directory, unlike Exists above, which puts the
    // temporary directory in front.
    std::string Home(const std::string& path) { return ytest::HomeDir() + "/" + path; }
    // The tests use three indexes: 0 lies under the sandbox root and receives the shared AppData,
    // 1 lies under the home directory and receives the user's AppData, and 7 receives Menu.
    std::string Folder(int32 index) { return Utf8(YFile::GetSystemFolder(index)); }
};

TEST_F(YSetupMigrationTest, OldFoldersMoveIntoTheirSystemFolders) {
    ytest::WriteFile(ytest::RootDir() + "/Users/Shared/AppData/Product/shared.xml", "shared");
    ytest::WriteFile(Home("AppData/Product/user.xml"), "user");
    ytest::WriteFile(Home("Menu/Product/link.txt"), "link");
    std::filesystem::create_directories(Home("tmp"));
    // What already lies in a target is kept beside what is merged into it.
    ytest::WriteFile(Folder(1) + "/Product/present.xml", "present");

    // Three sources are merged into their targets, and the empty tmp is simply removed. A run
    // without trouble makes no feedback call at all.
    app.MigrateFolders(feedback);
    EXPECT_TRUE(feedback.calls.empty());
    EXPECT_EQ(ytest::ReadFile(Folder(0) + "/Product/shared.xml"), "shared");
    EXPECT_EQ(ytest::ReadFile(Folder(1) + "/Product/user.xml"), "user");
    EXPECT_EQ(ytest::ReadFile(Folder(1) + "/Product/present.xml"), "present");
    EXPECT_EQ(ytest::ReadFile(Folder(7) + "/Product/link.txt"), "link");
    for (const std::string& gone : {ytest::RootDir() + "/Users/Shared/AppData", Home("AppData"), Home("Menu"),
                                    Home("tmp")})
        EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
    // Machine-wide and user folders stay inside the sandbox.
    EXPECT_EQ(Folder(0).rfind(ytest::RootDir(), 0), 0u);
    EXPECT_EQ(Folder(1).rfind(ytest::HomeDir(), 0), 0u);
}

TEST_F(YSetupMigrationTest, MenuAndTmpMoveOnlyAlongWithAppData) {
    ytest::WriteFile(Home("Menu/link.txt"), "link");
    std::filesystem::create_directories(Home("tmp"));
    app.MigrateFolders(feedback);
    EXPECT_TRUE(std::filesystem::exists(Home("Menu/link.txt")));
    EXPECT_TRUE(std::filesystem::exists(Home("tmp")));

    // With "~/AppData": a "~/tmp" that is not empty stays, silently.
    std::filesystem::create_directories(Home("AppData"));
    ytest::WriteFile(Home("tmp/busy"), "x");
    // The first call moved nothing, so Menu is still in place here. Creating an empty AppData is
    // enough to make it move.
    app.MigrateFolders(feedback);
    EXPECT_TRUE(feedback.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(Home("Menu")));
    EXPECT_EQ(ytest::ReadFile(Home("tmp/busy")), "x");
}

TEST_F(YSetupMigrationTest, AFailedMoveIsShownAndTheNextFollows) {
    ytest::WriteFile(ytest::RootDir() + "/Users/Shared/AppData/shared.xml", "shared");
    ytest::WriteFile(Home("AppData/user.xml"), "user");
    ytest::WriteFile(Home("Menu/link.txt"), "link");
    // The listing of the first source fails, so that move ends before a file has been taken out of
    // it.
    YPlatform::FailFileOperation(ytest::RootDir() + "/Users/Shared/AppData", EACCES, YPlatform::FileOp::List);
    app.MigrateFolders(feedback);
    // One failed move gives one error box, and the two moves after it add none.
    ASSERT_EQ(feedback.Calls("error|").size(), 1u);
    EXPECT_NE(feedback.Calls("error|")[0].find("/Users/Shared/AppData"), std::string::npos)
        << feedback.Calls("error|")[0];
    // The source is left whole; the moves after it are done.
    EXPECT_EQ(ytest::ReadFile(ytest::RootDir() + "/Users/Shared/AppData/shared.xml"), "shared");
    EXPECT_EQ(ytest::ReadFile(Folder(1) + "/user.xml"), "user");
    EXPECT_EQ(ytest::ReadFile(Folder(7) + "/link.txt"), "link");
}

}  // namespace
