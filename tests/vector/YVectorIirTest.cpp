/*
 * Runs recursive filters in single and double precision and compares outputs, status codes and
 * state memory with values worked out by hand. A test makes a state with an allocating
 * initialiser, or builds one in a HandState for kinds without one, then sets taps, filters blocks
 * and frees it with the call of the same precision. The state holds divided taps and a delay line,
 * so each filter call continues where the last one stopped. Taps come in as b0 b1 b2 a0 a1 a2 and
 * are mostly powers of two, so results can be compared exactly.
 */
#include "vector/YVectorIir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/vector/YIirSignals.h"

namespace {

// Section layout is b0 b1 b2 a0 a1 a2. With b0 = a0 = 1 and the rest zero, y[n] = x[n].
const float kPassF[6] = {1, 0, 0, 1, 0, 0};
const double kPassD[6] = {1, 0, 0, 1, 0, 0};
// One pole at 0.5: y[n] = x[n] + 0.5 y[n-1].
const float kPoleF[6] = {1, 0, 0, 1, -0.5f, 0};
// The feedback taps are subtracted, so a1 = -0.5 adds half of the previous output.
const double kPoleD[6] = {1, 0, 0, 1, -0.5, 0};

using YIirTest::Impulse;
using YIirTest::Noise;

// A state of a kind no initialiser makes, laid out by hand in caller memory.
struct HandState {
  // The header, taps and delay line share this block, which must outlive every use of the state.
  alignas(32) uint8_t memory[512];
  // Points into this same object, so a copied HandState would still refer to the memory of the one
  // it was copied from.
  YVecIirState* state = reinterpret_cast<YVecIirState*>(memory);

  // tapBytes is the size of the stored taps, which have no a0: five values for a biquad section
  // and 2N + 1 for order N.
  HandState(int32_t id, int32_t delayLength, int32_t sections, size_t tapBytes) {
    // Must come before the field writes, since the header lies in this memory. It also starts the
    // delay line at zero.
    std::memset(memory, 0, sizeof memory);
    state->id = id;
    state->taps = memory + YVec::kIirHeaderBytes;
    state->delay = memory + YVec::kIirHeaderBytes + ((tapBytes + 15) & ~size_t{15});
    state->delayLength = delayLength;
    state->sections = sections;
    // With owned at 0 a free call checks the state and returns 0 without releasing the memory,
    // which here is on the stack.
    state->owned = 0;
  }
};

// Each case is run through the public calls from initialiser to free, and the filter output must
// equal the expected samples exactly.
TEST(YVectorIir, PassThroughAndImpulseResponses) {
  const std::vector<float> noise = Noise(33, 1);
  struct Case {
    const char* what;
    bool wide;
    std::vector<float> taps;  // 6 per section
    std::vector<float> input, expected;
  };
  const std::vector<float> pass(kPassF, kPassF + 6), pole(kPoleF, kPoleF + 6);
  std::vector<float> twoPoles = pole;
  twoPoles.insert(twoPoles.end(), pole.begin(), pole.end());
  // Two equal poles in cascade answer an impulse with (n + 1) * 0.5^n: 1, 2 * 0.5 = 1, 3 * 0.25 =
  // 0.75, 4 * 0.125 = 0.5, 5 * 0.0625 = 0.3125.
  const Case cases[] = {
      {"pass-through, single", false, pass, noise, noise},
      {"pass-through, double", true, pass, noise, noise},
      {"one pole, single", false, pole, Impulse(6), {1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}},
      {"one pole, double", true, pole, Impulse(6), {1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}},
      {"two poles in cascade", false, twoPoles, Impulse(5), {1, 1, 0.75f, 0.5f, 0.3125f}},
      {"two poles in cascade, double", true, twoPoles, Impulse(5), {1, 1, 0.75f, 0.5f, 0.3125f}},
      {"zeros: y = x + 2 x[n-1] - x[n-2], scaled by a0 = 2", false, {2, 4, -2, 2, 0, 0}, Impulse(4),
       {1, 2, -1, 0}},
  };
  for (const Case& k : cases) {
    YVecIirState* state = nullptr;
    const int32_t sections = static_cast<int32_t>(k.taps.size() / 6);
    // Prefilled with a value that no case expects, so a sample the filter skipped shows up in the
    // comparison.
    std::vector<float> out(k.input.size(), -99.0f);
    if (k.wide) {
      // Widening float to double is exact, so both precisions filter with the same taps.
      std::vector<double> taps(k.taps.begin(), k.taps.end());
      ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, taps.data(), sections, nullptr), 0) << k.what;
      ASSERT_EQ(ippsIIR64f_32f(k.input.data(), out.data(), static_cast<int32_t>(out.size()), state), 0);
      EXPECT_EQ(ippsIIRFree64f_32f(state), 0);
    } else {
      ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&state, k.taps.data(), sections, nullptr), 0) << k.what;
      ASSERT_EQ(ippsIIR_32f(k.input.data(), out.data(), static_cast<int32_t>(out.size()), state), 0);
      EXPECT_EQ(ippsIIRFree_32f(state), 0);
    }
    EXPECT_EQ(out, k.expected) << k.what;
  }
}

