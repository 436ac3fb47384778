#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

#include "app/YEventTarget.h"
#include "core/YTypes.h"

// Work that must run on the user-interface thread, asked for from any
// thread. On that thread (or without a window system) it runs at once.
// Elsewhere it is posted to the window manager's queue and the caller
// blocks until the user-interface thread has run it, nested in whatever loop
// runs there, and passes back its result or its exception.
//
// A request still queued when the window manager goes ends with the result
// given for that case, so that no caller waits for ever. The caller must
// hold no window lock while it waits, and the user-interface thread must not
// wait for the caller (join it) without serving its queue.
class YGuiRequest : public YEventBase {
public:
    // Runs work where it belongs and answers its result; resultAtShutdown
    // when the window manager went before the work could run.
    static int32 Run(const std::function<int32()>& work, int32 resultAtShutdown);
    // The calling thread is the user-interface thread, or there is no
    // window system to post to.
    static bool OnGuiThread();

    ~YGuiRequest() override;

    void ProcessQueued() override;
    void CancelQueued() override;
    void RemoveTarget(YEventTarget*) override {}

private:
    YGuiRequest(const std::function<int32()>& work, int32 resultAtShutdown);
    int32 Wait();
    void Finish(int32 value, std::exception_ptr error);

    const std::function<int32()>& work_;
    int32 result_;
    std::exception_ptr error_;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable doneSignal_;
};
