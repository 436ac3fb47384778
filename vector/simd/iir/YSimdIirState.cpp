/*
 * Builds and releases the state that the IIR kernels read: one block holding a record followed by
 * normalised taps, delay line, coefficient tables and work areas. The size functions and LayOut
 * describe the same block and must change together. Initialisation lays out the record first, then
 * fills the delay line, then the taps, since the later steps find their targets through the
 * record's pointers and counts. The id stored in the record decides which tap setter and which
 * free function accept the state.
 */
#include <cstring>

#include "vector/simd/iir/YSimdIirBuild.h"

namespace {

// Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
constexpr int64_t R16(int64_t v) { return (v + 15) & ~int64_t{15}; }
constexpr int64_t kRecordBytes = R16(sizeof(YVecSimdIirState));

// Where the builds lay the state out differently. The SSSE3 build (and
// its SSE4.1 twin) keeps four floats of direct-form-1 history behind the
// float delay line and gives the float biquad a second area, for its
// direct-form-1 block taps; the SSE2 and SSE3 builds give neither. Each sizes
// the float block (s sections, k work areas) by its own formula.
#if YSIMD_IIR_SECOND_FLOAT_AREA
constexpr bool kFloatBiquadHasSecond = true;
constexpr int64_t kDf1HistoryBytes = 16;
int64_t FloatStateBytes(int64_t s, int64_t k) {
  // Record, alignment allowance, tables, work area 1 and the second area
  // (128 bytes per section and 48, enough for the direct-form-1 tables).
  const int64_t second = k == 2 ? 128 * s + 48 : 0;
  // The 160 bytes per section are LayOut's three float tables: 48 for feed-forward, 80 for the
  // block table and 32 for the one-sample table.
  return kRecordBytes + 32 + R16(20 * s) + R16(8 * s) + kDf1HistoryBytes + 160 * s + 4096 + second;
}
#else
constexpr bool kFloatBiquadHasSecond = false;
constexpr int64_t kDf1HistoryBytes = 0;
// The closing 120 has to cover both the record and the up to 31 bytes LayOut skips for alignment,
// so check it whenever the record grows.
int64_t FloatStateBytes(int64_t s, int64_t k) { return 160 * s + R16(20 * s) + R16(8 * s) + 4096 * k + 120; }
#endif

// Only the biquad cascade over double data, and (by the rule above) the
// float biquad, keep a single work area.
bool HasSecondBuffer(int32_t id) {
  // Both the size functions and LayOut ask this, which keeps the second pointer in step with the
  // space reserved for it.
  return id != YVec::kIirSignal64fB && (kFloatBiquadHasSecond || id != YVec::kIirBiquad32f);
}

// Lays out a biquad state of n sections in buffer; T is the tap precision.
template <typename T>
YVecSimdIirState* LayOut(uint8_t* buffer, int32_t n, int32_t id) {
  // Moves up to the next 32-byte boundary, so an address ending in 0x05 moves to one ending in
  // 0x20, and the record may start after the buffer does.
  uint8_t* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(buffer) + 31) & ~uintptr_t{31});
  auto* s = reinterpret_cast<YVecSimdIirState*>(p);
  // Clearing the record also sets owned to 0, so a state placed in a caller's buffer is not freed
  // by Release.
  std::memset(s, 0, sizeof *s);
  s->id = static_cast<uint32_t>(id);
  s->delayLength = 2 * n;
  s->sections = n;
  const int64_t e = sizeof(T);
  // Feed-forward tables repeat each of three taps once per vector lane: 3 * 4 floats or 3 * 2
  // doubles.
  const int64_t ffPer = e == 4 ? 12 : 6, onePer = e == 4 ? 8 : 6;
  p += kRecordBytes;
  s->taps = p;
  p += R16(5 * e * n);
  s->delay = p;
  p += R16(2 * e * n) + (e == 4 ? kDf1HistoryBytes : 0);
  s->feedForward = p;
  p += ffPer * e * n;
  s->blockTable = p;
  p += 20 * e * n;
  s->oneSample = p;
  p += onePer * e * n;
  s->work = p;
  p += YSimdIir::kBlock * e;
  s->second = HasSecondBuffer(id) ? p : nullptr;
  return s;
}

