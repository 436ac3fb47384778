/*
 * Exercises the real single-precision transform through its public calls: size query,
 * initialisation, forward, inverse and release. A test gets its specification either from the Spec
 * helper, which also holds the work buffer, or from memory it supplies itself, and then runs
 * signals through the transforms. Results are compared bit for bit with one another, or within a
 * tolerance with a double-precision reference. Spectra are in Perm order: the real values X[0] and
 * X[N/2] come first, then the real and imaginary parts of X[1] to X[N/2-1]. The last test changes
 * the process-wide build index, so it saves the old value first and puts it back.
 */
#include "vector/YFftReal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/vector/YFftReference.h"
#include "vector/YFftTables.h"

using namespace yfftref;

namespace {

const int32_t kFlags[] = {YVec::kFftDivForwardByN, YVec::kFftDivInverseByN, YVec::kFftDivBySqrtN,
                          YVec::kFftNoDivision};

// Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, while NaNs with identical
// bits count as equal.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// An owned specification with the work buffer its size query asks for.
class Spec {
 public:
  // The checks here are EXPECT, not ASSERT, because a googletest ASSERT returns from the enclosing
  // function with a void value, which a constructor does not allow.
  Spec(int order, int flag) {
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec_, order, flag, 1), 0) << "order " << order << " flag " << flag;
    int32_t size = -1;
    EXPECT_EQ(ippsFFTGetBufSize_R_32f(spec_, &size), 0);
    buffer_.resize(size_t(size));
  }
  ~Spec() { EXPECT_EQ(ippsFFTFree_R_32f(spec_), 0); }
  const FFTSpec_R_32f* Get() const { return spec_; }
  // Orders 0 to 13 ask for no work bytes, so their transforms get an explicit null; data() of an
  // empty vector is not guaranteed to be null.
  uint8_t* Buffer() { return buffer_.empty() ? nullptr : buffer_.data(); }

 private:
  FFTSpec_R_32f* spec_ = nullptr;
  std::vector<uint8_t> buffer_;
};

TEST(YFftReal, SizesForEveryTestedOrder) {
  // Sizes are in bytes. Initialisation scratch is needed from order 11 and a work area from order
  // 14, where it is 2^(order-4) + 32: 1024 + 32 = 1056 at order 14 and 4096 + 32 = 4128 at order
  // 16.
  struct Case {
    int order, spec, init, work;
  } cases[] = {
      {0, 116, 0, 0},        {1, 116, 0, 0},         {2, 116, 0, 0},         {3, 116, 0, 0},
      {4, 116, 0, 0},        {5, 116, 0, 0},         {6, 384, 0, 0},         {7, 1280, 0, 0},
      {8, 2368, 0, 0},       {9, 4544, 0, 0},        {10, 8896, 0, 0},       {11, 17600, 2112, 0},
      {12, 30912, 4160, 0},  {13, 53440, 8256, 0},   {14, 141792, 17536, 1056},
      {15, 281312, 34976, 2080}, {16, 560352, 69856, 4128},
  };
  for (const Case& c : cases) {
    // Presetting -1 keeps an output that the call failed to write from passing as the expected 0.
    int32_t spec = -1, init = -1, work = -1;
    ASSERT_EQ(px_ippsFFTGetSize_R_32f(c.order, YVec::kFftNoDivision, 0, &spec, &init, &work), 0);
    EXPECT_EQ(spec, c.spec) << "order " << c.order;
    EXPECT_EQ(init, c.init) << "order " << c.order;
    EXPECT_EQ(work, c.work) << "order " << c.order;

    // An allocated specification must report the same work size as the query made before
    // initialisation, since callers may size their buffer from either.
    FFTSpec_R_32f* owned = nullptr;
    ASSERT_EQ(ippsFFTInitAlloc_R_32f(&owned, c.order, YVec::kFftNoDivision, 0), 0);
    int32_t buffer = -1;
    EXPECT_EQ(ippsFFTGetBufSize_R_32f(owned, &buffer), 0);
    EXPECT_EQ(buffer, c.work) << "order " << c.order;
    EXPECT_EQ(ippsFFTFree_R_32f(owned), 0);
  }
}

