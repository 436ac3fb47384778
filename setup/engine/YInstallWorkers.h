#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "core/YString.h"
#include "core/YTypes.h"
#include "crypto/YMD5Stream.h"
#include "setup/engine/YInstallRun.h"

// The threads that work beside a run's writing: digests and write-back.
namespace YRun {

// Digests blocks on a thread of its own while the caller writes them: a
// large file costs the longer of the two, not their sum.
class DigestBeside {
public:
    explicit DigestBeside(YMD5Stream& digest);
    ~DigestBeside();
    DigestBeside(const DigestBeside&) = delete;
    DigestBeside& operator=(const DigestBeside&) = delete;

    // Waits until the block handed over before is digested, then hands this
    // one over: the caller may reuse the one before.
    void Add(const uint8* data, int32 count);
    void Wait();

private:
    void Loop();

    YMD5Stream& digest_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    const uint8* data_ = nullptr;
    int32 count_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Digests size bytes of a file from offset: errno, or ENODATA when the
// file ends first (0 when whole), and the MD5 in hex.
std::pair<int, YString> DigestRegion(int fd, int64 offset, int64 size);

// Digests of regions of open files, on at most one thread per spare
// processor, in the order asked for. Queued ones that nobody waits for any
// more are dropped when the pool goes; running ones end first.
class DigestPool {
public:
    using Result = std::pair<int, YString>;

    DigestPool();
    ~DigestPool();
    DigestPool(const DigestPool&) = delete;
    DigestPool& operator=(const DigestPool&) = delete;

    // Reads through a descriptor of its own: the caller may close fd.
    std::shared_future<Result> Add(int fd, int64 offset, int64 size);

private:
    struct Task {
        int fd;
        int64 offset;
        int64 size;
        std::promise<Result> result;
    };

    void Loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    size_t limit_ = 1;
    size_t idle_ = 0;
    bool stop_ = false;
};

// Starts the write-back of the files handed over and closes them, on a
// thread of its own while the run writes on: the sync before the renames
// then finds less left to wait for, and the writing does not wait either.
class WriteBackBeside {
public:
    WriteBackBeside();
    ~WriteBackBeside();
    WriteBackBeside(const WriteBackBeside&) = delete;
    WriteBackBeside& operator=(const WriteBackBeside&) = delete;

    // Takes fd over.
    void Hand(int fd);

private:
    static void Finish(int fd);
    // Ends with every file handed over closed.
    void Loop();

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<int> queue_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace YRun

struct YInstallRun::Digests {
    struct Job {
        std::string target;
        YString md5;
        int64 recordIndex;  // -1 when not recorded
        std::shared_future<YRun::DigestPool::Result> result;
    };
    std::vector<Job> jobs;
    // Digests started before their files are written, by file and region.
    using Region = std::tuple<uint64, uint64, int64, int64>;
    std::map<Region, std::shared_future<YRun::DigestPool::Result>> ahead;
    int64 aheadBytes = 0;
    // Last: it ends before the futures above go.
    YRun::DigestPool pool;

    std::shared_future<YRun::DigestPool::Result> Of(int fd, int64 offset, int64 size) {
        Region region;
        if (RegionOf(fd, offset, size, &region)) {
            const auto found = ahead.find(region);
            if (found != ahead.end()) return found->second;
        }
        return pool.Add(fd, offset, size);
    }
    // The region of the file fd is open on, whichever descriptor it is.
    static bool RegionOf(int fd, int64 offset, int64 size, Region* region) {
        struct stat st;
        if (fstat(fd, &st) != 0) return false;
        *region = std::make_tuple(uint64(st.st_dev), uint64(st.st_ino), offset, size);
        return true;
    }
};

struct YInstallRun::WriteBack : YRun::WriteBackBeside {};
