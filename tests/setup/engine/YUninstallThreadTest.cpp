#include "setup/engine/YUninstallThread.h"
#include "setup/engine/YInstallState.h"

#include <cerrno>
#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/setup/engine/YInstallationFixture.h"

using namespace enginetest;

namespace {

const char* const kDefinition = R"(<setup name="Product">
  <files enabled="1" destination="{programfiles}/Product/Files">
    <file name="a.txt" op="create" data="alpha"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta"/></dir>
  </files>
  <files enabled="1" uninstall="0" destination="{userdata}/Kept">
    <file name="k.txt" op="create" data="kept"/>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcutdirectory name="Tools"><shortcut name="Tool" destination="{programfiles}/Product/Files/a.txt"/></shortcutdirectory>
</setup>)";

const std::string kMain = "/Applications/Product";

// Installs the definition, then plays the uninstall window over the saved
// state. The components lie below the main folder: a component folder that
// is the main folder itself still holds "setup.state" when it is removed.
struct Uninstallation {
    YXmlItem state;
    YUninstallThread thread;
    ThreadEndListener<YUninstallThread> window{thread};
    int32 failuresSeen = -1;

    explicit Uninstallation(const std::string& definition, int32 adminFlag = 1) {
        {
            Installation install(definition);
            install.administratorFlag = adminFlag;
            install.window.Run();
            EXPECT_EQ("", install.errorSeen);
        }
        state.LoadFile(Text(Main("setup.state")));
        thread.state = &state;
        thread.mainFolder = state.GetRequiredAttribute(YString("mainpath"));
        thread.stateFolder = Text(ytest::RootDir() + kMain);
        window.onEnd = [this](YUninstallThread& t) { failuresSeen = t.context.failures; };
    }
    static std::string Main(const std::string& name) { return ytest::RootDir() + kMain + "/" + name; }
    // Makes the state one that another program wrote: no install record.
    void DropRecord() {
        for (int32 i = state.ChildCount() - 1; i >= 0; --i)
            if (YXmlItem::CompareNames(state.Child(i)->Name(), YString("installrecord")) == 0) state.DeleteSubItem(i);
    }
};

// The file's bytes, or "(none)" where there is no file.
std::string ReadOr(const std::string& path) {
    return YFile::Exists(Text(path)) ? ytest::ReadFile(path) : std::string("(none)");
}

// The uninstallation run again over the state the last one left: true
// when it finished with nothing left (and, withoutFailures, counted none).
bool FinishesAgain(bool withoutFailures = true) {
    YXmlItem state;
    state.LoadFile(Text(Uninstallation::Main("setup.state")));
    YUninstallThread again;
    ThreadEndListener<YUninstallThread> window{again};
    again.state = &state;
    again.mainFolder = state.GetRequiredAttribute(YString("mainpath"));
    again.stateFolder = Text(ytest::RootDir() + kMain);
    window.Run();
    return again.finished && again.leftItems.count == 0 && (!withoutFailures || again.context.failures == 0);
}

TEST(YUninstallThreadTest, RemovesTheProductItsLinksAndTheInstallerCopy) {
    for (int32 admin : {1, 0}) {
        SCOPED_TRACE(admin);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        Uninstallation run(kDefinition, admin);
        const std::string menu = (admin ? ytest::RootDir() : ytest::HomeDir()) + kMenu;
        ASSERT_NE("(no link)", LinkTarget(menu + "/Tools/Tool"));
        run.window.Run();

        EXPECT_EQ(1, run.window.ends);
        EXPECT_TRUE(run.window.onThisThread);
        EXPECT_EQ(0, run.failuresSeen);
        EXPECT_EQ(admin != 0, run.thread.adminRights);
        EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("Files"))));
        EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("setup.state"))));
        EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("setup.app"))));
        EXPECT_EQ("(no link)", LinkTarget(menu + "/Uninstall"));
        EXPECT_FALSE(YFile::Exists(Text(menu + "/Tools")));
        // A component that is not to be uninstalled keeps its files; the
        // main folder goes.
        EXPECT_FALSE(YFile::Exists(Text(ytest::RootDir() + kMain)));
        EXPECT_EQ("kept", ytest::ReadFile(ytest::HomeDir() + "/Library/Application Support/Sorvanta/Kept/k.txt"));
    }
}

