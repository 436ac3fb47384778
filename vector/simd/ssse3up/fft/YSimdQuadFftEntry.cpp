// The SSSE3 and SSE4.1 builds' dispatched real-transform entry points; the in-place
// forms run the out-of-place ones on one array.
#include "vector/simd/YSimdBuild.h"
#include "vector/YFftReal.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

extern "C" YVecStatus YSIMD(ippsFFTFwd_RToPerm_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return YSIMD(ippsFFTFwd_RToPerm_32f)(srcDst, srcDst, spec, buffer);
}

extern "C" YVecStatus YSIMD(ippsFFTInv_PermToR_32f_I)(float* srcDst, const FFTSpec_R_32f* spec, uint8_t* buffer) {
  return YSIMD(ippsFFTInv_PermToR_32f)(srcDst, srcDst, spec, buffer);
}
