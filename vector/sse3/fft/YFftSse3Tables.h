#pragma once
#include <cstdint>

// Tables of the SSE3 real transform, built into its specification block. Every
// value is read from one quarter-wave sine table Q of order T (2^(T-2) + 1
// floats, Q[i] = sin(2*pi*i/2^T)); twiddles are stored as four-lane groups
// (four real parts, then four imaginary parts) so the kernels load each with
// one 16-byte move. Builders return the address where the next table goes.
extern "C" {
uint8_t* t7_ipps_initTabTwdBase_32f(int order, float* table);
uint8_t* t7_ipps_initTabTwd_L1_32f(int length, const float* sine, int sineOrder, float* table);
uint8_t* t7_ipps_initTabBitRevNorm(int length, int32_t* table);
uint8_t* t7_ipps_initTabBitRev(int bits, int32_t* table);
uint8_t* t7_ipps_initTabBitRevLarge(int length, int tileBits, int32_t* table);
uint8_t* t7_ipps_initTabTwdRealRec_32f(int order, const float* sine, int sineOrder, float* table);
uint8_t* t7_ipps_initTabTwdCcsRec_32f(int order, const float* sine, int sineOrder, float* table);
}

namespace YFftSse3 {
// b-bit reversal of i.
inline uint32_t Reverse(uint32_t i, int bits) {
  uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
  return r;
}
}  // namespace YFftSse3
