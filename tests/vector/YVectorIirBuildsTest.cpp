// The IIR filters of the SSE2, SSE3, SSSE3 and SSE4.1 builds: one suite
// run over every one of these builds the processor can run, each case
// through the build's own entry points and kernels. Where the builds
// differ, a rule below says how.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/vector/YIirSignals.h"
#include "tests/vector/YIirSimdRecords.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorIir.h"
#include "vector/YVectorMemory.h"
#include "vector/simd/iir/YSimdIir.h"

namespace {

using Record = YVecSimdIirState;

// One build's entry points and the kernels the cases reach directly.
struct IirBuild {
  // The function prefix as text, made by the macro from the same token that forms the kernel
  // names.
  const char* name;
  // The index of this build in the _arraddr tables, and the key by which BuildEntry finds the row.
  int build;
  // The members from here on are filled by position in YIIR_BUILD. Several neighbours have the
  // same pointer type, for example ownsIIRxBQ_32f and ownsIIRyBQ_32f, so a changed order can
  // compile and still call the wrong kernel.
  ippsIIRInitAlloc_BiQuad_32f_fn ippsIIRInitAlloc_BiQuad_32f;
  ippsIIRInitAlloc64f_BiQuad_32f_fn ippsIIRInitAlloc64f_BiQuad_32f;
  ippsIIRSetTaps_32f_fn ippsIIRSetTaps_32f;
  ippsIIRSetTaps64f_32f_fn ippsIIRSetTaps64f_32f;
  ippsIIR_32f_fn ippsIIR_32f;
  ippsIIR64f_32f_fn ippsIIR64f_32f;
  ippsIIRFree_32f_fn ippsIIRFree_32f;
  ippsIIRFree64f_32f_fn ippsIIRFree64f_32f;
  ippsIIRFree_64f_fn ippsIIRFree_64f;
  // The feed-forward pass. It reads len + 2 inputs, the first two being the samples before the
  // block, and writes len intermediate values. Its last argument is the state's feedForward table.
  void (*ownsIIRxBQ_32f)(const float*, float*, int32_t, const float*);
  // The recursive pass. It reads the len values of the pass before and an output array of len + 2,
  // whose first two places hold the earlier outputs. New outputs start at index 2. Its last
  // argument is the state's blockTable.
  void (*ownsIIRyBQ_32f)(const float*, float*, int32_t, const float*);
  void (*ownsIIRxBQ_64f)(const double*, double*, int32_t, const double*);
  void (*ownsIIRyBQ_64f)(const double*, double*, int32_t, const double*);
  void (*ownsIIRxBQ_32f_16s)(const int16_t*, float*, int32_t, const float*);
  // Also converts: the 16-bit outputs are the float outputs times 2^-sf, with sf as the last
  // argument, stored at the same indices from 2 on. The float array keeps the unscaled values for
  // the recursion.
  void (*ownsIIRyBQ_32f_16s)(const float*, float*, int32_t, const float*, int16_t*, int32_t);
  void (*ownsIIRxBQ64f_32s)(const int32_t*, double*, int32_t, const double*);
  void (*ownsIIRyBQ64f_32s)(const double*, double*, int32_t, const double*, int32_t*, int32_t);
  // The recursive pass for any order, which is the last argument. With order 2 it does the work of
  // ownsIIRyBQ_64f.
  void (*ownsIIRyAR_64f)(const double*, double*, int32_t, const double*, int32_t);
  // Runs one direct form one section. The last argument is its four running values, the input two
  // back, the input one back, the output two back and the output one back, which are updated in
  // place.
  void (*onwsIIRBQDF1_32f)(const float*, float*, int32_t, const float*, float*);
  void (*onwsIIRBQDF1_ch2_32f)(const float*, const float*, float*, float*, int32_t, const float*, const float*,
                               float*, float*);
  // The one-sample steps take the state record itself, not its tables, because they read the taps
  // and move the delay line on.
  void (*ownsIIRBQOne_32f)(float, float*, Record*);
  void (*ownsIIRBQOne32f_16s)(int16_t, int16_t*, Record*, int32_t);
  void (*ownsIIRBQOne64f_16s)(int16_t, int16_t*, Record*, int32_t);
  void (*ownsIIRBQOne64f_32s)(int32_t, int32_t*, Record*, int32_t);
  void (*ownsIIRAROne_64f)(double, double*, Record*);
  void (*ownsIIRAROne32f_16s)(int16_t, int16_t*, Record*, int32_t);
  // The extra pointer receives the value before scaling and rounding, while the 16-bit result is
  // stored as well.
  void (*ownsIIRAROne32f_16s_32f)(int16_t, int16_t*, Record*, int32_t, float*);
  void (*ownsIIRAROne64f_16s_64f)(int16_t, int16_t*, Record*, int32_t, double*);
};

// P is pasted onto the kernel names and B picks the table entries. Both must mean the same build,
// or states made by one build's entry points would be handed to another build's kernels.
#define YIIR_BUILD(P, B)                                                                                          \
  IirBuild {                                                                                                      \
    #P, B, ippsIIRInitAlloc_BiQuad_32f_arraddr[B], ippsIIRInitAlloc64f_BiQuad_32f_arraddr[B],                      \
        ippsIIRSetTaps_32f_arraddr[B], ippsIIRSetTaps64f_32f_arraddr[B], ippsIIR_32f_arraddr[B],                   \
        ippsIIR64f_32f_arraddr[B], ippsIIRFree_32f_arraddr[B], ippsIIRFree64f_32f_arraddr[B],                      \
        ippsIIRFree_64f_arraddr[B], P##_ownsIIRxBQ_32f, P##_ownsIIRyBQ_32f, P##_ownsIIRxBQ_64f, P##_ownsIIRyBQ_64f, \
        P##_ownsIIRxBQ_32f_16s, P##_ownsIIRyBQ_32f_16s, P##_ownsIIRxBQ64f_32s, P##_ownsIIRyBQ64f_32s,              \
        P##_ownsIIRyAR_64f, P##_onwsIIRBQDF1_32f, P##_onwsIIRBQDF1_ch2_32f, P##_ownsIIRBQOne_32f,                  \
        P##_ownsIIRBQOne32f_16s, P##_ownsIIRBQOne64f_16s, P##_ownsIIRBQOne64f_32s, P##_ownsIIRAROne_64f,           \
        P##_ownsIIRAROne32f_16s, P##_ownsIIRAROne32f_16s_32f, P##_ownsIIRAROne64f_16s_64f,                         \
  }

// The SSE2 row must stay first: g_build starts there, and the test of the SSE2-only steps selects
// it by index 0.
const IirBuild kBuilds[] = {YIIR_BUILD(w7, YVec::kBuildSse2), YIIR_BUILD(t7, YVec::kBuildSse3),
                            YIIR_BUILD(v8, YVec::kBuildSsse3), YIIR_BUILD(p8, YVec::kBuildSse41)};

// The build that K() hands to every test and helper. SetUp changes it before each parameterised
// test, and a plain TEST has to set it itself.
const IirBuild* g_build = &kBuilds[0];
const IirBuild& K() { return *g_build; }

// Rules where the builds part ways.
// The SSSE3 build's float biquad state keeps the second 1024-element buffer
// that the SSE2 and SSE3 builds give only to double taps.
bool FloatBiquadHasSecondBuffer(int build) { return build >= YVec::kBuildSsse3; }
// A NaN converted to 16 bits: the SSSE3 build (and its SSE4.1 twin) gives the
// conversion's indefinite value, -32768; the SSE2 and SSE3 builds fix no value
// for it (they give 0), so it is held only for the builds that promise it.
bool NanConvertsToIndefinite(int build) { return build >= YVec::kBuildSsse3; }

// The build a case runs, by its index in the dispatch tables.
const IirBuild& BuildEntry(int build) {
  // The result is dereferenced at once, so the build must be one of the four in kBuilds. The
  // generic build has no row here and is reached through the px_ functions instead.
  return *std::find_if(std::begin(kBuilds), std::end(kBuilds), [build](const IirBuild& b) { return b.build == build; });
}

// The parameter is a build index. Each TEST_P body below runs once for every SIMD build the
// processor can run.
class YVectorSimdIir : public ::testing::TestWithParam<int> {
 protected:
  // This has to happen before the body starts, because Pair, MineDf1's callers and the rest reach
  // the build through K() and take no parameter.
  void SetUp() override { g_build = &BuildEntry(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Builds, YVectorSimdIir,
                         ::testing::ValuesIn(YVecBuilds::RunnableSimd()),
                         YVecBuilds::ParamName);

using YIirTest::Cascade;

// Rounds each value to the nearest float. Tests give these same rounded taps to both builds, so
// what differs afterwards comes from the filtering and not from the taps.
std::vector<float> ToFloat(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

using YIirTest::Impulse;
using YIirTest::Noise;

// Within rounding: relative to the largest reference value.
void ExpectClose(const std::vector<float>& got, const std::vector<float>& want, const char* what, double tol = 2e-5) {
  // The sizes are settled first because the loop below indexes both vectors. A failed ASSERT
  // leaves only this helper, so the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  // Starts just above zero so that an all-zero reference still gives a positive tolerance, 2e-35
  // by default, which in practice demands zeros.
  double scale = 1e-30;
  for (float v : want) scale = std::max(scale, std::fabs(static_cast<double>(v)));
  // With a largest reference value of 0.5 the default tolerance is 2e-5 * 0.5 = 1e-5 at every
  // index, also where the reference itself is tiny.
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_NEAR(got[i], want[i], tol * scale) << what << " at " << i;
}

// Bit equality: 0 and -0 count as different, and equal NaN bit patterns as equal. The sizes are
// compared first, so memcmp never runs past the shorter vector.
bool Same(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), 4 * a.size()) == 0;
}

// Both builds' biquad states made from the same taps.
struct Pair {
  // True for double taps. It picks the creation, filter and release functions throughout, since a
  // state is refused by the other family's functions.
  bool wide;
  YVecIirState* mine = nullptr;
  YVecIirState* generic = nullptr;
  // Each Pair starts with fresh delay lines and owns both states, so it must not be copied: two
  // copies would release the same blocks. Failures are EXPECTs, as gtest's fatal assertions cannot
  // be used in a constructor.
  Pair(bool w, int sections) : wide(w) {
    const std::vector<double> t = Cascade(sections);
    if (wide) {
      EXPECT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&mine, t.data(), sections, nullptr), 0);
      EXPECT_EQ(px_ippsIIRInitAlloc64f_BiQuad_32f(&generic, t.data(), sections, nullptr), 0);
    } else {
      const std::vector<float> f = ToFloat(t);
      EXPECT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&mine, f.data(), sections, nullptr), 0);
      EXPECT_EQ(px_ippsIIRInitAlloc_BiQuad_32f(&generic, f.data(), sections, nullptr), 0);
    }
  }
  // Each state goes back to the build that made it and to its own family. A release that fails is
  // reported even when the test body has already left early.
  ~Pair() {
    EXPECT_EQ(wide ? K().ippsIIRFree64f_32f(mine) : K().ippsIIRFree_32f(mine), 0);
    EXPECT_EQ(wide ? px_ippsIIRFree64f_32f(generic) : px_ippsIIRFree_32f(generic), 0);
  }
  // Advances the state by n samples, so successive calls continue one signal. Source and
  // destination may be the same array.
  YVecStatus Mine(const float* s, float* d, int n) { return (wide ? K().ippsIIR64f_32f : K().ippsIIR_32f)(s, d, n, mine); }
  YVecStatus Generic(const float* s, float* d, int n) {
    return (wide ? px_ippsIIR64f_32f : px_ippsIIR_32f)(s, d, n, generic);
  }
};

