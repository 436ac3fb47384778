// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorTypes.h"
#include "vector/ssse3/YSsse3Convert.h"
#include "vector/ssse3/YSsse3Memory.h"
#include "vector/ssse3/YSsse3Windows.h"

// Internal functions of the SSSE3 build that its own families call (with the
// memory helpers, conversion and window kernels of the headers above). They
// check nothing and need a count of at least 1.
extern "C" {
void YV8_MOVE_8U(const uint8_t* src, uint8_t* dst, int64_t bytes);
void YV8(ownippsAbs_32f)(const float* src, float* dst, int32_t count);
void YV8(ownippsAbs_64f)(const double* src, double* dst, int32_t count);
void YV8(ownippsAbs_16s)(const int16_t* src, int16_t* dst, int32_t count);
void YV8(ownippsAbs_32s)(const int32_t* src, int32_t* dst, int32_t count);
void YV8(ownsFlip_8u_I_W7)(uint8_t* v, int32_t count);
void YV8(ownsFlip_16u_I_W7)(uint16_t* v, int32_t count);
void YV8(ownsFlip_32f_I_W7)(float* v, int32_t count);
void YV8(DotProd_32f)(const float* a, const float* b, int32_t count, float* result);
}

// Kernels only the SSE3 build has: the in-place double absolute value and the
// real-by-complex dot product.
#ifdef YSSSE3_AS_SSE3
extern "C" {
void YV8(ownippsAbs_64f_I)(double* srcDst, int32_t count);
void YV8(DotProd_32f32fc)(const float* a, const YVecComplex32f* b, int32_t count, YVecComplex32f* result);
}
#endif

extern "C" {

YVecStatus YV8(ippsMulC_32f)(const float* src, float value, float* dst, int32_t len);
void YV8(ownsMulC_32f)(const float* src, float value, float* dst, int32_t len);
void YV8(ownsMulC_32f_I)(float value, float* srcDst, int32_t len);
void YV8(ownsMul_32fc)(const YVecComplex32f* a, const YVecComplex32f* b, YVecComplex32f* dst, int32_t len);
void YV8(ownsMul_32fc_I)(const YVecComplex32f* src, YVecComplex32f* srcDst, int32_t len);

void YV8(owniCopy8uas)(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t rowBytes,
                      int32_t rows);
void YV8(owniCopy_8u_C1_W7)(const uint8_t* src, uint8_t* dst, int32_t bytes, int streaming);
void YV8(owniSet_8u_C4_W7)(const uint8_t* pattern32, uint8_t* dst, int32_t bytes, int streaming);
}

extern "C" {
void YV8(ownippsMax_32f)(const float* src, int32_t len, float* result);
void YV8(ownippsMin_32f)(const float* src, int32_t len, float* result);
void YV8(MiniMax_32f_W7)(const float* src, int32_t len, float* min, float* max);
}

extern "C" {
void YV8(ownippsMagn_32fc32f)(const YVecComplex32f* src, float* dst, int32_t len);
void YV8(Pase_32fc_A6)(const YVecComplex32f* src, float* dst, int32_t len);
void YV8(Pase_32f_A6)(const float* re, const float* im, float* dst, int32_t len);
}

extern "C" {
int32_t YV8(vmlsError)(int32_t code, int32_t index, const float* src1, const float* src2, float* dst1, float* dst2,
                     const char* context);
int32_t YV8(vmldError)(int32_t code, int32_t index, const double* src1, const double* src2, double* dst1, double* dst2,
                     const char* context);
}


extern "C" {
void YV8(ownippsMagn_32f)(const float* re, const float* im, float* dst, int32_t len);
void YV8(ownippsMagn_64fc64f)(const double* src, double* dst, int32_t len);
void YV8(ownippsMagn_64f)(const double* re, const double* im, double* dst, int32_t len);
void YV8(ownippsMagn_16sc32f)(const int16_t* src, float* dst, int32_t len);
void YV8(ownippsMagn_16sc16s_Sfs_ASM)(const int16_t* src, int16_t* dst, int32_t len, int32_t scale);
void YV8(ownippsMagn_16s_Sfs_ASM)(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t scale);
void YV8(ownippsMagn_32sc32s_Sfs_ASM)(const int32_t* src, int32_t* dst, int32_t len, int32_t scale);
}

extern "C" {
void YV8(ownippsMax_64f)(const double* s, int32_t len, double* r);
void YV8(ownippsMin_64f)(const double* s, int32_t len, double* r);
void YV8(ownippsMax_16s)(const int16_t* s, int32_t len, int16_t* r);
void YV8(ownippsMin_16s)(const int16_t* s, int32_t len, int16_t* r);
void YV8(MiniMax_64f_W7)(const double* s, int32_t len, double* min, double* max);
void YV8(MiniMax_16s_W7)(const int16_t* s, int32_t len, int16_t* min, int16_t* max);
void YV8(MiniMax_8u_W7)(const uint8_t* s, int32_t len, uint8_t* min, uint8_t* max);
void YV8(MiniMax_16u_W7)(const uint16_t* s, int32_t len, uint16_t* min, uint16_t* max);
void YV8(MiniMax_32s_W7)(const int32_t* s, int32_t len, int32_t* min, int32_t* max);
void YV8(ownsMaxIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index);
void YV8(ownsMinIndx_64f_W7)(const double* s, int32_t len, double* value, int32_t* index);
void YV8(ownsMaxFind_32f_W7)(const float* block, int32_t count, float* r);
void YV8(ownsMinFind_32f_W7)(const float* block, int32_t count, float* r);
int32_t YV8(ownsIndx_32f_W7)(const float* block, const float* value);
int32_t YV8(ownsMaxFind_16s_W7)(const int16_t* block, int32_t count);
int32_t YV8(ownsMinFind_16s_W7)(const int16_t* block, int32_t count);
int32_t YV8(ownsIndx_16s_W7)(const int16_t* block, int32_t value);
}

extern "C" {
void YV8(owniSet_8u_C1_W7)(const uint8_t* pattern16, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_8u_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_16s_C1_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_16s_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_16s_C4_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_32f_C3_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniSet_32f_C4_W7)(const uint8_t* pattern, uint8_t* d, int32_t n, int streaming);
void YV8(owniCopy8u_AC4_W7)(const uint8_t* s, uint8_t* d, int32_t bytes);
void YV8(owniCopy16s_AC4_W7)(const int16_t* s, int16_t* d, int32_t elements);
void YV8(owniCopy8u_C1C4_W7)(const uint8_t* s, uint8_t* d, int32_t pixels);
void YV8(owniCopy8u_C4C1_W7)(const uint8_t* s, uint8_t* d, int32_t pixels);
}

extern "C" {
void YV8(owniCopy_8u_C1M_W7)(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_8u_C1M_W7)(const uint8_t* pattern16, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_8u_C3M_W7)(const uint8_t* s, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_8u_C3M_W7)(const uint8_t* pattern24, uint8_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_16s_C1M_W7)(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_16s_C1M_W7)(const int16_t* pattern8, int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_16s_C3M_W7)(const int16_t* s, int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_16s_C3M_W7)(const int16_t value[3], int16_t* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_32f_C1M_W7)(const float* s, float* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_32f_C1M_W7)(const float* value, float* d, int32_t count, const uint8_t* mask);
void YV8(owniCopy_32f_C3M_W7)(const float* s, float* d, int32_t count, const uint8_t* mask);
void YV8(owniSet_32f_C3M_W7)(const float* pattern24, float* d, int32_t count, const uint8_t* mask);
}
