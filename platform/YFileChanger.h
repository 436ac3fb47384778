#pragma once
#include <string>
#include <sys/types.h>

// Who may change what a path leads to: its owner, and whoever may write to
// a folder on its way (and so rename another file into its place). A
// program started with more rights than someone who may change it hands
// them those rights.
namespace YPlatform {

struct FileChanger {
  enum Kind {
    Administrator,  // nobody else: every entry on the way is root's alone
    Person,         // one person besides the administrator: `person`
    Several,        // more than one person, or a group or anyone: no single one
  };
  Kind kind = Administrator;
  uid_t person = 0;
};

// Looks at the file an absolute path leads to and at every folder and link
// on the way to it, links followed as the kernel would (a link's folder and
// every folder on the way to its target count). An entry counts for its
// owner when not root; a folder a group or anyone may write to without the
// sticky bit, and a file a group or anyone may write to, count for nobody
// nameable, except a group that is the one owning person's own. 0, or the
// errno of the look that failed (ENOENT, ELOOP, EACCES; EINVAL for a path
// that is not absolute).
int WhoMayChange(const std::string& path, FileChanger* changer);

}  // namespace YPlatform