TEST(YFftReal, RefusedArguments) {
  int32_t a, b, c;
  FFTSpec_R_32f* spec = nullptr;
  std::vector<uint8_t> memory(1 << 12);
  // The three statuses are those of the size query, the initialisation in caller memory and the
  // allocating initialisation. An order out of range gives -15 and a refused flag -16; a null
  // pointer, tested below the loop, gives -8.
  struct Case {
    int order, flag;
    YVecStatus size, init, alloc;
  } cases[] = {
      {-1, 8, -15, -15, -15}, {28, 8, -15, -15, -15}, {29, 8, -15, -15, -15}, {30, 8, -15, -15, -15},
      {31, 8, -15, -15, -15}, {10, 0, -16, -16, -16}, {10, 3, -16, -16, -16}, {10, 16, -16, -16, -16},
      // The size query tests the flag before the 2^order limit; the initialisation the whole order range first.
      {28, 0, -16, -15, -16},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(px_ippsFFTGetSize_R_32f(k.order, k.flag, 0, &a, &b, &c), k.size) << k.order << "/" << k.flag;
    EXPECT_EQ(px_ippsFFTInit_R_32f(&spec, k.order, k.flag, 0, memory.data(), memory.data()), k.init)
        << k.order << "/" << k.flag;
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec, k.order, k.flag, 0), k.alloc) << k.order << "/" << k.flag;
    // The pointer starts null and is shared by all the cases, so it also shows that neither
    // initialisation stored anything in an earlier round.
    EXPECT_EQ(spec, nullptr);
  }
  EXPECT_EQ(px_ippsFFTGetSize_R_32f(4, 8, 0, nullptr, &b, &c), -8);
  // With two bad arguments the order wins: 31 gives -15 although the first output is null too,
  // while the valid order 4 above gives -8.
  EXPECT_EQ(px_ippsFFTGetSize_R_32f(31, 8, 0, nullptr, &b, &c), -15);
  EXPECT_EQ(px_ippsFFTInit_R_32f(nullptr, 4, 8, 0, memory.data(), nullptr), -8);
  EXPECT_EQ(px_ippsFFTInit_R_32f(&spec, 4, 8, 0, nullptr, nullptr), -8);
  EXPECT_EQ(ippsFFTInitAlloc_R_32f(nullptr, 4, 8, 0), -8);
  EXPECT_EQ(ippsFFTFree_R_32f(nullptr), -8);
  EXPECT_EQ(ippsFFTGetBufSize_R_32f(nullptr, &a), -8);

  // A valid specification of order 4 and 16 values of data leave the null argument as the sole
  // reason for each refusal below.
  Spec good(4, 8);
  float data[16] = {};
  EXPECT_EQ(ippsFFTGetBufSize_R_32f(good.Get(), nullptr), -8);
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(data, nullptr, nullptr), -8);
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(nullptr, good.Get(), nullptr), -8);
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I(nullptr, good.Get(), nullptr), -8);
  EXPECT_EQ(px_ippsFFTFwd_RToPerm_32f(data, nullptr, good.Get(), nullptr), -8);
  EXPECT_EQ(px_ippsFFTInv_PermToR_32f(data, nullptr, good.Get(), nullptr), -8);
}

// A refused initialisation never leaves a header that passes for a
// specification, and never hands one out.
TEST(YFftReal, FailedInitialisationLeavesNoUsableHeader) {
  // Order 4 needs no scratch, so it is made to fail by its flag, 5. Orders 11 and 14 keep a good
  // flag and fail because their scratch size is not zero and the scratch pointer is null.
  for (int order : {4, 11, 14}) {
    int32_t specSize, initSize, work;
    ASSERT_EQ(px_ippsFFTGetSize_R_32f(order, 8, 0, &specSize, &initSize, &work), 0);
    // The 0xAB fill makes sure that the zero id found below was written by the call and was not
    // there by chance.
    std::vector<uint8_t> memory(size_t(specSize), 0xAB);
    FFTSpec_R_32f* spec = nullptr;
    const YVecStatus status = px_ippsFFTInit_R_32f(&spec, order, order == 4 ? 5 : 8, 7, memory.data(), nullptr);
    EXPECT_EQ(status, order == 4 ? -16 : -8);
    EXPECT_EQ(spec, nullptr);
    // The header sits at the first 32-byte boundary of the caller's memory, so it can be found
    // here even though the call handed no pointer back.
    const FFTSpec_R_32f* header = reinterpret_cast<const FFTSpec_R_32f*>(YFft::AlignUp32(memory.data()));
    EXPECT_EQ(header->id, 0) << order;
    // Order and hint are filled in even on failure; the id alone decides whether a header is
    // accepted.
    EXPECT_EQ(header->order, order);
    EXPECT_EQ(header->hint, 7);
    float data[16] = {};
    int32_t size;
    // Sixteen values are enough even for the header of order 14, because the id is checked before
    // the data is used.
    EXPECT_EQ(px_ippsFFTFwd_RToPerm_32f(data, data, header, nullptr), -17);
    EXPECT_EQ(ippsFFTGetBufSize_R_32f(header, &size), -17);
  }
}

