#include "app/YEventProcessor.h"

#include <optional>

#include "app/YEventTarget.h"
#include "app/YSynchronization.h"

YEventProcessor::~YEventProcessor() {
    YEventDetail::GlobalLockScope lock;
    while (queue_.count > 0) {
        YEventBase* event = queue_.items[0];
        event->CancelQueued();
        // An event whose latest records went to another processor still has
        // entries here; they go all the same.
        if (queue_.count > 0 && queue_.items[0] == event)
            RemoveEvent(event);
    }
    queue_.Clear();
}

void YEventProcessor::PostEvent(YEventBase* event) {
    YEventDetail::GlobalLockScope lock;
    queue_.Add(event);
}

void YEventProcessor::RemoveEvent(YEventBase* event) {
    YEventDetail::GlobalLockScope lock;
    int32 i = 0;
    while (i < queue_.count) {
        if (queue_.items[i] == event)
            queue_.Delete(i);
        else
            ++i;
    }
}

void YEventProcessor::ProcessEvents() {
    for (;;) {
        YEventBase* event;
        // Registered before the lock goes, so that the event's destruction
        // on another thread waits for this delivery.
        std::optional<YEventDetail::DeliveryScope> scope;
        {
            YEventDetail::GlobalLockScope lock;
            if (queue_.count == 0)
                return;
            event = queue_.items[0];
            queue_.Delete(0);
            scope.emplace(event);
        }
        event->ProcessQueued();
    }
}

void YEventProcessor::Wake() {}

int32 YEventProcessor::QueuedCount() const {
    YEventDetail::GlobalLockScope lock;
    return queue_.count;
}
