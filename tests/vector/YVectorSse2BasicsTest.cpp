#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "tests/vector/YVectorFloatBits.h"
#include "platform/YProcessor.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/YVectorProcessor.h"
#include "vector/sse2/YVectorSse2.h"

namespace {

// Deterministic bytes that differ from their neighbours.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v[i] = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

// Special float values mixed with ordinary ones.
std::vector<float> Floats(size_t n) {
  const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), FromBits(0x7FC01234u), FromBits(0xFFA00001u),
                            FromBits(0x00000001u), FromBits(0x807FFFFFu), 1.5f, -2.25f, 3e38f, -1e-30f};
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = specials[(i * 7) % 12] * (i % 3 == 0 ? 1.0f : 1.0f);
  return v;
}

// A scripted processor for the cache probe.
class ScopedProcessor {
 public:
  explicit ScopedProcessor(YPlatform::FakeProcessor* p) : saved_(&YPlatform::CurrentProcessor()) {
    YPlatform::SetCurrentProcessor(p);
  }
  ~ScopedProcessor() { YPlatform::SetCurrentProcessor(saved_); }

 private:
  YPlatform::Processor* saved_;
};

YPlatform::FakeProcessor Intel(uint32_t leaf2eax, uint32_t leaf2edx = 0) {
  YPlatform::FakeProcessor p;
  p.SetVendor("GenuineIntel", 2);
  YPlatform::CpuRegisters r;
  r.eax = leaf2eax;
  r.edx = leaf2edx;
  p.SetLeaf(2, r);
  return p;
}

TEST(YVectorSse2Frame, MallocAndFree) {
  EXPECT_EQ(nullptr, w7_ippsMalloc_8u(0));
  EXPECT_EQ(nullptr, w7_ippsMalloc_8u(-1));
  w7_ippsFree(nullptr);
  for (int32_t size : {1, 3, 31, 4097}) {
    uint8_t* p = w7_ippsMalloc_8u(size);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 32);
    std::memset(p, 0xAB, static_cast<size_t>(size));
    w7_ippsFree(p);
  }
}

TEST(YVectorSse2Frame, CacheProbe) {
  struct Case {
    const char* vendor;
    uint32_t eax, edx;
    int64_t size;
  } cases[] = {
      {"GenuineIntel", 0x00004D01u, 0, 16 << 20},            // 4D in byte 1 of EAX
      {"GenuineIntel", 0x00000001u, 0x00430048u, 3 << 20},   // 48 wins over 43 by table order
      {"GenuineIntel", 0x00000001u, 0x00000022u, 512 << 10},
      {"GenuineIntel", 0x004D0002u, 0, 0},                    // leaf 2 needs two calls
      {"GenuineIntel", 0x00000001u, 0x8000004Du, 0},          // bit 31 drops the register
      {"GenuineIntel", 0x4D000001u, 0, 16 << 20},
      {"GenuineIntel", 0x00000001u, 0x00000030u, 0},          // no descriptor of a large cache
      {"AuthenticAMD", 0x00004D01u, 0, 0},
  };
  for (const Case& c : cases) {
    YPlatform::FakeProcessor p = Intel(c.eax, c.edx);
    p.SetVendor(c.vendor, 2);
    ScopedProcessor scope(&p);
    EXPECT_EQ(c.size, w7_ownGetCacheSize()) << c.vendor << std::hex << " " << c.eax << " " << c.edx;
  }
}

