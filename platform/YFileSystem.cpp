#include "platform/YFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileRights.h"
#include "platform/YPathWay.h"
#include "platform/YFileHandle.h"
#include "platform/YSafeFolder.h"

namespace YPlatform {

namespace {

// A NUL inside a text would silently cut the path the kernel sees.
bool BadPath(const std::string& path) { return path.empty() || path.find('\0') != std::string::npos; }
int BadPathError(const std::string& path) { return path.empty() ? ENOENT : EINVAL; }

int Fault(const std::string& path, FileOp op) {
  if (BadPath(path)) return BadPathError(path);
  return CheckFileFault(path, op);
}

FileKind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  if (S_ISREG(mode)) return FileKind::File;
  return FileKind::Other;
}

int Describe(int dirfd, const char* path, bool followLinks, FileInfo* info) {
  struct statx sx;
  int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return errno;
  info->kind = KindOf(sx.stx_mode);
  info->size = (int64_t)sx.stx_size;
  info->mode = (uint16_t)(sx.stx_mode & 07777);
  info->owner = sx.stx_uid;
  info->modified = (int64_t)sx.stx_mtime.tv_sec;
  info->accessed = (int64_t)sx.stx_atime.tv_sec;
  info->created = (sx.stx_mask & STATX_BTIME) ? (int64_t)sx.stx_btime.tv_sec : info->modified;
  return 0;
}

// The folder that holds path, as the system resolves it (O_PATH: enough to
// make items in), and path's last name in *name ("." for "/").
int OpenParent(const std::string& path, std::string* name) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.find_last_of('/', end - 1);
  *name = slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
  if (name->empty()) *name = ".";
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Below a root folder others may write to, where the rule refuses root's
// looks by name: the folder the look needs, opened through descriptors
// from that folder down without following a link, so what the look finds
// is what is there. A link on the way stays refused (EACCES), as does a
// way that reaches that folder only through a link.
int OpenBelowRefusing(const FileRights& rights, const std::string& folder, SafeFolder* opened) {
  const int error = opened->Open(rights.RefusingFolder(), folder, false, 0);
  return error == 0 || error == ENOENT || error == ENOTDIR ? error : EACCES;
}

// The item itself there; a link the look would follow stays refused.
int LookBelowRefusing(const FileRights& rights, const std::string& path, bool followLinks, FileInfo* info) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EACCES;
  SafeFolder folder;
  if (int error = OpenBelowRefusing(rights, slash == 0 ? "/" : path.substr(0, slash), &folder)) return error;
  if (int error = folder.Info(name, info)) return error;
  return followLinks && info->kind == FileKind::Link ? EACCES : 0;
}

int Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = Lower((unsigned char)a[i]), y = Lower((unsigned char)b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

int GetFileInfo(const std::string& path, FileInfo* info, bool followLinks) {
  if (int error = Fault(path, FileOp::Stat)) return error;
  const FileRights rights(path, followLinks ? FileRights::kFollow : FileRights::kEntry);
  if (rights.Refused()) return LookBelowRefusing(rights, path, followLinks, info);
  if (int error = rights.Error()) return error;
  return Describe(AT_FDCWD, path.c_str(), followLinks, info);
}

bool Exists(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, &info) == 0;
}

bool IsFolder(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, &info) == 0 && info.IsFolder();
}

