#include "platform/YProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/YElevation.h"
#include "platform/YFileSystem.h"
#include "platform/YUserAccounts.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }

void WriteScript(const std::string& path, const std::string& body) {
  ytest::WriteFile(path, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(SetFileMode(path, 0755), 0);
}

// While it lives, the test reaps what the programs it starts leave
// running: a program started detached becomes its child once the one that
// started it has gone, and is waited for to its end, not for a while.
class Reaper {
 public:
  Reaper() { EXPECT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1)); }
  ~Reaper() {
    WaitForAll();
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  static void WaitForAll() {
    int status = 0;
    while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
  }
};

// What the detached programs left in the file once all of them have ended
// (a Reaper lives).
std::string AwaitFile(const std::string& path) {
  Reaper::WaitForAll();
  return Exists(path + ".done") ? ytest::ReadFile(path) : "(not written)";
}

// Root's credentials as a child that keeps them shows them.
std::string RootsCredentials() {
  std::vector<gid_t> groups(size_t(getgroups(0, nullptr)));
  groups.resize(size_t(getgroups(int(groups.size()), groups.data())));
  return ytest::Credentials(0, getgid(), groups);
}

// A sticky folder where anyone's child leaves its note, in a test folder
// anyone may enter.
std::string NotesFolder() {
  EXPECT_EQ(chmod(ytest::TempDir().c_str(), 0755), 0);
  const std::string out = P("out");
  EXPECT_EQ(CreateFolder(out, 0755), 0);
  EXPECT_EQ(chmod(out.c_str(), 01777), 0);
  return out;
}

int ExitStatus(const SpawnResult& result) {
  return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

TEST(Process, WaitedProgramsReportTheirExitStatus) {
  struct Case {
    std::string script;
    int status;
  } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 100", 100}, {"exit 255", 255}};
  for (const Case& c : cases) {
    SpawnResult result;
    ASSERT_EQ(Spawn("/bin/sh", {"-c", c.script}, "", true, &result), 0) << c.script;
    EXPECT_TRUE(result.waited);
    EXPECT_EQ(result.stage, SpawnStage::None);
    // A program that exits with 100 is not one that could not start.
    EXPECT_EQ(ExitStatus(result), c.status) << c.script;
  }
  SpawnResult killed;
  ASSERT_EQ(Spawn("/bin/sh", {"-c", "kill -9 $$"}, "", true, &killed), 0);
  EXPECT_TRUE(WIFSIGNALED(killed.status));
}

TEST(Process, ArgumentsFolderAndSearchPath) {
  ASSERT_EQ(CreateFolders(P("work dir"), 0777), 0);
  WriteScript(P("bin/show"), "pwd > out; for a in \"$@\"; do echo \"[$a]\"; done >> out");
  const char* oldPath = std::getenv("PATH");
  std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (P("bin") + ":" + savedPath).c_str(), 1);
  SpawnResult result;
  int error = Spawn("show", {"a b", "", "ü$HOME"}, P("work dir"), true, &result);
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(ExitStatus(result), 0);
  // The name was found along PATH; each argument arrives as one word.
  EXPECT_EQ(ytest::ReadFile(P("work dir/out")), P("work dir") + "\n[a b]\n[]\n[ü$HOME]\n");

  // argv[0] is the program exactly as given.
  ASSERT_EQ(Spawn("sh", {"-c", "tr '\\0' '|' < /proc/$$/cmdline > cmdline; true"}, ytest::TempDir(), true, &result), 0);
  EXPECT_EQ(ytest::ReadFile("cmdline"), "sh|-c|tr '\\0' '|' < /proc/$$/cmdline > cmdline; true|");
}

