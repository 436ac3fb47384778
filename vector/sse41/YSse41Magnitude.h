#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Magnitude and phase kernels of the SSE4.1 build (no checks; len >= 1).
// Float results: the root of the sum of squares (or the angle) in double,
// rounded once. Scaled integer results: root * 2^-scaleFactor rounded to
// nearest (ties to even, whatever the caller's rounding mode) and saturated at
// the type's maximum. Complex sources are interleaved, real part first.
extern "C" {
void p8_ownippsMagn_32fc32f(const YVecComplex32f* src, float* dst, int32_t len);
void p8_ownippsMagn_32f(const float* re, const float* im, float* dst, int32_t len);
void p8_ownippsMagn_64fc64f(const double* src, double* dst, int32_t len);
void p8_ownippsMagn_64f(const double* re, const double* im, double* dst, int32_t len);
void p8_ownippsMagn_16sc32f(const int16_t* src, float* dst, int32_t len);
void p8_ownippsMagn_16sc16s_Sfs_ASM(const int16_t* src, int16_t* dst, int32_t len, int32_t scaleFactor);
void p8_ownippsMagn_16s_Sfs_ASM(const int16_t* re, const int16_t* im, int16_t* dst, int32_t len, int32_t scaleFactor);
void p8_ownippsMagn_32sc32s_Sfs_ASM(const int32_t* src, int32_t* dst, int32_t len, int32_t scaleFactor);
void p8_Pase_32fc_A6(const YVecComplex32f* src, float* dst, int32_t len);
void p8_Pase_32f_A6(const float* re, const float* im, float* dst, int32_t len);
}
