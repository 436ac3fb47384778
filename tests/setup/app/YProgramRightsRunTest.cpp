// The programs a run of this build's setup.bin with administrator rights
// starts (the finish page's, an older product's uninstaller, an update's)
// run with the whole rights of whoever may change them, and what the person
// a run was started for asks to start at its end runs as that person: each
// program notes the users, group and groups it ran with. Real second users
// (uid 65534) write what is theirs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/YDateTime.h"
#include "core/YString.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YPersonsSession.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"
#include "tests/support/YUserDatabase.h"
#include "tools/YUpdateSigning.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kPerson = 65534;

// An update server of the person's: a process with the person's rights
// serving a folder (the index, packages, any "<file>.sig") on a loopback
// port it chooses, until the object goes. It is no child of the test's, so
// that a wait for every child of a run does not wait for it.
class PersonsUpdateServer {
public:
    explicit PersonsUpdateServer(const std::string& folder) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        if (pipe2(stop_, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        const pid_t between = fork();
        if (between == 0) {
            close(ready[0]);
            close(stop_[1]);
            if (fork() != 0) _exit(0);
            const gid_t group = kPerson;
            uint16_t port = 0;
            if (setgroups(1, &group) == 0 && setresgid(kPerson, kPerson, kPerson) == 0 &&
                setresuid(kPerson, kPerson, kPerson) == 0) {
                ytest::UpdateServer server;
                if (server.ServeFolder(folder)) port = server.Port();
                if (write(ready[1], &port, sizeof port) == sizeof port && port != 0) {
                    // Until the test closes its end.
                    char end;
                    while (read(stop_[0], &end, 1) < 0 && errno == EINTR) {
                    }
                }
                _exit(0);
            }
            if (write(ready[1], &port, sizeof port) < 0) _exit(1);
            _exit(1);
        }
        close(ready[1]);
        close(stop_[0]);
        int status = 0;
        while (between > 0 && waitpid(between, &status, 0) < 0 && errno == EINTR) {
        }
        while (read(ready[0], &port_, sizeof port_) < 0 && errno == EINTR) {
        }
        close(ready[0]);
    }
    ~PersonsUpdateServer() {
        if (stop_[1] >= 0) close(stop_[1]);
    }
    // 0 where the server did not start.
    uint16_t Port() const { return port_; }

private:
    int stop_[2] = {-1, -1};
    uint16_t port_ = 0;
};

class YProgramRightsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the runs with administrator rights need root, the person a real user";
        ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
        fs::create_directories(ytest::HomeDir() + "/Documents");
        fs::create_directories(ytest::RootDir() + "/run");
        for (const std::string& folder : {ytest::HomeDir(), ytest::HomeDir() + "/Documents"})
            ASSERT_EQ(0, chown(folder.c_str(), kPerson, kPerson));
        // The person as the user database names them, with this home: the
        // runs see it as the system's (a run for the person reads no hook).
        const std::string refused = ytest::UserDatabaseRefused();
        if (!refused.empty()) GTEST_SKIP() << refused;
        accounts = ytest::TempDir() + "/accounts";
        ytest::WriteFile(accounts, "person:x:65534:65534::" + ytest::HomeDir() + ":/bin/sh\n");
        database = ytest::SystemDatabaseWith(accounts);
        ASSERT_NE("", database);
        // Where the programs note what they ran with: anyone may make a file.
        notes = ytest::TempDir() + "/notes";
        fs::create_directories(notes);
        ASSERT_EQ(0, chmod(notes.c_str(), 01777));
        person = ytest::Credentials(kPerson, kPerson, {kPerson});
        std::vector<gid_t> groups(size_t(getgroups(0, nullptr)));
        groups.resize(size_t(getgroups(int(groups.size()), groups.data())));
        administrator = ytest::Credentials(0, getgid(), groups);
    }

    // The program that notes its rights in notes/<name>.
    std::string Program(const std::string& name) const { return ytest::CredentialsScript("'" + notes + "/" + name + "'"); }
    // What notes/<name> holds; "(not run)" when the program did not run.
    std::string Noted(const std::string& name) const {
        return fs::exists(notes + "/" + name) ? ytest::ReadFile(notes + "/" + name) : "(not run)";
    }
    // The person writes a program of theirs at path (its folder theirs).
    void PersonWrites(const std::string& path, const std::string& name) {
        const std::string folder = fs::path(path).parent_path().string();
        fs::create_directories(folder);
        ASSERT_EQ(0, chown(folder.c_str(), kPerson, kPerson));
        const std::string text = Program(name);
        ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
                      ytest::WriteFile(path, text);
                      return std::string(chmod(path.c_str(), 0755) == 0 ? "" : "no mode");
                  }));
    }

    // Runs setup.bin with administrator rights (the relaunched run: "root"
    // and the arguments after it) headless with the script, the environment
    // entries added. With "PKEXEC_UID=65534" among them the run is as pkexec
    // starts it for the person: HOME the administrator's, and the person's
    // session (the HOME entry's home, the root folder, the script) follows
    // "root" as arguments, and the run's own HOME is runsHome. With alone,
    // the run's environment holds nothing but the entries named.
    commandrun::Outcome Run(const std::string& program, const std::string& script,
                            const std::vector<std::string>& added, const std::string& arguments = "root",
                            const std::string& runsHome = ytest::AdministratorHome(), bool alone = false) {
        static int count = 0;
        const std::string file = ytest::TempDir() + "/script-" + std::to_string(++count) + ".ysc";
        ytest::WriteFile(file, script);
        std::string command = "cd '" + ytest::TempDir() + "' && exec env " + (alone ? "-i" : "-u DISPLAY -u PKEXEC_UID") +
                              " YLIB_ROOT='" +
                              ytest::RootDir() + "' YLIB_TEST_ACCOUNTS='" + accounts +
                              "' YLIB_ELEVATION=direct YLIB_WS=headless YLIB_WS_SCRIPT='" + file +
                              "' YLIB_WS_SCRIPT_WAIT=300 ";
        const bool forPerson = std::find(added.begin(), added.end(), "PKEXEC_UID=65534") != added.end();
        std::string session;
        for (const std::string& entry : added) {
            if (forPerson && entry.rfind("HOME=", 0) == 0) {
                for (const std::string& item : ytest::RelaunchedFor(
                         entry.substr(5), {"YLIB_WS=headless", "YLIB_WS_SCRIPT=" + file, "YLIB_WS_SCRIPT_WAIT=300"}))
                    if (item != "root") session += " '" + item + "'";
                command += "'HOME=" + runsHome + "' ";
            } else {
                command += "'" + entry + "' ";
            }
        }
        fs::create_directories(ytest::AdministratorHome());
        const std::string words = arguments.substr(0, 4) == "root" ? "root" + session + arguments.substr(4) : arguments;
        return commandrun::CaptureSeeing(database, command + "'" + program + "' " + words + " </dev/null 2>&1");
    }

    // Runs as Run does, this process the reaper of whatever the run leaves
    // running, and waits for each such program to end: one the run started
    // detached has written its note by then.
    commandrun::Outcome RunToTheEnd(const std::string& program, const std::string& script,
                                    const std::vector<std::string>& added, const std::string& arguments,
                                    const std::string& runsHome = ytest::AdministratorHome(), bool alone = false) {
        EXPECT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
        const commandrun::Outcome outcome = Run(program, script, added, arguments, runsHome, alone);
        int status = 0;
        while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
        }
        EXPECT_EQ(ECHILD, errno);
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        return outcome;
    }

    // Installs the sample from the definition WritePersonsSampleDefinition
    // wrote, in a run for the person, its updates asked of updates.
    void InstallServedSample(ytest::UpdateServer& updates) {
        ytest::NoteServer noteServer;
        const std::string installer = commandrun::ServedBundle(
            ytest::TempDir() + "/bundle", "127.0.0.1:" + std::to_string(updates.Port()) + "/sampleupdate",
            "127.0.0.1:" + std::to_string(noteServer.Port()), ytest::TempDir() + "/setup.xml");
        const commandrun::Outcome install = Run(installer, commandrun::SampleScript("install.ysc"),
                                                {"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"});
        ASSERT_EQ(kSetupDone, install.status) << install.output;
    }

    // The sample's definition with its program folder in the person's home,
    // without the shortcuts of the system's menu, which the person may not
    // write (persons; else the administrator's as it is); keyless: without
    // its maker's key.
    void WritePersonsSampleDefinition(const std::string& path, bool keyless, bool persons = true) {
        std::string definition = ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/setup.xml");
        const std::string folder = "{programfiles}/Sample Product";
        for (size_t at; persons && (at = definition.find(folder)) != std::string::npos;)
            definition.replace(at, folder.size(), "{userdocuments}/Sample Product");
        const size_t shortcuts = definition.find("<shortcutdirectory");
        const std::string end = "</shortcutdirectory>";
        ASSERT_NE(std::string::npos, shortcuts);
        if (persons) definition.erase(shortcuts, definition.rfind(end) + end.size() - shortcuts);
        const std::string key = R"( updatekey="${updatekey}")";
        ASSERT_NE(std::string::npos, definition.find(key));
        if (keyless) definition.erase(definition.find(key), key.size());
        ytest::WriteFile(path, definition);
    }

    std::string accounts;
    std::string database;  // the system's user database with accounts in it
    std::string notes;
    std::string person;         // the person's rights as the kernel shows them
    std::string administrator;  // root's
};

