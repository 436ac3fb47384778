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
