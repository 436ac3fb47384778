#include "tests/support/YTracedRun.h"

#include <gtest/gtest.h>
#include <linux/io_uring.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/YOwnMachine.h"
#include "tests/support/YTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kPerson = 65534;

// Each word starting with "H" there, starting with place instead; a line
// "<call> H..." as a note of root's on place.
std::vector<std::string> Placed(const std::vector<std::string>& words, const std::string& place) {
    std::vector<std::string> placed;
    for (const std::string& word : words) {
        const size_t at = word.find(' ') == std::string::npos ? 0 : word.find(' ') + 1;
        placed.push_back(word.compare(at, 1, "H") == 0 ? word.substr(0, at) + place + word.substr(at + 1) +
                                                             (at == 0 ? "" : " by fsuid 0")
                                                       : word);
    }
    return placed;
}

// A place as a person's home: theirs, with a file, a folder holding one and
// a link to the file, all theirs.
std::string PersonsPlace(const std::string& name) {
    const std::string place = ytest::TempDir() + "/" + name;
    fs::remove_all(place);
    fs::create_directories(place + "/dir");
    ytest::WriteFile(place + "/file", "file");
    ytest::WriteFile(place + "/dir/inner", "inner");
    fs::create_symlink("file", place + "/link");
    for (const char* entry : {"", "/dir", "/file", "/dir/inner", "/link"})
        if (lchown((place + entry).c_str(), kPerson, kPerson) != 0) return "";
    return place;
}

// Whether this system lets a process set an io_uring up at all (some
// containers and settings refuse it before any tracer sees the call).
bool IoUringHere() {
    io_uring_params params{};
    const long ring = syscall(SYS_io_uring_setup, 1, &params);
    if (ring >= 0) close(int(ring));
    return ring >= 0;
}

struct Traced {
    int status = -1;
    std::vector<std::string> noted;
};

