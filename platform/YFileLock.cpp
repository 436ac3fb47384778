#include "platform/YFileLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/YUserAccounts.h"

namespace YPlatform {

namespace {

// A holder that keeps finding the name taken over by another file gives up.
constexpr int kAttempts = 16;

bool SameFile(const FileIdentity& a, const struct stat& b) {
  return a.device == uint64_t(b.st_dev) && a.inode == uint64_t(b.st_ino);
}

// The file holds exactly content.
bool Holds(int fd, const std::string& content) {
  std::string read(content.size() + 1, '\0');
  size_t got = 0;
  while (got < read.size()) {
    const ssize_t n = pread(fd, &read[got], read.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  return got == content.size() && read.compare(0, got, content) == 0;
}

// The keeper's closing of every descriptor from first to last in a child
// just forked: system calls alone. close_range needs Linux 5.9; where it
// fails (an older kernel, a filter that refuses it), the descriptors the
// process has are closed one by one, as its own folder of descriptors
// lists them, or, without it, every number up to limit.
std::atomic<bool> closeRangeFails{false};
std::atomic<int> processDescriptorFault{0};

void CloseEvery(unsigned first, unsigned last, bool rangeFails, unsigned limit) {
  if (first > last) return;
  if (!rangeFails && syscall(SYS_close_range, first, last, 0) == 0) return;
  const int listing = int(syscall(SYS_openat, AT_FDCWD, "/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing >= 0) {
    alignas(8) char entries[4096];
    for (;;) {
      const long got = syscall(SYS_getdents64, listing, entries, sizeof entries);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
        unsigned fd = 0;
        bool number = entry->d_name[0] != '\0';
        for (const char* c = entry->d_name; *c != '\0' && number; ++c) {
          number = *c >= '0' && *c <= '9';
          fd = fd * 10 + unsigned(*c - '0');
        }
        if (number && int(fd) != listing && fd >= first && fd <= last) close(int(fd));
        at += entry->d_reclen;
      }
    }
    close(listing);
    return;
  }
  for (unsigned fd = first; fd <= last && fd < limit; ++fd) close(int(fd));
}

}  // namespace

int FileLock::MakeOwn(int fd, bool made) const {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  // A second name may lie anywhere: such a file is never changed.
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return 0;
  uid_t owner = st.st_uid;
  // Given to the folder's owner only where it is the administrator's (or,
  // made here, anyone's) and holds what a lock made: never someone's
  // other file. A found file this user may not change stays as it is.
  if (owner != folderOwner_ && (made || (owner == 0 && Holds(fd, content_)))) {
    UserAccount account;
    const gid_t group = FindUserAccount(folderOwner_, &account) ? account.gid : gid_t(-1);
    if (fchown(fd, folderOwner_, group) == 0) owner = folderOwner_;
    else if (made) return errno;
  }
  // Readable by nobody else: a third user could otherwise open it and hold
  // every run off with a lock of their own on it.
  if (owner == folderOwner_ && (st.st_mode & 077) != 0 && fchmod(fd, 0600) != 0 && made) return errno;
  return 0;
}

int FileLock::OpenOrMake(const std::string& name, int* fd) {
  const std::string path = folder_.Join(name);
  // Read only: a lock file made by the other of the two who may hold it
  // (see TryLock) is locked by either.
  int error = folder_.OpenFile(name, fd, false);
  if (error != ENOENT) return error == EINVAL || error == EISDIR ? EPERM : error;
  // Named only once it holds its content and is the folder owner's: a file
  // found with it is one a lock made.
  error = folder_.CreateUnnamed(name, 0600, fd);
  if (error == 0) {
    error = WriteAll(*fd, content_.data(), content_.size(), path);
    if (error == 0) error = MakeOwn(*fd, true);
    if (error == 0) error = folder_.Name(*fd, name);
    if (error == 0) return 0;
    CloseFile(*fd);
    *fd = -1;
    if (error != EOPNOTSUPP) return error == EEXIST ? EAGAIN : error;
  } else if (error != EOPNOTSUPP) {
    return error;
  }
  // Where no file can be made without a name, a kill before the content is
  // written leaves an empty file: locked by the next run, never removed.
  error = folder_.CreateFile(name, 0600, fd);
  if (error == EEXIST) return EAGAIN;
  if (error != 0) return error;
  error = MakeOwn(*fd, true);
  if (error == 0) error = WriteAll(*fd, content_.data(), content_.size(), path);
  if (error != 0) {
    folder_.Unlink(name);
    CloseFile(*fd);
    *fd = -1;
  }
  return error;
}

int FileLock::TryLock(const std::string& anchor, const std::string& folder, const std::string& name,
                      const std::string& content) {
  if (keeper_ > 0) return EBUSY;
  Release(false);
  std::string blocked;
  if (int error = folder_.Open(anchor, folder, false, 0755, nullptr, &blocked)) return error;
  uint32_t owner = 0;
  if (int error = folder_.Owner(&owner)) {
    folder_.Close();
    return error;
  }
  folderOwner_ = uid_t(owner);
  name_ = name;
  content_ = content;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = -1;
    const int error = OpenOrMake(name_, &fd);
    // Made or removed by another run meanwhile: look again.
    if (error == EAGAIN) continue;
    if (error != 0) return error;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Trusted(st.st_uid) || (st.st_mode & 022) != 0) {
      CloseFile(fd);
      return EPERM;
    }
    // An earlier version's file others may read: another user may have it
    // open, and a lock of theirs on it would keep every run off.
    if ((st.st_mode & 044) != 0) {
      const int replaced = Replace(fd, st);
      if (replaced == EAGAIN) continue;
      return replaced;
    }
    // A lock file of the administrator's becomes the folder owner's, where
    // this user may.
    if (const int made = MakeOwn(fd, false)) {
      CloseFile(fd);
      return made;
    }
    // Held by the open file description, whatever way it was opened.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int refused = errno;
      CloseFile(fd);
      return refused == EWOULDBLOCK || refused == EAGAIN ? EWOULDBLOCK : refused;
    }
    // The holder before may have removed the file as it let go: the lock
    // counts only while the name still leads to the locked file.
    FileIdentity now;
    if (folder_.Identity(name_, &now) == 0 && SameFile(now, st)) {
      fd_ = fd;
      return 0;
    }
    CloseFile(fd);
  }
  return EWOULDBLOCK;
}

