#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YEventTarget.h"
#include "app/YSynchronization.h"
#include "app/YThread.h"
#include "core/YList.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

class YControl;

// Collects repaint requests for one control from any thread as one growing
// rectangle; the invalidator thread turns a pending rectangle into an event
// whose handler repaints it on the user-interface thread. The owner keeps
// it no longer than its control.
class YControlInvalidator : public YEventTarget {
public:
    // Registers with the invalidator thread; a null control makes every
    // operation do nothing.
    explicit YControlInvalidator(YControl* target);
    ~YControlInvalidator() override;
    YControlInvalidator(const YControlInvalidator&) = delete;
    YControlInvalidator& operator=(const YControlInvalidator&) = delete;

    // A window manager exists and there is a control.
    bool CanInvalidate() const;
    // Any thread: grows the pending rectangle (own coordinates).
    void AddDirtyRect(const YRect& rect);
    // Any thread: the whole displayed control becomes pending.
    void AddDirtyAll();
    // User-interface thread: repaints at once.
    void InvalidateFromInvalidator(const YRect& rect);
    void InvalidateAllNow();
    // The thread's look: posts the event while something is pending.
    void Process();
    // The event's handler: repaints and empties the pending rectangle.
    void OnInvalidateHandler(YOnNotifyParams* params);
    // A copy, read under the lock.
    YRect PendingRect();

    YControl* control;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> invalidateEvent;
    YRect pendingRect;
    YLock lock;
};

// The one thread of the process that looks at every invalidator every 50 ms.
// The window manager starts it and stops it.
class YControlInvalidatorThread : public YThread {
public:
    YControlInvalidatorThread() = default;
    ~YControlInvalidatorThread() override;

    static YControlInvalidatorThread& Instance();

    void Add(YControlInvalidator* invalidator);
    void Remove(YControlInvalidator* invalidator);
    int32 Count();

    YLock listLock;
    // Registration order; not owned.
    YList<YControlInvalidator*> invalidators;

protected:
    int32 Thread() override;
};
