// The real-transform pieces of the SSSE3 sources, in the SSSE3 build and in
// the SSE4.1 build that compiles them again, against the generic build and
// against double-precision references: one suite over both builds, with the
// one place where the builds differ stated as a rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftReal.h"
#include "vector/YFftTables.h"
#include "vector/YVectorMemory.h"
#include "tests/vector/YFftSsse3Build.h"
#include "tests/vector/YVectorBuilds.h"

namespace {

using yfftref::Complex;

// SetUp points this at the function table under test before a test body runs. K() dereferences it
// without a null check, so helpers such as RealKernels, BaseFor's callers and Spec may use K()
// inside a running test but not during static initialization.
const FftSsse3Build* g_build = nullptr;
const FftSsse3Build& K() { return *g_build; }

class FftSsse3Builds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The table is a function-local static because g_build keeps its address after SetUp returns;
    // a plain local would leave the pointer dangling in the test body. A parameter other than
    // kBuildSse41 selects this table.
    static const FftSsse3Build ssse3 = YFFT_SSSE3_TABLE;
    g_build = GetParam() == YVec::kBuildSse41 ? &FftSse41Build() : &ssse3;
  }
};

// The suite runs once for each value that Runnable returns from the two listed, so a new build has
// to be added here and also given a branch in SetUp, which otherwise falls back to the SSSE3
// table.
INSTANTIATE_TEST_SUITE_P(Builds, FftSsse3Builds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSsse3, YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

// The rule where the builds differ: long transforms are decomposed
// differently (vector/ssse3/fft/YFftSsse3.h). The SSE4.1 build runs complex
// order 23 as 7 + 16 where the SSSE3 build runs 8 + 15, and keeps column
// blocks of 2^14 where the SSSE3 build's hold 2^15, so their record and work
// sizes differ from real order 23 on. Sizes are given per build, SSSE3 first.
int SizesOf(int build) { return build == YVec::kBuildSse41 ? 1 : 0; }

// Floats at a 32-byte boundary plus `offset` floats, with guard space behind.
class Buffer {
 public:
  // The 64 spare floats cover both the alignment step and the guard. Float storage is at least
  // 4-byte aligned, so rounding up to 32 bytes moves the start by at most 28 bytes, or 7 floats,
  // and at least 57 floats remain behind the last element. The contents start as zeros.
  explicit Buffer(size_t count, size_t offset = 0) : raw_(count + offset + 64, 0.0f) {
    uintptr_t a = reinterpret_cast<uintptr_t>(raw_.data());
    a = (a + 31) & ~uintptr_t(31);
    // The offset is added after the rounding, which makes the misalignment exact: offset 1 gives
    // an address 4 bytes past a 32-byte boundary and offset 2 gives one 8 bytes past it.
    p_ = reinterpret_cast<float*>(a) + offset;
  }
  float* get() { return p_; }
  float& operator[](size_t i) { return p_[i]; }

 private:
  std::vector<float> raw_;
  // Points into this object's own raw_, so a member-wise copy would still refer to the storage of
  // the object it was copied from.
  float* p_;
};

// Rounds up to the next 32-byte boundary and leaves an aligned pointer unchanged.
// RealTransformRefusals uses it to find where Init places the record inside caller memory, and
// later checks that prediction against the pointer Init returns.
uint8_t* AlignPtrForTest(uint8_t* p) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// The quarter-wave sine table an order above 10 uses (base order = order).
std::vector<float> BaseTable(int order) {
  // A quarter wave with both end points has 2^order / 4 + 1 entries, and 64 more floats are added
  // as headroom for the writer. Order 12 gives 1024 + 1 + 64 = 1089 floats.
  std::vector<float> t((size_t(1) << order) / 4 + 1 + 64);
  px_ipps_initTabTwdBase_32f(order, t.data());
  return t;
}

// A sine table together with the order it was built for. The table pointer refers either to the
// shared fixed table, with own empty, or into own, so a Base has to outlive the init calls that
// read it. The table's order can be larger than the transform's: a transform of order 5 is served
// by the table of order 10.
struct Base {
  std::vector<float> own;
  const float* table;
  int order;
};

Base BaseFor(int order) {
  if (order <= 10) return {{}, fft_fix_twiddle_table_32f, 10};
  Base b{BaseTable(order), nullptr, order};
  // Set once own holds its data. Returning b elides the copy or moves the vector, and both keep
  // the heap block in place, so the pointer remains valid in the caller.
  b.table = b.own.data();
  return b;
}

// The tables hold, lane by lane, the generic build's values for the same k.
TEST_P(FftSsse3Builds, RecombinationTablesMatchTheGenericOnes) {
  for (int order = 2; order <= 14; ++order) {
    SCOPED_TRACE(order);
    const Base base = BaseFor(order);
    const int64_t N = int64_t(1) << order;
    const int64_t quarter = N / 4;
    std::vector<float> pxReal(2 * quarter + 16), pxCcs(2 * quarter + 16);
    px_ipps_initTabTwdRealRec_32f(order, base.table, base.order, pxReal.data());
    px_ipps_initTabTwdCcsRec_32f(order, base.table, base.order, pxCcs.data());
    Buffer real(2 * quarter + 8), ccs(2 * quarter + 8);
    uint8_t* realEnd = K().ipps_initTabTwdRealRec_32f(order, base.table, base.order, real.get());
    uint8_t* ccsEnd = K().ipps_initTabTwdCcsRec_32f(order, base.table, base.order, ccs.get());
    // Two floats are stored for each of N/4 values of k, which is 8 bytes a value. Order 5 gives 8
    // values and 64 bytes. Orders 2 and 3 are both counted as 16 bytes, which the checks below
    // round up to a returned end 32 bytes past the start.
    const int64_t bytes = N <= 8 ? 16 : 8 * quarter;
    EXPECT_EQ(realEnd, reinterpret_cast<uint8_t*>(real.get()) + ((bytes + 31) & ~31));
    EXPECT_EQ(ccsEnd, reinterpret_cast<uint8_t*>(ccs.get()) + ((bytes + 31) & ~31));
    // Takes the logical index k and the two floats found for it in each table, so the callers
    // below carry all knowledge of the SIMD layout. The comparison is exact because the values are
    // expected to equal the generic ones, not merely to be close.
    auto check = [&](int64_t k, float r0, float r1, float c0, float c1) {
      // k = N/4 lies outside the generic tables: cos 0 and sin 1 there.
      const float wantR0 = k < quarter ? pxReal[2 * k] : 0.0f;
      const float wantR1 = k < quarter ? pxReal[2 * k + 1] : 0.0f;
      const float wantC0 = k < quarter ? pxCcs[2 * k] : 0.0f;
      const float wantC1 = k < quarter ? pxCcs[2 * k + 1] : -1.0f;
      EXPECT_EQ(r0, wantR0) << k;
      EXPECT_EQ(r1, wantR1) << k;
      EXPECT_EQ(c0, wantC0) << k;
      EXPECT_EQ(c1, wantC1) << k;
    };
    // These sizes have no groups of four lanes. The pairs lie in natural order from k = 0, as in
    // the generic tables.
    if (N <= 8) {
      for (int64_t k = 0; k < quarter; ++k) check(k, real[2 * k], real[2 * k + 1], ccs[2 * k], ccs[2 * k + 1]);
      continue;
    }
    // A group of eight floats holds four first values and then four second values, for k = 4g + 2,
    // 4g + 1, 4g + 4 and 4g + 3. Grouped tables therefore start at k = 1 and end at k = N/4: at
    // order 5 the second group, g = 1, covers 6, 5, 8 and 7, and 8 is the entry that the generic
    // table lacks.
    const int lane[4] = {2, 1, 4, 3};
    for (int64_t g = 0; g < N / 16; ++g) {
      for (int j = 0; j < 4; ++j) {
        check(4 * g + lane[j], real[8 * g + j], real[8 * g + 4 + j], ccs[8 * g + j], ccs[8 * g + 4 + j]);
      }
    }
  }
}

// Bit-identical to the generic passes, at any float alignment and in place.
TEST_P(FftSsse3Builds, RecombinationsGiveTheGenericBits) {
  // A fixed seed makes the inputs the same on each run and for both builds, so a mismatch can be
  // reproduced.
  yfftref::Rng rng(7);
  for (int order = 5; order <= 16; ++order) {
    for (size_t offset : {size_t(0), size_t(1), size_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " offset " << offset);
      const Base base = BaseFor(order);
      const int n = 1 << (order - 1);
      const int64_t quarter = int64_t(1) << (order - 2);
      std::vector<float> pxReal(2 * quarter + 16), pxCcs(2 * quarter + 16);
      px_ipps_initTabTwdRealRec_32f(order, base.table, base.order, pxReal.data());
      px_ipps_initTabTwdCcsRec_32f(order, base.table, base.order, pxCcs.data());
      Buffer real(2 * quarter + 8), ccs(2 * quarter + 8);
      K().ipps_initTabTwdRealRec_32f(order, base.table, base.order, real.get());
      K().ipps_initTabTwdCcsRec_32f(order, base.table, base.order, ccs.get());

      const std::vector<float> input = rng.Floats(2 * n);
      std::vector<float> want = input;
      // The reference works in place on a copy, since input itself is needed again for the tested
      // pass and for the inverse direction.
      px_ipps_cRealRecombine_32f(want.data(), n, 1, pxReal.data());
      Buffer got(2 * n, offset);
      std::memcpy(got.get(), input.data(), input.size() * sizeof(float));
      K().ipps_cRealRecombine_32f(got.get(), n, 1, real.get());
      // memcmp is stricter than a float comparison here: it also tells -0 from +0. The forward
      // pass is compared over all 2n floats, including values 0.
      EXPECT_EQ(0, std::memcmp(got.get(), want.data(), want.size() * sizeof(float)));

      std::vector<float> wantInv(2 * n, 0.0f);
      px_ipps_cCcsRecombine_32f(input.data(), wantInv.data(), n, -1, pxCcs.data());
      // The two offsets are varied against each other: 0 pairs an aligned source with a
      // destination 8 bytes off, 2 swaps those roles, and 1 puts both 4 bytes off.
      Buffer src(2 * n, offset), dst(2 * n, 2 - offset);
      std::memcpy(src.get(), input.data(), input.size() * sizeof(float));
      K().ipps_cCcsRecombine_32f(src.get(), dst.get(), n, -1, ccs.get());
      EXPECT_EQ(0, std::memcmp(src.get(), input.data(), input.size() * sizeof(float))) << "source written";
      // Values 0 belong to the caller; every other float matches.
      EXPECT_EQ(0, std::memcmp(dst.get() + 2, wantInv.data() + 2, (2 * n - 2) * sizeof(float)));
      // This has to come last, because it overwrites src, which the out-of-place call and the
      // check for a written source both need intact.
      K().ipps_cCcsRecombine_32f(src.get(), src.get(), n, -1, ccs.get());
      EXPECT_EQ(0, std::memcmp(src.get() + 2, wantInv.data() + 2, (2 * n - 2) * sizeof(float))) << "in place";
    }
  }
}

// Forward recombination of a generic half-length spectrum yields the packed
// spectrum; inverse recombination plus an inverse complex transform gives N x.
TEST_P(FftSsse3Builds, RecombinationsMakeTheRealTransform) {
  yfftref::Rng rng(11);
  for (int order : {5, 6, 9, 12}) {
    SCOPED_TRACE(order);
    const Base base = BaseFor(order);
    const int n = 1 << (order - 1);
    const size_t N = size_t(2 * n);
    Buffer real(N / 2 + 8), ccs(N / 2 + 8);
    K().ipps_initTabTwdRealRec_32f(order, base.table, base.order, real.get());
    K().ipps_initTabTwdCcsRec_32f(order, base.table, base.order, ccs.get());
    const std::vector<float> x = rng.Floats(N);

    // The N reals are read as n complex values x[2r] + i x[2r+1]. Their n-point transform is the
    // half-length spectrum from which the recombination builds the real one.
    std::vector<Complex> z = yfftref::Dft(yfftref::FromInterleaved(x.data(), n), -1);
    Buffer data(N);
    for (int k = 0; k < n; ++k) {
      data[2 * k] = float(z[k].real());
      data[2 * k + 1] = float(z[k].imag());
    }
    // Bin 0 is the caller's work: the sum of its parts is the spectrum at 0 and the difference the
    // spectrum at N/2, and both are real and packed into floats 0 and 1. For x = 1, 2, 3, 4 the
    // half-length bin 0 is 4 + 6i, which gives 10 and -2. Both parts are read before either is
    // overwritten.
    const float t0 = data[0], t1 = data[1];
    data[0] = t0 + t1;
    data[1] = t0 - t1;
    K().ipps_cRealRecombine_32f(data.get(), n, 1, real.get());
    const std::vector<double> perm = yfftref::PermOf(x);
    EXPECT_LT(yfftref::RelativeError(data.get(), perm, N), 2e-6);

    Buffer back(N);
    // Undoes the packing of bin 0 up to a factor of 2: 10 and -2 become 8 and 12, twice the
    // original 4 and 6. That factor and the n from the unscaled inverse transform make up the N
    // that the result is compared with.
    back[0] = data[0] + data[1];
    back[1] = data[0] - data[1];
    K().ipps_cCcsRecombine_32f(data.get(), back.get(), n, -1, ccs.get());
    const std::vector<Complex> y = yfftref::Dft(yfftref::FromInterleaved(back.get(), n), +1);
    std::vector<double> scaled(N);
    for (size_t i = 0; i < N; ++i) scaled[i] = double(N) * x[i];
    EXPECT_LT(yfftref::RelativeError(yfftref::Interleave(y), scaled, N), 4e-6);
  }
}

// Quarter transforms of x[4r+j] in quad-split layout and the twiddle entries
// of a last stage of length 4q.
struct LastStageFixture {
  // Values in each quarter. It has to be a multiple of 4, because both the quad-split values and
  // the twiddle records are laid out in groups of four.
  int q;
  std::vector<float> x;  // 4q complex, interleaved
  Buffer quarters;
  Buffer twiddles;

  // Computes the quarters in double precision and rounds them to float, so a last stage is tested
  // on its own, without errors from the engines that would normally feed it. The sign selects the
  // direction of the quarter transforms and has no effect on the twiddles.
  LastStageFixture(int q_, int sign, uint32_t seed) : q(q_), quarters(8 * q_), twiddles(6 * q_) {
    yfftref::Rng rng(seed);
    x = rng.Floats(8 * size_t(q));
    for (int j = 0; j < 4; ++j) {
      std::vector<Complex> part(q);
      // Quarter j collects the inputs whose index leaves remainder j modulo 4, which is decimation
      // in time by 4.
      for (int r = 0; r < q; ++r) part[r] = Complex(x[2 * (4 * r + j)], x[2 * (4 * r + j) + 1]);
      const std::vector<Complex> Y = yfftref::Dft(part, sign);
      for (int k = 0; k < q; ++k) {
        const int e = j * q + k;
        // Quad-split layout stores four real parts and then their four imaginary parts. With q =
        // 4, j = 1 and k = 2 the position e is 6, so the real part goes to float 8 + 2 = 10 and
        // the imaginary part to float 14.
        quarters[8 * (e / 4) + e % 4] = float(Y[k].real());
        quarters[8 * (e / 4) + e % 4 + 4] = float(Y[k].imag());
      }
    }
    for (int k = 0; k < q; ++k) {
      for (int m = 1; m <= 3; ++m) {
        const double angle = 2.0 * M_PI * double(m * k) / double(4 * q);
        // Four consecutive k share a record of 24 floats: for m = 1, 2 and 3 in turn, four cosines
        // and then four negated sines. For k = 5 and m = 2 the cosine is at 24 + 8 + 1 = 33 and
        // the sine at 37. The stored sign is that of the forward transform, and the inverse stages
        // receive the same records.
        twiddles[24 * (k / 4) + 8 * (m - 1) + k % 4] = float(std::cos(angle));
        twiddles[24 * (k / 4) + 8 * (m - 1) + 4 + k % 4] = float(-std::sin(angle));
      }
    }
  }

  // The double-precision transform of the whole 4q-point input, interleaved. The sign must be the
  // one given to the constructor, or the quarters and the reference belong to different
  // directions.
  std::vector<double> Want(int sign) const {
    return yfftref::Interleave(yfftref::Dft(yfftref::FromInterleaved(x.data(), 4 * size_t(q)), sign));
  }
};

TEST_P(FftSsse3Builds, LastStagesJoinFourQuarters) {
  struct Case {
    int q;
    bool inverse;
  };
  const Case cases[] = {{4, false}, {4, true}, {8, false}, {32, true}, {256, false}, {1024, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "q " << c.q << (c.inverse ? " inverse" : " forward"));
    const int sign = c.inverse ? +1 : -1;
    LastStageFixture f(c.q, sign, uint32_t(c.q));
    const std::vector<double> want = f.Want(sign);
    const size_t floats = 8 * size_t(c.q);
    auto interleaved = c.inverse ? K().ipps_cFftInv_Fact4_Last_32fc : K().ipps_cFftFwd_Fact4_Last_32fc;
    auto planes = c.inverse ? K().ipps_crFftInv_Fact4_Last_32f : K().ipps_crFftFwd_Fact4_Last_32f;

    Buffer whole(floats);
    // The third argument is the distance between the quarters and the fourth the number of k
    // values to process. They are equal here and differ in the split calls below.
    interleaved(f.quarters.get(), whole.get(), c.q, c.q, f.twiddles.get());
    EXPECT_LT(yfftref::RelativeError(whole.get(), want, floats), 1e-6);

    // An 8-byte aligned destination, and the k range in two halves.
    Buffer shifted(floats, 2);
    // Half of q = 4 would be two values, less than one group of four, so that size is run in a
    // single call.
    if (c.q >= 8) {
      const int half = c.q / 2;
      interleaved(f.quarters.get(), shifted.get(), c.q, half, f.twiddles.get());
      // The second half starts at k = half. Source and destination advance by two floats a value,
      // and the twiddles by one 24-float record for four values. With q = 8 that is 8 floats and
      // 24 floats, while the quarter distance stays 8.
      interleaved(f.quarters.get() + 2 * half, shifted.get() + 2 * half, c.q, half, f.twiddles.get() + 24 * (half / 4));
    } else {
      interleaved(f.quarters.get(), shifted.get(), c.q, c.q, f.twiddles.get());
    }
    EXPECT_EQ(0, std::memcmp(shifted.get(), whole.get(), floats * sizeof(float)));

    // The real plane is moved off alignment while the imaginary plane stays aligned, so the two
    // destinations of one call can differ in alignment. The values must still equal those of the
    // interleaved stage.
    for (size_t offset : {size_t(0), size_t(1)}) {
      Buffer re(4 * size_t(c.q), offset), im(4 * size_t(c.q));
      planes(f.quarters.get(), re.get(), im.get(), c.q, c.q, f.twiddles.get());
      for (size_t i = 0; i < 4 * size_t(c.q); ++i) {
        ASSERT_EQ(re[i], whole[2 * i]) << i;
        ASSERT_EQ(im[i], whole[2 * i + 1]) << i;
      }
    }
  }
}


std::vector<int32_t> NormalBitRevTable(int bits) {
  const int64_t n = int64_t(1) << bits;
  std::vector<int32_t> t(n / 4 + 1, 0);
  // An entry is twice the reversal of k over bits - 2 bits. With bits = 5 there are eight filled
  // entries, and k = 1 reverses from 001 to 100, so its entry is 2 * 4 = 8. The extra slot at the
  // end remains 0. bits must be at least 2 for the shift and the reversal width to make sense.
  for (int64_t k = 0; k < n / 4; ++k) t[k] = int32_t(2 * yfftref::ReverseBits(uint32_t(k), bits - 2));
  return t;
}

// Every engine against the double transform, and the engines against each
// other bit for bit: natural-order in place, out of place and at an 8-byte
// boundary, and the bit-reversed-input engine on the reversed input with
// interleaved and quad-split output.
TEST_P(FftSsse3Builds, Radix4EnginesAgree) {
  for (int bits = 3; bits <= 16; ++bits) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "n 2^" << bits << (inverse ? " inverse" : " forward"));
      const int n = 1 << bits;
      const size_t floats = 2 * size_t(n);
      // The tables are those of the real transform of 2n points, whose half-length complex
      // transform these engines compute; hence a base table one order above bits.
      const int realOrder = bits + 1;
      const Base base = BaseFor(realOrder);
      Buffer tw(floats + 8);
      uint8_t* end = K().ipps_initTabTwd_L1_32f(bits, base.table, base.order, tw.get());
      // Nothing is written below 16 points: the destination comes back.
      EXPECT_EQ(end, reinterpret_cast<uint8_t*>(tw.get()) + (bits <= 3 ? 0 : (8 * int64_t(n) + 31) & ~31));
      const std::vector<int32_t> rev = NormalBitRevTable(bits);
      yfftref::Rng rng{uint32_t(bits)};
      const std::vector<float> x = rng.Floats(floats);
      const int sign = inverse ? +1 : -1;
      const std::vector<double> want =
          yfftref::Interleave(yfftref::Dft(yfftref::FromInterleaved(x.data(), n), sign));
      auto norm = inverse ? K().ipps_cRadix4InvNorm_32fc : K().ipps_cRadix4FwdNorm_32fc;
      auto reversed = inverse ? K().ipps_cRadix4Inv_32fc : K().ipps_cRadix4Fwd_32fc;

      Buffer src(floats), dst(floats), work(floats);
      std::memcpy(src.get(), x.data(), floats * sizeof(float));
      // The work area is shared by the calls that follow and is not cleared between them. Since
      // their results are compared bit for bit, an engine must not depend on what a previous call
      // left there.
      norm(src.get(), dst.get(), n, tw.get(), rev.data(), work.get());
      EXPECT_EQ(0, std::memcmp(src.get(), x.data(), floats * sizeof(float))) << "source written";
      EXPECT_LT(yfftref::RelativeError(dst.get(), want, floats), 1e-6);

      Buffer inPlace(floats), shifted(floats, 2);
      std::memcpy(inPlace.get(), x.data(), floats * sizeof(float));
      norm(inPlace.get(), inPlace.get(), n, tw.get(), rev.data(), work.get());
      EXPECT_EQ(0, std::memcmp(inPlace.get(), dst.get(), floats * sizeof(float))) << "in place";
      norm(src.get(), shifted.get(), n, tw.get(), rev.data(), work.get());
      EXPECT_EQ(0, std::memcmp(shifted.get(), dst.get(), floats * sizeof(float))) << "8-byte destination";
      // The engines that take bit-reversed input are exercised from 32 points up; for 8 and 16
      // points the natural-order checks above are the whole test.
      if (n < 32) continue;

      for (size_t offset : {size_t(0), size_t(2)}) {
        for (int format : {1, 0}) {
          // The engine overwrites its input, so the reversed data is built anew for each
          // combination of offset and format.
          Buffer data(floats, offset);
          for (int p = 0; p < n; ++p) {
            const uint32_t j = yfftref::ReverseBits(uint32_t(p), bits);
            data[2 * p] = x[2 * j];
            data[2 * p + 1] = x[2 * j + 1];
          }
          reversed(data.get(), n, tw.get(), work.get(), format);
          for (int p = 0; p < n; ++p) {
            // Format 1 is interleaved output and format 0 quad-split. Value 5 is expected at
            // floats 10 and 11 in the first case and at floats 9 and 13 in the second. In both
            // cases the output order is natural, so it is compared directly with dst.
            const size_t re = format == 1 ? 2 * size_t(p) : 8 * size_t(p / 4) + p % 4;
            const size_t im = format == 1 ? re + 1 : re + 4;
            ASSERT_EQ(data[re], dst[2 * p]) << "offset " << offset << " format " << format << " p " << p;
            ASSERT_EQ(data[im], dst[2 * p + 1]) << "offset " << offset << " format " << format << " p " << p;
          }
        }
      }
    }
  }
}

