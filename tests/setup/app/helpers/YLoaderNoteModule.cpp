#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

// A module that notes, in a file beside itself, the effective user of every
// process that loads it: what a run loads with whose rights, seen from
// outside.
namespace {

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
}

}  // namespace
