#pragma once

#include <atomic>

// A cancel that another thread gives a transfer in hand: every wait of a
// socket that holds it (YSocketStream::SetCancel) ends at once, with an
// exception, once Cancel was called; later waits end at once too. Cancel
// may be called from any thread, any number of times.
class YNetCancel {
public:
    YNetCancel();
    ~YNetCancel();
    YNetCancel(const YNetCancel&) = delete;
    YNetCancel& operator=(const YNetCancel&) = delete;

    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }
    // Readable once cancelled, for poll; -1 where none could be made (a
    // wait then looks at the flag between short slices).
    int WakeDescriptor() const { return wake_; }

private:
    std::atomic<bool> cancelled_{false};
    int wake_ = -1;
};
