#include "platform/YFileChanger.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YFileSystem.h"
#include "platform/YUserAccounts.h"

namespace YPlatform {

namespace {

// The kernel's bound on links followed in one path.
constexpr int kMaxLinks = 40;

// The components of a path, empty ones and "." left out.
std::string Parent(const std::string& folder) {
  const size_t slash = folder.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

class Changers {
 public:
  void Note(const struct stat& st) {
    if (st.st_uid != 0) people_.insert(st.st_uid);
    if (S_ISLNK(st.st_mode)) return;  // a link's own mode means nothing
    // In a sticky folder only an entry's owner may move it: the entries
    // are looked at themselves.
    if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) return;
    if ((st.st_mode & S_IWOTH) != 0) {
      unnamed_ = true;
    } else if ((st.st_mode & S_IWGRP) != 0) {
      UserAccount owner;
      // The owning person's own group stands for them; any other group
      // names nobody.
      if (st.st_uid == 0 || !FindUserAccount(st.st_uid, &owner) || owner.gid != st.st_gid) unnamed_ = true;
    }
  }
  void Answer(FileChanger* changer) const {
    *changer = FileChanger();
    if (unnamed_ || people_.size() > 1) {
      changer->kind = FileChanger::Several;
    } else if (people_.size() == 1) {
      changer->kind = FileChanger::Person;
      changer->person = *people_.begin();
    }
  }

 private:
  std::set<uid_t> people_;
  bool unnamed_ = false;
};

}  // namespace

int WhoMayChange(const std::string& path, FileChanger* changer) {
  if (path.empty() || path[0] != '/') return EINVAL;
  Changers changers;
  struct stat st;
  if (lstat("/", &st) != 0) return errno;
  changers.Note(st);
  const std::vector<std::string> names = PathNames(path);
  std::deque<std::string> rest(names.begin(), names.end());
  std::string folder = "/";
  int links = 0;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part == "..") {
      folder = Parent(folder);
      continue;
    }
    const std::string entry = folder == "/" ? "/" + part : folder + "/" + part;
    if (lstat(entry.c_str(), &st) != 0) return errno;
    changers.Note(st);
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return ELOOP;
      std::string target(PATH_MAX, '\0');
      const ssize_t length = readlink(entry.c_str(), &target[0], target.size());
      if (length < 0) return errno;
      if (size_t(length) >= target.size()) return ENAMETOOLONG;
      target.resize(size_t(length));
      if (!target.empty() && target[0] == '/') folder = "/";
      const std::vector<std::string> more = PathNames(target);
      rest.insert(rest.begin(), more.begin(), more.end());
      continue;
    }
    if (!rest.empty() && !S_ISDIR(st.st_mode)) return ENOTDIR;
    folder = entry;
  }
  changers.Answer(changer);
  return 0;
}

}  // namespace YPlatform
