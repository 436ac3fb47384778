/*
 * Blocks threads on objects whose state is counters, changed under each object's inner lock.
 * YAcquireSynchronizationObject brackets a request with BeginWait and EndWait, asks CanAcquire
 * after each wake-up and takes the hold with Acquire; YReleaseSynchronizationObject calls Release
 * and wakes the waiters to ask again. The mutex, semaphore and reader/writer lock supply the hooks
 * and do no waiting themselves. The guard pairs one acquire with one release, using the same flags
 * for both.
 */
#include "app/YSynchronizationObject.h"

#include <atomic>
#include <chrono>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "platform/YSynchronization.h"

namespace {

// Masks off bits 28..31, so that shared with kYSyncNoYield (0x40000000) reaches the hooks as 0 and
// still compares equal to kYSyncShared.
constexpr int32 kRequestBits = 0x0FFFFFFF;
constexpr uintptr_t kHalf = 0xFFFF;

std::atomic<YYieldFunction> gYield{nullptr};

[[noreturn]] void ThrowNotHeld() {
    throw YException(YString(), YString("The synchronization object is not held by this thread."),
                     YException::kInvalidArgument);
}

[[noreturn]] void ThrowTooManyHolds() {
    throw YException(YString(), YString("Too many holds of a synchronization object."),
                     YException::kInvalidArgument);
}

[[noreturn]] void ThrowNoObject() {
    throw YException(YString(), YString("No synchronization object given."), YException::kInvalidArgument);
}

[[noreturn]] void ThrowNotAcquired() {
    throw YException(YString(), YString("Could not acquire emulated synchronization object."), 0);
}

}  // namespace

void YSynchronizationObject::BeginWait(int32) {}
void YSynchronizationObject::Acquire(int32) {}
void YSynchronizationObject::EndWait(bool, int32) {}
bool YSynchronizationObject::Release(int32) { return false; }

bool YAcquireSynchronizationObject(YSynchronizationObject* object, int32 flags, int32 timeoutMs) {
    if (object == nullptr)
        ThrowNoObject();
    const int32 f = flags & kRequestBits;
    const bool forever = timeoutMs == kYWaitForever;
    // Fixed once, so that wake-ups without a grant do not lengthen the wait. For zero, negative
    // and unlimited time-outs it is simply now; the unlimited wait does not use it.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 && !forever ? timeoutMs : 0);
    std::unique_lock<std::mutex> lock(object->lock_);
    object->BeginWait(f);
    // A new waiter can change what others may take (an upgrader's shared
    // holds now count as waiting).
    object->changed_.notify_all();
    try {
        for (;;) {
            if (object->CanAcquire(f)) {
                object->Acquire(f);
                object->EndWait(true, f);
                return false;
            }
            // A time-out that coincides with a grant is no failure: if CanAcquire has become true,
            // the loop goes round and takes the object.
            if (forever) {
                object->changed_.wait(lock);
            } else if (object->changed_.wait_until(lock, deadline) == std::cv_status::timeout &&
                       !object->CanAcquire(f)) {
                object->EndWait(false, f);
                object->changed_.notify_all();
                return true;
            }
        }
    } catch (...) {
        // When Acquire throws at 65535 holds, what BeginWait counted must still be taken back, or
        // a waiting writer that is gone would keep new readers out.
        object->EndWait(false, f);
        object->changed_.notify_all();
        throw;
    }
}

void YReleaseSynchronizationObject(YSynchronizationObject* object, int32 flags) {
    if (object == nullptr)
        ThrowNoObject();
    bool freed;
    {
        std::lock_guard<std::mutex> lock(object->lock_);
        freed = object->Release(flags & kRequestBits);
        // Wakes the waiters even when the object is not free: with two readers, one of them
        // upgrading, the other's release makes readers_ equal readsOfWaitingWriters_ (1 == 1) and
        // lets the upgrade through.
        object->changed_.notify_all();
    }
    // Yields after the inner lock is released, so that a woken thread can take it meanwhile.
    if (freed && (flags & kYSyncNoYield) == 0)
        YYieldThread();
}

void YYieldThread() {
    YYieldFunction function = gYield.load();
    int error = function != nullptr ? function() : YPlatform::YieldProcessor();
    if (error != 0)
        throw YException(YString(), YTranslate("Could not change current thread."), 0);
}

YYieldFunction YSetYieldFunction(YYieldFunction function) { return gYield.exchange(function); }

// --- YEMutex --------------------------------------------------------------

bool YEMutex::CanAcquire(int32) { return count_ == 0 || owner_ == std::this_thread::get_id(); }

void YEMutex::Acquire(int32) {
    ++count_;
    // A nested hold stores the same id again, since CanAcquire admits only the owner while count_
    // is above 0.
    owner_ = std::this_thread::get_id();
}

bool YEMutex::Release(int32) {
    // A thread that does not own it cannot free it for everyone.
    if (count_ == 0 || owner_ != std::this_thread::get_id())
        ThrowNotHeld();
    if (--count_ > 0)
        return false;
    owner_ = std::thread::id();
    return true;
}

