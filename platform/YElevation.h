#pragma once
#include <string>
#include <vector>

#include "platform/YRootRights.h"

// Running a program with administrator rights. The environment variable
// YLIB_ELEVATION chooses how:
//   auto (the default, also when unset or empty): a process that runs as
//     root starts the program directly; otherwise through "pkexec" (found
//     along PATH), which asks the user; without pkexec there is no way.
//   pkexec: always through pkexec.
//   direct: the program runs directly without any rights of its own (a
//     sandbox, the tests and the run command use it).
//   refuse: the rights are always refused.
// Through pkexec, pkexec is asked for the program itself (the authorisation
// names what runs), and only where nobody but the administrator may change
// it and every folder on its way: anyone else could make it run their own
// code with the rights. The program gets root's environment from pkexec;
// the person's session (the home, display, script, the run's settings and
// the working folder) follows the first argument as session arguments
// (platform/YPersonsRun.h), which the started run checks. No test hook
// passes.
namespace YPlatform {

enum class ElevationStage {
  None,         // the program ran
  Unavailable,  // no way to the rights (no pkexec, or an unknown YLIB_ELEVATION)
  Refused,      // the rights were refused (pkexec's refusal, or "refuse")
  Start,        // the program, or pkexec, could not be started
  Changeable,   // someone besides the administrator may change the program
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

}  // namespace YPlatform
