#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

// A thread that runs the steps handed to it, one after another, so that a
// test can script what several threads do. Each step's result arrives
// through a future.
class YScriptedThread {
public:
    YScriptedThread() : thread_([this] { Loop(); }) {}
    ~YScriptedThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }

    std::future<bool> Run(std::function<bool()> step) {
        std::packaged_task<bool()> task(std::move(step));
        std::future<bool> result = task.get_future();
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back(std::move(task));
        changed_.notify_all();
        return result;
    }

    // Runs a step and waits for its result.
    bool Do(std::function<bool()> step) { return Run(std::move(step)).get(); }

private:
    void Loop() {
        for (;;) {
            std::packaged_task<bool()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || !steps_.empty(); });
                if (steps_.empty())
                    return;
                task = std::move(steps_.front());
                steps_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::packaged_task<bool()>> steps_;
    bool stop_ = false;
    std::thread thread_;
};

// Whether a step has finished (it does not wait).
inline bool YFinished(const std::future<bool>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Waits until the condition holds; false after 20 seconds.
template <class Condition>
bool YEventually(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}
