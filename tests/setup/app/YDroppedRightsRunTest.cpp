// What a run of this build's setup.bin started as pkexec starts it for a
// person holds once it gave up the administrator's rights, and what the
// root process that keeps its locks past that point may do to it: the run,
// and every program it starts as the person, holds no descriptor of a file
// or folder the person could not open themselves, and the keeper's death
// changes neither what the run does nor how it ends. The runs are held at a
// program of the definition's (an older product's uninstaller, the finish
// page's program), which waits for the test, and looked at from outside.
// Real second user (uid 65534).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/app/YPersonsLook.h"
#include "tests/setup/app/YSetupTestDefinition.h"
#include "tests/support/YHeldDescriptors.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YMirrorServer.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YPersonsSession.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"
#include "tests/support/YUserDatabase.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uid_t kPerson = 65534;

// The script of the wizard of the definitions below: the components page,
// the finish page's Exit, which starts its program.
const char kWizardScript[] =
    "wait-window YSetupWindow\nwait-shown YSetupWindow_components\nclick YSetupWindow_Buttons_Next\n"
    "wait-shown YSetupWindow_onsuccess messagebox\nclick YSetupWindow_Buttons_Exit\n";
// Before it, the box that asks to remove an older product answered Yes.
const std::string kOlderProductScript = std::string("wait-window messagebox\nclick messagebox_Button1\n") + kWizardScript;

void Pause() {
    struct timespec pause = {0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// The run and every process below it, itself first.
std::vector<pid_t> RunsProcesses(pid_t run) {
    std::vector<pid_t> all{run};
    for (size_t i = 0; i < all.size(); ++i)
        for (const pid_t child : ytest::ChildrenOf(all[i])) all.push_back(child);
    return all;
}

// The process's entry of /proc, as its first line reads.
std::string ProcEntry(pid_t pid, const char* entry) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + entry);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string NameOf(pid_t pid) { return ProcEntry(pid, "comm"); }

// Sets this process's out-of-memory score adjustment, with system calls
// alone (as a child of the forked test before its exec).
bool SetOwnScore(const std::string& value) {
    const int fd = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    const bool set = fd >= 0 && write(fd, value.data(), value.size()) == ssize_t(value.size());
    if (fd >= 0) close(fd);
    return set;
}

// Whether this process may set an out-of-memory score below the default:
// CAP_SYS_RESOURCE in its effective set, which the runs it starts as root
// have too.
bool MayLowerScores() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 24) & 1;
    return false;
}

// A run started, with the file its output goes to.
struct Started {
    pid_t pid = -1;
    std::string output;
};

class YDroppedRightsRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the runs with administrator rights need root, the person a real user";
        const std::string refused = ytest::UserDatabaseRefused();
        if (!refused.empty()) GTEST_SKIP() << refused;
        ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
        home = ytest::TempDir() + "/homes/person";
        fs::create_directories(home + "/Documents");
        fs::create_directories(ytest::RootDir() + "/run");
        const std::string accounts = ytest::TempDir() + "/accounts";
        ytest::WriteFile(accounts, "person:x:65534:65534::" + home + ":/bin/sh\n");
        database = ytest::SystemDatabaseWith(accounts);
        ASSERT_NE("", database);
        // Where the held programs note themselves (anyone may), and the
        // FIFOs they wait on.
        notes = ytest::TempDir() + "/notes";
        holds = ytest::TempDir() + "/holds";
        fs::create_directories(notes);
        fs::create_directories(holds);
        ASSERT_EQ(0, chmod(notes.c_str(), 01777));
        // Root's keeper of a run's locks outlives the run a moment: this
        // process's child then, to wait for (Finish), as what a run started
        // detached is.
        ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
    }

    // A run a failed step left held is ended with what it started, and a
    // program it started detached (which this process then reaps) too.
    void TearDown() override {
        for (const pid_t run : running) {
            for (const pid_t pid : RunsProcesses(run)) kill(pid, SIGKILL);
            while (waitpid(run, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (prctl(PR_GET_CHILD_SUBREAPER, &reaper) == 0 && reaper != 0) {
            for (const pid_t pid : ytest::ChildrenOf(getpid())) kill(pid, SIGKILL);
            while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
            }
            prctl(PR_SET_CHILD_SUBREAPER, 0);
        }
    }

    // The person's home and all in it become theirs.
    void PersonOwnsTheirHome() {
        ASSERT_EQ(0, lchown(home.c_str(), kPerson, kPerson));
        for (const auto& entry : fs::recursive_directory_iterator(home))
            ASSERT_EQ(0, lchown(entry.path().c_str(), kPerson, kPerson)) << entry.path();
    }

    // The text of a program that, started, notes its process as name and
    // waits until the test lets it go (LetGo).
    std::string Held(const std::string& name) {
        const std::string note = "'" + notes + "/" + name + "'";
        const std::string fifo = holds + "/" + name;
        if (!fs::exists(fifo)) {
            EXPECT_EQ(0, mkfifo(fifo.c_str(), 0666));
        }
        return "#!/bin/sh\necho $$ > " + note + ".part && mv " + note + ".part " + note + "\nread go < '" + fifo +
               "'\n";
    }

    // That program, at path.
    void WriteHeld(const std::string& path, const std::string& name) {
        ytest::WriteFile(path, Held(name));
        ASSERT_EQ(0, chmod(path.c_str(), 0755));
    }

    // The administrator's installer of the person's product (in destination),
    // whose folder's lock lies in root's /run: its run is held at the
    // person's older product's uninstaller ("older") before anything is
    // installed. The person's home becomes theirs.
    std::string OlderProductsInstaller(const std::string& destination = "{userdocuments}/Product") {
        const std::string older = home + "/Old/uninstall.sh";
        WriteHeld(older, "older");
        const std::string program = commandrun::DefinedBundle(
            ytest::TempDir() + "/installer/Setup.app",
            "<setup name=\"Product\"><uninstall Execute=\"" + older +
                "\">Old Product</uninstall><directory id=\"main\" name=\"M\" "
                "default=\"" + destination + "\"/><files name=\"Core\" required=\"1\" destination=\"{main}\"><file "
                "name=\"app.bin\" op=\"create\" src=\"app.bin\"/></files><onsuccess><info "
                "type=\"success\"/></onsuccess></setup>");
        PersonOwnsTheirHome();
        return program;
    }

    // That installer for a product in a folder of the person's outside their
    // home, with the person's own look planted in their home at look: the
    // module that acts as the run loads it, as look + ".do" says.
    std::string InstallerWithPersonsLook(const std::string& product, const std::string& look) {
        const std::string persons = fs::path(product).parent_path().string();
        fs::create_directories(persons);
        EXPECT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
        const std::string program = OlderProductsInstaller(product);
        const std::string repository = personslook::RepositoryBelow(home);
        EXPECT_NE("", repository);
        personslook::PlantLook(repository, YROOTS_SOCKETS_MODULE, look, "Look",
                               std::string(YBUILD_DIR) + "/gui/style/builtinstyle/ystyle.yrf");
        PersonOwnsTheirHome();
        return program;
    }

    // The run's children that kept root's rights: the keeper of its lock.
    std::vector<pid_t> KeepersOf(pid_t run) {
        std::vector<pid_t> keepers;
        for (const pid_t child : ytest::ChildrenOf(run))
            if (ytest::EffectiveUserOf(child) == 0) keepers.push_back(child);
        return keepers;
    }

    // Starts program as pkexec starts it for the person (person, home):
    // root's environment
    // with PKEXEC_UID, the person's session (their home, the test's root
    // folder, the window system's entries, a script of steps) as arguments
    // after "root". Its output goes to a file of the person's, as a terminal of
    // theirs would take it.
    // own: the run's own arguments, after the session.
    Started Start(const std::string& program, const std::vector<std::string>& windows,
                  const std::string& steps = kWizardScript, const std::vector<std::string>& own = {}) {
        static int count = 0;
        Started started;
        started.output = ytest::TempDir() + "/output-" + std::to_string(++count) + ".txt";
        const std::string script = ytest::TempDir() + "/script-" + std::to_string(count) + ".ysc";
        ytest::WriteFile(script, steps);
        ytest::WriteFile(started.output, "");
        if (chown(started.output.c_str(), person, person) != 0) return started;
        std::vector<std::string> session = windows;
        session.push_back("YLIB_WS_SCRIPT=" + script);
        session.push_back("YLIB_WS_SCRIPT_WAIT=300");
        std::vector<std::string> words{program};
        for (const std::string& word : ytest::RelaunchedFor(home, session, own)) words.push_back(word);
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            if (entry.rfind("YLIB_", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("XAUTHORITY=", 0) != 0 &&
                entry.rfind("HOME=", 0) != 0 && entry.rfind("PKEXEC_UID=", 0) != 0)
                environment.push_back(entry);
        }
        for (const std::string& entry : ytest::PkexecEnvironment(person)) environment.push_back(entry);
        environment.push_back("YLIB_ELEVATION=direct");
        std::vector<char*> argv, envp;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        for (std::string& entry : environment) envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        fflush(stdout);
        started.pid = fork();
        if (started.pid == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(started.output.c_str(), O_WRONLY | O_APPEND);
            if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(120);
            if (in > 2) close(in);
            if (out > 2) close(out);
            if (ytest::SeeUserDatabase(database.c_str()) != 0 || chdir(ytest::TempDir().c_str()) != 0) _exit(121);
            // As pkexec starts its program: nothing open beyond the standard
            // three (the test runner's own log among them).
            if (close_range(3, ~0U, 0) != 0) _exit(123);
            if (!startScore.empty() && !SetOwnScore(startScore)) _exit(124);
            execve(argv[0], argv.data(), envp.data());
            _exit(122);
        }
        if (started.pid > 0) running.push_back(started.pid);
        return started;
    }

    // Whether the run has ended (it stays to be waited for).
    static bool Ended(const Started& run) {
        siginfo_t ended{};
        return waitid(P_PID, id_t(run.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == run.pid;
    }

    // Waits until the run's program name notes itself; false where the
    // run ended first.
    bool WaitHeld(const Started& run, const std::string& name) {
        while (!fs::exists(notes + "/" + name)) {
            if (Ended(run)) return false;
            Pause();
        }
        return true;
    }

    // The process of the held program name, as it noted itself.
    pid_t NotedProcess(const std::string& name) const {
        return pid_t(std::atol(ytest::ReadFile(notes + "/" + name).c_str()));
    }

    // Lets the held program name go on, and forgets its note.
    void LetGo(const std::string& name) {
        fs::remove(notes + "/" + name);
        const int fd = open((holds + "/" + name).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_LE(0, fd);
        ASSERT_EQ(1, write(fd, "\n", 1));
        close(fd);
    }

    // The run's end: its exit status, as a shell reports one (128 and the
    // signal for a run a signal ended), and its output; and the end of root's
    // keeper of its locks, which lets go of them as it ends once the run
    // has ended (this process's child by then).
    commandrun::Outcome Finish(const Started& run) {
        commandrun::Outcome outcome;
        int status = 0;
        while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
        }
        running.erase(std::remove(running.begin(), running.end(), run.pid), running.end());
        for (const pid_t orphan : ytest::ChildrenOf(getpid()))
            if (std::find(running.begin(), running.end(), orphan) == running.end() &&
                ytest::EffectiveUserOf(orphan) == 0)
                while (waitpid(orphan, nullptr, 0) < 0 && errno == EINTR) {
                }
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        outcome.output = ytest::ReadFile(run.output);
        return outcome;
    }

    // The lock files in the test's system /run, or in folder.
    std::vector<std::string> LockFiles(const std::string& folder = ytest::RootDir() + "/run") const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".ysetup-lock-", 0) == 0) found.push_back(entry.path().string());
        return found;
    }

    // Every process of the person's among the run's (while it runs) and
    // the others named holds no descriptor of anything beyond the person;
    // how many there were.
    int PersonsProcessesHoldNothingBeyond(const Started& run, const std::vector<pid_t>& others = {}) {
        // A held program notes itself through a child of its own (its
        // note's move), which may not have been reaped yet: once it has.
        EXPECT_TRUE(ytest::WaitUntil([&] {
            return std::none_of(others.begin(), others.end(), [](pid_t pid) { return !ytest::ChildrenOf(pid).empty(); });
        })) << "a held program's child never ended";
        std::vector<pid_t> listed = RunsProcesses(run.pid);
        listed.insert(listed.end(), others.begin(), others.end());
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        int persons = 0;
        for (const pid_t pid : listed) {
            if (ytest::EffectiveUserOf(pid) != long(kPerson)) continue;
            ++persons;
            const std::vector<std::string> beyond = ytest::HeldBeyond(pid, kPerson, kPerson);
            EXPECT_EQ(std::vector<std::string>{}, beyond) << NameOf(pid) << " (" << pid << ")";
        }
        return persons;
    }

    // Each road's descriptors on the display given (none: headless).
    void NothingHeldIsBeyondThePerson(const std::vector<std::string>& windows);
    void NothingTheOtherRoadsHoldIsBeyondThePerson(const std::vector<std::string>& windows);

    std::vector<pid_t> running;
    // The out-of-memory score the runs start with, where given.
    std::string startScore;
    int reaper = 0;
    std::string home;
    uid_t person = kPerson;
    std::string database;
    std::string notes;
    std::string holds;
};

