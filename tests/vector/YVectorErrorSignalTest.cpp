// The vector math error routines of every processor build, single and double
// forms: each returns its code and raises that code's exception flag by one
// discarded operation, and nothing for a code it does not know.
#include <gtest/gtest.h>

#include <cfenv>

#include "vector/YVectorMath.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"

// The SSSE3 and SSE4.1 builds' kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

namespace {

using SingleSignal = int32_t (*)(int32_t, int32_t, const float*, const float*, float*, float*, const char*);
using DoubleSignal = int32_t (*)(int32_t, int32_t, const double*, const double*, double*, double*, const char*);

TEST(YVectorErrorSignal, EveryBuildRaisesTheFlagOfItsCode) {
  const struct {
    const char* build;
    SingleSignal single;
    DoubleSignal twin;
  } builds[] = {{"sse2", w7_vmlsError, w7_vmldError},
                {"sse3", t7_vmlsError, t7_vmldError},
                {"ssse3", v8_vmlsError, v8_vmldError},
                {"sse41", p8_vmlsError, p8_vmldError}};
  const struct {
    int32_t code;
    int flag;
  } codes[] = {{19, FE_INVALID}, {18, FE_DIVBYZERO}, {12, FE_OVERFLOW}, {17, FE_UNDERFLOW}, {5, 0}, {0, 0}};
  const int all = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
  float s = 1.0f;
  double d = 1.0;
  for (const auto& b : builds) {
    for (const auto& c : codes) {
      std::feclearexcept(FE_ALL_EXCEPT);
      EXPECT_EQ(b.single(c.code, 7, &s, &s, &s, &s, nullptr), c.code) << b.build;
      int raised = std::fetestexcept(all);
      EXPECT_EQ(raised, c.flag) << b.build << " single, code " << c.code;
      std::feclearexcept(FE_ALL_EXCEPT);
      EXPECT_EQ(b.twin(c.code, 7, &d, &d, &d, &d, nullptr), c.code) << b.build;
      raised = std::fetestexcept(all);
      EXPECT_EQ(raised, c.flag) << b.build << " double, code " << c.code;
    }
  }
  EXPECT_EQ(s, 1.0f);  // the arrays are only handed on, never written
  EXPECT_EQ(d, 1.0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
