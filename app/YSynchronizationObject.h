#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/YSynchronization.h"
#include "core/YObject.h"
#include "core/YTypes.h"

// Synchronisation objects whose state is plain counters guarded by an inner
// lock. A request that cannot be granted sleeps until the object changes or
// its time-out ends.
//
// Flags: bits 0..27 describe the request to the object (for the
// reader/writer lock: 0 shared, anything else exclusive); bit 30 means: do
// not yield after a release that freed the object. Bits 28..31 never reach
// the hooks.
constexpr int32 kYSyncExclusive = 1;
constexpr int32 kYSyncShared = 0;
constexpr int32 kYSyncNoYield = 0x40000000;

class YSynchronizationObject : public YObject {
public:
    YSynchronizationObject() = default;
    YSynchronizationObject(const YSynchronizationObject&) = delete;
    YSynchronizationObject& operator=(const YSynchronizationObject&) = delete;
    ~YSynchronizationObject() override = default;

protected:
    // The hooks, always called with the inner lock held.
    virtual void BeginWait(int32 flags);
    virtual bool CanAcquire(int32 flags) = 0;
    virtual void Acquire(int32 flags);
    virtual void EndWait(bool acquired, int32 flags);
    // Gives one hold back; true when the object became free.
    virtual bool Release(int32 flags);

    // Holds the inner lock, for derived classes that read their counters.
    std::unique_lock<std::mutex> LockState() const { return std::unique_lock<std::mutex>(lock_); }

private:
    friend bool YAcquireSynchronizationObject(YSynchronizationObject* object, int32 flags, int32 timeoutMs);
    friend void YReleaseSynchronizationObject(YSynchronizationObject* object, int32 flags);

    mutable std::mutex lock_;
    std::condition_variable changed_;
};

// True when the object was NOT acquired before the time-out (0 tries once,
// kYWaitForever waits as long as it takes); false when it was.
bool YAcquireSynchronizationObject(YSynchronizationObject* object, int32 flags, int32 timeoutMs);
// Gives one hold back; yields once when that freed the object, unless the
// flags hold kYSyncNoYield.
void YReleaseSynchronizationObject(YSynchronizationObject* object, int32 flags);

// Gives up the processor once; throws "Could not change current thread."
// when the system refuses.
void YYieldThread();
// Replaces what YYieldThread calls (0 or an errno), for tests; null puts the
// system's back. Returns the one it replaced.
using YYieldFunction = int (*)();
YYieldFunction YSetYieldFunction(YYieldFunction function);

// A recursive mutex: its owner may take it again.
class YEMutex : public YSynchronizationObject {
protected:
    bool CanAcquire(int32 flags) override;
    void Acquire(int32 flags) override;
    bool Release(int32 flags) override;

private:
    std::thread::id owner_;
    int32 count_ = 0;
};

// A counting semaphore that starts at 0; each release adds one.
class YESemaphore : public YSynchronizationObject {
protected:
    bool CanAcquire(int32 flags) override;
    void Acquire(int32 flags) override;
    bool Release(int32 flags) override;

private:
    int32 count_ = 0;
};

// The reader/writer lock of a window. Many threads may hold it shared; an
// exclusive request is granted to the thread that already holds it
// exclusive, or when nobody holds it exclusive and every shared hold belongs
// to threads that are themselves waiting for exclusive (so a sole reader may
// upgrade, and two upgraders do not deadlock). New shared requests wait while
// it is held or wanted exclusive, except from a thread that already holds it.
// Every hold is counted per thread, at most 65535 of each kind.
class YERWLock : public YSynchronizationObject {
public:
    // Throws "Could not create thread local storage." when no key is left.
    YERWLock();
    ~YERWLock() override;

    int32 Readers() const;
    int32 Writers() const;
    int32 WaitingWriters() const;
    int32 ReadsOfWaitingWriters() const;
    // The calling thread's own holds.
    int32 OwnShared() const;
    int32 OwnExclusive() const;

protected:
    void BeginWait(int32 flags) override;
    bool CanAcquire(int32 flags) override;
    void Acquire(int32 flags) override;
    void EndWait(bool acquired, int32 flags) override;
    bool Release(int32 flags) override;

private:
    uintptr_t Own() const { return reinterpret_cast<uintptr_t>(own_.Get()); }
    void SetOwn(uintptr_t value) { own_.Set(reinterpret_cast<void*>(value)); }

    int32 readers_ = 0;
    int32 writers_ = 0;
    int32 waitingWriters_ = 0;
    int32 readsOfWaitingWriters_ = 0;
    // Per thread: low 16 bits shared holds, high 16 bits exclusive holds.
    YThreadLocal own_;
};

// Holds an object from construction to destruction.
class YSynchronizationGuard {
public:
    // Holds nothing.
    YSynchronizationGuard() = default;
    // Acquires; null makes an empty guard. Throws "Could not acquire emulated
    // synchronization object." (code 0) on time-out.
    YSynchronizationGuard(YSynchronizationObject* object, int32 flags, int32 timeoutMs = kYWaitForever);
    YSynchronizationGuard(YSynchronizationObject& object, int32 flags, int32 timeoutMs = kYWaitForever);
    YSynchronizationGuard(const YSynchronizationGuard&) = delete;
    YSynchronizationGuard& operator=(const YSynchronizationGuard&) = delete;
    ~YSynchronizationGuard();

    // The forms that do not throw on time-out, for an empty guard: false when
    // acquired (or when the object is null: nothing to hold), true on
    // time-out, which leaves the guard empty.
    bool TryEnter(YSynchronizationObject* object, int32 flags, int32 timeoutMs);
    bool TryEnter(YSynchronizationObject& object, int32 flags, int32 timeoutMs);

    YSynchronizationObject* Object() const { return object_; }
    int32 Flags() const { return flags_; }

private:
    YSynchronizationObject* object_ = nullptr;
    int32 flags_ = 0;
};
