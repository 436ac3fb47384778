#pragma once
#include <cstdint>

#include "vector/sse3/fft/YFftSse3Spec.h"

// Complex transforms of 2^L points, L = 17..26: a bit reversal (tiled from
// L = 18), then
// rows of at most 2^16 points by the radix-4 passes and the remaining stages
// on blocks of columns gathered into the work buffer. Rows longer than 2^16
// points are split again the same way (a deeper level).
extern "C" {
void t7_ipps_getSizesTwd_Large_32f(int length, int* tableBytes, int* initBytes, int* workBytes);
uint8_t* t7_ipps_initTabTwd_Large_32f(T7RealFftSpec* spec, int length, const float* sine, int sineOrder,
                                      uint8_t* destination, uint8_t* scratch);
void t7_ipps_cFftFwd_Large_32fc(const T7RealFftSpec* spec, const float* src, float* dst, int length, uint8_t* work);
void t7_ipps_cFftInv_Large_32fc(const T7RealFftSpec* spec, const float* src, float* dst, int length, uint8_t* work);
void t7_ipps_cFftFwd_LargeLevel_32fc(const T7RealFftSpec* spec, float* data, int length, int level, uint8_t* work);
void t7_ipps_cFftInv_LargeLevel_32fc(const T7RealFftSpec* spec, float* data, int length, int level, uint8_t* work);

// Column passes on split four-lane data: count blocks of four quarters (or
// two halves) of l elements; twiddle groups of 24 (or 8) floats per four lanes.
void t7_ipps_cFftFwd_Fact4_32fc(const float* src, float* dst, int l, int count, const float* twiddles);
void t7_ipps_cFftInv_Fact4_32fc(const float* src, float* dst, int l, int count, const float* twiddles);
void t7_ipps_cFftFwd_Fact2_32fc(const float* src, float* dst, int l, int count, const float* twiddles);
void t7_ipps_cFftInv_Fact2_32fc(const float* src, float* dst, int l, int count, const float* twiddles);
// Row r of width complex elements (a multiple of 8) at source + r * stride
// elements, copied to or from consecutive places in the buffer.
void t7_ipps_cFft_BlkMerge_32fc(const float* src, float* buffer, int stride, int rows, int width);
void t7_ipps_cFft_BlkSplit_32fc(float* dst, const float* buffer, int stride, int rows, int width, int convert);
void t7_ipps_crFft_BlkMerge_32f(const float* srcRe, const float* srcIm, float* bufferRe, float* bufferIm, int stride,
                                int rows, int width);
void t7_ipps_crFft_BlkSplit_32f(float* dstRe, float* dstIm, const float* bufferRe, const float* bufferIm, int stride,
                                int rows, int width);
}

namespace YFftSse3 {
// log2 of the row count (K1) and of a column block's element count (K2) for
// 2^length points; 0 outside 16..30.
int LargeRowBits(int length);
int LargeBlockBits(int length);
}  // namespace YFftSse3
