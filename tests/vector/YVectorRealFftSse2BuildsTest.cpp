// The real transforms of the SSE2 build and of the SSE3 build that compiles
// the same sources again: one suite over both builds, with the places where
// the builds lay out the long transforms differently stated once as rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/YFftReal.h"
#include "vector/YFftTables.h"
#include "vector/YVectorMemory.h"
#include "vector/sse2/fft/YFftSse2Real.h"
#include "vector/sse2/fft/YFftSse2Spec.h"
#include "vector/sse3/fft/YFftSse3Real.h"
#include "vector/sse3/fft/YFftSse3Spec.h"

using namespace yfftref;

namespace {

// One build's steps of the real transform.
struct RealFftBuild {
  decltype(&w7_ippsFFTGetSize_R_32f) ippsFFTGetSize_R_32f;
  decltype(&w7_ippsFFTInit_R_32f) ippsFFTInit_R_32f;
  decltype(&w7_ippsFFTInitAlloc_R_32f) ippsFFTInitAlloc_R_32f;
  decltype(&w7_ippsFFTFree_R_32f) ippsFFTFree_R_32f;
  decltype(&w7_ippsFFTGetBufSize_R_32f) ippsFFTGetBufSize_R_32f;
  decltype(&w7_ippsFFTFwd_RToPerm_32f) ippsFFTFwd_RToPerm_32f;
  decltype(&w7_ippsFFTFwd_RToPerm_32f_I) ippsFFTFwd_RToPerm_32f_I;
  decltype(&w7_ippsFFTInv_PermToR_32f) ippsFFTInv_PermToR_32f;
  decltype(&w7_ippsFFTInv_PermToR_32f_I) ippsFFTInv_PermToR_32f_I;
};

const RealFftBuild* g_build = nullptr;
const RealFftBuild& K() { return *g_build; }

class RealFftSse2Builds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    static const RealFftBuild sse2{w7_ippsFFTGetSize_R_32f,     w7_ippsFFTInit_R_32f,       w7_ippsFFTInitAlloc_R_32f,
                                   w7_ippsFFTFree_R_32f,        w7_ippsFFTGetBufSize_R_32f, w7_ippsFFTFwd_RToPerm_32f,
                                   w7_ippsFFTFwd_RToPerm_32f_I, w7_ippsFFTInv_PermToR_32f,  w7_ippsFFTInv_PermToR_32f_I};
    static const RealFftBuild sse3{t7_ippsFFTGetSize_R_32f,     t7_ippsFFTInit_R_32f,       t7_ippsFFTInitAlloc_R_32f,
                                   t7_ippsFFTFree_R_32f,        t7_ippsFFTGetBufSize_R_32f, t7_ippsFFTFwd_RToPerm_32f,
                                   t7_ippsFFTFwd_RToPerm_32f_I, t7_ippsFFTInv_PermToR_32f,  t7_ippsFFTInv_PermToR_32f_I};
    g_build = GetParam() == YVec::kBuildSse3 ? &sse3 : &sse2;
  }
};

INSTANTIATE_TEST_SUITE_P(Builds, RealFftSse2Builds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2, YVec::kBuildSse3})),
                         YVecBuilds::ParamName);

// Rules where the builds lay out long transforms differently. The
// SSE2 build takes its large path from order 17, with column twiddles in
// steps of 4 / 65536 of a turn at that order; the SSE3 build separates the
// permutation from the transform and takes its blocked path from order 18,
// with steps of 1 / 65536 there.
int FirstLongOrder(int build) { return build == YVec::kBuildSse3 ? 18 : 17; }
double FirstColumnStep(int build) { return build == YVec::kBuildSse3 ? 1.0 : 4.0; }
// The work buffer of a long order holds two 64 x 64 tiles; at the SSE2
// build's order 17, two 64 x 32 tiles.
int32_t LongOrderWork(int build, int order) { return build == YVec::kBuildSse2 && order == 17 ? 32768 + 32 : 65536 + 32; }
// Orders whose column passes differ: SSE2 20 (one radix-2 column pass) and 21
// (three radix-4 passes); SSE3 20 (two radix-4 passes), 22 (two radix-4 and
// one radix-2) and 23 (four radix-4 passes on blocks of 2^15).
std::vector<int> ColumnPassOrders(int build) {
  return build == YVec::kBuildSse3 ? std::vector<int>{20, 22, 23} : std::vector<int>{20, 21};
}
// The record and work sizes the SSE3 build fixes for orders 16 to 27.
bool PinsLongSizes(int build) { return build == YVec::kBuildSse3; }

