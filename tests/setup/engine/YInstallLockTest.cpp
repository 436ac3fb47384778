// Two runs on one product at once: the second is refused while the first
// works, the product ends whole with its state or gone, and a lock left by a
// killed holder blocks nobody.
#include "setup/engine/YInstallLock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/YActingUser.h"
#include "platform/YElevation.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YRunPerson.h"
#include "setup/engine/YUninstallThread.h"
#include "tests/setup/engine/YInstallationFixture.h"
#include "tests/support/YHeldDescriptors.h"
#include "tests/support/YProcessEnds.h"
#include "tests/support/YTestSupport.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

const char* const kProduct = R"(<setup name="Product">
  <files enabled="1" destination="{product}/Files">
    <file name="a.txt" op="create" data="alpha"/>
    <file name="b.txt" op="create" data="beta" repeat="1000"/>
    <dir name="sub" op="create"><file name="c.txt" op="create" data="gamma"/></dir>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
  <shortcutdirectory name="Tools"><shortcut name="Tool" destination="{product}/Files/a.txt"/></shortcutdirectory>
</setup>)";

// The product without shortcuts: what the administrator's run may install
// for a person, whose rights do not reach the system's menu.
const std::string kNoShortcuts = [] {
    const std::string product = kProduct;
    return product.substr(0, product.find("  <shortcut name")) + "</setup>";
}();

const std::string kBusy = "Another run of the installer is working on";

std::string Main(const std::string& name = "") {
    return ytest::RootDir() + "/Applications/Product" + (name.empty() ? "" : "/" + name);
}

// Empty sandbox folders but for a letter of the person's.
Snapshot Fresh() {
    EmptySandboxFolder(ytest::RootDir());
    EmptySandboxFolder(ytest::HomeDir());
    ytest::WriteFile(ytest::HomeDir() + "/Documents/letter.txt", "dear");
    return Sandbox();
}

// Runs the installation; its error text. progress, when given, sees it.
// Each process builds its own definition and bundle to install from: runs
// started together write nothing the other reads.
// With as, the run is that user's from then on (a real second user; only
// in a child process).
std::string InstallAt(const std::string& main, YInstallProgress* progress = nullptr,
                      const std::string& product = kProduct, uid_t as = 0) {
    const std::string own = "run-" + std::to_string(getpid());
    const std::unique_ptr<YLargeResourceLibrary> library = BuildLibrary(product, 0, own + ".dat");
    ytest::WriteFile(T(own + "/Contents/MacOS/setup.bin"), "installer");
    ytest::WriteFile(T(own + "/Contents/Resources/strings.xml"), "<strings/>");
    if (as != 0) {
        const gid_t group = gid_t(as);
        if (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 || setresuid(as, as, as) != 0)
            return "cannot become user " + std::to_string(as);
    }
    YInstallThread thread;
    ThreadEndListener<YInstallThread> window{thread};
    thread.request.macros.CreatePathMacros();
    thread.request.macros.AddPathMacro(YString("product"), Text(main));
    thread.request.definition = library.get();
    // As the setup program has it: a person's run makes the person's shortcuts.
    thread.request.administratorFlag = YPlatform::RunsAsRoot() ? 1 : 0;
    thread.request.modulePath = Text(T(own));
    thread.mainFolder = Text(main);
    thread.progress = progress;
    window.Run();
    return Utf8(thread.errorText);
}

std::string Install(YInstallProgress* progress = nullptr) { return InstallAt(Main(), progress); }

// A child's end: 0 when body's run ended without an error, 2 when it was
// refused because another run works on the product, 1 otherwise. Nothing
// leaves the child but its status.
template <class Body>
[[noreturn]] void EndChild(Body body) {
    int status = 1;
    try {
        const std::string error = body();
        status = error.empty() ? 0 : error.find("Another run of the installer is working on") != std::string::npos ? 2 : 1;
    } catch (...) {
    }
    _exit(status);
}

// The uninstaller over the product's state, which it loads holding the
// product's lock, as the setup program does; the error that ended it, or "".
std::string UninstallAt(const std::string& main, YInstallProgress* progress = nullptr) {
    std::unique_ptr<YInstallLock> hold;
    YXmlItem state;
    try {
        hold.reset(new YInstallLock(Text(main)));
        state.LoadFile(Text(main + "/setup.state"));
    } catch (const YException& e) {
        return Utf8(e.Message());
    }
    ReportingUninstall thread;
    ThreadEndListener<YUninstallThread> window{thread};
    thread.state = &state;
    thread.mainFolder = Text(main);
    thread.stateFolder = Text(main);
    thread.progress = progress;
    window.Run();
    return thread.error;
}

std::string Uninstall(YInstallProgress* progress = nullptr) { return UninstallAt(Main(), progress); }

// The uninstaller over the product's state, as UninstallAt: what its box
// says of what is left, the items that could not go and those that are
// not the product's.
std::string UninstallLeaving(const std::string& main) {
    const YInstallLock hold(Text(main));
    YXmlItem state;
    state.LoadFile(Text(main + "/setup.state"));
    ReportingUninstall thread;
    ThreadEndListener<YUninstallThread> window{thread};
    thread.state = &state;
    thread.mainFolder = Text(main);
    thread.stateFolder = Text(main);
    window.Run();
    return thread.error + Utf8(thread.LeftLines()) + Utf8(thread.HeldNote()) +
           Utf8(thread.OthersNote(YString("run it again")));
}

