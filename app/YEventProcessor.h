#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

class YEventBase;

// The place where posted events wait until the owner thread delivers them.
// The queue holds one entry per posted record, in posting order.
class YEventProcessor {
public:
    YEventProcessor() = default;
    YEventProcessor(const YEventProcessor&) = delete;
    YEventProcessor& operator=(const YEventProcessor&) = delete;
    // Drops the queued entries undelivered, together with the records that
    // their events keep for them, so that no event is left pointing here.
    virtual ~YEventProcessor();

    // Appends the event, also when it is already queued. Does not wake.
    void PostEvent(YEventBase* event);
    // Removes every occurrence of the event.
    void RemoveEvent(YEventBase* event);
    // Delivers one record per entry, oldest first, until the queue is empty,
    // entries posted meanwhile included. Runs on the owner thread only.
    void ProcessEvents();
    // Asks the owner thread to run ProcessEvents soon; callable from any
    // thread without the lock. The base does nothing.
    virtual void Wake();

    int32 QueuedCount() const;

private:
    YList<YEventBase*> queue_;
};