// Sections of every count, lengths across the one-sample / block boundary
// (4 per section) and across blocks of 1024, as an impulse and as noise,
// cut into calls of several lengths: the same outputs as the generic build.
TEST_P(YVectorSimdIir, BiquadCascadesFollowTheGenericBuild) {
  for (bool wide : {false, true}) {
    // Up to 4 * sections samples go one at a time and longer calls go by blocks. For 118, 119 and
    // 120 sections the limits are 472, 476 and 480, so the 500-sample cut is just long enough for
    // the block path.
    for (int sections : {1, 2, 3, 4, 5, 6, 17, 118, 119, 120}) {
      for (int len : {1, 4, 5, 7, 100, 1024, 1500, 3000}) {
        for (bool impulse : {true, false}) {
          Pair p(wide, sections);
          const std::vector<float> x = impulse ? Impulse(len) : Noise(len, 7 + len);
          std::vector<float> got(len), want(len);
          int at = 0, cut = 0;
          // The six cuts add up to 1537. A signal of 3000 uses them all and starts again with 3,
          // 1, 500 and 7, which leaves 952 for the next cut. One state thus changes between both
          // paths, and the delay line must fit each of them.
          const int cuts[] = {3, 1, 500, 7, 1024, 2};
          while (at < len) {
            // The last cut is shortened to what is left, so neither array is overrun and the two
            // builds always get the same lengths.
            const int n = std::min(len - at, cuts[cut++ % 6]);
            ASSERT_EQ(p.Mine(x.data() + at, got.data() + at, n), 0);
            ASSERT_EQ(p.Generic(x.data() + at, want.data() + at, n), 0);
            at += n;
          }
          SCOPED_TRACE(::testing::Message() << "wide " << wide << " sections " << sections << " len " << len);
          ExpectClose(got, want, impulse ? "impulse" : "noise");
        }
      }
    }
  }
}

// Short calls run sample by sample with the generic build's arithmetic.
TEST_P(YVectorSimdIir, FloatSampleBySamplePathIsTheGenericOneExactly) {
  for (int sections : {1, 2, 3, 5}) {
    Pair p(false, sections);
    // Six calls of exactly 4 * sections samples, the longest that stay on the one-sample path. For
    // three sections that is 72 samples in calls of 12.
    const std::vector<float> x = Noise(4 * sections * 6, 11);
    std::vector<float> got(x.size()), want(x.size());
    for (size_t at = 0; at < x.size(); at += 4 * sections) {
      ASSERT_EQ(p.Mine(x.data() + at, got.data() + at, 4 * sections), 0);
      ASSERT_EQ(p.Generic(x.data() + at, want.data() + at, 4 * sections), 0);
    }
    // Bit equality and not closeness: on this path the order of the operations is the generic
    // build's, so any regrouping of them would fail here.
    EXPECT_TRUE(Same(got, want)) << sections;
  }
}

