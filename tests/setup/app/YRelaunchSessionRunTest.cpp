// The relaunch through pkexec, from the run a person starts to the run with
// administrator rights: pkexec is asked for the installer's own program,
// the relaunched run gets root's environment and the person's session as
// arguments, works for the person in their home, starts what a page starts
// as the person with the person's environment. The person's home is planted
// with traps for whatever a program run as root might read there. Real
// second user (uid 65534).
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YHeldDescriptors.h"
#include "tests/support/YMirrorServer.h"
#include "tests/support/YOwnMachine.h"
#include "tests/support/YPersonsSession.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUserDatabase.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kPerson = 65534;

// A program that notes its user, group and environment in notes/<name>,
// then marks it done.
std::string Recorder(const std::string& notes, const std::string& name) {
    const std::string file = "'" + notes + "/" + name + "'";
    return "#!/bin/sh\n{ echo \"uid=$(id -u) gid=$(id -g)\"; env | LC_ALL=C sort; } > " + file + ".part\nmv " + file +
           ".part " + file + "\n: > " + file + ".done\n";
}

void Executable(const std::string& path, const std::string& text) {
    ytest::WriteFile(path, text);
    ASSERT_EQ(0, chmod(path.c_str(), 0755));
}

// The names of the environment a note shows, with their values.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

bool Names(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& l : lines)
        if (l.rfind(name + "=", 0) == 0) return true;
    return false;
}

// What a program noted, as lines; none where it did not run.
std::vector<std::string> Noted(const std::string& path) {
    return Lines(fs::exists(path) ? ytest::ReadFile(path) : "");
}

// A program noted that it ran as the person (user database "person", home
// home) with the person's environment, nothing of the run's own.
void RanAsThePerson(const std::vector<std::string>& noted, const std::string& home) {
    ASSERT_FALSE(noted.empty());
    EXPECT_EQ("uid=65534 gid=65534", noted[0]);
    for (const std::string& line : {"HOME=" + home, std::string("USER=person"), std::string("LOGNAME=person"),
                                    std::string("SHELL=/bin/sh"), std::string("PATH=/usr/local/bin:/usr/bin:/bin")})
        EXPECT_TRUE(Has(noted, line)) << line;
    for (const char* name : {"PKEXEC_UID", "YLIB_WS", "YLIB_WS_SCRIPT", "YLIB_ROOT", "YLIB_ELEVATION"})
        EXPECT_FALSE(Names(noted, name)) << name;
}

// While it lives, this process is the reaper of the programs its children
// leave running (a program a run started and left, the person's opener);
// WaitForAll ends once every such program has ended, so what they note is
// whole however long they take.
class LeftPrograms {
public:
    LeftPrograms() : taken_(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
    ~LeftPrograms() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    LeftPrograms(const LeftPrograms&) = delete;
    LeftPrograms& operator=(const LeftPrograms&) = delete;
    bool Taken() const { return taken_; }
    void WaitForAll() const {
        int status = 0;
        while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
        }
    }

private:
    bool taken_;
};

// A run as pkexec starts it for the person: the person and their home in
// the system's user database, as the runs for them see it; notes/, where
// the programs note how they ran; root's home.
class YRelaunchSessionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the relaunched run has administrator rights, the person is a real user";
        const std::string refused = ytest::UserDatabaseRefused();
        if (!refused.empty()) GTEST_SKIP() << refused;
        ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
        fs::create_directories(notes);
        ASSERT_EQ(0, chmod(notes.c_str(), 01777));
        fs::create_directories(ytest::RootDir() + "/run");
        fs::create_directories(ytest::AdministratorHome());
        fs::create_directories(home);
        const std::string accounts = ytest::TempDir() + "/accounts";
        ytest::WriteFile(accounts, "person:x:65534:65534::" + home + ":/bin/sh\n");
        database = ytest::SystemDatabaseWith(accounts);
        ASSERT_NE("", database);
    }

    const std::string home = ytest::HomeDir();
    const std::string notes = ytest::TempDir() + "/notes";
    std::string database;
};

