#pragma once
#include <cstdint>

#include "vector/YFftSpec.h"

// Complex transforms of 2^c points, c = 11..26: the blocked method for 2048
// and 4096 points, the four-step method above. Tables live in the real
// transform's specification; the four-step levels need a work area.
extern "C" {

void px_ipps_getSizesTwd_Large_32f(int c, int* tableBytes, int* scratchBytes, int* workBytes);
uint8_t* px_ipps_initTabTwd_Large_32f(FFTSpec_R_32f* spec, int c, const float* sine, int sineOrder, uint8_t* first,
                                      uint8_t* scratch);
void px_ipps_cFftFwd_Large_32fc(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work);
void px_ipps_cFftInv_Large_32fc(const FFTSpec_R_32f* spec, const float* src, float* dst, int c, uint8_t* work);
}

namespace YFft {
// Bits of the column length for a transform of 2^c points; 0 selects the blocked method.
int LargeSplitOrder(int c);
}  // namespace YFft