// Calls are cut into blocks of 1024 inside, so two calls of 1024 are one of
// 2048 bit for bit; in place equals out of place; array alignment never shows.
TEST_P(YVectorSimdIir, BlockCutsInPlaceAndAlignmentGiveIdenticalOutputs) {
  for (bool wide : {false, true}) {
    for (int sections : {1, 3}) {
      // The 8 extra samples leave room for the source offsets below.
      const std::vector<float> x = Noise(2048 + 8, 5);
      Pair whole(wide, sections), halves(wide, sections);
      std::vector<float> a(2048), b(2048);
      // Two whole blocks in one call, against the same two blocks in two calls. A cut at another
      // length could change how the samples are grouped and is not promised to give equal bits.
      ASSERT_EQ(whole.Mine(x.data(), a.data(), 2048), 0);
      ASSERT_EQ(halves.Mine(x.data(), b.data(), 1024), 0);
      ASSERT_EQ(halves.Mine(x.data() + 1024, b.data() + 1024, 1024), 0);
      EXPECT_TRUE(Same(a, b)) << "wide " << wide << " sections " << sections;
      // Source and destination each start 0, 4, 8 or 12 bytes into their array, in all 16
      // combinations, so every position relative to a 16-byte vector occurs for both.
      for (int so = 0; so < 4; ++so) {
        for (int dof = 0; dof < 4; ++dof) {
          // A new state for every combination, since the delay line left by the last run would
          // change the first outputs.
          Pair moved(wide, sections);
          std::vector<float> out(2048 + 8);
          // 1500 samples are one full block of 1024 and a rest of 476, so the short last block is
          // covered at each offset too.
          ASSERT_EQ(moved.Mine(x.data() + so, out.data() + dof, 1500), 0);
          Pair aligned(wide, sections);
          std::vector<float> ref(1500);
          // The same samples moved to the start of their own array, so the position in memory is
          // all that differs between the two runs.
          std::vector<float> in(x.begin() + so, x.begin() + so + 1500);
          ASSERT_EQ(aligned.Mine(in.data(), ref.data(), 1500), 0);
          EXPECT_TRUE(Same(std::vector<float>(out.begin() + dof, out.begin() + dof + 1500), ref)) << so << " " << dof;
        }
      }
      Pair inPlace(wide, sections), apart(wide, sections);
      std::vector<float> buf(x.begin(), x.begin() + 1500), sep(1500);
      // Source and destination are one array, so each input has to be read before its place is
      // overwritten, also across the block cut at 1024.
      ASSERT_EQ(inPlace.Mine(buf.data(), buf.data(), 1500), 0);
      ASSERT_EQ(apart.Mine(x.data(), sep.data(), 1500), 0);
      EXPECT_TRUE(Same(buf, sep));
    }
  }
}

// Double taps keep the signal in double between sections: two sections in one
// state land closer to an exact cascade than two single-section float-output
// filters one after the other.
TEST_P(YVectorSimdIir, DoubleCascadeIsNotRoundedBetweenSections) {
  const std::vector<double> t = Cascade(2);
  const std::vector<float> x = Noise(600, 9);
  // Holds the input at first. Each turn of the loop replaces it with the output of one section, in
  // double.
  std::vector<double> exact(x.begin(), x.end());
  for (int k = 0; k < 2; ++k) {
    const double* s = t.data() + 6 * k;
    // Two delay values per section, in long double, so the reference's own rounding stays far
    // below what is being tested.
    long double d0 = 0, d1 = 0;
    for (double& v : exact) {
      const long double b0 = s[0] / (long double)s[3], b1 = s[1] / (long double)s[3], b2 = s[2] / (long double)s[3];
      const long double a1 = s[4] / (long double)s[3], a2 = s[5] / (long double)s[3];
      const long double in = v, y = b0 * in + d0;
      // d0 must be renewed before d1, because it still needs the old d1. Swapping the two lines
      // would lose one sample of delay.
      d0 = b1 * in + d1 - a1 * y;
      d1 = b2 * in - a2 * y;
      v = static_cast<double>(y);
    }
  }
  YVecIirState* both = nullptr;
  ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&both, t.data(), 2, nullptr), 0);
  std::vector<float> y(600);
  ASSERT_EQ(K().ippsIIR64f_32f(x.data(), y.data(), 600, both), 0);
  // Exact equality works because the double cascade's error is far smaller than a float's last
  // place. Had the signal been rounded to float after the first section, that error would reach
  // the last place of some outputs.
  for (size_t i = 0; i < y.size(); ++i) EXPECT_EQ(y[i], static_cast<float>(exact[i])) << i;
  EXPECT_EQ(K().ippsIIRFree64f_32f(both), 0);
}

TEST_P(YVectorSimdIir, StatusesThroughTheEntryPoints) {
  const float tf[6] = {1, 0, 0, 1, -0.5f, 0};
  const double td[6] = {1, 0, 0, 1, -0.5, 0};
  YVecIirState* sf = nullptr;
  YVecIirState* sd = nullptr;
  ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&sf, tf, 1, nullptr), 0);
  ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&sd, td, 1, nullptr), 0);
  // Serves as source and destination in the refused calls. Each value must still be 7 at the end,
  // which shows that none of the calls wrote.
  float buf[4] = {7, 7, 7, 7};
  YVecIirState* out = nullptr;
  // The calls are made while the array is initialised, in the order listed, and the loop
  // afterwards only compares. The refused releases of sf and sd therefore run before their real
  // ones. INT32_MAX / 100 is 21,474,836 sections: the count is a valid int32_t, so what gets
  // refused is the block's size.
  struct Case {
    const char* what;
    YVecStatus got, want;
  } cases[] = {
      {"init null taps", K().ippsIIRInitAlloc_BiQuad_32f(&out, nullptr, 1, nullptr), -8},
      {"init null place", K().ippsIIRInitAlloc_BiQuad_32f(nullptr, tf, 1, nullptr), -8},
      {"init null before count", K().ippsIIRInitAlloc_BiQuad_32f(&out, nullptr, 0, nullptr), -8},
      {"init no sections", K().ippsIIRInitAlloc_BiQuad_32f(&out, tf, 0, nullptr), -25},
      {"init negative sections", K().ippsIIRInitAlloc64f_BiQuad_32f(&out, td, -3, nullptr), -25},
      {"init64 null taps", K().ippsIIRInitAlloc64f_BiQuad_32f(&out, nullptr, 1, nullptr), -8},
      {"init too large", K().ippsIIRInitAlloc_BiQuad_32f(&out, tf, INT32_MAX / 100, nullptr), -9},
      {"init64 too large", K().ippsIIRInitAlloc64f_BiQuad_32f(&out, td, INT32_MAX / 200, nullptr), -9},
      {"filter null state", K().ippsIIR_32f(buf, buf, 4, nullptr), -8},
      {"filter null source", K().ippsIIR_32f(nullptr, buf, 4, sf), -8},
      {"filter null destination", K().ippsIIR_32f(buf, nullptr, 4, sf), -8},
      {"filter null before length", K().ippsIIR_32f(buf, nullptr, 0, sf), -8},
      {"filter zero length", K().ippsIIR_32f(buf, buf, 0, sf), -6},
      {"filter length before kind", K().ippsIIR_32f(buf, buf, -1, sd), -6},
      {"filter wrong kind", K().ippsIIR_32f(buf, buf, 4, sd), -17},
      {"filter64 wrong kind", K().ippsIIR64f_32f(buf, buf, 4, sf), -17},
      {"filter64 zero length", K().ippsIIR64f_32f(buf, buf, 0, sd), -6},
      {"taps null", K().ippsIIRSetTaps_32f(nullptr, sf), -8},
      {"taps null state", K().ippsIIRSetTaps_32f(tf, nullptr), -8},
      {"taps wrong kind", K().ippsIIRSetTaps_32f(tf, sd), -17},
      {"taps64 wrong kind", K().ippsIIRSetTaps64f_32f(td, sf), -17},
      {"taps64 null", K().ippsIIRSetTaps64f_32f(nullptr, sd), -8},
      {"free null", K().ippsIIRFree_32f(nullptr), -8},
      {"free64 null", K().ippsIIRFree64f_32f(nullptr), -8},
      {"free64f null", K().ippsIIRFree_64f(nullptr), -8},
      {"free other family", K().ippsIIRFree_32f(sd), -17},
      {"free64 other family", K().ippsIIRFree64f_32f(sf), -17},
      {"free double data other family", K().ippsIIRFree_64f(sd), -17},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // out began as null, so none of the refused creations may have left an address in it.
  EXPECT_EQ(out, nullptr);
  for (float v : buf) EXPECT_EQ(v, 7.0f);
  // Releasing with status 0 shows that the wrong-family releases in the table left both states
  // alive.
  EXPECT_EQ(K().ippsIIRFree_32f(sf), 0);
  EXPECT_EQ(K().ippsIIRFree64f_32f(sd), 0);
}

