#include "tests/support/YTracedRun.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <fstream>
#include <future>
#include <sstream>

namespace ytest {

namespace {

// The calls that name a file or act on one, with their names.
struct Call {
    long nr;
    const char* name;
};
const Call kCalls[] = {
    {SYS_open, "open"}, {SYS_openat, "openat"}, {SYS_openat2, "openat2"}, {SYS_creat, "creat"}, {SYS_stat, "stat"},
    {SYS_lstat, "lstat"}, {SYS_newfstatat, "newfstatat"}, {SYS_statx, "statx"}, {SYS_fstat, "fstat"},
    {SYS_access, "access"}, {SYS_faccessat, "faccessat"}, {SYS_faccessat2, "faccessat2"}, {SYS_readlink, "readlink"},
    {SYS_readlinkat, "readlinkat"}, {SYS_mkdir, "mkdir"}, {SYS_mkdirat, "mkdirat"}, {SYS_mknod, "mknod"},
    {SYS_mknodat, "mknodat"}, {SYS_unlink, "unlink"}, {SYS_unlinkat, "unlinkat"}, {SYS_rmdir, "rmdir"},
    {SYS_rename, "rename"}, {SYS_renameat, "renameat"}, {SYS_renameat2, "renameat2"}, {SYS_link, "link"},
    {SYS_linkat, "linkat"}, {SYS_symlink, "symlink"}, {SYS_symlinkat, "symlinkat"}, {SYS_chmod, "chmod"},
    {SYS_fchmod, "fchmod"}, {SYS_fchmodat, "fchmodat"}, {SYS_chown, "chown"}, {SYS_lchown, "lchown"},
    {SYS_fchown, "fchown"}, {SYS_fchownat, "fchownat"}, {SYS_utimensat, "utimensat"}, {SYS_utimes, "utimes"},
    {SYS_utime, "utime"}, {SYS_futimesat, "futimesat"}, {SYS_truncate, "truncate"}, {SYS_ftruncate, "ftruncate"},
    {SYS_setxattr, "setxattr"}, {SYS_lsetxattr, "lsetxattr"}, {SYS_fsetxattr, "fsetxattr"},
    {SYS_getxattr, "getxattr"}, {SYS_lgetxattr, "lgetxattr"}, {SYS_fgetxattr, "fgetxattr"},
    {SYS_listxattr, "listxattr"}, {SYS_llistxattr, "llistxattr"}, {SYS_flistxattr, "flistxattr"},
    {SYS_removexattr, "removexattr"}, {SYS_lremovexattr, "lremovexattr"}, {SYS_fremovexattr, "fremovexattr"},
    {SYS_execve, "execve"}, {SYS_execveat, "execveat"}, {SYS_chdir, "chdir"}, {SYS_fchdir, "fchdir"},
    {SYS_getdents, "getdents"}, {SYS_getdents64, "getdents64"}, {SYS_inotify_add_watch, "inotify_add_watch"},
#ifdef SYS_fchmodat2
    {SYS_fchmodat2, "fchmodat2"},
#endif
};
constexpr size_t kCount = sizeof kCalls / sizeof kCalls[0];

// The system's own numbers carry no bit of another ABI (x32).
constexpr unsigned kOtherAbi = 0x40000000;

std::string Link(const std::string& path) {
    char target[PATH_MAX + 1];
    const ssize_t n = readlink(path.c_str(), target, PATH_MAX);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// A path as a thread whose root is root sees it.
std::string Within(const std::string& path, const std::string& root) {
    if (root.empty() || root == "/") return path;
    if (path == root) return "/";
    return path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size()) : path;
}

// The thread's name from its memory: empty where it cannot be read.
bool ReadName(pid_t thread, uint64_t address, std::string* name) {
    name->clear();
    if (address == 0) return false;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    while (name->size() <= PATH_MAX) {
        // One page at a time: the name may end just before an unmapped one.
        char bytes[8192];
        const size_t want = std::min(sizeof bytes, page - size_t(address % page));
        iovec local{bytes, want}, remote{reinterpret_cast<void*>(address), want};
        const ssize_t n = process_vm_readv(thread, &local, 1, &remote, 1, 0);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == 0) return true;
            name->push_back(bytes[i]);
        }
        address += uint64_t(n);
    }
    return false;
}

// What a thread resolves a name to.
class Resolver {
public:
    explicit Resolver(pid_t thread) : proc_("/proc/" + std::to_string(thread)) {
        root_ = Link(proc_ + "/root");
    }

    // The file of a descriptor (AT_FDCWD: the working folder); empty for
    // none or one that is no file (a pipe, a socket).
    std::string Descriptor(long fd) const {
        const std::string path = Link(fd == AT_FDCWD ? proc_ + "/cwd" : proc_ + "/fd/" + std::to_string(int(fd)));
        return path.empty() || path[0] != '/' ? std::string() : Within(path, root_);
    }

