#pragma once
#include <cstdint>

// Extreme-value kernels of the SSE4.1 build (no checks; len >= 1). Floating
// results follow the rule of the API searches: a NaN first element is the
// result, later NaNs are passed over, and the first of equal values wins.
extern "C" {
void p8_ownippsMax_32f(const float* src, int32_t len, float* max);
void p8_ownippsMin_32f(const float* src, int32_t len, float* min);
void p8_ownippsMax_64f(const double* src, int32_t len, double* max);
void p8_ownippsMin_64f(const double* src, int32_t len, double* min);
void p8_ownippsMax_16s(const int16_t* src, int32_t len, int16_t* max);
void p8_ownippsMin_16s(const int16_t* src, int32_t len, int16_t* min);
void p8_MiniMax_32f_W7(const float* src, int32_t len, float* min, float* max);
void p8_MiniMax_64f_W7(const double* src, int32_t len, double* min, double* max);
void p8_MiniMax_16s_W7(const int16_t* src, int32_t len, int16_t* min, int16_t* max);
void p8_MiniMax_8u_W7(const uint8_t* src, int32_t len, uint8_t* min, uint8_t* max);
void p8_MiniMax_16u_W7(const uint16_t* src, int32_t len, uint16_t* min, uint16_t* max);
void p8_MiniMax_32s_W7(const int32_t* src, int32_t len, int32_t* min, int32_t* max);
// The extreme and the position of its first occurrence.
void p8_ownsMinIndx_64f_W7(const double* src, int32_t len, double* min, int32_t* index);
void p8_ownsMaxIndx_64f_W7(const double* src, int32_t len, double* max, int32_t* index);
// Extremes of a block (len a positive multiple of 8).
void p8_ownsMinFind_32f_W7(const float* src, int32_t len, float* min);
void p8_ownsMaxFind_32f_W7(const float* src, int32_t len, float* max);
void p8_ownsMinFind_16s_W7(const int16_t* src, int32_t len, int16_t* min);
void p8_ownsMaxFind_16s_W7(const int16_t* src, int32_t len, int16_t* max);
// Position of the first element equal to *value bit for bit; the value must
// occur (there is no length).
int32_t p8_ownsIndx_32f_W7(const float* src, const float* value);
int32_t p8_ownsIndx_16s_W7(const int16_t* src, const int16_t* value);
}
