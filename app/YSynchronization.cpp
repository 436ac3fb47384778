#include "app/YSynchronization.h"

#include <new>

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "core/YTranslation.h"

YSemaphore::YSemaphore(int32 maximum, int32 initial) : semaphore_(maximum, initial) {}

bool YSemaphore::Enter(int32 timeoutMs) { return !semaphore_.Acquire(timeoutMs); }

void YSemaphore::Leave() { (void)semaphore_.Signal(); }

YEventSemaphore::YEventSemaphore(bool autoReset) : semaphore_(kYWaitForever, 0), autoReset_(autoReset) {}

bool YEventSemaphore::Wait(int32 timeoutMs) {
    const bool timedOut = semaphore_.Enter(timeoutMs);
    // A manual-reset event stays set: the consumed signal is put back.
    if (!timedOut && !autoReset_)
        semaphore_.Leave();
    return timedOut;
}

bool YMutex::Enter(int32 timeoutMs) { return !lock_.Acquire(timeoutMs); }

void YMutex::Leave() { (void)lock_.Release(); }

YLock::YLock() : lock_(new YPlatform::RecursiveLock), owned_(true) {}

YLock::YLock(YPlatform::RecursiveLock& shared) : lock_(&shared), owned_(false) {}

YLock::~YLock() {
    if (owned_)
        delete lock_;
}

bool YLock::Enter(int32 timeoutMs) { return !lock_->Acquire(timeoutMs); }

void YLock::Leave() { (void)lock_->Release(); }

YSynchronizer* YGlobalLockPointer = nullptr;

YLock& YGlobalLock() {
    // Never destroyed: exit handlers and a late module destruction still use it.
    static YLock* lock = new YLock(YPlatform::ProcessLock());
    return *lock;
}

bool YEnterGlobalLock() {
    if (!YGlobalLockPointer)
        YGlobalLockPointer = &YGlobalLock();
    return YGlobalLockPointer->Enter(kYWaitForever);
}

void YLeaveGlobalLock() {
    if (!YGlobalLockPointer)
        YGlobalLockPointer = &YGlobalLock();
    YGlobalLockPointer->Leave();
}

void YThrowCouldNotAcquire() { throw YException(YString(), YTranslate("Could not acquire mutex."), 0); }

void YThreadLocal::Create() {
    if (key_.Create() != 0)
        throw YException(YString(), YTranslate("Could not create thread local storage."), 0);
}

void YThreadLocal::Delete() { key_.Delete(); }

void YThreadLocal::Set(void* value) { (void)key_.Set(value); }

YThreadLocal& YThreadSlots() {
    // Lives as long as the process, like its key.
    static YThreadLocal* slots = new YThreadLocal;
    return *slots;
}

void YClearThreadSlot() {
    YThreadLocal& slots = YThreadSlots();
    if (slots.HasKey())
        slots.Set(nullptr);
}

void YSleepMs(int32 milliseconds) { YPlatform::SleepMilliseconds(milliseconds); }

namespace {

// The diagnostic output of this program: it writes nothing.
void YDiagnosticOutput(int8 /*level*/, const YString& /*text*/) { YClearThreadSlot(); }

}  // namespace

YTraceScope::YTraceScope(int8 level, const YString& text) : level_(level), text_(text) {
    YDiagnosticOutput(level_, YString::Copy(text_));
}

YTraceScope::~YTraceScope() { YDiagnosticOutput(level_, text_ + YString(" done")); }

// Rows of the core's start-up: the slot key, then the process-wide lock.
// Neither gets an exit step; both live until the process is gone.
YStartupRow YStartupThreadSlots() {
    return {[] { YThreadSlots().Create(); }, nullptr};
}

YStartupRow YStartupGlobalLock() {
    return {[] { YGlobalLockPointer = &YGlobalLock(); }, nullptr};
}
