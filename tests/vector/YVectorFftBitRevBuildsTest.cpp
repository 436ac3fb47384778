// The bit-reversal kernels of the SSE2 and SSE3 builds, one suite over both.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"
#include "vector/sse2/fft/YFftSse2Kernels.h"
#include "vector/sse2/fft/YFftSse2Tables.h"
#include "vector/sse3/fft/YFftSse3Kernels.h"
#include "vector/sse3/fft/YFftSse3Tables.h"

using yfftref::ReverseBits;

namespace {

// Element i of a test array carries the pattern i in every 4-byte word.
std::vector<uint32_t> Pattern(int n, int words) {
  std::vector<uint32_t> v(size_t(n) * words);
  for (int i = 0; i < n; ++i)
    for (int w = 0; w < words; ++w) v[size_t(i) * words + w] = uint32_t(i) * 16 + w;
  return v;
}

struct Family {
  const char* name;
  int words;     // 4-byte words per element
  bool pairs;    // swap-pair table (else the plain one)
  std::function<void(void*, int, const int32_t*)> inPlace;
  std::function<void(const void*, void*, int, const int32_t*)> outOfPlace;  // may be empty
};

// Every kernel of the bit-reversal family of the build whose prefix is P.
#define YBITREV_FAMILIES(P)                                                                                                \
  std::vector<Family> {                                                                                                    \
      {"BitRev_C", 2, false, [](void* d, int n, const int32_t* t) { P##_ipps_BitRev1_C(static_cast<float*>(d), n, t); },   \
       [](const void* s, void* d, int n, const int32_t* t) {                                                               \
         P##_ipps_BitRev2_C(static_cast<const float*>(s), static_cast<float*>(d), n, t);                                   \
       }},                                                                                                                 \
      {"BitRev_S", 1, false, [](void* d, int n, const int32_t* t) { P##_ipps_BitRev1_S(static_cast<float*>(d), n, t); },   \
       [](const void* s, void* d, int n, const int32_t* t) {                                                               \
         P##_ipps_BitRev2_S(static_cast<const float*>(s), static_cast<float*>(d), n, t);                                   \
       }},                                                                                                                 \
      {"BitRev_D", 2, false, [](void* d, int n, const int32_t* t) { P##_ipps_BitRev1_D(static_cast<double*>(d), n, t); },  \
       [](const void* s, void* d, int n, const int32_t* t) {                                                               \
         P##_ipps_BitRev2_D(static_cast<const double*>(s), static_cast<double*>(d), n, t);                                 \
       }},                                                                                                                 \
      {"BitRev_Z", 4, false, [](void* d, int n, const int32_t* t) { P##_ipps_BitRev1_Z(static_cast<double*>(d), n, t); },  \
       [](const void* s, void* d, int n, const int32_t* t) {                                                               \
         P##_ipps_BitRev2_Z(static_cast<const double*>(s), static_cast<double*>(d), n, t);                                 \
       }},                                                                                                                 \
      {"BitRev_4", 1, true, P##_ipps_BitRev1_4, P##_ipps_BitRev2_4},                                                       \
      {"BitRev_8", 2, true, P##_ipps_BitRev1_8, P##_ipps_BitRev2_8},                                                       \
      {"cBlk", 2, true, [](void* d, int n, const int32_t* t) { P##_ipps_cBitRev1_Blk(static_cast<float*>(d), n, t); },     \
       nullptr},                                                                                                           \
      {"sBlk", 1, true, [](void* d, int n, const int32_t* t) { P##_ipps_sBitRev1_Blk(static_cast<float*>(d), n, t); },     \
       nullptr},                                                                                                           \
      {"dBlk", 2, true, [](void* d, int n, const int32_t* t) { P##_ipps_dBitRev1_Blk(static_cast<double*>(d), n, t); },    \
       nullptr},                                                                                                           \
      {"zBlk", 4, true, [](void* d, int n, const int32_t* t) { P##_ipps_zBitRev1_Blk(static_cast<double*>(d), n, t); },    \
       nullptr},                                                                                                           \
  }

// The SSE2 and SSE3 builds' kernels and table builders (one source).
struct BitRevBuild {
  const char* name;
  uint8_t* (*initTabBitRev)(int, int32_t*);
  uint8_t* (*initTabBitRevNorm)(int, int32_t*);
  void (*cBitRev1_Blk)(float*, int, const int32_t*);
  std::vector<Family> families;
};

const BitRevBuild& Build(int index) {
  static const BitRevBuild builds[] = {
      {"sse2", w7_ipps_initTabBitRev, w7_ipps_initTabBitRevNorm, w7_ipps_cBitRev1_Blk, YBITREV_FAMILIES(w7)},
      {"sse3", t7_ipps_initTabBitRev, t7_ipps_initTabBitRevNorm, t7_ipps_cBitRev1_Blk, YBITREV_FAMILIES(t7)}};
  return builds[index];
}

class FftBitRevBuilds : public ::testing::TestWithParam<int> {};

// The SSE3 build where the processor runs it.
std::vector<int> RunnableBuilds() {
  if (__builtin_cpu_supports("sse3")) return {0, 1};
  return {0};
}

INSTANTIATE_TEST_SUITE_P(Builds, FftBitRevBuilds, ::testing::ValuesIn(RunnableBuilds()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(Build(info.param).name); });

std::vector<int32_t> TableFor(const BitRevBuild& build, int bits, bool pairs) {
  std::vector<int32_t> t((size_t(1) << bits) + 64, -5);
  int32_t* p = reinterpret_cast<int32_t*>(YFft::AlignUp32(t.data()));
  if (pairs) {
    build.initTabBitRev(bits, p);
  } else {
    build.initTabBitRevNorm(bits, p);
  }
  return std::vector<int32_t>(p, p + (size_t(1) << bits) + 8);
}

TEST_P(FftBitRevBuilds, EveryKernelAppliesTheReversal) {
  const BitRevBuild& build = Build(GetParam());
  const std::vector<Family>& families = build.families;
  for (const Family& f : families) {
    for (int bits : {3, 4, 5, 6, 7, 10, 12, 15, 16}) {
      const int n = 1 << bits;
      const std::vector<int32_t> table = TableFor(build, bits, f.pairs);
      const std::vector<uint32_t> in = Pattern(n, f.words);
      std::vector<uint32_t> want(in.size());
      for (int i = 0; i < n; ++i)
        std::memcpy(&want[size_t(ReverseBits(i, bits)) * f.words], &in[size_t(i) * f.words], 4 * f.words);
      for (int offWords : {0, 1, 2}) {
        std::vector<uint32_t> storage(in.size() + 16);
        uint32_t* data = reinterpret_cast<uint32_t*>(YFft::AlignUp32(storage.data())) + offWords;
        if (uintptr_t(data + in.size()) > uintptr_t(storage.data() + storage.size())) continue;
        std::memcpy(data, in.data(), 4 * in.size());
        f.inPlace(data, n, table.data());
        EXPECT_EQ(0, std::memcmp(data, want.data(), 4 * in.size())) << f.name << " " << bits << " " << offWords;
        f.inPlace(data, n, table.data());
        EXPECT_EQ(0, std::memcmp(data, in.data(), 4 * in.size())) << f.name << " twice " << bits;
        if (f.outOfPlace) {
          std::vector<uint32_t> out(in.size() + 8, 0);
          f.outOfPlace(data, out.data() + offWords, n, table.data());
          EXPECT_EQ(0, std::memcmp(out.data() + offWords, want.data(), 4 * in.size())) << f.name << " " << bits;
          EXPECT_EQ(0, std::memcmp(data, in.data(), 4 * in.size()));
        }
      }
    }
  }
}

TEST_P(FftBitRevBuilds, TileKernelExamples) {
  const BitRevBuild& build = Build(GetParam());
  const std::vector<int32_t> table = TableFor(build, 12, true);
  std::vector<float> tile(2 * 4096);
  for (int i = 0; i < 4096; ++i) tile[2 * i] = float(i);
  build.cBitRev1_Blk(tile.data(), 4096, table.data());
  EXPECT_EQ(tile[2 * 1], 2048.0f);
  EXPECT_EQ(tile[2 * 2], 1024.0f);
  EXPECT_EQ(tile[2 * 3], 3072.0f);
}

}  // namespace