// What the person changed or made in the product's folders stays, named,
// with the folders that hold it; it does not keep the product: the state,
// the installed copy and every link go.
TEST(YUninstallThreadTest, AUserFileStaysWithItsFoldersAndTheProductGoes) {
    Uninstallation run(kDefinition);
    ytest::WriteFile(Uninstallation::Main("Files/sub/notes.txt"), "mine");
    ytest::WriteFile(Uninstallation::Main("Files/a.txt"), "changed by the user");
    run.window.Run();
    EXPECT_EQ(0, run.failuresSeen);
    EXPECT_TRUE(run.thread.finished);
    EXPECT_EQ(0, run.thread.leftItems.count);
    EXPECT_EQ("mine", ytest::ReadFile(Uninstallation::Main("Files/sub/notes.txt")));
    EXPECT_EQ("changed by the user", ytest::ReadFile(Uninstallation::Main("Files/a.txt")));
    EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("Files/sub/b.txt"))));
    for (const char* gone : {"setup.app", "setup.state", "setup.state.backup"})
        EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main(gone)))) << gone;
    EXPECT_EQ("(no link)", LinkTarget(ytest::RootDir() + kMenu + "/Uninstall"));
    // Last made first.
    ASSERT_EQ(2, run.thread.keptItems.count);
    EXPECT_EQ(Uninstallation::Main("Files/sub/notes.txt"), Utf8(run.thread.keptItems[0]));
    EXPECT_EQ(Uninstallation::Main("Files/a.txt"), Utf8(run.thread.keptItems[1]));
}

// A part of the product that cannot go (a read-only folder, here a refused
// rename) keeps the installed copy, the link that starts it and the state:
// the uninstallation can be run again, and once the obstacle is gone it
// finishes, leaving what one uninstallation without it leaves.
TEST(YUninstallThreadTest, WhatCannotGoKeepsTheInstalledCopyAndASecondRunFinishes) {
    const std::string menu = ytest::RootDir() + kMenu;
    Snapshot whole;
    {
        Uninstallation run(kDefinition);
        run.window.Run();
        ASSERT_EQ(0, run.failuresSeen);
        whole = Sandbox();
    }
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    {
        Uninstallation run(kDefinition);
        YPlatform::FailFileOperation(Uninstallation::Main("Files/sub/b.txt"), EACCES, YPlatform::FileOp::Rename);
        run.window.Run();
        YPlatform::ClearFileFaults();
        ASSERT_EQ(3, run.thread.leftItems.count);
        EXPECT_EQ(Uninstallation::Main("Files/sub/b.txt"), Utf8(run.thread.leftItems[0]));
        EXPECT_EQ("beta", ytest::ReadFile(Uninstallation::Main("Files/sub/b.txt")));
        EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("Files/a.txt"))));
        EXPECT_EQ("(no link)", LinkTarget(menu + "/Tools/Tool"));
        // What runs the uninstallation again; the state says the product
        // is no installed one, the last whole state too.
        EXPECT_FALSE(run.thread.finished);
        for (const char* state : {"setup.state", "setup.state.backup"}) {
            YXmlItem kept;
            kept.LoadFile(Text(Uninstallation::Main(state)));
            EXPECT_TRUE(YIsUninstallationUnfinished(kept)) << state;
        }
        EXPECT_EQ("installer", ytest::ReadFile(Uninstallation::Main("setup.app/Contents/MacOS/setup.bin")));
        EXPECT_EQ("<strings/>", ytest::ReadFile(Uninstallation::Main("setup.app/Contents/Resources/strings.xml")));
        EXPECT_EQ(Uninstallation::Main("setup.app"), LinkTarget(menu + "/Uninstall"));
    }
    EXPECT_TRUE(FinishesAgain());
    EXPECT_TRUE(whole == Sandbox());
    EXPECT_FALSE(YFile::Exists(Text(ytest::RootDir() + kMain)));
}

