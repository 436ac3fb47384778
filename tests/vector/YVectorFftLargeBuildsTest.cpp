// The long complex transforms and their steps: the column passes and block
// moves that the SSE2 sources and the SSSE3 sources both have, the last
// stages, cores and blocked decomposition of the SSSE3 sources, and the
// transforms on the generic build's record that the generic build and the
// SSSE3 sources have: one suite per family over the builds that have it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vector/YFftBuilds.h"
#include "tests/vector/YFftReference.h"
#include "vector/YFftLarge.h"
#include "vector/YFftTables.h"

using namespace yfftref;

namespace {

// Floats at a 32-byte boundary plus `offset` floats, with guard space behind.
class Buffer {
 public:
  explicit Buffer(size_t count, size_t offset = 0) : raw_(count + offset + 64, 0.0f) {
    p_ = reinterpret_cast<float*>(YFft::AlignUp32(raw_.data())) + offset;
  }
  float* get() { return p_; }
  float& operator[](size_t i) { return p_[i]; }

 private:
  std::vector<float> raw_;
  float* p_;
};

// The plain bit-reversal table: t[k] = 2 rev(k) over bits-2 bits, then 0.
std::vector<int32_t> NormalBitRevTable(int bits) {
  const int64_t n = int64_t(1) << bits;
  std::vector<int32_t> t(n / 4 + 1, 0);
  for (int64_t k = 0; k < n / 4; ++k) t[k] = int32_t(2 * ReverseBits(uint32_t(k), bits - 2));
  return t;
}

// Quarter transforms of x[4r+j] in quad-split layout and the twiddle entries
// of a last stage of length 4q.
struct LastStageFixture {
  int q;
  std::vector<float> x;  // 4q complex, interleaved
  Buffer quarters;
  Buffer twiddles;

  LastStageFixture(int q_, int sign, uint32_t seed) : q(q_), quarters(8 * q_), twiddles(6 * q_) {
    Rng rng(seed);
    x = rng.Floats(8 * size_t(q));
    for (int j = 0; j < 4; ++j) {
      std::vector<Complex> part(q);
      for (int r = 0; r < q; ++r) part[r] = Complex(x[2 * (4 * r + j)], x[2 * (4 * r + j) + 1]);
      const std::vector<Complex> Y = Dft(part, sign);
      for (int k = 0; k < q; ++k) {
        const int e = j * q + k;
        quarters[8 * (e / 4) + e % 4] = float(Y[k].real());
        quarters[8 * (e / 4) + e % 4 + 4] = float(Y[k].imag());
      }
    }
    for (int k = 0; k < q; ++k) {
      for (int m = 1; m <= 3; ++m) {
        const double angle = 2.0 * M_PI * double(m * k) / double(4 * q);
        twiddles[24 * (k / 4) + 8 * (m - 1) + k % 4] = float(std::cos(angle));
        twiddles[24 * (k / 4) + 8 * (m - 1) + 4 + k % 4] = float(-std::sin(angle));
      }
    }
  }

  std::vector<double> Want(int sign) const {
    return Interleave(Dft(FromInterleaved(x.data(), 4 * size_t(q)), sign));
  }
};

// ---------------------------------------------------------------------------
// Column passes and block moves: the four processor builds.

class FftColumnBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftColumnBuilds, ::testing::ValuesIn(YFftBuilds::Simd()), YVecBuilds::ParamName);

