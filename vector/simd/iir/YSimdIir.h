#pragma once
#include <cstdint>

#include "vector/YVectorIir.h"
#include "vector/YVectorIirComplexMembers.h"

// State record of the processor builds' IIR filters. The dispatched entry
// points take it as a YVecIirState*; only the identifier word is common to
// the generic build's layout, and a state belongs to the build that made it
// (each build lays it out by its own rules). The same record serves float
// taps (IIRState_32f) and double taps (IIRState64f_32f).
struct YVecSimdIirState {
  uint32_t id;
  void* taps;         // B0 B1 B2 A1 A2 per section; arbitrary order: B0..BN A1..AN
  void* delay;        // d0 d1 per section; arbitrary order: d0..d(N-1) and a zero; DF1: 4 per section
  int32_t delayLength;
  void* feedForward;  // float: B0 x4, B1 x4, B2 x4 per section; double: B0 B0 B1 B1 B2 B2
  void* blockTable;   // weights of four outputs from the past outputs and the feed-forward sums
  int32_t sections;
  void* oneSample;    // float: B0 B1 B2 0 P1 P2 0 0; double: B0 B0 B1 B2 P1 P2
  void* work;         // 1024 elements; DF1: the 32-float block tables
  void* second;       // 1024 more, or null (which kinds have it is the build's own rule)
  int32_t owned;      // 1: released by the free functions
};

namespace YSimdIir {
constexpr int32_t kBlock = 1024;
}

