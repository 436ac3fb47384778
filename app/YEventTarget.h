#pragma once

#include <thread>

#include "core/YList.h"
#include "core/YObject.h"
#include "core/YTypes.h"

class YEventBase;

// An object that owns event handlers. It remembers every event that holds
// at least one handler of it, so that its destruction removes them all.
// Every list here is changed under the process-wide lock.
class YEventTarget : public YObject {
public:
    YEventTarget() = default;
    // A copy would share no registrations with the events: targets are not copied.
    YEventTarget(const YEventTarget&) = delete;
    YEventTarget& operator=(const YEventTarget&) = delete;
    ~YEventTarget() override;

    // Adds the event unless it is already there.
    void AddEvent(YEventBase* event);
    // Removes the first occurrence of the event; nothing when absent.
    void RemoveEvent(YEventBase* event);

    int32 EventCount() const;
    bool HasEvent(const YEventBase* event) const;

protected:
    // Removes every handler of this target from every event, then waits until
    // no other thread is still running one of them. The destructor does this;
    // a derived class whose handlers use its own members calls it first in
    // its destructor, before those members go.
    void DetachFromEvents();

private:
    YList<YEventBase*> events_;
};

// The abstract event, as the processor and the targets see it.
class YEventBase : public YEventTarget {
public:
    ~YEventBase() override = default;

    // Delivers the oldest queued record.
    virtual void ProcessQueued() = 0;
    // Drops every queued record without calling anything.
    virtual void CancelQueued() = 0;
    // Removes every handler whose target is the given one.
    virtual void RemoveTarget(YEventTarget* target) = 0;
};

namespace YEventDetail {

// Holds the process-wide lock for one scope.
class GlobalLockScope {
public:
    GlobalLockScope();
    ~GlobalLockScope();
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
};

// A delivery in progress: the event or callback list being delivered and the
// target whose handler runs now. Destruction of either waits for the
// deliveries that other threads are running.
class DeliveryScope {
public:
    explicit DeliveryScope(const void* source);
    ~DeliveryScope();
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

    // Called under the process-wide lock, while the handler record is read,
    // so that a target removed after that moment is seen as busy.
    void Calling(const YEventTarget* target);
    void Returned();

    // Linked into the list of running deliveries.
    const void* source_;
    const YEventTarget* target_ = nullptr;
    std::thread::id thread_;
    DeliveryScope* next_ = nullptr;
    DeliveryScope* prev_ = nullptr;
};

// Waits until no other thread delivers from the source (when not null) or
// runs a handler of the target (when not null). Call without the
// process-wide lock.
void WaitForDeliveries(const void* source, const YEventTarget* target);

}  // namespace YEventDetail
