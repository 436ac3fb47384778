#pragma once

#include "core/YException.h"

// Drawer calls that may allocate or reach the vector library run guarded:
// a YException is swallowed, any other exception becomes the diagnostic
// "SYSTEM EXCEPTION! {context}" for the debug log, and the call returns
// normally, so one failed primitive never ends a paint.
void YLogSystemException(const char* context);

template <class Body>
void YGuardedDraw(const char* context, Body&& body) {
    try {
        body();
    } catch (const YException&) {
    } catch (...) {
        YLogSystemException(context);
    }
}