// An impulse at 0 gives ones; a constant c gives n c at 0 and zeros elsewhere.
TEST_P(FftSsse3Builds, Radix4EngineSpecialInputs) {
  for (int bits : {3, 4, 5, 6, 11, 12, 13}) {
    SCOPED_TRACE(bits);
    const int n = 1 << bits;
    const Base base = BaseFor(bits + 1);
    Buffer tw(2 * size_t(n) + 8), work(2 * size_t(n)), data(2 * size_t(n));
    K().ipps_initTabTwd_L1_32f(bits, base.table, base.order, tw.get());
    const std::vector<int32_t> rev = NormalBitRevTable(bits);
    // The impulse has to come out as exact ones. The comparison with 0.0f also accepts -0, so the
    // sign of a zero imaginary part is left open.
    for (int i = 0; i < 2 * n; ++i) data[i] = (i == 0) ? 1.0f : 0.0f;
    K().ipps_cRadix4FwdNorm_32fc(data.get(), data.get(), n, tw.get(), rev.data(), work.get());
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(data[2 * i], 1.0f) << i;
      ASSERT_EQ(data[2 * i + 1], 0.0f) << i;
    }
    // The constant is 0.5 - 0.25i. Both parts are powers of two, so the sums n * 0.5 and n * -0.25
    // are exact in float and value 0 is compared for equality. The other values should cancel and
    // get a tolerance that grows with n.
    for (int i = 0; i < 2 * n; ++i) data[i] = (i % 2 == 0) ? 0.5f : -0.25f;
    K().ipps_cRadix4InvNorm_32fc(data.get(), data.get(), n, tw.get(), rev.data(), work.get());
    EXPECT_EQ(data[0], 0.5f * n);
    EXPECT_EQ(data[1], -0.25f * n);
    for (int i = 2; i < 2 * n; ++i) ASSERT_LT(std::abs(data[i]), 1e-5f * n) << i;
  }
}


