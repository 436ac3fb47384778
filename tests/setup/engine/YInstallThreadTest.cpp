#include "setup/engine/YInstallThread.h"

#include <unistd.h>

#include <string>

#include "crypto/YSHA256.h"
#include "platform/YClock.h"
#include "setup/engine/YInstallState.h"
#include "tests/setup/engine/YFailingProgress.h"
#include "tests/setup/engine/YInstallationFixture.h"
#include "tests/support/YTestSupport.h"

using namespace enginetest;

namespace {

const char* const kDefinition = R"(<setup name="Product">
  <files enabled="1" destinationmac="{programfiles}/Product" destination="{programfiles}/Wrong">
    <file name="a.txt" op="create" data="alpha"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta" repeat="3"/></dir>
  </files>
  <files destination="{programfiles}/Off">
    <file name="c.txt" op="create" data="gamma"/>
    <copy enabled="1" destination="{userdata}/Copy"/>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcut name="Tool" destination="{programfiles}/Product/a.txt"/>
</setup>)";

TEST(YInstallThreadTest, InstallsCopiesTheInstallerLinksAndSavesTheStateLast) {
    Installation run(kDefinition);
    run.window.Run();

    EXPECT_EQ(1, run.window.ends);
    EXPECT_TRUE(run.window.onThisThread);
    EXPECT_EQ(&run.thread, run.window.sender);
    EXPECT_EQ("", run.errorSeen);
    EXPECT_EQ(1, run.thread.adminRights);

    const std::string root = ytest::RootDir(), main = root + "/Applications/Product";
    // "destinationmac" wins; a disabled component gets no folder, its
    // enabled copy does and receives the component's tree.
    EXPECT_EQ(main, run.Current(0));
    EXPECT_EQ("(none)", run.Current(1));
    EXPECT_EQ(ytest::HomeDir() + "/Library/Application Support/Sorvanta/Copy", run.Current(1, 1));
    EXPECT_EQ("alpha", ytest::ReadFile(main + "/a.txt"));
    EXPECT_EQ("betabetabeta", ytest::ReadFile(main + "/sub/b.txt"));
    EXPECT_EQ("gamma", ytest::ReadFile(run.Current(1, 1) + "/c.txt"));
    EXPECT_FALSE(YFile::Exists(Text(root + "/Applications/Off")));

    // Nothing is writable by group or others; programs stay runnable.
    EXPECT_EQ(0755, Mode("root/Applications/Product"));
    EXPECT_EQ(0755, Mode("root/Applications/Product/sub"));
    EXPECT_EQ(0644, Mode("root/Applications/Product/a.txt"));
    EXPECT_EQ(0644, Mode("root/Applications/Product/setup.app/Contents/Resources/strings.xml"));

    // The installer's copy, without its payload, made runnable.
    EXPECT_EQ(main + "/setup.app", Utf8(run.setupCopyPath));
    EXPECT_EQ("installer", ytest::ReadFile(main + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_EQ("<strings/>", ytest::ReadFile(main + "/setup.app/Contents/Resources/strings.xml"));
    EXPECT_FALSE(YFile::Exists(Text(main + "/setup.app/Contents/Resources/setup.dat")));
    struct stat st;
    ASSERT_EQ(0, stat((main + "/setup.app/Contents/MacOS/setup.bin").c_str(), &st));
    EXPECT_EQ(0755, int(st.st_mode & 0777));

    // The administrator flag sends the links to the machine-wide menu.
    EXPECT_EQ(main + "/setup.app", LinkTarget(root + kMenu + "/Uninstall"));
    EXPECT_EQ(main + "/a.txt", LinkTarget(root + kMenu + "/Tool"));

    YXmlItem state;
    state.LoadFile(Text(main + "/setup.state"));
    EXPECT_EQ(main, Utf8(state.GetAttribute(YString("mainpath"), YString())));
    EXPECT_EQ("1", Utf8(state.GetAttribute(YString("adminrights"), YString())));
    EXPECT_EQ("Product", Utf8(state.GetAttribute(YString("name"), YString())));
    EXPECT_EQ(main, Utf8(state.Child(0)->GetAttribute(YString("currentpath"), YString())));
}

TEST(YInstallThreadTest, UserRightsGoToTheUserMenu) {
    Installation run(kDefinition);
    run.administratorFlag = 0;
    run.window.Run();
    EXPECT_EQ("", run.errorSeen);
    EXPECT_EQ(0, run.thread.adminRights);
    EXPECT_NE("(no link)", LinkTarget(ytest::HomeDir() + kMenu + "/Uninstall"));
    EXPECT_EQ("(no link)", LinkTarget(ytest::RootDir() + kMenu + "/Uninstall"));
    YXmlItem state;
    state.LoadFile(Text(ytest::RootDir() + "/Applications/Product/setup.state"));
    EXPECT_EQ("0", Utf8(state.GetAttribute(YString("adminrights"), YString())));
}

TEST(YInstallThreadTest, InstallingAgainOverAnInstallationSucceeds) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Installation run(kDefinition);
        run.window.Run();
        // The second time the links exist already: that is no failure.
        EXPECT_EQ("", run.errorSeen);
    }
    const std::string main = ytest::RootDir() + "/Applications/Product";
    EXPECT_EQ("alpha", ytest::ReadFile(main + "/a.txt"));
    EXPECT_EQ(main + "/setup.app", LinkTarget(ytest::RootDir() + kMenu + "/Uninstall"));
    EXPECT_TRUE(YFile::Exists(Text(main + "/setup.state")));
}