// The wizard of the person's product (from the administrator's installer,
// whose folder's lock lies in root's /run and is kept by root's keeper, and
// from the person's own installer in their home) and of the administrator's
// product for the person: while its finish page's program, the person's,
// waits, neither setup.bin once it gave its rights up nor that program
// holds a descriptor of anything the person could not open themselves
// with the same access, as the person finds it.
void YDroppedRightsRunTest::NothingHeldIsBeyondThePerson(const std::vector<std::string>& windows) {
    const std::string finish = ytest::TempDir() + "/finish.sh";
    WriteHeld(finish, "finish");
    // A system /run the person may pass through but not list, so that a
    // descriptor of it kept past the drop shows too.
    ASSERT_EQ(0, chmod((ytest::RootDir() + "/run").c_str(), 0711));
    const struct {
        const char* name;
        std::string bundle;
        const char* destination;
        bool dropped;  // setup.bin is the person by the finish page
    } roads[] = {
        {"the person's product, the administrator's installer", ytest::TempDir() + "/installer/Setup.app",
         "{userdocuments}/Product", true},
        {"the person's product, their own installer", home + "/Installer/Setup.app", "{userdocuments}/Product", true},
        {"the administrator's product for the person", ytest::TempDir() + "/admin/Setup.app", "{programfiles}/Product",
         false},
    };
    std::vector<std::string> programs;
    for (const auto& road : roads)
        programs.push_back(commandrun::DefinedBundle(
            road.bundle, std::string("<setup name=\"Product\"><directory id=\"main\" name=\"M\" default=\"") +
                             road.destination +
                             "\"/><files name=\"Core\" required=\"1\" destination=\"{main}\"><file name=\"app.bin\" "
                             "op=\"create\" src=\"app.bin\"/></files><onsuccess><info type=\"success\"/><execute "
                             "destination=\"" + finish + "\" wait=\"1\">Start Product now</execute></onsuccess></setup>"));
    PersonOwnsTheirHome();
    for (size_t i = 0; i < std::size(roads); ++i) {
        const auto& road = roads[i];
        SCOPED_TRACE(road.name);
        fs::remove_all(home + "/Documents/Product");
        fs::remove_all(ytest::RootDir() + "/Applications");
        const std::string& program = programs[i];
        const Started run = Start(program, windows);
        ASSERT_TRUE(WaitHeld(run, "finish")) << Finish(run).output;
        EXPECT_EQ(road.dropped ? long(kPerson) : 0L, ytest::EffectiveUserOf(run.pid));
        // setup.bin where it gave its rights up, and the finish program.
        EXPECT_EQ(road.dropped ? 2 : 1, PersonsProcessesHoldNothingBeyond(run));
        LetGo("finish");
        const commandrun::Outcome outcome = Finish(run);
        EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
        const std::string product = std::string(road.destination) == "{programfiles}/Product"
                                        ? ytest::RootDir() + "/Applications/Product"
                                        : home + "/Documents/Product";
        EXPECT_TRUE(fs::exists(product + "/app.bin")) << outcome.output;
        EXPECT_EQ(std::vector<std::string>{}, LockFiles());
    }
}

