#include "platform/YFileRights.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/YFileChanger.h"
#include "platform/YFileFaults.h"
#include "platform/YFileSystem.h"
#include "platform/YPathWay.h"
#include "platform/YRootRights.h"
#include "platform/YUserAccounts.h"

namespace YPlatform {

namespace {

// The process has administrator rights and the thread acts as nobody: the
// thread's file user is root (it follows the process's effective user, and
// a person's while the thread acts as one).
bool ActsAsAdministrator() { return ActsAsRoot(); }

// Root's folder that others may write to: any of them may swap the names
// in it.
bool Shared(const struct stat& st) { return S_ISDIR(st.st_mode) && OthersMayWrite(st); }

// What the look at a way found.
struct Finding {
  int error = 0;
  bool person = false;
  uid_t uid = 0;
  gid_t gid = 0;
  // Every folder that holds the last name is there and root's alone (links
  // of root's on the way included): the last name's folder may be
  // remembered.
  bool rootsAlone = false;
  // The first shared folder on the way.
  std::string shared;
};

// How the last name of a way is looked at: as an entry of its folder, as a
// link the operation follows, or as a folder the operation works inside.
enum class LastName { Entry, Follow, Inside };

// The way of an absolute path, name by name as the system resolves it.
Finding Look(const std::string& path, LastName lastName) {
  Finding found;
  PathWay way(path);
  bool whole = true;
  std::string next;
  bool last = false;
  while (way.Next(&next, &last)) {
    // The entry itself is its folder's to change.
    if (last && lastName == LastName::Entry) break;
    struct stat st;
    // What is not there holds nothing of anyone's.
    if (lstat(next.c_str(), &st) != 0) {
      whole = false;
      break;
    }
    if (S_ISLNK(st.st_mode) || !last || lastName == LastName::Inside) {
      if (st.st_uid != 0) {
        found.person = true;
        found.uid = st.st_uid;
        found.gid = st.st_gid;
        return found;
      }
    }
    if (S_ISLNK(st.st_mode)) {
      // Root's link: the folders it names are the way.
      const int error = way.FollowLink(next, size_t(st.st_size));
      if (error == ELOOP) {
        found.error = error;
        return found;
      }
      if (error == 0) continue;
      whole = false;
      break;
    }
    if (last && lastName == LastName::Follow) break;
    if (!S_ISDIR(st.st_mode)) {
      whole = false;
      break;
    }
    if (Shared(st) && found.shared.empty()) found.shared = next;
    way.Enter(next);
  }
  // Below a shared folder, root follows no name.
  if (!found.shared.empty()) found.error = EACCES;
  found.rootsAlone = found.shared.empty() && whole;
  return found;
}

// The change count of the process's ways: what was remembered before a
// change is looked at again.
std::atomic<uint64_t> g_changes{0};

// Folders of root's alone, as named, that the thread found lately, each
// with the identity it had and the change count then.
struct Remembered {
  std::string folder;
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t changes = 0;
};
constexpr size_t kRemembered = 8;
thread_local Remembered t_remembered[kRemembered];
thread_local size_t t_nextRemembered = 0;

// The folder that holds a plain absolute path's last name (no ".", ".."
// or doubled '/'); empty for any other path.
std::string FolderOf(const std::string& path) {
  if (path.size() < 2 || path.back() == '/') return std::string();
  for (size_t slash = 0; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const size_t end = path.find('/', slash + 1);
    const size_t length = (end == std::string::npos ? path.size() : end) - slash - 1;
    if (length == 0 || (length == 1 && path[slash + 1] == '.') ||
        (length == 2 && path[slash + 1] == '.' && path[slash + 2] == '.'))
      return std::string();
  }
  const size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder is one found root's alone since the last change, and it is
// the same folder still, root's and not shared.
bool KnownRootsAlone(const std::string& folder) {
  const uint64_t changes = g_changes.load(std::memory_order_acquire);
  for (const Remembered& known : t_remembered) {
    if (known.changes != changes || known.folder != folder) continue;
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && st.st_dev == known.device && st.st_ino == known.inode &&
           st.st_uid == 0 && S_ISDIR(st.st_mode) && !Shared(st);
  }
  return false;
}

void Remember(const std::string& folder, uint64_t changes) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || st.st_uid != 0 || !S_ISDIR(st.st_mode) || Shared(st)) return;
  Remembered& slot = t_remembered[t_nextRemembered++ % kRemembered];
  slot.folder = folder;
  slot.device = st.st_dev;
  slot.inode = st.st_ino;
  slot.changes = changes;
}

// The last name is not a link: what follows it reaches that item alone.
bool NoLinkAt(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode);
}

}  // namespace

FileRights::FileRights(const std::string& path, Last last) : FileRights(path, std::string(), last) {}

FileRights::FileRights(const std::string& first, const std::string& second) : FileRights(first, second, kEntry) {}

FileRights::FileRights(const std::string& first, const std::string& second, Last last) {
  if (!ActsAsAdministrator()) return;
  std::string current;
  bool refused = false;
  for (const std::string* path : {&first, &second}) {
    if (path->empty()) continue;
    std::string absolute = *path;
    if (absolute[0] != '/') {
      if (current.empty() && (error_ = GetCurrentFolder(&current)) != 0) return;
      absolute = current + "/" + absolute;
    }
    const std::string folder = FolderOf(absolute);
    if (!folder.empty() && KnownRootsAlone(folder) && (last == kEntry || NoLinkAt(absolute))) continue;
    // Counted before the look: a change meanwhile is not missed.
    const uint64_t changes = g_changes.load(std::memory_order_acquire);
    const Finding found = Look(absolute, last == kFollow ? LastName::Follow : LastName::Entry);
    if (found.person) {
      ActFor(found.uid, found.gid);
      break;
    }
    if (found.error == EACCES) {
      if (!refused) refusing_ = found.shared;
      refused = true;
    } else if (found.error != 0) {
      error_ = found.error;
    }
    if (found.rootsAlone && !folder.empty()) Remember(folder, changes);
  }
  if (!acting_ && refused && error_ == 0) {
    error_ = EACCES;
    refused_ = true;
  } else {
    refusing_.clear();
  }
  RuledForTesting(first);
}

void FileRights::Follow(int folderFd) {
  if (acting_ || error_ != 0 || !ActsAsAdministrator()) return;
  struct stat st;
  if (fstat(folderFd, &st) != 0) {
    error_ = errno;
    return;
  }
  if (st.st_uid != 0) ActFor(st.st_uid, st.st_gid);
}

FileRights::FileRights(const FolderOwner& owner) {
  if (owner.uid != 0 && ActsAsAdministrator()) ActFor(owner.uid, owner.gid);
}

void FileRights::ActFor(uid_t owner, gid_t group) {
  acting_.reset(new ActingUser(OwnerAccount(owner, group)));
  error_ = acting_->Error();
}

std::string SharedFolderOnWay(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return std::string();
  const Finding found = Look(folder, LastName::Inside);
  return found.person ? std::string() : found.shared;
}

std::string LookRefusedBy(const std::string& path) {
  const FileRights rights(path, FileRights::kFollow);
  return rights.RefusingFolder();
}

void FileWaysChanged() { g_changes.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace YPlatform
