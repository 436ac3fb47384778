#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Internal functions of the SSE3 build that its own families call. They check
// nothing and need a count of at least 1, except the public helpers below
// (t7_ippsMalloc_8u … t7_ippsZero_8u), which check like every public function.
extern "C" {
uint8_t* t7_ippsMalloc_8u(int32_t length);
void t7_ippsFree(void* block);
YVecStatus t7_ippsCopy_64f(const double* src, double* dst, int32_t len);
YVecStatus t7_ippsCopy_8u(const uint8_t* src, uint8_t* dst, int32_t len);
YVecStatus t7_ippsZero_64f(double* dst, int32_t len);
YVecStatus t7_ippsZero_8u(uint8_t* dst, int32_t len);

// Largest cache the processor's descriptor bytes name, in bytes; 0 when the
// vendor or the descriptors give none. Asked again at every call.
int64_t t7_ownsCacheSize();

void* t7_ownsCopy_8u(const uint8_t* src, uint8_t* dst, int64_t bytes);
void t7_ownsMove_8u_W7(const uint8_t* src, uint8_t* dst, int64_t bytes);
void* t7_ownsZero_8u(uint8_t* dst, int64_t bytes);
void* t7_ownsSet_16u(uint16_t value, void* dst, int32_t count);
void* t7_ownsSet_32s(uint32_t value, void* dst, int32_t count);
void* t7_ownsSet_64s(uint64_t value, void* dst, int32_t count);
void* t7_ownsSet_64sc(uint64_t re, uint64_t im, void* dst, int32_t count);

void t7_ownippsAbs_32f(const float* src, float* dst, int32_t count);
void t7_ownippsAbs_64f(const double* src, double* dst, int32_t count);
void t7_ownippsAbs_64f_I(double* srcDst, int32_t count);
void t7_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t count);
void t7_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t count);
void t7_ownsFlip_8u_I_W7(uint8_t* v, int32_t count);
void t7_ownsFlip_16u_I_W7(uint16_t* v, int32_t count);
void t7_ownsFlip_32f_I_W7(float* v, int32_t count);
void t7_DotProd_32f(const float* a, const float* b, int32_t count, float* result);
void t7_DotProd_32f32fc(const float* a, const YVecComplex32f* b, int32_t count, YVecComplex32f* result);
}

extern "C" {
void t7_ownippsCnvrt_8s32f(const int8_t* src, float* dst, int32_t len);
void t7_ownippsCnvrt_8u32f(const uint8_t* src, float* dst, int32_t len);
void t7_ownippsCnvrt_16s32f(const int16_t* src, float* dst, int32_t len);
void t7_ownippsCnvrt_16u32f(const uint16_t* src, float* dst, int32_t len);
void t7_ownippsCnvrt_32s32f(const int32_t* src, float* dst, int32_t len);
void t7_ownippsCnvrt_32s64f(const int32_t* src, double* dst, int32_t len);

YVecStatus t7_ippsMulC_32f(const float* src, float value, float* dst, int32_t len);
void t7_ownsMulC_32f(const float* src, float value, float* dst, int32_t len);
void t7_ownsMulC_32f_I(float value, float* srcDst, int32_t len);
void t7_ownsMul_32fc(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* dst, int32_t len);
void t7_ownsMul_32fc_I(const YVecComplex32f* src, YVecComplex32f* srcDst, int32_t len);

void t7_owniCopy_8u_C1_W7(const uint8_t* src, uint8_t* dst, int32_t bytes, int streaming);
void t7_owniSet_8u_C4_W7(const uint8_t* pattern32, uint8_t* dst, int32_t bytes, int streaming);
}

extern "C" {
void t7_ownippsMax_32f(const float* src, int32_t len, float* result);
void t7_ownippsMin_32f(const float* src, int32_t len, float* result);
void t7_MiniMax_32f_W7(const float* src, int32_t len, float* min, float* max);
}

extern "C" {
void t7_ownippsMagn_32fc32f(const YVecComplex32f* src, float* dst, int32_t len);
void t7_Pase_32fc_A6(const YVecComplex32f* src, float* dst, int32_t len);
void t7_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len);
}

extern "C" {
YVecStatus t7_ippsWinBlackman_32f_I(float* v, int32_t len, float alpha);
void t7_Bartlett32f_A6(float* front, float* back, int32_t n, float s);
void t7_Bartlett32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count,
                         float s);
void t7_Bartlett32fc_A6(YVecComplex32f* front, YVecComplex32f* back, int32_t n, float s);
void t7_Bartlett32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                          YVecComplex32f* dstBack, int32_t count, float s);
void t7_Hann32f_A6(float* front, float* back, int32_t n, double halfC, double twoC);
void t7_Hann32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count,
                     double halfC, double twoC);
void t7_Hann32fc_A6(YVecComplex32f* front, YVecComplex32f* back, int32_t n, double halfC, double twoC);
void t7_Hann32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                      YVecComplex32f* dstBack, int32_t count, double halfC, double twoC);
void t7_Blacman32f_A6(float* front, float* back, float alpha, int32_t n, double halfC, double twoC);
void t7_Blacman32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, float alpha,
                        int32_t count, double halfC, double twoC);
