#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "tests/support/YRootsSockets.h"

// A person's look (the style tests' module beside this) that a run loads as
// its windows start, and that acts as it loads, as "<module>.do" beside it
// says. Its first byte: a word sent to the sockets root's side left in the
// run (ytest::ActOnRootsSockets), or "c" to close them; or an end of the
// run's process other than its own, the program named on the rest of the
// line run for it: "x" executes the program, "m" leaves it to another
// thread that starts the program, waits for it and then ends the process
// (the thread that loaded the module ends first), "o" starts it as a child
// that may outlive the run. It then notes in "<module>.done" what it did.
namespace {

void Note(const std::string& module, const std::string& line) {
    const int fd = open((module + ".done").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, line.data(), line.size()) < 0) {
    }
    close(fd);
}

// Starts program as a child of this process; its process.
pid_t Start(const std::string& program) {
    const pid_t child = fork();
    if (child == 0) {
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

__attribute__((constructor)) void ActAsLoaded() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ActAsLoaded), &info) == 0 || info.dli_fname == nullptr)
        return;
    const std::string module(info.dli_fname);
    std::ifstream in(module + ".do");
    char word = 0;
    if (!in.get(word))
        return;
    std::string program;
    std::getline(in, program);
    if (word == 'x') {
        Note(module, "executes\n");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (word == 'm') {
        Note(module, syscall(SYS_gettid) == getpid() ? "the main thread ends\n" : "another thread ends\n");
        std::thread([program] {
            const pid_t child = Start(program);
            while (child > 0 && waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
            _exit(0);
        }).detach();
        syscall(SYS_exit, 0);
    }
    if (word == 'o') {
        Note(module, Start(program) > 0 ? "started\n" : "not started\n");
        return;
    }
    const int acted = ytest::ActOnRootsSockets(word == 'c' ? 0 : word);
    Note(module, "acted on " + std::to_string(acted) + "\n");
}

}  // namespace
