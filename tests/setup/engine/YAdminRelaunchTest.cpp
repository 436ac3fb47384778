#include "setup/engine/YAdminRelaunch.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YElevation.h"
#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

void WriteScript(const std::string& path, const std::string& body) {
    ytest::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// Runs the relaunch with standard output going into a file; gives the
// exception's message (or "(none)") and the output.
struct Relaunch {
    std::string message;
    std::string output;

    Relaunch(const std::string& program, const char* argument) {
        fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int file = open(T("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDOUT_FILENO);
        close(file);
        message = MessageOf([&] { YRelaunchWithAdminRights(Text(program), argument); });
        dup2(saved, STDOUT_FILENO);
        close(saved);
        output = Read("stdout.txt");
    }
};

// The process counts as root or not, and PATH holds only the test's bin
// folder; both are put back afterwards.
class YAdminRelaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        YFile::CreatePath(Text(T("bin")));
        setenv("PATH", T("bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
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

TEST_F(YAdminRelaunchTest, OtherwiseThroughPkexecWithTheUsersEnvironment) {
    YPlatform::SetRunsAsRootForTesting(0);
    WriteScript(T("bin/pkexec"), "exec \"$@\"\n");
    WriteScript(T("prog dir/set=up.bin"), std::string(kProgram) + "printf '|%s|%s' \"$HOME\" \"$YLIB_ROOT\"\n");
    Relaunch run(T("prog dir/set=up.bin"), "root");
    EXPECT_EQ("(none)", run.message);
    EXPECT_EQ(ProgramOutput("root") + "|" + ytest::HomeDir() + "|" + ytest::RootDir(), run.output);
}

TEST_F(YAdminRelaunchTest, FailuresNameTheirStep) {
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

}  // namespace
