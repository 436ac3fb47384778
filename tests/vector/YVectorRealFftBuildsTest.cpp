// The real transform of every build: one suite over the five builds, with
// the places where the builds lay out and size their transforms differently
// stated once as rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "tests/vector/YFftBuilds.h"
#include "tests/vector/YVectorDispatchedCases.h"
#include "tests/vector/YFftReference.h"
#include "vector/YFftReal.h"
#include "vector/YFftTables.h"
#include "vector/YVectorMemory.h"
#include "vector/simd/splitfft/YSimdSplitFftSpec.h"

using namespace yfftref;

namespace {

class FftRealBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftRealBuilds, ::testing::ValuesIn(YFftBuilds::All()), YVecBuilds::ParamName);

// ---------------------------------------------------------------------------
// Rules where the builds differ.

struct SizeRow {
  int order;
  int32_t spec, init, work;
};

// The record, initialisation and work sizes each build fixes. The processor
// builds share theirs up to order 12; above, each lays out its long
// transforms its own way: the SSE2 build takes its large path from order
// 17, the SSE3 build its blocked path from 18, and the SSE4.1 build runs
// complex order 23 as 7 + 16 where the SSSE3 build runs 8 + 15
// (vector/sse41/YSse41FftLargeSplit.cpp, vector/ssse3/YSsse3FftLargeSplit.cpp).
std::vector<SizeRow> Sizes(int build) {
  if (build == YVec::kBuildGeneric) {
    return {{0, 116, 0, 0},          {1, 116, 0, 0},          {2, 116, 0, 0},
            {3, 116, 0, 0},          {4, 116, 0, 0},          {5, 116, 0, 0},
            {6, 384, 0, 0},          {7, 1280, 0, 0},         {8, 2368, 0, 0},
            {9, 4544, 0, 0},         {10, 8896, 0, 0},        {11, 17600, 2112, 0},
            {12, 30912, 4160, 0},    {13, 53440, 8256, 0},    {14, 141792, 17536, 1056},
            {15, 281312, 34976, 2080}, {16, 560352, 69856, 4128}};
  }
  std::vector<SizeRow> rows = {{0, 116, 0, 0},        {4, 116, 0, 0},       {5, 256, 0, 0},
                               {6, 384, 0, 0},        {7, 1280, 0, 544},    {8, 2368, 0, 1056},
                               {9, 4544, 0, 2080},    {10, 8896, 0, 4128},  {11, 17600, 2112, 8224},
                               {12, 35008, 4160, 16416}};
  const std::vector<SizeRow> sse2, sse3 = {{16, 557248, 65600, 262176},       {17, 1114304, 131136, 524320},
                                           {18, 2359488, 262208, 131104},     {19, 4587712, 524352, 131104},
                                           {20, 9175232, 1048640, 262176},    {21, 18350272, 2097216, 524320},
                                           {22, 36176064, 4194368, 524320},   {23, 71434432, 8388672, 262176},
                                           {24, 142868672, 16777280, 262176}, {25, 285737152, 33554496, 524320},
                                           {26, 571605184, 67108928, 262176}, {27, 1143079104, 134217792, 262176}};
  const std::vector<SizeRow> ssse3 = {{18, 2228416, 262208, 1048608},
                                      {19, 4587712, 524352, 131104},
                                      {23, 71434432, 8388672, 262176},
                                      {26, 571474112, 67108928, 1048608},
                                      {27, 1143079104, 134217792, 262176}};
  const std::vector<SizeRow> sse41 = {{18, 2228416, 262208, 1048608},
                                      {19, 4587712, 524352, 131104},
                                      {23, 71434432, 8388672, 131104},
                                      {26, 571474112, 67108928, 1048608},
                                      {27, 1143079104, 134217792, 131104}};
  const std::vector<SizeRow>& own = YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

// The SSE2 sources' long transforms (SSE2 and SSE3 builds). The SSE2 build
// takes its large path from order 17, with column twiddles in steps of
// 4 / 65536 of a turn at that order; the SSE3 build separates the
// permutation from the transform and takes its blocked path from order 18,
// with steps of 1 / 65536 there. The work buffer of a long order holds two
// 64 x 64 tiles; at the SSE2 build's order 17, two 64 x 32 tiles.
int FirstLongOrder(int build) { return build == YVec::kBuildSse3 ? 18 : 17; }
double FirstColumnStep(int build) { return build == YVec::kBuildSse3 ? 1.0 : 4.0; }
int32_t LongOrderWork(int build, int order) {
  return build == YVec::kBuildSse2 && order == 17 ? 32768 + 32 : 65536 + 32;
}
// Orders whose column passes differ: SSE2 20 (one radix-2 column pass) and 21
// (three radix-4 passes); SSE3 20 (two radix-4 passes), 22 (two radix-4 and
// one radix-2) and 23 (four radix-4 passes on blocks of 2^15).
std::vector<int> ColumnPassOrders(int build) {
  return build == YVec::kBuildSse3 ? std::vector<int>{20, 22, 23} : std::vector<int>{20, 21};
}

// ---------------------------------------------------------------------------

const int32_t kFlags[] = {YVec::kFftDivForwardByN, YVec::kFftDivInverseByN, YVec::kFftDivBySqrtN,
                          YVec::kFftNoDivision};

bool SameBits(const float* a, const float* b, size_t count) { return std::memcmp(a, b, count * sizeof(float)) == 0; }

double ForwardFactor(int flag, double n) {
  return flag == YVec::kFftDivForwardByN ? 1 / n : flag == YVec::kFftDivBySqrtN ? 1 / std::sqrt(n) : 1.0;
}
double InverseFactor(int flag, double n) {
  return flag == YVec::kFftDivInverseByN ? 1 / n : flag == YVec::kFftDivBySqrtN ? 1 / std::sqrt(n) : 1.0;
}

// A record of a build from its own allocator, with the work buffer its size
// query asks for.
class Spec {
 public:
  Spec(const FftBuild& b, int order, int flag) : b_(b) {
    EXPECT_EQ(b.ippsFFTInitAlloc_R_32f(&spec_, order, flag, 1), 0) << "order " << order << " flag " << flag;
    int32_t size = -1;
    EXPECT_EQ(b.ippsFFTGetBufSize_R_32f(spec_, &size), 0);
    buffer_.resize(size_t(size) + 3);
  }
  ~Spec() { EXPECT_EQ(b_.ippsFFTFree_R_32f(spec_), 0); }
  Spec(const Spec&) = delete;
  Spec& operator=(const Spec&) = delete;
  const FFTSpec_R_32f* Get() const { return spec_; }
  // The caller's buffer at any alignment; the transforms align it themselves.
  uint8_t* Buffer(int offset = 0) { return buffer_.size() > 3 ? buffer_.data() + offset : nullptr; }

 private:
  const FftBuild& b_;
  FFTSpec_R_32f* spec_ = nullptr;
  std::vector<uint8_t> buffer_;
};

// The signal of an order and its packed spectrum in double, made once for
// every build.
struct Reference {
  std::vector<float> x;
  std::vector<double> perm;
};
const Reference& ReferenceOf(int order) {
  static std::map<int, Reference> made;
  auto at = made.find(order);
  if (at == made.end()) {
    Rng rng(uint32_t(order) + 100);
    Reference r{rng.Floats(size_t(1) << order), {}};
    r.perm = PermOf(r.x);
    at = made.emplace(order, std::move(r)).first;
  }
  return at->second;
}

// The generic build's spectrum of that signal under a flag, and its inverse.
struct GenericResult {
  std::vector<float> spectrum, back;
};
const GenericResult& GenericResultOf(int order, int flag) {
  static std::map<std::pair<int, int>, GenericResult> made;
  auto at = made.find({order, flag});
  if (at == made.end()) {
    const FftBuild& generic = FftBuildOf(YVec::kBuildGeneric);
    GenericResult r{ReferenceOf(order).x, {}};
    FFTSpec_R_32f* spec = nullptr;
    EXPECT_EQ(generic.ippsFFTInitAlloc_R_32f(&spec, order, flag, 0), 0);
    EXPECT_EQ(generic.ippsFFTFwd_RToPerm_32f_I(r.spectrum.data(), spec, nullptr), 0);
    r.back = r.spectrum;
    EXPECT_EQ(generic.ippsFFTInv_PermToR_32f_I(r.back.data(), spec, nullptr), 0);
    EXPECT_EQ(generic.ippsFFTFree_R_32f(spec), 0);
    at = made.emplace(std::make_pair(order, flag), std::move(r)).first;
  }
  return at->second;
}

TEST_P(FftRealBuilds, SizesByOrder) {
  for (const SizeRow& r : Sizes(GetParam())) {
    for (int32_t flag : kFlags) {
      int32_t spec = -1, init = -1, work = -1;
      ASSERT_EQ(M().ippsFFTGetSize_R_32f(r.order, flag, 0, &spec, &init, &work), 0);
      EXPECT_EQ(spec, r.spec) << r.order;
      EXPECT_EQ(init, r.init) << r.order;
      EXPECT_EQ(work, r.work) << r.order;
    }
    if (r.order > 16) continue;
    // A record's work buffer is the one the size query gave.
    FFTSpec_R_32f* owned = nullptr;
    ASSERT_EQ(M().ippsFFTInitAlloc_R_32f(&owned, r.order, YVec::kFftNoDivision, 0), 0);
    int32_t buffer = -1;
    EXPECT_EQ(M().ippsFFTGetBufSize_R_32f(owned, &buffer), 0);
    EXPECT_EQ(buffer, r.work) << r.order;
    EXPECT_EQ(M().ippsFFTFree_R_32f(owned), 0);
  }
}

// Which check comes first: the order's range, then the pointers, then the
// flag, then the largest order; the initialisation tests the whole order
// range before the flag. A refused query leaves its outputs alone.
TEST_P(FftRealBuilds, RefusedArguments) {
  struct Case {
    int order, flag;
    YVecStatus size, init, alloc;
  } cases[] = {
      {-1, 8, -15, -15, -15}, {28, 8, -15, -15, -15}, {29, 8, -15, -15, -15}, {31, 8, -15, -15, -15},
      {10, 0, -16, -16, -16}, {10, 3, -16, -16, -16}, {5, 3, -16, -16, -16},  {10, 16, -16, -16, -16}, {28, 0, -16, -15, -16},
      {28, 3, -16, -15, -16},
  };
  std::vector<uint8_t> memory(1 << 12);
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.order << "/" << k.flag);
    int32_t a = -99, b = -99, c = -99;
    EXPECT_EQ(M().ippsFFTGetSize_R_32f(k.order, k.flag, 0, &a, &b, &c), k.size);
    EXPECT_EQ(b, -99);
    FFTSpec_R_32f* spec = nullptr;
    EXPECT_EQ(M().ippsFFTInit_R_32f(&spec, k.order, k.flag, 0, memory.data(), memory.data()), k.init);
    EXPECT_EQ(M().ippsFFTInitAlloc_R_32f(&spec, k.order, k.flag, 0), k.alloc);
    EXPECT_EQ(spec, nullptr);
  }
  int32_t a, b, c;
  EXPECT_EQ(M().ippsFFTGetSize_R_32f(4, 8, 0, nullptr, &b, &c), -8);
  EXPECT_EQ(M().ippsFFTGetSize_R_32f(5, 3, 0, nullptr, &b, &c), -8);
  EXPECT_EQ(M().ippsFFTGetSize_R_32f(31, 8, 0, nullptr, &b, &c), -15);
  FFTSpec_R_32f* spec = nullptr;
  EXPECT_EQ(M().ippsFFTInit_R_32f(nullptr, 4, 8, 0, memory.data(), nullptr), -8);
  EXPECT_EQ(M().ippsFFTInit_R_32f(&spec, 4, 8, 0, nullptr, nullptr), -8);
  EXPECT_EQ(M().ippsFFTInitAlloc_R_32f(nullptr, 4, 8, 0), -8);
  EXPECT_EQ(M().ippsFFTFree_R_32f(nullptr), -8);
  EXPECT_EQ(M().ippsFFTGetBufSize_R_32f(nullptr, &a), -8);

  Spec good(M(), 7, 8);
  float data[128] = {};
  EXPECT_EQ(M().ippsFFTGetBufSize_R_32f(good.Get(), nullptr), -8);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f_I(data, nullptr, nullptr), -8);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f_I(nullptr, good.Get(), nullptr), -8);
  EXPECT_EQ(M().ippsFFTInv_PermToR_32f_I(nullptr, good.Get(), nullptr), -8);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f(data, data, nullptr, nullptr), -8);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f(nullptr, data, good.Get(), nullptr), -8);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f(data, nullptr, good.Get(), nullptr), -8);
  EXPECT_EQ(M().ippsFFTInv_PermToR_32f(data, nullptr, good.Get(), nullptr), -8);
}

