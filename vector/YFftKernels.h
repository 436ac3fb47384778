/*
 * Declares the transform kernels and the tables through which a kernel can be picked by the base-2
 * logarithm of its length. Complex data is interleaved re, im floats, and real spectra use a
 * packed layout as long as the signal. The fixed kernels need no preparation, whereas the radix-4
 * pair needs the table filled by px_ipps_initTabTwd_L1_32f for the same length. The two macros let
 * another build declare and define the same set of tables under its own namespace and prefix.
 */
#pragma once
#include <cstdint>

// Computational cores of the generic transform: straight-line kernels of 1 to
// 32 points and the in-place radix-4 complex transform with its twiddle table.
// All are unnormalised (forward e^-, inverse e^+); the _scale forms multiply
// the result by their factor. Kernels accept source == destination.
extern "C" {

// Lengths 1 and 2 have no separate forward and inverse kernels, because their only twiddles are 1
// and -1, which conjugation leaves unchanged. An N-point complex kernel reads and writes 2 * N
// floats.
void px_ipps_cFFT_1_32fc(const float* src, float* dst);
void px_ipps_cFFT_2_32fc(const float* src, float* dst);
void px_ipps_cFFTfwd_4_32fc(const float* src, float* dst);
void px_ipps_cFFTinv_4_32fc(const float* src, float* dst);
void px_ipps_cFFTfwd_8_32fc(const float* src, float* dst);
void px_ipps_cFFTinv_8_32fc(const float* src, float* dst);
void px_ipps_cFFTfwd_16_32fc(const float* src, float* dst);
void px_ipps_cFFTinv_16_32fc(const float* src, float* dst);
void px_ipps_cFFTfwd_32_32fc(const float* src, float* dst);
void px_ipps_cFFTinv_32_32fc(const float* src, float* dst);
// Real kernels read and write exactly N floats, so a buffer sized for the signal also holds its
// spectrum.
void px_ipps_rFFT_1_32f(const float* src, float* dst);
void px_ipps_rFFT_2_32f(const float* src, float* dst);
// The packed spectrum is bin 0, bin N / 2, then re, im pairs of bins 1 to N / 2 - 1. For N = 8 the
// floats are X0, X4, Re X1, Im X1, Re X2, Im X2, Re X3, Im X3.
void px_ipps_rFFTfwd_4_32f(const float* src, float* dst);
// Takes the packed layout of the forward kernel. Forward followed by inverse returns N times the
// input, apart from rounding, so one of the two must be scaled by 1 / N to recover the signal.
void px_ipps_rFFTinv_4_32f(const float* src, float* dst);
void px_ipps_rFFTfwd_8_32f(const float* src, float* dst);
void px_ipps_rFFTinv_8_32f(const float* src, float* dst);
void px_ipps_rFFTfwd_16_32f(const float* src, float* dst);
void px_ipps_rFFTinv_16_32f(const float* src, float* dst);
void px_ipps_rFFTfwd_32_32f(const float* src, float* dst);
void px_ipps_rFFTinv_32_32f(const float* src, float* dst);

// The factor is applied to each output float after the transform, so it also multiplies any
// rounding error or overflow already in the result.
void px_ipps_cFFT_1_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFT_2_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTfwd_4_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTinv_4_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTfwd_8_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTinv_8_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTfwd_16_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTinv_16_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTfwd_32_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_cFFTinv_32_scale_32fc(const float* src, float* dst, float scale);
void px_ipps_rFFT_1_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFT_2_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTfwd_4_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTinv_4_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTfwd_8_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTinv_8_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTfwd_16_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTinv_16_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTfwd_32_scale_32f(const float* src, float* dst, float scale);
void px_ipps_rFFTinv_32_scale_32f(const float* src, float* dst, float scale);

// For N = 2^order the table takes 6 * (N / 4 + 1) floats, which the caller must provide, with room
// for the alignment of the returned end pointer if storage continues from there. Order 10 needs
// 257 entries, 1542 floats.
uint8_t* px_ipps_initTabTwd_L1_32f(int order, const float* sine, int sineOrder, float* table);
// Works in place on length complex values, a power of two of at least 4, which the caller must
// already have put in bit-reversed order. The table must come from the order with 2^order ==
// length, since entries are located by fractions of length.
void px_ipps_cRadix4Fwd_32fc(float* data, int length, const float* table);
// Uses the same table as the forward transform and conjugates the twiddles as it goes, so one
// table per length is enough.
void px_ipps_cRadix4Inv_32fc(float* data, int length, const float* table);
}

