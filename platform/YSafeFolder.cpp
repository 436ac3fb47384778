/*
 * Reaches a folder by walking its path one name at a time through descriptors, then works on its
 * entries by single names relative to the descriptor the walk ended with. Open and OpenFrom check
 * the path and hand a starting descriptor to Walk, which sets fd_, path_ and owner_ only when the
 * whole way is open; without them the operations answer EINVAL. An operation on a named entry
 * checks the name, takes the rights of owner_, asks the failure hook and then makes its system
 * call, in that order. New folders start with mode 0700 and get their real mode from SettleMade,
 * through a descriptor.
 */
#include "platform/YSafeFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/fsuid.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/YFileChanger.h"
#include "platform/YFileRights.h"

namespace YPlatform {

namespace {

// "..", or a name with a slash, would lead out of the folder the descriptor stands for. A NUL byte
// would cut the name short at c_str(), so the call would act on another entry than the one
// checked.
bool BadName(const std::string& name) {
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
         name.find('\0') != std::string::npos;
}

FileKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  if (S_ISREG(mode)) return FileKind::File;
  return FileKind::Other;
}

// An open that fails on a link, told apart from other failures: openat with
// O_NOFOLLOW gives ELOOP for a final link, O_DIRECTORY ENOTDIR for a file.
int OpenBelow(int dirfd, const std::string& name, int* fd) {
  const int opened = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) {
    // Kept before fstatat, which may overwrite errno.
    const int error = errno;
    struct stat st;
    // With O_DIRECTORY a final link can also answer ENOTDIR, so the entry itself is looked at: a
    // link becomes ELOOP, a plain file stays ENOTDIR.
    if (error == ENOTDIR && fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      return ELOOP;
    return error;
  }
  *fd = opened;
  return 0;
}

// With an empty name and AT_EMPTY_PATH in flags, dirfd itself is described; otherwise the entry
// name in it, never what a link points to.
int StatxIdentity(int dirfd, const char* name, int flags, FileIdentity* identity) {
  struct statx st;
  if (statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &st) != 0) return errno;
  identity->device = makedev(st.stx_dev_major, st.stx_dev_minor);
  identity->inode = st.stx_ino;
  // The kernel sets STATX_BTIME in the answer's mask only when the file system gave a birth time.
  // 2 s and 5 ns become 2000000005; without the bit the value is -1, which a reader must take as
  // unknown and not as a time.
  identity->born = (st.stx_mask & STATX_BTIME) != 0
                       ? int64_t(st.stx_btime.tv_sec) * 1000000000 + int64_t(st.stx_btime.tv_nsec)
                       : -1;
  return 0;
}

// The folder is its owner's (this process's) alone to write to.
bool OnlyOwnerWrites(int fd) {
  // A failed fstat counts as no, which sends the walk to the work name instead of the direct
  // making.
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && OnlyOwnerAddsNames(st) && st.st_uid == ThreadFileUser();
}