// The packages an earlier state lists stay listed after installing again,
// each once (by its "time", as the update window tells them apart), whole,
// whoever wrote the state; the definition in memory keeps only its own.
TEST(YInstallThreadTest, InstallingAgainKeepsThePackagesTheEarlierStateLists) {
    const std::string sounds = R"(<package name="Sounds" package="1" time="2026-05-01 12:00:00.000">Sounds.)"
                               R"(<note kind="x"/></package>)";
    const std::string fonts = R"(<package name="Fonts" package="1" time="2026-06-01 08:00:00.000"/>)";
    std::string bundled = kDefinition;
    bundled.insert(bundled.rfind("</setup>"),
                   R"(<package name="Bundled sounds" package="1" time="2026-05-01 12:00:00.000"/>)");
    const struct {
        const char* name;
        bool installedFirst;     // the earlier state is this engine's, the packages added to it
        std::string definition;  // what is installed again
        std::vector<std::string> listed;
    } cases[] = {
        {"two packages", true, kDefinition, {"Sounds", "Fonts"}},
        {"one the definition lists already", true, bundled, {"Bundled sounds", "Fonts"}},
        {"a state without an install record", false, kDefinition, {"Sounds", "Fonts"}},
    };
    const std::string main = ytest::RootDir() + "/Applications/Product";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        if (c.installedFirst) {
            Installation first(kDefinition);
            first.window.Run();
            ASSERT_EQ("", first.errorSeen);
            std::string state = ytest::ReadFile(main + "/setup.state");
            state.insert(state.rfind("</setup>"), sounds + fonts);
            ytest::WriteFile(main + "/setup.state", state);
        } else {
            ytest::WriteFile(main + "/setup.state", R"(<setup name="Product" mainpath=")" + main +
                                                        R"(" adminrights="1">)" + sounds + fonts + "</setup>");
        }

        Installation again(c.definition);
        again.window.Run();
        ASSERT_EQ("", again.errorSeen);
        YXmlItem state;
        state.LoadFile(Text(main + "/setup.state"));
        std::vector<std::string> listed;
        for (int32 i = 0; i < state.ChildCount(); ++i) {
            const YXmlItem& child = *state.Child(i);
            if (YXmlItem::CompareNames(child.Name(), YString("package")) != 0) continue;
            listed.push_back(Utf8(child.GetAttribute(YString("name"), YString())));
            if (listed.back() != "Sounds") continue;
            EXPECT_EQ("1", Utf8(child.GetAttribute(YString("package"), YString())));
            EXPECT_EQ("Sounds.", Utf8(child.Text()));
            ASSERT_EQ(1, child.ChildCount());
            EXPECT_EQ("x", Utf8(child.Child(0)->GetAttribute(YString("kind"), YString())));
        }
        EXPECT_EQ(c.listed, listed);
        int32 inMemory = 0;
        for (int32 i = 0; i < again.library->ChildCount(); ++i)
            if (YXmlItem::CompareNames(again.library->Child(i)->Name(), YString("package")) == 0) ++inMemory;
        EXPECT_EQ(c.definition == bundled ? 1 : 0, inMemory);
    }
}

