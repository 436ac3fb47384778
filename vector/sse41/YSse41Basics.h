#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Functions of the SSE4.1 build that no dispatcher reaches: its allocator,
// its copy and zero variants and the kernels behind its API functions.
// Kernels check nothing; their callers pass valid pointers and positive counts.
extern "C" {
uint8_t* p8_ippsMalloc_8u(int32_t length);
void p8_ippsFree(void* block);

YVecStatus p8_ippsCopy_64f(const double* src, double* dst, int32_t len);
YVecStatus p8_ippsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t len);
YVecStatus p8_ippsZero_64f(double* dst, int32_t len);
YVecStatus p8_ippsZero_8u(uint8_t* dst, int32_t len);

// Source times a constant: 1.0 copies, +-0.0 zeroes (infinities and NaNs
// included), anything else multiplies. -8 for a null pointer, -6 for len <= 0.
YVecStatus p8_ippsMulC_32f(const float* src, float value, float* dst, int32_t len);
void p8_ownsMulC_32f(const float* src, float value, float* dst, int32_t len);
void p8_ownsMulC_32f_I(float value, float* srcDst, int32_t len);

// Byte copier for ranges that do not overlap; returns dst.
uint8_t* p8_ownsCopy_8u(const uint8_t* src, uint8_t* dst, int64_t bytes);
// Fill kernels: the pattern stored bit for bit, bytes / pattern size times.
void p8_ownsSet_32s(uint32_t pattern, void* dst, int64_t bytes);
void p8_ownsSet_64s(uint32_t patternLow, uint32_t patternHigh, void* dst, int64_t bytes);
void p8_ownsZero_8u(uint8_t* dst, int64_t bytes);
// Fills count 2-byte elements / count 16-byte elements (first half, then second
// half); return dst.
uint16_t* p8_ownsSet_16u(uint16_t value, uint16_t* dst, int32_t count);
void* p8_ownsSet_64sc(uint64_t firstHalf, uint64_t secondHalf, void* dst, int32_t count);
// Copies bytes correctly however the two ranges overlap.
void p8_ownsMove_8u(const uint8_t* src, uint8_t* dst, int64_t bytes);
// Reverse the order of len elements in place.
void p8_ownsFlip_32f_I_W7(float* srcDst, int32_t len);
void p8_ownsFlip_16u_I_W7(uint16_t* srcDst, int32_t len);
void p8_ownsFlip_8u_I_W7(uint8_t* srcDst, int32_t len);
// Complex products a[i] * b[i] into dst; the _I form writes into b.
void p8_ownsMul_32fc(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* dst, int32_t len);
void p8_ownsMul_32fc_I(const YVecComplex32f* src, YVecComplex32f* srcDst, int32_t len);

void p8_ownippsAbs_32f(const float* src, float* dst, int32_t len);
void p8_ownippsAbs_64f(const double* src, double* dst, int32_t len);
void p8_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t len);
void p8_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t len);

void p8_ownippsCnvrt_16s32f(const int16_t* src, float* dst, int32_t len);
void p8_ownippsCnvrt_32s32f(const int32_t* src, float* dst, int32_t len);
void p8_ownippsCnvrt_8s32f(const int8_t* src, float* dst, int32_t len);
void p8_ownippsCnvrt_8u32f(const uint8_t* src, float* dst, int32_t len);
void p8_ownippsCnvrt_16u32f(const uint16_t* src, float* dst, int32_t len);
void p8_ownippsCnvrt_32s64f(const int32_t* src, double* dst, int32_t len);

// Dot product of len >= 1 elements in single precision; its grouping of the
// sums follows the vectors' alignment, so results may differ in the last bits
// between equal vectors at other addresses.
void p8_DotProd_32f(const float* a, const float* b, int32_t len, float* dp);
}