TEST_F(YDroppedRightsRunTest, NothingTheRunHoldsAfterTheDropIsBeyondThePersonHeadless) {
    NothingHeldIsBeyondThePerson({"YLIB_WS=headless"});
}

TEST_F(YDroppedRightsRunTest, NothingTheRunHoldsAfterTheDropIsBeyondThePersonUnderX11) {
    const std::vector<std::string> display = ytest::PersonsDisplay(home);
    if (display.empty()) GTEST_SKIP() << "no X display (the x11 label's run has one)";
    NothingHeldIsBeyondThePerson(display);
}

// The person's product installed, the other roads of a run with
// administrator rights for them, each held where it works with the rights
// it has left: the installed copy's update installer while the update's
// program (the product's, run after the update) waits; a wizard while the
// person's older version of its product's uninstaller waits, the person's
// product (given up rights) and the administrator's (kept); the installed
// copy's uninstaller while its note waits at the note server; the MD5 tool
// while it reads the person's file; and the administrator's signed web
// installer, which keeps its rights, while the installer it downloaded and
// started for the person waits. Neither setup.bin where it gave its rights
// up nor a program a run started as the person holds a descriptor of
// anything the person could not open themselves.
void YDroppedRightsRunTest::NothingTheOtherRoadsHoldIsBeyondThePerson(const std::vector<std::string>& windows) {
    ASSERT_EQ(0, chmod((ytest::RootDir() + "/run").c_str(), 0711));
    const std::string product = home + "/Documents/Product";
    // The update: a read-me, then the product's program that waits.
    ytest::UpdateServer updates;
    ytest::WriteFile(ytest::TempDir() + "/build/hold.sh", Held("product"));
    ASSERT_EQ(0, chmod((ytest::TempDir() + "/build/hold.sh").c_str(), 0755));
    ytest::BuildDefinition(ytest::TempDir() + "/update.dat",
                           "<update name=\"Product 2\"><files name=\"Core\"><file name=\"readme.txt\" op=\"create\" "
                           "src=\"licence.txt\"/></files></update>");
    const std::string package = ytest::ReadFile(ytest::TempDir() + "/update.dat");
    updates.AddPackage("product-2.dat", package);
    updates.SetIndex("<updates><update name=\"Product 2\" time=\"2026-02-01 00:00:00.000\" size=\"" +
                     std::to_string(package.size()) +
                     "\" filename=\"product-2.dat\" execute=\"hold.sh\">A read-me.</update></updates>");
    ytest::HoldingNoteServer noteServer;
    const std::string installer = commandrun::DefinedBundle(
        ytest::TempDir() + "/installer/Setup.app",
        "<setup name=\"Product\" time=\"2026-01-01 00:00:00.000\" updateaddress=\"127.0.0.1:" +
            std::to_string(updates.Port()) + "/updates\" noteaddress=\"127.0.0.1:" +
            std::to_string(noteServer.Port()) +
            "\"><directory id=\"main\" name=\"M\" default=\"{userdocuments}/Product\"/><files name=\"Core\" "
            "required=\"1\" destination=\"{main}\"><file name=\"app.bin\" op=\"create\" src=\"app.bin\"/><file "
            "name=\"hold.sh\" op=\"create\" execute=\"1\" src=\"hold.sh\"/></files><onsuccess><info "
            "type=\"success\"/></onsuccess></setup>");
    // The web installer of the administrator's, signed by its maker, and the
    // installer its mirror serves.
    ytest::MirrorServer mirror;
    const std::string downloaded = Held("downloaded");
    mirror.AddFile("downloads/Installer.sh", downloaded);
    mirror.AddFile("downloads/Installer.sh.signed",
                   ytest::DownloadStatement().Of("downloads/Installer.sh", downloaded));
    const std::string web = commandrun::DefinedBundle(
        ytest::TempDir() + "/web/SampleWeb.app",
        "<setup name=\"Product\" updatekey=\"" + ytest::MakerKeyText() +
            "\"><downloadinformation filename=\"downloads/Installer.sh\"><mirror>" + mirror.Url("/") +
            "</mirror></downloadinformation></setup>");
    // Installers of a second product whose older version's uninstaller is
    // the person's: the person's product, and the administrator's.
    WriteHeld(home + "/Old/uninstall.sh", "older");
    std::vector<std::string> seconds;
    for (const char* destination : {"{userdocuments}/Second", "{programfiles}/Second"})
        seconds.push_back(commandrun::DefinedBundle(
            ytest::TempDir() + "/second-" + std::to_string(seconds.size()) + "/Setup.app",
            "<setup name=\"Second\"><uninstall Execute=\"" + home +
                "/Old/uninstall.sh\">Old Second</uninstall><directory id=\"main\" name=\"M\" default=\"" +
                destination +
                "\"/><files name=\"Core\" required=\"1\" destination=\"{main}\"><file name=\"app.bin\" "
                "op=\"create\" src=\"app.bin\"/></files><onsuccess><info type=\"success\"/></onsuccess></setup>"));
    // The person's file the MD5 tool reads: a FIFO, so that the tool waits
    // at it.
    const std::string data = home + "/data";
    ASSERT_EQ(0, mkfifo(data.c_str(), 0600));
    PersonOwnsTheirHome();

    const Started install = Start(installer, windows);
    const commandrun::Outcome installed = Finish(install);
    ASSERT_EQ(kSetupDone, installed.status) << installed.output;
    const std::string copy = product + "/setup.app/Contents/MacOS/setup.bin";
    ASSERT_TRUE(fs::exists(copy)) << installed.output;

    enum class Hold { kProgram, kNote, kReading };
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> own;  // the run's own arguments
        std::string script;
        Hold hold;
        const char* held;  // the program held (kProgram)
        int persons;       // processes of the person's while held
        std::string made;  // what the road leaves
        std::string gone;  // what it takes
    } roads[] = {
        {"the installed copy's update installer", copy, {"update"}, commandrun::SampleScript("update.ysc"),
         Hold::kProgram, "product", 2, product + "/readme.txt", ""},
        {"the person's second product's older uninstaller", seconds[0], {}, kOlderProductScript, Hold::kProgram,
         "older", 2, home + "/Documents/Second/app.bin", ""},
        {"the administrator's second product's older uninstaller, the person's", seconds[1], {}, kOlderProductScript,
         Hold::kProgram, "older", 1, ytest::RootDir() + "/Applications/Second/app.bin", ""},
        {"the installed copy's uninstaller", copy, {}, commandrun::SampleScript("uninstall.ysc"), Hold::kNote, "", 1,
         "", product},
        {"the MD5 tool", installer, {"md5", data}, "wait-window edittext\nclick edittext_Ok\n", Hold::kReading, "", 1,
         data + ".md5", ""},
        {"the administrator's signed web installer", web, {},
         "wait-window messagebox\nclick messagebox_Button1\nwait 200\nwait-window messagebox\n"
         "click messagebox_Button1\n",
         Hold::kProgram, "downloaded", 1, ytest::TempDir() + "/web/Installer.sh", ""},
    };
    // The web installer's program starts detached: it is this process's to
    // wait for (SetUp).
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        const Started run = Start(road.program, windows, road.script, road.own);
        std::vector<pid_t> held;
        int writer = -1;
        if (road.hold == Hold::kProgram) {
            // Until the program noted itself, while it, or the run, goes on.
            while (!fs::exists(notes + "/" + road.held)) {
                const std::vector<pid_t> ours = ytest::ChildrenOf(getpid());
                ASSERT_TRUE(std::any_of(ours.begin(), ours.end(),
                                        [](pid_t pid) { return ytest::ProcessState(pid) != 'Z'; }))
                    << Finish(run).output;
                Pause();
            }
            held.push_back(NotedProcess(road.held));
        } else if (road.hold == Hold::kNote) {
            noteServer.Hold(run.pid);
            ASSERT_TRUE(noteServer.WaitForNote(run.pid)) << Finish(run).output;
        } else {
            // The tool opened the file (a writer may open it now) and holds
            // it, waiting for its bytes.
            while ((writer = open(data.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
                ASSERT_EQ(ENXIO, errno);
                ASSERT_FALSE(Ended(run)) << Finish(run).output;
                Pause();
            }
            while (!ytest::HoldsOpen(run.pid, data)) {
                ASSERT_FALSE(Ended(run)) << Finish(run).output;
                Pause();
            }
        }
        EXPECT_EQ(road.persons, PersonsProcessesHoldNothingBeyond(run, held));
        if (road.hold == Hold::kProgram) LetGo(road.held);
        if (road.hold == Hold::kNote) noteServer.LetGo();
        if (writer >= 0) {
            EXPECT_EQ(3, write(writer, "abc", 3));
            close(writer);
        }
        const commandrun::Outcome outcome = Finish(run);
        EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
        if (!road.made.empty()) {
            EXPECT_TRUE(fs::exists(road.made)) << outcome.output;
        }
        if (!road.gone.empty()) {
            EXPECT_FALSE(fs::exists(road.gone)) << outcome.output;
        }
    }
    // What the roads started has ended.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72\n", ytest::ReadFile(data + ".md5"));
    EXPECT_EQ(std::vector<std::string>{}, LockFiles());
}

