// The transform kernels of every build: the fixed-size kernels of 1 to 32
// points (all five builds) and the radix-4 engines of the processor builds,
// one suite per family over the builds that have it, with the places where
// the builds differ stated once as rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/vector/YFftBuilds.h"
#include "tests/vector/YFftReference.h"
#include "vector/YFftKernels.h"
#include "vector/YFftTables.h"

using namespace yfftref;

namespace {

// Float storage whose first element sits `offsetFloats` past a 32-byte boundary.
struct Buffer {
  // The 16 spare floats pay for the rounding up to a 32-byte boundary, at most seven floats, and
  // leave at least nine behind the requested range. The contents start as zeros. The data pointer
  // refers into storage, so a copied Buffer would still address the floats of its source; the
  // tests construct them where they are used.
  explicit Buffer(size_t floats, size_t offsetFloats = 0) : storage(floats + offsetFloats + 16, 0.0f) {
    data = reinterpret_cast<float*>(YFft::AlignUp32(storage.data())) + offsetFloats;
  }
  std::vector<float> storage;
  float* data;
};

// Compares representations, not values: 0.0f and -0.0f differ here, while two NaNs with the same
// bits are equal. With == it would be the other way round, which would make the tests on special
// values useless.
bool SameFloats(const float* a, const float* b, size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

// Random values with signed zeros, subnormals, infinities and NaNs among them.
std::vector<float> Hostile(std::mt19937& rng, size_t n) {
  const float inf = std::numeric_limits<float>::infinity();
  // 1e-40f and -3e-41f lie below the smallest normal float, about 1.2e-38, and two values of 3e38f
  // add up to more than a float holds, so sums overflow to infinity inside the kernels too.
  const float special[] = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-40f, -3e-41f, 3e38f};
  std::uniform_real_distribution<float> wide(-100.0f, 100.0f);
  std::vector<float> v(n);
  // About one value in six is drawn from the eight special ones. The generator is advanced a
  // varying number of times per value, so the sequence depends on the seed and on the calls made
  // before.
  for (float& x : v) x = rng() % 6 == 0 ? special[rng() % 8] : wide(rng);
  return v;
}

// ---------------------------------------------------------------------------
// Fixed-size kernels: every build.

class FftFixedKernelBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftFixedKernelBuilds, ::testing::ValuesIn(YFftBuilds::All()),
                         YVecBuilds::ParamName);

