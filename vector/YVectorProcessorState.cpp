/*
 * Finds the size of the largest data cache and reads, changes and translates the x87 and SSE
 * control state. The cache size is determined on the first request, from CPUID leaf 4 or, on
 * processors that lack it, from the leaf 2 descriptors, and then kept with its status. The
 * register helpers read the old value before they write, and the x87 functions ending in 87
 * convert between the hardware layout and the portable one. The two classification functions work
 * on the bits of a double alone.
 */
#include "vector/YVectorProcessorState.h"

#include <cstring>

#include "platform/YProcessor.h"
#include "vector/YVectorProcessor.h"

namespace YVec {

// The order matters: ownGetCacheSize returns the first entry that matches, which is the largest
// size only while the table runs from large to small. The zero descriptor ends the search and must
// stay last.
const int32_t kCacheDescriptors[] = {
    0xEC, 25165824, 0xEB, 18874368, 0x4D, 16777216, 0xEA, 12582912, 0x4C, 12582912,
    0xE4, 8388608,  0xDE, 8388608,  0x4B, 8388608,  0x47, 8388608,  0x4E, 6291456,
    0x4A, 6291456,  0xE3, 4194304,  0xDD, 4194304,  0xD8, 4194304,  0x49, 4194304,
    0x29, 4194304,  0x46, 4194304,  0x48, 3145728,  0xE2, 2097152,  0xDC, 2097152,
    0xD7, 2097152,  0xD2, 2097152,  0x25, 2097152,  0x7D, 2097152,  0x85, 2097152,
    0x45, 2097152,  0xD6, 1048576,  0xD1, 1048576,  0x23, 1048576,  0x87, 1048576,
    0x7C, 1048576,  0x78, 1048576,  0x84, 1048576,  0x44, 1048576,  0xD0, 524288,
    0x22, 524288,   0x7B, 524288,   0x80, 524288,   0x86, 524288,   0x3E, 524288,
    0x7F, 524288,   0x83, 524288,   0x43, 524288,   0x3D, 393216,   0x21, 262144,
    0x7A, 262144,   0x82, 262144,   0x3C, 262144,   0x3F, 262144,   0x42, 262144,
    0x3A, 196608,   0x79, 131072,   0x39, 131072,   0x3B, 131072,   0x41, 131072,
    0,    0,
};

namespace {
// 1 until the first determination, then its status (0, 36 or 37) for good.
int32_t g_cacheStatus = 1;
// Meaningful once the status has left 1; it is 0 when the status is a warning.
int32_t g_cacheSize = 0;
}  // namespace

void ForgetCacheSize() {
  g_cacheStatus = 1;
  g_cacheSize = 0;
}

}  // namespace YVec

