/*
 * Creates, loads, runs and frees recursive filter states for float samples, computing in float or
 * double. A state holds a header, normalised taps and a delay line; its id records the filter form
 * and precision, and the checked entry points test it before the untyped tap and delay pointers
 * are given a type. Initialisation lays out the block, fills the delay line and then loads the
 * taps. Filtering updates the delay line in place, so a signal may be split over consecutive
 * calls, but one state cannot serve two calls at once. Reloading taps leaves the delay line as it
 * was.
 */
#include "vector/YVectorIir.h"

#include <cstring>

#include "vector/YVectorBasics.h"
#include "vector/YVectorMemory.h"
#include "vector/YVectorOrderedAdd.h"

namespace {

// Rounds up to a multiple of 16: 60 becomes 64, while 64 stays.
constexpr int64_t Round16(int64_t bytes) { return (bytes + 15) & ~int64_t{15}; }

// A size the allocator can be asked for, or -1 when it does not fit its length.
int32_t FitOrFail(int64_t bytes) { return bytes > INT32_MAX ? -1 : static_cast<int32_t>(bytes); }

// The stored pointer carries no type, and nothing here checks T. The caller must already know from
// the id, or from having laid out the state, whether the taps are floats or doubles.
template <typename T>
T* TapsOf(YVecIirState* state) {
  return static_cast<T*>(state->taps);
}
template <typename T>
T* DelayOf(YVecIirState* state) {
  return static_cast<T*>(state->delay);
}

// Lays out a biquad state of n sections at the block's start rounded up to 32.
template <typename T>
YVecIirState* LayOut(uint8_t* block, int32_t n, int32_t id) {
  uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t{31});
  auto* state = reinterpret_cast<YVecIirState*>(start);
  // Clears the whole header, so fields not assigned below start at zero.
  std::memset(start, 0, YVec::kIirHeaderBytes);
  state->id = id;
  state->taps = start + YVec::kIirHeaderBytes;
  // Five taps per section come first, padded to 16 bytes: three float sections take 60 bytes, so
  // the delay line starts 64 bytes after the taps.
  state->delay = start + YVec::kIirHeaderBytes + Round16(static_cast<int64_t>(5) * n * sizeof(T));
  // Each section of the transposed form remembers two values, so three sections have a delay line
  // of 6.
  state->delayLength = 2 * n;
  state->sections = n;
  // Marks the memory as the caller's; InitAlloc changes this to 1 for blocks it allocated.
  state->owned = 0;
  return state;
}

// Transposed direct form II taps, section by section; a zero a0 or b0 stops
// with the sections before it already changed.
template <typename T>
YVecStatus SetBiquadTaps(const T* taps, YVecIirState* state) {
  T* out = TapsOf<T>(state);
  for (int32_t k = 0; k < state->sections; ++k) {
    // Each section arrives as six values b0, b1, b2, a0, a1, a2 and is stored as five, scaled so
    // that a0 becomes 1 and can be dropped. For 2, 4, 2, 2, 1, 0.5 the factor r is 0.5 and the
    // stored taps are 1, 2, 1, 0.5, 0.25.
    const T* in = taps + 6 * k;
    if (in[3] == T(0)) return YVec::kZeroLeadingTap;
    if (in[0] == T(0)) return YVec::kZeroLeadingTap;
    const T r = T(1) / in[3];
    T* s = out + 5 * k;
    s[0] = in[0] * r;
    s[1] = in[1] * r;
    s[2] = in[2] * r;
    s[3] = in[4] * r;
    s[4] = in[5] * r;
  }
  return YVec::kOk;
}

template <typename T>
YVecStatus SetOrderTaps(const T* taps, YVecIirState* state) {
  // The input is b0 to bn followed by a0 to an, and the output drops a0. For n = 2, a0 is taps[3],
  // out[0] to out[2] receive the b values, and out[3] and out[4] receive a1 and a2 from taps[4]
  // and taps[5].
  const int32_t n = state->delayLength;
  const T a0 = taps[n + 1];
  // Tested before the first store, so a rejected set leaves the old taps complete.
  if (a0 == T(0)) return YVec::kZeroLeadingTap;
  const T r = T(1) / a0;
  T* out = TapsOf<T>(state);
  for (int32_t j = 0; j <= n; ++j) out[j] = taps[j] * r;
  for (int32_t j = 1; j <= n; ++j) out[n + j] = taps[n + 1 + j] * r;
  return YVec::kOk;
}

