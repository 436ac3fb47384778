#include "vector/YFftRecombineKernels.h"
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"

// The recombination passes (the SSSE3 build's too): X[k] = R + (P - R)(B - iA)
// and its mirror share their products, a third fewer operations than forming
// each side's product apart, with the same values up to the sign of a zero.

extern "C" void YSIMD(ipps_cRealRecombine_32f)(float* data, int h, int /*direction*/, const float* table) {
  YFftRecombine::Real(data, h, table);
}

void YSIMD(RealRecombineQuadSplit)(float* data, int h, const float* table) {
  YFftRecombine::RealFromQuadSplit(data, h, table);
}

extern "C" void YSIMD(ipps_cCcsRecombine_32f)(const float* src, float* dst, int h, int /*direction*/,
                                          const float* table) {
  YFftRecombine::Ccs(src, dst, h, table);
}
