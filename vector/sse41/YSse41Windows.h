#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// Window kernels of the SSE4.1 build. They multiply, in place, the i-th element
// from the front and the i-th from the back by the same weight, for the n pairs
// i = 0 ... n-1; they check nothing (n >= 1).
extern "C" {
// Weight i * step: four single-precision weights grown by 4 * step per block,
// or, above 640 pairs and for the left-over pairs, a running extended sum.
void p8_Bartlett32f_A6(float* first, float* last, int32_t n, float step);
// Weight (alpha + 0.5) - h - 4 alpha h^2 with h = 0.5 cos(i theta) from the
// recurrence h(i+1) = b h(i) - h(i-1), a = 0.5 cos theta, b = 2 cos theta;
// single-precision weights in blocks of four up to 512 pairs, extended
// precision above. Both end elements become +0.
void p8_Blacman32f_A6(float* first, float* last, float alpha, int32_t n, double a, double b);
// Hann weights 0.5 - 0.5 cos(i theta) for the N >> 1 pairs of an N-element
// vector, from src to dst (they may be the same); a = 0.5 cos theta,
// b = 2 cos theta, k = 2 cos 2 theta.
void p8_Hann32f_W7(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                   double a, double b, double k);
// Variants: `_2` read from a source and write a destination of N elements
// (the middle element of an odd N copied), `32fc` weight both parts of a
// complex element; the first/last pointers address the first and the last
// element. Same weights and thresholds as their in-place real models.
void p8_Bartlett32f_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                         float step);
void p8_Bartlett32fc_A6(float* first, float* last, int32_t n, float step);
void p8_Bartlett32fc_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                          float step);
void p8_Blacman32f_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, float alpha,
                        int32_t len, double a, double b);
void p8_Blacman32fc_A6(float* first, float* last, float alpha, int32_t n, double a, double b);
void p8_Blacman32fc_A6_2(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, float alpha,
                         int32_t len, double a, double b);
// Hann for complex elements (len >= 2), both parts by one weight from the
// one-step recurrence; an odd len copies the middle element.
void p8_Hann32fc_W7(const float* srcFirst, const float* srcLast, float* dstFirst, float* dstLast, int32_t len,
                    double a, double b);
YVecStatus p8_ippsWinBlackman_32f_I(float* srcDst, int32_t len, float alpha);
}
