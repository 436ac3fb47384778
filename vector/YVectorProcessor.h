#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// The processor probe of the vector library and the choice of its build.
// All processor access goes through YPlatform::CurrentProcessor().
//
// Feature mask bits (only 0..11 are ever set): 0x1 MMX, 0x2 SSE, 0x4 SSE2,
// 0x8 SSE3, 0x10 SSSE3, 0x20 MOVBE, 0x40 SSE4.1, 0x80 SSE4.2, 0x100 AVX in the
// processor, 0x200 AVX enabled by the system, 0x400 AES, 0x800 PCLMULQDQ.
extern "C" {

// Chooses the build from the processor's enabled features: 0, or 20 when the
// processor lacks CPUID or is of another vendor (a build is chosen anyway).
YVecStatus ippStaticInit(void);
// Forces the build for a processor-type code: 0, or 21 for a code without a build.
YVecStatus ippStaticInitCpu(int32_t cpuCode);
// Writes the enabled features; regs (EAX, EBX, ECX, EDX, may be null) receives
// CPUID leaf 1. 36 without CPUID (tested first), -8 for a null mask location.
YVecStatus ippGetCpuFeatures(uint64_t* featuresMask, uint32_t regs[4]);
YVecStatus ippSetCpuFeaturesMask(uint64_t enabledMask);

int32_t ownGetMaskFeatures(uint32_t features[2]);
int32_t ownSetFeatureMask(uint32_t maskLow, uint32_t maskHigh);
int32_t ownGetFeature(uint32_t bitsLow, uint32_t bitsHigh);
void ownGetReg(uint32_t regs[4], uint32_t leaf, uint32_t subleaf);

int32_t ipp_has_cpuid(void);
int32_t ipp_max_cpuid_input(void);
int32_t ipp_is_GenuineIntel(void);
int32_t ipp_has_rdtsc(void);
int32_t ipp_is_mmx_extension(void);
int32_t ipp_is_ssx_extension(void);
int32_t ipp_is_wni_extension(void);
int32_t ipp_is_pni_extension(void);
int32_t ipp_is_mni_extension(void);
int32_t ipp_is_sse41_extension(void);
int32_t ipp_is_sse42_extension(void);
int32_t ipp_is_movbe(void);
int32_t ipp_is_htt_extension(void);
int32_t ipp_is_avx_extension(void);
int32_t ipp_get_cores_on_die(void);
int32_t ipp_is_em64t_extension(void);
// Fills the 23-word identification record (word 9 is left as it was).
void ipp_get_pentium_ident(int32_t ident[23]);
uint64_t ipp_get_pentium_counter(void);
}

namespace YVec {
// The marker that, found in the mask location on entry, makes
// ippGetCpuFeatures execute the leaf and sub-leaf given in regs[0] and regs[2].
extern const char kCpuidRequestMarker[9];
// Forgets the feature cache, the enabled mask and the cache-size memory, as at
// load. For tests that present several processors in one process.
void ForgetProcessorProbe();
}  // namespace YVec
