#pragma once

#include <cstddef>

#include "core/YTypes.h"

class YObject;

// Allocation that reports exhaustion with YException "Out of memory.".
void* YAllocate(int32 size);
// Frees a block from YAllocate or YReallocate; a null pointer throws.
void YRelease(void* block);
// Size 0 releases, a null block allocates, otherwise grows or shrinks;
// on failure the old block stays allocated and YException is thrown.
void* YReallocate(void* block, int32 size);

// Throws YException "Out of memory." (code 0); for every allocation in the
// library that finds the heap exhausted.
[[noreturn]] void YThrowOutOfMemory();

// Plain forwarders to the C library.
void* YSystemAlloc(size_t size);
void YSystemFree(void* block);
void* YSystemRealloc(void* block, size_t size);

// Deletes the object when it is not null; the first two arguments are ignored.
void YSafeDelete(void* unused1, void* unused2, YObject* object);

// The memory functions handed to libraries that the module loads.
// The two last entries take nothing and do nothing; they keep the layout.
struct YMemoryInterface {
    void* (*allocate)(int32 size);
    void (*release)(void* block);
    void* (*reallocate)(void* block, int32 size);
    void (*reserved1)();
    void (*reserved2)();
};

const YMemoryInterface& YGetMemoryInterface();
