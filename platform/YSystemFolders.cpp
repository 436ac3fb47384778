/*
 * Turns folder texts and indexes into real paths. A text from the table goes through
 * ResolveSystemPath, which puts "~" under HomeFolder and absolute texts under RootFolder; both
 * bases are brought to one form first, so that plain joining is enough. The home set for the run
 * is shared by the whole process and read without a lock. The bundle functions work apart from
 * this, from the path of the running program.
 */
#include "platform/YSystemFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "platform/YFileSystem.h"
#include "platform/YPersonsRun.h"

namespace YPlatform {

namespace {

// The position is the public index, so the order must stay; kFontsFolder (13) has to keep pointing
// at the fonts entry.
const char* const kFolderTexts[kSystemFolderCount] = {
    "/Library/Application Support/Sorvanta",
    "~/Library/Application Support/Sorvanta",
    "/Users/Shared/Documents",
    "~/Documents",
    "/Applications",
    "/System/Library",
    "/Library/Application Support/Sorvanta/Menu",
    "~/Library/Application Support/Sorvanta/Menu",
    "/Library/Application Support/Sorvanta/Menu",
    "~/Library/Application Support/Sorvanta/Menu",
    "~/Desktop",
    "~/Desktop",
    "/System",
    "/System/Library/Fonts",
    "/Library/Application Support/Sorvanta/tmp",
};

// Used as it stands, not beneath the root folder.
const char kSystemFontFolder[] = "/usr/share/fonts";

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Every path made from a folder's text names it alike: repeated '/', "."
// and ".." go where they can (see CleanPath). A relative text stays.
std::string OneForm(const std::string& path) {
  std::string clean;
  return CleanPath(path, &clean) == 0 ? clean : WithoutTrailingSlashes(path);
}

// rest ("/..." or a name's end) after folder, without doubling the '/'.
std::string Below(const std::string& folder, const std::string& rest) {
  // With folder "/" and rest "/Desktop" this gives "/Desktop", not "//Desktop".
  return folder == "/" && !rest.empty() && rest[0] == '/' ? rest : folder + rest;
}

}  // namespace

std::string RootFolder() {
  const char* value = SessionValue("YLIB_ROOT");
  if (!value || !*value) return "/";
  std::string root = value;
  if (root[0] != '/') {
    std::string current;
    // With YLIB_ROOT "stage" in /srv this gives "/srv/stage". In "/" it gives "//stage", which
    // OneForm then reduces.
    if (GetCurrentFolder(&current) == 0) root = WithoutTrailingSlashes(current) + "/" + root;
  }
  return OneForm(root);
}

namespace {

std::string& RunsHome() {
  // Allocated once and never freed, so the home can still be asked for while static objects are
  // destroyed.
  static std::string* home = new std::string;
  return *home;
}

}  // namespace

std::string HomeFolder() { return RunsHome().empty() ? OwnHomeFolder() : RunsHome(); }

void SetRunsHomeFolder(const std::string& folder) { RunsHome() = folder.empty() ? folder : OneForm(folder); }

std::string OwnHomeFolder() {
  if (const char* home = std::getenv("HOME")) return OneForm(home);
  std::vector<char> buffer(16384);
  struct passwd entry, *found = nullptr;
  // A user without an entry also returns 0, but leaves found null. The strings of entry lie in
  // buffer, so pw_dir is copied before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return OneForm(found->pw_dir);
  return "/";
}

std::string ResolveSystemPath(const std::string& text) {
  if (!text.empty() && text[0] == '~') return Below(HomeFolder(), text.substr(1));
  if (!text.empty() && text[0] == '/') return Below(RootFolder(), text);
  return text;
}

const char* SystemFolderText(int index) {
  return index >= 0 && index < kSystemFolderCount ? kFolderTexts[index] : nullptr;
}

bool SystemFolder(int index, std::string* path, bool* creatable) {
  const char* text = SystemFolderText(index);
  if (!text) return false;
  *path = ResolveSystemPath(text);
  *creatable = true;
  if (index == kFontsFolder) {
    *creatable = false;
    if (!IsFolder(*path)) *path = kSystemFontFolder;
  }
  return true;
}

std::string ExecutablePath() {
  std::string path;
  if (ReadLink("/proc/self/exe", &path) != 0) return std::string();
  return path;
}

std::string MainBundlePath() { return BundlePathOf(ExecutablePath()); }

std::string BundlePathOf(const std::string& program) {
  if (program.empty()) return program;
  static const char kMarker[] = "/contents/macos/";
  const size_t markerLength = sizeof kMarker - 1;
  // The leftmost match wins, so a program in a bundle nested in another gives the outer one.
  // "/Apps/Tool.app/Contents/MacOS/tool" matches at i = 14 and gives "/Apps/Tool.app".
  for (size_t i = 0; i + markerLength <= program.size(); ++i) {
    size_t k = 0;
    while (k < markerLength) {
      char c = program[i + k];
      // Folds ASCII letters only, whatever the locale.
      if (c >= 'A' && c <= 'Z') c = (char)(c + ('a' - 'A'));
      if (c != kMarker[k]) break;
      ++k;
    }
    if (k == markerLength) return i == 0 ? std::string("/") : program.substr(0, i);
  }
  size_t slash = program.rfind('/');
  // "/usr/bin/tool" gives "/usr/bin"; a name without a slash gives "/".
  return slash == 0 || slash == std::string::npos ? std::string("/") : program.substr(0, slash);
}

}  // namespace YPlatform