namespace {

YPlatform::Processor& Cpu() { return YPlatform::CurrentProcessor(); }

// Leaf 4 is preferred where it exists, and a leaf 4 without a result does not fall back to the
// descriptors. Another vendor counts as no usable identification.
int32_t DetermineCacheSize(int32_t* size) {
  if (!ipp_has_cpuid() || ipp_max_cpuid_input() < 2 || !ipp_is_GenuineIntel()) {
    *size = 0;
    return YVec::kWarnNoCpuid;
  }
  if (ipp_max_cpuid_input() >= 4) {
    uint32_t largest = 0;
    // Type 0 normally ends the list; the bound of 32 stops the loop should it never come.
    for (uint32_t sub = 0; sub < 32; ++sub) {
      uint32_t regs[4];
      ownGetReg(regs, 4, sub);
      const uint32_t type = regs[0] & 0x1F;
      if (type == 0) break;
      if (type == 2) continue;  // instruction cache
      const uint32_t ebx = regs[1];
      // Ways, partitions, line size and sets are each stored less one. EBX 0x01C0003F and ECX 63
      // mean 8 ways, 1 partition, 64-byte lines and 64 sets: 8 * 1 * 64 * 64 = 32768 bytes.
      const uint32_t bytes = ((ebx >> 22) + 1) * (((ebx >> 12) & 0x3FF) + 1) * ((ebx & 0xFFF) + 1) * (regs[2] + 1);
      if (bytes > largest) largest = bytes;
    }
    *size = static_cast<int32_t>(largest);
    return largest == 0 ? YVec::kWarnCacheUnknown : YVec::kOk;
  }
  const int32_t found = ownGetCacheSize(YVec::kCacheDescriptors);
  *size = found < 0 ? 0 : found;
  return found < 0 ? YVec::kWarnCacheUnknown : YVec::kOk;
}

// x87 control word <-> portable value.
struct BitPair {
  uint32_t portable;
  uint16_t hardware;
};
// The x87 exception masks and the status flags occupy the same six low bits, so one table serves
// both words.
const BitPair kExceptionBits[] = {{0x1, 0x20}, {0x2, 0x10}, {0x4, 0x8}, {0x8, 0x4}, {0x10, 0x1}, {0x80000, 0x2}};

// For example 0x27F, with all exceptions masked, nearest rounding and 53-bit precision, becomes
// 0x9001F.
uint32_t PortableFromControlWord(uint16_t cw) {
  uint32_t p = 0;
  for (const BitPair& b : kExceptionBits)
    if (cw & b.hardware) p |= b.portable;
  if (cw & 0x1000) p |= 0x40000;
  p |= static_cast<uint32_t>((cw & 0xC00) >> 10) << 8;  // 0x400 -> 0x100 ... 0xC00 -> 0x300
  switch (cw & 0x300) {
    case 0x200: p |= 0x10000; break;
    case 0x000: p |= 0x20000; break;
    default: break;  // 0x300 (64-bit) and the reserved 0x100 read as 0
  }
  return p;
}

// Builds the word from zero, so hardware bits without a portable counterpart are not carried over:
// 0x9001F gives 0x23F, without the 0x40 of 0x27F.
uint16_t ControlWordFromPortable(uint32_t p) {
  uint16_t cw = 0;
  for (const BitPair& b : kExceptionBits)
    if (p & b.portable) cw |= b.hardware;
  if (p & 0x40000) cw |= 0x1000;
  cw |= static_cast<uint16_t>(((p & 0x300) >> 8) << 10);
  switch (p & 0x30000) {
    case 0x00000: cw |= 0x300; break;
    case 0x10000: cw |= 0x200; break;
    default: break;  // 0x20000 and 0x30000: 24-bit
  }
  return cw;
}

// Keeps the six exception flags and drops the rest of the status word, such as the condition codes
// and the stack top.
uint32_t PortableFromStatusWord(uint16_t sw) {
  uint32_t p = 0;
  for (const BitPair& b : kExceptionBits)
    if (sw & b.hardware) p |= b.portable;
  return p;
}

uint64_t DoubleBits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  return bits;
}

}  // namespace