// Installs kDefinition afresh into the sandbox, and gives its state the
// root attributes given; *state: the state's text then.
void InstallWithState(const std::string& attributes, std::string* state) {
    EmptySandboxFolder(ytest::RootDir());
    {
        Installation first(kDefinition);
        first.window.Run();
        ASSERT_EQ("", first.errorSeen);
    }
    const std::string path = ytest::RootDir() + "/Applications/Product/setup.state";
    *state = ytest::ReadFile(path);
    const size_t root = state->find("<setup ");
    ASSERT_NE(std::string::npos, root) << *state;
    state->insert(root + 6, attributes);
    ytest::WriteFile(path, *state);
}

// The clock of the update record's judgement: after every release the
// table names but the one years ahead.
double ClockOfTheUpdateRecord() { return ytest::AbsoluteSeconds("2026-06-01 12:00:00"); }

// Installing over the product never takes back what its state keeps of the
// updates it accepted: the index it last installed from stays the newest
// one, and its maker's key stays where the release installed names none. A
// definition from the network with administrator rights installs no older
// release over a newer one, and leaves the state as it was. An older release
// over a newer one records the newer as the newest the product has had. A
// release dated ahead of the clock installed now keeps no key; one the
// product had (installed or recorded) keeps counting, so a run with
// administrator rights installs nothing over it, naming both times, and the
// state stays as it was.
TEST(YInstallThreadTest, InstallingOverNeverLowersTheUpdateRecord) {
    YPlatform::SetAbsoluteTimeSource(&ClockOfTheUpdateRecord);
    const struct ClockBack {
        ~ClockBack() { YPlatform::SetAbsoluteTimeSource(nullptr); }
    } clockBack;
    const std::string main = ytest::RootDir() + "/Applications/Product";
    const std::string key = std::string(64, 'a'), ownKey = std::string(64, 'b');
    const std::string newer = "2026-04-01 12:00:00.000", older = "2026-01-15 10:00:00.000";
    const std::string latest = "2026-05-01 00:00:00.000", ahead = "2031-01-01 00:00:00.000";
    const std::string accepted = "2026-04-01 12:00:00.5";
    if (geteuid() != 0) GTEST_SKIP() << "its refusals are a run's with administrator rights";
    const std::string keepsCounting =
        " is dated " + ahead + " UTC, more than 5 minutes after this computer's clock (2026-06-01 12:00:00 UTC). "
        "What a product had keeps counting, so an installer with administrator rights installs and updates nothing "
        "over it while the clock is behind it. If this computer's clock is behind, set it right and try again; if "
        "its maker dated that release ahead, uninstall the product and install its current release. Nothing is "
        "installed.";
    const std::string installedAhead =
        "The release of Product installed in \"" + main + "\" (its state's \"time\")" + keepsCounting;
    const struct {
        const char* name;
        std::string installedTime;    // the state's release
        std::string installedNewest;  // its "newestrelease" (none: empty)
        std::string installedIndex;   // its "updateindexsigned"
        std::string attributes;       // of the definition installed over it
        bool fromNetwork;
        std::string error;                           // empty: installed
        std::string time, index, updateKey, newest;  // the state's after it
    } cases[] = {
        {"an older local release naming no key", newer, "", accepted, " time=\"" + older + "\"", false, "", older,
         accepted, key, newer},
        {"an older local release naming a key of its own", newer, "", accepted,
         " time=\"" + older + "\" updatekey=\"" + ownKey + "\"", false, "", older, accepted, key, newer},
        {"the same release naming a key of its own", newer, "", accepted,
         " time=\"" + newer + "\" updatekey=\"" + ownKey + "\"", false, "", newer, accepted, key, ""},
        {"a newer release naming a key of its own", older, "", accepted,
         " time=\"" + newer + "\" updatekey=\"" + ownKey + "\"", false, "", newer, accepted, ownKey, ""},
        {"a release later than the newest after an older one", older, newer, accepted,
         " time=\"" + latest + "\" updatekey=\"" + ownKey + "\"", false, "", latest, accepted, ownKey, ""},
        {"a release between the installed and the newest", older, latest, accepted,
         " time=\"" + newer + "\" updatekey=\"" + ownKey + "\"", false, "", newer, accepted, key, latest},
        {"a release whose own record is older", newer, "", accepted,
         " time=\"" + older + "\" updateindexsigned=\"2026-01-01 00:00:00.0\"", false, "", older, accepted, key,
         newer},
        {"a release whose own record is newer", newer, "", accepted,
         " time=\"" + older + "\" updateindexsigned=\"2026-06-01 08:00:00.25\"", false, "", older,
         "2026-06-01 08:00:00.25", key, newer},
        {"an installed record that is no time", newer, "", "2026-13-45 99:99:99", " time=\"" + older + "\"", false,
         "", older, "2026-13-45 99:99:99", key, newer},
        {"a release ahead of the clock naming a key of its own", newer, "", accepted,
         " time=\"" + ahead + "\" updatekey=\"" + ownKey + "\"", false, "", ahead, accepted, key, newer},
        {"a release over one installed ahead of the clock", ahead, "", accepted,
         " time=\"" + older + "\" updatekey=\"" + ownKey + "\"", false, installedAhead, ahead, accepted, key, ""},
        {"a later release over a newest recorded ahead of the clock", older, ahead, accepted,
         " time=\"" + newer + "\" updatekey=\"" + ownKey + "\"", false,
         "The newest release Product had in \"" + main + "\" (its state's \"newestrelease\")" + keepsCounting, older,
         accepted, key, ahead},
        {"an older release from the network", newer, "", accepted, " time=\"" + older + "\"", true,
         "The installer carries the release " + older + " of Product, older than the release " + newer +
             " installed in \"" + main + "\"",
         newer, accepted, key, ""},
        {"a newer release from the network", older, "", accepted, " time=\"" + newer + "\"", true, "", newer,
         accepted, key, ""},
        {"from the network over a release installed ahead of the clock", ahead, "", accepted,
         " time=\"" + newer + "\"", true, installedAhead, ahead, accepted, key, ""},
        {"from the network over a release that is no time", "yesterday noon", "", accepted,
         " time=\"" + newer + "\"", true, "names its release \"yesterday noon\", which is no time", "yesterday noon",
         accepted, key, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string state;
        ASSERT_NO_FATAL_FAILURE(InstallWithState(" time=\"" + c.installedTime + "\" updateindexsigned=\"" +
                                                     c.installedIndex + "\" updatekey=\"" + key + "\"" +
                                                     (c.installedNewest.empty()
                                                          ? ""
                                                          : " newestrelease=\"" + c.installedNewest + "\""),
                                                 &state));

        std::string definition = kDefinition;
        definition.insert(definition.find('>'), c.attributes);
        Installation again(definition);
        again.thread.request.noOlderRelease = c.fromNetwork;
        again.window.Run();
        EXPECT_NE(std::string::npos, again.errorSeen.find(c.error)) << again.errorSeen;
        EXPECT_EQ(c.error.empty(), again.errorSeen.empty()) << again.errorSeen;
        if (!c.error.empty()) {
            EXPECT_EQ(state, ytest::ReadFile(main + "/setup.state"));
        }
        YXmlItem saved;
        saved.LoadFile(Text(main + "/setup.state"));
        EXPECT_EQ(c.time, Utf8(saved.GetAttribute(YString("time"), YString())));
        EXPECT_EQ(c.index, Utf8(saved.GetAttribute(YString("updateindexsigned"), YString())));
        EXPECT_EQ(c.updateKey, Utf8(saved.GetAttribute(YString("updatekey"), YString())));
        EXPECT_EQ(c.newest, Utf8(saved.GetAttribute(YString("newestrelease"), YString())));
        // The definition in memory is as it was.
        EXPECT_EQ(c.attributes.find("updateindexsigned") != std::string::npos,
                  again.library->HasAttribute(YString("updateindexsigned")));
        EXPECT_EQ(c.attributes.find("updatekey") != std::string::npos, again.library->HasAttribute(YString("updatekey")));
    }
}

// A definition from the network with administrator rights is installed in
// the folder the person chose over no product that has left the key of the
// web installer that downloaded it: one naming another key that has had a
// release later than the web installer's own. A key of small order is none.
TEST(YInstallThreadTest, FromTheNetworkNothingIsInstalledOverAProductThatLeftTheWebInstallersKey) {
    const std::string main = ytest::RootDir() + "/Applications/Product";
    const std::string web = std::string(64, 'a'), moved = std::string(64, 'b');
    const std::string webRelease = "2026-01-15 10:00:00.000", later = "2026-06-01 12:00:00.000";
    const std::string release = "2026-10-01 00:00:00.000", earlier = "2025-12-01 00:00:00.000";
    const std::string refused = "Product in \"" + main + "\" has had the release " + later +
                                ", which names another key of its maker (\"updatekey\") than this web installer "
                                "does and is not shown to be earlier than this web installer's own release " +
                                webRelease + ": ";
    const struct {
        const char* name;
        std::string installed;  // the state's release, key and newest release
        std::string error;      // empty: installed
    } cases[] = {
        {"a product that moved on", " time=\"" + later + "\" updatekey=\"" + moved + "\"", refused},
        {"one that moved on, then had an older release put over it",
         " time=\"" + earlier + "\" updatekey=\"" + moved + "\" newestrelease=\"" + later + "\"", refused},
        {"another key with an older release", " time=\"" + earlier + "\" updatekey=\"" + moved + "\"", ""},
        {"the web installer's key", " time=\"" + later + "\" updatekey=\"" + web + "\"", ""},
        {"a key of small order", " time=\"" + later + "\" updatekey=\"" + std::string(64, '0') + "\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string state;
        ASSERT_NO_FATAL_FAILURE(InstallWithState(c.installed, &state));

        std::string definition = kDefinition;
        definition.insert(definition.find('>'), " time=\"" + release + "\"");
        Installation again(definition);
        again.thread.request.noOlderRelease = true;
        again.thread.request.webKey = [&] {
            std::string bytes;
            YSHA256::BytesFromHex(Text(web), 32, &bytes);
            return bytes;
        }();
        again.thread.request.webRelease = Text(webRelease);
        again.window.Run();
        EXPECT_NE(std::string::npos, again.errorSeen.find(c.error)) << again.errorSeen;
        EXPECT_EQ(c.error.empty(), again.errorSeen.empty()) << again.errorSeen;
        if (!c.error.empty()) {
            EXPECT_EQ(state, ytest::ReadFile(main + "/setup.state"));
        }
    }
}

double g_keyRuleNow = 0;
double KeyRuleNow() { return g_keyRuleNow; }

// The key rule compares release with release whatever the clock says: a
// genuine release the product had keeps its key and its record with the
// clock behind it as with the clock right. Only the release installed now
// is judged by the clock: dated ahead of it, it shows nothing later.
TEST(YInstallThreadTest, TheKeyRuleComparesReleaseWithReleaseWhateverTheClock) {
    const struct ClockBack {
        ~ClockBack() { YPlatform::SetAbsoluteTimeSource(nullptr); }
    } clockBack;
    YPlatform::SetAbsoluteTimeSource(&KeyRuleNow);
    const std::string main = ytest::TempDir() + "/keyrule";
    const std::string moved = std::string(64, 'a'), left = std::string(64, 'b'), third = std::string(64, 'c');
    const std::string january = "2026-01-15 10:00:00.000", april = "2026-04-01 12:00:00.000",
                      december = "2026-12-01 00:00:00.000", next = "2027-01-01 00:00:00.000";
    const std::string behind = "2026-06-01 12:00:00", right = "2027-02-01 00:00:00";
    const struct {
        const char* name;
        std::string clock;
        std::string installedTime, installedNewest;  // the state's (newest: none where empty)
        std::string time, updateKey;                 // the release installed now
        std::string key, newest;                     // the definition's while the rule holds
    } cases[] = {
        {"a kept older release naming the key left, the clock behind", behind, december, "", january, left, moved,
         december},
        {"a kept older release naming the key left, the clock right", right, december, "", january, left, moved,
         december},
        {"a release between the installed and the newest, the clock behind", behind, january, december, april, left,
         moved, december},
        {"a release between the installed and the newest, the clock right", right, january, december, april, left,
         moved, december},
        {"a later release dated ahead of the clock", behind, december, "", next, third, moved, december},
        {"a later release, the clock right", right, december, "", next, third, third, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_keyRuleNow = ytest::AbsoluteSeconds(c.clock);
        ytest::WriteFile(main + "/setup.state",
                         "<setup name=\"Product\" time=\"" + c.installedTime + "\" updatekey=\"" + moved + "\"" +
                             (c.installedNewest.empty() ? "" : " newestrelease=\"" + c.installedNewest + "\"") +
                             " mainpath=\"" + main + "\"/>");
        YXmlItem root;
        Parse(root, "<setup name=\"Product\" time=\"" + c.time + "\" updatekey=\"" + c.updateKey + "\"/>");
        {
            const YKeepUpdateRecord rule(root, Text(main));
            EXPECT_EQ(c.key, Utf8(root.GetAttribute(YString("updatekey"), YString())));
            EXPECT_EQ(c.newest, Utf8(root.GetAttribute(YString(YKeepUpdateRecord::kNewestRelease), YString())));
        }
        EXPECT_EQ(c.updateKey, Utf8(root.GetAttribute(YString("updatekey"), YString())));
    }
}

TEST(YInstallThreadTest, ARunAfterAFailedOneReportsItsOwnOutcome) {
    Installation run(R"(<setup><files enabled="1"><file name="a.txt" op="create" data="x"/></files></setup>)");
    run.window.Run();
    EXPECT_EQ("Could not find required attribute (destination).", run.errorSeen);
    std::unique_ptr<YLargeResourceLibrary> fixed = BuildLibrary(kDefinition, 0, "fixed.dat");
    run.thread.request.definition = fixed.get();
    run.window.Run();
    EXPECT_EQ(2, run.window.ends);
    EXPECT_EQ("", run.errorSeen);
}

TEST(YInstallThreadTest, AFailureEndsTheRunWithItsMessageAndNoState) {
    const struct {
        const char* name;
        const char* xml;
        const char* message;
    } cases[] = {
        {"no destination",
         R"(<setup><files enabled="1"><file name="a.txt" op="create" data="x"/></files></setup>)",
         "Could not find required attribute (destination)."},
        {"shortcut without name",
         R"(<setup><files enabled="1" destination="{programfiles}/Product"><file name="a.txt" op="create" data="x"/>
            </files><shortcut destination="{programfiles}/Product/a.txt"/></setup>)",
         "Could not find required attribute (name)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        Installation run(c.xml);
        run.window.Run();
        EXPECT_EQ(1, run.window.ends);
        EXPECT_EQ(c.message, run.errorSeen);
        const std::string main = ytest::RootDir() + "/Applications/Product";
        // The run is undone whole, and the product does not look installed.
        EXPECT_FALSE(YFile::Exists(Text(main)));
        EXPECT_FALSE(YFile::Exists(Text(main + "/setup.state")));
    }
}

// Whatever ends the run, wherever (a failed allocation, a thread the system
// refuses, something that is no exception class), the window hears of it
// with a message, and the run is undone: the sandbox is as it was.
TEST(YInstallThreadTest, EveryFailureOfTheRunReachesTheWindowAndTheRunIsUndone) {
    const FailureCase cases[] = {
        {"out of memory before anything is made", FailingProgress::kChecking, FailingProgress::OutOfMemory,
         "Setup ran out of memory."},
        {"out of memory once copying reached 100%", FailingProgress::kCopied, FailingProgress::OutOfMemory,
         "Setup ran out of memory."},
        {"no thread once the files are in place", FailingProgress::kShortcuts, FailingProgress::NoThread,
         "Setup failed: Resource temporarily unavailable"},
        {"no exception class", FailingProgress::kCopied, FailingProgress::NoExceptionClass,
         "Setup failed for an unknown reason."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        const Snapshot before = Sandbox();
        Installation run(kDefinition);
        FailingProgress progress(c.at, c.failure);
        run.thread.progress = &progress;
        run.window.RunToEnd();
        EXPECT_TRUE(progress.failed);
        EXPECT_EQ(1, run.window.ends);
        EXPECT_EQ(c.message, run.errorSeen);
        EXPECT_TRUE(before == Sandbox());
    }
}

TEST(YInstallThreadTest, RefusesFoldersOutsideTheMainFolderAndAnotherProductsFolder) {
    const struct {
        const char* name;
        const char* xml;
        const char* message;
    } cases[] = {
        {"component outside",
         R"(<setup name="Product"><files enabled="1" destination="$T/Elsewhere"><file name="a.txt" op="create" data="x"/></files></setup>)",
         "Invalid file name \"$T/Elsewhere\" in the installation log."},
        {"component at a system folder itself",
         R"(<setup name="Product"><files enabled="1" destination="{userdocuments}"><file name="a.txt" op="create" data="x"/></files></setup>)",
         "Invalid file name \"$H/Documents\" in the installation log."},
        {"copy climbing out",
         R"(<setup name="Product"><files destination="{programfiles}/Product"><file name="a.txt" op="create" data="x"/>
            <copy enabled="1" destination="{programfiles}/Product/../Other"/></files></setup>)",
         "Invalid file name \"$R/Applications/Product/../Other\" in the installation log."},
        {"another product's state",
         R"(<setup name="Product"><files enabled="1" destination="{programfiles}/Product"><file name="a.txt" op="create" data="x"/></files></setup>)",
         "Another product is installed in \"$R/Applications/Product\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        const std::string main = ytest::RootDir() + "/Applications/Product";
        if (std::string(c.name) == "another product's state")
            ytest::WriteFile(main + "/setup.state", R"(<setup name="Other" mainpath=")" + main + R"("/>)");
        Installation run(c.xml);
        run.window.Run();
        std::string message = WithTemp(c.message);
        if (message.find("$H") != std::string::npos) message.replace(message.find("$H"), 2, ytest::HomeDir());
        if (message.find("$R") != std::string::npos) message.replace(message.find("$R"), 2, ytest::RootDir());
        EXPECT_EQ(message, run.errorSeen);
        EXPECT_FALSE(Exists("root/Applications/Product/a.txt"));
        EXPECT_FALSE(Exists("Elsewhere"));
        EXPECT_FALSE(Exists("home/Documents/a.txt"));
    }
}

}  // namespace
