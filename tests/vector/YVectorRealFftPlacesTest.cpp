// Where a SIMD build's real forward transform works depends on where its
// arrays are: out of place into an aligned destination it builds the spectrum
// in the destination itself, otherwise in the work area, and the passes that
// follow read and write in place. Each arrangement must give the same bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "vector/YFftReal.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/fft/YFftSse2Real.h"
#include "vector/sse3/fft/YFftSse3Real.h"

extern "C" {
YVecStatus v8_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
YVecStatus p8_ippsFFTFwd_RToPerm_32f(const float* src, float* dst, const FFTSpec_R_32f* spec, uint8_t* buffer);
// Token pasting puts the build prefix in front of the shared name, so one signature declares the
// function of all four builds, here with C linkage.
#define YTEST_RECOMBINE(P) void P##_ipps_cRealRecombine_32f(float* data, int n, int direction, const float* table);
YTEST_RECOMBINE(w7) YTEST_RECOMBINE(t7) YTEST_RECOMBINE(v8) YTEST_RECOMBINE(p8)
}
// Declared outside the extern "C" block, so these link under their C++ names. They take no
// direction argument.
void w7_RealRecombineQuadSplit(float* data, int n, const float* table);
void t7_RealRecombineQuadSplit(float* data, int n, const float* table);
void v8_RealRecombineQuadSplit(float* data, int n, const float* table);
void p8_RealRecombineQuadSplit(float* data, int n, const float* table);

namespace {

using Forward = YVecStatus (*)(const float*, float*, const FFTSpec_R_32f*, uint8_t*);

// `floats` floats starting `offset` floats past a 64-byte boundary.
class Place {
 public:
  // The 16 spare floats are 64 bytes. Rounding up to the boundary uses at most 15 of them, so
  // `offset` plus `floats` still fit. The 7.0f fill keeps a value that was never written from
  // passing as a zero.
  Place(size_t floats, size_t offset) : raw_(floats + offset + 16, 7.0f) {
    // Rounds up to a multiple of 64: 0x1010 + 63 is 0x104F, masked to 0x1040, 12 floats further
    // on.
    const uintptr_t a = (reinterpret_cast<uintptr_t>(raw_.data()) + 63) & ~uintptr_t(63);
    p_ = reinterpret_cast<float*>(a) + offset;
  }
  float* get() const { return p_; }