TEST_F(YDroppedRightsRunTest, NothingTheOtherRoadsHoldAfterTheDropIsBeyondThePersonHeadless) {
    NothingTheOtherRoadsHoldIsBeyondThePerson({"YLIB_WS=headless"});
}

TEST_F(YDroppedRightsRunTest, NothingTheOtherRoadsHoldAfterTheDropIsBeyondThePersonUnderX11) {
    const std::vector<std::string> display = ytest::PersonsDisplay(home);
    if (display.empty()) GTEST_SKIP() << "no X display (the x11 label's run has one)";
    NothingTheOtherRoadsHoldIsBeyondThePerson(display);
}

// The administrator's installer of the person's product, its folder's lock
// kept in root's /run by root's keeper: the keeper is killed (as root's
// kill or the out-of-memory killer would) while the person's older
// product's uninstaller runs, before anything is installed. The run
// installs the product whole and ends with 0; the lock file the keeper
// left stays as it was, and the next run takes it over and removes it.
TEST_F(YDroppedRightsRunTest, AKeeperKilledDuringAnInstallationChangesNeitherItsOutcomeNorItsStatus) {
    const std::string program = OlderProductsInstaller();
    const std::string product = home + "/Documents/Product";

    const Started run = Start(program, {"YLIB_WS=headless"}, kOlderProductScript);
    ASSERT_TRUE(WaitHeld(run, "older")) << Finish(run).output;
    ASSERT_EQ(long(kPerson), ytest::EffectiveUserOf(run.pid));
    const std::vector<std::string> locks = LockFiles();
    ASSERT_EQ(1u, locks.size());
    EXPECT_EQ("0600 0", ytest::ModeAndOwner(locks[0]));
    const std::string text = ytest::ReadFile(locks[0]);
    const std::vector<pid_t> keepers = KeepersOf(run.pid);
    ASSERT_EQ(1u, keepers.size());
    ASSERT_EQ(0, kill(keepers[0], SIGKILL));
    while (ytest::ProcessState(keepers[0]) != 'Z' && ytest::ProcessState(keepers[0]) != 0) Pause();
    EXPECT_FALSE(fs::exists(product)) << "installed before the keeper died";
    LetGo("older");
    const commandrun::Outcome outcome = Finish(run);
    EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
    EXPECT_EQ(std::string(3000, 'a'), fs::exists(product + "/app.bin") ? ytest::ReadFile(product + "/app.bin") : "");
    EXPECT_EQ("0644 65534", ytest::ModeAndOwner(product + "/setup.state")) << outcome.output;
    // Left by the keeper as it was.
    ASSERT_EQ(locks, LockFiles());
    EXPECT_EQ("0600 0", ytest::ModeAndOwner(locks[0]));
    EXPECT_EQ(text, ytest::ReadFile(locks[0]));

    // The next run on the installer's folder takes it over and, done,
    // removes it.
    fs::remove_all(product);
    const Started next = Start(program, {"YLIB_WS=headless"}, kOlderProductScript);
    ASSERT_TRUE(WaitHeld(next, "older")) << Finish(next).output;
    LetGo("older");
    const commandrun::Outcome again = Finish(next);
    EXPECT_EQ(kSetupDone, again.status) << again.output;
    EXPECT_TRUE(fs::exists(product + "/app.bin")) << again.output;
    EXPECT_EQ(std::vector<std::string>{}, LockFiles());
}