int SetFileTimes(const std::string& path, const int64_t* created, const int64_t* modified,
                 const int64_t* accessed) {
  (void)created;  // no call of this system sets a creation time
  if (int error = Fault(path, FileOp::SetTimes)) return error;
  const FileRights rights(path, FileRights::kFollow);
  if (int error = rights.Error()) return error;
  struct timespec times[2];
  times[0].tv_sec = accessed ? (time_t)*accessed : 0;
  times[0].tv_nsec = accessed ? 0 : UTIME_OMIT;
  times[1].tv_sec = modified ? (time_t)*modified : 0;
  times[1].tv_nsec = modified ? 0 : UTIME_OMIT;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

int GetFileMode(const std::string& path, uint16_t* mode) {
  FileInfo info;
  if (int error = GetFileInfo(path, &info)) return error;
  *mode = info.mode;
  return 0;
}

int SetFileSize(const std::string& path, int64_t size) {
  if (int error = Fault(path, FileOp::Truncate)) return error;
  const FileRights rights(path, FileRights::kFollow);
  if (int error = rights.Error()) return error;
  if (size < 0) return EINVAL;
  if (IsFolder(path)) return EISDIR;
  return truncate(path.c_str(), (off_t)size) == 0 ? 0 : errno;
}

int SetFileMode(const std::string& path, uint16_t mode) {
  if (int error = Fault(path, FileOp::SetMode)) return error;
  const FileRights rights(path, FileRights::kFollow);
  if (int error = rights.Error()) return error;
  if (chmod(path.c_str(), (mode_t)(mode & 07777)) != 0) return errno;
  if ((mode & 022) != 0) FileWaysChanged();
  return 0;
}

uint16_t ProcessUmask() {
  // Read, not set and restored: umask() would change it for other threads.
  uint16_t mask = 022;
  if (FILE* status = fopen("/proc/self/status", "re")) {
    char line[256];
    while (fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (sscanf(line, "Umask: %o", &value) == 1) {
        mask = (uint16_t)(value & 0777);
        break;
      }
    }
    fclose(status);
  }
  return mask;
}

int CreateFolder(const std::string& path, uint16_t mode) {
  if (int error = Fault(path, FileOp::CreateFolder)) return error;
  const FileRights rights(path);
  if (int error = rights.Error()) return error;
  // Made in its parent held open, then changed only through its own
  // descriptor (mkdir's mode passes through the umask; the caller asked for
  // this one): a link put at its name or its parent's meanwhile changes
  // nothing else.
  std::string name;
  const int parent = OpenParent(path, &name);
  if (parent < 0) return errno;
  int error = mkdirat(parent, name.c_str(), 0700) == 0 ? 0 : errno;
  if (error == 0) error = SettleMade(parent, name, path, mode);
  close(parent);
  return error;
}

int CreateFolders(const std::string& path, uint16_t mode, std::string* failed) {
  if (BadPath(path)) {
    if (failed) *failed = path;
    return BadPathError(path);
  }
  // Each prefix that ends before a '/', then the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = slash == std::string::npos ? path : path.substr(0, slash);
    if (!prefix.empty() && prefix.back() != '/' && !IsFolder(prefix)) {
      int error = CreateFolder(prefix, mode);
      // Another process may have made it meanwhile.
      if (error && !(error == EEXIST && IsFolder(prefix))) {
        if (failed) *failed = prefix;
        return error;
      }
    }
    if (slash == std::string::npos) break;
  }
  return 0;
}

int Remove(const std::string& path) {
  if (int error = Fault(path, FileOp::Remove)) return error;
  const FileRights rights(path);
  if (int error = rights.Error()) return error;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  int result = S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
  if (result != 0) return errno;
  if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) FileWaysChanged();
  return 0;
}

int RemoveFolder(const std::string& path) {
  if (int error = Fault(path, FileOp::Remove)) return error;
  const FileRights rights(path);
  if (int error = rights.Error()) return error;
  if (rmdir(path.c_str()) != 0) return errno;
  FileWaysChanged();
  return 0;
}

int Rename(const std::string& from, const std::string& to) {
  if (int error = Fault(from, FileOp::Rename)) return error;
  if (int error = Fault(to, FileOp::Rename)) return error;
  const FileRights rights(from, to);
  if (int error = rights.Error()) return error;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    FileWaysChanged();
    return 0;
  }
  int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // File systems without the no-replace flag: look first, then rename.
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  if (rename(from.c_str(), to.c_str()) != 0) return errno;
  FileWaysChanged();
  return 0;
}

int ReplaceFile(const std::string& from, const std::string& to) {
  if (int error = Fault(from, FileOp::Rename)) return error;
  if (int error = Fault(to, FileOp::Rename)) return error;
  const FileRights rights(from, to);
  if (int error = rights.Error()) return error;
  if (rename(from.c_str(), to.c_str()) != 0) return errno;
  FileWaysChanged();
  return 0;
}