// A radix-4 column stage on quarters in residue order 0, 2, 1, 3 and a
// radix-2 stage on two halves give the longer transform; the twiddle records
// restart for every block.
TEST_P(FftColumnBuilds, ColumnStages) {
  for (int q : {4, 16, 64}) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "q " << q << (inverse ? " inverse" : " forward"));
      const int sign = inverse ? +1 : -1;
      LastStageFixture f(q, sign, uint32_t(3 * q));
      const std::vector<double> want = f.Want(sign);
      const size_t floats = 8 * size_t(q);
      // Two blocks: the same quarters twice, in residue order 0, 2, 1, 3.
      Buffer blocks(2 * floats), out(2 * floats);
      const int order[4] = {0, 2, 1, 3};
      for (int b = 0; b < 2; ++b) {
        for (int j = 0; j < 4; ++j) {
          std::memcpy(blocks.get() + b * floats + 2 * size_t(j) * q, f.quarters.get() + 2 * size_t(order[j]) * q,
                      2 * size_t(q) * sizeof(float));
        }
      }
      (inverse ? M().ipps_cFftInv_Fact4_32fc : M().ipps_cFftFwd_Fact4_32fc)(blocks.get(), out.get(), q, 2,
                                                                        f.twiddles.get());
      for (int b = 0; b < 2; ++b) {
        std::vector<float> inter(floats);
        for (int p = 0; p < 4 * q; ++p) {
          inter[2 * p] = out[b * floats + 8 * (p / 4) + p % 4];
          inter[2 * p + 1] = out[b * floats + 8 * (p / 4) + p % 4 + 4];
        }
        EXPECT_LT(RelativeError(inter, want, floats), 1e-6) << "block " << b;
      }

      // Radix 2: halves are the transforms of the even and odd values.
      const int L = 2 * q;
      Rng rng{uint32_t(L)};
      const std::vector<float> x = rng.Floats(4 * size_t(L));
      Buffer halves(4 * size_t(L)), tw(2 * size_t(L)), res(4 * size_t(L));
      for (int h = 0; h < 2; ++h) {
        std::vector<Complex> part(L);
        for (int r = 0; r < L; ++r) part[r] = Complex(x[2 * (2 * r + h)], x[2 * (2 * r + h) + 1]);
        const std::vector<Complex> Y = Dft(part, sign);
        for (int k = 0; k < L; ++k) {
          const int e = h * L + k;
          halves[8 * (e / 4) + e % 4] = float(Y[k].real());
          halves[8 * (e / 4) + e % 4 + 4] = float(Y[k].imag());
        }
      }
      for (int k = 0; k < L; ++k) {
        tw[8 * (k / 4) + k % 4] = float(std::cos(2 * M_PI * k / (2.0 * L)));
        tw[8 * (k / 4) + k % 4 + 4] = float(-std::sin(2 * M_PI * k / (2.0 * L)));
      }
      (inverse ? M().ipps_cFftInv_Fact2_32fc : M().ipps_cFftFwd_Fact2_32fc)(halves.get(), res.get(), L, 1, tw.get());
      const std::vector<double> want2 =
          Interleave(Dft(FromInterleaved(x.data(), 2 * size_t(L)), sign));
      std::vector<float> inter(4 * size_t(L));
      for (int p = 0; p < 2 * L; ++p) {
        inter[2 * p] = res[8 * (p / 4) + p % 4];
        inter[2 * p + 1] = res[8 * (p / 4) + p % 4 + 4];
      }
      EXPECT_LT(RelativeError(inter, want2, inter.size()), 1e-6);
    }
  }
}

// Gathering rows into a block and scattering them back restores them; the
// interleaving scatter turns quad-split groups into value pairs.
TEST_P(FftColumnBuilds, BlockMoves) {
  const int stride = 40, rows = 3, columns = 16;
  Rng rng{5};
  const std::vector<float> matrix = rng.Floats(2 * size_t(stride) * rows);
  Buffer block(2 * size_t(rows) * columns);
  M().ipps_cFft_BlkMerge_32fc(matrix.data() + 2, block.get(), stride, rows, columns);
  std::vector<float> back(matrix.size(), 0.0f), inter(matrix.size(), 0.0f);
  M().ipps_cFft_BlkSplit_32fc(back.data() + 2, block.get(), stride, rows, columns, 0);
  M().ipps_cFft_BlkSplit_32fc(inter.data() + 2, block.get(), stride, rows, columns, 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2 * columns; ++c) {
      const size_t at = 2 + 2 * size_t(r) * stride + c;
      ASSERT_EQ(back[at], matrix[at]) << r << " " << c;
      // Float c of the row is lane c % 4 of a group's real (c % 8 < 4) or imaginary half.
      const int value = 4 * (c / 8) + c % 4, part = (c % 8) / 4;
      ASSERT_EQ(inter[2 + 2 * size_t(r) * stride + 2 * value + part], matrix[at]) << r << " " << c;
    }
  }
}