// A zero a0 or b0 in any section refuses the taps. At creation the block is
// released and the caller's location holds nothing; on a running filter the
// refused call changes nothing, so it goes on exactly as before.
TEST_P(YVectorSimdIir, RefusedTapsLeaveNothingHalfChanged) {
  for (bool wide : {false, true}) {
    // The numbers are positions inside a section's six taps. With the offset 6 they become index
    // 9, the second section's a0, and index 6, its b0.
    for (int bad : {3, 0}) {  // a0, then b0, of the second section
      std::vector<double> t = Cascade(3);
      std::vector<double> refused = Cascade(3);
      for (double& v : refused) v *= 1.5;
      // The first section is still good, so it has passed before the fault is met. Taps stored as
      // they were checked would leave it changed.
      refused[6 + bad] = 0;
      YVecIirState* made = reinterpret_cast<YVecIirState*>(&t);  // must be overwritten
      const std::vector<float> rf = ToFloat(refused);
      EXPECT_EQ(wide ? K().ippsIIRInitAlloc64f_BiQuad_32f(&made, refused.data(), 3, nullptr)
                     : K().ippsIIRInitAlloc_BiQuad_32f(&made, rf.data(), 3, nullptr),
                -10);
      EXPECT_EQ(made, nullptr);
      // Since the location holds null, a caller who releases it without looking gets the null
      // status and no double release.
      EXPECT_EQ(K().ippsIIRFree_32f(made), -8);

      Pair changed(wide, 3), untouched(wide, 3);
      const std::vector<float> x = Noise(1200, 2);
      std::vector<float> a(1200), b(1200);
      // Filtering 100 samples first fills the delay lines, so a refused call that cleared them
      // would show in the outputs that follow.
      ASSERT_EQ(changed.Mine(x.data(), a.data(), 100), 0);
      ASSERT_EQ(untouched.Mine(x.data(), b.data(), 100), 0);
      EXPECT_EQ(wide ? K().ippsIIRSetTaps64f_32f(refused.data(), changed.mine)
                     : K().ippsIIRSetTaps_32f(rf.data(), changed.mine),
                -10);
      // The remaining 1100 samples are a block of 1024 and a rest of 76. Both take the block path,
      // as three sections go one sample at a time only up to 12, so changed block tables would
      // show as well.
      ASSERT_EQ(changed.Mine(x.data() + 100, a.data() + 100, 1100), 0);
      ASSERT_EQ(untouched.Mine(x.data() + 100, b.data() + 100, 1100), 0);
      EXPECT_TRUE(Same(a, b)) << "wide " << wide << " bad " << bad;
    }
  }
}

// New taps keep the delay line: the outputs after the change follow the
// generic build given the same change; a0 = 2 is the same filter halved.
TEST_P(YVectorSimdIir, NewTapsKeepTheDelayLineAndAreNormalised) {
  for (bool wide : {false, true}) {
    Pair p(wide, 2);
    const std::vector<float> x = Noise(700, 4);
    std::vector<float> got(700), want(700);
    ASSERT_EQ(p.Mine(x.data(), got.data(), 300), 0);
    ASSERT_EQ(p.Generic(x.data(), want.data(), 300), 0);
    std::vector<double> next = Cascade(5);
    // Keeps the first two of the five sections, because the states were made for two and SetTaps
    // reads six taps for each.
    next.resize(12);
    // Copied before the doubling below, so halved holds the taps as generated and next holds them
    // times two, a0 included.
    std::vector<double> halved = next;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 6; ++j) next[6 * k + j] *= 2.0;
    const std::vector<float> nf = ToFloat(next);
    ASSERT_EQ(wide ? K().ippsIIRSetTaps64f_32f(next.data(), p.mine) : K().ippsIIRSetTaps_32f(nf.data(), p.mine), 0);
    ASSERT_EQ(wide ? px_ippsIIRSetTaps64f_32f(next.data(), p.generic) : px_ippsIIRSetTaps_32f(nf.data(), p.generic), 0);
    // The first outputs here mix delay values left under the old taps with the new taps, which is
    // where a cleared or rescaled delay line would show.
    ASSERT_EQ(p.Mine(x.data() + 300, got.data() + 300, 400), 0);
    ASSERT_EQ(p.Generic(x.data() + 300, want.data() + 300, 400), 0);
    ExpectClose(got, want, wide ? "double" : "float");

    YVecIirState* doubled = nullptr;
    YVecIirState* half = nullptr;
    const std::vector<float> hf = ToFloat(halved);
    if (wide) {
      ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&doubled, next.data(), 2, nullptr), 0);
      ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&half, halved.data(), 2, nullptr), 0);
    } else {
      ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&doubled, nf.data(), 2, nullptr), 0);
      ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&half, hf.data(), 2, nullptr), 0);
    }
    auto run = wide ? K().ippsIIR64f_32f : K().ippsIIR_32f;
    std::vector<float> a(700), b(700);
    ASSERT_EQ(run(x.data(), a.data(), 700, doubled), 0);
    ASSERT_EQ(run(x.data(), b.data(), 700, half), 0);
    // Doubling is exact in binary, and the reciprocal of 2 * a0 is exactly half that of a0. The
    // normalised taps are then equal to the last bit, and so are the outputs.
    EXPECT_TRUE(Same(a, b));
    auto release = wide ? K().ippsIIRFree64f_32f : K().ippsIIRFree_32f;
    EXPECT_EQ(release(doubled), 0);
    EXPECT_EQ(release(half), 0);
  }
}

// The caller's initial delay line feeds the first outputs, as in the generic build.
TEST_P(YVectorSimdIir, InitialDelayLine) {
  const std::vector<float> t = ToFloat(Cascade(2));
  // Two values for each of the two sections. All four are exact in float and in double, so both
  // precisions start from the same delay line.
  const float dly[4] = {0.5f, -0.25f, 0.125f, 1.0f};
  const double dlyD[4] = {0.5, -0.25, 0.125, 1.0};
  const std::vector<double> td = Cascade(2);
  YVecIirState *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&a, t.data(), 2, dly), 0);
  ASSERT_EQ(px_ippsIIRInitAlloc_BiQuad_32f(&b, t.data(), 2, dly), 0);
  ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&c, td.data(), 2, dlyD), 0);
  ASSERT_EQ(px_ippsIIRInitAlloc64f_BiQuad_32f(&d, td.data(), 2, dlyD), 0);
  // With silence as input, everything that comes out stems from the initial delay line.
  const std::vector<float> x(40, 0.0f);
  std::vector<float> ya(40), yb(40), yc(40), yd(40);
  ASSERT_EQ(K().ippsIIR_32f(x.data(), ya.data(), 40, a), 0);
  ASSERT_EQ(px_ippsIIR_32f(x.data(), yb.data(), 40, b), 0);
  ASSERT_EQ(K().ippsIIR64f_32f(x.data(), yc.data(), 40, c), 0);
  ASSERT_EQ(px_ippsIIR64f_32f(x.data(), yd.data(), 40, d), 0);
  // Guards against two builds that both ignored the delay line: their outputs would be all zero
  // and would agree.
  EXPECT_NE(ya[0], 0.0f);
  ExpectClose(ya, yb, "float");
  ExpectClose(yc, yd, "double");
  K().ippsIIRFree_32f(a), px_ippsIIRFree_32f(b), K().ippsIIRFree64f_32f(c), px_ippsIIRFree64f_32f(d);
}

// States of the kinds no initialiser makes, laid out by hand for each build.
using YIirTest::Blocks;
using YIirTest::OrderRecord;

