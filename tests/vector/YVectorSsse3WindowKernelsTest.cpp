/*
 * Runs the SSSE3 Bartlett and Blackman kernels and their SSE3 counterparts on equal copies of one
 * signal and requires identical bits. Real and complex data each go through the in-place form and
 * the form with a separate destination. The kernels take pointers to the first and last elements,
 * so the buffers have four spare elements to let the start move by up to three.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vector/sse3/YSse3Kernels.h"
#include "vector/ssse3/YSsse3Windows.h"

namespace {

// Window kernels must give the SSE3 kernels' bits for every length (both
// sides of the 512 and 640 pair thresholds), start alignment and both forms.
TEST(YVectorSsse3WindowKernels, BitIdenticalToTheSse3Kernels) {
  // Half of these lengths gives the pair counts around the thresholds: 1023 to 1025 give 511, 512
  // and 512, and 1280 to 1282 give 640, 640 and 641.
  const int32_t lengths[] = {3, 4, 5, 8, 9, 17, 64, 1023, 1024, 1025, 1280, 1281, 1282, 1400};
  for (int32_t n : lengths) {
    for (int32_t offset = 0; offset < 4; ++offset) {
      const double c = std::cos(2.0 * 3.14159265358979323846 / (n - 1));
      // The Bartlett step from one element to the next: 2/3 for n = 4. The shortest length is 3,
      // so n - 1 is not zero.
      const float s = 2.0f / static_cast<float>(n - 1);
      std::vector<float> src(n + 4);
      std::vector<YVecComplex32f> csrc(n + 4);
      for (int32_t i = 0; i < n + 4; ++i) {
        src[i] = std::sin(0.37f * static_cast<float>(i)) * 3.0f + (i % 11 == 0 ? -0.0f : 0.5f);
        csrc[i] = {src[i], -src[i] * 0.25f};
      }
      // Comparing bytes tells -0 from +0, which == would not, and takes in the spare elements
      // around the window.
      auto same = [](const auto& a, const auto& b) { return std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0; };
      {
        auto a = src, b = src;
        // The in-place form is given the number of pairs, so n = 5 passes 2; the _2 form below is
        // given n itself.
        v8_Bartlett32f_A6(a.data() + offset, a.data() + offset + n - 1, n / 2, s);
        t7_Bartlett32f_A6(b.data() + offset, b.data() + offset + n - 1, n / 2, s);
        ASSERT_TRUE(same(a, b)) << "bartlett n=" << n << " offset=" << offset;
        std::vector<float> oa(n + 4, 9.0f), ob(n + 4, 9.0f);
        // Only the destination moves with offset, which varies its alignment relative to the
        // source.
        v8_Bartlett32f_A6_2(src.data(), src.data() + n - 1, oa.data() + offset, oa.data() + offset + n - 1, n, s);
        t7_Bartlett32f_A6_2(src.data(), src.data() + n - 1, ob.data() + offset, ob.data() + offset + n - 1, n, s);
        ASSERT_TRUE(same(oa, ob)) << "bartlett_2 n=" << n;
        // The Bartlett call has already weighted a and b, so both start again from the signal.
        a = src;
        b = src;
        v8_Blacman32f_A6(a.data() + offset, a.data() + offset + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
        t7_Blacman32f_A6(b.data() + offset, b.data() + offset + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
        ASSERT_TRUE(same(a, b)) << "blackman n=" << n << " offset=" << offset;
        // oa and ob enter with equal contents, as just asserted, so a difference afterwards comes
        // from these two calls. Alpha is 0.25 here and -0.16 in place, which compares the builds
        // at two values.
        v8_Blacman32f_A6_2(src.data(), src.data() + n - 1, oa.data() + offset, oa.data() + offset + n - 1, 0.25f, n,
                           0.5 * c, 2 * c);
        t7_Blacman32f_A6_2(src.data(), src.data() + n - 1, ob.data() + offset, ob.data() + offset + n - 1, 0.25f, n,
                           0.5 * c, 2 * c);
        ASSERT_TRUE(same(oa, ob)) << "blackman_2 n=" << n;
      }
      {
        auto a = csrc, b = csrc;
        v8_Bartlett32fc_A6(a.data() + offset, a.data() + offset + n - 1, n / 2, s);
        t7_Bartlett32fc_A6(b.data() + offset, b.data() + offset + n - 1, n / 2, s);
        ASSERT_TRUE(same(a, b)) << "bartlett c n=" << n;
        std::vector<YVecComplex32f> oa(n + 4, {9.0f, 9.0f}), ob(n + 4, {9.0f, 9.0f});
        v8_Bartlett32fc_A6_2(csrc.data(), csrc.data() + n - 1, oa.data() + offset, oa.data() + offset + n - 1, n, s);
        t7_Bartlett32fc_A6_2(csrc.data(), csrc.data() + n - 1, ob.data() + offset, ob.data() + offset + n - 1, n, s);
        ASSERT_TRUE(same(oa, ob)) << "bartlett c_2 n=" << n;
        a = csrc;
        b = csrc;
        v8_Blacman32fc_A6(a.data() + offset, a.data() + offset + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
        t7_Blacman32fc_A6(b.data() + offset, b.data() + offset + n - 1, -0.16f, n / 2, 0.5 * c, 2 * c);
        ASSERT_TRUE(same(a, b)) << "blackman c n=" << n;
        v8_Blacman32fc_A6_2(csrc.data(), csrc.data() + n - 1, oa.data() + offset, oa.data() + offset + n - 1, -0.16f, n,
                            0.5 * c, 2 * c);
        t7_Blacman32fc_A6_2(csrc.data(), csrc.data() + n - 1, ob.data() + offset, ob.data() + offset + n - 1, -0.16f, n,
                            0.5 * c, 2 * c);
        ASSERT_TRUE(same(oa, ob)) << "blackman c_2 n=" << n;
      }
    }
  }
}

}  // namespace
