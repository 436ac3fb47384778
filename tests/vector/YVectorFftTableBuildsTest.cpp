// The transform tables of every build and the recombination passes between a
// half-length complex spectrum and the packed real one: one suite per family
// over the builds that have it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "tests/vector/YFftBuilds.h"
#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"

using namespace yfftref;

namespace {

// Floats at a 32-byte boundary plus `offset` floats.
struct Buffer {
  explicit Buffer(size_t floats, size_t offset = 0) : storage(floats + offset + 64, -7.0f) {
    data = reinterpret_cast<float*>(YFft::AlignUp32(storage.data())) + offset;
  }
  float& operator[](size_t i) { return data[i]; }
  std::vector<float> storage;
  float* data;
};

bool SameFloats(const float* a, const float* b, size_t n) { return std::memcmp(a, b, n * sizeof(float)) == 0; }

class FftTableBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftTableBuilds, ::testing::ValuesIn(YFftBuilds::All()), YVecBuilds::ParamName);

// The processor builds, held to the generic build's values and bits.
class FftSimdTableBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftSimdTableBuilds, ::testing::ValuesIn(YFftBuilds::Simd()), YVecBuilds::ParamName);

// The rule where they differ: the SSE2 sources (SSE2 and SSE3 builds) write
// only groups of four k, so their recombination tables start at 2^4 points;
// the SSSE3 sources write pairs below that, from 2^2.
int FirstGroupedRecombinationOrder(int build) {
  return build == YVec::kBuildSse2 || build == YVec::kBuildSse3 ? 4 : 2;
}

// Orders up to 10 sample the fixed table; longer ones are computed, agree
// with it wherever their grids meet and are within rounding of the sine.
TEST_P(FftTableBuilds, QuarterWaveTables) {
  for (int order = 2; order <= 14; ++order) {
    SCOPED_TRACE(order);
    const size_t quarter = (size_t(1) << order) / 4;
    Buffer q(quarter + 8);
    EXPECT_EQ(M().ipps_initTabTwdBase_32f(order, q.data), YFft::AlignUp32(q.data + quarter + 1));
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_EQ(q[quarter], 1.0f);
    if (order >= 3) {
      EXPECT_EQ(q[quarter / 2], float(std::sqrt(0.5)));
    }
    for (size_t i = 0; i <= quarter; ++i) {
      const double exact = std::sin(2 * M_PI * double(i) / double(4 * quarter));
      ASSERT_LE(std::abs(q[i] - exact), std::ldexp(std::abs(exact), -24) * 1.01 + 1e-30) << i;
    }
    const int step = order <= 10 ? 1 << (10 - order) : 1;
    const int every = order <= 10 ? 1 : 1 << (order - 10);
    for (size_t i = 0; i * every <= quarter; ++i) {
      ASSERT_EQ(q[i * every], fft_fix_twiddle_table_32f[i * step]) << i;
    }
  }
}

// The processor builds' tables hold, lane by lane, the generic build's values
// for the same k: groups of eight floats, lanes k = 4g+2, 4g+1, 4g+4, 4g+3,
// four first values then four second ones; pairs for 8 points and fewer.
TEST_P(FftSimdTableBuilds, RecombinationTablesHoldTheGenericValues) {
  for (int order = FirstGroupedRecombinationOrder(GetParam()); order <= 14; ++order) {
    SCOPED_TRACE(order);
    const FftSine sine(M(), order);
    const int64_t N = int64_t(1) << order, quarter = N / 4;
    std::vector<float> pxReal(2 * quarter + 16), pxCcs(2 * quarter + 16);
    px_ipps_initTabTwdRealRec_32f(order, sine.table, sine.order, pxReal.data());
    px_ipps_initTabTwdCcsRec_32f(order, sine.table, sine.order, pxCcs.data());
    Buffer real(2 * quarter + 8), ccs(2 * quarter + 8);
    const int64_t bytes = N <= 8 ? 16 : 8 * quarter;
    EXPECT_EQ(M().ipps_initTabTwdRealRec_32f(order, sine.table, sine.order, real.data),
              YFft::AlignUp32(reinterpret_cast<uint8_t*>(real.data) + bytes));
    EXPECT_EQ(M().ipps_initTabTwdCcsRec_32f(order, sine.table, sine.order, ccs.data),
              YFft::AlignUp32(reinterpret_cast<uint8_t*>(ccs.data) + bytes));
    auto check = [&](int64_t k, float r0, float r1, float c0, float c1) {
      // k = N/4 lies outside the generic tables: cos 0 and sin 1 there.
      EXPECT_EQ(r0, k < quarter ? pxReal[2 * k] : 0.0f) << k;
      EXPECT_EQ(r1, k < quarter ? pxReal[2 * k + 1] : 0.0f) << k;
      EXPECT_EQ(c0, k < quarter ? pxCcs[2 * k] : 0.0f) << k;
      EXPECT_EQ(c1, k < quarter ? pxCcs[2 * k + 1] : -1.0f) << k;
    };
    if (N <= 8) {
      for (int64_t k = 0; k < quarter; ++k) check(k, real[2 * k], real[2 * k + 1], ccs[2 * k], ccs[2 * k + 1]);
      continue;
    }
    const int lane[4] = {2, 1, 4, 3};
    for (int64_t g = 0; g < N / 16; ++g) {
      for (int j = 0; j < 4; ++j) {
        check(4 * g + lane[j], real[8 * g + j], real[8 * g + 4 + j], ccs[8 * g + j], ccs[8 * g + 4 + j]);
      }
    }
  }
}

