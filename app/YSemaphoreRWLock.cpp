/*
 * Grants shared and exclusive holds by keeping one record for each thread that holds or wants
 * something. The records and the count of sleepers change only under the state mutex. A request
 * that cannot be granted gives up that mutex, sleeps on the event for a while and tests the
 * records again. Releases, new write requests and withdrawn ones wake the sleepers, since each can
 * change what another thread may do.
 */
#include "app/YSemaphoreRWLock.h"

#include <algorithm>

#include "core/YException.h"
#include "platform/YClock.h"

namespace {

// A waiter looks again at least this often, so a wake-up that went to
// another waiter costs it no more than this.
constexpr int32 kWaitSliceMs = 5;

}  // namespace

YSemaphoreRWLock::YSemaphoreRWLock() = default;

int32 YSemaphoreRWLock::EnterRead(int32 timeoutMs) { return Enter(false, timeoutMs); }

int32 YSemaphoreRWLock::EnterWrite(int32 timeoutMs) { return Enter(true, timeoutMs); }

void YSemaphoreRWLock::LeaveRead() { Leave(false); }

void YSemaphoreRWLock::LeaveWrite() { Leave(true); }

int32 YSemaphoreRWLock::OwnReads() {
    EnterState();
    const Record& own = Own();
    // Copied before Forget, which may erase the record own refers to.
    int32 reads = own.reads;
    Forget(own);
    stateMutex_.Leave();
    return reads;
}

int32 YSemaphoreRWLock::OwnWrites() {
    EnterState();
    const Record& own = Own();
    int32 writes = own.writes;
    Forget(own);
    stateMutex_.Leave();
    return writes;
}

int32 YSemaphoreRWLock::Enter(bool write, int32 timeoutMs) {
    const bool forever = timeoutMs == kYWaitForever;
    const uint64_t start = YPlatform::MonotonicMilliseconds();
    auto remaining = [&]() -> int32 {
        if (forever)
            return kYWaitForever;
        // An overrun is cut to 0: with 50 ms allowed and 62 gone, left is -12 and the answer 0.
        const int64 left = int64(timeoutMs) - int64(YPlatform::MonotonicMilliseconds() - start);
        return left > 0 ? int32(left) : 0;
    };
    if (stateMutex_.Enter(timeoutMs))
        return 1;
    for (;;) {
        // Looked up anew in each round, because other threads can add or erase records, and so
        // move this one, while the mutex is free. Testing before the time-out check lets a
        // time-out of 0 still take a free lock.
        Record& own = Own();
        // A thread with a hold may read again even past a waiting writer. That writer may be
        // waiting for this very thread's reads, so holding it back would block both.
        if (write ? CanWrite(own) : (own.reads != 0 || own.writes != 0 || CanRead(own))) {
            if (write) {
                own.wantsWrite = false;
                ++own.writes;
            } else {
                ++own.reads;
            }
            stateMutex_.Leave();
            return 0;
        }
        const int32 left = remaining();
        if (left == 0) {
            if (write && own.wantsWrite) {
                // Readers held back by this request may go now.
                own.wantsWrite = false;
                WakeWaiters();
            }
            Forget(own);
            stateMutex_.Leave();
            return -1;
        }
        if (write && !own.wantsWrite) {
            // Another upgrader may now count this thread's reads as waiting.
            own.wantsWrite = true;
            WakeWaiters();
        }
        // Counted before the mutex is given up, so a release that comes between Leave and Wait
        // still signals for this thread.
        ++waiting_;
        stateMutex_.Leave();
        changed_.Wait(std::min(left, kWaitSliceMs));
        if (stateMutex_.Enter(remaining())) {
            // The wait cannot be withdrawn without the state mutex: take it
            // whatever it costs, then report the time-out.
            EnterState();
            --waiting_;
            Record& mine = Own();
            if (write && mine.wantsWrite) {
                mine.wantsWrite = false;
                WakeWaiters();
            }
            Forget(mine);
            stateMutex_.Leave();
            return 1;
        }
        --waiting_;
    }
}

void YSemaphoreRWLock::Leave(bool write) {
    EnterState();
    Record& own = Own();
    int32& holds = write ? own.writes : own.reads;
    if (holds == 0) {
        // Own may just have added a blank record, which has to go again before the exception
        // leaves.
        Forget(own);
        stateMutex_.Leave();
        throw YException(YString(), YString("The lock is not held by this thread."), YException::kInvalidArgument);
    }
    --holds;
    Forget(own);
    WakeWaiters();
    stateMutex_.Leave();
}

void YSemaphoreRWLock::EnterState() {
    if (stateMutex_.Enter(kYWaitForever))
        YThrowCouldNotAcquire();
}

// Call with the state mutex held. The reference is good only until a record is added or erased.
YSemaphoreRWLock::Record& YSemaphoreRWLock::Own() {
    const std::thread::id self = std::this_thread::get_id();
    for (Record& r : records_)
        if (r.thread == self)
            return r;
    records_.push_back({self, 0, 0, false});
    return records_.back();
}

bool YSemaphoreRWLock::CanRead(const Record& own) const {
    for (const Record& r : records_)
        if (&r != &own && (r.writes != 0 || r.wantsWrite))
            return false;
    return true;
}

bool YSemaphoreRWLock::CanWrite(const Record& own) const {
    if (own.writes != 0)
        return true;
    // Say A and B each hold one read and A asks to write: B's read blocks it, so A waits with
    // wantsWrite set. When B asks too, A's read no longer counts and B is granted. A follows once
    // B has given back both its write and its read, and must expect data it read earlier to have
    // changed.
    for (const Record& r : records_)
        if (&r != &own && (r.writes != 0 || (r.reads != 0 && !r.wantsWrite)))
            return false;
    return true;
}

void YSemaphoreRWLock::Forget(const Record& own) {
    // A thread that holds and wants nothing leaves no record behind.
    if (own.reads != 0 || own.writes != 0 || own.wantsWrite)
        return;
    // The distance from the first record is the index, so own must be the element itself, not a
    // copy.
    records_.erase(records_.begin() + (&own - records_.data()));
}

void YSemaphoreRWLock::WakeWaiters() {
    // Callers hold the state mutex, which keeps the count steady during the loop.
    for (int32 i = 0; i < waiting_; ++i)
        changed_.Signal();
}