// The folder name in dirfd (at path), made under a work name, told with its
// identity and then named; or, direct, made under its name and then told:
// see SafeFolder::Naming.
int MakeNamed(int dirfd, const std::string& name, const std::string& path, uint16_t mode,
              const SafeFolder::Naming& naming, bool direct) {
  if (direct) {
    if (mkdirat(dirfd, name.c_str(), 0700) != 0) return errno;
    // From here on the folder exists under its final name, so an error must pass the clean-up
    // below and not return at once.
    int error = CheckFileFault(path, FileOp::SetMode);
    int made = -1;
    if (error == 0) error = SettleMade(dirfd, name, path, mode, &made);
    FileIdentity identity;
    if (error == 0) error = IdentityOf(made, &identity);
    if (made >= 0) close(made);
    if (error == 0 && naming.known) error = naming.known(path, identity);
    // Only what this walk made goes: not an item that took its name.
    if (error != 0 && error != ELOOP && error != ENOTDIR && error != EPERM)
      unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
    return error;
  }
  // The first free work name: whatever has one (a person's entry, even an
  // empty folder) stays; the journal's undo knows the run's by its
  // identity.
  std::string work = name + naming.suffix;
  // With name "a" and suffix ".new" this tries "a.new", "a.new-2", "a.new-3" and so on to
  // "a.new-1000". mkdirat itself is the test for a free name, so no one can take it between a
  // check and the making. An error other than EEXIST ends the search at once.
  for (int n = 2; mkdirat(dirfd, work.c_str(), 0700) != 0; ++n) {
    if (errno != EEXIST || n > SafeFolder::kMostWorkNames) return errno;
    work = name + naming.suffix + "-" + std::to_string(n);
  }
  int made = -1;
  // The path of the work folder: for "/srv/a" and work "a.new", the part after the name is added,
  // giving "/srv/a.new".
  int error = SettleMade(dirfd, work, path + work.substr(name.size()), mode, &made);
  // SettleMade gives these when another item stands under the work name, so this returns before
  // the unlinkat below could touch it.
  if (error == ELOOP || error == ENOTDIR || error == EPERM) return error;
  FileIdentity identity;
  if (error == 0) error = IdentityOf(made, &identity);
  if (made >= 0) close(made);
  // Told before the rename: if the process ends between the two, the caller already knows the
  // identity of the folder left under the work name.
  if (error == 0 && naming.known) error = naming.known(path, identity);
  if (error == 0) error = CheckFileFault(path, FileOp::Rename);
  // RENAME_NOREPLACE gives EEXIST when something took the name meanwhile. The work folder is then
  // removed and Walk, on that EEXIST, tries to open what is there.
  if (error == 0 && renameat2(dirfd, work.c_str(), dirfd, name.c_str(), RENAME_NOREPLACE) != 0) error = errno;
  if (error != 0) unlinkat(dirfd, work.c_str(), AT_REMOVEDIR);
  return error;
}

}  // namespace

SafeFolder::~SafeFolder() { Close(); }

// Brings the object back to its unopened state, so it can be opened again; a second call finds fd_
// at -1 and closes nothing.
void SafeFolder::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  path_.clear();
  owner_ = {};
}

std::string SafeFolder::Join(const std::string& name) const {
  // The root's path already ends in a slash: "/" and "a" give "/a", while "/srv" and "a" give
  // "/srv/a".
  return path_.size() > 1 ? path_ + "/" + name : path_ + name;
}

int SafeFolder::FaultAt(const std::string& name, FileOp op) const {
  // The whole path is built only when a rule may want it.
  return AnyFileFaults() ? CheckFileFault(Join(name), op) : 0;
}