TEST(Process, ProgramsThatCannotStart) {
  ytest::WriteFile("notExecutable", "data");
  ASSERT_EQ(CreateFolder(P("folder"), 0777), 0);
  // The search goes along the test's own folder: a folder of the caller's
  // PATH that the user may not search (another account's) ends it with
  // EACCES, not ENOENT.
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", P("bin").c_str(), 1);
  struct Case {
    std::string program;
    std::string folder;
    SpawnStage stage;
    int error;
  } cases[] = {
      {P("missing"), "", SpawnStage::Exec, ENOENT},
      {"no-such-program-anywhere", "", SpawnStage::Exec, ENOENT},
      {P("notExecutable"), "", SpawnStage::Exec, EACCES},
      {"/bin/true", P("no/such/folder"), SpawnStage::Folder, ENOENT},
      {"/bin/true", P("notExecutable"), SpawnStage::Folder, ENOTDIR},
      {std::string("/bin/tr\0ue", 10), "", SpawnStage::Prepare, EINVAL},
  };
  for (bool wait : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.program + " in " + c.folder + (wait ? " waiting" : " detached"));
      SpawnResult result;
      EXPECT_EQ(Spawn(c.program, {}, c.folder, wait, &result), c.error);
      EXPECT_EQ(result.stage, c.stage);
      EXPECT_EQ(result.error, c.error);
      if (wait && c.stage != SpawnStage::Prepare) {
        ASSERT_TRUE(result.waited);
        EXPECT_EQ(ExitStatus(result), kCannotStartStatus);
      } else {
        EXPECT_FALSE(result.waited);
      }
    }
  }
  setenv("PATH", savedPath.c_str(), 1);
}

TEST(Process, DetachedProgramRunsOnItsOwn) {
  const Reaper reaper;
  ASSERT_EQ(CreateFolder(P("w"), 0755), 0);
  // The program waits for a line through the pipe, which the test holds
  // open until it has looked.
  ASSERT_EQ(mkfifo(P("w/gate").c_str(), 0600), 0);
  const int gate = open(P("w/gate").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(gate, 0);
  SpawnResult result;
  ASSERT_EQ(Spawn("/bin/sh", {"-c", "read line < gate; pwd > out; : > out.done"}, P("w"), false, &result), 0);
  EXPECT_FALSE(result.waited);
  // The call did not wait for the program.
  EXPECT_FALSE(Exists(P("w/out.done")));
  EXPECT_EQ(write(gate, "\n", 1), 1);
  EXPECT_EQ(AwaitFile(P("w/out")), P("w") + "\n");
  close(gate);
}

TEST(Process, BundlesRunTheirExecutable) {
  const Reaper reaper;
  WriteScript(P("My Tool.app/Contents/MacOS/aaa"), "echo wrong > \"" + P("ran") + "\"; : > \"" + P("ran.done") + "\"");
  WriteScript(P("My Tool.app/Contents/MacOS/my tool"), "echo right > \"" + P("ran") + "\"; : > \"" + P("ran.done") + "\"");
  ytest::WriteFile(P("My Tool.app/Contents/MacOS/0data"), "not executable");
  std::string executable;
  ASSERT_EQ(BundleExecutable(P("My Tool.app/"), &executable), 0);
  EXPECT_EQ(executable, P("My Tool.app/Contents/MacOS/my tool"));
  ASSERT_EQ(OpenBundle(P("My Tool.app")), 0);
  EXPECT_EQ(AwaitFile(P("ran")), "right\n");

  // Without an executable of the bundle's name the first by name runs.
  WriteScript(P("Setup.app/Contents/MacOS/setup.bin"), "");
  WriteScript(P("Setup.app/Contents/MacOS/zz"), "");
  ASSERT_EQ(BundleExecutable(P("Setup.app"), &executable), 0);
  EXPECT_EQ(executable, P("Setup.app/Contents/MacOS/setup.bin"));
  WriteScript(P("Other.app/Contents/MacOS/b"), "");
  WriteScript(P("Other.app/Contents/MacOS/a"), "");
  ASSERT_EQ(BundleExecutable(P("Other.app"), &executable), 0);
  EXPECT_EQ(executable, P("Other.app/Contents/MacOS/a"));

  ASSERT_EQ(CreateFolders(P("Empty.app/Contents/MacOS"), 0755), 0);
  SpawnResult result;
  EXPECT_EQ(OpenBundle(P("Empty.app"), &result), ENOENT);
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(OpenBundle(P("plain folder")), ENOENT);
}

TEST(Process, URLsGoToTheRecorderOrTheDesktopOpener) {
  const Reaper reaper;
  std::vector<std::string> seen;
  SetURLRecorder([&seen](const std::string& url) { seen.push_back(url); });
  EXPECT_EQ(OpenURL("http://example.invalid/a b"), 0);
  EXPECT_EQ(OpenURL("mailto: someone@example.invalid?subject=Hi there"), 0);
  SetURLRecorder(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"http://example.invalid/a b",
                                            "mailto: someone@example.invalid?subject=Hi there"}));

  const char* oldPath = std::getenv("PATH");
  std::string savedPath = oldPath ? oldPath : "";
  // No opener along PATH: nothing happens.
  ASSERT_EQ(CreateFolder(P("empty"), 0777), 0);
  setenv("PATH", P("empty").c_str(), 1);
  EXPECT_EQ(OpenURL("http://example.invalid/"), ENOENT);
  // An opener along PATH receives the URL as one argument.
  WriteScript(P("bin/xdg-open"), "printf '%s' \"$1\" > \"" + P("url") + "\"; : > \"" + P("url.done") + "\"");
  setenv("PATH", (P("empty") + "::" + P("bin")).c_str(), 1);
  int error = OpenURL("http://example.invalid/?q=a b&c");
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(AwaitFile(P("url")), "http://example.invalid/?q=a b&c");
  EXPECT_EQ(seen.size(), 2u);
}

