// The record of the split-layout real transform (the SSE2 and SSE3 builds'):
// 21 words at a 32-byte boundary of the caller's block, its tables behind it
// in the same block. Table words hold byte offsets from the record (0 when
// absent), so the block has the same sizes on every pointer width. It travels
// through the public interface as FFTSpec_R_32f, which has the same size and
// identifier word; its table words are its own, as this transform keeps other
// tables.
#pragma once
#include <cstdint>

#include "vector/YFftSpec.h"

struct YSplitFftSpec {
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
static_assert(sizeof(YSplitFftSpec) == 84, "the record is 21 words");
static_assert(sizeof(YSplitFftSpec) == sizeof(FFTSpec_R_32f), "both records have one size");
