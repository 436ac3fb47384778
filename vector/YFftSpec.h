#pragma once
#include <cstdint>

// Header of a real-transform specification: 21 words of 32 bits at a 32-byte
// boundary of its block, the tables behind it. Table words hold byte offsets
// from the header (0 when the order has no such table), so the block keeps the
// same sizes and layout on every pointer width.
struct FFTSpec_R_32f {
  int32_t id;
  int32_t order;
  int32_t forwardScaled;
  int32_t inverseScaled;
  float scale;
  int32_t hint;
  int32_t workSize;
  int32_t owned;
  int32_t reserved9;
  uint32_t bitReversal;
  uint32_t radix4;
  uint32_t blocked;
  uint32_t reserved13;
  uint32_t forwardRecombination;
  uint32_t inverseRecombination;
  uint32_t levelRadix4[3];
  uint32_t levelColumns[3];
};
static_assert(sizeof(FFTSpec_R_32f) == 84, "the FFT header is 21 words");

namespace YFft {

constexpr int32_t kSpecId = 6;

// Tables behind a record, this header or a build's own record of that size.
template <class T, class Spec>
inline T* TableAt(const Spec* spec, uint32_t offset) {
  return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(spec)) + offset);
}

template <class Spec>
inline uint32_t OffsetOf(const Spec* spec, const void* table) {
  return uint32_t(reinterpret_cast<const char*>(table) - reinterpret_cast<const char*>(spec));
}

}  // namespace YFft
