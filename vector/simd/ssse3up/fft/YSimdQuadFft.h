#pragma once
// The quad-split real transform of the SSSE3 and SSE4.1 builds
// (vector/simd/ssse3up/fft) and the radix-4 engines it runs
// (vector/simd/sse3up/fft), declared once: YSIMD_DECLARE_QUAD_FFT(v8)
// declares v8_... A source compiled by one of those builds gets its own
// build's declarations.
#include <cstdint>

struct FFTSpec_R_32f;

// The blocked decomposition of long transforms, for complex orders c = 18..26:
// the outer split k (bits left for the column stages) and the column-block
// order b, per build (vector/ssse3/YSsse3FftLargeSplit.cpp,
// vector/sse41/YSse41FftLargeSplit.cpp): the split decides the result, the
// block width does not.
#define YSIMD_DECLARE_QUAD_FFT(prefix)                                                                                        \
  extern "C" const int prefix##_LargeSplit[9];                                                                            \
  extern "C" const int prefix##_LargeBlockOrder[9];                                                                       \
  /* Complex arrays are interleaved floats (real part first) unless a */                                                    \
  /* function says "two planes"; */                                                                                         \
  /* "quad-split" arrays hold each group of four complex values as four real */                                             \
  /* parts followed by four imaginary parts. */                                                                             \
  extern "C" {                                                                                                              \
  /* Recombination tables. For N = 2^order above 8: N/16 groups of eight floats, */                                         \
  /* lanes k = 4g+2, 4g+1, 4g+4, 4g+3 (the order in which the recombination */                                              \
  /* passes load their values), four first values then four second values. For */                                           \
  /* N of 8 and below: (first, second) pairs for k = 0..N/4-1. Real table: */                                               \
  /* 0.5 cos, 0.5 - 0.5 sin; complex-spectrum table: cos, -sin of 2 pi k / N. */                                            \
  /* Both return the end of the table rounded up to 32 bytes. */                                                            \
  uint8_t* prefix##_ipps_initTabTwdRealRec_32f(int order, const float* base, int baseOrder, float* dst);                    \
  uint8_t* prefix##_ipps_initTabTwdCcsRec_32f(int order, const float* base, int baseOrder, float* dst);                     \
  /* Half-length complex spectrum (value 0 already replaced by (X0, X(N/2))) */                                             \
  /* to the packed real spectrum, in place; n = N/2, a multiple of 8, >= 16. */                                             \
  void prefix##_ipps_cRealRecombine_32f(float* data, int n, int direction, const float* table);                             \
  /* Packed real spectrum to the input of a half-length inverse complex */                                                  \
  /* transform; values 0 of the destination are left to the caller. src may be dst. */                                      \
  void prefix##_ipps_cCcsRecombine_32f(const float* src, float* dst, int n, int direction, const float* table);             \
  /* Last radix-4 stage over four quad-split quarter transforms of length q */                                              \
  /* (stored one after the other), for k = 0..count-1. Twiddles: count/4 entries */                                         \
  /* of 24 floats (cos x4, -sin x4 of k, 2k, 3k times 2 pi / 4q). */                                                        \
  void prefix##_ipps_cFftFwd_Fact4_Last_32fc(const float* src, float* dst, int q, int count, const float* twiddles);        \
  void prefix##_ipps_cFftInv_Fact4_Last_32fc(const float* src, float* dst, int q, int count, const float* twiddles);        \
  /* The same with the result in two planes of 4q floats. */                                                                \
  void prefix##_ipps_crFftFwd_Fact4_Last_32f(const float* src, float* dstRe, float* dstIm, int q, int count,                \
                                       const float* twiddles);                                                              \
  void prefix##_ipps_crFftInv_Fact4_Last_32f(const float* src, float* dstRe, float* dstIm, int q, int count,                \
                                       const float* twiddles);                                                              \
  }                                                                                                                         \
  extern "C" {                                                                                                              \
  /* Radix-4 twiddles for 2^order complex points: per radix-4 stage of length */                                            \
  /* 16, 64, ... (up to 4^floor(order/2)) groups of four k with cos x4, -sin x4 */                                          \
  /* of k, 2k and 3k times 2 pi / length; then, for odd orders, cos x4 and */                                               \
  /* -sin x4 of the radix-2 stage. Reserves 8 * 2^order bytes; returns the end */                                           \
  /* rounded up to 32. */                                                                                                   \
  uint8_t* prefix##_ipps_initTabTwd_L1_32f(int order, const float* base, int baseOrder, float* dst);                        \
  /* Complex transforms of n points, unscaled (the SSE3 build's, with a byte */                                             \
  /* work area, in vector/simd/splitfft/YSimdSplitFftKernels.h). The plain ones */                                           \
  /* take their input in bit-reversed order, in place; format 1 gives */                                                    \
  /* interleaved output, any other value quad-split. They work in the data when */                                          \
  /* it is 16-byte aligned, else in the work buffer (8 n bytes, 16-aligned). */                                             \
  void prefix##_ipps_cRadix4Fwd_32fc(float* data, int n, const float* twiddles, float* work, int format);                   \
  void prefix##_ipps_cRadix4Inv_32fc(float* data, int n, const float* twiddles, float* work, int format);                   \
  /* Natural-order input and output; bitRev is the normal table */                                                          \
  /* (t[k] = 2 rev(k) over order-2 bits, then 0). src may be dst. */                                                        \
  void prefix##_ipps_cRadix4FwdNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev, \
                                   float* work);                                                                            \
  void prefix##_ipps_cRadix4InvNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev, \
                                   float* work);                                                                            \
  }                                                                                                                         \
  extern "C" {                                                                                                              \
  /* Quarter-wave sine table of order t (sin(2 pi i / 2^t), i = 0..2^t/4); */                                               \
  /* returns its end rounded up to 32. */                                                                                   \
  uint8_t* prefix##_ipps_initTabTwdBase_32f(int order, float* table);                                                       \
  /* Fixed-size kernels, (source, destination[, factor]); source may be the */                                              \
  /* destination. Real kernels map N reals to the packed spectrum and back, */                                              \
  /* complex kernels N interleaved values in natural order. A real kernel's */                                              \
  /* factor multiplies its first-stage terms, a complex kernel's its outputs. */                                            \
  void prefix##_ipps_rFFT_1_32f(const float* src, float* dst);                                                              \
  void prefix##_ipps_rFFT_2_32f(const float* src, float* dst);                                                              \
  void prefix##_ipps_rFFTfwd_4_32f(const float* src, float* dst);                                                           \
  void prefix##_ipps_rFFTfwd_8_32f(const float* src, float* dst);                                                           \
  void prefix##_ipps_rFFTfwd_16_32f(const float* src, float* dst);                                                          \
  void prefix##_ipps_rFFTfwd_32_32f(const float* src, float* dst);                                                          \
  void prefix##_ipps_rFFTinv_4_32f(const float* src, float* dst);                                                           \
  void prefix##_ipps_rFFTinv_8_32f(const float* src, float* dst);                                                           \
  void prefix##_ipps_rFFTinv_16_32f(const float* src, float* dst);                                                          \
  void prefix##_ipps_rFFTinv_32_32f(const float* src, float* dst);                                                          \
  void prefix##_ipps_cFFT_1_32fc(const float* src, float* dst);                                                             \
  void prefix##_ipps_cFFT_2_32fc(const float* src, float* dst);                                                             \
  void prefix##_ipps_cFFTfwd_4_32fc(const float* src, float* dst);                                                          \
  void prefix##_ipps_cFFTfwd_8_32fc(const float* src, float* dst);                                                          \
  void prefix##_ipps_cFFTfwd_16_32fc(const float* src, float* dst);                                                         \
  void prefix##_ipps_cFFTfwd_32_32fc(const float* src, float* dst);                                                         \
  void prefix##_ipps_cFFTinv_4_32fc(const float* src, float* dst);                                                          \
  void prefix##_ipps_cFFTinv_8_32fc(const float* src, float* dst);                                                          \
  void prefix##_ipps_cFFTinv_16_32fc(const float* src, float* dst);                                                         \
  void prefix##_ipps_cFFTinv_32_32fc(const float* src, float* dst);                                                         \
  void prefix##_ipps_rFFT_1_scale_32f(const float* src, float* dst, float factor);                                          \
  void prefix##_ipps_rFFT_2_scale_32f(const float* src, float* dst, float factor);                                          \
  void prefix##_ipps_rFFTfwd_4_scale_32f(const float* src, float* dst, float factor);                                       \
  void prefix##_ipps_rFFTfwd_8_scale_32f(const float* src, float* dst, float factor);                                       \
  void prefix##_ipps_rFFTfwd_16_scale_32f(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_rFFTfwd_32_scale_32f(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_rFFTinv_4_scale_32f(const float* src, float* dst, float factor);                                       \
  void prefix##_ipps_rFFTinv_8_scale_32f(const float* src, float* dst, float factor);                                       \
  void prefix##_ipps_rFFTinv_16_scale_32f(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_rFFTinv_32_scale_32f(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_cFFT_1_scale_32fc(const float* src, float* dst, float factor);                                         \
  void prefix##_ipps_cFFT_2_scale_32fc(const float* src, float* dst, float factor);                                         \
  void prefix##_ipps_cFFTfwd_4_scale_32fc(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_cFFTfwd_8_scale_32fc(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_cFFTfwd_16_scale_32fc(const float* src, float* dst, float factor);                                     \
  void prefix##_ipps_cFFTfwd_32_scale_32fc(const float* src, float* dst, float factor);                                     \
  void prefix##_ipps_cFFTinv_4_scale_32fc(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_cFFTinv_8_scale_32fc(const float* src, float* dst, float factor);                                      \
  void prefix##_ipps_cFFTinv_16_scale_32fc(const float* src, float* dst, float factor);                                     \
  void prefix##_ipps_cFFTinv_32_scale_32fc(const float* src, float* dst, float factor);                                     \
  }                                                                                                                         \
  extern "C" {                                                                                                              \
  /* Sizes in bytes of the blocked decomposition of 2^c complex points */                                                   \
  /* (c = 18..26): its tables, its initialisation scratch (0) and its work area. */                                         \
  void prefix##_ipps_getSizesTwd_Large_32f(int c, int32_t* specBytes, int32_t* initBytes, int32_t* workBytes);              \
  /* One column stage on `count` consecutive quad-split blocks of 4L (radix 4, */                                           \
  /* quarters holding residues 0, 2, 1, 3) or 2L (radix 2) elements; the */                                                 \
  /* twiddle records (24 or 8 floats per group of four) restart at every block. */                                          \
  void prefix##_ipps_cFftFwd_Fact4_32fc(const float* src, float* dst, int L, int count, const float* twiddles);             \
  void prefix##_ipps_cFftInv_Fact4_32fc(const float* src, float* dst, int L, int count, const float* twiddles);             \
  void prefix##_ipps_cFftFwd_Fact2_32fc(const float* src, float* dst, int L, int count, const float* twiddles);             \
  void prefix##_ipps_cFftInv_Fact2_32fc(const float* src, float* dst, int L, int count, const float* twiddles);             \
  /* Gathers `rows` rows of `columns` complex values (row r at src + r stride */                                            \
  /* values) into a contiguous block, and scatters one back; interleave 1 */                                                \
  /* turns each quad-split group into four interleaved values on the way. */                                                \
  void prefix##_ipps_cFft_BlkMerge_32fc(const float* src, float* dst, int stride, int rows, int columns);                   \
  void prefix##_ipps_cFft_BlkSplit_32fc(float* dst, const float* src, int stride, int rows, int columns, int interleave);   \
  /* The same between two float planes (stride in floats) and a quad-split block. */                                        \
  void prefix##_ipps_crFft_BlkMerge_32f(const float* re, const float* im, float* dst, int stride, int rows, int columns);   \
  void prefix##_ipps_crFft_BlkSplit_32f(float* re, float* im, const float* src, int stride, int rows, int columns);         \
  }                                                                                                                         \
                                                                                                                            \
  extern "C" {                                                                                                              \
  /* Blocked transform of 2^c complex points (c = 18..26): builds the */                                                    \
  /* bit-reversal table (at the header's end) and the level tables from `dst`, */                                           \
  /* fills the work size and table words of the record, returns the end. */                                                 \
  uint8_t* prefix##_ipps_initTabTwd_Large_32f(FFTSpec_R_32f* spec, int c, const float* base, int baseOrder, uint8_t* dst,   \
                                        uint8_t* scratch);                                                                  \
  /* Natural order in, natural interleaved order out, scaled as the record says. */                                         \
  void prefix##_ipps_cFftFwd_Large_32fc(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work);     \
  void prefix##_ipps_cFftInv_Large_32fc(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work);     \
  }                                                                                                                         \
  extern "C" {                                                                                                              \
  /* The real transform's steps without a dispatcher (the dispatched entry */                                               \
  /* points are declared in vector/YFftReal.h). */                                                                          \
  int32_t prefix##_ippsFFTGetSize_R_32f(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,    \
                                  int32_t* bufferSize);                                                                     \
  int32_t prefix##_ippsFFTInit_R_32f(FFTSpec_R_32f** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMemory,  \
                               uint8_t* initMemory);                                                                        \
  int32_t prefix##_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);        \
  int32_t prefix##_ippsFFTInv_PermToR_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);        \
  }                                                                                                                         \
  extern "C" {                                                                                                              \
  /* Split-plane forms of the radix-4 engines (always in the work buffer). */                                               \
  void prefix##_ipps_crRadix4Fwd_32f(float* re, float* im, int n, const float* twiddles, float* work);                      \
  void prefix##_ipps_crRadix4Inv_32f(float* re, float* im, int n, const float* twiddles, float* work);                      \
  void prefix##_ipps_crRadix4FwdNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,         \
                                   const float* twiddles, const int32_t* bitRev, float* work);                              \
  void prefix##_ipps_crRadix4InvNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,         \
                                   const float* twiddles, const int32_t* bitRev, float* work);                              \
  /* Two of the four quarter transforms of a 4q-point transform: length-q */                                                \
  /* transforms of x[4r] and x[4r + 1], quad-split, in 2q positions. */                                                     \
  void prefix##_ipps_cFftFwd_CoreMT_32fc(const float* src, float* dst, int q, const float* twiddles, const int32_t* bitRev, \
                                   float* work);                                                                            \
  void prefix##_ipps_cFftInv_CoreMT_32fc(const float* src, float* dst, int q, const float* twiddles, const int32_t* bitRev, \
                                   float* work);                                                                            \
  void prefix##_ipps_crFftFwd_CoreMT_32f(const float* re, const float* im, float* work, int q, const float* twiddles,       \
                                   const int32_t* bitRev);                                                                  \
  void prefix##_ipps_crFftInv_CoreMT_32f(const float* re, const float* im, float* work, int q, const float* twiddles,       \
                                   const int32_t* bitRev);                                                                  \
  }                                                                                                                         \
  /* The real forward transform's own pieces: the natural-order forward */                                                  \
  /* transform leaving its result quad-split (n >= 16), and the recombination */                                            \
  /* reading that form and leaving the packed real spectrum as the recombination */                                         \
  /* above does (value 0 left to the caller). */                                                                            \
  void prefix##_RealForwardQuadSplit(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,     \
                                 float* work);                                                                              \
  void prefix##_RealRecombineQuadSplit(float* data, int n, const float* table);

#ifdef YSIMD_BUILD
#include "vector/simd/YSimdOps.h"
#if YSIMD_HAS_QUAD_FFT
YSIMD_APPLY(YSIMD_DECLARE_QUAD_FFT, YSIMD_PREFIX)
#endif
#endif