// What runs the uninstallation again goes only after the installed copy:
// a part of the copy refused (a read-only copy) keeps the copy, the state's
// backup and, where the state records it, the link to its uninstaller,
// with the state, all marked unfinished. The state's backup refused, which
// goes after the copy, leaves no copy: the link to its uninstaller goes
// with it, and the run says that no copy stays. A second run finishes.
TEST(YUninstallThreadTest, WhatRunsTheUninstallationAgainGoesOnlyAfterTheInstalledCopy) {
    const std::string menu = ytest::RootDir() + kMenu;
    const struct {
        const char* name;
        const char* refused;  // the second name whose making is refused
        const char* left;     // the first item named as left
        bool copyStays;
    } cases[] = {
        {"the copy's program", "setup.app/Contents/MacOS/setup.bin.ysetup-old", "setup.app/Contents/MacOS/setup.bin",
         true},
        {"the state's backup", "setup.state.backup.ysetup-old", "setup.state.backup", false},
    };
    for (const auto& c : cases)
        for (const bool recorded : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (recorded ? ", recorded" : ", without a record"));
            EmptySandboxFolder(ytest::RootDir());
            EmptySandboxFolder(ytest::HomeDir());
            {
                Uninstallation run(kDefinition);
                if (!recorded) run.DropRecord();
                YPlatform::FailFileOperation(Uninstallation::Main(c.refused), EACCES, YPlatform::FileOp::Link);
                run.window.Run();
                YPlatform::ClearFileFaults();
                EXPECT_FALSE(run.thread.finished);
                ASSERT_LE(1, run.thread.leftItems.count);
                EXPECT_EQ(Uninstallation::Main(c.left), Utf8(run.thread.leftItems[0]));
                EXPECT_EQ(0, run.thread.othersItems.count);
                EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("Files/a.txt"))));
                EXPECT_EQ(c.copyStays, run.thread.copyStays);
                EXPECT_EQ(c.copyStays ? "installer" : "(none)",
                          ReadOr(Uninstallation::Main("setup.app/Contents/MacOS/setup.bin")));
                // Without a record the shortcuts go before the copy.
                const bool linked = c.copyStays && recorded;
                EXPECT_EQ(linked, run.thread.shortcutStays);
                EXPECT_EQ(linked ? Uninstallation::Main("setup.app") : "(no link)", LinkTarget(menu + "/Uninstall"));
                for (const char* state : {"setup.state", "setup.state.backup"}) {
                    YXmlItem kept;
                    kept.LoadFile(Text(Uninstallation::Main(state)));
                    EXPECT_TRUE(YIsUninstallationUnfinished(kept)) << state;
                }
            }
            // Without a record the shortcuts, gone with the first run, count
            // as failures of the second.
            EXPECT_TRUE(FinishesAgain(recorded));
            EXPECT_FALSE(YFile::Exists(Text(ytest::RootDir() + kMain)));
            EXPECT_EQ("(no link)", LinkTarget(menu + "/Uninstall"));
        }
}

// The person's own product with its installed copy made read-only by the
// person (a real second user): the uninstallation, run by the person, ends
// unfinished with the copy whole, the state's backup and the link to its
// uninstaller still there, and says so; with the copy writable again, the
// next run finishes.
TEST(YUninstallThreadTest, AReadOnlyInstalledCopyKeepsTheRoadToRunItAgain) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run a real second user";
    const uid_t person = 65534;
    const std::string menu = ytest::RootDir() + kMenu;
    Uninstallation run(kDefinition);
    // Everything the installation made is the person's, as their own run
    // makes it.
    const auto give = [](uid_t owner) {
        for (const std::string& folder : {ytest::RootDir(), ytest::HomeDir()}) {
            EXPECT_EQ(0, lchown(folder.c_str(), owner, owner));
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                EXPECT_EQ(0, lchown(entry.path().c_str(), owner, owner)) << entry.path();
        }
    };
    give(person);
    EXPECT_EQ("", ytest::RunAsUser(person, person, [&]() -> std::string {
        std::string wrong;
        const auto expect = [&](bool holds, const std::string& what) {
            if (!holds) wrong += what + "; ";
        };
        const std::string copy = Uninstallation::Main("setup.app");
        for (const char* folder : {"/Contents/MacOS", "/Contents/Resources", "/Contents", ""})
            if (chmod((copy + folder).c_str(), 0555) != 0) return "cannot make the copy read-only";
        run.window.Run();
        expect(!run.thread.finished, "finished");
        expect(run.thread.leftItems.count > 0, "nothing left");
        expect(run.thread.copyStays && run.thread.shortcutStays, "no road named");
        expect(ReadOr(copy + "/Contents/MacOS/setup.bin") == "installer", "the copy's program is gone");
        expect(ReadOr(copy + "/Contents/Resources/strings.xml") == "<strings/>", "the copy's strings are gone");
        expect(LinkTarget(menu + "/Uninstall") == copy, "the uninstaller's link is gone");
        expect(!YFile::Exists(Text(Uninstallation::Main("Files/a.txt"))), "the product's file stays");
        for (const char* state : {"setup.state", "setup.state.backup"}) {
            if (!YFile::Exists(Text(Uninstallation::Main(state)))) {
                wrong += std::string(state) + " is gone; ";
                continue;
            }
            YXmlItem kept;
            kept.LoadFile(Text(Uninstallation::Main(state)));
            expect(YIsUninstallationUnfinished(kept), std::string(state) + " is not marked");
        }
        for (const char* folder : {"", "/Contents", "/Contents/MacOS", "/Contents/Resources"})
            chmod((copy + folder).c_str(), 0755);
        expect(FinishesAgain(), "the next run does not finish");
        expect(!YFile::Exists(Text(ytest::RootDir() + kMain)), "the product stays");
        return wrong;
    }));
    give(0);
}

