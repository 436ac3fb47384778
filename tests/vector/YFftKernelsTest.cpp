/*
 * Compares the small fixed-size transforms and the radix-4 engine with a direct transform of the
 * same generated input. Expected builds the reference for each of the four kinds, and the small
 * kernels run against it plain and scaled, out of place and in place. The radix-4 engine depends
 * on an order of calls: sine table, then the twiddles read from it, and bit-reversal table, then
 * the permuted data, before the transform itself. Two further tests pin hand-checkable values and
 * the size and layout of the twiddle table.
 */
#include "vector/YFftKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"

using namespace yfftref;

namespace {

// Stricter than comparing floats: 0 and -0 differ here. The sizes are compared first so that
// memcmp cannot read past the shorter vector.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Reference of a kernel: complex or real, forward or inverse, of 2^order points.
std::vector<double> Expected(const std::vector<float>& in, int order, bool complex, bool inverse) {
  const size_t L = size_t(1) << order;
  if (complex) return Interleave(Dft(FromInterleaved(in.data(), L), inverse ? +1 : -1));
  if (!inverse) return PermOf(in);
  // Perm to reals, unnormalised: expand the half spectrum to the full one.
  std::vector<Complex> X(L);
  X[0] = in[0];
  // A single point has no in[1], and X[L / 2] would be X[0] again, so this bin is filled from two
  // points up.
  if (L > 1) X[L / 2] = in[1];
  for (size_t k = 1; k < L / 2; ++k) {
    X[k] = Complex(in[2 * k], in[2 * k + 1]);
    // The mirrored bins make the spectrum conjugate-symmetric, so the sum is real but for rounding
    // and its imaginary part can be dropped. With L = 8, k runs from 1 to 3 and fills bins 7, 6
    // and 5 here.
    X[L - k] = std::conj(X[k]);
  }
  const std::vector<Complex> x = Dft(X, +1);
  std::vector<double> out(L);
  for (size_t i = 0; i < L; ++i) out[i] = x[i].real();
  return out;
}

TEST(YFftKernels, EveryKernelMatchesTheDirectTransform) {
  struct Family {
    const char* name;
    const YFft::Kernel* plain;
    const YFft::ScaledKernel* scaled;
    bool complex, inverse;
  } families[] = {
      {"real forward", YFft::kRealForward, YFft::kRealForwardScaled, false, false},
      {"real inverse", YFft::kRealInverse, YFft::kRealInverseScaled, false, true},
      {"complex forward", YFft::kComplexForward, YFft::kComplexForwardScaled, true, false},
      {"complex inverse", YFft::kComplexInverse, YFft::kComplexInverseScaled, true, true},
  };
  const float factor = 0.375f;
  for (const Family& f : families) {
    for (int order = 0; order <= 5; ++order) {
      const size_t floats = (size_t(1) << order) * (f.complex ? 2 : 1);
      Rng rng(order + 10);
      const std::vector<float> in = rng.Floats(floats);
      const std::vector<double> want = Expected(in, order, f.complex, f.inverse);

      std::vector<float> out(floats, 0.0f);
      f.plain[order](in.data(), out.data());
      EXPECT_LT(RelativeError(out, want, floats), 3e-7) << f.name << " order " << order;

      // With one buffer for both, a kernel that stored a result over an input it had yet to load
      // would give different bits.
      std::vector<float> same = in;
      f.plain[order](same.data(), same.data());
      EXPECT_TRUE(SameBits(same, out)) << f.name << " in place, order " << order;

      std::vector<float> scaled(floats, 0.0f);
      f.scaled[order](in.data(), scaled.data(), factor);
      for (size_t i = 0; i < floats; ++i) {
        EXPECT_NEAR(scaled[i], out[i] * factor, 1e-6) << f.name << " scaled, order " << order << " at " << i;
      }
      std::vector<float> scaledSame = in;
      f.scaled[order](scaledSame.data(), scaledSame.data(), factor);
      EXPECT_TRUE(SameBits(scaledSame, scaled)) << f.name << " scaled in place, order " << order;
    }
  }
}

TEST(YFftKernels, FourPointRealKernelsAsWritten) {
  const float x[4] = {1, 2, 4, 8};
  float perm[4];
  px_ipps_rFFTfwd_4_32f(x, perm);
  // The sum is 15, the alternating sum 1 - 2 + 4 - 8 is -5, and bin 1 is (1 - 4) + i(8 - 2) = -3 +
  // 6i. The unnormalised inverse returns four times the input. Such small integers are exact in
  // float, so equality is fair.
  EXPECT_EQ(std::vector<float>(perm, perm + 4), (std::vector<float>{15, -5, -3, 6}));
  float back[4];
  px_ipps_rFFTinv_4_32f(perm, back);
  EXPECT_EQ(std::vector<float>(back, back + 4), (std::vector<float>{4, 8, 16, 32}));
}

TEST(YFftKernels, Radix4TableSizes) {
  alignas(32) float table[6 * 257 + 16];
  // Length 4 has 4 / 4 + 1 = 2 entries of six floats, 48 bytes, and the returned end is at 64, the
  // next multiple of 32. Length 1024 has 257 entries, 6168 bytes, ending at 6176.
  EXPECT_EQ(px_ipps_initTabTwd_L1_32f(2, fft_fix_twiddle_table_32f, 10, table), reinterpret_cast<uint8_t*>(table) + 64);
  EXPECT_EQ(px_ipps_initTabTwd_L1_32f(10, fft_fix_twiddle_table_32f, 10, table),
            reinterpret_cast<uint8_t*>(table) + 6176);
  // Entry j holds W^j, W^2j, W^3j of the whole length.
  const int j = 100;
  for (int m = 1; m <= 3; ++m) {
    EXPECT_NEAR(table[6 * j + 2 * (m - 1)], std::cos(2 * M_PI * m * j / 1024), 1e-7);
    EXPECT_NEAR(table[6 * j + 2 * (m - 1) + 1], -std::sin(2 * M_PI * m * j / 1024), 1e-7);
  }
}

// Bit-reversed input, natural output, both directions, with the fixed sine
// table where it reaches and with a computed one of the same order.
TEST(YFftKernels, Radix4MatchesTheDirectTransform) {
  for (int t = 2; t <= 12; ++t) {
    const int L = 1 << t;
    std::vector<float> computedSine(L / 4 + 1 + 8);
    px_ipps_initTabTwdBase_32f(t, computedSine.data());
    struct Source {
      const float* sine;
      int order;
    };
    std::vector<Source> sources = {{computedSine.data(), t}};
    // The fixed table has order 10, so longer transforms run with the computed sine alone.
    if (t <= 10) sources.push_back({fft_fix_twiddle_table_32f, 10});
    std::vector<int32_t> bitReversal((L >> 2) + 1);
    px_ipps_initTabBitRev(t, bitReversal.data());
    for (const Source& s : sources) {
      std::vector<float> table(6 * (L / 4 + 1) + 8);
      px_ipps_initTabTwd_L1_32f(t, s.sine, s.order, table.data());
      for (bool inverse : {false, true}) {
        Rng rng(t * 3 + inverse);
        const std::vector<float> in = rng.Floats(2 * L);
        std::vector<float> data(2 * L);
        // The engine works in place on bit-reversed data, so this copy must come first; it also
        // leaves the input intact for the reference.
        px_ipps_BitRev2_8(in.data(), data.data(), L, bitReversal.data());
        if (inverse) {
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
