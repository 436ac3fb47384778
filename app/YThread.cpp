#include "app/YThread.h"

#include <atomic>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

namespace {

int CreatePosixThread(pthread_t* thread, void* (*procedure)(void*), void* argument) {
    return pthread_create(thread, nullptr, procedure, argument);
}

std::atomic<YThreadCreateFunction> gCreate{nullptr};

// The YThread whose procedure runs on the calling thread, if any.
thread_local YThread* tCurrent = nullptr;

// The diagnostic log of this program writes nothing; the text is built and dropped.
void LogSystemException() { (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText("YThreadProc").GetResult(); }

}  // namespace

YThread::YThread() = default;

YThread::~YThread() {
    const bool own = OnOwnThread();
    if (mutex_.Enter(kYWaitForever) == false) {
        if (hasThread_) {
            Terminate();
            // A thread deleting its own object cannot join itself.
            if (own)
                pthread_detach(thread_);
            else
                pthread_join(thread_, nullptr);
            hasThread_ = false;
        }
        mutex_.Leave();
    }
}

void YThread::Start() {
    {
        YSynchronizerScope lock(&mutex_);
        terminateLock_.Enter(kYWaitForever);
        terminate_ = false;
        terminateLock_.Leave();
        Create();
    }
    // The gate opens last: a thread that deletes its own object may be gone
    // as soon as it has passed.
    startEvent_.Signal();
}

void YThread::Create() {
    YSynchronizerScope lock(&mutex_);
    if (hasThread_)
        return;
    // The token is taken for the new thread before it exists, so that
    // WaitFor cannot find it free before the body has run.
    if (running_.Enter(kYWaitForever))
        YThrowCouldNotAcquire();
    YThreadCreateFunction create = gCreate.load();
    int error = (create != nullptr ? create : &CreatePosixThread)(&thread_, &YThread::Procedure, this);
    if (error != 0) {
        running_.Leave();
        throw YException(YString(), YTranslate("Could not create thread."), 0);
    }
    hasThread_ = true;
}

void YThread::StartAndCreate() {
    Start();
    Create();
}

void YThread::Terminate() {
    terminateLock_.Enter(kYWaitForever);
    terminate_ = true;
    terminateLock_.Leave();
    wakeEvent_.Signal();
    startEvent_.Signal();
}

bool YThread::IsTerminated() {
    terminateLock_.Enter(kYWaitForever);
    bool terminated = terminate_;
    terminateLock_.Leave();
    return terminated;
}

bool YThread::Sleep(int32 timeoutMs) { return wakeEvent_.Wait(timeoutMs); }

bool YThread::WaitFor(int32 timeoutMs) {
    {
        YSynchronizerScope lock(&mutex_);
        if (!hasThread_)
            return true;
    }
    if (running_.Enter(timeoutMs))
        return false;
    running_.Leave();
    YSynchronizerScope lock(&mutex_);
    if (hasThread_) {
        // The procedure has nothing left to do but return.
        pthread_join(thread_, nullptr);
        hasThread_ = false;
        exitCode_ = -2;
        terminateLock_.Enter(kYWaitForever);
        terminate_ = false;
        terminateLock_.Leave();
    }
    return true;
}

void YThread::Detach() {
    YSynchronizerScope lock(&mutex_);
    if (!hasThread_)
        return;
    pthread_detach(thread_);
    hasThread_ = false;
    exitCode_ = -2;
    terminateLock_.Enter(kYWaitForever);
    terminate_ = false;
    terminateLock_.Leave();
    // With auto-delete the thread deletes the object itself when it ends.
}

int32 YThread::Thread() { return 0; }

void YThread::OnFinished() {}

bool YThread::OnOwnThread() const { return tCurrent == this; }

void* YThread::Procedure(void* argument) {
    static_cast<YThread*>(argument)->Run();
    return nullptr;
}

void YThread::Run() {
    tCurrent = this;
    startEvent_.Wait(kYWaitForever);
    bool autoDelete = false;
    try {
        if (!IsTerminated()) {
            try {
                exitCode_ = Thread();
            } catch (const YException&) {
                // Dropped: the exit code keeps its value.
            }
            OnFinished();
            if (YEventProcessor* processor = processor_) {
                YOnThreadNotifyParams record{processor, this};
                notify_.Fire(&record);
                processor->Wake();
            }
            autoDelete = autoDelete_;
        }
    } catch (const YException&) {
    } catch (...) {
        LogSystemException();
    }
    running_.Leave();
    if (autoDelete)
        delete this;
    tCurrent = nullptr;
}

YString YThreadPriorityName(int32 index) {
    if (index < YThreadPriority::Idle || index > YThreadPriority::Critical)
        throw YException(YString(), YString("Invalid thread priority."), YException::kInvalidArgument);
    return YEnumName(static_cast<YThreadPriority::Enum>(index));
}

YThreadCreateFunction YSetThreadCreateFunction(YThreadCreateFunction function) {
    return gCreate.exchange(function);
}