// A refused initialisation in caller memory never leaves a header that
// passes for a record, and never hands one out: transforms, size queries
// and releases refuse it, before they look at the data.
TEST_P(FftRealBuilds, FailedInitialisationLeavesNoUsableHeader) {
  for (int order : {4, 11, 14}) {
    SCOPED_TRACE(order);
    int32_t specSize, initSize, work;
    ASSERT_EQ(M().ippsFFTGetSize_R_32f(order, 8, 0, &specSize, &initSize, &work), 0);
    std::vector<uint8_t> memory(size_t(specSize) + 1, 0xAB);
    FFTSpec_R_32f* spec = nullptr;
    // A bad flag, or the scratch memory missing where the order needs it.
    const bool badFlag = order == 4;
    EXPECT_EQ(M().ippsFFTInit_R_32f(&spec, order, badFlag ? 5 : 8, 7, memory.data() + 1, nullptr),
              badFlag ? -16 : -8);
    EXPECT_EQ(spec, nullptr);
    FFTSpec_R_32f* header = reinterpret_cast<FFTSpec_R_32f*>(YFft::AlignUp32(memory.data() + 1));
    EXPECT_EQ(header->id, 0);
    EXPECT_EQ(header->order, order);
    EXPECT_EQ(header->hint, 7);
    std::vector<float> data(size_t(1) << order, 1.0f);
    int32_t size;
    EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f(data.data(), data.data(), header, nullptr), -17);
    EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f(nullptr, data.data(), header, nullptr), -17);
    EXPECT_EQ(M().ippsFFTInv_PermToR_32f_I(data.data(), header, nullptr), -17);
    EXPECT_EQ(M().ippsFFTGetBufSize_R_32f(header, &size), -17);
    EXPECT_EQ(M().ippsFFTFree_R_32f(header), -17);
    for (float v : data) ASSERT_EQ(v, 1.0f);
  }
}

