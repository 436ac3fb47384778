#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/YFileRights.h"
#include "platform/YFileSystem.h"

// A folder reached without following symbolic links, and the operations on
// its entries that never follow one either: what a writer needs whose paths
// come from data it does not trust (the installation engine). Results are
// errno values; every operation consults the failure hook with the entry's
// whole path.
namespace YPlatform {

// Device and inode of a file, and when it was made (nanoseconds since
// 1970; -1 where the file system keeps no such time).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t born = -1;
};
// The identity of an open file.
int IdentityOf(int fd, FileIdentity* identity);

class SafeFolder {
 public:
  SafeFolder() = default;
  ~SafeFolder();
  SafeFolder(const SafeFolder&) = delete;
  SafeFolder& operator=(const SafeFolder&) = delete;

  // Asked with a folder's path before the walk makes it, when the folder is
  // not there yet: a non-zero errno stops the walk there (a caller that
  // notes what it makes before it exists).
  using BeforeMaking = std::function<int(const std::string& path)>;
  // With it, the walk makes a missing folder under its name followed by
  // suffix (where an entry has that name, the first free one of suffix
  // followed by "-2", "-3", ... up to kMostWorkNames: nothing there is
  // removed), tells known its path and identity, and only then renames it to
  // its name (never over one that appeared meanwhile; the failure hook's
  // Rename on the path): a caller that notes what it makes knows the folder
  // by its identity before it has its name. A non-zero errno from known
  // removes the folder and stops the walk.
  // With own, a folder made in one the caller made itself (own says so,
  // or this walk made it) and that only its owner may write to can hold
  // nothing of anyone else's: it is made under its own name at once (the
  // making fails on anything there) and known told after (the failure
  // hook's SetMode on the path between the two). The rename's cost grows with
  // the folder's depth; a deep tree pays it once, at its top.
  static constexpr int kMostWorkNames = 1000;
  struct Naming {
    std::string suffix;
    std::function<int(const std::string& path, const FileIdentity& identity)> known;
    std::function<bool(const std::string& folder)> own = nullptr;
  };

  // Opens the absolute folder path. The part of the path up to anchor (a
  // folder the caller trusts, itself a prefix of path) is opened as the
  // system resolves it, under the file layer's rule (EACCES for an anchor
  // below a folder of root's that others may write to, with root's
  // rights); every folder below it is opened with openat and
  // O_NOFOLLOW, so a link there gives ELOOP (and *blocked names it). With
  // create, missing folders are made with exactly mode; each made folder is
  // appended to *made.
  int Open(const std::string& anchor, const std::string& path, bool create, uint16_t mode,
           std::vector<std::string>* made = nullptr, std::string* blocked = nullptr,
           const BeforeMaking* beforeMaking = nullptr, const Naming* naming = nullptr);
  // The same below a folder already open (itself a prefix of path): only
  // the folders under it are walked.
  int OpenFrom(const SafeFolder& from, const std::string& path, bool create, uint16_t mode,
               std::vector<std::string>* made = nullptr, std::string* blocked = nullptr,
               const BeforeMaking* beforeMaking = nullptr, const Naming* naming = nullptr);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // This folder joined with name.
  std::string Join(const std::string& name) const;

