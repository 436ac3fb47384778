// The multiplication functions of the SSSE3 sources in the SSSE3 build and in the SSE3
// build that compiles them again: one suite over both builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

class MultiplyBuilds : public Ssse3SourceBuilds {};

// Each test runs once for every build that Runnable returns, with that build's index as
// GetParam().
INSTANTIATE_TEST_SUITE_P(Builds, MultiplyBuilds, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse3, YVec::kBuildSsse3})),
                         YVecBuilds::ParamName);


// Puts a special value at every ninth index from 4, cycling through the table: index 4 gets
// -3.0e38, 13 NaN, 22 the denormal, 31 -0.0 and 40 infinity. Short inputs therefore hold only some
// of them, and infinity needs more than 40 elements.
std::vector<float> Data(size_t n) {
  std::vector<float> v(n);
  const float specials[] = {kInf, -0.0f, 1e-40f, kNaN, -3.0e38f};
  for (size_t i = 0; i < n; ++i) v[i] = (i % 9 == 4) ? specials[i % 5] : 0.7f * static_cast<float>(i) - 11.3f;
  return v;
}

TEST_P(MultiplyBuilds, ProductsByAConstantMatchTheGenericBuild) {
  for (float value : {2.5f, -1.0f / 3.0f, kInf, kNaN, 1.0f, 0.0f, -0.0f}) {
    for (int32_t len : {1, 10, 11, 12, 19, 64, 300}) {
      // Offsets of 0 to 3 floats give source and destination every mix of positions within a
      // 16-byte vector.
      for (int32_t so = 0; so < 4; ++so) {
        for (int32_t dof = 0; dof < 4; ++dof) {
          const std::vector<float> src = Data(len + 8);
          std::vector<float> out(len + 8, 42.0f), ref(len + 8, 42.0f);
          ASSERT_EQ(K().ippsMulC_32f(src.data() + so, value, out.data() + dof, len), 0);
          for (int32_t i = 0; i < len + 8; ++i) {
            // Elements outside the written range must keep the 42 fill, which catches writes
            // before dof or past dof + len.
            float want = (i >= dof && i < dof + len) ? src[so + i - dof] * value : 42.0f;
            if (i >= dof && i < dof + len && value == 1.0f) want = src[so + i - dof];
            // A zero constant must give +0 even where the source is NaN, infinite or negative,
            // unlike a real product. -0.0f compares equal to 0.0f, so it takes this path too.
            if (i >= dof && i < dof + len && value == 0.0f) want = 0.0f;
            // Bit patterns are compared because NaN never equals itself and -0 equals +0 as
            // floats.
            ASSERT_EQ(Bits(out[i]), Bits(want)) << value << " " << len << " " << so << " " << dof << " " << i;
          }
          std::vector<float> mine(src), generic(src);
          ASSERT_EQ(K().ippsMulC_32f_I(value, mine.data() + dof, len), px_ippsMulC_32f_I(value, generic.data() + dof, len));
          ASSERT_EQ(0, std::memcmp(mine.data(), generic.data(), mine.size() * 4)) << value << " " << len << " " << dof;
        }
      }
    }
  }
  // An unaligned float destination still gets every element.
  std::vector<uint8_t> raw(4 * 40 + 16);
  const std::vector<float> src = Data(40);
  // One byte past the start of the buffer, so no element lies on a 4-byte boundary; the 37 floats
  // end at byte 149 of 176.
  float* odd = reinterpret_cast<float*>(raw.data() + 1);
  K().ownsMulC_32f(src.data(), 3.0f, odd, 37);
  K().ownsMulC_32f_I(0.5f, odd, 37);
  for (int i = 0; i < 37; ++i) {
    float got;
    // Copied out bytewise, since loading a float through a misaligned pointer is undefined.
    std::memcpy(&got, raw.data() + 1 + 4 * i, 4);
    // Kept as two steps to match the two calls: at index 4, -3.0e38 * 3 overflows to -infinity and
    // halving leaves it there.
    const float want = (src[i] * 3.0f) * 0.5f;
    ASSERT_EQ(Bits(got), Bits(want)) << i;
  }
}