namespace {

void SortByName(std::vector<DirEntry>* found, std::vector<DirEntry>* entries) {
  std::sort(found->begin(), found->end(),
            [](const DirEntry& a, const DirEntry& b) { return NameLess(a.name, b.name); });
  entries->insert(entries->end(), std::make_move_iterator(found->begin()),
                  std::make_move_iterator(found->end()));
}

int ListBelowRefusing(const FileRights& rights, const std::string& path, std::vector<DirEntry>* entries) {
  SafeFolder folder;
  if (int error = OpenBelowRefusing(rights, path, &folder)) return error;
  std::vector<std::string> names;
  if (int error = folder.List(&names)) return error;
  std::vector<DirEntry> found;
  for (const std::string& name : names) {
    DirEntry item;
    item.name = name;
    if (int error = folder.Info(name, &item.info)) {
      if (error == ENOENT) continue;  // deleted since it was read
      return error;
    }
    found.push_back(std::move(item));
  }
  SortByName(&found, entries);
  return 0;
}

int ListEntries(const std::string& path, bool followLink, std::vector<DirEntry>* entries) {
  if (int error = Fault(path, FileOp::List)) return error;
  const FileRights rights(path, followLink ? FileRights::kFollow : FileRights::kEntry);
  if (rights.Refused()) return ListBelowRefusing(rights, path, entries);
  if (int error = rights.Error()) return error;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return errno;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    int error = errno;
    close(fd);
    return error;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, closedir);
  std::vector<DirEntry> found;
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(dir);
    if (!entry) {
      if (errno != 0) return errno;  // a listing cut short is no listing
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    DirEntry item;
    item.name = name;
    std::string full = path.back() == '/' ? path + item.name : path + "/" + item.name;
    if (int error = CheckFileFault(full, FileOp::Stat)) return error;
    if (int error = Describe(dirfd(dir), name, false, &item.info)) {
      if (error == ENOENT) continue;  // deleted since it was read
      return error;
    }
    found.push_back(std::move(item));
  }
  SortByName(&found, entries);
  return 0;
}

struct TreeItem {
  std::string path;
  bool folder;
};

// Each folder before its contents; links and files are leaves. A folder that
// turned into a link since it was listed is not entered (ELOOP).
int Walk(const std::string& folder, std::vector<TreeItem>* items, FsError* failure) {
  std::vector<DirEntry> entries;
  if (int error = ListEntries(folder, false, &entries)) {
    *failure = {error, folder, FileOp::List};
    return error;
  }
  for (const DirEntry& entry : entries) {
    std::string full = folder.back() == '/' ? folder + entry.name : folder + "/" + entry.name;
    bool sub = entry.info.IsFolder();
    items->push_back({full, sub});
    if (sub && Walk(full, items, failure)) return failure->code;
  }
  return 0;
}

}  // namespace

int ListFolder(const std::string& path, std::vector<DirEntry>* entries) {
  return ListEntries(path, true, entries);
}

FsError DeleteTree(const std::string& given) {
  // "link/" would name the link's target: the tree is the entry itself.
  std::string path = given;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  FsError failure;
  FileInfo top;
  if (int error = GetFileInfo(path, &top, false)) return {error, path, FileOp::Stat};
  std::vector<TreeItem> items{{path, top.IsFolder()}};
  if (top.IsFolder() && Walk(path, &items, &failure)) return failure;
  for (size_t i = items.size(); i-- > 0;) {
    const TreeItem& item = items[i];
    int error = item.folder ? RemoveFolder(item.path) : Remove(item.path);
    if (error) return {error, item.path, FileOp::Remove};
  }
  return failure;
}

FsError CopyFileData(const std::string& from, const std::string& to, int mode) {
  FileHandle source, target;
  if (int error = source.Open(from, FileHandle::kRead)) return {error, from, FileOp::Open};
  if (int error = target.Open(to, FileHandle::kWrite | FileHandle::kCreate)) return {error, to, FileOp::Open};
  std::vector<char> block(1 << 16);
  for (;;) {
    size_t got = 0, put = 0;
    if (int error = source.Read(block.data(), block.size(), &got)) return {error, from, FileOp::Read};
    if (got == 0) break;
    if (int error = target.Write(block.data(), got, &put)) return {error, to, FileOp::Write};
    if (got < block.size()) break;
  }
  if (mode >= 0) target.SetMode(uint16_t(mode));
  if (int error = target.Close()) return {error, to, FileOp::Write};
  return {};
}

int CreateSymlink(const std::string& target, const std::string& link) {
  if (BadPath(target)) return BadPathError(target);
  if (int error = Fault(link, FileOp::Link)) return error;
  const FileRights rights(link);
  if (int error = rights.Error()) return error;
  std::string name;
  const int parent = OpenParent(link, &name);
  if (parent < 0) return errno;
  int error = symlinkat(target.c_str(), parent, name.c_str()) == 0 ? 0 : errno;
  if (error == 0) error = SettleMade(parent, name, link, -1);
  close(parent);
  return error;
}

