// A main folder is written in its one form, whatever text named it (a root
// or home folder given with "//" or "/./", a definition's folder that yields
// "//"): the uninstallation then takes the product whole. A state or journal
// that an earlier version wrote with repeated '/' is still read, the
// repeated '/' as one.
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YUninstallThread.h"

#include <cstdlib>
#include <functional>

#include "platform/YFileFaults.h"
#include "tests/setup/engine/YInstallationFixture.h"

using namespace enginetest;

namespace {

std::string Main(const std::string& name = "") {
    return ytest::RootDir() + "/Applications/Product" + (name.empty() ? "" : "/" + name);
}

// The product; FOLDER is its main folder's text as the definition gives it.
std::string Definition(const std::string& folder) {
    std::string xml = R"(<setup name="Product">
  <directory id="main" path="FOLDER"/>
  <files enabled="1" destination="FOLDER/Files">
    <file name="a.txt" op="create" data="alpha"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta"/></dir>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcutdirectory name="Tools"><shortcut name="Tool" destination="FOLDER/Files/a.txt"/></shortcutdirectory>
</setup>)";
    for (size_t at; (at = xml.find("FOLDER")) != std::string::npos;) xml.replace(at, 6, folder);
    return xml;
}

// Installs the product into the main folder its definition names, as the
// wizard does; the run's error.
std::string Install(const std::string& folder, int32 admin) {
    Installation install(Definition(folder));
    install.administratorFlag = admin;
    install.thread.mainFolder = YSetupMainFolder(*install.library, install.macros);
    install.window.Run();
    return install.errorSeen;
}

// Uninstalls the product from its state, as the installed copy's window does
// from the copy's folder; the run's error and its failures.
std::string Uninstall(int32* failures) {
    YXmlItem state;
    const std::string loaded = MessageOf([&] { YLoadInstallationState(state, Text(Main("setup.state"))); });
    if (loaded != "(none)") return loaded;
    ReportingUninstall thread;
    ThreadEndListener<YUninstallThread> window{thread};
    thread.state = &state;
    thread.mainFolder = state.GetRequiredAttribute(YString("mainpath"));
    thread.stateFolder = Text(Main());
    window.Run();
    *failures = thread.context.failures;
    return thread.error;
}

// The text with every from written as to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Runs body for the administrator's installation and the user's, each in
// an empty sandbox, with what the sandbox held before.
template <class Body>
void InEmptySandboxes(const char* name, Body body) {
    for (const int32 admin : {1, 0}) {
        SCOPED_TRACE(std::string(name) + (admin ? ", for everybody" : ", for the user"));
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        body(admin, Sandbox());
    }
}

// Makes every link of the sandbox again with from in its text written as to.
void RewriteLinks(const std::string& from, const std::string& to) {
    for (const auto& [path, what] : Sandbox()) {
        if (what.compare(0, 5, "link ") != 0) continue;
        const std::string link = ytest::TempDir() + "/" + path;
        ASSERT_EQ(0, unlink(link.c_str()));
        ASSERT_EQ(0, symlink(Replaced(what.substr(5), from, to).c_str(), link.c_str()));
    }
}