YVecStatus Release(YVecIirState* state, uint32_t a, uint32_t b, uint32_t c) {
  if (!state) return YVec::kNullPointer;
  YVecSimdIirState* s = Record(state);
  // The id is checked before anything is freed, so a state of another kind is refused and left
  // intact. Callers with only two valid ids pass one of them twice.
  if (s->id != a && s->id != b && s->id != c) return YVec::kWrongContext;
  if (s->owned != 0) YSIMD(ippsFree)(s);
  return YVec::kOk;
}

// Biquad taps: every section is checked before anything is stored, so a
// refused call leaves taps and tables consistent with each other.
template <typename T>
YVecStatus SetBiquadTaps(const T* taps, YVecSimdIirState* s) {
  const int32_t n = s->sections;
  for (int32_t k = 0; k < n; ++k) {
    // Each section is B0 B1 B2 A0 A1 A2. A0 is the divisor, and B0 must be nonzero too.
    if (taps[6 * k + 3] == T(0)) return YVec::kZeroLeadingTap;
    if (taps[6 * k + 0] == T(0)) return YVec::kZeroLeadingTap;
  }
  T* norm = static_cast<T*>(s->taps);
  for (int32_t k = 0; k < n; ++k) {
    const T* in = taps + 6 * k;
    const T inv = T(1) / in[3];
    T* o = norm + 5 * k;
    o[0] = in[0] * inv, o[1] = in[1] * inv, o[2] = in[2] * inv, o[3] = in[4] * inv, o[4] = in[5] * inv;
  }
  const bool wide = sizeof(T) == 8;
  for (int32_t k = 0; k < n; ++k) {
    const T* in = taps + 6 * k;
    const T* o = norm + 5 * k;
    const T inv = T(1) / in[3];
    // The feedback taps are negated here so that the kernels only ever add; the copies in norm
    // keep their original sign.
    const T p1 = in[4] * (-inv), p2 = in[5] * (-inv);
    const T b0 = o[0], b1 = o[1], b2 = o[2];
    T* ff = static_cast<T*>(s->feedForward) + (wide ? 6 : 12) * k;
    const int32_t rep = wide ? 2 : 4;
    for (int32_t r = 0; r < rep; ++r) ff[r] = b0, ff[rep + r] = b1, ff[2 * rep + r] = b2;
    T* one = static_cast<T*>(s->oneSample) + (wide ? 6 : 8) * k;
    // The two layouts differ and must match their readers: CascadeOne64f takes B1 from slot 2,
    // SectionOne32f from slot 1.
    if (wide) {
      one[0] = b0, one[1] = b0, one[2] = b1, one[3] = b2, one[4] = p1, one[5] = p2;
    } else {
      one[0] = b0, one[1] = b1, one[2] = b2, one[3] = 0, one[4] = p1, one[5] = p2, one[6] = 0, one[7] = 0;
    }
    // Substituting each output into the next gives its weights on the two outputs before the
    // group, c for the newer and e for the older. With p1 = 0.5 and p2 = 0.25, c2 = 0.25 + 0.25 =
    // 0.5, c3 = 0.75 * 0.5 = 0.375, and e2 = 0.125.
    const T c2 = p1 * p1 + p2, c3 = (c2 + p2) * p1, c4 = c2 * p2 + p1 * c3;
    const T e2 = p1 * p2, e3 = p2 * p2 + p1 * e2, e4 = p2 * e2 + p1 * e3;
    // Each row of four holds one input's weight in four successive outputs: the last output, the
    // one before it, then the first three sums. A sum cannot affect earlier outputs, hence the
    // leading zeros.
    const T table[20] = {p1, c2, c3, c4, p2, e2, e3, e4, 1, p1, c2, c3, 0, 1, p1, c2, 0, 0, 1, p1};
    std::memcpy(static_cast<T*>(s->blockTable) + 20 * k, table, sizeof table);
  }
  return YVec::kOk;
}