// One transform length with its plain and scaled forms in both directions. The scaled forms take
// the factor as their last argument, and the tests expect it to multiply the unscaled result.
struct RealKernel {
  int N;
  void (*fwd)(const float*, float*);
  void (*fwdScaled)(const float*, float*, float);
  void (*inv)(const float*, float*);
  void (*invScaled)(const float*, float*, float);
};

// The list is built on each call because K() changes with the test parameter; a static list would
// keep the pointers of whichever build ran first. Lengths 1 and 2 use the same function in both
// directions, since a + b and a - b undo themselves up to the factor N.
std::vector<RealKernel> RealKernels() {
  return {
    {1, K().ipps_rFFT_1_32f, K().ipps_rFFT_1_scale_32f, K().ipps_rFFT_1_32f, K().ipps_rFFT_1_scale_32f},
    {2, K().ipps_rFFT_2_32f, K().ipps_rFFT_2_scale_32f, K().ipps_rFFT_2_32f, K().ipps_rFFT_2_scale_32f},
    {4, K().ipps_rFFTfwd_4_32f, K().ipps_rFFTfwd_4_scale_32f, K().ipps_rFFTinv_4_32f, K().ipps_rFFTinv_4_scale_32f},
    {8, K().ipps_rFFTfwd_8_32f, K().ipps_rFFTfwd_8_scale_32f, K().ipps_rFFTinv_8_32f, K().ipps_rFFTinv_8_scale_32f},
    {16, K().ipps_rFFTfwd_16_32f, K().ipps_rFFTfwd_16_scale_32f, K().ipps_rFFTinv_16_32f, K().ipps_rFFTinv_16_scale_32f},
      {32, K().ipps_rFFTfwd_32_32f, K().ipps_rFFTfwd_32_scale_32f, K().ipps_rFFTinv_32_32f, K().ipps_rFFTinv_32_scale_32f},
  };
}

