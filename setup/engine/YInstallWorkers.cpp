/*
 * Moves digesting and write-back off the thread that writes files. Each class pairs a
 * mutex-guarded slot or queue with workers that drop the lock around the slow work, and its
 * destructor sets stop_, wakes them and joins. What still waits then differs: DigestBeside digests
 * its block and WriteBackBeside empties its queue, while DigestPool cancels queued tasks. The pool
 * answers through futures, DigestBeside through the caller's own stream.
 */
#include "setup/engine/YInstallWorkers.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <fcntl.h>
#include <unistd.h>

#include "platform/YSafeFolder.h"

namespace YRun {

// thread_ is declared last, so the lock, conditions and slot exist before Loop uses them.
DigestBeside::DigestBeside(YMD5Stream& digest) : digest_(digest), thread_([this] { Loop(); }) {}

DigestBeside::~DigestBeside() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DigestBeside::Add(const uint8* data, int32 count) {
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [this] { return data_ == nullptr; });
    data_ = data;
    count_ = count;
    wake_.notify_one();
}

void DigestBeside::Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    idle_.wait(hold, [this] { return data_ == nullptr; });
}

void DigestBeside::Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || data_ != nullptr; });
        if (data_ == nullptr) return;
        const uint8* data = data_;
        const int32 count = count_;
        hold.unlock();
        digest_.Write(data, count);
        hold.lock();
        // Cleared only after Write: a null slot tells Add and Wait that the earlier block may be
        // overwritten and that digest_ is at rest.
        data_ = nullptr;
        idle_.notify_all();
    }
}

std::pair<int, YString> DigestRegion(int fd, int64 offset, int64 size) {
    constexpr size_t kBlock = 262144;
    std::unique_ptr<uint8[]> block(new uint8[kBlock]);
    YMD5Stream digest(0);
    int64 at = 0;
    while (at < size) {
        const size_t want = static_cast<size_t>(size - at < int64(kBlock) ? size - at : int64(kBlock));
        // pread leaves the file offset alone, which duplicated descriptors share, so several
        // workers can read one file at once. Without short reads, 600000 bytes come as 262144,
        // 262144 and 75712.
        const ssize_t n = pread(fd, block.get(), want, offset + at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {n < 0 ? errno : ENODATA, YString()};
        digest.Write(block.get(), static_cast<int32>(n));
        at += n;
    }
    digest.Finish();
    return {0, YMD5StreamHex(digest)};
}

DigestPool::DigestPool() {
    const unsigned processors = std::thread::hardware_concurrency();
    // Leaves one processor to the writer: 4 give 3 threads, 16 give the cap of 8, and 1, 2 or an
    // unknown count (0) give 1.
    limit_ = processors > 2 ? std::min(processors - 1, 8u) : 1;
}

DigestPool::~DigestPool() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        for (Task& task : queue_) {
            close(task.fd);
            // Answered rather than abandoned, so a future still held yields ECANCELED, not a
            // broken_promise exception.
            task.result.set_value({ECANCELED, YString()});
        }
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

std::shared_future<DigestPool::Result> DigestPool::Add(int fd, int64 offset, int64 size) {
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        std::promise<Result> failed;
        failed.set_value({errno, YString()});
        return failed.get_future().share();
    }
    std::lock_guard<std::mutex> hold(lock_);
    queue_.push_back(Task{own, offset, size, {}});
    std::shared_future<Result> result = queue_.back().result.get_future().share();
    // A woken worker counts as idle until it retakes the lock, and its task stays queued as long,
    // so the two balance: with one idle worker, a first task wakes it and a second starts another
    // thread, up to limit_.
    if (queue_.size() > idle_ && threads_.size() < limit_)
        threads_.emplace_back([this] { Loop(); });
    else
        wake_.notify_one();
    return result;
}

void DigestPool::Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        ++idle_;
        wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
        --idle_;
        if (queue_.empty()) return;
        Task task = std::move(queue_.front());
        queue_.pop_front();
        hold.unlock();
        Result result;
        try {
            result = DigestRegion(task.fd, task.offset, task.size);
        } catch (const std::bad_alloc&) {
            // Out of a thread of its own, it would end the process: the run
            // that waits for the digest fails instead.
            result = {ENOMEM, YString()};
        }
        close(task.fd);
        task.result.set_value(result);
        hold.lock();
    }
}

WriteBackBeside::WriteBackBeside() : thread_([this] { Loop(); }) {}

WriteBackBeside::~WriteBackBeside() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WriteBackBeside::Hand(int fd) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Never many descriptors open at once.
        if (queue_.size() < 64) {
            queue_.push_back(fd);
            wake_.notify_one();
            return;
        }
    }
    // Reached with 64 files waiting: the caller finishes this one itself, outside the lock so that
    // the worker can go on.
    Finish(fd);
}

void WriteBackBeside::Finish(int fd) {
    YPlatform::StartWriteBack(fd);
    YPlatform::CloseFile(fd);
}

void WriteBackBeside::Loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        const int fd = queue_.front();
        queue_.pop_front();
        hold.unlock();
        Finish(fd);
        hold.lock();
    }
}

}  // namespace YRun