// The administrator's installer of the person's product, started from a
// session whose processes the out-of-memory killer is told to prefer (as a
// person's desktop session may be started, with a raised score that pkexec
// keeps): root's keeper of the lock, a copy of the whole run, is never ranked
// above root's default by that killer, and is out of its choice where the
// machine lets root say so, while the run it keeps the lock for stays as it
// was started. The run still ends 0 and the keeper removes the lock file.
TEST_F(YDroppedRightsRunTest, TheKeeperIsNotTheOutOfMemoryKillersChoice) {
    const std::string program = OlderProductsInstaller();
    startScore = "300";

    const Started run = Start(program, {"YLIB_WS=headless"}, kOlderProductScript);
    ASSERT_TRUE(WaitHeld(run, "older")) << Finish(run).output;
    ASSERT_EQ(1u, LockFiles().size());
    const std::vector<pid_t> keepers = KeepersOf(run.pid);
    ASSERT_EQ(1u, keepers.size());
    // Once it waits for the run's end: its score is set before.
    ASSERT_TRUE(ytest::AwaitPolling(keepers[0]));
    EXPECT_EQ("300", ProcEntry(run.pid, "oom_score_adj"));
    if (MayLowerScores()) {
        EXPECT_EQ("-1000", ProcEntry(keepers[0], "oom_score_adj"));
        EXPECT_EQ("0", ProcEntry(keepers[0], "oom_score"));
    } else {
        EXPECT_EQ("0", ProcEntry(keepers[0], "oom_score_adj")) << "root here may not go below the default";
    }
    EXPECT_LT(std::stol(ProcEntry(keepers[0], "oom_score")), std::stol(ProcEntry(run.pid, "oom_score")));
    LetGo("older");
    const commandrun::Outcome outcome = Finish(run);
    EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
    EXPECT_TRUE(fs::exists(home + "/Documents/Product/app.bin")) << outcome.output;
    EXPECT_EQ(std::vector<std::string>{}, LockFiles());
}

