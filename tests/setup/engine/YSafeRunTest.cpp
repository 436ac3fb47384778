// Installation, uninstallation and their failures seen from the disk: a
// snapshot of everything below the sandbox root and home folder before and
// after each run.
#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <map>
#include <set>
#include <sstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "io/YPath.h"
#include "platform/YElevation.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "platform/YSafeFolder.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YUninstallThread.h"
#include "setup/engine/YUpdateInstaller.h"
#include "tests/setup/engine/YInstallationFixture.h"
#include "tests/setup/engine/YProgressLog.h"
#include "tests/setup/engine/YServerReplies.h"
#include "tests/setup/engine/YSetupTestFeedback.h"

using namespace enginetest;

namespace {

Snapshot Take() {
    Snapshot out = Sandbox();
    ListTree(T("outside"), "outside/", out);
    return out;
}

// Makes the tree below the sandbox folders what the snapshot shows, without
// running the engine (nor its syncs).
void Restore(const Snapshot& snapshot) {
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ClearDir(T("outside"));
    const std::pair<std::string, std::string> bases[] = {
        {"root/", ytest::RootDir() + "/"}, {"home/", ytest::HomeDir() + "/"}, {"outside/", T("outside/")}};
    for (const auto& entry : snapshot) {
        std::string path;
        for (const auto& base : bases)
            if (entry.first.compare(0, base.first.size(), base.first) == 0)
                path = base.second + entry.first.substr(base.first.size());
        const std::string& what = entry.second;
        if (what.compare(0, 5, "link ") == 0) {
            ASSERT_EQ(0, symlink(what.substr(5).c_str(), path.c_str())) << path;
            continue;
        }
        // "<kind> <mode> <size> <content>"
        const size_t kindEnd = what.find(' ');
        const int mode = std::stoi(what.substr(kindEnd + 1, 4), nullptr, 8);
        if (what.compare(0, kindEnd, "dir") == 0) {
            ASSERT_EQ(0, mkdir(path.c_str(), static_cast<mode_t>(mode))) << path;
            continue;
        }
        const size_t sizeEnd = what.find(' ', kindEnd + 6);
        ytest::WriteFile(path, what.substr(sizeEnd + 1));
        ASSERT_EQ(0, chmod(path.c_str(), static_cast<mode_t>(mode))) << path;
    }
}

// What differs between two snapshots, one entry a line.
std::string Differences(const Snapshot& now, const Snapshot& wanted) {
    std::string out;
    for (const auto& entry : now)
        if (wanted.count(entry.first) == 0 || wanted.at(entry.first) != entry.second) out += "+ " + entry.first + "\n";
    for (const auto& entry : wanted)
        if (now.count(entry.first) == 0) out += "- " + entry.first + "\n";
    return out;
}

// Entries named like the engine's work files.
std::vector<std::string> WorkFiles(const Snapshot& snapshot) {
    std::vector<std::string> found;
    for (const auto& entry : snapshot)
        if (entry.first.find(".ysetup-") != std::string::npos) found.push_back(entry.first);
    return found;
}

const char* const kProduct = R"(<setup name="Product">
  <files enabled="1" destination="{programfiles}/Product/Files">
    <file name="a.txt" op="create" data="alpha" md5="2c1743a391305fbf367df8e4f069f9f9"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta" repeat="3"/></dir>
    <dir name="Tool.app" op="create"><dir name="Contents" op="create"><dir name="MacOS" op="create">
      <file name="tool" op="create" data="#!/bin/sh"/></dir></dir></dir>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcutdirectory name="Tools"><shortcut name="Tool" destination="{programfiles}/Product/Files/a.txt"/></shortcutdirectory>
</setup>)";

const std::string kMain = "/Applications/Product";
std::string Main(const std::string& name) { return ytest::RootDir() + kMain + "/" + name; }

// Runs an installation of the definition; its error text.
std::string Install(const std::string& xml = kProduct) {
    Installation run(xml);
    run.window.Run();
    return run.errorSeen;
}

struct Uninstall {
    YXmlItem state;
    ReportingUninstall thread;
    ThreadEndListener<YUninstallThread> window{thread};

    Uninstall() {
        state.LoadFile(Text(Main("setup.state")));
        thread.state = &state;
        thread.mainFolder = state.GetRequiredAttribute(YString("mainpath"));
        thread.stateFolder = Text(ytest::RootDir() + kMain);
    }
    std::vector<std::string> Left() {
        std::vector<std::string> out;
        for (int32 i = 0; i < thread.leftItems.count; ++i) out.push_back(Utf8(thread.leftItems[i]));
        return out;
    }
};

// Uninstalls the product whose state lies in main; the error that ended
// it, and what it could not remove in *failures.
std::string UninstallIn(const std::string& main, int32* failures = nullptr) {
    YXmlItem state;
    state.LoadFile(Text(main + "/setup.state"));
    ReportingUninstall thread;
    ThreadEndListener<YUninstallThread> window{thread};
    thread.state = &state;
    thread.mainFolder = Text(main);
    thread.stateFolder = Text(main);
    window.Run();
    if (failures != nullptr) *failures = thread.context.failures;
    return thread.error;
}

TEST(YSafeRunTest, InstallingWritesExactModesAndARecordAndUninstallingRestoresTheSnapshot) {
    const Snapshot before = Take();
    ASSERT_EQ("", Install());
    const Snapshot installed = Take();
    for (const auto& entry : installed) {
        if (entry.second.compare(0, 4, "link") == 0) continue;
        const int mode = std::stoi(entry.second.substr(entry.second.find(' ') + 1, 4), nullptr, 8);
        EXPECT_EQ(0, mode & 022) << entry.first << " " << entry.second;
    }
    const std::string main = "root" + kMain + "/";
    EXPECT_EQ("file 0644 5 alpha", installed.at(main + "Files/a.txt"));
    EXPECT_EQ("file 0755 9 #!/bin/sh", installed.at(main + "Files/Tool.app/Contents/MacOS/tool"));
    EXPECT_EQ(0u, installed.at(main + "Files/sub").find("dir 0755"));
    EXPECT_EQ(0u, installed.at(main + "setup.app/Contents/MacOS/setup.bin").find("file 0755"));
    EXPECT_EQ(0u, installed.at(main + "setup.app/Contents/Resources/strings.xml").find("file 0644"));
    EXPECT_EQ(0u, installed.count(main + "setup.app/Contents/Resources/setup.dat"));
    EXPECT_TRUE(WorkFiles(installed).empty());

    YXmlItem state;
    state.LoadFile(Text(Main("setup.state")));
    std::vector<YInstallRecordItem> record;
    ASSERT_TRUE(YReadInstallRecord(state, record));
    std::map<std::string, std::string> recorded;
    for (const YInstallRecordItem& item : record)
        recorded[Utf8(item.path)] = item.type == YInstallRecordItem::kFile   ? std::to_string(item.size) + " " + Utf8(item.md5)
                                    : item.type == YInstallRecordItem::kLink ? "link " + Utf8(item.target)
                                                                             : "dir";
    EXPECT_EQ("5 2C1743A391305FBF367DF8E4F069F9F9", recorded[Main("Files/a.txt")]);
    EXPECT_EQ("dir", recorded[ytest::RootDir() + kMain]);
    EXPECT_EQ("link " + Main("Files/a.txt"), recorded[ytest::RootDir() + kMenu + "/Tools/Tool"]);
    EXPECT_EQ(0u, recorded.count(Main("setup.state")));

    Uninstall uninstall;
    uninstall.window.Run();
    EXPECT_EQ(0, uninstall.thread.context.failures);
    EXPECT_EQ(before, Take());
}

TEST(YSafeRunTest, WhatTheUserAddedOrChangedSurvivesUninstallingAndIsNamed) {
    ASSERT_EQ("", Install());
    ytest::WriteFile(Main("Files/notes.txt"), "mine");
    ytest::WriteFile(Main("Files/a.txt"), "alpha, edited");
    YFile::DeleteTree(Text(Main("Files/sub")));
    ytest::WriteFile(Main("Files/sub"), "a file where a folder was");
    Uninstall uninstall;
    uninstall.window.Run();
    EXPECT_EQ("mine", ytest::ReadFile(Main("Files/notes.txt")));
    EXPECT_EQ("alpha, edited", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_EQ("a file where a folder was", ytest::ReadFile(Main("Files/sub")));
    EXPECT_FALSE(YFile::Exists(Text(Main("Files/Tool.app"))));
    std::vector<std::string> kept;
    for (int32 i = 0; i < uninstall.thread.keptItems.count; ++i) kept.push_back(Utf8(uninstall.thread.keptItems[i]));
    EXPECT_EQ((std::vector<std::string>{Main("Files/sub"), Main("Files/a.txt"), Main("Files/notes.txt")}), kept);
    EXPECT_EQ(std::vector<std::string>(), uninstall.Left());
    EXPECT_EQ(0, uninstall.thread.context.failures);
    // What is the person's does not keep the product.
    EXPECT_FALSE(YFile::Exists(Text(Main("setup.state"))));
    EXPECT_FALSE(YFile::Exists(Text(Main("setup.app"))));
    EXPECT_TRUE(WorkFiles(Take()).empty());
}

// Folders that were there before the installation stay after the
// uninstallation without being named: those holding a person's file,
// however deep, and the folders above them.
TEST(YSafeRunTest, FoldersAPersonKeepsFilesInStayUnnamed) {
    ytest::WriteFile(Main("Files/kept/deeper/notes.txt"), "mine");
    const Snapshot before = Take();
    ASSERT_EQ("", Install());
    Uninstall uninstall;
    uninstall.window.Run();
    EXPECT_EQ(std::vector<std::string>(), uninstall.Left());
    EXPECT_EQ(0, uninstall.thread.context.failures);
    EXPECT_EQ(before, Take()) << Differences(Take(), before);
}

TEST(YSafeRunTest, ALinkOnTheWayIsNeverFollowed) {
    const struct {
        const char* name;
        std::string link;  // made to point at "outside"
    } cases[] = {
        {"the product folder", ytest::RootDir() + kMain},
        {"a folder inside it", Main("Files/sub")},
        {"a folder above it", ytest::RootDir() + "/Applications"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        // The system's /run there, where the lock of the product the link
        // leads outside the root folder would lie: the link itself refuses.
        YFile::CreatePath(Text(ytest::RootDir() + "/run"));
        ClearDir(T("outside"));
        ytest::WriteFile(T("outside/b.txt"), "the user's");
        ytest::WriteFile(T("outside/Files/a.txt"), "the user's");
        YFile::CreatePath(YPath::GetParent(Text(c.link)));
        ASSERT_EQ(0, symlink(T("outside").c_str(), c.link.c_str()));
        const Snapshot before = Take();
        const std::string error = Install();
        EXPECT_NE(std::string::npos, error.find("holds a symbolic link.")) << error;
        EXPECT_EQ(before, Take());
    }

    // A link put in an installed folder's place after installing.
    EmptySandboxFolder(ytest::RootDir());
    ClearDir(T("outside"));
    ASSERT_EQ("", Install());
    ytest::WriteFile(T("outside/b.txt"), "betabetabeta");  // as recorded
    YFile::DeleteTree(Text(Main("Files/sub")));
    ASSERT_EQ(0, symlink(T("outside").c_str(), Main("Files/sub").c_str()));
    Uninstall uninstall;
    uninstall.window.Run();
    EXPECT_EQ("betabetabeta", ytest::ReadFile(T("outside/b.txt")));
    EXPECT_EQ(T("outside"), LinkTarget(Main("Files/sub")));
}

TEST(YSafeRunTest, AShortcutNamedLikeALaterShortcutFolderLetsNothingThrough) {
    ytest::WriteFile(T("outside/keep.txt"), "x");
    const Snapshot before = Take();
    const std::string error = Install(R"(<setup name="Product">
      <files enabled="1" destination="{programfiles}/Product"><file name="a.txt" op="create" data="a"/></files>
      <shortcut name="Tools" destination=")" + T("outside") + R"("/>
      <shortcutdirectory name="Tools"><shortcut name="Tool" destination="{programfiles}/Product/a.txt"/></shortcutdirectory>
    </setup>)");
    EXPECT_NE(std::string::npos, error.find("holds a symbolic link.")) << error;
    EXPECT_EQ(before, Take());
}

// A fault at one step of an installation: the snapshot is the one before,
// empty or that of an earlier installation whose files the run replaces.
TEST(YSafeRunTest, AFaultAtAnyStepLeavesTheStateBeforeTheInstallation) {
    using YPlatform::FileOp;
    const std::string menu = ytest::RootDir() + kMenu;
    const struct {
        std::string path;
        FileOp op;
        int error;
        bool earlier;
    } faults[] = {
        {Main("Files/a.txt"), FileOp::Open, EACCES, false},
        {Main("Files/sub/b.txt"), FileOp::Write, ENOSPC, false},
        {Main("Files/sub/b.txt"), FileOp::Flush, EIO, false},
        // The folder itself, synced before the commit.
        {Main("Files/sub"), FileOp::Flush, EIO, false},
        {Main("Files/Tool.app/Contents/MacOS"), FileOp::CreateFolder, EACCES, false},
        {Main("setup.app/Contents/MacOS/setup.bin"), FileOp::Write, ENOSPC, false},
        {Main("setup.state"), FileOp::Flush, EIO, false},
        {Main("setup.state"), FileOp::Rename, EIO, false},
        {menu + "/Tools", FileOp::CreateFolder, EACCES, false},
        {Main("Files/a.txt.ysetup-new"), FileOp::Open, EACCES, true},
        {Main("Files/sub/b.txt"), FileOp::Rename, EIO, true},
        {Main("Files/sub"), FileOp::Flush, EIO, true},
        {Main("setup.state"), FileOp::Rename, EIO, true},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.path + " " + std::to_string(int(f.op)) + (f.earlier ? " over an earlier installation" : ""));
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        if (f.earlier) {
            ASSERT_EQ("", Install());
        }
        const Snapshot before = Take();
        YPlatform::FailFileOperation(f.path, f.error, f.op);
        EXPECT_NE("", Install());
        YPlatform::ClearFileFaults();
        EXPECT_EQ(before, Take());
    }
}

TEST(YSafeRunTest, AKilledRunIsUndoneOrFinishedByTheNextRun) {
    using YPlatform::FileOp;
    // Killed before the installation committed: undone.
    const struct {
        std::string path;
        FileOp op;
    } points[] = {
        {Main("Files/sub/b.txt"), FileOp::Write},
        {Main("setup.state.ysetup-new"), FileOp::Open},
        {Main("setup.state"), FileOp::Rename},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.path);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        const Snapshot before = Take();
        ASSERT_TRUE(KilledAt(p.path, p.op, [] { Install(); }));
        EXPECT_FALSE(YFile::Exists(Text(Main("setup.state"))));
        YInstallRun::Recover(Text(ytest::RootDir() + kMain));
        EXPECT_EQ(before, Take());
    }

    // Killed after it committed, while letting go of what it replaced: the
    // next installation finishes it and leaves no work file.
    EmptySandboxFolder(ytest::RootDir());
    ASSERT_EQ("", Install());
    ASSERT_TRUE(KilledAt(Main("Files/a.txt.ysetup-old"), FileOp::Remove, [] { Install(); }));
    EXPECT_TRUE(YFile::Exists(Text(Main("setup.state"))));
    ASSERT_EQ("", Install());
    const Snapshot installed = Take();
    EXPECT_TRUE(WorkFiles(installed).empty());

    // Killed in the middle of an uninstallation: the next run puts back what
    // it had set aside.
    ASSERT_TRUE(KilledAt(Main("Files/sub/b.txt"), FileOp::Rename, [] {
        Uninstall uninstall;
        uninstall.window.Run();
    }));
    EXPECT_NE(installed, Take());
    YInstallRun::Recover(Text(ytest::RootDir() + kMain));
    EXPECT_EQ(installed, Take());
}