// The acts program started traced with the words, watching home (in a
// machine of its own with machine); what was noted, the program's own
// name dropped from each line.
Traced TraceActs(const std::string& home, const std::vector<std::string>& words,
                 const ytest::OwnMachine* machine = nullptr, const std::vector<std::string>& theirs = {}) {
    std::vector<std::string> texts{YTRACE_ACTS};
    texts.insert(texts.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(&text[0]);
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    ytest::TracedRun::KeepFromLeakCheck(&environment);
    std::vector<char*> envp{&environment[0][0], nullptr};
    ytest::TracedRun run({home});
    for (const std::string& path : theirs) run.PassOnTheirDescriptor("newfstatat", path);
    Traced traced;
    const pid_t child = run.Start([&] {
        if ((machine == nullptr || machine->Enter() == 0) && ytest::TracedRun::BeTraced() == 0)
            execve(argv[0], argv.data(), envp.data());
    });
    if (child < 0) return traced;
    traced.status = run.Wait();
    for (const std::string& line : run.Noted()) traced.noted.push_back(line.substr(0, line.rfind(" (")));
    return traced;
}

// Each act in a watched home with root's file-system uid is noted, by the
// call and every path it reaches there; the same act with the person's
// file-system uid (as a run's thread acting for them) or in a place nobody
// watches is not. The home's own entry is noted where a call acts on it,
// not where it only looks at it. io_uring, whose work is done apart from
// the call, is refused with root's file-system uid wherever it would go.
TEST(YTracedRunTest, EachActWithRootsFileSystemIdInTheHomeIsNoted) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    if (!ytest::TracedRun::Refused().empty()) GTEST_SKIP() << ytest::TracedRun::Refused();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const struct {
        std::vector<std::string> acts;
        std::vector<std::string> noted;  // with root's file-system uid in the home
        bool ioUring = false;  // refused with root's file-system uid wherever its work would go
    } cases[] = {
        {{"unlink", "H/file"}, {"unlink H/file"}},
        {{"rename", "H/file", "H/moved"}, {"rename H/file", "rename H/moved"}},
        {{"chmod", "H/file"}, {"chmod H/file"}},
        {{"link", "H/file", "H/hard"}, {"link H/file", "link H/hard"}},
        {{"symlink", "/etc/shadow", "H/made"}, {"symlink H/made"}},
        {{"stat", "H/link"}, {"stat H/link", "stat H/file"}},
        {{"lstat", "H/link"}, {"lstat H/link"}},
        {{"statx", "H/dir"}, {"statx H/dir"}},
        {{"fstat", "H/file"}, {"open H/file", "fstat H/file"}},
        {{"readlink", "H/link"}, {"readlink H/link"}},
        {{"access", "H/dir/inner"}, {"access H/dir/inner"}},
        {{"utimensat", "H/file"}, {"utimensat H/file"}},
        {{"getxattr", "H/file"}, {"getxattr H/file"}},
        {{"getdents", "H/dir"}, {"open H/dir", "getdents64 H/dir"}},
        {{"mkdir", "H/new"}, {"mkdir H/new"}},
        // Relative names from the working folder; ".." climbing out of it.
        {{"chdir", "H/dir", "unlink", "inner", "stat", "../file"},
         {"chdir H/dir", "unlink H/dir/inner", "stat H/file"}},
        // The home itself: a look passes, a change does not.
        {{"stat", "H", "access", "H", "chmod", "H"}, {"chmod H"}},
        {{"getdents", "H"}, {"open H", "getdents64 H"}},
        {{"statfs", "H/link"}, {"statfs H/link", "statfs H/file"}},
        {{"fstatfs", "H/file"}, {"open H/file", "fstatfs H/file"}},
        {{"handle", "H/file"}, {"open H/file", "name_to_handle_at H/file", "open_by_handle_at H/file"}},
        {{"bind", "H/socket"}, {"bind H/socket"}},
        {{"connect", "H/file"}, {"connect H/file", "sendto H/file", "sendmsg H/file"}},
        {{"mount", "H/dir"},
         {"mount H/dir", "mount_setattr H/dir", "fspick H/dir", "umount2 H/dir", "open_tree H/dir", "move_mount H/dir",
          "umount2 H/dir", "fsconfig H/dir", "move_mount H/dir", "pivot_root H/dir"}},
        {{"chroot", "H/dir"}, {"chroot H/dir"}},
        {{"attrat", "H/file"}, {"getxattrat H/file", "file_getattr H/file"}},
        {{"fanotify", "H/file"}, {"fanotify_mark H/file"}},
        {{"special", "H/file"}, {"swapon H/file", "quotactl H/file", "bpf H/file"}},
        {{"uring", "H/file", "H/made"}, {"io_uring_setup refused by fsuid 0"}, true},
    };
    const std::string home = ytest::TempDir() + "/home";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acts[0] + " " + c.acts[1]);
        if (c.ioUring && !IoUringHere()) continue;  // refused by the system itself
        for (const char* place : {"home", "outside"})
            for (const bool person : {false, true}) {
                SCOPED_TRACE(std::string(place) + (person ? ", the person's file-system uid" : ", root's"));
                const std::string there = PersonsPlace(place);
                ASSERT_NE("", there);
                std::vector<std::string> words = Placed(c.acts, there);
                if (person) words.insert(words.begin(), {"fsuid", std::to_string(kPerson)});
                const Traced traced = TraceActs(home, words);
                EXPECT_EQ(0, traced.status);
                EXPECT_EQ(!person && (there == home || c.ioUring) ? Placed(c.noted, home) : std::vector<std::string>{},
                          traced.noted);
            }
    }
}