// The administrator's installer of the person's product in a folder of
// theirs outside their home, whose lock lies in the root folder, like the
// installer's folder's in root's /run, and is kept by root's keeper: the person's own look, which
// the run loads as its windows start, acts on the sockets root's side left
// in the run (sends the words that once removed the lock's file or kept it,
// or closes them). While the run lives the locks stay held and their files
// stay: a concurrent run on the product is refused. Once the run has ended,
// whole or killed, the locks go with their files.
TEST_F(YDroppedRightsRunTest, NothingThePersonsCodeInTheRunDoesLetsGoOfItsLocksWhileItLives) {
    const std::string product = ytest::RootDir() + "/persons/Product", look = home + "/look.so";
    const std::string program = InstallerWithPersonsLook(product, look);
    const struct {
        const char* name;
        char word;  // the byte sent, 'c' closes
        bool killed;
    } cases[] = {
        {"sends the word that removed, the run ends", 'r', false},
        {"closes root's sockets, the run ends", 'c', false},
        {"sends the word that kept, the run is killed", 'k', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(product);
        ytest::WriteFile(look + ".do", std::string(1, c.word));
        fs::remove(look + ".done");
        const Started run = Start(program, {"YLIB_WS=headless"}, kOlderProductScript);
        ASSERT_TRUE(WaitHeld(run, "older")) << Finish(run).output;
        ASSERT_TRUE(fs::exists(look + ".done")) << "the person's look was not loaded";
        // Nothing of root's to send a word to is left in the run.
        EXPECT_EQ("acted on 0\n", ytest::ReadFile(look + ".done"));
        // The installer's folder's and the product's.
        std::vector<std::string> locks = LockFiles();
        const std::vector<std::string> products = LockFiles(ytest::RootDir());
        EXPECT_EQ(1u, locks.size());
        EXPECT_EQ(1u, products.size());
        locks.insert(locks.end(), products.begin(), products.end());
        for (const std::string& lock : locks) EXPECT_EQ("0600 0", ytest::ModeAndOwner(lock));
        const commandrun::Outcome refused = Finish(Start(program, {"YLIB_WS=headless"}, ""));
        EXPECT_EQ(kSetupFailed, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("Another run of the installer is working on \"" + product))
            << refused.output;
        for (const std::string& lock : locks) EXPECT_TRUE(fs::exists(lock)) << lock;
        if (c.killed) {
            ASSERT_EQ(0, kill(run.pid, SIGKILL));
        }
        LetGo("older");
        const commandrun::Outcome outcome = Finish(run);
        EXPECT_EQ(c.killed ? 128 + SIGKILL : int(kSetupDone), outcome.status) << outcome.output;
        EXPECT_EQ(!c.killed, fs::exists(product + "/app.bin")) << outcome.output;
        for (const std::string& folder : {ytest::RootDir() + "/run", ytest::RootDir()})
            EXPECT_EQ(std::vector<std::string>{}, LockFiles(folder));
    }
}

// The person's own look ends the run's process otherwise than the run
// would: it executes a program of theirs, or leaves the process to another
// thread as the thread that loaded it ends, or starts a program that
// outlives the run. The run's locks are its process's: while the process
// lives on (in the program, in the other thread) they stay held and their
// files stay, and a concurrent run is refused; they go as the process ends,
// not with the program that outlives it, which holds none of them.
TEST_F(YDroppedRightsRunTest, TheRunsLocksAreItsProcesssWhateverItsPersonsCodeMakesOfIt) {
    const std::string product = ytest::RootDir() + "/persons/Product", look = home + "/look.so";
    WriteHeld(home + "/end.sh", "end");
    const std::string program = InstallerWithPersonsLook(product, look);
    const struct {
        const char* name;
        char end;           // what the look does, as its module reads it
        const char* done;   // what it noted
    } cases[] = {
        {"executes a program", 'x', "executes\n"},
        {"its main thread ends first", 'm', "the main thread ends\n"},
        {"a program it started outlives it", 'o', "started\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(product);
        ytest::WriteFile(look + ".do", std::string(1, c.end) + home + "/end.sh\n");
        fs::remove(look + ".done");
        const Started run = Start(program, {"YLIB_WS=headless"}, kOlderProductScript);
        ASSERT_TRUE(WaitHeld(run, "end")) << Finish(run).output;
        EXPECT_EQ(c.done, ytest::ReadFile(look + ".done"));
        const pid_t end = NotedProcess("end");
        if (c.end == 'x') {
            EXPECT_EQ(run.pid, end) << "the run's process runs the program";
        }
        if (c.end == 'm') {
            EXPECT_TRUE(ytest::WaitUntil([&] { return ytest::ProcessState(run.pid) == 'Z'; }))
                << "the run's main thread ended, its process lives on";
        }
        if (c.end == 'o') {
            ASSERT_TRUE(WaitHeld(run, "older")) << Finish(run).output;
        }
        std::vector<std::string> locks = LockFiles();
        const std::vector<std::string> products = LockFiles(ytest::RootDir());
        locks.insert(locks.end(), products.begin(), products.end());
        EXPECT_FALSE(locks.empty());
        for (const std::string& lock : locks) EXPECT_EQ("0600 0", ytest::ModeAndOwner(lock));
        const commandrun::Outcome refused = Finish(Start(program, {"YLIB_WS=headless"}, ""));
        EXPECT_EQ(kSetupFailed, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("Another run of the installer is working on"))
            << refused.output;
        for (const std::string& lock : locks) EXPECT_TRUE(fs::exists(lock)) << lock;
        LetGo(c.end == 'o' ? "older" : "end");
        const commandrun::Outcome outcome = Finish(run);
        EXPECT_EQ(c.end == 'o' ? int(kSetupDone) : 0, outcome.status) << outcome.output;
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::RootDir()));
        for (const std::string& folder : {ytest::RootDir() + "/run", ytest::RootDir()})
            EXPECT_EQ(std::vector<std::string>{}, LockFiles(folder));
        if (c.end == 'o') {
            // Still there as the locks went; this process's child now.
            EXPECT_NE(0, ytest::ProcessState(end));
            EXPECT_NE('Z', ytest::ProcessState(end));
            LetGo("end");
            EXPECT_EQ(end, waitpid(end, nullptr, 0));
        }
    }
}