// Describes a kernel family so that one loop can run them all. The two accessors take the build's
// record and an index log2 of 0 to 5, for 1 to 32 points, and return the kernel without and with a
// scale factor; real and inverse choose the buffer size and the reference.
struct FixedFamily {
  const char* name;
  bool real, inverse;
  FftBuild::Kernel (*plain)(const FftBuild&, int log2);
  FftBuild::ScaledKernel (*scaled)(const FftBuild&, int log2);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// FixedFamily. A new entry is picked up by both the reference test and the bit comparison, but
// ExpectedFixed must know its data layout.
const FixedFamily kFixedFamilies[] = {
    {"real forward", true, false, [](const FftBuild& b, int i) { return b.kRealForward[i]; },
     [](const FftBuild& b, int i) { return b.kRealForwardScaled[i]; }},
    {"real inverse", true, true, [](const FftBuild& b, int i) { return b.kRealInverse[i]; },
     [](const FftBuild& b, int i) { return b.kRealInverseScaled[i]; }},
    {"complex forward", false, false, [](const FftBuild& b, int i) { return b.kComplexForward[i]; },
     [](const FftBuild& b, int i) { return b.kComplexForwardScaled[i]; }},
    {"complex inverse", false, true, [](const FftBuild& b, int i) { return b.kComplexInverse[i]; },
     [](const FftBuild& b, int i) { return b.kComplexInverseScaled[i]; }},
};

// The expected output of a fixed kernel in double precision.
std::vector<double> ExpectedFixed(const FixedFamily& f, int log2, const std::vector<float>& in) {
  const size_t n = size_t(1) << log2;
  // The sign is that of the exponent: -1 forward, +1 inverse. Neither direction divides by n.
  if (!f.real) return Interleave(Dft(FromInterleaved(in.data(), n), f.inverse ? 1 : -1));
  if (!f.inverse) return PermOf(in);
  // The packed spectrum expanded to the whole one, unnormalised.
  std::vector<Complex> spectrum(n);
  // A packed spectrum starts with two real numbers, the values at 0 and at n/2, followed by real
  // and imaginary pairs for 1 to n/2 - 1. For n = 4 the floats {15, -5, -3, 6} stand for 15,
  // -3+6i, -5, -3-6i.
  spectrum[0] = in[0];
  // With one point there is no second float to read, and n / 2 would be 0 and overwrite the value
  // just stored.
  if (n > 1) spectrum[n / 2] = in[1];
  for (size_t k = 1; k < n / 2; ++k) {
    spectrum[k] = Complex(in[2 * k], in[2 * k + 1]);
    // The upper half mirrors the lower one conjugated, as for the spectrum of real values. This
    // makes the inverse transform real up to rounding, so dropping the imaginary parts below loses
    // nothing. In the example above x[0] is 15 - 3 - 5 - 3 = 4.
    spectrum[n - k] = std::conj(spectrum[k]);
  }
  const std::vector<Complex> x = Dft(spectrum, 1);
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = x[i].real();
  return out;
}

// Against the reference at every source and destination offset of 0 to 2
// floats, the source left alone, in place giving the same bits, and the
// scaled forms: a power of two scales exactly, any factor to rounding.
TEST_P(FftFixedKernelBuilds, KernelsAgainstTheReference) {
  Rng rng(11);
  for (const FixedFamily& f : kFixedFamilies) {
    for (int log2 = 0; log2 <= 5; ++log2) {
      SCOPED_TRACE(::testing::Message() << f.name << " of " << (1 << log2));
      // Count is in floats, not points: a real transform of n points holds n floats, a complex one
      // 2n.
      const size_t count = (size_t(1) << log2) * (f.real ? 1 : 2);
      const FftBuild::Kernel plain = f.plain(M(), log2);
      const FftBuild::ScaledKernel scaled = f.scaled(M(), log2);
      const std::vector<float> in = rng.Floats(count);
      const std::vector<double> want = ExpectedFixed(f, log2, in);
      // Offsets of one and two floats put the data 4 and 8 bytes past a 32-byte boundary, so
      // neither is 16-byte aligned. Source and destination vary independently because a kernel may
      // meet one aligned and the other not.
      for (size_t srcOff : {0, 1, 2}) {
        for (size_t dstOff : {0, 1, 2}) {
          Buffer src(count, srcOff), dst(count, dstOff);
          std::memcpy(src.data, in.data(), count * 4);
          plain(src.data, dst.data);
          EXPECT_LT(RelativeError(dst.data, want, count), 3e-7);
          EXPECT_TRUE(SameFloats(src.data, in.data(), count));
          // The plain result is kept because the scaled runs reuse dst. It is the yardstick for
          // the scaled forms and, at the end, for the plain kernel in place.
          const std::vector<float> out(dst.data, dst.data + count);
          scaled(src.data, dst.data, 0.5f);
          // Multiplying by 0.5 changes just the exponent of a normal float, so it makes no
          // difference at which step a kernel applies the factor, and equality can be demanded.
          for (size_t i = 0; i < count; ++i) ASSERT_EQ(dst.data[i], out[i] * 0.5f) << i;
          scaled(src.data, dst.data, 0.375f);
          // 0.375 is not a power of two, so a product can round differently depending on where in
          // the kernel the factor is applied. Hence a tolerance rather than equality.
          for (size_t i = 0; i < count; ++i) ASSERT_NEAR(dst.data[i], out[i] * 0.375f, 1e-6) << i;
          const std::vector<float> third(dst.data, dst.data + count);
          // The input is put back into dst, which still holds the scaled output, so that the
          // in-place run starts from the same values. Its result must match the separate-array run
          // to the bit, rounding included.
          std::memcpy(dst.data, in.data(), count * 4);
          scaled(dst.data, dst.data, 0.375f);
          EXPECT_TRUE(SameFloats(dst.data, third.data(), count)) << "scaled in place";
          // This destroys src and therefore comes last in the pass; the next pair of offsets
          // builds and fills a new one.
          plain(src.data, src.data);
          EXPECT_TRUE(SameFloats(src.data, out.data(), count)) << "in place";
        }
      }
    }
  }
}

TEST_P(FftFixedKernelBuilds, KernelExamples) {
  const float two[2] = {1, 2};
  float out[8];
  M().kRealForward[1](two, out);
  EXPECT_EQ(std::vector<float>(out, out + 2), (std::vector<float>{3, -1}));
  M().kRealForwardScaled[1](two, out, 0.5f);
  EXPECT_EQ(std::vector<float>(out, out + 2), (std::vector<float>{1.5f, -0.5f}));
  const float x[4] = {1, 2, 4, 8};
  M().kRealForward[2](x, out);
  // The sum is 15, the alternating sum 1 - 2 + 4 - 8 = -5, and the value at 1 is (1 - 4) + (8 -
  // 2)i = -3 + 6i. They appear in the packed order that ExpectedFixed unpacks.
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{15, -5, -3, 6}));
  float back[4];
  M().kRealInverse[2](out, back);
  // Feeding the previous result back gives four times {1, 2, 4, 8}, since the inverse does not
  // divide by the length.
  EXPECT_EQ(std::vector<float>(back, back + 4), (std::vector<float>{4, 8, 16, 32}));
  const float constant[4] = {4, 0, 0, 0};
  M().kRealInverse[2](constant, out);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{4, 4, 4, 4}));
  const float unit[8] = {0, 0, 1, 0, 0, 0, 0, 0};
  M().kComplexForward[2](unit, out);
  // A single 1 at position 1 yields the powers of the forward root itself: 1, -i, -1, i, as
  // interleaved pairs. This fixes the sign convention and the output order.
  EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{1, 0, 0, -1, -1, 0, 0, 1}));

  for (int log2 = 0; log2 <= 5; ++log2) {
    const int n = 1 << log2;
    SCOPED_TRACE(n);
    // An impulse has the flat spectrum, exactly; its inverse gives N at 0.
    std::vector<float> impulse(n, 0.0f), spectrum(n), flat(n), again(n);
    impulse[0] = 1.0f;
    M().kRealForward[log2](impulse.data(), spectrum.data());
    // Floats 0 and 1 are both real values in the packed form, hence the separate i < 2; after them
    // the even floats are real parts and the odd ones imaginary. For 8 points this is {1, 1, 1, 0,
    // 1, 0, 1, 0}.
    for (int i = 0; i < n; ++i) flat[i] = (i < 2 || i % 2 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(spectrum, flat);
    M().kRealInverse[log2](spectrum.data(), again.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(again[i], i == 0 ? n : 0.0f, 1e-5) << i;
    // A factor of 0 gives zeros.
    M().kRealInverseScaled[log2](spectrum.data(), again.data(), 0.0f);
    // EXPECT_EQ compares as floats, so a negative zero passes as well.
    for (float v : again) EXPECT_EQ(v, 0.0f);
    // Complex forward then inverse gives N times the input.
    Rng rng(uint32_t(log2) + 3);
    const std::vector<float> in = rng.Floats(2 * size_t(n));
    std::vector<float> y(2 * size_t(n));
    M().kComplexForward[log2](in.data(), y.data());
    // The inverse runs in place on the forward result.
    M().kComplexInverse[log2](y.data(), y.data());
    // The tolerance grows with n because the expected values do: the round trip returns n times
    // the input.
    for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(y[i], n * in[i], 2e-6 * n) << i;
  }
}

// The SSSE3 sources' kernels are the SSE3 build's (vector/YFftFixedKernels.h,
// compiled with its flags): the same bits for any input, NaNs included.
class FftFixedKernelTwins : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftFixedKernelTwins, ::testing::ValuesIn(YFftBuilds::Ssse3Sources()),
                         YVecBuilds::ParamName);