// ---------------------------------------------------------------------------
// Last stages, cores and the blocked decomposition: the SSSE3 sources.

class FftLargeSsse3Builds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftLargeSsse3Builds, ::testing::ValuesIn(YFftBuilds::Ssse3Sources()),
                         YVecBuilds::ParamName);

TEST_P(FftLargeSsse3Builds, LastStagesJoinFourQuarters) {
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
    auto interleaved = c.inverse ? M().ipps_cFftInv_Fact4_Last_32fc : M().ipps_cFftFwd_Fact4_Last_32fc;
    auto planes = c.inverse ? M().ipps_crFftInv_Fact4_Last_32f : M().ipps_crFftFwd_Fact4_Last_32f;

    Buffer whole(floats);
    interleaved(f.quarters.get(), whole.get(), c.q, c.q, f.twiddles.get());
    EXPECT_LT(RelativeError(whole.get(), want, floats), 1e-6);

    // An 8-byte aligned destination, and the k range in two halves.
    Buffer shifted(floats, 2);
    if (c.q >= 8) {
      const int half = c.q / 2;
      interleaved(f.quarters.get(), shifted.get(), c.q, half, f.twiddles.get());
      interleaved(f.quarters.get() + 2 * half, shifted.get() + 2 * half, c.q, half, f.twiddles.get() + 24 * (half / 4));
    } else {
      interleaved(f.quarters.get(), shifted.get(), c.q, c.q, f.twiddles.get());
    }
    EXPECT_EQ(0, std::memcmp(shifted.get(), whole.get(), floats * sizeof(float)));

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

// Two core calls and the last stage give the 4q-point transform; each half of
// a core's result is the natural-order engine's transform of x[4r + h]; the
// in-place and split-plane cores give the same bits.
TEST_P(FftLargeSsse3Builds, MultiBlockCores) {
  for (int L : {5, 6, 11}) {
    for (bool inverse : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "q 2^" << L << (inverse ? " inverse" : " forward"));
      const int q = 1 << L;
      const int sign = inverse ? +1 : -1;
      const FftSine base(M(), L + 1);
      Buffer tw(2 * size_t(q) + 8), work(4 * size_t(q)), Z(8 * size_t(q)), out(8 * size_t(q));
      M().ipps_initTabTwd_L1_32f(L, base.table, base.order, tw.get());
      const std::vector<int32_t> rev = NormalBitRevTable(L);
      LastStageFixture f(q, sign, uint32_t(L));
      auto core = inverse ? M().ipps_cFftInv_CoreMT_32fc : M().ipps_cFftFwd_CoreMT_32fc;
      core(f.x.data(), Z.get(), q, tw.get(), rev.data(), work.get());
      core(f.x.data() + 4, Z.get() + 4 * size_t(q), q, tw.get(), rev.data(), work.get());
      (inverse ? M().ipps_cFftInv_Fact4_Last_32fc : M().ipps_cFftFwd_Fact4_Last_32fc)(Z.get(), out.get(), q, q,
                                                                                  f.twiddles.get());
      EXPECT_LT(RelativeError(out.get(), f.Want(sign), 8 * size_t(q)), 1e-6);

      for (int h = 0; h < 2; ++h) {
        std::vector<float> part(2 * size_t(q));
        for (int r = 0; r < q; ++r) {
          part[2 * r] = f.x[2 * (4 * r + h)];
          part[2 * r + 1] = f.x[2 * (4 * r + h) + 1];
        }
        Buffer ref(2 * size_t(q));
        (inverse ? M().ipps_cRadix4InvNorm_32fc : M().ipps_cRadix4FwdNorm_32fc)(part.data(), ref.get(), q, tw.get(),
                                                                             rev.data(), work.get());
        for (int k = 0; k < q; ++k) {
          const int e = h * q + k;
          ASSERT_EQ(Z[8 * (e / 4) + e % 4], ref[2 * k]) << h << " " << k;
          ASSERT_EQ(Z[8 * (e / 4) + e % 4 + 4], ref[2 * k + 1]) << h << " " << k;
        }
      }

      Buffer same(8 * size_t(q));
      std::memcpy(same.get(), f.x.data(), 8 * size_t(q) * sizeof(float));
      core(same.get(), same.get(), q, tw.get(), rev.data(), work.get());
      EXPECT_EQ(0, std::memcmp(same.get(), Z.get(), 4 * size_t(q) * sizeof(float))) << "in place";

      std::vector<float> re(4 * size_t(q)), im(4 * size_t(q));
      for (int i = 0; i < 4 * q; ++i) {
        re[i] = f.x[2 * i];
        im[i] = f.x[2 * i + 1];
      }
      Buffer area(4 * size_t(q));
      (inverse ? M().ipps_crFftInv_CoreMT_32f : M().ipps_crFftFwd_CoreMT_32f)(re.data(), im.data(), area.get(), q,
                                                                           tw.get(), rev.data());
      EXPECT_EQ(0, std::memcmp(area.get(), Z.get(), 4 * size_t(q) * sizeof(float))) << "split planes";
    }
  }
}

