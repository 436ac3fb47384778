#include "platform/YActingUser.h"

#include <cerrno>
#include <cstdlib>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace YPlatform {

namespace {

// The group of a uid the user database does not know: never root's.
constexpr gid_t kNoGroup = 65534;

// glibc's setgroups changes every thread of the process; the system call
// changes the calling thread's alone.
int SetThreadGroups(const std::vector<gid_t>& groups) {
  return syscall(SYS_setgroups, groups.size(), groups.empty() ? nullptr : groups.data()) == 0 ? 0 : errno;
}

// setfsuid and setfsgid answer with the value before; asked with -1 they
// change nothing.
uid_t CurrentFileUser() { return uid_t(setfsuid(uid_t(-1))); }
gid_t CurrentFileGroup() { return gid_t(setfsgid(gid_t(-1))); }

// The process has administrator rights and the thread acts as nobody.
bool ActsAsAdministrator() { return geteuid() == 0 && CurrentFileUser() == 0; }

}  // namespace

ActingUser::ActingUser(const UserAccount& person) {
  if (geteuid() == 0) Enter(person.uid, person.gid, GroupsOf(person));
}

ActingUser::ActingUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
  if (geteuid() == 0) Enter(uid, gid, groups);
}

void ActingUser::Enter(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
  previousUid_ = CurrentFileUser();
  previousGid_ = CurrentFileGroup();
  const int count = getgroups(0, nullptr);
  if (count < 0) {
    error_ = errno;
    return;
  }
  previousGroups_.resize(size_t(count));
  if (count > 0 && getgroups(count, previousGroups_.data()) != count) {
    error_ = errno != 0 ? errno : EAGAIN;
    return;
  }
  // The group and groups first: once the user is a person, the thread may
  // no longer have the rights to change them.
  setfsgid(gid);
  if (CurrentFileGroup() != gid) {
    error_ = EPERM;
    return;
  }
  if ((error_ = SetThreadGroups(groups)) != 0) {
    setfsgid(previousGid_);
    return;
  }
  setfsuid(uid);
  if (CurrentFileUser() != uid) {
    error_ = EPERM;
    SetThreadGroups(previousGroups_);
    setfsgid(previousGid_);
    return;
  }
  active_ = true;
}

ActingUser::~ActingUser() {
  if (!active_) return;
  // The user first: back to root, the thread may change its groups again.
  setfsuid(previousUid_);
  SetThreadGroups(previousGroups_);
  setfsgid(previousGid_);
}

uid_t ThreadFileUser() { return CurrentFileUser(); }

FileRights::FileRights(const std::string& path) : FileRights(path, std::string()) {}

FileRights::FileRights(const std::string& first, const std::string& second) {
  if (!ActsAsAdministrator()) return;
  std::string folder;
  for (const std::string* path : {&first, &second}) {
    if (path->empty()) continue;
    std::string absolute = *path;
    if (absolute[0] != '/') {
      if (folder.empty()) {
        char* current = getcwd(nullptr, 0);
        if (current == nullptr) {
          error_ = errno;
          return;
        }
        folder = current;
        free(current);
      }
      absolute = folder + "/" + absolute;
    }
    // Each folder on the way; the entry itself is its folder's to change.
    for (size_t slash = absolute.find('/', 1); slash != std::string::npos; slash = absolute.find('/', slash + 1)) {
      if (absolute[slash - 1] == '/') continue;
      struct stat st;
      // What is not there holds nothing of anyone's.
      if (lstat(absolute.substr(0, slash).c_str(), &st) != 0) break;
      if (st.st_uid != 0) {
        ActFor(st.st_uid, st.st_gid);
        return;
      }
    }
  }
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

void FileRights::ActFor(uid_t owner, gid_t group) {
  UserAccount person;
  if (FindUserAccount(owner, &person)) {
    acting_.reset(new ActingUser(person));
  } else {
    acting_.reset(new ActingUser(owner, group != 0 ? group : kNoGroup, {}));
  }
  error_ = acting_->Error();
}

}  // namespace YPlatform