const int32_t kFlags[] = {YVec::kFftDivForwardByN, YVec::kFftDivInverseByN, YVec::kFftDivBySqrtN,
                          YVec::kFftNoDivision};

bool SameBits(const float* a, const float* b, size_t count) { return std::memcmp(a, b, count * sizeof(float)) == 0; }

double ForwardFactor(int flag, double n) {
  return flag == 1 ? 1 / n : flag == 4 ? 1 / std::sqrt(n) : 1.0;
}
double InverseFactor(int flag, double n) {
  return flag == 2 ? 1 / n : flag == 4 ? 1 / std::sqrt(n) : 1.0;
}

// A record of the build from its own allocator, with the work buffer its size query asks for.
class BuildSpec {
 public:
  BuildSpec(int order, int flag) {
    EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec_, order, flag, 1), 0) << "order " << order << " flag " << flag;
    int32_t size = -1;
    EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(spec_, &size), 0);
    buffer_.resize(size_t(size) + 3);
  }
  ~BuildSpec() { EXPECT_EQ(K().ippsFFTFree_R_32f(spec_), 0); }
  const FFTSpec_R_32f* Get() const { return spec_; }
  // The caller's buffer at any alignment; the transforms align it themselves.
  uint8_t* Buffer(int offset = 0) { return buffer_.size() > 3 ? buffer_.data() + offset : nullptr; }

 private:
  FFTSpec_R_32f* spec_ = nullptr;
  std::vector<uint8_t> buffer_;
};

struct SizeRow {
  int order, spec, init, work;
};

TEST_P(RealFftSse2Builds, SizesByOrder) {
  const SizeRow rows[] = {{0, 116, 0, 0},       {4, 116, 0, 0},         {5, 256, 0, 0},
                          {6, 384, 0, 0},       {7, 1280, 0, 544},      {8, 2368, 0, 1056},
                          {9, 4544, 0, 2080},   {10, 8896, 0, 4128},    {11, 17600, 2112, 8224},
                          {12, 35008, 4160, 16416}};
  const SizeRow longRows[] = {{16, 557248, 65600, 262176},         {17, 1114304, 131136, 524320},
                          {18, 2359488, 262208, 131104},       {19, 4587712, 524352, 131104},
                          {20, 9175232, 1048640, 262176},      {21, 18350272, 2097216, 524320},
                          {22, 36176064, 4194368, 524320},     {23, 71434432, 8388672, 262176},
                          {24, 142868672, 16777280, 262176},   {25, 285737152, 33554496, 524320},
                          {26, 571605184, 67108928, 262176},   {27, 1143079104, 134217792, 262176}};
  std::vector<SizeRow> all(std::begin(rows), std::end(rows));
  if (PinsLongSizes(GetParam())) all.insert(all.end(), std::begin(longRows), std::end(longRows));
  for (const SizeRow& r : all) {
    for (int32_t flag : kFlags) {
      int32_t spec = -1, init = -1, work = -1;
      ASSERT_EQ(K().ippsFFTGetSize_R_32f(r.order, flag, 0, &spec, &init, &work), 0);
      EXPECT_EQ(spec, r.spec) << r.order;
      EXPECT_EQ(init, r.init) << r.order;
      EXPECT_EQ(work, r.work) << r.order;
    }
  }
  // The long path: its work buffer holds two tiles.
  for (int order = FirstLongOrder(GetParam()); order <= 27; ++order) {
    int32_t spec = -1, init = -1, work = -1;
    ASSERT_EQ(K().ippsFFTGetSize_R_32f(order, 8, 0, &spec, &init, &work), 0);
    EXPECT_GT(spec, (1 << order) * 2) << order;
    EXPECT_EQ(init, ((1 << order) + 35) / 32 * 32 + 32) << order;
    EXPECT_GE(work, LongOrderWork(GetParam(), order)) << order;
  }
}

