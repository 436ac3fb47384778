#include "setup/app/YWorkerWatch.h"

#include "app/YThread.h"
#include "gui/window/YControl.h"
#include "setup/engine/YWorkerFailure.h"

void YWorkerWatch::Start(YString& errorText) {
    watching_ = true;
    window_.StartTimer(kInterval);
    try {
        worker_.Start();
    } catch (...) {
        errorText = YWorkerFailureText();
    }
}

bool YWorkerWatch::Ended() { return watching_ && worker_.WaitFor(0); }

bool YWorkerWatch::Take() {
    if (!watching_) return false;
    Stop();
    // The thread is done; joining it here keeps it from being started twice.
    worker_.WaitFor(kYWaitForever);
    // Found by the timer, a notification still queued is this end's.
    worker_.NotifyEvent().CancelQueued();
    return true;
}

void YWorkerWatch::Stop() {
    watching_ = false;
    window_.StopTimer();
}
