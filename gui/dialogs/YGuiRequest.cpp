/*
 * Moves a call to the user-interface thread and brings its result or exception back, using a
 * request object on the caller's own stack. Run posts it and sleeps in Wait; ProcessQueued runs
 * the work on the other side, and Finish stores the outcome before it sets done_ and signals.
 * Whichever of Finish and CancelQueued comes first settles the request.
 */
#include "gui/dialogs/YGuiRequest.h"

#include "app/YModule.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

bool YGuiRequest::OnGuiThread() {
    YWindows* windows = YGlobalWindows;
    // A window system that never got its owner has no user-interface thread yet.
    if (windows == nullptr || windows->windowSystem == nullptr || windows->windowSystem->Owner() == nullptr)
        return true;
    return windows->windowSystem->IsGuiThread();
}

int32 YGuiRequest::Run(const std::function<int32()>& work, int32 resultAtShutdown) {
    if (OnGuiThread())
        return work();
    YGuiRequest request(work, resultAtShutdown);
    YWindows* windows = YGlobalWindows;
    if (windows == nullptr)
        return resultAtShutdown;
    windows->PostEvent(&request);
    windows->Wake();
    return request.Wait();
}

YGuiRequest::YGuiRequest(const std::function<int32()>& work, int32 resultAtShutdown)
    : work_(work), result_(resultAtShutdown) {}

YGuiRequest::~YGuiRequest() {
    // The user-interface thread may still be on its way out of ProcessQueued.
    YEventDetail::WaitForDeliveries(this, nullptr);
}

int32 YGuiRequest::Wait() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        doneSignal_.wait(lock, [this] { return done_; });
    }
    // No lock is needed here: once done_ is set, neither result_ nor error_ is written again.
    if (error_)
        std::rethrow_exception(error_);
    return result_;
}

void YGuiRequest::Finish(int32 value, std::exception_ptr error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_)
        return;
    result_ = value;
    error_ = error;
    done_ = true;
    doneSignal_.notify_all();
}

void YGuiRequest::ProcessQueued() {
    int32 value = result_;
    std::exception_ptr error;
    try {
        value = work_();
    } catch (...) {
        // The waiting thread gets it; the queue's loop must not.
        error = std::current_exception();
    }
    Finish(value, error);
}

// Leaves result_ alone, so the waiting caller gets the value passed to the constructor.
void YGuiRequest::CancelQueued() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_)
        return;
    done_ = true;
    doneSignal_.notify_all();
}