// Perm packing of the spectrum, the inverse giving N x, scaled forms, in place.
TEST_P(FftSsse3Builds, RealKernels) {
  for (const RealKernel& k : RealKernels()) {
    SCOPED_TRACE(k.N);
    yfftref::Rng rng{uint32_t(k.N)};
    const std::vector<float> x = rng.Floats(size_t(k.N));
    std::vector<float> X(k.N), back(k.N), tmp(k.N);
    k.fwd(x.data(), X.data());
    EXPECT_LT(yfftref::RelativeError(X, yfftref::PermOf(x), size_t(k.N)), 1e-6);
    tmp = x;
    k.fwd(tmp.data(), tmp.data());
    EXPECT_EQ(tmp, X) << "forward in place";

    std::vector<double> wantBack(k.N);
    // Neither unscaled direction divides, so a forward and inverse pair returns N times the input.
    for (int i = 0; i < k.N; ++i) wantBack[i] = double(k.N) * x[i];
    k.inv(X.data(), back.data());
    EXPECT_LT(yfftref::RelativeError(back, wantBack, size_t(k.N)), 1e-6);
    tmp = X;
    k.inv(tmp.data(), tmp.data());
    EXPECT_EQ(tmp, back) << "inverse in place";

    const float f = 1.0f / float(k.N);
    k.fwdScaled(x.data(), tmp.data(), f);
    std::vector<double> scaled(k.N);
    // The reference starts from the already rounded float spectrum, and a kernel may apply the
    // factor at another point of its arithmetic, so this is checked with a tolerance.
    for (int i = 0; i < k.N; ++i) scaled[i] = double(X[i]) * f;
    EXPECT_LT(yfftref::RelativeError(tmp, scaled, size_t(k.N)), 1e-6);
    k.invScaled(X.data(), tmp.data(), f);
    EXPECT_LT(yfftref::RelativeError(tmp, x, size_t(k.N)), 1e-6);
    // A factor of zero must be honoured as a number and give zeros, rather than be taken to mean
    // that no scaling is wanted.
    k.invScaled(X.data(), tmp.data(), 0.0f);
    for (float v : tmp) EXPECT_EQ(v, 0.0f);
  }
}

TEST_P(FftSsse3Builds, RealKernelFixedValues) {
  const float x[4] = {1, 2, 3, 4};
  float X[4], y[4];
  K().ipps_rFFTfwd_4_32f(x, X);
  // Pins the packing and the sign convention by hand: the sum 10, the alternating sum 1 - 2 + 3 -
  // 4 = -2, then bin 1 as real and imaginary part, (1 - 3) + i(4 - 2) = -2 + 2i. An opposite sign
  // in the exponent would turn the last float into -2.
  EXPECT_EQ(std::vector<float>(X, X + 4), (std::vector<float>{10, -2, -2, 2}));
  K().ipps_rFFTinv_4_32f(X, y);
  EXPECT_EQ(std::vector<float>(y, y + 4), (std::vector<float>{4, 8, 12, 16}));
  for (const RealKernel& k : RealKernels()) {
    std::vector<float> impulse(k.N, 0.0f), spectrum(k.N), want(k.N, 0.0f), back(k.N);
    impulse[0] = 1.0f;
    k.fwd(impulse.data(), spectrum.data());
    // An impulse has the spectrum 1 + 0i in all bins. In packed order floats 0 and 1 are both real
    // and equal 1, and after them even positions hold real ones and odd positions imaginary zeros.
    // For N = 8 that is 1, 1, 1, 0, 1, 0, 1, 0.
    for (int i = 0; i < k.N; ++i) want[i] = (i < 2 || i % 2 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(spectrum, want) << k.N;
    k.inv(spectrum.data(), back.data());
    for (int i = 0; i < k.N; ++i) EXPECT_NEAR(back[i], i == 0 ? k.N : 0.0f, 1e-5) << k.N << " " << i;
  }
}

struct ComplexKernel {
  int N;
  bool inverse;
  void (*plain)(const float*, float*);
  void (*scaled)(const float*, float*, float);
};

// Lengths 1 and 2 are listed once, as forward, because their transforms use no factors but 1 and
// -1 and so do not depend on the direction. As with RealKernels, the list is built for the build
// that is currently selected.
std::vector<ComplexKernel> ComplexKernels() {
  return {
    {1, false, K().ipps_cFFT_1_32fc, K().ipps_cFFT_1_scale_32fc},
    {2, false, K().ipps_cFFT_2_32fc, K().ipps_cFFT_2_scale_32fc},
    {4, false, K().ipps_cFFTfwd_4_32fc, K().ipps_cFFTfwd_4_scale_32fc},
    {8, false, K().ipps_cFFTfwd_8_32fc, K().ipps_cFFTfwd_8_scale_32fc},
    {16, false, K().ipps_cFFTfwd_16_32fc, K().ipps_cFFTfwd_16_scale_32fc},
    {32, false, K().ipps_cFFTfwd_32_32fc, K().ipps_cFFTfwd_32_scale_32fc},
    {4, true, K().ipps_cFFTinv_4_32fc, K().ipps_cFFTinv_4_scale_32fc},
    {8, true, K().ipps_cFFTinv_8_32fc, K().ipps_cFFTinv_8_scale_32fc},
    {16, true, K().ipps_cFFTinv_16_32fc, K().ipps_cFFTinv_16_scale_32fc},
      {32, true, K().ipps_cFFTinv_32_32fc, K().ipps_cFFTinv_32_scale_32fc},
  };
}

TEST_P(FftSsse3Builds, ComplexKernels) {
  for (const ComplexKernel& k : ComplexKernels()) {
    SCOPED_TRACE(::testing::Message() << k.N << (k.inverse ? " inverse" : " forward"));
    const size_t floats = 2 * size_t(k.N);
    // Adding 100 for the inverse gives the two directions of one length different inputs.
    yfftref::Rng rng{uint32_t(k.N + (k.inverse ? 100 : 0))};
    const std::vector<float> x = rng.Floats(floats);
    const std::vector<double> want =
        yfftref::Interleave(yfftref::DirectDft(yfftref::FromInterleaved(x.data(), k.N), k.inverse ? 1 : -1));
    Buffer out(floats);
    k.plain(x.data(), out.get());
    EXPECT_LT(yfftref::RelativeError(out.get(), want, floats), 1e-6);
    // Offsets 1 and 2 place the data 4 and 8 bytes past a 32-byte boundary. The in-place result
    // must have the bits of the out-of-place one, whose destination was aligned.
    for (size_t offset : {size_t(1), size_t(2)}) {
      Buffer data(floats, offset);
      std::memcpy(data.get(), x.data(), floats * sizeof(float));
      k.plain(data.get(), data.get());
      EXPECT_EQ(0, std::memcmp(data.get(), out.get(), floats * sizeof(float))) << "in place, offset " << offset;
    }
    Buffer scaled(floats);
    k.scaled(x.data(), scaled.get(), 0.125f);
    // Multiplying by 0.125 changes just the exponent of these values, so the scaled result can be
    // compared exactly wherever the kernel applies the factor.
    for (size_t i = 0; i < floats; ++i) ASSERT_EQ(scaled[i], out[i] * 0.125f) << i;
  }
  // A unit impulse at index 1 makes the output the twiddle factors themselves, 1, -i, -1 and i,
  // which fixes the sign of the forward exponent.
  const float unit[8] = {0, 0, 1, 0, 0, 0, 0, 0};
  float y[8];
  K().ipps_cFFTfwd_4_32fc(unit, y);
  EXPECT_EQ(std::vector<float>(y, y + 8), (std::vector<float>{1, 0, 0, -1, -1, 0, 0, 1}));
}

TEST_P(FftSsse3Builds, QuarterWaveTables) {
  for (int order = 2; order <= 14; ++order) {
    SCOPED_TRACE(order);
    const size_t count = (size_t(1) << order) / 4 + 1;
    std::vector<float> want(count + 64), got(count + 64);
    px_ipps_initTabTwdBase_32f(order, want.data());
    uint8_t* end = K().ipps_initTabTwdBase_32f(order, got.data());
    // The destination is an ordinary vector with no promised 32-byte alignment, so the expected
    // end is the rounded address behind the last entry, not the start plus a rounded size as for
    // the aligned buffers.
    EXPECT_EQ(end, reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(got.data() + count) + 31) & ~uintptr_t(31)));
    for (size_t i = 0; i < count; ++i) {
      const double exact = std::sin(2 * M_PI * double(i) / double(size_t(1) << order));
      // Rounding a value to float costs a relative error of at most 2^-24, so the bound allows
      // little more than one rounding of the exact sine. The tiny constant keeps the bound above
      // zero at i = 0, where the exact value is 0.
      ASSERT_LE(std::abs(got[i] - exact), std::ldexp(std::abs(exact), -24) * 1.01 + 1e-30) << i;
      // Up to order 10 the values must also equal those of the generic table; above that the
      // accuracy bound is the whole requirement.
      if (order <= 10) {
        ASSERT_EQ(got[i], want[i]) << i;
      }
    }
  }
}

