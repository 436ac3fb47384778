#include "platform/YProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/YActingUser.h"
#include "platform/YFileChanger.h"
#include "platform/YFileSystem.h"
#include "platform/YPersonsRun.h"
#include "platform/YRootRights.h"
#include "platform/YUserAccounts.h"

extern char** environ;

namespace YPlatform {

namespace {

bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// What a child that failed to start tells its parent through the pipe.
struct StartReport {
  int stage;
  int error;
};

// Only async-signal-safe calls from here on: the parent may have threads.
void ReportAndExit(int pipe, SpawnStage stage, int error) {
  StartReport report{(int)stage, error};
  ssize_t ignored = write(pipe, &report, sizeof report);
  (void)ignored;
  _exit(kCannotStartStatus);
}

// Whom the child becomes before its program starts.
struct ChildRights {
  bool become = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
  std::string path;  // the program found along PATH, when it was searched
};

// The program's file as the child will run it: after entering folder.
std::string ProgramFile(const std::string& program, const std::string& folder) {
  if (program[0] == '/') return program;
  std::string base = folder;
  if (base.empty() || base[0] != '/') {
    char* current = getcwd(nullptr, 0);
    if (current == nullptr) return std::string();
    base = std::string(current) + (base.empty() ? "" : "/" + base);
    free(current);
  }
  return base + "/" + program;
}

// The calling thread's own file rights: those of the person it acts as.
void ThreadRights(ChildRights* rights) {
  rights->become = true;
  rights->uid = ThreadFileUser();
  rights->gid = gid_t(setfsgid(gid_t(-1)));
  const int count = getgroups(0, nullptr);
  rights->groups.resize(count > 0 ? size_t(count) : 0);
  if (count > 0) rights->groups.resize(size_t(std::max(0, getgroups(count, rights->groups.data()))));
}

// Decides, before the fork, whom the child of a process with
// administrator rights becomes; SpawnStage::None or the stage that ends
// the start, with its errno.
SpawnStage DecideRights(const std::string& program, const std::string& folder, ChildRights* rights, int* error) {
  if (!HasRootRights()) return SpawnStage::None;
  std::string path;
  if (program.find('/') == std::string::npos) {
    // The file the search finds is the one looked at and the one run.
    path = rights->path = FindProgram(program);
    if (path.empty()) {
      *error = ENOENT;
      return SpawnStage::Exec;
    }
  } else {
    path = ProgramFile(program, folder);
  }
  FileChanger changer;
  if ((*error = path.empty() ? errno : WhoMayChangeProgram(path, &changer)) != 0) return SpawnStage::Exec;
  const uid_t acting = ThreadFileUser();
  if (changer.kind == FileChanger::Several) {
    *error = EPERM;
    return SpawnStage::Changers;
  }
  // A thread acting as a person, or a run started for one, never starts a
  // program with another person's rights.
  const bool forPerson = acting != 0 || StartedForPerson();
  uid_t worksFor = acting;
  if (acting == 0 && forPerson && !InvokingUid(&worksFor)) worksFor = 0;
  if (changer.kind == FileChanger::Person && forPerson && worksFor != changer.person) {
    *error = EPERM;
    return SpawnStage::AnotherPerson;
  }
  if (acting != 0) {
    ThreadRights(rights);
  } else if (changer.kind == FileChanger::Person) {
    const UserAccount person = OwnerAccount(changer.person, 0);
    rights->become = true;
    rights->uid = changer.person;
    rights->gid = person.gid;
    rights->groups = GroupsOf(person);
  }
  return SpawnStage::None;
}

// The groups first: once the user is a person, the child may no longer
// change them. The system calls themselves, not the library's process-wide
// forms, which are not safe after a fork.
int Become(const ChildRights& rights) {
  if (syscall(SYS_setgroups, rights.groups.size(), rights.groups.empty() ? nullptr : rights.groups.data()) != 0 ||
      syscall(SYS_setresgid, rights.gid, rights.gid, rights.gid) != 0 ||
      syscall(SYS_setresuid, rights.uid, rights.uid, rights.uid) != 0)
    return errno;
  return 0;
}

// The shell that runs a file the kernel cannot run (a script without an
// interpreter line), as the system's own search runs it: "/bin/sh", the
// file, then the program's arguments.
constexpr char kShell[] = "/bin/sh";

// How the child of a process with administrator rights runs its program:
// the file looked at, itself, or through the shell where the kernel cannot
// run it. The shell counts only where it adds no one who may change what
// runs: root's alone, or the one person the child becomes.
struct ChildStart {
  bool exact = false;
  std::vector<char*> shellArguments;
  bool shellAllowed = false;
};

void PrepareExactStart(const std::string& file, const std::vector<char*>& argv, const ChildRights& rights,
                       ChildStart* start) {
  start->exact = true;
  start->shellArguments = {const_cast<char*>(kShell), const_cast<char*>(file.c_str())};
  start->shellArguments.insert(start->shellArguments.end(), argv.begin() + 1, argv.end());
  FileChanger shell;
  start->shellAllowed =
      WhoMayChange(kShell, &shell) == 0 &&
      (shell.kind == FileChanger::Administrator ||
       (shell.kind == FileChanger::Person && rights.become && rights.uid == shell.person));
}

void RunChild(const char* program, char* const* argv, char* const* envp, const char* folder, SpawnStage refusal,
              int refused, const ChildRights& rights, const ChildStart& start, int pipe) {
  if (refusal != SpawnStage::None) ReportAndExit(pipe, refusal, refused);
  if (rights.become) {
    if (int error = Become(rights)) ReportAndExit(pipe, SpawnStage::Rights, error);
  }
  if (folder && chdir(folder) != 0) ReportAndExit(pipe, SpawnStage::Folder, errno);
  char* const* environment = envp != nullptr ? envp : environ;
  if (!start.exact) {
    execvpe(program, argv, environment);
    ReportAndExit(pipe, SpawnStage::Exec, errno);
  }
  execve(start.shellArguments[1], argv, environment);
  if (errno == ENOEXEC) {
    if (!start.shellAllowed) ReportAndExit(pipe, SpawnStage::Changers, EPERM);
    execve(kShell, start.shellArguments.data(), environment);
  }
  ReportAndExit(pipe, SpawnStage::Exec, errno);
}

pid_t WaitChild(pid_t child, int* status) {
  pid_t done;
  do {
    done = waitpid(child, status, 0);
  } while (done < 0 && errno == EINTR);
  return done;
}

std::mutex g_recorderMutex;
URLRecorder& Recorder() {
  static URLRecorder* recorder = new URLRecorder;
  return *recorder;
}

bool SafeShellCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_': case '@': case '%': case '+': case '=': case ':': case ',': case '.': case '/': case '-':
      return true;
    default:
      return false;
  }
}

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = (char)(c + ('a' - 'A'));
  return text;
}

