// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include <emmintrin.h>

#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/YSsse3SimdKernels.h"

// Conversion kernels of the SSSE3 build beside the integer-to-float ones
// every build has: they check nothing and need a count of at least 1.
extern "C" {
__m128 YV8(ownsScaleMul_32f)(int32_t scale);
void YV8(ownippsCnvrt_32f8s_Sfs)(const float* src, int8_t* dst, int32_t len, int32_t round, int32_t scale);
void YV8(ownippsCnvrt_32f8u_Sfs)(const float* src, uint8_t* dst, int32_t len, int32_t round, int32_t scale);
void YV8(ownippsCnvrt_32f16s_Sfs)(const float* src, int16_t* dst, int32_t len, int32_t round, int32_t scale);
void YV8(ownippsCnvrt_32f16u_Sfs)(const float* src, uint16_t* dst, int32_t len, int32_t round, int32_t scale);
void YV8(ownippsCnvrt_32f32s_Sfs)(const float* src, int32_t* dst, int32_t len, int32_t round, int32_t scale);
void YV8(ownippsCnvrt_64f32s_Sfs)(const double* src, int32_t* dst, int32_t len, int32_t round, int32_t scale);
void YV8(ownippsCnvrt_16s16f)(const int16_t* src, uint16_t* dst, int32_t len, int32_t round);
void YV8(ownippsCnvrt_16f32f)(const uint16_t* src, float* dst, int32_t len);
void YV8(ownippsCnvrt_32f16f_Asm)(const float* src, uint16_t* dst, int32_t len, int32_t round);
void YV8(ownippsCnvrt_16f16s_Asm)(const uint16_t* src, int16_t* dst, int32_t len, int32_t round, int32_t scale);
}
