/*
 * Runs vector functions through the table slot of a given build and collects the outcome in a
 * Record. Calls index the table directly, so builds can be compared side by side without touching
 * the global dispatch index. Unary and InPlace wrap simple calls into a Case, and DispatchedCases
 * lists these with hand-written ones for other argument shapes. FilterTwice and RealFftRoundTrip
 * stand apart from that list, since they create an object, use it in several calls and free it.
 * Most buffers are larger than the call needs and are recorded whole, so a stray write near the
 * output shows up as a difference.
 */
#pragma once
// Every dispatched function of the vector library as a case that runs it
// through one build's table slot and records every byte it writes and every
// status it returns, so that tests can compare builds with each other or
// with recorded bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/YAlignedBuffer.h"
#include "vector/YFftReal.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorIir.h"
#include "vector/YVectorMath.h"
#include "vector/YVectorStatistics.h"
#include "vector/YVectorWindows.h"

namespace YVecCases {

// Arrays on a 64-byte boundary: the offsets a case chooses decide a kernel's path.
template <typename T>
using Buffer = ytest::AlignedBuffer<T>;

// What one call wrote and returned.
struct Record {
  // Raw bytes rather than floats, so that comparing records tells -0 from 0 and one NaN pattern
  // from another, which float comparison cannot do.
  std::vector<uint8_t> bytes;
  std::vector<int32_t> statuses;
  // Appends without separators, so two records are comparable only when the same calls were made
  // in the same order with the same sizes.
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Status(int32_t s) { statuses.push_back(s); }
};

// Inputs of one call: two sources, `offset` floats past a 16-byte boundary.
struct Sample {
  const float* a;
  const float* b;
  // May be zero or negative. The cases hand it on unchanged to record the status for such a
  // length; only the buffer sizes go through Count.
  int32_t len;
  float value;
};

using Case = std::function<void(int build, const Sample& in, Record& out)>;

// Random floats with the values where builds part ways mixed in.
inline std::vector<float> Signal(std::mt19937& rng, size_t n) {
  const float inf = std::numeric_limits<float>::infinity();
  // Both zeros, infinities, NaN, three subnormals and two large values. -2e19 is finite, but its
  // square, 4e38, is beyond the largest float of about 3.4e38, so sums of squares overflow.
  const float special[] = {0.0f,  -0.0f, inf,     -inf,   std::numeric_limits<float>::quiet_NaN(),
                           1e-40f, -3e-41f, 1e-45f, 3e38f, -2e19f};
  std::uniform_real_distribution<float> wide(-1000.0f, 1000.0f);
  std::vector<float> v(n);
  // About one element in eight is special. The draws depend on the generator's state, so builds to
  // be compared must share one generated signal.
  for (float& x : v) x = rng() % 8 == 0 ? special[rng() % 10] : wide(rng);
  return v;
}

using Cases = std::vector<std::pair<const char*, Case>>;

// At least 1, so a call with a zero or negative length still gets real buffers.
inline size_t Count(const Sample& in) { return static_cast<size_t>(in.len > 0 ? in.len : 1); }

// Out of place, one source: dst beside a copy of the source, 16 bytes of
// guard behind it that must stay as they were.
template <typename Fn>
Case Unary(Fn fn) {
  return [fn](int build, const Sample& in, Record& out) {
    // The fill of 7 marks untouched elements. The destination starts len & 3 floats past its
    // 64-byte boundary, so varying the length varies the alignment too: length 5 writes dst[1] to
    // dst[5] of 11, leaving one guard before and five behind.
    Buffer<float> dst(Count(in) + 4 + 2, 7.0f);
    out.Status(fn(build, in.a, dst.data() + (in.len & 3), in.len));
    out.Bytes(dst.data(), dst.size() * sizeof(float));
  };
}

// In place on a copy of the source.
template <typename Fn>
Case InPlace(Fn fn) {
  return [fn](int build, const Sample& in, Record& out) {
    // Copies two floats beyond the length as guards, so the source must hold at least Count(in) +
    // 2 floats.
    Buffer<float> v(in.a, in.a + Count(in) + 2);
    out.Status(fn(build, v.data(), in.len));
    out.Bytes(v.data(), v.size() * sizeof(float));
  };
}

// The list is built on the first call and shared afterwards. Some entries fix an argument to reach
// an edge: Set_32f stores a subnormal, and the second MulC_32f_I entry multiplies by 0, where IEEE
// rules turn infinities into NaN and negative numbers into -0. Move_32f shifts a buffer down by
// one element, so its source and destination overlap.
inline const Cases& DispatchedCases() {
  static const Cases cases = {
      {"Copy_32f", Unary([](int b, const float* s, float* d, int32_t n) { return ippsCopy_32f_arraddr[b](s, d, n); })},
      {"Move_32f", InPlace([](int b, float* v, int32_t n) { return ippsMove_32f_arraddr[b](v + 1, v, n - 1); })},
      {"Zero_32f", InPlace([](int b, float* v, int32_t n) { return ippsZero_32f_arraddr[b](v, n); })},
      {"Set_32f", InPlace([](int b, float* v, int32_t n) { return ippsSet_32f_arraddr[b](-1.5e-40f, v, n); })},
      {"Set_64f", [](int b, const Sample& in, Record& out) {
         Buffer<double> v(Count(in) + 3, 2.0);
         out.Status(ippsSet_64f_arraddr[b](-0.1, v.data() + (in.len & 1), in.len));
         out.Bytes(v.data(), v.size() * sizeof(double));
       }},
      {"Convert_16s32f", [](int b, const Sample& in, Record& out) {
         Buffer<int16_t> s(Count(in) + 1);
         // Scaling by 40 spreads the samples over the 16-bit range, and the mask keeps the low 16
         // bits of what exceeds it: 900 becomes 36000, stored as -29536.
         for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(std::lrint(in.a[i] * 40.0f) & 0xFFFF);
         Buffer<float> d(Count(in) + 4, 7.0f);
         out.Status(ippsConvert_16s32f_arraddr[b](s.data() + 1, d.data() + (in.len & 3), in.len));
         out.Bytes(d.data(), d.size() * sizeof(float));
       }},
      {"Convert_32s32f", [](int b, const Sample& in, Record& out) {
         Buffer<int32_t> s(Count(in) + 1);
         // Takes the float's bits as an integer, so 1.0f becomes 1065353216. Most such integers
         // lie beyond 2^24, where a float can no longer hold each one exactly and the conversion
         // has to round.
         for (size_t i = 0; i < s.size(); ++i) std::memcpy(&s[i], &in.a[i], 4);
         Buffer<float> d(Count(in) + 4, 7.0f);
         out.Status(ippsConvert_32s32f_arraddr[b](s.data() + (in.len & 1), d.data() + 1, in.len));
         out.Bytes(d.data(), d.size() * sizeof(float));
       }},
      {"Flip_32f_I", InPlace([](int b, float* v, int32_t n) { return ippsFlip_32f_I_arraddr[b](v, n); })},
      {"MulC_32f_I", InPlace([](int b, float* v, int32_t n) { return ippsMulC_32f_I_arraddr[b](-3.25f, v, n); })},
      {"MulC_32f_I by 0", InPlace([](int b, float* v, int32_t n) { return ippsMulC_32f_I_arraddr[b](0.0f, v, n); })},
      {"Mul_32fc", [](int b, const Sample& in, Record& out) {
         // Two floats make one complex element, so length 10 gives 5 products. They start at d[1]
         // because 5 is odd, and d[0] and d[6] remain as guards.
         const int32_t half = in.len / 2;
         Buffer<YVecComplex32f> d(static_cast<size_t>(half > 0 ? half : 1) + 2);
         out.Status(ippsMul_32fc_arraddr[b](reinterpret_cast<const YVecComplex32f*>(in.a),
                                            reinterpret_cast<const YVecComplex32f*>(in.b), d.data() + (half & 1), half));
         out.Bytes(d.data(), d.size() * sizeof(YVecComplex32f));
       }},
      {"Abs_32f_I", InPlace([](int b, float* v, int32_t n) { return ippsAbs_32f_I_arraddr[b](v, n); })},
      {"Abs_32f", Unary([](int b, const float* s, float* d, int32_t n) { return ippsAbs_32f_arraddr[b](s, d, n); })},
      {"Magnitude_32fc", Unary([](int b, const float* s, float* d, int32_t n) {
         return ippsMagnitude_32fc_arraddr[b](reinterpret_cast<const YVecComplex32f*>(s), d, n / 2);
       })},
      {"Phase_32fc", Unary([](int b, const float* s, float* d, int32_t n) {
         return ippsPhase_32fc_arraddr[b](reinterpret_cast<const YVecComplex32f*>(s), d, n / 2);
       })},
      {"DotProd_32f", [](int b, const Sample& in, Record& out) {
         // Preset so that a call which returns an error without writing still leaves a defined
         // value to record.
         float dp = 7.0f;
         out.Status(ippsDotProd_32f_arraddr[b](in.a, in.b, in.len, &dp));
         out.Bytes(&dp, sizeof dp);
       }},
      {"Log10_32f_A24", Unary([](int b, const float* s, float* d, int32_t n) { return ippsLog10_32f_A24_arraddr[b](s, d, n); })},
      {"Pow_32f_A24", [](int b, const Sample& in, Record& out) {
         Buffer<float> d(Count(in) + 2, 7.0f);
         out.Status(ippsPow_32f_A24_arraddr[b](in.a, in.b, d.data() + 1, in.len));
         out.Bytes(d.data(), d.size() * sizeof(float));
       }},
      {"Max_32f", [](int b, const Sample& in, Record& out) {
         float m = 7.0f;
         out.Status(ippsMax_32f_arraddr[b](in.a, in.len, &m));
         out.Bytes(&m, 4);
       }},
      {"Min_32f", [](int b, const Sample& in, Record& out) {
         float m = 7.0f;
         out.Status(ippsMin_32f_arraddr[b](in.a, in.len, &m));
         out.Bytes(&m, 4);
       }},
      {"MinMax_32f", [](int b, const Sample& in, Record& out) {
         float m[2] = {7.0f, 7.0f};
         out.Status(ippsMinMax_32f_arraddr[b](in.a, in.len, &m[0], &m[1]));
         out.Bytes(m, sizeof m);
       }},
      {"MaxIndx_32f", [](int b, const Sample& in, Record& out) {
         float m = 7.0f;
         // Negative, so it cannot be mistaken for the index of a found element.
         int32_t at = -9;
         out.Status(ippsMaxIndx_32f_arraddr[b](in.a, in.len, &m, &at));
         out.Bytes(&m, 4);
         out.Bytes(&at, 4);
       }},
      {"MinIndx_32f", [](int b, const Sample& in, Record& out) {
         float m = 7.0f;
         int32_t at = -9;
         out.Status(ippsMinIndx_32f_arraddr[b](in.a, in.len, &m, &at));
         out.Bytes(&m, 4);
         out.Bytes(&at, 4);
       }},
      {"WinBartlett_32f_I", InPlace([](int b, float* v, int32_t n) { return ippsWinBartlett_32f_I_arraddr[b](v, n); })},
      {"WinHann_32f_I", InPlace([](int b, float* v, int32_t n) { return ippsWinHann_32f_I_arraddr[b](v, n); })},
      {"WinBlackmanStd_32f_I",
       InPlace([](int b, float* v, int32_t n) { return ippsWinBlackmanStd_32f_I_arraddr[b](v, n); })},
      {"ippiCopy_8u_C4R", [](int b, const Sample& in, Record& out) {
         // Derives an image shape from the length: 73 gives w = 37 and h = 2. A length of zero or
         // less becomes the width itself, so the call sees an invalid size.
         const int32_t w = in.len > 0 ? in.len % 37 + 1 : in.len, h = in.len > 0 ? in.len / 37 + 1 : 1;
         // Odd lengths add 12 bytes of padding to each row, which the copy should leave alone. For
         // length 73 the step is 160, and the source image, starting at byte 1, ends at byte 309;
         // in.a must therefore hold 78 floats, five more than the length.
         const int32_t step = 4 * (w > 0 ? w : 1) + (in.len & 1) * 12;
         Buffer<uint8_t> d(static_cast<size_t>(step) * static_cast<size_t>(h) + 3, 0xA5);
         out.Status(ippiCopy_8u_C4R_arraddr[b](reinterpret_cast<const uint8_t*>(in.a) + 1, step,
                                               d.data() + (in.len & 3), step, YVecSize{w, h}));
         out.Bytes(d.data(), d.size());
       }},
      {"ippiSet_8u_C4R", [](int b, const Sample& in, Record& out) {
         const int32_t w = in.len > 0 ? in.len % 41 + 1 : in.len, h = in.len > 0 ? in.len / 41 + 1 : 1;
         // Rows get 8 bytes of padding when bit 1 of the length is set: length 2 gives w = 3 and a
         // step of 20.
         const int32_t step = 4 * (w > 0 ? w : 1) + (in.len & 2) * 4;
         Buffer<uint8_t> d(static_cast<size_t>(step) * static_cast<size_t>(h) + 3, 0xA5);
         // Four different channel values, so a pixel written with its channels rotated is noticed.
         const uint8_t value[4] = {1, 2, 3, 4};
         out.Status(ippiSet_8u_C4R_arraddr[b](value, d.data() + (in.len & 3), step, YVecSize{w, h}));
         out.Bytes(d.data(), d.size());
       }},
  };
  return cases;
}

// A cascade of biquads, float or double taps, filtered in two calls with new
// taps between them, so state, delay line and re-tapping all count. Finite
// input keeps every output telling; with `specials` the infinities and NaNs
// stay in (and poison what follows them alike in both twins).
template <typename Tap>
void FilterTwice(int build, const Sample& in, Record& out, bool doubleTaps, bool specials = false) {
  // Returns with the record untouched, so skipped lengths compare equal for every build.
  if (specials && in.len > 4096) return;  // past the first NaN a long run tells nothing more
  // One to four sections, chosen by the length: 6 gives 3.
  const int32_t numBq = in.len > 0 ? in.len % 4 + 1 : 1;
  Buffer<Tap> taps, delay(static_cast<size_t>(2 * numBq));
  for (int32_t k = 0; k < numBq; ++k) {
    const Tap r = static_cast<Tap>(0.5 + 0.1 * k), c = static_cast<Tap>(0.3 - 0.2 * k);
    // The order is b0, b1, b2, a0, a1, a2. The poles of a section have squared radius r * r / a0,
    // which stays below 1 for k up to 3, so the cascade is stable: k = 3 gives 0.64 / 2.5 = 0.256.
    // From the second section on a0 is not 1, so the taps also need normalising.
    const Tap biquad[6] = {static_cast<Tap>(0.2), static_cast<Tap>(0.4 - 0.05 * k), static_cast<Tap>(0.2),
                           static_cast<Tap>(1.0 + 0.5 * k), static_cast<Tap>(-2 * r * c), r * r};
    taps.insert(taps.end(), biquad, biquad + 6);
    delay[static_cast<size_t>(2 * k)] = static_cast<Tap>(in.a[k] * 1e-3f);
  }
  YVecIirState* state = nullptr;
  int32_t status;
  // doubleTaps must be true exactly when Tap is double. Both branches are compiled for either Tap,
  // hence the casts; a mismatch would read the taps as the wrong type.
  if (doubleTaps) {
    status = ippsIIRInitAlloc64f_BiQuad_32f_arraddr[build](&state, reinterpret_cast<const double*>(taps.data()),
                                                            numBq, reinterpret_cast<const double*>(delay.data()));
  } else {
    status = ippsIIRInitAlloc_BiQuad_32f_arraddr[build](&state, reinterpret_cast<const float*>(taps.data()), numBq,
                                                         reinterpret_cast<const float*>(delay.data()));
  }
  out.Status(status);
  // Without a state there is nothing to filter or free, so the record ends with this status.
  if (status != 0) return;
  Buffer<float> src(in.a, in.a + Count(in)), dst(Count(in) + 2, 7.0f);
  for (float& x : src) x = specials || std::isfinite(x) ? x : 1.0f;
  auto filter = doubleTaps ? ippsIIR64f_32f_arraddr[build] : ippsIIR_32f_arraddr[build];
  // The first half of the length goes out of place, one float past the boundary. Length 7 is split
  // into 3 samples here and 4 in the second call; length 1 makes this call an empty one.
  out.Status(filter(src.data(), dst.data() + 1, in.len / 2, state));
  for (Tap& t : taps) t = static_cast<Tap>(t * static_cast<Tap>(0.75));
  if (doubleTaps) {
    out.Status(ippsIIRSetTaps64f_32f_arraddr[build](reinterpret_cast<const double*>(taps.data()), state));
  } else {
    out.Status(ippsIIRSetTaps_32f_arraddr[build](reinterpret_cast<const float*>(taps.data()), state));
  }
  // Runs in place from the start of src again and overwrites it, so it has to follow the
  // out-of-place call that reads the same samples.
  out.Status(filter(src.data(), src.data(), in.len - in.len / 2, state));
  out.Bytes(dst.data(), dst.size() * sizeof(float));
  out.Bytes(src.data(), src.size() * sizeof(float));
  // The state is created, used and freed through slots of one build, and the status of freeing it
  // counts as well.
  out.Status(doubleTaps ? ippsIIRFree64f_32f_arraddr[build](state) : ippsIIRFree_32f_arraddr[build](state));
}

// A forward real transform of `signal` in place at `offset` floats past a
// 16-byte boundary, then the inverse of its result, with their statuses.
inline void RealFftRoundTrip(int build, const float* signal, int32_t order, int32_t flag, size_t offset,
                             bool inverseWithBuffer, Record& out) {
  const size_t n = size_t(1) << order;
  FFTSpec_R_32f* spec = nullptr;
  out.Status(ippsFFTInitAlloc_R_32f_arraddr[build](&spec, order, flag, 0));
  // On failure this leaves only this function, and the caller carries on; the macro needs a void
  // function, which is why results go out through the record.
  ASSERT_NE(spec, nullptr);
  int32_t size = 0;
  out.Status(ippsFFTGetBufSize_R_32f_arraddr[build](spec, &size));
  // The extra 32 bytes keep the buffer from being empty even if the reported size is 0.
  Buffer<uint8_t> buffer(static_cast<size_t>(size) + 32);
  // Four spare floats limit offset to 4, beyond which the copy would run past the end. Those not
  // used up by the offset lie behind the transform as guards.
  Buffer<float> data(n + 4);
  std::copy(signal, signal + n, data.begin() + long(offset));
  float* v = data.data() + offset;
  out.Status(ippsFFTFwd_RToPerm_32f_I_arraddr[build](v, spec, buffer.data()));
  // Recorded now because the inverse overwrites the same array.
  out.Bytes(data.data(), data.size() * sizeof(float));
  // Passing null instead of the work buffer covers the inverse's other way of getting its working
  // memory.
  out.Status(ippsFFTInv_PermToR_32f_I_arraddr[build](v, spec, inverseWithBuffer ? buffer.data() : nullptr));
  out.Bytes(data.data(), data.size() * sizeof(float));
  out.Status(ippsFFTFree_R_32f_arraddr[build](spec));
}

}  // namespace YVecCases
