// Radix-4 engines of the ssse3 build (vector/YFftRadix4Engines.h) on cache
// blocks of 2048 positions, and the cores of two interleaved transforms.
#include <cstring>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/ssse3/fft/YFftSsse3.h"

// Exports the radix-4 transforms as thin calls into the engine templates, where a first argument
// of false selects the forward direction and true the inverse. The block size has to be defined
// before the include below for the header to see it. Complex data comes either interleaved in one
// array or as separate real and imaginary planes. The CoreMT entries instead hand the engine a
// callable that supplies its input.
#define YFFT_RADIX4_BLOCK 2048
#include "vector/YFftRadix4Engines.h"

extern "C" uint8_t* YV8(ipps_initTabTwd_L1_32f)(int order, const float* base, int baseOrder, float* dst) {
  return YFftRadix4::Radix4Twiddles(order, base, baseOrder, dst);
}

// Takes a single data array for input and output and no bitRev table, unlike the Norm entries,
// which have separate source and destination arrays.
extern "C" void YV8(ipps_cRadix4Fwd_32fc)(float* data, int n, const float* tw, float* work, int format) {
  YFftRadix4::BitReversedEngine<false>(data, n, tw, work, format);
}

extern "C" void YV8(ipps_cRadix4Inv_32fc)(float* data, int n, const float* tw, float* work, int format) {
  YFftRadix4::BitReversedEngine<true>(data, n, tw, work, format);
}

extern "C" void YV8(ipps_cRadix4FwdNorm_32fc)(const float* src, float* dst, int n, const float* tw,
                                            const int32_t* bitRev, float* work) {
  YFftRadix4::NaturalEngine<false>(src, dst, n, tw, bitRev, work);
}

extern "C" void YV8(ipps_cRadix4InvNorm_32fc)(const float* src, float* dst, int n, const float* tw,
                                            const int32_t* bitRev, float* work) {
  YFftRadix4::NaturalEngine<true>(src, dst, n, tw, bitRev, work);
}

extern "C" void YV8(ipps_crRadix4Fwd_32f)(float* re, float* im, int n, const float* tw, float* work) {
  YFftRadix4::BitReversedPlanes<false>(re, im, n, tw, work);
}

extern "C" void YV8(ipps_crRadix4Inv_32f)(float* re, float* im, int n, const float* tw, float* work) {
  YFftRadix4::BitReversedPlanes<true>(re, im, n, tw, work);
}

extern "C" void YV8(ipps_crRadix4FwdNorm_32f)(const float* sre, const float* sim, float* dre, float* dim, int n,
                                            const float* tw, const int32_t* bitRev, float* work) {
  YFftRadix4::NaturalPlanes<false>(sre, sim, dre, dim, n, tw, bitRev, work);
}

extern "C" void YV8(ipps_crRadix4InvNorm_32f)(const float* sre, const float* sim, float* dre, float* dim, int n,
                                            const float* tw, const int32_t* bitRev, float* work) {
  YFftRadix4::NaturalPlanes<true>(sre, sim, dre, dim, n, tw, bitRev, work);
}

extern "C" void YV8(ipps_cFftFwd_CoreMT_32fc)(const float* src, float* dst, int q, const float* tw,
                                            const int32_t* bitRev, float* work) {
  // The destination can double as the working buffer only if it is not the source, which would be
  // overwritten while still being read, and is 16-byte aligned. Otherwise the caller's work array
  // is used.
  const bool direct = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
  // The callable maps h to the input starting at complex value h; each value takes two floats, so
  // h = 1 starts at src[2].
  YFftRadix4::Core<false>([&](int h) { return YFftRadix4::InterleavedSource{src + 2 * h, 4}; }, direct ? dst : work, dst, q, tw, bitRev);
}

extern "C" void YV8(ipps_cFftInv_CoreMT_32fc)(const float* src, float* dst, int q, const float* tw,
                                            const int32_t* bitRev, float* work) {
  const bool direct = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
  YFftRadix4::Core<true>([&](int h) { return YFftRadix4::InterleavedSource{src + 2 * h, 4}; }, direct ? dst : work, dst, q, tw, bitRev);
}

extern "C" void YV8(ipps_crFftFwd_CoreMT_32f)(const float* re, const float* im, float* work, int q, const float* tw,
                                            const int32_t* bitRev) {
  // The plane form steps by h alone, one float per value in each plane. With no separate
  // destination, work is passed as both buffers and receives the output.
  YFftRadix4::Core<false>([&](int h) { return YFftRadix4::PlaneSource{re + h, im + h, 4}; }, work, work, q, tw, bitRev);
}

extern "C" void YV8(ipps_crFftInv_CoreMT_32f)(const float* re, const float* im, float* work, int q, const float* tw,
                                            const int32_t* bitRev) {
  YFftRadix4::Core<true>([&](int h) { return YFftRadix4::PlaneSource{re + h, im + h, 4}; }, work, work, q, tw, bitRev);
}

// The only entry here that sets the engine's second template argument; its other arguments match
// those of the forward Norm entry.
void YV8(RealForwardQuadSplit)(const float* src, float* dst, int n, const float* tw, const int32_t* bitRev,
                               float* work) {
  YFftRadix4::NaturalEngine<false, true>(src, dst, n, tw, bitRev, work);
}