 private:
  std::vector<float> raw_;
  // Points into raw_, so use a Place where it was built; a copy's pointer would still refer to the
  // first one's storage.
  float* p_;
};

TEST(YVectorRealFftPlaces, EveryArrangementOfTheArraysGivesTheSameBits) {
  struct Build {
    // Selects the dispatch entries that create, size and free the record, so it must name the same
    // build as `forward`, which reads that record.
    int32_t index;
    Forward forward;
  };
  const Build builds[] = {{YVec::kBuildSse2, w7_ippsFFTFwd_RToPerm_32f},
                          {YVec::kBuildSse3, t7_ippsFFTFwd_RToPerm_32f},
                          {YVec::kBuildSsse3, v8_ippsFFTFwd_RToPerm_32f},
                          {YVec::kBuildSse41, p8_ippsFFTFwd_RToPerm_32f}};
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (const Build& build : builds) {
    for (int32_t order = 5; order <= 16; ++order) {
      for (int32_t flag : {YVec::kFftNoDivision, YVec::kFftDivForwardByN}) {
        const size_t n = size_t(1) << order;
        std::vector<float> x(n);
        for (float& f : x) f = value(rng);
        // The comparison is bytewise, so a path that loses the sign of a zero would show.
        x[3] = -0.0f;
        FFTSpec_R_32f* spec = nullptr;
        ASSERT_EQ(ippsFFTInitAlloc_R_32f_arraddr[build.index](&spec, order, flag, 0), 0);
        int32_t size = 0;
        ASSERT_EQ(ippsFFTGetBufSize_R_32f_arraddr[build.index](spec, &size), 0);
        // The queried size can be 0 for small orders; the extra bytes keep data() non-null, so
        // this stays distinct from the null-buffer run below.
        std::vector<uint8_t> buffer(size_t(size) + 32);

        Place src(n, 0), reference(n, 0);
        std::memcpy(src.get(), x.data(), n * sizeof(float));
        ASSERT_EQ(build.forward(src.get(), reference.get(), spec, buffer.data()), 0);
        // A failed ASSERT inside the lambda leaves the lambda, not the test, so the remaining
        // arrangements still run.
        auto expectReference = [&](const float* got, const char* what) {
          ASSERT_EQ(std::memcmp(got, reference.get(), n * sizeof(float)), 0)
              << what << ", build " << build.index << " order " << order << " flag " << flag;
        };

        // One float past the boundary is 4 bytes, which breaks 16-byte alignment.
        Place misaligned(n, 1);
        ASSERT_EQ(build.forward(src.get(), misaligned.get(), spec, buffer.data()), 0);
        expectReference(misaligned.get(), "misaligned destination");
        Place ownWork(n, 0);
        // With a null buffer the transform has to get whatever work memory it needs by itself.
        ASSERT_EQ(build.forward(src.get(), ownWork.get(), spec, nullptr), 0);
        expectReference(ownWork.get(), "no work buffer");
        for (size_t offset : {size_t(0), size_t(1)}) {
          Place inPlace(n, offset);
          // The transform overwrites its input, so each offset starts from a fresh copy of x.
          std::memcpy(inPlace.get(), x.data(), n * sizeof(float));
          ASSERT_EQ(ippsFFTFwd_RToPerm_32f_I_arraddr[build.index](inPlace.get(), spec, buffer.data()), 0);
          expectReference(inPlace.get(), offset ? "in place, misaligned" : "in place");
        }
        ASSERT_EQ(ippsFFTFree_R_32f_arraddr[build.index](spec), 0);
      }
    }
  }
}

// The recombination reading a quad-split spectrum gives the bits the
// recombination gives on the same spectrum interleaved, value 0 and value
// n/2 at their interleaved places included.
TEST(YVectorRealFftPlaces, QuadSplitRecombinationGivesTheInterleavedBits) {
  struct Pair {
    void (*interleaved)(float*, int, int, const float*);
    void (*quadSplit)(float*, int, const float*);
  };
  const Pair pairs[] = {{w7_ipps_cRealRecombine_32f, w7_RealRecombineQuadSplit},
                        {t7_ipps_cRealRecombine_32f, t7_RealRecombineQuadSplit},
                        {v8_ipps_cRealRecombine_32f, v8_RealRecombineQuadSplit},
                        {p8_ipps_cRealRecombine_32f, p8_RealRecombineQuadSplit}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  for (const Pair& pair : pairs) {
    for (int n : {16, 64, 1024}) {
      const size_t floats = 2 * size_t(n);
      // The table holds random numbers, not real twiddles: both functions read the same one, and
      // only their agreement is tested.
      Place table(n, 0), interleaved(floats, 0);
      for (int i = 0; i < n; ++i) table.get()[i] = value(rng);
      for (size_t i = 0; i < floats; ++i) interleaved.get()[i] = value(rng);
      interleaved.get()[5] = -0.0f;
      for (size_t offset : {size_t(0), size_t(1)}) {
        Place split(floats, offset);
        for (size_t p = 0; p < size_t(n); ++p) {
          // Each group of 8 floats holds four real parts, then their four imaginary parts. For p =
          // 5, interleaved floats 10 and 11 go to 9 and 13.
          split.get()[8 * (p / 4) + p % 4] = interleaved.get()[2 * p];
          split.get()[8 * (p / 4) + 4 + p % 4] = interleaved.get()[2 * p + 1];
        }
        pair.quadSplit(split.get(), n, table.get());
        // Recombination works in place, so it gets a copy and the source remains for the next
        // offset.
        std::vector<float> want(interleaved.get(), interleaved.get() + floats);
        pair.interleaved(want.data(), n, 1, table.get());
        EXPECT_EQ(std::memcmp(split.get(), want.data(), floats * sizeof(float)), 0) << "n " << n << " offset " << offset;
      }
    }
  }
}

}  // namespace