// The same between two float planes and a quad-split block.
TEST_P(FftLargeSsse3Builds, PlaneBlockMoves) {
  const int stride = 40, rows = 3, columns = 16;
  Rng rng{6};
  Buffer block(2 * size_t(rows) * columns);
  std::vector<float> re = rng.Floats(size_t(stride) * rows), im = rng.Floats(size_t(stride) * rows);
  M().ipps_crFft_BlkMerge_32f(re.data() + 1, im.data() + 1, block.get(), stride, rows, columns);
  std::vector<float> re2(re.size(), 0.0f), im2(im.size(), 0.0f);
  M().ipps_crFft_BlkSplit_32f(re2.data() + 1, im2.data() + 1, block.get(), stride, rows, columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const size_t at = 1 + size_t(r) * stride + c;
      ASSERT_EQ(re2[at], re[at]);
      ASSERT_EQ(im2[at], im[at]);
      ASSERT_EQ(block[2 * size_t(r) * columns + 8 * (c / 4) + c % 4], re[at]);
      ASSERT_EQ(block[2 * size_t(r) * columns + 8 * (c / 4) + c % 4 + 4], im[at]);
    }
  }
}

// The blocked decomposition's sizes make up the record and work sizes of
// real orders 19 to 27 with the bit-reversal area and recombination tables.
TEST_P(FftLargeSsse3Builds, LargeDecompositionSizes) {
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
  const int column = GetParam() == YVec::kBuildSse41 ? 1 : 0;
  auto align = [](int64_t x) { return (x + 31) & ~int64_t(31); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const int64_t N = int64_t(1) << c.order, d = N / 2;
    int32_t spec = -1, init = -1, work = -1;
    M().ipps_getSizesTwd_Large_32f(c.order - 1, &spec, &init, &work);
    EXPECT_EQ(int64_t(spec) + align(d + 4) + 2 * align(2 * N) + 128, c.spec[column]);
    EXPECT_EQ(init, 0);
    EXPECT_EQ(int64_t(work) + 32, c.work[column]);
  }
}

