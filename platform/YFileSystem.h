#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/YFileFaults.h"

// The file system as the framework's file operations need it. Paths are UTF-8
// texts handed to the kernel unchanged; the layer neither makes them absolute
// nor expands "~" (the callers do). Results are errno values: 0 is success.
// Every operation consults the failure hook of YFileFaults.h first.
namespace YPlatform {

enum class FileKind { File, Folder, Link, Other };

struct FileInfo {
  FileKind kind = FileKind::File;
  int64_t size = 0;      // bytes; for a link, the length of its text
  uint16_t mode = 0;     // permission bits (07777)
  uint32_t owner = 0;    // the owner's user id
  // Whole seconds since 1970-01-01 00:00:00 UTC. Where the file system keeps
  // no creation time, `created` is the modification time.
  int64_t created = 0;
  int64_t modified = 0;
  int64_t accessed = 0;

  bool IsFolder() const { return kind == FileKind::Folder; }
};

// The item at path. followLinks false describes a link itself (lstat).
// Where the file layer's rule refuses root's names (below a root folder
// others may write to), the look and ListFolder go through descriptors from
// that folder down and tell what is there; a link they would follow there
// is refused (EACCES).
int GetFileInfo(const std::string& path, FileInfo* info, bool followLinks = true);
// True when the path resolves (links followed) to anything.
bool Exists(const std::string& path);
// True when the path resolves (links followed) to a folder.
bool IsFolder(const std::string& path);

// Times; links are followed. A null pointer leaves that time alone. The
// creation time cannot be changed on this system and is not touched.
int SetFileTimes(const std::string& path, const int64_t* created, const int64_t* modified,
                 const int64_t* accessed);
int GetFileMode(const std::string& path, uint16_t* mode);
// The file at path ends at `size` (cut, or extended with zeros).
int SetFileSize(const std::string& path, int64_t size);
int SetFileMode(const std::string& path, uint16_t mode);

// The process's file mode creation mask; callers apply it to the modes of
// what they create.
uint16_t ProcessUmask();
// Creates one folder (its parent must exist) and gives it exactly `mode`,
// whatever the process's umask says.
int CreateFolder(const std::string& path, uint16_t mode);
// Creates every missing folder along an absolute path; on failure *failed is
// the folder that could not be made.
int CreateFolders(const std::string& path, uint16_t mode, std::string* failed = nullptr);

// Deletes a file, a link (never what it points to) or an empty folder.
int Remove(const std::string& path);
// Deletes an empty folder only.
int RemoveFolder(const std::string& path);

// Renames or moves in one step and never replaces: an existing target gives
// EEXIST. A name that differs only in case is a different name.
int Rename(const std::string& from, const std::string& to);
// Puts `from` in the place of `to` in one step (rename(2)): an existing file
// at `to` is replaced, so readers see either the old or the new file. For
// writers that prepare a file beside its target.
int ReplaceFile(const std::string& from, const std::string& to);

struct DirEntry {
  std::string name;  // within its folder
  FileInfo info;     // of the entry itself: a link is a Link, never its target
};
// The entries of a folder (not "." and ".."), sorted by name: letters compare
// without case first, then byte by byte, so the order never depends on the
// file system. The folder itself may be reached through a link.
int ListFolder(const std::string& path, std::vector<DirEntry>* entries);
// The order ListFolder uses.
bool NameLess(const std::string& a, const std::string& b);

// What went wrong in an operation of several steps.
struct FsError {
  int code = 0;       // errno value, 0 when nothing failed
  std::string path;   // the item the failing step worked on
  FileOp op = FileOp::Any;
  explicit operator bool() const { return code != 0; }
};

// Deletes a folder and everything below it, never following a link: a link is
// removed as a link, and a path that is itself a link or a file is removed
// alone. Entries go in the reverse of a sorted walk that lists each folder
// before its contents, so the path itself goes last; the first failure stops
// the deletion and what was deleted stays deleted.
FsError DeleteTree(const std::string& path);

// Copies the data of one file. An existing `to` is replaced (see
// FileHandle::kCreate); modes and times are not carried over. A mode of 0
// or more is given to the new file through its descriptor (a failure there
// leaves it the mode it was made with).
FsError CopyFileData(const std::string& from, const std::string& to, int mode = -1);

int CreateSymlink(const std::string& target, const std::string& link);
// The text of a link, whole.
int ReadLink(const std::string& path, std::string* target);

// The names of a path's components in order, without empty ones and ".".
std::vector<std::string> PathNames(const std::string& path);

// One text for an absolute path: the part that exists with its links
// resolved, then the rest, with ".", ".." and repeated '/' removed and no
// trailing '/'. A component that cannot be looked at (no permission) is
// taken as it stands. ELOOP after 40 links; EINVAL for a relative path.
int ResolvePath(const std::string& path, std::string* resolved);

// The one form of an absolute path's text with its links kept: repeated
// '/' and "." removed, no trailing '/', and each ".." taking away the
// component before it; a ".." after a link stands for the parent of the
// folder the link leads to, and that much of the text is resolved
// (ResolvePath). EINVAL for a relative path; ELOOP as ResolvePath.
int CleanPath(const std::string& path, std::string* clean);

// The process's current folder, whole.
int GetCurrentFolder(std::string* path);
int SetCurrentFolder(const std::string& path);

// A free name prefix + n + suffix. Sequential: n runs "", "1", "2", ...; an
// existing candidate is deleted first when it can be, so leftovers are reused.
// Otherwise n is drawn from `next` and nothing is deleted; EEXIST when a long
// run of draws finds no free name.
int TemporaryName(const std::string& prefix, const std::string& suffix, bool sequential,
                  const std::function<uint32_t()>& next, std::string* name);

// stdio over a path, for the console-style streams; the failure hook applies.
int OpenStdioFile(const std::string& path, const char* mode, FILE** file);

}  // namespace YPlatform