// Memory runs out during an uninstallation, and again while it is undone:
// the run ends with its failure instead of ending the process, and leaves its
// journal for the next start, which puts everything back.
TEST(YSafeRunTest, AnUndoThatRunsOutOfMemoryLeavesItsJournalForTheNextStart) {
    using YPlatform::FileOp;
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ASSERT_EQ("", Install());
    const Snapshot installed = Take();
    const pid_t child = fork();
    if (child == 0) {
        // Setting a.txt aside fails; b.txt, set aside before it, is the
        // undo's to put back, its second rename.
        YPlatform::FailFileOperation(Main("Files/a.txt"), YPlatform::kOutOfMemory, FileOp::Rename);
        YPlatform::FailFileOperation(Main("Files/sub/b.txt"), YPlatform::kOutOfMemory, FileOp::Rename, 1);
        // Run here, on this thread, so that the failure reaches this test.
        struct Here : YUninstallThread {
            int32 Run() { return Thread(); }
        } uninstall;
        YXmlItem state;
        state.LoadFile(Text(Main("setup.state")));
        uninstall.state = &state;
        uninstall.mainFolder = state.GetRequiredAttribute(YString("mainpath"));
        uninstall.stateFolder = Text(ytest::RootDir() + kMain);
        try {
            uninstall.Run();
        } catch (const std::bad_alloc&) {
            _exit(YPlatform::AnyFileFaults() ? 2 : 0);
        }
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status)) << "2: a fault did not fire, 3: no failure";
    EXPECT_NE(installed, Take());
    YInstallRun::Recover(Text(ytest::RootDir() + kMain));
    EXPECT_EQ(installed, Take());
}

TEST(YSafeRunTest, RunsShowTheirProgressInOrder) {
    ProgressLog log;
    {
        Installation run(kProduct);
        run.thread.progress = &log;
        run.window.Run();
        ASSERT_EQ("", run.errorSeen);
    }
    const std::string files = Main("Files");
    EXPECT_EQ((std::vector<std::string>{
                  "status Checking installation...",
                  "status Copying files...",
                  "item creating file " + files + "/a.txt (0 of 3)",
                  "item creating directory " + files + "/sub (1 of 3)",
                  "item creating file " + files + "/sub/b.txt (1 of 3)",
                  "item creating directory " + files + "/Tool.app (2 of 3)",
                  "item creating directory " + files + "/Tool.app/Contents (2 of 3)",
                  "item creating directory " + files + "/Tool.app/Contents/MacOS (2 of 3)",
                  "item creating file " + files + "/Tool.app/Contents/MacOS/tool (2 of 3)",
                  "status Creating shortcuts...",
              }),
              log.texts);
    // Both bars before each block and after the last: two calls per call.
    EXPECT_EQ(12, log.bars);
    EXPECT_EQ("0..26 at 26", log.lastTotal);

    ProgressLog removing;
    Uninstall uninstall;
    uninstall.thread.progress = &removing;
    uninstall.window.Run();
    EXPECT_EQ((std::vector<std::string>{"status Removing files...", "status Done."}), removing.texts);
    EXPECT_LT(0, removing.bars);
}

TEST(YSafeRunTest, ProductsWithoutADirectoryEachGetTheirOwnMainFolder) {
    std::string mains[2];
    const char* names[] = {"Alpha", "Beta"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = names[i];
        Installation run("<setup name=\"" + name + "\"><files enabled=\"1\" destination=\"{data}/" + name +
                         "/Files\"><file name=\"f.txt\" op=\"create\" data=\"" + name + "\"/></files></setup>");
        run.thread.mainFolder = YSetupMainFolder(*run.library, run.macros);
        mains[i] = Utf8(run.thread.mainFolder);
        run.window.Run();
        ASSERT_EQ("", run.errorSeen);
    }
    EXPECT_EQ(Utf8(YSetupSystemFolder(0)) + "/Alpha", mains[0]);
    const auto uninstall = [&](const std::string& main) {
        int32 failures = -1;
        UninstallIn(main, &failures);
        EXPECT_EQ(0, failures);
    };
    uninstall(mains[0]);
    EXPECT_FALSE(YFile::Exists(Text(mains[0])));
    EXPECT_EQ("Beta", ytest::ReadFile(mains[1] + "/Files/f.txt"));
    EXPECT_TRUE(YFile::Exists(Text(mains[1] + "/setup.state")));
    uninstall(mains[1]);
    // Only the system folder they shared may stay, empty: the first product
    // made it and could not remove it while the second one was there.
    for (const auto& entry : Take())
        EXPECT_EQ(0u, entry.second.find("dir ")) << entry.first;
    EXPECT_FALSE(YFile::Exists(Text(mains[1])));

    YXmlItem withDirectory;
    Parse(withDirectory, R"(<setup name="P"><directory id="main" path="{programfiles}/Chosen"/></setup>)");
    YSetupPathMacros macros;
    macros.CreatePathMacros();
    EXPECT_EQ(ytest::RootDir() + "/Applications/Chosen", Utf8(YSetupMainFolder(withDirectory, macros)));
    YXmlItem badName;
    Parse(badName, R"(<setup name="../x"/>)");
    EXPECT_EQ("Invalid file name \"../x\" in the installation log.",
              MessageOf([&] { YSetupMainFolder(badName, macros); }));
}

TEST(YSafeRunTest, TooLittleFreeSpaceStopsBeforeTheFirstWrite) {
    // More than any test file system holds.
    const std::string huge = R"(<setup name="Product"><files enabled="1" destination="{programfiles}/Product">
      <file name="big" op="create" filesize="9000000000000000000" filestart="0"/></files></setup>)";
    const Snapshot before = Take();
    EXPECT_EQ("Error writing to file \"" + ytest::RootDir() + kMain + "\". Probably disk full.", Install(huge));
    EXPECT_EQ(before, Take());
}