// Caller memory at any alignment; a release only marks it, a second release
// and every later use are refused. A second release of an owned
// specification is refused too, without touching the released memory.
TEST(YFftReal, ReleaseMarksAndRefusesASecondTime) {
  int32_t specSize, initSize, work;
  ASSERT_EQ(px_ippsFFTGetSize_R_32f(12, 1, 0, &specSize, &initSize, &work), 0);
  // The extra 5 and 3 bytes pay only for the offsets used below. The room for rounding up to 32
  // bytes has to be part of the queried size.
  std::vector<uint8_t> memory(size_t(specSize) + 5), scratch(size_t(initSize) + 3);
  FFTSpec_R_32f* spec = nullptr;
  ASSERT_EQ(px_ippsFFTInit_R_32f(&spec, 12, 1, 0, memory.data() + 5, scratch.data() + 3), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(spec) % 32, 0u);
  EXPECT_EQ(spec->owned, 0);

  Rng rng(3);
  const std::vector<float> x = rng.Floats(4096);
  std::vector<float> fromCaller = x, fromOwned = x;
  // Order 12 has a work size of 0, so passing no buffer is the normal call here.
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(fromCaller.data(), spec, nullptr), 0);
  {
    Spec owned(12, 1);
    EXPECT_EQ(owned.Get()->owned, 1);
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(fromOwned.data(), owned.Get(), nullptr), 0);
  }
  EXPECT_TRUE(SameBits(fromCaller, fromOwned));

  // The release clears the id and leaves the memory with the caller, which is why the header may
  // still be read afterwards.
  EXPECT_EQ(ippsFFTFree_R_32f(spec), 0);
  EXPECT_EQ(spec->id, 0);
  EXPECT_EQ(ippsFFTFree_R_32f(spec), -17);
  std::vector<float> data = x;
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(data.data(), spec, nullptr), -17);
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I(data.data(), spec, nullptr), -17);
  // A refused transform must return before it writes, so the signal is still the original.
  EXPECT_EQ(data, x);

  FFTSpec_R_32f* owned = nullptr;
  ASSERT_EQ(ippsFFTInitAlloc_R_32f(&owned, 9, 8, 0), 0);
  EXPECT_EQ(ippsFFTFree_R_32f(owned), 0);
  EXPECT_EQ(ippsFFTFree_R_32f(owned), -17);

  // The same caller memory can be initialised again after its release.
  ASSERT_EQ(px_ippsFFTInit_R_32f(&spec, 12, 1, 0, memory.data() + 5, scratch.data() + 3), 0);
  EXPECT_EQ(ippsFFTFree_R_32f(spec), 0);
}

TEST(YFftReal, SmallestOrders) {
  for (int flag : kFlags) {
    Spec one(0, flag);
    // With N = 1, dividing by N or by its square root is dividing by 1, so the three dividing
    // flags share the scale 1. For the flag without division the stored scale is not tested.
    if (flag != YVec::kFftNoDivision) {
      EXPECT_EQ(one.Get()->scale, 1.0f);
    }
    float v[1] = {-2.5f};
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(v, one.Get(), nullptr), 0);
    EXPECT_EQ(v[0], -2.5f);
    EXPECT_EQ(ippsFFTInv_PermToR_32f_I(v, one.Get(), nullptr), 0);
    EXPECT_EQ(v[0], -2.5f);
  }
  Spec two(1, YVec::kFftNoDivision);
  float v[2] = {3, 5};
  // For two values the forward transform is sum and difference: 3 + 5 = 8 and 3 - 5 = -2. The
  // undivided inverse does the same again, 8 - 2 = 6 and 8 + 2 = 10, which is N = 2 times the
  // signal.
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(v, two.Get(), nullptr), 0);
  EXPECT_EQ(v[0], 8.0f);
  EXPECT_EQ(v[1], -2.0f);
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I(v, two.Get(), nullptr), 0);
  EXPECT_EQ(v[0], 6.0f);
  EXPECT_EQ(v[1], 10.0f);
}

