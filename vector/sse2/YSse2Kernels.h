#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"
#include "vector/simd/YSimdKernels.h"

// Functions of the SSE2 build that no dispatch table reaches: the memory
// functions, the direct-call entry points and the build's kernels, with the
// kernels every build has (vector/simd/YSimdKernels.h). Kernels never test
// their arguments; counts are 1 or more.
YSIMD_DECLARE_KERNELS(w7)

extern "C" {

// Size in bytes of the largest cache named by CPUID leaf 2 on a GenuineIntel
// processor that needs one call of that leaf; 0 when it gives no size.
int64_t w7_ownGetCacheSize(void);

void w7_ownsMove_8u_W7(const uint8_t* src, uint8_t* dst, int64_t bytes);

void w7_ownsFlip_8u_W7(const uint8_t* src, uint8_t* dst, int32_t len);
void w7_ownsFlip_16u_W7(const uint16_t* src, uint16_t* dst, int32_t len);
void w7_ownsFlip_32f_W7(const float* src, float* dst, int32_t len);

}  // extern "C"

extern "C" {
void* w7_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int64_t bytes, int32_t streaming);
void* w7_owniSet_8u_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
}

extern "C" {
void w7_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t roundMode, int32_t sf);
void w7_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t roundMode, int32_t sf);
}

// Half precision travels as its 16-bit pattern.
extern "C" {
void w7_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len);
void w7_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t roundMode);
void w7_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t roundMode);
void w7_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t roundMode, int32_t sf);
}

extern "C" {
void w7_DotProd_32f(const float* a, const float* b, int32_t n, float* pDp);
void w7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t n, YVecComplex32f* pDp);
void w7_DotProd_32fc(const YVecComplex32f* a, const YVecComplex32f* b, int32_t n, YVecComplex32f* pDp);
}

extern "C" {
void w7_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len);
void w7_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len);
}

extern "C" {
int32_t w7_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,
                     const char* name);
int32_t w7_vmldError(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,
                     const char* name);
// The logarithm's and the square root's error hooks: they pass their
// arguments on to w7_vmlsError and return its result.
int32_t w7_ownsLog10Error_32f(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                              float* dst2, const char* name);
int32_t w7_ownsSqrtError_32f(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1,
                             float* dst2, const char* name);
// One element of the vector math functions, ordinary or exceptional: the
// result; a warning goes to *status and through the error hook, with the
// element's index and the arrays of the call.
float w7_ownsLog10Elem_32f(float x, int32_t index, const float* src, float* dst, int32_t* status);
float w7_ownsSqrtElem_32f(float x, int32_t index, const float* src, float* dst, int32_t* status);
float w7_ownsPowElem_32f(float x, float y, int32_t index, const float* src1, const float* src2, float* dst,
                         int32_t* status);
// The power's special argument pairs (a zero, infinite or NaN operand, or a
// negative base with a non-integer exponent).
float w7_ownsPowSpecial_32f(float x, float y, int32_t index, const float* src1, const float* src2, float* dst,
                            int32_t* status);
}

extern "C" {
int32_t w7_ownippsMax_16s(const int16_t* src, int32_t len, int16_t* pOut);
int32_t w7_ownippsMin_16s(const int16_t* src, int32_t len, int16_t* pOut);
void w7_ownsMaxIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex);
void w7_ownsMinIndx_64f_W7(const double* src, int32_t len, double* pValue, int32_t* pIndex);
}

// Image kernels of other layouts; a fill pattern is the pixel repeated.
extern "C" {
void w7_owniSet_8u_C1_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_8u_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_16s_C1_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_16s_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_16s_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_32f_C3_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniSet_32f_C4_W7(const uint8_t* pattern, uint8_t* dst, int64_t bytes, int32_t streaming);
void w7_owniCopy8u_AC4_W7(const uint8_t* src, uint8_t* dst, int32_t values);
void w7_owniCopy16s_AC4_W7(const int16_t* src, int16_t* dst, int32_t values);
void w7_owniCopy8u_C1C4_W7(const uint8_t* src, uint8_t* dst, int32_t pixels);
void w7_owniCopy8u_C4C1_W7(const uint8_t* src, uint8_t* dst, int32_t pixels);
void w7_owniCopy_8u_C1M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_8u_C1M_W7(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_8u_C3M_W7(const uint8_t* src, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_8u_C3M_W7(const uint8_t* value, uint8_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_16s_C1M_W7(const int16_t* src, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_16s_C1M_W7(int16_t value, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_16s_C3M_W7(const int16_t* src, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_16s_C3M_W7(const int16_t* value, int16_t* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_32f_C1M_W7(const float* src, float* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_32f_C1M_W7(float value, float* dst, int32_t pixels, const uint8_t* mask);
void w7_owniCopy_32f_C3M_W7(const float* src, float* dst, int32_t pixels, const uint8_t* mask);
void w7_owniSet_32f_C3M_W7(const float* value, float* dst, int32_t pixels, const uint8_t* mask);
}