TEST(YMainFolderFormTest, AFolderNamedWithRepeatedSlashesOrDotsIsWrittenInItsOneFormAndUninstallsWhole) {
    const std::string temp = ytest::TempDir();
    const struct {
        const char* name;
        std::string root;  // YLIB_ROOT; empty: the test's
        std::string home;  // HOME; empty: the test's
        const char* folder;
        int32 admin;
    } cases[] = {
        {"the root with //", temp + "//root/", "", "{programfiles}/Product", 1},
        {"the root with /./ and ..", temp + "/./gone/../root", "", "{programfiles}/Product", 1},
        {"the home with // and /./, the user's menu", "", temp + "/./home//", "{programfiles}/Product", 0},
        {"the definition's folder with //", "", "", "{programfiles}//Product/", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        setenv("YLIB_ROOT", (c.root.empty() ? ytest::RootDir() : c.root).c_str(), 1);
        setenv("HOME", (c.home.empty() ? ytest::HomeDir() : c.home).c_str(), 1);
        const Snapshot before = Sandbox();

        ASSERT_EQ("", Install(c.folder, c.admin));
        // Every path the state holds (the definition's own texts aside).
        const std::string text = ytest::ReadFile(Main("setup.state"));
        for (size_t at = text.find("\"" + ytest::TempDir()); at != std::string::npos;
             at = text.find("\"" + ytest::TempDir(), at + 1)) {
            const std::string path = text.substr(at + 1, text.find('"', at + 1) - at - 1);
            EXPECT_EQ(std::string::npos, path.find("//")) << path;
            EXPECT_EQ(std::string::npos, path.find("/.")) << path;
        }
        YXmlItem state;
        state.LoadFile(Text(Main("setup.state")));
        EXPECT_EQ(Main(), Utf8(state.GetAttribute(YString("mainpath"), YString())));
        EXPECT_EQ(Main("Files"), Utf8(state.Child(1)->GetAttribute(YString("currentpath"), YString())));
        const std::string menu = (c.admin ? ytest::RootDir() : ytest::HomeDir()) + kMenu;
        EXPECT_EQ(Main("Files/a.txt"), LinkTarget(menu + "/Tools/Tool"));

        int32 failures = -1;
        EXPECT_EQ("", Uninstall(&failures));
        EXPECT_EQ(0, failures);
        EXPECT_EQ(before, Sandbox());
    }
}

TEST(YMainFolderFormTest, ARunRefusesAMainFolderNotInItsOneFormBeforeItWritesAnything) {
    for (const std::string& folder : {Main() + "//", ytest::RootDir() + "/Applications//Product",
                                      ytest::RootDir() + "/./Applications/Product",
                                      ytest::RootDir() + "/Applications/x/../Product"}) {
        SCOPED_TRACE(folder);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        const Snapshot before = Sandbox();
        Installation install(Definition("{programfiles}/Product"));
        install.thread.mainFolder = Text(folder);
        install.window.Run();
        EXPECT_EQ("Invalid file name \"" + folder + "\" in the installation log.", install.errorSeen);
        EXPECT_EQ(before, Sandbox());
        YInstallRun run;
        EXPECT_EQ("Invalid file name \"" + folder + "\" in the installation log.",
                  MessageOf([&] { run.Begin(Text(folder)); }));
        EXPECT_EQ(before, Sandbox());
    }
}

// The uninstallation is handed its folder by another text than the state's
// (through a link, with "//") or reads the state from the copy's folder
// named through a link: the same folder is taken, by its identity, and the
// run works on the state's text of it; another folder is refused.
TEST(YMainFolderFormTest, TheUninstallationTakesTheStateOfItsFolderWhateverTextNamesIt) {
    const std::string alias = ytest::TempDir() + "/alias";
    const std::string other = ytest::TempDir() + "/other/Applications/Product";
    const struct {
        const char* name;
        std::string main, folder;  // the thread's mainFolder and stateFolder
        bool whole;
    } cases[] = {
        {"the main folder through a link", alias + "/Applications/Product", Main(), true},
        {"the main folder with //", ytest::RootDir() + "//Applications/Product", Main(), true},
        {"the state's folder through a link", Main(), alias + "/Applications/Product", true},
        {"another folder", other, Main(), false},
        {"the state of another folder", Main(), other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        unlink(alias.c_str());
        const Snapshot before = Sandbox();
        ASSERT_EQ("", Install("{programfiles}/Product", 1));
        YFile::CreatePath(Text(other));
        ASSERT_EQ(0, symlink(ytest::RootDir().c_str(), alias.c_str()));
        const Snapshot installed = Sandbox();
        YXmlItem state;
        YLoadInstallationState(state, Text(Main("setup.state")));
        ReportingUninstall thread;
        ThreadEndListener<YUninstallThread> window{thread};
        thread.state = &state;
        thread.mainFolder = Text(c.main);
        thread.stateFolder = Text(c.folder);
        window.Run();
        if (c.whole) {
            EXPECT_EQ("", thread.error);
            EXPECT_EQ(0, thread.context.failures);
            EXPECT_EQ(Main(), Utf8(thread.mainFolder));
            EXPECT_EQ(before, Sandbox());
        } else {
            EXPECT_NE(std::string::npos, thread.error.find("Invalid file name")) << thread.error;
            EXPECT_EQ(installed, Sandbox());
        }
    }
}

// What an earlier version wrote for a root given with "//": the state (and
// the last whole state beside it) with every path of the sandbox holding
// "//", link texts included. The repeated '/' are read as one; "." and ".."
// stay refused.
TEST(YMainFolderFormTest, AStateOfTheEarlierFormWithRepeatedSlashesUninstallsWhole) {
    const std::string temp = ytest::TempDir() + "/";
    const struct {
        const char* name;
        std::string from, to;  // every from of the state's text written as to
        bool whole;
    } cases[] = {
        {"every path with //", temp, temp + "/", true},
        {"every path with ///", temp, temp + "//", true},
        {"the main folder with a trailing /", "mainpath=\"" + Main() + "\"", "mainpath=\"" + Main() + "/\"", true},
        {"every path with /./", temp, temp + "./", false},
    };
    for (const auto& c : cases) {
        InEmptySandboxes(c.name, [&](int32 admin, const Snapshot& before) {
            ASSERT_EQ("", Install("{programfiles}/Product", admin));
            for (const char* name : {"setup.state", "setup.state.backup"})
                ytest::WriteFile(Main(name), Replaced(ytest::ReadFile(Main(name)), c.from, c.to));
            // The links as that version made them.
            RewriteLinks(c.from, c.to);
            const Snapshot installed = Sandbox();
            int32 failures = -1;
            const std::string error = Uninstall(&failures);
            if (c.whole) {
                EXPECT_EQ("", error);
                EXPECT_EQ(0, failures);
                EXPECT_EQ(before, Sandbox());
            } else {
                EXPECT_EQ("Invalid file name \"" + c.to + "root/Applications/Product\" in the installation log.", error);
                EXPECT_EQ(installed, Sandbox());
            }
        });
    }
}

// A product installed with the root and home folders given through links
// is uninstalled with them given as the links' targets, and the other way
// round: the record is read under the text the run has now, and the product
// goes whole. A record of another root folder stays refused, and says so.
TEST(YMainFolderFormTest, AProductUninstallsWholeUnderAnotherTextOfItsRootAndHome) {
    const std::string rootLink = ytest::TempDir() + "/root-link";
    const std::string homeLink = ytest::TempDir() + "/home-link";
    const struct {
        const char* name;
        std::string root, home;  // at the installation
        std::string rootAfter, homeAfter;  // at the uninstallation
    } cases[] = {
        {"installed through links", rootLink, homeLink, ytest::RootDir(), ytest::HomeDir()},
        {"uninstalled through links", ytest::RootDir(), ytest::HomeDir(), rootLink, homeLink},
        {"the root through a link", rootLink, ytest::HomeDir(), ytest::RootDir(), homeLink},
    };
    unlink(rootLink.c_str());
    unlink(homeLink.c_str());
    ASSERT_EQ(0, symlink(ytest::RootDir().c_str(), rootLink.c_str()));
    ASSERT_EQ(0, symlink(ytest::HomeDir().c_str(), homeLink.c_str()));
    for (const auto& c : cases) {
        InEmptySandboxes(c.name, [&](int32 admin, const Snapshot& before) {
            setenv("YLIB_ROOT", c.root.c_str(), 1);
            setenv("HOME", c.home.c_str(), 1);
            ASSERT_EQ("", Install("{programfiles}/Product", admin));
            ASSERT_NE(std::string::npos,
                      ytest::ReadFile(Main("setup.state")).find("\"" + c.root + "/Applications/Product\""));
            setenv("YLIB_ROOT", c.rootAfter.c_str(), 1);
            setenv("HOME", c.homeAfter.c_str(), 1);
            int32 failures = -1;
            EXPECT_EQ("", Uninstall(&failures));
            EXPECT_EQ(0, failures);
            EXPECT_EQ(before, Sandbox());
            setenv("YLIB_ROOT", ytest::RootDir().c_str(), 1);
            setenv("HOME", ytest::HomeDir().c_str(), 1);
        });
    }
    unlink(rootLink.c_str());
    unlink(homeLink.c_str());
    // Another root folder: what the record holds in the first one lies
    // outside this run's folders.
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ASSERT_EQ("", Install("{programfiles}/Product", 1));
    const std::string other = ytest::TempDir() + "/other-root";
    YFile::CreatePath(Text(other));
    setenv("YLIB_ROOT", other.c_str(), 1);
    const Snapshot installed = Sandbox();
    int32 failures = -1;
    const std::string error = Uninstall(&failures);
    EXPECT_EQ(0u, error.find("The installation log names \"" + ytest::RootDir() + "/Library")) << error;
    EXPECT_NE(std::string::npos, error.find("is not of this root or home folder")) << error;
    EXPECT_EQ(installed, Sandbox());
    setenv("YLIB_ROOT", ytest::RootDir().c_str(), 1);
    ClearDir(other);
}

// An installation of the earlier version killed before its end, its journal
// naming every path with "//": the next run on the product undoes it whole.
// (What the run made is told by its identity, the links too: they stay as
// made.)
TEST(YMainFolderFormTest, AJournalOfTheEarlierFormWithRepeatedSlashesIsUndoneWhole) {
    const Snapshot before = Sandbox();
    ASSERT_TRUE(KilledAt(Main("setup.state"), YPlatform::FileOp::Rename, [] { Install("{programfiles}/Product", 1); }));
    const std::string journal = Main(".ysetup-journal");
    ASSERT_NE(std::string::npos, ytest::ReadFile(journal).find(Main("Files/a.txt")));
    ytest::WriteFile(journal, Replaced(ytest::ReadFile(journal), ytest::TempDir() + "/", ytest::TempDir() + "//"));
    EXPECT_EQ(YInstallRun::kUndone, YInstallRun::Recover(Text(Main())));
    EXPECT_EQ(before, Sandbox());
}

}  // namespace