// The wizard's finish-page program and an older product's uninstaller, in a
// run for the person (PKEXEC_UID) and in the administrator's own run: the
// person's product's, the administrator's product's in a run for the
// person (the finish page's program is what the person asks for, as them
// whoever else may change it; the uninstaller is the run's own work, with
// the rights of whoever may change it), a person's program in the
// administrator's run, and one that a group may change, which does not
// start.
TEST_F(YProgramRightsRunTest, TheWizardsProgramsRunWithTheRightsOfWhoMayChangeThem) {
    const std::string persons = ytest::TempDir() + "/persons";
    const std::string shared = ytest::TempDir() + "/shared";
    PersonWrites(persons + "/finish.sh", "finish");
    PersonWrites(persons + "/uninstall.sh", "uninstaller");
    PersonWrites(ytest::HomeDir() + "/Old/uninstall.sh", "uninstaller");
    ytest::WriteFile(ytest::TempDir() + "/system/uninstall.sh", Program("uninstaller"));
    ASSERT_EQ(0, chmod((ytest::TempDir() + "/system/uninstall.sh").c_str(), 0755));
    fs::create_directories(shared);
    ASSERT_EQ(0, chown(shared.c_str(), 0, 1));
    ASSERT_EQ(0, chmod(shared.c_str(), 0775));
    ytest::WriteFile(shared + "/finish.sh", Program("finish"));
    ASSERT_EQ(0, chmod((shared + "/finish.sh").c_str(), 0755));
    ytest::WriteFile("build/note.sh", Program("finish"));
    // The person's program that their group may write to, a group another
    // account has too.
    PersonWrites(persons + "/group.sh", "finish");
    ASSERT_EQ(0, chmod((persons + "/group.sh").c_str(), 0775));
    ytest::WriteFile(accounts, ytest::ReadFile(accounts) + "sharer:x:4200:65534::/nonexistent:/bin/sh\n");
    // Root's script whose "#!" line names the person's program.
    PersonWrites(persons + "/interpreter", "finish");
    ytest::WriteFile(ytest::TempDir() + "/system/script.sh", "#!" + persons + "/interpreter\n");
    ASSERT_EQ(0, chmod((ytest::TempDir() + "/system/script.sh").c_str(), 0755));
    // A third user's program.
    const std::string thirds = ytest::TempDir() + "/thirds";
    fs::create_directories(thirds);
    ytest::WriteFile(thirds + "/finish.sh", Program("finish"));
    for (const std::string& path : {thirds, thirds + "/finish.sh"}) {
        ASSERT_EQ(0, chmod(path.c_str(), 0755));
        ASSERT_EQ(0, chown(path.c_str(), 1, 1));
    }

    const std::string home = "HOME=" + ytest::HomeDir();
    const std::string forPerson = "PKEXEC_UID=65534";
    const std::string ownHome = "HOME=" + ytest::TempDir() + "/administrator";
    fs::create_directories(ytest::TempDir() + "/administrator");
    const struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string destination;  // the product's folder
        std::string finish;       // the finish page's program; empty: the product's note.sh
        std::string uninstaller;  // the older product's; empty: none
        std::string finishRan;    // what each noted; empty: the person's
        std::string uninstallerRan;
        std::string said;  // the error the run printed; empty: none
    } cases[] = {
        {"the person's product, in a run for them", {home, forPerson}, "{userdocuments}/Product", "",
         ytest::HomeDir() + "/Old/uninstall.sh", "", "", ""},
        {"the administrator's product, in a run for the person", {home, forPerson}, "{programfiles}/Product", "",
         ytest::TempDir() + "/system/uninstall.sh", "", administrator, ""},
        {"a person's programs in the administrator's run", {ownHome}, "{programfiles}/Product",
         persons + "/finish.sh", persons + "/uninstall.sh", "", "", ""},
        {"a program a group may change, in the administrator's run", {ownHome}, "{programfiles}/Product",
         shared + "/finish.sh", "", "(not run)", "(not run)",
         "Error: Could not execute file \"" + shared +
             "/finish.sh\": besides the administrator, more than one person, or a group, may change it, so there is "
             "nobody whose rights it could run with. It was not started.\n"},
        {"a person's program their group, another account's too, may change, in the administrator's run",
         {ownHome}, "{programfiles}/Product", persons + "/group.sh", "", "(not run)", "(not run)",
         "Error: Could not execute file \"" + persons +
             "/group.sh\": besides the administrator, more than one person, or a group, may change it, so there is "
             "nobody whose rights it could run with. It was not started.\n"},
        {"root's script whose interpreter is the person's, in the administrator's run", {ownHome},
         "{programfiles}/Product", ytest::TempDir() + "/system/script.sh", "", "", "", ""},
        {"another person's program, in a run for the person", {home, forPerson}, "{programfiles}/Product",
         thirds + "/finish.sh", "", "(not run)", "",
         "Error: Could not execute file \"" + thirds +
             "/finish.sh\": another person than the one it would run for may change it, so it does not run with "
             "their rights. It was not started.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ytest::RootDir() + "/Applications");
        fs::remove_all(ytest::HomeDir() + "/Documents/Product");
        for (const char* name : {"finish", "uninstaller"}) fs::remove(notes + "/" + name);
        const std::string bundle = ytest::TempDir() + "/bundle/Setup.app";
        fs::remove_all(bundle);
        fs::create_directories(bundle + "/Contents/MacOS");
        fs::copy_file(YSETUP_BIN, bundle + "/Contents/MacOS/setup.bin");
        const std::string finish = c.finish.empty() ? c.destination + "/note.sh" : c.finish;
        ytest::BuildDefinition(
            bundle + "/Contents/Resources/setup.dat",
            "<setup name=\"Product\">" +
                (c.uninstaller.empty() ? "" : "<uninstall Execute=\"" + c.uninstaller + "\">Old Product</uninstall>") +
                "<files name=\"Core\" required=\"1\" destination=\"" + c.destination +
                "\"><file name=\"note.sh\" op=\"create\" execute=\"1\" src=\"note.sh\"/></files>"
                "<onsuccess><info type=\"success\"/><execute destination=\"" + finish +
                "\" wait=\"1\">Start Product now</execute></onsuccess></setup>");
        const std::string script =
            (c.uninstaller.empty() ? "" : "wait-window messagebox\nclick messagebox_Button1\n") +
            std::string("wait-window YSetupWindow\nwait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
                        "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n") +
            (c.said.empty() ? "" : "wait-window messagebox\nkey Return\n");
        const commandrun::Outcome outcome = Run(bundle + "/Contents/MacOS/setup.bin", script, c.environment);
        EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
        EXPECT_EQ(c.said, outcome.output);
        EXPECT_EQ(c.finishRan.empty() ? person : c.finishRan, Noted("finish")) << outcome.output;
        EXPECT_EQ(c.uninstallerRan.empty() ? (c.uninstaller.empty() ? "(not run)" : person) : c.uninstallerRan,
                  Noted("uninstaller"))
            << outcome.output;
    }
}

