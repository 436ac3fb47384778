#pragma once
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// What a person's own code in a process that gave up root's rights may do
// to a socket root's side of it left there: the tests' stand-in for a
// person's module loaded by such a run. System calls and the standard
// library alone, so that a module may carry it.
namespace ytest {

// Each socket of this process whose other end this very process made while
// it was root (a pair: its peer's credentials name root and this process)
// gets the byte word, or is closed where word is 0. Where it acted on any,
// it then waits until every child of this process that kept root's rights
// has ended, so that whatever such a word starts there has happened. The
// number of sockets it acted on.
inline int ActOnRootsSockets(char word) {
  std::vector<int> found;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds)) {
      if (entry->d_name[0] == '.') continue;
      const int fd = std::atoi(entry->d_name);
      struct stat info;
      struct ucred peer {};
      socklen_t size = sizeof peer;
      if (fd != dirfd(fds) && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) &&
          getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == 0 && peer.pid == getpid())
        found.push_back(fd);
    }
    closedir(fds);
  }
  for (const int fd : found) {
    if (word == 0) {
      close(fd);
    } else if (send(fd, &word, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
    }
  }
  if (found.empty()) return 0;
  std::vector<pid_t> roots;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* task = readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/children");
      for (pid_t child; in >> child;) {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        std::string key;
        long real = -1, effective = -1;
        while (status >> key && key != "Uid:") status.ignore(4096, '\n');
        if (status >> real >> effective && effective == 0) roots.push_back(child);
      }
    }
    closedir(tasks);
  }
  for (const pid_t child : roots) {
    siginfo_t ended {};
    while (waitid(P_PID, id_t(child), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  return int(found.size());
}

}  // namespace ytest
