#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "app/YEventProcessor.h"
#include "app/YEventTarget.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YTypes.h"

// Calls a handler method: the target, the two words of the method pointer
// and the parameter record, whose type the invoker knows.
using YEventInvokerFunction = void (*)(YEventTarget* target, uintptr_t method, intptr_t adjustment,
                                       void* record);

namespace YEventDetail {
[[noreturn]] void ThrowNoHandlerTarget();
[[noreturn]] void ThrowHandlerIndex();
[[noreturn]] void ThrowNoRecord();
}  // namespace YEventDetail

// The one invoker per pair (target class, record type). The method words are
// the two words of a pointer to member function of T: the code address (even)
// or the slot offset in the virtual table plus one (odd), and the byte offset
// from the T object to the object the method runs on. Calling through the
// rebuilt pointer applies the offset and looks an odd word up in the
// object's own virtual table, so a virtual handler reaches the override.
template <class T, class P>
void YEventInvoker(YEventTarget* target, uintptr_t method, intptr_t adjustment, void* record) {
    using Method = void (T::*)(P*);
    static_assert(sizeof(Method) == 2 * sizeof(uintptr_t), "a method pointer is two machine words");
    uintptr_t words[2] = {method, static_cast<uintptr_t>(adjustment)};
    Method pointer;
    std::memcpy(static_cast<void*>(&pointer), words, sizeof pointer);
    (static_cast<T*>(target)->*pointer)(static_cast<P*>(record));
}

// The plain handler record: four machine words.
struct YHandlerNoAdditionals {
    YEventTarget* target;
    uintptr_t method;
    intptr_t adjustment;
    YEventInvokerFunction invoker;

    // Every plain handler takes every record.
    template <class P>
    bool Accepts(P&) const {
        return true;
    }
};

// Fills the method words and the invoker of a handler record for a method of
// T or of one of its bases. The invoker works on the class that declares the
// method when that class is itself a target, so the object it calls on is
// always of the method's own class.
template <class P, class T, class M, class H>
void YSetHandlerMethod(H& record, T* target, void (M::*method)(P*)) {
    static_assert(std::is_base_of<YEventTarget, T>::value, "handlers belong to event targets");
    if (target == nullptr || method == nullptr)
        YEventDetail::ThrowNoHandlerTarget();
    using Owner = std::conditional_t<std::is_base_of<YEventTarget, M>::value, M, T>;
    void (Owner::*own)(P*) = method;
    uintptr_t words[2];
    std::memcpy(words, static_cast<const void*>(&own), sizeof words);
    record.target = static_cast<YEventTarget*>(target);
    record.method = words[0];
    record.adjustment = static_cast<intptr_t>(words[1]);
    record.invoker = &YEventInvoker<Owner, P>;
}

template <class P, class T, class M>
YHandlerNoAdditionals YMakeHandler(T* target, void (M::*method)(P*)) {
    YHandlerNoAdditionals record;
    YSetHandlerMethod<P>(record, target, method);
    return record;
}

// An event with parameter record P and handler record H. Records are plain
// values that begin with {processor, sender}: with a processor the event
// queues a copy and posts itself there; without one it calls the handlers
// at once on the firing thread. Handler lists and the queue change only
// under the process-wide lock, and handlers run outside it.
template <class P, class H>
class YEvent : public YEventBase {
public:
    YEvent() = default;
    ~YEvent() override;

    // Appends a copy of the record (duplicates included) and registers this
    // event with the record's target.
    void AddHandler(const H& record);
    template <class T, class M>
    void AddHandler(T* target, void (M::*method)(P*)) {
        static_assert(std::is_same<H, YHandlerNoAdditionals>::value, "this event needs a richer record");
        AddHandler(YMakeHandler<P>(target, method));
    }

    // Queues and posts the record, or calls the handlers at once (see above).
    // With a processor but no handler nothing happens. Never wakes the
    // processor. The caller's record is never changed.
    void Fire(P* record);

    void ProcessQueued() override;
    void CancelQueued() override;
    void RemoveTarget(YEventTarget* target) override;

    int32 HandlerCount() const;
    H HandlerAt(int32 index) const;
    int32 QueuedCount() const;
    YEventProcessor* Processor() const;

protected:
    // Calls every handler now in the list, re-reading the list after each
    // call, all with the one local record.
    void Deliver(P& local);

    YEventProcessor* processor_ = nullptr;
    YList<H> handlers_;
    YList<P> queue_;
};

// A handler list that its owner calls synchronously. It neither queues nor
// registers with the targets: a target leaves it with RemoveTarget.
template <class P, class H>
class YCallback : public YObject {
public:
    YCallback() = default;
    YCallback(const YCallback&) = delete;
    YCallback& operator=(const YCallback&) = delete;
    ~YCallback() override;

    void AddHandler(const H& record);
    template <class T, class M>
    void AddHandler(T* target, void (M::*method)(P*)) {
        AddHandler(YMakeHandler<P>(target, method));
    }
    // Calls every handler in order with the record itself.
    void Call(P* record);
    virtual void RemoveTarget(YEventTarget* target);

    int32 HandlerCount() const;

private:
    YList<H> handlers_;
};

// --- YEvent ---------------------------------------------------------------

