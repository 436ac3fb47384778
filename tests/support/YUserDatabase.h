#pragma once
#include <functional>
#include <string>

// A user database of the test's own for the programs it starts, without a
// test hook: a run with administrator rights started for a person reads
// none, so the person's home can only be named where the system looks for
// it. The child sees, in a mount namespace of its own, the system's /etc
// with the test's passwd over it (a read-only overlay of the whole folder:
// the system may replace its files by a rename meanwhile, as it does when
// accounts come and go, and the child's view holds); the system's files
// are never changed.
namespace ytest {

// Why children cannot be given such a database here (not root, or a
// container that refuses a mount namespace); empty when they can.
std::string UserDatabaseRefused();

// The system's /etc/passwd with the lines of accounts (name:password:uid:
// gid:comment:home:shell) in place of those of the same uids, and those of
// new uids added, written to "passwd" in the folder "<accounts>.etc" (root's,
// readable by anyone, as the system's are); returns the folder, or empty
// where accounts cannot be read or holds a line of another form.
std::string SystemDatabaseWith(const std::string& accounts);

// In a forked child, before it execs: a private mount namespace where /etc
// is the system's with the files of database (SystemDatabaseWith's folder)
// over it. Only system calls, so safe after a fork of a process with
// threads; 0 or the errno of the step that failed (EINVAL for a folder
// name with ':', ',' or a backslash, which the overlay's options cannot hold).
int SeeUserDatabase(const char* database);

// Runs body in a forked child that sees database (SystemDatabaseWith's)
// as the system's user database, and returns what body returned, as
// RunInChild does: code of the test's own process that a run for a person
// runs, which reads no test hook.
std::string RunSeeingUserDatabase(const std::string& database, const std::function<std::string()>& body);

}  // namespace ytest
