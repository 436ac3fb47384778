#include "vector/sse2/YSse2Name.h"
// Once per build (see vector/sse2/YSse2Name.h).
#if (YW7_SSE3 && !defined(YFFT_SSE2_SPEC_T7)) || (!YW7_SSE3 && !defined(YFFT_SSE2_SPEC_W7))
#if YW7_SSE3
#define YFFT_SSE2_SPEC_T7
#else
#define YFFT_SSE2_SPEC_W7
#endif
#include <cstdint>

#include "vector/YFftSpec.h"

// The SSE2 build's record for a real transform: 21 words at a 32-byte
// boundary of the caller's block, its tables behind it in the same block.
// Table words hold byte offsets from the record (0 when absent), so the block
// has the same sizes on every pointer width. It travels through the public
// interface as FFTSpec_R_32f, which has the same size and identifier word; its
// table words are its own, as this build's transform keeps other tables.
struct YW7_SPEC {
  int32_t id;
  int32_t order;
  int32_t forwardScaled;
  int32_t inverseScaled;
  float scale;
  int32_t hint;
  int32_t workSize;
  int32_t owned;
  uint32_t bitReversal;
  uint32_t radix4;
  uint32_t realRecombination;
  uint32_t ccsRecombination;
  uint32_t columns[3];
  int32_t reserved[6];
};
static_assert(sizeof(YW7_SPEC) == 84, "the record is 21 words");
static_assert(sizeof(YW7_SPEC) == sizeof(FFTSpec_R_32f), "both builds use records of one size");

#endif
