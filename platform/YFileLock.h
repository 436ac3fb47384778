#pragma once
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/YSafeFolder.h"

namespace YPlatform {

// An exclusive lock on a file, held by an open file description: the kernel
// drops it when the holding process ends however it ends, so a process
// killed while holding it blocks nobody after it. The file is reached as a
// SafeFolder reaches its entries and never through a link; its descriptor
// is closed across exec, so a program the holder starts does not keep it.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(false); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file name in folder (opened below anchor as
  // SafeFolder::Open does, never made), without waiting. A missing file is
  // made 0600, holding exactly content and belonging to the folder's owner
  // (given to them through its descriptor), before it has its name, so
  // that nobody else can even open it. 0: held; EWOULDBLOCK: another holder
  // has it; ELOOP: a link on the way or at name; EPERM: name is no regular
  // file that only its owner may write to and that belongs to this user,
  // the administrator or the folder's owner, or one others may read that
  // cannot give way (see below); other errno values as they come. A file
  // of any of those is a lock file: a holder of one killed leaves nothing
  // that keeps the other off, and the other is refused with EWOULDBLOCK
  // while it holds; one of the administrator's becomes the folder owner's
  // through its descriptor where this user may. A file others may read (an
  // earlier version made them 0644) is never taken, since another user may
  // hold it open: where it holds exactly content and has no other name, a
  // new file takes its name, so that nothing held on the old one keeps
  // anybody off. The new file is made, and locked, under the name followed
  // by kSide first, and renamed over the old one only while the name still
  // leads to it: of runs replacing at once, the one holding that side file
  // replaces, the others are refused with EWOULDBLOCK, and nobody replaces
  // a file another run holds. A side file a killed run left is taken over.
  // EBUSY for a lock kept (KeepWithTheseRights), which stays as it is.
  int TryLock(const std::string& anchor, const std::string& folder, const std::string& name,
              const std::string& content);
  // Lets go of the lock. With remove, the file goes first while it is still
  // the one locked, has no other name and holds exactly content: a file
  // anyone else put there stays. A lock kept by a keeper (below) stays
  // held: it goes once this process has ended.
  void Release(bool remove);
  bool IsHeld() const { return fd_ >= 0 || keeper_ > 0; }
  // For a process about to give up the rights that the lock's folder needs
  // (one only the administrator may write to): a process of its own, forked
  // now with these rights, holds the lock in its place until this process
  // has ended, however it ends, and only then lets go of it, removing the
  // file where Release(true) would. It follows this process itself (a
  // descriptor of it taken while it surely lives), never a word from it:
  // whatever this process runs once it gave its rights up (a person's own
  // code) may say or close anything, and the lock stays held while it
  // lives. This one keeps no descriptor of the file, its folder or the
  // keeper from then on, so nothing it runs later reaches them. Should the
  // keeper die first, the lock is gone, the file stays as it was for the
  // next holder to take over, and nothing changes here; the keeper takes
  // itself out of the out-of-memory killer's choice as far as the kernel
  // lets it. 0, or the errno of the descriptor or the fork (the lock then
  // still held here).
  int KeepWithTheseRights();
  // Test seam: the next keeper finds close_range failing (as before Linux
  // 5.9) and closes what it does not keep one by one.
  static void FailCloseRangeForTesting();
  // Test seam: the next keeper finds pidfd_open failing with error (ENOSYS
  // before Linux 5.3), so that none starts.
  static void FailProcessDescriptorForTesting(int error);
  static constexpr const char* kSide = "-new";

 private:
  // The file at name opened, or made with content_; the errno.
  int OpenOrMake(const std::string& name, int* fd);
  // Puts a new file, held, in the place of found (closed here), which
  // others may read; EAGAIN: look again.
  int Replace(int found, const struct stat& foundInfo);
  // Makes the file at fd (made here, or found) the folder owner's alone
  // where it may; the errno of a change that failed.
  int MakeOwn(int fd, bool made) const;
  // A lock file may belong to owner.
  bool Trusted(uid_t owner) const;

  SafeFolder folder_;
  std::string name_;
  std::string content_;
  uid_t folderOwner_ = 0;
  int fd_ = -1;
  // The keeping process (KeepWithTheseRights).
  pid_t keeper_ = -1;
};

}  // namespace YPlatform