// --- YESemaphore ----------------------------------------------------------

bool YESemaphore::CanAcquire(int32) { return count_ > 0; }
void YESemaphore::Acquire(int32) { --count_; }
bool YESemaphore::Release(int32) {
    ++count_;
    return true;
}

// --- YERWLock -------------------------------------------------------------

YERWLock::YERWLock() { own_.Create(); }

YERWLock::~YERWLock() { own_.Delete(); }

void YERWLock::BeginWait(int32 flags) {
    if (flags == kYSyncShared)
        return;
    ++waitingWriters_;
    // The requester's own shared holds are counted so that it does not wait for itself. When two
    // readers with one hold each both upgrade, 2 == 2 grants the first; the second follows once
    // the first has given back its exclusive and its shared hold (1 == 1).
    readsOfWaitingWriters_ += static_cast<int32>(Own() & kHalf);
}

bool YERWLock::CanAcquire(int32 flags) {
    uintptr_t own = Own();
    bool ownExclusive = (own >> 16) != 0;
    // A thread that already holds the lock passes even while a writer waits; otherwise it would
    // wait for a writer that is waiting for it.
    if (flags == kYSyncShared)
        return ownExclusive || (own & kHalf) != 0 || (writers_ == 0 && waitingWriters_ == 0);
    return ownExclusive || (writers_ <= 0 && readers_ == readsOfWaitingWriters_);
}

void YERWLock::Acquire(int32 flags) {
    uintptr_t own = Own();
    if (flags == kYSyncShared) {
        // One more shared hold at 65535 would carry into the exclusive half. Checking before the
        // counters change leaves the state intact.
        if ((own & kHalf) == kHalf)
            ThrowTooManyHolds();
        SetOwn(own + 1);
        ++readers_;
    } else {
        if ((own >> 16) == kHalf)
            ThrowTooManyHolds();
        SetOwn(own + (uintptr_t(1) << 16));
        ++writers_;
    }
}

void YERWLock::EndWait(bool, int32 flags) {
    if (flags == kYSyncShared)
        return;
    --waitingWriters_;
    // Subtracts exactly what BeginWait added: the thread was blocked in between, and an exclusive
    // Acquire changes only the high half.
    readsOfWaitingWriters_ -= static_cast<int32>(Own() & kHalf);
}

bool YERWLock::Release(int32 flags) {
    uintptr_t own = Own();
    if (flags == kYSyncShared) {
        if ((own & kHalf) == 0)
            ThrowNotHeld();
        SetOwn(own - 1);
        --readers_;
    } else {
        if ((own >> 16) == 0)
            ThrowNotHeld();
        SetOwn(own - (uintptr_t(1) << 16));
        --writers_;
    }
    // An upgraded reader that gives back its exclusive hold gets false here, since its shared hold
    // remains.
    return readers_ == 0 && writers_ == 0;
}

int32 YERWLock::Readers() const {
    auto lock = LockState();
    return readers_;
}

int32 YERWLock::Writers() const {
    auto lock = LockState();
    return writers_;
}

int32 YERWLock::WaitingWriters() const {
    auto lock = LockState();
    return waitingWriters_;
}

int32 YERWLock::ReadsOfWaitingWriters() const {
    auto lock = LockState();
    return readsOfWaitingWriters_;
}

// Needs no inner lock, because the word belongs to the calling thread.
int32 YERWLock::OwnShared() const { return static_cast<int32>(Own() & kHalf); }

int32 YERWLock::OwnExclusive() const { return static_cast<int32>(Own() >> 16); }

// --- YSynchronizationGuard ------------------------------------------------

YSynchronizationGuard::YSynchronizationGuard(YSynchronizationObject* object, int32 flags, int32 timeoutMs) {
    if (object == nullptr)
        return;
    if (YAcquireSynchronizationObject(object, flags, timeoutMs))
        ThrowNotAcquired();
    object_ = object;
    flags_ = flags;
}

YSynchronizationGuard::YSynchronizationGuard(YSynchronizationObject& object, int32 flags, int32 timeoutMs)
    : YSynchronizationGuard(&object, flags, timeoutMs) {}

YSynchronizationGuard::~YSynchronizationGuard() {
    if (object_ != nullptr)
        YReleaseSynchronizationObject(object_, flags_);
}

bool YSynchronizationGuard::TryEnter(YSynchronizationObject* object, int32 flags, int32 timeoutMs) {
    // A second hold would be given back only once.
    if (object_ != nullptr)
        throw YException(YString(), YString("The guard already holds an object."), YException::kInvalidArgument);
    if (object == nullptr)
        return false;
    if (YAcquireSynchronizationObject(object, flags, timeoutMs))
        return true;
    // Recorded only after success, so that after a time-out the destructor releases nothing and
    // TryEnter may be called again.
    object_ = object;
    flags_ = flags;
    return false;
}

bool YSynchronizationGuard::TryEnter(YSynchronizationObject& object, int32 flags, int32 timeoutMs) {
    return TryEnter(&object, flags, timeoutMs);
}
