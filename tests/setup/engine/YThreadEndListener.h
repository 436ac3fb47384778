#pragma once

#include <functional>
#include <thread>

#include "app/YEventTarget.h"
#include "app/YThread.h"
#include "tests/app/YWakingProcessor.h"

namespace enginetest {

// Plays the window of a worker: its handler takes the thread's end
// notification on the test's "user-interface thread", where it reads the
// worker's results as the window would.
template <class Worker>
class ThreadEndListener : public YEventTarget {
public:
    explicit ThreadEndListener(Worker& worker) : worker_(worker) {
        worker_.SetEventProcessor(&processor_);
        worker_.NotifyEvent().AddHandler(this, &ThreadEndListener::OnFinished);
    }
    ~ThreadEndListener() override { worker_.NotifyEvent().RemoveTarget(this); }

    // Starts the worker, waits for its end notification and delivers it
    // here; then joins the thread.
    void Run() {
        const int before = ends;
        worker_.Start();
        while (ends == before) processor_.WaitAndProcess();
        worker_.WaitFor(kYWaitForever);
    }

    // Starts the worker and waits for the thread's end, then delivers what
    // it posted: an end notification that never came leaves ends as it was,
    // where Run would wait for it for ever.
    void RunToEnd() {
        worker_.Start();
        worker_.WaitFor(kYWaitForever);
        processor_.ProcessEvents();
    }

    int ends = 0;
    bool onThisThread = false;
    YThread* sender = nullptr;
    // What the handler read of the worker.
    std::function<void(Worker&)> onEnd;

private:
    void OnFinished(YOnThreadNotifyParams* params) {
        ++ends;
        sender = params->thread;
        onThisThread = std::this_thread::get_id() == owner_;
        if (onEnd) onEnd(worker_);
    }

    Worker& worker_;
    YWakingProcessor processor_;
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace enginetest
