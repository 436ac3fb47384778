#include <cstdint>

#include "vector/ssse3/YSsse3Name.h"
#include "vector/YVectorIir.h"
#include "vector/YVectorIirComplexMembers.h"

// The record is one for both builds; the declarations come once per build,
// so that a file may declare both (see vector/ssse3/YSsse3Name.h).
#ifndef YSSSE3_IIR_RECORD
#define YSSSE3_IIR_RECORD
// State record of the SSSE3 build's IIR filters. The dispatched entry points
// take it as a YVecIirState*; only the identifier word is common to both
// layouts, so a state belongs to the build that made it. The same record
// serves float taps (IIRState_32f) and double taps (IIRState64f_32f).
struct YVecSsse3IirState {
  uint32_t id;
  void* taps;         // B0 B1 B2 A1 A2 per section; arbitrary order: B0..BN A1..AN
  void* delay;        // d0 d1 per section; arbitrary order: d0..d(N-1) and a zero; DF1: 4 per section
  int32_t delayLength;
  void* feedForward;  // float: B0 x4, B1 x4, B2 x4 per section; double: B0 B0 B1 B1 B2 B2
  void* blockTable;   // weights of four outputs from the past outputs and the feed-forward sums
  int32_t sections;
  void* oneSample;    // float: B0 B1 B2 0 P1 P2 0 0; double: B0 B0 B1 B2 P1 P2
  void* work;         // 1024 elements; DF1: the 32-float block tables
  void* second;       // 1024 more; null for the float biquad kind
  int32_t owned;      // 1: released by the free functions
};

namespace YVecSsse3Iir {
constexpr int32_t kBlock = 1024;
}
#endif

#if (defined(YSSSE3_AS_SSE41) && !defined(YSSSE3_IIR_P8)) || (!defined(YSSSE3_AS_SSE41) && !defined(YSSSE3_IIR_V8))
#ifdef YSSSE3_AS_SSE41
#define YSSSE3_IIR_P8
#else
#define YSSSE3_IIR_V8
#endif
extern "C" {
// State creation and taps.
YVecStatus YV8(ownsIIRGetStateSize_BiQuad_32f)(int32_t numBq, int32_t* size, int32_t id);
YVecStatus YV8(ownsIIRGetStateSize_BiQuad_64f)(int32_t numBq, int32_t* size, int32_t id);
YVecStatus YV8(ownsIIRInitAlloc_BiQuad_32f)(YVecIirState** state, const float* taps, int32_t numBq,
                                          const float* delayLine, int32_t id);
YVecStatus YV8(ownsIIRInitAlloc_BiQuad_64f)(YVecIirState** state, const double* taps, int32_t numBq,
                                          const double* delayLine, int32_t id);
YVecStatus YV8(ownsIIRInit_BiQuad_32f)(YVecIirState** state, const float* taps, int32_t numBq,
                                     const float* delayLine, uint8_t* buffer, int32_t id);
YVecStatus YV8(ownsIIRInit_BiQuad_64f)(YVecIirState** state, const double* taps, int32_t numBq,
                                     const double* delayLine, uint8_t* buffer, int32_t id);
YVecStatus YV8(ownsIIRSetDlyLine_32f)(YVecSsse3IirState* state, const float* delayLine);
YVecStatus YV8(ownsIIRSetTaps_BiQuad_32f)(const float* taps, YVecSsse3IirState* state);
YVecStatus YV8(ownsIIRSetTaps_BiQuad_64f)(const double* taps, YVecSsse3IirState* state);
YVecStatus YV8(ownsIIRSetTaps_32f)(const float* taps, YVecSsse3IirState* state);
YVecStatus YV8(ownsIIRSetTaps_64f)(const double* taps, YVecSsse3IirState* state);
YVecStatus YV8(ownsIIRSetTaps_BiQuad_DF1_32f)(const float* taps, YVecSsse3IirState* state);
YVecStatus YV8(ownsIIRBlockBQ64f_32f)(const float* src, float* dst, int32_t len, YVecSsse3IirState* state);
void YV8(ownsIIRRunAR64f_32f)(const float* src, float* dst, int32_t len, YVecSsse3IirState* state);

// Biquad kernels.
void YV8(ownsIIRxBQ_32f)(const float* src, float* work, int32_t len, const float* feedForward);
void YV8(ownsIIRyBQ_32f)(const float* work, float* dst, int32_t len, const float* blockTable);
void YV8(ownsIIRBQOne_32f)(float x, float* y, YVecSsse3IirState* state);
void YV8(ownsIIRBQOne64f_32f)(float x, float* y, YVecSsse3IirState* state);

// Arbitrary-order kernels (order n); work[i] is the feed-forward sum of output i + n.
void YV8(ownsIIRxAR_32f)(const float* src, float* work, int32_t len, const float* feedForward, int32_t order);
void YV8(ownsIIRxAR_64f)(const double* src, double* work, int32_t len, const double* feedForward, int32_t order);
void YV8(ownsIIRxAR64f_32f)(const float* src, double* work, int32_t len, const double* feedForward, int32_t order);
void YV8(ownsIIRyAR_32f)(const float* work, float* y, int32_t len, const float* blockTable, int32_t order);
void YV8(ownsIIRyAR_64f)(const double* work, double* y, int32_t len, const double* blockTable, int32_t order);
void YV8(ownsIIRyAR64f_32f)(const double* work, double* ybuf, int32_t len, const double* blockTable, int32_t order,
                          float* dst);
void YV8(ownsIIRAROne_32f)(float x, float* y, YVecSsse3IirState* state);
void YV8(ownsIIRAROne64f_32f)(float x, float* y, YVecSsse3IirState* state);
void YV8(ownsIIRAROne64f_32f_64f)(float x, float* y, YVecSsse3IirState* state, double* yWide);

// Direct form I cascade.
YVecStatus YV8(ippsIIRBQDF1_32f)(const float* src, float* dst, int32_t len, YVecIirState* state);
void YV8(onwsIIRBQDF1_32f)(const float* src, float* dst, int32_t len, const float* blockTable, float* delay);
void YV8(onwsIIRBQDF1_ch2_32f)(const float* srcA, const float* srcB, float* dstA, float* dstB, int32_t len,
                             const float* tableA, const float* tableB, float* delayA, float* delayB);
}

