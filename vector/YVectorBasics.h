#pragma once
#include <cstdint>

#include "vector/YVectorDispatch.h"

// Elementary vector operations. Each checks its pointers (all of them, in
// argument order: -8) before its count (-6) and writes nothing on failure.

YVEC_PRIMITIVE(YVecStatus, ippsCopy_32f, (const float* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsMove_32f, (const float* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsZero_32f, (float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsSet_32f, (float value, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsSet_64f, (double value, double* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsConvert_16s32f, (const int16_t* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsConvert_32s32f, (const int32_t* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsFlip_32f_I, (float* srcDst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsMulC_32f_I, (float value, float* srcDst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsMul_32fc,
               (const YVecComplex32f* src1, const YVecComplex32f* src2, YVecComplex32f* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsAbs_32f_I, (float* srcDst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsAbs_32f, (const float* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsMagnitude_32fc, (const YVecComplex32f* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsPhase_32fc, (const YVecComplex32f* src, float* dst, int32_t len))
YVEC_PRIMITIVE(YVecStatus, ippsDotProd_32f, (const float* src1, const float* src2, int32_t len, float* dp))
YVEC_PRIMITIVE(YVecStatus, ippiCopy_8u_C4R,
               (const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, YVecSize roiSize))
YVEC_PRIMITIVE(YVecStatus, ippiSet_8u_C4R,
               (const uint8_t value[4], uint8_t* dst, int32_t dstStep, YVecSize roiSize))

// Operations of the generic build without a dispatcher, used inside the library.
extern "C" {
YVecStatus px_ippsCopy_64f(const double* src, double* dst, int32_t len);
YVecStatus px_ippsZero_64f(double* dst, int32_t len);
YVecStatus px_ippsZero_8u(uint8_t* dst, int32_t len);

// Helpers: they check nothing; a byte count of 0 or less does nothing
// (px_DotProd_32f stores 0 for a count of 0 or less). The callers pass element
// counts converted to bytes; byte counts are 64-bit so that conversion cannot
// wrap. The set helpers store their pattern bit for bit, bytes / pattern size times.
void px_ownsCopy_8u(const uint8_t* src, uint8_t* dst, int64_t bytes);
void px_ownsSet_32s(uint32_t pattern, void* dst, int64_t bytes);
void px_ownsSet_64s(uint32_t patternLow, uint32_t patternHigh, void* dst, int64_t bytes);
void px_ownsZero_8u(uint8_t* dst, int64_t bytes);
void px_DotProd_32f(const float* src1, const float* src2, int32_t len, float* dp);
}
