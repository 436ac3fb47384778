#include "vector/sse2/YSse2Name.h"
// Once per build (see vector/sse2/YSse2Name.h).
#if (YW7_SSE3 && !defined(YFFT_SSE2_LARGE_T7)) || (!YW7_SSE3 && !defined(YFFT_SSE2_LARGE_W7))
#if YW7_SSE3
#define YFFT_SSE2_LARGE_T7
#else
#define YFFT_SSE2_LARGE_W7
#endif
#include <cstdint>

#include "vector/sse2/fft/YSse2FftSpec.h"

// Complex transforms of 2^L points, L = kLargeFrom..26: a bit reversal (tiled
// past kLargeFrom), then rows by the radix-4 passes and the remaining stages
// on blocks of columns gathered into the work buffer. Rows longer than the
// build's longest radix-4 row are split again the same way (a deeper level).
extern "C" {
void YW7(ipps_getSizesTwd_Large_32f)(int length, int* tableBytes, int* initBytes, int* workBytes);
uint8_t* YW7(ipps_initTabTwd_Large_32f)(YW7_SPEC* spec, int length, const float* sine, int sineOrder,
                                      uint8_t* destination, uint8_t* scratch);
void YW7(ipps_cFftFwd_Large_32fc)(const YW7_SPEC* spec, const float* src, float* dst, int length, uint8_t* work);
void YW7(ipps_cFftInv_Large_32fc)(const YW7_SPEC* spec, const float* src, float* dst, int length, uint8_t* work);
void YW7(ipps_cFftFwd_LargeLevel_32fc)(const YW7_SPEC* spec, float* data, int length, int level, uint8_t* work);
void YW7(ipps_cFftInv_LargeLevel_32fc)(const YW7_SPEC* spec, float* data, int length, int level, uint8_t* work);

// Column passes on split four-lane data: count blocks of four quarters (or
// two halves) of l elements; twiddle groups of 24 (or 8) floats per four lanes.
void YW7(ipps_cFftFwd_Fact4_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
void YW7(ipps_cFftInv_Fact4_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
void YW7(ipps_cFftFwd_Fact2_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
void YW7(ipps_cFftInv_Fact2_32fc)(const float* src, float* dst, int l, int count, const float* twiddles);
// Row r of width complex elements (a multiple of 8) at source + r * stride
// elements, copied to or from consecutive places in the buffer.
void YW7(ipps_cFft_BlkMerge_32fc)(const float* src, float* buffer, int stride, int rows, int width);
void YW7(ipps_cFft_BlkSplit_32fc)(float* dst, const float* buffer, int stride, int rows, int width, int convert);
void YW7(ipps_crFft_BlkMerge_32f)(const float* srcRe, const float* srcIm, float* bufferRe, float* bufferIm, int stride,
                                int rows, int width);
void YW7(ipps_crFft_BlkSplit_32f)(float* dstRe, float* dstIm, const float* bufferRe, const float* bufferIm, int stride,
                                int rows, int width);
}

namespace YW7_FFT {
// The first length (log2) each build gives to these transforms: 2^16
// points in the SSE2 build, 2^17 in the SSE3 build, whose radix-4 passes go
// one length further. Real transforms of order up to kLargeFrom are radix-4.
constexpr int kLargeFrom = YW7_SSE3 ? 17 : 16;
// log2 of the row count (K1) and of a column block's element count (K2) for
// 2^length points; 0 outside 16..30.
int LargeRowBits(int length);
int LargeBlockBits(int length);
}  // namespace YW7_FFT
#endif