TEST(YVectorSse2Frame, ChecksComeFirstAndWriteNothing) {
  alignas(16) float f[4] = {1, 2, 3, 4};
  alignas(16) float g[4] = {9, 9, 9, 9};
  double d[2] = {5, 6};
  uint8_t b[4] = {7, 7, 7, 7};
  int16_t s16[2] = {1, 2};
  int32_t s32[2] = {1, 2};
  struct Case {
    const char* what;
    std::function<YVecStatus()> call;
    YVecStatus expected;
  };
  const Case cases[] = {
      {"Copy null before count", [&] { return w7_ippsCopy_32f(f, nullptr, 0); }, -8},
      {"Copy count 0", [&] { return w7_ippsCopy_32f(f, g, 0); }, -6},
      {"Copy8u null", [&] { return w7_ippsCopy_8u(nullptr, b, 2); }, -8},
      {"Copy64 count -1", [&] { return w7_ippsCopy_64f(d, d, -1); }, -6},
      {"Move null", [&] { return w7_ippsMove_32f(nullptr, g, 2); }, -8},
      {"Move count 0", [&] { return w7_ippsMove_32f(f, g, 0); }, -6},
      {"Zero null", [&] { return w7_ippsZero_32f(nullptr, -1); }, -8},
      {"Zero count 0", [&] { return w7_ippsZero_32f(g, 0); }, -6},
      {"Zero8u count -2", [&] { return w7_ippsZero_8u(b, -2); }, -6},
      {"Zero64 null", [&] { return w7_ippsZero_64f(nullptr, 1); }, -8},
      {"Set null", [&] { return w7_ippsSet_32f(1.0f, nullptr, 0); }, -8},
      {"Set count 0", [&] { return w7_ippsSet_32f(1.0f, g, 0); }, -6},
      {"Set64 count -1", [&] { return w7_ippsSet_64f(1.0, d, -1); }, -6},
      {"Abs null", [&] { return w7_ippsAbs_32f(f, nullptr, 3); }, -8},
      {"Abs_I count 0", [&] { return w7_ippsAbs_32f_I(g, 0); }, -6},
      {"Flip null", [&] { return w7_ippsFlip_32f_I(nullptr, 0); }, -8},
      {"Flip count -1", [&] { return w7_ippsFlip_32f_I(g, -1); }, -6},
      {"Convert16 null", [&] { return w7_ippsConvert_16s32f(nullptr, g, 2); }, -8},
      {"Convert16 count 0", [&] { return w7_ippsConvert_16s32f(s16, g, 0); }, -6},
      {"Convert32 null", [&] { return w7_ippsConvert_32s32f(s32, nullptr, 2); }, -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.call()) << c.what;
    for (float v : g) EXPECT_EQ(9.0f, v) << c.what;
    EXPECT_EQ(5.0, d[0]) << c.what;
    EXPECT_EQ(7, b[0]) << c.what;
  }
}

// Every length and destination offset writes exactly the requested bytes.
TEST(YVectorSse2Movement, CopyAndZeroWriteExactlyTheirBytes) {
  const std::vector<uint8_t> src = Noise(256, 1);
  for (int64_t len = 1; len <= 200; ++len) {
    for (int off = 0; off < 16; ++off) {
      for (int srcOff = 0; srcOff < 16; srcOff += 5) {
        alignas(16) uint8_t dst[256 + 32];
        std::memset(dst, 0xEE, sizeof dst);
        w7_ownsCopy_8u(src.data() + srcOff, dst + off, len);
        for (int64_t i = 0; i < static_cast<int64_t>(sizeof dst); ++i) {
          const bool inside = i >= off && i < off + len;
          ASSERT_EQ(inside ? src[static_cast<size_t>(i - off + srcOff)] : 0xEE, dst[i])
              << "copy len " << len << " off " << off << " srcOff " << srcOff << " at " << i;
        }
      }
      alignas(16) uint8_t z[256 + 32];
      std::memset(z, 0xEE, sizeof z);
      ASSERT_EQ(z + off, w7_ownsZero_8u(z + off, len));
      for (int64_t i = 0; i < static_cast<int64_t>(sizeof z); ++i)
        ASSERT_EQ((i >= off && i < off + len) ? 0 : 0xEE, z[i]) << "zero len " << len << " off " << off;
    }
  }
}

// Large blocks give the same bytes whether or not the probe finds a cache,
// including a streamed part that ends exactly on a 256 KiB block.
TEST(YVectorSse2Movement, LargeBlocksWithAndWithoutStreaming) {
  struct Case {
    uint32_t leaf2eax, leaf2edx;
    int64_t bytes;
    int dstOff;
  } cases[] = {
      {0x00000001u, 0, 131072 + 4 * 262144, 0},     // no size: ordinary path
      {0x00000001u, 0x22u, 4 * 262144, 0},          // 512 KiB cache: streams, no tail
      {0x00000001u, 0x22u, 3 * 262144 + 100, 5},    // streams with a tail
      {0x00000001u, 0x22u, 131072 + 64, 3},         // below half the cache: ordinary
  };
  for (const Case& c : cases) {
    YPlatform::FakeProcessor p = Intel(c.leaf2eax, c.leaf2edx);
    ScopedProcessor scope(&p);
    const std::vector<uint8_t> src = Noise(static_cast<size_t>(c.bytes), 7);
    std::vector<uint8_t> dst(static_cast<size_t>(c.bytes + 32), 0xEE);
    w7_ownsCopy_8u(src.data(), dst.data() + c.dstOff, c.bytes);
    EXPECT_EQ(0, std::memcmp(src.data(), dst.data() + c.dstOff, static_cast<size_t>(c.bytes))) << c.bytes;
    EXPECT_EQ(0xEE, dst[static_cast<size_t>(c.dstOff + c.bytes)]);
    w7_ownsZero_8u(dst.data() + c.dstOff, c.bytes);
    EXPECT_EQ(static_cast<size_t>(c.bytes),
              static_cast<size_t>(std::count(dst.begin(), dst.end(), 0)) - (c.dstOff == 0 ? 0 : 0))
        << c.bytes;
    std::vector<uint32_t> fill(static_cast<size_t>(c.bytes / 4) + 2, 0);
    w7_ownsSet_32s(0xDEADBEEFu, fill.data() + 1, c.bytes / 4);
    EXPECT_EQ(0u, fill.front());
    EXPECT_EQ(0u, fill.back());
    EXPECT_EQ(static_cast<size_t>(c.bytes / 4), static_cast<size_t>(std::count(fill.begin(), fill.end(), 0xDEADBEEFu)));
  }
}