// Large files are digested beside the writing: the check covers every
// block, the last one included, and the record gets the digest.
// What answer() returns, got in a child process; "(no answer)" when the
// child has not ended by a deadline far beyond any run's time, and
// "(ended)" when it ended without one.
std::string AnswerInAChild(const std::function<std::string()>& answer) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string text = answer();
        (void)!write(pipeEnds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(pipeEnds[0]);
            return "(no answer)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string text;
    char block[256];
    for (ssize_t n; (n = read(pipeEnds[0], block, sizeof block)) > 0;) text.append(block, size_t(n));
    close(pipeEnds[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "(ended)";
}

// A folder named by a relative path has no free space to tell: refused at
// once, as every path of a run that is not whole is.
TEST(YSafeRunTest, TheFreeSpaceOfARelativeFolderIsRefused) {
    for (const std::string path : {"Product", "Applications/Product", "./Product/Files", "../Product", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ("Invalid file name \"" + path + "\" in the installation log.", AnswerInAChild([&] {
                      YInstallRun run;
                      return MessageOf([&] { run.FreeSpace(Text(path)); });
                  }));
    }
    // A whole path still tells, from the nearest folder there.
    YInstallRun run;
    EXPECT_LT(0, run.FreeSpace(Text(ytest::RootDir() + "/Not/There/Yet")));
}

TEST(YSafeRunTest, ALargeFileIsCheckedWholeAgainstItsDigest) {
    std::string bytes(5 * 1048576 + 3, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
    std::string damaged = bytes;
    damaged[damaged.size() - 2] ^= 1;
    const std::string target = Main("big.bin");
    struct Case {
        const std::string& data;
        bool whole;
        bool deferred;
    } cases[] = {{bytes, true, false}, {damaged, false, false}, {bytes, true, true}, {damaged, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.whole) + " " + std::to_string(c.deferred));
        YInstallRun run;
        run.deferRenames = c.deferred;
        YMemoryStream data;
        data.Write(c.data.data(), static_cast<int32>(c.data.size()));
        data.Seek(0, YStream::kBegin);
        YMemoryStream scratch;
        std::string error;
        std::string recorded;
        try {
            run.WriteFile(Text(target), data, static_cast<int64>(c.data.size()), Text(Md5Hex(bytes)), 0644, scratch);
            run.Verify();
            ASSERT_FALSE(run.record.empty());
            EXPECT_EQ(target, Utf8(run.record.back().path));
            recorded = Utf8(run.record.back().md5);
            run.Commit();
        } catch (const YException& e) {
            error = Utf8(e.Message());
        }
        if (c.whole) {
            EXPECT_EQ("", error);
            EXPECT_EQ(bytes, ytest::ReadFile(target));
            EXPECT_EQ(Md5Hex(bytes), recorded);
        } else {
            EXPECT_EQ("Resource library file is corrupt.", error);
            run.Rollback();
            EXPECT_NE(0, access((target + ".ysetup-new").c_str(), F_OK));
            EXPECT_EQ(bytes, ytest::ReadFile(target));  // the one before stays
        }
    }
}

// With the renames waiting, one damaged file among large ones fails the run
// at the check before anything is put in place, whichever digest ends first.
TEST(YSafeRunTest, ADamagedLargeFileAmongOthersLeavesNoneInPlace) {
    std::string bytes(4 * 1048576, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
    std::string damaged = bytes;
    damaged[0] ^= 1;
    const std::string* contents[] = {&bytes, &damaged, &bytes};
    YInstallRun run;
    run.deferRenames = true;
    YMemoryStream scratch;
    std::string error;
    try {
        for (int i = 0; i < 3; ++i) {
            YMemoryStream data;
            data.Write(contents[i]->data(), static_cast<int32>(contents[i]->size()));
            data.Seek(0, YStream::kBegin);
            run.WriteFile(Text(Main("part" + std::to_string(i))), data, static_cast<int64>(bytes.size()),
                          Text(Md5Hex(bytes)), 0644, scratch);
        }
        run.Commit();
    } catch (const YException& e) {
        error = Utf8(e.Message());
    }
    EXPECT_EQ("Resource library file is corrupt.", error);
    run.Rollback();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(0, access(Main("part" + std::to_string(i)).c_str(), F_OK)) << i;
        EXPECT_NE(0, access((Main("part" + std::to_string(i)) + ".ysetup-new").c_str(), F_OK)) << i;
    }
}

// With the renames waiting, a stored entry of a library file is copied
// inside the kernel: the bytes arrive whole, the progress and the entry's
// position follow them, and a damaged entry is still caught by its digest,
// whether that started with the writing or ahead of it.
TEST(YSafeRunTest, AStoredLargeEntryIsCopiedWholeAndChecked) {
    const std::string bytes = Repeat("0123456789abcdef", 327680);
    std::unique_ptr<YLargeResourceLibrary> library = BuildLibrary(
        R"(<setup><files><file name="big.bin" op="create" data="0123456789abcdef" repeat="327680"/></files></setup>)",
        0, "stored.dat");
    YXmlItem& entry = *library->FindSubItem(YString("files"))->Child(0);
    const std::string target = Main("big.bin");
    const std::pair<bool, bool> cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        const bool damaged = c.first;
        const bool ahead = c.second;
        SCOPED_TRACE(std::to_string(damaged) + " " + std::to_string(ahead));
        if (damaged) {
            const int fd = open(T("stored.dat").c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            const off_t at = static_cast<off_t>(YString::ToInt64(entry.GetAttribute(YString("filestart"), YString()), 10));
            ASSERT_EQ(1, pwrite(fd, "#", 1, at + 4096));
            close(fd);
        }
        YInstallRun run;
        run.deferRenames = true;
        if (ahead) {
            std::unique_ptr<YLargeResourceLibraryStream> early(library->OpenResource(entry, false));
            run.DigestAhead(*early, static_cast<int64>(bytes.size()));
        }
        std::unique_ptr<YLargeResourceLibraryStream> data(library->OpenResource(entry, false));
        YMemoryStream scratch;
        int64 reported = 0;
        std::string error;
        try {
            run.WriteFile(Text(target), *data, static_cast<int64>(bytes.size()), Text(Md5Hex(bytes)), 0644, scratch,
                          [&](int64 n) { reported += n; });
            EXPECT_EQ(static_cast<int64>(bytes.size()), data->GetPosition());
            EXPECT_EQ(static_cast<int64>(bytes.size()), reported);
            run.Commit();
        } catch (const YException& e) {
            error = Utf8(e.Message());
        }
        if (!damaged) {
            EXPECT_EQ("", error);
            EXPECT_EQ(bytes, ytest::ReadFile(target));
            ASSERT_FALSE(run.record.empty());
            EXPECT_EQ(Md5Hex(bytes), Utf8(run.record.back().md5));
        } else {
            EXPECT_EQ("Resource library file is corrupt.", error);
            run.Rollback();
            EXPECT_NE(0, access((target + ".ysetup-new").c_str(), F_OK));
            EXPECT_EQ(bytes, ytest::ReadFile(target));
        }
    }
}

// A folder the run removed is made again for a later file in it, not
// written into through a handle on the removed one.
TEST(YSafeRunTest, AFolderTheRunRemovedIsMadeAgainForALaterFile) {
    YInstallRun run;
    run.MakeFolders(Text(Main("gone")));
    run.WriteBytes(Text(Main("kept.txt")), "k", 1, 0644);
    EXPECT_TRUE(run.RemoveFolder(Text(Main("gone"))));
    EXPECT_NE(0, access(Main("gone").c_str(), F_OK));
    run.WriteBytes(Text(Main("gone/back.txt")), "back", 4, 0644);
    run.Commit();
    EXPECT_EQ("back", ytest::ReadFile(Main("gone/back.txt")));
}

// What a run wrote into a folder it made goes with its undo; a file that
// appeared there meanwhile stops the run and stays, whether it was written
// as it went or its renames waited.
TEST(YSafeRunTest, AFileThatAppearsInAFolderTheRunMadeStopsItAndStays) {
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        EmptySandboxFolder(ytest::RootDir());
        YInstallRun run;
        run.deferRenames = deferred;
        run.MakeFolders(Text(Main("made")));
        run.WriteBytes(Text(Main("made/ours.txt")), "ours", 4, 0644);
        ytest::WriteFile(Main("made/theirs.txt"), "theirs");
        EXPECT_EQ("File \"" + Main("made/theirs.txt") +
                      "\" could not be created. Make sure there is no write-protected file already existing.",
                  MessageOf([&] { run.WriteBytes(Text(Main("made/theirs.txt")), "x", 1, 0644); }));
        run.Rollback();
        EXPECT_EQ("theirs", ytest::ReadFile(Main("made/theirs.txt")));
        EXPECT_NE(0, access(Main("made/ours.txt").c_str(), F_OK));
    }
}

// The real path of a snapshot entry.
std::string PathOf(const std::string& entry) {
    if (entry.compare(0, 5, "root/") == 0) return ytest::RootDir() + "/" + entry.substr(5);
    if (entry.compare(0, 5, "home/") == 0) return ytest::HomeDir() + "/" + entry.substr(5);
    return T(entry);
}

// Every second link the run could try to make beside an entry of the
// snapshot is refused with error: a file system without hard links.
void RefuseSecondLinks(const Snapshot& snapshot, int error) {
    for (const auto& entry : snapshot)
        YPlatform::FailFileOperation(PathOf(entry.first) + ".ysetup-old", error, YPlatform::FileOp::Link);
}

// The file at path, made without a name, can be named neither by its
// descriptor nor through /proc.
void RefuseNaming(const std::string& path) {
    YPlatform::FailFileOperation(path, ENOENT, YPlatform::FileOp::Link);
    YPlatform::FailFileOperation(YPlatform::SafeFolder::kOwnDescriptors, ENOENT, YPlatform::FileOp::Open);
}

// Where the process cannot name a file made without a name, the file is
// written whole all the same: through a work copy, and the later ones under
// work names. Where only its descriptor cannot be linked, /proc names it.
TEST(YSafeRunTest, AnInstallationWhereNoUnnamedFileCanBeNamedWritesEveryFileWhole) {
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ASSERT_EQ("", Install());
    const Snapshot plain = Take();
    for (const bool process : {false, true}) {
        SCOPED_TRACE(process ? "through /proc" : "neither way");
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        if (process) {
            YPlatform::FailFileOperation(Main("Files/a.txt"), ENOENT, YPlatform::FileOp::Link);
        } else {
            RefuseNaming(Main("Files/a.txt"));
        }
        EXPECT_EQ("", Install());
        // Each way refused was met.
        EXPECT_FALSE(YPlatform::AnyFileFaults());
        YPlatform::ClearFileFaults();
        EXPECT_EQ(plain, Take());
    }
}

// Where the file system makes no second link, what an uninstallation
// deletes at its commit is renamed aside then, and nothing stays. Where a
// file can get no second name at all, the uninstallation does not say it
// completed: a file named in its note stays with the state, and a state
// that cannot go ends it with an error and everything installed.
TEST(YSafeRunTest, AnUninstallationWhereHardLinksAreRefusedEndsWholeOrSaysWhatStayed) {
    using YPlatform::FileOp;
    const std::string copy = Main("setup.app/Contents/MacOS/setup.bin");
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    const Snapshot empty = Take();
    ASSERT_EQ("", Install());
    const Snapshot installed = Take();
    for (const int error : {EPERM, EXDEV, EOPNOTSUPP, EMLINK}) {
        SCOPED_TRACE(error);
        Restore(installed);
        RefuseSecondLinks(installed, error);
        Uninstall uninstall;
        uninstall.window.Run();
        YPlatform::ClearFileFaults();
        EXPECT_EQ("", uninstall.thread.error);
        EXPECT_EQ(0, uninstall.thread.context.failures);
        EXPECT_EQ(empty, Take());
    }

    // No second link, and the rename refused too: nothing went.
    const struct {
        const char* name;
        std::string path;
    } refused[] = {{"the installed copy", copy}, {"the state", Main("setup.state")}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        Restore(installed);
        RefuseSecondLinks(installed, EPERM);
        YPlatform::FailFileOperation(r.path, EIO, FileOp::Rename);
        Uninstall uninstall;
        uninstall.window.Run();
        YPlatform::ClearFileFaults();
        EXPECT_EQ("Could not delete file \"" + r.path + "\".", uninstall.thread.error);
        EXPECT_EQ(installed, Take());
    }

    // A second link that fails for another reason than the file system's:
    // the installed copy stays, named, with the state that names it; the
    // state that cannot go ends the run with everything installed.
    Restore(installed);
    YPlatform::FailFileOperation(copy + ".ysetup-old", EIO, FileOp::Link);
    {
        Uninstall uninstall;
        uninstall.window.Run();
        const std::vector<std::string> left = uninstall.Left();
        EXPECT_EQ("", uninstall.thread.error);
        EXPECT_NE(left.end(), std::find(left.begin(), left.end(), copy));
        EXPECT_EQ(int32(left.size()), uninstall.thread.context.failures);
    }
    EXPECT_EQ(installed.at("root/Applications/Product/setup.app/Contents/MacOS/setup.bin"),
              Take()["root/Applications/Product/setup.app/Contents/MacOS/setup.bin"]);
    EXPECT_EQ(0, access(Main("setup.state").c_str(), F_OK));
    {
        Uninstall again;
        again.window.Run();
        EXPECT_EQ(0, again.thread.context.failures);
    }
    EXPECT_EQ(empty, Take());

    Restore(installed);
    YPlatform::FailFileOperation(Main("setup.state.ysetup-old"), EIO, FileOp::Link);
    {
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ("Could not delete file \"" + Main("setup.state") + "\".", uninstall.thread.error);
    }
    YPlatform::ClearFileFaults();
    EXPECT_EQ(installed, Take());
}

}  // namespace

// --- Kill points ----------------------------------------------------------------

namespace killing {

const std::string kUpdatable = std::string(kProduct).replace(std::string(kProduct).find("<setup name=\"Product\">"),
                                                             22, "<setup name=\"Product\" time=\"2024-01-10 12:00:00\">");

const char* const kUpdatePackage = R"(<setup><files>
  <file name="a.txt" op="update" data="ALPHA"/>
  <file name="c.txt" op="create" data="gamma"/>
  <dir name="more" op="create"><file name="d.txt" op="create" data="delta"/></dir>
</files></setup>)";

class Updater : public YUpdateInstaller {
public:
    explicit Updater(YSetupFeedback& feedback) : YUpdateInstaller(feedback) {}
    bool IsPackageMarked(int32) override { return false; }
};

// An update item run by the installed copy, from the main folder. Dated in
// the past: a release the product had ahead of the clock stops the next run
// with administrator rights.
void Update(const std::string& package = kUpdatePackage, const std::string& time = "2026-01-01 00:00:00") {
    YFile::SetCurrentDirectory(Text(ytest::RootDir() + kMain));
    {
        ytest::ScriptedFeedback feedback;
        Updater updater(feedback);
        YXmlItem item;
        Parse(item, "<update name=\"Fix\" time=\"" + time + "\"/>");
        BuildLibrary(package, 0, "update.build");
        YFileStream package(Text(T("update.build")), YFileStream::kRead);
        updater.InstallUpdate(item, package);
    }
    YFile::SetCurrentDirectory(Text(ytest::TempDir()));
}

void RunUninstall() {
    Uninstall uninstall;
    uninstall.window.Run();
}

enum Kind { kInstalling, kUpdating, kUninstalling };

// The copy of the installer that a person starts from the product.
const std::string kCopy = "/setup.app/Contents/MacOS/setup.bin";

}  // namespace killing