// The administrator's older product, root's in root's applications folder,
// which the administrator's product replaces in a run for the person: its
// uninstaller, which only the administrator may change, does the run's own
// work with root's rights and removes it.
TEST_F(YProgramRightsRunTest, TheAdministratorsOlderProductIsRemovedByItsUninstallerInARunForThePerson) {
    const std::string older = ytest::RootDir() + "/Applications/Old Product";
    fs::create_directories(older + "/Contents");
    ytest::WriteFile(older + "/Contents/data", "the older product");
    ytest::WriteFile(older + "/uninstall.sh", "#!/bin/sh\n[ \"$1\" = uninstall ] || exit 2\n"
                                              "rm -r \"$(dirname \"$0\")\"\n");
    ASSERT_EQ(0, chmod((older + "/uninstall.sh").c_str(), 0755));
    ytest::WriteFile("build/note.sh", "#!/bin/sh\n");
    const std::string bundle = ytest::TempDir() + "/bundle/Setup.app";
    commandrun::DefinedBundle(
        bundle, "<setup name=\"Product\"><uninstall Execute=\"{programfiles}/Old Product/uninstall.sh\">"
                "Old Product</uninstall><files name=\"Core\" required=\"1\" "
                "destination=\"{programfiles}/Product\"><file name=\"note.sh\" op=\"create\" "
                "src=\"note.sh\"/></files><onsuccess><info type=\"success\"/></onsuccess></setup>");
    const commandrun::Outcome outcome =
        Run(bundle + "/Contents/MacOS/setup.bin",
            "wait-window messagebox\nclick messagebox_Button1\nwait-window YSetupWindow\n"
            "wait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
            "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n",
            {"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"});
    EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
    EXPECT_FALSE(fs::exists(older)) << outcome.output;
    EXPECT_EQ("0644 0", ytest::ModeAndOwner(ytest::RootDir() + "/Applications/Product/note.sh")) << outcome.output;
}

