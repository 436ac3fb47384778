#pragma once
#include <sys/types.h>

// Whether this process, or this thread, has root's rights: the one answer
// every step that judges what those rights may touch asks.
namespace YPlatform {

// Root is one of the process's users (its real, effective or saved one):
// it has root's rights now, or may take them back.
bool HasRootRights();

// HasRootRights, unless YLIB_TEST_PERSON=1 makes a process count as a
// person whatever its users (a test hook: read with root's ids only in the
// test form of a program, and never in a run started for a person) or
// SetRunsAsRootForTesting says otherwise.
bool RunsAsRoot();

// Test seam: 1 or 0 makes the process count as root or not; -1 asks the
// kernel again.
void SetRunsAsRootForTesting(int state);

// The thread touches files with root's rights now: its file user is root
// (which only a process that has root's rights may be), acting for nobody
// else.
bool ActsAsRoot();

// The thread acts for someone else, with that account's file rights, in a
// process that has root's rights.
bool ActsForSomeone();

}  // namespace YPlatform
