#include "vector/sse2/YSse2Name.h"
// Once per build (see vector/sse2/YSse2Name.h).
#if (YW7_SSE3 && !defined(YFFT_SSE2_KERNELS_T7)) || (!YW7_SSE3 && !defined(YFFT_SSE2_KERNELS_W7))
#if YW7_SSE3
#define YFFT_SSE2_KERNELS_T7
#else
#define YFFT_SSE2_KERNELS_W7
#endif
#include <cstdint>

#include "vector/YFftKernels.h"
#include "vector/simd/fft/YSimdBitRev.h"

// Computational kernels of the SSE2 real transform. Complex arrays are
// interleaved floats; the radix-4 passes work internally on groups of four
// elements stored as four real parts then four imaginary parts ("split"
// layout). None of these fail or check their arguments. Work buffers are
// 16-byte aligned and hold n complex values.
extern "C" {
// Radix-4 complex transforms of n = 2^L points (n >= 16), unnormalised.
// The SSE3 build's come from the SSSE3 build's source
// (vector/ssse3/fft/YSsse3FftRadix4.cpp), declared here with the byte work
// area its callers in these sources hand over.
// Plain forms: bit-reversed input in place; final = 1 interleaved output,
// final = 0 split output. Norm forms: natural-order input gathered through
// the plain bit-reversal table, interleaved output; source may equal destination.
void YW7(ipps_cRadix4Fwd_32fc)(float* data, int n, const float* twiddles, uint8_t* work, int final);
void YW7(ipps_cRadix4Inv_32fc)(float* data, int n, const float* twiddles, uint8_t* work, int final);
void YW7(ipps_cRadix4FwdNorm_32fc)(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work);
void YW7(ipps_cRadix4InvNorm_32fc)(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work);
void YW7(ipps_crRadix4Fwd_32f)(float* re, float* im, int n, const float* twiddles, uint8_t* work);
void YW7(ipps_crRadix4Inv_32f)(float* re, float* im, int n, const float* twiddles, uint8_t* work);
void YW7(ipps_crRadix4FwdNorm_32f)(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work);
void YW7(ipps_crRadix4InvNorm_32f)(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work);

// Half-length complex spectrum <-> packed real spectrum (h complex points).
void YW7(ipps_cRealRecombine_32f)(float* data, int h, int direction, const float* table);
void YW7(ipps_cCcsRecombine_32f)(const float* src, float* dst, int h, int direction, const float* table);
}

// Fixed-size kernels of 1 to 32 points (source may equal destination, no
// alignment needed). Real forward ones write the packed spectrum (X[0],
// X[N/2], Re X[1], Im X[1], ...); real inverse ones read it and give N x.
extern "C" {
void YW7(ipps_rFFT_1_32f)(const float* src, float* dst);
void YW7(ipps_rFFT_1_scale_32f)(const float* src, float* dst, float scale);
void YW7(ipps_rFFT_2_32f)(const float* src, float* dst);
void YW7(ipps_rFFT_2_scale_32f)(const float* src, float* dst, float scale);
void YW7(ipps_cFFT_1_32fc)(const float* src, float* dst);
void YW7(ipps_cFFT_1_scale_32fc)(const float* src, float* dst, float scale);
void YW7(ipps_cFFT_2_32fc)(const float* src, float* dst);
void YW7(ipps_cFFT_2_scale_32fc)(const float* src, float* dst, float scale);
#define W7_FFT_SIZED(N)                                                            \
  void YW7(ipps_rFFTfwd_##N##_32f)(const float* src, float* dst);                    \
  void YW7(ipps_rFFTfwd_##N##_scale_32f)(const float* src, float* dst, float scale); \
  void YW7(ipps_rFFTinv_##N##_32f)(const float* src, float* dst);                    \
  void YW7(ipps_rFFTinv_##N##_scale_32f)(const float* src, float* dst, float scale); \
  void YW7(ipps_cFFTfwd_##N##_32fc)(const float* src, float* dst);                   \
  void YW7(ipps_cFFTfwd_##N##_scale_32fc)(const float* src, float* dst, float scale); \
  void YW7(ipps_cFFTinv_##N##_32fc)(const float* src, float* dst);                   \
  void YW7(ipps_cFFTinv_##N##_scale_32fc)(const float* src, float* dst, float scale);
W7_FFT_SIZED(4)
W7_FFT_SIZED(8)
W7_FFT_SIZED(16)
W7_FFT_SIZED(32)
#undef W7_FFT_SIZED
}

namespace YW7_FFT {
YFFT_DECLARE_KERNEL_TABLES
}  // namespace YW7_FFT

// Bit-reversal permutations and tables (vector/simd/fft/YSimdBitRev.h).
YW7_APPLY(YSIMD_DECLARE_BIT_REVERSAL, YW7_BUILD)

// The real forward transform's own pieces: the natural-order forward
// transform leaving its result quad-split (n >= 16), and the recombination
// reading that form and leaving the packed real spectrum as the recombination
// above does (value 0 left to the caller).
void YW7(RealForwardQuadSplit)(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                             uint8_t* work);
void YW7(RealRecombineQuadSplit)(float* data, int n, const float* table);
#endif
