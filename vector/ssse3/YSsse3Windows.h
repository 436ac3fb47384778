// Declarations only, in the build that YSsse3Name.h selects: no include guard.
#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorTypes.h"

// Window kernels of the SSE3, SSSE3 and SSE4.1 builds
// (vector/simd/YSimdWindowKernels.cpp): they check nothing and take what the
// window functions pass to them.
extern "C" {
void YV8(Bartlett32f_A6)(float* front, float* back, int32_t n, float s);
void YV8(Bartlett32f_A6_2)(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count,
                         float s);
void YV8(Bartlett32fc_A6)(YVecComplex32f* front, YVecComplex32f* back, int32_t n, float s);
void YV8(Bartlett32fc_A6_2)(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                          YVecComplex32f* dstBack, int32_t count, float s);
// The SSE3 build's Hann kernels, on the weights of the Blackman kernels.
void YV8(Hann32f_A6)(float* front, float* back, int32_t n, double halfC, double twoC);
void YV8(Hann32f_A6_2)(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, int32_t count,
                       double halfC, double twoC);
void YV8(Hann32fc_A6)(YVecComplex32f* front, YVecComplex32f* back, int32_t n, double halfC, double twoC);
void YV8(Hann32fc_A6_2)(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                        YVecComplex32f* dstBack, int32_t count, double halfC, double twoC);
void YV8(Blacman32f_A6)(float* front, float* back, float alpha, int32_t n, double halfC, double twoC);
void YV8(Blacman32f_A6_2)(const float* srcFront, const float* srcBack, float* dstFront, float* dstBack, float alpha,
                        int32_t count, double halfC, double twoC);
void YV8(Blacman32fc_A6)(YVecComplex32f* front, YVecComplex32f* back, float alpha, int32_t n, double halfC, double twoC);
void YV8(Blacman32fc_A6_2)(const YVecComplex32f* srcFront, const YVecComplex32f* srcBack, YVecComplex32f* dstFront,
                         YVecComplex32f* dstBack, float alpha, int32_t count, double halfC, double twoC);

// Hann weights 0.5 - 0.5 cos(n theta) for the len >> 1 pairs of a len-element
// vector, from src to dst (they may be the same; an odd len copies the middle
// element); a = 0.5 cos theta, b = 2 cos theta, k = 2 cos 2 theta. The
// complex form weights both parts of an element (len >= 2).
void YV8(Hann32f_W7)(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                   double a, double b, double k);
void YV8(Hann32fc_W7)(const YVecComplex32f* srcFirst, const YVecComplex32f* srcLast, YVecComplex32f* dstFirst,
                    YVecComplex32f* dstLast, int32_t len, double a, double b);
YVecStatus YV8(ippsWinBlackman_32f_I)(float* v, int32_t len, float alpha);
}
