#pragma once
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Who opens what: every open (and every start of a program) of a watched
// file, of anything directly in a watched folder, or of anything on a file
// system watched whole, waits until the watch has read the opening thread's
// user ids from /proc. An open with root's rights (file-system uid 0; for a
// program started, effective uid 0) is refused and noted. A FIFO is refused
// to everyone where the kernel asks; where it does not (it tells of the
// open once it returned, as the watch's writer lets it), one there at the
// watch's start that is opened with root's rights is noted, and its opener,
// which would wait for ever, killed. What a process with administrator
// rights reads of someone's files, seen from outside, whatever the file's
// kind and whatever names it (needs root and fanotify). The test's own
// process is not watched: what it does is not the run's.
//
// On a whole file system the watch also sees what changes names and
// attributes there (mkdir, a file made, mknod, symlink, chown, chmod),
// told once done, and judges it by what it leaves: an entry
// made, or whose attributes changed, that belongs to another user than
// the top of the whole (the person) was made or given away with someone
// else's rights (a person's process makes only what is theirs, and only
// root gives a file away), and is noted ("<path> made|changed, owned by
// uid <uid> (<program>)"). Not judged here, since the kernel tells no
// watch who did them and a thread's ids may change between its act and
// the watch's look: what root's rights remove, move, chmod, link or read
// the attributes of (stat) while leaving the owners as they were. A run
// traced (TracedRun) has each such call judged by its thread's own ids.
namespace ytest {

// What a watch sees.
struct WatchedPlaces {
    // Files and folders, a folder with its own entries.
    std::vector<std::string> paths;
    // Tops of file systems of their own (OwnMount's): everything on them,
    // through whichever mount a process sees them.
    std::vector<std::string> wholes;
    // Opens let through unnoted, each path alone (a folder without what
    // lies below it): what the test's own start of a program opens there
    // (its program, its records), or what other tests judge.
    std::vector<std::string> passed;
};

class OpenWatch {
public:
    OpenWatch() = default;
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Starts watching; empty, or why it cannot (a whole that is no top of a
    // file system of its own is refused: the watch would hold its parent's).
    std::string Start(const WatchedPlaces& places);
    // One line per open with root's rights so far: "<path> opened|started by
    // uids <real> <effective> <saved> <file-system> (<program>)", and per
    // entry of a whole made or changed with them (above).
    std::vector<std::string> Noted() const;
    // Forgets what was noted.
    void Clear();

private:
    void Serve();
    void ServeFifos();
    void ServeChanges();
    void Note(const std::string& path, bool start, bool known, const std::string& uids, const std::string& program,
              const char* after);

    bool Passed(const std::string& path) const;

    std::vector<std::string> passed_;
    std::vector<int> writers_;
    // The watched FIFOs by handle.
    std::map<std::string, std::string> fifos_;
    int fifoWatch_ = -1;
    // Names and attributes changed on the wholes, each whole's top open
    // (to read the kernel's handles), its file system's id and owner.
    int changeWatch_ = -1;
    struct Whole {
        int top;
        std::string fsid;
        uid_t owner;
    };
    std::vector<Whole> wholes_;
    int watch_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> noted_;
};

}  // namespace ytest
