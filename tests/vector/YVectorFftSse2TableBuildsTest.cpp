// The transform tables of the SSE2 build and of the SSE3 build that compiles
// the same sources again: one suite over both builds, with the place where
// the builds differ stated once as a rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "tests/vector/YFftSse2Build.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/YFftTables.h"

namespace {

const FftSse2Build& K() { return FftSse2Builds::Current(); }

// The rule where the builds differ: for 2^L points with L odd, the
// SSE2 build's radix-4 stages are 32, 128, ... points long, while the SSE3
// build's are 16, 64, ... followed by the radix-2 section of the last stage.
bool OddLengthsEndInRadix2(int build) { return build == YVec::kBuildSse3; }

// Room for a table plus slack, 32-byte aligned like the FFT specification block.
struct Block {
  explicit Block(size_t floats) : storage(floats + 64, -7.0f) {}
  float* Floats() { return reinterpret_cast<float*>(YFft::AlignUp32(storage.data())); }
  int32_t* Words() { return reinterpret_cast<int32_t*>(Floats()); }
  std::vector<float> storage;
};

TEST_P(FftSse2Builds, QuarterWaveTables) {
  Block fixed(300);
  float* q10 = fixed.Floats();
  uint8_t* end = K().ipps_initTabTwdBase_32f(10, q10);
  EXPECT_EQ(0, std::memcmp(q10, fft_fix_twiddle_table_32f, 257 * sizeof(float)));
  EXPECT_EQ(end, YFft::AlignUp32(q10 + 257));
  EXPECT_EQ(q10[0], 0.0f);
  EXPECT_EQ(q10[256], 1.0f);

  // Shorter tables take every other entry of the fixed one; longer ones are
  // computed and agree with it wherever their grids meet.
  Block small(80);
  K().ipps_initTabTwdBase_32f(8, small.Floats());
  for (int i = 0; i <= 64; ++i) EXPECT_EQ(small.Floats()[i], fft_fix_twiddle_table_32f[4 * i]) << i;
  for (int order : {11, 13}) {
    const int quarter = 1 << (order - 2);
    Block computed(quarter + 8);
    float* q = computed.Floats();
    EXPECT_EQ(K().ipps_initTabTwdBase_32f(order, q), YFft::AlignUp32(q + quarter + 1));
    const int step = 1 << (order - 10);
    for (int i = 0; i <= 256; ++i) EXPECT_EQ(q[i * step], fft_fix_twiddle_table_32f[i]) << order << " " << i;
    for (int i = 0; i <= quarter; ++i)
      EXPECT_NEAR(q[i], std::sin(2 * M_PI * i / (4.0 * quarter)), 6e-8) << order << " " << i;
  }
}

TEST_P(FftSse2Builds, PlainBitReversal) {
  Block block(64);
  int32_t* t = block.Words();
  uint8_t* end = K().ipps_initTabBitRevNorm(6, t);
  const int32_t want[16] = {0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30};
  EXPECT_EQ(0, std::memcmp(t, want, sizeof want));
  EXPECT_EQ(end, YFft::AlignUp32(t + 17));
  EXPECT_EQ(K().ipps_initTabBitRevNorm(1, t), reinterpret_cast<uint8_t*>(t));
}

// Applying the listed swaps and leaving the self-paired values alone must
// realise the (b-2)-bit reversal on positions scaled by 4.
void CheckSwapPairs(const int32_t* t, int bits) {
  const int count = 1 << (bits - 2);
  std::vector<int> perm(count);
  for (int i = 0; i < count; ++i) perm[i] = i;
  int w = 0;
  for (; t[w] != 0; w += 2) std::swap(perm[t[w] / 4], perm[t[w + 1] / 4]);
  for (int i = count - 1; i > w; --i) {
    if (t[i] == 0) break;
    EXPECT_EQ(int(yfftref::ReverseBits(t[i] / 4, bits - 2)), t[i] / 4);
  }
  EXPECT_EQ(t[count], 0);
  for (int i = 0; i < count; ++i) EXPECT_EQ(perm[i], int(yfftref::ReverseBits(i, bits - 2))) << bits << " " << i;
}

TEST_P(FftSse2Builds, SwapPairTables) {
  Block block(2048);
  int32_t* t = block.Words();
  EXPECT_EQ(K().ipps_initTabBitRev(4, t), YFft::AlignUp32(t + 5));
  const int32_t want[5] = {4, 8, 0, 12, 0};
  EXPECT_EQ(0, std::memcmp(t, want, sizeof want));
  for (int bits : {3, 5, 8, 12}) {
    std::fill(block.storage.begin(), block.storage.end(), -7.0f);
    K().ipps_initTabBitRev(bits, t);
    CheckSwapPairs(t, bits);
  }
  K().ipps_initTabBitRev(12, t);
  int pairs = 0, selfs = 0;
  for (int w = 0; t[w] != 0; w += 2) ++pairs;
  for (int w = 1023; t[w] != 0 && w > 2 * pairs; --w) ++selfs;
  EXPECT_EQ(pairs, 496);
  EXPECT_EQ(selfs, 31);
}

TEST_P(FftSse2Builds, TiledBitReversal) {
  Block block(2048);
  int32_t* t = block.Words();
  uint8_t* end = K().ipps_initTabBitRevLarge(17, 6, t);
  const int32_t head[5] = {0, 1024, 512, 1536, 256};
  EXPECT_EQ(0, std::memcmp(t, head, sizeof head));
  for (int u = 0; u < 32; ++u) EXPECT_EQ(t[u], int32_t(yfftref::ReverseBits(u, 5) * 64));
  const int32_t pairs[6] = {4, 2048, 8, 1024, 12, 3072};
  EXPECT_EQ(0, std::memcmp(t + 32, pairs, sizeof pairs));
  CheckSwapPairs(t + 32, 12);
  EXPECT_EQ(end, YFft::AlignUp32(t + 32 + 1025));
}

TEST_P(FftSse2Builds, Radix4TwiddleGroups) {
  // 2^L points: radix-4 stages of the lengths the rule gives, up to 2^L.
  const bool radix2Last = OddLengthsEndInRadix2(GetParam());
  for (int length : {4, 5, 6, 7, 9, 10}) {
    const int n = 1 << length;
    Block block(2 * n + 8);
    float* t = block.Floats();
    EXPECT_EQ(K().ipps_initTabTwd_L1_32f(length, fft_fix_twiddle_table_32f, 10, t), YFft::AlignUp32(t + 2 * n));
    const float* g = t;
    for (int d = length % 2 && !radix2Last ? 5 : 4; d <= length; d += 2) {
      const int E = 1 << d;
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
  Block untouched(8);
  EXPECT_EQ(K().ipps_initTabTwd_L1_32f(3, fft_fix_twiddle_table_32f, 10, untouched.Floats()),
            reinterpret_cast<uint8_t*>(untouched.Floats()));
  EXPECT_EQ(untouched.Floats()[0], -7.0f);
}

TEST_P(FftSse2Builds, RecombinationTables) {
  // Order 5, first group: k = 2, 1, 4, 3.
  Block real(64), ccs(64);
  float* a = real.Floats();
  float* c = ccs.Floats();
  EXPECT_EQ(K().ipps_initTabTwdRealRec_32f(5, fft_fix_twiddle_table_32f, 10, a), YFft::AlignUp32(a + 16));
  EXPECT_EQ(K().ipps_initTabTwdCcsRec_32f(5, fft_fix_twiddle_table_32f, 10, c), YFft::AlignUp32(c + 16));
  const int ks[8] = {2, 1, 4, 3, 6, 5, 8, 7};
  for (int i = 0; i < 8; ++i) {
    const int g = i / 4, lane = i % 4, k = ks[i];
    const float cosv = fft_fix_twiddle_table_32f[32 * (8 - k)];
    const float sinv = fft_fix_twiddle_table_32f[32 * k];
    EXPECT_EQ(a[8 * g + lane], 0.5f * cosv) << k;
    EXPECT_EQ(a[8 * g + 4 + lane], float(0.5 - 0.5 * double(sinv))) << k;
    EXPECT_EQ(c[8 * g + lane], cosv) << k;
    EXPECT_EQ(c[8 * g + 4 + lane], -sinv) << k;
    EXPECT_NEAR(a[8 * g + lane], 0.5 * std::cos(M_PI * k / 16), 3e-8) << k;
  }
  // k = 8 is a quarter turn: A and B vanish.
  EXPECT_EQ(a[10], 0.0f);
  EXPECT_EQ(a[14], 0.0f);
}

}  // namespace
