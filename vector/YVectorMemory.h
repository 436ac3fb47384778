#pragma once
#include <cstdint>

// Aligned blocks of the vector library: 32-byte aligned, the address that
// malloc returned kept in the pointer-sized word just before the block.
extern "C" {
// A block of at least `length` bytes, or null when length <= 0 or malloc fails.
void* ippMalloc(int32_t length);
// Releases a block of ippMalloc; null does nothing.
void ippFree(void* block);
// The generic build's allocator: null for length <= 0, else ippMalloc.
uint8_t* px_ippsMalloc_8u(int32_t length);
void px_ippsFree(void* block);
}

namespace YVec {
// Test hook: ippMalloc grants `grants` more blocks and then refuses every
// request until the hook is set again; a negative value switches it off (the
// state at load). It lets tests reach the out-of-memory statuses.
void FailAllocationsAfter(int32_t grants);
}  // namespace YVec