// A child of the administrator's runs with the whole rights of whoever may
// change its program, taken on before it starts: a person's program, or
// one in a person's folder, runs as the person (their group and groups,
// none of root's); one that a group may change starts as nobody; only
// root's alone runs as root.
TEST(Process, AChildOfTheAdministratorRunsAsWhoeverMayChangeItsProgram) {
  if (geteuid() != 0) GTEST_SKIP() << "the rule belongs to a process with administrator rights";
  const Reaper reaper;
  constexpr uid_t kPerson = 65534;
  constexpr uid_t kThird = 1;
  UserAccount person;
  ASSERT_TRUE(FindUserAccount(kPerson, &person));
  const std::string personal = ytest::Credentials(kPerson, person.gid, GroupsOf(person));
  const std::string out = NotesFolder();
  // The person writes their program in their own folder.
  const std::string mine = P("mine");
  ASSERT_EQ(CreateFolder(mine, 0755), 0);
  ASSERT_EQ(chown(mine.c_str(), kPerson, kPerson), 0);
  ASSERT_EQ(ytest::RunAsUser(kPerson, kPerson, [&] {
              ytest::WriteFile(mine + "/own", ytest::CredentialsScript("\"$1\""));
              return std::string(chmod((mine + "/own").c_str(), 0755) == 0 ? "" : "no mode");
            }),
            "");
  const std::string note = ytest::CredentialsScript("\"$1\"");
  ytest::WriteFile(mine + "/roots", note);
  ASSERT_EQ(CreateFolder(P("roots"), 0755), 0);
  ytest::WriteFile(P("roots/program"), note);
  ASSERT_EQ(CreateFolder(P("shared"), 0755), 0);
  ASSERT_EQ(chown(P("shared").c_str(), 0, kThird), 0);
  ASSERT_EQ(chmod(P("shared").c_str(), 0775), 0);
  ytest::WriteFile(P("shared/program"), note);
  // The person's interpreter, which root's script names in its "#!" line:
  // it is started with the script and the note's path.
  ASSERT_EQ(ytest::RunAsUser(kPerson, kPerson, [&] {
              ytest::WriteFile(mine + "/interpreter", ytest::CredentialsScript("\"$2\""));
              return std::string(chmod((mine + "/interpreter").c_str(), 0755) == 0 ? "" : "no mode");
            }),
            "");
  ytest::WriteFile(P("roots/script"), "#!" + mine + "/interpreter\n");
  for (const std::string& program : {mine + "/roots", P("roots/program"), P("shared/program"), P("roots/script")})
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const struct Case {
    const char* name;
    std::string program;
    std::string credentials;  // empty: not started
  } cases[] = {
      {"the person's program", mine + "/own", personal},
      {"root's program in the person's folder", mine + "/roots", personal},
      {"root's program, root's alone", P("roots/program"), RootsCredentials()},
      {"root's program in a folder of a group's", P("shared/program"), ""},
      {"root's script whose interpreter is the person's", P("roots/script"), personal},
  };
  int index = 0;
  for (const bool wait : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wait ? ", waited" : ", detached"));
      const std::string noted = out + "/" + std::to_string(index++);
      SpawnResult result;
      const int error = Spawn(c.program, {noted}, "", wait, &result);
      if (c.credentials.empty()) {
        EXPECT_EQ(error, EPERM);
        EXPECT_EQ(result.stage, SpawnStage::Changers);
        EXPECT_EQ(result.waited, wait);
        if (wait) {
          EXPECT_EQ(ExitStatus(result), kCannotStartStatus);
        }
        EXPECT_FALSE(Exists(noted));
        continue;
      }
      ASSERT_EQ(error, 0);
      EXPECT_EQ(result.stage, SpawnStage::None);
      EXPECT_EQ(wait ? ytest::ReadFile(noted) : AwaitFile(noted), c.credentials);
    }
  }
  // A process without administrator rights starts what it starts with its
  // own rights, whoever may change it.
  EXPECT_EQ(ytest::RunAsUser(kPerson, kPerson, [&] {
              SpawnResult result;
              if (Spawn(P("shared/program"), {out + "/person"}, "", true, &result) != 0) return std::string("failed");
              return ytest::ReadFile(out + "/person");
            }),
            ytest::Credentials(kPerson, kPerson, {kPerson}));
}