TEST_P(RealFftSse2Builds, StatusCodes) {
  int32_t a, b, c;
  struct SizeCase {
    int order, flag;
    bool nullOut;
    YVecStatus want;
  } sizeCases[] = {{-1, 8, false, -15}, {31, 8, false, -15}, {-1, 8, true, -15}, {5, 8, true, -8},
                   {5, 3, true, -8},    {5, 3, false, -16},  {28, 3, false, -16}, {28, 8, false, -15},
                   {30, 8, false, -15}, {27, 8, false, 0}};
  for (const SizeCase& s : sizeCases) {
    a = b = c = -99;
    EXPECT_EQ(K().ippsFFTGetSize_R_32f(s.order, s.flag, 0, s.nullOut ? nullptr : &a, &b, &c), s.want)
        << s.order << " " << s.flag;
    if (s.want != 0) {
      EXPECT_EQ(b, -99);
    }
  }

  FFTSpec_R_32f* spec = nullptr;
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(nullptr, 5, 8, 0), -8);
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, 28, 8, 0), -15);
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, 5, 0, 0), -16);
  EXPECT_EQ(spec, nullptr);

  // Caller memory: a refused flag leaves a zeroed record that transforms refuse.
  std::vector<uint8_t> memory(4096 + 64, 0xAB);
  std::vector<uint8_t> scratch(4096 + 64);
  EXPECT_EQ(K().ippsFFTInit_R_32f(nullptr, 5, 8, 0, memory.data(), nullptr), -8);
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 29, 8, 0, memory.data(), nullptr), -15);
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 5, 8, 0, nullptr, nullptr), -8);
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 5, 3, 0, memory.data() + 1, nullptr), -16);
  const FFTSpec_R_32f* refused = reinterpret_cast<const FFTSpec_R_32f*>(YFft::AlignUp32(memory.data() + 1));
  EXPECT_EQ(refused->id, 0);
  float data[64] = {};
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f_I(data, refused, nullptr), -17);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(nullptr, data, refused, nullptr), -17);
  EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(refused, &a), -17);
  EXPECT_EQ(K().ippsFFTFree_R_32f(const_cast<FFTSpec_R_32f*>(refused)), -17);

  // Order 11 without scratch memory is refused, and the record is not usable.
  std::vector<uint8_t> big(17600 + 32);
  spec = nullptr;
  EXPECT_EQ(K().ippsFFTInit_R_32f(&spec, 11, 8, 0, big.data(), nullptr), -8);
  EXPECT_EQ(spec, nullptr);
  const FFTSpec_R_32f* unfinished = reinterpret_cast<const FFTSpec_R_32f*>(YFft::AlignUp32(big.data()));
  std::vector<float> signal(2048, 1.0f);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f_I(signal.data(), unfinished, nullptr), -17);

  // Pointer checks of the transforms: the record first, then the data.
  BuildSpec owned(7, 8);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(data, data, nullptr, nullptr), -8);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f(nullptr, data, owned.Get(), nullptr), -8);
  EXPECT_EQ(K().ippsFFTInv_PermToR_32f(data, nullptr, owned.Get(), nullptr), -8);
  EXPECT_EQ(K().ippsFFTInv_PermToR_32f_I(nullptr, owned.Get(), nullptr), -8);
  EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(owned.Get(), nullptr), -8);
  EXPECT_EQ(K().ippsFFTGetBufSize_R_32f(nullptr, &a), -8);
  EXPECT_EQ(K().ippsFFTFree_R_32f(nullptr), -8);

  // A second release of an owned record is refused without touching it.
  FFTSpec_R_32f* twice = nullptr;
  ASSERT_EQ(K().ippsFFTInitAlloc_R_32f(&twice, 9, 1, 0), 0);
  EXPECT_EQ(K().ippsFFTFree_R_32f(twice), 0);
  EXPECT_EQ(K().ippsFFTFree_R_32f(twice), -17);

  // A record in caller memory is only invalidated by its release.
  FFTSpec_R_32f* local = nullptr;
  ASSERT_EQ(K().ippsFFTInit_R_32f(&local, 6, 8, 0, memory.data() + 3, nullptr), 0);
  EXPECT_EQ(K().ippsFFTFree_R_32f(local), 0);
  EXPECT_EQ(K().ippsFFTFree_R_32f(local), -17);
  ASSERT_EQ(K().ippsFFTInit_R_32f(&local, 6, 8, 0, memory.data() + 3, nullptr), 0);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f_I(data, local, nullptr), 0);
}

