// The sse41 build's dispatched real-transform entry points; the in-place
// forms run the out-of-place ones on one array.
#include "vector/YFftReal.h"
#include "vector/sse41/fft/YFftSse41.h"

extern "C" YVecStatus p8_ippsFFTFwd_RToPerm_32f_I(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return p8_ippsFFTFwd_RToPerm_32f(srcDst, srcDst, spec, buffer);
}

extern "C" YVecStatus p8_ippsFFTInv_PermToR_32f_I(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return p8_ippsFFTInv_PermToR_32f(srcDst, srcDst, spec, buffer);
}