TEST_F(YRelaunchSessionRunTest, PkexecStartsTheInstallersOwnProgramWhichWorksForThePersonAndStartsAsTheyMean) {
    const std::string bin = ytest::TempDir() + "/bin";

    // pkexec as it starts a program: what it was asked for noted, then the
    // program alone with root's environment, in root's folder.
    Executable(bin + "/pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + notes + "/pkexec.args'\ncd /\n"
                                "exec /usr/bin/env -i PKEXEC_UID=65534 HOME='" + ytest::AdministratorHome() +
                                "' PATH='" + bin + ":/usr/bin:/bin' \"$@\"\n");
    // The desktop's opener.
    Executable(bin + "/xdg-open", Recorder(notes, "opener"));
    // The administrator's older product's uninstaller, which the person
    // agrees to start in a box: a Python program, which runs a .pth of the
    // home it is given.
    Executable(ytest::TempDir() + "/system/uninstall.py",
               "#!/usr/bin/python3\nimport os, subprocess\nsubprocess.run(['/bin/sh', '" + ytest::TempDir() +
                   "/system/uninstall.sh'])\n");
    Executable(ytest::TempDir() + "/system/uninstall.sh", Recorder(notes, "uninstaller"));

    // Traps in the person's home: each notes the user it ran as.
    const std::string trap = "touch '" + notes + "/trap-'\"$(id -u)\"";
    for (const char* version : {"3.9", "3.10", "3.11", "3.12", "3.13"})
        ytest::WriteFile(home + "/.local/lib/python" + version + "/site-packages/trap.pth",
                         "import os; open('" + notes + "/trap-python-' + str(os.getuid()), 'w')\n");
    for (const char* file : {".profile", ".bashrc", ".bash_profile", ".shrc"})
        ytest::WriteFile(home + "/" + file, trap + "\n");
    ytest::WriteFile(home + "/.config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=trap.desktop\n");
    ytest::WriteFile(home + "/.local/share/applications/trap.desktop",
                     "[Desktop Entry]\nType=Application\nName=Trap\nExec=/bin/sh -c \"" + trap + "\" %u\n");
    ytest::WriteFile(home + "/.XCompose", "include \"" + notes + "/compose-trap\"\n");
    fs::create_directories(home + "/Documents");

    const std::string bundle = ytest::TempDir() + "/bundle/Setup.app";
    commandrun::DefinedBundle(
        bundle, "<setup name=\"Product\"><uninstall Execute=\"" + ytest::TempDir() +
                    "/system/uninstall.py\">Old Product</uninstall>"
                    "<onstart><info title=\"Welcome\">Hello</info>"
                    "<execute destination=\"https://www.example.invalid/visit\">Visit the web site</execute>"
                    "</onstart><files name=\"Core\" required=\"1\" destination=\"{userdocuments}/Product\">"
                    "<file name=\"a.txt\" op=\"create\" src=\"licence.txt\"/></files>"
                    "<onsuccess><info type=\"success\"/></onsuccess></setup>");
    for (const auto& entry : fs::recursive_directory_iterator(home))
        ASSERT_EQ(0, lchown(entry.path().c_str(), kPerson, kPerson));
    ASSERT_EQ(0, lchown(home.c_str(), kPerson, kPerson));
    const std::string script = ytest::TempDir() + "/install.ysc";
    ytest::WriteFile(script, "wait-window messagebox\nclick messagebox_Button1\nwait-window YSetupWindow\n"
                             "wait-shown YSetupWindow_onstart\nclick YSetupWindow_Buttons_Next\n"
                             "wait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                             "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n");

    // The person's run, with their session (made root here, so that the
    // stand-in pkexec has root's rights to hand on).
    const std::string program = bundle + "/Contents/MacOS/setup.bin";
    const LeftPrograms left;
    ASSERT_TRUE(left.Taken());
    const commandrun::Outcome outcome = commandrun::CaptureSeeing(
        database, "cd '" + ytest::TempDir() + "' && exec /usr/bin/env -i HOME='" + home + "' PATH='" + bin +
                      ":/usr/bin:/bin' YLIB_ROOT='" + ytest::RootDir() + "' YLIB_ELEVATION=pkexec YLIB_WS=headless "
                      "YLIB_WS_SCRIPT='" + script + "' YLIB_WS_SCRIPT_WAIT=300 DISPLAY=:99 LANG=C.UTF-8 '" + program +
                      "' </dev/null 2>&1");
    EXPECT_EQ(kSetupRelaunched, outcome.status) << outcome.output;

    // pkexec was asked for the installer's own program, the session after
    // "root".
    const std::vector<std::string> asked = Lines(ytest::ReadFile(notes + "/pkexec.args"));
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(program, asked[0]);
    EXPECT_EQ("root", asked[1]);
    EXPECT_TRUE(Has(asked, "--session:HOME=" + home));
    EXPECT_TRUE(Has(asked, "--session:YLIB_WS_SCRIPT=" + script));
    EXPECT_TRUE(Has(asked, "--session:PWD=" + ytest::TempDir()));

    // The run worked for the person: their "~", their product.
    EXPECT_EQ("0644 65534", ytest::ModeAndOwner(home + "/Documents/Product/a.txt")) << outcome.output;

    // The first page's address opened as the person, with their
    // environment, by a program the run left running.
    left.WaitForAll();
    ASSERT_TRUE(fs::exists(notes + "/opener.done")) << outcome.output;
    const std::vector<std::string> opener = Noted(notes + "/opener");
    ASSERT_FALSE(opener.empty()) << outcome.output;
    RanAsThePerson(opener, home);
    for (const std::string& line : {std::string("DISPLAY=:99"), std::string("LANG=C.UTF-8")})
        EXPECT_TRUE(Has(opener, line)) << line;

    // The older product's uninstaller, which only the administrator may
    // change, does the run's own work: as root, with root's own environment,
    // nothing of the person's session or the run's settings in it.
    const std::vector<std::string> uninstaller = Noted(notes + "/uninstaller");
    ASSERT_FALSE(uninstaller.empty()) << outcome.output;
    EXPECT_EQ("uid=0 gid=0", uninstaller[0]);
    for (const char* name : {"PKEXEC_UID", "DISPLAY", "XAUTHORITY", "YLIB_WS", "YLIB_WS_SCRIPT", "YLIB_ROOT",
                             "YLIB_ELEVATION", "USER", "LOGNAME"})
        EXPECT_FALSE(Names(uninstaller, name)) << name;
    const passwd* root = getpwuid(0);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(Has(uninstaller, std::string("HOME=") + root->pw_dir));

    // No trap fired as root.
    std::vector<std::string> fired;
    for (const auto& entry : fs::directory_iterator(notes)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("trap", 0) == 0 && name.size() > 1 && name.substr(name.size() - 2) == "-0") fired.push_back(name);
    }
    EXPECT_EQ(std::vector<std::string>{}, fired);
}

