// The bit-reversal permutations and tables of every processor build
// (vector/simd/fft/YSimdBitRev.cpp), declared under the build prefix the
// including file names: YSIMD_DECLARE_BIT_REVERSAL(w7) declares w7_ipps_...
#pragma once
#include <cstdint>

// Permutations of n = 2^L elements (element i moves to rev_L(i)). The
// _C/_S/_D/_Z forms (complex float, float, double, complex double) take the
// plain bit-reversal table of L: entry u / 2 is the element index rev_(L-2)(u).
// The others take the swap-pair table of L bits; the _Blk forms are the
// in-place ones applied to the tiles of the large transform.
// Tables: the plain table of `length` bits (entries rev_(L-1) of u), the
// swap-pair table of `bits` bits, and the large transform's table (the middle
// bits reversed, then the tile swap-pair table). Each returns the first
// 32-byte aligned address after what it wrote.
#define YSIMD_DECLARE_BIT_REVERSAL(prefix)                                                      \
  extern "C" {                                                                                  \
  void prefix##_ipps_BitRev1_C(float* data, int n, const int32_t* table);                       \
  void prefix##_ipps_BitRev2_C(const float* src, float* dst, int n, const int32_t* table);      \
  void prefix##_ipps_BitRev1_S(float* data, int n, const int32_t* table);                       \
  void prefix##_ipps_BitRev2_S(const float* src, float* dst, int n, const int32_t* table);      \
  void prefix##_ipps_BitRev1_D(double* data, int n, const int32_t* table);                      \
  void prefix##_ipps_BitRev2_D(const double* src, double* dst, int n, const int32_t* table);    \
  void prefix##_ipps_BitRev1_Z(double* data, int n, const int32_t* table);                      \
  void prefix##_ipps_BitRev2_Z(const double* src, double* dst, int n, const int32_t* table);    \
  void prefix##_ipps_BitRev1_4(void* data, int n, const int32_t* table);                        \
  void prefix##_ipps_BitRev2_4(const void* src, void* dst, int n, const int32_t* table);        \
  void prefix##_ipps_BitRev1_8(void* data, int n, const int32_t* table);                        \
  void prefix##_ipps_BitRev2_8(const void* src, void* dst, int n, const int32_t* table);        \
  void prefix##_ipps_cBitRev1_Blk(float* data, int n, const int32_t* table);                    \
  void prefix##_ipps_sBitRev1_Blk(float* data, int n, const int32_t* table);                    \
  void prefix##_ipps_dBitRev1_Blk(double* data, int n, const int32_t* table);                   \
  void prefix##_ipps_zBitRev1_Blk(double* data, int n, const int32_t* table);                   \
  uint8_t* prefix##_ipps_initTabBitRevNorm(int length, int32_t* table);                         \
  uint8_t* prefix##_ipps_initTabBitRev(int bits, int32_t* table);                               \
  uint8_t* prefix##_ipps_initTabBitRevLarge(int length, int tileBits, int32_t* table);          \
  }