// In the administrator's own run, an older product's uninstaller that a
// third account may change starts with that account's rights and with that
// account's environment, as one started in a run for a person: its home,
// name, shell and a standard PATH, nothing of the run's own (a token of
// root's, root's HOME, the run's settings).
TEST_F(YProgramRightsRunTest, AThirdAccountsUninstallerGetsThatAccountsEnvironmentInTheAdministratorsOwnRun) {
    constexpr uid_t kThird = 4300;
    const std::string thirds = ytest::TempDir() + "/homes/third";
    ytest::WriteFile(accounts, ytest::ReadFile(accounts) + "third:x:4300:4300::" + thirds + ":/bin/sh\n");
    fs::create_directories(thirds + "/Old");
    ytest::WriteFile(thirds + "/Old/uninstall.sh", "#!/bin/sh\n{ echo \"uid=$(id -u) gid=$(id -g)\"; env | LC_ALL=C sort; }"
                                                  " > '" + notes + "/uninstaller'\n");
    ASSERT_EQ(0, chmod((thirds + "/Old/uninstall.sh").c_str(), 0755));
    for (const std::string& path : {thirds, thirds + "/Old", thirds + "/Old/uninstall.sh"})
        ASSERT_EQ(0, chown(path.c_str(), kThird, kThird));
    ytest::WriteFile("build/note.sh", "#!/bin/sh\n");
    const std::string bundle = ytest::TempDir() + "/bundle/Setup.app";
    commandrun::DefinedBundle(
        bundle, "<setup name=\"Product\"><uninstall Execute=\"" + thirds + "/Old/uninstall.sh\">Old Product"
                "</uninstall><files name=\"Core\" required=\"1\" destination=\"{programfiles}/Product\"><file "
                "name=\"note.sh\" op=\"create\" src=\"note.sh\"/></files><onsuccess><info type=\"success\"/>"
                "</onsuccess></setup>");
    fs::create_directories(ytest::TempDir() + "/administrator");
    const commandrun::Outcome outcome =
        Run(bundle + "/Contents/MacOS/setup.bin",
            "wait-window messagebox\nclick messagebox_Button1\nwait-window YSetupWindow\n"
            "wait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
            "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n",
            {"HOME=" + ytest::TempDir() + "/administrator", "ROOTS_TOKEN=root-only-secret", "LANG=C.UTF-8"});
    EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
    std::vector<std::string> noted;
    std::istringstream lines(Noted("uninstaller"));
    for (std::string line; std::getline(lines, line);)
        // What the shell sets for itself.
        if (line.rfind("PWD=", 0) != 0 && line.rfind("SHLVL=", 0) != 0 && line.rfind("_=", 0) != 0)
            noted.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"uid=4300 gid=4300", "HOME=" + thirds, "LANG=C.UTF-8", "LOGNAME=third",
                                        "PATH=/usr/local/bin:/usr/bin:/bin", "SHELL=/bin/sh", "USER=third"}),
              noted)
        << outcome.output;
}

