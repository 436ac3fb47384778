// The transform kernels of the SSE2 build and of the SSE3 build that
// compiles the same sources again: one suite over both builds, with the
// place where the builds differ stated once as a rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"
#include "tests/vector/YFftSse2Build.h"
#include "tests/vector/YVectorBuilds.h"

using namespace yfftref;

namespace {

const FftSse2Build& K() { return FftSse2Builds::Current(); }

INSTANTIATE_TEST_SUITE_P(Builds, FftSse2Builds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2, YVec::kBuildSse3})),
                         YVecBuilds::ParamName);

// The rule where the builds differ: the bit-reversed-input engines
// of the SSE2 build take 16 points and more, the SSE3 build's 32 and more.
int FirstPlainLength(int build) { return build == YVec::kBuildSse3 ? 5 : 4; }

// Float storage whose first element sits `offsetFloats` past a 32-byte boundary.
struct Buffer {
  // The 16 spare floats cover at most 7 skipped to reach the boundary plus the offset, so offsets
  // up to 9 fit. Since data points into this object's own storage, a copied Buffer would still
  // point at the original's floats.
  Buffer(size_t floats, int offsetFloats) : storage(floats + 16, 0.0f) {
    data = reinterpret_cast<float*>(YFft::AlignUp32(storage.data())) + offsetFloats;
  }
  std::vector<float> storage;
  float* data;
};

// log2 is the exponent of the point count and also the index into the kernel tables. A real case
// moves 2^log2 floats each way, a complex one twice as many.
struct FixedCase {
  int log2;
  bool real;
  bool inverse;
};

// A null scale picks the unscaled kernel. Otherwise the factor is read through the pointer and
// handed to the scaled kernel of the same kind, direction and size.
void RunFixed(const FixedCase& c, const float* src, float* dst, const float* scale) {
  const FftSse2Build& b = K();
  if (scale) {
    const YFftSse2::ScaledKernel k = c.real ? (c.inverse ? b.kRealInverseScaled : b.kRealForwardScaled)[c.log2]
                                            : (c.inverse ? b.kComplexInverseScaled : b.kComplexForwardScaled)[c.log2];
    k(src, dst, *scale);
  } else {
    const YFftSse2::Kernel k = c.real ? (c.inverse ? b.kRealInverse : b.kRealForward)[c.log2]
                                      : (c.inverse ? b.kComplexInverse : b.kComplexForward)[c.log2];
    k(src, dst);
  }
}

// The expected output of a fixed kernel in double precision.
std::vector<double> ExpectedFixed(const FixedCase& c, const std::vector<float>& in) {
  const size_t n = size_t(1) << c.log2;
  // The sign of the exponent is the only difference between the directions; no division by N is
  // applied to the inverse.
  if (!c.real) return Interleave(Dft(FromInterleaved(in.data(), n), c.inverse ? 1 : -1));
  if (!c.inverse) return PermOf(in);
  // The packed input is unfolded into a full conjugate-symmetric spectrum. For n = 4 the floats a,
  // b, c, d become a, c+di, b, c-di: the two purely real bins come first, then one pair for each
  // bin between them.
  std::vector<Complex> spectrum(n);
  spectrum[0] = in[0];
  // With one point n / 2 is 0, so without the guard this would overwrite bin 0 with a float past
  // the end of the input.
  if (n > 1) spectrum[n / 2] = in[1];
  for (size_t k = 1; k < n / 2; ++k) {
    spectrum[k] = Complex(in[2 * k], in[2 * k + 1]);
    spectrum[n - k] = std::conj(spectrum[k]);
  }
  const std::vector<Complex> x = Dft(spectrum, 1);
  std::vector<double> out(n);
  // The symmetry makes the imaginary parts vanish up to rounding, so dropping them loses nothing.
  for (size_t i = 0; i < n; ++i) out[i] = x[i].real();
  return out;
}