int ReadLink(const std::string& path, std::string* target) {
  if (int error = Fault(path, FileOp::ReadLink)) return error;
  const FileRights rights(path);
  if (int error = rights.Error()) return error;
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if ((size_t)n < buffer.size()) {
      target->assign(buffer.data(), (size_t)n);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> PathNames(const std::string& path) {
  std::vector<std::string> names;
  for (size_t begin = 0; begin <= path.size();) {
    size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin && path.compare(begin, end - begin, ".") != 0) names.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  return names;
}

int ResolvePath(const std::string& path, std::string* resolved) {
  if (path.empty() || path[0] != '/') return EINVAL;
  const FileRights rights(path);
  // It reads the way's links alone and gives a text, whose way every
  // operation on it looks at again: a shared folder on it refuses nothing.
  if (rights.Error() != 0 && !rights.Refused()) return rights.Error();
  PathWay way(path);
  // Once a component is missing, what follows is only text: a later ".."
  // may still come back to existing folders, which are looked at again.
  std::string next;
  bool last = false;
  while (way.Next(&next, &last)) {
    struct stat info;
    // Read as it stands: a fault a test sets on a run's steps must not
    // change what the run takes the path for.
    if (lstat(next.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      const int error = way.FollowLink(next, size_t(info.st_size));
      if (error == ELOOP) return error;
      if (error == 0) continue;
    }
    way.Enter(next);
  }
  *resolved = way.At();
  return 0;
}

int CleanPath(const std::string& path, std::string* clean) {
  if (path.empty() || path[0] != '/') return EINVAL;
  std::string at = "/";
  for (const std::string& name : PathNames(path)) {
    if (name != "..") {
      at = at == "/" ? "/" + name : at + "/" + name;
      continue;
    }
    // A link's ".." is the parent of the folder it leads to, not of its
    // own name: only there is the text resolved.
    struct stat info;
    if (at != "/" && lstat(at.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      std::string resolved;
      if (int error = ResolvePath(at, &resolved)) return error;
      at = resolved;
    }
    const size_t slash = at.find_last_of('/');
    at = slash == 0 ? "/" : at.substr(0, slash);
  }
  *clean = at;
  return 0;
}

int GetCurrentFolder(std::string* path) {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      *path = buffer.data();
      return 0;
    }
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

int SetCurrentFolder(const std::string& path) {
  if (int error = Fault(path, FileOp::Enter)) return error;
  const FileRights rights(path, FileRights::kFollow);
  if (int error = rights.Error()) return error;
  return chdir(path.c_str()) == 0 ? 0 : errno;
}

int TemporaryName(const std::string& prefix, const std::string& suffix, bool sequential,
                  const std::function<uint32_t()>& next, std::string* name) {
  if (sequential) {
    for (uint64_t i = 0;; ++i) {
      std::string candidate = prefix + (i ? std::to_string(i) : std::string()) + suffix;
      FileInfo info;
      if (GetFileInfo(candidate, &info, false) == 0) {
        Remove(candidate);  // a leftover; its name is reused when it goes
        if (GetFileInfo(candidate, &info, false) == 0) continue;
      }
      *name = candidate;
      return 0;
    }
  }
  // The draws come from a small range; give up rather than loop forever when
  // the folder holds every name of it.
  for (int tries = 0; tries < (1 << 18); ++tries) {
    std::string candidate = prefix + std::to_string(next()) + suffix;
    FileInfo info;
    if (GetFileInfo(candidate, &info, false) != 0) {
      *name = candidate;
      return 0;
    }
  }
  return EEXIST;
}

int OpenStdioFile(const std::string& path, const char* mode, FILE** file) {
  *file = nullptr;
  if (int error = Fault(path, FileOp::Open)) return error;
  const FileRights rights(path, FileRights::kFollow);
  if (int error = rights.Error()) return error;
  const bool existed = Exists(path);
  *file = fopen(path.c_str(), mode);
  if (*file == nullptr) return errno;
  if (!existed) {
    // fopen creates 0666 less the umask; nothing made here is group- or
    // world-writable.
    fchmod(fileno(*file), (mode_t)(0644 & ~ProcessUmask()));
  }
  return 0;
}

}  // namespace YPlatform
