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

// The file layer's rule: in a process with administrator rights whose
// thread does not act as a person yet, an operation on a path acts as the
// person who may write there: the owner of the first folder or link on the
// path's way from "/" (the folders that hold its last name) that is not
// root's. A person cannot give a folder of theirs to root, so what is
// found cannot change under the operation. Through an open folder, the
// folder's owner when not root. Any other process or thread pays nothing.
class FileRights {
 public:
  FileRights() = default;
  explicit FileRights(const std::string& path);
  // An operation on two paths: the person of the first that has one.
  FileRights(const std::string& first, const std::string& second);
  explicit FileRights(int folderFd) { Follow(folderFd); }
  FileRights(const FileRights&) = delete;
  FileRights& operator=(const FileRights&) = delete;
  // Acts from now on for the owner of folderFd unless the thread acts as a
  // person already (a walk that goes down into a person's folder).
  void Follow(int folderFd);
  // 0, or the errno that must end the operation: the person could not be
  // taken on.
  int Error() const { return error_; }

 private:
  void ActFor(uid_t owner, gid_t group);
  std::unique_ptr<ActingUser> acting_;
  int error_ = 0;
};

}  // namespace YPlatform