    // The paths a call on name (relative to the folder descriptor dirfd)
    // reaches: the name with its folders resolved, and where the call
    // follows a last link, where it leads.
    std::vector<std::string> Name(long dirfd, const std::string& name, bool follow) const {
        std::string path = name;
        if (path.empty() || path[0] != '/') {
            const std::string base = Descriptor(dirfd);
            if (base.empty()) return {};
            path = path.empty() ? base : base + "/" + path;
        }
        for (const char* self : {"/proc/self/", "/proc/thread-self/"})
            if (path.rfind(self, 0) == 0) path = proc_ + path.substr(std::string(self).size() - 1);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.rfind('/');
        const std::string last = path.substr(slash + 1);
        std::vector<std::string> reached;
        if (last == "." || last == ".." || last.empty()) {
            follow = true;
        } else {
            const std::string folder = Resolved(slash == 0 ? "/" : path.substr(0, slash));
            reached.push_back(folder.empty() ? path : (folder == "/" ? "" : folder) + "/" + last);
        }
        if (follow) {
            const std::string whole = Resolved(path);
            if (!whole.empty()) reached.push_back(whole);
        }
        return reached;
    }

private:
    // The path resolved from the thread's root, links followed; empty where
    // it does not resolve.
    std::string Resolved(const std::string& path) const {
        int fd = -1;
        // The kernel's own files are the same for both; their links (a
        // descriptor's) are of a kind a lookup in a root of its own refuses.
        if (path == "/proc" || path.rfind("/proc/", 0) == 0) {
            fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        } else {
            const int root = open((proc_ + "/root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (root < 0) return std::string();
            open_how how{};
            how.flags = O_PATH | O_CLOEXEC;
            how.resolve = RESOLVE_IN_ROOT;
            fd = int(syscall(SYS_openat2, root, path.c_str(), &how, sizeof how));
            close(root);
        }
        if (fd < 0) return std::string();
        const std::string found = Link("/proc/self/fd/" + std::to_string(fd));
        close(fd);
        return found.empty() || found[0] != '/' ? std::string() : Within(found, root_);
    }

    std::string proc_;
    std::string root_;
};

// The thread's file-system uid and its program's name; false where the
// thread is gone.
bool Thread(pid_t thread, std::string* fsuid, std::string* program) {
    std::ifstream status("/proc/" + std::to_string(thread) + "/status");
    bool found = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Name:", 0) == 0) *program = line.substr(line.find_first_not_of(" \t", 5));
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream ids(line.substr(4));
            std::string real, effective, saved;
            found = bool(ids >> real >> effective >> saved >> *fsuid);
        }
    }
    return found;
}

}  // namespace

TracedRun::TracedRun(std::vector<std::string> homes) : homes_(std::move(homes)) {}

TracedRun::~TracedRun() {
    if (thread_.joinable()) {
        if (child_ > 0) kill(child_, SIGKILL);
        thread_.join();
    }
}

std::string TracedRun::Refused() {
    static const std::string refused = [] {
        TracedRun trial({});
        if (trial.Start([] { _exit(BeTraced() == 0 ? 0 : 1); }) < 0) return std::string("cannot fork");
        const int status = trial.Wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string()
                                                              : std::string("ptrace or seccomp is refused here");
    }();
    return refused;
}

void TracedRun::Pass(const std::string& call, const std::string& path) { passed_.emplace(call, path); }

int TracedRun::BeTraced() {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0) return -1;
    // Any other ABI's call and every call of the list goes to the tracer.
    // Built without the allocator: this runs after a fork of a process with
    // threads.
    sock_filter filter[kCount + 8] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, kOtherAbi, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
    };
    size_t at = 6;
    // A jump's reach is a byte.
    static_assert(kCount < 256, "too many calls for one jump");
    for (size_t i = 0; i < kCount; ++i)
        filter[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(kCalls[i].nr), static_cast<__u8>(kCount - i), 0);
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE);
    const sock_fprog program{static_cast<unsigned short>(at), filter};
    // Without CAP_SYS_ADMIN the kernel wants no gain of rights by exec.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0) return 0;
    if (errno != EACCES || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0 ? 0 : -1;
}

void TracedRun::KeepFromLeakCheck(std::vector<std::string>* environment) {
    for (std::string& entry : *environment)
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
            // The last setting of a flag holds.
            entry += ":detect_leaks=0";
            return;
        }
    environment->push_back("ASAN_OPTIONS=detect_leaks=0");
}

