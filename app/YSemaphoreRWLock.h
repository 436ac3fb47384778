#pragma once

#include <thread>
#include <vector>

#include "app/YSynchronization.h"
#include "core/YTypes.h"

// A reader/writer lock built from the blocking primitives: a state mutex
// guards a table of per-thread holds, and a waiting thread sleeps on an
// event that every release signals.
//
// Enter results: 0 acquired, 1 the state mutex could not be entered within
// the time-out, -1 the time-out ended while waiting for the lock.
//
// Many threads may read at once. A thread that already holds the lock in
// either way gets a further read at once. New readers wait while another
// thread writes or wants to write. A write is granted to the thread that
// already writes, or when no other thread writes and every other reader is
// itself waiting to write, so a sole reader may upgrade and two upgraders
// take turns instead of deadlocking. Each hold is given back by its own
// thread, with the same kind.
class YSemaphoreRWLock {
public:
    YSemaphoreRWLock();
    YSemaphoreRWLock(const YSemaphoreRWLock&) = delete;
    YSemaphoreRWLock& operator=(const YSemaphoreRWLock&) = delete;

    int32 EnterRead(int32 timeoutMs);
    int32 EnterWrite(int32 timeoutMs);
    // Give one hold back; a thread that holds none of that kind gets a
    // YException and the lock stays as it is.
    void LeaveRead();
    void LeaveWrite();

    // The calling thread's holds.
    int32 OwnReads();
    int32 OwnWrites();

private:
    struct Record {
        std::thread::id thread;
        int32 writes;
        int32 reads;
        bool wantsWrite;
    };

    int32 Enter(bool write, int32 timeoutMs);
    void Leave(bool write);
    void EnterState();
    Record& Own();
    bool CanRead(const Record& own) const;
    bool CanWrite(const Record& own) const;
    void Forget(const Record& own);
    void WakeWaiters();

    YMutex stateMutex_;
    YEventSemaphore changed_{true};
    std::vector<Record> records_;
    int32 waiting_ = 0;
};