TEST(YVectorSse2Movement, MoveKeepsTheSourceAsItWas) {
  for (int32_t len = 1; len <= 200; ++len) {
    for (int shift : {-5, -4, -1, 0, 1, 3, 4, 17}) {
      std::vector<float> buf(static_cast<size_t>(len + 40));
      for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<float>(i) + 0.5f;
      const std::vector<float> before = buf;
      float* src = buf.data() + 20;
      ASSERT_EQ(0, w7_ippsMove_32f(src, src + shift, len));
      std::vector<float> expect = before;
      for (int32_t i = 0; i < len; ++i) expect[static_cast<size_t>(20 + shift + i)] = before[static_cast<size_t>(20 + i)];
      ASSERT_EQ(expect, buf) << "len " << len << " shift " << shift;
    }
  }
  // A one-byte shift, in both directions, through the byte kernel.
  for (int64_t len = 1; len <= 200; ++len) {
    for (int dir : {-1, 1}) {
      std::vector<uint8_t> buf = Noise(256, 3);
      const std::vector<uint8_t> before = buf;
      w7_ownsMove_8u_W7(buf.data() + 10, buf.data() + 10 + dir, len);
      for (int64_t i = 0; i < len; ++i) ASSERT_EQ(before[static_cast<size_t>(10 + i)], buf[static_cast<size_t>(10 + dir + i)]);
    }
  }
}

// Fills store the value's exact bytes at every destination alignment.
TEST(YVectorSse2Movement, FillsStoreExactPatterns) {
  const uint64_t re = 0x0102030405060708ull, im = 0x1112131415161718ull;
  for (int64_t n = 1; n <= 40; ++n) {
    for (int off = 0; off < 16; ++off) {
      alignas(16) uint8_t out[16 * 40 + 48];
      struct Fill {
        int size;
        std::function<void(void*)> call;
      } fills[] = {
          {2, [&](void* p) { w7_ownsSet_16u(0xA1B2, p, n); }},
          {4, [&](void* p) { w7_ownsSet_32s(0xC1D2E3F4u, p, n); }},
          {8, [&](void* p) { w7_ownsSet_64s(re, p, n); }},
          {16, [&](void* p) { w7_ownsSet_64sc(re, im, p, n); }},
      };
      for (const Fill& f : fills) {
        uint8_t pattern[16];
        const uint16_t v16 = 0xA1B2;
        const uint32_t v32 = 0xC1D2E3F4u;
        if (f.size == 2) std::memcpy(pattern, &v16, 2);
        if (f.size == 4) std::memcpy(pattern, &v32, 4);
        if (f.size >= 8) std::memcpy(pattern, &re, 8);
        if (f.size == 16) std::memcpy(pattern + 8, &im, 8);
        std::memset(out, 0xEE, sizeof out);
        f.call(out + off);
        for (int64_t i = 0; i < static_cast<int64_t>(sizeof out); ++i) {
          const bool inside = i >= off && i < off + n * f.size;
          ASSERT_EQ(inside ? pattern[(i - off) % f.size] : 0xEE, out[i]) << f.size << " n " << n << " off " << off;
        }
      }
    }
  }
  // Bit patterns of the float and double values are kept.
  for (uint32_t bits : {0x80000000u, 0x7FC01234u, 0xFF800001u}) {
    float out[5];
    ASSERT_EQ(0, w7_ippsSet_32f(FromBits(bits), out, 5));
    for (float v : out) EXPECT_EQ(bits, Bits(v));
  }
  double outD[3];
  const uint64_t nanBits = 0xFFF0000000000123ull;
  double nanD;
  std::memcpy(&nanD, &nanBits, 8);
  ASSERT_EQ(0, w7_ippsSet_64f(nanD, outD, 3));
  for (double v : outD) EXPECT_EQ(0, std::memcmp(&v, &nanBits, 8));
}