// Caller memory at any alignment; a release only marks it, a second release
// and every later use are refused. A second release of an owned record is
// refused too, without touching the released memory.
TEST_P(FftRealBuilds, ReleaseMarksAndRefusesASecondTime) {
  int32_t specSize, initSize, work;
  ASSERT_EQ(M().ippsFFTGetSize_R_32f(12, 1, 0, &specSize, &initSize, &work), 0);
  std::vector<uint8_t> memory(size_t(specSize) + 5), scratch(size_t(initSize) + 3);
  FFTSpec_R_32f* spec = nullptr;
  ASSERT_EQ(M().ippsFFTInit_R_32f(&spec, 12, 1, 0, memory.data() + 5, scratch.data() + 3), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 32, 0u);
  EXPECT_EQ(spec->owned, 0);

  Rng rng(3);
  const std::vector<float> x = rng.Floats(4096);
  std::vector<float> fromCaller = x, fromOwned = x;
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f_I(fromCaller.data(), spec, nullptr), 0);
  {
    Spec owned(M(), 12, 1);
    EXPECT_EQ(owned.Get()->owned, 1);
    EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f_I(fromOwned.data(), owned.Get(), nullptr), 0);
  }
  EXPECT_TRUE(SameBits(fromCaller.data(), fromOwned.data(), x.size()));

  EXPECT_EQ(M().ippsFFTFree_R_32f(spec), 0);
  EXPECT_EQ(spec->id, 0);
  EXPECT_EQ(M().ippsFFTFree_R_32f(spec), -17);
  std::vector<float> data = x;
  int32_t size;
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f_I(data.data(), spec, nullptr), -17);
  EXPECT_EQ(M().ippsFFTInv_PermToR_32f_I(data.data(), spec, nullptr), -17);
  EXPECT_EQ(M().ippsFFTGetBufSize_R_32f(spec, &size), -17);
  EXPECT_EQ(data, x);

  FFTSpec_R_32f* owned = nullptr;
  ASSERT_EQ(M().ippsFFTInitAlloc_R_32f(&owned, 9, 8, 0), 0);
  EXPECT_EQ(M().ippsFFTFree_R_32f(owned), 0);
  EXPECT_EQ(M().ippsFFTFree_R_32f(owned), -17);

  // The same caller memory can be initialised again after its release.
  ASSERT_EQ(M().ippsFFTInit_R_32f(&spec, 12, 1, 0, memory.data() + 5, scratch.data() + 3), 0);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f_I(data.data(), spec, nullptr), 0);
  EXPECT_EQ(M().ippsFFTFree_R_32f(spec), 0);
}