// Sets an environment variable for the scope's time (none when name is
// null), then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (name_ == nullptr) return;
        if (const char* was = getenv(name_)) was_.reset(new std::string(was));
        setenv(name_, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (name_ == nullptr) return;
        if (was_) setenv(name_, was_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::unique_ptr<std::string> was_;
};

// The process counts as the administrator (1) or a person (0) until the
// scope ends.
class ScopedAdmin {
public:
    explicit ScopedAdmin(int state) { Set(state); }
    ~ScopedAdmin() { YPlatform::SetRunsAsRootForTesting(-1); }
    void Set(int state) { YPlatform::SetRunsAsRootForTesting(state); }
};

using RunBody = std::function<std::string(YInstallProgress*)>;

// When a paused run stops: at the first report where it holds.
using PauseWhen = std::function<bool()>;

// Stops the run it watches at its first bar, which comes once the run
// began (or, with when, at its first report where when holds), until the
// process that started it lets it go on.
class PausingProgress : public YInstallProgress {
public:
    PausingProgress(int ready, int go, PauseWhen when = nullptr) : ready_(ready), go_(go), when_(std::move(when)) {}
    void SetStatusText(const YString&) override { PauseWhenDue(false); }
    void SetItemText(const YString&) override { PauseWhenDue(false); }
    void SetInfoText(const YString&, bool) override {}
    void SetFileBar(int64, int64, int64) override { PauseWhenDue(true); }
    void SetTotalBar(int64, int64, int64) override { PauseWhenDue(true); }

private:
    void PauseWhenDue(bool bar) {
        if (when_ ? when_() : bar) Pause();
    }
    void Pause() {
        if (paused_) return;
        paused_ = true;
        char byte = 'p';
        if (write(ready_, &byte, 1) != 1 || read(go_, &byte, 1) != 1) _exit(3);
    }
    int ready_, go_;
    PauseWhen when_;
    bool paused_ = false;
};

// A run in a child process that stops in the middle, holding what it holds.
class PausedRun {
public:
    explicit PausedRun(const RunBody& run, const PauseWhen& when = nullptr) {
        if (pipe(ready_) != 0 || pipe(go_) != 0) ADD_FAILURE() << "pipe";
        child_ = fork();
        if (child_ == 0) {
            close(ready_[0]);
            close(go_[1]);
            PausingProgress progress(ready_[1], go_[0], when);
            EndChild([&] { return run(&progress); });
        }
        close(ready_[1]);
        close(go_[0]);
    }
    ~PausedRun() {
        close(ready_[0]);
        close(go_[1]);
        if (child_ > 0) Finish();
    }
    // Waits until the run stopped; false when it ended first.
    bool WaitPaused() {
        char byte = 0;
        return read(ready_[0], &byte, 1) == 1;
    }
    // Lets the run go on to its end; the child's exit status (0: no error).
    int Finish() {
        int status = 0;
        // A child that ended already reads nothing (and a write would end
        // this process).
        if (waitpid(child_, &status, WNOHANG) == 0) {
            const char byte = 'g';
            if (write(go_[1], &byte, 1) != 1) ADD_FAILURE() << "write";
            waitpid(child_, &status, 0);
        }
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Kill() {
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};

// Whole with its state (and then uninstalled to the empty sandbox), or gone.
void ExpectWholeOrGone(const Snapshot& empty, bool whole) {
    EXPECT_EQ(whole, YFile::Exists(Text(Main("setup.state"))));
    if (whole) {
        EXPECT_EQ(Repeat("beta", 1000), ytest::ReadFile(Main("Files/b.txt")));
        EXPECT_EQ("gamma", ytest::ReadFile(Main("Files/sub/c.txt")));
        EXPECT_EQ("", Uninstall());
    }
    EXPECT_EQ(empty, Sandbox());
}

}  // namespace

// The second run starts while the first is in the middle of its work: it is
// refused with a message, recovery leaves the first one's journal alone,
// and the first ends as if alone.
TEST(YInstallLockTest, ASecondRunOnTheProductIsRefusedWhileTheFirstWorks) {
    const struct {
        const char* name;
        bool installed;
        RunBody first, second;
        bool whole;
    } cases[] = {
        {"an installation, then an uninstallation", true, Install, Uninstall, true},
        {"an uninstallation, then an installation", true, Uninstall, Install, false},
        {"two installations", false, Install, Install, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot empty = Fresh();
        if (c.installed) {
            ASSERT_EQ("", Install());
        }
        {
            PausedRun first(c.first);
            ASSERT_TRUE(first.WaitPaused());
            // The lock is a file of the user's that nobody else may open.
            struct stat st;
            const std::string lock = YInstallLock::PathOf(Text(Main()));
            ASSERT_EQ(0, lstat(lock.c_str(), &st)) << lock;
            EXPECT_EQ(0600u, st.st_mode & 07777);
            EXPECT_EQ(0u, lock.find(ytest::RootDir() + "/.ysetup-lock-")) << lock;
            const std::string journal = ytest::ReadFile(Main(".ysetup-journal"));
            EXPECT_EQ(YInstallRun::kNothing, YInstallRun::Recover(Text(Main())));
            EXPECT_EQ(journal, ytest::ReadFile(Main(".ysetup-journal")));
            EXPECT_NE(std::string::npos, c.second(nullptr).find(kBusy));
            EXPECT_EQ(0, first.Finish());
        }
        ExpectWholeOrGone(empty, c.whole);
    }
}

// Two runs started together in both orders, each time: whichever way they
// meet, the product ends whole with its state or gone, never a mix.
TEST(YInstallLockTest, RunsStartedTogetherLeaveTheProductWholeOrGone) {
    const struct {
        const char* name;
        bool installed;
        RunBody first, second;
    } cases[] = {
        {"an installation and an uninstallation", true, Install, Uninstall},
        {"an uninstallation and an installation", true, Uninstall, Install},
        {"two installations", false, Install, Install},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            const Snapshot empty = Fresh();
            if (c.installed) {
            ASSERT_EQ("", Install());
        }
            pid_t children[2];
            int start[2];
            ASSERT_EQ(0, pipe(start));
            for (int k = 0; k < 2; ++k) {
                children[k] = fork();
                if (children[k] == 0) {
                    close(start[1]);
                    char byte;
                    // Both begin as the pipe closes.
                    (void)read(start[0], &byte, 1);
                    EndChild([&] { return (k == 0 ? c.first : c.second)(nullptr); });
                }
            }
            close(start[0]);
            close(start[1]);
            int ends[2];
            for (int k = 0; k < 2; ++k) {
                int status = 0;
                waitpid(children[k], &status, 0);
                ends[k] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // Done, or refused while the other worked.
                EXPECT_TRUE(ends[k] == 0 || ends[k] == 2) << k << " ended " << ends[k];
            }
            ExpectWholeOrGone(empty, YFile::Exists(Text(Main("setup.state"))));
        }
    }
}

// A holder killed with the lock held blocks nobody: the next run takes the
// lock, and its end removes the file the killed one left.
TEST(YInstallLockTest, ALockLeftByAKilledRunBlocksNoRun) {
    const Snapshot empty = Fresh();
    const std::string lock = YInstallLock::PathOf(Text(Main()));
    {
        PausedRun holder([](YInstallProgress* progress) {
            const YInstallLock held(Text(Main()));
            progress->SetTotalBar(0, 1, 0);
            return std::string();
        });
        ASSERT_TRUE(holder.WaitPaused());
        EXPECT_NE(std::string::npos, Install().find(kBusy));
        EXPECT_EQ(empty.size() + 1, Sandbox().size());
        holder.Kill();
    }
    EXPECT_EQ(0, access(lock.c_str(), F_OK));
    ASSERT_EQ("", Install());
    EXPECT_EQ("", Uninstall());
    EXPECT_EQ(empty, Sandbox());
}

// Holds nest in one process; a hold that is refused holds nothing.
TEST(YInstallLockTest, HoldsNestInOneProcess) {
    const Snapshot empty = Fresh();
    {
        const YInstallLock outer(Text(Main()));
        // The setup program holds its product while its runs take it again.
        ASSERT_EQ("", Install());
        EXPECT_EQ("", Uninstall());
        EXPECT_EQ(0, access(YInstallLock::PathOf(Text(Main())).c_str(), F_OK));
    }
    EXPECT_EQ(empty, Sandbox());
}

// What lies under the lock's name and is no lock file of the user's is
// refused, never followed, changed or removed, and the message names it as
// what it is and as the lock's place; a file of the user's alone with other
// bytes serves as the lock and stays.
TEST(YInstallLockTest, AnythingElseUnderTheLocksNameIsNeitherFollowedNorRemoved) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* refusal;  // empty: the run goes on
    } cases[] = {
        {"a link to a person's file", [](const std::string& at) { ASSERT_EQ(0, symlink(T("persons.txt").c_str(), at.c_str())); },
         "a symbolic link"},
        {"a folder", [](const std::string& at) { ASSERT_EQ(0, mkdir(at.c_str(), 0755)); }, "a folder"},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(0, mkfifo(at.c_str(), 0600)); }, "a FIFO"},
        {"a file others may write to",
         [](const std::string& at) {
             ytest::WriteFile(at, "theirs");
             ASSERT_EQ(0, chmod(at.c_str(), 0666));
         },
         "a file others may write to"},
        {"a file of the user's",
         [](const std::string& at) {
             ytest::WriteFile(at, "mine");
             ASSERT_EQ(0, chmod(at.c_str(), 0600));
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ytest::WriteFile(T("persons.txt"), "private");
        const std::string lock = YInstallLock::PathOf(Text(Main()));
        c.make(lock);
        const Snapshot before = Sandbox();
        const std::string error = Install();
        if (*c.refusal != 0) {
            EXPECT_EQ("No run of the installer can keep a second run off \"" + Main() + "\": its lock would be the file \"" +
                          lock + "\", but " + c.refusal + " lies there. Move it away, then start again.",
                      error);
            EXPECT_EQ(before, Sandbox());
        } else {
            EXPECT_EQ("", error);
            EXPECT_EQ("", Uninstall());
            EXPECT_EQ(before, Sandbox());
        }
        EXPECT_EQ("private", ytest::ReadFile(T("persons.txt")));
    }
}

// Every run on a product finds the same file, before the folders on the way
// to it exist and after: in the root or home folder above it; elsewhere, in
// the system's "/run" while only the administrator may write there, whoever
// runs; where it is not (missing, open to others, another user's), no run
// goes on, and the message says what the person can do.
TEST(YInstallLockTest, EveryRunFindsTheProductsLockInTheSamePlace) {
    Fresh();
    const std::string home = ytest::HomeDir() + "/Applications/Tools/Product";
    const std::string outside = T("outside/Product");
    const std::string before = YInstallLock::PathOf(Text(Main()));
    EXPECT_EQ(0u, before.find(ytest::RootDir() + "/.ysetup-lock-")) << before;
    EXPECT_EQ(ytest::RootDir().size() + 14 + 16, before.size()) << before;
    EXPECT_EQ(before, YInstallLock::PathOf(Text(Main() + "/")));
    EXPECT_EQ(0u, YInstallLock::PathOf(Text(home)).find(ytest::HomeDir() + "/.ysetup-lock-"));
    EXPECT_NE(YInstallLock::PathOf(Text(home)).substr(ytest::HomeDir().size()), before.substr(ytest::RootDir().size()));
    ScopedAdmin admin(1);
    const std::string run = ytest::RootDir() + "/run";
    EXPECT_EQ("", YInstallLock::PathOf(Text(outside)));
    ASSERT_EQ("", Install());
    YFile::CreatePath(Text(home));
    YFile::CreatePath(Text(outside));
    EXPECT_EQ(before, YInstallLock::PathOf(Text(Main())));
    EXPECT_EQ(0u, YInstallLock::PathOf(Text(home)).find(ytest::HomeDir() + "/.ysetup-lock-"));
    if (geteuid() != 0) return;  // the system's "/run" is the administrator's
    // The system's "/run", only while nobody else may write there; never
    // its folder of lock files open to everybody, nor the root or home
    // folder in its place.
    YFile::CreatePath(Text(run + "/lock"));
    ASSERT_EQ(0, chmod((run + "/lock").c_str(), 01777));
    const struct {
        mode_t mode;
        uid_t owner;
        const char* why;  // empty: the lock lies there
    } places[] = {{0755, 0, ""},
                  {0775, 0, "others may write to it"},
                  {01777, 0, "others may write to it"},
                  {0777, 0, "others may write to it"},
                  {0755, 65534, "it belongs to another user"}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.mode) + " of " + std::to_string(place.owner));
        ASSERT_EQ(0, chmod(run.c_str(), place.mode));
        ASSERT_EQ(0, chown(run.c_str(), place.owner, place.owner));
        for (const int who : {1, 0}) {
            admin.Set(who);
            if (*place.why == 0) {
                EXPECT_EQ(0u, YInstallLock::PathOf(Text(outside)).find(run + "/.ysetup-lock-"));
                continue;
            }
            EXPECT_EQ("", YInstallLock::PathOf(Text(outside)));
            const std::string error = MessageOf([&] { YInstallLock hold(Text(outside)); });
            EXPECT_NE(std::string::npos, error.find("its lock would lie in \"" + run + "\", but " + place.why +
                                                    ". Install it in your home folder, or make \"" + run +
                                                    "\" a folder that only the administrator may write to"))
                << error;
        }
    }
    ASSERT_EQ(0, chmod(run.c_str(), 0755));
    ASSERT_EQ(0, chown(run.c_str(), 0, 0));
    // A person's runs find the same file as the administrator's, and are
    // refused there with what they can do instead.
    admin.Set(1);
    const std::string admins = YInstallLock::PathOf(Text(outside));
    admin.Set(0);
    EXPECT_EQ(admins, YInstallLock::PathOf(Text(outside)));
    const std::string person = ytest::RunAsUser(65534, 65534, [&] {
        return MessageOf([&] { YInstallLock hold(Text(outside)); });
    });
    EXPECT_NE(std::string::npos,
              person.find("its lock would lie in \"" + run +
                          "\", but this run may not write to it. Install it in your home folder, or start the "
                          "installer with administrator rights."))
        << person;
    EXPECT_EQ(std::string::npos, person.find("folder's owner")) << person;
    admin.Set(1);
    EXPECT_EQ("", Uninstall());
}