pid_t TracedRun::Start(const std::function<void()>& child) {
    std::promise<pid_t> started;
    std::future<pid_t> forked = started.get_future();
    // The thread owns the promise: this call may return while it is being kept.
    thread_ = std::thread([this, &child, started = std::move(started)]() mutable {
        fflush(nullptr);
        // The thread that forks is the tracer: the child asks its parent.
        const pid_t pid = fork();
        if (pid == 0) {
            child();
            _exit(127);
        }
        started.set_value(pid);
        if (pid > 0) Trace(pid);
    });
    child_ = forked.get();
    return child_;
}

int TracedRun::Wait() {
    if (thread_.joinable()) thread_.join();
    return status_;
}

std::vector<std::string> TracedRun::Noted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return noted_;
}

void TracedRun::Trace(pid_t child) {
    std::set<pid_t> known;
    for (;;) {
        int status = 0;
        // Only this thread's children and tracees: the test's other threads
        // wait for their own.
        const pid_t thread = waitpid(-1, &status, __WALL | __WNOTHREAD);
        if (thread < 0) {
            if (errno == EINTR) continue;
            return;  // none left
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (thread == child) status_ = status;
            known.erase(thread);
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        int signal = WSTOPSIG(status);
        const int event = status >> 16;
        if (known.insert(thread).second && signal == SIGSTOP) {
            // The first stop: the child's own before its filter, or a new
            // thread's or process's, whose options are inherited.
            if (thread == child)
                ptrace(PTRACE_SETOPTIONS, thread, nullptr,
                       PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                           PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
            signal = 0;
        } else if (signal == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
            Judge(thread);
            signal = 0;
        } else if (signal == SIGTRAP && event != 0) {
            signal = 0;  // a fork, clone or exec told
        } else {
            // A signal on its way, passed on; a stop of the whole group
            // (no signal information) is not kept.
            siginfo_t info;
            if (ptrace(PTRACE_GETSIGINFO, thread, nullptr, &info) != 0) signal = 0;
        }
        ptrace(PTRACE_CONT, thread, nullptr, reinterpret_cast<void*>(long(signal)));
    }
}

void TracedRun::Judge(pid_t thread) {
    __ptrace_syscall_info info{};
    std::string fsuid, program;
    if (ptrace(PTRACE_GET_SYSCALL_INFO, thread, reinterpret_cast<void*>(sizeof info), &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_SECCOMP || !Thread(thread, &fsuid, &program) || fsuid != "0")
        return;
    if (info.arch != AUDIT_ARCH_X86_64 || info.seccomp.nr >= kOtherAbi) {
        Note("call " + std::to_string(info.seccomp.nr) + " of another ABI", "", false, program);
        return;
    }
    const uint64_t* a = info.seccomp.args;
    const long nr = long(info.seccomp.nr);
    const Resolver resolver(thread);
    std::string call = std::to_string(nr);
    for (const Call& named : kCalls)
        if (named.nr == nr) call = named.name;
    // What the call reaches: a name (relative to a folder descriptor), or a
    // descriptor's file.
    bool look = false;
    std::vector<std::string> reached;
    const auto name = [&](long dirfd, uint64_t address, bool follow) {
        std::string text;
        // An empty name without AT_EMPTY_PATH the kernel refuses.
        if (ReadName(thread, address, &text) && !text.empty()) {
            const std::vector<std::string> paths = resolver.Name(dirfd, text, follow);
            reached.insert(reached.end(), paths.begin(), paths.end());
        }
    };
    const auto descriptor = [&](long fd) {
        const std::string path = resolver.Descriptor(fd);
        if (!path.empty()) reached.push_back(path);
    };
    // A name, or with AT_EMPTY_PATH and an empty name, the descriptor.
    const auto nameOrDescriptor = [&](long dirfd, uint64_t address, bool follow, uint64_t flags) {
        std::string text;
        if ((flags & AT_EMPTY_PATH) != 0 && ReadName(thread, address, &text) && text.empty())
            descriptor(dirfd);
        else
            name(dirfd, address, follow);
    };
    const bool nofollow = false;
    const auto opened = [&](long dirfd, uint64_t address, uint64_t flags) {
        look = (flags & O_PATH) != 0;
        name(dirfd, address, (flags & O_NOFOLLOW) == 0 && (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL));
    };
    const long at = AT_FDCWD;
    const auto follows = [](uint64_t flags) { return (flags & AT_SYMLINK_NOFOLLOW) == 0; };
    switch (nr) {
        case SYS_open: opened(at, a[0], a[1]); break;
        case SYS_creat: opened(at, a[0], O_CREAT | O_TRUNC); break;
        case SYS_openat: opened(long(int(a[0])), a[1], a[2]); break;
        case SYS_openat2: {
            open_how how{};
            iovec local{&how, sizeof how}, remote{reinterpret_cast<void*>(a[2]), sizeof how};
            if (process_vm_readv(thread, &local, 1, &remote, 1, 0) != ssize_t(sizeof how)) how.flags = 0;
            opened(long(int(a[0])), a[1], how.flags);
            break;
        }
        case SYS_stat: case SYS_access: case SYS_getxattr: case SYS_listxattr:
            look = true; name(at, a[0], true); break;
        case SYS_lstat: case SYS_readlink: case SYS_lgetxattr: case SYS_llistxattr:
            look = true; name(at, a[0], nofollow); break;
        case SYS_newfstatat: look = true; nameOrDescriptor(long(int(a[0])), a[1], follows(a[3]), a[3]); break;
        case SYS_statx: look = true; nameOrDescriptor(long(int(a[0])), a[1], follows(a[2]), a[2]); break;
        case SYS_faccessat: look = true; name(long(int(a[0])), a[1], true); break;
        case SYS_faccessat2: look = true; nameOrDescriptor(long(int(a[0])), a[1], follows(a[3]), a[3]); break;
        case SYS_readlinkat: look = true; nameOrDescriptor(long(int(a[0])), a[1], nofollow, AT_EMPTY_PATH); break;
        case SYS_fstat: case SYS_fgetxattr: case SYS_flistxattr: look = true; descriptor(long(int(a[0]))); break;
        case SYS_fchmod: case SYS_fchown: case SYS_ftruncate: case SYS_fsetxattr: case SYS_fremovexattr:
        case SYS_fchdir: case SYS_getdents: case SYS_getdents64:
            descriptor(long(int(a[0]))); break;
        case SYS_chmod: case SYS_chown: case SYS_truncate: case SYS_setxattr: case SYS_removexattr:
        case SYS_utimes: case SYS_utime: case SYS_execve: case SYS_chdir:
            name(at, a[0], true); break;
        case SYS_mkdir: case SYS_mknod: case SYS_unlink: case SYS_rmdir: case SYS_lchown: case SYS_lsetxattr:
        case SYS_lremovexattr:
            name(at, a[0], nofollow); break;
        case SYS_mkdirat: case SYS_mknodat: case SYS_unlinkat: name(long(int(a[0])), a[1], nofollow); break;
        case SYS_rename: case SYS_link: name(at, a[0], nofollow); name(at, a[1], nofollow); break;
        case SYS_renameat: case SYS_renameat2:
            name(long(int(a[0])), a[1], nofollow);
            name(long(int(a[2])), a[3], nofollow);
            break;
        case SYS_linkat:
            nameOrDescriptor(long(int(a[0])), a[1], (a[4] & AT_SYMLINK_FOLLOW) != 0, a[4]);
            name(long(int(a[2])), a[3], nofollow);
            break;
        case SYS_symlink: name(at, a[1], nofollow); break;
        case SYS_symlinkat: name(long(int(a[1])), a[2], nofollow); break;
        case SYS_fchmodat: name(long(int(a[0])), a[1], true); break;
#ifdef SYS_fchmodat2
        case SYS_fchmodat2: nameOrDescriptor(long(int(a[0])), a[1], follows(a[3]), a[3]); break;
#endif
        case SYS_fchownat: nameOrDescriptor(long(int(a[0])), a[1], follows(a[4]), a[4]); break;
        case SYS_futimesat: name(long(int(a[0])), a[1], true); break;
        case SYS_utimensat:
            if (a[1] == 0)
                descriptor(long(int(a[0])));
            else
                nameOrDescriptor(long(int(a[0])), a[1], follows(a[3]), a[3]);
            break;
        case SYS_execveat: nameOrDescriptor(long(int(a[0])), a[1], follows(a[4]), a[4]); break;
        case SYS_inotify_add_watch: name(at, a[1], (a[2] & IN_DONT_FOLLOW) == 0); break;
        default: break;
    }
    // A name and where it leads may be one path.
    for (size_t i = 0; i < reached.size(); ++i)
        if (std::find(reached.begin(), reached.begin() + long(i), reached[i]) == reached.begin() + long(i))
            Note(call, reached[i], look, program);
}

void TracedRun::Note(const std::string& call, const std::string& path, bool look, const std::string& program) {
    bool inHome = path.empty();  // a call of another ABI
    for (const std::string& home : homes_)
        inHome = inHome || (path == home && !look) || path.compare(0, home.size() + 1, home + "/") == 0;
    if (!inHome || passed_.count({call, path}) != 0) return;
    const std::string line = call + (path.empty() ? "" : " " + path) + " by fsuid 0 (" + program + ")";
    std::lock_guard<std::mutex> lock(mutex_);
    noted_.push_back(line);
}

}  // namespace ytest