TEST_P(MultiplyBuilds, ComplexProductsMatchTheGenericBuild) {
  for (int32_t len : {1, 4, 5, 6, 9, 33, 100}) {
    for (int32_t oa = 0; oa < 2; ++oa) {
      for (int32_t ob = 0; ob < 2; ++ob) {
        for (int32_t od = 0; od < 2; ++od) {
          const std::vector<float> fa = Data(2 * len + 4), fb = Data(2 * len + 9);
          std::vector<YVecComplex32f> a(len + 2), b(len + 2), out(len + 2, {7.0f, 7.0f}), ref(len + 2, {7.0f, 7.0f});
          std::memcpy(a.data(), fa.data(), a.size() * 8);
          // Starting 5 floats in makes b differ from a, and the odd shift moves special values
          // between real and imaginary parts. The copy ends exactly at the last of the 2 * len + 9
          // floats.
          std::memcpy(b.data(), fb.data() + 5, b.size() * 8);
          ASSERT_EQ(K().ippsMul_32fc(a.data() + oa, b.data() + ob, out.data() + od, len), 0);
          ASSERT_EQ(px_ippsMul_32fc(a.data() + oa, b.data() + ob, ref.data() + od, len), 0);
          ASSERT_EQ(0, std::memcmp(out.data(), ref.data(), out.size() * 8)) << len << oa << ob << od;
          std::vector<YVecComplex32f> inPlace(b);
          K().ownsMul_32fc_I(a.data() + oa, inPlace.data() + od, len);
          std::vector<YVecComplex32f> expect(b);
          // The in-place call reads its second operand from the destination at od, so the
          // reference must read b at od rather than ob.
          px_ippsMul_32fc(a.data() + oa, b.data() + od, expect.data() + od, len);
          ASSERT_EQ(0, std::memcmp(inPlace.data(), expect.data(), expect.size() * 8)) << len << oa << od;
        }
      }
    }
  }
  // (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i. For (inf+0i)(1+0i) the imaginary part is inf*0 + 0*1,
  // which is NaN: the plain formula is expected, with no recovery of infinities.
  YVecComplex32f x[2] = {{1, 2}, {kInf, 0}};
  YVecComplex32f y[2] = {{3, 4}, {1, 0}};
  YVecComplex32f r[2];
  K().ippsMul_32fc(x, y, r, 2);
  EXPECT_EQ(r[0].re, -5.0f);
  EXPECT_EQ(r[0].im, 10.0f);
  EXPECT_EQ(r[1].re, kInf);
  EXPECT_TRUE(std::isnan(r[1].im));
  // Squares in place when the source is the destination.
  YVecComplex32f sq[6] = {{1, 1}, {2, 0}, {0, 3}, {1, -1}, {2, 2}, {-1, 0}};
  // Both parts of an element must be read before either is overwritten: (1+i) squared is 2i, 3i
  // squared is -9, and (2+2i) squared is 8i.
  K().ownsMul_32fc_I(sq, sq, 6);
  EXPECT_EQ(sq[0].re, 0.0f);
  EXPECT_EQ(sq[0].im, 2.0f);
  EXPECT_EQ(sq[2].re, -9.0f);
  EXPECT_EQ(sq[4].im, 8.0f);
}

TEST_P(MultiplyBuilds, ChecksAndSpecialConstants) {
  alignas(16) float v[4] = {1, 2, 3, 4};
  float o[4] = {5, 5, 5, 5};
  YVecComplex32f c[2];
  // Null pointers are reported before bad lengths: this call has both and must return -8, not -6.
  EXPECT_EQ(K().ippsMulC_32f(nullptr, 2.0f, o, 0), -8);
  EXPECT_EQ(K().ippsMulC_32f(v, 2.0f, nullptr, 4), -8);
  EXPECT_EQ(K().ippsMulC_32f(v, 2.0f, o, 0), -6);
  // Multiplying by 1 changes nothing, yet the pointer must still be checked.
  EXPECT_EQ(K().ippsMulC_32f_I(1.0f, nullptr, 4), -8);
  EXPECT_EQ(K().ippsMulC_32f_I(2.0f, v, -4), -6);
  EXPECT_EQ(K().ippsMul_32fc(c, nullptr, c, 1), -8);
  EXPECT_EQ(K().ippsMul_32fc(c, c, nullptr, 0), -8);
  EXPECT_EQ(K().ippsMul_32fc(c, c, c, 0), -6);
  // The rejected calls must have left both buffers untouched.
  EXPECT_EQ(o[0], 5.0f);
  EXPECT_EQ(v[0], 1.0f);
  // The dispatch index is global, so it is restored for later tests. The checks in between are
  // EXPECTs, which don't return early and skip the restore.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = GetParam();
  EXPECT_EQ(ippsMulC_32f_I_arraddr[GetParam()], K().ippsMulC_32f_I);
  EXPECT_EQ(ippsMul_32fc_arraddr[GetParam()], K().ippsMul_32fc);
  EXPECT_EQ(ippsMulC_32f_I(2.0f, v, 4), 0);
  ippJumpIndexForMergedLibs = saved;
  EXPECT_EQ(v[3], 8.0f);
}

}  // namespace
