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
//   statfs P | fstatfs P   statfs by name, fstatfs on a descriptor of P
//   handle P         name_to_handle_at, then open_by_handle_at (EPERM
//                    taken: without root's file-system uid it is refused)
//   bind P           a Unix socket bound at P
//   connect P        connect, sendto and sendmsg to P (ECONNREFUSED taken:
//                    P need be no socket)
//   uring P D        through io_uring: an OPENAT of P and a MKDIRAT of D
//                    (a refused io_uring_setup taken as done)
//   mount D          in a mount namespace of its own: a bind mount of D,
//                    mount_setattr, fspick, umount2, open_tree and
//                    move_mount, a tmpfs made by fsopen, fsconfig (its
//                    source D), fsmount and move_mount, then pivot_root(D, D)
//   chroot D         (the last act: the root changes)
//   attrat P         getxattrat (ENODATA taken) and file_getattr of P
//   fanotify P       fanotify_mark of P
//   special P        swapon, quotactl and a BPF object's get of P (P being
//                    none of theirs, the errors they give taken)
//   hold P           P opened, its descriptor kept
//   fstatat P        newfstatat of P by name, or "held": of the kept descriptor
#include <fcntl.h>
#include <linux/bpf.h>
#include <linux/io_uring.h>
#include <linux/mount.h>
#include <sched.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/quota.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile sig_atomic_t caught = 0;
int held = -1;

#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif
#ifndef SYS_file_getattr
#define SYS_file_getattr 468
#endif

// A Unix socket's address at path.
sockaddr_un UnixAddress(const char* path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    return address;
}

long Connect(const char* path) {
    sockaddr_un address = UnixAddress(path);
    sockaddr* to = reinterpret_cast<sockaddr*>(&address);
    const int stream = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int datagram = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    char byte = 0;
    iovec one{&byte, 1};
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &one;
    message.msg_iovlen = 1;
    const long results[] = {syscall(SYS_connect, stream, to, sizeof address),
                            syscall(SYS_sendto, datagram, &byte, 1, 0, to, sizeof address),
                            syscall(SYS_sendmsg, datagram, &message, 0)};
    for (const long result : results)
        if (result != -1 || errno != ECONNREFUSED) return -1;
    return 0;
}

// An OPENAT of path and a MKDIRAT of folder through an io_uring of 2.
long Uring(const char* path, const char* folder) {
    io_uring_params params{};
    const int ring = int(syscall(SYS_io_uring_setup, 2, &params));
    if (ring < 0) return errno == EPERM ? 0 : -1;
    const size_t sqSize = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    const size_t cqSize = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    const bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
    char* sq = static_cast<char*>(mmap(nullptr, single ? std::max(sqSize, cqSize) : sqSize, PROT_READ | PROT_WRITE,
                                       MAP_SHARED | MAP_POPULATE, ring, IORING_OFF_SQ_RING));
    char* cq = single ? sq
                      : static_cast<char*>(mmap(nullptr, cqSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                                                ring, IORING_OFF_CQ_RING));
    auto* sqes = static_cast<io_uring_sqe*>(mmap(nullptr, params.sq_entries * sizeof(io_uring_sqe),
                                                 PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring,
                                                 IORING_OFF_SQES));
    if (sq == MAP_FAILED || cq == MAP_FAILED || sqes == MAP_FAILED) return -1;
    sqes[0] = io_uring_sqe{};
    sqes[0].opcode = IORING_OP_OPENAT;
    sqes[0].fd = AT_FDCWD;
    sqes[0].addr = reinterpret_cast<uint64_t>(path);
    sqes[0].open_flags = O_RDONLY | O_CLOEXEC;
    sqes[1] = io_uring_sqe{};
    sqes[1].opcode = IORING_OP_MKDIRAT;
    sqes[1].fd = AT_FDCWD;
    sqes[1].addr = reinterpret_cast<uint64_t>(folder);
    sqes[1].len = 0755;
    auto* array = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
    auto* tail = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
    const unsigned mask = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
    for (unsigned i = 0; i < 2; ++i) array[(*tail + i) & mask] = i;
    __atomic_store_n(tail, *tail + 2, __ATOMIC_RELEASE);
    if (syscall(SYS_io_uring_enter, ring, 2, 2, IORING_ENTER_GETEVENTS, nullptr, 0) != 2) return -1;
    auto* head = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
    const unsigned cqTail = __atomic_load_n(reinterpret_cast<unsigned*>(cq + params.cq_off.tail), __ATOMIC_ACQUIRE);
    const unsigned cqMask = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
    auto* cqes = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes);
    long done = cqTail - *head == 2 ? 0 : -1;
    for (unsigned at = *head; at != cqTail; ++at)
        if (cqes[at & cqMask].res < 0) {
            errno = -cqes[at & cqMask].res;
            done = -1;
        }
    return done;
}

