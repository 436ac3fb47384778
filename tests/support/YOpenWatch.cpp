/*
 * Judges opens, FIFO opens and changes of names through three fanotify groups, all served by one
 * thread. Start sets up the groups, the marks and a stop pipe and launches that thread last; Serve
 * then polls the four descriptors, answers the opens that wait on it and hands the other two
 * queues to ServeFifos and ServeChanges. Opener and AsRoot turn an event's thread id into a
 * verdict, and findings go as text lines into noted_, which the test reads under mutex_. The
 * destructor wakes the thread over the pipe and joins it before it closes the descriptors.
 */
#include "tests/support/YOpenWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ytest {

namespace {

// The "Uid:" line's four ids, the program's name and the process of a thread.
bool Opener(pid_t thread, std::string* uids, std::string* program, pid_t* process) {
    // A thread that is already gone has no status file: the result is then false, and the caller's
    // strings and process id keep their initial values.
    std::ifstream status("/proc/" + std::to_string(thread) + "/status");
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
        if (line.rfind("Name:", 0) == 0) *program = line.substr(line.find_first_not_of(" \t", 5));
        if (line.rfind("Tgid:", 0) == 0) *process = pid_t(std::atol(line.c_str() + 5));
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream ids(line.substr(4));
            std::string id, joined;
            while (ids >> id) joined += (joined.empty() ? "" : " ") + id;
            *uids = joined;
            found = true;
        }
    }
    return found;
}

// Whether the opener has root's rights for what it does: the file-system id
// decides an open, the effective id what a started program becomes.
bool AsRoot(const std::string& uids, bool start) {
    std::istringstream ids(uids);
    std::string real, effective, saved, files;
    // "1000 0 0 1000" counts as root for a start (effective 0) but not for an open (file-system
    // 1000). Ids that are absent stay empty and do not equal "0".
    ids >> real >> effective >> saved >> files;
    return (start ? effective : files) == "0";
}

}  // namespace

OpenWatch::~OpenWatch() {
    // Joinable only if Start got as far as its last step. The byte makes the pipe readable, which
    // ends Serve's endless poll; the join comes first because the thread uses the descriptors
    // closed below.
    if (thread_.joinable()) {
        if (write(stop_[1], "x", 1) != 1) {
        }
        thread_.join();
    }
    for (int fd : {watch_, fifoWatch_, changeWatch_, stop_[0], stop_[1]})
        if (fd >= 0) close(fd);
    for (const Whole& whole : wholes_) close(whole.top);
    for (int fd : writers_) close(fd);
}

// The FIFOs among paths (and a folder's own entries) and anywhere below
// wholes.
static std::vector<std::string> Fifos(const WatchedPlaces& places) {
    namespace fs = std::filesystem;
    std::vector<std::string> fifos;
    std::error_code error;
    for (const std::string& whole : places.wholes)
        for (fs::recursive_directory_iterator it(whole, error), end; !error && it != end; it.increment(error))
            if (it->is_fifo(error)) fifos.push_back(it->path().string());
    for (const std::string& path : places.paths) {
        if (fs::is_fifo(fs::symlink_status(path, error))) fifos.push_back(path);
        if (fs::is_directory(fs::symlink_status(path, error)))
            for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
                if (it->is_fifo(error)) fifos.push_back(it->path().string());
    }
    return fifos;
}

// A file's handle, as the kernel names it in an event: type, then bytes.
static std::string Handle(const file_handle& handle) {
    // Built with an explicit length, since the handle's bytes may include zeros. The text is the
    // key of fifos_.
    return std::to_string(handle.handle_type) + ":" +
           std::string(reinterpret_cast<const char*>(handle.f_handle), handle.handle_bytes);
}