// A run killed at any file operation or journal line, then a start of the
// installed copy (or of the bundle when the copy cannot start): the product
// ends as it was before the run or as the run would have left it, with
// nothing of the killed run left behind. An uninstallation killed before it
// committed leaves the installed copy and its links able to start.
TEST(YSafeRunTest, EveryKillPointEndsWholeOrGoneAfterTheNextStart) {
    using namespace killing;
    using YPlatform::FileOp;
    const std::string main = ytest::RootDir() + kMain;
    const std::string journal = main + "/.ysetup-journal";
    const std::string menu = ytest::RootDir() + kMenu;
    const std::string top = ytest::RootDir() + "/Applications";
    struct Point {
        Kind kind;
        std::string path;
        FileOp op;
        int skip;
        // The file system makes no second link: what goes at the commit is
        // renamed aside as the run commits.
        bool noLinks = false;
        // The process can name no file made without a name (no right to
        // link a descriptor, no /proc): the first is named through a work
        // copy, the later ones are written under work names.
        bool noNaming = false;
    };
    std::vector<Point> points = {
        // Files written under their own names in the folders the run made:
        // killed as one is created, before its first byte, halfway through.
        {kInstalling, main + "/Files/a.txt", FileOp::Open, 0},
        {kInstalling, main + "/Files/a.txt", FileOp::Write, 0},
        {kInstalling, main + "/Files/sub", FileOp::CreateFolder, 0},
        {kInstalling, main + "/Files/sub/b.txt", FileOp::Write, 0},
        // Programs, the installed copy's above all, are written under a
        // work name and renamed once whole.
        {kInstalling, main + "/Files/Tool.app/Contents/MacOS/tool.ysetup-new", FileOp::Open, 0},
        {kInstalling, main + "/Files/Tool.app/Contents/MacOS/tool", FileOp::Rename, 0},
        {kInstalling, main + kCopy, FileOp::Write, 0},
        {kInstalling, main + kCopy, FileOp::Rename, 0},
        // Folders are made under a work name and named once their identity
        // is noted: killed at the naming, in the folders that will hold the
        // journal too.
        {kInstalling, top, FileOp::Rename, 0},
        // A folder made in one the run made is made under its own name and
        // its identity noted after: killed between the two, in the folders
        // that will hold the journal too (the main folder is made in the
        // folder made just before it).
        {kInstalling, main, FileOp::SetMode, 0},
        {kInstalling, main + "/Files", FileOp::SetMode, 0},
        {kInstalling, main + "/Files/sub", FileOp::SetMode, 0},
        {kInstalling, main + "/Files/Tool.app/Contents", FileOp::SetMode, 0},
        {kInstalling, menu, FileOp::SetMode, 0},
        {kInstalling, menu + "/Tools", FileOp::Rename, 0},
        {kUpdating, main + "/Files/more", FileOp::Rename, 0},
        // Every file written, before the sync that precedes the commit.
        {kInstalling, main + "/Files/sub", FileOp::Flush, 0},
        {kInstalling, menu + "/Tools/Tool", FileOp::Link, 0},
        {kInstalling, menu + "/Tools/Tool", FileOp::Rename, 0},
        {kInstalling, main + "/setup.state.ysetup-new", FileOp::Open, 0},
        {kInstalling, main + "/setup.state", FileOp::Rename, 0},
        // The last whole state, written after the state.
        {kInstalling, main + "/setup.state.backup.ysetup-new", FileOp::Open, 0},
        {kInstalling, main + "/setup.state.backup", FileOp::Rename, 0},
        {kInstalling, journal, FileOp::Remove, 0},
        {kUpdating, main + "/Files/a.txt.ysetup-new", FileOp::Open, 0},
        {kUpdating, main + "/Files/a.txt", FileOp::Rename, 0},
        {kUpdating, main + "/Files/a.txt", FileOp::Rename, 1},
        {kUpdating, main + "/Files/c.txt", FileOp::Rename, 0},
        {kUpdating, main + "/Files/more/d.txt", FileOp::Open, 0},
        {kUpdating, main + "/Files/more/d.txt", FileOp::Write, 0},
        {kUpdating, main + "/Files/more", FileOp::Flush, 0},
        {kUpdating, main + "/setup.state.ysetup-new", FileOp::Open, 0},
        {kUpdating, main + "/setup.state", FileOp::Rename, 0},
        {kUpdating, main + "/setup.state", FileOp::Rename, 1},
        {kUpdating, main + "/Files/a.txt.ysetup-old", FileOp::Remove, 0},
        {kUpdating, main + "/setup.state.ysetup-old", FileOp::Remove, 0},
        {kUpdating, main + "/setup.state.backup.ysetup-new", FileOp::Open, 0},
        {kUpdating, main + "/setup.state.backup", FileOp::Rename, 1},
        {kUpdating, main + "/setup.state.backup.ysetup-old", FileOp::Remove, 0},
        {kUpdating, journal, FileOp::Remove, 0},
        {kUninstalling, menu + "/Tools/Tool", FileOp::ReadLink, 0},
        {kUninstalling, main + "/Files/Tool.app/Contents/MacOS/tool", FileOp::Rename, 0},
        {kUninstalling, main + "/Files/sub/b.txt", FileOp::Rename, 0},
        {kUninstalling, main + "/Files/a.txt", FileOp::Rename, 0},
        {kUninstalling, main + "/Files/sub/b.txt.ysetup-old", FileOp::Remove, 0},
        {kUninstalling, main + "/Files/a.txt.ysetup-old", FileOp::Remove, 0},
        {kUninstalling, main + "/Files/sub", FileOp::Remove, 0},
        {kUninstalling, menu + "/Tools/Tool", FileOp::Remove, 0},
        {kUninstalling, main + kCopy + ".ysetup-old", FileOp::Link, 0},
        {kUninstalling, main + kCopy, FileOp::Remove, 0},
        {kUninstalling, main + kCopy + ".ysetup-old", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.app", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.state", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.state.backup", FileOp::Remove, 0},
        {kUninstalling, journal, FileOp::Remove, 0},
        {kUninstalling, main, FileOp::Remove, 0},
        {kUninstalling, top, FileOp::Remove, 0},
        {kUninstalling, top + ".ysetup-journal", FileOp::Open, 0},
        {kUninstalling, top + ".ysetup-journal", FileOp::Remove, 0},
        // Every other removal once the uninstallation committed.
        {kUninstalling, main + "/Files/Tool.app/Contents/MacOS/tool.ysetup-old", FileOp::Remove, 0},
        {kUninstalling, main + "/Files/Tool.app/Contents/MacOS", FileOp::Remove, 0},
        {kUninstalling, main + "/Files/Tool.app/Contents", FileOp::Remove, 0},
        {kUninstalling, main + "/Files/Tool.app", FileOp::Remove, 0},
        {kUninstalling, main + "/Files", FileOp::Remove, 0},
        {kUninstalling, menu + "/Uninstall", FileOp::Remove, 0},
        {kUninstalling, menu + "/Tools", FileOp::Remove, 0},
        {kUninstalling, menu, FileOp::Remove, 0},
        {kUninstalling, ytest::RootDir() + "/Library/Application Support/Sorvanta", FileOp::Remove, 0},
        {kUninstalling, ytest::RootDir() + "/Library/Application Support", FileOp::Remove, 0},
        {kUninstalling, ytest::RootDir() + "/Library", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.app/Contents/Resources/strings.xml", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.app/Contents/Resources", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.app/Contents/MacOS", FileOp::Remove, 0},
        {kUninstalling, main + "/setup.app/Contents", FileOp::Remove, 0},
        // The look at the side journal's name before it is made.
        {kUninstalling, top + ".ysetup-journal", FileOp::Stat, 0},
        // A link's second name, once its own name went.
        {kUninstalling, menu + "/Tools/Tool.ysetup-old", FileOp::Remove, 0},
        // Without hard links: each rename aside as the run commits (the
        // state first), then the removals once committed.
        {kUninstalling, main + "/setup.state", FileOp::Rename, 0, true},
        {kUninstalling, main + kCopy, FileOp::Rename, 0, true},
        {kUninstalling, menu + "/Tools/Tool", FileOp::Rename, 0, true},
        {kUninstalling, main + "/setup.app/Contents/Resources/strings.xml", FileOp::Rename, 0, true},
        {kUninstalling, main + "/setup.state.ysetup-old", FileOp::Remove, 0, true},
        {kUninstalling, main + kCopy + ".ysetup-old", FileOp::Remove, 0, true},
        {kUninstalling, menu + "/Tools/Tool.ysetup-old", FileOp::Remove, 0, true},
        {kUninstalling, main + "/setup.app", FileOp::Remove, 0, true},
        {kUninstalling, journal, FileOp::Remove, 0, true},
        {kInstalling, main + "/Files/a.txt.ysetup-new", FileOp::Open, 0, false, true},
        {kInstalling, main + "/Files/a.txt", FileOp::Write, 1, false, true},
        {kInstalling, main + "/Files/a.txt.ysetup-new", FileOp::Rename, 0, false, true},
        {kInstalling, main + "/Files/sub/b.txt.ysetup-new", FileOp::Open, 0, false, true},
        {kInstalling, main + "/Files/sub/b.txt.ysetup-new", FileOp::Rename, 0, false, true},
    };
    // Each line of the journal in turn, up to the first one that the run
    // never writes: that run goes through to its end.
    constexpr int kLines = 80;
    for (Kind kind : {kInstalling, kUpdating, kUninstalling})
        for (int line = 0; line < kLines; ++line) points.push_back(Point{kind, journal, FileOp::Write, line});
    int linesKilled[] = {0, 0, 0};
    bool linesEnded[] = {false, false, false};

    const char* const names[] = {"install", "update", "uninstall"};
    // The root and home folders are there, as on any system.
    const auto clear = [] {
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
    };
    // The product before and after each kind of run, when nothing kills it.
    clear();
    const Snapshot empty = Take();
    ASSERT_EQ("", Install(kUpdatable));
    const Snapshot installed = Take();
    Update();
    const Snapshot updated = Take();
    const Snapshot befores[] = {empty, installed, installed};
    const Snapshot afters[] = {installed, updated, empty};
    for (const Point& p : points) {
        const bool line = p.path == journal && p.op == FileOp::Write;
        if (line && linesEnded[p.kind]) continue;
        SCOPED_TRACE(std::string(names[p.kind]) + " " + p.path + " op " + std::to_string(int(p.op)) + " skip " +
                     std::to_string(p.skip) + (p.noLinks ? " without hard links" : "") +
                     (p.noNaming ? " without naming" : ""));
        Restore(befores[p.kind]);
        ASSERT_EQ(befores[p.kind], Take());
        const Snapshot& before = befores[p.kind];
        const Snapshot& after = afters[p.kind];
        const bool killed = KilledAt(p.path, p.op, [&] {
            if (p.noLinks) RefuseSecondLinks(before, EPERM);
            if (p.noNaming) RefuseNaming(main + "/Files/a.txt");
            if (p.kind == kInstalling) Install(kUpdatable);
            if (p.kind == kUpdating) Update();
            if (p.kind == kUninstalling) RunUninstall();
        }, p.skip);
        if (line && !killed) {
            linesEnded[p.kind] = true;
            EXPECT_EQ(after, Take());
            continue;
        }
        ASSERT_TRUE(killed);
        if (line) ++linesKilled[p.kind];
        if (p.kind == kUninstalling && access(journal.c_str(), F_OK) == 0 &&
            ytest::ReadFile(journal).find("\nC\n") == std::string::npos) {
            // Not committed: the person can start the installed copy, also
            // from its links. Without hard links the commit may have begun
            // renaming them aside: the installer the person installed from
            // puts them back.
            const std::string copy = main + kCopy;
            const std::string link = menu + "/Tools/Tool";
            const bool aside = p.noLinks && access(copy.c_str(), F_OK) != 0;
            EXPECT_EQ("installer", ytest::ReadFile(aside ? copy + ".ysetup-old" : copy));
            const bool linkAside = p.noLinks && LinkTarget(link) == "(no link)";
            EXPECT_EQ(main + "/Files/a.txt", LinkTarget(linkAside ? link + ".ysetup-old" : link));
        }
        if (p.kind == kUninstalling && access((main + "/setup.state").c_str(), F_OK) == 0) {
            // While the product's state says it is installed, its installed
            // copy is there to start, and finishes or undoes the run.
            EXPECT_EQ(0, access((main + kCopy).c_str(), F_OK));
        }
        const bool committed = p.kind == kUninstalling && access(journal.c_str(), F_OK) == 0 &&
                               ytest::ReadFile(journal).find("\nC\n") != std::string::npos;
        // Whatever the kill cut short, the installed copy's program is whole
        // or not there: a half-written one would crash when started.
        if (access((main + kCopy).c_str(), F_OK) == 0) {
            EXPECT_EQ("installer", ytest::ReadFile(main + kCopy));
        }
        // The start: the installed copy when it can start, otherwise the
        // bundle, which knows the main folder from its definition. Either
        // begins by finishing or undoing what was killed there.
        YInstallRun::Recover(Text(main));
        const Snapshot now = Take();
        EXPECT_TRUE(now == before || now == after) << Differences(now, before) << "\n--- or\n" << Differences(now, after);
        // A committed uninstallation is finished: nothing is left of it.
        if (committed) {
            EXPECT_EQ(after, now) << Differences(now, after);
        }
        EXPECT_TRUE(WorkFiles(now).empty());
        if (p.kind == kUninstalling && now == before) {
            // Undone: the installed copy can uninstall once more, to the end.
            RunUninstall();
            EXPECT_EQ(empty, Take());
        }
    }
    for (Kind kind : {kInstalling, kUpdating, kUninstalling}) {
        SCOPED_TRACE(names[kind]);
        EXPECT_TRUE(linesEnded[kind]);
        EXPECT_LE(4, linesKilled[kind]);
    }
}

// Killed after a folder was made in one the run made, before its identity
// was noted: the journal (or the note beside the folders that will hold it)
// names the folder last, and the next start removes it with the rest.
TEST(YSafeRunTest, AFolderKilledBeforeItsIdentityIsNotedInARunsOwnFolderGoes) {
    using namespace killing;
    using YPlatform::FileOp;
    const std::string main = ytest::RootDir() + kMain;
    for (const std::string& folder : {main, main + "/Files/sub", ytest::RootDir() + kMenu}) {
        SCOPED_TRACE(folder);
        EmptySandboxFolder(ytest::RootDir());
        const Snapshot empty = Take();
        ASSERT_TRUE(KilledAt(folder, FileOp::SetMode, [] { Install(kUpdatable); }));
        EXPECT_TRUE(YPlatform::IsFolder(folder));
        if (folder == main) {
            // Before the journal: the note of the folders that will hold it.
            const std::string side = ytest::ReadFile(ytest::RootDir() + "/Applications.ysetup-journal");
            EXPECT_EQ(0u, side.find("d\t" + main + "\t\n")) << side;
        } else {
            const std::string text = ytest::ReadFile(main + "/.ysetup-journal");
            ASSERT_LT(1u, text.size());
            const std::string last = text.substr(text.find_last_of('\n', text.size() - 2) + 1);
            EXPECT_EQ('d', last[0]) << last;
            const std::string name = folder.substr(folder.find_last_of('/'));
            EXPECT_EQ(name + "\t\n", last.substr(last.size() - name.size() - 2)) << last;
        }
        YInstallRun::Recover(Text(main));
        EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
    }
}

// Empty sandbox folders but for one document of the person's: the state a
// killed run's next start must come back to.
Snapshot OnlyAPersonsLetter() {
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ytest::WriteFile(ytest::HomeDir() + "/Documents/letter.txt", "dear");
    return Take();
}

// A power cut after an installation had written every file, its journal
// losing its tail: recovery undoes what the journal still names, the next
// installation takes a file that holds exactly what it writes there as the
// product's (not as the person's, to keep aside and put back), and the
// uninstallation after it leaves no file of the product behind. A journal
// cut to nothing reads as no run's (a run names its journal only once its
// first line is on the disk): the empty file stays as it was.
TEST(YSafeRunTest, AJournalCutByAPowerCutLeavesNoProductFileAfterTheNextInstallAndUninstall) {
    using namespace killing;
    using YPlatform::FileOp;
    const std::string main = ytest::RootDir() + kMain;
    const std::string journal = main + "/.ysetup-journal";
    const Snapshot empty = OnlyAPersonsLetter();
    ASSERT_TRUE(KilledAt(main + "/setup.state.ysetup-new", FileOp::Open, [] { Install(kUpdatable); }));
    const Snapshot killed = Take();
    const std::string whole = ytest::ReadFile(journal);
    for (const size_t length : {size_t(0), whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4, whole.size() - 1}) {
        SCOPED_TRACE(length);
        Restore(killed);
        ytest::WriteFile(journal, whole.substr(0, length));
        YInstallRun::Recover(Text(main));
        ASSERT_EQ("", Install(kUpdatable));
        const auto withoutEmpty = [&](Snapshot snapshot) {
            if (length == 0) {
                EXPECT_EQ(1u, snapshot.erase("root" + kMain + "/.ysetup-journal"));
            }
            return snapshot;
        };
        EXPECT_TRUE(WorkFiles(withoutEmpty(Take())).empty());
        Uninstall uninstall;
        uninstall.window.Run();
        const std::vector<std::string> left = uninstall.Left();
        // Folders made under lines the journal lost may stay, empty, and
        // then the uninstallation names them: each lies in one it names,
        // holds one, or holds the main folder or the menu folder.
        if (length == 0) {
            EXPECT_EQ("", ytest::ReadFile(journal));
        }
        const Snapshot now = withoutEmpty(Take());
        bool stayed = false;
        for (const auto& entry : now) {
            if (empty.count(entry.first) != 0) continue;
            EXPECT_EQ(0u, entry.second.find("dir ")) << entry.first;
            const std::string path = PathOf(entry.first);
            const bool named = std::any_of(left.begin(), left.end(), [&](const std::string& one) {
                return path.compare(0, one.size(), one) == 0 && (path.size() == one.size() || path[one.size()] == '/');
            });
            const auto holds = [&](const std::string& inner) {
                return (inner + "/").compare(0, path.size() + 1, path + "/") == 0;
            };
            const bool above = holds(main) || holds(ytest::RootDir() + kMenu);
            EXPECT_TRUE(named || above || std::any_of(left.begin(), left.end(), holds)) << entry.first;
            stayed = stayed || !above;
        }
        EXPECT_EQ(int32(left.size()), uninstall.thread.context.failures);
        EXPECT_EQ(stayed, !left.empty());
        for (const auto& entry : empty) EXPECT_EQ(entry.second, now.count(entry.first) ? now.at(entry.first) : "");
    }
}

// An installation killed once it wrote every file, or an uninstallation
// killed once it committed, and the next start killed in turn as it
// removes any of the folders the run made: the start after it leaves
// nothing of the product, and the person's letter.
TEST(YSafeRunTest, ARecoveryKilledWhileRemovingTheProductsFoldersLeavesNothingAfterTheNextStart) {
    using namespace killing;
    using YPlatform::FileOp;
    const std::string main = ytest::RootDir() + kMain;
    const Snapshot empty = OnlyAPersonsLetter();
    // Killed anew each time: a folder made again by hand is not the run's.
    const struct {
        const char* name;
        std::function<bool()> kill;
    } runs[] = {
        {"installation",
         [&] {
             OnlyAPersonsLetter();
             return KilledAt(main + "/setup.state.ysetup-new", FileOp::Open, [] { Install(kUpdatable); });
         }},
        {"uninstallation",
         [&] {
             OnlyAPersonsLetter();
             return Install(kUpdatable).empty() &&
                    KilledAt(main + "/setup.state", FileOp::Remove, [] { RunUninstall(); });
         }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ASSERT_TRUE(run.kill());
        std::vector<std::string> folders;
        for (const auto& entry : Take())
            if (empty.count(entry.first) == 0 && entry.second.compare(0, 4, "dir ") == 0)
                folders.push_back(PathOf(entry.first));
        ASSERT_FALSE(folders.empty());
        int killedRecoveries = 0;
        for (const std::string& folder : folders) {
            for (int skip = 0;; ++skip) {
                SCOPED_TRACE(folder + " skip " + std::to_string(skip));
                ASSERT_TRUE(run.kill());
                if (!KilledAt(folder, FileOp::Remove, [&] { YInstallRun::Recover(Text(main)); }, skip)) {
                    EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
                    break;
                }
                ASSERT_LT(skip, 3);
                ++killedRecoveries;
                YInstallRun::Recover(Text(main));
                EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
            }
        }
        EXPECT_LE(int(folders.size()), killedRecoveries);
    }
}

// A run of the last version killed, its journal without the identities and
// second names this one notes: recovery deletes nothing it cannot tell the
// run made, and the next start a person would make still ends with the
// product installed whole, or gone.
TEST(YSafeRunTest, AKilledRunOfTheLastVersionEndsWholeOrGoneAfterTheNextStarts) {
    using namespace killing;
    using YPlatform::FileOp;
    const std::string main = ytest::RootDir() + kMain;
    const std::string journal = main + "/.ysetup-journal";
    const Snapshot empty = OnlyAPersonsLetter();
    // The journal as the last version wrote it: no identities, and no second
    // name for what goes at the commit.
    const auto asLastVersion = [&] {
        std::istringstream lines(ytest::ReadFile(journal));
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, 2, "i\t") == 0) continue;
            if (line.compare(0, 2, "D\t") == 0)
                std::remove((line.substr(2, line.find('\t', 2) - 2) + ".ysetup-old").c_str());
            kept += line + "\n";
        }
        ytest::WriteFile(journal, kept);
    };
    // Every file written, not committed: undone, apart from the files it
    // wrote under their own names, which the next installation takes as the
    // product's; its uninstallation leaves nothing but empty folders.
    ASSERT_TRUE(KilledAt(main + "/setup.state.ysetup-new", FileOp::Open, [] { Install(kUpdatable); }));
    asLastVersion();
    YInstallRun::Recover(Text(main));
    EXPECT_NE(0, access(journal.c_str(), F_OK));
    EXPECT_TRUE(WorkFiles(Take()).empty());
    ASSERT_EQ("", Install(kUpdatable));
    EXPECT_TRUE(WorkFiles(Take()).empty());
    RunUninstall();
    Snapshot now = Take();
    for (const auto& entry : now) {
        if (empty.count(entry.first) == 0) {
            EXPECT_EQ(0u, entry.second.find("dir ")) << entry.first;
        }
    }
    for (const auto& entry : empty) EXPECT_EQ(entry.second, now.count(entry.first) ? now.at(entry.first) : "");

    // An uninstallation killed once committed, before any file went: what
    // was kept aside goes, what it was to delete stays with the state, and
    // the installed copy uninstalls again to the end.
    Restore(empty);
    ASSERT_EQ("", Install(kUpdatable));
    ASSERT_TRUE(KilledAt(main + "/setup.state", FileOp::Remove, [] { RunUninstall(); }));
    ASSERT_NE(std::string::npos, ytest::ReadFile(journal).find("\nC\n"));
    asLastVersion();
    YInstallRun::Recover(Text(main));
    EXPECT_NE(0, access(journal.c_str(), F_OK));
    now = Take();
    EXPECT_TRUE(WorkFiles(now).empty());
    EXPECT_EQ("installer", ytest::ReadFile(main + kCopy));
    EXPECT_EQ(0, access((main + "/setup.state").c_str(), F_OK));
    RunUninstall();
    EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
}

