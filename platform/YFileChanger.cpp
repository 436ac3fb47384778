#include "platform/YFileChanger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <unistd.h>

#include "platform/YPathWay.h"
#include "platform/YUserAccounts.h"

namespace YPlatform {

namespace {

// The interpreters the kernel runs one for another at most.
constexpr int kMostInterpreters = 5;
// The bytes of a file the kernel reads for its "#!" line.
constexpr size_t kInterpreterLine = 256;

// Whom the entries met so far count for: each owner but root, and nobody
// nameable once others may write to one.
class Changers {
 public:
  void Note(const struct stat& st) {
    if (st.st_uid != 0) people_.insert(st.st_uid);
    if (OthersMayWrite(st)) unnamed_ = true;
  }
  // Someone nobody could name may have changed the way.
  void NoteOpen() { unnamed_ = true; }
  void Add(const FileChanger& changer) {
    if (changer.kind == FileChanger::Several) unnamed_ = true;
    if (changer.kind == FileChanger::Person) people_.insert(changer.person);
  }
  // Whether anyone besides the administrator was met.
  bool Someone() const { return unnamed_ || !people_.empty(); }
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

// The interpreter a "#!" line at the start of the file names; empty where
// it has none (a file that is not a regular one has none either).
int InterpreterOf(const std::string& path, std::string* interpreter) {
  interpreter->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st;
  char head[kInterpreterLine];
  ssize_t got = 0;
  int error = fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && S_ISREG(st.st_mode)) {
    got = read(fd, head, sizeof head);
    if (got < 0) error = errno;
  }
  close(fd);
  if (error != 0 || got < 2 || head[0] != '#' || head[1] != '!') return error;
  const std::string line(head + 2, size_t(got) - 2);
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '\n') return 0;
  *interpreter = line.substr(start, line.find_first_of(" \t\n", start) - start);
  return 0;
}

// Walks the way to an absolute path, noting every entry on it. *reached,
// where asked for, is what the path leads to, looked at once the way is
// walked. 0, or the errno of the look that failed.
int Walk(const std::string& path, Changers* changers, struct stat* reached) {
  if (path.empty() || path[0] != '/') return EINVAL;
  struct stat st;
  if (lstat("/", &st) != 0) return errno;
  changers->Note(st);
  PathWay way(path);
  std::string next;
  bool last = false;
  while (way.Next(&next, &last)) {
    if (lstat(next.c_str(), &st) != 0) {
      const int error = errno;
      // A name missing from a folder anyone may add names to may be one
      // someone else took away.
      struct stat folder;
      if ((error == ENOENT || error == ENOTDIR) && lstat(way.At().c_str(), &folder) == 0 &&
          !OnlyOwnerAddsNames(folder))
        changers->NoteOpen();
      return error;
    }
    changers->Note(st);
    if (S_ISLNK(st.st_mode)) {
      if (const int error = way.FollowLink(next, size_t(st.st_size))) return error;
      continue;
    }
    if (!last && !S_ISDIR(st.st_mode)) return ENOTDIR;
    way.Enter(next);
  }
  if (reached != nullptr && lstat(way.At().c_str(), reached) != 0) return errno;
  return 0;
}

}  // namespace

bool OthersMayWrite(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return false;
  if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) return false;
  if ((st.st_mode & S_IWOTH) != 0) return true;
  return (st.st_mode & S_IWGRP) != 0 && (st.st_uid == 0 || !GroupIsOnlyOf(st.st_gid, st.st_uid));
}

bool OnlyOwnerAddsNames(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

int OnlyAdministratorAddsNames(const std::string& folder, bool* only) {
  *only = false;
  std::string look = folder;
  for (;;) {
    FileChanger changer;
    struct stat st{};
    const int error = WhoMayChangeOrCut(look, &changer, &st);
    if (error == 0) {
      *only = changer.kind == FileChanger::Administrator && st.st_uid == 0 && OnlyOwnerAddsNames(st);
      return 0;
    }
    if ((error != ENOENT && error != ENOTDIR) || look == "/") return error;
    const size_t slash = look.rfind('/');
    look = slash == 0 ? "/" : look.substr(0, slash);
  }
}

int WhoMayChange(const std::string& path, FileChanger* changer) {
  Changers changers;
  if (const int error = Walk(path, &changers, nullptr)) return error;
  changers.Answer(changer);
  return 0;
}

int WhoMayChangeOrCut(const std::string& path, FileChanger* changer, struct stat* reached) {
  Changers changers;
  struct stat st{};
  const int error = Walk(path, &changers, &st);
  if (error != 0 && !((error == ENOENT || error == ENOTDIR || error == ELOOP) && changers.Someone())) return error;
  changers.Answer(changer);
  if (reached != nullptr) {
    if (error == 0)
      *reached = st;
    else
      std::memset(reached, 0, sizeof *reached);
  }
  return 0;
}

int WhoMayChangeProgram(const std::string& path, FileChanger* changer) {
  Changers changers;
  std::string file = path;
  for (int depth = 0;; ++depth) {
    if (depth > kMostInterpreters) return ELOOP;
    FileChanger one;
    if (const int error = WhoMayChange(file, &one)) return error;
    changers.Add(one);
    std::string interpreter;
    if (const int error = InterpreterOf(file, &interpreter)) return error;
    if (interpreter.empty()) break;
    file = interpreter;
  }
  changers.Answer(changer);
  return 0;
}

}  // namespace YPlatform