// The sample installed by the administrator for the person into the
// person's documents: its finish page's "Start Sample Product now" runs the
// product's program as the person. The person then rewrites that program;
// the installed copy's update, run with administrator rights for the person
// from the person's update server, executes it as the person, never as root.
TEST_F(YProgramRightsRunTest, TheSamplesFinishAndUpdateProgramsOfAPersonsProductRunAsThePerson) {
    WritePersonsSampleDefinition(ytest::TempDir() + "/setup.xml", false);
    ASSERT_FALSE(HasFatalFailure());
    ytest::UpdateServer updates;
    ASSERT_TRUE(updates.ServeFolder(YSAMPLE_BUILD_DIR "/server/updates"));
    ytest::NoteServer noteServer;
    const std::string installer =
        commandrun::ServedBundle(ytest::TempDir() + "/bundle", "127.0.0.1:" + std::to_string(updates.Port()) + "/sampleupdate",
                                 "127.0.0.1:" + std::to_string(noteServer.Port()), ytest::TempDir() + "/setup.xml");
    const std::vector<std::string> forPerson{"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534",
                                             "SAMPLE_MARKER=" + notes + "/marker"};
    const commandrun::Outcome install = Run(installer, commandrun::SampleScript("install.ysc"), forPerson);
    ASSERT_EQ(kSetupDone, install.status) << install.output;
    const std::string product = ytest::HomeDir() + "/Documents/Sample Product";
    // The program ran, with the person's environment: nothing of the run's
    // own (its SAMPLE_MARKER) reached it.
    EXPECT_NE(std::string::npos, install.output.find("Sample Product ran in " + product)) << install.output;
    EXPECT_FALSE(fs::exists(notes + "/marker")) << install.output;

    const std::string program = product + "/run-sample.sh";
    const std::string text = Program("update");
    ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
                  ytest::WriteFile(program, text);
                  return std::string();
              }));
    const commandrun::Outcome update =
        RunToTheEnd(product + "/setup.app/Contents/MacOS/setup.bin", commandrun::SampleScript("update.ysc"),
                    forPerson, "root update");
    EXPECT_EQ(person, Noted("update")) << update.output;
}

// The sample installed for the person into the person's documents from a
// definition that names no key of its maker: the update run for the person
// keeps the protocol without signatures, asks for none, and installs what
// the server offers; but it reads no package further than its entry's
// size: one that runs past it installs nothing, and the run says so.
TEST_F(YProgramRightsRunTest, APersonsProductWhoseDefinitionNamesNoKeyTakesItsUpdatesWithoutSignatures) {
    WritePersonsSampleDefinition(ytest::TempDir() + "/setup.xml", true);
    ASSERT_FALSE(HasFatalFailure());
    const std::string served = ytest::TempDir() + "/unsigned";
    fs::create_directories(served);
    for (const auto& entry : fs::directory_iterator(YSAMPLE_BUILD_DIR "/server/updates"))
        if (entry.path().extension() != ".sig") fs::copy_file(entry.path(), fs::path(served) / entry.path().filename());
    ytest::UpdateServer updates;
    ASSERT_TRUE(updates.ServeFolder(served));
    InstallServedSample(updates);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> forPerson{"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"};
    const std::string product = ytest::HomeDir() + "/Documents/Sample Product";

    const std::string package = ytest::ReadFile(served + "/sample-1.1.dat");
    const std::string installed = ytest::ReadFile(product + "/readme.txt");
    const struct {
        const char* name;
        std::string served;  // the package of 1.1 as the server sends it
        int status;
        std::string readme;
        std::string words;
    } cases[] = {
        {"a mebibyte past its size", package + std::string(1 << 20, 'x'), kSetupFailed, installed,
         "Error: The package of Sample Product 1.1 is larger than its entry in the index of updates names. The "
         "update server announced an answer of 1050624 bytes, more than the 2048 allowed for it: it was not read. "
         "Nothing is installed.\n"},
        {"as built", package, kSetupDone,
         ytest::ReadFile(std::string(YSAMPLE_DEFINITION_DIR) + "/../updates/payload/1.2/readme.txt"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates.AddPackage("sample-1.1.dat", c.served);
        const commandrun::Outcome update =
            RunToTheEnd(product + "/setup.app/Contents/MacOS/setup.bin", commandrun::SampleScript("update.ysc"),
                        forPerson, "root update");
        EXPECT_EQ(c.status, update.status) << update.output;
        EXPECT_EQ(c.readme, ytest::ReadFile(product + "/readme.txt")) << update.output;
        EXPECT_NE(std::string::npos, update.output.find(c.words)) << update.output;
    }
    for (const ytest::LoopbackRequest& request : updates.Requests())
        EXPECT_EQ(std::string::npos, request.Field("op").find("signature")) << request.target;
}

// The administrator's sample from a definition that names no key of its
// maker: nothing a server sends could be shown to be the maker's, so the
// update run with administrator rights refuses before its search, and not a
// request reaches the server.
TEST_F(YProgramRightsRunTest, TheAdministratorsProductWithoutItsMakersKeyAsksNoServer) {
    WritePersonsSampleDefinition(ytest::TempDir() + "/setup.xml", true, false);
    ASSERT_FALSE(HasFatalFailure());
    ytest::UpdateServer updates;
    ASSERT_TRUE(updates.ServeFolder(YSAMPLE_BUILD_DIR "/server/updates"));
    InstallServedSample(updates);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> forPerson{"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"};
    const std::string product = ytest::RootDir() + "/Applications/Sample Product";
    const std::string state = ytest::ReadFile(product + "/setup.state");

    const commandrun::Outcome update =
        RunToTheEnd(product + "/setup.app/Contents/MacOS/setup.bin", commandrun::SampleScript("update.ysc"),
                    forPerson, "root update");
    EXPECT_EQ(kSetupFailed, update.status) << update.output;
    EXPECT_NE(std::string::npos, update.output.find("neither searches for nor installs such updates"))
        << update.output;
    EXPECT_EQ(0u, updates.Requests().size()) << update.output;
    EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));
}

