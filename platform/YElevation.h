#pragma once
#include <string>
#include <vector>

// Running a program with administrator rights. The environment variable
// YLIB_ELEVATION chooses how:
//   auto (the default, also when unset or empty): a process that runs as
//     root starts the program directly; otherwise through "pkexec" (found
//     along PATH), which asks the user; without pkexec there is no way.
//   pkexec: always through pkexec.
//   direct: the program runs directly without any rights of its own (a
//     sandbox, the tests and the run command use it).
//   refuse: the rights are always refused.
// Through pkexec the program starts in this process's working folder and
// keeps HOME, YLIB_ROOT, YLIB_WS, YLIB_WS_SCRIPT, YLIB_WS_SCRIPT_WAIT,
// DISPLAY, XAUTHORITY, WAYLAND_DISPLAY and LANG, since pkexec would give it
// root's; no test hook passes. What such a run takes of them is its own
// check (platform/YPersonsRun.h).
namespace YPlatform {

enum class ElevationStage {
  None,         // the program ran
  Unavailable,  // no way to the rights (no pkexec, or an unknown YLIB_ELEVATION)
  Refused,      // the rights were refused (pkexec's refusal, or "refuse")
  Start,        // the program, or pkexec, could not be started
};

enum class ElevationProvider { Auto, Pkexec, Direct, Refuse, Unknown };

// The provider YLIB_ELEVATION names, its letter case ignored.
ElevationProvider ElevationProviderFromEnvironment();

struct ElevatedProcess {
  int pid = -1;
  int output = -1;  // read end of the program's standard output
  bool throughPkexec = false;
};

// Starts `program` with `arguments` under administrator rights, its standard
// output into a pipe; standard input and error are this process's. On None
// the caller reads `output` to its end and then calls FinishElevated; on any
// other stage nothing runs and `error` holds the errno of a Start failure.
ElevationStage StartElevated(const std::string& program, const std::vector<std::string>& arguments,
                             ElevatedProcess* process, int* error);
// The same with one argument.
ElevationStage StartElevated(const std::string& program, const std::string& argument, ElevatedProcess* process,
                             int* error);

// Closes the pipe and waits for the program. Refused when pkexec ended with
// its refusal status (126 or 127) and the program had written nothing
// (`sawOutput` false); None otherwise. `exitStatus`, when given, receives the
// program's exit status (128 plus the signal's number when a signal ended
// it).
ElevationStage FinishElevated(ElevatedProcess& process, bool sawOutput, int* exitStatus = nullptr);

// Whether this process runs as root (effective user 0). YLIB_TEST_PERSON=1
// makes a process count as a person whatever its user (a test hook, not
// read in a run started for a person).
bool RunsAsRoot();

// Test seam: 1 or 0 makes the process count as root or not; -1 asks the
// kernel again.
void SetRunsAsRootForTesting(int state);

}  // namespace YPlatform
