#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

// A module that notes, in a file beside itself, the effective user of every
// process that loads it: what a run loads with whose rights, seen from
// outside. Beside that, in "<module>.threads", the user and group lines of
// every thread of the process as it loads it, each set once.
namespace {

void NoteThreads(const std::string& note) {
    std::string all;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/status");
        std::string line, own;
        while (std::getline(in, line))
            if (line.rfind("Uid:", 0) == 0 || line.rfind("Gid:", 0) == 0)
                own += line + "\n";
        if (all.find(own) == std::string::npos)
            all += own;
    }
    closedir(tasks);
    const int fd = open(note.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, all.data(), all.size()) < 0) {
    }
    close(fd);
}

__attribute__((constructor)) void NoteLoader() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&NoteLoader), &info) == 0 || info.dli_fname == nullptr)
        return;
    const std::string note = std::string(info.dli_fname) + ".loaded";
    const int fd = open(note.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string line = "euid " + std::to_string(geteuid()) + "\n";
    if (write(fd, line.data(), line.size()) < 0) {
    }
    close(fd);
    NoteThreads(std::string(info.dli_fname) + ".threads");
}

}  // namespace