// Refused allocations: InitAlloc releases what it took and reports -9; a
// transform that needs a work area it cannot get reports -9 and leaves the
// data alone.
TEST_P(FftRealBuilds, AllocationFailures) {
  // Nothing, or the record but not the scratch table.
  struct Case {
    int order;
    int32_t grants;
  } cases[] = {{5, 0}, {12, 0}, {12, 1}};
  for (const Case& c : cases) {
    FFTSpec_R_32f* spec = nullptr;
    YVec::FailAllocationsAfter(c.grants);
    EXPECT_EQ(M().ippsFFTInitAlloc_R_32f(&spec, c.order, 8, 0), -9) << c.order << " " << c.grants;
    YVec::FailAllocationsAfter(-1);
    EXPECT_EQ(spec, nullptr);
  }
  Spec s(M(), 14, YVec::kFftNoDivision);
  std::vector<float> data(1 << 14, 1.0f);
  YVec::FailAllocationsAfter(0);
  EXPECT_EQ(M().ippsFFTFwd_RToPerm_32f(data.data(), data.data(), s.Get(), nullptr), -9);
  EXPECT_EQ(M().ippsFFTInv_PermToR_32f_I(data.data(), s.Get(), nullptr), -9);
  YVec::FailAllocationsAfter(-1);
  for (float v : data) ASSERT_EQ(v, 1.0f);
}