TEST_P(FftSse2Builds, FixedKernelsAgainstReference) {
  Rng rng(11);
  for (int log2 = 0; log2 <= 5; ++log2) {
    for (bool real : {true, false}) {
      for (bool inverse : {false, true}) {
        const FixedCase c{log2, real, inverse};
        const size_t count = (size_t(1) << log2) * (real ? 1 : 2);
        const std::vector<float> in = rng.Floats(count);
        const std::vector<double> want = ExpectedFixed(c, in);
        const float half = 0.5f;
        // Offsets are in floats, so source and destination each sit 0, 4 or 8 bytes past the
        // boundary, in all nine combinations.
        for (int srcOff : {0, 1, 2}) {
          for (int dstOff : {0, 1, 2}) {
            Buffer src(count, srcOff), dst(count, dstOff);
            std::memcpy(src.data, in.data(), count * 4);
            RunFixed(c, src.data, dst.data, nullptr);
            EXPECT_LT(RelativeError(dst.data, want, count), 4e-7) << log2 << real << inverse;
            EXPECT_EQ(0, std::memcmp(src.data, in.data(), count * 4));
            // The unscaled result is saved here because the scaled run overwrites dst, and both
            // later checks compare against it.
            std::vector<float> plain(dst.data, dst.data + count);
            RunFixed(c, src.data, dst.data, &half);
            // Halving a float is exact outside the subnormal range, so the scaled kernel can be
            // held to equality rather than to a tolerance.
            for (size_t i = 0; i < count; ++i) EXPECT_EQ(dst.data[i], plain[i] * 0.5f) << log2 << " " << i;
            // In place gives the same bits.
            RunFixed(c, src.data, src.data, nullptr);
            EXPECT_EQ(0, std::memcmp(src.data, plain.data(), count * 4)) << log2 << real << inverse;
          }
        }
      }
    }
  }
}

TEST_P(FftSse2Builds, FixedKernelExamples) {
  float two[2] = {1, 2}, out[4];
  K().ipps_rFFT_2_32f(two, out);
  // The two-point transform is sum and difference: 1 + 2 = 3 and 1 - 2 = -1. The scaled form below
  // gives half of each.
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], -1.0f);
  K().ipps_rFFT_2_scale_32f(two, out, 0.5f);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], -0.5f);
  const float constant[4] = {4, 0, 0, 0};
  K().ipps_rFFTinv_4_32f(constant, out);
  // Only bin 0 is set, so each of the four points gets its value unchanged. A kernel that divided
  // by N would give 1 here.
  for (float v : out) EXPECT_EQ(v, 4.0f);
  // Complex forward then inverse of the same size gives N times the input.
  Rng rng(3);
  for (int log2 = 0; log2 <= 5; ++log2) {
    const int n = 1 << log2;
    const std::vector<float> in = rng.Floats(2 * n);
    std::vector<float> y(2 * n);
    K().kComplexForward[log2](in.data(), y.data());
    K().kComplexInverse[log2](y.data(), y.data());
    // The round trip grows the values by N, so the allowed error grows with it, up to 6.4e-5 at 32
    // points.
    for (int i = 0; i < 2 * n; ++i) EXPECT_NEAR(y[i], n * in[i], 2e-6 * n) << log2;
  }
}

// Twiddle and bit-reversal tables for 2^length points.
struct Radix4Tables {
  // Each vector has 64 spare elements for the step up to the aligned start. The raw pointers lead
  // into these vectors, so an instance must not be copied and then outlive its source.
  explicit Radix4Tables(int length) : sine((size_t(1) << (length + 1)) + 64), twiddles((size_t(2) << length) + 64),
                                      bitRev((size_t(1) << length) + 64) {
    const int order = length + 1;
    sineOrder = order <= 10 ? 10 : order;
    // Up to length 9 the shared fixed table serves, and its order of 10 is passed on whatever the
    // length. From length 10 on the table is computed into this object's own storage.
    q = order <= 10 ? fft_fix_twiddle_table_32f : reinterpret_cast<float*>(YFft::AlignUp32(sine.data()));
    // The cast is sound because in this branch q points into sine, not at the constant table. This
    // must run before the twiddles are made, since they are read out of q.
    if (order > 10) K().ipps_initTabTwdBase_32f(order, const_cast<float*>(q));
    tw = reinterpret_cast<float*>(YFft::AlignUp32(twiddles.data()));
    K().ipps_initTabTwd_L1_32f(length, q, sineOrder, tw);
    rev = reinterpret_cast<int32_t*>(YFft::AlignUp32(bitRev.data()));
    K().ipps_initTabBitRevNorm(length, rev);
  }
  std::vector<float> sine, twiddles;
  std::vector<int32_t> bitRev;
  const float* q;
  int sineOrder;
  float* tw;
  int32_t* rev;
};

