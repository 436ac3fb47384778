#pragma once
#include <cstdint>

// Bit-reversal permutations of the SSE4.1 build: element i of an array of
// n = 2^order elements moves to the index whose `order` low bits are those of i
// reversed. The permutation is its own inverse.
//
// Tables are arrays of 32-bit words; each builder returns the address after its
// table rounded up to a multiple of 32 bytes (the table itself below order 2).
//   normal:    n/4 + 1 words, word k = 2 * rev(k) over order - 2 bits, then 0.
//   swap list: n/4 + 1 words: pairs (4k, 4j), k < j = rev(k), a 0, the
//              self-reversed 4k stored from word n/4 - 1 downwards, a final 0.
//   large:     2^(order - 2b) words rev(i) << b, then the swap list of order 2b.
// Kernels check nothing. Out-of-place source and destination must not overlap.
extern "C" {
uint8_t* p8_ipps_initTabBitRevNorm(int order, int32_t* table);
uint8_t* p8_ipps_initTabBitRev(int order, int32_t* table);
uint8_t* p8_ipps_initTabBitRevLarge(int order, int tileOrder, int32_t* table);

// Normal table; n = 8 or n >= 16. Elements of 4 (S), 8 (C, D) and 16 (Z) bytes.
void p8_ipps_BitRev1_S(void* data, int n, const int32_t* table);
void p8_ipps_BitRev1_C(void* data, int n, const int32_t* table);
void p8_ipps_BitRev1_D(void* data, int n, const int32_t* table);
void p8_ipps_BitRev1_Z(void* data, int n, const int32_t* table);
void p8_ipps_BitRev2_S(const void* src, void* dst, int n, const int32_t* table);
void p8_ipps_BitRev2_C(const void* src, void* dst, int n, const int32_t* table);
void p8_ipps_BitRev2_D(const void* src, void* dst, int n, const int32_t* table);
void p8_ipps_BitRev2_Z(const void* src, void* dst, int n, const int32_t* table);

// Swap-list table; any n that is a power of two.
void p8_ipps_BitRev1_4(void* data, int n, const int32_t* table);
void p8_ipps_BitRev1_8(void* data, int n, const int32_t* table);
void p8_ipps_BitRev2_4(const void* src, void* dst, int n, const int32_t* table);
void p8_ipps_BitRev2_8(const void* src, void* dst, int n, const int32_t* table);
void p8_ipps_sBitRev1_Blk(void* data, int n, const int32_t* table);
void p8_ipps_cBitRev1_Blk(void* data, int n, const int32_t* table);
void p8_ipps_dBitRev1_Blk(void* data, int n, const int32_t* table);
void p8_ipps_zBitRev1_Blk(void* data, int n, const int32_t* table);
}