// A root folder that others may write to holds no lock: the lock lies in
// the system's runtime folder of the root folder's owner ("/run" below it,
// for the administrator), never outside the root and home folders, nor in
// a folder that the run makes (which would stay behind when the product
// goes), and every run finds it there; without it, no run goes on.
TEST(YInstallLockTest, ALockNeverLiesInAFolderTheRunMakes) {
    const std::string run = ytest::RootDir() + "/run";
    struct stat rootInfo;
    ASSERT_EQ(0, lstat(ytest::RootDir().c_str(), &rootInfo));
    if (rootInfo.st_uid != 0) GTEST_SKIP() << "needs a root folder of the administrator's";
    const struct {
        const char* name;
        int admin;
        bool systemRun;
    } cases[] = {
        {"the administrator, the system's /run there", 1, true},
        {"a person, the system's /run there", 0, true},
        {"the administrator, no /run", 1, false},
        {"a person, no /run", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.systemRun) YFile::CreatePath(Text(run));
        // Sticky: no name of root's there may be swapped, so the runs work
        // below it.
        ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), 01775));
        const Snapshot before = Sandbox();
        ScopedAdmin admin(c.admin);
        const std::string lock = YInstallLock::PathOf(Text(Main()));
        if (c.systemRun) {
            EXPECT_EQ(0u, lock.find(run + "/.ysetup-lock-")) << lock;
            ASSERT_EQ("", Install());
            EXPECT_EQ(lock, YInstallLock::PathOf(Text(Main())));
            EXPECT_EQ("", Uninstall());
        } else {
            EXPECT_EQ("", lock);
            EXPECT_NE(std::string::npos, Install().find("It could not lie in \"" + run + "\" either: it is not there."));
        }
        EXPECT_EQ(before, Sandbox());
        ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), 0755));
    }
}

// Whatever text names the product (a root or home folder reached through a
// link, doubled slashes, "." and ".."), it is one product with one lock: a
// hold through one text refuses a hold through another.
TEST(YInstallLockTest, EveryTextOfTheProductTakesItsOneLock) {
    Fresh();
    const std::string linkedRoot = T("linked-root");
    const std::string linkedHome = T("linked-home");
    ASSERT_EQ(0, symlink(ytest::RootDir().c_str(), linkedRoot.c_str()));
    ASSERT_EQ(0, symlink(ytest::HomeDir().c_str(), linkedHome.c_str()));
    const std::string home = ytest::HomeDir() + "/Applications/Product";
    const struct {
        const char* name;
        const char* variable;  // set to value for both holds, when given
        std::string value, held, taken;
    } cases[] = {
        {"the root through a link", "YLIB_ROOT", linkedRoot, linkedRoot + "/Applications/Product", Main()},
        {"the root's target, the root through a link", "YLIB_ROOT", ytest::RootDir(), Main(),
         linkedRoot + "/Applications/Product"},
        {"the home through a link", "HOME", linkedHome, linkedHome + "/Applications/Product", home},
        {"the home's target, the home through a link", "HOME", ytest::HomeDir(), home,
         linkedHome + "/Applications/Product"},
        {"doubled slashes", nullptr, "", Main(), ytest::RootDir() + "//Applications///Product//"},
        {"a dot", nullptr, "", Main(), ytest::RootDir() + "/./Applications/Product"},
        {"two dots", nullptr, "", ytest::RootDir() + "/Applications/Other/../Product", Main()},
        {"a product outside, through a link", nullptr, "", T("outside/Product"), T("linked-root/../outside/Product")},
    };
    // The system's "/run" holds the lock of the product outside.
    if (geteuid() == 0) YFile::CreatePath(Text(ytest::RootDir() + "/run"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() != 0 && c.held == T("outside/Product")) continue;
        ScopedVariable variable(c.variable, c.value);
        EXPECT_EQ(YInstallLock::PathOf(Text(c.held)), YInstallLock::PathOf(Text(c.taken)));
        PausedRun holder([&c](YInstallProgress* progress) {
            const YInstallLock held(Text(c.held));
            progress->SetTotalBar(0, 1, 0);
            return std::string();
        });
        ASSERT_TRUE(holder.WaitPaused());
        EXPECT_NE(std::string::npos, MessageOf([&] { YInstallLock taken(Text(c.taken)); }).find(kBusy));
        EXPECT_EQ(0, holder.Finish());
        const YInstallLock taken(Text(c.taken));
        EXPECT_TRUE(taken.Held());
    }
}

// The installed copy starts in its folder as the system names it, links
// resolved, while an installation runs on the product under the text the
// person gave (the root or the home folder through a link): the copy is
// refused and its recovery leaves the live journal alone; the installation
// ends whole, and its uninstallation leaves nothing, the lock's file
// included.
TEST(YInstallLockTest, TheCopysStartUnderAnotherTextIsRefusedWhileARunWorks) {
    const struct {
        const char* variable;
        std::string link, target;
    } cases[] = {
        {"YLIB_ROOT", T("linked-root"), ytest::RootDir()},
        {"HOME", T("linked-home"), ytest::HomeDir()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const Snapshot empty = Fresh();
        ClearDir(c.link);
        ASSERT_EQ(0, symlink(c.target.c_str(), c.link.c_str()));
        {
            ScopedVariable variable(c.variable, c.link);
            const std::string linked = c.link + "/Applications/Product";
            const std::string real = c.target + "/Applications/Product";
            PausedRun install([&](YInstallProgress* progress) { return InstallAt(linked, progress); });
            ASSERT_TRUE(install.WaitPaused());
            const std::string journal = ytest::ReadFile(real + "/.ysetup-journal");
            ASSERT_NE("", journal);
            for (const std::string& text :
                 {real, c.target + "//Applications/Product", c.link + "/./Applications/Product"}) {
                SCOPED_TRACE(text);
                EXPECT_NE(std::string::npos, MessageOf([&] { YInstallLock copy(Text(text)); }).find(kBusy));
                EXPECT_EQ(YInstallRun::kNothing, YInstallRun::Recover(Text(text)));
                EXPECT_EQ(journal, ytest::ReadFile(real + "/.ysetup-journal"));
            }
            EXPECT_EQ(0, install.Finish());
            EXPECT_EQ(Repeat("beta", 1000), ytest::ReadFile(real + "/Files/b.txt"));
            EXPECT_EQ("", UninstallAt(linked));
        }
        ClearDir(c.link);
        EXPECT_EQ(empty, Sandbox());
    }
}

// Where a product lies outside the root and home folders, the system's
// folder of lock files is open to everybody, and anyone can tell the name
// the last version gave a product's lock there: whatever another user made
// under that name first (a file, a dangling link, a FIFO), the
// administrator's runs go on, and it stays as it was.
TEST(YInstallLockTest, NothingAnotherUserMakesKeepsTheAdministratorOffAProduct) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to make another user's files";
    const uid_t other = 65534;
    const std::string outside = T("outside/Product");
    const std::string locks = ytest::RootDir() + "/run/lock";
    // The last version's name: the digest of the folder's text.
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : outside) hash = (hash ^ c) * 1099511628211ull;
    char digest[17];
    snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
    const std::string old = locks + "/.ysetup-lock-" + digest;
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a file", [&] { ytest::WriteFile(old, "mine"); }},
        {"a dangling link", [&] { ASSERT_EQ(0, symlink(T("nowhere").c_str(), old.c_str())); }},
        {"a FIFO", [&] { ASSERT_EQ(0, mkfifo(old.c_str(), 0666)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ClearDir(T("outside"));
        YFile::CreatePath(Text(locks));
        ASSERT_EQ(0, chmod((ytest::RootDir() + "/run").c_str(), 0755));
        ASSERT_EQ(0, chmod(locks.c_str(), 01777));
        c.make();
        ASSERT_EQ(0, lchown(old.c_str(), other, other));
        const Snapshot planted = Sandbox();
        ASSERT_EQ("", InstallAt(outside));
        EXPECT_EQ("alpha", ytest::ReadFile(outside + "/Files/a.txt"));
        EXPECT_EQ("", UninstallAt(outside));
        EXPECT_EQ(planted, Sandbox());
        struct stat st;
        ASSERT_EQ(0, lstat(old.c_str(), &st));
        EXPECT_EQ(other, st.st_uid);
    }
}

namespace {

// A product of many files, whose journal grows line by line.
const std::string kWide = [] {
    std::string xml = "<setup name=\"Product\"><files enabled=\"1\" destination=\"{product}/Files\">";
    for (int i = 0; i < 40; ++i)
        xml += "<file name=\"f" + std::to_string(i) + ".txt\" op=\"create\" data=\"file " + std::to_string(i) + "\"/>";
    return xml + "</files></setup>";
}();

void ExpectWide(const std::string& main) {
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ("file " + std::to_string(i), ytest::ReadFile(main + "/Files/f" + std::to_string(i) + ".txt")) << i;
}

// The journal of a run on main; empty where there is none.
std::string JournalText(const std::string& main) {
    std::ifstream in(main + "/.ysetup-journal");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t JournalLines(const std::string& main) {
    const std::string lines = JournalText(main);
    return size_t(std::count(lines.begin(), lines.end(), '\n'));
}

// Who runs: the administrator (whose environment names no runtime folder,
// as a relaunch through pkexec has it) or the person, whose environment
// names runtime.
struct Runner {
    bool admin;
    std::string runtime;
};

// The process runs as who until the scope ends.
class As {
public:
    explicit As(const Runner& who) : admin_(who.admin ? 1 : 0), runtime_("XDG_RUNTIME_DIR", who.runtime) {
        if (who.runtime.empty()) unsetenv("XDG_RUNTIME_DIR");
    }

private:
    ScopedAdmin admin_;
    ScopedVariable runtime_;
};

const uid_t kPerson = 65534;

// Gives the home to the person, who reaches it through the test's folder:
// a run for the person works with the person's rights.
void GiveHome(uid_t person) {
    EXPECT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    EXPECT_EQ(0, chown(ytest::HomeDir().c_str(), person, person));
}

// The system's runtime folder of the person below the root folder, made as
// the system makes it: theirs alone, below folders only the administrator
// may write to.
std::string PersonsSystemRuntime() {
    const std::string users = ytest::RootDir() + "/run/user";
    const std::string own = users + "/" + std::to_string(kPerson);
    YFile::CreatePath(Text(own));
    EXPECT_EQ(0, chmod(own.c_str(), 0700));
    EXPECT_EQ(0, chown(own.c_str(), kPerson, kPerson));
    return own;
}

// The items below folder that do not belong to owner.
std::vector<std::string> NotOwnedBy(const std::string& folder, uid_t owner) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (lstat(entry.path().c_str(), &st) == 0 && st.st_uid != owner) found.push_back(entry.path().string());
    }
    return found;
}

}  // namespace