// Real and imaginary part move together. With length 4, point 1 goes to point 8, so floats 2 and 3
// land at 16 and 17. Reversal is its own inverse, so scattering and gathering give the same order.
std::vector<float> BitReversed(const std::vector<float>& x, int length) {
  std::vector<float> out(x.size());
  for (uint32_t i = 0; i < (1u << length); ++i) {
    const uint32_t r = ReverseBits(i, length);
    out[2 * r] = x[2 * i];
    out[2 * r + 1] = x[2 * i + 1];
  }
  return out;
}

TEST_P(FftSse2Builds, Radix4PassesAgainstReference) {
  Rng rng(5);
  for (int length = 4; length <= 15; ++length) {
    const int n = 1 << length;
    const Radix4Tables tables(length);
    const std::vector<float> in = rng.Floats(2 * size_t(n));
    for (bool inverse : {false, true}) {
      const std::vector<double> want = Interleave(Dft(FromInterleaved(in.data(), n), inverse ? 1 : -1));
      // The bound widens with the length, from 1.8e-6 at 16 points to 5.1e-6 at 32768.
      const double tolerance = 3e-7 * (length + 2);
      // Plain forms on bit-reversed data, aligned (in place) and 8 bytes off
      // (through the work buffer), from the build's first length on.
      for (int off : {0, 2}) {
        // This leaves only the loop over offsets; the norm forms below still run at this length.
        if (length < FirstPlainLength(GetParam())) break;
        Buffer data(2 * n, off), work(2 * n, 0);
        const std::vector<float> rev = BitReversed(in, length);
        std::memcpy(data.data, rev.data(), 8 * size_t(n));
        // The fill value marks the work buffer as unused, so a changed first or last element shows
        // that the engine wrote there.
        std::fill(work.storage.begin(), work.storage.end(), -9.0f);
        (inverse ? K().ipps_cRadix4Inv_32fc : K().ipps_cRadix4Fwd_32fc)(data.data, n, tables.tw, reinterpret_cast<uint8_t*>(work.data), 1);
        EXPECT_LT(RelativeError(data.data, want, 2 * size_t(n)), tolerance) << length << inverse << off;
        const bool touched = work.data[0] != -9.0f || work.data[2 * n - 1] != -9.0f;
        EXPECT_EQ(touched, off != 0) << length;
      }
      // Norm forms: distinct aligned arrays leave the work buffer alone; in place and misaligned use it.
      struct NormCase {
        bool inPlace;
        int dstOff;
      } cases[] = {{false, 0}, {false, 2}, {true, 0}, {true, 1}};
      for (const NormCase& c : cases) {
        // The source is always 4 bytes off the boundary. The first case still expects an untouched
        // work buffer, so only the destination's alignment and the sharing of one array decide its
        // use.
        Buffer src(2 * n, 1), dst(2 * n, c.dstOff), work(2 * n, 0);
        std::fill(work.storage.begin(), work.storage.end(), -9.0f);
        float* s = c.inPlace ? dst.data : src.data;
        std::memcpy(s, in.data(), 8 * size_t(n));
        (inverse ? K().ipps_cRadix4InvNorm_32fc : K().ipps_cRadix4FwdNorm_32fc)(
            s, dst.data, n, tables.tw, tables.rev, reinterpret_cast<uint8_t*>(work.data));
        EXPECT_LT(RelativeError(dst.data, want, 2 * size_t(n)), tolerance) << length << inverse << c.inPlace;
        if (!c.inPlace) {
          EXPECT_EQ(0, std::memcmp(src.data, in.data(), 8 * size_t(n)));
        }
        const bool touched = work.data[0] != -9.0f;
        EXPECT_EQ(touched, c.inPlace || c.dstOff != 0) << length << c.inPlace << c.dstOff;
      }
    }
  }
}