// The half-length transform of a real signal, recombined, is its packed
// spectrum (value 0 is the caller's); recombined back and transformed
// inversely it gives N times the signal. Out of place and in place alike,
// the source left alone and values 0 of the destination too.
TEST_P(FftTableBuilds, RecombinationsMakeAndUndoThePackedSpectrum) {
  for (int order : {5, 6, 8, 11, 12}) {
    SCOPED_TRACE(order);
    const int N = 1 << order, n = N / 2;
    const FftSine sine(M(), order);
    Buffer fwd(size_t(N) + 8), inv(size_t(N) + 8);
    M().ipps_initTabTwdRealRec_32f(order, sine.table, sine.order, fwd.data);
    M().ipps_initTabTwdCcsRec_32f(order, sine.table, sine.order, inv.data);

    Rng rng(order);
    const std::vector<float> x = rng.Floats(N);
    const std::vector<double> z = Interleave(Dft(FromInterleaved(x.data(), n), -1));
    std::vector<float> data(z.begin(), z.end());
    const float a = data[0], b = data[1];
    data[0] = a + b;
    data[1] = a - b;
    const float first = data[0], second = data[1];
    M().ipps_cRealRecombine_32f(data.data(), n, 1, fwd.data);
    EXPECT_EQ(data[0], first);
    EXPECT_EQ(data[1], second);
    EXPECT_LT(RelativeError(data, PermOf(x), N), 4e-7);

    const std::vector<float> perm = data;
    std::vector<float> back(N, 12345.0f);
    M().ipps_cCcsRecombine_32f(data.data(), back.data(), n, -1, inv.data);
    EXPECT_EQ(data, perm) << "source written";
    EXPECT_EQ(back[0], 12345.0f);
    EXPECT_EQ(back[1], 12345.0f);
    std::vector<float> inPlace = data;
    M().ipps_cCcsRecombine_32f(inPlace.data(), inPlace.data(), n, -1, inv.data);
    EXPECT_TRUE(SameFloats(inPlace.data() + 2, back.data() + 2, size_t(N) - 2)) << "in place";
    back[0] = data[0] + data[1];
    back[1] = data[0] - data[1];
    const std::vector<Complex> y = Dft(FromInterleaved(back.data(), n), +1);
    std::vector<double> want(N);
    for (int i = 0; i < N; ++i) want[i] = double(N) * x[i];
    EXPECT_LT(RelativeError(Interleave(y), want, N), 1e-6);
  }
}

// The processor builds' passes give the generic build's bits at any float
// alignment, out of place and in place.
TEST_P(FftSimdTableBuilds, RecombinationsGiveTheGenericBits) {
  Rng rng(7);
  for (int order = 5; order <= 16; ++order) {
    const FftSine sine(M(), order);
    const int n = 1 << (order - 1);
    const int64_t quarter = int64_t(1) << (order - 2);
    std::vector<float> pxReal(2 * quarter + 16), pxCcs(2 * quarter + 16);
    px_ipps_initTabTwdRealRec_32f(order, sine.table, sine.order, pxReal.data());
    px_ipps_initTabTwdCcsRec_32f(order, sine.table, sine.order, pxCcs.data());
    Buffer real(2 * quarter + 8), ccs(2 * quarter + 8);
    M().ipps_initTabTwdRealRec_32f(order, sine.table, sine.order, real.data);
    M().ipps_initTabTwdCcsRec_32f(order, sine.table, sine.order, ccs.data);
    for (size_t offset : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " offset " << offset);
      const std::vector<float> input = rng.Floats(2 * size_t(n));
      std::vector<float> want = input;
      px_ipps_cRealRecombine_32f(want.data(), n, 1, pxReal.data());
      Buffer got(2 * size_t(n), offset);
      std::memcpy(got.data, input.data(), input.size() * sizeof(float));
      M().ipps_cRealRecombine_32f(got.data, n, 1, real.data);
      EXPECT_TRUE(SameFloats(got.data, want.data(), want.size()));

      std::vector<float> wantInv(2 * size_t(n), 0.0f);
      px_ipps_cCcsRecombine_32f(input.data(), wantInv.data(), n, -1, pxCcs.data());
      Buffer src(2 * size_t(n), offset), dst(2 * size_t(n), 2 - offset);
      std::memcpy(src.data, input.data(), input.size() * sizeof(float));
      M().ipps_cCcsRecombine_32f(src.data, dst.data, n, -1, ccs.data);
      EXPECT_TRUE(SameFloats(src.data, input.data(), input.size())) << "source written";
      EXPECT_TRUE(SameFloats(dst.data + 2, wantInv.data() + 2, 2 * size_t(n) - 2));
      M().ipps_cCcsRecombine_32f(src.data, src.data, n, -1, ccs.data);
      EXPECT_TRUE(SameFloats(src.data + 2, wantInv.data() + 2, 2 * size_t(n) - 2)) << "in place";
    }
  }
}