int SafeFolder::Open(const std::string& anchor, const std::string& path, bool create, uint16_t mode,
                     std::vector<std::string>* made, std::string* blocked, const BeforeMaking* beforeMaking,
                     const Naming* naming) {
  // Closed before the arguments are checked, so a failed Open leaves the object closed and never
  // on its former folder.
  Close();
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return EINVAL;
  std::string base = anchor.empty() ? "/" : anchor;
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  // The anchor must be the path or a folder above it.
  if (base != "/" && !(path.compare(0, base.size(), base) == 0 &&
                       (path.size() == base.size() || path[base.size()] == '/')))
    return EINVAL;
  // The anchor is opened with the rights of the person who may write on its
  // way; the walk below goes on with them.
  const FileRights rights(base, FileRights::kFollow);
  if (int error = rights.Error()) return error;
  int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A missing anchor: its nearest existing folder above stands for it.
  while (fd < 0 && errno == ENOENT && base != "/") {
    // "/srv/a" becomes "/srv", and "/srv" becomes "/", where the slash is at 0 and substr would
    // give an empty path. The names cut off here are no longer part of the anchor: Walk opens or
    // makes them without following links.
    const size_t slash = base.find_last_of('/');
    base = slash == 0 ? "/" : base.substr(0, slash);
    fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return errno;
  return Walk(fd, base, path, create, mode, made, blocked, beforeMaking, naming);
}

int SafeFolder::OpenFrom(const SafeFolder& from, const std::string& path, bool create, uint16_t mode,
                         std::vector<std::string>* made, std::string* blocked, const BeforeMaking* beforeMaking,
                         const Naming* naming) {
  // Must come before Close, which would drop the very descriptor and path the walk is to start
  // from.
  if (this == &from) return EINVAL;
  Close();
  if (from.fd_ < 0 || path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return EINVAL;
  const std::string& base = from.path_;
  // The character after the prefix must be a slash: "/srv" is above "/srv/a" but not above
  // "/srvx", though both begin with it.
  if (base != "/" && !(path.compare(0, base.size(), base) == 0 &&
                       (path.size() == base.size() || path[base.size()] == '/')))
    return EINVAL;
  // Walk takes over the descriptor it gets and closes it after the first step, so it gets a copy
  // and from stays open.
  const int fd = fcntl(from.fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  return Walk(fd, base, path, create, mode, made, blocked, beforeMaking, naming);
}

// Each folder is opened relative to the descriptor of the one above, so renaming or replacing a
// folder already passed cannot turn the walk elsewhere. Walk owns fd from the start: it ends in
// fd_ or is closed on the way out.
int SafeFolder::Walk(int fd, const std::string& base, const std::string& path, bool create, uint16_t mode,
                     std::vector<std::string>* made, std::string* blocked, const BeforeMaking* beforeMaking,
                     const Naming* naming) {
  std::string current = base;
  // Down in a person's folder, the walk acts as that person to its end.
  FileRights rights;
  // The folder the walk is in was made by it.
  bool madeAbove = false;
  // The start of the first name below base: for "/srv" and "/srv/a/b" it is 5, the "a". When path
  // equals base the loop does not run and the starting descriptor becomes the folder.
  size_t at = base == "/" ? 1 : base.size() + 1;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(at, end - at);
    at = end + 1;
    // Doubled slashes and one at the end give empty names, which are no step.
    if (name.empty()) continue;
    if (BadName(name)) {
      close(fd);
      return EINVAL;
    }
    // Grown in place: a deep path is not copied at every level.
    if (current.size() > 1) current += '/';
    current += name;
    // Remembers for one level whether this walk made the folder it stands in. Only the naming
    // branch sets madeAbove, as only that branch asks for it.
    const bool parentMade = madeAbove;
    madeAbove = false;
    int next = -1;
    // Repeated at each level with the folder about to be used, before the hook and the open,
    // because the owner may change on the way down.
    rights.Follow(fd);
    int error = rights.Error();
    if (error == 0) error = CheckFileFault(current, FileOp::Open);
    if (error == 0) error = OpenBelow(fd, name, &next);
    // Only a missing entry is made. A link, a file or a refused open keeps its error and stops the
    // walk.
    if (error == ENOENT && create) {
      error = CheckFileFault(current, FileOp::CreateFolder);
      // Comes before the making, so a caller that cannot note the folder stops the walk with
      // nothing made at this level.
      if (error == 0 && beforeMaking != nullptr && *beforeMaking) error = (*beforeMaking)(current);
      if (error == 0 && naming != nullptr) {
        // Asked once a walk at most: what it makes below is its own.
        const size_t cut = current.size() - name.size() - 1;
        // A parent this walk made has the same mode, so the mode alone decides: 0755 & 022 is 0,
        // so nobody else can write there and the folder is made directly, while 0775 & 022 is 020
        // and needs the work name. For other parents the folder's rights are checked first and own
        // is asked only if they pass. The cut gives the parent's path: "/srv/a" gives "/srv", and
        // "/a" gives a cut of 0, hence "/".
        const bool direct = naming->own && (parentMade ? (mode & 022) == 0
                                                       : OnlyOwnerWrites(fd) &&
                                                             naming->own(current.substr(0, cut == 0 ? 1 : cut)));
        error = MakeNamed(fd, name, current, mode, *naming, direct);
        madeAbove = error == 0;
        if (error == 0 && made) made->push_back(current);
        // MakeNamed closed its descriptor, so the folder is opened anew, again without following a
        // link.
        if (error == 0) error = OpenBelow(fd, name, &next);
      } else if (error == 0 && mkdirat(fd, name.c_str(), 0700) != 0) {
        error = errno;
      } else if (error == 0) {
        // The mode the caller asked for, whatever the umask says.
        error = SettleMade(fd, name, current, mode, &next);
        if (made) made->push_back(current);
      }
      // Someone else made the entry between the failed open and the making. A folder is accepted
      // as if it had been there before and is not added to made; a link still gives ELOOP.
      if (error == EEXIST) {
        error = OpenBelow(fd, name, &next);
      }
    }
    // The parent is done with on success and on failure alike. On failure next was not opened and
    // nothing else is left to close.
    close(fd);
    if (error != 0) {
      if (blocked) *blocked = current;
      return error;
    }
    fd = next;
  }
  // Its owner, for the rights of the operations in it: only root could
  // give it to another.
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  // The operations build their FileRights from this, so it is read from the opened descriptor and
  // not by path.
  owner_ = {st.st_uid, st.st_gid};
  fd_ = fd;
  // One slash at the end is dropped, so that Join does not double it; the root keeps its own.
  path_ = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  return 0;
}

int SafeFolder::Info(const std::string& name, FileInfo* info) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Stat)) return error;
  struct stat st;
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  info->kind = KindOf(st.st_mode);
  info->size = (int64_t)st.st_size;
  // Keeps the permission bits with setuid, setgid and sticky, and drops the type: 0100644 becomes
  // 0644.
  info->mode = (uint16_t)(st.st_mode & 07777);
  info->owner = st.st_uid;
  info->modified = (int64_t)st.st_mtime;
  info->accessed = (int64_t)st.st_atime;
  // struct stat has no creation time, so the modification time stands in; Identity gives the real
  // one where there is one.
  info->created = info->modified;
  return 0;
}

