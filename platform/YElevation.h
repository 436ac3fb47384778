#pragma once
#include <string>

// Running a program with administrator rights. They are granted at once when
// this process runs as root; otherwise the program runs through "pkexec"
// (found along PATH), which asks the user. The program keeps this process's
// HOME, YLIB_ROOT, DISPLAY, XAUTHORITY and LANG, since pkexec would give it
// root's.
namespace YPlatform {

enum class ElevationStage {
  None,         // the program ran
  Unavailable,  // neither root nor pkexec: no way to the rights
  Refused,      // pkexec ended without running the program (the user said no)
  Start,        // the program, or pkexec, could not be started
};

struct ElevatedProcess {
  int pid = -1;
  int output = -1;  // read end of the program's standard output
  bool throughPkexec = false;
};

// Starts `program` with the single `argument` under administrator rights,
// its standard output into a pipe. On None the caller reads `output` to its
// end and then calls FinishElevated; on any other stage nothing runs and
// `error` holds the errno of a Start failure.
ElevationStage StartElevated(const std::string& program, const std::string& argument, ElevatedProcess* process,
                             int* error);

// Closes the pipe and waits for the program. Refused when pkexec ended with
// its refusal status (126 or 127) and the program had written nothing
// (`sawOutput` false); None otherwise.
ElevationStage FinishElevated(ElevatedProcess& process, bool sawOutput);

// Test seam: 1 or 0 makes the process count as root or not; -1 asks the
// kernel again.
void SetRunsAsRootForTesting(int state);

}  // namespace YPlatform