template <typename T>
void SetDelay(YVecIirState* state, const T* delayLine) {
  // A null delay line means silence before the first sample, so the stored values are cleared;
  // otherwise the caller's delayLength values are copied and its buffer is not needed afterwards.
  const int32_t count = state->delayLength;
  if (delayLine) {
    std::memcpy(state->delay, delayLine, sizeof(T) * static_cast<size_t>(count));
  } else {
    std::memset(state->delay, 0, sizeof(T) * static_cast<size_t>(count));
  }
}

// Transposed direct form II cascade in the precision T of the taps.
template <typename T>
void FilterBiquads(const float* src, float* dst, int32_t len, YVecIirState* state) {
  const T* taps = TapsOf<T>(state);
  T* delay = DelayOf<T>(state);
  const int32_t sections = state->sections;
  // Every sample passes through the whole cascade before the next is read, and src[i] is read
  // before dst[i] is written, so filtering in place works. With T = double, rounding to float
  // happens only at the input's and output's edge, not between sections.
  for (int32_t i = 0; i < len; ++i) {
    T x = static_cast<T>(src[i]);
    T y = x;
    for (int32_t k = 0; k < sections; ++k) {
      const T* t = taps + 5 * k;
      T* d = delay + 2 * k;
      // Operands in the order written: of two NaNs the first's comes out,
      // whatever the optimisation (vector/YVectorOrderedAdd.h).
      y = YVecOrderedAdd(YVecOrderedMul(t[0], x), d[0]);
      // d[0] has to be updated before d[1], because it needs the previous d[1]. With taps 1, 0, 0,
      // -0.5, 0 and input 1, 0, the first output is 1 and leaves d[0] = 0.5, which becomes the
      // second output.
      d[0] = YVecOrderedAdd(YVecOrderedMul(t[1], x), d[1]) - YVecOrderedMul(t[3], y);
      d[1] = YVecOrderedAdd(YVecOrderedMul(t[2], x), YVecOrderedMul(-t[4], y));
      x = y;
    }
    dst[i] = static_cast<float>(y);
  }
}

// One step of the arbitrary-order delay line for sample x and output y:
// q[j] = b[j+1] x + q[j+1] - a[j+1] y, reading q[n] (always 0) for the last.
template <typename T>
void StepOrder(const T* b, const T* a, T* q, int32_t n, T x, T y) {
  // Running upwards reads q[j + 1] before the next round overwrites it. The buffer therefore needs
  // n + 1 entries, although only n carry signal.
  for (int32_t j = 0; j < n; ++j) q[j] = ((b[j + 1] * x) + q[j + 1]) - (a[j + 1] * y);
}

// Arbitrary order, transposed direct form II, two samples at a time.
template <typename T>
void FilterOrder(const float* src, float* dst, int32_t len, YVecIirState* state) {
  const int32_t n = state->delayLength;
  const T* b = TapsOf<T>(state);
  // a[0] would be the same slot as b[n], so the feedback terms must start at index 1.
  const T* a = b + n;  // a[1..n] at positions n + 1 ... 2n
  T* q = DelayOf<T>(state);
  // Order zero is a plain gain. It needs its own path because the pair loop reads b[1], a[1] and
  // q[1].
  if (n == 0) {
    for (int32_t i = 0; i < len; ++i) dst[i] = static_cast<float>(b[0] * static_cast<T>(src[i]));
    return;
  }
  int32_t i = 0;
  // Both inputs are read before either output is stored, so dst may equal src.
  for (; i + 1 < len; i += 2) {
    const T x0 = static_cast<T>(src[i]);
    const T x1 = static_cast<T>(src[i + 1]);
    const T y0 = (b[0] * x0) + q[0];
    // This is the value q[0] would hold after the first sample. Having it early gives y1 before
    // the delay line is touched.
    const T q0 = ((b[1] * x0) + q[1]) - (a[1] * y0);
    const T y1 = (b[0] * x1) + q0;
    // The pair's update: the first sample's step folded into the second's.
    for (int32_t j = 0; j < n; ++j) {
      // mid is what q[j + 1] would hold after the first sample alone. The entries it reads lie
      // above those already written, so they are still old. For n = 2, j = 0 computes it from
      // b[2], a[2] and q[2], while j = 1 takes q[2] directly.
      const T mid = (j + 2 <= n) ? ((b[j + 2] * x0) + q[j + 2]) - (a[j + 2] * y0) : q[n];
      q[j] = ((b[j + 1] * x1) + mid) - (a[j + 1] * y1);
    }
    dst[i] = static_cast<float>(y0);
    dst[i + 1] = static_cast<float>(y1);
  }
  // An odd length leaves one sample, handled by a single step.
  if (i < len) {
    const T x = static_cast<T>(src[i]);
    // The output must be taken first, since the step overwrites q[0].
    const T y = (b[0] * x) + q[0];
    StepOrder(b, a, q, n, x, y);
    dst[i] = static_cast<float>(y);
  }
}