namespace {

const std::string kNoPlace = "No run of the installer can keep a second run off";

// An installation of main that works, paused, while a second installation
// and a recovery of the same folder come: the second is refused, the
// recovery passes over the live journal, and the first ends whole; its
// uninstallation leaves what was there before.
void ExpectOneRunAtATime(const std::string& main, const std::string& product = kProduct) {
    const Snapshot before = Sandbox();
    {
        PausedRun install([&](YInstallProgress* progress) { return InstallAt(main, progress, product); });
        ASSERT_TRUE(install.WaitPaused());
        const std::string journal = ytest::ReadFile(main + "/.ysetup-journal");
        ASSERT_NE("", journal);
        EXPECT_NE(std::string::npos, InstallAt(main, nullptr, product).find(kBusy));
        EXPECT_EQ(YInstallRun::kNothing, YInstallRun::Recover(Text(main)));
        EXPECT_EQ(journal, ytest::ReadFile(main + "/.ysetup-journal"));
        EXPECT_EQ(0, install.Finish());
    }
    EXPECT_EQ(Repeat("beta", 1000), ytest::ReadFile(main + "/Files/b.txt"));
    EXPECT_EQ("gamma", ytest::ReadFile(main + "/Files/sub/c.txt"));
    EXPECT_EQ("", UninstallAt(main));
    EXPECT_EQ(before, Sandbox());
}

// No folder can hold the lock of main: every run is refused before it
// reads or changes anything, and says where the lock would lie and why it
// cannot.
void ExpectNoRun(const std::string& main, const std::string& folder, const std::string& more = "") {
    const Snapshot before = Sandbox();
    EXPECT_EQ("", YInstallLock::PathOf(Text(main)));
    const std::string error = InstallAt(main);
    EXPECT_NE(std::string::npos, error.find(kNoPlace)) << error;
    EXPECT_NE(std::string::npos, error.find("lock would lie in \"" + folder + "\", but others may write to it"))
        << error;
    EXPECT_NE(std::string::npos, error.find(more)) << error;
    EXPECT_NE(std::string::npos, MessageOf([&] { YInstallRun::Recover(Text(main)); }).find(kNoPlace));
    EXPECT_NE(std::string::npos, MessageOf([&] { YInstallLock hold(Text(main)); }).find(kNoPlace));
    EXPECT_EQ(before, Sandbox());
}

}  // namespace

// A person's home that their group may write to holds no lock: the lock
// lies in the system's runtime folder of the home's owner when it is theirs
// alone, below folders only the administrator may write to. Where there is
// none, no run on the product goes on, the administrator's included, and
// the message says which runtime folder was looked at and why it does not
// fit; a runtime folder the environment names changes nothing.
TEST(YInstallLockTest, APersonsRunHoldsItsLockOrDoesNotRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to give the home to a person";
    const std::string main = ytest::HomeDir() + "/Applications/Product";
    const std::string own = T("runtime");
    const std::string system = ytest::RootDir() + "/run/user/" + std::to_string(kPerson);
    const struct {
        const char* name;
        int mode;  // of the system's runtime folder of the person; 0: none
        uid_t owner;
        const char* why;  // empty: the runs go on
    } cases[] = {
        {"none", 0, kPerson, "it is not there"},
        {"the person's alone", 0700, kPerson, ""},
        {"one others may look into", 0755, kPerson, "others may look into it"},
        {"one others may write to", 0777, kPerson, "others may write to it"},
        {"another user's", 0700, kPerson - 1, "it belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ClearDir(own);
        ASSERT_EQ(0, mkdir(own.c_str(), 0700));
        if (c.mode != 0) {
            PersonsSystemRuntime();
            ASSERT_EQ(0, chmod(system.c_str(), mode_t(c.mode)));
            ASSERT_EQ(0, chown(system.c_str(), c.owner, c.owner));
        }
        GiveHome(kPerson);
        ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0775));
        for (const Runner& who : {Runner{false, own}, Runner{false, ""}, Runner{true, ""}}) {
            SCOPED_TRACE(std::string(who.admin ? "the administrator" : "the person") + " " + who.runtime);
            const As as(who);
            if (*c.why == 0) {
                EXPECT_EQ(0u, YInstallLock::PathOf(Text(main)).find(system + "/.ysetup-lock-"));
                ExpectOneRunAtATime(main, who.admin ? kNoShortcuts : kProduct);
                EXPECT_TRUE(fs::is_empty(system));
            } else {
                ExpectNoRun(main, ytest::HomeDir(),
                            "It could not lie in \"" + system + "\" either: " + c.why + ".");
            }
        }
        EXPECT_TRUE(fs::is_empty(own));
        ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0755));
        ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
        ClearDir(own);
    }
}

// The administrator's runs on a product in a root folder others may write
// to, with a person's home: the system's "/run" there holds the lock;
// without it no run goes on. Either way no run locks in a folder a run
// makes, and the uninstallation leaves nothing behind.
TEST(YInstallLockTest, TheAdministratorsRunHoldsItsLockOrDoesNotRun) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to give the home to a person";
    const uid_t person = 65534;
    const std::string run = ytest::RootDir() + "/run";
    // Sticky: no name of root's there may be swapped, so the runs work below
    // it (without the sticky bit they are refused at their start).
    for (const mode_t rootMode : {mode_t(01775), mode_t(01777)}) {
        for (const bool systemRun : {true, false}) {
            SCOPED_TRACE(std::to_string(rootMode) + (systemRun ? " with /run" : " without /run"));
            Fresh();
            if (systemRun) YFile::CreatePath(Text(run));
            ScopedAdmin admin(1);
            GiveHome(person);
            ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), rootMode));
            if (systemRun) {
                EXPECT_EQ(0u, YInstallLock::PathOf(Text(Main())).find(run + "/.ysetup-lock-"));
                ExpectOneRunAtATime(Main());
                EXPECT_FALSE(fs::exists(ytest::RootDir() + "/Applications"));
            } else {
                ExpectNoRun(Main(), ytest::RootDir());
            }
            ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), 0755));
            ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
            ClearDir(run);
        }
    }
}

// The administrator's real run (the root folder "/") on a product in a
// person's home that their group may write to: the system's "/run" holds
// the lock. Only where it lies is asked: a test writes nothing there.
TEST(YInstallLockTest, TheAdministratorsRunUnderTheSystemsRootLocksInTheSystemsRun) {
    struct stat system;
    if (geteuid() != 0 || lstat("/run", &system) != 0 || !S_ISDIR(system.st_mode) || system.st_uid != 0 ||
        (system.st_mode & 0022) != 0)
        GTEST_SKIP() << "needs the administrator and a system /run only the administrator may write to";
    Fresh();
    ScopedAdmin admin(1);
    ScopedVariable root("YLIB_ROOT", "/");
    ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0775));
    const std::string lock = YInstallLock::PathOf(Text(ytest::HomeDir() + "/Applications/Product"));
    EXPECT_EQ(0u, lock.find("/run/.ysetup-lock-")) << lock;
    EXPECT_EQ(std::string::npos, lock.find('/', 5)) << lock;
    ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0755));
}