// The product with a menu link to a web address, in a menu folder of its
// own: a link that points into no folder of the product's; and one on the
// desktop, that lies in no folder of the product's either.
const std::string kWithWebSite = [] {
    std::string xml = killing::kUpdatable;
    const std::string end = "</setup>";
    xml.insert(xml.rfind(end), "<shortcutdirectory name=\"Web\"><shortcut name=\"Product web site\" "
                               "destination=\"https://www.example.com/product\"/></shortcutdirectory>\n"
                               "<shortcut name=\"Product on the web\" desktop=\"1\" "
                               "destination=\"https://www.example.com/product\"/>\n");
    return xml;
}();

// An uninstallation killed at any removal once it committed, with and
// without hard links: the next start finishes it, and nothing of the
// product stays (the link to a web address, its second name and the menu
// folders included), while the person's own things, a link to a web
// address among them, and their edit and file in the product's folder,
// stay as they were. The points are every entry that
// is still there once the run committed, each removal of it in turn.
TEST(YSafeRunTest, AnUninstallationKilledAtAnyRemovalOnceCommittedLeavesNothingAfterTheNextStart) {
    using namespace killing;
    using YPlatform::FileOp;
    const std::string main = ytest::RootDir() + kMain;
    const std::string journal = main + "/.ysetup-journal";
    const std::string webLink = ytest::RootDir() + kMenu + "/Web/Product web site";
    const std::string desktop = Utf8(YSetupSystemFolder(kFolderUserDesktop));
  // With the person's edit of a file of the product's and a file of their
  // own in its folder: the uninstallation that leaves them ends the product
  // all the same, and a kill loses nothing of theirs.
  for (const bool persons : {false, true}) {
    SCOPED_TRACE(persons ? "with the person's files" : "the product alone");
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ClearDir(T("outside"));
    OnlyAPersonsLetter();
    YFile::CreatePath(Text(desktop));
    ASSERT_EQ(0, symlink("https://news.example.org/", (desktop + "/News").c_str()));
    ASSERT_EQ("", Install(kWithWebSite));
    if (persons) {
        ytest::WriteFile(Main("Files/a.txt"), "alpha, edited");
        ytest::WriteFile(Main("Files/sub/mine.txt"), "mine");
    }
    const Snapshot installed = Take();
    // What a whole run leaves: nothing of the product's, everything of the
    // person's.
    RunUninstall();
    const Snapshot empty = Take();
    if (persons) {
        EXPECT_EQ("file 0644 13 alpha, edited", empty.at("root" + kMain + "/Files/a.txt"));
        EXPECT_EQ("file 0644 4 mine", empty.at("root" + kMain + "/Files/sub/mine.txt"));
        EXPECT_EQ(0u, empty.count("root" + kMain + "/setup.state"));
        // Killed at each line of its journal, up to the one it never
        // writes: the next start undoes or finishes it, and the installed
        // copy then uninstalls to the end.
        for (int line = 0;; ++line) {
            SCOPED_TRACE("journal line " + std::to_string(line));
            Restore(installed);
            if (!KilledAt(journal, FileOp::Write, [] { RunUninstall(); }, line)) {
                EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
                break;
            }
            ASSERT_LT(line, 80);
            YInstallRun::Recover(Text(main));
            const Snapshot now = Take();
            EXPECT_TRUE(now == installed || now == empty) << Differences(now, installed);
            EXPECT_TRUE(WorkFiles(now).empty());
            if (now == installed) RunUninstall();
            EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
        }
    }
    Restore(installed);
    ASSERT_EQ("link https://www.example.com/product", installed.at("root" + kMenu + "/Web/Product web site"));
    const std::string desktopLink = desktop + "/Product on the web";
    std::string desktopText;
    ASSERT_EQ(0, YPlatform::ReadLink(desktopLink, &desktopText));
    ASSERT_EQ("https://www.example.com/product", desktopText);
    // The journal says so, or went after the state.
    const auto committed = [&] {
        if (access(journal.c_str(), F_OK) != 0) return access((main + "/setup.state").c_str(), F_OK) != 0;
        return ytest::ReadFile(journal).find("\nC\n") != std::string::npos;
    };
    for (const bool noLinks : {false, true}) {
        SCOPED_TRACE(noLinks ? "without hard links" : "with hard links");
        const auto uninstall = [&] {
            if (noLinks) RefuseSecondLinks(installed, EPERM);
            RunUninstall();
        };
        // Killed as the first removal after the commit begins: what is
        // there then is what the committed run removes.
        Restore(installed);
        ASSERT_TRUE(KilledAt(main + (noLinks ? "/setup.state.ysetup-old" : "/setup.state"), FileOp::Remove, uninstall));
        ASSERT_TRUE(committed());
        const Snapshot atCommit = Take();
        std::vector<std::string> removed;
        for (const auto& entry : atCommit)
            if (empty.count(entry.first) == 0) removed.push_back(PathOf(entry.first));
        // The journal beside the topmost folder that goes after the journal.
        removed.push_back(ytest::RootDir() + "/Applications.ysetup-journal");
        // Without hard links, the link went to its second name as the run
        // committed.
        ASSERT_NE(removed.end(), std::find(removed.begin(), removed.end(), webLink + ".ysetup-old"));
        std::set<std::string> killedCommitted;
        for (const std::string& path : removed) {
            for (int skip = 0;; ++skip) {
                SCOPED_TRACE(path + " skip " + std::to_string(skip));
                Restore(installed);
                if (!KilledAt(path, FileOp::Remove, uninstall, skip)) {
                    // Removed no more often: the run went to its end.
                    EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
                    break;
                }
                ASSERT_LT(skip, 3);
                const bool wasCommitted = committed();
                YInstallRun::Recover(Text(main));
                const Snapshot now = Take();
                if (wasCommitted) {
                    killedCommitted.insert(path);
                    EXPECT_EQ(empty, now) << Differences(now, empty);
                } else {
                    EXPECT_TRUE(now == installed || now == empty) << Differences(now, empty);
                }
                EXPECT_TRUE(WorkFiles(now).empty());
            }
        }
        // Each removal was met once the run committed.
        EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()), killedCommitted);
    }

    // Killed before the commit while the run puts its copy of a link in
    // the link's place (before the copy is made, before its identity is
    // noted, before it takes the name, before its second name), the menu
    // link and the desktop link alike: undone, the copy under its work name
    // gone wherever the link points, and the installed copy uninstalls to
    // the end.
    // (The work name is looked at first, to be free: the second look is
    // the identity's.)
    const struct {
        const char* suffix;
        FileOp op;
        int skip;
    } copying[] = {
        {"", FileOp::Link, 0},           {".ysetup-new", FileOp::Link, 0},   {".ysetup-new", FileOp::Stat, 0},
        {".ysetup-new", FileOp::Stat, 1}, {".ysetup-new", FileOp::Rename, 0}, {".ysetup-old", FileOp::Link, 0},
    };
    for (const std::string& link : {webLink, desktopLink})
        for (const auto& c : copying) {
            SCOPED_TRACE(link + c.suffix + " op " + std::to_string(int(c.op)) + " skip " + std::to_string(c.skip));
            Restore(installed);
            ASSERT_TRUE(KilledAt(link + c.suffix, c.op, [] { RunUninstall(); }, c.skip));
            ASSERT_FALSE(committed());
            YInstallRun::Recover(Text(main));
            EXPECT_EQ(installed, Take()) << Differences(Take(), installed);
            RunUninstall();
            EXPECT_EQ(empty, Take()) << Differences(Take(), empty);
        }
  }
}

// A "setup.state" damaged in any of the usual ways: the uninstaller and the
// update window say so and how to repair it; the wizard of the same product
// installs over it, keeping the damaged file aside, and the product then
// uninstalls to the snapshot before it.
TEST(YSafeRunTest, ADamagedStateEndsInstalledAndThenCleanlyUninstalled) {
    const std::string state = Main("setup.state");
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"cut at half", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        {"cut one byte short",
         [](const std::string& text) {
             const size_t end = text.find_last_not_of(" \t\r\n");
             return text.substr(0, end);
         }},
        {"16 bytes garbled",
         [](const std::string& text) {
             std::string out = text;
             for (size_t i = 0; i < 16; ++i) out[out.size() / 3 + i] = "<&\"\x01\xfe>"[i % 6];
             return out;
         }},
        {"empty", [](const std::string&) { return std::string(); }},
    };
    const std::string repair = "\" is damaged. To repair it, run the product's installer again and install into the "
                               "same folder; the product can then be uninstalled or updated.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        // The folders above the product's, there before it as on any
        // system: the record that named what the product made went with
        // the damage, so only what its definition names is known for its.
        YFile::CreatePath(Text(ytest::RootDir() + "/Applications"));
        YFile::CreatePath(Text(ytest::RootDir() + "/Library/Application Support/Sorvanta"));
        const Snapshot before = Take();
        ASSERT_EQ("", Install(killing::kUpdatable));
        const std::string damaged = c.damage(ytest::ReadFile(state));
        ytest::WriteFile(state, damaged);

        EXPECT_EQ("The installation state \"" + state + repair, MessageOf([&] {
                      YXmlItem loaded;
                      YLoadInstallationState(loaded, Text(state));
                  }));
        YFile::SetCurrentDirectory(Text(ytest::RootDir() + kMain));
        EXPECT_EQ("The installation state \"" + state + repair, MessageOf([&] {
                      ytest::ScriptedFeedback feedback;
                      killing::Updater updater(feedback);
                  }));
        YFile::SetCurrentDirectory(Text(ytest::TempDir()));

        ASSERT_EQ("", Install(killing::kUpdatable));
        EXPECT_EQ(damaged, ytest::ReadFile(Main("setup.state.damaged")));
        YXmlItem repaired;
        YLoadInstallationState(repaired, Text(state));
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ(0, uninstall.thread.context.failures);
        EXPECT_EQ(before, Take());
    }

    // What is left of another product's state still names it: the wizard
    // does not install over it.
    EmptySandboxFolder(ytest::RootDir());
    ASSERT_EQ("", Install(R"(<setup name="Other"><files enabled="1" destination="{programfiles}/Product/Files">
      <file name="o.txt" op="create" data="other"/></files></setup>)"));
    const std::string other = ytest::ReadFile(state);
    ytest::WriteFile(state, other.substr(0, other.size() / 2));
    EXPECT_EQ("Another product is installed in \"" + ytest::RootDir() + kMain + "\".", Install(killing::kUpdatable));
    EXPECT_EQ(other.substr(0, other.size() / 2), ytest::ReadFile(state));
}

