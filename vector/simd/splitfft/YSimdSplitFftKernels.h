// Computational kernels of the split-layout real transform that the SSE2 and
// SSE3 builds share, declared once: YSIMD_DECLARE_SPLIT_FFT_KERNELS(w7,
// YFftSse2) declares w7_... and the kernel tables in namespace YFftSse2. A
// source compiled by one of those builds gets its own build's declarations.
#pragma once
#include <cstdint>

#include "vector/YFftKernels.h"
#include "vector/simd/fft/YSimdBitRev.h"

// Complex arrays are interleaved floats; the radix-4 passes work internally
// on groups of four elements stored as four real parts then four imaginary
// parts ("split" layout). None of these fail or check their arguments. Work
// buffers are 16-byte aligned and hold n complex values.
// Radix-4 complex transforms of n = 2^L points (n >= 16), unnormalised. The
// SSE3 build's are the engines it shares with the SSSE3 and SSE4.1 builds
// (vector/simd/sse3up/fft/YSimdFftRadix4.cpp), declared here with the byte
// work area its callers in these sources hand over.
// Plain forms: bit-reversed input in place; final = 1 interleaved output,
// final = 0 split output. Norm forms: natural-order input gathered through
// the plain bit-reversal table, interleaved output; source may equal destination.
// Then: half-length complex spectrum <-> packed real spectrum (h complex points).
// Fixed-size kernels of 1 to 32 points (source may equal destination, no
// alignment needed). Real forward ones write the packed spectrum (X[0],
// X[N/2], Re X[1], Im X[1], ...); real inverse ones read it and give N x.
// Last, the real forward transform's own pieces: the natural-order forward
// transform leaving its result quad-split (n >= 16), and the recombination
// reading that form and leaving the packed real spectrum as the recombination
// above does (value 0 left to the caller).
#define YSIMD_DECLARE_SPLIT_FFT_KERNELS(prefix, space)                                                              \
  extern "C" {                                                                                                      \
  void prefix##_ipps_cRadix4Fwd_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final);          \
  void prefix##_ipps_cRadix4Inv_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final);          \
  void prefix##_ipps_cRadix4FwdNorm_32fc(const float* src, float* dst, int n, const float* twiddles,                \
                                         const int32_t* bitRev, uint8_t* work);                                     \
  void prefix##_ipps_cRadix4InvNorm_32fc(const float* src, float* dst, int n, const float* twiddles,                \
                                         const int32_t* bitRev, uint8_t* work);                                     \
  void prefix##_ipps_crRadix4Fwd_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work);            \
  void prefix##_ipps_crRadix4Inv_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work);            \
  void prefix##_ipps_crRadix4FwdNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n, \
                                         const float* twiddles, const int32_t* bitRev, uint8_t* work);              \
  void prefix##_ipps_crRadix4InvNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n, \
                                         const float* twiddles, const int32_t* bitRev, uint8_t* work);              \
  void prefix##_ipps_cRealRecombine_32f(float* data, int h, int direction, const float* table);                     \
  void prefix##_ipps_cCcsRecombine_32f(const float* src, float* dst, int h, int direction, const float* table);    \
  void prefix##_ipps_rFFT_1_32f(const float* src, float* dst);                                                      \
  void prefix##_ipps_rFFT_1_scale_32f(const float* src, float* dst, float scale);                                   \
  void prefix##_ipps_rFFT_2_32f(const float* src, float* dst);                                                      \
  void prefix##_ipps_rFFT_2_scale_32f(const float* src, float* dst, float scale);                                   \
  void prefix##_ipps_cFFT_1_32fc(const float* src, float* dst);                                                     \
  void prefix##_ipps_cFFT_1_scale_32fc(const float* src, float* dst, float scale);                                  \
  void prefix##_ipps_cFFT_2_32fc(const float* src, float* dst);                                                     \
  void prefix##_ipps_cFFT_2_scale_32fc(const float* src, float* dst, float scale);                                  \
  YSIMD_SPLIT_FFT_SIZED(prefix, 4)                                                                                  \
  YSIMD_SPLIT_FFT_SIZED(prefix, 8)                                                                                  \
  YSIMD_SPLIT_FFT_SIZED(prefix, 16)                                                                                 \
  YSIMD_SPLIT_FFT_SIZED(prefix, 32)                                                                                 \
  }                                                                                                                 \
  namespace space {                                                                                                 \
  YFFT_DECLARE_KERNEL_TABLES                                                                                        \
  }                                                                                                                 \
  YSIMD_DECLARE_BIT_REVERSAL(prefix)                                                                                \
  void prefix##_RealForwardQuadSplit(const float* src, float* dst, int n, const float* twiddles,                    \
                                     const int32_t* bitRev, uint8_t* work);                                         \
  void prefix##_RealRecombineQuadSplit(float* data, int n, const float* table);

#define YSIMD_SPLIT_FFT_SIZED(prefix, N)                                                          \
  void prefix##_ipps_rFFTfwd_##N##_32f(const float* src, float* dst);                             \
  void prefix##_ipps_rFFTfwd_##N##_scale_32f(const float* src, float* dst, float scale);          \
  void prefix##_ipps_rFFTinv_##N##_32f(const float* src, float* dst);                             \
  void prefix##_ipps_rFFTinv_##N##_scale_32f(const float* src, float* dst, float scale);          \
  void prefix##_ipps_cFFTfwd_##N##_32fc(const float* src, float* dst);                            \
  void prefix##_ipps_cFFTfwd_##N##_scale_32fc(const float* src, float* dst, float scale);         \
  void prefix##_ipps_cFFTinv_##N##_32fc(const float* src, float* dst);                            \
  void prefix##_ipps_cFFTinv_##N##_scale_32fc(const float* src, float* dst, float scale);

#ifdef YSIMD_BUILD
#include "vector/simd/YSimdOps.h"
#if YSIMD_HAS_SPLIT_FFT
YSIMD_APPLY(YSIMD_DECLARE_SPLIT_FFT_KERNELS, YSIMD_PREFIX, YSIMD_SPLIT_FFT)
#endif
#endif