YVecStatus Release(YVecIirState* state, int32_t idA, int32_t idB, int32_t idC) {
  if (!state) return YVec::kNullPointer;
  // A foreign id is refused before anything is freed. Callers with only two valid ids pass one of
  // them twice.
  if (state->id != idA && state->id != idB && state->id != idC) return YVec::kWrongContext;
  // A state built in the caller's own block returns success with its memory untouched. For an
  // owned one the state's address is handed to the allocator, so it has to be the address the
  // block was allocated at, with no rounding up in LayOut.
  if (state->owned) px_ippsFree(state);
  return YVec::kOk;
}

template <typename T>
YVecStatus InitAlloc(YVecIirState** state, const T* taps, int32_t numBq, const T* delayLine) {
  int32_t size = 0;
  // The element size stands for the precision: 4 bytes selects the float layout, otherwise the
  // double one.
  const YVecStatus sized = sizeof(T) == 4 ? px_ownsIIRGetStateSize_BiQuad_32f(numBq, &size)
                                          : px_ownsIIRGetStateSize_BiQuad_64f(numBq, &size);
  if (sized != YVec::kOk) return sized;
  uint8_t* block = px_ippsMalloc_8u(size);
  // Up to here *state has not been written, so a failed size or allocation leaves the caller's
  // pointer as it was.
  if (!block) return YVec::kNoMemory;
  YVecIirState* made = LayOut<T>(block, numBq, sizeof(T) == 4 ? YVec::kIirBiquad32f : YVec::kIirBiquad64f);
  SetDelay<T>(made, delayLine);
  const YVecStatus status = SetBiquadTaps<T>(taps, made);
  // Set after LayOut, which stores 0.
  made->owned = 1;
  if (status < 0) {
    px_ippsFree(block);
    *state = nullptr;  // never leave a released block where the caller looks
    return status;
  }
  *state = made;
  return status;
}

}  // namespace

extern "C" {

// Adds two floats of delay and five of taps per section, each part padded to 16. Three sections
// give 32 + 64 + 80 = 176 bytes. The sum is 64-bit, so 100,000,000 sections are reported as
// kNoMemory instead of wrapping, and *size is then left unwritten.
YVecStatus px_ownsIIRGetStateSize_BiQuad_32f(int32_t numBq, int32_t* size) {
  const int32_t bytes = FitOrFail(Round16(8LL * numBq) + Round16(20LL * numBq) + 80);
  if (bytes < 0) return YVec::kNoMemory;
  *size = bytes;
  return YVec::kOk;
}

// Five doubles of taps per section need padding, but two doubles of delay are already 16 bytes.
// Three sections give 128 + 48 + 48 = 224.
YVecStatus px_ownsIIRGetStateSize_BiQuad_64f(int32_t numBq, int32_t* size) {
  const int32_t bytes = FitOrFail(Round16(40LL * numBq) + 16LL * numBq + 48);
  if (bytes < 0) return YVec::kNoMemory;
  *size = bytes;
  return YVec::kOk;
}

// Builds the state inside the caller's block, which must outlive it; the state may begin up to 31
// bytes into the block. *state is set before the taps are examined, so it points at the state even
// when a zero leading tap is reported.
YVecStatus px_ownsIIRInit_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq, const float* delayLine,
                                     uint8_t* block) {
  YVecIirState* made = LayOut<float>(block, numBq, YVec::kIirBiquad32f);
  *state = made;
  SetDelay<float>(made, delayLine);
  return SetBiquadTaps<float>(taps, made);
}

YVecStatus px_ownsIIRInit_BiQuad_64f(YVecIirState** state, const double* taps, int32_t numBq,
                                     const double* delayLine, uint8_t* block) {
  YVecIirState* made = LayOut<double>(block, numBq, YVec::kIirBiquad64f);
  *state = made;
  SetDelay<double>(made, delayLine);
  return SetBiquadTaps<double>(taps, made);
}

YVecStatus px_ownsIIRInitAlloc_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq,
                                          const float* delayLine) {
  return InitAlloc<float>(state, taps, numBq, delayLine);
}

