#pragma once

#include <cstdint>

#include "core/YTypes.h"

class YObject;

// One attached value: with kind 2 (kOwned) the value is a YObject that the
// slot owns and deletes; with any other kind the slot owns nothing.
struct YItemSlot {
    enum : int32 { kNone = 0, kOwned = 2 };

    int32 kind = kNone;
    intptr_t value = 0;

    YItemSlot() {}
    // A slot may own its object, so copying one would delete it twice.
    YItemSlot(const YItemSlot&) = delete;
    YItemSlot& operator=(const YItemSlot&) = delete;
    ~YItemSlot() { Reset(); }

    YObject* Object() const { return reinterpret_cast<YObject*>(value); }

    // Deletes an owned object and sets the kind to 0. The value is left as it
    // was and means nothing until the slot is set again.
    void Reset();
};
