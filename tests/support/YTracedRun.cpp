/*
 * Runs a function in a forked child under ptrace and a seccomp filter, and notes the file calls
 * made with file-system uid 0 that reach given folders. Start forks on a tracer thread, which
 * loops in Trace; the child has to call BeTraced itself. A stop at a listed call goes to Judge,
 * which turns names and descriptors into paths and hands what was not passed to Note. A stop at a
 * call's end goes to Opened, which keeps a copy of the new descriptor for later comparison. Passed
 * pairs are read without a lock, so they must be set before Start.
 */
#include "tests/support/YTracedRun.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/bpf.h>
#include <linux/filter.h>
#include <linux/kcmp.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/quota.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/mount.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>

// Calls newer than some systems' headers (their x86-64 numbers).
#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif
#ifndef SYS_setxattrat
#define SYS_setxattrat 463
#define SYS_getxattrat 464
#define SYS_listxattrat 465
#define SYS_removexattrat 466
#endif
#ifndef SYS_open_tree_attr
#define SYS_open_tree_attr 467
#endif
#ifndef SYS_file_getattr
#define SYS_file_getattr 468
#define SYS_file_setattr 469
#endif

namespace ytest {

namespace {

// The calls that name a file or act on one, with their names.
struct Call {
    long nr;
    const char* name;
};
// Serves both the filter in BeTraced and the naming in Judge. A call added here also needs a case
// in Judge's switch: without one the thread is stopped for it, yet no path is found and nothing is
// noted.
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
    {SYS_fchmodat2, "fchmodat2"}, {SYS_statfs, "statfs"}, {SYS_fstatfs, "fstatfs"},
    {SYS_name_to_handle_at, "name_to_handle_at"}, {SYS_open_by_handle_at, "open_by_handle_at"}, {SYS_bind, "bind"},
    {SYS_connect, "connect"}, {SYS_sendto, "sendto"}, {SYS_sendmsg, "sendmsg"}, {SYS_sendmmsg, "sendmmsg"},
    {SYS_mount, "mount"}, {SYS_umount2, "umount2"}, {SYS_open_tree, "open_tree"}, {SYS_open_tree_attr, "open_tree_attr"},
    {SYS_move_mount, "move_mount"}, {SYS_fspick, "fspick"}, {SYS_fsconfig, "fsconfig"},
    {SYS_mount_setattr, "mount_setattr"}, {SYS_pivot_root, "pivot_root"}, {SYS_chroot, "chroot"},
    {SYS_swapon, "swapon"}, {SYS_swapoff, "swapoff"}, {SYS_acct, "acct"}, {SYS_quotactl, "quotactl"},
    {SYS_quotactl_fd, "quotactl_fd"}, {SYS_uselib, "uselib"}, {SYS_bpf, "bpf"}, {SYS_fanotify_mark, "fanotify_mark"},
    {SYS_setxattrat, "setxattrat"}, {SYS_getxattrat, "getxattrat"}, {SYS_listxattrat, "listxattrat"},
    {SYS_removexattrat, "removexattrat"}, {SYS_file_getattr, "file_getattr"}, {SYS_file_setattr, "file_setattr"},
    {SYS_io_uring_setup, "io_uring_setup"}, {SYS_io_uring_enter, "io_uring_enter"},
    {SYS_io_uring_register, "io_uring_register"},
};
constexpr size_t kCount = sizeof kCalls / sizeof kCalls[0];

// The system's own numbers carry no bit of another ABI (x32).
constexpr unsigned kOtherAbi = 0x40000000;
// A BPF object's path relative to a folder descriptor (BPF_F_PATH_FD).
constexpr uint32_t kBpfPathFd = 1u << 14;

// readlink writes no closing zero, so the string is built from the returned length. Failure gives
// an empty string, which callers take as "no such file".
std::string Link(const std::string& path) {
    char target[PATH_MAX + 1];
    const ssize_t n = readlink(path.c_str(), target, PATH_MAX);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// A path as a thread whose root is root sees it.
std::string Within(const std::string& path, const std::string& root) {
    if (root.empty() || root == "/") return path;
    if (path == root) return "/";
    // The slash is part of the comparison: with root "/srv/a", "/srv/a/etc/x" becomes "/etc/x",
    // while "/srv/ab/x" stays as it is. A path outside the root is returned whole.
    return path.compare(0, root.size() + 1, root + "/") == 0 ? path.substr(root.size()) : path;
}

// The thread's name from its memory: empty where it cannot be read.
bool ReadName(pid_t thread, uint64_t address, std::string* name) {
    // A read that fails at a later page leaves the earlier part here, so callers must go by the
    // result and not by the text.
    name->clear();
    if (address == 0) return false;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    while (name->size() <= PATH_MAX) {
        // One page at a time: the name may end just before an unmapped one.
        char bytes[8192];
        // Reads up to the page's end at most: with pages of 4096 bytes, address 0x1ff0 lies 4080
        // bytes into its page, so 16 bytes are asked for. The buffer's size caps this where pages
        // are larger.
        const size_t want = std::min(sizeof bytes, page - size_t(address % page));
        iovec local{bytes, want}, remote{reinterpret_cast<void*>(address), want};
        const ssize_t n = process_vm_readv(thread, &local, 1, &remote, 1, 0);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == 0) return true;
            name->push_back(bytes[i]);
        }
        // A short read is no error: the next round goes on from the first byte not yet read.
        address += uint64_t(n);
    }
    // No closing zero within the longest path length, so this is no name the kernel would take.
    return false;
}

