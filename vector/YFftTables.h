#pragma once
#include <cstdint>

// Pieces of the generic real transform that surround its complex core: the
// quarter-wave sine tables every twiddle is read from, the bit-reversal table
// and permutations, and the passes that turn a half-length complex spectrum
// into a packed real one and back. Complex arrays are interleaved floats
// (real part first). Every table builder returns the end of its table rounded
// up to a multiple of 32 bytes, where the next table goes.
extern "C" {

// sin(2*pi*k/1024) for k = 0..256, each rounded once to single precision.
extern const float fft_fix_twiddle_table_32f[257];

uint8_t* px_ipps_initTabTwdBase_32f(int order, float* table);
uint8_t* px_ipps_initTabBitRev(int order, int32_t* table);
void px_ipps_BitRev1_8(float* data, int n, const int32_t* table);
void px_ipps_BitRev2_8(const float* src, float* dst, int n, const int32_t* table);
uint8_t* px_ipps_initTabTwdRealRec_32f(int order, const float* sine, int sineOrder, float* table);
uint8_t* px_ipps_initTabTwdCcsRec_32f(int order, const float* sine, int sineOrder, float* table);
void px_ipps_cRealRecombine_32f(float* data, int n, int direction, const float* table);
void px_ipps_cCcsRecombine_32f(const float* src, float* dst, int n, int direction, const float* table);
}

namespace YFft {

// W^v = exp(-2*pi*i*v/L), L = 2^order, 0 <= v < L, read from the quarter-wave
// table of sineOrder >= order without arithmetic other than sign changes.
inline void Twiddle(const float* sine, int sineOrder, int order, int64_t v, float* re, float* im) {
  const int64_t L = int64_t(1) << order;
  if (L < 4) {
    // Lengths 1 and 2 have no quarter turn to index; their twiddles are +1 and -1.
    *re = (v == 0) ? 1.0f : -1.0f;
    *im = -0.0f;
    return;
  }
  const int64_t s = int64_t(1) << (sineOrder - order);
  const int64_t q = L / 4;
  if (v <= q) {
    *re = sine[s * (q - v)];
    *im = -sine[s * v];
  } else if (v <= 2 * q) {
    *re = -sine[s * (v - q)];
    *im = -sine[s * (2 * q - v)];
  } else if (v <= 3 * q) {
    *re = -sine[s * (3 * q - v)];
    *im = sine[s * (v - 2 * q)];
  } else {
    *re = sine[s * (v - 3 * q)];
    *im = sine[s * (L - v)];
  }
}

inline uint8_t* AlignUp32(void* p) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<uint8_t*>((a + 31) & ~uintptr_t(31));
}

}  // namespace YFft