// The internal routines and kernels every processor build has, declared for
// the build prefix P (w7, t7, v8 or p8). The entry points themselves are the
// dispatched primitives of vector/YVectorIir.h.
#define YSIMD_IIR_DECLARE(P)                                                                                      \
  extern "C" {                                                                                                    \
  /* State creation and taps. */                                                                                  \
  YVecStatus P##_ownsIIRGetStateSize_BiQuad_32f(int32_t numBq, int32_t* size, int32_t id);                        \
  YVecStatus P##_ownsIIRGetStateSize_BiQuad_64f(int32_t numBq, int32_t* size, int32_t id);                        \
  YVecStatus P##_ownsIIRInitAlloc_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq,              \
                                             const float* delayLine, int32_t id);                                 \
  YVecStatus P##_ownsIIRInitAlloc_BiQuad_64f(YVecIirState** state, const double* taps, int32_t numBq,             \
                                             const double* delayLine, int32_t id);                                \
  YVecStatus P##_ownsIIRInit_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq,                   \
                                        const float* delayLine, uint8_t* buffer, int32_t id);                     \
  YVecStatus P##_ownsIIRInit_BiQuad_64f(YVecIirState** state, const double* taps, int32_t numBq,                  \
                                        const double* delayLine, uint8_t* buffer, int32_t id);                    \
  YVecStatus P##_ownsIIRSetDlyLine_32f(YVecSimdIirState* state, const float* delayLine);                          \
  YVecStatus P##_ownsIIRSetTaps_BiQuad_32f(const float* taps, YVecSimdIirState* state);                           \
  YVecStatus P##_ownsIIRSetTaps_BiQuad_64f(const double* taps, YVecSimdIirState* state);                          \
  YVecStatus P##_ownsIIRSetTaps_32f(const float* taps, YVecSimdIirState* state);                                  \
  YVecStatus P##_ownsIIRSetTaps_64f(const double* taps, YVecSimdIirState* state);                                 \
  YVecStatus P##_ownsIIRSetTaps_BiQuad_DF1_32f(const float* taps, YVecSimdIirState* state);                       \
  YVecStatus P##_ownsIIRBlockBQ64f_32f(const float* src, float* dst, int32_t len, YVecSimdIirState* state);       \
  void P##_ownsIIRRunAR64f_32f(const float* src, float* dst, int32_t len, YVecSimdIirState* state);               \
                                                                                                                  \
  /* Biquad kernels. */                                                                                           \
  void P##_ownsIIRxBQ_32f(const float* src, float* work, int32_t len, const float* feedForward);                  \
  void P##_ownsIIRyBQ_32f(const float* work, float* dst, int32_t len, const float* blockTable);                   \
  void P##_ownsIIRBQOne_32f(float x, float* y, YVecSimdIirState* state);                                          \
  void P##_ownsIIRBQOne64f_32f(float x, float* y, YVecSimdIirState* state);                                       \
                                                                                                                  \
  /* Arbitrary-order kernels (order n); work[i] is the feed-forward sum of output i + n. */                      \
  void P##_ownsIIRxAR_32f(const float* src, float* work, int32_t len, const float* feedForward, int32_t order);   \
  void P##_ownsIIRxAR_64f(const double* src, double* work, int32_t len, const double* feedForward,                \
                          int32_t order);                                                                         \
  void P##_ownsIIRxAR64f_32f(const float* src, double* work, int32_t len, const double* feedForward,             \
                             int32_t order);                                                                      \
  void P##_ownsIIRyAR_32f(const float* work, float* y, int32_t len, const float* blockTable, int32_t order);      \
  void P##_ownsIIRyAR_64f(const double* work, double* y, int32_t len, const double* blockTable, int32_t order);   \
  void P##_ownsIIRyAR64f_32f(const double* work, double* ybuf, int32_t len, const double* blockTable,            \
                             int32_t order, float* dst);                                                          \
  void P##_ownsIIRAROne_32f(float x, float* y, YVecSimdIirState* state);                                          \
  void P##_ownsIIRAROne64f_32f(float x, float* y, YVecSimdIirState* state);                                       \
  void P##_ownsIIRAROne64f_32f_64f(float x, float* y, YVecSimdIirState* state, double* yWide);                    \
                                                                                                                  \
  /* Direct form I cascade. */                                                                                    \
  YVecStatus P##_ippsIIRBQDF1_32f(const float* src, float* dst, int32_t len, YVecIirState* state);                \
  void P##_onwsIIRBQDF1_32f(const float* src, float* dst, int32_t len, const float* blockTable, float* delay);    \
  void P##_onwsIIRBQDF1_ch2_32f(const float* srcA, const float* srcB, float* dstA, float* dstB, int32_t len,      \
                                const float* tableA, const float* tableB, float* delayA, float* delayB);          \
                                                                                                                  \
  /* Members of the kernel families for double data and integer samples; no entry point calls them. */           \
  /* sf scales integer outputs by 2^-sf. */                                                                       \
  void P##_ownsIIRxBQ_32f_16s(const int16_t* src, float* work, int32_t len, const float* feedForward);            \
  void P##_ownsIIRyBQ_32f_16s(const float* work, float* yf, int32_t len, const float* blockTable, int16_t* dst,   \
                              int32_t sf);                                                                        \
  void P##_ownsIIRBQOne32f_16s(int16_t x, int16_t* y, YVecSimdIirState* state, int32_t sf);                       \
  void P##_ownsIIRxBQ_64f(const double* src, double* work, int32_t len, const double* feedForward);               \
  void P##_ownsIIRyBQ_64f(const double* work, double* dst, int32_t len, const double* blockTable);                \
  void P##_ownsIIRBQOne_64f(double x, double* y, YVecSimdIirState* state);                                        \
  void P##_ownsIIRxBQ64f_32f(const float* src, double* work, int32_t len, const double* feedForward);             \
  void P##_ownsIIRyBQ64f_32f(const double* work, double* ybuf, int32_t len, const double* blockTable,            \
                             float* dst);                                                                         \
  void P##_ownsIIRxBQ64f_16s(const int16_t* src, double* work, int32_t len, const double* feedForward);           \
  void P##_ownsIIRyBQ64f_16s(const double* work, double* ybuf, int32_t len, const double* blockTable,            \
                             int16_t* dst, int32_t sf);                                                           \
  void P##_ownsIIRBQOne64f_16s(int16_t x, int16_t* y, YVecSimdIirState* state, int32_t sf);                       \
  void P##_ownsIIRxBQ64f_32s(const int32_t* src, double* work, int32_t len, const double* feedForward);           \
  void P##_ownsIIRyBQ64f_32s(const double* work, double* ybuf, int32_t len, const double* blockTable,            \
                             int32_t* dst, int32_t sf);                                                           \
  void P##_ownsIIRBQOne64f_32s(int32_t x, int32_t* y, YVecSimdIirState* state, int32_t sf);                       \
  void P##_ownsIIRxAR32f_16s(const int16_t* src, float* work, int32_t len, const float* feedForward,             \
                             int32_t order);                                                                      \
  void P##_ownsIIRyAR32f_16s(const float* work, float* ybuf, int32_t len, const float* blockTable, int32_t order, \
                             int16_t* dst, int32_t sf);                                                           \
  void P##_ownsIIRxAR64f_16s(const int16_t* src, double* work, int32_t len, const double* feedForward,           \
                             int32_t order);                                                                      \
  void P##_ownsIIRxAR64f_32s(const int32_t* src, double* work, int32_t len, const double* feedForward,           \
                             int32_t order);                                                                      \
  void P##_ownsIIRyAR64f_16s(const double* work, double* ybuf, int32_t len, const double* blockTable,            \
                             int32_t order, int16_t* dst, int32_t sf);                                            \
  void P##_ownsIIRyAR64f_32s(const double* work, double* ybuf, int32_t len, const double* blockTable,            \
                             int32_t order, int32_t* dst, int32_t sf);                                            \
  void P##_ownsIIRAROne32f_16s(int16_t x, int16_t* y, YVecSimdIirState* state, int32_t sf);                       \
  void P##_ownsIIRAROne32f_16s_32f(int16_t x, int16_t* y, YVecSimdIirState* state, int32_t sf, float* yWide);     \
  void P##_ownsIIRAROne_64f(double x, double* y, YVecSimdIirState* state);                                        \
  void P##_ownsIIRAROne64f_16s(int16_t x, int16_t* y, YVecSimdIirState* state, int32_t sf);                       \
  void P##_ownsIIRAROne64f_16s_64f(int16_t x, int16_t* y, YVecSimdIirState* state, int32_t sf, double* yWide);    \
  void P##_ownsIIRAROne64f_32s(int32_t x, int32_t* y, YVecSimdIirState* state, int32_t sf);                       \
  void P##_ownsIIRAROne64f_32s_64f(int32_t x, int32_t* y, YVecSimdIirState* state, int32_t sf, double* yWide);    \
  }                                                                                                               \
  /* Complex data with complex float taps: P_ownsIIRSetTaps_32fc ... P_ownsIIRyAR32fc_16sc. */                   \
  YVEC_IIR_COMPLEX_DECLARE(P, YVecSimdIirState)

