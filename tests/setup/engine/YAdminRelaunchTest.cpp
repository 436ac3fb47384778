#include "setup/engine/YAdminRelaunch.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YElevation.h"
#include "tests/setup/engine/YEngineFixture.h"
#include "tests/support/YUserDatabase.h"

using namespace enginetest;

namespace {

void WriteScript(const std::string& path, const std::string& body) {
    ytest::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// pkexec is asked only for a program that only the administrator may
// change: the test's programs are the administrator's in a run with
// administrator rights alone, and the cases through pkexec need one.
bool PkexecRunsTheTestsPrograms() { return geteuid() == 0; }
constexpr char kPkexecNeedsRoot[] = "pkexec runs only the administrator's programs, and the test's are the runner's";

// Runs the relaunch with standard output going into a file; gives the
// exception's message (or "(none)") and the output.
struct Relaunch {
    std::string message;
    std::string output;
    int32 status = -1000;

    Relaunch(const std::string& program, const char* argument) {
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int file = open(T("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
        message = MessageOf([&] { status = YRelaunchWithAdminRights(Text(program), argument); });
        dup2(saved, STDOUT_FILENO);
        close(saved);
        output = Read("stdout.txt");
    }
};

// The relaunched program's exit status comes back, through pkexec too; a
// signal that ended it counts as 128 plus its number.
TEST(YAdminRelaunchStatusTest, TheProgramsExitStatusIsAnswered) {
    struct Case {
        const char* name;
        int root;
        const char* ending;
        int32 status;
    } cases[] = {
        {"as root, done", 1, "exit 0\n", 0},
        {"as root, failed", 1, "exit 5\n", 5},
        {"as root, killed", 1, "kill -TERM $$\n", 128 + 15},
        {"through pkexec, refused definition", 0, "exit 6\n", 6},
    };
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    YFile::CreatePath(Text(T("bin")));
    WriteScript(T("bin/pkexec"), "exec \"$@\"\n");
    setenv("PATH", T("bin").c_str(), 1);
    unsetenv("YLIB_ELEVATION");
    for (const Case& c : cases) {
        if (c.root == 0 && !PkexecRunsTheTestsPrograms()) continue;
        YPlatform::SetRunsAsRootForTesting(c.root);
        WriteScript(T("prog/setup.bin"), std::string("printf out\n") + c.ending);
        Relaunch run(T("prog/setup.bin"), "root");
        EXPECT_EQ("(none)", run.message) << c.name;
        EXPECT_EQ("out", run.output) << c.name;
        EXPECT_EQ(c.status, run.status) << c.name;
    }
    YPlatform::SetRunsAsRootForTesting(-1);
    setenv("PATH", savedPath.c_str(), 1);
}

// The process counts as root or not, and PATH holds only the test's bin
// folder; both are put back afterwards.
class YAdminRelaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        YFile::CreatePath(Text(T("bin")));
        setenv("PATH", T("bin").c_str(), 1);
        unsetenv("YLIB_ELEVATION");
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("YLIB_ELEVATION");
        YPlatform::SetRunsAsRootForTesting(-1);
    }

private:
    std::string savedPath_;
};

const char* const kProgram = "printf '%s|' \"$1\" \"$#\"\n"
                             "i=0; while [ $i -lt 40 ]; do printf '0123456789'; i=$((i+1)); done\n";

std::string ProgramOutput(const char* argument) {
    std::string text = std::string(argument) + "|1|";
    for (int i = 0; i < 40; ++i) text += "0123456789";
    return text;
}

TEST_F(YAdminRelaunchTest, AsRootTheProgramRunsAtOnceAndItsOutputIsCopied) {
    YPlatform::SetRunsAsRootForTesting(1);
    WriteScript(T("prog/setup.bin"), kProgram);
    Relaunch run(T("prog/setup.bin"), "root");
    EXPECT_EQ("(none)", run.message);
    EXPECT_EQ(ProgramOutput("root"), run.output);
}

// pkexec is asked for the program itself, whatever its name holds; the
// person's session follows "root" as arguments, not as environment.
TEST_F(YAdminRelaunchTest, OtherwiseThroughPkexecWithTheUsersSessionAsArguments) {
    if (!PkexecRunsTheTestsPrograms()) GTEST_SKIP() << kPkexecNeedsRoot;
    YPlatform::SetRunsAsRootForTesting(0);
    // env would read the '=' in the program's name as a variable's.
    WriteScript(T("bin/pkexec"), "printf '%s|' \"$1\" > \"$0.asked\"\n"
                                 "exec /usr/bin/env -i /bin/sh -c 'exec \"$0\" \"$@\"' \"$@\"\n");
    WriteScript(T("prog dir/set=up.bin"), "printf '[%s]' \"$@\"; printf '|%s|%s' \"$HOME\" \"$YLIB_ROOT\"\n");
    Relaunch run(T("prog dir/set=up.bin"), "root");
    EXPECT_EQ("(none)", run.message);
    EXPECT_EQ(T("prog dir/set=up.bin") + "|", Read("bin/pkexec.asked"));
    EXPECT_EQ(0u, run.output.find("[root][--session:HOME=" + ytest::HomeDir() + "]")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("[--session:YLIB_ROOT=" + ytest::RootDir() + "]")) << run.output;
    EXPECT_EQ("||", run.output.substr(run.output.rfind(']') + 1)) << run.output;
}

TEST_F(YAdminRelaunchTest, FailuresNameTheirStep) {
    if (!PkexecRunsTheTestsPrograms()) GTEST_SKIP() << kPkexecNeedsRoot;
    WriteScript(T("prog/setup.bin"), "echo ran\n");
    // No pkexec along PATH.
    YPlatform::SetRunsAsRootForTesting(0);
    EXPECT_EQ("Cannot create authorization rights.", Relaunch(T("prog/setup.bin"), "root").message);
    // The user refuses: pkexec ends with 126 (dialog dismissed) or 127.
    for (const char* status : {"126", "127"}) {
        WriteScript(T("bin/pkexec"), std::string("exit ") + status + "\n");
        Relaunch refused(T("prog/setup.bin"), "root");
        EXPECT_EQ("Cannot get admin rights.", refused.message);
        EXPECT_EQ("", refused.output);
    }
    // A program that ran and ended with such a status was not refused.
    WriteScript(T("bin/pkexec"), "\"$@\"; exit 127\n");
    EXPECT_EQ("(none)", Relaunch(T("prog/setup.bin"), "root").message);
    // A program that cannot be run, with and without pkexec.
    for (int root : {0, 1}) {
        YPlatform::SetRunsAsRootForTesting(root);
        EXPECT_EQ("Cannot run " + T("prog/absent.bin"), Relaunch(T("prog/absent.bin"), "root").message);
        ytest::WriteFile(T("prog/plain.bin"), "not executable");
        EXPECT_EQ("Cannot run " + T("prog/plain.bin"), Relaunch(T("prog/plain.bin"), "root").message);
        EXPECT_EQ("Cannot run " + T("prog"), Relaunch(T("prog"), "root").message);
    }
}

// A pkexec that behaves like the real one where it matters: it leaves the
// caller's folder and environment behind and marks its output.
const char* const kPkexec = "printf 'pkexec|'\ncd /\nexec /usr/bin/env -i \"$@\"\n";

TEST_F(YAdminRelaunchTest, TheEnvironmentChoosesTheProvider) {
    WriteScript(T("bin/pkexec"), kPkexec);
    WriteScript(T("prog/setup.bin"), "printf '%s' \"$*\"\n");
    struct Case {
        const char* elevation;  // null: unset
        int root;
        std::string message;
        std::string output;
    } cases[] = {
        {nullptr, 1, "(none)", "root"},             // auto, as root: directly
        {nullptr, 0, "(none)", "pkexec|root"},      // auto, as a user: pkexec
        {"auto", 0, "(none)", "pkexec|root"},
        {"", 1, "(none)", "root"},
        {"PKEXEC", 1, "(none)", "pkexec|root"},     // pkexec even as root
        {"direct", 0, "(none)", "root"},            // no rights asked for
        {"Direct", 1, "(none)", "root"},
        {"refuse", 1, "Cannot get admin rights.", ""},
        {"sudo", 1, "Cannot create authorization rights.", ""},  // unknown provider
    };
    for (const Case& c : cases) {
        if (c.output.rfind("pkexec|", 0) == 0 && !PkexecRunsTheTestsPrograms()) continue;
        if (c.elevation)
            setenv("YLIB_ELEVATION", c.elevation, 1);
        else
            unsetenv("YLIB_ELEVATION");
        YPlatform::SetRunsAsRootForTesting(c.root);
        Relaunch run(T("prog/setup.bin"), "root");
        EXPECT_EQ(c.message, run.message) << (c.elevation ? c.elevation : "unset") << " " << c.root;
        // Through pkexec the session follows "root".
        EXPECT_EQ(c.output, run.output.substr(0, run.output.find(" --session:HOME=")))
            << (c.elevation ? c.elevation : "unset") << " " << c.root;
    }
    // Explicit pkexec without one along PATH.
    std::remove(T("bin/pkexec").c_str());
    setenv("YLIB_ELEVATION", "pkexec", 1);
    EXPECT_EQ("Cannot create authorization rights.", Relaunch(T("prog/setup.bin"), "root").message);
}

TEST_F(YAdminRelaunchTest, EveryArgumentAndTheCallersPlaceReachTheProgram) {
    WriteScript(T("bin/pkexec"), kPkexec);
    WriteScript(T("prog dir/setup.bin"),
                "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                "printf '|%s|%s|%s|%s|%s|%s|%s' \"$(pwd)\" \"$HOME\" \"$YLIB_WS\" \"$YLIB_WS_SCRIPT\" "
                "\"$YLIB_WS_SCRIPT_WAIT\" \"$WAYLAND_DISPLAY\" \"$UNRELATED\"\n");
    YFile::CreatePath(Text(T("work place")));
    setenv("YLIB_WS", "headless", 1);
    setenv("YLIB_WS_SCRIPT", T("install.ysc").c_str(), 1);
    setenv("YLIB_WS_SCRIPT_WAIT", "45", 1);
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    std::vector<std::pair<std::string, const char*>> display;
    for (const char* name : {"DISPLAY", "XAUTHORITY", "LANG"}) {
        const char* value = std::getenv(name);
        display.emplace_back(name, value != nullptr ? strdup(value) : nullptr);
    }
    setenv("DISPLAY", ":7", 1);
    setenv("XAUTHORITY", T("authority").c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("UNRELATED", "dropped by pkexec", 1);
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(T("work place").c_str()), 0);
    YList<YString> arguments;
    for (const char* a : {"root", "md5", "a file.dat", "", "x=y", "$HOME"}) arguments.Add(Text(a));
    const std::string expected = "[root][md5][a file.dat][][x=y][$HOME]|" + T("work place") + "|" + ytest::HomeDir() +
                                 "|headless|" + T("install.ysc") + "|45|wayland-1|";
    for (const char* elevation : {"pkexec", "direct"}) {
        if (std::string(elevation) == "pkexec" && !PkexecRunsTheTestsPrograms()) continue;
        setenv("YLIB_ELEVATION", elevation, 1);
        fflush(stdout);
        const int keep = dup(STDOUT_FILENO);
        const int file = open(T("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
        const std::string message =
            MessageOf([&] { YRelaunchWithAdminRights(Text(T("prog dir/setup.bin")), arguments); });
        dup2(keep, STDOUT_FILENO);
        close(keep);
        EXPECT_EQ("(none)", message) << elevation;
        const std::string output = Read("stdout.txt");
        // Through pkexec nothing of the session is in the program's
        // environment: all of it follows "root" as arguments.
        if (std::string(elevation) == "pkexec")
            EXPECT_EQ("pkexec|[root][--session:HOME=" + ytest::HomeDir() +
                          "][--session:DISPLAY=:7][--session:XAUTHORITY=" + T("authority") +
                          "][--session:WAYLAND_DISPLAY=wayland-1][--session:LANG=C.UTF-8][--session:YLIB_WS=headless]"
                          "[--session:YLIB_WS_SCRIPT=" + T("install.ysc") +
                          "][--session:YLIB_WS_SCRIPT_WAIT=45][--session:YLIB_ROOT=" + ytest::RootDir() +
                          "][--session:PWD=" + T("work place") + "][md5][a file.dat][][x=y][$HOME]|/||||||",
                      output);
        else
            EXPECT_EQ(expected + "dropped by pkexec", output);
    }
    EXPECT_EQ(chdir(saved), 0);
    for (const char* name : {"YLIB_WS", "YLIB_WS_SCRIPT", "WAYLAND_DISPLAY", "UNRELATED"}) unsetenv(name);
    for (auto& [name, value] : display) {
        if (value != nullptr) setenv(name.c_str(), value, 1); else unsetenv(name.c_str());
        free(const_cast<char*>(value));
    }
    setenv("YLIB_WS_SCRIPT_WAIT", "300", 1);
}

// The person a run with administrator rights was started for: PKEXEC_UID
// when it names a uid with an account, and nobody in a run without it or
// with one that names no account. Such a run reads no test hook: the
// account is the system's user database's, which the test's file stands
// for in a child of its own.
TEST(YInvokingPersonTest, PkexecUidNamesThePersonWhenItHasAnAccount) {
    if (geteuid() != 0) GTEST_SKIP() << "the person belongs to a run with administrator rights";
    const std::string refused = ytest::UserDatabaseRefused();
    if (!refused.empty()) GTEST_SKIP() << refused;
    const std::string accounts = T("accounts");
    ytest::WriteFile(accounts, "person:x:65534:65534::" + ytest::HomeDir() + ":/bin/sh\n");
    const std::string database = ytest::SystemDatabaseWith(accounts);
    ASSERT_NE("", database);
    setenv("YLIB_TEST_ACCOUNTS", accounts.c_str(), 1);
    const struct {
        const char* uid;  // null: unset
        bool named;
    } cases[] = {{nullptr, false}, {"65534", true}, {"99999", false}, {"1x", false}, {"", false},
                 {"99999999999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid ? c.uid : "unset");
        if (c.uid)
            setenv("PKEXEC_UID", c.uid, 1);
        else
            unsetenv("PKEXEC_UID");
        const std::string found = ytest::RunSeeingUserDatabase(database, [] {
            YPlatform::UserAccount person;
            if (!YInvokingPerson(&person)) return std::string("nobody");
            return std::to_string(person.uid) + " " + person.home;
        });
        EXPECT_EQ(c.named ? "65534 " + ytest::HomeDir() : "nobody", found);
    }
    unsetenv("PKEXEC_UID");
    unsetenv("YLIB_TEST_ACCOUNTS");
}

}  // namespace
