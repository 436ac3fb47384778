#include "setup/engine/YUninstallThread.h"
#include "setup/engine/YUpdateInstaller.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <sys/stat.h>

#include "platform/YFileFaults.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallRecord.h"
#include "setup/engine/YInstallRun.h"

#include "tests/setup/engine/YInstallationFixture.h"
#include "tests/setup/engine/YProgressLog.h"
#include "tests/setup/engine/YSetupTestFeedback.h"

using namespace enginetest;

namespace {

const char* const kProduct = R"(<setup name="Product" time="2024-01-10 12:00:00.0">
  <files enabled="1" destination="{programfiles}/Product/Files">
    <file name="a.txt" op="create" data="alpha"/>
    <file name="conf.txt" op="update" data="setting=1"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta"/></dir>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcut name="Tool" desktop="1" destination="{programfiles}/Product/Files/a.txt"/>
  <shortcutdirectory name="Tools"><shortcut name="Tool" destination="{programfiles}/Product/Files/a.txt"/></shortcutdirectory>
</setup>)";

const char* const kUpdate = R"(<setup>
  <files>
    <file name="conf.txt" op="update" data="setting=2"/>
    <dir name="extra" op="create"><file name="e.txt" op="create" data="extra"/></dir>
  </files>
</setup>)";

std::string Main(const std::string& name = "") {
    return ytest::RootDir() + "/Applications/Product" + (name.empty() ? "" : "/" + name);
}

// The wizard, the update window and the uninstaller in turn, each one run
// from the product's own "setup.state".
struct Road {
    int32 admin = 1;
    // What the last installation kept, and what the last update said.
    std::vector<std::string> keptFiles;
    std::vector<std::string> updateCalls;
    std::vector<std::string> updateTexts;
    // What the last uninstallation held of path text, and what it left on
    // purpose.
    size_t heldPathBytes = 0;
    std::vector<std::string> keptItems;

    void Install() {
        Installation install(kProduct);
        install.administratorFlag = admin;
        install.window.Run();
        EXPECT_EQ("", install.errorSeen);
        keptFiles.clear();
        for (int32 i = 0; i < install.thread.keptFiles.count; ++i) keptFiles.push_back(Utf8(install.thread.keptFiles[i]));
    }
    void Update(const std::string& time, const char* package = kUpdate) {
        YFile::SetCurrentDirectory(Text(Main()));
        {
            ytest::ScriptedFeedback feedback;
            struct Window : YUpdateInstaller {
                using YUpdateInstaller::YUpdateInstaller;
                bool IsPackageMarked(int32) override { return false; }
            } window(feedback);
            YXmlItem item;
            Parse(item, "<update name=\"Fix\" time=\"" + time + "\"/>");
            BuildLibrary(package, 0, "package.dat");
            YFileStream package(Text(T("package.dat")), YFileStream::kRead);
            ProgressLog log;
            window.progress = &log;
            EXPECT_EQ("(none)", MessageOf([&] { window.InstallUpdate(item, package); }));
            updateCalls = feedback.calls;
            updateTexts = log.texts;
        }
        YFile::SetCurrentDirectory(Text(ytest::TempDir()));
    }
    // The items the uninstallation left, named.
    std::vector<std::string> Uninstall() {
        YXmlItem state;
        state.LoadFile(Text(Main("setup.state")));
        YUninstallThread thread;
        ThreadEndListener<YUninstallThread> window{thread};
        thread.state = &state;
        thread.mainFolder = Text(Main());
        thread.stateFolder = Text(Main());
        window.Run();
        heldPathBytes = thread.heldPathBytes;
        keptItems.clear();
        for (int32 i = 0; i < thread.keptItems.count; ++i) keptItems.push_back(Utf8(thread.keptItems[i]));
        std::vector<std::string> left;
        for (int32 i = 0; i < thread.leftItems.count; ++i) left.push_back(Utf8(thread.leftItems[i]));
        EXPECT_EQ(int32(left.size()), thread.context.failures);
        return left;
    }
};

