#pragma once
#include <cstdint>

#include "vector/YFftSpec.h"

// The SSE3 build's record for a real transform: 21 words at a 32-byte
// boundary of the caller's block, its tables behind it in the same block.
// Table words hold byte offsets from the record (0 when absent), so the block
// has the same sizes on every pointer width. It travels through the public
// interface as FFTSpec_R_32f, which has the same size and identifier word.
struct T7RealFftSpec {
  int32_t id;
  int32_t order;
  int32_t forwardScaled;
  int32_t inverseScaled;
  float scale;
  int32_t hint;
  int32_t workSize;
  int32_t owned;
  uint32_t bitReversal;
  uint32_t radix4;
  uint32_t realRecombination;
  uint32_t ccsRecombination;
  uint32_t columns[3];
  int32_t reserved[6];
};
static_assert(sizeof(T7RealFftSpec) == 84, "the record is 21 words");
static_assert(sizeof(T7RealFftSpec) == sizeof(FFTSpec_R_32f), "both builds use records of one size");

namespace YFftSse3 {
constexpr int32_t kSpecId = 6;
template <class T>
inline T* At(const T7RealFftSpec* spec, uint32_t offset) {
  return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(spec)) + offset);
}
inline uint32_t OffsetOf(const T7RealFftSpec* spec, const void* table) {
  return uint32_t(reinterpret_cast<const char*>(table) - reinterpret_cast<const char*>(spec));
}
}  // namespace YFftSse3
