#pragma once
#include <string>
#include <sys/stat.h>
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

// Whether someone besides an entry's owner may write to it: anyone, or a
// group that does not stand for the owning person alone (GroupIsOnlyOf; a
// group never stands for root). A link's own mode means nothing, and in a
// sticky folder only an entry's owner may move it (the entries count for
// themselves).
bool OthersMayWrite(const struct stat& st);

// Whether nobody but a folder's owner may add a name to it: no group and
// nobody else may write to it, sticky or not (in a sticky folder anyone
// may add names of their own).
bool OnlyOwnerAddsNames(const struct stat& st);

// Whether nobody but the administrator may add a name to the folder the
// absolute path leads to: root's, only its owner adds names to it
// (OnlyOwnerAddsNames), on a way nobody else may change (WhoMayChange).
// Where it is missing, the same of its nearest folder that exists, since
// whoever may make it may fill it. A look that someone else may cut short
// is judged as WhoMayChangeOrCut judges it. 0 with *only set, or the errno
// of a look that failed.
int OnlyAdministratorAddsNames(const std::string& folder, bool* only);

// Looks at the file an absolute path leads to and at every folder and link
// on the way to it, links followed as the kernel would (a link's folder and
// every folder on the way to its target count). An entry counts for its
// owner when not root, and for nobody nameable where others may write to
// it (OthersMayWrite). 0, or the errno of the look that failed (ENOENT,
// ELOOP, EACCES; EINVAL for a path that is not absolute).
int WhoMayChange(const std::string& path, FileChanger* changer);

// The same, for a judgement that must answer while others change the way:
// a look that fails (ENOENT, ENOTDIR, ELOOP) past an entry someone else
// may change, or for a name missing from a folder anyone may add names to,
// is an answer, not an error, since whoever may change that entry may have
// taken away, replaced or looped what followed. *reached, where given, is
// what the path leads to (zeroed where the answer came from a failed look).
int WhoMayChangeOrCut(const std::string& path, FileChanger* changer, struct stat* reached = nullptr);

// The same for a program the kernel runs: where its file starts with "#!",
// whoever may change the interpreter that line names (and its own, in
// turn) may change what runs too. EINVAL for an interpreter not named by
// an absolute path, ELOOP past the kernel's depth of interpreters.
int WhoMayChangeProgram(const std::string& path, FileChanger* changer);

}  // namespace YPlatform