// A script without an interpreter line runs through /bin/sh, as the
// system's own search runs it, whoever starts it and however it is named:
// from a process with administrator rights with the rights of whoever may
// change the script (the shell is root's), its arguments passed on.
TEST(Process, AScriptWithoutAnInterpreterLineRunsThroughTheShell) {
  if (geteuid() != 0) GTEST_SKIP() << "the rule belongs to a process with administrator rights";
  const Reaper reaper;
  constexpr uid_t kPerson = 65534;
  UserAccount person;
  ASSERT_TRUE(FindUserAccount(kPerson, &person));
  const std::string out = NotesFolder();
  std::string body = ytest::CredentialsScript("\"$1\"");
  body.erase(0, body.find('\n') + 1);
  ASSERT_EQ(CreateFolder(P("roots"), 0755), 0);
  ytest::WriteFile(P("roots/plain-roots"), body);
  ASSERT_EQ(chmod(P("roots/plain-roots").c_str(), 0755), 0);
  const std::string mine = P("mine");
  ASSERT_EQ(CreateFolder(mine, 0755), 0);
  ASSERT_EQ(chown(mine.c_str(), kPerson, kPerson), 0);
  ASSERT_EQ(ytest::RunAsUser(kPerson, kPerson, [&] {
              ytest::WriteFile(mine + "/plain-own", body);
              return std::string(chmod((mine + "/plain-own").c_str(), 0755) == 0 ? "" : "no mode");
            }),
            "");
  const std::string roots = RootsCredentials();
  const std::string personal = ytest::Credentials(kPerson, person.gid, GroupsOf(person));
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (P("roots") + ":" + mine + ":" + savedPath).c_str(), 1);
  const struct Case {
    const char* name;
    std::string program;
    bool asPerson;
    std::string credentials;
  } cases[] = {
      {"root's script by name", "plain-roots", false, roots},
      {"the person's script by name", "plain-own", false, personal},
      {"root's script by its path", P("roots/plain-roots"), false, roots},
      {"root's script by name, started by the person", "plain-roots", true,
       ytest::Credentials(kPerson, kPerson, {kPerson})},
  };
  int index = 0;
  for (const bool wait : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (wait ? ", waited" : ", detached"));
      const std::string noted = out + "/" + std::to_string(index++);
      const auto start = [&] {
        SpawnResult result;
        const int error = Spawn(c.program, {noted}, "", wait, &result);
        if (error != 0) return "not started: " + std::to_string(error) + " at " + std::to_string(int(result.stage));
        if (wait && ExitStatus(result) != 0) return "ended with " + std::to_string(ExitStatus(result));
        return std::string();
      };
      EXPECT_EQ("", c.asPerson ? ytest::RunAsUser(kPerson, kPerson, start) : start());
      EXPECT_EQ(wait ? (Exists(noted) ? ytest::ReadFile(noted) : "none") : AwaitFile(noted), c.credentials);
    }
  }
  setenv("PATH", savedPath.c_str(), 1);
}

