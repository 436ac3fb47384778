#include "vector/sse2/YSse2Name.h"
// Once per build (see vector/sse2/YSse2Name.h).
#if (YW7_SSE3 && !defined(YFFT_SSE2_TABLES_T7)) || (!YW7_SSE3 && !defined(YFFT_SSE2_TABLES_W7))
#if YW7_SSE3
#define YFFT_SSE2_TABLES_T7
#else
#define YFFT_SSE2_TABLES_W7
#endif
#include <cstdint>

// Tables of the SSE2 real transform, built into its specification block. Every
// value is read from one quarter-wave sine table Q of order T (2^(T-2) + 1
// floats, Q[i] = sin(2*pi*i/2^T)); twiddles are stored as four-lane groups
// (four real parts, then four imaginary parts) so the kernels load each with
// one 16-byte move. Builders return the address where the next table goes.
// The bit-reversal tables are declared with the permutations
// (vector/sse2/fft/YSse2FftKernels.h).
extern "C" {
uint8_t* YW7(ipps_initTabTwdBase_32f)(int order, float* table);
uint8_t* YW7(ipps_initTabTwd_L1_32f)(int length, const float* sine, int sineOrder, float* table);
uint8_t* YW7(ipps_initTabTwdRealRec_32f)(int order, const float* sine, int sineOrder, float* table);
uint8_t* YW7(ipps_initTabTwdCcsRec_32f)(int order, const float* sine, int sineOrder, float* table);
}

#endif
