#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// What a process holds open, seen from outside: a test reads /proc of a
// program it started, as the administrator, and asks a real second user
// whether they could have opened the same.
namespace ytest {

// The processes whose parent is parent, as the kernel lists them now.
std::vector<pid_t> ChildrenOf(pid_t parent);

// The state letter of process pid ('R', 'S', 'Z' for one that ended and
// awaits its parent's wait, ...); 0 where it is gone.
char ProcessState(pid_t pid);

// The effective user of process pid; -1 where it is gone.
long EffectiveUserOf(pid_t pid);

// Waits until process pid sleeps in a wait for its descriptors (poll), as
// a lock's keeper does once it has set itself up, up to a generous
// deadline: what it holds is looked at only then. False where it ended or
// did not wait so by the deadline.
bool AwaitPolling(pid_t pid);

// Whether process pid holds a descriptor of the file at path now.
bool HoldsOpen(pid_t pid, const std::string& path);

// Waits until no process but this one holds the lock of a file below
// folder (named there, or made or removed there): a run's keeper removes
// the run's lock file, still holding it, a moment after the run has ended,
// so a test that looks for the file or its folder waits for this first.
// Each holder is waited for until it has ended, by a descriptor of its
// own, up to a generous deadline. Empty, or the process that held on past
// it and what it holds.
std::string AwaitLockHolders(const std::string& folder);

// Each file or folder that process pid holds a descriptor of which the user
// uid (group gid, no other groups) could not open themselves with the same
// access (read, write, both, or a path only), from the process's own view
// of the machine (its mount namespace and root folder), one line each:
// "<descriptor> <path> <access>: <why>". Pipes, sockets and other objects
// without a name are no files. Empty where every one is the user's to open.
std::vector<std::string> HeldBeyond(pid_t pid, uid_t uid, gid_t gid);

}  // namespace ytest
