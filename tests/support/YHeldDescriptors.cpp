#include "tests/support/YHeldDescriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "tests/support/YTestSupport.h"

namespace ytest {

namespace {

struct Held {
  int fd = -1;
  std::string path;
  int flags = 0;
  dev_t device = 0;
  ino_t inode = 0;
  nlink_t links = 0;
  bool locked = false;  // the file's lock is held through it
};

std::string AccessText(int flags) {
  if ((flags & O_PATH) != 0) return "path";
  switch (flags & O_ACCMODE) {
    case O_WRONLY: return "write";
    case O_RDWR: return "read-write";
    default: return "read";
  }
}

// The descriptors of pid that name a file or folder, with how they were
// opened and what they hold.
std::vector<Held> NamedDescriptors(pid_t pid) {
  std::vector<Held> found;
  const std::string base = "/proc/" + std::to_string(pid);
  DIR* fds = opendir((base + "/fd").c_str());
  if (fds == nullptr) return found;
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    Held held;
    held.fd = std::atoi(entry->d_name);
    char target[4096];
    const ssize_t n = readlink((base + "/fd/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    held.path.assign(target, size_t(n));
    if (held.path[0] != '/') continue;
    std::ifstream info(base + "/fdinfo/" + entry->d_name);
    std::string line;
    while (std::getline(info, line))
      if (line.rfind("flags:", 0) == 0)
        held.flags = int(std::strtol(line.c_str() + 6, nullptr, 8));
      else if (line.rfind("lock:", 0) == 0)
        held.locked = true;
    struct stat st;
    if (stat((base + "/fd/" + entry->d_name).c_str(), &st) != 0) continue;
    held.device = st.st_dev;
    held.inode = st.st_ino;
    held.links = st.st_nlink;
    found.push_back(held);
  }
  closedir(fds);
  std::sort(found.begin(), found.end(), [](const Held& a, const Held& b) { return a.fd < b.fd; });
  return found;
}

}  // namespace

namespace {

// The state and parent of process pid, from the fields after its name
// (which may hold anything, so they follow the last ")"); false where it
// is gone.
bool StateAndParent(const std::string& pid, char* state, long* parent) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t end = stat.rfind(')');
  if (end == std::string::npos) return false;
  std::istringstream fields(stat.substr(end + 1));
  std::string word;
  if (!(fields >> word >> *parent) || word.empty()) return false;
  *state = word[0];
  return true;
}

}  // namespace

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    char state = 0;
    long ppid = 0;
    if (StateAndParent(entry->d_name, &state, &ppid) && ppid == long(parent))
      children.push_back(pid_t(std::atol(entry->d_name)));
  }
  closedir(proc);
  std::sort(children.begin(), children.end());
  return children;
}

char ProcessState(pid_t pid) {
  char state = 0;
  long parent = 0;
  return StateAndParent(std::to_string(pid), &state, &parent) ? state : 0;
}

long EffectiveUserOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream ids(line.substr(4));
      long real = -1, effective = -1;
      if (ids >> real >> effective) return effective;
    }
  return -1;
}

