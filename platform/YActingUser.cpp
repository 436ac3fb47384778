#include "platform/YActingUser.h"

#include <cerrno>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/YRootRights.h"

namespace YPlatform {

namespace {

// glibc's setgroups changes every thread of the process; the system call
// changes the calling thread's alone.
int SetThreadGroups(const std::vector<gid_t>& groups) {
  return syscall(SYS_setgroups, groups.size(), groups.empty() ? nullptr : groups.data()) == 0 ? 0 : errno;
}

// setfsuid and setfsgid answer with the value before; asked with -1 they
// change nothing.
uid_t CurrentFileUser() { return uid_t(setfsuid(uid_t(-1))); }
gid_t CurrentFileGroup() { return gid_t(setfsgid(gid_t(-1))); }

}  // namespace

ActingUser::ActingUser(const UserAccount& person) {
  if (HasRootRights()) Enter(person.uid, person.gid, GroupsOf(person));
}

ActingUser::ActingUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
  if (HasRootRights()) Enter(uid, gid, groups);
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

}  // namespace YPlatform