YVecStatus px_ownsIIRInitAlloc_BiQuad_64f(YVecIirState** state, const double* taps, int32_t numBq,
                                          const double* delayLine) {
  return InitAlloc<double>(state, taps, numBq, delayLine);
}

// A null delayLine resets the filter's memory and keeps its taps.
void px_ownsIIRSetDlyLine_32f(YVecIirState* state, const float* delayLine) { SetDelay<float>(state, delayLine); }
void px_ownsIIRSetDlyLine_64f(YVecIirState* state, const double* delayLine) { SetDelay<double>(state, delayLine); }

YVecStatus px_ownsIIRSetTaps_BiQuad_32f(const float* taps, YVecIirState* state) {
  return SetBiquadTaps<float>(taps, state);
}

YVecStatus px_ownsIIRSetTaps_BiQuad_64f(const double* taps, YVecIirState* state) {
  return SetBiquadTaps<double>(taps, state);
}

YVecStatus px_ownsIIRSetTaps_BiQuad_DF1_32f(const float* taps, YVecIirState* state) {
  float* out = TapsOf<float>(state);
  for (int32_t k = 0; k < state->sections; ++k) {
    const float* in = taps + 6 * k;
    float* s = out + 5 * k;
    const float a0 = in[3];
    // Taps that are already normalised are copied without arithmetic. Unlike SetBiquadTaps, this
    // loader accepts a zero b0; a zero a0 still stops it with earlier sections already changed.
    if (a0 == 1.0f) {
      s[0] = in[0], s[1] = in[1], s[2] = in[2], s[3] = in[4], s[4] = in[5];
      continue;
    }
    if (a0 == 0.0f) return YVec::kZeroLeadingTap;
    const float r = 1.0f / a0;
    s[0] = in[0] * r, s[1] = in[1] * r, s[2] = in[2] * r, s[3] = in[4] * r, s[4] = in[5] * r;
  }
  return YVec::kOk;
}

YVecStatus px_ownsIIRSetTaps_32f(const float* taps, YVecIirState* state) { return SetOrderTaps<float>(taps, state); }
YVecStatus px_ownsIIRSetTaps_64f(const double* taps, YVecIirState* state) { return SetOrderTaps<double>(taps, state); }

void px_onwsIIRBQDF1_32f(const float* src, float* dst, int32_t len, const float* taps, float* delay) {
  if (len <= 0) return;
  const float b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[3], a2 = taps[4];
  // The direct form keeps past inputs and outputs, older before newer, four values per section.
  // They live in locals during the loop and return to the delay line at the end.
  float x2 = delay[0], x1 = delay[1], y2 = delay[2], y1 = delay[3];
  for (int32_t i = 0; i < len; ++i) {
    const float x0 = src[i];
    // The newest input's product is added last; regrouping the sum would change its rounding.
    const float y = ((((b1 * x1) + (b2 * x2)) - (a1 * y1)) - (a2 * y2)) + (b0 * x0);
    dst[i] = y;
    // The older value must take over before the newer one is replaced, and the comma operator
    // guarantees that left-to-right order.
    x2 = x1, x1 = x0, y2 = y1, y1 = y;
  }
  delay[0] = x2, delay[1] = x1, delay[2] = y2, delay[3] = y1;
}

YVecStatus px_ippsIIRBQDF1_32f(const float* src, float* dst, int32_t len, YVecIirState* state) {
  const float* taps = TapsOf<float>(state);
  float* delay = DelayOf<float>(state);
  for (int32_t k = 0; k < state->sections; ++k) {
    // Each section filters the whole block before the next starts. The first reads src, the later
    // ones rework dst in place, which the kernel allows because it reads a sample before storing
    // its output.
    px_onwsIIRBQDF1_32f(k == 0 ? src : dst, dst, len, taps + 5 * k, delay + 4 * k);
  }
  return YVec::kOk;
}

void px_ownsIIRAR_32f(const float* src, float* dst, int32_t len, YVecIirState* state) {
  FilterOrder<float>(src, dst, len, state);
}

// Samples stay float while taps, delay line and sums are double.
void px_ownsIIRAR64f_32f(const float* src, float* dst, int32_t len, YVecIirState* state) {
  FilterOrder<double>(src, dst, len, state);
}

// ---- dispatched operations ----

YVecStatus px_ippsIIRInitAlloc_BiQuad_32f(YVecIirState** state, const float* taps, int32_t numBq,
                                          const float* delayLine) {
  if (!taps || !state) return YVec::kNullPointer;
  if (numBq <= 0) return YVec::kBadSectionCount;
  return px_ownsIIRInitAlloc_BiQuad_32f(state, taps, numBq, delayLine);
}

