// The acts a traced run's test watches: each word names one, followed by
// its arguments, done in order by direct system calls (so the calls are the
// ones named, whatever the C library prefers). Any act that fails ends the
// program with status 2.
//   fsuid U          this thread's file-system uid becomes U
//   thread U ACT...  the next act, in a thread of its own with file-system uid U
//   fork             the rest in a child; ends with the child's status
//   exec             the rest in this program started again
//   exit N | signal S | stop (stopped by SIGSTOP) | catch (a SIGUSR1 caught)
//   unlink P | rename A B | chmod P | link A B | symlink T P | stat P | lstat P
//   statx P | fstat P | readlink P | access P | utimensat P | getxattr P
//   getdents D | mkdir P | chdir D
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile sig_atomic_t caught = 0;

// The number of arguments an act takes.
int Arity(const std::string& act) {
    if (act == "rename" || act == "link" || act == "symlink") return 2;
    if (act == "fork" || act == "exec" || act == "stop" || act == "catch") return 0;
    return 1;
}

[[noreturn]] void Fail(const std::string& act) {
    std::fprintf(stderr, "%s: %s\n", act.c_str(), std::strerror(errno));
    _exit(2);
}

// Does words[at] with its arguments; the place after them.
size_t Act(char** words, size_t at) {
    const std::string act = words[at];
    const char* a = words[at + 1];
    const char* b = Arity(act) == 2 ? words[at + 2] : nullptr;
    long done = 0;
    if (act == "fsuid") {
        syscall(SYS_setfsuid, std::atoi(a));
        done = syscall(SYS_setfsuid, -1) == std::atoi(a) ? 0 : -1;
    } else if (act == "thread") {
        std::thread other([&] {
            syscall(SYS_setfsuid, std::atoi(a));
            Act(words, at + 2);
        });
        other.join();
        return at + 3 + size_t(Arity(words[at + 2]));
    } else if (act == "unlink") {
        done = syscall(SYS_unlink, a);
    } else if (act == "rename") {
        done = syscall(SYS_rename, a, b);
    } else if (act == "chmod") {
        done = syscall(SYS_chmod, a, 0750);
    } else if (act == "link") {
        done = syscall(SYS_link, a, b);
    } else if (act == "symlink") {
        done = syscall(SYS_symlink, a, b);
    } else if (act == "stat" || act == "lstat") {
        struct stat st;
        done = syscall(act == "stat" ? SYS_stat : SYS_lstat, a, &st);
    } else if (act == "statx") {
        struct statx st;
        done = syscall(SYS_statx, AT_FDCWD, a, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st);
    } else if (act == "fstat" || act == "getdents") {
        const long fd = syscall(SYS_open, a, O_RDONLY | O_CLOEXEC);
        char bytes[4096];
        struct stat st;
        const long read = fd < 0                ? -1
                          : act == "fstat" ? syscall(SYS_fstat, fd, &st)
                                           : syscall(SYS_getdents64, fd, bytes, sizeof bytes);
        done = read < 0 ? -1 : 0;
    } else if (act == "readlink") {
        char target[256];
        done = syscall(SYS_readlink, a, target, sizeof target) < 0 ? -1 : 0;
    } else if (act == "access") {
        done = syscall(SYS_access, a, R_OK);
    } else if (act == "utimensat") {
        done = syscall(SYS_utimensat, AT_FDCWD, a, nullptr, 0);
    } else if (act == "getxattr") {
        char value[64];
        done = syscall(SYS_getxattr, a, "user.none", value, sizeof value) < 0 && errno != ENODATA ? -1 : 0;
    } else if (act == "mkdir") {
        done = syscall(SYS_mkdir, a, 0755);
    } else if (act == "chdir") {
        done = syscall(SYS_chdir, a);
    } else if (act == "exit") {
        _exit(std::atoi(a));
    } else if (act == "signal") {
        signal(std::atoi(a), SIG_DFL);
        raise(std::atoi(a));
        done = -1;
    } else if (act == "stop") {
        done = raise(SIGSTOP);
    } else if (act == "catch") {
        signal(SIGUSR1, [](int) { caught = 1; });
        raise(SIGUSR1);
        done = caught ? 0 : -1;
    } else {
        errno = EINVAL;
        done = -1;
    }
    if (done != 0) Fail(act);
    return at + 1 + size_t(Arity(act));
}

}  // namespace

int main(int count, char** words) {
    for (size_t at = 1; at < size_t(count);) {
        const std::string act = words[at];
        if (act == "fork") {
            std::fflush(nullptr);
            const pid_t child = fork();
            if (child < 0) Fail(act);
            if (child > 0) {
                int status = 0;
                if (waitpid(child, &status, 0) != child) Fail(act);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ++at;
        } else if (act == "exec") {
            words[at] = words[0];
            execv("/proc/self/exe", words + at);
            Fail(act);
        } else {
            at = Act(words, at);
        }
    }
    return 0;
}
