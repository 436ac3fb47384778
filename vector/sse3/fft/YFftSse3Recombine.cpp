// The recombination passes the SSE3 build shares with its SSSE3 twin.
#include "vector/YFftRecombineKernels.h"
#include "vector/sse3/fft/YFftSse3Kernels.h"

extern "C" void t7_ipps_cRealRecombine_32f(float* data, int h, int /*direction*/, const float* table) {
  YFftRecombine::Real(data, h, table);
}

extern "C" void t7_ipps_cCcsRecombine_32f(const float* src, float* dst, int h, int /*direction*/,
                                          const float* table) {
  YFftRecombine::Ccs(src, dst, h, table);
}

void t7_RealRecombineQuadSplit(float* data, int n, const float* table) {
  YFftRecombine::RealFromQuadSplit(data, n, table);
}