// The natural-order engines read through the bit-reversal table the values a
// bit-reversed copy holds, so they give the bits of the copy and the plain
// engine (the real transform of order 16 takes the first way for the second).
TEST_P(FftSse2Builds, NaturalOrderEnginesGiveTheBitsOfABitReversedCopy) {
  Rng rng(11);
  for (int length = FirstPlainLength(GetParam()); length <= 15; ++length) {
    const int n = 1 << length;
    const Radix4Tables tables(length);
    std::vector<float> in = rng.Floats(2 * size_t(n));
    // Every seventh float becomes a subnormal at even indices and a negative zero at odd ones: 0
    // and 14 get 1e-40, 7 gets -0.0. The byte comparison below tells -0.0 from 0.0, which == would
    // not.
    for (size_t i = 0; i < in.size(); i += 7) in[i] = i % 2 ? -0.0f : 1e-40f;
    for (bool inverse : {false, true}) {
      Buffer natural(2 * n, 0), reversed(2 * n, 0), work(2 * n, 0);
      (inverse ? K().ipps_cRadix4InvNorm_32fc : K().ipps_cRadix4FwdNorm_32fc)(
          in.data(), natural.data, n, tables.tw, tables.rev, reinterpret_cast<uint8_t*>(work.data));
      K().ipps_BitRev2_C(in.data(), reversed.data, n, tables.rev);
      (inverse ? K().ipps_cRadix4Inv_32fc : K().ipps_cRadix4Fwd_32fc)(reversed.data, n, tables.tw,
                                                                    reinterpret_cast<uint8_t*>(work.data), 1);
      EXPECT_EQ(0, std::memcmp(natural.data, reversed.data, 8 * size_t(n))) << length << inverse;
    }
  }
}

TEST_P(FftSse2Builds, Radix4SplitLayoutAndSplitArrays) {
  const int length = 6, n = 64;
  const Radix4Tables tables(length);
  Rng rng(8);
  const std::vector<float> in = rng.Floats(2 * n);
  const std::vector<Complex> want = Dft(FromInterleaved(in.data(), n), -1);
  Buffer data(2 * n, 0), work(2 * n, 0);
  const std::vector<float> rev = BitReversed(in, length);
  std::memcpy(data.data, rev.data(), 8 * n);
  // A last argument of 0 leaves the output in groups of four real parts followed by four imaginary
  // parts. Point 6 is group 1, lane 2, so its parts are at floats 10 and 14.
  K().ipps_cRadix4Fwd_32fc(data.data, n, tables.tw, reinterpret_cast<uint8_t*>(work.data), 0);
  for (int g = 0; g < n / 4; ++g) {
    for (int lane = 0; lane < 4; ++lane) {
      EXPECT_NEAR(data.data[8 * g + lane], want[4 * g + lane].real(), 1e-5);
      EXPECT_NEAR(data.data[8 * g + 4 + lane], want[4 * g + lane].imag(), 1e-5);
    }
  }
  // Separate real and imaginary arrays, both forms and both directions.
  for (bool inverse : {false, true}) {
    const std::vector<Complex> ref = Dft(FromInterleaved(in.data(), n), inverse ? 1 : -1);
    std::vector<float> re(n), im(n), outRe(n), outIm(n);
    for (int j = 0; j < n; ++j) {
      re[j] = in[2 * j];
      im[j] = in[2 * j + 1];
    }
    (inverse ? K().ipps_crRadix4InvNorm_32f : K().ipps_crRadix4FwdNorm_32f)(
        re.data(), im.data(), outRe.data(), outIm.data(), n, tables.tw, tables.rev,
        reinterpret_cast<uint8_t*>(work.data));
    // The plain form does no reordering itself, so its two arrays are filled in bit-reversed order
    // first. It then works in place.
    std::vector<float> rRe(n), rIm(n);
    for (int j = 0; j < n; ++j) {
      const uint32_t r = ReverseBits(j, length);
      rRe[r] = re[j];
      rIm[r] = im[j];
    }
    (inverse ? K().ipps_crRadix4Inv_32f : K().ipps_crRadix4Fwd_32f)(rRe.data(), rIm.data(), n, tables.tw,
                                                                  reinterpret_cast<uint8_t*>(work.data));
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(outRe[k], ref[k].real(), 1e-5);
      EXPECT_NEAR(outIm[k], ref[k].imag(), 1e-5);
      // Both forms must agree exactly with each other, while the reference is matched only within
      // a tolerance.
      EXPECT_EQ(outRe[k], rRe[k]);
      EXPECT_EQ(outIm[k], rIm[k]);
    }
  }
}

