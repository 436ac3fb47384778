// Radix-4 engines (vector/YFftRadix4Engines.h) of the SSE3, SSSE3 and SSE4.1
// builds, and the cores of two interleaved transforms that the quad-split
// transform of the SSSE3 and SSE4.1 builds runs.
#include <cstring>

#include "vector/simd/YSimdOps.h"
// The declarations of the transform that runs them in this build.
#include "vector/simd/splitfft/YSimdSplitFftKernels.h"
#include "vector/simd/splitfft/YSimdSplitFftTables.h"
#include "vector/simd/ssse3up/fft/YSimdQuadFft.h"
// Gives the shared radix-4 templates their per-build exported names, so no arithmetic is done
// here. Each entry picks the direction through the first template argument (false forward, true
// inverse), passes its twiddles on and casts the work area to floats. Plain entries expect
// bit-reversed input, while the Norm entries and the cores also take a bitRev table and read
// natural order. The block macro has to be set before the engines header is included, or that
// header would not see this build's value.
#define YFFT_RADIX4_BLOCK YSIMD_RADIX4_BLOCK
using Work = YSimdOps::Radix4Work;
#include "vector/YFftRadix4Engines.h"

namespace {
// The work type differs between builds (bytes in SSE3, floats in the others), but the engines take
// floats. Only the pointer type changes, so the caller's buffer must already be aligned for the
// engines.
float* Floats(Work* work) { return reinterpret_cast<float*>(work); }
}  // namespace

extern "C" uint8_t* YSIMD(ipps_initTabTwd_L1_32f)(int order, const float* base, int baseOrder, float* dst) {
  return YFftRadix4::Radix4Twiddles(order, base, baseOrder, dst);
}

extern "C" void YSIMD(ipps_cRadix4Fwd_32fc)(float* data, int n, const float* tw, Work* work, int format) {
  YFftRadix4::BitReversedEngine<false>(data, n, tw, Floats(work), format);
}

extern "C" void YSIMD(ipps_cRadix4Inv_32fc)(float* data, int n, const float* tw, Work* work, int format) {
  YFftRadix4::BitReversedEngine<true>(data, n, tw, Floats(work), format);
}

extern "C" void YSIMD(ipps_cRadix4FwdNorm_32fc)(const float* src, float* dst, int n, const float* tw,
                                            const int32_t* bitRev, Work* work) {
  YFftRadix4::NaturalEngine<false>(src, dst, n, tw, bitRev, Floats(work));
}

extern "C" void YSIMD(ipps_cRadix4InvNorm_32fc)(const float* src, float* dst, int n, const float* tw,
                                            const int32_t* bitRev, Work* work) {
  YFftRadix4::NaturalEngine<true>(src, dst, n, tw, bitRev, Floats(work));
}

extern "C" void YSIMD(ipps_crRadix4Fwd_32f)(float* re, float* im, int n, const float* tw, Work* work) {
  YFftRadix4::BitReversedPlanes<false>(re, im, n, tw, Floats(work));
}

extern "C" void YSIMD(ipps_crRadix4Inv_32f)(float* re, float* im, int n, const float* tw, Work* work) {
  YFftRadix4::BitReversedPlanes<true>(re, im, n, tw, Floats(work));
}

extern "C" void YSIMD(ipps_crRadix4FwdNorm_32f)(const float* sre, const float* sim, float* dre, float* dim, int n,
                                            const float* tw, const int32_t* bitRev, Work* work) {
  YFftRadix4::NaturalPlanes<false>(sre, sim, dre, dim, n, tw, bitRev, Floats(work));
}

extern "C" void YSIMD(ipps_crRadix4InvNorm_32f)(const float* sre, const float* sim, float* dre, float* dim, int n,
                                            const float* tw, const int32_t* bitRev, Work* work) {
  YFftRadix4::NaturalPlanes<true>(sre, sim, dre, dim, n, tw, bitRev, Floats(work));
}

// The second template argument leaves the result quad-split for the recombination step: value 5
// has its real part at float 9 and its imaginary part at float 13.
void YSIMD(RealForwardQuadSplit)(const float* src, float* dst, int n, const float* tw, const int32_t* bitRev,
                               Work* work) {
  YFftRadix4::NaturalEngine<false, true>(src, dst, n, tw, bitRev, Floats(work));
}

#if YSIMD_HAS_QUAD_FFT
extern "C" void YSIMD(ipps_cFftFwd_CoreMT_32fc)(const float* src, float* dst, int q, const float* tw,
                                            const int32_t* bitRev, float* work) {
  // Working straight in dst needs 16-byte alignment and a separate source, since in-place stages
  // would overwrite input not yet read. Otherwise work holds the intermediate values.
  const bool direct = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
  // The offset h counts complex values, hence 2 * h floats; the step is 4 values. For h = 1, r = 2
  // this reads value 9, at floats 18 and 19.
  YFftRadix4::Core<false>([&](int h) { return YFftRadix4::InterleavedSource{src + 2 * h, 4}; }, direct ? dst : work, dst, q, tw, bitRev);
}

extern "C" void YSIMD(ipps_cFftInv_CoreMT_32fc)(const float* src, float* dst, int q, const float* tw,
                                            const int32_t* bitRev, float* work) {
  const bool direct = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
  YFftRadix4::Core<true>([&](int h) { return YFftRadix4::InterleavedSource{src + 2 * h, 4}; }, direct ? dst : work, dst, q, tw, bitRev);
}

extern "C" void YSIMD(ipps_crFftFwd_CoreMT_32f)(const float* re, const float* im, float* work, int q, const float* tw,
                                            const int32_t* bitRev) {
  // Planes hold one float per value, so h is not doubled. Work serves as both scratch and
  // destination, and the caller finds the 4q result floats there.
  YFftRadix4::Core<false>([&](int h) { return YFftRadix4::PlaneSource{re + h, im + h, 4}; }, work, work, q, tw, bitRev);
}

extern "C" void YSIMD(ipps_crFftInv_CoreMT_32f)(const float* re, const float* im, float* work, int q, const float* tw,
                                            const int32_t* bitRev) {
  YFftRadix4::Core<true>([&](int h) { return YFftRadix4::PlaneSource{re + h, im + h, 4}; }, work, work, q, tw, bitRev);
}
#endif