// The administrator's sample installed in a run for the person, then updated
// in another whose own environment is pkexec's with the person's and
// hostile variables added, HOME a folder anyone may add names to: the
// update's program, which only the administrator may change, runs as root
// with root's own environment, a kept list (a PATH of root's folders, root's
// account's home, locale names that name no file, TERM), nothing else.
TEST_F(YProgramRightsRunTest, TheAdministratorsUpdateProgramRunsAsRootWithRootsOwnEnvironment) {
    ytest::UpdateServer updates;
    ASSERT_TRUE(updates.ServeFolder(YSAMPLE_BUILD_DIR "/server/updates"));
    ytest::NoteServer noteServer;
    const std::string installer =
        commandrun::ServedBundle(ytest::TempDir() + "/bundle", "127.0.0.1:" + std::to_string(updates.Port()) + "/sampleupdate",
                                 "127.0.0.1:" + std::to_string(noteServer.Port()));
    const std::vector<std::string> forPerson{"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"};
    const commandrun::Outcome install = Run(installer, commandrun::SampleScript("install.ysc"), forPerson);
    ASSERT_EQ(kSetupDone, install.status) << install.output;
    const std::string product = ytest::RootDir() + "/Applications/Sample Product";
    ASSERT_EQ("0755 0", ytest::ModeAndOwner(product + "/run-sample.sh"));
    // The program notes its rights and the environment it was started with.
    ytest::WriteFile(product + "/run-sample.sh", "#!/bin/sh\n{ grep -E '^(Uid|Gid|Groups):' /proc/self/status; tr "
                                                 "'\\0' '\\n' < /proc/$$/environ | LC_ALL=C sort; } > '" + notes +
                                                 "/update'\n");
    const std::string persons = ytest::HomeDir() + "/bin";
    fs::create_directories(persons);
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    std::vector<std::string> hostile{
        "HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534", "PATH=" + persons + ":/tmp:/usr/bin:/bin",
        "LANG=C.UTF-8", "LC_TIME=C", "LC_MESSAGES=" + persons + "/locale", "LANGUAGE=" + persons, "TERM=xterm",
        "TZ=" + persons + "/zone", "TZDIR=" + persons, "HOSTALIASES=" + persons + "/hosts", "RES_OPTIONS=debug",
        "LOCALDOMAIN=example.invalid", "GLIBC_TUNABLES=glibc.malloc.perturb=0", "http_proxy=http://127.0.0.1:9",
        "https_proxy=http://127.0.0.1:9", "SSL_CERT_FILE=" + persons + "/cert.pem", "CURL_CA_BUNDLE=" + persons,
        "DISPLAY=:99", "XAUTHORITY=" + persons + "/auth", "SAMPLE_MARKER=" + notes + "/marker"};

    const commandrun::Outcome update =
        RunToTheEnd(product + "/setup.app/Contents/MacOS/setup.bin", commandrun::SampleScript("update.ysc"), hostile,
                    "root update", "/tmp", true);
    const std::string noted = Noted("update");
    EXPECT_EQ(0u, noted.find(administrator)) << noted << update.output;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* root = nullptr;
    ASSERT_EQ(0, getpwuid_r(0, &entry, buffer.data(), buffer.size(), &root));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(administrator + "HOME=" + root->pw_dir + "\nLANG=C.UTF-8\nLC_TIME=C\nPATH=/usr/bin:/bin\nTERM=xterm\n",
              noted)
        << update.output;
}