bool AwaitPolling(pid_t pid) {
  std::vector<std::string> waits;
#ifdef SYS_poll
  waits.push_back(std::to_string(SYS_poll));
#endif
  waits.push_back(std::to_string(SYS_ppoll));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    const char state = ProcessState(pid);
    if (state == 0 || state == 'Z' || state == 'X') return false;
    // The system call it sleeps in, its number first; "running" while it runs.
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string call;
    if (state == 'S' && in >> call && std::find(waits.begin(), waits.end(), call) != waits.end()) return true;
    const struct timespec pause = {0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return false;
}

bool HoldsOpen(pid_t pid, const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  for (const Held& held : NamedDescriptors(pid))
    if (held.device == st.st_dev && held.inode == st.st_ino) return true;
  return false;
}

std::vector<std::string> HeldBeyond(pid_t pid, uid_t uid, gid_t gid) {
  const std::vector<Held> held = NamedDescriptors(pid);
  const std::string base = "/proc/" + std::to_string(pid);
  // What each descriptor holds, reached again through this process's own
  // descriptors, which a file without a name (removed, or made unnamed and
  // named later) is reached by alone.
  std::vector<int> reached(held.size(), -1);
  int own = -1;
  // In the process's own view of the machine, then as the user.
  const auto enter = [&]() -> std::string {
    for (size_t i = 0; i < held.size(); ++i)
      reached[i] = open((base + "/fd/" + std::to_string(held[i].fd)).c_str(), O_PATH | O_CLOEXEC);
    own = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int root = open((base + "/root").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int space = open((base + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
    if (root < 0 || space < 0 || own < 0) return "cannot see process " + std::to_string(pid);
    if (setns(space, CLONE_NEWNS) != 0 || fchdir(root) != 0 || chroot(".") != 0 || chdir("/") != 0)
      return std::string("cannot enter the process's view: ") + std::strerror(errno);
    if (setgroups(1, &gid) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
      return "cannot become user " + std::to_string(uid);
    return "";
  };
  const auto look = [&]() -> std::string {
    std::string beyond;
    for (size_t i = 0; i < held.size(); ++i) {
      const Held& h = held[i];
      const int access = ((h.flags & O_PATH) != 0 ? O_PATH : (h.flags & O_ACCMODE)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
      // By its name, every folder on the way checked; where the name leads
      // nowhere or elsewhere now, the file itself is.
      int fd = open(h.path.c_str(), access);
      std::string why = fd < 0 ? std::strerror(errno) : "";
      struct stat st;
      if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_dev != h.device || st.st_ino != h.inode)) {
        close(fd);
        fd = -1;
        errno = ENOENT;
      }
      if (fd < 0 && errno == ENOENT && reached[i] >= 0) {
        fd = openat(own, std::to_string(reached[i]).c_str(), access);
        why = fd < 0 ? std::string(std::strerror(errno)) + " (the file itself)" : "";
      }
      if (fd >= 0) close(fd);
      if (fd < 0) beyond += std::to_string(h.fd) + " " + h.path + " " + AccessText(h.flags) + ": " + why + "\n";
    }
    return beyond;
  };
  const std::string answer = RunInChild(enter, look);
  std::vector<std::string> lines;
  std::istringstream in(answer);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}


std::string AwaitLockHolders(const std::string& folder) {
  std::error_code canonical;
  const std::string top = std::filesystem::weakly_canonical(folder, canonical).string();
  // A lock's file lies below folder by its name there (one made unnamed and
  // named later is known to /proc by its unnamed form alone, "#<inode>
  // (deleted)"), or by its path there, removed or not: a keeper removes the
  // file while it still holds the lock, and has finished only once it ended.
  const auto below = [&](const Held& h, const std::set<std::pair<dev_t, ino_t>>& files) {
    if (h.links > 0 && files.count({h.device, h.inode}) != 0) return true;
    std::string path = h.path;
    const std::string removed = " (deleted)";
    if (path.size() > removed.size() && path.compare(path.size() - removed.size(), removed.size(), removed) == 0)
      path.resize(path.size() - removed.size());
    return !top.empty() && path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/';
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // The path of pid's locked descriptor of a file below folder, as files
  // holds them now; empty where it holds none.
  const auto heldBelow = [&](pid_t pid, const std::set<std::pair<dev_t, ino_t>>& files) {
    for (const Held& h : NamedDescriptors(pid))
      if (h.locked && below(h, files)) return h.path;
    return std::string();
  };
  for (;;) {
    // Every lock held first, then the folder's files, by device and inode:
    // a file held open keeps its number, so one of them found in the folder
    // after is the very file held. The number of one removed meanwhile may
    // be another's by now, which is why a held file counts only while it
    // has a name.
    std::vector<pid_t> holders;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return "/proc cannot be read";
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = pid_t(std::atol(entry->d_name));
      if (pid <= 0 || pid == getpid()) continue;
      for (const Held& h : NamedDescriptors(pid))
        if (h.locked) {
          holders.push_back(pid);
          break;
        }
    }
    closedir(proc);
    std::set<std::pair<dev_t, ino_t>> files;
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
      struct stat st;
      if (lstat(entry->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.insert({st.st_dev, st.st_ino});
    }
    pid_t holder = 0;
    int ended = -1;
    std::string held;
    for (const pid_t pid : holders) {
      // Its own end, followed by a descriptor of it taken before it is
      // looked at again: one that ended meanwhile, whose number may be
      // another's by now, is never waited for.
      ended = int(syscall(SYS_pidfd_open, pid, 0));
      if (ended < 0) continue;
      held = heldBelow(pid, files);
      if (!held.empty()) {
        holder = pid;
        break;
      }
      close(ended);
    }
    if (holder == 0) return "";
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    struct pollfd wait = {ended, POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&wait, 1, int(left.count())) : 0;
    close(ended);
    if (ready == 0) {
      std::ifstream command("/proc/" + std::to_string(holder) + "/cmdline");
      std::string line;
      std::getline(command, line);
      std::replace(line.begin(), line.end(), '\0', ' ');
      return "process " + std::to_string(holder) + " (" + line + ", state " + std::string(1, ProcessState(holder)) +
             ") holds the lock of " + held;
    }
  }
}

}  // namespace ytest