// The product in a person's home that their group may write to, with the
// system's runtime folder of the home's owner: the administrator's runs and
// the person's, under whatever runtime folder their environment names,
// take one lock. A run that comes while another works is refused, a
// recovery passes over its journal, and the first ends whole.
TEST(YInstallLockTest, TheAdministratorsAndThePersonsRunsOnOneProductExcludeEachOther) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to give the home to a person";
    const std::string main = ytest::HomeDir() + "/Applications/Product";
    const std::string runtimeA = T("runtime-a"), runtimeB = T("runtime-b");
    const Runner admin{true, ""}, personA{false, runtimeA}, personB{false, runtimeB};
    enum Second { kRecover, kInstall };
    const struct {
        const char* name;
        Runner first;
        size_t lines;  // the first pauses once its journal holds as many
        Runner second;
        Second what;
    } cases[] = {
        {"the person's install, the administrator's recovery at 5 journal lines", personA, 5, admin, kRecover},
        {"the person's install, the administrator's recovery at 30 journal lines", personA, 30, admin, kRecover},
        {"the person's install, the administrator's install", personA, 1, admin, kInstall},
        {"the administrator's install, the person's install", admin, 1, personA, kInstall},
        {"the administrator's install, the person's recovery", admin, 5, personA, kRecover},
        {"the person's install, their recovery under another runtime folder", personA, 5, personB, kRecover},
        {"the person's install, their install under another runtime folder", personA, 1, personB, kInstall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const std::string& runtime : {runtimeA, runtimeB}) {
            ClearDir(runtime);
            ASSERT_EQ(0, mkdir(runtime.c_str(), 0700));
        }
        const std::string system = PersonsSystemRuntime();
        GiveHome(kPerson);
        ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0775));
        const Snapshot before = Sandbox();
        {
            PausedRun first(
                [&](YInstallProgress* progress) {
                    const As as(c.first);
                    return InstallAt(main, progress, kWide);
                },
                [&] { return JournalLines(main) >= c.lines; });
            ASSERT_TRUE(first.WaitPaused());
            const As as(c.second);
            EXPECT_EQ(0u, YInstallLock::PathOf(Text(main)).find(system + "/.ysetup-lock-"));
            const std::string journal = ytest::ReadFile(main + "/.ysetup-journal");
            if (c.what == kRecover) {
                EXPECT_EQ(YInstallRun::kNothing, YInstallRun::Recover(Text(main)));
                EXPECT_EQ(journal, JournalText(main));
            } else {
                EXPECT_NE(std::string::npos, InstallAt(main, nullptr, kWide).find(kBusy));
            }
            EXPECT_EQ(0, first.Finish());
        }
        ExpectWide(main);
        {
            const As as(personA);
            EXPECT_EQ("", UninstallAt(main));
        }
        EXPECT_EQ(before, Sandbox());
        ASSERT_EQ(0, chmod(ytest::HomeDir().c_str(), 0755));
        ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
        ClearDir(runtimeA);
        ClearDir(runtimeB);
    }
}

// A person's home that only they may write to holds the lock of their
// product for the administrator's runs and theirs alike. A run of either
// killed with the lock held leaves the lock's file, the person's whoever
// made it (the administrator's run works there with the person's rights): the other's
// runs then take it (the recovery undoes the killed run, an installation
// and an uninstallation go on), and while the one holds it, the other is
// refused as another run.
TEST(YInstallLockTest, AKilledRunOfTheAdministratorOrThePersonKeepsTheOtherOff) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to give the home to a person";
    const std::string main = ytest::HomeDir() + "/Applications/Product";
    const Runner admin{true, ""}, person{false, ""};
    const struct {
        const char* name;
        Runner killed, other;
    } cases[] = {
        {"the administrator's run killed, the person's runs follow", admin, person},
        {"the person's run killed, the administrator's runs follow", person, admin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        GiveHome(kPerson);
        const Snapshot before = Sandbox();
        const std::string lock = YInstallLock::PathOf(Text(main));
        ASSERT_EQ(0u, lock.find(ytest::HomeDir() + "/.ysetup-lock-"));
        // The killed run's file, as its user's run leaves it.
        const auto killOne = [&](const RunBody& run, const PauseWhen& when) {
            PausedRun killed(
                [&](YInstallProgress* progress) {
                    const As as(c.killed);
                    return run(progress);
                },
                when);
            ASSERT_TRUE(killed.WaitPaused());
            killed.Kill();
            struct stat st;
            ASSERT_EQ(0, lstat(lock.c_str(), &st));
            EXPECT_EQ(kPerson, st.st_uid);
        };
        killOne([&](YInstallProgress* progress) { return InstallAt(main, progress, kWide); },
                [&] { return JournalLines(main) >= 5; });
        EXPECT_EQ(0, access(lock.c_str(), F_OK));
        {
            const As as(c.other);
            YInstallRun::Recovered recovered = YInstallRun::kNothing;
            ASSERT_EQ("(none)", MessageOf([&] { recovered = YInstallRun::Recover(Text(main)); }));
            EXPECT_EQ(YInstallRun::kUndone, recovered);
            ASSERT_EQ("", InstallAt(main, nullptr, kWide));
            EXPECT_EQ("", UninstallAt(main));
        }
        EXPECT_EQ(before, Sandbox());
        // The one holds the lock's file of its own; the other is refused.
        {
            const As as(c.killed);
            ASSERT_EQ("", InstallAt(main, nullptr, kWide));
        }
        killOne(
            [&](YInstallProgress* progress) {
                const YInstallLock held(Text(main));
                progress->SetTotalBar(0, 1, 0);
                return std::string();
            },
            nullptr);
        {
            PausedRun holder([&](YInstallProgress* progress) {
                const As as(c.killed);
                return UninstallAt(main, progress);
            });
            ASSERT_TRUE(holder.WaitPaused());
            const As as(c.other);
            EXPECT_NE(std::string::npos, InstallAt(main, nullptr, kWide).find(kBusy));
            EXPECT_NE(std::string::npos, UninstallAt(main).find(kBusy));
            EXPECT_EQ(0, holder.Finish());
        }
        EXPECT_EQ(before, Sandbox());
        ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
    }
}

// The administrator's run for a person (PKEXEC_UID naming them, as a
// relaunch through pkexec has it) into the person's home works with the
// person's rights: everything it makes there is the person's while it works
// and after, without a change of owner: the product's folders and files,
// the journal, the side journal, what it keeps aside while it replaces, the
// state and its backup. The person's own uninstallation, run by the person,
// then leaves nothing.
TEST(YInstallLockTest, TheAdministratorsRunForAPersonMakesWhatItMakesInTheHomeAsThePerson) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to give the home to a person";
    const std::string main = ytest::HomeDir() + "/Applications/Tools/Product";
    Fresh();
    GiveHome(kPerson);
    ASSERT_EQ(0, lchown((ytest::HomeDir() + "/Documents").c_str(), kPerson, kPerson));
    ASSERT_EQ(0, lchown((ytest::HomeDir() + "/Documents/letter.txt").c_str(), kPerson, kPerson));
    const Snapshot before = Sandbox();
    {
        ScopedVariable pkexec("PKEXEC_UID", std::to_string(kPerson));
        const ScopedAdmin admin(1);
        // The installation, then one over it that replaces every file.
        for (const size_t lines : {size_t(5), size_t(30)}) {
            SCOPED_TRACE(lines);
            PausedRun install([&](YInstallProgress* progress) { return InstallAt(main, progress, kWide); },
                              [&] { return JournalLines(main) >= lines; });
            ASSERT_TRUE(install.WaitPaused());
            EXPECT_EQ(std::vector<std::string>{}, NotOwnedBy(ytest::HomeDir(), kPerson));
            EXPECT_EQ(0, install.Finish());
            ExpectWide(main);
            EXPECT_EQ(std::vector<std::string>{}, NotOwnedBy(ytest::HomeDir(), kPerson));
        }
    }
    EXPECT_TRUE(YFile::Exists(Text(main + "/setup.state")));
    EXPECT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] { return UninstallAt(main); }));
    EXPECT_EQ(before, Sandbox());
    ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
}