int SafeFolder::CreateFile(const std::string& name, uint16_t mode, int* fd, uint16_t umask) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Open)) return error;
  // True when openat alone gives the right mode. Mode 0644 with umask 022 loses nothing; 0666 with
  // 022 would lose 022, and special bits are left to fchmod. The default umask of 07777 means
  // unknown and sends each mode with permission bits through fchmod.
  const bool exact = (mode & 07000) == 0 && (mode & umask & 0777) == 0;
  const int opened =
      openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exact ? (mode & 0777) : 0600);
  if (opened < 0) return errno;
  // Until this call the file has mode 0600, so no other user can open it with rights wider or
  // narrower than the caller asked for.
  if (!exact && fchmod(opened, mode & 07777) != 0) {
    const int error = errno;
    close(opened);
    return error;
  }
  *fd = opened;
  return 0;
}

// The name serves only the check and the failure hook here; the file gets it later from Name.
int SafeFolder::CreateUnnamed(const std::string& name, uint16_t mode, int* fd, uint16_t umask) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Open)) return error;
  const bool exact = (mode & 07000) == 0 && (mode & umask & 0777) == 0;
  // O_EXCL is left out on purpose: with O_TMPFILE it would forbid linking the file into the folder
  // later.
  const int opened = openat(fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, exact ? (mode & 0777) : 0600);
  // A kernel that does not know O_TMPFILE sees an attempt to open a folder for writing and says
  // EISDIR. That and EINVAL become the one answer that tells the caller to go another way.
  if (opened < 0) return errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
  if (!exact && fchmod(opened, mode & 07777) != 0) {
    const int error = errno;
    close(opened);
    return error;
  }
  *fd = opened;
  return 0;
}

