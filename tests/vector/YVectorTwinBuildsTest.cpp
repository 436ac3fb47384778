// Builds that must give the same bits: the SSE4.1 build and its SSSE3 twin
// for every dispatched function but the square root, and the SSSE3 and SSE3
// real FFTs. Each case runs one function through a build's table slot and
// records every byte it writes and every status it returns; the two builds'
// records must be equal, on random lengths, misalignments and special values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/vector/YVectorDispatchedCases.h"

namespace {

using namespace YVecCases;

using YVec::kBuildSse3;
using YVec::kBuildSse41;
using YVec::kBuildSsse3;

// Lengths around the kernels' steps and blocks, and one long run.
const int32_t kLengths[] = {-1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 65, 255, 1023, 2049, 70001};

// Runs every case in both builds over the lengths at four misalignments.
void ExpectTwins(const Cases& cases, int build, int twin) {
  std::mt19937 rng(1234);
  for (int32_t len : kLengths) {
    const size_t n = static_cast<size_t>(len > 0 ? len : 1) * 2 + 8;
    for (int offset = 0; offset < 4; ++offset) {
      // Vector storage is 16-byte aligned; the offset moves off the boundary.
      std::vector<float> a = Signal(rng, n + 4), b = Signal(rng, n + 4);
      const Sample in{a.data() + offset, b.data() + offset, len, a[0]};
      for (const auto& c : cases) {
        Record mine, theirs;
        c.second(build, in, mine);
        c.second(twin, in, theirs);
        ASSERT_EQ(mine.statuses, theirs.statuses) << c.first << " len " << len << " offset " << offset;
        ASSERT_TRUE(mine.bytes == theirs.bytes) << c.first << " len " << len << " offset " << offset;
      }
    }
  }
}

TEST(YVectorTwinBuilds, EverySse41FunctionWritesWhatItsSsse3TwinWrites) {
  ExpectTwins(DispatchedCases(), kBuildSse41, kBuildSsse3);
}

TEST(YVectorTwinBuilds, IirFiltersOfTheSse41BuildAreTheirSsse3Twins) {
  ExpectTwins({{"IIR_32f", [](int b, const Sample& in, Record& out) { FilterTwice<float>(b, in, out, false); }},
               {"IIR64f_32f", [](int b, const Sample& in, Record& out) { FilterTwice<double>(b, in, out, true); }},
               {"IIR_32f, specials", [](int b, const Sample& in, Record& out) { FilterTwice<float>(b, in, out, false, true); }},
               {"IIR64f_32f, specials",
                [](int b, const Sample& in, Record& out) { FilterTwice<double>(b, in, out, true, true); }}},
              kBuildSse41, kBuildSsse3);
}

// Forward and inverse real transforms of every order up to 17 (the last the
// SSE3 build gives its radix-4 engines) with every scaling flag, in place at
// 0 to 3 floats past a 16-byte boundary, on input with signed zeros,
// subnormals, infinities and NaNs.
void ExpectSameFft(int build, int twin) {
  std::mt19937 rng(77);
  for (int32_t order = 0; order <= 17; ++order) {
    for (int32_t flag : {1, 2, 4, 8}) {
      const size_t n = size_t(1) << order;
      const std::vector<float> signal = Signal(rng, n + 4);
      Record records[2];
      for (int k = 0; k < 2; ++k) {
        const int b = k == 0 ? build : twin;
        RealFftRoundTrip(b, signal.data(), order, flag, size_t(order + flag) % 4, true, records[k]);
      }
      ASSERT_EQ(records[0].statuses, records[1].statuses) << "order " << order << " flag " << flag;
      ASSERT_TRUE(records[0].bytes == records[1].bytes) << "order " << order << " flag " << flag;
    }
  }
}

TEST(YVectorTwinBuilds, RealFftOfTheSse41BuildIsItsSsse3Twin) { ExpectSameFft(kBuildSse41, kBuildSsse3); }

TEST(YVectorTwinBuilds, RealFftOfTheSsse3BuildGivesTheSse3Bits) { ExpectSameFft(kBuildSsse3, kBuildSse3); }

// Signals of -0 with +0 at a few places, where a recombination written as a
// sum where the other build subtracts leaves a zero of the other sign.
TEST(YVectorTwinBuilds, RealFftTwinsAgreeOnTheSignsOfZeros) {
  struct Case {
    int32_t order;
    bool inverse;
    std::vector<int> positiveZeros;
  };
  const Case cases[] = {{5, false, {20, 31}}, {5, true, {13, 28, 29}}, {7, false, {40, 42, 113, 126}},
                        {7, true, {1, 17, 80, 81}}};
  for (const Case& c : cases) {
    std::vector<float> results[3];
    const int builds[3] = {kBuildSse3, kBuildSsse3, kBuildSse41};
    for (int k = 0; k < 3; ++k) {
      const int b = builds[k];
      FFTSpec_R_32f* spec = nullptr;
      ASSERT_EQ(ippsFFTInitAlloc_R_32f_arraddr[b](&spec, c.order, YVec::kFftNoDivision, 0), 0);
      std::vector<float> data(size_t(1) << c.order, -0.0f);
      for (int i : c.positiveZeros) data[size_t(i)] = 0.0f;
      auto transform = c.inverse ? ippsFFTInv_PermToR_32f_I_arraddr[b] : ippsFFTFwd_RToPerm_32f_I_arraddr[b];
      EXPECT_EQ(transform(data.data(), spec, nullptr), 0);
      EXPECT_EQ(ippsFFTFree_R_32f_arraddr[b](spec), 0);
      results[k] = data;
    }
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(std::memcmp(results[0].data(), results[k].data(), results[0].size() * sizeof(float)), 0)
          << "order " << c.order << (c.inverse ? " inverse" : " forward") << " build " << builds[k];
    }
  }
}

}  // namespace
