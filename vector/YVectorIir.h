#pragma once
#include <cstdint>

#include "vector/YVectorDispatch.h"

// IIR filters over float signals: cascades of second-order sections with taps
// and delay line in single or double precision, plus the direct-form-I and
// arbitrary-order kinds that the filtering and tap-setting operations accept.
//
// A state lives in one block of the library's allocator; it starts with this
// header, followed by the taps (5 per section: b0 b1 b2 a1 a2, divided by a0;
// padded to 16 bytes) and the delay line. The layout is shared by all builds.
struct YVecIirState {
  int32_t id;           // kind, see below
  void* taps;           // float or double taps, by kind
  void* delay;          // delay line, same precision as the taps
  int32_t delayLength;  // 2 x sections for biquads; the order for arbitrary order
  int32_t sections;     // biquad kinds
  int32_t owned;        // 1: made by an initialiser here, released by the free function
};

namespace YVec {
constexpr int32_t kIirHeaderBytes = 48;
static_assert(sizeof(YVecIirState) <= kIirHeaderBytes, "header must fit its 48 bytes");

constexpr int32_t kIirBiquad32f = 0x49493032;     // transposed direct form II, single
constexpr int32_t kIirBiquad64f = 0x49493138;     // transposed direct form II, double
constexpr int32_t kIirBiquadDf1_32f = 0x49493239; // direct form I, single; 4 delay values per section
constexpr int32_t kIirOrder32f = 0x49493031;      // arbitrary order, single
constexpr int32_t kIirOrder64f = 0x49493137;      // arbitrary order, double
constexpr int32_t kIirSignal64fA = 0x49493133;    // filters of double signals (released only)
constexpr int32_t kIirSignal64fB = 0x49493134;
}  // namespace YVec

// Taps of the biquad kinds: 6 per section, b0 b1 b2 a0 a1 a2. The initial
// delay line holds 2 values per section, or is null for zeros. A failed
// initialisation leaves null in *state when it had already made a block.
YVEC_PRIMITIVE(YVecStatus, ippsIIRInitAlloc_BiQuad_32f,
               (YVecIirState** state, const float* taps, int32_t numBq, const float* delayLine))
YVEC_PRIMITIVE(YVecStatus, ippsIIRInitAlloc64f_BiQuad_32f,
               (YVecIirState** state, const double* taps, int32_t numBq, const double* delayLine))
YVEC_PRIMITIVE(YVecStatus, ippsIIRSetTaps_32f, (const float* taps, YVecIirState* state))
YVEC_PRIMITIVE(YVecStatus, ippsIIRSetTaps64f_32f, (const double* taps, YVecIirState* state))
// Source and destination may be the same array.
YVEC_PRIMITIVE(YVecStatus, ippsIIR_32f, (const float* src, float* dst, int32_t len, YVecIirState* state))
YVEC_PRIMITIVE(YVecStatus, ippsIIR64f_32f, (const float* src, float* dst, int32_t len, YVecIirState* state))
YVEC_PRIMITIVE(YVecStatus, ippsIIRFree_32f, (YVecIirState* state))
YVEC_PRIMITIVE(YVecStatus, ippsIIRFree_64f, (YVecIirState* state))
YVEC_PRIMITIVE(YVecStatus, ippsIIRFree64f_32f, (YVecIirState* state))

// Internal operations of the generic build.
extern "C" {
YVecStatus px_ownsIIRGetStateSize_BiQuad_32f(int32_t numBq, int32_t* size);
YVecStatus px_ownsIIRGetStateSize_BiQuad_64f(int32_t numBq, int32_t* size);
YVecStatus px_ownsIIRInit_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq, const float* delayLine,
                                     uint8_t* block);
YVecStatus px_ownsIIRInit_BiQuad_64f(YVecIirState** state, const double* taps, int32_t numBq,
                                     const double* delayLine, uint8_t* block);
YVecStatus px_ownsIIRInitAlloc_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq,
                                          const float* delayLine);
YVecStatus px_ownsIIRInitAlloc_BiQuad_64f(YVecIirState** state, const double* taps, int32_t numBq,
                                          const double* delayLine);
void px_ownsIIRSetDlyLine_32f(YVecIirState* state, const float* delayLine);
void px_ownsIIRSetDlyLine_64f(YVecIirState* state, const double* delayLine);
YVecStatus px_ownsIIRSetTaps_BiQuad_32f(const float* taps, YVecIirState* state);
YVecStatus px_ownsIIRSetTaps_BiQuad_64f(const double* taps, YVecIirState* state);
YVecStatus px_ownsIIRSetTaps_BiQuad_DF1_32f(const float* taps, YVecIirState* state);
// Arbitrary order n: taps b0..bn a0..an; delay line of n + 1 elements, the last 0.
YVecStatus px_ownsIIRSetTaps_32f(const float* taps, YVecIirState* state);
YVecStatus px_ownsIIRSetTaps_64f(const double* taps, YVecIirState* state);
// Direct form I: the cascade, and one section over a block with its 4-value delay line.
YVecStatus px_ippsIIRBQDF1_32f(const float* src, float* dst, int32_t len, YVecIirState* state);
void px_onwsIIRBQDF1_32f(const float* src, float* dst, int32_t len, const float* taps, float* delay);
void px_ownsIIRAR_32f(const float* src, float* dst, int32_t len, YVecIirState* state);
void px_ownsIIRAR64f_32f(const float* src, float* dst, int32_t len, YVecIirState* state);
}