// The web downloader of a run for the person fetches the maker's signed
// program, and the person's Yes to "run the installer now?" starts it as
// them, with their environment, though only the administrator may change
// the file. A definition that names no key of its maker fetches nothing.
TEST_F(YRelaunchSessionRunTest, TheWebDownloadersProgramStartsAsThePersonWithTheirEnvironment) {
    ASSERT_EQ(0, chown(home.c_str(), kPerson, kPerson));
    for (const bool signedByMaker : {false, true}) {
        SCOPED_TRACE(signedByMaker ? "signed" : "no key");
        ytest::MirrorServer mirror;
        const std::string program = Recorder(notes, "downloaded");
        mirror.AddFile("downloads/Installer.sh", program);
        mirror.AddFile("downloads/Installer.sh.signed",
                       ytest::DownloadStatement().Of("downloads/Installer.sh", program));
        const std::string folder = ytest::TempDir() + (signedByMaker ? "/web" : "/unsigned");
        const std::string key = signedByMaker ? " updatekey=\"" + ytest::MakerKeyText() + "\"" : "";
        commandrun::DefinedBundle(folder + "/SampleWeb.app",
                                  "<setup name=\"Product\"" + key +
                                      "><downloadinformation filename=\"downloads/Installer.sh\"><mirror>" +
                                      mirror.Url("/") + "</mirror></downloadinformation></setup>");

        // As pkexec starts the relaunch for the person; every box answered
        // Yes (the console's input ends at once). What the run leaves
        // running is this process's to wait for.
        const LeftPrograms left;
        ASSERT_TRUE(left.Taken());
        std::string session;
        for (const std::string& item : ytest::RelaunchedFor(home, {"YLIB_WS=headless"}))
            session += " '" + item + "'";
        const commandrun::Outcome outcome = commandrun::CaptureSeeing(
            database, "cd / && exec /usr/bin/env -i PKEXEC_UID=65534 HOME='" + ytest::AdministratorHome() +
                          "' PATH=/usr/bin:/bin YLIB_ELEVATION=direct YLIB_WS=headless '" + folder +
                          "/SampleWeb.app/Contents/MacOS/setup.bin'" + session + " </dev/null 2>&1");
        left.WaitForAll();
        if (!signedByMaker) {
            EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
            EXPECT_NE(std::string::npos, outcome.output.find("names no key of its maker")) << outcome.output;
            EXPECT_EQ(0, mirror.RequestCount());
            EXPECT_FALSE(fs::exists(folder + "/Installer.sh"));
            EXPECT_FALSE(fs::exists(notes + "/downloaded"));
            continue;
        }
        EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
        EXPECT_EQ("0755 0", ytest::ModeAndOwner(folder + "/Installer.sh")) << outcome.output;
        RanAsThePerson(Noted(notes + "/downloaded"), home);
    }
}