// A thread is judged by its own ids, not its process's main thread's; a
// child the program forks and a program it starts are followed; a link
// elsewhere reaches the home where the call follows it; a run in a machine
// of its own (another root) names the home as it sees it.
TEST(YTracedRunTest, EveryThreadChildAndProgramStartedIsJudgedByItsOwnIds) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    if (!ytest::TracedRun::Refused().empty()) GTEST_SKIP() << ytest::TracedRun::Refused();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const ytest::OwnMachine machine(ytest::TempDir() + "/machine");
    const std::string person = std::to_string(kPerson);
    // A link elsewhere that leads into the home.
    const std::string elsewhere = ytest::TempDir() + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::create_symlink(ytest::TempDir() + "/home/file", elsewhere + "/tohome");
    const struct {
        const char* name;
        std::vector<std::string> acts;
        std::vector<std::string> noted;
        bool inMachine;
    } cases[] = {
        {"a root thread of the person's process", {"fsuid", person, "thread", "0", "stat", "H/file", "access", "H/dir"},
         {"stat H/file"}, false},
        {"the person's thread of root's process", {"thread", person, "stat", "H/file", "access", "H/dir"},
         {"access H/dir"}, false},
        {"a forked child", {"fork", "unlink", "H/file"}, {"unlink H/file"}, false},
        {"a program started", {"exec", "unlink", "H/file"}, {"unlink H/file"}, false},
        {"the person's program started", {"fsuid", person, "exec", "unlink", "H/file"}, {"unlink H/file"}, false},
        {"a forked child that becomes the person", {"fork", "fsuid", person, "unlink", "H/file"}, {}, false},
        {"a link elsewhere followed into the home, and not",
         {"stat", elsewhere + "/tohome", "lstat", elsewhere + "/tohome"},
         {"stat H/file"},
         false},
        {"in a machine of its own", {"unlink", "H/file", "rename", "H/dir", "H/moved"},
         {"unlink H/file", "rename H/dir", "rename H/moved"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = PersonsPlace("home");
        ASSERT_NE("", home);
        const Traced traced = TraceActs(home, Placed(c.acts, home), c.inMachine ? &machine : nullptr);
        EXPECT_EQ(0, traced.status);
        EXPECT_EQ(Placed(c.noted, home), traced.noted);
    }
}

// A call on a descriptor passed where the person's rights opened it is
// judged by how the file was reached: on the descriptor a thread with
// their file-system uid opened, it passes; by name, or on a descriptor
// root's opened, it is noted.
TEST(YTracedRunTest, ACallPassedOnTheirDescriptorIsNotPassedByName) {
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    if (!ytest::TracedRun::Refused().empty()) GTEST_SKIP() << ytest::TracedRun::Refused();
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string person = std::to_string(kPerson);
    const struct {
        const char* name;
        std::vector<std::string> acts;
        std::vector<std::string> noted;
    } cases[] = {
        {"on the descriptor they opened", {"fsuid", person, "hold", "H/file", "fsuid", "0", "fstatat", "held"}, {}},
        {"by name", {"fstatat", "H/file"}, {"newfstatat H/file"}},
        {"by name, their descriptor open", {"fsuid", person, "hold", "H/file", "fsuid", "0", "fstatat", "H/file"},
         {"newfstatat H/file"}},
        {"on a descriptor root opened", {"hold", "H/file", "fstatat", "held"}, {"openat H/file", "newfstatat H/file"}},
        {"on another file they opened", {"fsuid", person, "hold", "H/dir", "fsuid", "0", "fstatat", "held"},
         {"newfstatat H/dir"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = PersonsPlace("home");
        ASSERT_NE("", home);
        const Traced traced = TraceActs(home, Placed(c.acts, home), nullptr, {home + "/file"});
        EXPECT_EQ(0, traced.status);
        EXPECT_EQ(Placed(c.noted, home), traced.noted);
    }
}

// The traced program ends as it would untraced: its exit status, a signal
// that ends it, a signal it catches, a stop that does not hold it (the
// tracer keeps nothing stopped), a child's status passed on.
TEST(YTracedRunTest, TheProgramsEndIsReportedTruly) {
    if (geteuid() != 0) GTEST_SKIP() << "the person's place needs root";
    if (!ytest::TracedRun::Refused().empty()) GTEST_SKIP() << ytest::TracedRun::Refused();
    const std::string home = PersonsPlace("home");
    ASSERT_NE("", home);
    const auto exited = [](int code) { return code << 8; };
    const struct {
        std::vector<std::string> acts;
        int status;  // as waitpid gives it
    } cases[] = {
        {{"exit", "7"}, exited(7)},
        {{"signal", std::to_string(SIGTERM)}, SIGTERM},
        {{"fork", "signal", std::to_string(SIGKILL)}, exited(128 + SIGKILL)},
        {{"catch", "exit", "3"}, exited(3)},
        {{"stop", "exit", "4"}, exited(4)},
        {{"fork", "exec", "exit", "5"}, exited(5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acts[0] + " " + c.acts[1]);
        const Traced traced = TraceActs(home, c.acts);
        EXPECT_EQ(c.status, traced.status);
        EXPECT_EQ(std::vector<std::string>{}, traced.noted);
    }
}

}  // namespace
