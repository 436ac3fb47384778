/*
 * Condenses CPUID leaf 1 into a feature mask and picks from it the build of the library to run.
 * ippStaticInit gets the mask through ippGetCpuFeatures and ownGetMaskFeatures and stores its
 * choice in the two jump indexes; ippStaticInitCpu sets them from a code without probing. The
 * probed features are cached once, while the enabled mask is applied at each read, so features can
 * be switched off later without a new probe. The ipp_is_ functions ask the processor anew each
 * time and see neither the cache nor the enabled mask.
 */
#include "vector/YVectorProcessor.h"

#include <cstring>

#include "platform/YProcessor.h"
#include "vector/YVectorDispatch.h"

namespace YVec {
// Eight characters, to fill the 64-bit mask word exactly; the ninth byte is the terminator and
// takes no part in the comparison.
const char kCpuidRequestMarker[9] = "YVECLEAF";
void ForgetCacheSize();  // YVectorProcessorState.cpp
}  // namespace YVec

namespace {

// Plain words, written on the start-up thread before any worker exists.
uint32_t g_features[2] = {0, 0};
// A separate flag, because a feature word of 0 is also a valid probe result.
int32_t g_featuresKnown = 0;
uint32_t g_enabledMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};

YPlatform::CpuRegisters Leaf(uint32_t leaf, uint32_t subleaf = 0) {
  return YPlatform::CurrentProcessor().Cpuid(leaf, subleaf);
}

int32_t Bit(uint32_t word, int bit) { return static_cast<int32_t>((word >> bit) & 1u); }

void SetIndexes(int32_t index, int32_t second) {
  ippJumpIndexForMergedLibs = index;
  ippJumpIndexForMergedLibsLP = second;
}

}  // namespace

// The jump indexes are not touched: the build chosen last stays in force until the next
// ippStaticInit or ippStaticInitCpu.
void YVec::ForgetProcessorProbe() {
  g_features[0] = g_features[1] = 0;
  g_featuresKnown = 0;
  g_enabledMask[0] = g_enabledMask[1] = 0xFFFFFFFFu;
  ForgetCacheSize();
}

extern "C" {

// Leaf and sub-leaf arrive by value, so a caller may pass elements of the same array that is
// overwritten here.
void ownGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subleaf) {
  const YPlatform::CpuRegisters r = Leaf(leaf, subleaf);
  regs[0] = r.eax;
  regs[1] = r.ebx;
  regs[2] = r.ecx;
  regs[3] = r.edx;
}

int32_t ipp_has_cpuid(void) { return YPlatform::CurrentProcessor().HasCpuid() ? 1 : 0; }

int32_t ipp_max_cpuid_input(void) { return static_cast<int32_t>(Leaf(0).eax); }

int32_t ipp_is_GenuineIntel(void) {
  const YPlatform::CpuRegisters r = Leaf(0);
  char vendor[12];
  // The vendor text lies in EBX, EDX, ECX, in that order, not in register order.
  std::memcpy(vendor, &r.ebx, 4);
  std::memcpy(vendor + 4, &r.edx, 4);
  std::memcpy(vendor + 8, &r.ecx, 4);
  return std::memcmp(vendor, "GenuineIntel", 12) == 0 ? 1 : 0;
}

int32_t ipp_has_rdtsc(void) { return Bit(Leaf(1).edx, 4); }
int32_t ipp_is_mmx_extension(void) { return Bit(Leaf(1).edx, 23); }
int32_t ipp_is_ssx_extension(void) { return Bit(Leaf(1).edx, 25); }
int32_t ipp_is_wni_extension(void) { return Bit(Leaf(1).edx, 26); }
int32_t ipp_is_pni_extension(void) { return Bit(Leaf(1).ecx, 0); }
int32_t ipp_is_mni_extension(void) { return Bit(Leaf(1).ecx, 9); }
int32_t ipp_is_sse41_extension(void) { return Bit(Leaf(1).ecx, 19); }
int32_t ipp_is_sse42_extension(void) { return Bit(Leaf(1).ecx, 20); }
int32_t ipp_is_movbe(void) { return Bit(Leaf(1).ecx, 22); }

int32_t ipp_is_htt_extension(void) {
  const YPlatform::CpuRegisters r = Leaf(1);
  // The flag alone does not prove several logical processors, so the count in EBX bits 16 to 23
  // must exceed 1 as well.
  return (Bit(r.edx, 28) && ((r.ebx >> 16) & 0xFFu) > 1) ? 1 : 0;
}

int32_t ipp_is_avx_extension(void) {
  const YPlatform::CpuRegisters r = Leaf(1);
  // Bit 27 says that the system has enabled XGETBV; without it, reading the extended control
  // register would fault, so this test comes first.
  if (!Bit(r.ecx, 27) || !Bit(r.ecx, 28)) return 0;
  const uint64_t xcr0 = YPlatform::CurrentProcessor().ReadExtendedControl(0);
  // Bits 1 and 2 stand for the saved XMM and YMM state, and both are needed: 0x7 gives 1, 0x3
  // gives 0.
  return (xcr0 & 0x6u) == 0x6u ? 1 : 0;
}

