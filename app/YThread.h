#pragma once

#include <atomic>
#include <pthread.h>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YSynchronization.h"
#include "core/YEnumNames.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"

// The framework's thread: a POSIX thread with a virtual body, a start gate,
// a cooperative terminate flag, an interruptible sleep, a wait for the end
// and an end notification posted to an event processor.
//
// Owners set the processor, add their handler to NotifyEvent(), Start, and
// stop the thread by removing their handler, Terminate and WaitFor. A derived
// class stops its thread in its own destructor: by the time this class's
// destructor runs, the derived body is gone.
class YThread : public YObject {
public:
    // A parameter value only; no thread ever applies it to the system.
    using Priority = YThreadPriority::Enum;
    // Reads a priority name without regard to case.
    static Priority ParsePriority(const YString& text) { return YThreadPriority::Parse(text); }

    YThread();
    YThread(const YThread&) = delete;
    YThread& operator=(const YThread&) = delete;
    // Terminates a running thread and waits for it to end.
    ~YThread() override;

    // Clears the terminate flag, creates the thread when none exists and
    // opens its start gate.
    void Start();
    // Creates the thread when none exists; it waits at the start gate.
    // Throws "Could not create thread." when the system refuses.
    void Create();
    void StartAndCreate();
    // Sets the terminate flag and interrupts Sleep; the body ends when it
    // next looks.
    void Terminate();
    bool IsTerminated();
    // True when the whole time elapsed, false when Terminate woke it.
    bool Sleep(int32 timeoutMs);
    // True once the thread has ended (its body, OnFinished and the
    // notification are done, and it is joined) or when there is none; false
    // on time-out. Afterwards the object is idle and may be started again.
    bool WaitFor(int32 timeoutMs);
    // Lets the thread run on its own; with auto-delete it deletes its object
    // itself when it ends.
    void Detach();

    // −2 until a body returns, then its result, until WaitFor or Detach.
    int32 ExitCode() const { return exitCode_.load(); }
    bool AutoDelete() const { return autoDelete_; }
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }
    // Where the end notification goes; null: nowhere. Set before Start.
    YEventProcessor* EventProcessor() const { return processor_; }
    void SetEventProcessor(YEventProcessor* processor) { processor_ = processor; }
    YEvent<YOnThreadNotifyParams, YHandlerNoAdditionals>& NotifyEvent() { return notify_; }

protected:
    // The body; its result becomes the exit code.
    virtual int32 Thread();
    // Runs on the thread after the body.
    virtual void OnFinished();

private:
    static void* Procedure(void* argument);
    void Run();
    bool OnOwnThread() const;

    pthread_t thread_{};
    bool hasThread_ = false;
    YEventSemaphore startEvent_{true};
    std::atomic<int32> exitCode_{-2};
    bool autoDelete_ = false;
    bool terminate_ = false;
    YLock terminateLock_;
    YEventSemaphore wakeEvent_{true};
    YMutex mutex_;
    // Held for the thread from its creation until it has finished.
    YSemaphore running_{1, 1};
    YEventProcessor* processor_ = nullptr;
    YEvent<YOnThreadNotifyParams, YHandlerNoAdditionals> notify_;
};

// "Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical";
// an index outside 0..6 is refused (code 2).
YString YThreadPriorityName(int32 index);

// How a thread is made (pthread_create by default); tests replace it to see
// a refusal. Null puts the default back; the one replaced is returned.
using YThreadCreateFunction = int (*)(pthread_t* thread, void* (*procedure)(void*), void* argument);
YThreadCreateFunction YSetThreadCreateFunction(YThreadCreateFunction function);