extern "C" {

YVecStatus ippGetMaxCacheSizeB(int32_t* sizeBytes) {
  if (!sizeBytes) return YVec::kNullPointer;
  // A warning is remembered like a success, so a failed determination is not repeated until
  // ForgetCacheSize.
  if (YVec::g_cacheStatus == 1) {
    int32_t size = 0;
    const int32_t status = DetermineCacheSize(&size);
    YVec::g_cacheSize = size;
    YVec::g_cacheStatus = status;
  }
  *sizeBytes = YVec::g_cacheSize;
  return YVec::g_cacheStatus;
}

int32_t ownGetCacheSize(const int32_t* descriptorTable) {
  uint32_t regs[4];
  ownGetReg(regs, 2, 0);
  // The low byte of EAX must be 1, the number of leaf 2 calls needed; with another value the
  // registers are not used.
  if ((regs[0] & 0xFF) != 1) return -1;
  uint8_t bytes[16];
  int count = 0;
  for (int r = 0; r < 4; ++r) {
    // A set top bit means that the register holds no valid descriptors.
    const uint32_t value = (regs[r] & 0x80000000u) ? 0 : regs[r];
    if (value == 0) continue;
    // Byte 0 of EAX is the call count, not a descriptor, so at most 15 bytes are collected.
    for (int b = (r == 0 ? 1 : 0); b < 4; ++b) bytes[count++] = static_cast<uint8_t>(value >> (8 * b));
  }
  if (count == 0) return -1;
  // The table drives the outer loop, so size decides and not the position in the registers: with
  // 0x43 and 0x45 both present, 0x45 comes first in the table and 2097152 is returned.
  for (const int32_t* entry = descriptorTable; entry[0] != 0; entry += 2) {
    for (int i = 0; i < count; ++i)
      if (bytes[i] == entry[0]) return entry[1];
  }
  return -1;
}

uint16_t ps_set_cw_fpu(uint32_t value, uint32_t mask) {
  const uint16_t old = Cpu().GetX87ControlWord();
  // Only bits inside the mask change: 0x37F with value 0x200 and mask 0x300 becomes 0x27F.
  Cpu().SetX87ControlWord(static_cast<uint16_t>((old & ~mask) | (value & mask)));
  return old;
}

uint16_t ps_get_cw_fpu(void) { return Cpu().GetX87ControlWord(); }

uint16_t ps_get_sw_fpu(void) { return Cpu().GetX87StatusWord(); }

uint16_t ps_clear_fpu(void) {
  // Read before the clearing, which would otherwise wipe the flags to be returned.
  const uint16_t old = Cpu().GetX87StatusWord();
  Cpu().ClearX87Exceptions();
  return old;
}

uint32_t ps_set_ssx(uint32_t value, uint32_t mask) {
  const uint32_t old = Cpu().GetMxcsr();
  Cpu().SetMxcsr((old & ~mask) | (value & mask));
  return old;
}

uint32_t ps_get_ssx(void) { return Cpu().GetMxcsr(); }

uint32_t ipp_clear_ssx(void) {
  const uint32_t old = Cpu().GetMxcsr();
  // Resets the whole register, not only the flags: all exceptions masked, rounding to nearest, no
  // flush to zero.
  Cpu().SetMxcsr(0x1F80);
  return old;
}

uint16_t ipp_set_rcpc_fpu(uint32_t value, uint32_t mask) {
  const uint16_t old = Cpu().GetX87ControlWord();
  // The value is not masked here, so it must lie within the mask; the write is skipped when the
  // field already holds it.
  if ((old & mask) != value) Cpu().SetX87ControlWord(static_cast<uint16_t>((old & ~mask) | value));
  return old;
}

void ipp_set_cw_fpu(uint32_t controlWord) { Cpu().SetX87ControlWord(static_cast<uint16_t>(controlWord)); }

uint32_t ipp_set_rc_ssx(uint32_t roundingBits) {
  const uint32_t old = Cpu().GetMxcsr();
  // The bits are expected in place, within 0x6000: 0x6000 itself is rounding toward zero.
  if ((old & 0x6000) != roundingBits) Cpu().SetMxcsr((old & ~0x6000u) | roundingBits);
  return old;
}

void ipp_set_cw_ssx(uint32_t mxcsr) { Cpu().SetMxcsr(mxcsr); }

int32_t ipp_tst_daz_ssx(void) {
  // The FXSAVE layout needs 512 bytes on a 16-byte boundary and holds the mask of valid MXCSR bits
  // at byte 28. A mask of 0 stands for the default, which lacks the denormals-are-zero bit 0x40.
  alignas(16) uint8_t area[512];
  std::memset(area, 0, sizeof area);
  Cpu().SaveFloatingPointState(area);
  uint32_t mxcsrMask;
  std::memcpy(&mxcsrMask, area + 28, 4);
  return (mxcsrMask != 0 && (mxcsrMask & 0x40)) ? 1 : 0;
}

// Returns the merged new value, unlike the ps_ setters, which return the old one. With 0x37F in
// the register, value and mask 0x300 give 0x8031F; a mask of 0 leaves the portable settings
// unchanged.
uint32_t ipp_control87(uint32_t newValue, uint32_t mask) {
  Cpu().WaitX87();
  const uint32_t current = PortableFromControlWord(Cpu().GetX87ControlWord());
  const uint32_t value = (newValue & mask) | (current & ~mask);
  Cpu().SetX87ControlWord(ControlWordFromPortable(value));
  return value;
}

uint32_t ipp_status87(void) {
  Cpu().WaitX87();
  return PortableFromStatusWord(Cpu().GetX87StatusWord());
}

uint32_t ipp_clear87(void) {
  const uint32_t flags = PortableFromStatusWord(Cpu().GetX87StatusWord());
  Cpu().ClearX87Exceptions();
  return flags;
}

int32_t ipp_isnan(double value) {
  const uint64_t bits = DoubleBits(value);
  // An exponent of all ones also marks infinity; only a nonzero mantissa makes it a NaN.
  return ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0) ? 1 : 0;
}

int32_t ipp_finite(double value) {
  return (DoubleBits(value) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull ? 0 : 1;
}

}  // extern "C"
