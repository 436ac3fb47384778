#pragma once
#include <sys/types.h>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a program does in a person's home with root's rights, seen from
// inside: the program runs traced (ptrace), and a seccomp filter stops each
// of its threads, and every thread, child and program it starts, at each
// system call that names a file or acts on one. The stopped thread's ids
// cannot change under the look: its file-system uid (what the kernel checks
// the call as) is read from /proc, and a call with file-system uid 0 whose
// file lies in a watched home is noted, whether it would succeed or not.
//
// A name is resolved as the kernel will for that thread: from its root (a
// run in a mount namespace and root of its own), its working folder or the
// folder descriptor named, the folders on the way followed, the last name
// too where the call follows a link there; a call on a descriptor is
// judged by the descriptor's file. The homes and the passed paths are named
// as the traced programs see them.
//
// The home's own entry: a look at it (the stat calls, access, readlink,
// reading or listing its attributes, an O_PATH open) is how a run finds
// whose home it is and is not noted; every other call on it (an open, a
// listing, chdir, a change of its mode, owner, times or attributes, its
// removal or renaming) acts on what it holds or changes it and is noted.
//
// The calls that can reach a file by name are all watched: the open, stat,
// statfs, access, link, xattr, attribute, time, owner and mode calls and
// their "at" forms, exec, chdir, chroot, the listings, inotify and fanotify
// marks, name_to_handle_at, open_by_handle_at (the handle resolved by the
// tracer), a Unix socket's path in bind, connect, sendto, sendmsg and
// sendmmsg, mount and its kin (umount2, pivot_root, open_tree and
// open_tree_attr, move_mount, fspick, fsconfig's paths and strings,
// mount_setattr; absolute paths in a mount's option strings are taken as
// names), swapon, swapoff, acct, quotactl (its device and quota file),
// quotactl_fd, uselib, a BPF object's path, the xattr and file attribute
// calls by folder descriptor (setxattrat..., file_getattr, file_setattr).
// io_uring acts later and apart from the call that submits its work (its
// worker or polling thread), so reading what is submitted would be racy:
// io_uring_setup, io_uring_enter and io_uring_register with root's
// file-system uid are refused (EPERM) and noted as refused, wherever their
// work would go; the programs under test never need them.
// A mount's source is taken as a name wherever its folder resolves (a
// tmpfs's "none" from a working folder in the home is noted); fsopen and
// fsmount name no file.
// Not seen: what acts on a descriptor already open (read, write, mmap,
// ioctl, fcntl, fallocate, landlock_add_rule, kexec_file_load, finit_module:
// the open was judged), a descriptor or an io_uring set up with root's
// rights handed in by a process not traced (its polling thread works with
// them), names a file system's own ioctl takes (a subvolume's), abstract
// Unix sockets (no file), and calls that name mounts by id (statmount,
// listmount) or devices by number (ustat).
//
// An exception is judged by how the path was reached: Pass lets a call
// through by name; PassOnTheirDescriptor lets a call on a descriptor
// through only where a thread without root's file-system uid opened that
// descriptor (seen at the open's end and held by the tracer, compared with
// kcmp; another thread of the opener that swaps the descriptor between the
// open's end and the tracer's copy is not seen).
//
// Every signal reaches the traced programs as it would untraced and none is
// left stopped (a stop of the whole process is ended at once). A traced
// program of a sanitizer build runs without its leak check
// (KeepFromLeakCheck).
namespace ytest {

class TracedRun {
public:
    // homes: the watched homes.
    explicit TracedRun(std::vector<std::string> homes);
    // Ends a run still going (killed) after waiting for it.
    ~TracedRun();
    TracedRun(const TracedRun&) = delete;
    TracedRun& operator=(const TracedRun&) = delete;

    // Empty, or why no program can be traced here (ptrace or seccomp
    // refused, as in some containers).
    static std::string Refused();

    // A call ("unlinkat") reaching path by name let through unnoted.
    void Pass(const std::string& call, const std::string& path);
    // A call ("newfstatat") on a descriptor of path let through unnoted
    // where a thread without root's file-system uid opened it.
    void PassOnTheirDescriptor(const std::string& call, const std::string& path);

    // Forks in a thread of the tracer's own; the child runs child, which
    // ends in an exec it makes right after BeTraced() (or exits). The
    // child's process id, or -1.
    pid_t Start(const std::function<void()>& child);
    // In the child, just before its exec: asks to be traced and installs
    // the filter. 0, or -1 (the child should then end).
    static int BeTraced();
    // A sanitizer's leak check attaches to the process's threads with
    // ptrace at exit and fails on traced ones: the environment's
    // ASAN_OPTIONS, made or added to, turns it off.
    static void KeepFromLeakCheck(std::vector<std::string>* environment);
    // Waits until every traced process has ended: the child's wait status.
    int Wait();

    // One line per call noted: "<call> <path> by fsuid 0 (<program>)".
    std::vector<std::string> Noted() const;

private:
    void Trace(pid_t child);
    // True where the call's end is to be seen (Opened).
    bool Judge(pid_t thread);
    void Opened(pid_t thread);
    bool OpenedByThem(pid_t thread, long fd) const;
    void Note(const std::string& call, const std::string& path, bool look, const std::string& program);

    std::vector<std::string> homes_;
    std::set<std::pair<std::string, std::string>> passed_;
    std::set<std::pair<std::string, std::string>> theirs_;
    // The tracer's copies of the descriptors of theirs_ paths opened
    // without root's file-system uid.
    std::vector<int> held_;
    std::thread thread_;
    pid_t child_ = -1;
    int status_ = -1;
    mutable std::mutex mutex_;
    std::vector<std::string> noted_;
};

}  // namespace ytest