TEST_P(FftFixedKernelTwins, KernelsGiveTheSse3Bits) {
  const FftBuild& sse3 = FftBuildOf(YVec::kBuildSse3);
  std::mt19937 rng(11);
  const float scales[] = {0.125f, 1.0f / 3.0f, -2.0f, 0.0f, 1e-38f};
  for (const FixedFamily& f : kFixedFamilies) {
    for (int log2 = 0; log2 <= 5; ++log2) {
      SCOPED_TRACE(::testing::Message() << f.name << " of " << (1 << log2));
      const size_t n = (size_t(1) << log2) * (f.real ? 1 : 2);
      for (int round = 0; round < 4; ++round) {
        const std::vector<float> x = Hostile(rng, n);
        // Four offsets for each array cover the positions a float can take within 16 bytes, in all
        // 16 combinations of source and destination.
        for (size_t so = 0; so < 4; ++so) {
          for (size_t dof = 0; dof < 4; ++dof) {
            Buffer src(n, so), a(n, dof), b(n, dof);
            std::memcpy(src.data, x.data(), n * sizeof(float));
            f.plain(sse3, log2)(src.data, a.data);
            f.plain(M(), log2)(src.data, b.data);
            ASSERT_TRUE(SameFloats(a.data, b.data, n)) << so << " " << dof;
            // The sum of the three indices walks through the factors, so the combinations of
            // offsets and rounds meet all five. With so = 1, dof = 3 and round = 2 it is 6 % 5 =
            // 1, the factor 1/3. The factor 1e-38f is itself subnormal.
            const float scale = scales[(so + dof + size_t(round)) % 5];
            f.scaled(sse3, log2)(src.data, a.data, scale);
            f.scaled(M(), log2)(src.data, b.data, scale);
            ASSERT_TRUE(SameFloats(a.data, b.data, n)) << "scaled by " << scale;
          }
          // In place there is a single array, so just the source offset matters and the run sits
          // outside the loop over dof. Both buffers get the same offset, so that the two builds
          // see equal alignment.
          Buffer a(n, so), b(n, so);
          std::memcpy(a.data, x.data(), n * sizeof(float));
          std::memcpy(b.data, x.data(), n * sizeof(float));
          f.plain(sse3, log2)(a.data, a.data);
          f.plain(M(), log2)(b.data, b.data);
          ASSERT_TRUE(SameFloats(a.data, b.data, n)) << "in place " << so;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Radix-4 engines: the four processor builds.

class FftRadix4Builds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftRadix4Builds, ::testing::ValuesIn(YFftBuilds::Simd()), YVecBuilds::ParamName);

// Rules where the builds differ. The SSE2 sources' engines take 2^4 points
// and more in both forms; the engines of the SSE3 and SSSE3 sources
// (vector/YFftRadix4Engines.h) take 2^3 points in natural order and 2^5 in
// bit-reversed order.
int FirstNaturalLength(int build) { return build == YVec::kBuildSse2 ? 4 : 3; }
int FirstPlainLength(int build) { return build == YVec::kBuildSse2 ? 4 : 5; }
// For 2^L points with L odd, the SSE2 build's radix-4 stages are 32, 128,
// ... points long, while the others' are 16, 64, ... followed by the
// radix-2 section of the last stage.
bool OddLengthsEndInRadix2(int build) { return build != YVec::kBuildSse2; }

// A build's twiddle and plain bit-reversal tables for 2^length points.
struct Radix4Tables {
  // Builds the tables with the functions of the build under test, because the twiddle layout
  // differs between builds. The sine table is one order above the length. The 64 extra elements of
  // each vector leave room for aligning the start; tw and rev point into the vectors, so the
  // object must outlive their use and must not be copied.
  Radix4Tables(const FftBuild& b, int length)
      : sine(b, length + 1), twiddles((size_t(4) << length) + 64), bitRev((size_t(1) << length) + 64) {
    tw = reinterpret_cast<float*>(YFft::AlignUp32(twiddles.data()));
    b.ipps_initTabTwd_L1_32f(length, sine.table, sine.order, tw);
    rev = reinterpret_cast<int32_t*>(YFft::AlignUp32(bitRev.data()));
    b.ipps_initTabBitRevNorm(length, rev);
  }
  FftSine sine;
  std::vector<float> twiddles;
  std::vector<int32_t> bitRev;
  float* tw;
  int32_t* rev;
};

// Moves whole complex values: with length 3, the value at 1 (binary 001) goes to place 4 (binary
// 100). Reversal is its own inverse, so applying this twice restores the order.
std::vector<float> BitReversed(const std::vector<float>& x, int length) {
  std::vector<float> out(x.size());
  for (uint32_t i = 0; i < (1u << length); ++i) {
    const uint32_t r = ReverseBits(i, length);
    out[2 * r] = x[2 * i];
    out[2 * r + 1] = x[2 * i + 1];
  }
  return out;
}

TEST_P(FftRadix4Builds, TwiddleGroups) {
  const bool radix2Last = OddLengthsEndInRadix2(GetParam());
  for (int length : {4, 5, 6, 7, 9, 10}) {
    const int n = 1 << length;
    Buffer block(2 * size_t(n) + 8);
    float* t = block.data;
    // The block starts 32-byte aligned and 2n is a multiple of eight floats, so the expected end
    // is t + 2n itself. The groups checked below fill slightly less: for 32 points with a radix-2
    // section 24 + 32 = 56 of the 64 floats.
    EXPECT_EQ(M().ipps_initTabTwd_L1_32f(length, fft_fix_twiddle_table_32f, 10, t), YFft::AlignUp32(t + 2 * n));
    const float* g = t;
    // The conditional covers the whole expression: the first stage is 32 points for an odd length
    // without a radix-2 section, else 16. For 128 points that means stages 32 and 128, or 16 and
    // 64 with the radix-2 section to follow.
    for (int d = length % 2 && !radix2Last ? 5 : 4; d <= length; d += 2) {
      const int E = 1 << d;
      // A group serves four neighbouring k and takes 24 floats: for m = 1, 2, 3 in turn, four
      // cosines and then four negated sines. For m = 2 and lane 1 they are floats 9 and 13. The
      // pointer g runs on across stages, so a wrong stage size would shift what follows.
      for (int k0 = 0; k0 < E / 4; k0 += 4, g += 24) {
        for (int lane = 0; lane < 4; ++lane) {
          for (int m = 1; m <= 3; ++m) {
            const double angle = 2 * M_PI * m * (k0 + lane) / E;
            EXPECT_NEAR(g[8 * (m - 1) + lane], std::cos(angle), 6e-8) << length << " " << d << " " << k0;
            EXPECT_NEAR(g[8 * (m - 1) + 4 + lane], -std::sin(angle), 6e-8) << length << " " << d << " " << k0;
          }
        }
      }
    }
    // The radix-2 section needs one twiddle per k, for k up to n/2, so its groups are 8 floats:
    // four cosines, then four negated sines. It continues where the last radix-4 stage left g.
    if (length % 2 == 1 && radix2Last) {
      for (int k0 = 0; k0 < n / 2; k0 += 4, g += 8) {
        for (int lane = 0; lane < 4; ++lane) {
          const double angle = 2 * M_PI * (k0 + lane) / n;
          EXPECT_NEAR(g[lane], std::cos(angle), 6e-8) << length << " radix-2 " << k0;
          EXPECT_NEAR(g[4 + lane], -std::sin(angle), 6e-8) << length << " radix-2 " << k0;
        }
      }
    }
  }
  // Below 16 points nothing is written: the destination comes back.
  Buffer untouched(8);
  // The marker shows a write at the start of the destination; a zero would not stand out, as the
  // buffer begins as zeros.
  untouched.data[0] = -7.0f;
  EXPECT_EQ(M().ipps_initTabTwd_L1_32f(3, fft_fix_twiddle_table_32f, 10, untouched.data),
            reinterpret_cast<uint8_t*>(untouched.data));
  EXPECT_EQ(untouched.data[0], -7.0f);
}

// Every engine against the double transform, both directions. The natural-
// order engines at distinct aligned arrays work in the destination, in place
// or misaligned in the work area (8 points go straight through); the bit-reversed-input engines work in the
// data when it is 16-byte aligned, else in the work area. The bit-reversed-
// input engines give the natural-order engines' bits, interleaved (format
// 1) and quad-split (format 0).
TEST_P(FftRadix4Builds, EnginesAgainstTheReference) {
  Rng rng(5);
  for (int length = FirstNaturalLength(GetParam()); length <= 16; ++length) {
    const int n = 1 << length;
    const size_t floats = 2 * size_t(n);
    const Radix4Tables tables(M(), length);
    const std::vector<float> in = rng.Floats(floats);
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "2^" << length << (inverse ? " inverse" : " forward"));
      const std::vector<double> want = Interleave(Dft(FromInterleaved(in.data(), n), inverse ? 1 : -1));
      const double tolerance = 1e-6;
      auto norm = inverse ? M().ipps_cRadix4InvNorm_32fc : M().ipps_cRadix4FwdNorm_32fc;
      auto plain = inverse ? M().ipps_cRadix4Inv_32fc : M().ipps_cRadix4Fwd_32fc;

      Buffer src(floats), natural(floats), work(floats);
      std::memcpy(src.data, in.data(), floats * 4);
      // This run with separate aligned arrays is checked against the reference, and its output
      // then serves as the exact yardstick for the other placements and for the bit-reversed-input
      // engines.
      norm(src.data, natural.data, n, tables.tw, tables.rev, work.data);
      EXPECT_LT(RelativeError(natural.data, want, floats), tolerance);
      EXPECT_TRUE(SameFloats(src.data, in.data(), floats)) << "source written";
      struct NormCase {
        bool inPlace;
        size_t dstOff;
      } cases[] = {{false, 0}, {false, 2}, {true, 0}, {true, 1}};
      // The cases combine separate or shared arrays with aligned and misaligned destinations.
      // Offsets of 2 and 1 floats are 8 and 4 bytes, both short of 16-byte alignment.
      for (const NormCase& c : cases) {
        Buffer dst(floats, c.dstOff), area(floats);
        // Filling the whole work area with a marker makes its use visible afterwards: a first
        // float that is no longer -9 means that the engine worked there.
        std::fill(area.storage.begin(), area.storage.end(), -9.0f);
        float* s = c.inPlace ? dst.data : src.data;
        // Refilled for each case, because s is the new and still empty destination when the engine
        // runs in place.
        std::memcpy(s, in.data(), floats * 4);
        norm(s, dst.data, n, tables.tw, tables.rev, area.data);
        EXPECT_TRUE(SameFloats(dst.data, natural.data, floats)) << c.inPlace << " " << c.dstOff;
        const bool touched = area.data[0] != -9.0f;
        // With 8 points the area must stay untouched in all four cases; from 16 points on it is
        // used exactly when the run is in place or the destination is misaligned.
        EXPECT_EQ(touched, n >= 16 && (c.inPlace || c.dstOff != 0)) << c.inPlace << " " << c.dstOff;
      }

      // Skips just the bit-reversed-input part for this direction. In builds whose limit is 5 the
      // lengths 3 and 4 end here, after their natural-order checks.
      if (length < FirstPlainLength(GetParam())) continue;
      const std::vector<float> reversed = BitReversed(in, length);
      for (size_t off : {0, 2}) {
        for (int format : {1, 0}) {
          Buffer data(floats, off), area(floats);
          std::fill(area.storage.begin(), area.storage.end(), -9.0f);
          std::memcpy(data.data, reversed.data(), floats * 4);
          plain(data.data, n, tables.tw, area.data, format);
          const bool touched = area.data[0] != -9.0f || area.data[floats - 1] != -9.0f;
          EXPECT_EQ(touched, off != 0) << "offset " << off;
          for (int p = 0; p < n; ++p) {
            // Format 0 stores groups of four reals followed by their four imaginaries. Point 6 is
            // then at floats 10 and 14, against 12 and 13 in the interleaved format 1.
            const size_t re = format == 1 ? 2 * size_t(p) : 8 * size_t(p / 4) + p % 4;
            const size_t im = format == 1 ? re + 1 : re + 4;
            ASSERT_EQ(data.data[re], natural.data[2 * p]) << "offset " << off << " format " << format << " p " << p;
            ASSERT_EQ(data.data[im], natural.data[2 * p + 1]) << "offset " << off << " format " << format;
          }
        }
      }
    }
  }
}

// The natural-order engines read through the bit-reversal table what a
// bit-reversed copy holds: special values take the same way through both.
TEST_P(FftRadix4Builds, NaturalOrderEnginesGiveTheBitsOfABitReversedCopy) {
  std::mt19937 rng(11);
  // Starts at the shortest length the bit-reversed-input engines take, as the comparison needs
  // both kinds.
  for (int length = FirstPlainLength(GetParam()); length <= 13; ++length) {
    const int n = 1 << length;
    const Radix4Tables tables(M(), length);
    const std::vector<float> in = Hostile(rng, 2 * size_t(n));
    for (bool inverse : {false, true}) {
      Buffer natural(2 * size_t(n)), reversed(2 * size_t(n)), work(2 * size_t(n));
      (inverse ? M().ipps_cRadix4InvNorm_32fc : M().ipps_cRadix4FwdNorm_32fc)(in.data(), natural.data, n, tables.tw,
                                                                            tables.rev, work.data);
      // The engine after this call transforms the copy in place. The copy is made through the same
      // table that the natural-order engine reads, and its buffer is aligned.
      M().ipps_BitRev2_C(in.data(), reversed.data, n, tables.rev);
      (inverse ? M().ipps_cRadix4Inv_32fc : M().ipps_cRadix4Fwd_32fc)(reversed.data, n, tables.tw, work.data, 1);
      // The comparison has to be by bits, since the input contains NaNs and the results do too;
      // under == they would not equal themselves.
      EXPECT_TRUE(SameFloats(natural.data, reversed.data, 2 * size_t(n))) << length << inverse;
    }
  }
}

// The split-array engines give the interleaved engines' bits.
TEST_P(FftRadix4Builds, SplitArrayEnginesGiveTheInterleavedBits) {
  for (int length : {3, 4, 5, 6, 7, 12, 13}) {
    if (length < FirstNaturalLength(GetParam())) continue;
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "2^" << length << (inverse ? " inverse" : " forward"));
      const int n = 1 << length;
      const Radix4Tables tables(M(), length);
      Buffer work(2 * size_t(n)), ref(2 * size_t(n));
      Rng rng(uint32_t(length * 3));
      const std::vector<float> x = rng.Floats(2 * size_t(n));
      (inverse ? M().ipps_cRadix4InvNorm_32fc : M().ipps_cRadix4FwdNorm_32fc)(x.data(), ref.data, n, tables.tw,
                                                                            tables.rev, work.data);
      // dre has one float more than needed and the engine gets its address plus one, so the real
      // plane starts a float past its allocation while the imaginary plane starts at its own. The
      // results are therefore read from dre[i + 1].
      std::vector<float> re(n), im(n), dre(n + 1), dim(n);
      for (int i = 0; i < n; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
      }
      (inverse ? M().ipps_crRadix4InvNorm_32f : M().ipps_crRadix4FwdNorm_32f)(
          re.data(), im.data(), dre.data() + 1, dim.data(), n, tables.tw, tables.rev, work.data);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(dre[i + 1], ref.data[2 * i]) << i;
        ASSERT_EQ(dim[i], ref.data[2 * i + 1]) << i;
      }
      if (length < FirstPlainLength(GetParam())) continue;
      // Both planes are loaded again from x, now in bit-reversed order, because this engine
      // transforms them in place and expects its input so. The result must equal the same ref as
      // before.
      for (int p = 0; p < n; ++p) {
        const uint32_t j = ReverseBits(uint32_t(p), length);
        re[p] = x[2 * j];
        im[p] = x[2 * j + 1];
      }
      (inverse ? M().ipps_crRadix4Inv_32f : M().ipps_crRadix4Fwd_32f)(re.data(), im.data(), n, tables.tw, work.data);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(re[i], ref.data[2 * i]) << i;
        ASSERT_EQ(im[i], ref.data[2 * i + 1]) << i;
      }
    }
  }
}

