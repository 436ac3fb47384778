#pragma once
#include <functional>
#include <string>

// Failure injection for the file layer. Tests run as root, where permissions
// stop nothing, so every file operation of this layer asks here first whether
// it is to fail. A rule fires once and is then gone.
namespace YPlatform {

// The kinds of file operation a rule can be limited to.
enum class FileOp {
  Any,
  Stat,          // reading an item's kind, size, mode or times
  List,          // reading a folder's entries
  Open,          // opening or creating a file
  Read,
  Write,
  Seek,
  Size,          // the size of an open file
  Truncate,      // changing the size of an open file
  Flush,
  CreateFolder,
  Remove,        // deleting a file, a link or an empty folder
  Rename,        // rename and move (both paths are checked)
  SetTimes,
  SetMode,
  Link,          // creating a symbolic link (the link's path is checked)
  ReadLink,
  Enter,         // making a folder the process's current one
};

// After `skip` matching operations on `path` have gone through, the next one
// fails with `error` (an errno value). `op` Any matches every kind. Paths are
// compared as the layer receives them, a trailing '/' aside.
void FailFileOperation(const std::string& path, int error, FileOp op = FileOp::Any, int skip = 0);

// The error value of a rule that ends the process at once (SIGKILL) instead
// of failing the operation: tests of what a killed run leaves behind.
constexpr int kKillProcess = -9;

// The error value of a rule that throws std::bad_alloc from the operation, as
// an allocation beside it would once memory runs out.
constexpr int kOutOfMemory = -12;

// A process started with YLIB_TEST_FILE_FAULT=<kind>,<error>,<path> (kind the
// name above in lower case, error an errno value) has that one rule from its
// first file operation on, so that tests give it to a program they start.

// Drops every rule that has not fired yet.
void ClearFileFaults();

// 0, or the error of the rule that fires for this operation.
int CheckFileFault(const std::string& path, FileOp op);

// Whether any rule waits: a caller that would have to build the path just to
// ask can skip that when none does.
bool AnyFileFaults();

// Test seam, for tests only: the hook is called with the whole path of each
// folder, link or file the layer makes, right after the make and before the item's
// mode or owner is set, so that a test can do there what another user could
// do at that moment (put a link in its place, or in its parent's). An empty
// hook removes it.
void SetMadeHookForTesting(std::function<void(const std::string& path)> hook);
// Called by the layer at that moment.
void MadeForTesting(const std::string& path);

// Test seam, for tests only: the hook is called with the path of each
// operation by name of a process with administrator rights, right after
// the file layer's rule has looked at its way and before the operation,
// so that a test can swap a folder there as another user could at that
// moment. An empty hook removes it.
void SetRuledHookForTesting(std::function<void(const std::string& path)> hook);
// Called by the layer at that moment.
void RuledForTesting(const std::string& path);

}  // namespace YPlatform