template <class P, class H>
YEvent<P, H>::~YEvent() {
    {
        YEventDetail::GlobalLockScope lock;
        // Only an event with queued records occurs in a processor's queue.
        if (queue_.count > 0 && processor_ != nullptr)
            processor_->RemoveEvent(this);
        queue_.Clear();
    }
    YEventDetail::WaitForDeliveries(this, nullptr);
    YEventDetail::GlobalLockScope lock;
    for (int32 i = 0; i < handlers_.count; ++i)
        handlers_.items[i].target->RemoveEvent(this);
    handlers_.Clear();
}

template <class P, class H>
void YEvent<P, H>::AddHandler(const H& record) {
    if (record.target == nullptr || record.invoker == nullptr)
        YEventDetail::ThrowNoHandlerTarget();
    YEventDetail::GlobalLockScope lock;
    handlers_.Add(record);
    try {
        record.target->AddEvent(this);
    } catch (...) {
        handlers_.SetCount(handlers_.count - 1);
        throw;
    }
}

template <class P, class H>
void YEvent<P, H>::Fire(P* record) {
    if (record == nullptr)
        YEventDetail::ThrowNoRecord();
    if (record->processor != nullptr) {
        YEventDetail::GlobalLockScope lock;
        if (handlers_.count == 0)
            return;
        queue_.Add(*record);
        try {
            record->processor->PostEvent(this);
        } catch (...) {
            queue_.SetCount(queue_.count - 1);
            throw;
        }
        processor_ = record->processor;
        return;
    }
    P local = *record;
    Deliver(local);
}

template <class P, class H>
void YEvent<P, H>::ProcessQueued() {
    P local;
    {
        YEventDetail::GlobalLockScope lock;
        if (queue_.count == 0)
            return;
        local = queue_.items[0];
        queue_.Delete(0);
    }
    Deliver(local);
}

template <class P, class H>
void YEvent<P, H>::Deliver(P& local) {
    YEventDetail::DeliveryScope scope(this);
    for (int32 i = 0;; ++i) {
        H handler;
        {
            YEventDetail::GlobalLockScope lock;
            if (i >= handlers_.count)
                return;
            handler = handlers_.items[i];
            scope.Calling(handler.target);
        }
        if (handler.Accepts(local))
            handler.invoker(handler.target, handler.method, handler.adjustment, &local);
        scope.Returned();
    }
}

template <class P, class H>
void YEvent<P, H>::CancelQueued() {
    YEventDetail::GlobalLockScope lock;
    if (queue_.count == 0)
        return;
    if (processor_ != nullptr)
        processor_->RemoveEvent(this);
    queue_.Clear();
}

template <class P, class H>
void YEvent<P, H>::RemoveTarget(YEventTarget* target) {
    YEventDetail::GlobalLockScope lock;
    int32 removed = 0;
    int32 i = 0;
    while (i < handlers_.count) {
        if (handlers_.items[i].target == target) {
            handlers_.Delete(i);
            ++removed;
        } else {
            ++i;
        }
    }
    if (removed > 0)
        target->RemoveEvent(this);
}

template <class P, class H>
int32 YEvent<P, H>::HandlerCount() const {
    YEventDetail::GlobalLockScope lock;
    return handlers_.count;
}

template <class P, class H>
H YEvent<P, H>::HandlerAt(int32 index) const {
    YEventDetail::GlobalLockScope lock;
    if (index < 0 || index >= handlers_.count)
        YEventDetail::ThrowHandlerIndex();
    return handlers_.items[index];
}

template <class P, class H>
int32 YEvent<P, H>::QueuedCount() const {
    YEventDetail::GlobalLockScope lock;
    return queue_.count;
}

template <class P, class H>
YEventProcessor* YEvent<P, H>::Processor() const {
    YEventDetail::GlobalLockScope lock;
    return processor_;
}

// --- YCallback ------------------------------------------------------------

template <class P, class H>
YCallback<P, H>::~YCallback() {
    YEventDetail::WaitForDeliveries(this, nullptr);
    handlers_.Clear();
}

template <class P, class H>
void YCallback<P, H>::AddHandler(const H& record) {
    if (record.target == nullptr || record.invoker == nullptr)
        YEventDetail::ThrowNoHandlerTarget();
    YEventDetail::GlobalLockScope lock;
    handlers_.Add(record);
}

template <class P, class H>
void YCallback<P, H>::Call(P* record) {
    if (record == nullptr)
        YEventDetail::ThrowNoRecord();
    YEventDetail::DeliveryScope scope(this);
    for (int32 i = 0;; ++i) {
        H handler;
        {
            YEventDetail::GlobalLockScope lock;
            if (i >= handlers_.count)
                return;
            handler = handlers_.items[i];
            scope.Calling(handler.target);
        }
        if (handler.Accepts(*record))
            handler.invoker(handler.target, handler.method, handler.adjustment, record);
        scope.Returned();
    }
}

template <class P, class H>
void YCallback<P, H>::RemoveTarget(YEventTarget* target) {
    YEventDetail::GlobalLockScope lock;
    int32 i = 0;
    while (i < handlers_.count) {
        if (handlers_.items[i].target == target)
            handlers_.Delete(i);
        else
            ++i;
    }
}

template <class P, class H>
int32 YCallback<P, H>::HandlerCount() const {
    YEventDetail::GlobalLockScope lock;
    return handlers_.count;
}
