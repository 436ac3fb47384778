/*
 * Hands out 32-byte aligned blocks cut from larger malloc blocks. The raw pointer sits just below
 * each block, where ippFree finds it, so only blocks from here may be freed here.
 */
#include "vector/YVectorMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
constexpr uintptr_t kAlignment = 32;
// Room for the back-pointer plus the worst-case alignment shift.
constexpr uintptr_t kSlack = sizeof(void*) + kAlignment - 1;

// Blocks still granted before ippMalloc refuses; negative: no limit.
std::atomic<int32_t> gGrantsLeft{-1};

// The exchange loop keeps concurrent callers from taking the count below 0, which would mean no
// limit.
bool Refused() {
  int32_t left = gGrantsLeft.load(std::memory_order_relaxed);
  while (left > 0 && !gGrantsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left == 0;
}
}  // namespace

void YVec::FailAllocationsAfter(int32_t grants) { gGrantsLeft.store(grants < 0 ? -1 : grants); }

extern "C" void* ippMalloc(int32_t length) {
  if (length <= 0) return nullptr;
  if (Refused()) return nullptr;
  void* raw = std::malloc(static_cast<size_t>(length) + kSlack + 1);
  if (!raw) return nullptr;
  // With 8-byte pointers the slack is 39: raw address 16 gives 55, masked to 32, and the raw
  // pointer goes to 24.
  uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + kSlack) & ~(kAlignment - 1);
  std::memcpy(reinterpret_cast<void*>(block - sizeof(void*)), &raw, sizeof(void*));
  return reinterpret_cast<void*>(block);
}

extern "C" void ippFree(void* block) {
  if (!block) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
  std::free(raw);
}

extern "C" uint8_t* px_ippsMalloc_8u(int32_t length) {
  if (length <= 0) return nullptr;
  return static_cast<uint8_t*>(ippMalloc(length));
}

extern "C" void px_ippsFree(void* block) { ippFree(block); }
