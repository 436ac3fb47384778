/*
 * Wraps one descriptor in calls that return an errno value, restarting reads, writes, opens and
 * truncations that a signal interrupts. Open stores the descriptor only after its last check, so a
 * failed open leaves the handle closed. Later operations pass through Check and then work on the
 * descriptor, with the stored path serving only fault rules. KeptMode has to be built before Open
 * with kCreate removes the old file, and GiveTo called while the new one is open.
 */
#include "platform/YFileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileRights.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"

namespace YPlatform {

namespace {
// The kernel stops at the first NUL, so such a path would lead to a shorter name than the one
// checked.
bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }
}  // namespace

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // With the number left in both handles, the second destructor could close an unrelated file that
  // had since been given it.
  other.fd_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

// A closed handle is refused first, so it never uses up a fault rule or its skip count.
int FileHandle::Check(int op) const {
  if (fd_ < 0) return EBADF;
  return CheckFileFault(path_, (FileOp)op);
}

int FileHandle::Open(const std::string& path, unsigned flags) {
  Close();
  path_ = path;
  if (path.empty() || HasNul(path)) return path.empty() ? ENOENT : EINVAL;
  if (int fault = CheckFileFault(path, FileOp::Open)) return fault;
  // A file made anew never follows a link at its name.
  const FileRights rights(path, (flags & kCreate) ? FileRights::kEntry : FileRights::kFollow);
  if (int error = rights.Error()) return error;

  int access = O_RDONLY;
  if (flags & kWrite) access = (flags & kRead) ? O_RDWR : O_WRONLY;
  int extra = O_CLOEXEC;
  if (flags & kCreate) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return EISDIR;
      // A new file rather than a truncated old one: other names of the old
      // file keep their data, and a running program can be replaced.
      if (unlink(path.c_str()) != 0) return errno;
      if (S_ISLNK(st.st_mode)) FileWaysChanged();
    }
    // Should something take the name after the unlink, the open fails with EEXIST instead of
    // opening it or following a link.
    extra |= O_CREAT | O_EXCL;
  }
  int fd;
  do {
    // Less the umask; never group- or world-writable.
    fd = open(path.c_str(), access | extra, (flags & kPrivate) ? 0600 : 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat st;
  // Opening a folder read-only succeeds, so only this look turns it away.
  int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (error) {
    close(fd);
    return error;
  }
  if (flags & kCreate) MadeForTesting(path);
  fd_ = fd;
  return 0;
}

int FileHandle::Close() {
  if (fd_ < 0) return 0;
  int fd = fd_;
  fd_ = -1;
  // The descriptor is gone whatever close says; EINTR must not be retried.
  return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

// Reaching the end is success with *done below count. After an error *done still counts what
// arrived before it.
int FileHandle::Read(void* data, size_t count, size_t* done) {
  *done = 0;
  if (int error = Check((int)FileOp::Read)) return error;
  char* out = static_cast<char*>(data);
  while (*done < count) {
    ssize_t got = read(fd_, out + *done, count - *done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    *done += (size_t)got;
  }
  return 0;
}

int FileHandle::Write(const void* data, size_t count, size_t* done) {
  *done = 0;
  if (int error = Check((int)FileOp::Write)) return error;
  const char* in = static_cast<const char*>(data);
  while (*done < count) {
    ssize_t put = write(fd_, in + *done, count - *done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this, a write that takes nothing would repeat forever.
    if (put == 0) return ENOSPC;
    *done += (size_t)put;
  }
  return 0;
}

int FileHandle::Seek(int64_t offset, int origin, int64_t* position) {
  if (int error = Check((int)FileOp::Seek)) return error;
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t at = lseek(fd_, (off_t)offset, whence);
  if (at < 0) return errno;
  if (position) *position = (int64_t)at;
  return 0;
}

// Counts as a Seek for fault rules, so it can use up one meant for Seek.
int FileHandle::GetPosition(int64_t* position) {
  if (int error = Check((int)FileOp::Seek)) return error;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return errno;
  *position = (int64_t)at;
  return 0;
}

int FileHandle::GetSize(int64_t* size) {
  if (int error = Check((int)FileOp::Size)) return error;
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  *size = (int64_t)st.st_size;
  return 0;
}

int FileHandle::SetMode(uint16_t mode) const {
  if (int error = Check((int)FileOp::SetMode)) return error;
  if (fchmod(fd_, (mode_t)(mode & 07777)) != 0) return errno;
  // Only a mode that lets group or others write is reported: 0664 & 022 is 020, while 0644 gives
  // 0.
  if ((mode & 022) != 0) FileWaysChanged();
  return 0;
}

int FileHandle::SetSize(int64_t size) {
  if (int error = Check((int)FileOp::Truncate)) return error;
  if (size < 0) return EINVAL;
  int result;
  // The position stays where it was, even past a new, shorter end.
  do {
    result = ftruncate(fd_, (off_t)size);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int FileHandle::Flush() {
  if (int error = Check((int)FileOp::Flush)) return error;
  if (fsync(fd_) == 0) return 0;
  // Pipes and terminals cannot be synced; their data is already handed on.
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

KeptMode::KeptMode(const std::string& path) {
  FileInfo info;
  if (GetFileInfo(path, &info, false) != 0 || info.kind != FileKind::File) return;
  kept_ = true;
  // A mode of 04755 is kept as 0755.
  mode_ = info.mode & 0777;
  owner_ = info.owner;
}

// A failing SetMode goes unreported, and the file then keeps the mode it was made with.
void KeptMode::GiveTo(const FileHandle& file, int otherwise) const {
  struct stat made;
  if (kept_ && fstat(file.Descriptor(), &made) == 0 && made.st_uid == owner_) file.SetMode(mode_);
  else if (otherwise >= 0) file.SetMode(uint16_t(otherwise));
}

}  // namespace YPlatform
