/*
 * Checks the tables behind the transforms and the routines that read them: bit reversal,
 * quarter-wave sines, twiddles and the recombination of a half-length complex transform into a
 * real spectrum. Expected values come from literal lists, from the standard sine and cosine, or
 * from the double-precision reference. The tables build on one another: a sine table comes first,
 * the recombination tables are made from it, and the recombination routines then take those.
 * Several builders return the next 32-byte boundary after their output, so tables can be laid one
 * behind another, and the tests check that address too.
 */
#include "vector/YFftTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftKernels.h"

using namespace yfftref;

namespace {

TEST(YFftTables, BitReversalTables) {
  // A table has 2^order / 4 + 1 words. Divided by 4, the words of order 6 are first the pairs that
  // swap under reversal of 4 bits, such as 1 and 8 (4, 32), then a 0, then the indices that
  // reverse to themselves, 15, 9 and 6, and a last 0.
  struct Case {
    int order;
    std::vector<int32_t> words;
  } cases[] = {
      {2, {0, 0}},
      {3, {0, 4, 0}},
      {4, {4, 8, 0, 12, 0}},
      {6, {4, 32, 8, 16, 12, 48, 20, 40, 28, 56, 44, 52, 0, 60, 36, 24, 0}},
  };
  for (const Case& c : cases) {
    alignas(32) int32_t table[64];
    // The fill differs from the expected zeros, so a terminator that was never written is noticed.
    std::memset(table, 0x55, sizeof table);
    uint8_t* end = px_ipps_initTabBitRev(c.order, table);
    EXPECT_EQ(std::vector<int32_t>(table, table + c.words.size()), c.words) << "order " << c.order;
    EXPECT_EQ(end, YFft::AlignUp32(table + c.words.size())) << "order " << c.order;
  }
  // Order 1 has nothing to store: the call returns the address it was given and leaves the word
  // there alone.
  alignas(32) int32_t untouched[2] = {7, 7};
  EXPECT_EQ(px_ipps_initTabBitRev(1, untouched), reinterpret_cast<uint8_t*>(untouched));
  EXPECT_EQ(untouched[0], 7);
}

// Value j lands at position rev(j) in place and out of place; the values
// travel as bit patterns.
TEST(YFftTables, PermutationsReverseTheIndexBits) {
  for (int c = 2; c <= 10; ++c) {
    const int n = 1 << c;
    std::vector<int32_t> table((n >> 2) + 1);
    px_ipps_initTabBitRev(c, table.data());
    std::vector<float> src(2 * n);
    for (int j = 0; j < n; ++j) {
      src[2 * j] = float(j);
      // The second part is never equal to the first, not even at j = 0, where it is -0.5, so
      // exchanged halves of a value would show.
      src[2 * j + 1] = -float(j) - 0.5f;
    }
    std::vector<float> inPlace = src;
    std::vector<float> outOfPlace(2 * n, 0.0f);
    px_ipps_BitRev1_8(inPlace.data(), n, table.data());
    px_ipps_BitRev2_8(src.data(), outOfPlace.data(), n, table.data());
    for (int j = 0; j < n; ++j) {
      // For c = 3, value 1 (001) lands at position 4 (100) and value 3 (011) at position 6 (110).
      const uint32_t r = ReverseBits(uint32_t(j), c);
      ASSERT_EQ(inPlace[2 * r], float(j)) << "c " << c << " j " << j;
      ASSERT_EQ(inPlace[2 * r + 1], -float(j) - 0.5f);
      ASSERT_EQ(outOfPlace[2 * r], float(j)) << "c " << c << " j " << j;
      ASSERT_EQ(outOfPlace[2 * r + 1], -float(j) - 0.5f);
    }
  }
}

TEST(YFftTables, ShortPermutations) {
  const int32_t table[2] = {0, 0};
  // Fewer than four values stay in place, and so do the floats behind the first n pairs.
  for (int n = 1; n <= 3; ++n) {
    float v[6] = {1, 2, 3, 4, 5, 6};
    px_ipps_BitRev1_8(v, n, table);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 2, 3, 4, 5, 6})) << n;
  }
  // Out of place below 8 values: 0 and n-1 stay, 1 and 2 exchange.
  const float src[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  float two[4] = {};
  px_ipps_BitRev2_8(src, two, 2, table);
  EXPECT_EQ(std::vector<float>(two, two + 4), (std::vector<float>{0, 0, 1, 1}));
  float four[8] = {};
  px_ipps_BitRev2_8(src, four, 4, table);
  EXPECT_EQ(std::vector<float>(four, four + 8), (std::vector<float>{0, 0, 2, 2, 1, 1, 3, 3}));
}

TEST(YFftTables, FixedSineTableIsCorrectlyRounded) {
  for (int k = 0; k <= 256; ++k) {
    const long double exact = sinl(2.0L * 3.14159265358979323846264338327950288L * k / 1024.0L);
    const float got = fft_fix_twiddle_table_32f[k];
    const long double err = fabsl(exact - (long double)got);
    // Correct rounding means that the error is at most half the distance to the neighbouring float
    // on the side of the exact value. If both are equal, the error is 0 and the direction does not
    // matter.
    const float next = std::nextafter(got, exact > got ? 2.0f : -2.0f);
    ASSERT_LE(err, fabsl((long double)next - (long double)got) / 2) << "k " << k;
  }
}

