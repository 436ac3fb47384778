#pragma once
#include <functional>
#include <string>

// A user database of the test's own for the programs it starts, without a
// test hook: a run with administrator rights started for a person reads
// none, so the person's home can only be named where the system looks for
// it. The child sees, in a mount namespace of its own, the test's file
// mounted over /etc/passwd; the system's file is never changed.
namespace ytest {

// Why children cannot be given such a database here (not root, or a
// container that refuses a mount namespace); empty when they can.
std::string UserDatabaseRefused();

// The system's /etc/passwd with the lines of accounts (name:password:uid:
// gid:comment:home:shell) in place of those of the same uids, and those of
// new uids added, written to "<accounts>.passwd" (readable by anyone, as
// the system's is); returns its path, or empty where accounts cannot be
// read or holds a line of another form.
std::string SystemDatabaseWith(const std::string& accounts);

// In a forked child, before it execs: a private mount namespace where
// /etc/passwd is the file database (made by SystemDatabaseWith). Only
// system calls, so safe after a fork of a process with threads; 0 or the
// errno of the step that failed.
int SeeUserDatabase(const char* database);

// Runs body in a forked child that sees database (SystemDatabaseWith's)
// as the system's user database, and returns what body returned, as
// RunInChild does: code of the test's own process that a run for a person
// runs, which reads no test hook.
std::string RunSeeingUserDatabase(const std::string& database, const std::function<std::string()>& body);

}  // namespace ytest