// Waits until a file made now is born later than the entry at path: a
// journal written after it is then younger, however coarse the file
// system's clock. Nothing to wait for where it keeps no birth times.
void WaitForLaterBirth(const std::string& path) {
    const auto born = [](const std::string& at, struct statx* into) {
        return statx(AT_FDCWD, at.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, into) == 0 &&
               (into->stx_mask & STATX_BTIME) != 0;
    };
    struct statx entry, probe;
    if (!born(path, &entry)) return;
    const std::string probePath = T("birth-probe");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        ytest::WriteFile(probePath, "");
        const bool later = born(probePath, &probe) &&
                           (probe.stx_btime.tv_sec > entry.stx_btime.tv_sec ||
                            (probe.stx_btime.tv_sec == entry.stx_btime.tv_sec &&
                             probe.stx_btime.tv_nsec > entry.stx_btime.tv_nsec));
        std::remove(probePath.c_str());
        if (later) return;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A product updated twice, the person's edit of its read-me kept beside
// by the first update, then its state damaged: the installer repairs the
// state from the last whole one kept beside it, so that the uninstallation
// removes everything of the product, what the updates made too, and puts
// the person's edit back under its own name. A last whole state that cannot
// be trusted (none, damaged, older than the updates, another product's)
// loses nothing of the person's either; items it names outside the product
// change nothing there.
TEST(YSafeRunTest, AStateDamagedAfterUpdatesIsRepairedFromTheLastWholeOne) {
    using namespace killing;
    const char* const product = R"(<setup name="Product" time="2024-01-10 12:00:00">
  <files enabled="1" destination="{programfiles}/Product">
    <file name="readme.txt" op="create" data="read me"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta"/></dir>
  </files>
</setup>)";
    const char* const first = R"(<setup><files>
  <file name="readme.txt" op="update" data="read me 1.1"/>
  <dir name="history" op="create"><file name="1.1.bin" op="create" data="one one"/></dir>
</files></setup>)";
    const char* const second = R"(<setup><files>
  <file name="readme.txt" op="update" data="read me 1.2"/>
  <dir name="history" op="create"><file name="1.2.bin" op="create" data="one two"/></dir>
  <dir name="sub" op="create"><file name="more.txt" op="create" data="more"/></dir>
