#pragma once
#include <cstdint>

// Absolute-value and dot-product kernels of the SSSE3 build: they check
// nothing and need a count of at least 1.
extern "C" {
void v8_ownippsAbs_32f(const float* src, float* dst, int32_t count);
void v8_ownippsAbs_64f(const double* src, double* dst, int32_t count);
void v8_ownippsAbs_16s(const int16_t* src, int16_t* dst, int32_t count);
void v8_ownippsAbs_32s(const int32_t* src, int32_t* dst, int32_t count);
void v8_DotProd_32f(const float* a, const float* b, int32_t count, float* result);
}