// An impulse at 0 gives ones; a constant c gives n c at 0 and zeros elsewhere.
TEST_P(FftRadix4Builds, SpecialInputs) {
  for (int length : {3, 4, 5, 6, 11, 12, 13}) {
    if (length < FirstNaturalLength(GetParam())) continue;
    SCOPED_TRACE(length);
    const int n = 1 << length;
    const Radix4Tables tables(M(), length);
    Buffer work(2 * size_t(n)), data(2 * size_t(n));
    for (int i = 0; i < 2 * n; ++i) data.data[i] = (i == 0) ? 1.0f : 0.0f;
    M().ipps_cRadix4FwdNorm_32fc(data.data, data.data, n, tables.tw, tables.rev, work.data);
    for (int i = 0; i < n; ++i) {
      // Exact equality is fair here: the other inputs are zero, so the additions do not round and
      // the 1 reaches each output unchanged.
      ASSERT_EQ(data.data[2 * i], 1.0f) << i;
      ASSERT_EQ(data.data[2 * i + 1], 0.0f) << i;
    }
    // The forward run replaced the data, so the constant 0.5 - 0.25i is written afresh for the
    // inverse.
    for (int i = 0; i < 2 * n; ++i) data.data[i] = (i % 2 == 0) ? 0.5f : -0.25f;
    M().ipps_cRadix4InvNorm_32fc(data.data, data.data, n, tables.tw, tables.rev, work.data);
    // The sums are exact, being a power of two times the length: for 8192 points 4096 and -2048.
    // The other outputs cancel only to rounding and get a tolerance proportional to n.
    EXPECT_EQ(data.data[0], 0.5f * n);
    EXPECT_EQ(data.data[1], -0.25f * n);
    for (int i = 2; i < 2 * n; ++i) ASSERT_LT(std::abs(data.data[i]), 1e-5f * n) << i;
  }
}