// The delay line carries the filter from block to block: any split of the
// signal, in place or not, gives the bits of one call.
TEST(YVectorIir, BlockSplitGivesTheSameOutput) {
  // Two sections with a0 of 1.0 and 1.2, so the second one also goes through the division. These
  // taps round, which makes the comparison sensitive to any change in the order of arithmetic.
  const float tapsF[12] = {0.2f, 0.4f, 0.2f, 1.0f, -0.3f, 0.1f, 1.5f, -0.7f, 0.3f, 1.2f, 0.4f, -0.2f};
  double tapsD[12];
  for (int i = 0; i < 12; ++i) tapsD[i] = tapsF[i];
  const std::vector<float> signal = Noise(10, 2);
  for (bool wide : {false, true}) {
    // Filters the signal with a fresh state, one call per entry of splits. The entries must add up
    // to the signal length, or the tail would stay unfiltered.
    auto run = [&](const std::vector<int>& splits, bool inPlace) {
      YVecIirState* state = nullptr;
      EXPECT_EQ(wide ? ippsIIRInitAlloc64f_BiQuad_32f(&state, tapsD, 2, nullptr)
                     : ippsIIRInitAlloc_BiQuad_32f(&state, tapsF, 2, nullptr),
                0);
      std::vector<float> out(signal.size());
      // A private copy, because the in-place runs overwrite their input.
      std::vector<float> buffer = signal;
      int at = 0;
      for (int len : splits) {
        const float* src = buffer.data() + at;
        float* dst = inPlace ? buffer.data() + at : out.data() + at;
        EXPECT_EQ(wide ? ippsIIR64f_32f(src, dst, len, state) : ippsIIR_32f(src, dst, len, state), 0);
        at += len;
      }
      wide ? ippsIIRFree64f_32f(state) : ippsIIRFree_32f(state);
      return inPlace ? buffer : out;
    };
    // The reference is one call over all ten samples, made separately for each precision.
    const std::vector<float> whole = run({10}, false);
    EXPECT_EQ(run({5, 5}, false), whole) << wide;
    // Starts with a single-sample block, so the second call depends wholly on what the first left
    // in the delay line.
    EXPECT_EQ(run({1, 3, 6}, true), whole) << wide;
    EXPECT_EQ(run({9, 1}, true), whole) << wide;
  }
}

// With pass-through taps and silent input, the two delay values come out one per sample: 2, then
// 3, then zeros once the line is empty.
TEST(YVectorIir, InitialDelayLineFeedsTheFirstOutputs) {
  const float delayF[2] = {2, 3};
  const double delayD[2] = {2, 3};
  const std::vector<float> silence(4, 0.0f);
  const std::vector<float> expected = {2, 3, 0, 0};
  YVecIirState* state = nullptr;
  std::vector<float> out(4);
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&state, kPassF, 1, delayF), 0);
  ASSERT_EQ(ippsIIR_32f(silence.data(), out.data(), 4, state), 0);
  EXPECT_EQ(out, expected);
  ippsIIRFree_32f(state);
  // The same variable can be reused here because the single precision state has just been freed.
  ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, kPassD, 1, delayD), 0);
  ASSERT_EQ(ippsIIR64f_32f(silence.data(), out.data(), 4, state), 0);
  EXPECT_EQ(out, expected);
  ippsIIRFree64f_32f(state);
}