TEST(YUninstallThreadTest, AStateWithoutRecordIsReplayedAndAUserFileKeepsItsFolders) {
    Uninstallation run(kDefinition);
    run.DropRecord();
    ytest::WriteFile(Uninstallation::Main("Files/sub/notes.txt"), "mine");
    run.window.Run();
    // "sub" and the component's folder could not be removed.
    EXPECT_EQ(2, run.failuresSeen);
    EXPECT_EQ("mine", ytest::ReadFile(Uninstallation::Main("Files/sub/notes.txt")));
    EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("Files/a.txt"))));
    EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("setup.state"))));
    EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("setup.app"))));
}

TEST(YUninstallThreadTest, ShortcutsThatFailInBothMenuFoldersCountOnceAndTheRunGoesOn) {
    Uninstallation run(kDefinition);
    run.DropRecord();
    run.state.AddSubItem(YString("shortcutdirectory"));  // no "name"
    run.window.Run();
    EXPECT_EQ(1, run.failuresSeen);
    EXPECT_FALSE(YFile::Exists(Text(Uninstallation::Main("Files"))));
}

TEST(YUninstallThreadTest, AStateThatCannotBeReplayedStopsTheRunBeforeTheStateGoes) {
    const struct {
        const char* name;
        const char* attribute;  // removed from the loaded state
        bool filesTouched;
    } cases[] = {
        {"no adminrights", "adminrights", false},
        {"no currentpath", "currentpath", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        Uninstallation run(kDefinition);
        YXmlItem& holder = std::string(c.attribute) == "currentpath" ? *run.state.Child(0) : run.state;
        holder.RemoveAttribute(Text(c.attribute));
        run.window.Run();
        // The window still hears of the end, with nothing counted.
        EXPECT_EQ(1, run.window.ends);
        EXPECT_EQ(0, run.failuresSeen);
        EXPECT_EQ("alpha", ytest::ReadFile(Uninstallation::Main("Files/a.txt")));
        EXPECT_TRUE(YFile::Exists(Text(Uninstallation::Main("setup.state"))));
        EXPECT_TRUE(YFile::Exists(Text(Uninstallation::Main("setup.app"))));
    }
}

TEST(YUninstallThreadTest, AHostileStateIsRefusedBeforeAnythingIsDeleted) {
    const std::string outside = ytest::HomeDir() + "/private";  // in no system folder
    const struct {
        const char* name;
        std::function<void(Uninstallation&)> change;
    } cases[] = {
        {"currentpath outside", [&](Uninstallation& u) { u.state.Child(0)->SetAttribute(YString("currentpath"), Text(outside)); }},
        {"currentpath climbing",
         [&](Uninstallation& u) { u.state.Child(0)->SetAttribute(YString("currentpath"), Text(ytest::RootDir() + kMain + "/../../..")); }},
        {"mainpath elsewhere",
         [&](Uninstallation& u) {
             u.state.SetAttribute(YString("mainpath"), Text(outside));
             u.thread.mainFolder = Text(outside);
         }},
        {"state of another folder", [&](Uninstallation& u) { u.thread.stateFolder = Text(outside); }},
        {"item name climbing",
         [&](Uninstallation& u) {
             u.DropRecord();
             u.state.Child(0)->Child(1)->SetAttribute(YString("name"), YString("../../../home"));
         }},
        {"recorded file outside",
         [&](Uninstallation& u) {
             YXmlItem* item = u.state.FindSubItem(YString("installrecord"))->AddSubItem(YString("item"));
             item->SetAttribute(YString("path"), Text(outside + "/a.txt"));
             item->SetAttribute(YString("size"), YString("5"));
             item->SetAttribute(YString("md5"), YString("2C1743A391305FBF367DF8E4F069F9F9"));
         }},
        {"recorded folder outside",
         [&](Uninstallation& u) {
             YXmlItem* item = u.state.FindSubItem(YString("installrecord"))->AddSubItem(YString("item"));
             item->SetAttribute(YString("path"), Text(outside + "/sub/b.txt/.."));
             item->SetAttribute(YString("type"), YString("dir"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        Uninstallation run(kDefinition);
        ytest::WriteFile(outside + "/a.txt", "alpha");
        ytest::WriteFile(outside + "/sub/b.txt", "beta");
        c.change(run);
        run.window.Run();
        EXPECT_EQ(1, run.window.ends);
        EXPECT_EQ("alpha", ytest::ReadFile(outside + "/a.txt"));
        EXPECT_EQ("beta", ytest::ReadFile(outside + "/sub/b.txt"));
        EXPECT_EQ("alpha", ytest::ReadFile(Uninstallation::Main("Files/a.txt")));
        EXPECT_TRUE(YFile::Exists(Text(Uninstallation::Main("setup.state"))));
    }
}

}  // namespace
