// The SSSE3 build's blocked decomposition of long transforms
// (vector/simd/ssse3up/fft/YSimdQuadFftLarge.cpp), here because the SSE4.1
// build's is its own (vector/sse41/YSse41FftLargeSplit.cpp): this build runs
// order 23 as 8 + 15 and keeps column blocks of 2^15.
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

extern "C" const int v8_LargeSplit[9] = {4, 4, 4, 5, 8, 8, 8, 8, 8};
extern "C" const int v8_LargeBlockOrder[9] = {10, 10, 10, 13, 15, 15, 15, 15, 15};