// After the administrator's run installed a product for a person in the
// person's home, the person adds to its state and the state's backup a
// folder of another product, one the administrator installed in the root's
// Applications, and that product's file with its digest and size. The
// administrator's uninstallation for the person (as the next one through
// pkexec would be, and without PKEXEC_UID) works with the person's rights:
// the other product's file stays.
TEST(YInstallLockTest, APersonsStateLeadsTheAdministratorsUninstallationNowhereThePersonCouldNotGo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    Fresh();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string other = Main("Files/a.txt");
    const std::string mine = ytest::HomeDir() + "/Applications/Mine";
    for (const char* pkexec : {"set", "unset"}) {
        SCOPED_TRACE(pkexec);
        {
            const ScopedAdmin admin(1);
            ASSERT_EQ("", Install());
            GiveHome(kPerson);
            ScopedVariable uid(std::string(pkexec) == "set" ? "PKEXEC_UID" : nullptr, std::to_string(kPerson));
            ASSERT_EQ("", InstallAt(mine, nullptr, kWide));
        }
        const std::string added = "<item path=\"" + Main("Files") + "\" type=\"dir\"/><item path=\"" + other +
                                  "\" size=\"5\" md5=\"2c1743a391305fbf367df8e4f069f9f9\"/>";
        EXPECT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] { return AddToRecords(mine, added); }));
        {
            const ScopedAdmin admin(1);
            ScopedVariable uid(std::string(pkexec) == "set" ? "PKEXEC_UID" : nullptr, std::to_string(kPerson));
            // Unfinished: the other product's items are named as not the
            // product's, never as the person's, and stay.
            const std::string reported = UninstallLeaving(mine);
            EXPECT_NE(std::string::npos, reported.find("which the product did not install: they are not the "
                                                       "product's, and they stay where they are:"))
                << reported;
            EXPECT_NE(std::string::npos, reported.find("\n" + other + "\n")) << reported;
            EXPECT_NE(std::string::npos, reported.find("Do not delete them.")) << reported;
            EXPECT_EQ(std::string::npos, reported.find("yours")) << reported;
        }
        EXPECT_EQ("alpha", ytest::ReadFile(other));
        {
            const ScopedAdmin admin(1);
            EXPECT_EQ("", Uninstall());
        }
        ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
        Fresh();
    }
}

// The administrator's installation of a person's product that asks for
// shortcuts in the system's menu, which only the administrator may write
// to: the person's rights do not reach there, so the run fails, says
// where, and is undone.
TEST(YInstallLockTest, APersonsProductAskingForASystemMenuShortcutFailsAndIsUndone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    Fresh();
    GiveHome(kPerson);
    ASSERT_EQ(0, lchown((ytest::HomeDir() + "/Documents").c_str(), kPerson, kPerson));
    ASSERT_EQ(0, lchown((ytest::HomeDir() + "/Documents/letter.txt").c_str(), kPerson, kPerson));
    const Snapshot before = Sandbox();
    const std::string mine = ytest::HomeDir() + "/Applications/Mine";
    {
        const ScopedAdmin admin(1);
        const std::string error = InstallAt(mine);
        EXPECT_EQ(0u, error.find("Could not create path \"" + ytest::RootDir() + "/")) << error;
        EXPECT_NE(std::string::npos, error.find("\": the installer works on this product with the rights of the "
                                                "person it belongs to, who may not write there."))
            << error;
    }
    EXPECT_EQ(before, Sandbox());
    ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
}

namespace {

const uid_t kThird = 1;  // daemon: neither the person nor the administrator

// A person's home of their own (kPerson's, 0755), as the user database
// names it (the test hook's accounts file), for the scope's time; the
// system's "/run" below the root folder is there too.
class PersonsHome {
public:
    PersonsHome() : accounts_("YLIB_TEST_ACCOUNTS", T("accounts")) {
        EXPECT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
        YFile::CreatePath(Text(home));
        EXPECT_EQ(0, chown(home.c_str(), kPerson, kPerson));
        YFile::CreatePath(Text(ytest::RootDir() + "/run"));
        ytest::WriteFile(T("accounts"), "person:x:" + std::to_string(kPerson) + ":" + std::to_string(kPerson) +
                                            "::" + home + ":/bin/sh\n");
    }
    const std::string home = T("persons");

private:
    ScopedVariable accounts_;
};

// A third user's try to open file in a child: 'r' when the kernel refuses;
// 'h' when they hold a shared lock on it, which they keep until the
// returned pipe closes.
class ThirdUsersTry {
public:
    explicit ThirdUsersTry(const std::string& file) {
        int result[2];
        if (pipe(result) != 0 || pipe(go_) != 0) ADD_FAILURE() << "pipe";
        child_ = fork();
        if (child_ == 0) {
            close(result[0]);
            close(go_[1]);
            const gid_t group = kThird;
            char byte = 'x';
            if (setgroups(1, &group) == 0 && setresgid(kThird, kThird, kThird) == 0 &&
                setresuid(kThird, kThird, kThird) == 0) {
                const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                byte = fd < 0 ? (errno == EACCES ? 'r' : 'e') : flock(fd, LOCK_SH | LOCK_NB) == 0 ? 'h' : 'o';
            }
            if (write(result[1], &byte, 1) != 1) _exit(1);
            (void)read(go_[0], &byte, 1);
            _exit(0);
        }
        close(result[1]);
        close(go_[0]);
        if (read(result[0], &outcome, 1) != 1) outcome = '?';
        close(result[0]);
    }
    ~ThirdUsersTry() {
        close(go_[1]);
        waitpid(child_, nullptr, 0);
    }
    char outcome = '?';

private:
    pid_t child_ = -1;
    int go_[2] = {-1, -1};
};

}  // namespace

// The home that holds a product comes from the user database, whatever
// HOME the run has; the run's HOME only where the database names none (a
// sandbox). Every run on one product finds one file.
TEST(YInstallLockTest, TheHomeThatHoldsTheProductComesFromTheUserDatabase) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to give a home to a person";
    Fresh();
    const PersonsHome persons;
    const std::string main = persons.home + "/Applications/Product";
    const std::string lock = YInstallLock::PathOf(Text(main));
    EXPECT_EQ(0u, lock.find(persons.home + "/.ysetup-lock-")) << lock;
    for (const std::string& home : {persons.home, T("elsewhere"), ytest::RootDir()}) {
        SCOPED_TRACE(home);
        ScopedVariable variable("HOME", home);
        EXPECT_EQ(lock, YInstallLock::PathOf(Text(main)));
    }
    // Where the database names no home that holds it, HOME does.
    const std::string sandbox = ytest::HomeDir() + "/Applications/Product";
    EXPECT_EQ(0u, YInstallLock::PathOf(Text(sandbox)).find(ytest::HomeDir() + "/.ysetup-lock-"));
    ScopedVariable variable("HOME", T("elsewhere"));
    EXPECT_EQ(0u, YInstallLock::PathOf(Text(sandbox)).find(ytest::RootDir() + "/run/.ysetup-lock-"));
}

// The person's run (a real second user, HOME their home) and the
// administrator's with a HOME of its own on the person's product take one
// lock: whichever comes second is refused as another run, and the first
// ends whole.
TEST(YInstallLockTest, ThePersonsRunAndAnAdministratorsWithAnotherHomeExcludeEachOther) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as a person";
    for (const bool personFirst : {true, false}) {
        SCOPED_TRACE(personFirst ? "the person's run first" : "the administrator's run first");
        Fresh();
        const PersonsHome persons;
        const std::string main = persons.home + "/Applications/Product";
        const auto run = [&](bool person, YInstallProgress* progress) {
            if (!person) return InstallAt(main, progress, kWide);
            setenv("HOME", persons.home.c_str(), 1);
            return InstallAt(main, progress, kWide, kPerson);
        };
        {
            PausedRun first([&](YInstallProgress* progress) { return run(personFirst, progress); });
            ASSERT_TRUE(first.WaitPaused());
            const pid_t second = fork();
            if (second == 0) EndChild([&] { return run(!personFirst, nullptr); });
            int status = 0;
            waitpid(second, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
            EXPECT_EQ(0, first.Finish());
        }
        ExpectWide(main);
        EXPECT_EQ("", UninstallAt(main));
        EXPECT_FALSE(fs::exists(main));
        EXPECT_EQ("none", ytest::ModeAndOwner(YInstallLock::PathOf(Text(main))));
        ClearDir(persons.home);
    }
}

// A run killed while it held the lock leaves its file, the folder owner's
// alone: a third user cannot open it (the kernel refuses), so cannot keep
// the next run off with a lock of their own on it; the next run goes on.
// In a person's home and in the system's "/run", for a product outside the
// root and home folders.
TEST(YInstallLockTest, AThirdUserCannotOpenTheLockFileToKeepARunOff) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as other users";
    const struct {
        const char* name;
        bool personsHome;
        uid_t killed;  // whose run is killed (0: the administrator's)
    } cases[] = {
        {"a product outside, the administrator's run killed", false, 0},
        {"the person's product, the person's run killed", true, kPerson},
        {"the person's product, the administrator's run killed", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const PersonsHome persons;
        const std::string main = c.personsHome ? persons.home + "/Applications/Product" : T("outside/Product");
        const uid_t owner = c.personsHome ? kPerson : 0;
        const std::string lock = YInstallLock::PathOf(Text(main));
        EXPECT_EQ(0u, lock.find(c.personsHome ? persons.home : ytest::RootDir() + "/run")) << lock;
        {
            PausedRun killed(
                [&](YInstallProgress* progress) {
                    if (c.killed != 0) setenv("HOME", persons.home.c_str(), 1);
                    return InstallAt(main, progress, kWide, c.killed);
                },
                [&] { return JournalLines(main) >= 5; });
            ASSERT_TRUE(killed.WaitPaused());
            EXPECT_EQ("0600 " + std::to_string(owner), ytest::ModeAndOwner(lock));
            const ThirdUsersTry held(lock);
            EXPECT_EQ('r', held.outcome);
            killed.Kill();
        }
        EXPECT_EQ("0600 " + std::to_string(owner), ytest::ModeAndOwner(lock));
        {
            const ThirdUsersTry held(lock);
            EXPECT_EQ('r', held.outcome);
            // The administrator's next run recovers the killed one and
            // installs.
            YInstallRun::Recovered recovered = YInstallRun::kNothing;
            ASSERT_EQ("(none)", MessageOf([&] { recovered = YInstallRun::Recover(Text(main)); }));
            EXPECT_EQ(YInstallRun::kUndone, recovered);
            ASSERT_EQ("", InstallAt(main, nullptr, kWide));
        }
        ExpectWide(main);
        EXPECT_EQ("", UninstallAt(main));
        EXPECT_EQ("none", ytest::ModeAndOwner(lock));
        ClearDir(T("outside"));
    }
}