// Pins the memory layout as well as the values: a 48-byte header, then five floats (20 bytes)
// padded to 32, then the delay line.
TEST(YVectorIir, TapsAreDividedByA0AndLaidOutInTheState) {
  const float taps[6] = {0.5f, 0, 0, 2, 0, 0};
  YVecIirState* state = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&state, taps, 1, nullptr), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(state) % 32, 0u);
  EXPECT_EQ(state->id, YVec::kIirBiquad32f);
  EXPECT_EQ(state->sections, 1);
  EXPECT_EQ(state->delayLength, 2);
  EXPECT_EQ(state->owned, 1);
  EXPECT_EQ(static_cast<uint8_t*>(state->taps), reinterpret_cast<uint8_t*>(state) + 48);
  EXPECT_EQ(static_cast<uint8_t*>(state->delay), reinterpret_cast<uint8_t*>(state) + 48 + 32);
  // Kept across the later retapping, which writes the new taps into the same place.
  const float* stored = static_cast<const float*>(state->taps);
  // Stored order is b0 b1 b2 a1 a2, each divided by a0, which itself is not kept: 0.5 / 2 = 0.25.
  const float want[5] = {0.25f, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(stored[i], want[i]) << i;
  // Retapping keeps the delay line: y = x + x[n-1] leaves 1 in it, the pole then decays it.
  const float echoTaps[6] = {1, 1, 0, 1, 0, 0};
  // Divided by a0 = 2 this is b0 = 1 and a1 = -0.5, the latter at index 3 of the stored taps.
  const float poleTaps[6] = {2, 0, 0, 2, -1, 0};
  float x[3] = {1, 0, 0};
  ASSERT_EQ(ippsIIRSetTaps_32f(echoTaps, state), 0);
  // Filters one sample only: x[0] stays 1 and b1 * 1 = 1 goes into the delay line.
  ASSERT_EQ(ippsIIR_32f(x, x, 1, state), 0);
  ASSERT_EQ(ippsIIRSetTaps_32f(poleTaps, state), 0);
  EXPECT_EQ(stored[3], -0.5f);
  // Silent input now: the first output is the 1 left by the echo taps, the second is half of it.
  ASSERT_EQ(ippsIIR_32f(x + 1, x + 1, 2, state), 0);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(x[1], 1.0f);
  EXPECT_EQ(x[2], 0.5f);
  ippsIIRFree_32f(state);

  int32_t size = 0;
  ASSERT_EQ(px_ownsIIRGetStateSize_BiQuad_32f(3, &size), 0);
  // Three sections have fifteen taps, 60 bytes rounded up to 64, and six delay values, 24 bytes
  // rounded up to 32.
  EXPECT_EQ(size, 32 + 64 + 80);
  ASSERT_EQ(px_ownsIIRGetStateSize_BiQuad_64f(3, &size), 0);
  // In double precision the fifteen taps are 120 bytes, rounded up to 128, and the six delay
  // values fill 48.
  EXPECT_EQ(size, 128 + 48 + 48);
  // At 20 bytes of taps a section, this count needs over 5 * 10^9 bytes, more than the int32_t
  // result can hold.
  EXPECT_EQ(px_ownsIIRGetStateSize_BiQuad_32f(INT32_MAX / 8, &size), -9) << "a size that cannot be asked for";
}

