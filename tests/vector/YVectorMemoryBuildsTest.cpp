// Memory blocks, copy, move, reversal, fill and zero of the SSSE3 sources in the SSSE3
// build and in the SSE3 build that compiles them again: one suite over both
// builds, with the place where the builds differ stated once as a rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/YProcessor.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorSsse3SourceBuild.h"

namespace {

class MemoryBuilds : public Ssse3SourceBuilds {};

INSTANTIATE_TEST_SUITE_P(Builds, MemoryBuilds, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse3, YVec::kBuildSsse3})),
                         YVecBuilds::ParamName);

// The rule where the builds differ: the SSE3 build's copy streams
// from 512 KiB, the SSSE3 build's from 1 MiB (both ask the cache probe there).
int32_t StreamFrom(int build) { return build == YVec::kBuildSse3 ? 524288 : 1048576; }

// Bytes filled with a recognisable pattern that a stray store would change.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

uint8_t* AlignedAt(std::vector<uint8_t>& buffer, size_t offset) {
  const uintptr_t base = (reinterpret_cast<uintptr_t>(buffer.data()) + 63) & ~uintptr_t{63};
  return reinterpret_cast<uint8_t*>(base + offset);
}

// Presents a processor whose vendor and leaf-2 descriptors are scripted.
class ScriptedCache {
 public:
  ScriptedCache(const char* vendor, YPlatform::CpuRegisters leaf2) {
    fake_.SetVendor(vendor, 2);
    fake_.SetLeaf(2, leaf2);
    YPlatform::SetCurrentProcessor(&fake_);
  }
  ~ScriptedCache() { YPlatform::SetCurrentProcessor(nullptr); }

 private:
  YPlatform::FakeProcessor fake_;
};

