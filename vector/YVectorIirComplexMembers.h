#pragma once
#include <cstdint>

#include "vector/YVectorTypes.h"

// The complex members of a build's IIR kernel families, declared under the
// build's prefix P for its state record S (for example t7_ownsIIRxAR_32fc):
// complex data with complex float taps; no entry point calls them.
//
// P_ownsIIRSetTaps_32fc, P_ownsIIRSetTaps_BiQuad_32fc: fill the normalised taps
//   and the tables of a state whose pointers the caller has laid out (see
//   vector/YVectorIirComplex.h): order N from the delay length, taps b0..bN
//   a0..aN, only a zero a0 refused; or biquad sections b0 b1 b2 a0 a1 a2, a
//   zero a0 or b0 refused. -10 on refusal, else 0.
// P_ownsIIRBQOne_32fc, P_ownsIIRBQOne32fc_16sc: one sample through every section.
// P_ownsIIRAROne_32fc, P_ownsIIRAROne32fc_16sc, P_ownsIIRAROne32fc_16sc_32fc:
//   one sample through the order-N filter (the last also keeps the float output).
// P_ownsIIRxAR_32fc, P_ownsIIRxAR32fc_16sc: dst[i] = sum of B(N-j) src[i+j],
//   j = 0..N, for len outputs (reads len + N samples).
// P_ownsIIRyAR_32fc, P_ownsIIRyAR32fc_16sc: with y[0..N-1] holding the previous
//   outputs, writes y[N..N+len-1] (N >= 1); the 16-bit member also converts
//   each output into dst at the same index.
// 16-bit outputs are scaled by 2^-sf, rounded and saturated, each part alone.
#define YVEC_IIR_COMPLEX_DECLARE(P, S)                                                                          \
  extern "C" {                                                                                                  \
  YVecStatus P##_ownsIIRSetTaps_32fc(const YVecComplex32f* taps, S* state);                                     \
  YVecStatus P##_ownsIIRSetTaps_BiQuad_32fc(const YVecComplex32f* taps, S* state);                              \
  void P##_ownsIIRBQOne_32fc(YVecComplex32f x, YVecComplex32f* out, S* state);                                  \
  void P##_ownsIIRBQOne32fc_16sc(YVecComplex16s x, YVecComplex16s* out, S* state, int32_t sf);                  \
  void P##_ownsIIRAROne_32fc(YVecComplex32f x, YVecComplex32f* out, S* state);                                  \
  void P##_ownsIIRAROne32fc_16sc(YVecComplex16s x, YVecComplex16s* out, S* state, int32_t sf);                  \
  void P##_ownsIIRAROne32fc_16sc_32fc(YVecComplex16s x, YVecComplex16s* out, YVecComplex32f* outf, S* state,    \
                                      int32_t sf);                                                              \
  void P##_ownsIIRxAR_32fc(const YVecComplex32f* src, YVecComplex32f* dst, int32_t len, const float* xTaps,     \
                           int32_t order);                                                                      \
  void P##_ownsIIRxAR32fc_16sc(const YVecComplex16s* src, YVecComplex32f* dst, int32_t len, const float* xTaps, \
                               int32_t order);                                                                  \
  void P##_ownsIIRyAR_32fc(const YVecComplex32f* v, YVecComplex32f* y, int32_t len, const float* yTaps,         \
                           int32_t order);                                                                      \
  void P##_ownsIIRyAR32fc_16sc(const YVecComplex32f* v, YVecComplex32f* yf, int32_t len, const float* yTaps,    \
                               int32_t order, YVecComplex16s* dst, int32_t sf);                                 \
  }