int SafeFolder::Name(int fd, const std::string& name) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Rename)) return error;
  // The open file itself: the kernel lets only a process that may search
  // every folder (or the one that opened it, on newer kernels) do this.
  int error = FaultAt(name, FileOp::Link);
  if (error == 0) error = linkat(fd, "", fd_, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
  // A taken name is final. Other errors, those of the hook's Link among them, lead to the second
  // way.
  if (error == 0 || error == EEXIST) return error;
  // Through the process's own view of its descriptors.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  struct stat st;
  // Looked at first, so that a missing /proc is told as EOPNOTSUPP and not as an ENOENT that seems
  // to be about the name.
  if (CheckFileFault(kOwnDescriptors, FileOp::Open) != 0 || lstat(self.c_str(), &st) != 0) return EOPNOTSUPP;
  // The entry in /proc is itself a link, so it must be followed to reach the open file; without
  // the flag the call would try to link the /proc entry.
  return linkat(AT_FDCWD, self.c_str(), fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int SafeFolder::OpenFile(const std::string& name, int* fd, bool writable) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Open)) return error;
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the check for a regular
  // file below then turns the pipe away. For regular files the flag changes nothing.
  const int opened = openat(fd_, name.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return errno;
  struct stat st;
  if (fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(opened);
    return EINVAL;
  }
  *fd = opened;
  return 0;
}

int SafeFolder::Rename(const std::string& from, const std::string& to, bool replace) const {
  if (fd_ < 0 || BadName(from) || BadName(to)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(from, FileOp::Rename)) return error;
  if (int error = FaultAt(to, FileOp::Rename)) return error;
  // renameat silently replaces an existing target, so the other case needs renameat2, which
  // refuses with EEXIST in one step instead of after a separate check.
  const int result = replace ? renameat(fd_, from.c_str(), fd_, to.c_str())
                             : renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE);
  if (result != 0) return errno;
  FileWaysChanged();
  return 0;
}

int SafeFolder::Unlink(const std::string& name) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Remove)) return error;
  // Without AT_REMOVEDIR the call refuses folders, so this cannot remove one by mistake.
  if (unlinkat(fd_, name.c_str(), 0) != 0) return errno;
  // It may have been a link on a way.
  FileWaysChanged();
  return 0;
}

int SafeFolder::MakeFolder(const std::string& name, uint16_t mode) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::CreateFolder)) return error;
  // Made closed to others first; SettleMade then sets the asked mode on the folder it has checked,
  // whatever the umask took.
  if (mkdirat(fd_, name.c_str(), 0700) != 0) return errno;
  return SettleMade(fd_, name, Join(name), mode);
}

int SafeFolder::RemoveFolder(const std::string& name) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Remove)) return error;
  if (unlinkat(fd_, name.c_str(), AT_REMOVEDIR) != 0) return errno;
  FileWaysChanged();
  return 0;
}

int SafeFolder::MakeLink(const std::string& target, const std::string& name) const {
  // The target may be any text, slashes and ".." included, as it is only stored. A NUL would cut
  // it short.
  if (fd_ < 0 || BadName(name) || target.find('\0') != std::string::npos) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Link)) return error;
  if (symlinkat(target.c_str(), fd_, name.c_str()) != 0) return errno;
  // Mode -1 tells SettleMade to expect a link, whose mode is not set.
  return SettleMade(fd_, name, Join(name), -1);
}

int SafeFolder::HardLink(const std::string& from, const std::string& to) const {
  if (fd_ < 0 || BadName(from) || BadName(to)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(to, FileOp::Link)) return error;
  // Flag 0 leaves a final link unfollowed, so a link as from gets a second name itself.
  return linkat(fd_, from.c_str(), fd_, to.c_str(), 0) == 0 ? 0 : errno;
}