// Lays out a state of the generic build from blocks that m owns. The state is valid only while m
// lives, and it is the caller's task to give byte counts that fit the kind named by id.
YVecIirState* GenericHand(Blocks& m, int32_t id, int32_t delayLength, int32_t sections, size_t tapBytes,
                          size_t delayBytes) {
  auto* s = static_cast<YVecIirState*>(m.Take(YVec::kIirHeaderBytes));
  s->id = id;
  s->taps = m.Take(tapBytes);
  s->delay = m.Take(delayBytes);
  s->delayLength = delayLength;
  s->sections = sections;
  return s;
}

using YIirTest::OrderTaps;

TEST_P(YVectorSimdIir, ArbitraryOrderFollowsTheGenericBuild) {
  for (bool wide : {false, true}) {
    // An order-n state stores 2n + 1 taps, b0 to bn and a1 to an, and n + 1 delay values. For n =
    // 3 in double that is 56 and 32 bytes. Order 0 is a plain gain with no recursion.
    for (int n : {0, 1, 2, 3, 4, 5, 7}) {
      Blocks m;
      YVecIirState* mine = OrderRecord(m, wide, n);
      YVecIirState* gen = GenericHand(m, wide ? YVec::kIirOrder64f : YVec::kIirOrder32f, n, 0,
                                      (wide ? 8 : 4) * (2 * n + 1), (wide ? 8 : 4) * (n + 1));
      if (wide) {
        const std::vector<double> t = OrderTaps<double>(n);
        ASSERT_EQ(K().ippsIIRSetTaps64f_32f(t.data(), mine), 0);
        ASSERT_EQ(px_ippsIIRSetTaps64f_32f(t.data(), gen), 0);
      } else {
        const std::vector<float> t = OrderTaps<float>(n);
        ASSERT_EQ(K().ippsIIRSetTaps_32f(t.data(), mine), 0);
        ASSERT_EQ(px_ippsIIRSetTaps_32f(t.data(), gen), 0);
      }
      auto mineRun = wide ? K().ippsIIR64f_32f : K().ippsIIR_32f;
      auto genRun = wide ? px_ippsIIR64f_32f : px_ippsIIR_32f;
      for (bool impulse : {true, false}) {
        // More than two blocks of 1024. The states are not reset between impulse and noise, so the
        // noise run starts from the delay line the impulse left, in both builds alike.
        const int len = 2600;
        const std::vector<float> x = impulse ? Impulse(len) : Noise(len, 13);
        std::vector<float> got(len), want(len);
        int at = 0, cut = 0;
        // 4 * n is the last length on the one-sample path and 4 * n + 1 the first that goes by
        // blocks, so the switch is crossed in both directions.
        const int cuts[] = {1, 4 * n, 4 * n + 1, 5, 1024, 300, 1100};
        while (at < len) {
          // For order 0 the cut 4 * n is 0, which the filter would refuse, so it is raised to 1.
          // That also keeps the loop moving.
          const int c = std::max(1, std::min(len - at, cuts[cut++ % 7]));
          ASSERT_EQ(mineRun(x.data() + at, got.data() + at, c, mine), 0);
          ASSERT_EQ(genRun(x.data() + at, want.data() + at, c, gen), 0);
          at += c;
        }
        SCOPED_TRACE(::testing::Message() << "wide " << wide << " order " << n << " impulse " << impulse);
        ExpectClose(got, want, "order");
      }
      // Points at delay value n, the one after the n in use. In double at order 3 that is byte 24
      // of the delay line.
      const uint8_t* spare = static_cast<const uint8_t*>(reinterpret_cast<Record*>(mine)->delay) +
                             n * (wide ? 8 : 4);
      for (int i = 0; i < (wide ? 8 : 4); ++i) EXPECT_EQ(spare[i], 0) << "the value beyond the order stays 0";
      EXPECT_EQ(wide ? K().ippsIIRFree64f_32f(mine) : K().ippsIIRFree_32f(mine), 0);  // not owned: nothing released
    }
  }
}

TEST_P(YVectorSimdIir, ArbitraryOrderRefusesOnlyAZeroA0) {
  Blocks m;
  YVecIirState* s = OrderRecord(m, false, 2);
  const float zeroA0[6] = {1, 0, 0, 0, 1, 1};
  // The taps b0 b1 b2 a0 a1 a2 give y[i] = x[i-1] + 0.5 * y[i-1]. A biquad state would refuse the
  // zero b0, an arbitrary-order state may not.
  const float zeroB0[6] = {0, 1, 0, 1, -0.5f, 0};
  EXPECT_EQ(K().ippsIIRSetTaps_32f(zeroA0, s), -10);
  EXPECT_EQ(K().ippsIIRSetTaps_32f(zeroB0, s), 0);
  std::vector<float> y = Impulse(6);
  ASSERT_EQ(K().ippsIIR_32f(y.data(), y.data(), 6, s), 0);  // a delay, then a pole at 0.5
  // The impulse arrives one sample late and then halves each time. Every value is a power of two,
  // so exact equality is justified.
  EXPECT_EQ(y, (std::vector<float>{0, 1, 0.5f, 0.25f, 0.125f, 0.0625f}));
}

// A direct form one record of the SIMD builds. Its blocks belong to m and must not outlive it, and
// SetTaps has to run before the first filter call because it fills the taps and the tables in
// work.
YVecIirState* MineDf1(Blocks& m, int sections) {
  auto* s = static_cast<Record*>(m.Take(sizeof(Record)));
  s->id = YVec::kIirBiquadDf1_32f;
  s->sections = sections;
  // Four values per section: two past inputs and two past outputs.
  s->delayLength = 4 * sections;
  // Five floats per section, b0 b1 b2 a1 a2. There is no a0, as the others are stored divided by
  // it.
  s->taps = m.Take(20 * sections);
  s->delay = m.Take(16 * sections);
  // A table of 32 floats per section, which is why the second section's table starts at work + 32
  // in the kernel tests.
  s->work = m.Take(128 * sections);
  return reinterpret_cast<YVecIirState*>(s);
}

TEST_P(YVectorSimdIir, DirectFormOneFollowsTheGenericBuildAtEveryAlignment) {
  for (int sections : {1, 2, 3, 5}) {
    const std::vector<float> t = ToFloat(Cascade(sections));
    for (int len : {1, 3, 4, 5, 17, 1500}) {
      // Only the destination is shifted, because its alignment decides how many samples the kernel
      // takes one at a time before it can store whole vectors.
      for (int offset = 0; offset < 4; ++offset) {
        Blocks m;
        YVecIirState* mine = MineDf1(m, sections);
        YVecIirState* gen = GenericHand(m, YVec::kIirBiquadDf1_32f, 4 * sections, sections, 20 * sections,
                                        16 * sections);
        ASSERT_EQ(K().ippsIIRSetTaps_32f(t.data(), mine), 0);
        ASSERT_EQ(px_ippsIIRSetTaps_32f(t.data(), gen), 0);
        const std::vector<float> x = Noise(2 * len, 21);
        // Four spare floats leave room for the largest offset, 3.
        std::vector<float> buf(2 * len + 4), want(2 * len);
        // Two calls so the carried inputs and outputs are exercised.
        ASSERT_EQ(K().ippsIIR_32f(x.data(), buf.data() + offset, len, mine), 0);
        ASSERT_EQ(K().ippsIIR_32f(x.data() + len, buf.data() + offset + len, len, mine), 0);
        // The generic build filters both halves in one call, so its result does not depend on how
        // the halves are joined.
        ASSERT_EQ(px_ippsIIR_32f(x.data(), want.data(), 2 * len, gen), 0);
        SCOPED_TRACE(::testing::Message() << "sections " << sections << " len " << len << " offset " << offset);
        ExpectClose(std::vector<float>(buf.begin() + offset, buf.begin() + offset + 2 * len), want, "df1");
      }
    }
  }
}

