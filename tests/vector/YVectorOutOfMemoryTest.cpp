#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vector/YFftReal.h"
#include "vector/YVectorIir.h"
#include "vector/YVectorMemory.h"

// Every place where the library obtains memory of its own reports a refusal
// as -9, before anything is written, and leaks nothing it already held.
namespace {

class YVectorOutOfMemory : public testing::Test {
 protected:
  void TearDown() override { YVec::FailAllocationsAfter(-1); }
};

TEST_F(YVectorOutOfMemory, HookGrantsThenRefusesUntilSwitchedOff) {
  YVec::FailAllocationsAfter(1);
  void* granted = ippMalloc(64);
  EXPECT_NE(granted, nullptr);
  EXPECT_EQ(ippMalloc(64), nullptr);
  EXPECT_EQ(px_ippsMalloc_8u(64), nullptr);
  ippFree(granted);
  YVec::FailAllocationsAfter(-1);
  void* again = ippMalloc(64);
  EXPECT_NE(again, nullptr);
  ippFree(again);
}

TEST_F(YVectorOutOfMemory, FilterStatesAreNotMadeAndTheLocationIsKept) {
  const float tapsF[6] = {1, 0, 0, 1, 0, 0};
  const double tapsD[6] = {1, 0, 0, 1, 0, 0};
  for (bool wide : {false, true}) {
    YVecIirState* const marker = reinterpret_cast<YVecIirState*>(0x1234);
    YVecIirState* state = marker;
    YVec::FailAllocationsAfter(0);
    const YVecStatus status = wide ? ippsIIRInitAlloc64f_BiQuad_32f(&state, tapsD, 2, nullptr)
                                   : ippsIIRInitAlloc_BiQuad_32f(&state, tapsF, 2, nullptr);
    EXPECT_EQ(status, -9) << wide;
    EXPECT_EQ(state, marker) << wide;
  }
}

TEST_F(YVectorOutOfMemory, SpecificationsAreNotMade) {
  struct Case {
    int32_t order;
    int32_t grants;  // blocks granted before the refusal
  };
  // Order 10 needs only the FFT specification; order 12 also needs scratch for
  // its tables, which is refused after the FFT specification block was granted.
  const Case cases[] = {{10, 0}, {12, 0}, {12, 1}};
  for (const Case& c : cases) {
    int32_t specSize = 0, initSize = 0, bufferSize = 0;
    ASSERT_EQ(px_ippsFFTGetSize_R_32f(c.order, YVec::kFftNoDivision, 0, &specSize, &initSize, &bufferSize), 0);
    if (c.grants > 0) {
      ASSERT_GT(initSize, 0) << c.order;
    }
    FFTSpec_R_32f* const marker = reinterpret_cast<FFTSpec_R_32f*>(0x5678);
    FFTSpec_R_32f* spec = marker;
    YVec::FailAllocationsAfter(c.grants);
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(&spec, c.order, YVec::kFftNoDivision, 0), -9) << c.order << " " << c.grants;
    EXPECT_EQ(spec, marker) << c.order;  // the granted block was released (the leak check would see it)
    YVec::FailAllocationsAfter(-1);
  }
}

TEST_F(YVectorOutOfMemory, TransformsWithoutWorkBufferWriteNothing) {
  const int32_t order = 14;
  const int n = 1 << order;
  FFTSpec_R_32f* spec = nullptr;
  ASSERT_EQ(ippsFFTInitAlloc_R_32f(&spec, order, YVec::kFftNoDivision, 0), 0);
  int32_t bufferSize = 0;
  ASSERT_EQ(ippsFFTGetBufSize_R_32f(spec, &bufferSize), 0);
  ASSERT_GT(bufferSize, 0);

  std::vector<float> source(n);
  for (int i = 0; i < n; ++i) source[i] = float(i % 7) - 3.0f;
  const std::vector<float> original = source;
  YVec::FailAllocationsAfter(0);
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(source.data(), spec, nullptr), -9);
  EXPECT_EQ(source, original);
  EXPECT_EQ(ippsFFTInv_PermToR_32f_I(source.data(), spec, nullptr), -9);
  EXPECT_EQ(source, original);
  std::vector<float> target(n, 42.0f);
  EXPECT_EQ(px_ippsFFTFwd_RToPerm_32f(source.data(), target.data(), spec, nullptr), -9);
  EXPECT_EQ(px_ippsFFTInv_PermToR_32f(source.data(), target.data(), spec, nullptr), -9);
  EXPECT_EQ(target, std::vector<float>(n, 42.0f));

  // A caller's buffer needs no memory of the library's own.
  std::vector<uint8_t> buffer(bufferSize);
  EXPECT_EQ(ippsFFTFwd_RToPerm_32f_I(source.data(), spec, buffer.data()), 0);
  YVec::FailAllocationsAfter(-1);
  EXPECT_EQ(ippsFFTFree_R_32f(spec), 0);
}

}  // namespace