TEST_P(RealFftSse2Builds, OwnWorkBufferThatCannotBeHadIsReported) {
  BuildSpec spec(9, 8);
  std::vector<float> data(512, 1.0f);
  const std::vector<float> before = data;
  YVec::FailAllocationsAfter(0);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f_I(data.data(), spec.Get(), nullptr), -9);
  EXPECT_EQ(K().ippsFFTInv_PermToR_32f_I(data.data(), spec.Get(), nullptr), -9);
  FFTSpec_R_32f* refused = nullptr;
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&refused, 12, 8, 0), -9);
  YVec::FailAllocationsAfter(1);  // the record, but not the scratch table
  EXPECT_EQ(K().ippsFFTInitAlloc_R_32f(&refused, 12, 8, 0), -9);
  YVec::FailAllocationsAfter(-1);
  EXPECT_EQ(data, before);
}

TEST_P(RealFftSse2Builds, SmallOrdersExamples) {
  for (int32_t flag : kFlags) {
    BuildSpec zero(0, flag);
    float x = 3.5f;
    ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f_I(&x, zero.Get(), nullptr), 0);
    EXPECT_EQ(x, 3.5f);
    ASSERT_EQ(K().ippsFFTInv_PermToR_32f_I(&x, zero.Get(), nullptr), 0);
    EXPECT_EQ(x, 3.5f);
  }
  BuildSpec one(1, 8);
  float pair[2] = {5, 2};
  ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f_I(pair, one.Get(), nullptr), 0);
  EXPECT_EQ(pair[0], 7.0f);
  EXPECT_EQ(pair[1], 3.0f);
  ASSERT_EQ(K().ippsFFTInv_PermToR_32f_I(pair, one.Get(), nullptr), 0);
  EXPECT_EQ(pair[0], 10.0f);
  EXPECT_EQ(pair[1], 4.0f);
}

// Every order 0..max and every flag: the scaled spectrum to single-precision
// rounding, in place identical to out of place, the source untouched, agreement
// with the generic build and the round trip.
void CheckOrders(int first, int last, double spectrumTolerance) {
  Rng rng(uint32_t(first * 31 + last));
  for (int order = first; order <= last; ++order) {
    const size_t n = size_t(1) << order;
    const std::vector<float> x = rng.Floats(n);
    const std::vector<double> perm = PermOf(x);
    for (int32_t flag : kFlags) {
      BuildSpec spec(order, flag);
      FFTSpec_R_32f* generic = nullptr;
      ASSERT_EQ(px_ippsFFTInitAlloc_R_32f(&generic, order, flag, 1), 0);
      const double fwd = ForwardFactor(flag, double(n)), inv = InverseFactor(flag, double(n));
      std::vector<double> want(n);
      for (size_t i = 0; i < n; ++i) want[i] = perm[i] * fwd;

      // Out of place from a misaligned source into a misaligned destination.
      std::vector<float> srcStore(n + 3), dstStore(n + 3);
      float* src = srcStore.data() + 1;
      float* dst = dstStore.data() + 2;
      std::memcpy(src, x.data(), 4 * n);
      ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(src, dst, spec.Get(), spec.Buffer(1)), 0);
      EXPECT_TRUE(SameBits(src, x.data(), n));
      EXPECT_LT(RelativeError(dst, want, n), spectrumTolerance) << order << " flag " << flag;

      std::vector<float> inPlace = x;
      ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f_I(inPlace.data(), spec.Get(), nullptr), 0);
      EXPECT_TRUE(SameBits(inPlace.data(), dst, n)) << order << " flag " << flag;

      std::vector<float> px = x;
      ASSERT_EQ(px_ippsFFTFwd_RToPerm_32f_I(px.data(), generic, nullptr), 0);
      EXPECT_LT(RelativeError(inPlace, px, n), spectrumTolerance) << order << " flag " << flag;

      // Inverse: out of place leaves the spectrum alone and equals in place.
      std::vector<float> back(n);
      const std::vector<float> spectrum = inPlace;
      ASSERT_EQ(K().ippsFFTInv_PermToR_32f(inPlace.data(), back.data(), spec.Get(), spec.Buffer(3)), 0);
      EXPECT_TRUE(SameBits(inPlace.data(), spectrum.data(), n));
      ASSERT_EQ(K().ippsFFTInv_PermToR_32f_I(inPlace.data(), spec.Get(), spec.Buffer()), 0);
      EXPECT_TRUE(SameBits(inPlace.data(), back.data(), n)) << order << " flag " << flag;
      std::vector<double> again(n);
      const double roundTrip = fwd * inv * double(n);
      for (size_t i = 0; i < n; ++i) again[i] = x[i] * roundTrip;
      EXPECT_LT(RelativeError(back, again, n), 2 * spectrumTolerance) << order << " flag " << flag;

      std::vector<float> pxBack = spectrum;
      ASSERT_EQ(px_ippsFFTInv_PermToR_32f_I(pxBack.data(), generic, nullptr), 0);
      EXPECT_LT(RelativeError(back, pxBack, n), 2 * spectrumTolerance) << order << " flag " << flag;
      ASSERT_EQ(px_ippsFFTFree_R_32f(generic), 0);
    }
  }
}