// Arbitrary order N = delay-line length: taps b0..bN a0..aN.
template <typename T>
YVecStatus SetOrderTaps(const T* taps, YVecSimdIirState* s) {
  const int32_t n = s->delayLength;
  const T a0 = taps[n + 1];
  // Only a0 is checked here; unlike in the biquad case, b0 may be zero.
  if (a0 == T(0)) return YVec::kZeroLeadingTap;
  const T inv = T(1) / a0;
  T* norm = static_cast<T*>(s->taps);
  for (int32_t j = 0; j <= n; ++j) norm[j] = taps[j] * inv;
  // a1 lands at norm[n + 1], directly after bN, which is where StepAR looks for it. The sign is
  // kept because StepAR subtracts.
  for (int32_t j = 1; j <= n; ++j) norm[n + j] = taps[n + 1 + j] * inv;
  // Returning zero outside 1..n lets the recurrences below run unchanged for short filters, where
  // P(2) or P(g + 4) has no tap.
  auto P = [&](int32_t q) -> T { return q >= 1 && q <= n ? taps[n + 1 + q] * (-inv) : T(0); };
  const int32_t rep = sizeof(T) == 8 ? 2 : 4;
  T* ff = static_cast<T*>(s->feedForward);
  for (int32_t j = 0; j <= n; ++j)
    for (int32_t r = 0; r < rep; ++r) ff[rep * j + r] = norm[j];
  T* bt = static_cast<T*>(s->blockTable);
  const T p1 = P(1), p2 = P(2), p3 = P(3);
  T first[4] = {0, 0, 0, 0};
  for (int32_t g = 0; g < n; ++g) {
    // Group g holds the weights of the output g + 1 places back in the next four outputs. For n =
    // 1 and P(1) = 0.5 they are 0.5, 0.25, 0.125, 0.0625, each value built from the ones before
    // it.
    const T g0 = P(g + 1);
    const T g1 = p1 * g0 + P(g + 2);
    const T g2 = p1 * g1 + p2 * g0 + P(g + 3);
    const T g3 = p1 * g2 + p2 * g1 + p3 * g0 + P(g + 4);
    T* o = bt + 4 * g;
    o[0] = g0, o[1] = g1, o[2] = g2, o[3] = g3;
    if (g == 0) first[0] = g0, first[1] = g1, first[2] = g2;
  }
  // These weights belong to the first three sums of a group; RecursiveAR adds the fourth sum
  // itself, to the last output only.
  const T w[12] = {1, first[0], first[1], first[2], 0, 1, first[0], first[1], 0, 0, 1, first[0]};
  std::memcpy(bt + 4 * n, w, sizeof w);
  return YVec::kOk;
}

template <typename T>
YVecStatus InitAlloc(YVecIirState** state, const T* taps, int32_t numBq, const T* delayLine, int32_t id) {
  int32_t size = 0;
  const YVecStatus sized = sizeof(T) == 4 ? YSIMD(ownsIIRGetStateSize_BiQuad_32f)(numBq, &size, id)
                                          : YSIMD(ownsIIRGetStateSize_BiQuad_64f)(numBq, &size, id);
  if (sized != YVec::kOk) return sized;
  uint8_t* buffer = static_cast<uint8_t*>(YSIMD(ippsMalloc_8u)(size));
  if (!buffer) return YVec::kNoMemory;
  YVecStatus status;
  // The branch must be resolved at compile time, since each init function accepts taps of one type
  // only.
  if constexpr (sizeof(T) == 4) {
    status = YSIMD(ownsIIRInit_BiQuad_32f)(state, taps, numBq, delayLine, buffer, id);
  } else {
    status = YSIMD(ownsIIRInit_BiQuad_64f)(state, taps, numBq, delayLine, buffer, id);
  }
  // This has to follow init, because LayOut clears the record. It is valid even when the taps were
  // refused, as init sets *state before checking them.
  Record(*state)->owned = 1;
  if (status < 0) {
    YSIMD(ippsFree)(buffer);
    *state = nullptr;  // never leave a released block where the caller looks
    return status;
  }
  return YVec::kOk;
}

}  // namespace