// Two persons' runs of the administrator's installer folder (its lock in
// root's /run), each started as pkexec starts it for its person: while the
// first person's wizard works on their product (held at its older
// product's uninstaller), the second person's run installs the second
// person's own product beside it. The two work on different products for
// different persons: the second does not wait, and the first ends as it
// would have alone.
TEST_F(YDroppedRightsRunTest, TwoPersonsRunsFromOneInstallerFolderEachInstallTheirOwn) {
    const std::string program = OlderProductsInstaller();
    const std::string first = home;
    constexpr uid_t kOther = 4301;
    const std::string others = ytest::TempDir() + "/homes/other";
    fs::create_directories(others + "/Documents");
    for (const std::string& path : {others, others + "/Documents"})
        ASSERT_EQ(0, chown(path.c_str(), kOther, kOther));
    const std::string accounts = ytest::TempDir() + "/accounts";
    ytest::WriteFile(accounts, ytest::ReadFile(accounts) + "other:x:4301:4301::" + others + ":/bin/sh\n");
    database = ytest::SystemDatabaseWith(accounts);
    ASSERT_NE("", database);

    const Started held = Start(program, {"YLIB_WS=headless"}, kOlderProductScript);
    ASSERT_TRUE(WaitHeld(held, "older")) << Finish(held).output;
    home = others;
    person = kOther;
    // The first person's older product is theirs: the other leaves it.
    const commandrun::Outcome beside =
        Finish(Start(program, {"YLIB_WS=headless"}, std::string("wait-window messagebox\nclick messagebox_Button2\n") +
                                                        kWizardScript));
    home = first;
    person = kPerson;
    EXPECT_EQ(kSetupDone, beside.status) << beside.output;
    EXPECT_EQ("0644 4301", ytest::ModeAndOwner(others + "/Documents/Product/app.bin")) << beside.output;
    EXPECT_FALSE(fs::exists(first + "/Documents/Product")) << "the first person's product is not made yet";
    LetGo("older");
    const commandrun::Outcome outcome = Finish(held);
    EXPECT_EQ(kSetupDone, outcome.status) << outcome.output;
    EXPECT_EQ("0644 65534", ytest::ModeAndOwner(first + "/Documents/Product/app.bin")) << outcome.output;
    EXPECT_EQ(std::vector<std::string>{}, LockFiles());
}

}  // namespace