TEST(YFftTables, QuarterWaveTables) {
  // A quarter wave of 2^11 = 2048 points has 2048 / 4 + 1 = 513 entries, both ends included; 8
  // more floats leave room up to the next 32-byte boundary.
  alignas(32) float computed[513 + 8];
  uint8_t* end = px_ipps_initTabTwdBase_32f(11, computed);
  EXPECT_EQ(end, YFft::AlignUp32(computed + 513));
  EXPECT_EQ(computed[0], 0.0f);
  EXPECT_EQ(computed[256], float(std::sqrt(0.5)));
  EXPECT_EQ(computed[512], 1.0f);
  // The bound is just above 2^-24, the spacing of floats right below 1, so computed entries are
  // not required to be correctly rounded as the fixed table is.
  for (int k = 0; k <= 512; ++k) EXPECT_NEAR(computed[k], std::sin(2 * M_PI * k / 2048), 6e-8) << k;

  // Orders up to 10 sample the fixed table.
  alignas(32) float sampled[17 + 8];
  px_ipps_initTabTwdBase_32f(6, sampled);
  // Order 6 divides the turn into 64 steps and the fixed table into 1024, so every 16th entry is
  // taken.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sampled[k], fft_fix_twiddle_table_32f[16 * k]) << k;
  EXPECT_EQ(sampled[16], 1.0f);
}

TEST(YFftTables, TwiddleRuleCoversTheWholeTurn) {
  for (int order : {2, 3, 6, 10}) {
    const int L = 1 << order;
    for (int v = 0; v < L; ++v) {
      float re, im;
      // The result is e^(-2 pi i v/L), for example (0, -1) for L = 4 and v = 1. The table holds
      // only the first quarter of the sine, so the other quarters depend on symmetry and signs.
      YFft::Twiddle(fft_fix_twiddle_table_32f, 10, order, v, &re, &im);
      EXPECT_NEAR(re, std::cos(2 * M_PI * v / L), 1e-7) << L << " " << v;
      EXPECT_NEAR(im, -std::sin(2 * M_PI * v / L), 1e-7) << L << " " << v;
    }
  }
}

TEST(YFftTables, RecombinationTables) {
  alignas(32) float forward[2 * 16 + 8], inverse[2 * 16 + 8];
  EXPECT_EQ(px_ipps_initTabTwdRealRec_32f(6, fft_fix_twiddle_table_32f, 10, forward), YFft::AlignUp32(forward + 32));
  EXPECT_EQ(px_ipps_initTabTwdCcsRec_32f(6, fft_fix_twiddle_table_32f, 10, inverse), YFft::AlignUp32(inverse + 32));
  for (int k = 1; k < 16; ++k) {
    // The cosine is read from the sine table backwards, as cos(2 pi k/64) = sin(2 pi (16-k)/64); k
    // = 4 uses entries 192 and 64.
    const float c = fft_fix_twiddle_table_32f[16 * (16 - k)], s = fft_fix_twiddle_table_32f[16 * k];
    EXPECT_EQ(forward[2 * k], 0.5f * c);
    // The subtraction is done in double and rounded once; in float arithmetic the last bit could
    // differ and the exact comparison would fail.
    EXPECT_EQ(forward[2 * k + 1], float(0.5 - double(s) * 0.5));
    EXPECT_EQ(inverse[2 * k], c);
    EXPECT_EQ(inverse[2 * k + 1], -s);
  }
}

// The half-length transform of a real signal, recombined, is its Perm
// spectrum; recombined back and transformed inversely it gives N times the signal.
TEST(YFftTables, RecombinationRoundTrip) {
  for (int order : {6, 8, 11}) {
    const int N = 1 << order, n = N / 2;
    std::vector<float> sine(N / 4 + 1 + 8);
    px_ipps_initTabTwdBase_32f(order, sine.data());
    std::vector<float> fwdTable(N / 2 + 8), invTable(N / 2 + 8);
    px_ipps_initTabTwdRealRec_32f(order, sine.data(), order, fwdTable.data());
    px_ipps_initTabTwdCcsRec_32f(order, sine.data(), order, invTable.data());

    Rng rng(order);
    const std::vector<float> x = rng.Floats(N);
    std::vector<float> z(N);
    const std::vector<Complex> Z = Dft(FromInterleaved(x.data(), n), -1);
    for (int k = 0; k < n; ++k) {
      z[2 * k] = float(Z[k].real());
      z[2 * k + 1] = float(Z[k].imag());
    }
    // The recombination leaves the first pair alone, so it is done here: with Z[0] = a + ib, X[0]
    // is a + b and X[N/2] is a - b.
    const float a = z[0], b = z[1];
    z[0] = a + b;
    z[1] = a - b;
    const float first = z[0], second = z[1];
    px_ipps_cRealRecombine_32f(z.data(), n, 1, fwdTable.data());
    EXPECT_EQ(z[0], first);
    EXPECT_EQ(z[1], second);
    EXPECT_LT(RelativeError(z, PermOf(x), N), 1e-6) << order;

    // The fill value shows that the inverse recombination does not write the first pair of its
    // destination, which has to be set afterwards.
    std::vector<float> back(N, 12345.0f);
    px_ipps_cCcsRecombine_32f(z.data(), back.data(), n, -1, invTable.data());
    EXPECT_EQ(back[0], 12345.0f);
    EXPECT_EQ(back[1], 12345.0f);
    // Sum and difference give 2a and 2b, without halving. The inverse of length n adds a factor n,
    // and 2n = N is the factor expected below.
    back[0] = z[0] + z[1];
    back[1] = z[0] - z[1];
    const std::vector<Complex> y = Dft(FromInterleaved(back.data(), n), +1);
    std::vector<double> want(N);
    for (int i = 0; i < N; ++i) want[i] = double(N) * x[i];
    EXPECT_LT(RelativeError(Interleave(y), want, N), 1e-6) << order;
  }
}

}  // namespace
