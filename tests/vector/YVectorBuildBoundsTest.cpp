// Every processor build against the generic one within the bounds its
// algorithm allows: magnitude 3.5e-7 relative, phase 6e-7 rad, the real FFT within
// single-precision rounding of the transform, the dot product within the
// rounding of its sums, the constant product bit for bit. Random inputs of
// several lengths and misalignments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "vector/YFftReal.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"

namespace {

const int kSimdBuilds[] = {YVec::kBuildSse2, YVec::kBuildSse3, YVec::kBuildSsse3, YVec::kBuildSse41};
const int32_t kLengths[] = {1, 7, 8, 9, 63, 1000, 4099};

std::vector<float> Floats(std::mt19937& rng, size_t n, float scale) {
  std::uniform_real_distribution<float> d(-scale, scale);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

TEST(YVectorBuildBounds, MagnitudeAndPhaseStayNearTheGenericBuild) {
  std::mt19937 rng(3);
  for (int32_t len : kLengths) {
    for (int offset = 0; offset < 2; ++offset) {
      std::vector<float> raw = Floats(rng, 2 * size_t(len) + 2, 1e3f);
      raw[size_t(offset)] = 1e-20f;  // a tiny element too
      const auto* src = reinterpret_cast<const YVecComplex32f*>(raw.data() + offset);
      std::vector<float> want(static_cast<size_t>(len)), wantPhase(want.size()), got(want.size());
      ASSERT_EQ(ippsMagnitude_32fc_arraddr[YVec::kBuildGeneric](src, want.data(), len), 0);
      ASSERT_EQ(ippsPhase_32fc_arraddr[YVec::kBuildGeneric](src, wantPhase.data(), len), 0);
      for (int b : kSimdBuilds) {
        ASSERT_EQ(ippsMagnitude_32fc_arraddr[b](src, got.data(), len), 0);
        for (int32_t i = 0; i < len; ++i) {
          ASSERT_LE(std::fabs(got[size_t(i)] - want[size_t(i)]), 3.5e-7 * want[size_t(i)])
              << "magnitude, build " << b << " len " << len << " at " << i;
        }
        ASSERT_EQ(ippsPhase_32fc_arraddr[b](src, got.data(), len), 0);
        for (int32_t i = 0; i < len; ++i) {
          ASSERT_LE(std::fabs(got[size_t(i)] - wantPhase[size_t(i)]), 6e-7)
              << "phase, build " << b << " len " << len << " at " << i;
        }
      }
    }
  }
}

TEST(YVectorBuildBounds, DotProductStaysWithinTheRoundingOfItsSums) {
  std::mt19937 rng(4);
  for (int32_t len : kLengths) {
    for (int offset = 0; offset < 4; ++offset) {
      const std::vector<float> a = Floats(rng, size_t(len) + 4, 10.0f), b = Floats(rng, size_t(len) + 4, 10.0f);
      double exact = 0, magnitude = 0;
      for (int32_t i = 0; i < len; ++i) {
        exact += double(a[size_t(i + offset)]) * b[size_t(i)];
        magnitude += std::fabs(double(a[size_t(i + offset)]) * b[size_t(i)]);
      }
      // Every sum order is within n units of rounding of the absolute sum.
      const double bound = double(len + 1) * 6e-8 * magnitude;
      for (int build = YVec::kBuildGeneric; build <= YVec::kBuildSse41; ++build) {
        float dp = 0;
        ASSERT_EQ(ippsDotProd_32f_arraddr[build](a.data() + offset, b.data(), len, &dp), 0);
        ASSERT_LE(std::fabs(dp - exact), bound) << "build " << build << " len " << len << " offset " << offset;
      }
    }
  }
}

// Long enough that every build's in-place constant product prefetches ahead
// of its blocks (above 131072 elements in the SSE2 build, 262144 in the
// others): one multiplication per element, the generic build's bits.
TEST(YVectorBuildBounds, LongInPlaceConstantProductsGiveTheGenericBits) {
  std::mt19937 rng(7);
  const std::vector<float> data = Floats(rng, 270011, 100.0f);
  for (int offset = 0; offset < 2; ++offset) {
    const int32_t len = int32_t(data.size()) - offset;
    std::vector<float> want(data);
    ASSERT_EQ(ippsMulC_32f_I_arraddr[YVec::kBuildGeneric](-1.0f / 3.0f, want.data() + offset, len), 0);
    for (int build : kSimdBuilds) {
      std::vector<float> got(data);
      ASSERT_EQ(ippsMulC_32f_I_arraddr[build](-1.0f / 3.0f, got.data() + offset, len), 0);
      ASSERT_EQ(0, std::memcmp(got.data(), want.data(), 4 * data.size())) << "build " << build << " offset " << offset;
    }
  }
}

// Forward from a signal and inverse from a spectrum, the data 4 bytes off a
// 16-byte boundary for odd orders.
TEST(YVectorBuildBounds, RealFftStaysWithinSinglePrecisionRounding) {
  std::mt19937 rng(5);
  for (int32_t order = 1; order <= 14; ++order) {
    const size_t n = size_t(1) << order, offset = size_t(order & 1);
    const std::vector<float> x = Floats(rng, n, 1.0f);
    for (bool inverse : {false, true}) {
      std::vector<std::vector<float>> out;
      for (int build = YVec::kBuildGeneric; build <= YVec::kBuildSse41; ++build) {
        FFTSpec_R_32f* spec = nullptr;
        ASSERT_EQ(ippsFFTInitAlloc_R_32f_arraddr[build](&spec, order, YVec::kFftNoDivision, 0), 0);
        int32_t size = 0;
        ASSERT_EQ(ippsFFTGetBufSize_R_32f_arraddr[build](spec, &size), 0);
        std::vector<uint8_t> buffer(size_t(size) + 32);
        std::vector<float> v(n + offset);
        std::copy(x.begin(), x.end(), v.begin() + long(offset));
        auto transform = inverse ? ippsFFTInv_PermToR_32f_I_arraddr[build] : ippsFFTFwd_RToPerm_32f_I_arraddr[build];
        ASSERT_EQ(transform(v.data() + offset, spec, buffer.data()), 0);
        out.emplace_back(v.begin() + long(offset), v.end());
        ASSERT_EQ(ippsFFTFree_R_32f_arraddr[build](spec), 0);
      }
      // Errors of a radix-2 style transform grow with log n; the result's
      // scale is sqrt(n) for inputs of unit size.
      const double bound = 6e-8 * 4.0 * order * std::sqrt(double(n));
      for (size_t b = 1; b < out.size(); ++b) {
        for (size_t k = 0; k < n; ++k) {
          ASSERT_LE(std::fabs(out[b][k] - out[0][k]), bound)
              << "build " << b << " order " << order << (inverse ? " inverse" : " forward") << " at " << k;
        }
      }
    }
  }
}

}  // namespace