// Members of the kernel families for double data and integer samples; no
// entry point calls them. sf scales integer outputs by 2^-sf.
extern "C" {
void YV8(ownsIIRxBQ_32f_16s)(const int16_t* src, float* work, int32_t len, const float* feedForward);
void YV8(ownsIIRyBQ_32f_16s)(const float* work, float* yf, int32_t len, const float* blockTable, int16_t* dst,
                           int32_t sf);
void YV8(ownsIIRBQOne32f_16s)(int16_t x, int16_t* y, YVecSsse3IirState* state, int32_t sf);
void YV8(ownsIIRxBQ_64f)(const double* src, double* work, int32_t len, const double* feedForward);
void YV8(ownsIIRyBQ_64f)(const double* work, double* dst, int32_t len, const double* blockTable);
void YV8(ownsIIRBQOne_64f)(double x, double* y, YVecSsse3IirState* state);
void YV8(ownsIIRxBQ64f_32f)(const float* src, double* work, int32_t len, const double* feedForward);
void YV8(ownsIIRyBQ64f_32f)(const double* work, double* ybuf, int32_t len, const double* blockTable, float* dst);
void YV8(ownsIIRxBQ64f_16s)(const int16_t* src, double* work, int32_t len, const double* feedForward);
void YV8(ownsIIRyBQ64f_16s)(const double* work, double* ybuf, int32_t len, const double* blockTable, int16_t* dst,
                          int32_t sf);
void YV8(ownsIIRBQOne64f_16s)(int16_t x, int16_t* y, YVecSsse3IirState* state, int32_t sf);
void YV8(ownsIIRxBQ64f_32s)(const int32_t* src, double* work, int32_t len, const double* feedForward);
void YV8(ownsIIRyBQ64f_32s)(const double* work, double* ybuf, int32_t len, const double* blockTable, int32_t* dst,
                          int32_t sf);
void YV8(ownsIIRBQOne64f_32s)(int32_t x, int32_t* y, YVecSsse3IirState* state, int32_t sf);

void YV8(ownsIIRxAR32f_16s)(const int16_t* src, float* work, int32_t len, const float* feedForward, int32_t order);
void YV8(ownsIIRyAR32f_16s)(const float* work, float* ybuf, int32_t len, const float* blockTable, int32_t order,
                          int16_t* dst, int32_t sf);
void YV8(ownsIIRxAR64f_16s)(const int16_t* src, double* work, int32_t len, const double* feedForward, int32_t order);
void YV8(ownsIIRxAR64f_32s)(const int32_t* src, double* work, int32_t len, const double* feedForward, int32_t order);
void YV8(ownsIIRyAR64f_16s)(const double* work, double* ybuf, int32_t len, const double* blockTable, int32_t order,
                          int16_t* dst, int32_t sf);
void YV8(ownsIIRyAR64f_32s)(const double* work, double* ybuf, int32_t len, const double* blockTable, int32_t order,
                          int32_t* dst, int32_t sf);
void YV8(ownsIIRAROne32f_16s)(int16_t x, int16_t* y, YVecSsse3IirState* state, int32_t sf);
void YV8(ownsIIRAROne32f_16s_32f)(int16_t x, int16_t* y, YVecSsse3IirState* state, int32_t sf, float* yWide);
void YV8(ownsIIRAROne_64f)(double x, double* y, YVecSsse3IirState* state);
void YV8(ownsIIRAROne64f_16s)(int16_t x, int16_t* y, YVecSsse3IirState* state, int32_t sf);
void YV8(ownsIIRAROne64f_16s_64f)(int16_t x, int16_t* y, YVecSsse3IirState* state, int32_t sf, double* yWide);
void YV8(ownsIIRAROne64f_32s)(int32_t x, int32_t* y, YVecSsse3IirState* state, int32_t sf);
void YV8(ownsIIRAROne64f_32s_64f)(int32_t x, int32_t* y, YVecSsse3IirState* state, int32_t sf, double* yWide);
}


// Complex data with complex float taps: v8_ownsIIRSetTaps_32fc ... v8_ownsIIRyAR32fc_16sc.
YV8_APPLY(YVEC_IIR_COMPLEX_DECLARE, YV8_BUILD, YVecSsse3IirState)
#endif