YVecStatus px_ippsIIRInitAlloc64f_BiQuad_32f(YVecIirState** state, const double* taps, int32_t numBq,
                                             const double* delayLine) {
  if (!taps || !state) return YVec::kNullPointer;
  if (numBq <= 0) return YVec::kBadSectionCount;
  return px_ownsIIRInitAlloc_BiQuad_64f(state, taps, numBq, delayLine);
}

YVecStatus px_ippsIIRSetTaps_32f(const float* taps, YVecIirState* state) {
  if (!state || !taps) return YVec::kNullPointer;
  // Only ids with float taps are accepted, because a double state's tap memory would be filled
  // with the wrong element size.
  switch (state->id) {
    case YVec::kIirOrder32f: return px_ownsIIRSetTaps_32f(taps, state);
    case YVec::kIirBiquad32f: return px_ownsIIRSetTaps_BiQuad_32f(taps, state);
    case YVec::kIirBiquadDf1_32f: return px_ownsIIRSetTaps_BiQuad_DF1_32f(taps, state);
    default: return YVec::kWrongContext;
  }
}

YVecStatus px_ippsIIRSetTaps64f_32f(const double* taps, YVecIirState* state) {
  if (!state || !taps) return YVec::kNullPointer;
  switch (state->id) {
    case YVec::kIirOrder64f: return px_ownsIIRSetTaps_64f(taps, state);
    case YVec::kIirBiquad64f: return px_ownsIIRSetTaps_BiQuad_64f(taps, state);
    default: return YVec::kWrongContext;
  }
}

YVecStatus px_ippsIIR_32f(const float* src, float* dst, int32_t len, YVecIirState* state) {
  if (!state || !src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  // The id is examined last, so a bad length is reported even for a state of the wrong kind. No
  // sample is written when the id does not match.
  switch (state->id) {
    case YVec::kIirOrder32f: px_ownsIIRAR_32f(src, dst, len, state); return YVec::kOk;
    case YVec::kIirBiquad32f: FilterBiquads<float>(src, dst, len, state); return YVec::kOk;
    case YVec::kIirBiquadDf1_32f: return px_ippsIIRBQDF1_32f(src, dst, len, state);
    default: return YVec::kWrongContext;
  }
}

YVecStatus px_ippsIIR64f_32f(const float* src, float* dst, int32_t len, YVecIirState* state) {
  if (!state || !src || !dst) return YVec::kNullPointer;
  if (len <= 0) return YVec::kBadLength;
  switch (state->id) {
    case YVec::kIirOrder64f: px_ownsIIRAR64f_32f(src, dst, len, state); return YVec::kOk;
    case YVec::kIirBiquad64f: FilterBiquads<double>(src, dst, len, state); return YVec::kOk;
    default: return YVec::kWrongContext;
  }
}

YVecStatus px_ippsIIRFree_32f(YVecIirState* state) {
  return Release(state, YVec::kIirOrder32f, YVec::kIirBiquad32f, YVec::kIirBiquadDf1_32f);
}
YVecStatus px_ippsIIRFree64f_32f(YVecIirState* state) {
  return Release(state, YVec::kIirOrder64f, YVec::kIirBiquad64f, YVec::kIirBiquad64f);
}
YVecStatus px_ippsIIRFree_64f(YVecIirState* state) {
  return Release(state, YVec::kIirSignal64fA, YVec::kIirSignal64fB, YVec::kIirSignal64fB);
}

}  // extern "C"

YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRInitAlloc_BiQuad_32f,
                      (YVecIirState** state, const float* taps, int32_t numBq, const float* delayLine),
                      (state, taps, numBq, delayLine))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRInitAlloc64f_BiQuad_32f,
                      (YVecIirState** state, const double* taps, int32_t numBq, const double* delayLine),
                      (state, taps, numBq, delayLine))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRSetTaps_32f, (const float* taps, YVecIirState* state), (taps, state))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRSetTaps64f_32f, (const double* taps, YVecIirState* state), (taps, state))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIR_32f, (const float* src, float* dst, int32_t len, YVecIirState* state),
                      (src, dst, len, state))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIR64f_32f, (const float* src, float* dst, int32_t len, YVecIirState* state),
                      (src, dst, len, state))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRFree_32f, (YVecIirState* state), (state))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRFree_64f, (YVecIirState* state), (state))
YVEC_DISPATCH_GENERIC(YVecStatus, ippsIIRFree64f_32f, (YVecIirState* state), (state))