TEST_P(RealFftSse2Builds, EveryOrderUpTo16AndEveryFlag) { CheckOrders(0, 16, 6e-7); }

TEST_P(RealFftSse2Builds, OrdersOfTheLongPaths) { CheckOrders(17, 19, 1e-6); }

TEST_P(RealFftSse2Builds, CallerMemoryOfTheQueriedSize) {
  // Exactly sized blocks at odd addresses: every table stays inside.
  Rng rng(4);
  for (int order : {5, 7, 11, 16, 17, 18}) {
    int32_t specSize, initSize, workSize;
    ASSERT_EQ(K().ippsFFTGetSize_R_32f(order, 8, 0, &specSize, &initSize, &workSize), 0);
    for (int offset : {0, 4, 31}) {
      std::vector<uint8_t> memory(size_t(specSize) + 32), init(size_t(initSize) + 32), work(size_t(workSize) + 32);
      uint8_t* specAt = reinterpret_cast<uint8_t*>(YFft::AlignUp32(memory.data())) + offset;
      uint8_t* initAt = reinterpret_cast<uint8_t*>(YFft::AlignUp32(init.data())) + offset;
      uint8_t* workAt = reinterpret_cast<uint8_t*>(YFft::AlignUp32(work.data())) + offset;
      FFTSpec_R_32f* spec = nullptr;
      ASSERT_EQ(K().ippsFFTInit_R_32f(&spec, order, 8, 0, specAt, initSize ? initAt : nullptr), 0);
      EXPECT_LE(reinterpret_cast<uint8_t*>(spec) - specAt, 31);
      const size_t n = size_t(1) << order;
      const std::vector<float> x = rng.Floats(n);
      std::vector<float> y = x;
      ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f_I(y.data(), spec, workSize ? workAt : nullptr), 0);
      EXPECT_LT(RelativeError(y, PermOf(x), n), 1e-6) << order;
    }
  }
}