// The administrator's sample, installed in a run for the person, asks the
// update server at its address; the person listens there first, with their
// own program as an update the index has run after installing it. Unsigned,
// signed with the person's own key, or as an update the maker's signature
// belongs to: the update run for the person installs none of it, runs
// nothing, and says why.
TEST_F(YProgramRightsRunTest, APersonsServerOnTheUpdatePortGetsNothingInstalledOrRunWithAdministratorRights) {
    // The person's package: their program in place of the product's.
    const std::string source = ytest::TempDir() + "/persons-source";
    fs::create_directories(source);
    ytest::WriteFile(source + "/run-sample.sh", Program("update"));
    ytest::WriteFile(source + "/update.xml", R"(<update name="Sample Product 9"><files name="Core">)"
                                             R"(<file name="run-sample.sh" op="update" execute="1" source="run-sample.sh"/>)"
                                             R"(</files></update>)");
    YSetupDatBuilder::Options options = YSampleProduct::DefaultOptions(ytest::Text(YSAMPLE_BUILD_DIR "/payload"));
    options.sourceFolders.push_back(ytest::Text(source));
    YSampleProduct::Build(ytest::Text(source + "/update.xml"), ytest::Text(source + "/package.dat"), options);
    const std::string package = ytest::ReadFile(source + "/package.dat");
    const std::string index = R"(<updates><update name="Sample Product 9" time="2027-01-01 00:00:00.000" )"
                              R"(filename="sample-9.dat" execute="run-sample.sh">Faster.</update></updates>)";
    const std::string makers = YSAMPLE_BUILD_DIR "/server/updates/";

    struct Case {
        const char* name;
        std::string index;
        std::string packageName;
        std::string indexSignature;    // none where empty
        std::string packageSignature;  // none where empty
        const char* why;
    } cases[] = {
        {"unsigned", index, "sample-9.dat", "", "", "sent no signature of the index of updates"},
        {"signed with the person's own key", index, "sample-9.dat", ytest::Signature(index, ytest::OtherMakerSecret()),
         ytest::Signature(package, ytest::OtherMakerSecret()),
         "signature of the index of updates does not hold for the key of the product's maker"},
        {"the maker's index and signatures, the person's package", ytest::ReadFile(makers + "index.xml"),
         "sample-1.1.dat", ytest::ReadFile(makers + "index.xml.sig"), ytest::ReadFile(makers + "sample-1.1.dat.sig"),
         "The package of Sample Product 1.1 that the update server sent is not the one the signed index names"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string served = ytest::TempDir() + "/persons-server-" + std::to_string(++row);
        fs::create_directories(served);
        ytest::WriteFile(served + "/index.xml", c.index);
        ytest::WriteFile(served + "/" + c.packageName, package);
        if (!c.indexSignature.empty()) ytest::WriteFile(served + "/index.xml.sig", c.indexSignature);
        if (!c.packageSignature.empty()) ytest::WriteFile(served + "/" + c.packageName + ".sig", c.packageSignature);
        const PersonsUpdateServer server(served);
        ASSERT_NE(0, server.Port());
        ytest::NoteServer noteServer;
        const std::string installer = commandrun::ServedBundle(
            ytest::TempDir() + "/bundle-" + std::to_string(row),
            "127.0.0.1:" + std::to_string(server.Port()) + "/sampleupdate", "127.0.0.1:" + std::to_string(noteServer.Port()));
        const std::vector<std::string> forPerson{"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"};
        const commandrun::Outcome install = Run(installer, commandrun::SampleScript("install.ysc"), forPerson);
        ASSERT_EQ(kSetupDone, install.status) << install.output;
        const std::string product = ytest::RootDir() + "/Applications/Sample Product";
        const std::string program = ytest::ReadFile(product + "/run-sample.sh");
        const std::string state = ytest::ReadFile(product + "/setup.state");

        const commandrun::Outcome update =
            RunToTheEnd(product + "/setup.app/Contents/MacOS/setup.bin", commandrun::SampleScript("update.ysc"),
                        forPerson, "root update");
        EXPECT_NE(std::string::npos, update.output.find(c.why)) << update.output;
        EXPECT_EQ("(not run)", Noted("update")) << update.output;
        EXPECT_EQ(program, ytest::ReadFile(product + "/run-sample.sh"));
        EXPECT_EQ(state, ytest::ReadFile(product + "/setup.state"));
        EXPECT_EQ("0755 0", ytest::ModeAndOwner(product + "/run-sample.sh"));
    }
}

// A time the given microseconds after the maker's index (in makers) was
// signed, in the index's form: later than the index the product last
// installed from, and already past as the tests run, whatever the day.
std::string AfterTheMakersIndex(const std::string& makers, int64_t microseconds) {
    YXmlItem index;
    index.LoadFile(ytest::Text(makers + "/index.xml"));
    YDateTime at;
    if (!YDateTime::ReadExact(index.GetAttribute(YString("signed"), YString()), &at)) return "(no time)";
    const int64_t later = at.ToMicroseconds() + microseconds;
    at.SetFromMicroseconds(later);
    const YSharedBuffer text = at.ToText().ToUtf8(false);
    char fraction[16];
    snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(later % 1000000));
    return std::string(reinterpret_cast<const char*>(text.Data()), size_t(text.Size())) + fraction;
}

}  // namespace