// All or nothing: a partial read counts as failure, and so does a null address. The target may
// then be partly written.
bool ReadBytes(pid_t thread, uint64_t address, void* bytes, size_t size) {
    iovec local{bytes, size}, remote{reinterpret_cast<void*>(address), size};
    return address != 0 && process_vm_readv(thread, &local, 1, &remote, 1, 0) == ssize_t(size);
}

// What a thread resolves a name to.
class Resolver {
public:
    explicit Resolver(pid_t thread) : proc_("/proc/" + std::to_string(thread)) {
        // Read once, so a Resolver describes the thread at one stop. If the link cannot be read
        // the root stays empty, and Within then leaves paths unchanged.
        root_ = Link(proc_ + "/root");
    }

    // The file of a descriptor (AT_FDCWD: the working folder); empty for
    // none or one that is no file (a pipe, a socket).
    std::string Descriptor(long fd) const {
        const std::string path = Link(fd == AT_FDCWD ? proc_ + "/cwd" : proc_ + "/fd/" + std::to_string(int(fd)));
        // The link of a pipe or socket reads like "pipe:[123]", with no leading slash, which is
        // how such descriptors are told from files.
        return path.empty() || path[0] != '/' ? std::string() : Within(path, root_);
    }

    // The paths a call on name (relative to the folder descriptor dirfd)
    // reaches: the name with its folders resolved, and where the call
    // follows a last link, where it leads.
    std::vector<std::string> Name(long dirfd, const std::string& name, bool follow) const {
        std::string path = name;
        if (path.empty() || path[0] != '/') {
            const std::string base = Descriptor(dirfd);
            // A relative name without a usable folder reaches nothing that can be named.
            if (base.empty()) return {};
            path = path.empty() ? base : base + "/" + path;
        }
        // In the tracer these two names would lead to the tracer's own entry. For thread 41,
        // "/proc/self/fd/3" becomes "/proc/41/fd/3"; the cut keeps the slash that ends the prefix.
        for (const char* self : {"/proc/self/", "/proc/thread-self/"})
            if (path.rfind(self, 0) == 0) path = proc_ + path.substr(std::string(self).size() - 1);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.rfind('/');
        const std::string last = path.substr(slash + 1);
        std::vector<std::string> reached;
        // Such an ending names a folder and no entry within one, so there is no link to report
        // apart from its target; the whole path is resolved even if the caller asked not to
        // follow.
        if (last == "." || last == ".." || last.empty()) {
            follow = true;
        } else {
            const std::string folder = Resolved(slash == 0 ? "/" : path.substr(0, slash));
            // With "/a" a link to "/c", "/a/b" is reported as "/c/b". A folder that does not
            // resolve leaves the name as written, and the root is written as nothing so that the
            // result does not begin with two slashes.
            reached.push_back(folder.empty() ? path : (folder == "/" ? "" : folder) + "/" + last);
        }
        if (follow) {
            // A last part that does not exist yet resolves to nothing, so a call that creates a
            // file reports just the entry above.
            const std::string whole = Resolved(path);
            if (!whole.empty()) reached.push_back(whole);
        }
        return reached;
    }