TEST_P(YVectorSimdIir, DirectFormOneTaps) {
  Blocks m;
  YVecIirState* s = MineDf1(m, 2);
  // The record's own tap storage, so it shows what each later SetTaps call has stored.
  const float* stored = static_cast<const float*>(reinterpret_cast<Record*>(s)->taps);
  // a0 = 1 is stored as given; a0 = 2 halves.
  const float taps[12] = {0.3f, 0.7f, 0.1f, 1, 0.3f, 0.2f, 2, 1, 0.5f, 2, 0.5f, 0.25f};
  ASSERT_EQ(K().ippsIIRSetTaps_32f(taps, s), 0);
  // The second section 2, 1, 0.5, 2, 0.5, 0.25 becomes 1, 0.5, 0.25 and 0.25, 0.125. All of these
  // are exact, so plain equality is enough.
  EXPECT_EQ((std::vector<float>(stored, stored + 10)),
            (std::vector<float>{0.3f, 0.7f, 0.1f, 0.3f, 0.2f, 1, 0.5f, 0.25f, 0.25f, 0.125f}));
  struct Case {
    float b0, a0;
  } refused[] = {{0, 1}, {0, 2}, {0, 0}, {1, 0}};
  for (const Case& c : refused) {
    // The first section is good and the second carries the fault, so the check has to reach past
    // the first.
    const float bad[12] = {1, 0, 0, 1, 0, 0, c.b0, 0, 0, c.a0, 0, 0};
    EXPECT_EQ(K().ippsIIRSetTaps_32f(bad, s), -10) << c.b0 << " " << c.a0;
  }
  // A pole at 0.5, in two calls of 3 (one-sample steps only).
  const float pole[12] = {1, 0, 0, 1, -0.5f, 0, 1, 0, 0, 1, 0, 0};
  ASSERT_EQ(K().ippsIIRSetTaps_32f(pole, s), 0);
  std::vector<float> y = Impulse(6);
  ASSERT_EQ(K().ippsIIR_32f(y.data(), y.data(), 3, s), 0);
  ASSERT_EQ(K().ippsIIR_32f(y.data() + 3, y.data() + 3, 3, s), 0);
  // The fourth value, 0.125, is half of the 0.25 that ended the first call. It comes out right
  // only if the last output was carried over.
  EXPECT_EQ(y, (std::vector<float>{1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}));
}

// The two-channel kernel is two single-section runs side by side.
TEST_P(YVectorSimdIir, TwoChannelDirectFormOneKernel) {
  Blocks m;
  YVecIirState* s = MineDf1(m, 2);
  const std::vector<float> t = ToFloat(Cascade(2));
  ASSERT_EQ(K().ippsIIRSetTaps_32f(t.data(), s), 0);
  // The tables made by SetTaps, 32 floats for each section. The kernels take them directly, so the
  // two channels here run two different filters.
  const float* tables = static_cast<const float*>(reinterpret_cast<Record*>(s)->work);
  for (int len : {1, 3, 4, 9, 100}) {
    for (int offset = 0; offset < 4; ++offset) {
      const std::vector<float> a = Noise(len, 1), b = Noise(len, 2);
      std::vector<float> ya(len + 4), yb(len + 4), ra(len + 4), rb(len + 4);
      // Starting values that are mostly not zero, so the first outputs depend on them. The single
      // runs get their own copies because the kernels overwrite them.
      float da[4] = {0.1f, 0.2f, 0.3f, 0.4f}, db[4] = {-0.1f, 0, 0.5f, 0}, ca[4], cb[4];
      std::memcpy(ca, da, sizeof da), std::memcpy(cb, db, sizeof db);
      K().onwsIIRBQDF1_ch2_32f(a.data(), b.data(), ya.data() + offset, yb.data() + offset, len, tables, tables + 32, da,
                              db);
      // Single runs into destinations of the same alignment take the same steps.
      K().onwsIIRBQDF1_32f(a.data(), ra.data() + offset, len, tables, ca);
      K().onwsIIRBQDF1_32f(b.data(), rb.data() + offset, len, tables + 32, cb);
      // The whole arrays are compared, including the margins around the outputs, which both runs
      // must have left at zero.
      EXPECT_TRUE(Same(ya, ra)) << len << offset;
      EXPECT_TRUE(Same(yb, rb)) << len << offset;
      // The running values must agree too, or the next call would drift apart even though these
      // outputs were equal.
      EXPECT_EQ(std::memcmp(da, ca, sizeof da), 0);
      EXPECT_EQ(std::memcmp(db, cb, sizeof db), 0);
    }
  }
}

// With the build chosen, the dispatched names make and run this build's states.
TEST_P(YVectorSimdIir, DispatchReachesTheBuild) {
  // The index is global to the process, so it is saved here and put back further down for the
  // tests that follow.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = K().build;
  const std::vector<float> t = ToFloat(Cascade(3));
  YVecIirState* s = nullptr;
  ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&s, t.data(), 3, nullptr), 0);
  const auto* rec = reinterpret_cast<const Record*>(s);
  EXPECT_EQ(rec->sections, 3);
  // Creation has to have built the feed-forward table already, since the block passes take it as
  // ready.
  EXPECT_NE(rec->feedForward, nullptr);
  EXPECT_EQ(rec->second != nullptr, FloatBiquadHasSecondBuffer(K().build));
  // Marks a block that the release function may free. Records laid out by hand are not owned, and
  // for them the same function returns 0 and frees nothing.
  EXPECT_EQ(rec->owned, 1);
  const std::vector<float> x = Noise(500, 3);
  std::vector<float> a(500), b(500);
  ASSERT_EQ(ippsIIR_32f(x.data(), a.data(), 500, s), 0);
  // Release goes through the dispatch index as well, so it must come before the index is restored.
  // Another build would then be handed this build's record.
  EXPECT_EQ(ippsIIRFree_32f(s), 0);
  ippJumpIndexForMergedLibs = saved;
  Pair p(false, 3);
  ASSERT_EQ(p.Mine(x.data(), b.data(), 500), 0);
  // Equal to the last bit, because both runs must end up in the same functions of the same build.
  EXPECT_TRUE(Same(a, b));
}

// Integer outputs: scaled by 2^-sf, rounded to nearest even, saturated at
// either end however large the product.
TEST_P(YVectorSimdIir, IntegerOutputsRoundAndSaturate) {
  // The value expected is gain * x * 2^-sf. With sf = 1, 5 gives 2.5 and rounds to 2, while 7
  // gives 3.5 and rounds to 4. With sf = -2, 3 becomes 12. 32767 doubled is 65534, which saturates
  // at 16 bits and fits 32.
  struct Case {
    double gain;
    int32_t x, sf;
    int16_t want16;
    int32_t want32;
  } cases[] = {
      {1, 3, 1, 2, 2},           {1, 5, 1, 2, 2},         {1, 7, 1, 4, 4},
      {1, -3, 1, -2, -2},        {1, 3, -2, 12, 12},      {1000, 100, 0, 32767, 100000},
      {1000, -100, 0, -32768, -100000}, {1e30, 1, 0, 32767, INT32_MAX}, {-1e30, 1, 0, -32768, INT32_MIN},
      {1, 32767, -1, 32767, 65534},    {1, -32768, 0, -32768, -32768},
  };
  for (const Case& c : cases) {
    // b0 alone makes the section a pure gain without memory, so the three kernels can be called
    // one after another without affecting each other.
    const float tf[6] = {static_cast<float>(c.gain), 0, 0, 1, 0, 0};
    const double td[6] = {c.gain, 0, 0, 1, 0, 0};
    YVecIirState *f = nullptr, *d = nullptr;
    ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&f, tf, 1, nullptr), 0);
    ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&d, td, 1, nullptr), 0);
    auto* rf = reinterpret_cast<Record*>(f);
    auto* rd = reinterpret_cast<Record*>(d);
    // Every x in the table fits 16 bits, so the narrowing loses nothing and all three kernels see
    // the same sample.
    const auto x16 = static_cast<int16_t>(c.x);
    int16_t y16 = 0;
    int32_t y32 = 0;
    K().ownsIIRBQOne32f_16s(x16, &y16, rf, c.sf);
    EXPECT_EQ(y16, c.want16) << c.gain << " " << c.x << " " << c.sf;
    K().ownsIIRBQOne64f_16s(x16, &y16, rd, c.sf);
    EXPECT_EQ(y16, c.want16) << c.gain << " " << c.x << " " << c.sf;
    K().ownsIIRBQOne64f_32s(c.x, &y32, rd, c.sf);
    EXPECT_EQ(y32, c.want32) << c.gain << " " << c.x << " " << c.sf;
    K().ippsIIRFree_32f(f), K().ippsIIRFree64f_32f(d);
  }
}

