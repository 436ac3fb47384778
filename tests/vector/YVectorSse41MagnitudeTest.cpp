#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vector/YVectorBasics.h"

namespace {

TEST(YVectorSse41Magnitude, MatchesTheGenericBuildBitForBit) {
  std::mt19937 rng(2);
  const float inf = std::numeric_limits<float>::infinity();
  const float special[] = {0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-45f, 3e38f, -3e38f};
  std::vector<float> raw(2 * 210 + 2);
  for (auto& v : raw) {
    uint32_t b = rng();
    if ((b & 0x7F800000u) == 0x7F800000u) b &= 0xBFFFFFFFu;
    std::memcpy(&v, &b, 4);
    if (rng() % 6 == 0) v = special[rng() % 8];
  }
  for (int32_t len : {1, 2, 3, 4, 7, 64, 209}) {
    for (int off = 0; off < 2; ++off) {
      auto* src = reinterpret_cast<const YVecComplex32f*>(raw.data() + off);
      std::vector<float> a(static_cast<size_t>(len) + 1, 7.0f), b(static_cast<size_t>(len) + 1, 7.0f);
      ASSERT_EQ(p8_ippsMagnitude_32fc(src, a.data(), len), 0);
      ASSERT_EQ(px_ippsMagnitude_32fc(src, b.data(), len), 0);
      for (int32_t i = 0; i < len; ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        ASSERT_EQ(a[i], b[i]) << len << " " << i;
      }
      EXPECT_EQ(a[static_cast<size_t>(len)], 7.0f);
    }
  }
  const YVecComplex32f exact[] = {{3, 4}, {-5, 12}, {inf, std::numeric_limits<float>::quiet_NaN()}, {3e38f, 3e38f}};
  float out[4];
  ASSERT_EQ(p8_ippsMagnitude_32fc(exact, out, 4), 0);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[1], 13.0f);
  EXPECT_TRUE(std::isnan(out[2]));  // a NaN part poisons the sum of squares
  EXPECT_EQ(out[3], static_cast<float>(std::sqrt(2.0) * 3e38));
}

TEST(YVectorSse41Magnitude, RefusalsWriteNothing) {
  YVecComplex32f c{1, 1};
  float out = 9;
  EXPECT_EQ(p8_ippsMagnitude_32fc(nullptr, &out, 1), -8);
  EXPECT_EQ(p8_ippsMagnitude_32fc(&c, nullptr, 0), -8);
  EXPECT_EQ(p8_ippsMagnitude_32fc(&c, &out, 0), -6);
  EXPECT_EQ(out, 9);
  EXPECT_EQ(ippsMagnitude_32fc_arraddr[4], p8_ippsMagnitude_32fc);
}

}  // namespace

namespace {

TEST(YVectorSse41Phase, MatchesTheGenericBuildAndRefuses) {
  const float inf = std::numeric_limits<float>::infinity();
  const YVecComplex32f v[] = {{1, 0}, {0, 1}, {-1, 0}, {-1, -0.0f}, {0, 0}, {-0.0f, 0}, {inf, inf}, {-3, 4}, {1e-45f, -1}};
  float a[9], b[9];
  ASSERT_EQ(p8_ippsPhase_32fc(v, a, 9), 0);
  ASSERT_EQ(px_ippsPhase_32fc(v, b, 9), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], 4), 0) << i;
  EXPECT_EQ(a[2], static_cast<float>(M_PI));
  EXPECT_EQ(a[3], -static_cast<float>(M_PI));
  float out = 5;
  EXPECT_EQ(p8_ippsPhase_32fc(nullptr, &out, 0), -8);
  EXPECT_EQ(p8_ippsPhase_32fc(v, &out, 0), -6);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(ippsPhase_32fc_arraddr[4], p8_ippsPhase_32fc);
}

}  // namespace