// ---------------------------------------------------------------------------
// The long complex transforms on the generic build's record: the generic
// build and the SSSE3 sources.

class FftLargeBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftLargeBuilds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildGeneric, YVec::kBuildSsse3,
                                                                   YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

// The rule where they differ: the lengths at which a build's method changes.
// The generic build runs 2^11 and 2^12 points blocked and longer ones four-
// step, over radix-4 runs and from 2^21 over blocked runs; the SSSE3
// sources run their blocked decomposition from 2^18
// (vector/simd/ssse3up/fft/YSimdQuadFft.h).
std::vector<int> LargeLengths(int build) {
  return build == YVec::kBuildGeneric ? std::vector<int>{11, 12, 13, 14, 21} : std::vector<int>{18};
}

int64_t RoundUp32(int64_t x) { return (x + 31) & ~int64_t(31); }

// A record holding only what the large transform reads, laid out as the real
// transform lays it out, in memory of exactly the stated size.
class LargeSpec {
 public:
  LargeSpec(const FftBuild& b, int c) : b_(b), c_(c) {
    int32_t tables, scratch, work;
    b.ipps_getSizesTwd_Large_32f(c, &tables, &scratch, &work);
    queriedWork_ = work;
    const int64_t n = int64_t(1) << c;
    memory_.resize(size_t(128 + RoundUp32(n + 4) + tables));
    spec_ = reinterpret_cast<FFTSpec_R_32f*>(YFft::AlignUp32(memory_.data()));
    std::memset(spec_, 0, sizeof(FFTSpec_R_32f));
    spec_->bitReversal = sizeof(FFTSpec_R_32f);
    const FftSine sine(b, c + 1);
    std::vector<uint8_t> scratchMemory(size_t(scratch) + 32);
    uint8_t* first = YFft::AlignUp32(reinterpret_cast<uint8_t*>(spec_) + sizeof(FFTSpec_R_32f) + RoundUp32(n + 4));
    end_ = b.ipps_initTabTwd_Large_32f(spec_, c, sine.table, sine.order, first, YFft::AlignUp32(scratchMemory.data()));
    work_.resize(size_t(work) + 32);
  }
  FFTSpec_R_32f* Spec() { return spec_; }
  bool FitsItsSize() const { return end_ <= memory_.data() + memory_.size(); }
  int32_t QueriedWork() const { return queriedWork_; }
  // The work area, or null when the length needs none.
  uint8_t* Work() { return spec_->workSize > 0 ? YFft::AlignUp32(work_.data()) : nullptr; }

  std::vector<float> Run(const std::vector<float>& in, bool inverse, bool inPlace) {
    std::vector<float> out = inPlace ? in : std::vector<float>(in.size(), 0.0f);
    const float* src = inPlace ? out.data() : in.data();
    (inverse ? b_.ipps_cFftInv_Large_32fc : b_.ipps_cFftFwd_Large_32fc)(spec_, src, out.data(), c_, Work());
    return out;
  }

 private:
  const FftBuild& b_;
  int c_;
  int32_t queriedWork_;
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> work_;
  FFTSpec_R_32f* spec_;
  uint8_t* end_;
};

// Every method, both directions, in place and out of place; the record
// asks for the work area the size query gave.
TEST_P(FftLargeBuilds, MatchesTheDirectTransform) {
  for (int c : LargeLengths(GetParam())) {
    LargeSpec spec(M(), c);
    ASSERT_TRUE(spec.FitsItsSize()) << c;
    EXPECT_EQ(spec.Spec()->workSize, spec.QueriedWork()) << c;
    const size_t n = size_t(1) << c;
    for (bool inverse : {false, true}) {
      Rng rng(c * 2 + inverse);
      const std::vector<float> in = rng.Floats(2 * n);
      const std::vector<float> out = spec.Run(in, inverse, false);
      const std::vector<double> want = Interleave(Dft(FromInterleaved(in.data(), n), inverse ? +1 : -1));
      EXPECT_LT(RelativeError(out, want, 2 * n), 2e-6) << "c " << c << (inverse ? " inverse" : " forward");
      const std::vector<float> same = spec.Run(in, inverse, true);
      EXPECT_EQ(std::memcmp(same.data(), out.data(), out.size() * sizeof(float)), 0) << "c " << c;
    }
  }
}