// The recombination reading a quad-split spectrum (the real forward
// transform's own form) gives the bits the recombination gives on the same
// spectrum interleaved, value 0 and value n/2 at their interleaved places
// included.
TEST_P(FftSimdTableBuilds, QuadSplitRecombinationGivesTheInterleavedBits) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  for (int n : {16, 64, 1024}) {
    const size_t floats = 2 * size_t(n);
    Buffer table(n), interleaved(floats);
    for (int i = 0; i < n; ++i) table[i] = value(rng);
    for (size_t i = 0; i < floats; ++i) interleaved[i] = value(rng);
    interleaved[5] = -0.0f;
    for (size_t offset : {0, 1}) {
      Buffer split(floats, offset);
      for (size_t p = 0; p < size_t(n); ++p) {
        split[8 * (p / 4) + p % 4] = interleaved[2 * p];
        split[8 * (p / 4) + 4 + p % 4] = interleaved[2 * p + 1];
      }
      M().RealRecombineQuadSplit(split.data, n, table.data);
      std::vector<float> want(interleaved.data, interleaved.data + floats);
      M().ipps_cRealRecombine_32f(want.data(), n, 1, table.data);
      EXPECT_TRUE(SameFloats(split.data, want.data(), floats)) << "n " << n << " offset " << offset;
    }
  }
}

// The generic build's tables, which the others are held to.

TEST(YFftGenericTables, FixedSineTableIsCorrectlyRounded) {
  for (int k = 0; k <= 256; ++k) {
    const long double exact = sinl(2.0L * 3.14159265358979323846264338327950288L * k / 1024.0L);
    const float got = fft_fix_twiddle_table_32f[k];
    const long double err = fabsl(exact - (long double)got);
    const float next = std::nextafter(got, exact > got ? 2.0f : -2.0f);
    ASSERT_LE(err, fabsl((long double)next - (long double)got) / 2) << "k " << k;
  }
}

TEST(YFftGenericTables, TwiddleRuleCoversTheWholeTurn) {
  for (int order : {2, 3, 6, 10}) {
    const int L = 1 << order;
    for (int v = 0; v < L; ++v) {
      float re, im;
      YFft::Twiddle(fft_fix_twiddle_table_32f, 10, order, v, &re, &im);
      EXPECT_NEAR(re, std::cos(2 * M_PI * v / L), 1e-7) << L << " " << v;
      EXPECT_NEAR(im, -std::sin(2 * M_PI * v / L), 1e-7) << L << " " << v;
    }
  }
}

// Forward: 0.5 cos and 0.5 - 0.5 sin of 2 pi k / N; inverse: cos and -sin.
TEST(YFftGenericTables, RecombinationTables) {
  alignas(32) float forward[2 * 16 + 8], inverse[2 * 16 + 8];
  EXPECT_EQ(px_ipps_initTabTwdRealRec_32f(6, fft_fix_twiddle_table_32f, 10, forward), YFft::AlignUp32(forward + 32));
  EXPECT_EQ(px_ipps_initTabTwdCcsRec_32f(6, fft_fix_twiddle_table_32f, 10, inverse), YFft::AlignUp32(inverse + 32));
  for (int k = 1; k < 16; ++k) {
    const float c = fft_fix_twiddle_table_32f[16 * (16 - k)], s = fft_fix_twiddle_table_32f[16 * k];
    EXPECT_EQ(forward[2 * k], 0.5f * c);
    EXPECT_EQ(forward[2 * k + 1], float(0.5 - double(s) * 0.5));
    EXPECT_EQ(inverse[2 * k], c);
    EXPECT_EQ(inverse[2 * k + 1], -s);
    EXPECT_NEAR(forward[2 * k], 0.5 * std::cos(M_PI * k / 32), 3e-8) << k;
  }
}

}  // namespace