TEST_P(FftRealBuilds, SmallestOrders) {
  for (int32_t flag : kFlags) {
    Spec zero(M(), 0, flag);
    if (flag != YVec::kFftNoDivision) {
      EXPECT_EQ(zero.Get()->scale, 1.0f);
    }
    float x = -2.5f;
    ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f_I(&x, zero.Get(), nullptr), 0);
    EXPECT_EQ(x, -2.5f);
    ASSERT_EQ(M().ippsFFTInv_PermToR_32f_I(&x, zero.Get(), nullptr), 0);
    EXPECT_EQ(x, -2.5f);
  }
  Spec one(M(), 1, YVec::kFftNoDivision);
  float pair[2] = {5, 2};
  ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f_I(pair, one.Get(), nullptr), 0);
  EXPECT_EQ(pair[0], 7.0f);
  EXPECT_EQ(pair[1], 3.0f);
  ASSERT_EQ(M().ippsFFTInv_PermToR_32f_I(pair, one.Get(), nullptr), 0);
  EXPECT_EQ(pair[0], 10.0f);
  EXPECT_EQ(pair[1], 4.0f);
}

// A constant puts N at position 0, an alternating signal N at position 1,
// exactly, on every method.
TEST_P(FftRealBuilds, ConstantAndAlternatingSignals) {
  for (int order : {1, 2, 3, 4, 5, 6, 7, 9, 12, 14}) {
    const int N = 1 << order;
    Spec spec(M(), order, YVec::kFftNoDivision);
    std::vector<float> constant(N, 1.0f), alternating(N);
    for (int i = 0; i < N; ++i) alternating[i] = (i % 2) ? -1.0f : 1.0f;
    ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f_I(constant.data(), spec.Get(), spec.Buffer()), 0);
    ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f_I(alternating.data(), spec.Get(), spec.Buffer()), 0);
    for (int i = 0; i < N; ++i) {
      ASSERT_EQ(constant[i], i == 0 ? float(N) : 0.0f) << "order " << order << " at " << i;
      ASSERT_EQ(alternating[i], i == 1 ? float(N) : 0.0f) << "order " << order << " at " << i;
    }
  }
}

// Every order and flag: the scaled spectrum to single-precision rounding, in
// place identical to out of place, misaligned arrays and buffers identical
// to aligned ones, the source untouched, agreement with the generic build
// and the round trip.
void CheckOrders(const FftBuild& b, int first, int last, double tolerance) {
  for (int order = first; order <= last; ++order) {
    const size_t n = size_t(1) << order;
    const Reference& ref = ReferenceOf(order);
    const std::vector<float>& x = ref.x;
    for (int32_t flag : kFlags) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " flag " << flag);
      Spec spec(b, order, flag);
      const double fwd = ForwardFactor(flag, double(n)), inv = InverseFactor(flag, double(n));
      std::vector<double> want(n);
      for (size_t i = 0; i < n; ++i) want[i] = ref.perm[i] * fwd;

      // Out of place from a misaligned source into a misaligned destination.
      std::vector<float> srcStore(n + 3), dstStore(n + 3);
      float* src = srcStore.data() + 1;
      float* dst = dstStore.data() + 2;
      std::memcpy(src, x.data(), 4 * n);
      ASSERT_EQ(b.ippsFFTFwd_RToPerm_32f(src, dst, spec.Get(), spec.Buffer(1)), 0);
      EXPECT_TRUE(SameBits(src, x.data(), n)) << "source written";
      EXPECT_LT(RelativeError(dst, want, n), tolerance);

      std::vector<float> inPlace = x;
      ASSERT_EQ(b.ippsFFTFwd_RToPerm_32f_I(inPlace.data(), spec.Get(), nullptr), 0);
      EXPECT_TRUE(SameBits(inPlace.data(), dst, n)) << "in place";

      const GenericResult& generic = GenericResultOf(order, flag);
      EXPECT_LT(RelativeError(inPlace, generic.spectrum, n), tolerance) << "against the generic build";

      // Inverse: out of place leaves the spectrum alone and equals in place.
      std::vector<float> back(n);
      const std::vector<float> spectrum = inPlace;
      ASSERT_EQ(b.ippsFFTInv_PermToR_32f(inPlace.data(), back.data(), spec.Get(), spec.Buffer(3)), 0);
      EXPECT_TRUE(SameBits(inPlace.data(), spectrum.data(), n)) << "spectrum written";
      ASSERT_EQ(b.ippsFFTInv_PermToR_32f_I(inPlace.data(), spec.Get(), spec.Buffer()), 0);
      EXPECT_TRUE(SameBits(inPlace.data(), back.data(), n)) << "inverse in place";
      std::vector<double> again(n);
      const double roundTrip = fwd * inv * double(n);
      for (size_t i = 0; i < n; ++i) again[i] = x[i] * roundTrip;
      EXPECT_LT(RelativeError(back, again, n), 2 * tolerance) << "round trip";

      EXPECT_LT(RelativeError(back, generic.back, n), 2 * tolerance) << "against the generic inverse";
    }
  }
}

