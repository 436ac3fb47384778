/*
 * Wraps the C heap so that bad sizes and exhaustion surface as YException instead of null
 * pointers, and offers the same functions as a table for loaded libraries. The YSystem functions
 * bypass these checks and hand back what the C library returns.
 */
#include "core/YMemory.h"

#include <cstdlib>

#include "core/YException.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTranslation.h"

namespace {

void DoNothing() {}

// Entries are matched by position, so their order must follow YMemoryInterface.
const YMemoryInterface kMemoryInterface = {
    YAllocate, YRelease, YReallocate, DoNothing, DoNothing,
};

[[noreturn]] void ThrowInvalidSize() {
    throw YException(YString(), YString("Invalid memory block size."), YException::kInvalidArgument);
}

}  // namespace

void YThrowOutOfMemory() {
    throw YException(YString(), YTranslate(YString("Out of memory."), YString()), YException::kGeneral);
}

const YMemoryInterface& YGetMemoryInterface() {
    return kMemoryInterface;
}

void* YAllocate(int32 size) {
    // Must come before the cast, which would turn -1 into an enormous size.
    if (size < 0)
        ThrowInvalidSize();
    void* block = std::malloc(static_cast<size_t>(size));
    if (!block)
        YThrowOutOfMemory();
    return block;
}

void YRelease(void* block) {
    if (!block)
        throw YException(YString(), YString("NULL cannot be released."), YException::kGeneral);
    std::free(block);
}

void* YReallocate(void* block, int32 size) {
    if (size < 0)
        ThrowInvalidSize();
    const YMemoryInterface& table = YGetMemoryInterface();
    if (size == 0) {
        if (block)
            table.release(block);
        return nullptr;
    }
    if (!block)
        return table.allocate(size);
    // The result goes into its own variable, since on failure realloc returns null and block is
    // still allocated.
    void* grown = std::realloc(block, static_cast<size_t>(size));
    if (!grown)
        YThrowOutOfMemory();
    return grown;
}

void* YSystemAlloc(size_t size) {
    return std::malloc(size);
}

void YSystemFree(void* block) {
    std::free(block);
}

void* YSystemRealloc(void* block, size_t size) {
    return std::realloc(block, size);
}

void YSafeDelete(void*, void*, YObject* object) {
    delete object;
}
