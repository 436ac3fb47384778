#pragma once
#include <string>
#include <vector>

// What the system's loader takes in when it loads a library: the library's
// file, the folders its run-path names and the libraries it needs, found as
// the loader finds them. A process with administrator rights loads a
// library only where nobody else may change any of these.
namespace YPlatform {

// What the dynamic section of a 64-bit ELF file of this machine names.
struct LibraryNeeds {
  std::vector<std::string> needed;  // DT_NEEDED, in order
  std::string rpath;                // DT_RPATH, when hasRpath
  std::string runpath;              // DT_RUNPATH, when hasRunpath
  bool hasRpath = false;
  bool hasRunpath = false;
};

// Reads the file's ELF header, program headers and dynamic section, every
// offset and size checked against the file before it is used (a damaged or
// hostile file is an answer, never a crash, and nothing larger than the
// file is read). 0, or an errno where the file cannot be read (*why empty),
// or EINVAL with *why saying what is wrong with it ("its ELF header is cut
// short").
int ReadLibraryNeeds(const std::string& path, LibraryNeeds* needs, std::string* why);

// Why a library may not be loaded by a process with administrator rights.
struct LibraryRefusal {
  enum Kind {
    None,
    Unreadable,  // `library` cannot be read as a library: `detail` says why
    Folder,      // a run-path folder, `detail`, names no folder nobody else may change
    Needed,      // a library it needs, found at `detail`, someone else may change
  };
  Kind kind = None;
  std::string library;  // the library judged: the one named, or one it needs
  std::string detail;
};

// Judges the library at path (absolute, or relative to the working folder)
// and, in turn, each library it needs: a folder its run-path names
// ($ORIGIN being the folder of the library that names it) must be one that
// only the administrator may change (a missing one: its nearest folder that
// exists), and so must each needed library the loader would find, in the
// run-path folders, then the system's (/etc/ld.so.conf, then the standard
// ones). A run-path entry that is relative, empty or holds another token
// than $ORIGIN names no fixed folder and is refused; a needed library that
// is found nowhere is left to the loader, which fails. The library itself
// is judged by WhoMayChange elsewhere. 0, with *refusal's kind None where
// it may load; otherwise the errno of a look that failed.
int JudgeLibraryNeeds(const std::string& path, LibraryRefusal* refusal);

}  // namespace YPlatform
