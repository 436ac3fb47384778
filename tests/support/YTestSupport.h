#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Every test case runs inside a fresh temporary folder of its own; HOME and
// YLIB_ROOT point into it and the working folder is set to it.
namespace ytest {

// The current test's temporary folder (absolute, no trailing slash).
const std::string& TempDir();
// HOME of the current test: TempDir() + "/home".
std::string HomeDir();
// YLIB_ROOT of the current test: TempDir() + "/root".
std::string RootDir();

// Writes bytes to a file below TempDir() (relative paths) or at an absolute path.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Forks; the child runs prepare (an error text, or empty to go on), then
// body, and sends its result back through a pipe; returns that result (an
// escaped exception's what(), or a line saying how the child ended).
std::string RunInChild(const std::function<std::string()>& prepare, const std::function<std::string()>& body);

// Reads what the child writes to fd until every writer closes it, closes
// fd and waits for the child: its exit status, or -1 where it did not exit.
int CollectChild(pid_t child, int fd, std::string* output);

// Runs body in a forked child whose address space may grow by at most
// extraBytes beyond what it holds at the fork, and returns what body returned
// (an escaped exception's what(), or a line saying how the child ended). A
// reader that allocates what a hostile header declares fails here instead of
// taking the machine's memory.
std::string RunWithMemoryLimit(const std::function<std::string()>& body, size_t extraBytes = size_t(256) << 20);

// Runs body in a forked child that has become the user uid with the group
// gid and no other groups (setgroups, setresgid, setresuid: a real second
// user, whose every file access the kernel checks), and returns what body
// returned, as RunWithMemoryLimit does. The test's temporary folder is made
// 0755 first, so that the user can reach what the test gives them.
std::string RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& body);

// Mode and owner of a file itself, never what a link leads to ("0600
// 65534"); "none" where there is none.
std::string ModeAndOwner(const std::string& path);

// The lines of /proc/<pid>/status that name the users, groups and groups
// list of a process that runs as uid (real, effective, saved and file
// system alike) with gid and groups (in any order).
std::string Credentials(uid_t uid, gid_t gid, std::vector<gid_t> groups);
// A shell script that writes those lines of its own process to the file
// the shell word `file` names, then makes "<file>.done" beside it.
std::string CredentialsScript(const std::string& file);

// Whether condition came true within a generous deadline (two minutes),
// looked at again every few milliseconds: for a state that nothing but a
// look tells, such as a process's in /proc.
bool WaitUntil(const std::function<bool()>& condition);

// Processor time of the calling thread, in seconds: a bound on the work a
// call does, which other work on a busy machine does not inflate.
double ThreadSeconds();

// The seconds since 2001-01-01 00:00:00 UTC, as the absolute clock counts
// them (YLIB_TEST_ABSOLUTE_TIME), of a UTC time "YYYY-MM-DD HH:MM:SS";
// throws for another form.
double AbsoluteSeconds(const std::string& utc);
// The environment entry that pins a child's absolute clock at that time.
std::string AbsoluteTimeHook(const std::string& utc);

}  // namespace ytest