// The fixed-size kernel tables of a build's transforms, declared in the
// build's namespace: kernels of lengths 1, 2, 4, 8, 16, 32 by index 0..5,
// real ones by real order, complex ones by complex order (real order - 1).
#define YFFT_DECLARE_KERNEL_TABLES                                    \
  using Kernel = void (*)(const float* src, float* dst);              \
  using ScaledKernel = void (*)(const float* src, float* dst, float); \
  extern const Kernel kRealForward[6];                                \
  extern const ScaledKernel kRealForwardScaled[6];                    \
  extern const Kernel kComplexForward[6];                             \
  extern const ScaledKernel kComplexForwardScaled[6];                 \
  extern const Kernel kRealInverse[6];                                \
  extern const ScaledKernel kRealInverseScaled[6];                    \
  extern const Kernel kComplexInverse[6];                             \
  extern const ScaledKernel kComplexInverseScaled[6];

// Defines those tables, in the build's namespace, from the kernels named
// with the build's prefix P.
#define YFFT_DEFINE_KERNEL_TABLES(P)                                                                            \
  const Kernel kRealForward[6] = {P##_ipps_rFFT_1_32f,    P##_ipps_rFFT_2_32f,     P##_ipps_rFFTfwd_4_32f,       \
                                  P##_ipps_rFFTfwd_8_32f, P##_ipps_rFFTfwd_16_32f, P##_ipps_rFFTfwd_32_32f};    \
  const ScaledKernel kRealForwardScaled[6] = {P##_ipps_rFFT_1_scale_32f,     P##_ipps_rFFT_2_scale_32f,         \
                                              P##_ipps_rFFTfwd_4_scale_32f,  P##_ipps_rFFTfwd_8_scale_32f,      \
                                              P##_ipps_rFFTfwd_16_scale_32f, P##_ipps_rFFTfwd_32_scale_32f};    \
  const Kernel kComplexForward[6] = {P##_ipps_cFFT_1_32fc,    P##_ipps_cFFT_2_32fc,     P##_ipps_cFFTfwd_4_32fc,  \
                                     P##_ipps_cFFTfwd_8_32fc, P##_ipps_cFFTfwd_16_32fc, P##_ipps_cFFTfwd_32_32fc}; \
  const ScaledKernel kComplexForwardScaled[6] = {P##_ipps_cFFT_1_scale_32fc,     P##_ipps_cFFT_2_scale_32fc,    \
                                                 P##_ipps_cFFTfwd_4_scale_32fc,  P##_ipps_cFFTfwd_8_scale_32fc, \
                                                 P##_ipps_cFFTfwd_16_scale_32fc, P##_ipps_cFFTfwd_32_scale_32fc}; \
  const Kernel kRealInverse[6] = {P##_ipps_rFFT_1_32f,    P##_ipps_rFFT_2_32f,     P##_ipps_rFFTinv_4_32f,       \
                                  P##_ipps_rFFTinv_8_32f, P##_ipps_rFFTinv_16_32f, P##_ipps_rFFTinv_32_32f};    \
  const ScaledKernel kRealInverseScaled[6] = {P##_ipps_rFFT_1_scale_32f,     P##_ipps_rFFT_2_scale_32f,         \
                                              P##_ipps_rFFTinv_4_scale_32f,  P##_ipps_rFFTinv_8_scale_32f,      \
                                              P##_ipps_rFFTinv_16_scale_32f, P##_ipps_rFFTinv_32_scale_32f};    \
  const Kernel kComplexInverse[6] = {P##_ipps_cFFT_1_32fc,    P##_ipps_cFFT_2_32fc,     P##_ipps_cFFTinv_4_32fc,  \
                                     P##_ipps_cFFTinv_8_32fc, P##_ipps_cFFTinv_16_32fc, P##_ipps_cFFTinv_32_32fc}; \
  const ScaledKernel kComplexInverseScaled[6] = {P##_ipps_cFFT_1_scale_32fc,     P##_ipps_cFFT_2_scale_32fc,    \
                                                 P##_ipps_cFFTinv_4_scale_32fc,  P##_ipps_cFFTinv_8_scale_32fc, \
                                                 P##_ipps_cFFTinv_16_scale_32fc, P##_ipps_cFFTinv_32_scale_32fc};

namespace YFft {
// Index 3 selects 8 floats in the real tables but 8 complex values, 16 floats, in the complex
// ones. Entries 0 and 1 are the same functions in the forward and inverse tables. An index above 5
// is outside the arrays, so longer lengths need the radix-4 path.
YFFT_DECLARE_KERNEL_TABLES
}  // namespace YFft
