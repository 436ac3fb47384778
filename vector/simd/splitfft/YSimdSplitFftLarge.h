// Complex transforms of 2^L points of the split-layout real transform, L =
// kLargeFrom..26: a bit reversal (tiled past kLargeFrom), then rows by the
// radix-4 passes and the remaining stages on blocks of columns gathered into
// the work buffer. Rows longer than the build's longest radix-4 row are split
// again the same way (a deeper level). Declared once:
// YSIMD_DECLARE_SPLIT_FFT_LARGE(w7) declares w7_....
#pragma once
#include <cstdint>

#include "vector/simd/splitfft/YSimdSplitFftSpec.h"

// Then the column passes on split four-lane data: count blocks of four
// quarters (or two halves) of l elements; twiddle groups of 24 (or 8) floats
// per four lanes. Last, row r of width complex elements (a multiple of 8) at
// source + r * stride elements, copied to or from consecutive places in the buffer.
#define YSIMD_DECLARE_SPLIT_FFT_LARGE(prefix)                                                                       \
  extern "C" {                                                                                                      \
  void prefix##_ipps_getSizesTwd_Large_32f(int length, int* tableBytes, int* initBytes, int* workBytes);            \
  uint8_t* prefix##_ipps_initTabTwd_Large_32f(YSplitFftSpec* spec, int length, const float* sine, int sineOrder,    \
                                              uint8_t* destination, uint8_t* scratch);                              \
  void prefix##_ipps_cFftFwd_Large_32fc(const YSplitFftSpec* spec, const float* src, float* dst, int length,        \
                                        uint8_t* work);                                                             \
  void prefix##_ipps_cFftInv_Large_32fc(const YSplitFftSpec* spec, const float* src, float* dst, int length,        \
                                        uint8_t* work);                                                             \
  void prefix##_ipps_cFftFwd_LargeLevel_32fc(const YSplitFftSpec* spec, float* data, int length, int level,         \
                                             uint8_t* work);                                                        \
  void prefix##_ipps_cFftInv_LargeLevel_32fc(const YSplitFftSpec* spec, float* data, int length, int level,         \
                                             uint8_t* work);                                                        \
  void prefix##_ipps_cFftFwd_Fact4_32fc(const float* src, float* dst, int l, int count, const float* twiddles);     \
  void prefix##_ipps_cFftInv_Fact4_32fc(const float* src, float* dst, int l, int count, const float* twiddles);     \
  void prefix##_ipps_cFftFwd_Fact2_32fc(const float* src, float* dst, int l, int count, const float* twiddles);     \
  void prefix##_ipps_cFftInv_Fact2_32fc(const float* src, float* dst, int l, int count, const float* twiddles);     \
  void prefix##_ipps_cFft_BlkMerge_32fc(const float* src, float* buffer, int stride, int rows, int width);          \
  void prefix##_ipps_cFft_BlkSplit_32fc(float* dst, const float* buffer, int stride, int rows, int width,           \
                                        int convert);                                                               \
  void prefix##_ipps_crFft_BlkMerge_32f(const float* srcRe, const float* srcIm, float* bufferRe, float* bufferIm,   \
                                        int stride, int rows, int width);                                           \
  void prefix##_ipps_crFft_BlkSplit_32f(float* dstRe, float* dstIm, const float* bufferRe, const float* bufferIm,   \
                                        int stride, int rows, int width);                                           \
  }

#ifdef YSIMD_BUILD
#include "vector/simd/YSimdOps.h"
#if YSIMD_HAS_SPLIT_FFT
YSIMD_APPLY(YSIMD_DECLARE_SPLIT_FFT_LARGE, YSIMD_PREFIX)

namespace YSIMD_SPLIT_FFT {
// The first length (log2) each build gives to these transforms: 2^16
// points, 2^17 on the SSSE3 build's radix-4 engines, whose rows go one
// length further. Real transforms of order up to kLargeFrom are radix-4.
constexpr int kLargeFrom = YSIMD_SPLIT_FFT_ON_SSSE3_ENGINES ? 17 : 16;
// log2 of the row count (K1) and of a column block's element count (K2) for
// 2^length points; 0 outside 16..30.
int LargeRowBits(int length);
int LargeBlockBits(int length);
}  // namespace YSIMD_SPLIT_FFT
#endif
#endif