namespace {

// What a lock writes into its file, as every version wrote it.
const char kLockText[] = "This file keeps a second run of the installer off the product while one works on it.\n";

// The person's own run of body, in a child that has become the person
// (HOME their home, when given); what body returned.
std::string AsThePerson(const std::function<std::string()>& body, const std::string& home = "") {
    return ytest::RunWithMemoryLimit([&] {
        if (!home.empty()) setenv("HOME", home.c_str(), 1);
        const gid_t group = kPerson;
        if (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0 ||
            setresuid(kPerson, kPerson, kPerson) != 0)
            return std::string("cannot become the person");
        return body();
    });
}

// A folder of the person's own, "opt/x" below base (a person's "/opt/x"),
// reached through folders only the administrator may write to; the
// system's "/run" below the root folder is there.
std::string PersonsOptFolder(const std::string& base) {
    EXPECT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    YFile::CreatePath(Text(ytest::RootDir() + "/run"));
    const std::string folder = base + "/opt/x";
    YFile::CreatePath(Text(folder));
    EXPECT_EQ(0, chown(folder.c_str(), kPerson, kPerson));
    return folder;
}

}  // namespace

// A product in a person's own folder (a person's "/opt/x") whose lock lies
// in the system's "/run", which only the administrator may write to: the
// folder outside the root and home folders, or in a root folder others may
// write to. The administrator's own run and its run for the person work on
// the product with the person's rights, but take the lock with the
// administrator's: a second run is refused while one works, everything
// made in the folder is the person's, and the uninstallation leaves the
// folder empty and the lock's file gone. So does a hold taken by a thread
// that acts as the person already. The person's own run is refused with
// what they can do, and changes nothing.
TEST(YInstallLockTest, APersonsFolderOutsideTheirHomeIsLockedWithTheAdministratorsRights) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    const std::string run = ytest::RootDir() + "/run";
    const struct {
        const char* name;
        std::string base;
        mode_t rootMode;
    } places[] = {
        {"outside the root and home folders", ytest::TempDir(), 0755},
        // Sticky: below a root folder others may write to without it, an
        // administrator's run does nothing by name.
        {"in a root folder others may write to", ytest::RootDir(), 01775},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        Fresh();
        const std::string folder = PersonsOptFolder(place.base);
        const std::string main = folder + "/Product";
        ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), place.rootMode));
        const std::string lock = YInstallLock::PathOf(Text(main));
        ASSERT_EQ(0u, lock.find(run + "/.ysetup-lock-")) << lock;
        const Snapshot before = Sandbox();
        for (const char* pkexec : {"", "65534"}) {
            SCOPED_TRACE(*pkexec == 0 ? "the administrator's own run" : "the administrator's run for the person");
            ScopedVariable uid(*pkexec == 0 ? nullptr : "PKEXEC_UID", pkexec);
            const ScopedAdmin admin(1);
            {
                PausedRun install([&](YInstallProgress* progress) { return InstallAt(main, progress, kNoShortcuts); });
                ASSERT_TRUE(install.WaitPaused());
                EXPECT_EQ("0600 0", ytest::ModeAndOwner(lock));
                EXPECT_NE(std::string::npos, InstallAt(main, nullptr, kNoShortcuts).find(kBusy));
                EXPECT_EQ(0, install.Finish());
            }
            EXPECT_EQ("alpha", ytest::ReadFile(main + "/Files/a.txt"));
            EXPECT_EQ(std::vector<std::string>{}, NotOwnedBy(folder, kPerson));
            EXPECT_EQ("none", ytest::ModeAndOwner(lock));
            EXPECT_EQ("", UninstallAt(main));
            EXPECT_TRUE(fs::is_empty(folder));
            EXPECT_EQ(before, Sandbox());
        }
        {
            const ScopedAdmin admin(1);
            const YPlatform::ActingUser acting(kPerson, kPerson, {kPerson});
            ASSERT_EQ(kPerson, YPlatform::ThreadFileUser());
            EXPECT_EQ("(none)", MessageOf([&] {
                const YInstallLock hold(Text(main));
                EXPECT_TRUE(hold.Held());
                EXPECT_EQ("0600 0", ytest::ModeAndOwner(lock));
                EXPECT_EQ(kPerson, YPlatform::ThreadFileUser());
            }));
            EXPECT_EQ("none", ytest::ModeAndOwner(lock));
        }
        const std::string refused =
            ytest::RunWithMemoryLimit([&] { return InstallAt(main, nullptr, kNoShortcuts, kPerson); });
        EXPECT_EQ(0u, refused.find("No run of the installer can keep a second run off \"" + main +
                                   "\": its lock would lie in \"" + run + "\", but this run may not write to it."))
            << refused;
        EXPECT_NE(std::string::npos,
                  refused.find(" Install it in your home folder, or start the installer with administrator rights."))
            << refused;
        EXPECT_TRUE(fs::is_empty(folder));
        EXPECT_EQ(before, Sandbox());
        ASSERT_EQ(0, chmod(ytest::RootDir().c_str(), 0755));
        ClearDir(T("opt"));
    }
}

// The administrator's run for a person holds the lock of the person's folder
// outside their home, in root's "/run", and gives its rights up: the lock is
// kept for it until its process ends, whatever the process becomes. Letting
// go of its last hold forgets nothing (the file stays, another run is
// refused), a later hold of the process, the person's now, takes it again;
// while the process lives on (in a program it executed, or in another
// thread once its main thread ended) the lock stays; once the process has
// ended the keeper removes the file, also while a program it started lives
// on.
TEST(YInstallLockTest, ALockKeptPastGivingUpRightsIsTheRunsUntilItEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    Fresh();
    const std::string main = PersonsOptFolder(ytest::TempDir()) + "/Product";
    const std::string lock = YInstallLock::PathOf(Text(main));
    ASSERT_EQ(0u, lock.find(ytest::RootDir() + "/run/.ysetup-lock-")) << lock;
    const ScopedAdmin admin(1);
    const struct {
        const char* name;
        char end;  // as ytest::ProcessEnds takes it; 'o': a program it started outlives it
    } cases[] = {
        {"the run ends", 'e'},
        {"the run executes a program", 'x'},
        {"the run's main thread ends first", 'm'},
        {"a program the run started outlives it", 'o'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ytest::ProcessEnds ends;
        const pid_t child = fork();
        if (child == 0) {
            bool held = false;
            try {
                std::unique_ptr<YInstallLock> hold(new YInstallLock(Text(main)));
                const gid_t person = kPerson;
                if (YInstallLock::KeepPastGivingUpRights() == 0 && setgroups(1, &person) == 0 &&
                    setresgid(kPerson, kPerson, kPerson) == 0 && setresuid(kPerson, kPerson, kPerson) == 0) {
                    hold.reset();
                    hold.reset(new YInstallLock(Text(main)));
                    held = hold->Held();
                    hold.reset();
                }
            } catch (...) {
            }
            if (!held) _exit(1);
            ends.End(c.end, c.end == 'o' ? ends.StartOutliving(true) : 0);
        }
        const pid_t outliving = ends.Told();
        ASSERT_LE(0, outliving);
        EXPECT_EQ("0600 0", ytest::ModeAndOwner(lock));
        EXPECT_NE(std::string::npos, InstallAt(main, nullptr, kNoShortcuts).find(kBusy));
        ASSERT_TRUE(ends.Go(c.end, child));
        if (c.end == 'x' || c.end == 'm') {
            // It lives on: the lock with it.
            EXPECT_EQ("0600 0", ytest::ModeAndOwner(lock));
            EXPECT_NE(std::string::npos, InstallAt(main, nullptr, kNoShortcuts).find(kBusy));
            ASSERT_TRUE(ends.Let());
        }
        int status = -1;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_EQ(0, status);
        EXPECT_EQ("", ytest::AwaitLockHolders(ytest::RootDir() + "/run"));
        EXPECT_EQ("none", ytest::ModeAndOwner(lock));
        EXPECT_FALSE(fs::exists(main + "/setup.state"));
        if (outliving > 0) {
            EXPECT_TRUE(ends.EndOutliving(outliving)) << "it lived on as the lock went";
        }
    }
    ClearDir(T("opt"));
}

// The administrator's run refused by the lock is never told to start with
// administrator rights: where the thread acts as a third user on a product
// in the person's home, and where the run may not write to the system's
// "/run" (the administrator's reading of it stood in for by a real second
// user).
TEST(YInstallLockTest, TheAdministratorsRefusalNeverAdvisesAdministratorRights) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    Fresh();
    const PersonsHome persons;
    const std::string inHome = persons.home + "/Applications/Product";
    const std::string outside = PersonsOptFolder(ytest::TempDir()) + "/Product";
    const std::string run = ytest::RootDir() + "/run";
    const std::string third = [&] {
        const ScopedAdmin admin(1);
        const YPlatform::ActingUser acting(kThird, kThird, {});
        return MessageOf([&] { YInstallLock hold(Text(inHome)); });
    }();
    EXPECT_NE(std::string::npos,
              third.find("its lock would lie in \"" + persons.home +
                         "\", but this run may not write to it. Start the installer as the folder's owner."))
        << third;
    const std::string noRun = AsThePerson([&] {
        YPlatform::SetRunsAsRootForTesting(1);
        return MessageOf([&] { YInstallLock hold(Text(outside)); });
    });
    EXPECT_NE(std::string::npos, noRun.find("its lock would lie in \"" + run +
                                            "\", but this run may not write to it. Make \"" + run +
                                            "\" a folder the administrator may write to, then start again."))
        << noRun;
    for (const std::string& message : {third, noRun}) EXPECT_EQ(std::string::npos, message.find("administrator rights"));
    EXPECT_EQ(std::vector<std::string>{}, NotOwnedBy(persons.home, kPerson));
}