void t7_Blacman32fc_A6(YVecComplex32f* front, YVecComplex32f* back, float alpha, int32_t n, double halfC, double twoC);
void t7_Blacman32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                         YVecComplex32f* dstBack, float alpha, int32_t count, double halfC, double twoC);
}

extern "C" {
int32_t t7_vmlsError(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,
                     const char* context);
int32_t t7_vmldError(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,
                     const char* context);
}

#include <emmintrin.h>
extern "C" {
__m128 t7_ownsScaleMul_32f(int32_t scale);
void t7_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t round, int32_t scale);
void t7_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t round, int32_t scale);
void t7_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t round, int32_t scale);
void t7_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t round, int32_t scale);
void t7_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t round, int32_t scale);
void t7_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t round, int32_t scale);
void t7_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t round);
void t7_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len);
void t7_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t round);
void t7_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t round, int32_t scale);
}

extern "C" {
void t7_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len);
void t7_ownippsMagn_16sc32f(const int16_t* src, float* dst, int32_t len);
void t7_ownippsMagn_16sc16s_Sfs_ASM(const int16_t* src, int16_t* dst, int32_t len, int32_t scale);
void t7_ownippsMagn_16s_Sfs_ASM(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t scale);
void t7_ownippsMagn_32sc32s_Sfs_ASM(const int32_t* src, int32_t* dst, int32_t len, int32_t scale);
}

extern "C" {
void t7_ownippsMax_64f(const double* s, int32_t len, double* r);
void t7_ownippsMin_64f(const double* s, int32_t len, double* r);
void t7_ownippsMax_16s(const int16_t* s, int32_t len, int16_t* r);
void t7_ownippsMin_16s(const int16_t* s, int32_t len, int16_t* r);
void t7_MiniMax_64f_W7(const double* s, int32_t len, double* min, double* max);
void t7_MiniMax_16s_W7(const int16_t* s, int32_t len, int16_t* min, int16_t* max);
void t7_MiniMax_8u_W7(const uint8_t* s, int32_t len, uint8_t* min, uint8_t* max);
void t7_MiniMax_16u_W7(const uint16_t* s, int32_t len, uint16_t* min, uint16_t* max);
void t7_MiniMax_32s_W7(const int32_t* s, int32_t len, int32_t* min, int32_t* max);
void t7_ownsMaxIndx_64f_W7(const double* s, int32_t len, double* value, int32_t* index);
void t7_ownsMinIndx_64f_W7(const double* s, int32_t len, double* value, int32_t* index);
void t7_ownsMaxFind_32f_W7(const float* block, int32_t count, float* r);
void t7_ownsMinFind_32f_W7(const float* block, int32_t count, float* r);
int32_t t7_ownsIndx_32f_W7(const float* block, const float* value);
int32_t t7_ownsMaxFind_16s_W7(const int16_t* block, int32_t count);
int32_t t7_ownsMinFind_16s_W7(const int16_t* block, int32_t count);
int32_t t7_ownsIndx_16s_W7(const int16_t* block, int32_t value);
}

extern "C" {
void t7_owniSet_8u_C1_W7(const uint8_t* pattern16, uint8_t* d, int32_t n, int streaming);
void t7_owniSet_8u_C3_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void t7_owniSet_16s_C1_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void t7_owniSet_16s_C3_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void t7_owniSet_16s_C4_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void t7_owniSet_32f_C3_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void t7_owniSet_32f_C4_W7(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void t7_owniCopy8u_AC4_W7(const uint8_t* s, uint8_t* d, int32_t bytes);
void t7_owniCopy16s_AC4_W7(const int16_t* s, int16_t* d, int32_t elements);
void t7_owniCopy8u_C1C4_W7(const uint8_t* s, uint8_t* d, int32_t pixels);
void t7_owniCopy8u_C4C1_W7(const uint8_t* s, uint8_t* d, int32_t pixels);
}

extern "C" {
void t7_owniCopy_8u_C1M_W7(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);
void t7_owniSet_8u_C1M_W7(const uint8_t* pattern16, uint8_t* d, int32_t count, const uint8_t* mask);
void t7_owniCopy_8u_C3M_W7(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);
void t7_owniSet_8u_C3M_W7(const uint8_t* pattern24, uint8_t* d, int32_t count, const uint8_t* mask);
void t7_owniCopy_16s_C1M_W7(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);
void t7_owniSet_16s_C1M_W7(const int16_t* pattern8, int16_t* d, int32_t count, const uint8_t* mask);
void t7_owniCopy_16s_C3M_W7(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);
void t7_owniSet_16s_C3M_W7(const int16_t value[3], int16_t* d, int32_t count, const uint8_t* mask);
void t7_owniCopy_32f_C1M_W7(const float* s, float* d, int32_t count, const uint8_t* mask);
void t7_owniSet_32f_C1M_W7(const float* value, float* d, int32_t count, const uint8_t* mask);
void t7_owniCopy_32f_C3M_W7(const float* s, float* d, int32_t count, const uint8_t* mask);
void t7_owniSet_32f_C3M_W7(const float* pattern24, float* d, int32_t count, const uint8_t* mask);
}