// The blocked decomposition's sizes make up the record and work sizes of
// real orders 19 to 27 with the bit-reversal area and recombination tables.
TEST_P(FftSsse3Builds, LargeDecompositionSizes) {
  // The two columns of spec and work are indexed by SizesOf, with SSSE3 first.
  struct Case {
    int order;
    int64_t spec[2], work[2];
  };
  const Case cases[] = {{19, {4587712, 4587712}, {131104, 131104}},
                        {20, {9175232, 9175232}, {262176, 262176}},
                        {21, {18350272, 18350272}, {524320, 524320}},
                        {22, {36176064, 36176064}, {524320, 524320}},
                        {23, {71434432, 71434432}, {262176, 131104}},
                        {24, {142868672, 143130816}, {262176, 524320}},
                        {25, {285737152, 285737152}, {524320, 524320}},
                        {26, {571474112, 571474112}, {1048608, 1048608}},
                        {27, {1143079104, 1143079104}, {262176, 131104}}};
  const int column = SizesOf(GetParam());
  auto align = [](int64_t x) { return (x + 31) & ~int64_t(31); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const int64_t N = int64_t(1) << c.order, d = N / 2;
    int32_t spec = -1, init = -1, work = -1;
    K().ipps_getSizesTwd_Large_32f(c.order - 1, &spec, &init, &work);
    // Rebuilds the full record size from the decomposition's own part. At order 19 the aligned d +
    // 4 bytes are 262176, the two recombination tables take 2 * 1048576 and the constant adds 128,
    // together 2359456. The decomposition must then report 2228256 to reach 4587712.
    // RealTransformSizes expects the same totals from the public size query.
    EXPECT_EQ(int64_t(spec) + align(d + 4) + 2 * align(2 * N) + 128, c.spec[column]);
    EXPECT_EQ(init, 0);
    EXPECT_EQ(int64_t(work) + 32, c.work[column]);
  }
}

// A radix-4 column stage on quarters in residue order 0, 2, 1, 3 and a
// radix-2 stage on two halves give the longer transform; the twiddle records
// restart for every block.
TEST_P(FftSsse3Builds, ColumnStages) {
  for (int q : {4, 16, 64}) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "q " << q << (inverse ? " inverse" : " forward"));
      const int sign = inverse ? +1 : -1;
      LastStageFixture f(q, sign, uint32_t(3 * q));
      const std::vector<double> want = f.Want(sign);
      const size_t floats = 8 * size_t(q);
      // Two blocks: the same quarters twice, in residue order 0, 2, 1, 3.
      Buffer blocks(2 * floats), out(2 * floats);
      // The column stage takes its quarters with residues 1 and 2 exchanged, unlike the last
      // stage. Slot 1 receives quarter 2: with q = 4, floats 16 to 23 of the fixture go to floats
      // 8 to 15 of the block.
      const int order[4] = {0, 2, 1, 3};
      for (int b = 0; b < 2; ++b) {
        for (int j = 0; j < 4; ++j) {
          std::memcpy(blocks.get() + b * floats + 2 * size_t(j) * q, f.quarters.get() + 2 * size_t(order[j]) * q,
                      2 * size_t(q) * sizeof(float));
        }
      }
      (inverse ? K().ipps_cFftInv_Fact4_32fc : K().ipps_cFftFwd_Fact4_32fc)(blocks.get(), out.get(), q, 2,
                                                                        f.twiddles.get());
      // Both blocks carry the same input and must give the same transform. If the twiddle pointer
      // ran on instead of returning to the start, the second block would go wrong while the first
      // still passed.
      for (int b = 0; b < 2; ++b) {
        std::vector<float> inter(floats);
        for (int p = 0; p < 4 * q; ++p) {
          // The stage writes quad-split groups in natural order, and they are rearranged into
          // pairs because the reference is interleaved.
          inter[2 * p] = out[b * floats + 8 * (p / 4) + p % 4];
          inter[2 * p + 1] = out[b * floats + 8 * (p / 4) + p % 4 + 4];
        }
        EXPECT_LT(yfftref::RelativeError(inter, want, floats), 1e-6) << "block " << b;
      }

      // Radix 2: halves are the transforms of the even and odd values.
      const int L = 2 * q;
      yfftref::Rng rng{uint32_t(L)};
      const std::vector<float> x = rng.Floats(4 * size_t(L));
      // The halves and the result hold 2L complex values in 4L floats, while the radix-2 stage
      // needs one twiddle for each of L values of k, or 2L floats.
      Buffer halves(4 * size_t(L)), tw(2 * size_t(L)), res(4 * size_t(L));
      for (int h = 0; h < 2; ++h) {
        std::vector<Complex> part(L);
        for (int r = 0; r < L; ++r) part[r] = Complex(x[2 * (2 * r + h)], x[2 * (2 * r + h) + 1]);
        const std::vector<Complex> Y = yfftref::Dft(part, sign);
        for (int k = 0; k < L; ++k) {
          const int e = h * L + k;
          halves[8 * (e / 4) + e % 4] = float(Y[k].real());
          halves[8 * (e / 4) + e % 4 + 4] = float(Y[k].imag());
        }
      }
      for (int k = 0; k < L; ++k) {
        // With one factor a value the record for four k shrinks to 8 floats, four cosines and then
        // four negated sines. For L = 8 and k = 5 the cosine is at float 9 and the sine at float
        // 13.
        tw[8 * (k / 4) + k % 4] = float(std::cos(2 * M_PI * k / (2.0 * L)));
        tw[8 * (k / 4) + k % 4 + 4] = float(-std::sin(2 * M_PI * k / (2.0 * L)));
      }
      (inverse ? K().ipps_cFftInv_Fact2_32fc : K().ipps_cFftFwd_Fact2_32fc)(halves.get(), res.get(), L, 1, tw.get());
      const std::vector<double> want2 =
          yfftref::Interleave(yfftref::Dft(yfftref::FromInterleaved(x.data(), 2 * size_t(L)), sign));
      std::vector<float> inter(4 * size_t(L));
      for (int p = 0; p < 2 * L; ++p) {
        inter[2 * p] = res[8 * (p / 4) + p % 4];
        inter[2 * p + 1] = res[8 * (p / 4) + p % 4 + 4];
      }
      EXPECT_LT(yfftref::RelativeError(inter, want2, inter.size()), 1e-6);
    }
  }
}