int FileLock::Replace(int found, const struct stat& foundInfo) {
  // Only a file a lock made, under no other name, gives way: anything else
  // may be someone's. One without a name any more gave way meanwhile.
  const bool lockFile = foundInfo.st_nlink == 1 && Holds(found, content_);
  CloseFile(found);
  if (foundInfo.st_nlink == 0) return EAGAIN;
  if (!lockFile) return EPERM;
  // The side file's lock is the right to replace: nobody else can open it,
  // and of runs replacing at once one alone holds it.
  const std::string side = name_ + kSide;
  int fd = -1;
  int error = OpenOrMake(side, &fd);
  if (error != 0) return error;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Trusted(st.st_uid) || (st.st_mode & 077) != 0 ||
      st.st_nlink != 1 || !Holds(fd, content_)) {
    CloseFile(fd);
    return EPERM;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    CloseFile(fd);
    return error == EWOULDBLOCK || error == EAGAIN ? EWOULDBLOCK : error;
  }
  FileIdentity now;
  if (folder_.Identity(side, &now) != 0 || !SameFile(now, st)) {
    CloseFile(fd);
    return EAGAIN;
  }
  // A side file a killed run left is taken over as it is.
  if ((error = MakeOwn(fd, false)) != 0) {
    CloseFile(fd);
    return error;
  }
  // Only the file found gives way: another run may have replaced it and
  // hold what lies there now.
  if (folder_.Identity(name_, &now) != 0 || now.device != uint64_t(foundInfo.st_dev) ||
      now.inode != uint64_t(foundInfo.st_ino)) {
    folder_.Unlink(side);
    CloseFile(fd);
    return EAGAIN;
  }
  if ((error = folder_.Rename(side, name_, true)) != 0) {
    folder_.Unlink(side);
    CloseFile(fd);
    return error;
  }
  if (folder_.Identity(name_, &now) == 0 && SameFile(now, st)) {
    fd_ = fd;
    return 0;
  }
  CloseFile(fd);
  return EAGAIN;
}