// The administrator's sample, updated in runs for the person from a server
// of the test's that serves only what the sample's maker signed (the
// build's key), mixed: each item is installed only with the package its
// signed entry names, and only from an index signed for this product, still
// valid and not older than the one the product last installed from. A
// refused item changes nothing; the genuine server then gets it installed.
TEST_F(YProgramRightsRunTest, TheAdministratorsUpdatesTakeOnlyWhatTheMakerSignedForThatItemAndNoOlderIndex) {
    const std::string makers = YSAMPLE_BUILD_DIR "/server/updates";
    const std::string secret = YSampleProduct::SecretKey();
    // The maker's files, with the named ones served under other names; an
    // index changed as given and signed again by the maker.
    struct Step {
        const char* name;
        std::vector<std::pair<std::string, std::string>> servedAs;  // a file's bytes and signature under a name
        std::vector<std::pair<std::string, std::string>> index;     // the index's root attributes the maker changed
        std::string why;                                            // empty: installed
        const char* time;                                           // the state's after the run
        bool sounds;                                                // the package installed after the run
    };
    // Signed after the index the product last installed from, and expired.
    const std::string later = AfterTheMakersIndex(makers, 1), expired = AfterTheMakersIndex(makers, 2);
    const std::string longer = ytest::ReadFile(makers + "/sample-1.2.dat") + std::string(4 << 20, 'x');
    ytest::WriteFile(ytest::TempDir() + "/longer.dat", longer);
    const Step steps[] = {
        {"1.1's signed package under 1.2's entry", {{"sample-1.1.dat", "sample-1.2.dat"}}, {},
         "The package of Sample Product 1.2 that the update server sent is not the one the signed index names",
         "2026-03-01 12:00:00.000", false},
        {"1.2's package and more", {{ytest::TempDir() + "/longer.dat", "sample-1.2.dat"}}, {},
         "The package of Sample Product 1.2 is larger than its signed entry names, so it is not the one its maker "
         "signed for it. The update server announced an answer of ",
         "2026-03-01 12:00:00.000", false},
        {"the genuine 1.2", {}, {}, "", "2026-04-01 12:00:00.000", false},
        {"1.1's signed package under the package entry", {{"sample-1.1.dat", "sample-sounds.dat"}}, {},
         "The package of Sample Sounds that the update server sent is not the one the signed index names",
         "2026-04-01 12:00:00.000", false},
        {"the genuine package", {}, {}, "", "2026-04-01 12:00:00.000", true},
        {"an older index offering newer sounds", {}, {{"signed", "2026-07-01 00:00:00.0"}},
         "was signed at 2026-07-01 00:00:00.0 UTC, before the index this product last installed from",
         "2026-04-01 12:00:00.000", true},
        {"an index past its validity", {}, {{"signed", later}, {"expires", expired}},
         "The index of updates was valid until " + expired + " UTC, and it is now", "2026-04-01 12:00:00.000", true},
        {"an index signed for another product", {}, {{"signed", later}, {"product", "otherproduct"}},
         "The index of updates was signed for the product \"otherproduct\", not for this one (\"sampleproduct\")",
         "2026-04-01 12:00:00.000", true},
    };
    ytest::UpdateServer server;
    ASSERT_TRUE(server.ServeFolder(makers));
    ytest::NoteServer noteServer;
    const std::string installer =
        commandrun::ServedBundle(ytest::TempDir() + "/bundle", "127.0.0.1:" + std::to_string(server.Port()) + "/sampleupdate",
                                 "127.0.0.1:" + std::to_string(noteServer.Port()));
    const std::vector<std::string> forPerson{"HOME=" + ytest::HomeDir(), "PKEXEC_UID=65534"};
    ASSERT_EQ(kSetupDone, Run(installer, commandrun::SampleScript("install.ysc"), forPerson).status);
    const std::string product = ytest::RootDir() + "/Applications/Sample Product";
    int row = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::string served = ytest::TempDir() + "/served-" + std::to_string(++row);
        fs::create_directories(served);
        for (const auto& entry : fs::directory_iterator(makers)) fs::copy(entry.path(), served);
        for (const auto& as : step.servedAs) {
            const std::string from = as.first[0] == '/' ? as.first : makers + "/" + as.first;
            ytest::WriteFile(served + "/" + as.second, ytest::ReadFile(from));
            YUpdateSigning::SignFile(secret, served + "/" + as.second);
        }
        if (!step.index.empty()) {
            YXmlItem index;
            index.LoadFile(ytest::Text(served + "/index.xml"));
            // Newer sounds than the ones installed.
            index.Child(2)->SetAttribute(YString("time"), YString("2026-06-01 12:00:00.000"));
            index.SetAttribute(YString("expires"), YString("2100-01-01 00:00:00.0"));
            for (const auto& attribute : step.index)
                index.SetAttribute(ytest::Text(attribute.first), ytest::Text(attribute.second));
            index.SaveFile(ytest::Text(served + "/index.xml"), false, YString("utf-8"));
            YUpdateSigning::SignFile(secret, served + "/index.xml");
        }
        ASSERT_TRUE(server.ServeFolder(served));
        const commandrun::Outcome update = RunToTheEnd(product + "/setup.app/Contents/MacOS/setup.bin",
                                                       commandrun::SampleScript("update.ysc"), forPerson, "root update");
        const std::string state = ytest::ReadFile(product + "/setup.state");
        if (!step.why.empty()) {
            EXPECT_NE(std::string::npos, update.output.find(step.why)) << update.output;
            EXPECT_EQ(kSetupFailed, update.status) << update.output;
        } else {
            EXPECT_EQ(kSetupDone, update.status) << update.output;
        }
        EXPECT_NE(std::string::npos, state.find("time=\"" + std::string(step.time) + "\"")) << state;
        EXPECT_EQ(step.sounds, state.find("<package") != std::string::npos) << state;
        EXPECT_EQ(step.sounds, fs::exists(product + "/sounds/sounds.bin"));
        const std::string payload = std::string(YSAMPLE_DEFINITION_DIR) + "/../updates/payload/";
        EXPECT_EQ(ytest::ReadFile(payload + (std::string(step.time) < "2026-04" ? "1.1" : "1.2") + "/readme.txt"),
                  ytest::ReadFile(product + "/readme.txt"));
    }
}