TEST_P(RealFftSse2Builds, DispatcherReachesTheBuild) {
  const int build = GetParam();
  EXPECT_EQ(ippsFFTInitAlloc_R_32f_arraddr[build], K().ippsFFTInitAlloc_R_32f);
  EXPECT_EQ(ippsFFTFree_R_32f_arraddr[build], K().ippsFFTFree_R_32f);
  EXPECT_EQ(ippsFFTGetBufSize_R_32f_arraddr[build], K().ippsFFTGetBufSize_R_32f);
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I_arraddr[build], K().ippsFFTFwd_RToPerm_32f_I);
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I_arraddr[build], K().ippsFFTInv_PermToR_32f_I);
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = build;
  FFTSpec_R_32f* spec = nullptr;
  ASSERT_EQ(ippsFFTInitAlloc_R_32f(&spec, 10, 8, 1), 0);
  int32_t size = 0;
  EXPECT_EQ(ippsFFTGetBufSize_R_32f(spec, &size), 0);
  EXPECT_EQ(size, 4128);  // this build's size; the generic build reports its own
  Rng rng(6);
  const std::vector<float> x = rng.Floats(1024);
  std::vector<float> viaDispatch = x, direct = x;
  std::vector<uint8_t> work(static_cast<size_t>(size));
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(viaDispatch.data(), spec, work.data()), 0);
  EXPECT_EQ(K().ippsFFTFwd_RToPerm_32f_I(direct.data(), spec, nullptr), 0);
  EXPECT_TRUE(SameBits(viaDispatch.data(), direct.data(), x.size()));
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I(viaDispatch.data(), spec, work.data()), 0);
  std::vector<double> scaled(x.size());
  for (size_t i = 0; i < x.size(); ++i) scaled[i] = 1024.0 * x[i];
  EXPECT_LT(RelativeError(viaDispatch, scaled, x.size()), 1e-6);
  EXPECT_EQ(ippsFFTFree_R_32f(spec), 0);
  ippJumpIndexForMergedLibs = saved;
}

// At the orders whose column passes differ (ColumnPassOrders) the spectrum agrees with the generic build and the round trip restores x.
TEST_P(RealFftSse2Builds, ColumnPassVariantsAgreeWithTheGenericBuild) {
  Rng rng(21);
  for (int order : ColumnPassOrders(GetParam())) {
    const size_t n = size_t(1) << order;
    const std::vector<float> x = rng.Floats(n);
    BuildSpec spec(order, YVec::kFftDivInverseByN);
    FFTSpec_R_32f* generic = nullptr;
    ASSERT_EQ(px_ippsFFTInitAlloc_R_32f(&generic, order, YVec::kFftDivInverseByN, 1), 0);
    std::vector<float> y(n), z = x;
    ASSERT_EQ(K().ippsFFTFwd_RToPerm_32f(x.data(), y.data(), spec.Get(), spec.Buffer(2)), 0);
    ASSERT_EQ(px_ippsFFTFwd_RToPerm_32f_I(z.data(), generic, nullptr), 0);
    EXPECT_LT(RelativeError(y, z, n), 1e-6) << order;
    ASSERT_EQ(K().ippsFFTInv_PermToR_32f_I(y.data(), spec.Get(), nullptr), 0);
    EXPECT_LT(RelativeError(y, x, n), 2e-6) << order;
    ASSERT_EQ(px_ippsFFTFree_R_32f(generic), 0);
  }
}

TEST_P(RealFftSse2Builds, FirstColumnTwiddlesOfTheFirstLongOrder) {
  FFTSpec_R_32f* spec = nullptr;
  ASSERT_EQ(K().ippsFFTInitAlloc_R_32f(&spec, FirstLongOrder(GetParam()), 8, 0), 0);
  // Both builds' records have the one layout (YFftSse2Spec.h).
  const W7RealFftSpec* record = reinterpret_cast<const W7RealFftSpec*>(spec);
  const float* t = reinterpret_cast<const float*>(reinterpret_cast<const char*>(record) + record->columns[0]);
  const double step = FirstColumnStep(GetParam());
  for (int m = 1; m <= 3; ++m) {
    for (int j = 0; j < 4; ++j) {
      const double angle = 2 * M_PI * (step * m * j) / 65536.0;
      EXPECT_NEAR(t[8 * (m - 1) + j], std::cos(angle), 6e-8) << m << " " << j;
      EXPECT_NEAR(t[8 * (m - 1) + 4 + j], -std::sin(angle), 6e-8) << m << " " << j;
    }
  }
  EXPECT_EQ(record->columns[1], 0u);
  EXPECT_EQ(K().ippsFFTFree_R_32f(spec), 0);
}

}  // namespace
