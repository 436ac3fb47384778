/*
 * Tests the long complex transforms on a hand-built specification instead of one made by the real
 * transform's own initialisation. LargeSpec asks for the sizes, lays out one aligned block, has
 * the tables built into it, and then runs either direction through Run. The tests check the stated
 * sizes, the results against a direct transform, the scaling fields and the layout of one column
 * table. The scaling test changes the shared record between runs, so its plain results have to be
 * taken first.
 */
#include "vector/YFftLarge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"

using namespace yfftref;

namespace {

int64_t RoundUp32(int64_t x) { return (x + 31) & ~int64_t(31); }

// A specification holding only what the large transform reads, laid out as
// the real transform lays it out, in memory of exactly the stated size.
class LargeSpec {
 public:
  explicit LargeSpec(int c) : c_(c) {
    int tables, scratch, work;
    px_ipps_getSizesTwd_Large_32f(c, &tables, &scratch, &work);
    const int64_t n = int64_t(1) << c;
    // The n + 4 bytes are n / 4 + 1 bit-reversal entries of four bytes. For c = 11 that is 2052,
    // rounded up to 2080, and the block is 128 + 2080 + 12320 = 14528 bytes.
    memory_.resize(size_t(128 + RoundUp32(n + 4) + tables));
    spec_ = reinterpret_cast<FFTSpec_R_32f*>(YFft::AlignUp32(memory_.data()));
    std::memset(spec_, 0, sizeof(FFTSpec_R_32f));
    // Tables are located by byte offset from the record, not by pointer; this one starts right
    // behind it. It must be set after the memset, which would clear it.
    spec_->bitReversal = sizeof(FFTSpec_R_32f);
    // The sine table is one order above c, and the same c + 1 must be passed to the table builder
    // below. It and the scratch memory last only until the constructor returns.
    std::vector<float> sine((size_t(1) << (c + 1)) / 4 + 1);
    px_ipps_initTabTwdBase_32f(c + 1, sine.data());
    std::vector<uint8_t> scratchMemory(size_t(scratch) + 32);
    uint8_t* first = YFft::AlignUp32(reinterpret_cast<uint8_t*>(spec_) + sizeof(FFTSpec_R_32f) + RoundUp32(n + 4));
    end_ = px_ipps_initTabTwd_Large_32f(spec_, c, sine.data(), c + 1, first, YFft::AlignUp32(scratchMemory.data()));
    work_.resize(size_t(work) + 32);
  }
  FFTSpec_R_32f* Spec() { return spec_; }
  bool FitsItsSize() const { return end_ <= memory_.data() + memory_.size(); }
  // The work area, or null when the length needs none.
  uint8_t* Work() { return spec_->workSize > 0 ? YFft::AlignUp32(work_.data()) : nullptr; }

  std::vector<float> Run(const std::vector<float>& in, bool inverse, bool inPlace) {
    std::vector<float> out = inPlace ? in : std::vector<float>(in.size(), 0.0f);
    // In place, the source is the copy in out, so the caller's input stays unchanged for the next
    // run.
    const float* src = inPlace ? out.data() : in.data();
    if (inverse) {
      px_ipps_cFftInv_Large_32fc(spec_, src, out.data(), c_, Work());
    } else {
      px_ipps_cFftFwd_Large_32fc(spec_, src, out.data(), c_, Work());
    }
    return out;
  }

 private:
  int c_;
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> work_;
  // Points into memory_, as end_ does, so that vector must not be resized once the constructor has
  // set them.
  FFTSpec_R_32f* spec_;
  uint8_t* end_;
};

TEST(YFftLarge, Sizes) {
  struct Case {
    int c, tables, scratch, work;
  } cases[] = {{11, 12320, 0, 0}, {12, 16416, 0, 0}, {13, 67904, 1088, 1024}, {14, 133696, 2144, 2048}};
  for (const Case& k : cases) {
    // Starting from -1 shows that an expected 0 was really written.
    int tables = -1, scratch = -1, work = -1;
    px_ipps_getSizesTwd_Large_32f(k.c, &tables, &scratch, &work);
    EXPECT_EQ(tables, k.tables) << k.c;
    EXPECT_EQ(scratch, k.scratch) << k.c;
    EXPECT_EQ(work, k.work) << k.c;
  }
}

// Blocked (11, 12), four-step over radix-4 runs (13, 14) and four-step over
// blocked runs (21): both directions, in place and out of place.
TEST(YFftLarge, MatchesTheDirectTransform) {
  for (int c : {11, 12, 13, 14, 21}) {
    LargeSpec spec(c);
    ASSERT_TRUE(spec.FitsItsSize()) << c;
    // For c = 13 the split order is 5, giving 32 << 5 = 1024 bytes.
    EXPECT_EQ(spec.Spec()->workSize, c <= 12 ? 0 : 32 << YFft::LargeSplitOrder(c)) << c;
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
TEST(YFftLarge, ScalingFollowsTheDirection) {
  for (int c : {12, 13}) {
    LargeSpec spec(c);
    const size_t n = size_t(1) << c;
    Rng rng(c);
    const std::vector<float> in = rng.Floats(2 * n);
    const std::vector<float> plainForward = spec.Run(in, false, false);
    const std::vector<float> plainInverse = spec.Run(in, true, false);
    spec.Spec()->scale = 1.0f / float(n);
    spec.Spec()->forwardScaled = 1;
    const std::vector<float> scaledForward = spec.Run(in, false, false);
    const std::vector<float> stillPlainInverse = spec.Run(in, true, false);
    // Exact equality, since setting forwardScaled must leave the inverse path untouched even
    // though scale is no longer zero.
    EXPECT_EQ(stillPlainInverse, plainInverse);
    for (size_t i = 0; i < 2 * n; ++i) {
      ASSERT_NEAR(scaledForward[i], plainForward[i] / float(n), 1e-6) << "c " << c << " at " << i;
    }
  }
}

TEST(YFftLarge, ColumnTableOfThirteen) {
  LargeSpec spec(13);
  const FFTSpec_R_32f* h = spec.Spec();
  const float* columns = YFft::TableAt<const float>(h, h->levelColumns[0]);
  // Steps of 9 sample eight of the 64 groups, the first and the last among them.
  for (int g = 0; g < 64; g += 9) {
    for (int i = 0; i < 32; ++i) {
      for (int j = 0; j < 4; ++j) {
        const double angle = -2 * M_PI * ReverseBits(i, 5) * (4 * g + j) / 8192;
        // A group holds four neighbouring columns, 4g + j, for 32 rows in bit-reversed order. For
        // g = 9, i = 1, j = 2 the entry is (289 * 4 + 2) = 1158, at float 2316, and its angle is
        // -2 pi * 16 * 38 / 8192.
        const float* v = columns + 2 * ((g * 32 + i) * 4 + j);
        ASSERT_NEAR(v[0], std::cos(angle), 1e-7) << g << " " << i << " " << j;
        ASSERT_NEAR(v[1], std::sin(angle), 1e-7) << g << " " << i << " " << j;
      }
    }
  }
  // The record itself is 32-byte aligned, so offsets that are multiples of 32 keep the tables
  // aligned too.
  EXPECT_EQ(h->radix4 % 32, 0u);
  EXPECT_EQ(h->levelRadix4[0] % 32, 0u);
  EXPECT_EQ(h->levelColumns[0] % 32, 0u);
}

}  // namespace