// Gathering rows into a block and scattering them back restores them; the
// interleaving scatter turns quad-split groups into value pairs.
TEST_P(FftSsse3Builds, BlockMoves) {
  // The stride counts complex values and exceeds the column count, so a row move that mixed up the
  // two would pick up data from the wrong place from the second row on.
  const int stride = 40, rows = 3, columns = 16;
  yfftref::Rng rng{5};
  const std::vector<float> matrix = rng.Floats(2 * size_t(stride) * rows);
  Buffer block(2 * size_t(rows) * columns);
  // The matrix start is shifted by one complex value, so the rows begin at column 1 and the source
  // is not simply the start of an allocation.
  K().ipps_cFft_BlkMerge_32fc(matrix.data() + 2, block.get(), stride, rows, columns);
  std::vector<float> back(matrix.size(), 0.0f), inter(matrix.size(), 0.0f);
  K().ipps_cFft_BlkSplit_32fc(back.data() + 2, block.get(), stride, rows, columns, 0);
  // The last argument selects the form of the scatter: 0 copies the floats as they lie in the
  // block, and 1 turns groups of four real and four imaginary parts into pairs.
  K().ipps_cFft_BlkSplit_32fc(inter.data() + 2, block.get(), stride, rows, columns, 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2 * columns; ++c) {
      const size_t at = 2 + 2 * size_t(r) * stride + c;
      ASSERT_EQ(back[at], matrix[at]) << r << " " << c;
      // Float c of the row is lane c % 4 of a group's real (c % 8 < 4) or imaginary half.
      const int value = 4 * (c / 8) + c % 4, part = (c % 8) / 4;
      ASSERT_EQ(inter[2 + 2 * size_t(r) * stride + 2 * value + part], matrix[at]) << r << " " << c;
    }
  }
  std::vector<float> re = rng.Floats(size_t(stride) * rows), im = rng.Floats(size_t(stride) * rows);
  K().ipps_crFft_BlkMerge_32f(re.data() + 1, im.data() + 1, block.get(), stride, rows, columns);
  std::vector<float> re2(re.size(), 0.0f), im2(im.size(), 0.0f);
  K().ipps_crFft_BlkSplit_32f(re2.data() + 1, im2.data() + 1, block.get(), stride, rows, columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const size_t at = 1 + size_t(r) * stride + c;
      ASSERT_EQ(re2[at], re[at]);
      ASSERT_EQ(im2[at], im[at]);
      // Rows are packed in the block without the matrix stride, 2 * columns floats apart. Row 1,
      // column 6 has its real part at 32 + 8 + 2 = 42 and its imaginary part at 46.
      ASSERT_EQ(block[2 * size_t(r) * columns + 8 * (c / 4) + c % 4], re[at]);
      ASSERT_EQ(block[2 * size_t(r) * columns + 8 * (c / 4) + c % 4 + 4], im[at]);
    }
  }
}

// A record built by InitAlloc, released at the end of the scope.
struct Spec {
  FFTSpec_R_32f* spec = nullptr;
  // EXPECT is used because the fatal assertions contain a return statement and cannot be used in a
  // constructor. After a failed InitAlloc the construction therefore continues, and the destructor
  // skips a null spec.
  Spec(int order, int flag) { EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, order, flag, 0), 0); }
  ~Spec() {
    if (spec) K().ippsFFTFree_R_32f(spec);
  }
};

const int kFlags[] = {YVec::kFftNoDivision, YVec::kFftDivForwardByN, YVec::kFftDivInverseByN, YVec::kFftDivBySqrtN};

// Together with InverseFactor and the N of an unscaled round trip this predicts what forward plus
// inverse returns: N times x with no division, and x itself for the other three flags.
double ForwardFactor(int flag, int64_t N) {
  if (flag == YVec::kFftDivForwardByN) return 1.0 / double(N);
  if (flag == YVec::kFftDivBySqrtN) return 1.0 / std::sqrt(double(N));
  return 1.0;
}
double InverseFactor(int flag, int64_t N) {
  if (flag == YVec::kFftDivInverseByN) return 1.0 / double(N);
  if (flag == YVec::kFftDivBySqrtN) return 1.0 / std::sqrt(double(N));
  return 1.0;
}

// For every order and flag: the double-precision spectrum, the generic
// build's result, forward then inverse giving x times the flag's factor, in
// place identical to out of place, sources untouched, float-aligned arrays
// identical to aligned ones, with the caller's and with an own work area.
void CheckRealTransform(int order, int flag, double tolerance) {
  SCOPED_TRACE(::testing::Message() << "order " << order << " flag " << flag);
  const int64_t N = int64_t(1) << order;
  Spec mine(order, flag);
  ASSERT_NE(mine.spec, nullptr);
  FFTSpec_R_32f* px = nullptr;
  ASSERT_EQ(px_ippsFFTInitAlloc_R_32f(&px, order, flag, 0), 0);
  int32_t bufSize = -1;
  ASSERT_EQ(K().ippsFFTGetBufSize_R_32f(mine.spec, &bufSize), 0);
  // One byte more than requested, so that the forward call can be given an odd address and still
  // have bufSize bytes behind it. The inverse call gets the start of the same memory.
  std::vector<uint8_t> buffer(size_t(bufSize) + 1);

  yfftref::Rng rng{uint32_t(order * 8 + flag)};
  const std::vector<float> x = rng.Floats(size_t(N));
  Buffer src(N), out(N), back(N);
  std::memcpy(src.get(), x.data(), N * sizeof(float));
  ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(src.get(), out.get(), mine.spec, buffer.data() + 1), 0);
  EXPECT_EQ(0, std::memcmp(src.get(), x.data(), N * sizeof(float))) << "source written";

  std::vector<double> want = yfftref::PermOf(x);
  for (double& v : want) v *= ForwardFactor(flag, N);
  EXPECT_LT(yfftref::RelativeError(out.get(), want, size_t(N)), tolerance);
  std::vector<float> generic(N);
  ASSERT_EQ(px_ippsFFTFwd_RToPerm_32f(x.data(), generic.data(), px, nullptr), 0);
  EXPECT_LT(yfftref::RelativeError(out.get(), generic, size_t(N)), tolerance) << "against the generic build";

  // This run changes three things at once: source and destination coincide, the array is 4 bytes
  // off alignment, and a null buffer makes the transform obtain its own work area. The bits must
  // not change.
  Buffer inPlace(N, 1);
  std::memcpy(inPlace.get(), x.data(), N * sizeof(float));
  ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(inPlace.get(), inPlace.get(), mine.spec, nullptr), 0);
  EXPECT_EQ(0, std::memcmp(inPlace.get(), out.get(), N * sizeof(float))) << "in place";

  // Kept for two purposes: to show that the inverse leaves its source alone, and to feed the
  // generic inverse with exactly the same spectrum.
  const std::vector<float> spectrum(out.get(), out.get() + N);
  ASSERT_EQ(K().ippsFFTInv_PermToR_32f(out.get(), back.get(), mine.spec, buffer.data()), 0);
  EXPECT_EQ(0, std::memcmp(out.get(), spectrum.data(), N * sizeof(float))) << "spectrum written";
  // At order 3 with division on the forward side this is 8 * 1/8 * 1 = 1, and without division it
  // is 8.
  const double factor = double(N) * ForwardFactor(flag, N) * InverseFactor(flag, N);
  std::vector<double> wantBack(N);
  for (int64_t i = 0; i < N; ++i) wantBack[i] = factor * x[i];
  EXPECT_LT(yfftref::RelativeError(back.get(), wantBack, size_t(N)), tolerance) << "round trip";
  ASSERT_EQ(px_ippsFFTInv_PermToR_32f(spectrum.data(), generic.data(), px, nullptr), 0);
  EXPECT_LT(yfftref::RelativeError(back.get(), generic, size_t(N)), tolerance) << "generic inverse";
  // inPlace still holds the spectrum from the in-place forward call, so this completes a round
  // trip within one array.
  ASSERT_EQ(K().ippsFFTInv_PermToR_32f(inPlace.get(), inPlace.get(), mine.spec, nullptr), 0);
  EXPECT_EQ(0, std::memcmp(inPlace.get(), back.get(), N * sizeof(float))) << "inverse in place";
  px_ippsFFTFree_R_32f(px);
}