TEST_P(FftSse2Builds, RecombinationsMakeAndUndoThePackedSpectrum) {
  Rng rng(9);
  // Order 11 is the one size here that needs a computed sine table; the others read the fixed one.
  for (int order : {5, 6, 8, 11}) {
    const int n = 1 << order, h = n / 2;
    std::vector<float> sine(size_t(n) + 64), real(2 * size_t(n) + 64), ccs(2 * size_t(n) + 64);
    const int sineOrder = order <= 10 ? 10 : order;
    const float* q = fft_fix_twiddle_table_32f;
    if (order > 10) {
      q = reinterpret_cast<float*>(YFft::AlignUp32(sine.data()));
      K().ipps_initTabTwdBase_32f(order, const_cast<float*>(q));
    }
    float* rt = reinterpret_cast<float*>(YFft::AlignUp32(real.data()));
    float* ct = reinterpret_cast<float*>(YFft::AlignUp32(ccs.data()));
    K().ipps_initTabTwdRealRec_32f(order, q, sineOrder, rt);
    K().ipps_initTabTwdCcsRec_32f(order, q, sineOrder, ct);

    const std::vector<float> x = rng.Floats(n);
    // Z = half-length transform of x read as complex values, in double then rounded.
    const std::vector<double> z = Interleave(Dft(FromInterleaved(x.data(), h), -1));
    std::vector<float> data(z.begin(), z.end());
    // Bins 0 and n/2 of the real spectrum both come from Z[0], as the sum and difference of its
    // parts, and the caller forms them before recombining. Z[0] = 3 + 1i gives 4 and 2. Both parts
    // are saved first because the next line overwrites one.
    const float d0 = data[0], d1 = data[1];
    data[0] = d0 + d1;
    data[1] = d0 - d1;
    K().ipps_cRealRecombine_32f(data.data(), h, 1, rt);
    EXPECT_LT(RelativeError(data, PermOf(x), n), 4e-7) << order;

    // Inverse recombination: 2 Z back, into a separate array and in place alike.
    std::vector<float> back(n, -1.0f);
    // The same step undone, with the factor 2 that the other bins get: 4 and 2 give 6 and 2, twice
    // the parts of 3 + 1i.
    back[0] = data[0] + data[1];
    back[1] = data[0] - data[1];
    const std::vector<float> perm = data;
    K().ipps_cCcsRecombine_32f(data.data(), back.data(), h, -1, ct);
    EXPECT_EQ(data, perm);
    for (int i = 2; i < n; ++i) EXPECT_NEAR(back[i], 2 * z[i], 4e-6 * std::sqrt(double(n))) << order << " " << i;
    std::vector<float> inPlace = data;
    // The first two floats still hold the packed bins, so they need the same preparation before
    // the in-place call, or the full comparison with back would fail.
    inPlace[0] = back[0];
    inPlace[1] = back[1];
    K().ipps_cCcsRecombine_32f(inPlace.data(), inPlace.data(), h, -1, ct);
    EXPECT_EQ(inPlace, back);
  }
}

}  // namespace
