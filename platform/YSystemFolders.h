#pragma once
#include <string>

// Where the framework's well-known folders lie on this machine. Machine-wide
// folders resolve beneath the root folder named by YLIB_ROOT (unset or empty
// means "/"); "~" is the home folder.
namespace YPlatform {

constexpr int kSystemFolderCount = 15;
constexpr int kFontsFolder = 13;

// YLIB_ROOT made absolute, without a trailing '/'; "/" when unset or empty.
std::string RootFolder();
// The home folder "~" means for this run: the one SetRunsHomeFolder named,
// otherwise OwnHomeFolder().
std::string HomeFolder();
// This process's own home, whatever "~" means for its run: HOME; the user
// database's home folder when HOME is unset; "/" at worst. What the process
// reads for itself (styles, settings, caches) lies there.
std::string OwnHomeFolder();
// Makes "~" mean folder for the rest of the process (a run with
// administrator rights working for a person: their home, not the
// process's own); empty makes it the process's own again. Set at the run's
// start, before any thread.
void SetRunsHomeFolder(const std::string& folder);

// A folder text as the framework writes it: "~" or "~/..." lies in the home
// folder, an absolute text beneath the root folder. Other texts are returned
// unchanged.
std::string ResolveSystemPath(const std::string& text);

// The folder text of an index 0..14 ("/Applications", "~/Desktop", ...), or
// nullptr outside that range.
const char* SystemFolderText(int index);

// The absolute path of system folder `index`, and whether a missing one may
// be created: the fonts folder is the root's System/Library/Fonts when that
// exists, otherwise the system's font folder, and is never created. False for
// an index outside 0..14.
bool SystemFolder(int index, std::string* path, bool* creatable);

// The running program's file, links resolved; empty when it cannot be told.
std::string ExecutablePath();
// The bundle a program file lies in: the text before "/Contents/MacOS/"
// (found without regard to case), or the program's folder when it is not
// inside a bundle.
std::string BundlePathOf(const std::string& program);
// BundlePathOf(ExecutablePath()).
std::string MainBundlePath();

}  // namespace YPlatform