int FileLock::KeepWithTheseRights() {
  if (fd_ < 0 || keeper_ > 0) return 0;
  // The folder again, by its path, as the one the lock was taken in.
  const std::string path = folder_.Join(name_);
  const std::string folder = path.substr(0, std::max<size_t>(path.find_last_of('/'), 1));
  const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return errno;
  FileIdentity mine;
  struct stat dirInfo;
  if (folder_.Identity(&mine) != 0 || fstat(dir, &dirInfo) != 0 || !SameFile(mine, dirInfo)) {
    CloseFile(dir);
    return ENOENT;
  }
  // This process, followed by the keeper: a descriptor taken while it
  // surely lives names it and no later process of its number.
  const int fault = processDescriptorFault.exchange(0);
  const int run = fault != 0 ? -1 : int(syscall(SYS_pidfd_open, getpid(), 0));
  if (run < 0) {
    const int error = fault != 0 ? fault : errno;
    CloseFile(dir);
    return error;
  }
  // Made before the fork: the child only makes system calls.
  const bool rangeFails = closeRangeFails.exchange(false);
  struct rlimit files {};
  const unsigned limit =
      getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < (1u << 20)
          ? unsigned(files.rlim_cur)
          : (1u << 20);
  const std::string name = name_;
  const std::string content = content_;
  std::vector<char> seen(content.size() + 1);
  const int lock = fd_;
  const pid_t child = fork();
  if (child == 0) {
    // Nothing of this process's but the lock, its folder and the run: a
    // reader of its output sees the end when this process ends.
    int kept[] = {lock, dir, run};
    std::sort(std::begin(kept), std::end(kept));
    unsigned from = 0;
    for (const int fd : kept) {
      if (unsigned(fd) > from) CloseEvery(from, unsigned(fd) - 1, rangeFails, limit);
      from = unsigned(fd) + 1;
    }
    CloseEvery(from, ~0u, rangeFails, limit);
    // Never the out-of-memory killer's choice: what it holds beyond a few
    // pages is the run's memory, shared copy-on-write and freed as the run
    // ends, while its death would leave the product unlocked. Where root
    // may not go below the default (no CAP_SYS_RESOURCE), a score raised
    // for the person's session is still given back; a lower one stays.
    const int score = open("/proc/self/oom_score_adj", O_RDWR | O_CLOEXEC);
    if (score >= 0) {
      char now[8] = {};
      const bool raised = pread(score, now, sizeof now - 1, 0) > 0 && now[0] >= '1' && now[0] <= '9';
      if (write(score, "-1000", 5) != 5 && raised && write(score, "0", 1) != 1) {
      }
      close(score);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTSTP}) sigaction(sig, &ignore, nullptr);
    // Readable once the run's last thread has ended, and not before:
    // nothing the run does while it lives (its person's code included)
    // reaches this wait.
    struct pollfd ended = {run, POLLIN, 0};
    for (;;) {
      const int ready = poll(&ended, 1, -1);
      if (ready > 0 && (ended.revents & (POLLIN | POLLHUP)) != 0) break;
      if (ready < 0 && errno == EINTR) continue;
      // Short of memory for the wait: look again a moment later.
      const struct timespec pause = {0, 100 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    struct stat held, named;
    size_t length = 0;
    ssize_t n;
    while (length < seen.size() && (n = pread(lock, &seen[length], seen.size() - length, off_t(length))) > 0)
      length += size_t(n);
    if (fstat(lock, &held) == 0 && held.st_nlink == 1 &&
        fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino && length == content.size() && memcmp(seen.data(), content.data(), length) == 0)
      unlinkat(dir, name.c_str(), 0);
    _exit(0);
  }
  const int error = child < 0 ? errno : 0;
  CloseFile(run);
  CloseFile(dir);
  if (child < 0) return error;
  keeper_ = child;
  // The keeper alone holds the file and its folder: whatever runs in this
  // process once it gave up its rights (a person's own code) reaches
  // neither through a descriptor opened with them.
  CloseFile(fd_);
  fd_ = -1;
  folder_.Close();
  return 0;
}

void FileLock::FailCloseRangeForTesting() { closeRangeFails.store(true); }

void FileLock::FailProcessDescriptorForTesting(int error) { processDescriptorFault.store(error); }

bool FileLock::Trusted(uid_t owner) const { return owner == geteuid() || owner == 0 || owner == folderOwner_; }

void FileLock::Release(bool remove) {
  // Nothing this process does lets go of a kept lock sooner: it may run a
  // person's own code, which could do the same. The keeper lets go once
  // this process has ended.
  if (keeper_ > 0) return;
  if (fd_ < 0) return;
  struct stat st;
  FileIdentity now;
  if (remove && fstat(fd_, &st) == 0 && st.st_nlink == 1 && folder_.Identity(name_, &now) == 0 &&
      SameFile(now, st) && Holds(fd_, content_))
    folder_.Unlink(name_);
  CloseFile(fd_);
  fd_ = -1;
  folder_.Close();
}

}  // namespace YPlatform