  // The entry itself (lstat); ENOENT when there is none.
  int Info(const std::string& name, FileInfo* info) const;
  // A new file that must not exist yet, open for writing and reading back,
  // with mode whatever the umask says. A caller that knows the umask passes
  // it: when it takes nothing from mode, the mode is not set again.
  int CreateFile(const std::string& name, uint16_t mode, int* fd, uint16_t umask = 07777) const;
  // A new file without a name in the folder, open as CreateFile opens one,
  // until Name gives it name (the failure hook's Open on name);
  // EOPNOTSUPP where the file system cannot make one.
  int CreateUnnamed(const std::string& name, uint16_t mode, int* fd, uint16_t umask = 07777) const;
  // Names the file CreateUnnamed made: EEXIST when name is taken (the
  // failure hook's Rename on name). The file is linked by its descriptor
  // (the hook's Link on name refuses that), else through kOwnDescriptors
  // (the hook's Open on it refuses that); EOPNOTSUPP, with nothing named,
  // when neither way is open to the process.
  int Name(int fd, const std::string& name) const;
  static constexpr const char* kOwnDescriptors = "/proc/self/fd";
  // An existing regular file, open for reading (and writing, with
  // writable); a link gives ELOOP.
  int OpenFile(const std::string& name, int* fd, bool writable = false) const;
  // replace false: EEXIST when to exists.
  int Rename(const std::string& from, const std::string& to, bool replace) const;
  // A file or a link, never what it points to.
  int Unlink(const std::string& name) const;
  int MakeFolder(const std::string& name, uint16_t mode) const;
  // An empty folder only.
  int RemoveFolder(const std::string& name) const;
  int MakeLink(const std::string& target, const std::string& name) const;
  // A second name to for the entry from (a link itself, not what it points
  // to): EEXIST when to is taken (the failure hook's Link on to).
  int HardLink(const std::string& from, const std::string& to) const;
  int ReadLink(const std::string& name, std::string* target) const;
  // The names in the folder, "." and ".." aside, in no order.
  int List(std::vector<std::string>* names) const;
  // Puts every written block of the folder's whole file system on the disk
  // (one call for many files); the hook's Flush on the folder.
  int SyncFileSystem() const;
  // The folder's device number, to sync each file system once.
  int Device(uint64_t* device) const;
  // The user the folder belongs to.
  int Owner(uint32_t* uid) const;
  // The entry itself (never what a link points to): what tells one file
  // from another that later takes its name.
  int Identity(const std::string& name, FileIdentity* identity) const;
  // The folder's own.
  int Identity(FileIdentity* identity) const;
  // *fixed: the entry's name cannot change, whoever asks: the file system
  // marks it or this folder immutable or append-only.
  int Fixed(const std::string& name, bool* fixed) const;
  // Bytes free for an unprivileged writer on the folder's file system.
  int FreeSpace(int64_t* bytes) const;

 private:
  // Walks from fd (open on base, handed over) down to path.
  int Walk(int fd, const std::string& base, const std::string& path, bool create, uint16_t mode,
           std::vector<std::string>* made, std::string* blocked, const BeforeMaking* beforeMaking,
           const Naming* naming);
  // 0, or the error of a file fault set for name in this folder.
  int FaultAt(const std::string& name, FileOp op) const;
  int fd_ = -1;
  std::string path_;
  FolderOwner owner_;
};

// Finishes an item just made under name in dirfd (whose whole path is path):
// opens it without following a link, checks that it is a folder (mode >= 0)
// or a link (mode -1) of this thread's file owner, that is the one just made,
// and only then sets mode (a folder's) and the owner-giving through that
// descriptor, never by its name again. ELOOP, ENOTDIR or EPERM when
// something else took the name meanwhile, which is then left alone. With
// fd, a folder stays open for the caller (read-only), else it is closed.
int SettleMade(int dirfd, const std::string& name, const std::string& path, int mode, int* fd = nullptr);

// Writes all count bytes to an open file; path is for the failure hook.
int WriteAll(int fd, const void* data, size_t count, const std::string& path);
// Copies count bytes of from, starting at *fromOffset (moved on), to to at
// its position, inside the kernel; path is to's, for the failure hook (a
// Write). *copied is what arrived; ENODATA when from ends first. EXDEV,
// ENOSYS, EOPNOTSUPP or EINVAL with nothing copied: the file systems cannot
// do it, copy through memory.
int CopyRange(int from, int64_t* fromOffset, int to, size_t count, size_t* copied, const std::string& path);
// Puts the file's data on the disk (the hook's Flush).
int SyncFile(int fd, const std::string& path);
// Starts putting the file's written data on the disk without waiting, so
// that a later sync of its file system has less left to wait for.
void StartWriteBack(int fd);
// Closes a descriptor (EINTR is not retried).
void CloseFile(int fd);

}  // namespace YPlatform