std::string OpenWatch::Start(const WatchedPlaces& places) {
    passed_ = places.passed;
    // Permission events need the content class, while the two groups that report file handles are
    // of the notification class. FAN_REPORT_TID puts the thread's id in each event, as user ids
    // belong to a thread. On an early return the destructor closes what was opened so far.
    watch_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_REPORT_TID, O_RDONLY | O_LARGEFILE);
    fifoWatch_ = fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_REPORT_FID | FAN_REPORT_TID, O_RDONLY);
    changeWatch_ = fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_REPORT_DFID_NAME | FAN_REPORT_TID, O_RDONLY);
    if (watch_ < 0 || fifoWatch_ < 0 || changeWatch_ < 0) return std::string("fanotify: ") + std::strerror(errno);
    // The kernel asks no watch about a FIFO's open, and tells of it only
    // once it returned, which it does once a writer came: each FIFO has the
    // watch's writer, and its opens are told by its handle.
    for (const std::string& fifo : Fifos(places)) {
        // On Linux O_RDWR opens a FIFO without waiting for a peer. Kept in writers_, the
        // descriptor leaves the FIFO with a writer for as long as the watch lives.
        const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) return fifo + ": " + std::strerror(errno);
        writers_.push_back(writer);
        alignas(file_handle) char bytes[sizeof(file_handle) + MAX_HANDLE_SZ];
        file_handle* handle = reinterpret_cast<file_handle*>(bytes);
        // On input this is the room available; the call replaces it with the handle's true length,
        // which Handle relies on.
        handle->handle_bytes = MAX_HANDLE_SZ;
        int mount = 0;
        if (name_to_handle_at(AT_FDCWD, fifo.c_str(), handle, &mount, 0) != 0 ||
            fanotify_mark(fifoWatch_, FAN_MARK_ADD, FAN_OPEN, AT_FDCWD, fifo.c_str()) != 0)
            return fifo + ": " + std::strerror(errno);
        fifos_[Handle(*handle)] = fifo;
    }
    for (const std::string& whole : places.wholes) {
        struct stat top, parent;
        if (stat(whole.c_str(), &top) != 0 || stat((whole + "/..").c_str(), &parent) != 0)
            return whole + ": " + std::strerror(errno);
        // A mount point has another device than its "..". Without that difference the file-system
        // mark would cover everything around the folder as well.
        if (top.st_dev == parent.st_dev) return whole + " is no file system of its own";
        // Opened before the marks: the watch does not answer its own opens
        // before it serves.
        const int opened = open(whole.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct statfs system;
        if (opened < 0) return whole + ": " + std::strerror(errno);
        // Stored before the next check can fail, so that the destructor closes the descriptor. The
        // id follows as raw bytes, to be compared with the one in each change event.
        wholes_.push_back({opened, "", top.st_uid});
        if (fstatfs(opened, &system) != 0) return whole + ": " + std::strerror(errno);
        wholes_.back().fsid = std::string(reinterpret_cast<const char*>(&system.f_fsid), sizeof system.f_fsid);
        if (fanotify_mark(watch_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM, FAN_OPEN_PERM | FAN_OPEN_EXEC_PERM | FAN_ONDIR,
                          AT_FDCWD, whole.c_str()) != 0 ||
            fanotify_mark(changeWatch_, FAN_MARK_ADD | FAN_MARK_FILESYSTEM,
                          FAN_CREATE | FAN_ATTRIB | FAN_ONDIR, AT_FDCWD, whole.c_str()) != 0)
            return "fanotify_mark " + whole + ": " + std::strerror(errno);
    }
    // From the marks above on, a marked open waits until Serve answers it. lstat and fanotify_mark
    // open nothing, so this loop can run before the thread exists.
    for (const std::string& path : places.paths) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
        // FAN_EVENT_ON_CHILD reaches a folder's direct entries but nothing deeper; FAN_ONDIR adds
        // opens of folders themselves.
        const uint64_t mask = FAN_OPEN_PERM | FAN_OPEN_EXEC_PERM |
                              (S_ISDIR(st.st_mode) ? FAN_ONDIR | FAN_EVENT_ON_CHILD : 0);
        if (fanotify_mark(watch_, FAN_MARK_ADD | FAN_MARK_DONT_FOLLOW, mask, AT_FDCWD, path.c_str()) != 0)
            return "fanotify_mark " + path + ": " + std::strerror(errno);
    }
    if (pipe2(stop_, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
    thread_ = std::thread([this] { Serve(); });
    return "";
}

void OpenWatch::Note(const std::string& path, bool start, bool known, const std::string& uids,
                     const std::string& program, const char* after) {
    std::lock_guard<std::mutex> lock(mutex_);
    noted_.push_back(path + (start ? " started" : " opened") + " by uids " + (known ? uids : "unknown") + " (" +
                     program + ")" + after);
}

void OpenWatch::Serve() {
    alignas(fanotify_event_metadata) char buffer[8192];
    for (;;) {
        pollfd fds[4] = {{watch_, POLLIN, 0}, {fifoWatch_, POLLIN, 0}, {stop_[0], POLLIN, 0}, {changeWatch_, POLLIN, 0}};
        if (poll(fds, 4, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the other queues, so a stop is not put off by a steady flow of opens.
        if (fds[2].revents != 0) {
            // What was done before the stop is told first.
            ServeChanges();
            return;
        }
        if (fds[1].revents != 0) ServeFifos();
        if (fds[3].revents != 0) ServeChanges();
        if (fds[0].revents == 0) continue;
        const ssize_t length = read(watch_, buffer, sizeof buffer);
        if (length <= 0) continue;
        const fanotify_event_metadata* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
        for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            // An event without a descriptor, such as the one for an overflowed queue, has no
            // opener to answer.
            if (event->fd < 0) continue;
            char name[4096] = {};
            // The event carries an open descriptor and no name; its link in /proc gives the path.
            // readlink adds no end mark, so the length comes from its result.
            const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
            const ssize_t size = readlink(link.c_str(), name, sizeof name - 1);
            const std::string path = size > 0 ? std::string(name, size_t(size)) : "?";
            std::string uids, program;
            pid_t process = 0;
            // Read before the answer is written: the opener is still waiting, so these are the ids
            // it opens with.
            const bool known = Opener(event->pid, &uids, &program, &process);
            struct stat st;
            const bool fifo = fstat(event->fd, &st) == 0 && S_ISFIFO(st.st_mode);
            const bool start = (event->mask & FAN_OPEN_EXEC_PERM) != 0;
            // An opener whose ids cannot be read counts as root. A FIFO opened without root's
            // rights is refused below but leaves no line.
            const bool root = (!known || AsRoot(uids, start)) && process != getpid() && !Passed(path);
            const bool refused = root || fifo;
            // Noted before the answer, so that once the opener sees its refusal the line is
            // already there for Noted.
            if (root) Note(path, start, known, uids, program, "");
            fanotify_response response{event->fd, refused ? __u32(FAN_DENY) : __u32(FAN_ALLOW)};
            if (write(watch_, &response, sizeof response) != sizeof response) {
            }
            // The kernel opened this descriptor for the watch with the event; left open, one would
            // be lost per open.
            close(event->fd);
        }
    }
}

void OpenWatch::ServeFifos() {
    alignas(fanotify_event_metadata) char buffer[8192];
    const ssize_t length = read(fifoWatch_, buffer, sizeof buffer);
    if (length <= 0) return;
    const fanotify_event_metadata* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
    for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        // Makes sure that the record and the fixed part of the handle are there before they are
        // read.
        if (event->event_len < sizeof *event + sizeof(fanotify_event_info_fid) + sizeof(file_handle)) continue;
        const auto* info = reinterpret_cast<const fanotify_event_info_fid*>(event + 1);
        // Events of this group name the file by handle, so the path comes from the table Start
        // filled.
        const auto found = fifos_.find(Handle(*reinterpret_cast<const file_handle*>(info->handle)));
        std::string uids, program;
        pid_t process = 0;
        const bool known = Opener(event->pid, &uids, &program, &process);
        if (process == getpid() || (known && !AsRoot(uids, false))) continue;
        // Its open returned, its read would wait for ever: a run held.
        Note(found != fifos_.end() ? found->second : "a FIFO", false, known, uids, program,
             ", which was then killed: a FIFO held it");
        // Process 0 means the opener was gone before it could be looked up; kill with 0 would
        // signal the test's own process group.
        if (process > 0) kill(process, SIGKILL);
    }
}

void OpenWatch::ServeChanges() {
    char buffer[8192];
    for (;;) {
        pollfd ready{changeWatch_, POLLIN, 0};
        // A timeout of 0 empties the queue and then returns, where a bare read would block the
        // thread that must answer opens.
        if (poll(&ready, 1, 0) <= 0) return;
        const ssize_t length = read(changeWatch_, buffer, sizeof buffer);
        if (length <= 0) return;
        // Events with names are of any length: each part is copied out
        // before it is read.
        fanotify_event_metadata event;
        for (size_t at = 0; at + sizeof event <= size_t(length); at += event.event_len) {
            std::memcpy(&event, buffer + at, sizeof event);
            // A length below the fixed part could keep the loop from advancing, and one beyond the
            // data read would lead outside the buffer.
            if (event.event_len < sizeof event || at + event.event_len > size_t(length)) return;
            fanotify_event_info_fid info;
            file_handle head;
            // An event holds its metadata, the record, the handle and then the name. With 24 bytes
            // of metadata, a record of 12, a handle head of 8 and 8 handle bytes, an event at 0
            // has its handle at 36 and its name at 52.
            const size_t infoAt = at + event.metadata_len, headAt = infoAt + sizeof info;
            if (headAt + sizeof head > at + event.event_len) continue;
            std::memcpy(&info, buffer + infoAt, sizeof info);
            std::memcpy(&head, buffer + headAt, sizeof head);
            const size_t nameAt = headAt + sizeof head + head.handle_bytes;
            if (info.hdr.info_type != FAN_EVENT_INFO_TYPE_DFID_NAME || nameAt >= at + event.event_len) continue;
            const std::string name(buffer + nameAt, strnlen(buffer + nameAt, at + event.event_len - nameAt));
            std::string uids, program;
            pid_t process = 0;
            const bool known = Opener(event.pid, &uids, &program, &process);
            if (known && process == getpid()) continue;
            const std::string fsid(reinterpret_cast<const char*>(&info.fsid), sizeof info.fsid);
            for (const Whole& whole : wholes_) {
                if (whole.fsid != fsid) continue;
                // The handle's bytes must directly follow its head, which the fixed-size copy has
                // no room for.
                std::vector<char> copy(sizeof head + head.handle_bytes);
                std::memcpy(copy.data(), buffer + headAt, copy.size());
                // O_PATH finds the folder without a real open. An ordinary open on a watched file
                // system would wait for an answer from this same thread.
                const int folder =
                    open_by_handle_at(whole.top, reinterpret_cast<file_handle*>(copy.data()), O_PATH | O_CLOEXEC);
                if (folder < 0) break;
                char where[4096] = {};
                const ssize_t size =
                    readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), where, sizeof where - 1);
                // An empty name or "." means the folder itself changed; the empty path with
                // AT_EMPTY_PATH then examines the descriptor.
                const bool top = name.empty() || name == ".";
                const std::string path = (size > 0 ? std::string(where, size_t(size)) : std::string("?")) +
                                         (top ? "" : "/" + name);
                struct stat st;
                const bool there = fstatat(folder, top ? "" : name.c_str(), &st, AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH) == 0;
                close(folder);
                // In a whole owned by 1000, an entry left with uid 0 is noted and one with 1000 is
                // dropped. An entry already gone again cannot be judged.
                if (!there || st.st_uid == whole.owner || Passed(path)) break;
                const bool made = (event.mask & FAN_CREATE) != 0;
                std::lock_guard<std::mutex> lock(mutex_);
                noted_.push_back(path + (made ? " made" : " changed") + ", owned by uid " + std::to_string(st.st_uid) +
                                 " (" + (known ? program : "?") + ")");
                break;
            }
        }
    }
}

bool OpenWatch::Passed(const std::string& path) const {
    // Needs no lock: passed_ is set in Start before the thread begins and is not changed
    // afterwards.
    for (const std::string& passed : passed_)
        if (path == passed) return true;
    return false;
}

std::vector<std::string> OpenWatch::Noted() const {
    // Returns a copy, as the thread may add lines meanwhile. Changes are told after the fact, so
    // their lines can appear some time after the call that caused them.
    std::lock_guard<std::mutex> lock(mutex_);
    return noted_;
}

void OpenWatch::Clear() {
    // Events still queued at this moment are noted afterwards and so survive the clearing.
    std::lock_guard<std::mutex> lock(mutex_);
    noted_.clear();
}

}  // namespace ytest
