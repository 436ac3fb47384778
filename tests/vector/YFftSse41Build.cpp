// The SSE4.1 build's transform functions: the SSSE3 sources under the p8_
// prefix, declared as such before their header is read.
#define YSSSE3_AS_SSE41
#include "tests/vector/YFftSsse3Build.h"

const FftSsse3Build& FftSse41Build() {
  static const FftSsse3Build build = YFFT_SSSE3_TABLE;
  return build;
}