// The SSSE3 sources' engines are the SSE3 build's on other cache blocks
// (2048 positions, against 1024): the same bits for any input. 2^11 and
// 2^12 points cross the blocking; at 2^16 the split-array engine writes its
// last stage straight into the arrays.
class FftRadix4Twins : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftRadix4Twins, ::testing::ValuesIn(YFftBuilds::Ssse3Sources()),
                         YVecBuilds::ParamName);

TEST_P(FftRadix4Twins, EnginesGiveTheSse3Bits) {
  const FftBuild& sse3 = FftBuildOf(YVec::kBuildSse3);
  std::mt19937 rng(12);
  for (int length : {3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 16}) {
    const bool large = length == 16;
    const int n = 1 << length;
    const size_t floats = 2 * size_t(n);
    // Each build runs on twiddle and bit-reversal tables it made itself, so the table functions
    // are part of the comparison.
    const Radix4Tables mine(M(), length), theirs(sse3, length);
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "2^" << length << (inverse ? " inverse" : " forward"));
      const std::vector<float> x = Hostile(rng, floats);
      for (size_t so : {0, 2}) {
        // At 2^16 points the natural-order and interleaved engines are left out; the split
        // bit-reversed comparison at the end is what that length is for.
        if (large) break;
        for (bool inPlace : {false, true}) {
          Buffer sa(floats, so), sb(floats, so), da(floats), db(floats), wa(floats), wb(floats);
          std::memcpy(sa.data, x.data(), floats * 4);
          std::memcpy(sb.data, x.data(), floats * 4);
          (inverse ? sse3.ipps_cRadix4InvNorm_32fc : sse3.ipps_cRadix4FwdNorm_32fc)(
              sa.data, inPlace ? sa.data : da.data, n, theirs.tw, theirs.rev, wa.data);
          (inverse ? M().ipps_cRadix4InvNorm_32fc : M().ipps_cRadix4FwdNorm_32fc)(
              sb.data, inPlace ? sb.data : db.data, n, mine.tw, mine.rev, wb.data);
          ASSERT_TRUE(SameFloats(inPlace ? sa.data : da.data, inPlace ? sb.data : db.data, floats))
              << "natural order, source offset " << so << (inPlace ? " in place" : "");
        }
      }
      if (!large) {
        // The halves of x simply serve as real and imaginary planes. No reference is involved, so
        // any data will do as long as both builds get the same.
        std::vector<float> re(x.begin(), x.begin() + n), im(x.begin() + n, x.end());
        Buffer ar(n), ai(n), br(n), bi(n), wa(floats), wb(floats);
        (inverse ? sse3.ipps_crRadix4InvNorm_32f : sse3.ipps_crRadix4FwdNorm_32f)(re.data(), im.data(), ar.data,
                                                                                ai.data, n, theirs.tw, theirs.rev,
                                                                                wa.data);
        (inverse ? M().ipps_crRadix4InvNorm_32f : M().ipps_crRadix4FwdNorm_32f)(re.data(), im.data(), br.data, bi.data,
                                                                              n, mine.tw, mine.rev, wb.data);
        ASSERT_TRUE(SameFloats(ar.data, br.data, n) && SameFloats(ai.data, bi.data, n)) << "split natural order";
      }
      // 32 points is the shortest length that these builds' bit-reversed-input engines take. The
      // input is x as it stands, not reordered, as just the agreement of the two builds is tested.
      if (n >= 32 && !large) {
        for (size_t off : {0, 2}) {
          for (int format : {1, 0}) {
            Buffer a(floats, off), b(floats, off), wa(floats), wb(floats);
            std::memcpy(a.data, x.data(), floats * 4);
            std::memcpy(b.data, x.data(), floats * 4);
            (inverse ? sse3.ipps_cRadix4Inv_32fc : sse3.ipps_cRadix4Fwd_32fc)(a.data, n, theirs.tw, wa.data, format);
            (inverse ? M().ipps_cRadix4Inv_32fc : M().ipps_cRadix4Fwd_32fc)(b.data, n, mine.tw, wb.data, format);
            ASSERT_TRUE(SameFloats(a.data, b.data, floats)) << "bit-reversed, offset " << off << " format " << format;
          }
        }
      }
      if (n >= 128) {
        // The engines overwrite their planes, so each build gets its own copies.
        std::vector<float> ra(x.begin(), x.begin() + n), ia(x.begin() + n, x.end()), rb = ra, ib = ia;
        Buffer wa(floats), wb(floats);
        (inverse ? sse3.ipps_crRadix4Inv_32f : sse3.ipps_crRadix4Fwd_32f)(ra.data(), ia.data(), n, theirs.tw, wa.data);
        (inverse ? M().ipps_crRadix4Inv_32f : M().ipps_crRadix4Fwd_32f)(rb.data(), ib.data(), n, mine.tw, wb.data);
        ASSERT_TRUE(SameFloats(ra.data(), rb.data(), ra.size()) && SameFloats(ia.data(), ib.data(), ia.size()))
            << "split bit-reversed";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The generic build's radix-4 engine, which the generic build alone has: it
// takes whole-length twiddles (six floats an entry), bit-reversed input by
// the swap list, and no work area.

class FftGenericRadix4Build : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftGenericRadix4Build, ::testing::Values(YVec::kBuildGeneric),
                         YVecBuilds::ParamName);

TEST_P(FftGenericRadix4Build, TableSizes) {
  alignas(32) float table[6 * 257 + 16];
  // The end is 32-byte aligned: the sizes agree with n/4 + 1 entries of six floats, rounded up.
  // For 4 points 2 * 24 = 48 bytes become 64; for 1024 points 257 * 24 = 6168 become 6176.
  EXPECT_EQ(M().ipps_initTabTwd_L1_32f(2, fft_fix_twiddle_table_32f, 10, table), reinterpret_cast<uint8_t*>(table) + 64);
  EXPECT_EQ(M().ipps_initTabTwd_L1_32f(10, fft_fix_twiddle_table_32f, 10, table),
            reinterpret_cast<uint8_t*>(table) + 6176);
  // Entry j holds W^j, W^2j, W^3j of the whole length.
  const int j = 100;
  for (int m = 1; m <= 3; ++m) {
    // Unlike the processor builds' groups of four, an entry here is three consecutive pairs of
    // cosine and negated sine. Entry 100 thus starts at float 600.
    EXPECT_NEAR(table[6 * j + 2 * (m - 1)], std::cos(2 * M_PI * m * j / 1024), 1e-7);
    EXPECT_NEAR(table[6 * j + 2 * (m - 1) + 1], -std::sin(2 * M_PI * m * j / 1024), 1e-7);
  }
}

// Bit-reversed input, natural output, both directions, with the fixed sine
// table where it reaches and with a computed one of the same order.
TEST_P(FftGenericRadix4Build, MatchesTheDirectTransform) {
  for (int t = 2; t <= 12; ++t) {
    const int L = 1 << t;
    std::vector<float> computedSine(L / 4 + 1 + 8);
    M().ipps_initTabTwdBase_32f(t, computedSine.data());
    struct Source {
      const float* sine;
      int order;
    };
    std::vector<Source> sources = {{computedSine.data(), t}};
    // The fixed table has order 10, so it serves lengths up to 2^10. Beyond that, the computed
    // table of order t is the sole source.
    if (t <= 10) sources.push_back({fft_fix_twiddle_table_32f, 10});
    std::vector<int32_t> bitReversal((L >> 2) + 1);
    M().ipps_initTabBitRev(t, bitReversal.data());
    for (const Source& s : sources) {
      // Room for n/4 + 1 entries of six floats; the eight spare floats cover the rounding of the
      // end that TableSizes checks.
      std::vector<float> table(6 * (L / 4 + 1) + 8);
      M().ipps_initTabTwd_L1_32f(t, s.sine, s.order, table.data());
      for (bool inverse : {false, true}) {
        // The direction enters the seed, so forward and inverse run on different data: for t = 4
        // the seeds are 12 and 13.
        Rng rng(t * 3 + inverse);
        const std::vector<float> in = rng.Floats(2 * L);
        std::vector<float> data(2 * L);
        // Copies the input into the order the engine expects; in stays as it was and is what the
        // reference transforms.
        M().ipps_BitRev2_8(in.data(), data.data(), L, bitReversal.data());
        if (inverse) {
          // The engine is called by its own name, not through the record M(), and works in place
          // with no work area to pass.
          px_ipps_cRadix4Inv_32fc(data.data(), L, table.data());
        } else {
          px_ipps_cRadix4Fwd_32fc(data.data(), L, table.data());
        }
        const std::vector<double> want = Interleave(Dft(FromInterleaved(in.data(), L), inverse ? +1 : -1));
        EXPECT_LT(RelativeError(data, want, 2 * L), 1e-6)
            << "length " << L << (inverse ? " inverse" : " forward") << " sine order " << s.order;
      }
    }
  }
}

}  // namespace