// A refused tap set leaves the earlier sections new and the rest old.
TEST(YVectorIir, RefusedTapsLeaveEarlierSectionsChanged) {
  const float first[12] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  YVecIirState* state = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&state, first, 2, nullptr), 0);
  // Five values are stored per section, so index 0 is b0 of the first section and index 5 is b0 of
  // the second.
  const float* stored = static_cast<const float*>(state->taps);
  struct Case {
    float taps[12];
    float section0b0, section1b0;
  };
  // The cases run in order on one state. The last one expects 3 because the case before it stored
  // 6 / 2 = 3 and then failed on its second section.
  const Case cases[] = {
      {{4, 0, 0, 2, 0, 0, 9, 0, 0, 0, 0, 0}, 2, 1},   // second a0 = 0
      {{6, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0}, 3, 1},   // second b0 = 0
      {{0, 0, 0, 1, 0, 0, 5, 0, 0, 1, 0, 0}, 3, 1},   // first b0 = 0: nothing changes
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ippsIIRSetTaps_32f(k.taps, state), -10);
    EXPECT_EQ(stored[0], k.section0b0);
    EXPECT_EQ(stored[5], k.section1b0);
  }
  ippsIIRFree_32f(state);
}

// A refused initialisation frees its block and leaves null where the caller
// keeps the state, so a later filter or free call is refused, not a crash.
TEST(YVectorIir, RefusedInitialisationLeavesNothingUsable) {
  const float zeroA0[6] = {1, 0, 0, 0, 0, 0};
  const float zeroB0[6] = {0, 1, 0, 1, 0, 0};
  const double zeroA0d[6] = {1, 0, 0, 0, 0, 0};
  float x[2] = {1, 2};
  for (int kind = 0; kind < 3; ++kind) {
    // A non-null start value, so the null found afterwards must have been written by the failed
    // call.
    YVecIirState* state = reinterpret_cast<YVecIirState*>(0x1);
    const YVecStatus status = kind == 0   ? ippsIIRInitAlloc_BiQuad_32f(&state, zeroA0, 1, nullptr)
                              : kind == 1 ? ippsIIRInitAlloc_BiQuad_32f(&state, zeroB0, 1, nullptr)
                                          : ippsIIRInitAlloc64f_BiQuad_32f(&state, zeroA0d, 1, nullptr);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(ippsIIR_32f(x, x, 2, state), -8);
    EXPECT_EQ(ippsIIRFree_32f(state), -8);
    EXPECT_EQ(ippsIIRFree64f_32f(state), -8);
  }
}

// Where a call breaks two rules at once, the expected code shows which check comes first: null
// pointers (-8) before the section count (-25) or the length (-6).
TEST(YVectorIir, ChecksInOrder) {
  YVecIirState* single = nullptr;
  YVecIirState* wide = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&single, kPassF, 1, nullptr), 0);
  ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&wide, kPassD, 1, nullptr), 0);
  // A signal filter state, which only the 64f free call accepts. The biquad calls must refuse it
  // with -17.
  HandState signal64(YVec::kIirSignal64fA, 2, 1, 40);
  float x[4] = {1, 2, 3, 4};
  // Bad arguments must leave this pointer alone, unlike refused taps, which set it to null.
  YVecIirState* untouched = reinterpret_cast<YVecIirState*>(0x10);
  struct Case {
    const char* what;
    std::function<YVecStatus()> call;
    YVecStatus expected;
  };
  // The lambdas capture by reference, so every case works on the same states, samples and pointer.
  const Case cases[] = {
      {"init null location", [&] { return ippsIIRInitAlloc_BiQuad_32f(nullptr, kPassF, 0, nullptr); }, -8},
      {"init null taps", [&] { return ippsIIRInitAlloc_BiQuad_32f(&untouched, nullptr, 1, nullptr); }, -8},
      {"init zero sections", [&] { return ippsIIRInitAlloc_BiQuad_32f(&untouched, kPassF, 0, nullptr); }, -25},
      {"init64 negative sections", [&] { return ippsIIRInitAlloc64f_BiQuad_32f(&untouched, kPassD, -2, nullptr); },
       -25},
      {"filter null state", [&] { return ippsIIR_32f(x, x, 0, nullptr); }, -8},
      {"filter null destination", [&] { return ippsIIR_32f(x, nullptr, 4, single); }, -8},
      {"filter length 0", [&] { return ippsIIR_32f(x, x, 0, single); }, -6},
      {"filter64 null source", [&] { return ippsIIR64f_32f(nullptr, x, 4, wide); }, -8},
      {"filter64 length -1", [&] { return ippsIIR64f_32f(x, x, -1, wide); }, -6},
      {"single filter on a double state", [&] { return ippsIIR_32f(x, x, 4, wide); }, -17},
      {"double filter on a single state", [&] { return ippsIIR64f_32f(x, x, 4, single); }, -17},
      {"single taps on a double state", [&] { return ippsIIRSetTaps_32f(kPassF, wide); }, -17},
      {"double taps on a single state", [&] { return ippsIIRSetTaps64f_32f(kPassD, single); }, -17},
      {"taps null", [&] { return ippsIIRSetTaps_32f(nullptr, single); }, -8},
      {"taps64 null state", [&] { return ippsIIRSetTaps64f_32f(kPassD, nullptr); }, -8},
      {"single free of a double state", [&] { return ippsIIRFree_32f(wide); }, -17},
      {"double free of a single state", [&] { return ippsIIRFree64f_32f(single); }, -17},
      {"free of signal filters refuses ours", [&] { return ippsIIRFree_64f(single); }, -17},
      {"signal filter state refused by the float free", [&] { return ippsIIRFree_32f(signal64.state); }, -17},
      {"signal filter state refused by filtering", [&] { return ippsIIR64f_32f(x, x, 4, signal64.state); }, -17},
      {"free null", [&] { return ippsIIRFree_64f(nullptr); }, -8},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.call(), k.expected) << k.what;
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[3], 4);
    EXPECT_EQ(untouched, reinterpret_cast<YVecIirState*>(0x10)) << k.what;
  }
  // A state in caller memory is validated but not released.
  EXPECT_EQ(ippsIIRFree_64f(signal64.state), 0);
  // Works only because the mismatched free calls above returned -17 without releasing anything.
  EXPECT_EQ(ippsIIRFree_32f(single), 0);
  EXPECT_EQ(ippsIIRFree64f_32f(wide), 0);
}

