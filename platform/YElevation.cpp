/*
 * Runs a program directly or through pkexec, as the chosen provider says, and hands the caller its
 * process id and a pipe with its output. StartElevated settles the provider, builds the argument
 * list and checks the program before StartWithOutput forks. ElevatedProcess carries the child from
 * there to FinishElevated, which must follow a successful start because it closes the pipe and
 * reaps the child.
 */
#include "platform/YElevation.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/YFileChanger.h"
#include "platform/YFileSystem.h"
#include "platform/YPersonsRun.h"
#include "platform/YProcess.h"
#include "platform/YSystemFolders.h"

namespace YPlatform {

namespace {

// Only async-signal-safe calls in the child: the parent may have threads.
[[noreturn]] void ChildFailed(int report) {
  // Saved first, since write may itself change errno.
  const int error = errno;
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers copied from the parent.
  _exit(127);
}

// Forks and runs argv[0] with its standard output into a new pipe. 0, or
// the errno of the step that failed (an exec failure comes back through a
// close-on-exec pipe).
int StartWithOutput(std::vector<std::string> texts, ElevatedProcess* process) {
  // Built before the fork because allocating memory is not async-signal-safe. The pointers refer
  // into `texts`, which must stay unchanged until execv.
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);
  int output[2], report[2];
  if (pipe2(output, O_CLOEXEC) != 0) return errno;
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    close(output[0]);
    close(output[1]);
    return error;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (dup2(output[1], STDOUT_FILENO) < 0) ChildFailed(report[1]);
    execv(argv[0], argv.data());
    ChildFailed(report[1]);
  }
  const int forkError = errno;
  // While the parent held this write end, the caller would never read to the end of the output;
  // likewise the read below would never end if report[1] stayed open.
  close(output[1]);
  close(report[1]);
  if (child < 0) {
    close(output[0]);
    close(report[0]);
    return forkError;
  }
  int error = 0;
  ssize_t got;
  // Blocks until the child's exec succeeds, which closes the pipe and gives 0 bytes, or until the
  // child sends its errno.
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == (ssize_t)sizeof error) {
    close(output[0]);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A reported 0 becomes ECHILD, since returning 0 would mean success.
    return error != 0 ? error : ECHILD;
  }
  process->pid = child;
  process->output = output[0];
  return 0;
}

// Folds only `a`, so `b` must be lower case. The last comparison rejects prefixes: "aut" against
// "auto" ends as 0 against 'o'.
bool SameNoCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    if (x != *b) return false;
  }
  return *a == *b;
}

}  // namespace

ElevationProvider ElevationProviderFromEnvironment() {
  const char* value = std::getenv("YLIB_ELEVATION");
  if (value == nullptr || *value == 0 || SameNoCase(value, "auto")) return ElevationProvider::Auto;
  if (SameNoCase(value, "pkexec")) return ElevationProvider::Pkexec;
  if (SameNoCase(value, "direct")) return ElevationProvider::Direct;
  if (SameNoCase(value, "refuse")) return ElevationProvider::Refuse;
  return ElevationProvider::Unknown;
}

ElevationStage StartElevated(const std::string& program, const std::vector<std::string>& arguments,
                             ElevatedProcess* process, int* error) {
  *process = ElevatedProcess();
  *error = 0;
  const ElevationProvider provider = ElevationProviderFromEnvironment();
  if (provider == ElevationProvider::Unknown) return ElevationStage::Unavailable;
  if (provider == ElevationProvider::Refuse) return ElevationStage::Refused;
  std::vector<std::string> texts;
  if (provider == ElevationProvider::Direct || (provider == ElevationProvider::Auto && RunsAsRoot())) {
    texts = {program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
  } else {
    const std::string pkexec = FindProgram("pkexec");
    if (pkexec.empty()) return ElevationStage::Unavailable;
    FileChanger changer;
    if (const int failed = WhoMayChange(program, &changer)) {
      *error = failed;
      return ElevationStage::Start;
    }
    if (changer.kind != FileChanger::Administrator) return ElevationStage::Changeable;
    texts = {pkexec, program};
    // With arguments {"a", "b"} the list becomes pkexec, program, a, the session arguments, b.
    if (!arguments.empty()) texts.push_back(arguments[0]);
    const std::vector<std::string> session = SessionArguments();
    texts.insert(texts.end(), session.begin(), session.end());
    if (!arguments.empty()) texts.insert(texts.end(), arguments.begin() + 1, arguments.end());
    process->throughPkexec = true;
  }
  // Tested here, since through pkexec a program that cannot run would look
  // like a refusal.
  if (program.empty() || IsFolder(program)) {
    *error = EACCES;
    return ElevationStage::Start;
  }
  if (access(program.c_str(), X_OK) != 0) {
    *error = errno;
    return ElevationStage::Start;
  }
  if (const int failed = StartWithOutput(texts, process)) {
    *error = failed;
    process->pid = -1;
    process->output = -1;
    return ElevationStage::Start;
  }
  return ElevationStage::None;
}

ElevationStage StartElevated(const std::string& program, const std::string& argument, ElevatedProcess* process,
                             int* error) {
  return StartElevated(program, std::vector<std::string>{argument}, process, error);
}

ElevationStage FinishElevated(ElevatedProcess& process, bool sawOutput, int* exitStatus) {
  // Closed before the wait, so that a program still writing gets a write error instead of blocking
  // on a full pipe.
  if (process.output >= 0) close(process.output);
  process.output = -1;
  int status = 0;
  // waitpid with -1 would reap any child. Without a process, status stays 0 and the result is
  // None.
  if (process.pid > 0) {
    while (waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  process.pid = -1;
  // A program ended by signal 9 gives 137.
  if (exitStatus != nullptr) *exitStatus = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  if (process.throughPkexec && !sawOutput && WIFEXITED(status) &&
      (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
    return ElevationStage::Refused;
  return ElevationStage::None;
}

}  // namespace YPlatform