TEST_P(FftRealBuilds, EveryOrderUpTo16AndEveryFlag) { CheckOrders(M(), 0, 16, 6e-7); }

TEST_P(FftRealBuilds, OrdersOfTheLongPaths) { CheckOrders(M(), 17, 19, 1e-6); }

// Exactly sized blocks at any address: every table stays inside.
TEST_P(FftRealBuilds, CallerMemoryOfTheQueriedSize) {
  for (int order : {5, 7, 11, 16, 17, 18}) {
    int32_t specSize, initSize, workSize;
    ASSERT_EQ(M().ippsFFTGetSize_R_32f(order, 8, 0, &specSize, &initSize, &workSize), 0);
    const Reference& ref = ReferenceOf(order);
    for (int offset : {0, 4, 31}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " offset " << offset);
      std::vector<uint8_t> memory(size_t(specSize) + 32), init(size_t(initSize) + 32), work(size_t(workSize) + 32);
      uint8_t* specAt = YFft::AlignUp32(memory.data()) + offset;
      uint8_t* initAt = YFft::AlignUp32(init.data()) + offset;
      uint8_t* workAt = YFft::AlignUp32(work.data()) + offset;
      FFTSpec_R_32f* spec = nullptr;
      ASSERT_EQ(M().ippsFFTInit_R_32f(&spec, order, 8, 0, specAt, initSize ? initAt : nullptr), 0);
      EXPECT_LE(reinterpret_cast<uint8_t*>(spec) - specAt, 31);
      std::vector<float> y = ref.x;
      ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f_I(y.data(), spec, workSize ? workAt : nullptr), 0);
      EXPECT_LT(RelativeError(y, ref.perm, y.size()), 2e-6);
    }
  }
}

// Where a processor build works depends on where its arrays are: out of
// place into an aligned destination it builds the spectrum in the
// destination itself, otherwise in the work area. Every arrangement, with
// the caller's work area, an own one or one at an odd address, gives the same
// bits.
TEST_P(FftRealBuilds, EveryArrangementOfTheArraysGivesTheSameBits) {
  struct Place {
    Place(size_t floats, size_t offset) : raw(floats + offset + 16, 7.0f) {
      p = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(raw.data()) + 63) & ~uintptr_t(63)) + offset;
    }
    std::vector<float> raw;
    float* p;
  };
  Rng rng(41);
  for (int32_t order = 5; order <= 16; ++order) {
    for (int32_t flag : {YVec::kFftNoDivision, YVec::kFftDivForwardByN}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << " flag " << flag);
      const size_t n = size_t(1) << order;
      std::vector<float> x = rng.Floats(n);
      x[3] = -0.0f;
      Spec spec(M(), order, flag);
      Place src(n, 0), reference(n, 0);
      std::memcpy(src.p, x.data(), n * sizeof(float));
      ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f(src.p, reference.p, spec.Get(), spec.Buffer()), 0);

      Place misaligned(n, 1), ownWork(n, 0), oddWork(n, 0);
      ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f(src.p, misaligned.p, spec.Get(), spec.Buffer()), 0);
      EXPECT_TRUE(SameBits(misaligned.p, reference.p, n)) << "misaligned destination";
      ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f(src.p, ownWork.p, spec.Get(), nullptr), 0);
      EXPECT_TRUE(SameBits(ownWork.p, reference.p, n)) << "no work buffer";
      ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f(src.p, oddWork.p, spec.Get(), spec.Buffer(3)), 0);
      EXPECT_TRUE(SameBits(oddWork.p, reference.p, n)) << "work buffer at an odd address";
      for (size_t offset : {0, 1}) {
        Place inPlace(n, offset);
        std::memcpy(inPlace.p, x.data(), n * sizeof(float));
        ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f_I(inPlace.p, spec.Get(), spec.Buffer()), 0);
        EXPECT_TRUE(SameBits(inPlace.p, reference.p, n)) << (offset ? "in place, misaligned" : "in place");
      }
    }
  }
}

