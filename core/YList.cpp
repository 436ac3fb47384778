#include "core/YList.h"

#include "core/YException.h"
#include "core/YMemory.h"

namespace YListDetail {

int32 CapacityFor(int32 n) {
    if (n <= 2)
        return n < 0 ? 0 : n;
    if (n > kMaxCount)
        ThrowOutOfMemory();
    uint32_t v = static_cast<uint32_t>(n) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32>(v + 1);
}

void* Reallocate(void* block, int32 oldSlots, int32 slots, size_t slotSize) {
    if (slots <= 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = std::realloc(block, static_cast<size_t>(slots) * slotSize);
    if (grown != nullptr)
        return grown;
    // realloc leaves the old block alone when it fails. A block that was meant to
    // shrink is still good as it is; one that cannot grow is reported.
    if (block != nullptr && slots <= oldSlots)
        return block;
    ThrowOutOfMemory();
}

void ThrowIndexOutOfRange() {
    throw YException(YString(), YString("Index out of range."), YException::kGeneral);
}

void ThrowOutOfMemory() {
    YThrowOutOfMemory();
}

}  // namespace YListDetail
