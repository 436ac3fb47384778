#pragma once

#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "platform/YSynchronization.h"

// The framework's blocking primitives. Time-outs are milliseconds:
// kYWaitForever waits as long as it takes, 0 tries once.
//
// Enter returns true when the object was NOT acquired (time-out or error)
// and false when it was: every caller in the framework reads it that way.
constexpr int32 kYWaitForever = 0x7FFFFFFF;

class YSynchronizer {
public:
    virtual bool Enter(int32 timeoutMs) = 0;
    virtual void Leave() = 0;

protected:
    // Objects are destroyed through their own type.
    ~YSynchronizer() = default;
};

// A counting semaphore with a maximum; a signal at the maximum is ignored.
// It has no owner: any thread may signal it.
class YSemaphore : public YSynchronizer {
public:
    YSemaphore(int32 maximum, int32 initial);
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;
    virtual ~YSemaphore() = default;

    bool Enter(int32 timeoutMs) override;
    // Signals once; ignored at the maximum.
    void Leave() override;
    bool TryEnter() { return Enter(0); }
    int32 Count() const { return semaphore_.Count(); }

private:
    YPlatform::Semaphore semaphore_;
};

// An event built on a semaphore that starts unsignalled. Signals add up:
// with autoReset each one lets exactly one Wait through; without it the
// first signal leaves the event set for every later Wait.
class YEventSemaphore {
public:
    explicit YEventSemaphore(bool autoReset);
    YEventSemaphore(const YEventSemaphore&) = delete;
    YEventSemaphore& operator=(const YEventSemaphore&) = delete;

    // True when the time-out ended first.
    bool Wait(int32 timeoutMs);
    void Signal() { semaphore_.Leave(); }
    bool AutoReset() const { return autoReset_; }

private:
    YSemaphore semaphore_;
    bool autoReset_;
};

// A mutex that its owner may enter again; each Enter needs one Leave.
class YMutex : public YSynchronizer {
public:
    YMutex() = default;
    YMutex(const YMutex&) = delete;
    YMutex& operator=(const YMutex&) = delete;
    virtual ~YMutex() = default;

    bool Enter(int32 timeoutMs) override;
    // Gives one hold back. A thread that holds nothing changes nothing: it
    // cannot free the mutex for everyone.
    void Leave() override;
    bool HeldByCurrentThread() const { return lock_.HeldByCurrentThread(); }

private:
    YPlatform::RecursiveLock lock_;
};

// A recursive critical region, the kind of the process-wide lock.
class YLock : public YSynchronizer {
public:
    YLock();
    // A lock over a region that outlives it (the process-wide one).
    explicit YLock(YPlatform::RecursiveLock& shared);
    YLock(const YLock&) = delete;
    YLock& operator=(const YLock&) = delete;
    virtual ~YLock();

    bool Enter(int32 timeoutMs) override;
    void Leave() override;
    bool HeldByCurrentThread() const { return lock_->HeldByCurrentThread(); }

private:
    YPlatform::RecursiveLock* lock_;
    bool owned_;
};

// The process-wide lock, reached through this pointer. It is set while the
// program loads and never destroyed; the module hands the pointer to the
// libraries it loads so that they share the lock.
extern YSynchronizer* YGlobalLockPointer;
// The process-wide lock object itself (built on first use, never destroyed).
YLock& YGlobalLock();
// Enter (waiting without limit) and Leave of the lock behind the pointer.
bool YEnterGlobalLock();
void YLeaveGlobalLock();

// Throws "Could not acquire mutex." (code 0): what a caller that waited
// without limit does when Enter still failed.
[[noreturn]] void YThrowCouldNotAcquire();

// Holds a synchronizer for one scope, waiting without limit; throws as
// above when it cannot be entered. A null synchronizer is not held.
class YSynchronizerScope {
public:
    explicit YSynchronizerScope(YSynchronizer* synchronizer) : synchronizer_(synchronizer) {
        if (synchronizer_ != nullptr && synchronizer_->Enter(kYWaitForever))
            YThrowCouldNotAcquire();
    }
    ~YSynchronizerScope() {
        if (synchronizer_ != nullptr)
            synchronizer_->Leave();
    }
    YSynchronizerScope(const YSynchronizerScope&) = delete;
    YSynchronizerScope& operator=(const YSynchronizerScope&) = delete;

private:
    YSynchronizer* synchronizer_;
};

// A thread-local slot of one machine word.
class YThreadLocal {
public:
    YThreadLocal() = default;
    YThreadLocal(const YThreadLocal&) = delete;
    YThreadLocal& operator=(const YThreadLocal&) = delete;

    // Makes the key; throws "Could not create thread local storage." (code 0)
    // when the system has none left, and then holds no key.
    void Create();
    // Frees the key; nothing when there is none.
    void Delete();
    bool HasKey() const { return key_.IsValid(); }
    void* Get() const { return key_.Get(); }
    void Set(void* value);

private:
    YPlatform::ThreadKey key_;
};

// The per-thread slot that the diagnostic trace clears. Its key is made while
// the program loads and lives as long as the process.
YThreadLocal& YThreadSlots();
// Sets the calling thread's value of that slot to null.
void YClearThreadSlot();

void YSleepMs(int32 milliseconds);

// A scoped diagnostic marker: its text and level go to the diagnostic output
// when it begins, and its text with " done" when it ends. The output of this
// program writes nothing; it only clears the thread's trace slot.
class YTraceScope {
public:
    YTraceScope(int8 level, const YString& text);
    ~YTraceScope();
    YTraceScope(const YTraceScope&) = delete;
    YTraceScope& operator=(const YTraceScope&) = delete;

    int8 Level() const { return level_; }
    const YString& Text() const { return text_; }

private:
    int8 level_;
    YString text_;
};
