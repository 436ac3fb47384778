#pragma once

#include <cstdint>

#include "core/YObject.h"
#include "core/YTypes.h"

// The parameter record of a named-service call and of a plug-in message:
// four slots, each empty, a plain value (an integer, a flag, a C text or an
// object the record does not own) or an object the record owns and deletes.
// Values are pointer-sized.
class YServiceParams {
public:
    enum Kind : int32 { kEmpty = 0, kValue = 1, kOwned = 2 };
    static constexpr int32 kSlots = 4;

    struct Slot {
        int32 kind;
        intptr_t value;
    };

    // Every slot empty.
    YServiceParams();
    // Every slot a plain value: the given ones from slot 0, then 0.
    explicit YServiceParams(intptr_t v0, intptr_t v1 = 0, intptr_t v2 = 0, intptr_t v3 = 0);
    YServiceParams(const YServiceParams&) = delete;
    YServiceParams& operator=(const YServiceParams&) = delete;
    // Deletes the owned objects, last slot first.
    ~YServiceParams();

    // Assigning a slot first deletes an object it owns.
    void SetValue(int32 index, intptr_t value);
    void SetPointer(int32 index, const void* pointer) { SetValue(index, reinterpret_cast<intptr_t>(pointer)); }
    void SetOwned(int32 index, YObject* object);
    void SetEmpty(int32 index);

    int32 Kind(int32 index) const { return slots_[Checked(index)].kind; }
    intptr_t Value(int32 index) const { return slots_[Checked(index)].value; }
    // The slot's value read as a C text (null stays null).
    const char* Text(int32 index) const { return reinterpret_cast<const char*>(Value(index)); }

private:
    static int32 Checked(int32 index);
    void Release(int32 index);

    Slot slots_[kSlots];
};