int SafeFolder::ReadLink(const std::string& name, std::string* target) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::ReadLink)) return error;
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(fd_, name.c_str(), &buffer[0], buffer.size());
    if (n < 0) return errno;
    // readlinkat cuts a long target without an error, so a full buffer may hold only a part. 255
    // bytes fit the first 256, while exactly 256 are read again with 512.
    if ((size_t)n < buffer.size()) {
      buffer.resize((size_t)n);
      *target = buffer;
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int SafeFolder::List(std::vector<std::string>* names) const {
  if (fd_ < 0) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = CheckFileFault(path_, FileOp::List)) return error;
  // Opening "." gives a descriptor with a reading position of its own. A duplicate of fd_ would
  // share one, and a second List would start where the first ended.
  const int copy = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return errno;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    // fdopendir takes over the descriptor only when it succeeds; after that closedir closes it.
    close(copy);
    return error;
  }
  names->clear();
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  closedir(dir);
  return 0;
}

// Reaches more than this folder: syncfs writes out the whole file system fd_ is on.
int SafeFolder::SyncFileSystem() const {
  if (fd_ < 0) return EINVAL;
  if (int error = CheckFileFault(path_, FileOp::Flush)) return error;
  return syncfs(fd_) == 0 ? 0 : errno;
}

int SafeFolder::Device(uint64_t* device) const {
  if (fd_ < 0) return EINVAL;
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  *device = (uint64_t)st.st_dev;
  return 0;
}

int SafeFolder::Owner(uint32_t* uid) const {
  if (fd_ < 0) return EINVAL;
  struct stat st;
  if (fstat(fd_, &st) != 0) return errno;
  *uid = (uint32_t)st.st_uid;
  return 0;
}

int IdentityOf(int fd, FileIdentity* identity) { return StatxIdentity(fd, "", AT_EMPTY_PATH, identity); }

int SafeFolder::Identity(const std::string& name, FileIdentity* identity) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Stat)) return error;
  return StatxIdentity(fd_, name.c_str(), 0, identity);
}

int SafeFolder::Identity(FileIdentity* identity) const {
  if (fd_ < 0) return EINVAL;
  if (int error = AnyFileFaults() ? CheckFileFault(path_, FileOp::Stat) : 0) return error;
  return IdentityOf(fd_, identity);
}

int SafeFolder::Fixed(const std::string& name, bool* fixed) const {
  if (fd_ < 0 || BadName(name)) return EINVAL;
  const FileRights rights(owner_);
  if (int error = rights.Error()) return error;
  if (int error = FaultAt(name, FileOp::Stat)) return error;
  constexpr uint64_t kFixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  struct statx entry, folder;
  if (statx(fd_, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &entry) != 0) return errno;
  // The folder counts too: in an immutable or append-only folder no entry can be renamed or
  // removed. The attributes mask limits the answer to marks the file system reports.
  if (statx(fd_, "", AT_EMPTY_PATH, 0, &folder) != 0) return errno;
  *fixed = (entry.stx_attributes & entry.stx_attributes_mask & kFixed) != 0 ||
           (folder.stx_attributes & folder.stx_attributes_mask & kFixed) != 0;
  return 0;
}

// Uses f_bavail, which leaves out blocks kept for root, in units of f_frsize: 1000 blocks of 4096
// give 4096000 bytes.
int SafeFolder::FreeSpace(int64_t* bytes) const {
  if (fd_ < 0) return EINVAL;
  struct statvfs vfs;
  if (fstatvfs(fd_, &vfs) != 0) return errno;
  *bytes = (int64_t)vfs.f_bavail * (int64_t)vfs.f_frsize;
  return 0;
}