// With the build selected, the dispatched entry points are the build's own:
// they give its bits, its records and buffer sizes, and its releases.
TEST_P(FftRealBuilds, DispatcherReachesTheBuild) {
  YVecBuilds::Selected selected(GetParam());
  for (int order = 0; order <= 16; ++order) {
    SCOPED_TRACE(order);
    const size_t N = size_t(1) << order;
    FFTSpec_R_32f* spec = nullptr;
    ASSERT_EQ(ippsFFTInitAlloc_R_32f(&spec, order, YVec::kFftDivBySqrtN, 1), 0);
    int32_t size = -1, specSize, initSize, workSize;
    ASSERT_EQ(ippsFFTGetBufSize_R_32f(spec, &size), 0);
    ASSERT_EQ(M().ippsFFTGetSize_R_32f(order, 4, 1, &specSize, &initSize, &workSize), 0);
    EXPECT_EQ(size, workSize);
    const std::vector<float>& x = ReferenceOf(order).x;
    std::vector<float> want(N), data = x;
    std::vector<uint8_t> buffer(size_t(size) + 1);
    ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f(x.data(), want.data(), spec, nullptr), 0);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(data.data(), spec, buffer.data()), 0);
    EXPECT_EQ(data, want);
    ASSERT_EQ(M().ippsFFTInv_PermToR_32f(data.data(), want.data(), spec, nullptr), 0);
    ASSERT_EQ(ippsFFTInv_PermToR_32f_I(data.data(), spec, nullptr), 0);
    EXPECT_EQ(data, want);
    EXPECT_LT(RelativeError(data, x, N), 2e-6);
    EXPECT_EQ(ippsFFTFree_R_32f(spec), 0);
    EXPECT_EQ(ippsFFTFree_R_32f(spec), -17);
  }
}

// The double-precision reference itself against the direct sum.
TEST(YFftReference, AgreesWithTheDirectSum) {
  Rng rng(9);
  const std::vector<float> v = rng.Floats(128);
  const std::vector<Complex> x = FromInterleaved(v.data(), 64);
  EXPECT_LT(RelativeError(Interleave(Dft(x, -1)), Interleave(DirectDft(x, -1)), 128), 1e-13);
}

// ---------------------------------------------------------------------------
// The long transforms of the SSE2 sources (SSE2 and SSE3 builds).

class FftRealSse2SourceBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftRealSse2SourceBuilds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2, YVec::kBuildSse3})),
                         YVecBuilds::ParamName);

// The long paths: the record holds the data twice, the scratch a
// bit-reversal table, the work buffer two tiles.
TEST_P(FftRealSse2SourceBuilds, LongPathSizes) {
  for (int order = FirstLongOrder(GetParam()); order <= 27; ++order) {
    int32_t spec = -1, init = -1, work = -1;
    ASSERT_EQ(M().ippsFFTGetSize_R_32f(order, 8, 0, &spec, &init, &work), 0);
    EXPECT_GT(spec, (1 << order) * 2) << order;
    EXPECT_EQ(init, ((1 << order) + 35) / 32 * 32 + 32) << order;
    EXPECT_GE(work, LongOrderWork(GetParam(), order)) << order;
  }
}