// A constant puts N at position 0, an alternating signal N at position 1,
// exactly, on every method.
TEST(YFftReal, ConstantAndAlternatingSignals) {
  for (int order : {1, 3, 5, 6, 9, 12, 14}) {
    const int N = 1 << order;
    Spec spec(order, YVec::kFftNoDivision);
    std::vector<float> constant(N, 1.0f), alternating(N);
    // The signal 1, -1, 1, ... is the cosine at frequency N/2, whose coefficient Perm order stores
    // at position 1.
    for (int i = 0; i < N; ++i) alternating[i] = (i % 2) ? -1.0f : 1.0f;
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(constant.data(), spec.Get(), spec.Buffer()), 0);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(alternating.data(), spec.Get(), spec.Buffer()), 0);
    for (int i = 0; i < N; ++i) {
      // Comparing as floats lets -0.0 pass for 0. The peak N is a power of two, at most 16384, and
      // so is exact in a float.
      ASSERT_EQ(constant[i], i == 0 ? float(N) : 0.0f) << "order " << order << " at " << i;
      ASSERT_EQ(alternating[i], i == 1 ? float(N) : 0.0f) << "order " << order << " at " << i;
    }
  }
}

// Every order and flag: the spectrum agrees with a double-precision transform,
// in-place and out-of-place results are the same bits, the source of an
// out-of-place call is left alone, and the inverse brings the signal back.
TEST(YFftReal, EveryOrderAndFlag) {
  for (int order = 0; order <= 16; ++order) {
    const int N = 1 << order;
    Rng rng(order + 100);
    const std::vector<float> x = rng.Floats(N);
    // The reference is computed once per order, since the flag changes nothing but the scale
    // applied to it below.
    const std::vector<double> perm = PermOf(x);
    for (int flag : kFlags) {
      Spec spec(order, flag);
      // For N = 16 the factors are 1/16, 1/4 and 1; the flag that divides the inverse leaves the
      // forward result undivided.
      const double forwardScale = flag == YVec::kFftDivForwardByN ? 1.0 / N
                                  : flag == YVec::kFftDivBySqrtN  ? 1.0 / std::sqrt(double(N))
                                                                  : 1.0;
      std::vector<double> want(N);
      for (int i = 0; i < N; ++i) want[i] = perm[i] * forwardScale;

      std::vector<float> inPlace = x;
      ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(inPlace.data(), spec.Get(), spec.Buffer()), 0);
      std::vector<float> outOfPlace(N, 0.0f);
      const std::vector<float> source = x;
      ASSERT_EQ(px_ippsFFTFwd_RToPerm_32f(source.data(), outOfPlace.data(), spec.Get(), spec.Buffer()), 0);
      EXPECT_EQ(source, x);
      EXPECT_TRUE(SameBits(inPlace, outOfPlace)) << "order " << order << " flag " << flag;
      // The error is measured against the largest coefficient of the whole spectrum, so
      // coefficients near zero are not held to a relative error of their own.
      EXPECT_LT(RelativeError(inPlace, want, N), 2e-6) << "order " << order << " flag " << flag;

      std::vector<float> back(N, 0.0f);
      // The out-of-place inverse has to run first: the in-place call after it overwrites the
      // spectrum that both start from.
      ASSERT_EQ(px_ippsFFTInv_PermToR_32f(inPlace.data(), back.data(), spec.Get(), spec.Buffer()), 0);
      ASSERT_EQ(ippsFFTInv_PermToR_32f_I(inPlace.data(), spec.Get(), spec.Buffer()), 0);
      EXPECT_TRUE(SameBits(inPlace, back)) << "order " << order << " flag " << flag;
      // Division by N on either side, or by its square root on both, brings back the signal
      // itself; without division it comes back N times as large.
      const double roundTrip = flag == YVec::kFftNoDivision ? N : 1.0;
      std::vector<double> signal(N);
      for (int i = 0; i < N; ++i) signal[i] = roundTrip * x[i];
      EXPECT_LT(RelativeError(back, signal, N), 2e-6) << "order " << order << " flag " << flag;
    }
  }
}