// The integer passes compute what the float and double passes compute on the
// widened samples; only the stored outputs are converted.
TEST_P(YVectorSimdIir, IntegerPassesMatchTheFloatPasses) {
  const std::vector<float> t = ToFloat(Cascade(1));
  const std::vector<double> td = Cascade(1);
  YVecIirState *f = nullptr, *d = nullptr;
  ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&f, t.data(), 1, nullptr), 0);
  ASSERT_EQ(K().ippsIIRInitAlloc64f_BiQuad_32f(&d, td.data(), 1, nullptr), 0);
  const auto* rf = reinterpret_cast<const Record*>(f);
  const auto* rd = reinterpret_cast<const Record*>(d);
  // The two tables belong to different passes: feedForward goes to the x kernels and blockTable to
  // the y kernels. Passing one for the other would compile, as both are plain float arrays.
  const auto* ff = static_cast<const float*>(rf->feedForward);
  const auto* bt = static_cast<const float*>(rf->blockTable);
  const auto* ffd = static_cast<const double*>(rd->feedForward);
  const auto* btd = static_cast<const double*>(rd->blockTable);
  // Lengths below, at and just above a multiple of four, so whole vectors and leftover samples
  // both occur.
  for (int len : {1, 3, 4, 5, 9, 64}) {
    // Two samples more than len, since the feed-forward pass needs the two inputs before the
    // block.
    std::vector<int16_t> x16(len + 2);
    std::vector<int32_t> x32(len + 2);
    std::vector<float> xf(len + 2);
    std::vector<double> xd(len + 2);
    // The pattern starts -10000, -2081, 5838, -6243. All values are integers small enough to be
    // exact in float and double, so the widened copies equal the integer inputs and the passes can
    // be compared bit for bit.
    for (int i = 0; i < len + 2; ++i) x16[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000), x32[i] = x16[i] * 3,
                                      xf[i] = x16[i], xd[i] = x32[i];
    std::vector<float> wf(len), wi(len), yf(len + 2, 0.0f), yi(len + 2, 0.0f);
    K().ownsIIRxBQ_32f(xf.data(), wf.data(), len, ff);
    K().ownsIIRxBQ_32f_16s(x16.data(), wi.data(), len, ff);
    EXPECT_TRUE(Same(wf, wi)) << len;
    // Places 0 and 1 are the outputs before the block. They are the same for both passes and not
    // zero, so the recursion has something to carry from the first sample on.
    yf[0] = yi[0] = 100.0f, yf[1] = yi[1] = -50.0f;
    std::vector<int16_t> out(len + 2, 0);
    K().ownsIIRyBQ_32f(wf.data(), yf.data(), len, bt);
    // The scale 2 means a factor of 2^-2, which is the 0.25 applied to the expected values below.
    K().ownsIIRyBQ_32f_16s(wi.data(), yi.data(), len, bt, out.data(), 2);
    EXPECT_TRUE(Same(yf, yi)) << len;
    for (int i = 2; i < len + 2; ++i) {
      const float v = yf[i] * 0.25f;
      // The limits are tested before the cast, because converting a value out of range to int16_t
      // is not defined. nearbyint rounds halves to even in the default mode, as the kernels do.
      const int16_t want = v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : static_cast<int16_t>(std::nearbyint(v));
      EXPECT_EQ(out[i], want) << len << " " << i;
    }
    std::vector<double> wd(len), wd32(len), yd(len + 2, 0.0), y32(len + 2, 0.0);
    K().ownsIIRxBQ_64f(xd.data(), wd.data(), len, ffd);
    K().ownsIIRxBQ64f_32s(x32.data(), wd32.data(), len, ffd);
    EXPECT_EQ(std::memcmp(wd.data(), wd32.data(), 8 * len), 0) << len;
    yd[0] = y32[0] = 3.0, yd[1] = y32[1] = 1.0;
    std::vector<int32_t> out32(len + 2, 0);
    K().ownsIIRyBQ_64f(wd.data(), yd.data(), len, btd);
    // Scale 0, so the 32-bit outputs are the double outputs rounded and nothing more.
    K().ownsIIRyBQ64f_32s(wd32.data(), y32.data(), len, btd, out32.data(), 0);
    for (int i = 2; i < len + 2; ++i) EXPECT_EQ(out32[i], static_cast<int32_t>(std::nearbyint(yd[i]))) << i;
    // The double biquad pass and the order-2 pass agree within rounding.
    std::vector<double> yo(len + 2, 0.0);
    yo[0] = 3.0, yo[1] = 1.0;
    K().ownsIIRyAR_64f(wd.data(), yo.data(), len, btd, 2);
    // A tolerance and not equality, since the two kernels group their operations differently. For
    // an output of 1000 it is about 1e-6.
    for (int i = 0; i < len + 2; ++i) EXPECT_NEAR(yo[i], yd[i], 1e-9 * (1 + std::fabs(yd[i]))) << i;
  }
  K().ippsIIRFree_32f(f), K().ippsIIRFree64f_32f(d);
}

// The one-sample members with a second precision keep exactly the value that
// feeds the recursion, not the rounded integer.
TEST_P(YVectorSimdIir, SecondPrecisionKeepsTheUnroundedOutput) {
  Blocks m;
  // Two separate records with the same taps, because each step moves its record's delay line on.
  // One record shared by both kernels would be a sample ahead for the second.
  YVecIirState* a = OrderRecord(m, true, 3);
  YVecIirState* b = OrderRecord(m, true, 3);
  const std::vector<double> t = OrderTaps<double>(3);
  ASSERT_EQ(K().ippsIIRSetTaps64f_32f(t.data(), a), 0);
  ASSERT_EQ(K().ippsIIRSetTaps64f_32f(t.data(), b), 0);
  auto* ra = reinterpret_cast<Record*>(a);
  auto* rb = reinterpret_cast<Record*>(b);
  // The zero matters: its output comes from the delay line alone, so a rounded value fed back
  // earlier would show there.
  for (int16_t x : {int16_t(1000), int16_t(-7), int16_t(3), int16_t(0), int16_t(32767), int16_t(-5)}) {
    int16_t y16 = 0;
    double wide = 0, plain = 0;
    K().ownsIIRAROne64f_16s_64f(x, &y16, ra, 3, &wide);
    K().ownsIIRAROne_64f(x, &plain, rb);
    // Must hold for every sample in turn. If the 16-bit result were fed back, the first sample
    // could still agree and the later ones would not.
    EXPECT_EQ(wide, plain);
    // Scale 3 divides by 2^3 = 8, and the halves round to even.
    EXPECT_EQ(y16, static_cast<int16_t>(std::nearbyint(plain / 8)));
  }
}


