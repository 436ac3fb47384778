#pragma once
#include <string>
#include <vector>

// What the system's loader takes in when it loads a library: the library's
// file, the folders it searches and the libraries it needs, found as the
// loader finds them. A process with administrator rights loads a library
// only where nobody else may change any of these.
namespace YPlatform {

// What the dynamic section of a 64-bit ELF file of this machine names.
struct LibraryNeeds {
  std::vector<std::string> needed;  // DT_NEEDED, in order
  std::string rpath;                // DT_RPATH, when hasRpath
  std::string runpath;              // DT_RUNPATH, when hasRunpath
  std::string soname;               // DT_SONAME, empty where it has none
  bool hasRpath = false;
  bool hasRunpath = false;
};

// Reads the file's ELF header, program headers and dynamic section, every
// offset and size checked against the file before it is used (a damaged or
// hostile file is an answer, never a crash, and nothing larger than the
// file is read); only a plain file is opened. 0, or an errno where the
// file cannot be read (*why empty), or EINVAL with *why saying what is
// wrong with it ("its ELF header is cut short"), or ENOEXEC with *why for
// an ELF file of another class or machine, which the loader passes over.
int ReadLibraryNeeds(const std::string& path, LibraryNeeds* needs, std::string* why);

// Why a library may not be loaded by a process with administrator rights.
struct LibraryRefusal {
  enum Kind {
    None,
    Unreadable,  // `library` cannot be read as a library: `detail` says why
    Folder,      // the loader searches `detail`, a folder someone else may change
    Entry,       // a run-path entry or needed name, `detail`, that names no fixed place
    Needed,      // a library it needs, found at `detail`, someone else may change
    Missing,     // a library it needs, `detail`, that the loader finds nowhere
    Limit,       // `limit` was reached (`detail`: the configuration file, if any)
  };
  enum LimitKind {
    Depth,         // libraries needed in turn, deeper than `most`
    Libraries,     // more than `most` libraries in all
    Alternatives,  // a run-path entry read as more than `most` folders
    IncludeCycle,  // a loader configuration file includes itself, in turn
    IncludeDepth,  // files included in turn, deeper than `most`
    Includes,      // more than `most` configuration files in all
    Folders,       // more than `most` folders in the configuration
    LongLine,      // a configuration line longer than `most` bytes
    Cache,         // the loader's cache, `detail`, is in a form not read
  };
  Kind kind = None;
  LimitKind limit = Depth;
  int most = 0;
  std::string library;  // the library judged: the one named, or one it needs
  std::string detail;
  // A Folder or Entry refusal whose `detail` LD_LIBRARY_PATH names, not a
  // library's own run-path.
  bool environment = false;
};

// Where the loader finds the library that dlopen is given `name` for, as an
// absolute path: a name with a "/" from the working folder, and a bare name
// searched as the loader searches for the code of this process (an object
// it has loaded that answers to the name, its run-path and the main program's, LD_LIBRARY_PATH as the process started
// with it, the system's folders), every folder searched judged as
// JudgeLibraryNeeds judges folders. 0 with *refusal's kind None and *path
// set, or with a refusal; otherwise the errno of a look that failed.
int FindLibrary(const std::string& name, std::string* path, LibraryRefusal* refusal);

// Judges the library at path (absolute, or relative to the working folder)
// and, in turn, each library it needs, as the loader finds them: a needed
// name that an object the process has loaded answers to (its DT_SONAME)
// is that object, judged by its file, and searched no further; every
// folder the loader would search before it finds one (each run-path folder,
// $ORIGIN, $LIB and $PLATFORM read as the loader reads them, the main
// program's run-path, LD_LIBRARY_PATH, every file the loader's cache holds
// for the name, /etc/ld.so.conf's folders and the standard ones, each with the subfolders for this processor the loader
// tries first) must be one nobody else may add a name to (a missing one:
// its nearest folder that exists, sticky or not), and each library found
// one nobody else may change. A run-path entry that is relative, empty or
// holds a token the loader does not replace is refused, and so is a needed
// library found nowhere and every limit reached. The library itself is
// judged by WhoMayChange elsewhere. A look someone else may have cut short
// (a folder or library of theirs taken away or replaced while it is
// judged) is their change, refused as WhoMayChangeOrCut answers it. 0,
// with *refusal's kind None where it may load; otherwise the errno of a
// look that failed.
int JudgeLibraryNeeds(const std::string& path, LibraryRefusal* refusal);

// Points the loader's configuration and cache at other files than
// /etc/ld.so.conf and /etc/ld.so.cache (empty: back to them), so that tests
// need not change the machine's.
void SetLoaderConfigurationForTesting(const std::string& file, const std::string& cache = std::string());

}  // namespace YPlatform