extern "C" {

// Block lengths are formed in 64 bits; one the allocator cannot be asked for
// is a memory failure rather than a wrapped, too small block.
YVecStatus YSIMD(ownsIIRGetStateSize_BiQuad_32f)(int32_t numBq, int32_t* size, int32_t id) {
  const int64_t k = HasSecondBuffer(id) ? 2 : 1;
  const int64_t s = numBq;
  const int64_t bytes = FloatStateBytes(s, k);
  // About 20 million sections already need over 3.2 billion bytes, more than an int32_t can hold.
  // On failure *size is left unwritten.
  if (bytes > INT32_MAX) return YVec::kNoMemory;
  *size = static_cast<int32_t>(bytes);
  return YVec::kOk;
}

YVecStatus YSIMD(ownsIIRGetStateSize_BiQuad_64f)(int32_t numBq, int32_t* size, int32_t id) {
  const int64_t k = HasSecondBuffer(id) ? 2 : 1;
  const int64_t s = numBq;
  // Per section, 48 + 160 + 48 = 256 bytes go to the feed-forward, block and one-sample tables.
  const int64_t bytes = 256 * s + R16(40 * s) + R16(16 * s) + 8192 * k + kRecordBytes;
  if (bytes > INT32_MAX) return YVec::kNoMemory;
  *size = static_cast<int32_t>(bytes);
  return YVec::kOk;
}

YVecStatus YSIMD(ownsIIRSetDlyLine_32f)(YVecSimdIirState* s, const float* delayLine) {
  // A null delay line means starting from silence, with all 2 * n history values zero.
  if (delayLine) {
    YSIMD(ippsCopy_32f)(delayLine, static_cast<float*>(s->delay), s->delayLength);
  } else {
    YSIMD(ippsZero_32f)(static_cast<float*>(s->delay), s->delayLength);
  }
  return YVec::kOk;
}

YVecStatus YSIMD(ownsIIRInit_BiQuad_32f)(YVecIirState** state, const float* taps, int32_t numBq,
                                         const float* delayLine, uint8_t* buffer, int32_t id) {
  YVecSimdIirState* s = LayOut<float>(buffer, numBq, id);
  *state = reinterpret_cast<YVecIirState*>(s);
  // The delay line is filled before the taps are checked, so a refused tap set still leaves a
  // laid-out state behind *state.
  YSIMD(ownsIIRSetDlyLine_32f)(s, delayLine);
  return YSIMD(ownsIIRSetTaps_BiQuad_32f)(taps, s);
}

YVecStatus YSIMD(ownsIIRInit_BiQuad_64f)(YVecIirState** state, const double* taps, int32_t numBq,
                                         const double* delayLine, uint8_t* buffer, int32_t id) {
  YVecSimdIirState* s = LayOut<double>(buffer, numBq, id);
  *state = reinterpret_cast<YVecIirState*>(s);
  if (delayLine) {
    YSIMD(ippsCopy_64f)(delayLine, static_cast<double*>(s->delay), s->delayLength);
  } else {
    YSIMD(ippsZero_64f)(static_cast<double*>(s->delay), s->delayLength);
  }
  return YSIMD(ownsIIRSetTaps_BiQuad_64f)(taps, s);
}

YVecStatus YSIMD(ownsIIRInitAlloc_BiQuad_32f)(YVecIirState** state, const float* taps, int32_t numBq,
                                              const float* delayLine, int32_t id) {
  return InitAlloc<float>(state, taps, numBq, delayLine, id);
}

YVecStatus YSIMD(ownsIIRInitAlloc_BiQuad_64f)(YVecIirState** state, const double* taps, int32_t numBq,
                                              const double* delayLine, int32_t id) {
  return InitAlloc<double>(state, taps, numBq, delayLine, id);
}

YVecStatus YSIMD(ownsIIRSetTaps_BiQuad_32f)(const float* taps, YVecSimdIirState* s) {
  return SetBiquadTaps<float>(taps, s);
}
YVecStatus YSIMD(ownsIIRSetTaps_BiQuad_64f)(const double* taps, YVecSimdIirState* s) {
  return SetBiquadTaps<double>(taps, s);
}
YVecStatus YSIMD(ownsIIRSetTaps_32f)(const float* taps, YVecSimdIirState* s) { return SetOrderTaps<float>(taps, s); }
YVecStatus YSIMD(ownsIIRSetTaps_64f)(const double* taps, YVecSimdIirState* s) { return SetOrderTaps<double>(taps, s); }

// ---- entry points ----

YVecStatus YSIMD(ippsIIRInitAlloc_BiQuad_32f)(YVecIirState** state, const float* taps, int32_t numBq,
                                              const float* delayLine) {
  // Pointers are checked before the count, so a call wrong in both ways reports the null pointer.
  if (!taps || !state) return YVec::kNullPointer;
  if (numBq <= 0) return YVec::kBadSectionCount;
  return YSIMD(ownsIIRInitAlloc_BiQuad_32f)(state, taps, numBq, delayLine, YVec::kIirBiquad32f);
}

YVecStatus YSIMD(ippsIIRInitAlloc64f_BiQuad_32f)(YVecIirState** state, const double* taps, int32_t numBq,
                                                 const double* delayLine) {
  if (!taps || !state) return YVec::kNullPointer;
  if (numBq <= 0) return YVec::kBadSectionCount;
  return YSIMD(ownsIIRInitAlloc_BiQuad_64f)(state, taps, numBq, delayLine, YVec::kIirBiquad64f);
}

YVecStatus YSIMD(ippsIIRSetTaps_32f)(const float* taps, YVecIirState* state) {
  if (!taps || !state) return YVec::kNullPointer;
  YVecSimdIirState* s = Record(state);
  // The state's id, not the caller, selects the tap layout. The order-N and cascade setters shown
  // here leave the delay line alone, so filtering continues from its current history with the new
  // taps.
  switch (static_cast<int32_t>(s->id)) {
    case YVec::kIirOrder32f: return YSIMD(ownsIIRSetTaps_32f)(taps, s);
    case YVec::kIirBiquad32f: return YSIMD(ownsIIRSetTaps_BiQuad_32f)(taps, s);
    case YVec::kIirBiquadDf1_32f: return YSIMD(ownsIIRSetTaps_BiQuad_DF1_32f)(taps, s);
    default: return YVec::kWrongContext;
  }
}

YVecStatus YSIMD(ippsIIRSetTaps64f_32f)(const double* taps, YVecIirState* state) {
  if (!taps || !state) return YVec::kNullPointer;
  YVecSimdIirState* s = Record(state);
  // Only states with double taps are accepted here; a float-tap state has smaller tables that
  // double values would overrun.
  switch (static_cast<int32_t>(s->id)) {
    case YVec::kIirOrder64f: return YSIMD(ownsIIRSetTaps_64f)(taps, s);
    case YVec::kIirBiquad64f: return YSIMD(ownsIIRSetTaps_BiQuad_64f)(taps, s);
    default: return YVec::kWrongContext;
  }
}

YVecStatus YSIMD(ippsIIRFree_32f)(YVecIirState* state) {
  return Release(state, YVec::kIirOrder32f, YVec::kIirBiquad32f, YVec::kIirBiquadDf1_32f);
}
YVecStatus YSIMD(ippsIIRFree64f_32f)(YVecIirState* state) {
  return Release(state, YVec::kIirOrder64f, YVec::kIirBiquad64f, YVec::kIirBiquad64f);
}
YVecStatus YSIMD(ippsIIRFree_64f)(YVecIirState* state) {
  return Release(state, YVec::kIirSignal64fA, YVec::kIirSignal64fB, YVec::kIirSignal64fB);
}

}  // extern "C"