TEST_P(FftSsse3Builds, RealTransformEveryOrderAndFlag) {
  // The range runs from the single-value transform to order 19, the first order in
  // LargeDecompositionSizes, so the blocked path is covered by real data as well as by its sizes.
  for (int order = 0; order <= 19; ++order) {
    for (int flag : kFlags) CheckRealTransform(order, flag, 2e-6);
  }
}

TEST_P(FftSsse3Builds, RealTransformSizes) {
  struct Case {
    int order;
    int32_t spec, init, work;
  };
  // For orders 7 to 18 the listed work sizes are 4N + 32 bytes, for example 128 * 4 + 32 = 544,
  // and at order 19 the need falls to 131104. The nonzero init sizes, from order 11 on, are N + 64
  // bytes: 2048 + 64 = 2112.
  const Case cases[] = {{0, 116, 0, 0},          {4, 116, 0, 0},           {5, 256, 0, 0},
                        {6, 384, 0, 0},          {7, 1280, 0, 544},        {10, 8896, 0, 4128},
                        {11, 17600, 2112, 8224}, {12, 35008, 4160, 16416}, {18, 2228416, 262208, 1048608},
                        {19, 4587712, 524352, 131104}, {26, 571474112, 67108928, 1048608}};
  // Where the builds decompose differently (SizesOf): the work sizes.
  const Case ssse3[] = {{23, 71434432, 8388672, 262176}, {27, 1143079104, 134217792, 262176}};
  const Case sse41[] = {{23, 71434432, 8388672, 131104}, {27, 1143079104, 134217792, 131104}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (SizesOf(GetParam()) == 0) {
    all.insert(all.end(), std::begin(ssse3), std::end(ssse3));
  } else {
    all.insert(all.end(), std::begin(sse41), std::end(sse41));
  }
  for (const Case& c : all) {
    int32_t spec = -1, init = -1, work = -1;
    ASSERT_EQ(K().ippsFFTGetSize_R_32f(c.order, 8, 1, &spec, &init, &work), 0) << c.order;
    EXPECT_EQ(spec, c.spec) << c.order;
    EXPECT_EQ(init, c.init) << c.order;
    EXPECT_EQ(work, c.work) << c.order;
  }
}

TEST_P(FftSsse3Builds, RealTransformRefusals) {
  int32_t a, b, c;
  struct SizeCase {
    int order, flag;
    bool nullOut;
    int32_t status;
  };
  // The combined errors fix the order of the checks. Order 31 with a null output gives -15, so
  // that order is refused before the pointer is looked at. Order 28 with flag 3 gives -16, so the
  // flag is judged before the limit that refuses 28 with a valid flag.
  const SizeCase sizeCases[] = {{-1, 8, false, -15}, {31, 8, true, -15}, {28, 8, false, -15},
                                {28, 3, false, -16}, {5, 3, false, -16}, {5, 8, true, -8}};
  for (const SizeCase& s : sizeCases) {
    EXPECT_EQ(K().ippsFFTGetSize_R_32f(s.order, s.flag, 0, s.nullOut ? nullptr : &a, &b, &c), s.status)
        << s.order << " " << s.flag;
  }
  FFTSpec_R_32f* spec = nullptr;
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(nullptr, 5, 8, 0), -8);
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, 28, 8, 0), -15);
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, 5, 3, 0), -16);

  // Caller memory: a bad flag and a missing init buffer leave an unusable record.
  std::vector<uint8_t> memory(17600 + 64);
  float data[2048] = {};
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 5, 3, 0, memory.data(), nullptr), -16);
  FFTSpec_R_32f* header = reinterpret_cast<FFTSpec_R_32f*>(AlignPtrForTest(memory.data()));
  // The header address is computed by hand because Init failed, so spec cannot be relied on to
  // name the record. A transform given this record must answer -17 instead of running.
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(data, data, header, nullptr), -17);
  // Order 11 needs an init buffer of 2112 bytes, so a null one is an error. Order 10 needs none,
  // and the same null argument is accepted two calls later.
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 11, 8, 0, memory.data(), nullptr), -8);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(data, data, header, nullptr), -17);
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 10, 8, 0, memory.data(), nullptr), 0);
  EXPECT_EQ(spec, header);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(nullptr, data, spec, nullptr), -8);
  EXPECT_EQ(K().ippsFFTInv_PermToR_32f(data, nullptr, spec, nullptr), -8);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(data, data, nullptr, nullptr), -8);
  EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(spec, nullptr), -8);
  EXPECT_EQ(K().ippsFFTFree_R_32f(spec), 0);  // caller memory: only invalidated
  // The first release marked the record invalid, so the second release and the size query both see
  // an unusable record and return -17.
  EXPECT_EQ(K().ippsFFTFree_R_32f(spec), -17);
  EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(spec, &a), -17);
  EXPECT_EQ(K().ippsFFTFree_R_32f(nullptr), -8);

  // An owned record released twice: the second release touches nothing.
  ASSERT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, 12, 8, 0), 0);
  EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(spec, &a), 0);
  EXPECT_EQ(a, 16416);
  EXPECT_EQ(K().ippsFFTFree_R_32f(spec), 0);
  EXPECT_EQ(K().ippsFFTFree_R_32f(spec), -17);
}

// Constant and alternating inputs give their single spectral lines.
TEST_P(FftSsse3Builds, RealTransformSpecialInputs) {
  // The list mixes short orders with longer ones. All calls are in place and use a null work
  // buffer.
  for (int order : {2, 4, 5, 6, 7, 12}) {
    SCOPED_TRACE(order);
    const int N = 1 << order;
    Spec s(order, YVec::kFftNoDivision);
    std::vector<float> c(N, 0.5f), alt(N);
    for (int i = 0; i < N; ++i) alt[i] = (i % 2 == 0) ? 1.0f : -1.0f;
    ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(c.data(), c.data(), s.spec, nullptr), 0);
    ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(alt.data(), alt.data(), s.spec, nullptr), 0);
    // The constant's sum N * 0.5 is exact. The alternating input is the wave at N/2, so its line
    // of height N appears in float 1 of the packed spectrum, which is why index 1 is left out of
    // the zero check on alt below.
    EXPECT_EQ(c[0], 0.5f * N);
    EXPECT_EQ(alt[1], float(N));
    for (int i = 1; i < N; ++i) ASSERT_NEAR(c[i], 0.0f, 1e-5f * N) << i;
    for (int i = 0; i < N; ++i) {
      if (i != 1) {
        ASSERT_NEAR(alt[i], 0.0f, 1e-5f * N) << i;
      }
    }
  }
}

// With the build selected, the dispatched entry points reach it: the
// in-place forms give the bits of its out-of-place transforms, and records,
// buffer sizes and releases go through it.
TEST_P(FftSsse3Builds, DispatcherReachesTheBuild) {
  const int32_t saved = ippJumpIndexForMergedLibs;
  // The test parameter doubles as the dispatcher's index, so the calls without K() are expected to
  // land in the same build that K() refers to.
  ippJumpIndexForMergedLibs = GetParam();
  for (int order = 0; order <= 16; ++order) {
    SCOPED_TRACE(order);
    const int N = 1 << order;
    FFTSpec_R_32f* spec = nullptr;
    ASSERT_EQ(ippsFFTInitAlloc_R_32f(&spec, order, YVec::kFftDivBySqrtN, 1), 0);
    int32_t size = -1;
    ASSERT_EQ(ippsFFTGetBufSize_R_32f(spec, &size), 0);
    int32_t specSize, initSize, workSize;
    ASSERT_EQ(K().ippsFFTGetSize_R_32f(order, 4, 1, &specSize, &initSize, &workSize), 0);
    EXPECT_EQ(size, workSize);
    yfftref::Rng rng{uint32_t(order)};
    const std::vector<float> x = rng.Floats(size_t(N));
    // The rounding up to whole floats always leaves at least size bytes, 137 floats or 548 bytes
    // for 544, and the buffer is not empty even when the size is 0.
    std::vector<float> want(N), data = x, buffer(size_t(size) / 4 + 1);
    ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(x.data(), want.data(), spec, nullptr), 0);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(data.data(), spec, reinterpret_cast<uint8_t*>(buffer.data())), 0);
    EXPECT_EQ(data, want);
    ASSERT_EQ(K().ippsFFTInv_PermToR_32f(data.data(), want.data(), spec, nullptr), 0);
    ASSERT_EQ(ippsFFTInv_PermToR_32f_I(data.data(), spec, nullptr), 0);
    EXPECT_EQ(data, want);
    // With the square-root flag each direction divides by sqrt(N), so the round trip returns x
    // without a further factor.
    EXPECT_LT(yfftref::RelativeError(data, x, size_t(N)), 2e-6);
    EXPECT_EQ(ippsFFTFree_R_32f(spec), 0);
    EXPECT_EQ(ippsFFTFree_R_32f(spec), -17);
  }
  ippJumpIndexForMergedLibs = saved;
}