// At the orders whose column passes differ the spectrum agrees with the
// generic build and the round trip restores x.
TEST_P(FftRealSse2SourceBuilds, ColumnPassVariantsAgreeWithTheGenericBuild) {
  const FftBuild& generic = FftBuildOf(YVec::kBuildGeneric);
  Rng rng(21);
  for (int order : ColumnPassOrders(GetParam())) {
    const size_t n = size_t(1) << order;
    const std::vector<float> x = rng.Floats(n);
    Spec spec(M(), order, YVec::kFftDivInverseByN);
    Spec genericSpec(generic, order, YVec::kFftDivInverseByN);
    std::vector<float> y(n), z = x;
    ASSERT_EQ(M().ippsFFTFwd_RToPerm_32f(x.data(), y.data(), spec.Get(), spec.Buffer(2)), 0);
    ASSERT_EQ(generic.ippsFFTFwd_RToPerm_32f_I(z.data(), genericSpec.Get(), nullptr), 0);
    EXPECT_LT(RelativeError(y, z, n), 1e-6) << order;
    ASSERT_EQ(M().ippsFFTInv_PermToR_32f_I(y.data(), spec.Get(), nullptr), 0);
    EXPECT_LT(RelativeError(y, x, n), 2e-6) << order;
  }
}

TEST_P(FftRealSse2SourceBuilds, FirstColumnTwiddlesOfTheFirstLongOrder) {
  Spec spec(M(), FirstLongOrder(GetParam()), 8);
  // Both builds' records have the one layout (YSimdSplitFftSpec.h).
  const YSplitFftSpec* record = reinterpret_cast<const YSplitFftSpec*>(spec.Get());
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
}

// ---------------------------------------------------------------------------
// Builds whose transforms give another build's bits: the SSE4.1 build its
// SSSE3 twin's (the same sources), the SSSE3 build the SSE3 build's (the same
// radix-4 engines and recombinations) up to order 17, the last the SSE3
// build gives its radix-4 engines.

int BitTwinOf(int build) { return build == YVec::kBuildSse41 ? YVec::kBuildSsse3 : YVec::kBuildSse3; }

class FftRealTwinBuilds : public YVecBuilds::MembersSuite<FftBuild, FftBuildOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, FftRealTwinBuilds,
                         ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSsse3, YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

// Forward and inverse of every order up to 17 with every scaling flag, in
// place at 0 to 3 floats past a 16-byte boundary, on input with signed
// zeros, subnormals, infinities and NaNs.
TEST_P(FftRealTwinBuilds, EveryOrderUpTo17GivesTheTwinsBits) {
  std::mt19937 rng(77);
  for (int32_t order = 0; order <= 17; ++order) {
    for (int32_t flag : kFlags) {
      const std::vector<float> signal = YVecCases::Signal(rng, (size_t(1) << order) + 4);
      YVecCases::Record records[2];
      for (int k = 0; k < 2; ++k) {
        const int b = k == 0 ? GetParam() : BitTwinOf(GetParam());
        YVecCases::RealFftRoundTrip(b, signal.data(), order, flag, size_t(order + flag) % 4, true, records[k]);
      }
      ASSERT_EQ(records[0].statuses, records[1].statuses) << "order " << order << " flag " << flag;
      ASSERT_TRUE(records[0].bytes == records[1].bytes) << "order " << order << " flag " << flag;
    }
  }
}

// Signals of -0 with +0 at a few places, where a recombination written as a
// sum where the other build subtracts leaves a zero of the other sign.
TEST_P(FftRealTwinBuilds, SignsOfZerosAreTheTwins) {
  struct Case {
    int32_t order;
    bool inverse;
    std::vector<int> positiveZeros;
  };
  const Case cases[] = {{5, false, {20, 31}}, {5, true, {13, 28, 29}}, {7, false, {40, 42, 113, 126}},
                        {7, true, {1, 17, 80, 81}}};
  for (const Case& c : cases) {
    std::vector<float> results[2];
    for (int k = 0; k < 2; ++k) {
      const FftBuild& b = k == 0 ? M() : FftBuildOf(BitTwinOf(GetParam()));
      FFTSpec_R_32f* spec = nullptr;
      ASSERT_EQ(b.ippsFFTInitAlloc_R_32f(&spec, c.order, YVec::kFftNoDivision, 0), 0);
      results[k].assign(size_t(1) << c.order, -0.0f);
      for (int i : c.positiveZeros) results[k][size_t(i)] = 0.0f;
      auto transform = c.inverse ? b.ippsFFTInv_PermToR_32f_I : b.ippsFFTFwd_RToPerm_32f_I;
      EXPECT_EQ(transform(results[k].data(), spec, nullptr), 0);
      EXPECT_EQ(b.ippsFFTFree_R_32f(spec), 0);
    }
    EXPECT_TRUE(SameBits(results[0].data(), results[1].data(), results[0].size()))
        << "order " << c.order << (c.inverse ? " inverse" : " forward");
  }
}

}  // namespace