    // The file a handle at address (name_to_handle_at's) leads to on the
    // mount of mountFd, as the tracer finds it; empty where it leads nowhere.
    std::string Handle(pid_t thread, pid_t process, long mountFd, uint64_t address) const {
        // The kernel's struct ends in an array without a size of its own; the bytes after the head
        // give that array its room.
        struct {
            file_handle head;
            unsigned char bytes[MAX_HANDLE_SZ];
        } handle{};
        // The head is read first because it tells the length of the rest. With a head of 8 bytes
        // and handle_bytes of 12, the second read takes 20 bytes; a length above MAX_HANDLE_SZ is
        // turned away before it could overrun the buffer.
        if (!ReadBytes(thread, address, &handle.head, sizeof handle.head) || handle.head.handle_bytes > MAX_HANDLE_SZ ||
            !ReadBytes(thread, address, &handle, sizeof handle.head + handle.head.handle_bytes))
            return std::string();
        // The call wants a descriptor not of O_PATH: the working folder
        // opened, or a copy of the one named (a new open of which might
        // act, as a device's does).
        int mounted = -1;
        if (mountFd == AT_FDCWD) {
            mounted = open((proc_ + "/cwd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } else {
            // pidfd_open takes a process id, not that of some other thread in it, which is why the
            // caller passes both. The copy shares the open file of the original, and the pidfd is
            // closed as soon as the copy is made.
            const int pidfd = int(syscall(SYS_pidfd_open, process, 0));
            if (pidfd >= 0) mounted = int(syscall(SYS_pidfd_getfd, pidfd, int(mountFd), 0));
            if (pidfd >= 0) close(pidfd);
        }
        if (mounted < 0) return std::string();
        // O_PATH gives a descriptor that can be looked up under /proc without opening the file for
        // reading or writing.
        const int fd = int(syscall(SYS_open_by_handle_at, mounted, &handle.head, O_PATH | O_CLOEXEC));
        close(mounted);
        if (fd < 0) return std::string();
        const std::string found = Link("/proc/self/fd/" + std::to_string(fd));
        close(fd);
        return found.empty() || found[0] != '/' ? std::string() : Within(found, root_);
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
            // Treats the thread's root as "/" for the whole lookup, so absolute links and ".."
            // cannot lead out of it. Without this a thread in a changed root would have its links
            // resolved against the tracer's root.
            how.resolve = RESOLVE_IN_ROOT;
            fd = int(syscall(SYS_openat2, root, path.c_str(), &how, sizeof how));
            close(root);
        }
        if (fd < 0) return std::string();
        // The kernel's link for the tracer's own descriptor gives the path after each link was
        // followed. It is written as the tracer sees it, so Within then cuts the thread's root
        // off.
        const std::string found = Link("/proc/self/fd/" + std::to_string(fd));
        close(fd);
        return found.empty() || found[0] != '/' ? std::string() : Within(found, root_);
    }

    // The thread's folder under /proc, without a closing slash; Name and Descriptor add the slash
    // themselves.
    std::string proc_;
    std::string root_;
};

// The thread's file-system uid and its program's name; false where the
// thread is gone.
bool Thread(pid_t thread, std::string* fsuid, std::string* program, pid_t* process) {
    std::ifstream status("/proc/" + std::to_string(thread) + "/status");
    bool found = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Name:", 0) == 0) *program = line.substr(line.find_first_not_of(" \t", 5));
        // The process the thread belongs to. Judge and Opened need it because descriptors are
        // fetched and compared by process.
        if (line.rfind("Tgid:", 0) == 0) *process = pid_t(std::atol(line.c_str() + 5));
        if (line.rfind("Uid:", 0) == 0) {
            // The line holds the real, effective, saved and file-system ids in this order: "Uid:
            // 1000 0 0 0" gives "0" for the last. The result is true only if all four could be
            // read.
            std::istringstream ids(line.substr(4));
            std::string real, effective, saved;
            found = bool(ids >> real >> effective >> saved >> *fsuid);
        }
    }
    return found;
}

}  // namespace

// Homes must come without a closing slash, as Note compares paths with the home itself and with
// the home plus a slash.
TracedRun::TracedRun(std::vector<std::string> homes) : homes_(std::move(homes)) {}

TracedRun::~TracedRun() {
    // A joinable thread means Wait was not called, so the child may still run. After a Wait the
    // child has been reaped and its id may belong to another process, which must not be killed.
    if (thread_.joinable()) {
        if (child_ > 0) kill(child_, SIGKILL);
        thread_.join();
    }
    // Comes after the join, because the tracer thread adds to this list while it runs.
    for (const int held : held_) close(held);
}

std::string TracedRun::Refused() {
    // The trial runs once in the process, at the first call; later calls return the same answer.
    // An empty string means tracing works here.
    static const std::string refused = [] {
        TracedRun trial({});
        // The child does nothing but try BeTraced and report through its exit code, so a refusal
        // of either ptrace or the filter shows as 1.
        if (trial.Start([] { _exit(BeTraced() == 0 ? 0 : 1); }) < 0) return std::string("cannot fork");
        const int status = trial.Wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string()
                                                              : std::string("ptrace or seccomp is refused here");
    }();
    return refused;
}

// The pair is matched whole: a passed folder does not pass what lies below it, and a passed
// "chmod" does not pass "fchmod".
void TracedRun::Pass(const std::string& call, const std::string& path) { passed_.emplace(call, path); }

// The call is the one later made by root on the descriptor, such as "fchmod", not the open that
// made it. One entry here is enough to make Judge look at the opens of other users too.
void TracedRun::PassOnTheirDescriptor(const std::string& call, const std::string& path) {
    theirs_.emplace(call, path);
}

