#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// The largest data cache, and small helpers over the x87 and SSE control and
// status registers and the classification of doubles. All processor access
// goes through YPlatform::CurrentProcessor().
//
// Portable floating-point control value of ipp_control87, ipp_status87 and
// ipp_clear87: 0x1 inexact, 0x2 underflow, 0x4 overflow, 0x8 division by zero,
// 0x10 invalid, 0x80000 denormal (masked in the control value, raised in the
// status value); rounding field 0x300 (0 nearest, 0x100 down, 0x200 up,
// 0x300 toward zero); precision field 0x30000 (0 64-bit mantissa, 0x10000
// 53-bit, 0x20000 24-bit); 0x40000 affine infinity.
extern "C" {

// Size in bytes of the largest data cache: 0 found; 36 no usable CPUID
// information; 37 size unknown (size 0); -8 null location. Determined once.
YVecStatus ippGetMaxCacheSizeB(int32_t* sizeBytes);
// The size of the largest cache that CPUID leaf 2 names, from a table of
// {descriptor, size} pairs ended by a zero descriptor; -1 when none.
int32_t ownGetCacheSize(const int32_t* descriptorTable);

uint16_t ps_set_cw_fpu(uint32_t value, uint32_t mask);
uint16_t ps_get_cw_fpu(void);
uint16_t ps_get_sw_fpu(void);
uint16_t ps_clear_fpu(void);
uint32_t ps_set_ssx(uint32_t value, uint32_t mask);
uint32_t ps_get_ssx(void);
uint32_t ipp_clear_ssx(void);
uint16_t ipp_set_rcpc_fpu(uint32_t value, uint32_t mask);
void ipp_set_cw_fpu(uint32_t controlWord);
uint32_t ipp_set_rc_ssx(uint32_t roundingBits);
void ipp_set_cw_ssx(uint32_t mxcsr);
int32_t ipp_tst_daz_ssx(void);
uint32_t ipp_control87(uint32_t newValue, uint32_t mask);
uint32_t ipp_status87(void);
uint32_t ipp_clear87(void);
int32_t ipp_isnan(double value);
int32_t ipp_finite(double value);
}

namespace YVec {
// The leaf-2 descriptor table: {descriptor, size in bytes} by decreasing size,
// ended by {0, 0}.
extern const int32_t kCacheDescriptors[];
}  // namespace YVec