// The entry points give the generic build's results.
TEST(YVectorSse2Elementwise, AgreesWithGenericBuild) {
  const std::vector<float> values = Floats(80);
  std::vector<int16_t> s16(80);
  std::vector<int32_t> s32(80);
  for (size_t i = 0; i < 80; ++i) {
    s16[i] = static_cast<int16_t>(i % 2 ? -32768 + static_cast<int>(i) * 811 : 32767 - static_cast<int>(i) * 97);
    s32[i] = i % 3 == 0 ? INT32_MIN + static_cast<int32_t>(i) : (i % 3 == 1 ? 16777217 + static_cast<int32_t>(i) * 3 : -static_cast<int32_t>(i) * 123457);
  }
  struct Case {
    const char* what;
    std::function<YVecStatus(float*, int32_t, int)> w7, px;
  } cases[] = {
      {"Abs", [&](float* d, int32_t n, int o) { return w7_ippsAbs_32f(values.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsAbs_32f(values.data() + o, d, n); }},
      {"Abs_I",
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return w7_ippsAbs_32f_I(d, n);
       },
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return px_ippsAbs_32f_I(d, n);
       }},
      {"Flip",
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return w7_ippsFlip_32f_I(d, n);
       },
       [&](float* d, int32_t n, int o) {
         std::memcpy(d, values.data() + o, 4 * static_cast<size_t>(n));
         return px_ippsFlip_32f_I(d, n);
       }},
      {"Convert16", [&](float* d, int32_t n, int o) { return w7_ippsConvert_16s32f(s16.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsConvert_16s32f(s16.data() + o, d, n); }},
      {"Convert32", [&](float* d, int32_t n, int o) { return w7_ippsConvert_32s32f(s32.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsConvert_32s32f(s32.data() + o, d, n); }},
      {"Copy", [&](float* d, int32_t n, int o) { return w7_ippsCopy_32f(values.data() + o, d, n); },
       [&](float* d, int32_t n, int o) { return px_ippsCopy_32f(values.data() + o, d, n); }},
  };
  for (const Case& c : cases) {
    for (int32_t n = 1; n <= 40; ++n) {
      for (int off = 0; off < 4; ++off) {
        alignas(16) float a[48], b[48];
        std::memset(a, 0x5A, sizeof a);
        std::memset(b, 0x5A, sizeof b);
        ASSERT_EQ(0, c.w7(a + off, n, off));
        ASSERT_EQ(0, c.px(b + off, n, off));
        ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << c.what << " n " << n << " off " << off;
      }
    }
  }
}

TEST(YVectorSse2Elementwise, AbsAndFlipKeepBitPatterns) {
  float v[4] = {-0.0f, FromBits(0xFFC00123u), -std::numeric_limits<float>::infinity(), -3.0f};
  ASSERT_EQ(0, w7_ippsAbs_32f_I(v, 4));
  EXPECT_EQ(0x00000000u, Bits(v[0]));
  EXPECT_EQ(0x7FC00123u, Bits(v[1]));
  EXPECT_EQ(0x7F800000u, Bits(v[2]));
  EXPECT_EQ(3.0f, v[3]);

  for (int32_t n : {1, 2, 17, 18, 33}) {
    for (int off = 0; off < 4; ++off) {
      alignas(16) float a[40];
      for (int32_t i = 0; i < n; ++i) a[off + i] = FromBits(0xFFC00000u + static_cast<uint32_t>(i));
      ASSERT_EQ(0, w7_ippsFlip_32f_I(a + off, n));
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(0xFFC00000u + static_cast<uint32_t>(n - 1 - i), Bits(a[off + i])) << n;
    }
  }
}