TEST_P(MemoryBuilds, CacheProbeReadsVendorAndDescriptors) {
  struct Case {
    const char* vendor;
    YPlatform::CpuRegisters leaf2;
    int64_t size;
  };
  const Case cases[] = {
      {"GenuineIntel", {0x00000001u, 0, 0, 0x00430000u}, 512 * 1024},           // one 512 KiB descriptor
      {"GenuineIntel", {0x49000001u, 0, 0x2C, 0x00430000u}, 4 * 1024 * 1024},   // largest wins
      {"GenuineIntel", {0x00000001u, 0xEC, 0, 0}, 24 * 1024 * 1024},
      {"GenuineIntel", {0x00000001u, 0x800000ECu, 0, 0}, 0},                    // bit 31: register ignored
      {"GenuineIntel", {0x00004902u, 0, 0, 0}, 0},                              // iteration count not 1
      {"GenuineIntel", {0x00000049u, 0, 0, 0}, 0},                              // the count byte is no descriptor
      {"GenuineIntel", {0x00000001u, 0x0000FF01u, 0, 0}, 0},                    // unknown descriptors
      {"AuthenticAMD", {0x00000001u, 0xEC, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    ScriptedCache cache(c.vendor, c.leaf2);
    EXPECT_EQ(K().ownsCacheSize(), c.size) << c.vendor << " " << std::hex << c.leaf2.eax << " " << c.leaf2.ebx;
  }
}

// Each of the 43 descriptors alone, in each descriptor byte in turn (but a
// register's top byte for those that would set its bit 31), names its cache size; with two sizes present the earlier table entry wins
// wherever its byte sits.
TEST_P(MemoryBuilds, CacheProbeKnowsEveryDescriptor) {
  struct Group {
    int64_t size;
    std::vector<uint8_t> descriptors;
  };
  const int64_t kMiB = 1024 * 1024;
  const Group groups[] = {
      {24 * kMiB, {0xEC}},
      {18 * kMiB, {0xEB}},
      {16 * kMiB, {0x4D}},
      {12 * kMiB, {0xEA, 0x4C}},
      {8 * kMiB, {0xE4, 0xDE, 0x4B, 0x47}},
      {6 * kMiB, {0x4E, 0x4A}},
      {4 * kMiB, {0xE3, 0xDD, 0xD8, 0x49, 0x29, 0x46}},
      {3 * kMiB, {0x48}},
      {2 * kMiB, {0xE2, 0xDC, 0xD7, 0xD2, 0x25, 0x7D, 0x85, 0x45}},
      {1 * kMiB, {0xD6, 0xD1, 0x23, 0x87, 0x7C, 0x78, 0x84, 0x44}},
      {kMiB / 2, {0xD0, 0x22, 0x7B, 0x80, 0x86, 0x3E, 0x7F, 0x83, 0x43}},
  };
  // Descriptor byte k of 15: bytes 1-3 of EAX, then EBX, ECX and EDX.
  auto place = [](YPlatform::CpuRegisters& regs, int k, uint8_t descriptor) {
    uint32_t* words[] = {&regs.eax, &regs.ebx, &regs.ecx, &regs.edx};
    const int slot = k + 1;
    *words[slot / 4] |= static_cast<uint32_t>(descriptor) << (8 * (slot % 4));
  };
  int k = 0;
  for (const Group& g : groups) {
    for (uint8_t descriptor : g.descriptors) {
      if ((descriptor & 0x80) && k % 4 == 2) k = (k + 1) % 15;
      YPlatform::CpuRegisters regs{1, 0, 0, 0};
      place(regs, k, descriptor);
      ScriptedCache cache("GenuineIntel", regs);
      EXPECT_EQ(K().ownsCacheSize(), g.size) << std::hex << int{descriptor} << " in byte " << std::dec << k;
      k = (k + 1) % 15;
    }
  }
  YPlatform::CpuRegisters both{1, 0, 0, 0};
  place(both, 0, 0x43);   // 512 KiB, first among the bytes
  place(both, 14, 0x48);  // 3 MiB, last among the bytes, earlier in the table
  ScriptedCache cache("GenuineIntel", both);
  EXPECT_EQ(K().ownsCacheSize(), 3 * kMiB);
}

// Copies at every destination and source alignment, over the sizes where the
// copy changes its path, compared with the plain copy and with the generic build.
TEST_P(MemoryBuilds, CopyMatchesPlainCopyAtEveryAlignment) {
  const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 31, 32, 48, 63, 64, 65, 79, 80, 95, 127, 128, 144, 511, 512, 513, 4096 + 37};
  std::vector<uint8_t> srcBuf = Pattern(8192, 3);
  std::vector<uint8_t> dstBuf(8192);
  for (int32_t n : sizes) {
    for (size_t so = 0; so < 16; ++so) {
      for (size_t dof = 0; dof < 16; ++dof) {
        std::vector<uint8_t> before = Pattern(dstBuf.size(), 101);
        dstBuf = before;
        const uint8_t* s = AlignedAt(srcBuf, so);
        uint8_t* d = AlignedAt(dstBuf, 2048 + dof);
        EXPECT_EQ(K().ownsCopy_8u(s, d, n), d);
        std::vector<uint8_t> expected = before;
        std::memcpy(expected.data() + (d - dstBuf.data()), s, static_cast<size_t>(n));
        ASSERT_EQ(dstBuf, expected) << "n=" << n << " so=" << so << " do=" << dof;
      }
    }
  }
  // Page offsets on both sides of the forward/backward choice of the aligned copy.
  const int32_t distances[] = {0, 16, 160, 176, -3936, -3952, 2048};
  std::vector<uint8_t> big(3 * 8192);
  for (int32_t dist : distances) {
    std::vector<uint8_t> src = Pattern(big.size(), 9);
    std::fill(big.begin(), big.end(), 0xEE);
    uint8_t* d = AlignedAt(big, 4096);
    const uint8_t* s = AlignedAt(src, static_cast<size_t>(4096 + dist + (dist < 0 ? 4096 : 0)));
    ASSERT_EQ(K().ownsCopy_8u(s, d, 1000), d);
    EXPECT_EQ(0, std::memcmp(d, s, 1000)) << dist;
    EXPECT_EQ(d[-1], 0xEE);
    EXPECT_EQ(d[1000], 0xEE);
  }
}

// Large copies with and without a known cache size (the streaming path).
TEST_P(MemoryBuilds, LargeCopyAndZeroGiveTheSameBytesWithEveryCacheAnswer) {
  const YPlatform::CpuRegisters halfMiB{0x00000001u, 0, 0, 0x00430000u};
  const YPlatform::CpuRegisters none{0x00000001u, 0, 0, 0};
  const int32_t from = StreamFrom(GetParam());
  const int32_t sizes[] = {from - 1, from, from + 262144 + 77, 2 * 1024 * 1024 + 5};
  for (bool known : {true, false}) {
    ScriptedCache cache("GenuineIntel", known ? halfMiB : none);
    for (int32_t n : sizes) {
      for (size_t offsets : {0, 5}) {
        std::vector<uint8_t> src = Pattern(static_cast<size_t>(n) + 128, 1);
        std::vector<uint8_t> dst(static_cast<size_t>(n) + 128, 0x5A);
        uint8_t* d = AlignedAt(dst, offsets);
        const uint8_t* s = AlignedAt(src, offsets * 2);
        K().ownsCopy_8u(s, d, n);
        ASSERT_EQ(0, std::memcmp(d, s, static_cast<size_t>(n))) << n;
        EXPECT_EQ(d[n], 0x5A);
        K().ownsZero_8u(d + 1, n - 1);
        EXPECT_EQ(d[0], s[0]);
        EXPECT_EQ(d[n], 0x5A);
        for (int32_t i = 1; i < n; ++i) ASSERT_EQ(d[i], 0) << i;
      }
    }
  }
}

TEST_P(MemoryBuilds, MoveGivesMemmoveForEveryOverlap) {
  const int32_t sizes[] = {1, 3, 4, 17, 31, 32, 63, 64, 65, 100, 333};
  const int32_t shifts[] = {-37, -16, -9, -4, -1, 0, 1, 3, 4, 8, 12, 16, 33};
  for (int32_t n : sizes) {
    for (int32_t shift : shifts) {
      for (size_t base = 0; base < 16; base += 5) {
        std::vector<uint8_t> buffer = Pattern(1024, 17);
        std::vector<uint8_t> expected = buffer;
        uint8_t* s = AlignedAt(buffer, 256 + base);
        uint8_t* d = s + shift;
        std::memmove(expected.data() + (d - buffer.data()), expected.data() + (s - buffer.data()), static_cast<size_t>(n));
        K().ownsMove_8u(s, d, n);
        ASSERT_EQ(buffer, expected) << "n=" << n << " shift=" << shift << " base=" << base;
      }
    }
  }
}

TEST_P(MemoryBuilds, FlipReversesEveryKernelAtEveryOffset) {
  for (int32_t len = 1; len <= 80; ++len) {
    for (int32_t off = 0; off < 16; ++off) {
      alignas(16) uint8_t bytes[128];
      alignas(16) uint16_t halves[128];
      alignas(16) float floats[128];
      for (int i = 0; i < 128; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
        halves[i] = static_cast<uint16_t>(i * 3);
        const uint32_t bits = (i == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(i);  // a signalling NaN
        std::memcpy(&floats[i], &bits, 4);
      }
      K().ownsFlip_8u_I_W7(bytes + off, len);
      K().ownsFlip_16u_I_W7(halves + off, len);
      ASSERT_EQ(K().ippsFlip_32f_I(floats + (off & 3), len), 0);
      for (int32_t i = 0; i < len; ++i) {
        ASSERT_EQ(bytes[off + i], static_cast<uint8_t>(off + len - 1 - i)) << len << " " << off;
        ASSERT_EQ(halves[off + i], static_cast<uint16_t>((off + len - 1 - i) * 3)) << len << " " << off;
        const int32_t from = (off & 3) + len - 1 - i;
        const uint32_t expected = (from == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(from);
        uint32_t got;
        std::memcpy(&got, &floats[(off & 3) + i], 4);
        ASSERT_EQ(got, expected) << len << " " << off;
      }
      EXPECT_EQ(bytes[off + len], static_cast<uint8_t>(off + len));
    }
  }
  EXPECT_EQ(K().ippsFlip_32f_I(nullptr, 0), -8);
  float x = 1.0f;
  EXPECT_EQ(K().ippsFlip_32f_I(&x, 0), -6);
}

TEST_P(MemoryBuilds, FillsReproduceTheBitPatternAtEveryAddress) {
  const int32_t counts[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 100};
  for (int32_t count : counts) {
    for (size_t offset = 0; offset < 16; ++offset) {
      struct Kernel {
        int size;
        void (*fill)(uint8_t* d, int32_t count);
        uint8_t element[16];
      };
      const Kernel kernels[] = {
          {4, [](uint8_t* d, int32_t c) { K().ownsSet_32s(0x7FC00001u, d, c); }, {0x01, 0x00, 0xC0, 0x7F}},
          {8, [](uint8_t* d, int32_t c) { K().ownsSet_64s(0x8000000000000001ull, d, c); }, {1, 0, 0, 0, 0, 0, 0, 0x80}},
          {2, [](uint8_t* d, int32_t c) { K().ownsSet_16u(0x80FEu, d, c); }, {0xFE, 0x80}},
          {2, [](uint8_t* d, int32_t c) { K().ownsSet_16u(0xA1B2, d, c); }, {0xB2, 0xA1}},
          {16,
           [](uint8_t* d, int32_t c) { K().ownsSet_64sc(0x0706050403020100ull, 0x8F0E0D0C0B0A0908ull, d, c); },
           {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x8F}},
          {16,
           [](uint8_t* d, int32_t c) { K().ownsSet_64sc(0x0102030405060708ull, 0x1112131415161718ull, d, c); },
           {8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11}},
      };
      for (const Kernel& k : kernels) {
        std::vector<uint8_t> buffer(4096, 0xCC);
        uint8_t* d = AlignedAt(buffer, 64 + offset);
        k.fill(d, count);
        for (int32_t i = 0; i < count; ++i) {
          ASSERT_EQ(0, std::memcmp(d + i * k.size, k.element, static_cast<size_t>(k.size)))
              << "size=" << k.size << " count=" << count << " offset=" << offset << " i=" << i;
        }
        EXPECT_EQ(d[-1], 0xCC);
        EXPECT_EQ(d[count * k.size], 0xCC);
      }
    }
  }
}

// Fills just past the 1 MiB probe threshold of each kernel, streamed (the
// cache is smaller) and not (no cache found), at starts the kernels treat apart.
TEST_P(MemoryBuilds, LargeFillsAgreeWithAndWithoutStreaming) {
  const YPlatform::CpuRegisters halfMiB{0x00000001u, 0, 0, 0x00430000u};
  const YPlatform::CpuRegisters none{0x00000001u, 0, 0, 0};
  struct Kernel {
    int size;
    int32_t count;
    void (*fill)(uint8_t* d, int32_t count);
    uint8_t element[16];
  };
  const Kernel kernels[] = {
      {4, 262144 + 9, [](uint8_t* d, int32_t c) { K().ownsSet_32s(0x11223344u, d, c); }, {0x44, 0x33, 0x22, 0x11}},
      {8, 131072 + 7, [](uint8_t* d, int32_t c) { K().ownsSet_64s(0x0102030405060708ull, d, c); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {2, 524288 + 5, [](uint8_t* d, int32_t c) { K().ownsSet_16u(0xA55Au, d, c); }, {0x5A, 0xA5}},
      {16,
       65536 + 3,
       [](uint8_t* d, int32_t c) { K().ownsSet_64sc(0x1111111122222222ull, 0x3333333344444444ull, d, c); },
       {0x22, 0x22, 0x22, 0x22, 0x11, 0x11, 0x11, 0x11, 0x44, 0x44, 0x44, 0x44, 0x33, 0x33, 0x33, 0x33}},
      {16, (262144 + 9) / 4 + 65536, [](uint8_t* d, int32_t c) { K().ownsSet_64sc(1, 2, d, c); },
       {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (bool known : {true, false}) {
    ScriptedCache cache("GenuineIntel", known ? halfMiB : none);
    for (size_t offset : {0, 2, 4, 8}) {
      for (const Kernel& k : kernels) {
        std::vector<uint8_t> buffer(static_cast<size_t>(k.count) * static_cast<size_t>(k.size) + 256, 0xCC);
        uint8_t* d = AlignedAt(buffer, 64 + offset);
        k.fill(d, k.count);
        for (int32_t i = 0; i < k.count; ++i) {
          ASSERT_EQ(0, std::memcmp(d + static_cast<int64_t>(i) * k.size, k.element, static_cast<size_t>(k.size)))
              << "size=" << k.size << " offset=" << offset << " i=" << i;
        }
        EXPECT_EQ(d[static_cast<int64_t>(k.count) * k.size], 0xCC) << k.size;
        EXPECT_EQ(d[-1], 0xCC) << k.size;
      }
    }
  }
}

TEST_P(MemoryBuilds, PublicFunctionsCheckBeforeWriting) {
  alignas(16) float f[4] = {1, 2, 3, 4};
  alignas(16) double g[2] = {1, 2};
  uint8_t b[4] = {1, 2, 3, 4};
  struct Case {
    const char* name;
    YVecStatus status;
    YVecStatus expected;
  };
  const Case cases[] = {
      {"copy null src len 0", K().ippsCopy_32f(nullptr, f, 0), -8},
      {"copy null dst", K().ippsCopy_32f(f, nullptr, 4), -8},
      {"copy len 0", K().ippsCopy_32f(f + 2, f, 0), -6},
      {"copy len -1", K().ippsCopy_32f(f + 2, f, -1), -6},
      {"copy64 null", K().ippsCopy_64f(nullptr, g, 1), -8},
      {"copy64 len", K().ippsCopy_64f(g, g, 0), -6},
      {"copy8 null", K().ippsCopy_8u(b, nullptr, 1), -8},
      {"copy8 len", K().ippsCopy_8u(b, b + 2, -5), -6},
      {"move null", K().ippsMove_32f(nullptr, f, 1), -8},
      {"move len", K().ippsMove_32f(f, f + 1, 0), -6},
      {"set null", K().ippsSet_32f(9.0f, nullptr, 0), -8},
      {"set len", K().ippsSet_32f(9.0f, f, 0), -6},
      {"set64 null", K().ippsSet_64f(9.0, nullptr, 1), -8},
      {"set64 len", K().ippsSet_64f(9.0, g, -2), -6},
      {"zero null", K().ippsZero_32f(nullptr, 1), -8},
      {"zero len", K().ippsZero_32f(f, 0), -6},
      {"zero64 len", K().ippsZero_64f(g, 0), -6},
      {"zero8 null", K().ippsZero_8u(nullptr, 0), -8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[3], 4.0f);
  EXPECT_EQ(g[0], 1.0);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(K().ippsMalloc_8u(0), nullptr);
  EXPECT_EQ(K().ippsMalloc_8u(-3), nullptr);
  void* block = K().ippsMalloc_8u(100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  std::memset(block, 1, 100);
  K().ippsFree(block);
  K().ippsFree(nullptr);
}

TEST_P(MemoryBuilds, PublicFunctionsMatchTheGenericBuild) {
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 1e-42f, -std::numeric_limits<float>::infinity()};
  for (int32_t len : {1, 3, 16, 17, 70, 1000}) {
    for (int32_t offset = 0; offset < 4; ++offset) {
      std::vector<float> src(len + 8), a(len + 8, 5.0f), b(len + 8, 5.0f);
      for (int32_t i = 0; i < len + 8; ++i) src[i] = (i % 5 == 0) ? specials[i % 4] : static_cast<float>(i) * 0.37f;
      ASSERT_EQ(K().ippsCopy_32f(src.data(), a.data() + offset, len), px_ippsCopy_32f(src.data(), b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      ASSERT_EQ(K().ippsMove_32f(a.data() + 1, a.data() + offset, len), px_ippsMove_32f(b.data() + 1, b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      for (float value : specials) {
        ASSERT_EQ(K().ippsSet_32f(value, a.data() + offset, len), px_ippsSet_32f(value, b.data() + offset, len));
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      }
      ASSERT_EQ(K().ippsZero_32f(a.data() + offset, len), px_ippsZero_32f(b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      std::vector<double> c(len + 4, 2.0), d(len + 4, 2.0);
      ASSERT_EQ(K().ippsSet_64f(-0.0, c.data() + (offset & 1), len), px_ippsSet_64f(-0.0, d.data() + (offset & 1), len));
      ASSERT_EQ(0, std::memcmp(c.data(), d.data(), c.size() * 8));
    }
  }
}

// The dispatcher reaches the build when its slot is selected.
TEST_P(MemoryBuilds, DispatcherReachesTheBuild) {
  const int build = GetParam();
  YVecBuilds::Selected selected(build);
  EXPECT_EQ(ippsCopy_32f_arraddr[build], K().ippsCopy_32f);
  EXPECT_EQ(ippsMove_32f_arraddr[build], K().ippsMove_32f);
  EXPECT_EQ(ippsSet_32f_arraddr[build], K().ippsSet_32f);
  EXPECT_EQ(ippsSet_64f_arraddr[build], K().ippsSet_64f);
  EXPECT_EQ(ippsZero_32f_arraddr[build], K().ippsZero_32f);
  float v[3] = {1, 2, 3};
  float w[3];
  EXPECT_EQ(ippsCopy_32f(v, w, 3), 0);
  EXPECT_EQ(w[2], 3.0f);
}

// Counts leaf-2 questions, to see which copies consult the cache probe.
class CountingProcessor : public YPlatform::FakeProcessor {
 public:
  YPlatform::CpuRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const override {
    if (leaf == 2) ++leaf2Calls;
    return FakeProcessor::Cpuid(leaf, subleaf);
  }
  mutable int leaf2Calls = 0;
};

TEST_P(MemoryBuilds, OnlyCopiesFromTheStreamingSizeAskForTheCache) {
  CountingProcessor cpu;
  cpu.SetVendor("GenuineIntel", 2);
  cpu.SetLeaf(2, {0x00000001u, 0, 0, 0x00430000u});
  YPlatform::SetCurrentProcessor(&cpu);
  struct Case {
    int32_t bytes;
    size_t srcOffset;
    bool probed;
  };
  const int32_t from = StreamFrom(GetParam());
  const Case cases[] = {{from - 1, 0, false}, {from, 0, true}, {from - 1, 4, false}, {from, 4, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> src = Pattern(static_cast<size_t>(c.bytes) + 128, 11);
    std::vector<uint8_t> dst(static_cast<size_t>(c.bytes) + 128, 0);
    cpu.leaf2Calls = 0;
    const uint8_t* s = AlignedAt(src, c.srcOffset);
    uint8_t* d = AlignedAt(dst, 0);
    K().ownsCopy_8u(s, d, c.bytes);
    EXPECT_EQ(cpu.leaf2Calls > 0, c.probed) << c.bytes << " " << c.srcOffset;
    EXPECT_EQ(0, std::memcmp(d, s, static_cast<size_t>(c.bytes)));
  }
  YPlatform::SetCurrentProcessor(nullptr);
}

}  // namespace
