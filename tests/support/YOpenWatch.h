#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Who opens what: every open (and every start of a program) of a watched file,
// or of anything directly in a watched folder, waits until the watch has
// read the opening thread's user ids from /proc. An open with root's rights
// (file-system uid 0; for a program started, effective uid 0) is refused and
// noted; a FIFO is refused to everyone, so that no opener waits for a writer. What
// a process with administrator rights reads of someone's files, seen from
// outside, whatever the file's kind (needs root and fanotify).
namespace ytest {

class OpenWatch {
public:
    OpenWatch() = default;
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Starts watching paths (files and folders); empty, or why it cannot.
    std::string Start(const std::vector<std::string>& paths);
    // One line per open with root's rights so far: "<path> opened|started by
    // uids <real> <effective> <saved> <file-system> (<program>)".
    std::vector<std::string> Noted() const;
    // Forgets what was noted.
    void Clear();

private:
    void Serve();

    int watch_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> noted_;
};

}  // namespace ytest
