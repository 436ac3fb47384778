/*
 * Keeps the links between targets and events consistent while several threads deliver and destroy.
 * A target lists the events that hold its handlers, and each running delivery enters itself in one
 * process-wide registry with its source and current target. A dying target first cuts its links
 * under the process-wide lock, then waits without it until the registry shows no other thread in
 * its handlers.
 */
#include "app/YEventTarget.h"

#include <condition_variable>
#include <mutex>

#include "app/YSynchronization.h"

namespace YEventDetail {

GlobalLockScope::GlobalLockScope() { YEnterGlobalLock(); }
GlobalLockScope::~GlobalLockScope() { YLeaveGlobalLock(); }

namespace {

// The deliveries running in the process. Its mutex is taken inside the
// process-wide lock or alone, never the other way round. Never destroyed,
// so deliveries during exit still find it.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    DeliveryScope* head = nullptr;
    int32 waiters = 0;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// The caller holds the registry mutex, as the list is walked here without taking it. A null source
// or target matches no delivery.
bool Busy(const Registry& registry, const void* source, const YEventTarget* target) {
    std::thread::id self = std::this_thread::get_id();
    for (const DeliveryScope* d = registry.head; d != nullptr; d = d->next_) {
        // A handler may destroy its own target or event; waiting for a delivery of the same thread
        // would never end.
        if (d->thread_ == self)
            continue;
        if ((source != nullptr && d->source_ == source) || (target != nullptr && d->target_ == target))
            return true;
    }
    return false;
}

}  // namespace

DeliveryScope::DeliveryScope(const void* source) : source_(source), thread_(std::this_thread::get_id()) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    next_ = registry.head;
    if (next_ != nullptr)
        next_->prev_ = this;
    registry.head = this;
}

DeliveryScope::~DeliveryScope() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Scopes of different threads end in any order, so this one may sit anywhere in the list;
    // without a predecessor it is the head.
    if (prev_ != nullptr)
        prev_->next_ = next_;
    else
        registry.head = next_;
    if (next_ != nullptr)
        next_->prev_ = prev_;
    if (registry.waiters > 0)
        registry.changed.notify_all();
}

void DeliveryScope::Calling(const YEventTarget* target) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    target_ = target;
}

void DeliveryScope::Returned() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    target_ = nullptr;
    if (registry.waiters > 0)
        registry.changed.notify_all();
}

void WaitForDeliveries(const void* source, const YEventTarget* target) {
    Registry& registry = TheRegistry();
    std::unique_lock<std::mutex> lock(registry.mutex);
    if (!Busy(registry, source, target))
        return;
    // Counted under the mutex, so a delivery that returns or ends later sees the waiter and
    // notifies.
    ++registry.waiters;
    registry.changed.wait(lock, [&] { return !Busy(registry, source, target); });
    --registry.waiters;
}

}  // namespace YEventDetail

YEventTarget::~YEventTarget() { DetachFromEvents(); }

void YEventTarget::AddEvent(YEventBase* event) {
    YEventDetail::GlobalLockScope lock;
    // One entry per event, however many handlers of this target it holds: RemoveTarget drops them
    // all and then removes the entry once.
    for (int32 i = 0; i < events_.count; ++i) {
        if (events_.items[i] == event)
            return;
    }
    events_.Add(event);
}

void YEventTarget::RemoveEvent(YEventBase* event) {
    YEventDetail::GlobalLockScope lock;
    for (int32 i = 0; i < events_.count; ++i) {
        if (events_.items[i] == event) {
            events_.Delete(i);
            return;
        }
    }
}

int32 YEventTarget::EventCount() const {
    YEventDetail::GlobalLockScope lock;
    return events_.count;
}

bool YEventTarget::HasEvent(const YEventBase* event) const {
    YEventDetail::GlobalLockScope lock;
    for (int32 i = 0; i < events_.count; ++i) {
        if (events_.items[i] == event)
            return true;
    }
    return false;
}

void YEventTarget::DetachFromEvents() {
    {
        YEventDetail::GlobalLockScope lock;
        while (events_.count > 0) {
            YEventBase* event = events_.items[0];
            event->RemoveTarget(this);
            // RemoveTarget takes the event off this list; should it not,
            // the entry goes anyway so that the loop ends.
            if (events_.count > 0 && events_.items[0] == event)
                events_.Delete(0);
        }
        events_.Clear();
    }
    // The handlers are off the lists by now, so only calls already running are waited for. The
    // lock is released first because such a handler may need it to finish.
    YEventDetail::WaitForDeliveries(nullptr, this);
}
