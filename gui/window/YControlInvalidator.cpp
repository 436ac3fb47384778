/*
 * Gathers repaint requests for a control into one rectangle and carries them over to the
 * user-interface thread. Requests made between two passes merge in pendingRect, so a burst of
 * small changes costs one repaint. The background thread walks the registered invalidators, and
 * Process fires an event for those with something pending. The event's handler then takes the
 * rectangle and invalidates the control. Two locks are involved: lock guards one pending
 * rectangle, listLock guards the list of invalidators.
 */
#include "gui/window/YControlInvalidator.h"

#include <algorithm>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"
#include "gui/window/YWindows.h"

namespace {

// Corners are inclusive: right equal to left is one pixel wide, so right below left means empty.
const YRect kNothing = {0, 0, -1, -1};

// The diagnostic is composed and dropped: the debug log keeps nothing.
void TraceSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}

}  // namespace

YControlInvalidator::YControlInvalidator(YControl* target) : control(target), pendingRect(kNothing) {
    try {
        YControlInvalidatorThread::Instance().Add(this);
        invalidateEvent.AddHandler(this, &YControlInvalidator::OnInvalidateHandler);
    } catch (const YException&) {
    } catch (...) {
        TraceSystemException("YControlInvalidator::YControlInvalidator");
    }
}

YControlInvalidator::~YControlInvalidator() {
    try {
        // Remove needs listLock, which the thread holds for a whole pass. Once it returns, no
        // Process call on this object is running or can begin.
        YControlInvalidatorThread::Instance().Remove(this);
    } catch (const YException&) {
    } catch (...) {
        TraceSystemException("YControlInvalidator::~YControlInvalidator");
    }
}

bool YControlInvalidator::CanInvalidate() const { return YGlobalWindows != nullptr && control != nullptr; }

void YControlInvalidator::AddDirtyRect(const YRect& rect) {
    if (!CanInvalidate())
        return;
    YSynchronizerScope held(&lock);
    // An empty rectangle must be replaced, not merged: {0, 0, -1, -1} merged with {40, 30, 59, 49}
    // would give {0, 0, 59, 49} and repaint far too much.
    if (pendingRect.IsEmpty()) {
        pendingRect = rect;
    } else if (!rect.IsEmpty()) {
        // The result is the bounding box, including the area between the two: {10, 10, 19, 19} and
        // {40, 30, 59, 49} become {10, 10, 59, 49}.
        pendingRect = {std::min(pendingRect.left, rect.left), std::min(pendingRect.top, rect.top),
                       std::max(pendingRect.right, rect.right), std::max(pendingRect.bottom, rect.bottom)};
    }
}

void YControlInvalidator::AddDirtyAll() {
    if (!CanInvalidate())
        return;
    YSynchronizerScope held(&lock);
    // Replaces whatever was pending. A control of 200 by 100 gives {0, 0, 199, 99}; one of zero
    // size gives an empty rectangle, so nothing is fired for it.
    pendingRect = {0, 0, control->DisplayedWidth() - 1, control->DisplayedHeight() - 1};
}

// Bypasses pendingRect: a rectangle already waiting there stays and is still repainted later.
void YControlInvalidator::InvalidateFromInvalidator(const YRect& rect) {
    if (CanInvalidate())
        control->InvalidateRect(rect);
}

void YControlInvalidator::InvalidateAllNow() {
    if (CanInvalidate())
        control->Invalidate();
}

YRect YControlInvalidator::PendingRect() {
    YSynchronizerScope held(&lock);
    return pendingRect;
}

void YControlInvalidator::Process() {
    try {
        YRect pending = PendingRect();
        // This look does not empty the rectangle; only the handler does. If the handler has not
        // run by the next pass, the event is fired again.
        if (pending.IsEmpty())
            return;
        YWindows* windows = YGlobalWindows;
        // Without a window manager nobody would drain the event: posting
        // it would run the handler here, off the user-interface thread.
        if (windows == nullptr)
            return;
        YOnNotifyParams record = {windows, nullptr};
        invalidateEvent.Fire(&record);
        if (windows->windowSystem != nullptr)
            windows->windowSystem->RequestWake();
    } catch (const YException&) {
    } catch (...) {
        TraceSystemException("YControlInvalidator::Process");
    }
}

void YControlInvalidator::OnInvalidateHandler(YOnNotifyParams*) {
    try {
        if (control == nullptr)
            return;
        YRect taken;
        {
            // Copy and reset share one lock, or a request arriving between them would be lost. The
            // scope ends before the control is called, so other threads can add requests
            // meanwhile.
            YSynchronizerScope held(&lock);
            taken = pendingRect;
            pendingRect = kNothing;
        }
        // Empty when an earlier firing has already taken the rectangle.
        if (!taken.IsEmpty())
            control->InvalidateRect(taken);
    } catch (const YException&) {
    } catch (...) {
        TraceSystemException("YControlInvalidator::OnInvalidateHandler");
    }
}

// --- The thread ------------------------------------------------------------------

YControlInvalidatorThread::~YControlInvalidatorThread() {
    Terminate();
    // The loop must have ended before the list is cleared, because it reads the list. Clearing
    // drops the pointers only.
    WaitFor(kYWaitForever);
    invalidators.Clear();
}

YControlInvalidatorThread& YControlInvalidatorThread::Instance() {
    // Lives as long as the process, like the other process-wide objects.
    static YControlInvalidatorThread* instance = new YControlInvalidatorThread();
    return *instance;
}

void YControlInvalidatorThread::Add(YControlInvalidator* invalidator) {
    YSynchronizerScope held(&listLock);
    invalidators.Add(invalidator);
}

void YControlInvalidatorThread::Remove(YControlInvalidator* invalidator) {
    YSynchronizerScope held(&listLock);
    for (int32 i = 0; i < invalidators.count; ++i) {
        if (invalidators.items[i] == invalidator) {
            invalidators.Delete(i);
            return;
        }
    }
}

int32 YControlInvalidatorThread::Count() {
    YSynchronizerScope held(&listLock);
    return invalidators.count;
}

int32 YControlInvalidatorThread::Thread() {
    try {
        for (;;) {
            if (IsTerminated())
                return 0;
            {
                YSynchronizerScope held(&listLock);
                // The lock covers the whole pass, so no invalidator can be removed while its
                // Process runs. Process catches its own exceptions, so one failing control does
                // not end the loop.
                for (int32 i = 0; i < invalidators.count; ++i)
                    invalidators.items[i]->Process();
            }
            Sleep(50);
        }
    } catch (const YException&) {
        return 0;
    } catch (...) {
        TraceSystemException("YControlInvalidatorThread::Thread");
        return 0;
    }
}