YSIMD_IIR_DECLARE(w7)
YSIMD_IIR_DECLARE(t7)
YSIMD_IIR_DECLARE(v8)
YSIMD_IIR_DECLARE(p8)

// Members only the SSE2 build has.
extern "C" {
// One sample of the direct-form-I kernels: *src through the section whose
// block table is given, *dst its output; running holds x2, x1, y2, y1 and
// moves on by one sample. The two-channel step does this for two sections.
void w7_onwsIIRBQDF1Step_32f(float* running, const float* blockTable, const float* src, float* dst);
void w7_onwsIIRBQDF1Step_ch2_32f(float* runningA, float* runningB, const float* blockTableA, const float* blockTableB,
                                 const float* srcA, const float* srcB, float* dstA, float* dstB);

// Complex data with complex double taps (vector/sse2/iir/YSse2IirComplex64.cpp
// gives the state fields and tables they read). One-sample routines: biquad
// cascades (BQOne) and order-N filters (AROne); the _64fc-suffixed second
// forms also store the unconverted output. x passes: work[i] = sum of
// Bj src[i + N - j]; y passes: with ybuf[0..N-1] the previous outputs, write
// ybuf[N..N+len-1], converting each into dst at the same index. Integer
// outputs are scaled by 2^-sf, clamped and rounded in the current mode.
void w7_ownsIIRBQOne_64fc(YVecComplex64f x, YVecComplex64f* y, YVecSimdIirState* state);
void w7_ownsIIRBQOne64fc_32fc(YVecComplex32f x, YVecComplex32f* y, YVecSimdIirState* state);
void w7_ownsIIRBQOne64fc_16sc(YVecComplex16s x, YVecComplex16s* y, YVecSimdIirState* state, int32_t sf);
void w7_ownsIIRBQOne64fc_32sc(YVecComplex32s x, YVecComplex32s* y, YVecSimdIirState* state, int32_t sf);
void w7_ownsIIRAROne_64fc(YVecComplex64f x, YVecComplex64f* y, YVecSimdIirState* state);
void w7_ownsIIRAROne64fc_32fc(YVecComplex32f x, YVecComplex32f* y, YVecSimdIirState* state);
void w7_ownsIIRAROne64fc_32fc_64fc(YVecComplex32f x, YVecComplex32f* y, YVecSimdIirState* state,
                                   YVecComplex64f* yWide);
void w7_ownsIIRAROne64fc_16sc(YVecComplex16s x, YVecComplex16s* y, YVecSimdIirState* state, int32_t sf);
void w7_ownsIIRAROne64fc_16sc_64fc(YVecComplex16s x, YVecComplex16s* y, YVecSimdIirState* state, int32_t sf,
                                   YVecComplex64f* yWide);
void w7_ownsIIRAROne64fc_32sc(YVecComplex32s x, YVecComplex32s* y, YVecSimdIirState* state, int32_t sf);
void w7_ownsIIRAROne64fc_32sc_64fc(YVecComplex32s x, YVecComplex32s* y, YVecSimdIirState* state, int32_t sf,
                                   YVecComplex64f* yWide);
void w7_ownsIIRxAR_64fc(const YVecComplex64f* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                        int32_t order);
void w7_ownsIIRxAR64fc_32fc(const YVecComplex32f* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                            int32_t order);
void w7_ownsIIRxAR64fc_16sc(const YVecComplex16s* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                            int32_t order);
void w7_ownsIIRxAR64fc_32sc(const YVecComplex32s* src, YVecComplex64f* work, int32_t len, const double* xTaps,
                            int32_t order);
void w7_ownsIIRyAR_64fc(const YVecComplex64f* work, YVecComplex64f* y, int32_t len, const double* yTaps,
                        int32_t order);
void w7_ownsIIRyAR64fc_32fc(const YVecComplex64f* work, YVecComplex64f* ybuf, int32_t len, const double* yTaps,
                            int32_t order, YVecComplex32f* dst);
void w7_ownsIIRyAR64fc_16sc(const YVecComplex64f* work, YVecComplex64f* ybuf, int32_t len, const double* yTaps,
                            int32_t order, YVecComplex16s* dst, int32_t sf);
void w7_ownsIIRyAR64fc_32sc(const YVecComplex64f* work, YVecComplex64f* ybuf, int32_t len, const double* yTaps,
                            int32_t order, YVecComplex32s* dst, int32_t sf);
}
