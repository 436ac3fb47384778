// Installation, uninstallation and their failures seen from the disk: a
// snapshot of everything below the sandbox root and home folder before and
// after each run.
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/YPath.h"
#include "platform/YFileFaults.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YUninstallThread.h"
#include "tests/setup/engine/YInstallationFixture.h"
#include "tests/setup/engine/YProgressLog.h"
#include "tests/setup/engine/YServerReplies.h"

using namespace enginetest;

namespace {

Snapshot Take() {
    Snapshot out = Sandbox();
    ListTree(T("outside"), "outside/", out);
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
    YUninstallThread thread;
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
    EXPECT_EQ((std::vector<std::string>{Main("Files/sub"), Main("Files/a.txt"), Main("Files")}), uninstall.Left());
    EXPECT_EQ(int32(uninstall.Left().size()), uninstall.thread.context.failures);
    // The state stays for what is left.
    EXPECT_TRUE(YFile::Exists(Text(Main("setup.state"))));
    EXPECT_TRUE(WorkFiles(Take()).empty());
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
        ClearDir(ytest::RootDir());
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
    ClearDir(ytest::RootDir());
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

// A fault at one step of an installation: the snapshot is the one before.
TEST(YSafeRunTest, AFaultAtAnyStepLeavesTheStateBeforeTheInstallation) {
    using YPlatform::FileOp;
    const std::string menu = ytest::RootDir() + kMenu;
    const struct {
        std::string path;
        FileOp op;
        int error;
    } faults[] = {
        {Main("Files/a.txt.ysetup-new"), FileOp::Open, EACCES},
        {Main("Files/sub/b.txt"), FileOp::Write, ENOSPC},
        {Main("Files/sub/b.txt"), FileOp::Flush, EIO},
        {Main("Files/sub/b.txt"), FileOp::Rename, EIO},
        // The folder itself, synced once its renames are done.
        {Main("Files/sub"), FileOp::Flush, EIO},
        {Main("Files/Tool.app/Contents/MacOS"), FileOp::CreateFolder, EACCES},
        {Main("setup.app/Contents/MacOS/setup.bin"), FileOp::Write, ENOSPC},
        {Main("setup.state"), FileOp::Flush, EIO},
        {Main("setup.state"), FileOp::Rename, EIO},
        {menu + "/Tools", FileOp::CreateFolder, EACCES},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.path + " " + std::to_string(int(f.op)));
        ClearDir(ytest::RootDir());
        ClearDir(ytest::HomeDir());
        const Snapshot before = Take();
        YPlatform::FailFileOperation(f.path, f.error, f.op);
        EXPECT_NE("", Install());
        YPlatform::ClearFileFaults();
        EXPECT_EQ(before, Take());
    }
    // Over an earlier installation: the earlier one stays whole.
    ClearDir(ytest::RootDir());
    ASSERT_EQ("", Install());
    const Snapshot installed = Take();
    YPlatform::FailFileOperation(Main("setup.state"), EIO, FileOp::Rename);
    EXPECT_NE("", Install());
    YPlatform::ClearFileFaults();
    EXPECT_EQ(installed, Take());
}

TEST(YSafeRunTest, AKilledRunIsUndoneOrFinishedByTheNextRun) {
    using YPlatform::FileOp;
    // Killed before the installation committed: undone.
    const struct {
        std::string path;
        FileOp op;
    } points[] = {
        {Main("Files/sub/b.txt"), FileOp::Rename},
        {Main("setup.state.ysetup-new"), FileOp::Open},
        {Main("setup.state"), FileOp::Rename},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.path);
        ClearDir(ytest::RootDir());
        ClearDir(ytest::HomeDir());
        const Snapshot before = Take();
        ASSERT_TRUE(KilledAt(p.path, p.op, [] { Install(); }));
        EXPECT_FALSE(YFile::Exists(Text(Main("setup.state"))));
        YInstallRun::Recover(Text(ytest::RootDir() + kMain));
        EXPECT_EQ(before, Take());
    }

    // Killed after it committed, while letting go of what it replaced: the
    // next installation finishes it and leaves no work file.
    ClearDir(ytest::RootDir());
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
        YXmlItem state;
        state.LoadFile(Text(main + "/setup.state"));
        YUninstallThread thread;
        ThreadEndListener<YUninstallThread> window{thread};
        thread.state = &state;
        thread.mainFolder = Text(main);
        thread.stateFolder = Text(main);
        window.Run();
        EXPECT_EQ(0, thread.context.failures);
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

// Large files are digested beside the writing, or, when the renames wait,
// read back on threads of their own while later files are written: either
// way the check covers every block, the last one included, and the record
// gets the digest.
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
// position follow them, and a damaged entry is still caught by its digest.
TEST(YSafeRunTest, AStoredLargeEntryIsCopiedWholeAndChecked) {
    const std::string bytes = Repeat("0123456789abcdef", 327680);
    std::unique_ptr<YLargeResourceLibrary> library = BuildLibrary(
        R"(<setup><files><file name="big.bin" op="create" data="0123456789abcdef" repeat="327680"/></files></setup>)",
        0, "stored.dat");
    YXmlItem& entry = *library->FindSubItem(YString("files"))->Child(0);
    const std::string target = Main("big.bin");
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        if (damaged) {
            const int fd = open(T("stored.dat").c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            const off_t at = static_cast<off_t>(YString::ToInt64(entry.GetAttribute(YString("filestart"), YString()), 10));
            ASSERT_EQ(1, pwrite(fd, "#", 1, at + 4096));
            close(fd);
        }
        std::unique_ptr<YLargeResourceLibraryStream> data(library->OpenResource(entry, false));
        YInstallRun run;
        run.deferRenames = true;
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

}  // namespace
