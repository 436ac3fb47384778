#pragma once
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/YActingUser.h"

// The file layer's rule: in a process with administrator rights whose
// thread does not act as a person yet, an operation by name acts as the
// person who may change what it reaches. Its way from "/" (the folders
// that hold its last name, links on it resolved, and the last name when
// the operation follows a link there) is looked at, name by name:
// - the first folder or link that is not root's gives its owner: the
//   operation acts as that person (a person cannot give a folder of
//   theirs to root, so what is found cannot change under the operation);
// - a link of root's is looked through, at the folders it names;
// - below a root folder that a group or others may write to without the
//   sticky bit, where anyone of them may swap a name, an operation that
//   finds no person's folder fails with EACCES: such a folder is worked in
//   with root's rights only through descriptors (SafeFolder).
// Through an open folder, the folder's owner when not root. Any other
// process or thread pays nothing.
namespace YPlatform {

// The owner of a folder held open.
struct FolderOwner {
  uid_t uid = 0;
  gid_t gid = 0;
};

class FileRights {
 public:
  // Whether the operation follows a link at the path's last name.
  enum Last { kEntry, kFollow };

  FileRights() = default;
  explicit FileRights(const std::string& path, Last last = kEntry);
  // An operation on two entries: the person of the first that has one.
  FileRights(const std::string& first, const std::string& second);
  explicit FileRights(int folderFd) { Follow(folderFd); }
  // Through a folder held open whose owner is known: nothing at all to do
  // in root's.
  explicit FileRights(const FolderOwner& owner);
  FileRights(const FileRights&) = delete;
  FileRights& operator=(const FileRights&) = delete;
  // Acts from now on for the owner of folderFd unless the thread acts as a
  // person already (a walk that goes down into a person's folder).
  void Follow(int folderFd);
  // 0, or the errno that must end the operation: the person could not be
  // taken on, or the way may be swapped under root's rights.
  int Error() const { return error_; }
  // The error is the refusal of a way below a shared folder.
  bool Refused() const { return refused_; }
  // The root folder others may write to that refused it.
  const std::string& RefusingFolder() const { return refusing_; }

 private:
  FileRights(const std::string& first, const std::string& second, Last last);
  void ActFor(uid_t owner, gid_t group);
  std::unique_ptr<ActingUser> acting_;
  int error_ = 0;
  bool refused_ = false;
  std::string refusing_;
};

// The first root folder on the way to the absolute folder, that folder
// itself included, that a group or others may write to without the sticky
// bit; empty where there is none, or where a person's folder or link comes
// first (root's operations act as that person there).
std::string SharedFolderOnWay(const std::string& folder);

// The root folder others may write to for which the rule refuses a look
// at what the absolute path leads to, links followed, in this thread;
// empty where it does not refuse.
std::string LookRefusedBy(const std::string& path);

// Tells the rule that this process changed what a way may pass through:
// a folder's or link's name, or a mode that lets others write. What the
// rule remembers of folders found root's alone is looked at again.
void FileWaysChanged();

}  // namespace YPlatform
