/*
 * Deletes an owned object once, since clearing the kind ends ownership.
 */
#include "core/YItemSlot.h"

#include "core/YObject.h"

void YItemSlot::Reset() {
    if (kind == kOwned && value != 0)
        delete Object();
    kind = kNone;
}
