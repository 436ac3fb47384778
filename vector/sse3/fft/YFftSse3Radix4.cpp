// Radix-4 engines of the SSE3 build: the engines it shares with the SSSE3
// build (vector/YFftRadix4Engines.h), on cache blocks of 1024 positions, and
// their twiddle table.
#include <cstdint>

#include "vector/sse3/fft/YFftSse3Kernels.h"
#include "vector/sse3/fft/YFftSse3Tables.h"

// Has to be defined before the include below, because the shared engine header takes its block
// size from this macro while it is being compiled.
#define YFFT_RADIX4_BLOCK 1024
#include "vector/YFftRadix4Engines.h"

namespace {
// Callers hand over scratch memory as bytes, while the engines compute in floats. The cast moves
// nothing, so the buffer must already be aligned for the engines.
float* Work(uint8_t* work) { return reinterpret_cast<float*>(work); }
}  // namespace

extern "C" {

uint8_t* t7_ipps_initTabTwd_L1_32f(int length, const float* sine, int sineOrder, float* table) {
  return YFftRadix4::Radix4Twiddles(length, sine, sineOrder, table);
}

// The template flag picks the direction: false here, true in the inverse twin. The data is
// transformed in place, with the scratch buffer last but one.
void t7_ipps_cRadix4Fwd_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final) {
  YFftRadix4::BitReversedEngine<false>(data, n, twiddles, Work(work), final);
}
void t7_ipps_cRadix4Inv_32fc(float* data, int n, const float* twiddles, uint8_t* work, int final) {
  YFftRadix4::BitReversedEngine<true>(data, n, twiddles, Work(work), final);
}
// Unlike the in-place pair above, this form reads src, writes dst and also needs the bit reversal
// table.
void t7_ipps_cRadix4FwdNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work) {
  YFftRadix4::NaturalEngine<false>(src, dst, n, twiddles, bitRev, Work(work));
}
void t7_ipps_cRadix4InvNorm_32fc(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                                 uint8_t* work) {
  YFftRadix4::NaturalEngine<true>(src, dst, n, twiddles, bitRev, Work(work));
}
// Same scheme as the interleaved engines, but real and imaginary parts lie in two separate arrays.
void t7_ipps_crRadix4Fwd_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work) {
  YFftRadix4::BitReversedPlanes<false>(re, im, n, twiddles, Work(work));
}
void t7_ipps_crRadix4Inv_32f(float* re, float* im, int n, const float* twiddles, uint8_t* work) {
  YFftRadix4::BitReversedPlanes<true>(re, im, n, twiddles, Work(work));
}
void t7_ipps_crRadix4FwdNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work) {
  YFftRadix4::NaturalPlanes<false>(srcRe, srcIm, dstRe, dstIm, n, twiddles, bitRev, Work(work));
}
void t7_ipps_crRadix4InvNorm_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, int n,
                                 const float* twiddles, const int32_t* bitRev, uint8_t* work) {
  YFftRadix4::NaturalPlanes<true>(srcRe, srcIm, dstRe, dstIm, n, twiddles, bitRev, Work(work));
}

}  // extern "C"

// Runs the same forward engine as t7_ipps_cRadix4FwdNorm_32fc, with the second template flag
// switched on; the arguments are passed through unchanged.
void t7_RealForwardQuadSplit(const float* src, float* dst, int n, const float* twiddles, const int32_t* bitRev,
                             uint8_t* work) {
  YFftRadix4::NaturalEngine<false, true>(src, dst, n, twiddles, bitRev, Work(work));
}
