// The SSE4.1 build's blocked decomposition of long transforms
// (vector/simd/ssse3up/fft/YSimdQuadFftLarge.cpp), its own: it runs order 23
// as 7 + 16 where the SSSE3 build (vector/ssse3/YSsse3FftLargeSplit.cpp)
// runs 8 + 15, which changes the result, and keeps smaller column blocks,
// which does not.
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"

extern "C" const int p8_LargeSplit[9] = {4, 4, 4, 5, 8, 7, 8, 8, 8};
extern "C" const int p8_LargeBlockOrder[9] = {10, 10, 10, 12, 14, 14, 14, 14, 14};