int SettleMade(int dirfd, const std::string& name, const std::string& path, int mode, int* fd) {
  // Stands between the making and the open, the moment in which another item could take the name.
  MadeForTesting(path);
  const bool folder = mode >= 0;
  // A link can be opened itself only with O_PATH; O_NOFOLLOW alone would fail with ELOOP.
  int opened = openat(dirfd, name.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_PATH) | O_NOFOLLOW | O_CLOEXEC);
  bool pathOnly = !folder;
  if (opened < 0 && folder && errno == EACCES) {
    // A umask that took the maker's own reading: the folder itself all the same.
    opened = openat(dirfd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    pathOnly = true;
  }
  if (opened < 0) return errno;
  // The maker is this thread's file owner (setfsuid(-1) only reads it); a
  // person's item in its place is not the one made.
  const uid_t maker = uid_t(setfsuid(uid_t(-1)));
  struct stat st;
  int error = fstat(opened, &st) != 0 ? errno : 0;
  // Needed even after O_DIRECTORY, because the second open above goes without it and would also
  // accept a link or a file.
  if (error == 0 && !(folder ? S_ISDIR(st.st_mode) : S_ISLNK(st.st_mode))) error = folder ? ENOTDIR : ELOOP;
  if (error == 0 && st.st_uid != maker) error = EPERM;
  if (error == 0 && folder) {
    // An O_PATH descriptor takes no fchmod; its entry in the process's own
    // view of its descriptors is that same folder.
    const std::string self = std::string(SafeFolder::kOwnDescriptors) + "/" + std::to_string(opened);
    // The /proc entry is followed here, with flag 0, and leads to the opened folder even if its
    // name now belongs to something else.
    const int result = pathOnly ? fchmodat(AT_FDCWD, self.c_str(), mode_t(mode) & 07777, 0)
                                : fchmod(opened, mode_t(mode) & 07777);
    if (result != 0) error = errno;
    else if ((mode & 022) != 0) FileWaysChanged();
  }
  // An O_PATH descriptor cannot list or sync, so the folder is opened again through it, after the
  // mode was set and reading may be allowed.
  if (error == 0 && fd != nullptr && folder) {
    *fd = pathOnly ? openat(opened, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : opened;
    if (*fd < 0) error = errno;
    if (pathOnly) close(opened);
    return error;
  }
  close(opened);
  return error;
}

// The hook is asked once for the whole call, not for each partial write. A count of 0 writes
// nothing and succeeds.
int WriteAll(int fd, const void* data, size_t count, const std::string& path) {
  if (int error = CheckFileFault(path, FileOp::Write)) return error;
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // No progress without an error would repeat forever, so it is told as a full disk.
    if (written == 0) return ENOSPC;
    bytes += written;
    count -= (size_t)written;
  }
  return 0;
}

int CopyRange(int from, int64_t* fromOffset, int to, size_t count, size_t* copied, const std::string& path) {
  *copied = 0;
  if (int error = CheckFileFault(path, FileOp::Write)) return error;
  while (count > 0) {
    // The offset goes in by pointer, so the position of from does not move, while the null one
    // makes to advance at its own. *fromOffset and *copied grow only after a successful step, so
    // after an error they show where a copy through memory must go on.
    loff_t at = (loff_t)*fromOffset;
    const ssize_t moved = copy_file_range(from, &at, to, nullptr, count, 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return errno;
    // The source ended early.
    if (moved == 0) return ENODATA;
    *fromOffset = (int64_t)at;
    *copied += (size_t)moved;
    count -= (size_t)moved;
  }
  return 0;
}

int SyncFile(int fd, const std::string& path) {
  if (int error = CheckFileFault(path, FileOp::Flush)) return error;
  // fdatasync also writes what is needed to read the data back, such as a new size, but may leave
  // out the times.
  return fdatasync(fd) == 0 ? 0 : errno;
}

void StartWriteBack(int fd) {
  // Only a hint: the sync that follows is what counts.
  if (fd >= 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void CloseFile(int fd) {
  // Linux gives the number free even when close reports EINTR; a second close could hit a file
  // another thread has just opened.
  if (fd >= 0) close(fd);
}

}  // namespace YPlatform