// Split-plane engines give the interleaved engines' values bit for bit.
TEST_P(FftSsse3Builds, SplitPlaneEnginesMatchInterleavedOnes) {
  for (int bits : {3, 4, 5, 6, 7, 12, 13}) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "n 2^" << bits << (inverse ? " inverse" : " forward"));
      const int n = 1 << bits;
      const Base base = BaseFor(bits + 1);
      Buffer tw(2 * size_t(n) + 8), work(2 * size_t(n)), ref(2 * size_t(n));
      K().ipps_initTabTwd_L1_32f(bits, base.table, base.order, tw.get());
      const std::vector<int32_t> rev = NormalBitRevTable(bits);
      yfftref::Rng rng{uint32_t(bits * 3)};
      const std::vector<float> x = rng.Floats(2 * size_t(n));
      (inverse ? K().ipps_cRadix4InvNorm_32fc : K().ipps_cRadix4FwdNorm_32fc)(x.data(), ref.get(), n, tw.get(),
                                                                           rev.data(), work.get());
      // The real destination gets one extra float and is used from element 1, which gives the two
      // output planes different alignments. The check below reads dre with the same shift.
      std::vector<float> re(n), im(n), dre(n + 1), dim(n);
      for (int i = 0; i < n; ++i) {
        re[i] = x[2 * i];
        im[i] = x[2 * i + 1];
      }
      (inverse ? K().ipps_crRadix4InvNorm_32f : K().ipps_crRadix4FwdNorm_32f)(re.data(), im.data(), dre.data() + 1,
                                                                           dim.data(), n, tw.get(), rev.data(),
                                                                           work.get());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(dre[i + 1], ref[2 * i]) << i;
        ASSERT_EQ(dim[i], ref[2 * i + 1]) << i;
      }
      if (n < 32) continue;
      // The planes are refilled because the next engine works in place on bit-reversed input. Its
      // natural-order output is then compared with the same interleaved reference.
      for (int p = 0; p < n; ++p) {
        const uint32_t j = yfftref::ReverseBits(uint32_t(p), bits);
        re[p] = x[2 * j];
        im[p] = x[2 * j + 1];
      }
      (inverse ? K().ipps_crRadix4Inv_32f : K().ipps_crRadix4Fwd_32f)(re.data(), im.data(), n, tw.get(), work.get());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(re[i], ref[2 * i]) << i;
        ASSERT_EQ(im[i], ref[2 * i + 1]) << i;
      }
    }
  }
}

// Two core calls and the last stage give the 4q-point transform; each half of
// a core's result is the natural-order engine's transform of x[4r + h]; the
// in-place and split-plane cores give the same bits.
TEST_P(FftSsse3Builds, MultiBlockCores) {
  for (int L : {5, 6, 11}) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "q 2^" << L << (inverse ? " inverse" : " forward"));
      const int q = 1 << L;
      const int sign = inverse ? +1 : -1;
      const Base base = BaseFor(L + 1);
      // Z and out hold 4q complex values. The work area is 4q floats, twice what a single q-point
      // engine is given, since a core call transforms two sequences.
      Buffer tw(2 * size_t(q) + 8), work(4 * size_t(q)), Z(8 * size_t(q)), out(8 * size_t(q));
      K().ipps_initTabTwd_L1_32f(L, base.table, base.order, tw.get());
      const std::vector<int32_t> rev = NormalBitRevTable(L);
      LastStageFixture f(q, sign, uint32_t(L));
      auto core = inverse ? K().ipps_cFftInv_CoreMT_32fc : K().ipps_cFftFwd_CoreMT_32fc;
      core(f.x.data(), Z.get(), q, tw.get(), rev.data(), work.get());
      // Starting two complex values later makes the second call transform residues 2 and 3, and
      // its output goes behind the 4q floats of the first. Z then holds the quarters in the order
      // 0, 1, 2, 3 that the last stage expects.
      core(f.x.data() + 4, Z.get() + 4 * size_t(q), q, tw.get(), rev.data(), work.get());
      (inverse ? K().ipps_cFftInv_Fact4_Last_32fc : K().ipps_cFftFwd_Fact4_Last_32fc)(Z.get(), out.get(), q, q,
                                                                                  f.twiddles.get());
      EXPECT_LT(yfftref::RelativeError(out.get(), f.Want(sign), 8 * size_t(q)), 1e-6);

      for (int h = 0; h < 2; ++h) {
        std::vector<float> part(2 * size_t(q));
        for (int r = 0; r < q; ++r) {
          part[2 * r] = f.x[2 * (4 * r + h)];
          part[2 * r + 1] = f.x[2 * (4 * r + h) + 1];
        }
        Buffer ref(2 * size_t(q));
        (inverse ? K().ipps_cRadix4InvNorm_32fc : K().ipps_cRadix4FwdNorm_32fc)(part.data(), ref.get(), q, tw.get(),
                                                                             rev.data(), work.get());
        for (int k = 0; k < q; ++k) {
          const int e = h * q + k;
          ASSERT_EQ(Z[8 * (e / 4) + e % 4], ref[2 * k]) << h << " " << k;
          ASSERT_EQ(Z[8 * (e / 4) + e % 4 + 4], ref[2 * k + 1]) << h << " " << k;
        }
      }

      // The buffer is sized for the input, which spans all 4q complex values although the core
      // takes residues 0 and 1. The output is half as long, so the comparison covers 4q floats.
      Buffer same(8 * size_t(q));
      std::memcpy(same.get(), f.x.data(), 8 * size_t(q) * sizeof(float));
      core(same.get(), same.get(), q, tw.get(), rev.data(), work.get());
      EXPECT_EQ(0, std::memcmp(same.get(), Z.get(), 4 * size_t(q) * sizeof(float))) << "in place";

      std::vector<float> re(4 * size_t(q)), im(4 * size_t(q));
      for (int i = 0; i < 4 * q; ++i) {
        re[i] = f.x[2 * i];
        im[i] = f.x[2 * i + 1];
      }
      // The split-plane core takes no work argument, and its output is one quad-split area that
      // must match the first half of Z, not two planes.
      Buffer area(4 * size_t(q));
      (inverse ? K().ipps_crFftInv_CoreMT_32f : K().ipps_crFftFwd_CoreMT_32f)(re.data(), im.data(), area.get(), q,
                                                                           tw.get(), rev.data());
      EXPECT_EQ(0, std::memcmp(area.get(), Z.get(), 4 * size_t(q) * sizeof(float))) << "split planes";
    }
  }
}

// Refused allocations: InitAlloc releases what it took and reports -9; a
// transform without a work buffer reports -9 and leaves the data alone.
TEST_P(FftSsse3Builds, AllocationFailures) {
  struct Case {
    int order;
    int32_t grants;
  };
  // The second number is how many allocations succeed before one is refused. Order 12 is tried
  // with 0 and with 1 because it has a nonzero init size as well as a record; the second case
  // makes InitAlloc fail after it already holds memory.
  const Case cases[] = {{5, 0}, {12, 0}, {12, 1}};
  for (const Case& c : cases) {
    FFTSpec_R_32f* spec = nullptr;
    YVec::FailAllocationsAfter(c.grants);
    EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, c.order, 8, 0), -9) << c.order << " " << c.grants;
    // -1 lifts the limit again. This has to happen before Spec is constructed below, since its
    // constructor expects the allocation to succeed.
    YVec::FailAllocationsAfter(-1);
    EXPECT_EQ(spec, nullptr);
  }
  Spec s(12, YVec::kFftNoDivision);
  std::vector<float> data(4096, 1.0f);
  YVec::FailAllocationsAfter(0);
  // Order 12 needs 16416 bytes of work memory, so a null buffer forces an allocation, which is
  // refused here. The data is passed in place so that any partial transform would show up in the
  // final check for ones.
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(data.data(), data.data(), s.spec, nullptr), -9);
  EXPECT_EQ(K().ippsFFTInv_PermToR_32f(data.data(), data.data(), s.spec, nullptr), -9);
  YVec::FailAllocationsAfter(-1);
  for (float v : data) ASSERT_EQ(v, 1.0f);
}
}  // namespace
