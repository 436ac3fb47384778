/*
 * Fills and empties the slots of a message record and deletes the objects it owns. The setters
 * check the index before they touch a slot, so a bad one throws and changes nothing; replacing a
 * value goes through Release.
 */
#include "app/YServiceParams.h"

#include "core/YException.h"

YServiceParams::YServiceParams() {
    for (Slot& slot : slots_)
        slot = {kEmpty, 0};
}

YServiceParams::YServiceParams(intptr_t v0, intptr_t v1, intptr_t v2, intptr_t v3) {
    const intptr_t values[kSlots] = {v0, v1, v2, v3};
    for (int32 i = 0; i < kSlots; ++i)
        slots_[i] = {kValue, values[i]};
}

YServiceParams::~YServiceParams() {
    for (int32 i = kSlots - 1; i >= 0; --i)
        Release(i);
}

int32 YServiceParams::Checked(int32 index) {
    if (index < 0 || index >= kSlots)
        throw YException(YString(), YString("Service parameter slot out of range."), YException::kInvalidArgument);
    return index;
}

// Expects an index already checked. Emptying the slot afterwards keeps a second Release from
// deleting the object again.
void YServiceParams::Release(int32 index) {
    Slot& slot = slots_[index];
    if (slot.kind == kOwned)
        delete reinterpret_cast<YObject*>(slot.value);
    slot = {kEmpty, 0};
}

void YServiceParams::SetValue(int32 index, intptr_t value) {
    Release(Checked(index));
    slots_[index] = {kValue, value};
}

void YServiceParams::SetOwned(int32 index, YObject* object) {
    // Handing a slot the object it already owns keeps it alive.
    if (slots_[Checked(index)].kind == kOwned && slots_[index].value == reinterpret_cast<intptr_t>(object))
        return;
    Release(index);
    // Each owning slot deletes its object, so no two slots may own the same one.
    slots_[index] = {kOwned, reinterpret_cast<intptr_t>(object)};
}

void YServiceParams::SetEmpty(int32 index) { Release(Checked(index)); }