// Orders from 14 up need a work area: none (the transform gets its own) and
// one at an odd address give the same bits as the asked-for buffer.
TEST(YFftReal, WorkBufferIsOptionalAndNeedsNoAlignment) {
  for (int order : {14, 16}) {
    const int N = 1 << order;
    Spec spec(order, YVec::kFftDivBySqrtN);
    Rng rng(order);
    const std::vector<float> x = rng.Floats(N);
    std::vector<float> given = x, none = x, odd = x;
    // The larger order, 16, asks for 4128 bytes, so 4200 are enough after the offset of 7.
    std::vector<uint8_t> oddBuffer(4200 + 7);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(given.data(), spec.Get(), spec.Buffer()), 0);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(none.data(), spec.Get(), nullptr), 0);
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(odd.data(), spec.Get(), oddBuffer.data() + 7), 0);
    EXPECT_TRUE(SameBits(given, none));
    EXPECT_TRUE(SameBits(given, odd));
    ASSERT_EQ(ippsFFTInv_PermToR_32f_I(given.data(), spec.Get(), spec.Buffer()), 0);
    ASSERT_EQ(ippsFFTInv_PermToR_32f_I(none.data(), spec.Get(), nullptr), 0);
    EXPECT_TRUE(SameBits(given, none));
  }
}

// The double-precision reference itself against the direct sum.
TEST(YFftReal, ReferenceTransformAgreesWithTheDirectSum) {
  Rng rng(9);
  const std::vector<float> v = rng.Floats(128);
  // The 128 floats are read as 64 complex values, short enough for the direct sum with its 64 * 64
  // terms.
  const std::vector<Complex> x = FromInterleaved(v.data(), 64);
  EXPECT_LT(RelativeError(Interleave(Dft(x, -1)), Interleave(DirectDft(x, -1)), 128), 1e-13);
}

}  // namespace

namespace {

// Whichever build the start-up choice selects, the dispatched entry points
// give the generic build's bits.
TEST(YFftReal, EveryBuildSlotGivesTheGenericResult) {
  // Slot 0 of each of these tables must hold the generic function, as the comparison below takes
  // the px_ result as its standard.
  EXPECT_EQ(ippsFFTInitAlloc_R_32f_arraddr[0], px_ippsFFTInitAlloc_R_32f);
  EXPECT_EQ(ippsFFTFree_R_32f_arraddr[0], px_ippsFFTFree_R_32f);
  EXPECT_EQ(ippsFFTGetBufSize_R_32f_arraddr[0], px_ippsFFTGetBufSize_R_32f);
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I_arraddr[0], px_ippsFFTFwd_RToPerm_32f_I);
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I_arraddr[0], px_ippsFFTInv_PermToR_32f_I);
  Rng rng(77);
  const std::vector<float> x = rng.Floats(1 << 14);
  std::vector<float> generic = x;
  {
    Spec spec(14, YVec::kFftDivInverseByN);
    ASSERT_EQ(px_ippsFFTFwd_RToPerm_32f_I(generic.data(), spec.Get(), nullptr), 0);
  }
  // The index is global to the process, so a changed value would carry over into tests that run
  // later.
  const int32_t saved = ippJumpIndexForMergedLibs;
  for (int32_t index = 0; index < YVec::kBuildCount; ++index) {
    // The index is set before the specification is made, and Spec ends with the loop body, so
    // initialisation, transforms and release go through the same slot.
    ippJumpIndexForMergedLibs = index;
    Spec spec(14, YVec::kFftDivInverseByN);
    std::vector<float> data = x;
    ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I(data.data(), spec.Get(), spec.Buffer()), 0);
    // The SSE2 build computes its own way and agrees to rounding only.
    if (index == YVec::kBuildSse2) {
      EXPECT_LT(RelativeError(data, generic, x.size()), 1e-6) << "build " << index;
    } else {
      EXPECT_TRUE(SameBits(data, generic)) << "build " << index;
    }
    ASSERT_EQ(ippsFFTInv_PermToR_32f_I(data.data(), spec.Get(), spec.Buffer()), 0);
    // This flag puts the whole division into the inverse, so the round trip is compared with x
    // without a factor.
    EXPECT_LT(RelativeError(data, x, x.size()), 1e-6) << "build " << index;
  }
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