int TracedRun::BeTraced() {
    // The stop must come before the filter: it lets the tracer set its options first. With the
    // filter in force and no tracer asking for seccomp stops, each call sent to the tracer would
    // fail with ENOSYS.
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
    // The six fixed instructions above come first; one comparison for each listed call and two
    // returns follow, which fills the kCount + 8 places exactly.
    size_t at = 6;
    // A jump's reach is a byte.
    static_assert(kCount < 256, "too many calls for one jump");
    // Comparison i stands at 6 + i, and a match skips kCount - i instructions, which lands at
    // kCount + 7 for each i: the last instruction, the one that traces. The last comparison skips
    // just the one that allows.
    for (size_t i = 0; i < kCount; ++i)
        filter[at++] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(kCalls[i].nr), static_cast<__u8>(kCount - i), 0);
    // Reached when no comparison matched, so calls outside the list run without a stop.
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    filter[at++] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE);
    const sock_fprog program{static_cast<unsigned short>(at), filter};
    // Without CAP_SYS_ADMIN the kernel wants no gain of rights by exec.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0) return 0;
    // Set only when the kernel demands it, since it lasts for the life of the process and keeps
    // set-uid programs from gaining rights. Other errors are returned as failure without a second
    // try.
    if (errno != EACCES || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0 ? 0 : -1;
}

// LeakSanitizer does not work in a process that is already traced, so its check is turned off for
// programs run with this environment. "ASAN_OPTIONS=a=1" becomes
// "ASAN_OPTIONS=a=1:detect_leaks=0"; without such an entry one is added.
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
        // Output still buffered would be copied into the child and could be written twice.
        fflush(nullptr);
        // The thread that forks is the tracer: the child asks its parent.
        const pid_t pid = fork();
        if (pid == 0) {
            child();
            // Reached if the function returns. _exit runs neither exit handlers nor static
            // destructors, which belong to the parent's state that was copied by the fork.
            _exit(127);
        }
        // Also kept when fork failed, with -1, as Start would otherwise wait for ever. The forked
        // child has its own copy of memory by now, so Start may return and let go of the function.
        started.set_value(pid);
        if (pid > 0) Trace(pid);
    });
    // Written by the caller's thread alone; the tracer gets the pid as an argument and does not
    // read this member.
    child_ = forked.get();
    return child_;
}

int TracedRun::Wait() {
    // The tracer thread ends when it has no child or tracee left, so this also waits for processes
    // the child started. The join is what makes status_ readable without a lock.
    if (thread_.joinable()) thread_.join();
    return status_;
}

std::vector<std::string> TracedRun::Noted() const {
    // The tracer may still be adding lines, so a copy is taken under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return noted_;
}

