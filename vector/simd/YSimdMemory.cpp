// Memory blocks, the cache size query and the checked copy, move, fill,
// zero and flip entry points of every processor build: each entry point
// checks its arguments and hands the bytes to its own build's kernel.
#include <cstdint>
#include <cstring>

#include "platform/YProcessor.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorBits.h"
#include "vector/YVectorMemory.h"
#include "vector/simd/YSimdKernels.h"
#include "vector/simd/YSimdOps.h"

namespace {

// Leaf-2 descriptor bytes of caches of 512 KiB and more, largest first, each
// with its size code: code c means (c >> 4) << ((c & 15) + 18) bytes.
const uint8_t kCacheDescriptors[][2] = {
    {0xEC, 0xC3}, {0xEB, 0x93}, {0x4D, 0x16}, {0xEA, 0x34}, {0x4C, 0x34}, {0xE4, 0x15}, {0xDE, 0x15}, {0x4B, 0x15},
    {0x47, 0x15}, {0x4E, 0x33}, {0x4A, 0x33}, {0xE3, 0x14}, {0xDD, 0x14}, {0xD8, 0x14}, {0x49, 0x14}, {0x29, 0x14},
    {0x46, 0x14}, {0x48, 0x32}, {0xE2, 0x13}, {0xDC, 0x13}, {0xD7, 0x13}, {0xD2, 0x13}, {0x25, 0x13}, {0x7D, 0x13},
    {0x85, 0x13}, {0x45, 0x13}, {0xD6, 0x12}, {0xD1, 0x12}, {0x23, 0x12}, {0x87, 0x12}, {0x7C, 0x12}, {0x78, 0x12},
    {0x84, 0x12}, {0x44, 0x12}, {0xD0, 0x11}, {0x22, 0x11}, {0x7B, 0x11}, {0x80, 0x11}, {0x86, 0x11}, {0x3E, 0x11},
    {0x7F, 0x11}, {0x83, 0x11}, {0x43, 0x11}};

}  // namespace

extern "C" uint8_t* YSIMD(ippsMalloc_8u)(int32_t length) {
  return length <= 0 ? nullptr : static_cast<uint8_t*>(ippMalloc(length));
}

extern "C" void YSIMD(ippsFree)(void* block) { ippFree(block); }

// Only a GenuineIntel processor whose leaf 2 needs one call is asked; a
// register with bit 31 set holds no descriptors. Asked again at every call.
extern "C" int64_t YSIMD_CACHE_SIZE() {
  const YPlatform::Processor& cpu = YPlatform::CurrentProcessor();
  if (!cpu.HasCpuid()) return 0;
  const YPlatform::CpuRegisters vendor = cpu.Cpuid(0, 0);
  if (vendor.ebx != 0x756E6547u || vendor.edx != 0x49656E69u || vendor.ecx != 0x6C65746Eu) return 0;
  const YPlatform::CpuRegisters leaf = cpu.Cpuid(2, 0);
  if ((leaf.eax & 0xFF) != 1) return 0;
  uint8_t bytes[16];
  int count = 0;
  const uint32_t regs[4] = {leaf.eax, leaf.ebx, leaf.ecx, leaf.edx};
  for (int r = 0; r < 4; ++r) {
    if (regs[r] & 0x80000000u) continue;
    for (int b = (r == 0 ? 1 : 0); b < 4; ++b) bytes[count++] = static_cast<uint8_t>(regs[r] >> (8 * b));
  }
  for (const auto& entry : kCacheDescriptors) {
    for (int i = 0; i < count; ++i) {
      if (bytes[i] == entry[0]) return static_cast<int64_t>(entry[1] >> 4) << ((entry[1] & 15) + 18);
    }
  }
  return 0;
}

namespace {

inline const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
inline uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

}  // namespace

extern "C" YVecStatus YSIMD(ippsCopy_8u)(const uint8_t* src, uint8_t* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsCopy_8u)(src, dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsCopy_32f)(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsCopy_8u)(Bytes(src), Bytes(dst), static_cast<int64_t>(len) * 4);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsCopy_64f)(const double* src, double* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsCopy_8u)(Bytes(src), Bytes(dst), static_cast<int64_t>(len) * 8);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsMove_32f)(const float* src, float* dst, int32_t len) {
  if (!src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD_MOVE_8U(Bytes(src), Bytes(dst), static_cast<int64_t>(len) * 4);
  return YVec::kOk;
}

// The value travels as its bit pattern, so a NaN's payload is kept.
extern "C" YVecStatus YSIMD(ippsSet_32f)(float value, float* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsSet_32s)(YVecBits::Bits(value), dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsSet_64f)(double value, double* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsSet_64s)(YVecBits::Bits(value), dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsZero_8u)(uint8_t* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsZero_8u)(dst, len);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsZero_32f)(float* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsZero_8u)(Bytes(dst), static_cast<int64_t>(len) * 4);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsZero_64f)(double* dst, int32_t len) {
  if (!dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsZero_8u)(Bytes(dst), static_cast<int64_t>(len) * 8);
  return YVec::kOk;
}

extern "C" YVecStatus YSIMD(ippsFlip_32f_I)(float* srcDst, int32_t len) {
  if (!srcDst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  YSIMD(ownsFlip_32f_I_W7)(srcDst, len);
  return YVec::kOk;
}
