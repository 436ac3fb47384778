#include "app/YSynchronizationObject.h"

#include <atomic>
#include <algorithm>
#include <chrono>
#include <vector>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "platform/YSynchronization.h"

namespace {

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
        object->changed_.notify_all();
    }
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
    readsOfWaitingWriters_ += static_cast<int32>(Own() & kHalf);
}

bool YERWLock::CanAcquire(int32 flags) {
    uintptr_t own = Own();
    bool ownExclusive = (own >> 16) != 0;
    if (flags == kYSyncShared)
        return ownExclusive || (own & kHalf) != 0 || (writers_ == 0 && waitingWriters_ == 0);
    return ownExclusive || (writers_ <= 0 && readers_ == readsOfWaitingWriters_);
}

void YERWLock::Acquire(int32 flags) {
    uintptr_t own = Own();
    if (flags == kYSyncShared) {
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
    object_ = object;
    flags_ = flags;
    return false;
}

bool YSynchronizationGuard::TryEnter(YSynchronizationObject& object, int32 flags, int32 timeoutMs) {
    return TryEnter(&object, flags, timeoutMs);
}

// --- Several objects at once ------------------------------------------------

namespace {

struct Request {
    YSynchronizationObject* object;
    int32 flags;
};

[[noreturn]] void ThrowBadArguments() {
    throw YException(YString(), YString("Invalid list of synchronization objects."), YException::kInvalidArgument);
}

// Reads (first, flags, [timeout,] object, flags, ..., null) or
// (first, object, ..., null); the time-out only when allowed.
std::vector<Request> ParseArguments(YSynchronizationObject* first,
                                    std::initializer_list<YSynchronizationArgument> rest, bool withTimeout,
                                    int32& timeoutMs) {
    if (first == nullptr)
        ThrowNoObject();
    std::vector<YSynchronizationArgument> args(rest);
    std::vector<Request> requests;
    size_t i = 0;
    const bool withFlags = !args.empty() && !args[0].IsObject();
    int32 flags = 0;
    if (withFlags)
        flags = args[i++].Value();
    timeoutMs = kYWaitForever;
    if (withFlags && withTimeout && i < args.size() && !args[i].IsObject())
        timeoutMs = args[i++].Value();
    requests.push_back({first, flags});
    for (;;) {
        if (i >= args.size() || !args[i].IsObject())
            ThrowBadArguments();
        YSynchronizationObject* object = args[i++].Object();
        if (object == nullptr)
            break;
        if (withFlags) {
            if (i >= args.size() || args[i].IsObject())
                ThrowBadArguments();
            flags = args[i++].Value();
        }
        requests.push_back({object, withFlags ? flags : 0});
    }
    if (i != args.size())
        ThrowBadArguments();
    for (size_t a = 0; a < requests.size(); ++a) {
        requests[a].flags &= kRequestBits;
        for (size_t b = 0; b < a; ++b)
            if (requests[a].object == requests[b].object)
                throw YException(YString(), YString("A synchronization object is given twice."),
                                 YException::kInvalidArgument);
    }
    return requests;
}

}  // namespace

// Holds the inner locks of several objects, always taken in address order so
// that two threads locking overlapping sets cannot deadlock.
class YSynchronizationSet {
public:
    explicit YSynchronizationSet(const std::vector<Request>& requests) : requests_(requests) {
        for (const Request& r : requests)
            objects_.push_back(r.object);
        std::sort(objects_.begin(), objects_.end());
    }

    void Lock() {
        for (YSynchronizationObject* o : objects_)
            o->lock_.lock();
    }
    void Unlock() {
        for (auto o = objects_.rbegin(); o != objects_.rend(); ++o)
            (*o)->lock_.unlock();
    }
    void NotifyAll() {
        for (YSynchronizationObject* o : objects_)
            o->changed_.notify_all();
    }

    bool Acquire(int32 timeoutMs) {
        const bool forever = timeoutMs == kYWaitForever;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 && !forever ? timeoutMs : 0);
        Lock();
        for (const Request& r : requests_)
            r.object->BeginWait(r.flags);
        NotifyAll();
        for (;;) {
            size_t refused = requests_.size();
            for (size_t i = 0; i < requests_.size(); ++i)
                if (!requests_[i].object->CanAcquire(requests_[i].flags)) {
                    refused = i;
                    break;
                }
            if (refused == requests_.size()) {
                GrantAll();
                NotifyAll();
                Unlock();
                return false;
            }
            if (!forever && std::chrono::steady_clock::now() >= deadline) {
                for (const Request& r : requests_)
                    r.object->EndWait(false, r.flags);
                NotifyAll();
                Unlock();
                return true;
            }
            // Sleep on the object that refused; a change of another one is
            // seen at the next look, a few milliseconds later at most.
            YSynchronizationObject* object = requests_[refused].object;
            Unlock();
            {
                std::unique_lock<std::mutex> lock(object->lock_);
                auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
                if (!forever && deadline < until)
                    until = deadline;
                object->changed_.wait_until(lock, until);
            }
            Lock();
        }
    }

    bool Release() {
        Lock();
        bool freed = false;
        size_t done = 0;
        try {
            for (; done < requests_.size(); ++done)
                freed = requests_[done].object->Release(requests_[done].flags) || freed;
        } catch (...) {
            // Take back what was given, so that the holds stay as they were.
            for (size_t i = 0; i < done; ++i)
                requests_[i].object->Acquire(requests_[i].flags);
            NotifyAll();
            Unlock();
            throw;
        }
        NotifyAll();
        Unlock();
        return freed;
    }

private:
    // Called with every lock held and every object agreeing.
    void GrantAll() {
        size_t granted = 0;
        try {
            for (; granted < requests_.size(); ++granted) {
                requests_[granted].object->EndWait(true, requests_[granted].flags);
                requests_[granted].object->Acquire(requests_[granted].flags);
            }
        } catch (...) {
            for (size_t i = 0; i < granted; ++i)
                requests_[i].object->Release(requests_[i].flags);
            for (size_t i = granted + 1; i < requests_.size(); ++i)
                requests_[i].object->EndWait(false, requests_[i].flags);
            NotifyAll();
            Unlock();
            throw;
        }
    }

    std::vector<Request> requests_;
    std::vector<YSynchronizationObject*> objects_;
};

bool YAcquireSynchronizationArguments(YSynchronizationObject* first,
                                      std::initializer_list<YSynchronizationArgument> rest) {
    int32 timeoutMs;
    YSynchronizationSet set(ParseArguments(first, rest, true, timeoutMs));
    return set.Acquire(timeoutMs);
}

void YReleaseSynchronizationArguments(YSynchronizationObject* first,
                                      std::initializer_list<YSynchronizationArgument> rest) {
    int32 unused;
    YSynchronizationSet set(ParseArguments(first, rest, false, unused));
    if (set.Release())
        YYieldThread();
}