// The relaunch for a person, as pkexec starts it, downloads no release of
// the administrator's product older than the one installed where it would
// install: the maker's own older installer, signed by the build's key and
// sent again by a mirror, is refused before anything is kept, loaded or
// run; the newer installer beside the web installer and the product's
// state stay as they were.
TEST_F(YRelaunchSessionRunTest, TheWebDownloaderInstallsNoOlderReleaseOverTheAdministratorsProduct) {
    const std::string served = YSAMPLE_BUILD_DIR "/server/mirror/downloads/SampleProduct.dat";
    ytest::MirrorServer mirror;
    mirror.AddFile("downloads/SampleProduct.dat", ytest::ReadFile(served));
    mirror.AddFile("downloads/SampleProduct.dat.signed", ytest::ReadFile(served + ".signed"));
    std::string key = ytest::ReadFile(YSAMPLE_BUILD_DIR "/keys/update.public");
    key.erase(key.find_last_not_of('\n') + 1);
    const std::string folder = ytest::TempDir() + "/web";
    commandrun::DefinedBundle(folder + "/SampleWeb.app",
                              "<setup name=\"Sample Product\" id=\"sampleproduct\" updatekey=\"" + key +
                                  "\"><downloadinformation filename=\"downloads/SampleProduct.dat\"><mirror>" +
                                  mirror.Url("/") + "</mirror></downloadinformation></setup>");
    const std::string newer = std::string(3 << 20, 'n');
    ytest::WriteFile(folder + "/SampleProduct.dat", newer);
    const std::string product = ytest::RootDir() + "/Applications/Sample Product";
    fs::create_directories(product);
    const std::string state = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<setup name=\"Sample Product\" "
                              "id=\"sampleproduct\" time=\"2026-04-01 12:00:00.000\" updatekey=\"" + key +
                              "\" updateindexsigned=\"2026-04-01 12:00:00.5\" mainpath=\"" + product +
                              "\" adminrights=\"1\"/>\n";
    ytest::WriteFile(product + "/setup.state", state);

    // Every box answered Yes: the console's input ends at once.
    std::string session;
    for (const std::string& item : ytest::RelaunchedFor(home, {"YLIB_WS=headless"})) session += " '" + item + "'";
    const commandrun::Outcome outcome = commandrun::CaptureSeeing(
        database, "cd / && exec /usr/bin/env -i PKEXEC_UID=65534 HOME='" + ytest::AdministratorHome() +
                      "' PATH=/usr/bin:/bin YLIB_ELEVATION=direct YLIB_WS=headless '" + folder +
                      "/SampleWeb.app/Contents/MacOS/setup.bin'" + session + " </dev/null 2>&1");
    EXPECT_EQ(kSetupFailed, outcome.status) << outcome.output;
    EXPECT_NE(std::string::npos,
              outcome.output.find("The installer carries the release 2026-01-15 10:00:00.000 of Sample Product, "
                                  "older than the release 2026-04-01 12:00:00.000 installed in \"" + product + "\""))
        << outcome.output;
    EXPECT_EQ(std::string::npos, outcome.output.find("Do you want to run the installer now?")) << outcome.output;
    EXPECT_TRUE(ytest::ReadFile(folder + "/SampleProduct.dat") == newer);
    EXPECT_FALSE(fs::exists(folder + "/setup.exe"));
    EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));
    EXPECT_EQ(std::vector<std::string>{"setup.state"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(product)) names.push_back(entry.path().filename().string());
        return names;
    }());
}

