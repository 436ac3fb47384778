/*
 * Starts shell scripts and system programs through YFile::Execute and ExecuteCommandLine and
 * judges them by exit status, by the files they write or by the exception thrown. Other tests
 * cover links, the PATH list, opened URLs and mail, and the text of command lines. The fixture
 * collects URLs in a list and puts PATH back after a test, because the environment is shared by
 * the whole process. Programs that are not waited for are checked by polling for their output.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "io/YFile.h"
#include "platform/YProcess.h"
#include "tests/io/YFileTestUtil.h"
#include "tests/io/YTestStreams.h"

namespace {

using namespace yfiletest;

class YFileExecuteTest : public FileTest {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        // The recorder holds this fixture's address, so TearDown has to take it away before the
        // fixture is destroyed.
        YPlatform::SetURLRecorder([this](const std::string& url) { urls_.push_back(url); });
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        YPlatform::SetURLRecorder(nullptr);
        FileTest::TearDown();
    }
    // An executable shell script below the test folder.
    void Script(const std::string& relative, const std::string& body) {
        ytest::WriteFile(relative, "#!/bin/sh\n" + body + "\n");
        // Without the execute bits the script could not be started; chmod sets them whatever the
        // umask is.
        ASSERT_EQ(chmod(P(relative).c_str(), 0755), 0);
    }
    std::string savedPath_;
    std::vector<std::string> urls_;
};

YList<YString> Args(std::initializer_list<const char*> texts) {
    YList<YString> list;
    for (const char* t : texts) list.Add(S(t));
    return list;
}

// Waits for a file that a detached program writes; gives up after 20 s.
std::string AwaitFile(const std::string& path) {
    for (int i = 0; i < 2000; ++i) {
        struct stat st;
        // The shell creates the output file before echo fills it, so an empty file counts as not
        // ready; going by mere existence could return "" too early.
        if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return ytest::ReadFile(path);
        usleep(10000);
    }
    return "";
}

TEST_F(YFileExecuteTest, WaitingGivesTheStatusAndTellsStartFailures) {
    Script("exit3", "exit 3");
    Script("exit100", "exit 100");
    struct Case {
        std::string program;
        int exitCode;  // -1: "Could not execute file"
    } cases[] = {
        {P("exit3"), 3},
        {P("exit100"), 100},  // a program's own 100 is no start failure
        {"sh", 0},            // found along PATH
        {P("missing"), -1},
        {"no-such-program-anywhere", -1},
    };
    for (const Case& c : cases) {
        // Only sh makes use of these: it runs "exit 0", while the scripts ignore them and end with
        // their own number.
        const YList<YString> args = Args({"-c", "exit 0"});
        int32 status = -1;
        const Thrown t = Catch([&] { status = YFile::Execute(S(c.program), &args, "", true); });
        if (c.exitCode < 0) {
            EXPECT_EQ(t.message, "Could not execute file \"" + c.program + "\".");
            EXPECT_EQ(t.code, 0);
            continue;
        }
        EXPECT_FALSE(t.thrown) << c.program;
        // The status is the raw one of wait(), so the exit code has to be taken out with the
        // macros.
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.program;
    }
}

TEST_F(YFileExecuteTest, ArgumentsAndWorkingFolder) {
    // printf reuses its format for each argument, so an empty argument leaves a bare "|": one, two
    // words and "" give "one|two words||". The script inherits its output path through OUT.
    Script("show", "printf '%s|' \"$@\" > \"$OUT\"; pwd >> \"$OUT\"");
    ASSERT_EQ(mkdir(P("work dir").c_str(), 0755), 0);
    setenv("OUT", P("out").c_str(), 1);
    const YList<YString> args = Args({"one", "two words", ""});
    EXPECT_EQ(YFile::Execute(S(P("show")), &args, S(P("work dir")), true), 0);
    EXPECT_EQ(ytest::ReadFile(P("out")), "one|two words||" + P("work dir") + "\n");

    // The text is split at every blank: 'a  b' is three arguments.
    EXPECT_EQ(YFile::ExecuteCommandLine(S(P("show")), "a  b", "", true), 0);
    EXPECT_EQ(ytest::ReadFile(P("out")), "a||b|" + ytest::TempDir() + "\n");

    // A missing working folder is reported as a start failure, and the message names the program,
    // not the folder.
    const Thrown t = Catch([&] { YFile::Execute(S(P("show")), nullptr, S(P("no such folder")), true); });
    EXPECT_EQ(t.message, "Could not execute file \"" + P("show") + "\".");
    unsetenv("OUT");
}

TEST_F(YFileExecuteTest, WithoutWaitingTheProgramRunsOnButStartFailuresAreSaid) {
    Script("late", "echo done > \"$1\"");
    const YList<YString> args = Args({P("late.out").c_str()});
    EXPECT_EQ(YFile::Execute(S(P("late")), &args, "", false), 0);
    EXPECT_EQ(AwaitFile(P("late.out")), "done\n");
    EXPECT_EQ(Catch([&] { YFile::Execute(S(P("missing")), &args, "", false); }).message,
              "Could not execute file \"" + P("missing") + "\".");
}

TEST_F(YFileExecuteTest, BundlesAreOpenedNotWaitedFor) {
    for (const char* folder : {"App.app", "App.app/Contents", "App.app/Contents/MacOS"})
        ASSERT_EQ(mkdir(P(folder).c_str(), 0755), 0);
    Script("App.app/Contents/MacOS/App", "echo opened > \"" + P("bundle.out") + "\"");
    const YList<YString> args = Args({"ignored"});
    // Although the last argument asks for waiting, the output is polled for below. The working
    // folder does not exist, yet it causes no failure here as it does for a plain program.
    EXPECT_EQ(YFile::Execute("App.app", &args, "/nonexistent", true), 0);
    EXPECT_EQ(AwaitFile(P("bundle.out")), "opened\n");

    ASSERT_EQ(mkdir(P("Empty.app").c_str(), 0755), 0);
    EXPECT_EQ(Catch([] { YFile::Execute("Empty.app", nullptr, "", false); }).message,
              "Could not execute file \"Empty.app\".");
}

TEST_F(YFileExecuteTest, Links) {
    ytest::WriteFile("target", "t");
    YFile::CreateLink("target", "link");
    EXPECT_EQ(ytest::ReadFile(P("link")), "t");
    char text[64] = {};
    ASSERT_GT(readlink(P("link").c_str(), text, sizeof(text)), 0);
    EXPECT_EQ(std::string(text), "target");  // as passed, not made absolute
    // The name is taken, so the creation fails. The message gives the link first, though the call
    // gives the target first.
    const Thrown t = Catch([] { YFile::CreateLink("other", "link"); });
    EXPECT_EQ(t.message, "Could not create file link at \"link\" to \"other\".");
    EXPECT_EQ(t.code, 0);
}

TEST_F(YFileExecuteTest, SearchPath) {
    setenv("PATH", "/bin::/usr/bin", 1);
    YList<YString> list;
    list.Add("kept");
    // Entries are added behind what the list already holds, and the empty piece between the two
    // colons is kept: 1 + 3 = 4.
    YGetSearchPath(list);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(Str(list[1]), "/bin");
    EXPECT_EQ(Str(list[2]), "");
    EXPECT_EQ(Str(list[3]), "/usr/bin");

    YSetSearchPath(Args({"/a", "/b c"}));
    EXPECT_STREQ(std::getenv("PATH"), "/a:/b c");
    YSetSearchPath(YList<YString>());
    EXPECT_STREQ(std::getenv("PATH"), "");
    YList<YString> none;
    unsetenv("PATH");
    YGetSearchPath(none);
    EXPECT_EQ(none.count, 0);
}

TEST_F(YFileExecuteTest, UrlsAndMail) {
    YOpenURL("http://localhost/a b");
    YSendMail("me@example.org", "");
    // Blanks and signs with a meaning in a URL are percent-encoded, as "&" to %26, while the two
    // bytes of the last letter pass unchanged. With an empty subject the whole "?subject=" part is
    // dropped.
    YSendMail("me@example.org", S("Hello world & more?=\xC3\xA9"));
    EXPECT_EQ(urls_, (std::vector<std::string>{
                         "http://localhost/a b",
                         "mailto: me@example.org",
                         "mailto: me@example.org?subject=Hello%20world%20%26%20more%3F%3D%C3%A9",
                     }));
}

TEST_F(YFileExecuteTest, ShellCommandsAndCommandLines) {
    struct Case {
        const char* folder;
        std::vector<const char*> args;
        const char* written;
    } cases[] = {
        {"", {"a b", "plain"}, "prog \"a b\" plain\n"},
        {"/my folder", {}, "cd \"/my folder\"\nprog\n"},
        {"/x", {"say \"hi\"", "$HOME"}, "cd /x\nprog \"say \\\"hi\\\"\" \"\\$HOME\"\n"},
    };
    for (const Case& c : cases) {
        YTestMemoryStream stream;
        YList<YString> args;
        for (const char* a : c.args) args.Add(a);
        // A cd line is written only when a folder is given. Words with blanks, quotes or "$" are
        // quoted and escaped, so a shell reading the text takes $HOME literally.
        YFile::WriteShellCommand(stream, "prog", &args, c.folder);
        EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), c.written);
    }

    struct LineCase {
        std::vector<const char*> args;
        const char* line;
    } lines[] = {
        {{}, "prog"},
        {{"a b", "c"}, "prog \"a b\" c"},
        {{"say \"hi there\""}, "prog say \"hi there\""},  // a quote inside: as it is
        {{""}, "prog "},
    };
    for (const LineCase& c : lines) {
        YList<YString> args;
        for (const char* a : c.args) args.Add(a);
        // Unlike WriteShellCommand, nothing is escaped here: a blank leads to quotes only if the
        // argument has none of its own. An empty argument adds just its separating blank.
        EXPECT_EQ(Str(YBuildCommandLine("prog", &args)), c.line);
    }
    EXPECT_EQ(Str(YBuildCommandLine("prog", nullptr)), "prog");
}

}  // namespace