// The factor is applied once to every value whichever method runs.
TEST_P(FftLargeBuilds, ScalingFollowsTheDirection) {
  for (int c : LargeLengths(GetParam())) {
    if (c == 21) continue;  // it scales in its blocked runs, as 2^11 and 2^12 do
    LargeSpec spec(M(), c);
    const size_t n = size_t(1) << c;
    Rng rng(c);
    const std::vector<float> in = rng.Floats(2 * n);
    const std::vector<float> plainForward = spec.Run(in, false, false);
    const std::vector<float> plainInverse = spec.Run(in, true, false);
    spec.Spec()->scale = 1.0f / float(n);
    spec.Spec()->forwardScaled = 1;
    const std::vector<float> scaledForward = spec.Run(in, false, false);
    const std::vector<float> stillPlainInverse = spec.Run(in, true, false);
    EXPECT_EQ(stillPlainInverse, plainInverse);
    for (size_t i = 0; i < 2 * n; ++i) {
      ASSERT_NEAR(scaledForward[i], plainForward[i] / float(n), 1e-6) << "c " << c << " at " << i;
    }
  }
}

// The generic build's own sizes and column table.
class FftLargeGenericBuild : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftLargeGenericBuild, ::testing::Values(YVec::kBuildGeneric), YVecBuilds::ParamName);

TEST_P(FftLargeGenericBuild, Sizes) {
  struct Case {
    int c, tables, scratch, work;
  } cases[] = {{11, 12320, 0, 0}, {12, 16416, 0, 0}, {13, 67904, 1088, 1024}, {14, 133696, 2144, 2048}};
  for (const Case& k : cases) {
    int32_t tables = -1, scratch = -1, work = -1;
    M().ipps_getSizesTwd_Large_32f(k.c, &tables, &scratch, &work);
    EXPECT_EQ(tables, k.tables) << k.c;
    EXPECT_EQ(scratch, k.scratch) << k.c;
    EXPECT_EQ(work, k.work) << k.c;
  }
  // Four-step lengths work in columns of 2^LargeSplitOrder points.
  for (int c : {13, 14, 21}) {
    int32_t tables, scratch, work;
    M().ipps_getSizesTwd_Large_32f(c, &tables, &scratch, &work);
    EXPECT_EQ(work, 32 << YFft::LargeSplitOrder(c)) << c;
  }
}

TEST_P(FftLargeGenericBuild, ColumnTableOfThirteen) {
  LargeSpec spec(M(), 13);
  const FFTSpec_R_32f* h = spec.Spec();
  const float* columns = YFft::TableAt<const float>(h, h->levelColumns[0]);
  for (int g = 0; g < 64; g += 9) {
    for (int i = 0; i < 32; ++i) {
      for (int j = 0; j < 4; ++j) {
        const double angle = -2 * M_PI * ReverseBits(i, 5) * (4 * g + j) / 8192;
        const float* v = columns + 2 * ((g * 32 + i) * 4 + j);
        ASSERT_NEAR(v[0], std::cos(angle), 1e-7) << g << " " << i << " " << j;
        ASSERT_NEAR(v[1], std::sin(angle), 1e-7) << g << " " << i << " " << j;
      }
    }
  }
  EXPECT_EQ(h->radix4 % 32, 0u);
  EXPECT_EQ(h->levelRadix4[0] % 32, 0u);
  EXPECT_EQ(h->levelColumns[0] % 32, 0u);
}

}  // namespace