// 2500 samples through 200 sections: two 1024-sample blocks take the vector
// procedure (1024 > 800), the last 452 go sample by sample (452 <= 800).
TEST_P(YVectorSimdIir, LongCascadeTakesTheOneSamplePathForItsShortLastBlock) {
  const std::vector<float> taps = ToFloat(Cascade(200));
  const std::vector<float> x = Noise(2500, 11);
  YVecIirState *whole = nullptr, *split = nullptr;
  ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&whole, taps.data(), 200, nullptr), 0);
  ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&split, taps.data(), 200, nullptr), 0);
  std::vector<float> a(2500), b(2500);
  ASSERT_EQ(K().ippsIIR_32f(x.data(), a.data(), 2500, whole), 0);
  ASSERT_EQ(K().ippsIIR_32f(x.data(), b.data(), 2048, split), 0);
  // The kernel is called directly for the last 452 samples, so they take the one-sample path
  // whatever the entry point would choose. The equality below then shows that it chose the same.
  for (int i = 2048; i < 2500; ++i)
    K().ownsIIRBQOne_32f(x[i], &b[i], reinterpret_cast<Record*>(split));
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(a[i], b[i]) << i;
  EXPECT_EQ(K().ippsIIRFree_32f(whole), 0);
  EXPECT_EQ(K().ippsIIRFree_32f(split), 0);
}

// Normalisation multiplies by the rounded reciprocal rather than dividing.
TEST_P(YVectorSimdIir, TapsAreScaledByTheRoundedReciprocal) {
  const float taps[6] = {49, 14, 7, 7, 0, 0};
  YVecIirState* s = nullptr;
  ASSERT_EQ(K().ippsIIRInitAlloc_BiQuad_32f(&s, taps, 1, nullptr), 0);
  // The taps as the state keeps them, in the order b0 b1 b2 a1 a2, so index 0 is b0 after scaling.
  const float* stored = static_cast<const float*>(reinterpret_cast<Record*>(s)->taps);
  const float r = 1.0f / 7.0f;
  EXPECT_EQ(stored[0], 49.0f * r);
  // One float step above 7, as floats between 4 and 8 lie 2^-21 apart. Dividing 49 by 7 would give
  // exactly 7, so this value tells the two methods apart.
  EXPECT_DOUBLE_EQ(static_cast<double>(stored[0]), 7.000000476837158);
  EXPECT_EQ(K().ippsIIRFree_32f(s), 0);
}

// Order-0 one-sample conversion to 16 bits: the product scaled by 2^-sf,
// rounded to nearest even, saturated; the float twin keeps the unscaled value.
TEST_P(YVectorSimdIir, OrderZeroSixteenBitConversion) {
  const float nan = std::nanf("");
  // 5 * 0.5 = 2.5 rounds to 2 and 7 * 0.5 = 3.5 to 4. Scale -3 turns 3 into 24, and scale 2 turns
  // 9 into 2.25 and then 2. 30000 * 1e5 is 3e9, beyond even 32 bits, and must still give 32767 and
  // not wrap.
  struct Case {
    int16_t x;
    float b0;
    int32_t sf;
    int16_t want;
  } cases[] = {
      {5, 0.5f, 0, 2},       {7, 0.5f, 0, 4},       {-5, 0.5f, 0, -2},   {20000, 2.0f, 0, 32767},
      {-20000, 2.0f, 0, -32768}, {3, 1.0f, -3, 24},  {9, 1.0f, 2, 2},     {1, nan, 0, -32768},
      {30000, 1e5f, 0, 32767},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.b0) && !NanConvertsToIndefinite(K().build)) continue;
    Blocks m;
    auto* s = reinterpret_cast<Record*>(OrderRecord(m, false, 0));
    // Order 0 has the single tap b0. It is written straight into the record, with no SetTaps call
    // to normalise or refuse it, which is how the NaN gets in.
    static_cast<float*>(s->taps)[0] = c.b0;
    int16_t y = 0, y2 = 0;
    float yf = 0;
    K().ownsIIRAROne32f_16s(c.x, &y, s, c.sf);
    K().ownsIIRAROne32f_16s_32f(c.x, &y2, s, c.sf, &yf);
    EXPECT_EQ(y, c.want) << c.x << " " << c.b0 << " " << c.sf;
    EXPECT_EQ(y2, c.want) << c.x << " " << c.b0 << " " << c.sf;
    const float prod = static_cast<float>(c.x) * c.b0;
    // Compares the bits, but accepts any two NaNs, because a NaN's sign and payload need not be
    // the same on both sides.
    EXPECT_TRUE(std::memcmp(&yf, &prod, sizeof yf) == 0 || (std::isnan(yf) && std::isnan(prod)));
  }
}

// The SSE2 build's one-sample steps (only that build has them): a section's formula on the running values, which then
// move on by one sample; sample by sample they give what the kernel gives.
TEST(YVectorSimdIirSse2, DirectFormOneStepsFollowTheSection) {
  // A plain TEST has no SetUp to choose the build, so it is set here. MineDf1 and K() then work on
  // SSE2 records, as the w7_ functions need.
  g_build = &kBuilds[0];
  Blocks m;
  YVecIirState* s = MineDf1(m, 2);
  const std::vector<float> t = ToFloat(Cascade(2));
  ASSERT_EQ(K().ippsIIRSetTaps_32f(t.data(), s), 0);
  const auto* rec = reinterpret_cast<Record*>(s);
  const float* tables = static_cast<const float*>(rec->work);
  const float* taps = static_cast<const float*>(rec->taps);  // b0 b1 b2 a1 a2 per section, normalised
  // The order is the input two back, the input one back, the output two back and the output one
  // back. That is why b1 goes with 0.2 and b2 with 0.1 in the formula checked below.
  float run[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float x = 0.75f;
  float y = 0;
  w7_onwsIIRBQDF1Step_32f(run, tables, &x, &y);
  EXPECT_NEAR(y, taps[0] * x + taps[1] * 0.2f + taps[2] * 0.1f - taps[3] * 0.4f - taps[4] * 0.3f, 1e-6);
  // Each pair moves on by one: 0.2 and x are now the last two inputs, 0.4 and y the last two
  // outputs. The oldest values, 0.1 and 0.3, are gone.
  EXPECT_EQ(std::vector<float>(run, run + 4), (std::vector<float>{0.2f, x, 0.4f, y}));
  for (int len : {1, 5, 9}) {
    const std::vector<float> a = Noise(len, 4), b = Noise(len, 5);
    std::vector<float> ya(len), yb(len), ra(len + 4), rb(len + 4);
    float runA[4] = {0.1f, 0, -0.2f, 0.3f}, runB[4] = {0, 0.5f, 0, -0.1f}, da[4], db[4];
    // The kernels get copies, because the steps change runA and runB while they run.
    std::memcpy(da, runA, sizeof da), std::memcpy(db, runB, sizeof db);
    for (int i = 0; i < len; ++i) {
      w7_onwsIIRBQDF1Step_ch2_32f(runA, runB, tables, tables + 32, &a[i], &b[i], &ya[i], &yb[i]);
    }
    // Destinations 4 bytes past a 16-byte boundary: the kernels' first three samples are steps.
    w7_onwsIIRBQDF1_32f(a.data(), ra.data() + 1, len < 3 ? len : 3, tables, da);
    // At most three samples, the number needed to get from 4 bytes past a boundary to the next
    // one. Beyond that the kernel works in vectors, whose rounding may differ from the steps.
    w7_onwsIIRBQDF1_32f(b.data(), rb.data() + 1, len < 3 ? len : 3, tables + 32, db);
    for (int i = 0; i < (len < 3 ? len : 3); ++i) {
      EXPECT_EQ(ya[i], ra[i + 1]) << len << " " << i;
      EXPECT_EQ(yb[i], rb[i + 1]) << len << " " << i;
    }
    // For 5 and 9 samples the steps have gone through all of them but the kernels stopped after
    // three, so their running values belong to different moments and cannot be compared.
    if (len <= 3) {
      EXPECT_EQ(std::memcmp(runA, da, sizeof da), 0);
      EXPECT_EQ(std::memcmp(runB, db, sizeof db), 0);
    }
  }
}

}  // namespace