TEST(YVectorIir, DirectFormOneCascade) {
  // This form keeps four delay values per section, past inputs and past outputs, hence 8 for two
  // sections. The 40 bytes are ten stored taps.
  HandState df1(YVec::kIirBiquadDf1_32f, 8, 2, 40);
  // a0 = 1 is taken as is; a0 = 2 divides; b0 = 0 is allowed here.
  const float taps[12] = {1, 0, 0, 1, -0.5f, 0, 0, 2, 0, 2, 0, 0};
  ASSERT_EQ(ippsIIRSetTaps_32f(taps, df1.state), 0);
  const float* stored = static_cast<const float*>(df1.state->taps);
  // Index 5 is b0 of the second section, 0 / 2, and index 6 its b1, 2 / 2 = 1, which makes that
  // section a plain one-sample delay.
  EXPECT_EQ(stored[5], 0.0f);
  EXPECT_EQ(stored[6], 1.0f);
  // Pole at 0.5, then a one-sample delay.
  std::vector<float> x = Impulse(6);
  ASSERT_EQ(ippsIIR_32f(x.data(), x.data(), 3, df1.state), 0);
  // Continues from the delay line, so the two halves together form one response.
  ASSERT_EQ(ippsIIR_32f(x.data() + 3, x.data() + 3, 3, df1.state), 0);
  EXPECT_EQ(x, (std::vector<float>{0, 1, 0.5f, 0.25f, 0.125f, 0.0625f}));
  const float* delay = static_cast<const float*>(df1.state->delay);
  EXPECT_EQ(delay[1], 0.0f);       // section 0: last input
  EXPECT_EQ(delay[3], 0.03125f);   // section 0: last output
  EXPECT_EQ(delay[7], 0.0625f);    // section 1: last output
  // The first a0 is zero. A zero a0 is refused in this form too, although a zero b0 is not.
  const float refused[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
  EXPECT_EQ(ippsIIRSetTaps_32f(refused, df1.state), -10);
  EXPECT_EQ(ippsIIRFree_32f(df1.state), 0);
}

// An order-2 filter computes what a single biquad computes, bit for bit, at
// every length (pairs and an odd last sample).
TEST(YVectorIir, ArbitraryOrderMatchesTheBiquadAndKeepsItsSpareDelay) {
  const float biquadTaps[6] = {0.3f, -0.2f, 0.15f, 1.25f, -0.4f, 0.3f};
  const float orderTaps[6] = {0.3f, -0.2f, 0.15f, 1.25f, -0.4f, 0.3f};  // b0 b1 b2 a0 a1 a2
  for (bool wide : {false, true}) {
    // The delay length is the order and the section count is zero. An order-2 filter stores five
    // taps, of 4 or 8 bytes each.
    HandState order(wide ? YVec::kIirOrder64f : YVec::kIirOrder32f, 2, 0, 5 * (wide ? 8 : 4));
    YVecIirState* biquad = nullptr;
    if (wide) {
      double od[6], bd[6];
      for (int i = 0; i < 6; ++i) od[i] = orderTaps[i], bd[i] = biquadTaps[i];
      ASSERT_EQ(ippsIIRSetTaps64f_32f(od, order.state), 0);
      ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&biquad, bd, 1, nullptr), 0);
    } else {
      ASSERT_EQ(ippsIIRSetTaps_32f(orderTaps, order.state), 0);
      ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&biquad, biquadTaps, 1, nullptr), 0);
    }
    const std::vector<float> signal = Noise(31, 3);
    int at = 0;
    // The lengths add up to the 31 samples and leave both states in step after each block.
    for (int len : {1, 2, 3, 7, 8, 10}) {
      std::vector<float> a(len), b(len);
      auto filter = wide ? ippsIIR64f_32f : ippsIIR_32f;
      ASSERT_EQ(filter(signal.data() + at, a.data(), len, order.state), 0);
      ASSERT_EQ(filter(signal.data() + at, b.data(), len, biquad), 0);
      // Compares bytes, so even a zero of the other sign would count as a difference.
      EXPECT_EQ(std::memcmp(a.data(), b.data(), 4 * len), 0) << "wide " << wide << " at " << at;
      at += len;
    }
    // The order uses two delay elements. The one after them was cleared by HandState and must
    // still be zero.
    const uint8_t* spare = static_cast<const uint8_t*>(order.state->delay) + 2 * (wide ? 8 : 4);
    for (int i = 0; i < (wide ? 8 : 4); ++i) EXPECT_EQ(spare[i], 0) << "the element beyond the order stays 0";
    // Only the biquad was allocated; the other state lives in the HandState.
    wide ? ippsIIRFree64f_32f(biquad) : ippsIIRFree_32f(biquad);
  }
}