// Things of the person's that no run may touch.
void PlacePersonsFiles() {
    ytest::WriteFile(ytest::HomeDir() + "/Documents/letter.txt", "dear");
    chmod((ytest::HomeDir() + "/Documents/letter.txt").c_str(), 0600);
    ytest::WriteFile(ytest::RootDir() + "/Library/Fonts/face.ttf", "glyphs");
}

TEST(YInstallRoadTest, InstallReinstallUpdateAndUninstallLeaveTheSandboxAsItWas) {
    const struct {
        const char* name;
        int32 admin;
        std::function<void(Road&)> road;
    } cases[] = {
        {"install, uninstall", 1, [](Road& r) { r.Install(); }},
        {"install twice", 1, [](Road& r) { r.Install(); r.Install(); }},
        {"install, update, install", 1,
         [](Road& r) {
             r.Install();
             r.Update("2024-02-02 08:00:00.0");
             r.Install();
         }},
        {"install, install, update, update", 1,
         [](Road& r) {
             r.Install();
             r.Install();
             r.Update("2024-02-02 08:00:00.0");
             r.Update("2024-03-03 08:00:00.0");
         }},
        {"for the user: install, update, install", 0,
         [](Road& r) {
             r.Install();
             r.Update("2024-02-02 08:00:00.0");
             r.Install();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        PlacePersonsFiles();
        const std::map<std::string, std::string> before = Sandbox();
        Road road;
        road.admin = c.admin;
        c.road(road);
        // The road went where it should: the product and its links are there.
        const std::string links = c.admin != 0 ? ytest::RootDir() : ytest::HomeDir();
        EXPECT_EQ(Main("Files/a.txt"), LinkTarget(ytest::HomeDir() + "/Desktop/Tool"));
        EXPECT_EQ(Main("Files/a.txt"), LinkTarget(links + kMenu + "/Tools/Tool"));
        EXPECT_EQ("beta", ytest::ReadFile(Main("Files/sub/b.txt")));
        EXPECT_EQ(std::vector<std::string>{}, road.Uninstall());
        EXPECT_EQ(before, Sandbox());
    }
}

void WriteMode(const std::string& path, const std::string& bytes, mode_t mode) {
    ytest::WriteFile(path, bytes);
    chmod(path.c_str(), mode);
}

TEST(YInstallRoadTest, ThePersonsFilesAndEditsSurviveInstallUpdateReinstallAndUninstall) {
    const struct {
        const char* name;
        std::function<void(Road&)> road;
        // The person's files that are to be there at the end, with the
        // folders that hold them; nothing else of the product's stays.
        std::map<std::string, std::string> left;
        // What the uninstallation names as left on purpose.
        std::vector<std::string> named;
    } cases[] = {
        {"a file of the person's where the product writes one",
         [](Road& r) {
             WriteMode(Main("Files/a.txt"), "mine", 0600);
             r.Install();
             EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
             EXPECT_EQ("mine", ytest::ReadFile(Main("Files/a.txt.ysetup-kept")));
             EXPECT_EQ(0600, Mode("root/Applications/Product/Files/a.txt.ysetup-kept"));
             EXPECT_EQ(std::vector<std::string>{Main("Files/a.txt.ysetup-kept")}, r.keptFiles);
             // Installing again replaces the product's own file and keeps
             // nothing more.
             r.Install();
             EXPECT_EQ(std::vector<std::string>{}, r.keptFiles);
             r.Update("2024-02-02 08:00:00.0");
             EXPECT_EQ("mine", ytest::ReadFile(Main("Files/a.txt.ysetup-kept")));
         },
         {{"a.txt", "mine"}},
         {"a.txt"}},
        {"an installed file the person changed, then an update",
         [](Road& r) {
             r.Install();
             WriteMode(Main("Files/conf.txt"), "setting=mine", 0644);
             r.Update("2024-02-02 08:00:00.0");
             EXPECT_EQ("setting=2", ytest::ReadFile(Main("Files/conf.txt")));
             EXPECT_EQ("setting=mine", ytest::ReadFile(Main("Files/conf.txt.ysetup-kept")));
             EXPECT_EQ((std::vector<std::string>{"info|2|0|Your own versions of files that the update replaces are "
                                                 "kept beside the new ones:\n" +
                                                 Main("Files/conf.txt.ysetup-kept")}),
                       r.updateCalls);
             EXPECT_NE(r.updateTexts.end(),
                       std::find(r.updateTexts.begin(), r.updateTexts.end(),
                                 "item keeping your own " + Main("Files/conf.txt") + " as " +
                                     Main("Files/conf.txt.ysetup-kept")));
             // A second update over the file nobody changed since keeps
             // nothing more.
             r.Update("2024-03-03 08:00:00.0");
             EXPECT_EQ(std::vector<std::string>{}, r.updateCalls);
         },
         {{"conf.txt", "setting=mine"}},
         {"conf.txt"}},
        {"an installed file the person changed, then installing again",
         [](Road& r) {
             r.Install();
             WriteMode(Main("Files/sub/b.txt"), "beta, mine", 0640);
             r.Install();
             EXPECT_EQ("beta", ytest::ReadFile(Main("Files/sub/b.txt")));
             EXPECT_EQ(std::vector<std::string>{Main("Files/sub/b.txt.ysetup-kept")}, r.keptFiles);
             r.Update("2024-02-02 08:00:00.0");
         },
         {{"sub/b.txt", "beta, mine"}},
         {"sub/b.txt"}},
        {"a name taken by the person twice over",
         [](Road& r) {
             WriteMode(Main("Files/a.txt"), "mine", 0600);
             WriteMode(Main("Files/a.txt.ysetup-kept"), "also mine", 0600);
             r.Install();
             EXPECT_EQ("also mine", ytest::ReadFile(Main("Files/a.txt.ysetup-kept")));
             EXPECT_EQ("mine", ytest::ReadFile(Main("Files/a.txt.ysetup-kept-2")));
         },
         {{"a.txt", "mine"}, {"a.txt.ysetup-kept", "also mine"}},
         {"a.txt", "a.txt.ysetup-kept"}},
        {"the person's files under the names of the runs' work files",
         [](Road& r) {
             const char* const names[] = {"a.txt.ysetup-new", "a.txt.ysetup-old", "conf.txt.ysetup-new",
                                          "conf.txt.ysetup-old", "sub/b.txt.ysetup-old"};
             for (const char* name : names) WriteMode(Main("Files/") + name, "mine", 0600);
             const auto unchanged = [&] {
                 for (const char* name : names) EXPECT_EQ("mine", ytest::ReadFile(Main("Files/") + name)) << name;
             };
             // A new file, then one replaced, then an update's.
             r.Install();
             unchanged();
             EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
             r.Install();
             unchanged();
             r.Update("2024-02-02 08:00:00.0");
             unchanged();
             EXPECT_EQ("setting=2", ytest::ReadFile(Main("Files/conf.txt")));
         },
         {{"a.txt.ysetup-new", "mine"},
          {"a.txt.ysetup-old", "mine"},
          {"conf.txt.ysetup-new", "mine"},
          {"conf.txt.ysetup-old", "mine"},
          {"sub/b.txt.ysetup-old", "mine"}},
         {"a.txt.ysetup-new", "a.txt.ysetup-old", "conf.txt.ysetup-new", "conf.txt.ysetup-old",
          "sub/b.txt.ysetup-old"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        PlacePersonsFiles();
        Road road;
        c.road(road);
        EXPECT_EQ(std::vector<std::string>{}, road.Uninstall());
        std::vector<std::string> named;
        for (const std::string& file : c.named) named.push_back(Main("Files/" + file));
        EXPECT_EQ(named, road.keptItems);
        // The state, its backup, the installed copy and its link went.
        const std::map<std::string, std::string> after = Sandbox();
        // The sandbox as it would be had the person only written their files.
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        PlacePersonsFiles();
        for (const auto& one : c.left) {
            const bool own = one.second == "mine" || one.second == "also mine";
            WriteMode(Main("Files/" + one.first), one.second,
                      own ? 0600 : one.first == "sub/b.txt" ? 0640 : 0644);
        }
        EXPECT_EQ(Sandbox(), after);
    }
}

TEST(YInstallRoadTest, AFailedOrKilledRunPutsThePersonsFileBackWhereItWas) {
    using YPlatform::FileOp;
    const struct {
        const char* name;
        std::string path;
        FileOp op;
        int error;
    } faults[] = {
        {"a later file fails", Main("Files/sub/b.txt"), FileOp::Write, ENOSPC},
        {"the state cannot be written", Main("setup.state"), FileOp::Rename, EIO},
        {"killed once the file was set aside", Main("Files/a.txt.ysetup-new"), FileOp::Open, YPlatform::kKillProcess},
        {"killed before the commit", Main("setup.state"), FileOp::Rename, YPlatform::kKillProcess},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        WriteMode(Main("Files/a.txt"), "mine", 0600);
        const Snapshot before = Sandbox();
        if (f.error == YPlatform::kKillProcess) {
            ASSERT_TRUE(KilledAt(f.path, f.op, [] { Road().Install(); }));
            EXPECT_EQ("mine", ytest::ReadFile(Main("Files/a.txt.ysetup-kept")));
            YInstallRun::Recover(Text(Main()));
        } else {
            YPlatform::FailFileOperation(f.path, f.error, f.op);
            Installation install(kProduct);
            install.window.Run();
            YPlatform::ClearFileFaults();
            EXPECT_NE("", install.errorSeen);
        }
        EXPECT_EQ(before, Sandbox());
    }

    // An uninstallation killed once it put the person's file back: the next
    // run sets it aside again and the product is whole.
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    WriteMode(Main("Files/a.txt"), "mine", 0600);
    const Snapshot personsOnly = Sandbox();
    Road road;
    road.Install();
    const Snapshot installed = Sandbox();
    // The installer copy's folders, looked into after the files went and
    // before the commit.
    ASSERT_TRUE(KilledAt(Main("setup.app/Contents/MacOS"), FileOp::List, [&] { road.Uninstall(); }));
    EXPECT_EQ("mine", ytest::ReadFile(Main("Files/a.txt")));
    YInstallRun::Recover(Text(Main()));
    EXPECT_EQ(installed, Sandbox());
    EXPECT_EQ(std::vector<std::string>{}, road.Uninstall());
    EXPECT_EQ(personsOnly, Sandbox());
}

// Runs killed while they kept their own files under other work names than
// the usual ones, which the person's files have: the next start undoes or
// finishes each run and leaves the person's files as they were.
TEST(YInstallRoadTest, AKilledRunLeavesThePersonsFilesUnderItsWorkNamesAsTheyWere) {
    using YPlatform::FileOp;
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    for (const char* name : {"a.txt.ysetup-new", "a.txt.ysetup-old", "conf.txt.ysetup-new", "conf.txt.ysetup-old"})
        WriteMode(Main("Files/") + name, "mine", 0600);
    const Snapshot personsOnly = Sandbox();
    const auto recovered = [](const Snapshot& wanted) {
        YInstallRun::Recover(Text(Main()));
        EXPECT_EQ(wanted, Sandbox());
    };
    {
        SCOPED_TRACE("an installation killed before its commit");
        ASSERT_TRUE(KilledAt(Main("setup.state"), FileOp::Rename, [] { Road().Install(); }));
        EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
        recovered(personsOnly);
    }
    Road road;
    road.Install();
    const Snapshot installed = Sandbox();
    {
        SCOPED_TRACE("an update killed once it put its file in place");
        ASSERT_TRUE(KilledAt(Main("setup.state"), FileOp::Rename, [&] { road.Update("2024-02-02 08:00:00.0"); }));
        EXPECT_EQ("setting=2", ytest::ReadFile(Main("Files/conf.txt")));
        recovered(installed);
    }
    {
        SCOPED_TRACE("an uninstallation killed before its commit");
        ASSERT_TRUE(KilledAt(Main("setup.app/Contents/MacOS"), FileOp::List, [&] { road.Uninstall(); }));
        EXPECT_FALSE(YFile::Exists(Text(Main("Files/a.txt"))));
        recovered(installed);
    }
    {
        SCOPED_TRACE("an uninstallation killed while it let go of what it kept aside");
        ASSERT_TRUE(KilledAt(Main("Files/a.txt.ysetup-old-2"), FileOp::Remove, [&] { road.Uninstall(); }));
        recovered(personsOnly);
    }
}

// An update that deletes files and a folder of the product's: the state
// records what is there after it, and the uninstallation ends cleanly.
TEST(YInstallRoadTest, TheStateAfterAnUpdateThatDeletesRecordsWhatIsThere) {
    const char* const deleting = R"(<setup>
  <files>
    <file name="conf.txt" op="delete"/>
    <dir name="sub" op="delete"><file name="b.txt" op="delete"/></dir>
    <file name="a.txt" op="update" data="alpha, 2"/>
  </files>
</setup>)";
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    PlacePersonsFiles();
    const Snapshot before = Sandbox();
    Road road;
    road.Install();
    road.Update("2024-02-02 08:00:00.0", deleting);
    EXPECT_FALSE(YFile::Exists(Text(Main("Files/conf.txt"))));
    EXPECT_FALSE(YFile::Exists(Text(Main("Files/sub"))));
    EXPECT_EQ("alpha, 2", ytest::ReadFile(Main("Files/a.txt")));
    YXmlItem state;
    state.LoadFile(Text(Main("setup.state")));
    std::vector<YInstallRecordItem> record;
    ASSERT_TRUE(YReadInstallRecord(state, record));
    std::vector<std::string> recorded;
    for (const YInstallRecordItem& item : record)
        if (YIsPathInside(item.path, Text(Main("Files")))) recorded.push_back(Utf8(item.path));
    EXPECT_EQ((std::vector<std::string>{Main("Files"), Main("Files/a.txt")}), recorded);
    // Another update finds the product as the state says.
    road.Update("2024-03-03 08:00:00.0");
    EXPECT_EQ(std::vector<std::string>{}, road.updateCalls);
    EXPECT_EQ(std::vector<std::string>{}, road.Uninstall());
    EXPECT_EQ(std::vector<std::string>{}, road.keptItems);
    EXPECT_EQ(before, Sandbox());
}

TEST(YInstallRoadTest, ARecordedKeptNameMovesNoOtherFile) {
    for (const char* kept : {"notes.txt", "../Files/notes.txt", "a.txt.ysetup-kept-x", "a.txt.ysetup-kept-"}) {
        SCOPED_TRACE(kept);
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
        WriteMode(Main("Files/a.txt"), "mine", 0600);
        Road road;
        road.Install();
        ytest::WriteFile(Main("Files/notes.txt"), "notes");
        YXmlItem state;
        state.LoadFile(Text(Main("setup.state")));
        YXmlItem* item = state.FindSubItem(YString("installrecord"))
                             ->FindSubItemByAttribute(YString("item"), YString("path"), Text(Main("Files/a.txt")));
        ASSERT_NE(nullptr, item);
        EXPECT_EQ("a.txt.ysetup-kept", Utf8(item->GetAttribute(YString("kept"), YString())));
        item->SetAttribute(YString("kept"), Text(kept));
        state.SaveFile(Text(Main("setup.state")), false, YString("utf-8"));
        road.Uninstall();
        EXPECT_FALSE(Exists("root/Applications/Product/Files/a.txt"));
        EXPECT_EQ("notes", ytest::ReadFile(Main("Files/notes.txt")));
        EXPECT_EQ("mine", ytest::ReadFile(Main("Files/a.txt.ysetup-kept")));
    }
}

// A product whose files lie at the bottom of a chain of depth folders, each
// called name.
std::string DeepTree(int depth, const std::string& name = "d") {
    std::string xml = R"(<setup name="Product" time="2024-01-10 12:00:00.0">
      <files enabled="1" destination="{programfiles}/Product/Files">)";
    for (int i = 0; i < depth; ++i) xml += R"(<dir name=")" + name + R"(" op="create">)";
    xml += R"(<file name="f.txt" op="create" data="deep"/>)";
    for (int i = 0; i < depth; ++i) xml += "</dir>";
    return xml + "</files></setup>";
}

// The folder at the bottom of DeepTree(depth, name).
std::string DeepFolder(int depth, const std::string& name = "d") {
    std::string path = Main("Files");
    for (int i = 0; i < depth; ++i) path += "/" + name;
    return path;
}

TEST(YInstallRoadTest, ADeepTreeCostsEachStepAFewLevelsNotItsWholeDepth) {
    const std::string xml = DeepTree(2000);
    const std::map<std::string, std::string> before = Sandbox();
    // A walk from the top to every folder would open the tree's first folder
    // once for each of them; a few dozen times is all a run may take.
    const std::string top = Main("Files/d");
    {
        Installation install(xml);
        YPlatform::FailFileOperation(top, EIO, YPlatform::FileOp::Open, 60);
        install.window.Run();
        EXPECT_EQ("", install.errorSeen);
        YPlatform::ClearFileFaults();
    }
    YPlatform::FailFileOperation(top, EIO, YPlatform::FileOp::Open, 60);
    EXPECT_EQ(std::vector<std::string>{}, Road().Uninstall());
    YPlatform::ClearFileFaults();
    EXPECT_EQ(before, Sandbox());
}

// The person's entry under a work name deep in a deep tree is named by the
// installation, which looks into each folder it wrote into a few levels
// from the one before, never walking down from the top.
TEST(YInstallRoadTest, ThePersonsEntryDeepInADeepTreeIsNamedWithoutAWalkFromTheTop) {
    const std::string mine = DeepFolder(100) + "/d.ysetup-new";
    ytest::WriteFile(mine, "mine");
    const std::string top = Main("Files/d");
    Installation install(DeepTree(2000));
    YPlatform::FailFileOperation(top, EIO, YPlatform::FileOp::Open, 60);
    install.window.Run();
    YPlatform::ClearFileFaults();
    EXPECT_EQ("", install.errorSeen);
    ASSERT_EQ(1, install.thread.personsEntries.count);
    EXPECT_EQ(mine, Utf8(install.thread.personsEntries[0]));
    EXPECT_EQ("mine", ytest::ReadFile(mine));
}

TEST(YInstallRoadTest, EachLevelOfADeepTreeAddsTheSameFewBytesToTheJournal) {
    // Runs killed as they write the file at the bottom: their journals name
    // every folder they made, and the next run undoes them all.
    const Snapshot before = Sandbox();
    const int depths[] = {150, 300, 600};
    std::vector<off_t> sizes;
    for (int depth : depths) {
        SCOPED_TRACE(depth);
        const std::string xml = DeepTree(depth);
        ASSERT_TRUE(KilledAt(DeepFolder(depth) + "/f.txt", YPlatform::FileOp::Open, [&] {
            Installation install(xml);
            install.window.Run();
        }));
        struct stat st;
        ASSERT_EQ(0, stat(Main(".ysetup-journal").c_str(), &st));
        sizes.push_back(st.st_size);
        EXPECT_EQ(YInstallRun::kUndone, YInstallRun::Recover(Text(Main())));
        EXPECT_EQ(before, Sandbox());
    }
    // Lines naming whole paths would add more at each level than at the one
    // above, and a journal growing with the square of the depth.
    const double upper = double(sizes[1] - sizes[0]) / (depths[1] - depths[0]);
    const double lower = double(sizes[2] - sizes[1]) / (depths[2] - depths[1]);
    EXPECT_LT(lower, upper * 1.25) << sizes[0] << " " << sizes[1] << " " << sizes[2];
}

TEST(YInstallRoadTest, UndoingADeepTreeCostsEachStepAFewLevelsNotItsWholeDepth) {
    // A walk from the top to every step's folder would open the tree's first
    // folder once for each of them: every open there after the sixtieth
    // fails, and the folders they were for would stay.
    const int depth = 600;
    const std::string xml = DeepTree(depth);
    const std::string top = Main("Files/d");
    const auto limitOpens = [&] {
        for (int rule = 0; rule < 4 * depth; ++rule) YPlatform::FailFileOperation(top, EIO, YPlatform::FileOp::Open, 60);
    };
    const Snapshot before = Sandbox();
    // Killed as it writes the file at the bottom; the next run undoes it.
    ASSERT_TRUE(KilledAt(DeepFolder(depth) + "/f.txt", YPlatform::FileOp::Open, [&] {
        Installation install(xml);
        install.window.Run();
    }));
    limitOpens();
    EXPECT_EQ(YInstallRun::kUndone, YInstallRun::Recover(Text(Main())));
    YPlatform::ClearFileFaults();
    EXPECT_EQ(before, Sandbox());
    // Failing there, it undoes itself.
    {
        Installation install(xml);
        YPlatform::FailFileOperation(DeepFolder(depth) + "/f.txt", EIO, YPlatform::FileOp::Open);
        limitOpens();
        install.window.Run();
        EXPECT_NE("", install.errorSeen);
        YPlatform::ClearFileFaults();
    }
    EXPECT_EQ(before, Sandbox());
}

TEST(YInstallRoadTest, UndoingADeepTreeWalksToNoFolderItRemovedAlready) {
    // Once the journal went, the folders that held it are undone again: a
    // walk towards each folder of the tree, gone by then, would open the
    // folder above the tree once for each. A run that opens it more than
    // a few dozen times is killed.
    const int depth = 600;
    const std::string xml = DeepTree(depth);
    const Snapshot before = Sandbox();
    ASSERT_TRUE(KilledAt(DeepFolder(depth) + "/f.txt", YPlatform::FileOp::Open, [&] {
        Installation install(xml);
        install.window.Run();
    }));
    EXPECT_FALSE(KilledAt(
        Main("Files"), YPlatform::FileOp::Open,
        [&] { EXPECT_EQ(YInstallRun::kUndone, YInstallRun::Recover(Text(Main()))); }, 60));
    EXPECT_EQ(before, Sandbox());
    // Failing there, it undoes itself.
    EXPECT_FALSE(KilledAt(
        Main("Files"), YPlatform::FileOp::Open,
        [&] {
            Installation install(xml);
            YPlatform::FailFileOperation(DeepFolder(depth) + "/f.txt", EIO, YPlatform::FileOp::Open);
            install.window.Run();
        },
        60));
    EXPECT_EQ(before, Sandbox());
}

TEST(YInstallRoadTest, EachLevelOfADeepTreeAddsTheSameFewBytesOfPathTextToARun) {
    // What a run holds for its steps, record and new folders: paths kept
    // whole would add more at each level than at the one above, and the
    // run's memory would grow with the square of the depth.
    const Snapshot before = Sandbox();
    const int depths[] = {150, 300, 600};
    std::vector<size_t> held;
    for (int depth : depths) {
        SCOPED_TRACE(depth);
        const std::unique_ptr<YLargeResourceLibrary> library = BuildLibrary(DeepTree(depth));
        library->Child(0)->SetAttribute(YString("currentpath"), Text(Main("Files")));
        YInstallRun run;
        run.Begin(Text(Main()));
        YInstallContext context;
        context.run = &run;
        YInstallFiles(context, *library, library.get(), false);
        ASSERT_EQ("deep", ytest::ReadFile(DeepFolder(depth) + "/f.txt"));
        ASSERT_GE(run.record.size(), size_t(depth) + 1);
        EXPECT_EQ(DeepFolder(depth) + "/f.txt", Utf8(run.record.back().path));
        held.push_back(run.HeldPathBytes());
        run.Rollback();
        EXPECT_EQ(before, Sandbox());
    }
    const double upper = double(held[1] - held[0]) / (depths[1] - depths[0]);
    const double lower = double(held[2] - held[1]) / (depths[2] - depths[1]);
    EXPECT_LT(lower, upper * 1.25) << held[0] << " " << held[1] << " " << held[2];
}

TEST(YInstallRoadTest, EachLevelOfADeepTreeAddsTheSameFewBytesOfPathTextToAnUninstallation) {
    // What an uninstallation holds for the record it reads and the steps it
    // takes: whole paths would add more at each level than at the one
    // above, and the time to make them would grow with the square of the
    // depth.
    const Snapshot before = Sandbox();
    const int depths[] = {150, 300, 600};
    std::vector<size_t> held;
    for (int depth : depths) {
        SCOPED_TRACE(depth);
        {
            Installation install(DeepTree(depth));
            install.window.Run();
            ASSERT_EQ("", install.errorSeen);
        }
        Road road;
        EXPECT_EQ(std::vector<std::string>{}, road.Uninstall());
        EXPECT_EQ(before, Sandbox());
        held.push_back(road.heldPathBytes);
    }
    const double upper = double(held[1] - held[0]) / (depths[1] - depths[0]);
    const double lower = double(held[2] - held[1]) / (depths[2] - depths[1]);
    EXPECT_LT(lower, upper * 1.25) << held[0] << " " << held[1] << " " << held[2];
}

TEST(YInstallRoadTest, ARunKilledBelowTheLongestPathTheSystemTakesIsUndoneWhole) {
    // Folders outside the main folder, whose paths grow past what a system
    // call takes whole: recovery knows them for the run's by the identities
    // the run read beside each of them.
    const std::string name(120, 'n');
    const int depth = 45;
    std::string xml = R"(<setup name="Product" time="2024-01-10 12:00:00.0">
      <files enabled="1" destination="{programfiles}/Elsewhere">)";
    std::string bottom = ytest::RootDir() + "/Applications/Elsewhere";
    for (int i = 0; i < depth; ++i) {
        xml += R"(<dir name=")" + name + R"(" op="create">)";
        bottom += "/" + name;
    }
    xml += R"(<file name="f.txt" op="create" data="deep"/>)";
    for (int i = 0; i < depth; ++i) xml += "</dir>";
    xml += "</files></setup>";
    ASSERT_GT(bottom.size(), size_t(PATH_MAX));
    const Snapshot before = Sandbox();
    ASSERT_TRUE(KilledAt(bottom + "/f.txt", YPlatform::FileOp::Open, [&] {
        Installation install(xml);
        install.window.Run();
    }));
    EXPECT_TRUE(Exists("root/Applications/Elsewhere/" + name));
    EXPECT_EQ(YInstallRun::kUndone, YInstallRun::Recover(Text(Main())));
    EXPECT_EQ(before, Sandbox());
}

TEST(YInstallRoadTest, ADeepUninstallationKilledOnceCommittedIsFinishedByTheNextRun) {
    const Snapshot before = Sandbox();
    {
        Installation install(DeepTree(300));
        install.window.Run();
        ASSERT_EQ("", install.errorSeen);
    }
    // The first of what the committed run lets go of in the tree: every
    // folder of it is left for the journal's lines to name.
    ASSERT_TRUE(KilledAt(DeepFolder(300) + "/f.txt.ysetup-old", YPlatform::FileOp::Remove, [] { Road().Uninstall(); }));
    EXPECT_TRUE(Exists("root/Applications/Product/Files/d/d/d"));
    EXPECT_EQ(YInstallRun::kFinished, YInstallRun::Recover(Text(Main())));
    EXPECT_EQ(before, Sandbox());
}

}  // namespace