TEST(Process, ShellWords) {
  struct Case {
    const char* text;
    const char* word;
  } cases[] = {
      {"plain", "plain"},
      {"/usr/bin/x-y_z.1,a=b:c@d%e+f", "/usr/bin/x-y_z.1,a=b:c@d%e+f"},
      {"a b", "\"a b\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"$HOME", "\"\\$HOME\""},
      {"`id`;x", "\"\\`id\\`;x\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"it's", "\"it's\""},
      {"ü", "\"ü\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuote(c.text), c.word) << c.text;
  EXPECT_EQ(ShellCommandLine("/Apps/My App/run", {"-x", "a b", ""}), "\"/Apps/My App/run\" -x \"a b\" \"\"");
  EXPECT_EQ(ShellCommandLine("run", {}), "run");

  // What the shell makes of the words is the original text.
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.push_back(c.text);
  std::string line = ShellCommandLine("printf", {"[%s]"});
  for (const std::string& t : texts) line += " " + ShellQuote(t);
  SpawnResult result;
  ASSERT_EQ(Spawn("/bin/sh", {"-c", line + " > out"}, ytest::TempDir(), true, &result), 0);
  std::string expected;
  for (const std::string& t : texts) expected += "[" + t + "]";
  EXPECT_EQ(ytest::ReadFile("out"), expected);
}

// PATH is the test's own folders and the process does not count as root.
class YElevationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (P("empty") + ":" + P("bin") + ":" + P("later")).c_str(), 1);
    SetRunsAsRootForTesting(0);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    SetRunsAsRootForTesting(-1);
  }

  // Starts the program, reads its output to the end and finishes.
  ElevationStage Run(const std::string& program, std::string* output) {
    ElevatedProcess process;
    int error = 0;
    ElevationStage stage = StartElevated(program, "arg", &process, &error);
    if (stage != ElevationStage::None) return stage;
    char buffer[64];
    ssize_t n;
    while ((n = read(process.output, buffer, sizeof buffer)) > 0) output->append(buffer, (size_t)n);
    return FinishElevated(process, !output->empty());
  }

 private:
  std::string savedPath_;
};

// pkexec is asked only for a program that only the administrator may
// change: the test's programs are the administrator's in a run with
// administrator rights alone.
constexpr char kPkexecNeedsRoot[] = "pkexec runs only the administrator's programs, and the test's are the runner's";

TEST_F(YElevationTest, FindProgramTakesTheFirstExecutableFileAlongPath) {
  ytest::WriteFile(P("bin/tool"), "not executable");
  ASSERT_EQ(CreateFolder(P("empty"), 0755), 0);
  ASSERT_EQ(CreateFolder(P("empty/tool2"), 0755), 0);  // a folder is no program
  WriteScript(P("later/tool"), "exit 0");
  WriteScript(P("later/tool2"), "exit 0");
  EXPECT_EQ(P("later/tool"), FindProgram("tool"));
  EXPECT_EQ(P("later/tool2"), FindProgram("tool2"));
  EXPECT_EQ("", FindProgram("absent"));
}