int32_t ipp_get_cores_on_die(void) {
  if (ipp_max_cpuid_input() < 4) return 1;
  // The field holds the count less one: EAX 0x1C000000 shifted by 26 is 7, which gives 8.
  return static_cast<int32_t>(Leaf(4, 0).eax >> 26) + 1;
}

int32_t ipp_is_em64t_extension(void) {
  // Leaf 0x80000000 returns the highest extended leaf; a smaller answer means that 0x80000001 must
  // not be interpreted.
  if (Leaf(0x80000000u).eax < 0x80000001u) return 0;
  return Bit(Leaf(0x80000001u).edx, 29);
}

void ipp_get_pentium_ident(int32_t ident[23]) {
  const YPlatform::CpuRegisters r1 = Leaf(1);
  const YPlatform::CpuRegisters r2 = Leaf(2);
  // The signature fields are stored raw, the extended ones apart in words 18 and 19. EAX
  // 0x000306A9 gives 6 in word 0, 9 in word 1, 10 in word 2, 0 in words 3 and 18, and 3 in word
  // 19.
  ident[0] = static_cast<int32_t>((r1.eax >> 8) & 0xF);
  ident[1] = static_cast<int32_t>(r1.eax & 0xF);
  ident[2] = static_cast<int32_t>((r1.eax >> 4) & 0xF);
  ident[3] = static_cast<int32_t>((r1.eax >> 12) & 0x3);
  ident[4] = static_cast<int32_t>(r1.edx);
  ident[5] = static_cast<int32_t>(r2.eax);
  ident[6] = static_cast<int32_t>(r2.edx);
  ident[7] = Bit(r1.edx, 23);
  // ident[8] is reserved and left as it was.
  ident[9] = Bit(r1.edx, 25);
  ident[10] = Bit(r1.edx, 26);
  ident[11] = (Bit(r1.edx, 28) && ((r1.ebx >> 16) & 0xFFu) > 1) ? 1 : 0;
  ident[12] = Bit(r1.ecx, 0);
  ident[13] = ipp_is_em64t_extension();
  ident[14] = Bit(r1.ecx, 9);
  ident[15] = ipp_get_cores_on_die();
  ident[16] = Bit(r1.ecx, 19);
  ident[17] = Bit(r1.ecx, 20);
  ident[18] = static_cast<int32_t>((r1.eax >> 20) & 0xFF);
  ident[19] = static_cast<int32_t>((r1.eax >> 16) & 0xF);
  ident[20] = Bit(r1.ecx, 22);
  // This is the processor's own AVX bit; unlike ipp_is_avx_extension it does not tell whether the
  // system saves the YMM state.
  ident[21] = Bit(r1.ecx, 28);
  ident[22] = Bit(r1.ecx, 27);
}

uint64_t ipp_get_pentium_counter(void) { return YPlatform::CurrentProcessor().ReadTimeStampCounter(); }

int32_t ownGetMaskFeatures(uint32_t features[2]) {
  if (!g_featuresKnown) {
    if (!ipp_has_cpuid()) return 0;  // nothing cached: a later call probes again
    uint32_t regs[4];
    ownGetReg(regs, 1, 0);
    const uint32_t ecx = regs[2], edx = regs[3];
    // Gathers scattered CPUID bits into consecutive mask bits: EDX bits 23, 25 and 26 with ECX
    // bits 0 and 9 give 0x1F.
    uint32_t f = 0;
    f |= static_cast<uint32_t>(Bit(edx, 23)) << 0;
    f |= static_cast<uint32_t>(Bit(edx, 25)) << 1;
    f |= static_cast<uint32_t>(Bit(edx, 26)) << 2;
    f |= static_cast<uint32_t>(Bit(ecx, 0)) << 3;
    f |= static_cast<uint32_t>(Bit(ecx, 9)) << 4;
    f |= static_cast<uint32_t>(Bit(ecx, 22)) << 5;
    f |= static_cast<uint32_t>(Bit(ecx, 19)) << 6;
    f |= static_cast<uint32_t>(Bit(ecx, 20)) << 7;
    f |= static_cast<uint32_t>(Bit(ecx, 28)) << 8;
    if (Bit(ecx, 27) && Bit(ecx, 28)) f |= static_cast<uint32_t>(ipp_is_avx_extension()) << 9;
    f |= static_cast<uint32_t>(Bit(ecx, 25)) << 10;
    f |= static_cast<uint32_t>(Bit(ecx, 1)) << 11;
    g_features[0] = f;
    g_features[1] = 0;
    g_featuresKnown = 1;
  }
  // Masked on the way out, so the cache keeps the full set and a wider mask can bring features
  // back.
  features[0] = g_features[0] & g_enabledMask[0];
  features[1] = g_features[1] & g_enabledMask[1];
  return 1;
}