std::string BaseName(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace

int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& folder, bool wait, SpawnResult* result) {
  SpawnResult local;
  SpawnResult& out = result ? *result : local;
  out = SpawnResult();
  auto fail = [&out](SpawnStage stage, int error) {
    out.stage = stage;
    out.error = error;
    return error;
  };

  bool badText = HasNul(program) || HasNul(folder);
  for (const std::string& argument : arguments) badText = badText || HasNul(argument);
  if (badText) return fail(SpawnStage::Prepare, EINVAL);

  // Everything the child needs is built before the fork.
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);
  const char* dir = folder.empty() ? nullptr : folder.c_str();
  ChildRights rights;
  int refused = 0;
  // A refusal is the child's report like any other failure to start.
  const SpawnStage refusal = DecideRights(program, folder, &rights, &refused);
  // The administrator's child runs the very file whose changers were
  // looked at; any other runs what the system's search finds.
  ChildStart start;
  if (HasRootRights() && refusal == SpawnStage::None)
    PrepareExactStart(rights.path.empty() ? program : rights.path, argv, rights, &start);
  // A run for a person hands its programs the environment of whoever they
  // run as, never its own mix of root's and the person's.
  const uid_t runsAs = rights.become ? rights.uid : geteuid();
  std::vector<std::string> environment = ProgramEnvironment(runsAs, rights.become ? rights.gid : getegid());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(&entry[0]);
  envp.push_back(nullptr);
  char* const* childEnvironment = TookSession() || runsAs != geteuid() ? envp.data() : nullptr;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(SpawnStage::Prepare, errno);

  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(fds[0]);
    close(fds[1]);
    return fail(SpawnStage::Fork, error);
  }
  if (child == 0) {
    close(fds[0]);
    if (!wait) {
      // Detached: a grandchild runs the program and this child ends at once,
      // so no process is left for anyone to reap.
      pid_t grandchild = fork();
      if (grandchild < 0) ReportAndExit(fds[1], SpawnStage::Fork, errno);
      if (grandchild > 0) _exit(0);
      setsid();
    }
    RunChild(program.c_str(), argv.data(), childEnvironment, dir, refusal, refused, rights, start, fds[1]);
  }

  close(fds[1]);
  StartReport report{0, 0};
  size_t got = 0;
  while (got < sizeof report) {
    ssize_t n = read(fds[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fds[0]);

  int status = 0;
  if (!wait || got == sizeof report) {
    // The detaching child, or a child that failed to start, ends at once.
    WaitChild(child, &status);
  }
  if (got == sizeof report) {
    if (wait) {
      out.waited = true;
      out.status = status;
    }
    return fail((SpawnStage)report.stage, report.error);
  }
  if (wait) {
    if (WaitChild(child, &status) < 0) return fail(SpawnStage::None, errno);
    out.waited = true;
    out.status = status;
  }
  return 0;
}

int BundleExecutable(const std::string& bundle, std::string* executable) {
  std::string folder = bundle;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string name = folder.substr(folder.rfind('/') + 1);
  folder += "/Contents/MacOS";
  std::vector<DirEntry> entries;
  if (int error = ListFolder(folder, &entries)) return error;
  std::string first;
  for (const DirEntry& entry : entries) {
    std::string path = folder + "/" + entry.name;
    if (entry.info.IsFolder() || access(path.c_str(), X_OK) != 0 || IsFolder(path)) continue;
    if (Lowered(BaseName(entry.name)) == Lowered(BaseName(name))) {
      *executable = path;
      return 0;
    }
    if (first.empty()) first = path;
  }
  if (first.empty()) return ENOENT;
  *executable = first;
  return 0;
}

int OpenBundle(const std::string& bundle, SpawnResult* result) {
  std::string executable;
  if (int error = BundleExecutable(bundle, &executable)) {
    if (result) {
      *result = SpawnResult();
      result->stage = SpawnStage::Exec;
      result->error = error;
    }
    return error;
  }
  return Spawn(executable, {}, std::string(), false, result);
}

int OpenURL(const std::string& url) {
  URLRecorder recorder;
  {
    std::lock_guard<std::mutex> hold(g_recorderMutex);
    recorder = Recorder();
  }
  if (recorder) {
    recorder(url);
    return 0;
  }
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) return ENOENT;
  // An address opens for the person a run with administrator rights works
  // for, as them: the opener follows their settings.
  const InvokingPersonsRights rights;
  if (int error = rights.Error()) return error;
  return Spawn(opener, {url}, std::string(), false, nullptr);
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  for (;;) {
    size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty()) {
      std::string program = folder + "/" + name;
      if (access(program.c_str(), X_OK) == 0 && !IsFolder(program)) return program;
    }
    if (end == std::string::npos) return std::string();
    start = end + 1;
  }
}

void SetURLRecorder(URLRecorder recorder) {
  std::lock_guard<std::mutex> hold(g_recorderMutex);
  Recorder() = std::move(recorder);
}

std::string ShellQuote(const std::string& text) {
  bool safe = !text.empty();
  for (char c : text) safe = safe && SafeShellCharacter(c);
  if (safe) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ShellCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = ShellQuote(program);
  for (const std::string& argument : arguments) line += " " + ShellQuote(argument);
  return line;
}

}  // namespace YPlatform
