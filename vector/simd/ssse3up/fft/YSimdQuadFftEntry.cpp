// The ssse3 build's dispatched real-transform entry points; the in-place
// forms run the out-of-place ones on one array.
#include "vector/ssse3/YSsse3Name.h"
#include "vector/YFftReal.h"
#include "vector/ssse3/fft/YSsse3Fft.h"

extern "C" YVecStatus YV8(ippsFFTFwd_RToPerm_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return YV8(ippsFFTFwd_RToPerm_32f)(srcDst, srcDst, spec, buffer);
}

extern "C" YVecStatus YV8(ippsFFTInv_PermToR_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return YV8(ippsFFTInv_PermToR_32f)(srcDst, srcDst, spec, buffer);
}