TEST(YVectorSse2Elementwise, IntegerKernels) {
  const int16_t a16[] = {-32768, -32767, -1, 0, 1, 32767, -5, 7, -32768, 3};
  int16_t r16[10];
  w7_ownippsAbs_16s(a16, r16, 10);
  const int16_t e16[] = {32767, 32767, 1, 0, 1, 32767, 5, 7, 32767, 3};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e16[i], r16[i]) << i;
  const int32_t a32[] = {INT32_MIN, -2147483647, -1, 0, 5, INT32_MAX};
  int32_t r32[6];
  w7_ownippsAbs_32s(a32, r32, 6);
  const int32_t e32[] = {INT32_MAX, INT32_MAX, 1, 0, 5, INT32_MAX};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(e32[i], r32[i]) << i;
  // One double 8 bytes past a 16-byte boundary: exactly that element.
  alignas(16) double d[4] = {9.0, -2.0, 9.0, 9.0};
  w7_ownippsAbs_64f(d + 1, d + 1, 1);
  EXPECT_EQ(9.0, d[0]);
  EXPECT_EQ(2.0, d[1]);
  EXPECT_EQ(9.0, d[2]);

  // Widening conversions are exact; flips of bytes and halves reverse.
  for (int32_t n : {1, 15, 16, 17, 33, 40}) {
    std::vector<uint8_t> bytes = Noise(static_cast<size_t>(n), static_cast<uint32_t>(n));
    std::vector<float> f(static_cast<size_t>(n));
    w7_ownippsCnvrt_8u32f(bytes.data(), f.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<float>(bytes[i]), f[i]);
    w7_ownippsCnvrt_8s32f(reinterpret_cast<const int8_t*>(bytes.data()), f.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<float>(static_cast<int8_t>(bytes[i])), f[i]);
    std::vector<uint16_t> halves(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) halves[i] = static_cast<uint16_t>(bytes[i] * 257 + i);
    w7_ownippsCnvrt_16u32f(halves.data(), f.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<float>(halves[i]), f[i]);
    std::vector<int32_t> ints(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) ints[i] = (i % 2 ? -1 : 1) * (2147483000 - i * 77777);
    std::vector<double> wide(static_cast<size_t>(n));
    w7_ownippsCnvrt_32s64f(ints.data(), wide.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<double>(ints[i]), wide[i]);

    std::vector<uint8_t> rb(static_cast<size_t>(n)), ib = bytes;
    w7_ownsFlip_8u_W7(bytes.data(), rb.data(), n);
    w7_ownsFlip_8u_I_W7(ib.data(), n);
    std::vector<uint16_t> rh(static_cast<size_t>(n)), ih = halves;
    w7_ownsFlip_16u_W7(halves.data(), rh.data(), n);
    w7_ownsFlip_16u_I_W7(ih.data(), n);
    std::vector<float> src32(static_cast<size_t>(n)), r32f(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) src32[i] = static_cast<float>(i) - 0.25f;
    w7_ownsFlip_32f_W7(src32.data(), r32f.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(bytes[n - 1 - i], rb[i]);
      ASSERT_EQ(bytes[n - 1 - i], ib[i]);
      ASSERT_EQ(halves[n - 1 - i], rh[i]);
      ASSERT_EQ(halves[n - 1 - i], ih[i]);
      ASSERT_EQ(src32[n - 1 - i], r32f[i]);
    }
  }
  // The 32-bit conversion rounds in the caller's mode.
  const int32_t big[] = {16777217, 16777219, -16777217, 5};
  float out[4];
  ASSERT_EQ(0, w7_ippsConvert_32s32f(big, out, 4));
  EXPECT_EQ(16777216.0f, out[0]);
  EXPECT_EQ(16777220.0f, out[1]);
  EXPECT_EQ(-16777216.0f, out[2]);
}

// With the build selected the dispatched names reach these functions.
TEST(YVectorSse2Frame, DispatchReachesTheBuild) {
  const int32_t saved = ippJumpIndexForMergedLibs;
  const int32_t savedLP = ippJumpIndexForMergedLibsLP;
  ASSERT_EQ(0, ippStaticInitCpu(0x06));  // a processor whose best set is SSE2
  EXPECT_EQ(YVec::kBuildSse2, ippJumpIndexForMergedLibs);
  ippJumpIndexForMergedLibsLP = savedLP;
  EXPECT_EQ(&w7_ippsCopy_32f, ippsCopy_32f_arraddr[YVec::kBuildSse2]);
  float v[3] = {-1.0f, 2.0f, -3.0f};
  EXPECT_EQ(0, ippsAbs_32f_I(v, 3));
  EXPECT_EQ(3.0f, v[2]);
  EXPECT_EQ(-8, ippsFlip_32f_I(nullptr, 3));
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