TEST(YVectorIir, ArbitraryOrderThreeAndZero) {
  HandState third(YVec::kIirOrder32f, 3, 0, 7 * 4);
  // For order 3 the layout is b0 to b3, then a0 to a3. Dividing by a0 = 2 gives b0 = 1 and a3 =
  // -0.5, so an impulse returns as 0.5 after three samples and 0.25 after six.
  const float taps3[8] = {2, 0, 0, 0, 2, 0, 0, -1};  // y = x + 0.5 y[n-3]
  ASSERT_EQ(ippsIIRSetTaps_32f(taps3, third.state), 0);
  std::vector<float> x = Impulse(8);
  ASSERT_EQ(ippsIIR_32f(x.data(), x.data(), 8, third.state), 0);
  EXPECT_EQ(x, (std::vector<float>{1, 0, 0, 0.5f, 0, 0, 0.25f, 0}));
  // a0 is at index 4 here, so this set is refused for its zero there.
  const float zeroA0[8] = {1, 0, 0, 0, 0, 1, 1, 1};
  EXPECT_EQ(ippsIIRSetTaps_32f(zeroA0, third.state), -10);

  // Order 0 has one stored tap and no delay, so the filter is a plain gain of 3 / 2 = 1.5.
  HandState gain(YVec::kIirOrder32f, 0, 0, 4);
  const float taps0[2] = {3, 2};
  ASSERT_EQ(ippsIIRSetTaps_32f(taps0, gain.state), 0);
  float y[3] = {1, -2, 4};
  ASSERT_EQ(ippsIIR_32f(y, y, 3, gain.state), 0);
  EXPECT_EQ(y[0], 1.5f);
  EXPECT_EQ(y[1], -3.0f);
  EXPECT_EQ(y[2], 6.0f);
}

}  // namespace