// The mount calls on folder, in a mount namespace of this child's own.
[[noreturn]] void Mount(const char* folder) {
    const auto check = [](long result, const char* what) {
        if (result < 0) {
            std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
            _exit(2);
        }
        return int(result);
    };
    check(unshare(CLONE_NEWNS), "unshare");
    check(syscall(SYS_mount, nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private");
    check(syscall(SYS_mount, folder, folder, nullptr, MS_BIND, nullptr), "mount");
    mount_attr attributes{};
    attributes.attr_set = MOUNT_ATTR_NOSUID;
    check(syscall(SYS_mount_setattr, AT_FDCWD, folder, 0, &attributes, sizeof attributes), "mount_setattr");
    // Each descriptor on a mount closed before its umount: it holds it.
    close(check(syscall(SYS_fspick, AT_FDCWD, folder, FSPICK_CLOEXEC), "fspick"));
    check(syscall(SYS_umount2, folder, 0), "umount2");
    const int tree = check(syscall(SYS_open_tree, AT_FDCWD, folder, OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC), "open_tree");
    check(syscall(SYS_move_mount, tree, "", AT_FDCWD, folder, MOVE_MOUNT_F_EMPTY_PATH), "move_mount");
    close(tree);
    check(syscall(SYS_umount2, folder, 0), "umount2");
    const int context = check(syscall(SYS_fsopen, "tmpfs", FSOPEN_CLOEXEC), "fsopen");
    check(syscall(SYS_fsconfig, context, FSCONFIG_SET_STRING, "source", folder, 0), "fsconfig");
    check(syscall(SYS_fsconfig, context, FSCONFIG_CMD_CREATE, nullptr, nullptr, 0), "fsconfig create");
    const int made = check(syscall(SYS_fsmount, context, FSMOUNT_CLOEXEC, 0), "fsmount");
    check(syscall(SYS_move_mount, made, "", AT_FDCWD, folder, MOVE_MOUNT_F_EMPTY_PATH), "move_mount");
    check(syscall(SYS_pivot_root, folder, folder), "pivot_root");
    _exit(0);
}

// The number of arguments an act takes.
int Arity(const std::string& act) {
    if (act == "rename" || act == "link" || act == "symlink" || act == "uring") return 2;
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
    } else if (act == "statfs") {
        struct statfs st;
        done = syscall(SYS_statfs, a, &st);
    } else if (act == "fstatfs") {
        struct statfs st;
        const long fd = syscall(SYS_open, a, O_RDONLY | O_CLOEXEC);
        done = fd < 0 ? -1 : syscall(SYS_fstatfs, fd, &st);
    } else if (act == "handle") {
        struct {
            file_handle head;
            unsigned char bytes[MAX_HANDLE_SZ];
        } handle{};
        handle.head.handle_bytes = MAX_HANDLE_SZ;
        int mountId = 0;
        const long mounted = syscall(SYS_open, a, O_RDONLY | O_CLOEXEC);
        done = mounted < 0 || syscall(SYS_name_to_handle_at, AT_FDCWD, a, &handle.head, &mountId, 0) != 0 ? -1
               : syscall(SYS_open_by_handle_at, mounted, &handle.head, O_RDONLY | O_CLOEXEC) < 0 && errno != EPERM
                   ? -1
                   : 0;
    } else if (act == "bind") {
        const sockaddr_un address = UnixAddress(a);
        done = syscall(SYS_bind, socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), &address, sizeof address);
    } else if (act == "connect") {
        done = Connect(a);
    } else if (act == "uring") {
        done = Uring(a, b);
    } else if (act == "mount") {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) Mount(a);
        int status = 0;
        done = child > 0 && waitpid(child, &status, 0) == child && status == 0 ? 0 : -1;
    } else if (act == "chroot") {
        done = syscall(SYS_chroot, a);
    } else if (act == "attrat") {
        char value[64];
        struct {
            uint64_t value;
            uint32_t size, flags;
        } xattr{reinterpret_cast<uint64_t>(value), sizeof value, 0};
        uint64_t attributes[3] = {};
        done = syscall(SYS_getxattrat, AT_FDCWD, a, 0, "user.none", &xattr, sizeof xattr) < 0 && errno != ENODATA ? -1
               : syscall(SYS_file_getattr, AT_FDCWD, a, attributes, sizeof attributes, 0) < 0 && errno != EOPNOTSUPP &&
                       errno != ENOTTY
                   ? -1
                   : 0;
    } else if (act == "fanotify") {
        const long group = syscall(SYS_fanotify_init, FAN_CLASS_NOTIF | FAN_CLOEXEC, O_RDONLY);
        done = group < 0 ? -1 : syscall(SYS_fanotify_mark, group, FAN_MARK_ADD, FAN_OPEN, AT_FDCWD, a);
    } else if (act == "special") {
        char quota[256];
        bpf_attr object{};
        object.pathname = reinterpret_cast<uint64_t>(a);
        const bool swap = syscall(SYS_swapon, a, 0) == -1 && errno == EINVAL;
        const bool quotas = syscall(SYS_quotactl, QCMD(Q_GETQUOTA, USRQUOTA), a, 0, quota) == -1 && errno == ENOTBLK;
        const bool pinned = syscall(SYS_bpf, BPF_OBJ_GET, &object, sizeof object) == -1 &&
                            (errno == EACCES || errno == EPERM || errno == EINVAL);
        done = swap && quotas && pinned ? 0 : -1;
    } else if (act == "hold") {
        held = int(syscall(SYS_openat, AT_FDCWD, a, O_RDONLY | O_CLOEXEC));
        done = held < 0 ? -1 : 0;
    } else if (act == "fstatat") {
        struct stat st;
        done = std::strcmp(a, "held") == 0 ? syscall(SYS_newfstatat, held, "", &st, AT_EMPTY_PATH)
                                           : syscall(SYS_newfstatat, AT_FDCWD, a, &st, 0);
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
