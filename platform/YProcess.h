#pragma once
#include <functional>
#include <string>
#include <vector>

// Starting other programs, opening bundles and URLs, and shell command lines.
// Texts are UTF-8 and reach the kernel unchanged.
namespace YPlatform {

// A child that cannot start its program ends with this exit status.
constexpr int kCannotStartStatus = 100;

// Where starting a program went wrong.
enum class SpawnStage {
  None,
  Prepare,  // a text holds a NUL, or the pipe could not be made
  Fork,     // no process could be created
  Folder,   // the child could not enter its working folder
  Exec,     // the program could not be run
  Changers, // more than one person, or a group or anyone, may change the
            // program: no single person's rights can be named to run it with
  Rights,   // the child could not take on the rights of the one to run it as
  AnotherPerson,  // the thread acts as a person, and another person may
                  // change the program
};

struct SpawnResult {
  SpawnStage stage = SpawnStage::None;
  int error = 0;        // errno of that stage
  bool waited = false;  // the child was waited for and has ended
  int status = 0;       // its wait status (WIFEXITED, WEXITSTATUS, ...)
};

// Runs `program` with `arguments` (argv[0] is `program` as given; a name
// without '/' is searched along PATH), in `folder` unless it is empty.
// A file the kernel cannot run (a script without an interpreter line) runs
// through /bin/sh, as the system's search runs it. Returns 0 once the
// program runs, or the errno of the failing stage. A
// child that cannot start ends with kCannotStartStatus, but the failure is
// reported through a close-on-exec pipe, so a program that itself exits with
// that status is told apart. With `wait` the call returns when the child has
// ended; without, the program runs detached and nothing waits for it.
// In a process with administrator rights the child runs with the whole
// rights (user, group, groups) of whoever may change the program's file,
// and the interpreter its "#!" line names (platform/YFileChanger.h), taken
// on before exec: a person's, or the person's the calling thread acts as
// (platform/YActingUser.h); the administrator's only where nobody else may
// change it and the thread acts as nobody. Where no single person can be
// named it does not start (SpawnStage::Changers, EPERM), nor where the
// thread acts as a person and another one may change it
// (SpawnStage::AnotherPerson, EPERM). In a run that took a person's session
// (platform/YPersonsRun.h) the child gets the environment of whoever it
// runs as (ProgramEnvironment), otherwise this process's.
int Spawn(const std::string& program, const std::vector<std::string>& arguments,
          const std::string& folder, bool wait, SpawnResult* result);

// The executable of a bundle: in "Contents/MacOS", the one named like the
// bundle (without extensions, letters compared without case), otherwise the
// first executable file by name. ENOENT when there is none.
int BundleExecutable(const std::string& bundle, std::string* executable);
// Runs the bundle's executable detached, without arguments.
int OpenBundle(const std::string& bundle, SpawnResult* result = nullptr);

// The first executable file of that name in the folders of PATH; empty when
// there is none.
std::string FindProgram(const std::string& name);

// Hands a URL to the desktop's opener ("xdg-open" along PATH); ENOENT, and
// nothing happens, when there is none. In a run with administrator rights
// started for a person the opener runs as that person. With a recorder
// installed the URL goes to the recorder instead.
int OpenURL(const std::string& url);
using URLRecorder = std::function<void(const std::string& url)>;
// Installs a recorder for tests; an empty function removes it.
void SetURLRecorder(URLRecorder recorder);

// One word for a POSIX shell: unchanged when it holds only letters, digits and
// the characters _ @ % + = : , . / -; otherwise in double quotation marks with
// " \ $ and ` escaped. The empty text gives "".
std::string ShellQuote(const std::string& text);
// The program and each argument as shell words, joined by blanks.
std::string ShellCommandLine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace YPlatform
