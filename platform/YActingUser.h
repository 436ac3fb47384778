#pragma once
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/YUserAccounts.h"

// A thread of a process with administrator rights that acts as a person:
// the kernel checks each of its file accesses as that person's (the
// thread's file-system user and group and its groups; on Linux these are
// the thread's own, and a file-system user other than root drops the
// thread's rights to pass over file permissions). Threads the acting thread
// starts act as the person too.
namespace YPlatform {

class ActingUser {
 public:
  // Nothing happens in a process without administrator rights.
  explicit ActingUser(const UserAccount& person);
  ActingUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups);
  // Back to what the thread was before, in reverse order.
  ~ActingUser();
  ActingUser(const ActingUser&) = delete;
  ActingUser& operator=(const ActingUser&) = delete;

  // 0, or the errno of a change the kernel refused (the thread is then
  // as it was before).
  int Error() const { return error_; }

 private:
  void Enter(uid_t uid, gid_t gid, const std::vector<gid_t>& groups);
  bool active_ = false;
  int error_ = 0;
  uid_t previousUid_ = 0;
  gid_t previousGid_ = 0;
  std::vector<gid_t> previousGroups_;
};

// The user the calling thread's file accesses are checked as.
uid_t ThreadFileUser();

}  // namespace YPlatform
