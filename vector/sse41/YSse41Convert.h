#pragma once
#include <cstdint>

// Conversion kernels of the SSE4.1 build without a dispatcher. They check
// nothing: valid pointers, distinct buffers and a length of at least 1.
//
// Float to integer: x * 2^-scaleFactor, rounded (rndMode 0 truncates, any other
// value rounds to nearest, ties to even, whatever the caller's rounding mode)
// and saturated; infinities give the ends of the range, NaNs give 0.
extern "C" {
void p8_ownippsCnvrt_32f8s_Sfs(const float* src, int8_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
void p8_ownippsCnvrt_32f8u_Sfs(const float* src, uint8_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
void p8_ownippsCnvrt_32f16s_Sfs(const float* src, int16_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
void p8_ownippsCnvrt_32f16u_Sfs(const float* src, uint16_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
void p8_ownippsCnvrt_32f32s_Sfs(const float* src, int32_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
void p8_ownippsCnvrt_64f32s_Sfs(const double* src, int32_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
}

// Half precision (binary16). rndMode 0 truncates, any other value rounds to
// nearest. Results do not depend on the position of an element.
extern "C" {
// Integers rounded (ties to even) or truncated to 11 significant bits.
void p8_ownippsCnvrt_16s16f(const int16_t* src, uint16_t* dst, int32_t len, int32_t rndMode);
// h * 2^-scaleFactor, rounded in the caller's rounding mode (or truncated) and
// saturated; NaN gives 0, the infinities the ends of the range.
void p8_ownippsCnvrt_16f16s_Asm(const uint16_t* src, int16_t* dst, int32_t len, int32_t rndMode, int32_t scaleFactor);
// Exact (subnormal halves become 0 only when the caller set denormals-are-zero).
void p8_ownippsCnvrt_16f32f(const uint16_t* src, float* dst, int32_t len);
// Rounding: nearest, ties to even, 65520 and up give infinity, NaN gives 0x7FFF
// with its sign. Truncation: finite values beyond the range give 0x7BFF with
// their sign.
void p8_ownippsCnvrt_32f16f_Asm(const float* src, uint16_t* dst, int32_t len, int32_t rndMode);
}