void TracedRun::Trace(pid_t child) {
    // Threads that have stopped at least once. They are taken out when they end, because the
    // kernel may give the same id to a later thread, whose first stop must be recognised again.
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
            // The raw wait status of the first child, for Wait to return; the ends of its
            // descendants are not kept.
            if (thread == child) status_ = status;
            known.erase(thread);
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        int signal = WSTOPSIG(status);
        // ptrace puts the event's number above the 16 bits of the ordinary stop status; it is 0
        // for a plain signal.
        const int event = status >> 16;
        if (known.insert(thread).second && signal == SIGSTOP) {
            // The first stop: the child's own before its filter, or a new
            // thread's or process's, whose options are inherited.
            if (thread == child)
                ptrace(PTRACE_SETOPTIONS, thread, nullptr,
                       PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                           PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL | PTRACE_O_TRACESYSGOOD);
            // The stop served its purpose; passing SIGSTOP on would leave the thread stopped.
            signal = 0;
        } else if (signal == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
            // Continued to the call's end where that is to be seen.
            const bool end = Judge(thread);
            ptrace(end ? PTRACE_SYSCALL : PTRACE_CONT, thread, nullptr, nullptr);
            continue;
        } else if (signal == (SIGTRAP | 0x80)) {
            // PTRACE_O_TRACESYSGOOD adds the 0x80, which tells the end of a call from a real
            // SIGTRAP. The thread goes on with PTRACE_CONT below, so one open gives one such stop.
            Opened(thread);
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

// Returns true only for an open by another user whose end Opened is to see. If the thread's state
// cannot be read, the call goes on and nothing is noted.
bool TracedRun::Judge(pid_t thread) {
    __ptrace_syscall_info info{};
    std::string fsuid, program;
    pid_t process = -1;
    if (ptrace(PTRACE_GET_SYSCALL_INFO, thread, reinterpret_cast<void*>(sizeof info), &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_SECCOMP || !Thread(thread, &fsuid, &program, &process))
        return false;
    // The file-system uid is the one the kernel checks file access with, so it decides here and
    // not the real or effective uid.
    const bool root = fsuid == "0";
    // Numbers and arguments mean something else under another ABI, so the call is noted by its
    // number and not decoded.
    if (info.arch != AUDIT_ARCH_X86_64 || info.seccomp.nr >= kOtherAbi) {
        if (root) Note("call " + std::to_string(info.seccomp.nr) + " of another ABI", "", false, program);
        return false;
    }
    const uint64_t* a = info.seccomp.args;
    const long nr = long(info.seccomp.nr);
    std::string call = std::to_string(nr);
    for (const Call& named : kCalls)
        if (named.nr == nr) call = named.name;
    // Work handed over through a ring is done without a call of its own, so the filter would not
    // see it. Root is therefore refused the ring; others may use it.
    if (nr == SYS_io_uring_setup || nr == SYS_io_uring_enter || nr == SYS_io_uring_register) {
        if (!root) return false;
        // Skipped: the call's number becomes none, its result EPERM.
        user_regs_struct regs{};
        if (ptrace(PTRACE_GETREGS, thread, nullptr, &regs) == 0) {
            regs.orig_rax = uint64_t(-1);
            regs.rax = uint64_t(-EPERM);
            ptrace(PTRACE_SETREGS, thread, nullptr, &regs);
        }
        Note(call + " refused", "", false, program);
        return false;
    }
    const bool opens = nr == SYS_open || nr == SYS_openat || nr == SYS_openat2 || nr == SYS_creat;
    // Another's calls matter only where they open what is passed on their descriptor.
    if (!root && (!opens || theirs_.empty())) return false;
    const Resolver resolver(thread);
    // What the call reaches: a name (relative to a folder descriptor), or a
    // descriptor's file (with the descriptor).
    bool look = false;
    // Marks a path reached by its name. Descriptors are widened from int, so neither a real one
    // nor AT_FDCWD can equal LONG_MIN.
    constexpr long kByName = LONG_MIN;
    std::vector<std::pair<std::string, long>> reached;
    const auto name = [&](long dirfd, uint64_t address, bool follow) {
        std::string text;
        // An empty name without AT_EMPTY_PATH the kernel refuses.
        if (ReadName(thread, address, &text) && !text.empty())
            for (const std::string& path : resolver.Name(dirfd, text, follow)) reached.emplace_back(path, kByName);
    };
    const auto descriptor = [&](long fd) {
        const std::string path = resolver.Descriptor(fd);
        if (!path.empty()) reached.emplace_back(path, fd);
    };
    // A name, or where emptied (the flag given) and empty, the descriptor.
    const auto nameOrDescriptor = [&](long dirfd, uint64_t address, bool follow, bool emptied) {
        // With the flag given but a name present, the call still goes by the name; a null or
        // unreadable address then adds nothing.
        std::string text;
        if (emptied && ReadName(thread, address, &text) && text.empty())
            descriptor(dirfd);
        else
            name(dirfd, address, follow);
    };
    const auto empty = [](uint64_t flags) { return (flags & AT_EMPTY_PATH) != 0; };
    const bool nofollow = false;
    const auto opened = [&](long dirfd, uint64_t address, uint64_t flags) {
        // A descriptor opened with O_PATH can neither read nor write the file, so such an open
        // counts as a look.
        look = (flags & O_PATH) != 0;
        // O_CREAT together with O_EXCL does not follow a last link: the call fails if one is
        // there. O_CREAT alone does follow it, so both bits must be set to turn following off.
        name(dirfd, address, (flags & O_NOFOLLOW) == 0 && (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL));
    };
    // Absolute paths in a file system's options ("lowerdir=/a:/b,upperdir=/c").
    const auto options = [&](uint64_t address) {
        std::string text;
        if (!ReadName(thread, address, &text)) return;
        std::string piece;
        // The added comma closes the last piece. From "lowerdir=/a:/b" come "lowerdir", dropped
        // for want of a leading slash, then "/a" and "/b".
        for (char c : text + ",") {
            if (c != ',' && c != ':' && c != '=') {
                piece.push_back(c);
                continue;
            }
            if (!piece.empty() && piece[0] == '/')
                for (const std::string& path : resolver.Name(AT_FDCWD, piece, true)) reached.emplace_back(path, kByName);
            piece.clear();
        }
    };
    // A Unix socket's path in the address at address, len bytes long.
    const auto socket = [&](uint64_t address, uint64_t len, bool follow) {
        sockaddr_un where{};
        // The caller's length may exceed the struct, so it is capped before it bounds the read.
        const size_t size = std::min<uint64_t>(len, sizeof where);
        if (address == 0 || size <= offsetof(sockaddr_un, sun_path) || !ReadBytes(thread, address, &where, size) ||
            where.sun_family != AF_UNIX || where.sun_path[0] == 0)
            return;  // none, or abstract
        // A socket's path may fill its field without a closing zero, so the search for one stops
        // at the bytes given: a length of 12 leaves 10 for the path.
        const std::string path(where.sun_path, strnlen(where.sun_path, size - offsetof(sockaddr_un, sun_path)));
        for (const std::string& found : resolver.Name(AT_FDCWD, path, follow)) reached.emplace_back(found, kByName);
    };
    const auto message = [&](uint64_t address) {
        msghdr header{};
        if (ReadBytes(thread, address, &header, sizeof header))
            socket(reinterpret_cast<uint64_t>(header.msg_name), header.msg_namelen, true);
    };
    const long at = AT_FDCWD;
    // Arguments arrive as 64-bit registers, of which a descriptor uses the low 32 bits. 0xffffff9c
    // becomes -100, which is AT_FDCWD; without the step through int it would be a large positive
    // number.
    const auto fd = [](uint64_t value) { return long(int(value)); };
    const auto follows = [](uint64_t flags) { return (flags & AT_SYMLINK_NOFOLLOW) == 0; };
    switch (nr) {
        case SYS_open: opened(at, a[0], a[1]); break;
        case SYS_creat: opened(at, a[0], O_CREAT | O_TRUNC); break;
        case SYS_openat: opened(fd(a[0]), a[1], a[2]); break;
        case SYS_openat2: {
            open_how how{};
            // With flags unknown the open is judged as a plain one that follows links.
            if (!ReadBytes(thread, a[2], &how, sizeof how)) how.flags = 0;
            opened(fd(a[0]), a[1], how.flags);
            break;
        }
        case SYS_stat: case SYS_access: case SYS_getxattr: case SYS_listxattr: case SYS_statfs:
            look = true; name(at, a[0], true); break;
        case SYS_lstat: case SYS_readlink: case SYS_lgetxattr: case SYS_llistxattr:
            look = true; name(at, a[0], nofollow); break;
        case SYS_newfstatat: look = true; nameOrDescriptor(fd(a[0]), a[1], follows(a[3]), empty(a[3])); break;
        case SYS_statx: look = true; nameOrDescriptor(fd(a[0]), a[1], follows(a[2]), empty(a[2])); break;
        // The plain faccessat call has no flags argument, so it follows links; faccessat2 below is
        // the one with flags.
        case SYS_faccessat: look = true; name(fd(a[0]), a[1], true); break;
        case SYS_faccessat2: look = true; nameOrDescriptor(fd(a[0]), a[1], follows(a[3]), empty(a[3])); break;
        // readlinkat takes an empty name as the descriptor itself without needing a flag.
        case SYS_readlinkat: look = true; nameOrDescriptor(fd(a[0]), a[1], nofollow, true); break;
        case SYS_name_to_handle_at:
            look = true; nameOrDescriptor(fd(a[0]), a[1], (a[4] & AT_SYMLINK_FOLLOW) != 0, empty(a[4])); break;
        case SYS_getxattrat: case SYS_listxattrat:
            look = true; nameOrDescriptor(fd(a[0]), a[1], follows(a[2]), empty(a[2])); break;
        case SYS_file_getattr: look = true; nameOrDescriptor(fd(a[0]), a[1], follows(a[4]), empty(a[4])); break;
        case SYS_fstat: case SYS_fgetxattr: case SYS_flistxattr: case SYS_fstatfs:
            look = true; descriptor(fd(a[0])); break;
        case SYS_fchmod: case SYS_fchown: case SYS_ftruncate: case SYS_fsetxattr: case SYS_fremovexattr:
        case SYS_fchdir: case SYS_getdents: case SYS_getdents64:
            descriptor(fd(a[0])); break;
        case SYS_chmod: case SYS_chown: case SYS_truncate: case SYS_setxattr: case SYS_removexattr:
        case SYS_utimes: case SYS_utime: case SYS_execve: case SYS_chdir: case SYS_chroot: case SYS_swapon:
        case SYS_swapoff: case SYS_acct: case SYS_uselib:
            name(at, a[0], true); break;
        case SYS_mkdir: case SYS_mknod: case SYS_unlink: case SYS_rmdir: case SYS_lchown: case SYS_lsetxattr:
        case SYS_lremovexattr:
            name(at, a[0], nofollow); break;
        case SYS_mkdirat: case SYS_mknodat: case SYS_unlinkat: name(fd(a[0]), a[1], nofollow); break;
        case SYS_rename: case SYS_link: case SYS_pivot_root:
            // Renaming and linking act on a last link itself, while pivot_root follows both of its
            // names.
            name(at, a[0], nr == SYS_pivot_root);
            name(at, a[1], nr == SYS_pivot_root);
            break;
        case SYS_renameat: case SYS_renameat2:
            name(fd(a[0]), a[1], nofollow);
            name(fd(a[2]), a[3], nofollow);
            break;
        case SYS_linkat:
            nameOrDescriptor(fd(a[0]), a[1], (a[4] & AT_SYMLINK_FOLLOW) != 0, empty(a[4]));
            name(fd(a[2]), a[3], nofollow);
            break;
        // The first argument is text stored in the new link, so only the second names an entry
        // that is touched.
        case SYS_symlink: name(at, a[1], nofollow); break;
        case SYS_symlinkat: name(fd(a[1]), a[2], nofollow); break;
        case SYS_fchmodat: name(fd(a[0]), a[1], true); break;
        case SYS_fchmodat2: nameOrDescriptor(fd(a[0]), a[1], follows(a[3]), empty(a[3])); break;
        case SYS_fchownat: nameOrDescriptor(fd(a[0]), a[1], follows(a[4]), empty(a[4])); break;
        case SYS_futimesat: name(fd(a[0]), a[1], true); break;
        case SYS_utimensat:
            // A null name makes the call set the times of the descriptor's own file.
            if (a[1] == 0)
                descriptor(fd(a[0]));
            else
                nameOrDescriptor(fd(a[0]), a[1], follows(a[3]), empty(a[3]));
            break;
        case SYS_setxattrat: case SYS_removexattrat:
            nameOrDescriptor(fd(a[0]), a[1], follows(a[2]), empty(a[2])); break;
        case SYS_file_setattr: nameOrDescriptor(fd(a[0]), a[1], follows(a[4]), empty(a[4])); break;
        case SYS_execveat: nameOrDescriptor(fd(a[0]), a[1], follows(a[4]), empty(a[4])); break;
        case SYS_inotify_add_watch: name(at, a[1], (a[2] & IN_DONT_FOLLOW) == 0); break;
        case SYS_fanotify_mark:
            // Without a name the mark is set on what the folder descriptor refers to.
            if (a[4] == 0)
                descriptor(fd(a[3]));
            else
                name(fd(a[3]), a[4], (a[1] & FAN_MARK_DONT_FOLLOW) == 0);
            break;
        case SYS_open_by_handle_at: {
            look = (a[2] & O_PATH) != 0;
            const std::string path = resolver.Handle(thread, process, fd(a[0]), a[1]);
            if (!path.empty()) reached.emplace_back(path, kByName);
            break;
        }
        // Binding creates the socket's entry at the name, so a last link is not followed, unlike
        // when connecting or sending to it.
        case SYS_bind: socket(a[1], a[2], nofollow); break;
        case SYS_connect: socket(a[1], a[2], true); break;
        case SYS_sendto: socket(a[4], a[5], true); break;
        case SYS_sendmsg: message(a[1]); break;
        case SYS_sendmmsg:
            // The kernel handles at most UIO_MAXIOV messages in a call, so a huge count cannot
            // hold the tracer here. Each mmsghdr begins with its msghdr, so its address serves for
            // both.
            for (uint64_t i = 0; i < std::min<uint64_t>(a[2], UIO_MAXIOV); ++i) message(a[1] + i * sizeof(mmsghdr));
            break;
        case SYS_mount:
            // The source names a file only for some kinds; taken as a name wherever it resolves.
            if (a[0] != 0) name(at, a[0], true);
            name(at, a[1], true);
            if (a[4] != 0) options(a[4]);
            break;
        case SYS_umount2: name(at, a[0], (a[1] & UMOUNT_NOFOLLOW) == 0); break;
        case SYS_open_tree: case SYS_open_tree_attr: case SYS_mount_setattr:
            nameOrDescriptor(fd(a[0]), a[1], follows(a[2]), empty(a[2])); break;
        case SYS_fspick:
            nameOrDescriptor(fd(a[0]), a[1], (a[2] & FSPICK_SYMLINK_NOFOLLOW) == 0, (a[2] & FSPICK_EMPTY_PATH) != 0);
            break;
        case SYS_move_mount:
            // These flags work the other way round from AT_SYMLINK_NOFOLLOW: links are not
            // followed unless asked for, separately for the source and the target.
            nameOrDescriptor(fd(a[0]), a[1], (a[4] & MOVE_MOUNT_F_SYMLINKS) != 0, (a[4] & MOVE_MOUNT_F_EMPTY_PATH) != 0);
            nameOrDescriptor(fd(a[2]), a[3], (a[4] & MOVE_MOUNT_T_SYMLINKS) != 0, (a[4] & MOVE_MOUNT_T_EMPTY_PATH) != 0);
            break;
        case SYS_fsconfig:
            if (a[1] == FSCONFIG_SET_PATH || a[1] == FSCONFIG_SET_PATH_EMPTY) {
                nameOrDescriptor(fd(a[4]), a[3], true, a[1] == FSCONFIG_SET_PATH_EMPTY);
            } else if (a[1] == FSCONFIG_SET_STRING) {
                std::string key;
                // The value of "source" is one name, taken whole and possibly relative; the values
                // of other keys are searched for absolute paths.
                if (ReadName(thread, a[2], &key) && key == "source")
                    name(at, a[3], true);
                else
                    options(a[3]);
            }
            break;
        case SYS_quotactl:
        case SYS_quotactl_fd:
            // One call names the device, the other gives a descriptor, and their commands sit in
            // different arguments. The low eight bits of a command hold the quota's kind:
            // 0x80000200 shifted by 8 gives 0x800002, and the unsigned type keeps the top bit from
            // spreading.
            if (nr == SYS_quotactl)
                name(at, a[1], true);
            else
                descriptor(fd(a[0]));
            // Turning quotas on names the quota file.
            if ((unsigned(nr == SYS_quotactl ? a[0] : a[1]) >> 8) == Q_QUOTAON) name(at, a[3], true);
            break;
        case SYS_bpf:
            if (a[0] == BPF_OBJ_PIN || a[0] == BPF_OBJ_GET) {
                struct {
                    uint64_t pathname;
                    uint32_t bpfFd, fileFlags;
                    int32_t pathFd;
                } object{};
                // A caller may pass a shorter struct; the fields it leaves out stay zero, so the
                // name is then taken from the working folder.
                if (ReadBytes(thread, a[1], &object, std::min<uint64_t>(a[2], sizeof object)))
                    name((object.fileFlags & kBpfPathFd) != 0 ? long(object.pathFd) : at, object.pathname, true);
            }
            break;
        default: break;
    }
    // The call of a pair is not compared here, since it names what root does later and not this
    // open.
    if (!root) {
        // Another's open of a path passed on their descriptor: its end gives the descriptor.
        for (const auto& path : reached)
            for (const auto& passed : theirs_)
                if (passed.second == path.first) return true;
        return false;
    }
    // A name and where it leads may be one path.
    for (size_t i = 0; i < reached.size(); ++i) {
        const auto& [path, descriptorOf] = reached[i];
        bool seen = false;
        // Compares with the earlier entries only, so the first of several equal paths is kept,
        // together with how it was reached.
        for (size_t j = 0; j < i; ++j) seen = seen || reached[j].first == path;
        if (seen) continue;
        // A descriptor's path alone is not enough: the descriptor must also share an open file
        // with one that another user opened. Root's own open of the same path gives a different
        // open file and so does not pass.
        const bool passed = descriptorOf == kByName ? passed_.count({call, path}) != 0
                                                    : theirs_.count({call, path}) != 0 && OpenedByThem(process, descriptorOf);
        // Note checks passed_ once more, so a pair given to Pass also covers a call that reached
        // the path by descriptor.
        if (!passed) Note(call, path, look, program);
    }
    return false;
}

void TracedRun::Opened(pid_t thread) {
    __ptrace_syscall_info info{};
    std::string fsuid, program;
    pid_t process = -1;
    // A failed open has no descriptor to copy, so it is left out here.
    if (ptrace(PTRACE_GET_SYSCALL_INFO, thread, reinterpret_cast<void*>(sizeof info), &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_EXIT || info.exit.is_error != 0 || !Thread(thread, &fsuid, &program, &process))
        return;
    const int pidfd = int(syscall(SYS_pidfd_open, process, 0));
    if (pidfd < 0) return;
    const int copy = int(syscall(SYS_pidfd_getfd, pidfd, int(info.exit.rval), 0));
    close(pidfd);
    // The copy keeps the open file alive even after its opener closes it, so a later comparison
    // cannot match a new file put in its place. The destructor closes it.
    if (copy >= 0) held_.push_back(copy);
}

bool TracedRun::OpenedByThem(pid_t process, long fd) const {
    // KCMP_FILE gives 0 when both descriptors share one open file, as after dup, fork or sending
    // over a socket. Negative values such as AT_FDCWD never match.
    for (const int held : held_)
        if (fd >= 0 && syscall(SYS_kcmp, getpid(), process, KCMP_FILE, held, int(fd)) == 0) return true;
    return false;
}

void TracedRun::Note(const std::string& call, const std::string& path, bool look, const std::string& program) {
    bool inHome = path.empty();  // a call of another ABI
    // With home "/home/u", a stat of "/home/u" is let go but a chmod of it is noted, and for
    // "/home/u/x" both are. The added slash keeps "/home/u2" out.
    for (const std::string& home : homes_)
        inHome = inHome || (path == home && !look) || path.compare(0, home.size() + 1, home + "/") == 0;
    if (!inHome || passed_.count({call, path}) != 0) return;
    // Gives lines such as "unlink /home/u/x by fsuid 0 (tool)"; without a path the call is
    // followed directly by the rest.
    const std::string line = call + (path.empty() ? "" : " " + path) + " by fsuid 0 (" + program + ")";
    std::lock_guard<std::mutex> lock(mutex_);
    noted_.push_back(line);
}

}  // namespace ytest