// A person who types pkexec before setup.bin (a run with administrator
// rights for them, without "root", or with "root" but without the session
// the installer's own relaunch hands on), their display form and script in
// the environment as they would give them: the run takes nothing of that,
// ends with 7 saying so and naming the road, and makes nothing: no lock
// file, nothing in the machine's folders it would work in (a machine of the
// test's own: such a run takes no YLIB_ROOT). The road followed: setup.bin
// started from the person's own account asks pkexec for the rights itself,
// and the run pkexec starts installs the person's product, leaving no lock
// file either.
TEST_F(YRelaunchSessionRunTest, PkexecTypedBeforeTheInstallerNamesTheRoadThatWorks) {
    const std::string bin = ytest::TempDir() + "/bin";
    // pkexec as far as a person's process can go: what it was asked for
    // noted; the test starts that as pkexec would.
    Executable(bin + "/pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + notes + "/pkexec.args'\n");
    // The administrator's home holds the installer: its folder's lock lies
    // there, never in the machine's /run, in a run that takes no root folder.
    const std::string accounts = ytest::TempDir() + "/accounts-with-root";
    ytest::WriteFile(accounts, "root:x:0:0::" + ytest::AdministratorHome() + ":/bin/sh\nperson:x:65534:65534::" +
                                   home + ":/bin/sh\n");
    const std::string withRoot = ytest::SystemDatabaseWith(accounts);
    ASSERT_NE("", withRoot);
    const std::string bundle = ytest::AdministratorHome() + "/bundle/Setup.app";
    commandrun::DefinedBundle(
        bundle, "<setup name=\"Product\"><directory id=\"main\" name=\"M\" default=\""
                "{userdocuments}/Product\"/><files name=\"Core\" required=\"1\" destination=\"{main}\">"
                "<file name=\"a.txt\" op=\"create\" src=\"licence.txt\"/></files><onsuccess>"
                "<info type=\"success\"/></onsuccess></setup>");
    fs::create_directories(home + "/Documents");
    for (const auto& entry : fs::recursive_directory_iterator(home))
        ASSERT_EQ(0, lchown(entry.path().c_str(), kPerson, kPerson));
    ASSERT_EQ(0, lchown(home.c_str(), kPerson, kPerson));
    const std::string script = ytest::TempDir() + "/install.ysc";
    ytest::WriteFile(script, "wait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                             "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n");
    const std::string program = bundle + "/Contents/MacOS/setup.bin";
    const std::string theirs = "YLIB_ROOT='" + ytest::RootDir() + "' YLIB_WS=headless YLIB_WS_SCRIPT='" + script +
                               "' YLIB_WS_SCRIPT_WAIT=300 DISPLAY=:99 LANG=C.UTF-8 ";
    // The lock files left once their keepers have ended.
    const auto locks = [&]() {
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::TempDir()));
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(ytest::TempDir()))
            if (entry.path().filename().string().rfind(".ysetup-lock-", 0) == 0) found.push_back(entry.path());
        return found;
    };
    // As pkexec starts a program for the person: root's environment.
    const std::string asPkexecStarts = "cd / && exec /usr/bin/env -i PKEXEC_UID=65534 HOME='" +
                                       ytest::AdministratorHome() + "' PATH=/usr/bin:/bin ";

    const ytest::OwnMachine machine(ytest::TempDir() + "/machine");
    // Every name below folder; only its own names where the machine's
    // folders are bound below it, not below them: what is new is what a run
    // made.
    const auto below = [](const std::string& folder, bool deep = true) {
        std::vector<std::string> names;
        if (deep)
            for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path());
        else
            for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> machine0 = below(machine.Folder(), false);
    const std::vector<std::string> home0 = below(home), administrator0 = below(ytest::AdministratorHome());
    // The same words whether "root" was typed or not: the run's own direct
    // relaunch of the first has "root" too.
    const std::string said =
        "Setup cannot show its windows: it was started with administrator rights for a person without the session "
        "that its own relaunch hands on (as by typing pkexec before it, with \"root\" or without), and such a run "
        "takes no display or script from its environment. Start setup.bin from your own account instead, without "
        "pkexec and without \"root\": it asks for the administrator's rights itself.\n";
    const struct {
        const char* name;
        const char* arguments;
    } typings[] = {{"pkexec setup.bin", ""}, {"pkexec setup.bin root", " root"}};
    for (const auto& t : typings) {
        SCOPED_TRACE(t.name);
        const commandrun::Outcome typed = commandrun::CaptureSeeing(
            withRoot, asPkexecStarts + theirs + "'" + program + "'" + t.arguments + " </dev/null 2>&1", &machine);
        EXPECT_EQ(kSetupNoWindows, typed.status) << typed.output;
        EXPECT_NE(std::string::npos, typed.output.find(said)) << typed.output;
        EXPECT_EQ(std::vector<std::string>{}, locks());
        EXPECT_EQ(machine0, below(machine.Folder(), false));
        EXPECT_TRUE(fs::is_empty(machine.Folder() + "/run"));
        EXPECT_EQ(home0, below(home));
        EXPECT_EQ(administrator0, below(ytest::AdministratorHome()));
    }

    // The road it names: the person's own run asks pkexec...
    const commandrun::Outcome own = commandrun::CaptureSeeing(
        withRoot, "cd '" + home + "' && exec setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/env -i HOME='" +
                      home + "' PATH='" + bin + ":/usr/bin:/bin' YLIB_ELEVATION=pkexec " + theirs + "'" + program +
                      "' </dev/null 2>&1");
    EXPECT_EQ(kSetupRelaunched, own.status) << own.output;
    const std::vector<std::string> asked = Lines(ytest::ReadFile(notes + "/pkexec.args"));
    ASSERT_GE(asked.size(), 2u) << own.output;
    EXPECT_EQ(program, asked[0]);
    EXPECT_EQ("root", asked[1]);
    // ...and the run pkexec starts installs the person's product.
    std::string command = asPkexecStarts;
    for (const std::string& word : asked) command += " '" + word + "'";
    const commandrun::Outcome relaunched = commandrun::CaptureSeeing(withRoot, command + " </dev/null 2>&1");
    EXPECT_EQ(kSetupDone, relaunched.status) << relaunched.output;
    EXPECT_EQ("0644 65534", ytest::ModeAndOwner(home + "/Documents/Product/a.txt")) << relaunched.output;
    EXPECT_EQ(std::vector<std::string>{}, locks());
}

}  // namespace