int32_t ownSetFeatureMask(uint32_t maskLow, uint32_t maskHigh) {
  g_enabledMask[0] = maskLow;
  g_enabledMask[1] = maskHigh;
  return 1;
}

// Answers 1 when at least one of the requested bits is present and enabled. It reads the cache
// without probing, so until ownGetMaskFeatures has succeeded once the answer is 0.
int32_t ownGetFeature(uint32_t bitsLow, uint32_t bitsHigh) {
  const uint32_t low = g_features[0] & g_enabledMask[0] & bitsLow;
  const uint32_t high = g_features[1] & g_enabledMask[1] & bitsHigh;
  return (low | high) ? 1 : 0;
}

YVecStatus ippGetCpuFeatures(uint64_t* featuresMask, uint32_t regs[4]) {
  uint32_t words[2];
  if (!ownGetMaskFeatures(words)) return YVec::kWarnNoCpuid;
  if (!featuresMask) return YVec::kNullPointer;
  // The location is both input and output: its old content must be saved before the mask
  // overwrites it, or the marker would be lost.
  const uint64_t onEntry = *featuresMask;
  *featuresMask = (static_cast<uint64_t>(words[1]) << 32) | words[0];
  if (!regs) return YVec::kOk;
  uint64_t marker;
  std::memcpy(&marker, YVec::kCpuidRequestMarker, 8);
  if (onEntry == marker) {
    ownGetReg(regs, regs[0], regs[2]);
  } else {
    ownGetReg(regs, 1, 0);
  }
  return YVec::kOk;
}

YVecStatus ippSetCpuFeaturesMask(uint64_t enabledMask) {
  ownSetFeatureMask(static_cast<uint32_t>(enabledMask), static_cast<uint32_t>(enabledMask >> 32));
  return YVec::kOk;
}

YVecStatus ippStaticInit(void) {
  uint64_t features = 0;
  uint32_t regs[4] = {0, 0, 0, 0};
  if (ippGetCpuFeatures(&features, regs) != YVec::kOk) {
    SetIndexes(YVec::kBuildGeneric, 0);
  } else {
    // The mask has the disabled features removed already, so an earlier ippSetCpuFeaturesMask can
    // lower the choice.
    const uint32_t f = static_cast<uint32_t>(features);
    // Tested from the newest set down, the first match wins. For 0x3F, bit 0x40 is missing but
    // 0x20 and 0x10 are set, which gives the SSSE3 build with second index 2; without 0x20 the
    // second index is 1.
    if (f & 0x40) {
      SetIndexes(YVec::kBuildSse41, 1);
    } else if ((f & 0x20) && (f & 0x10)) {
      SetIndexes(YVec::kBuildSsse3, 2);
    } else if (f & 0x10) {
      SetIndexes(YVec::kBuildSsse3, 1);
    } else if (f & 0x8) {
      SetIndexes(YVec::kBuildSse3, 1);
    } else if (f & 0x4) {
      SetIndexes(YVec::kBuildSse2, 1);
    } else {
      SetIndexes(YVec::kBuildGeneric, 0);
    }
  }
  // The status reports only CPUID and vendor; the indexes are already set in either case.
  return (ipp_has_cpuid() && ipp_is_GenuineIntel()) ? YVec::kOk : YVec::kWarnNotPreferredCpu;
}

YVecStatus ippStaticInitCpu(int32_t cpuCode) {
  int32_t index, second = 1;
  uint64_t mask = 0;
  bool setMask = false;
  switch (cpuCode) {
    case -1: case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x10: case 0x40: case 0x60:
      index = YVec::kBuildGeneric;
      second = 0;
      break;
    case 0x06: case 0x07: case 0x09: case 0x11: case 0x41:
      index = YVec::kBuildSse2;
      break;
    case 0x08: case 0x0A: case 0x0B: case 0x20: case 0x42:
      index = YVec::kBuildSse3;
      break;
    case 0x21: case 0x22: case 0x43:
      index = YVec::kBuildSsse3;
      break;
    case 0x24:
      index = YVec::kBuildSsse3;
      second = 2;
      break;
    case 0x23: case 0x44:
      index = YVec::kBuildSse41;
      mask = 0xFFFFFFFFFFFFF37Full;  // SSE4.2, AES and PCLMULQDQ off
      setMask = true;
      break;
    case 0x25: case 0x45:
      index = YVec::kBuildSse41;
      mask = 0xFFFFFFFFFFFFF3FFull;  // AES and PCLMULQDQ off
      setMask = true;
      break;
    case 0x26: case 0x47:
      index = YVec::kBuildSse41;
      break;
    default:
      // Returns before anything is stored, so an unknown code leaves both the indexes and the
      // enabled mask as they were.
      return YVec::kWarnUnknownCpuCode;
  }
  // Codes without a mask of their own leave the current enabled mask in force.
  if (setMask) ippSetCpuFeaturesMask(mask);
  SetIndexes(index, second);
  return YVec::kOk;
}

}  // extern "C"
