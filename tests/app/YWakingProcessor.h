#pragma once

#include <condition_variable>
#include <mutex>

#include "app/YEventProcessor.h"

// Stands in for the window system's processor: Wake signals a condition
// variable on which the test's "user-interface thread" sleeps.
class YWakingProcessor : public YEventProcessor {
public:
    void Wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++wakes_;
        woken_.notify_all();
    }

    // Sleeps until a Wake arrives that this caller has not seen yet, then
    // delivers what is queued. Returns the number of wakes seen so far.
    int WaitAndProcess() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            woken_.wait(lock, [&] { return wakes_ > seen_; });
            seen_ = wakes_;
        }
        ProcessEvents();
        return seen_;
    }

    int Wakes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return wakes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
    int seen_ = 0;
};