</files></setup>)";
    const std::string state = Main("setup.state");
    const std::string backup = Main("setup.state.backup");
    const std::string mine = "read me, with the person's notes";
    const std::string notes = T("outside/notes.txt");
    const std::string letter = ytest::HomeDir() + "/Documents/letter.txt";
    const auto contents = [](const std::string& path) {
        return access(path.c_str(), F_OK) == 0 ? ytest::ReadFile(path) : std::string("(none)");
    };
    // Items of the product's record that name what it never made.
    const auto hostile = [&](std::string text) {
        const std::string items = "<item path=\"" + notes + "\" size=\"4\" md5=\"" + Md5Hex("mine") + "\"/>\n<item path=\"" +
                                  letter + "\" size=\"4\" md5=\"" + Md5Hex("dear") + "\"/>\n<item path=\"" +
                                  T("outside/empty") + "\" type=\"dir\"/>\n<item path=\"" + T("outside") +
                                  "\" type=\"dir\"/>\n";
        text.insert(text.find("<installrecord>") + 15, "\n" + items);
        return text;
    };
    const struct {
        const char* name;
        // The last whole state as the repair finds it, from the states
        // after the installation and after the updates; none when empty.
        std::function<std::string(const std::string&, const std::string&)> last;
        // It can be trusted: the product goes whole.
        bool trusted;
    } cases[] = {
        {"kept whole", [](const std::string&, const std::string& updated) { return updated; }, true},
        {"naming what the product never made",
         [&](const std::string&, const std::string& updated) { return hostile(updated); }, true},
        {"none", [](const std::string&, const std::string&) { return std::string(); }, false},
        {"cut short",
         [](const std::string&, const std::string& updated) { return updated.substr(0, updated.size() / 2); }, false},
        {"older than the updates", [](const std::string& installed, const std::string&) { return installed; }, false},
        {"another product's",
         [](const std::string&, std::string updated) {
             return updated.replace(updated.find(" name=\"Product\""), 15, " name=\"Other\"");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        ClearDir(T("outside"));
        YFile::CreatePath(Text(ytest::RootDir() + "/Applications"));
        ytest::WriteFile(notes, "mine");
        ytest::WriteFile(letter, "dear");
        YFile::CreatePath(Text(T("outside/empty")));
        const Snapshot before = Take();

        ASSERT_EQ("", Install(product));
        const std::string installed = ytest::ReadFile(state);
        ytest::WriteFile(Main("readme.txt"), mine);
        Update(first, "2026-01-01 00:00:00");
        Update(second, "2026-02-01 00:00:00");
        ASSERT_EQ(mine, ytest::ReadFile(Main("readme.txt.ysetup-kept")));
        ASSERT_EQ("one two", ytest::ReadFile(Main("history/1.2.bin")));
        const std::string updated = ytest::ReadFile(state);
        EXPECT_EQ(updated, contents(backup));

        const std::string last = c.last(installed, updated);
        if (last.empty()) std::remove(backup.c_str());
        else ytest::WriteFile(backup, last);
        ytest::WriteFile(state, updated.substr(0, 400));
        ASSERT_EQ("", Install(product));
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ("", uninstall.thread.error);
        const Snapshot now = Take();
        // Nothing that was there before the product changed.
        for (const auto& entry : before) EXPECT_EQ(entry.second, now.count(entry.first) ? now.at(entry.first) : "")
            << entry.first;
        if (c.trusted) {
            // Only the person's edit, under its own name, in the folder
            // that holds it.
            EXPECT_EQ("+ root" + kMain + "\n+ root" + kMain + "/readme.txt\n", Differences(now, before));
            EXPECT_EQ(mine, contents(Main("readme.txt")));
            EXPECT_EQ(0, uninstall.thread.context.failures);
        } else {
            // The person's edit is still there, under its name or a kept one.
            bool kept = false;
            for (const auto& entry : now)
                kept = kept || (entry.first.compare(0, 5 + kMain.size(), "root" + kMain + "/") == 0 &&
                                entry.second.size() >= mine.size() &&
                                entry.second.compare(entry.second.size() - mine.size(), mine.size(), mine) == 0);
            EXPECT_TRUE(kept) << Differences(now, before);
        }
        // Nothing of the runs' own work is left: only what was kept aside.
        for (const std::string& work : WorkFiles(now)) EXPECT_NE(std::string::npos, work.find(".ysetup-kept")) << work;
    }

    // The person's edit found in place by a repair with no last whole state
    // to tell it from the product's file: kept beside, and put back.
    EmptySandboxFolder(ytest::RootDir());
    ASSERT_EQ("", Install(product));
    ytest::WriteFile(Main("readme.txt"), mine);
    std::remove(backup.c_str());
    ytest::WriteFile(state, ytest::ReadFile(state).substr(0, 400));
    ASSERT_EQ("", Install(product));
    EXPECT_EQ(mine, contents(Main("readme.txt.ysetup-kept")));
    RunUninstall();
    EXPECT_EQ(mine, contents(Main("readme.txt")));
}

// The uninstallation removes the last whole state with the state when it
// shows this product's state, whole or damaged; anything else of that name
// stays as it is.
TEST(YSafeRunTest, TheUninstallationRemovesTheLastWholeStateOnlyWhenItIsTheProducts) {
    const std::string backup = Main("setup.state.backup");
    const std::string letter = ytest::HomeDir() + "/Documents/letter.txt";
    const struct {
        const char* name;
        std::function<void(const std::string& written)> lay;
        bool goes;
    } cases[] = {
        {"as written", [](const std::string&) {}, true},
        {"cut short", [&](const std::string& written) { ytest::WriteFile(backup, written.substr(0, 200)); }, true},
        {"another product's",
         [&](std::string written) {
             ytest::WriteFile(backup, written.replace(written.find(" name=\"Product\""), 15, " name=\"Other\""));
         },
         false},
        {"the person's notes", [&](const std::string&) { ytest::WriteFile(backup, "notes of mine"); }, false},
        {"a link to the person's letter",
         [&](const std::string&) {
             std::remove(backup.c_str());
             ASSERT_EQ(0, symlink(letter.c_str(), backup.c_str()));
         },
         false},
        {"a folder",
         [&](const std::string&) {
             std::remove(backup.c_str());
             YFile::CreatePath(Text(backup));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        YFile::CreatePath(Text(ytest::RootDir() + "/Applications"));
        ytest::WriteFile(letter, "dear");
        const Snapshot before = Take();
        ASSERT_EQ("", Install());
        c.lay(ytest::ReadFile(Main("setup.state")));
        const Snapshot laid = Take();
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ("", uninstall.thread.error);
        EXPECT_EQ(0, uninstall.thread.context.failures);
        // Without it the main folder goes too.
        Snapshot wanted = before;
        for (const std::string& kept : {"root" + kMain, "root" + kMain + "/setup.state.backup"})
            if (!c.goes) wanted[kept] = laid.at(kept);
        const Snapshot now = Take();
        EXPECT_EQ(wanted, now) << Differences(now, wanted);
    }
}

// Journal lines and install record items that name what the product never
// made (a file outside, a person's document or desktop link in a system
// folder, a person's file in the product's own folder) change nothing there,
// whether the run they claim was committed or not: recovery deletes only
// the files the run noted it made, by their identity, and moves a person's
// file only between its name and the names it is kept under.
TEST(YSafeRunTest, HostileJournalLinesAndRecordItemsChangeNothingOutside) {
    ASSERT_EQ("", Install());
    const std::string documents = Utf8(YSetupSystemFolder(kFolderUserDocuments));
    const std::string desktop = Utf8(YSetupSystemFolder(kFolderUserDesktop));
    const std::string letter = documents + "/letter.txt";
    const std::string outside = T("outside/notes.txt");
    ytest::WriteFile(letter, "dear");
    ytest::WriteFile(letter + ".ysetup-old", "an older letter");
    ytest::WriteFile(outside, "mine");
    YFile::CreatePath(Text(desktop));
    ASSERT_EQ(0, symlink(letter.c_str(), (desktop + "/Letter").c_str()));
    YFile::CreatePath(Text(T("outside/empty")));
    const std::string thesis = documents + "/thesis.txt";
    const std::string notes = Main("Files/notes.txt");
    ytest::WriteFile(thesis, "chapter one");
    ytest::WriteFile(notes, "mine too");
    // A person's file beside another of theirs named as a second name.
    const std::string other = Main("Files/other.txt");
    ytest::WriteFile(other, "mine");
    ytest::WriteFile(other + ".ysetup-old", "an older one of mine");
    // A person's empty folders where the product makes folders.
    const std::string emptyInside = Main("Files/empty");
    const std::string emptyOnDesktop = desktop + "/Folder";
    const std::string emptyInMain = Main("Empty");
    YFile::CreatePath(Text(emptyInside));
    YFile::CreatePath(Text(emptyInMain));
    YFile::CreatePath(Text(emptyOnDesktop));
    // A person's own link into the product, where the product puts links.
    const std::string mine = desktop + "/Mine";
    ASSERT_EQ(0, symlink(Main("Files/a.txt").c_str(), mine.c_str()));
    // A person's links to web addresses where the product puts links: one
    // with a second name of the person's and a copy under the work name of
    // a copy, one only under a second name, and a copy of the link into the
    // product under the work name of a copy.
    const std::string news = desktop + "/News";
    ASSERT_EQ(0, symlink("https://news.example.org/", news.c_str()));
    ASSERT_EQ(0, link(news.c_str(), (news + ".ysetup-old").c_str()));
    ASSERT_EQ(0, symlink("https://news.example.org/", (news + ".ysetup-new").c_str()));
    const std::string gone = desktop + "/Gone";
    ASSERT_EQ(0, symlink("https://news.example.org/old", (gone + ".ysetup-old").c_str()));
    ASSERT_EQ(0, symlink(Main("Files/a.txt").c_str(), (mine + ".ysetup-new").c_str()));
    // The person's files under the names of a product file's work files.
    const std::string product = Main("Files/a.txt");
    ytest::WriteFile(product + ".ysetup-new", "a new one of mine");
    ytest::WriteFile(product + ".ysetup-old", "an old one of mine");
    WaitForLaterBirth(gone + ".ysetup-old");
    // The identity of a person's file, as a rewritten journal may forge it.
    const auto identity = [](const std::string& path) {
        struct stat st;
        lstat(path.c_str(), &st);
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    };
    const std::string journal = Main(".ysetup-journal");
    const struct {
        const char* name;
        std::string lines;
    } journals[] = {
        {"a new file undone", "n\t" + outside + "\t\nn\t" + letter + "\t\n"},
        {"a replaced file undone", "r\t" + letter + "\t\n"},
        {"a removed file put back", "x\t" + outside + "\t\n"},
        {"a link undone", "l\t" + desktop + "/Letter\t\nl\t" + T("outside/link") + "\t\n"},
        {"a made folder undone", "d\t" + T("outside/empty") + "\t\n"},
        {"what was kept aside let go", "r\t" + letter + "\t\nx\t" + outside + "\t\nC\n"},
        {"deleted at the commit", "D\t" + outside + "\t\nD\t" + desktop + "/Letter\tlink\nD\t" + letter + "\t\nC\n"},
        {"folders removed last", "F\t" + T("outside/empty") + "\t\nF\t" + documents + "\t\nC\n"},
        {"a document said to be a folder the run made, and a new file", "d\t" + thesis + "\t\nn\t" + thesis + "\t\n"},
        {"the same with the document's identity",
         "d\t" + thesis + "\t\nn\t" + thesis + "\t\ni\t" + thesis + "\t" + identity(thesis) + "\n"},
        {"a person's file in the product's folder said to be new", "n\t" + notes + "\t\n"},
        {"the same with its identity", "n\t" + notes + "\t\ni\t" + notes + "\t" + identity(notes) + "\n"},
        {"a person's file in the product's folder deleted at the commit", "D\t" + notes + "\t\nC\n"},
        {"the same with its identity",
         "D\t" + notes + "\t\ni\t" + notes + "\t" + identity(notes) + "\nD\t" + thesis + "\tfirst\ni\t" + thesis + "\t" +
             identity(thesis) + "\nC\n"},
        {"a person's file said to be deleted at the commit, another under its second name", "D\t" + other + "\t\n"},
        {"the same committed", "D\t" + other + "\t\nC\n"},
        {"a person's link into the product said to be the run's", "l\t" + mine + "\t\n"},
        {"the same with its identity", "l\t" + mine + "\t\ni\t" + mine + "\t" + identity(mine) + "\n"},
        {"a person's link into the product deleted at the commit",
         "D\t" + mine + "\tlink\ni\t" + mine + "\t" + identity(mine) + "\nC\n"},
        {"a person's link to a web address deleted at the commit, its second name and identity copied",
         "D\t" + news + "\tlink\ni\t" + news + "\t" + identity(news) + "\nC\n"},
        {"the same under its second name only", "D\t" + gone + "\tlink\ni\t" + gone + "\t" +
                                                    identity(gone + ".ysetup-old") + "\nC\n"},
        {"a person's link into the product beside a copy of it under a work name", "D\t" + mine + "\tlink\n"},
        {"a person's link to a web address beside a copy of it under a work name", "D\t" + news + "\tlink\n"},
        {"the same with the copy's identity",
         "D\t" + news + "\tlink\ni\t" + news + "\t" + identity(news + ".ysetup-new") + "\n"},
        {"a person's empty folder in the product's folder said to be made by the run", "d\t" + emptyInside + "\t\n"},
        {"the same with its identity",
         "d\t" + emptyInside + "\t\ni\t" + emptyInside + "\t" + identity(emptyInside) + "\n"},
        {"a person's empty desktop folder said to be made by the run, with its identity",
         "d\t" + emptyOnDesktop + "\t\ni\t" + emptyOnDesktop + "\t" + identity(emptyOnDesktop) + "\n"},
        // A folder the run made in one of its own may lack its identity (a
        // kill between its line and its identity's): not a person's folder in
        // one the journal claims by a copied identity.
        {"a person's empty folder in the product's folder, that folder's identity noted",
         "d\t" + emptyInside + "\t\ni\t" + Main("Files") + "\t" + identity(Main("Files")) + "\n"},
        {"a person's empty folder in the main folder, which holds the journal, its identity noted",
         "d\t" + emptyInMain + "\t\ni\t" + ytest::RootDir() + kMain + "\t" + identity(ytest::RootDir() + kMain) + "\n"},
        {"a person's empty desktop folder, the desktop's identity noted",
         "d\t" + emptyOnDesktop + "\t\ni\t" + desktop + "\t" + identity(desktop) + "\n"},
        // An earlier version's journal names a product's file whose usual
        // work names the person's files have.
        {"a product's new file undone, the person's files under its work names", "n\t" + product + "\t\n"},
        {"a product's replaced file undone, the same", "r\t" + product + "\t\n"},
        {"a product's replaced file committed, the same", "r\t" + product + "\t\nC\n"},
        {"a product's removed file committed, the same", "x\t" + product + "\t\nC\n"},
        {"work names that are none of the file's",
         "X\t" + product + "\t/notes.txt/other.txt\nR\t" + product + "\t/a.txt.ysetup-new/x\nC\n"},
        {"a person's file moved to another name", "p\t" + Main("Files/moved.txt") + "\tnotes.txt\nb\t" + notes +
                                                      "\tmoved.txt\n"},
    };
    for (const auto& j : journals) {
        SCOPED_TRACE(j.name);
        // Each row meets the person's files under the work names (a row
        // that lost them lost them alone).
        for (const char* work : {".ysetup-new", ".ysetup-old"})
            if (access((product + work).c_str(), F_OK) != 0) {
                ytest::WriteFile(product + work, work[8] == 'n' ? "a new one of mine" : "an old one of mine");
                WaitForLaterBirth(product + work);
            }
        const Snapshot before = Take();
        ytest::WriteFile(journal, j.lines);
        YInstallRun::Recover(Text(ytest::RootDir() + kMain));
        EXPECT_NE(0, access(journal.c_str(), F_OK));
        EXPECT_EQ(before, Take());
    }

    // The record names the person's document and desktop link, each as it
    // is: the uninstallation refuses the state and changes nothing.
    const std::string state = ytest::ReadFile(Main("setup.state"));
    const struct {
        const char* name;
        std::string item;
    } items[] = {
        {"a document", "<item path=\"" + letter + "\" size=\"4\" md5=\"" + Md5Hex("dear") + "\"/>"},
        {"a desktop link", "<item path=\"" + desktop + "/Letter\" type=\"link\" target=\"" + letter + "\"/>"},
        {"a file outside", "<item path=\"" + outside + "\" size=\"4\" md5=\"" + Md5Hex("mine") + "\"/>"},
    };
    for (const auto& i : items) {
        SCOPED_TRACE(i.name);
        std::string hostile = state;
        hostile.insert(hostile.find("<installrecord>") + 15, i.item);
        ytest::WriteFile(Main("setup.state"), hostile);
        const Snapshot before = Take();
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ(before, Take());
    }

    // Items right after a folder of the product's, whose path begins with
    // that folder's: what follows it is no single name, so the item is no
    // name in that folder but a path of its own, and refused as before.
    std::string climb;
    for (int i = 0; i < 40; ++i) climb += "/..";
    const std::string sub = Main("Files/sub");
    const struct {
        const char* name;
        std::string item;
    } after[] = {
        {"a name that climbs out to a file outside",
         "<item path=\"" + sub + climb + outside + "\" size=\"4\" md5=\"" + Md5Hex("mine") + "\"/>"},
        {"a name that climbs out to a document",
         "<item path=\"" + sub + "/../../../../../../../../../../../../../../../../../../../.." + letter +
             "\" size=\"4\" md5=\"" + Md5Hex("dear") + "\"/>"},
        {"the folder above it as a folder", "<item path=\"" + sub + "/..\" type=\"dir\"/>"},
        {"the folder itself as a folder", "<item path=\"" + sub + "/.\" type=\"dir\"/>"},
        {"a name of backslashes", "<item path=\"" + sub + "/..\\..\\x\" size=\"4\" md5=\"" + Md5Hex("mine") + "\"/>"},
        {"a file outside", "<item path=\"" + outside + "\" size=\"4\" md5=\"" + Md5Hex("mine") + "\"/>"},
    };
    const std::string folderItem = "<item path=\"" + sub + "\" type=\"dir\"/>";
    ASSERT_NE(std::string::npos, state.find(folderItem));
    for (const auto& i : after) {
        SCOPED_TRACE(i.name);
        std::string hostile = state;
        hostile.insert(hostile.find(folderItem) + folderItem.size(), i.item);
        ytest::WriteFile(Main("setup.state"), hostile);
        const Snapshot before = Take();
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_NE("", uninstall.thread.error);
        EXPECT_EQ(before, Take());
    }

    // The desktop link's path after the folder's and "/": the repeated '/'
    // reads as one, as the system reads it, and names a link in the
    // product's folder where there is none. The person's link stays.
    std::string doubled = state;
    doubled.insert(doubled.find(folderItem) + folderItem.size(),
                   "<item path=\"" + sub + "/" + desktop + "/Letter\" type=\"link\" target=\"" + letter + "\"/>");
    ytest::WriteFile(Main("setup.state"), doubled);
    Uninstall uninstall;
    uninstall.window.Run();
    EXPECT_EQ("", uninstall.thread.error);
    EXPECT_EQ(letter, LinkTarget(desktop + "/Letter"));
}

// Hand-made journals whose steps name a product file that is not there, or
// one beside which the person's file has the step's second name: recovery
// neither deletes nor renames the person's file under the second name,
// whether the run they claim committed or not, in the earlier versions'
// form and in this version's (its first line naming the journal itself).
TEST(YSafeRunTest, AStepsSecondNameIsActedOnOnlyWhenTheRunSetItAside) {
    ASSERT_EQ("", Install());
    const std::string gone = Main("Files/gone.txt");
    const std::string a = Main("Files/a.txt");
    const std::string journal = Main(".ysetup-journal");
    const struct {
        const char* name;
        std::string lines;
    } journals[] = {
        {"a removed file committed", "X\t" + gone + "\t/gone.txt.ysetup-new/gone.txt.ysetup-old-2\nC\n"},
        {"a removed file committed, the earlier letter", "x\t" + gone + "\t\nC\n"},
        {"a removed file undone", "X\t" + gone + "\t/gone.txt.ysetup-new/gone.txt.ysetup-old-2\n"},
        {"a removed file undone, the earlier letter", "x\t" + gone + "\t\n"},
        {"a person's file put back, a removed file committed",
         "X\t" + a + "\t/a.txt.ysetup-new/a.txt.ysetup-old-2\nb\t" + a + "\ta.txt.ysetup-kept\nC\n"},
        {"the same, the earlier letter", "b\t" + a + "\ta.txt.ysetup-kept\nx\t" + a + "\t\nC\n"},
        {"a replaced file undone", "R\t" + gone + "\t/gone.txt.ysetup-new/gone.txt.ysetup-old-2\n"},
        {"a replaced file undone, the earlier letter", "r\t" + gone + "\t\n"},
        {"a file deleted at the commit, committed", "G\t" + gone + "\t/gone.txt.ysetup-new/gone.txt.ysetup-old-2\nC\n"},
        {"the same, the earlier letter", "D\t" + gone + "\t\nC\n"},
        {"a file deleted at the commit, undone", "G\t" + gone + "\t/gone.txt.ysetup-new/gone.txt.ysetup-old-2\n"},
        {"the same, the earlier letter", "D\t" + gone + "\t\n"},
    };
    for (const bool head : {false, true})
        for (const auto& j : journals) {
            SCOPED_TRACE(std::string(j.name) + (head ? ", this version's journal" : ", an earlier version's"));
            for (const std::string& mine :
                 {gone + ".ysetup-old", gone + ".ysetup-old-2", a + ".ysetup-old", a + ".ysetup-old-2"})
                ytest::WriteFile(mine, "mine: " + mine);
            const Snapshot before = Take();
            ytest::WriteFile(journal, (head ? "J\t" + ytest::RootDir() + kMain + "\t\n" : std::string()) + j.lines);
            YInstallRun::Recover(Text(ytest::RootDir() + kMain));
            EXPECT_NE(0, access(journal.c_str(), F_OK));
            EXPECT_EQ("", Differences(Take(), before));
        }
}

// A person's entry under the journal's name in the product's folder (a
// file, a folder, a link) is never read as a journal, replaced or removed:
// the installation over it, an update, the installed copy's start and the
// uninstallation each take another name for their journal, leave the
// entry as it was, and name it among what they keep. No journal of theirs
// is left.
TEST(YSafeRunTest, APersonsEntryUnderTheJournalsNameStaysThroughEveryRoad) {
    using namespace killing;
    const std::string main = ytest::RootDir() + kMain;
    const std::string journal = main + "/.ysetup-journal";
    const struct {
        const char* name;
        std::function<void()> lay;
    } entries[] = {
        {"a file", [&] { ytest::WriteFile(journal, "my notes\nd\tnot a step\n"); }},
        {"an empty file", [&] { ytest::WriteFile(journal, ""); }},
        {"a folder", [&] { ytest::WriteFile(journal + "/inside.txt", "mine"); }},
        {"a link", [&] { ASSERT_EQ(0, symlink((main + "/Files/a.txt").c_str(), journal.c_str())); }},
        {"files under the free names too",
         [&] {
             ytest::WriteFile(journal, "mine");
             ytest::WriteFile(journal + "-2", "mine too");
         }},
    };
    // The person's entries at the journal's names, as they are.
    const auto persons = [&] {
        Snapshot found;
        for (const auto& entry : Take())
            if (entry.first.find("/.ysetup-journal") != std::string::npos) found.insert(entry);
        return found;
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        YFile::CreatePath(Text(main));
        e.lay();
        const Snapshot mine = persons();
        ASSERT_FALSE(mine.empty());
        std::vector<std::string> named;
        for (const auto& entry : mine)
            if (entry.first.find('/', entry.first.find("/.ysetup-journal") + 1) == std::string::npos)
                named.push_back(ytest::RootDir() + entry.first.substr(4));

        Installation install(kUpdatable);
        install.window.Run();
        ASSERT_EQ("", install.errorSeen);
        EXPECT_EQ(mine, persons());
        std::vector<std::string> kept;
        for (int32 i = 0; i < install.thread.keptFiles.count; ++i) kept.push_back(Utf8(install.thread.keptFiles[i]));
        EXPECT_EQ(named, kept);

        YFile::SetCurrentDirectory(Text(main));
        {
            ytest::ScriptedFeedback feedback;
            Updater updater(feedback);
            YXmlItem item;
            Parse(item, "<update name=\"Fix\" time=\"2026-01-01 00:00:00\"/>");
            BuildLibrary(kUpdatePackage, 0, "update.build");
            YFileStream package(Text(T("update.build")), YFileStream::kRead);
            EXPECT_NO_THROW(updater.InstallUpdate(item, package));
            std::string notes;
            for (const std::string& call : feedback.calls) notes += call + "\n";
            for (const std::string& path : named) EXPECT_NE(std::string::npos, notes.find("\n" + path + "\n")) << notes;
        }
        YFile::SetCurrentDirectory(Text(ytest::TempDir()));
        EXPECT_EQ("ALPHA", ytest::ReadFile(main + "/Files/a.txt"));
        EXPECT_EQ(mine, persons());

        EXPECT_EQ(YInstallRun::kNothing, YInstallRun::Recover(Text(main)));
        EXPECT_EQ(mine, persons());

        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ("", uninstall.thread.error);
        EXPECT_EQ(0, uninstall.thread.context.failures);
        EXPECT_EQ(mine, persons());
        EXPECT_FALSE(YFile::Exists(Text(main + "/setup.state")));
        // Named among what it left: the entry itself, or what it holds.
        std::vector<std::string> left;
        for (int32 i = 0; i < uninstall.thread.keptItems.count; ++i) left.push_back(Utf8(uninstall.thread.keptItems[i]));
        for (const std::string& path : named)
            EXPECT_TRUE(std::any_of(left.begin(), left.end(),
                                    [&](const std::string& item) { return item.compare(0, path.size(), path) == 0; }))
                << path;
    }
}

namespace {

// A product like kProduct, its files in main wherever that is.
std::string ProductIn(const std::string& main) {
    return R"(<setup name="Product">
  <files enabled="1" destination=")" +
           main + R"(/Files">
    <file name="a.txt" op="create" data="alpha"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta"/></dir>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcutdirectory name="Tools"><shortcut name="Tool" destination=")" +
           main + R"(/Files/a.txt"/></shortcutdirectory>
</setup>)";
}

}  // namespace

// No run makes a folder above the root or home folder that holds what it
// makes: a committed journal's line, or a record item, naming one as a
// folder of the product's changes nothing there or beside it (where the
// side journal of its removal would go), and the uninstallation refuses
// such a record. The root or home folder itself, which a run makes when it
// is missing, gets no side journal beside it either. The product, in the
// root or in the home, still goes whole with the folders its run made on
// the way. The root and home lie a level deeper than the test's own, so
// that the folder above them and the name beside it lie in the test's
// folder.
TEST(YSafeRunTest, NoFolderAboveTheRootOrHomeFolderIsTakenFromAJournalOrARecord) {
    using YPlatform::FileOp;
    const std::string box = T("box");
    setenv("YLIB_ROOT", (box + "/root").c_str(), 1);
    setenv("HOME", (box + "/home").c_str(), 1);
    // The box, and the name beside it.
    const auto boxed = [&] {
        Snapshot out;
        ListTree(box, "box/", out);
        if (access((box + ".ysetup-journal").c_str(), F_OK) == 0) out["beside"] = Read("box.ysetup-journal");
        return out;
    };
    const struct {
        const char* name;
        std::string main;
        int32 admin;
        std::string anchor;
    } products[] = {
        {"in the root", box + "/root/Applications/Product", 1, box + "/root"},
        {"in the home", box + "/home/Programs/Product", 0, box + "/home"},
    };
    for (const auto& p : products) {
        SCOPED_TRACE(p.name);
        ClearDir(box);
        YFile::CreatePath(Text(box + "/root"));
        YFile::CreatePath(Text(box + "/home"));
        for (const std::string& folder : {box, p.anchor})
            ytest::WriteFile(folder + ".ysetup-journal", "someone else's, beside " + folder);
        const Snapshot empty = boxed();
        const auto install = [&] {
            Installation run(ProductIn(p.main));
            run.thread.mainFolder = Text(p.main);
            run.administratorFlag = p.admin;
            run.window.Run();
            return run.errorSeen;
        };
        ASSERT_EQ("", install());
        const Snapshot installed = boxed();
        const std::string state = ytest::ReadFile(p.main + "/setup.state");
        // Run where a step on "/.ysetup-journal" ends them before it is done.
        const auto apart = [](const std::function<void()>& body) {
            return KilledAt("/.ysetup-journal", FileOp::Any, body);
        };
        for (const std::string& folder : {std::string("/"), box, p.anchor}) {
            SCOPED_TRACE(folder);
            ytest::WriteFile(p.main + "/.ysetup-journal", "F\t" + p.main + "\t\nF\t" + folder + "\t\nC\n");
            EXPECT_FALSE(apart([&] { YInstallRun::Recover(Text(p.main)); }));
            EXPECT_FALSE(YFile::Exists(Text(p.main + "/.ysetup-journal")));
            EXPECT_TRUE(installed == boxed()) << Differences(boxed(), installed);
            if (folder == p.anchor) continue;

            std::string hostile = state;
            hostile.insert(hostile.find("<installrecord>") + 15, "<item path=\"" + folder + "\" type=\"dir\"/>");
            ytest::WriteFile(p.main + "/setup.state", hostile);
            const Snapshot before = boxed();
            unlink(T("error").c_str());
            EXPECT_FALSE(apart([&] { ytest::WriteFile(T("error"), UninstallIn(p.main)); }));
            EXPECT_EQ("The installation log names \"" + folder +
                          "\", which lies in neither the root folder nor the home folder of this run: the log is "
                          "not of this root or home folder.",
                      Exists("error") ? Read("error") : "(not ended)");
            EXPECT_TRUE(before == boxed()) << Differences(boxed(), before);
            ytest::WriteFile(p.main + "/setup.state", state);
        }

        // Installed again over a record that names them: the new record
        // leaves them out.
        std::string hostile = state;
        for (const std::string& folder : {std::string("/"), box})
            hostile.insert(hostile.find("<installrecord>") + 15, "<item path=\"" + folder + "\" type=\"dir\"/>");
        ytest::WriteFile(p.main + "/setup.state", hostile);
        ASSERT_EQ("", install());
        const std::string again = ytest::ReadFile(p.main + "/setup.state");
        for (const std::string& folder : {std::string("/"), box})
            EXPECT_EQ(std::string::npos, again.find("<item path=\"" + folder + "\"")) << folder;

        unlink(T("error").c_str());
        EXPECT_FALSE(apart([&] { ytest::WriteFile(T("error"), UninstallIn(p.main)); }));
        EXPECT_EQ("", Exists("error") ? Read("error") : "(not ended)");
        EXPECT_TRUE(empty == boxed()) << Differences(boxed(), empty);
    }
}

// A product in the home folder installed by the administrator while the
// home folder was missing (the lock lies in the root folder): the run made
// it, and the uninstallation removes the folders it made in it last, once
// empty, noting them beside none of them: beside the home folder lies no
// place of the product's. The home folder itself is never removed.
TEST(YSafeRunTest, NoSideJournalIsWrittenBesideTheHomeFolderARunMade) {
    const std::string home = T("box/home");
    const std::string main = home + "/Programs/Product";
    setenv("YLIB_ROOT", T("box/root").c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    // The system's /run there holds the lock while the home is not there.
    YFile::CreatePath(Text(T("box/root/run")));
    YPlatform::SetRunsAsRootForTesting(1);
    Snapshot before;
    ListTree(T("box"), "box/", before);
    {
        Installation install(ProductIn(main));
        install.thread.mainFolder = Text(main);
        install.administratorFlag = 0;
        install.window.Run();
        ASSERT_EQ("", install.errorSeen);
    }
    ASSERT_NE(std::string::npos, ytest::ReadFile(main + "/setup.state").find("<item path=\"" + home + "\" type=\"dir\"/>"));
    EXPECT_FALSE(KilledAt(home + ".ysetup-journal", YPlatform::FileOp::Any, [&] { UninstallIn(main); }));
    Snapshot after;
    ListTree(T("box"), "box/", after);
    YPlatform::SetRunsAsRootForTesting(-1);
    // The home folder itself is the person's: it stays.
    EXPECT_EQ(0755, Mode("box/home"));
    after.erase("box/home");
    EXPECT_TRUE(before == after) << Differences(after, before);
}

// A file at the name of the side journal that notes the folders a run
// makes on the way to the main folder, or removes last, that does not read
// as such a journal of this product (its lines the folders on the way to
// the main folder) is left as it is: the installation that makes those
// folders and the uninstallation that removes them take a free name beside
// it, and recovery neither acts on it nor removes it. One that does read
// so, left by a kill, is the product's; an empty one is no run's, since a
// run names its side journal only once its lines are on the disk.
TEST(YSafeRunTest, AFileAtASideJournalsNameStaysUnlessItIsTheProducts) {
    const std::string applications = ytest::RootDir() + "/Applications";
    const std::string main = ytest::RootDir() + kMain;
    const std::string side = applications + ".ysetup-journal";
    const std::string mainSide = main + ".ysetup-journal";
    // Puts the file of the case at path.
    const auto put = [](const std::string& path, const char* text) {
        if (text != nullptr) ytest::WriteFile(path, WithTemp(text));
        else ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
    };
    const struct {
        const char* name;
        const char* text;  // a FIFO when null
    } others[] = {
        {"someone else's notes", "notes of mine\n"},
        {"an empty line", "\n"},
        {"a FIFO", nullptr},
        {"a folder elsewhere", "d\t$T/outside/Other\t\n"},
        {"a folder beside the product's", "F\t$T/root/Applications/Other\t\n"},
        {"the product's folders and a file", "d\t$T/root/Applications\t\nx\t$T/root/Applications/Product/a\t\n"},
        {"the product's folders, committed", "F\t$T/root/Applications\t\nC\n"},
        {"the product's folders, the last line not ended", "d\t$T/root/Applications\t\nd\t$T/root/Applications/Product"},
        {"an empty file", ""},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.name);
        Restore(Snapshot());
        put(side, c.text);
        const Snapshot empty = Take();
        ASSERT_EQ("", Install());
        const Snapshot installed = Take();
        for (const auto& entry : empty) EXPECT_EQ(entry.second, installed.count(entry.first) ? installed.at(entry.first) : "");
        EXPECT_EQ(std::vector<std::string>{"root/Applications.ysetup-journal"}, WorkFiles(installed));

        unlink(side.c_str());
        put(side, c.text);
        put(mainSide, c.text);
        const Snapshot laid = Take();
        YInstallRun::Recover(Text(main));
        EXPECT_TRUE(laid == Take()) << Differences(Take(), laid);

        unlink(mainSide.c_str());
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ("", uninstall.thread.error);
        EXPECT_TRUE(empty == Take()) << Differences(Take(), empty);
    }

    // What a kill leaves there: the folders the run was to make, before or
    // after its lines, or those it was removing last, a folder left under
    // its work name among them.
    const char* const ours[] = {
        "d\t$T/root/Applications\t\nd\t$T/root/Applications/Product\t\n",
        "F\t$T/root/Applications/Product\t\nF\t$T/root/Applications\t\n",
        "F\t$T/root/Applications/Product.ysetup-new\t\nF\t$T/root/Applications/Product\t\nF\t$T/root/Applications\t\n",
    };
    for (const char* text : ours) {
        SCOPED_TRACE(text);
        Restore(Snapshot());
        const Snapshot empty = Take();
        put(side, text);
        ASSERT_EQ("", Install());
        EXPECT_TRUE(WorkFiles(Take()).empty());
        Uninstall uninstall;
        uninstall.window.Run();
        EXPECT_EQ("", uninstall.thread.error);
        EXPECT_TRUE(empty == Take()) << Differences(Take(), empty);
    }
}

// The root or home folder itself is never removed, however a committed
// journal or a record names it ("/" or "//" after it), even
// where it is left empty: the recovery of a committed run, and the
// uninstallation of a product whose record names it as a folder it made.
TEST(YSafeRunTest, NoRoadRemovesTheRootOrHomeFolderWhateverTextNamesIt) {
    const std::string box = T("box");
    const std::string root = box + "/root";
    const std::string home = box + "/home";
    setenv("YLIB_ROOT", root.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    const struct {
        const char* name;
        std::string main;
        int32 admin;
        std::string anchor;
    } products[] = {
        {"in the root", root + "/Applications/Product", 1, root},
        {"in the home", home + "/Programs/Product", 0, home},
    };
    const auto install = [](const std::string& main, int32 admin) {
        Installation run(ProductIn(main));
        run.thread.mainFolder = Text(main);
        run.administratorFlag = admin;
        run.window.Run();
        return run.errorSeen;
    };
    for (const auto& p : products) {
        for (const std::string& text : {p.anchor, p.anchor + "/", p.anchor + "//"}) {
            SCOPED_TRACE(std::string(p.name) + ": " + text);
            // The journal of a committed run that names the folder last,
            // the other folder empty.
            for (const std::string& folder : {root, home}) {
                SCOPED_TRACE(folder);
                ClearDir(box);
                YFile::CreatePath(Text(root));
                YFile::CreatePath(Text(home));
                ASSERT_EQ("", install(p.main, p.admin));
                const std::string named = folder == p.anchor ? text : folder + text.substr(p.anchor.size());
                ytest::WriteFile(p.main + "/.ysetup-journal", "F\t" + p.main + "\t\nF\t" + named + "\t\nC\n");
                YInstallRun::Recover(Text(p.main));
                EXPECT_TRUE(YFile::IsDirectory(Text(root)));
                EXPECT_TRUE(YFile::IsDirectory(Text(home)));
            }

            // A record that names the folder as one the run made: the
            // product goes, the folder stays though nothing is left in it.
            ClearDir(box);
            YFile::CreatePath(Text(root));
            YFile::CreatePath(Text(home));
            ASSERT_EQ("", install(p.main, p.admin));
            std::string state = ytest::ReadFile(p.main + "/setup.state");
            state.insert(state.find("<installrecord>") + 15, "<item path=\"" + text + "\" type=\"dir\"/>");
            ytest::WriteFile(p.main + "/setup.state", state);
            EXPECT_EQ("", UninstallIn(p.main));
            EXPECT_FALSE(YFile::Exists(Text(p.main + "/setup.state")));
            EXPECT_TRUE(YFile::IsDirectory(Text(p.anchor)));
        }
    }
}
