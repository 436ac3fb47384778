#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Bartlett and Blackman window kernels of the SSSE3 build: they check nothing
// and take what the window functions pass to them.
extern "C" {
void v8_Bartlett32f_A6(float* front, float* back, int32_t n, float s);
void v8_Bartlett32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count,
                         float s);
void v8_Bartlett32fc_A6(YVecComplex32f* front, YVecComplex32f* back, int32_t n, float s);
void v8_Bartlett32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                          YVecComplex32f* dstBack, int32_t count, float s);
void v8_Blacman32f_A6(float* front, float* back, float alpha, int32_t n, double halfC, double twoC);
void v8_Blacman32f_A6_2(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, float alpha,
                        int32_t count, double halfC, double twoC);
void v8_Blacman32fc_A6(YVecComplex32f* front, YVecComplex32f* back, float alpha, int32_t n, double halfC, double twoC);
void v8_Blacman32fc_A6_2(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                         YVecComplex32f* dstBack, float alpha, int32_t count, double halfC, double twoC);
}