// An earlier version's lock file that others may read (0644, holding the
// lock's text), which a third user opened and locked before the run: the
// next run does not take it but puts a new file of the folder owner's alone
// in its place, so the third user's hold keeps no run off (making the old
// file 0600 would not end it). A run that comes while one works on the new
// file is refused as another run; the uninstallation removes the new file.
// In the system's "/run" (the administrator's file) and in a person's home
// (the person's file), for the administrator's runs and the person's.
TEST(YInstallLockTest, AThirdUsersHoldOnAnEarlierLockFileKeepsNoRunOff) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator, to run as other users";
    const struct {
        const char* name;
        bool personsHome;
        bool person;  // the person runs, else the administrator
    } cases[] = {
        {"a product outside, the administrator's runs", false, false},
        {"the person's product, the person's runs", true, true},
        {"the person's product, the administrator's runs", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const PersonsHome persons;
        const std::string main = c.personsHome ? persons.home + "/Applications/Product" : T("outside/Product");
        const uid_t owner = c.personsHome ? kPerson : 0;
        const std::string lock = YInstallLock::PathOf(Text(main));
        ytest::WriteFile(lock, kLockText);
        ASSERT_EQ(0, chmod(lock.c_str(), 0644));
        ASSERT_EQ(0, chown(lock.c_str(), owner, owner));
        const auto install = [&](YInstallProgress* progress) {
            if (!c.person) return InstallAt(main, progress, kWide);
            setenv("HOME", persons.home.c_str(), 1);
            return InstallAt(main, progress, kWide, kPerson);
        };
        const ThirdUsersTry held(lock);
        ASSERT_EQ('h', held.outcome);
        {
            PausedRun first(install);
            ASSERT_TRUE(first.WaitPaused());
            EXPECT_EQ("0600 " + std::to_string(owner), ytest::ModeAndOwner(lock));
            const ThirdUsersTry again(lock);
            EXPECT_EQ('r', again.outcome);
            const pid_t second = fork();
            if (second == 0) EndChild([&] { return install(nullptr); });
            int status = 0;
            waitpid(second, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
            EXPECT_EQ(0, first.Finish());
        }
        ExpectWide(main);
        EXPECT_EQ("none", ytest::ModeAndOwner(lock));
        const std::string uninstalled =
            c.person ? AsThePerson([&] { return UninstallAt(main); }, persons.home) : UninstallAt(main);
        EXPECT_EQ("", uninstalled);
        EXPECT_FALSE(fs::exists(main));
        EXPECT_EQ("none", ytest::ModeAndOwner(lock));
        ClearDir(T("outside"));
    }
}

// The installer's run decides that a product folder not yet made in a
// team's folder that everybody may write to (sticky) is the
// administrator's; a person then makes that folder. The installation ends
// saying the folder's owner changed, naming the person's folder and what to
// do with it, and nothing of the product is made in the person's folder:
// the administrator's own run, and its run for the person.
TEST(YInstallLockTest, AProductFolderAPersonMakesAfterTheRunsDecisionIsDecidedAgain) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    const PersonsHome home;
    const std::string team = ytest::RootDir() + "/team";
    const std::string main = team + "/Product";
    YFile::CreatePath(Text(team));
    ASSERT_EQ(0, chmod(team.c_str(), 01777));
    for (const bool forPerson : {false, true}) {
        SCOPED_TRACE(forPerson ? "for the person" : "the administrator's own");
        const std::string result = ytest::RunInChild([] { return std::string(); }, [&]() -> std::string {
            YRunPerson::ThisIsTheInstaller();
            YPlatform::UserAccount person;
            if (forPerson && !YPlatform::FindUserAccount(kPerson, &person)) return "no person";
            YRunPerson::WorkFor(person);
            YPlatform::UserAccount found;
            if (YRunPerson::ProductPerson(Text(main), &found)) return "decided the person's";
            const std::string made = ytest::RunAsUser(kPerson, kPerson, [&] {
                return mkdir(main.c_str(), 0755) == 0 ? std::string() : std::string("mkdir");
            });
            if (!made.empty()) return made;
            return InstallAt(main, nullptr, kNoShortcuts);
        });
        EXPECT_NE(std::string::npos,
                  result.find("The owner of the product's folder \"" + main +
                              "\" changed while the installer worked: it belonged to the administrator when the run "
                              "decided whose product it is, and belongs to person (user 65534) now. Setup made no "
                              "change there. The folder \"" + main + "\" of person (user 65534) appeared meanwhile: "
                              "move it out of the way, then start the installer again."))
            << result;
        EXPECT_EQ("0755 65534", ytest::ModeAndOwner(main));
        EXPECT_TRUE(fs::is_empty(main));
        ASSERT_EQ(0, rmdir(main.c_str()));
    }
}

namespace {

// Every path below folder, sorted.
std::vector<std::string> PathsBelow(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// In the installer's run the lock's place is decided with the product's
// person and kept. A link on the way to the product (the person's
// ~/Library, or a link of theirs to their home) re-pointed into a third
// user's home after the decision moves nothing there: the take ends saying
// why, and the third user's home stays as it was.
TEST(YInstallLockTest, TheLocksPlaceIsDecidedWithTheProductsPersonAndKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and real second users";
    const PersonsHome home;
    const std::string thirds = T("thirds");
    ytest::WriteFile(T("accounts"), ytest::ReadFile(T("accounts")) + "third:x:1:1::" + thirds + ":/bin/sh\n");
    fs::create_directories(thirds + "/Library/Product");
    fs::create_directories(home.home + "/Library");
    for (const std::string& folder : {thirds, thirds + "/Library", thirds + "/Library/Product"})
        ASSERT_EQ(0, chown(folder.c_str(), kThird, kThird));
    ASSERT_EQ(0, chown((home.home + "/Library").c_str(), kPerson, kPerson));
    const std::string homeLink = T("persons-link");
    ASSERT_EQ(0, symlink(home.home.c_str(), homeLink.c_str()));
    ASSERT_EQ(0, lchown(homeLink.c_str(), kPerson, kPerson));
    const struct {
        const char* name;
        bool forPerson;
        std::string main;
        std::string link;  // re-pointed at target
        std::string target;
        std::string said;
    } cases[] = {
        {"~/Library, in a run for the person", true, home.home + "/Library/Product", home.home + "/Library",
         thirds + "/Library",
         "leads through the symbolic link \"" + home.home + "/Library\" into the home folder of third (user 1), but "
         "this run works for person (user 65534). Setup made no change."},
        {"a link to the home, in the administrator's own run", false, homeLink + "/Library/Product", homeLink, thirds,
         "changed while the installer worked: it belonged to person (user 65534) when the run decided whose product "
         "it is, and belongs to third (user 1) now. Setup made no change there. Start the installer again."},
    };
    const std::vector<std::string> before = PathsBelow(thirds);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = ytest::RunInChild([] { return std::string(); }, [&]() -> std::string {
            YRunPerson::ThisIsTheInstaller();
            YPlatform::UserAccount person;
            if (c.forPerson && !YPlatform::FindUserAccount(kPerson, &person)) return "no person";
            YRunPerson::WorkFor(person);
            YPlatform::UserAccount found;
            if (!YRunPerson::ProductPerson(Text(c.main), &found) || found.uid != kPerson) return "not the person's";
            // Re-pointed as the person would: the old folder or link set aside.
            const std::string fresh = c.link + ".new";
            if (rename(c.link.c_str(), (c.link + ".old").c_str()) != 0 || symlink(c.target.c_str(), fresh.c_str()) != 0 ||
                lchown(fresh.c_str(), kPerson, kPerson) != 0 || rename(fresh.c_str(), c.link.c_str()) != 0)
                return "cannot re-point";
            std::string said;
            std::vector<std::string> seen;
            try {
                const YInstallLock hold(Text(c.main));
                said = "held";
                seen = PathsBelow(thirds);
            } catch (const YException& e) {
                said = Utf8(e.Message());
                seen = PathsBelow(thirds);
            }
            return said + (seen == before ? "" : "\nthe third user's home changed");
        });
        EXPECT_NE(std::string::npos, result.find("The " + std::string(c.forPerson ? "" : "owner of the ") +
                                                 "product's folder \"" + c.main + "\" " + c.said))
            << result;
        EXPECT_EQ(std::string::npos, result.find("the third user's home changed")) << result;
        EXPECT_EQ(before, PathsBelow(thirds));
        ASSERT_EQ(0, remove(c.link.c_str()));
        ASSERT_EQ(0, rename((c.link + ".old").c_str(), c.link.c_str()));
    }
}
