#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YControl;
class YThread;

// How a window learns that its worker ended: by the worker's end
// notification or, should that never be posted (the process out of memory),
// by the window's timer looking whether the thread is still there;
// whichever comes first is taken, once.
class YWorkerWatch {
public:
    // How often the timer looks, in milliseconds.
    static constexpr int32 kInterval = 250;

    // The window whose timer looks (its OnTimer calls Ended) and its worker.
    YWorkerWatch(YControl& window, YThread& worker) : window_(window), worker_(worker) {}
    YWorkerWatch(const YWorkerWatch&) = delete;
    YWorkerWatch& operator=(const YWorkerWatch&) = delete;

    // Starts the worker, and the timer begins to look. A worker that the
    // system cannot start (no thread, no memory) is found ended at the first
    // look, with the message of that failure in errorText, the worker's own.
    void Start(YString& errorText);
    // For the window's OnTimer: whether the worker ended and that end is not
    // taken yet.
    bool Ended();
    // For the end handler: false when the end was taken already (or nothing
    // was begun); else the timer stops, the worker is joined, so that its
    // results are the window's, and a notification of it still queued is
    // dropped.
    bool Take();
    // Stops looking, as the window stops its worker.
    void Stop();

private:
    YControl& window_;
    YThread& worker_;
    bool watching_ = false;
};