TEST_F(YElevationTest, PkexecRunsTheProgramWithItsArgument) {
  if (geteuid() != 0) GTEST_SKIP() << kPkexecNeedsRoot;
  WriteScript(P("bin/pkexec"), "printf '%s,' \"$@\" > \"$0.args\"; exec \"$@\"");
  WriteScript(P("prog"), "printf 'out:%s' \"$1\"");
  std::string output;
  EXPECT_EQ(ElevationStage::None, Run(P("prog"), &output));
  EXPECT_EQ("out:arg", output);
  // pkexec is asked for the program itself; the session follows the first
  // argument.
  const std::string arguments = ytest::ReadFile(P("bin/pkexec.args"));
  EXPECT_EQ(0u, arguments.find(P("prog") + ",arg,--session:HOME=" + ytest::HomeDir() + ",")) << arguments;
  std::string folder;
  ASSERT_EQ(0, GetCurrentFolder(&folder));
  for (const std::string& item : {"--session:YLIB_ROOT=" + ytest::RootDir(), "--session:PWD=" + folder})
    EXPECT_NE(std::string::npos, arguments.find("," + item + ",")) << item << " in " << arguments;
  EXPECT_EQ(std::string::npos, arguments.find("/usr/bin/env")) << arguments;
}

// A program someone besides the administrator may change would hand them
// the administrator's rights: pkexec is not asked for it.
TEST_F(YElevationTest, PkexecIsNeverAskedForAProgramAPersonMayChange) {
  WriteScript(P("bin/pkexec"), "printf '%s,' \"$@\" > \"$0.args\"; exec \"$@\"");
  const struct {
    const char* name;
    const char* program;
    const char* owned;  // made the person's (uid 65534)
    mode_t folderMode;
  } cases[] = {
      {"the person's program", "mine/prog", "mine/prog", 0755},
      {"in the person's folder", "folder/prog", "folder", 0755},
      {"in a folder anyone may write to", "open/prog", nullptr, 0777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = P(c.program);
    const std::string folder = program.substr(0, program.rfind('/'));
    ASSERT_EQ(CreateFolder(folder, 0755), 0);
    WriteScript(program, "printf ran");
    ASSERT_EQ(0, chmod(folder.c_str(), c.folderMode));
    // Without administrator rights what the test makes is a person's already.
    if (c.owned != nullptr && geteuid() == 0) {
      ASSERT_EQ(0, chown(P(c.owned).c_str(), 65534, 65534));
    }
    std::string output;
    EXPECT_EQ(ElevationStage::Changeable, Run(program, &output));
    EXPECT_EQ("", output);
    EXPECT_NE(0, access(P("bin/pkexec.args").c_str(), F_OK));
  }
}

TEST_F(YElevationTest, RefusalIsTheStatusOfPkexecWithoutOutput) {
  if (geteuid() != 0) GTEST_SKIP() << kPkexecNeedsRoot;
  WriteScript(P("prog"), "printf x");
  const struct {
    const char* pkexec;
    ElevationStage stage;
  } cases[] = {
      {"exit 126", ElevationStage::Refused},
      {"exit 127", ElevationStage::Refused},
      {"exit 1", ElevationStage::None},
      {"\"$@\"; exit 126", ElevationStage::None},
  };
  for (const auto& c : cases) {
    WriteScript(P("bin/pkexec"), c.pkexec);
    std::string output;
    EXPECT_EQ(c.stage, Run(P("prog"), &output)) << c.pkexec;
  }
}

TEST_F(YElevationTest, UnavailableAndUnstartable) {
  WriteScript(P("prog"), "exit 0");
  std::string output;
  EXPECT_EQ(ElevationStage::Unavailable, Run(P("prog"), &output));
  SetRunsAsRootForTesting(1);
  EXPECT_EQ(ElevationStage::None, Run(P("prog"), &output));
  ElevatedProcess process;
  int error = 0;
  EXPECT_EQ(ElevationStage::Start, StartElevated(P("missing"), "arg", &process, &error));
  EXPECT_EQ(ENOENT, error);
  EXPECT_EQ(-1, process.pid);
  // A script whose interpreter is missing fails at exec.
  ytest::WriteFile(P("broken"), "#!/nonexistent/shell\n");
  ASSERT_EQ(SetFileMode(P("broken"), 0755), 0);
  EXPECT_EQ(ElevationStage::Start, StartElevated(P("broken"), "arg", &process, &error));
  EXPECT_EQ(ENOENT, error);
}

}  // namespace
