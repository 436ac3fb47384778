// The SSE3 build's fixed-size transforms: the kernels it shares with the SSSE3
// build (vector/YFftFixedKernels.h), so the two give the same bits, and the
// table the real transform picks them from.
#include "vector/YFftFixedKernels.h"
#include "vector/sse3/fft/YFftSse3Kernels.h"

// Defines the t7 kernels through the shared macro and lists them in eight tables, split by
// direction, by real or complex data and by scaled or unscaled output. A table is indexed by the
// base-2 logarithm of the transform length, so 8 points is entry 3 and valid indexes are 0 to 5.
// The order of the entries is therefore part of the contract.
YFFT_FIXED_KERNELS_DEFINE(t7)

namespace YFftSse3 {
// Being const at namespace scope, these tables are visible to other sources only if an extern
// declaration comes before them.
const Kernel kRealForward[6] = {t7_ipps_rFFT_1_32f,      t7_ipps_rFFT_2_32f,      t7_ipps_rFFTfwd_4_32f,
                                t7_ipps_rFFTfwd_8_32f,   t7_ipps_rFFTfwd_16_32f,  t7_ipps_rFFTfwd_32_32f};
const ScaledKernel kRealForwardScaled[6] = {t7_ipps_rFFT_1_scale_32f,     t7_ipps_rFFT_2_scale_32f,
                                            t7_ipps_rFFTfwd_4_scale_32f,  t7_ipps_rFFTfwd_8_scale_32f,
                                            t7_ipps_rFFTfwd_16_scale_32f, t7_ipps_rFFTfwd_32_scale_32f};
const Kernel kComplexForward[6] = {t7_ipps_cFFT_1_32fc,     t7_ipps_cFFT_2_32fc,     t7_ipps_cFFTfwd_4_32fc,
                                   t7_ipps_cFFTfwd_8_32fc,  t7_ipps_cFFTfwd_16_32fc, t7_ipps_cFFTfwd_32_32fc};
const ScaledKernel kComplexForwardScaled[6] = {t7_ipps_cFFT_1_scale_32fc,     t7_ipps_cFFT_2_scale_32fc,
                                               t7_ipps_cFFTfwd_4_scale_32fc,  t7_ipps_cFFTfwd_8_scale_32fc,
                                               t7_ipps_cFFTfwd_16_scale_32fc, t7_ipps_cFFTfwd_32_scale_32fc};
// Entries 0 and 1 equal the forward ones: one point is a copy, and two points are a sum and a
// difference in either direction.
const Kernel kRealInverse[6] = {t7_ipps_rFFT_1_32f,      t7_ipps_rFFT_2_32f,      t7_ipps_rFFTinv_4_32f,
                                t7_ipps_rFFTinv_8_32f,   t7_ipps_rFFTinv_16_32f,  t7_ipps_rFFTinv_32_32f};
const ScaledKernel kRealInverseScaled[6] = {t7_ipps_rFFT_1_scale_32f,     t7_ipps_rFFT_2_scale_32f,
                                            t7_ipps_rFFTinv_4_scale_32f,  t7_ipps_rFFTinv_8_scale_32f,
                                            t7_ipps_rFFTinv_16_scale_32f, t7_ipps_rFFTinv_32_scale_32f};
const Kernel kComplexInverse[6] = {t7_ipps_cFFT_1_32fc,     t7_ipps_cFFT_2_32fc,     t7_ipps_cFFTinv_4_32fc,
                                   t7_ipps_cFFTinv_8_32fc,  t7_ipps_cFFTinv_16_32fc, t7_ipps_cFFTinv_32_32fc};
// Must keep the same length order as the unscaled table, so that one index serves both.
const ScaledKernel kComplexInverseScaled[6] = {t7_ipps_cFFT_1_scale_32fc,     t7_ipps_cFFT_2_scale_32fc,
                                               t7_ipps_cFFTinv_4_scale_32fc,  t7_ipps_cFFTinv_8_scale_32fc,
                                               t7_ipps_cFFTinv_16_scale_32fc, t7_ipps_cFFTinv_32_scale_32fc};
}  // namespace YFftSse3
