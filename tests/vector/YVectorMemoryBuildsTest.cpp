// Memory blocks, the cache probe, copy, move, reversal, fill and zero of the
// SSE2, SSE3, SSSE3 and SSE4.1 builds: one suite over every build the
// processor runs. The builds part in one place, the size from which a copy
// asks the cache probe, stated once below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/YProcessor.h"
#include "tests/vector/YVectorBuilds.h"
#include "tests/vector/YVectorFloatBits.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse2/YSse2Kernels.h"
#include "vector/sse3/YSse3Kernels.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
// The SSE4.1 build's names of the SSSE3 kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

namespace {

// The builds' memory functions. The kernels' argument types differ a little
// between the SSE2 build and the others; the members take the common ones.
struct MemoryBuild {
  uint8_t* (*malloc8u)(int32_t length);
  void (*free)(void* block);
  int64_t (*cacheSize)();
  void* (*copy)(const uint8_t* src, uint8_t* dst, int64_t bytes);
  void* (*zero)(uint8_t* dst, int64_t bytes);
  void (*move)(const uint8_t* src, uint8_t* dst, int64_t bytes);
  void* (*set16)(uint16_t value, void* dst, int32_t count);
  void* (*set32)(uint32_t value, void* dst, int32_t count);
  void* (*set64)(uint64_t value, void* dst, int32_t count);
  void* (*set64sc)(uint64_t first, uint64_t second, void* dst, int32_t count);
  void (*flip8)(uint8_t* v, int32_t count);
  void (*flip16)(uint16_t* v, int32_t count);
  decltype(&v8_ippsCopy_32f) copy32f;
  decltype(&v8_ippsCopy_64f) copy64f;
  decltype(&v8_ippsCopy_8u) copy8u;
  decltype(&v8_ippsMove_32f) move32f;
  decltype(&v8_ippsSet_32f) set32f;
  decltype(&v8_ippsSet_64f) set64f;
  decltype(&v8_ippsZero_32f) zero32f;
  decltype(&v8_ippsZero_64f) zero64f;
  decltype(&v8_ippsZero_8u) zero8u;
  decltype(&v8_ippsFlip_32f_I) flip32f;
  // Out-of-place reversals: the SSE2 build alone has them (null elsewhere).
  decltype(&w7_ownsFlip_8u_W7) flipTo8;
  decltype(&w7_ownsFlip_16u_W7) flipTo16;
  decltype(&w7_ownsFlip_32f_W7) flipTo32f;
};

#define MEMORY_BUILD(P, CACHE, MOVE)                                                                                  \
  P##_ippsMalloc_8u, P##_ippsFree, CACHE, [](const uint8_t* s, uint8_t* d, int64_t n) { return P##_ownsCopy_8u(s, d, n); }, \
      [](uint8_t* d, int64_t n) { return P##_ownsZero_8u(d, n); },                                                      \
      [](const uint8_t* s, uint8_t* d, int64_t n) { MOVE(s, d, n); },                                                   \
      [](uint16_t v, void* d, int32_t c) { return P##_ownsSet_16u(v, d, c); },                                          \
      [](uint32_t v, void* d, int32_t c) { return P##_ownsSet_32s(v, d, c); },                                          \
      [](uint64_t v, void* d, int32_t c) { return P##_ownsSet_64s(v, d, c); },                                          \
      [](uint64_t a, uint64_t b, void* d, int32_t c) { return P##_ownsSet_64sc(a, b, d, c); }, P##_ownsFlip_8u_I_W7,     \
      P##_ownsFlip_16u_I_W7, P##_ippsCopy_32f, P##_ippsCopy_64f, P##_ippsCopy_8u, P##_ippsMove_32f, P##_ippsSet_32f,      \
      P##_ippsSet_64f, P##_ippsZero_32f, P##_ippsZero_64f, P##_ippsZero_8u, P##_ippsFlip_32f_I

const MemoryBuild& Members(int build) {
  static const MemoryBuild sse2{MEMORY_BUILD(w7, w7_ownGetCacheSize, w7_ownsMove_8u_W7), w7_ownsFlip_8u_W7,
                                w7_ownsFlip_16u_W7, w7_ownsFlip_32f_W7};
  static const MemoryBuild sse3{MEMORY_BUILD(t7, t7_ownsCacheSize, t7_ownsMove_8u_W7), nullptr, nullptr, nullptr};
  static const MemoryBuild ssse3{MEMORY_BUILD(v8, v8_ownsCacheSize, v8_ownsMove_8u), nullptr, nullptr, nullptr};
  static const MemoryBuild sse41{MEMORY_BUILD(p8, p8_ownsCacheSize, p8_ownsMove_8u), nullptr, nullptr, nullptr};
  return YVecBuilds::ByBuild(build, sse2, sse3, ssse3, sse41);
}
#undef MEMORY_BUILD

class MemoryBuilds : public YVecBuilds::MembersSuite<MemoryBuild, Members> {};

INSTANTIATE_TEST_SUITE_P(Builds, MemoryBuilds, ::testing::ValuesIn(YVecBuilds::RunnableSimd()), YVecBuilds::ParamName);

// The kernels the SSE2 build alone has.
class MemoryBuildsSse2Only : public MemoryBuilds {};

INSTANTIATE_TEST_SUITE_P(Builds, MemoryBuildsSse2Only, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSse2})),
                         YVecBuilds::ParamName);

// The rule where the builds differ: the size of a copy, from a 16-byte
// aligned destination, from which the copy asks the cache probe (and streams
// when the copy reaches half the cache): above 128 KiB in the SSE2 build,
// from 512 KiB in the SSE3 build, from 1 MiB in the SSSE3 and SSE4.1 builds.
int32_t StreamFrom(int build) { return YVecBuilds::ByBuild(build, 131073, 524288, 1048576, 1048576); }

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

// `offset` bytes past a 64-byte boundary in a pattern of 3 MiB for the large
// copies, made once.
const uint8_t* LargePatternAt(size_t offset) {
  static std::vector<uint8_t> pattern = Pattern((3 << 20) + 64, 1);
  return AlignedAt(pattern, offset);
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

const YPlatform::CpuRegisters kHalfMiBCache{0x00000001u, 0, 0, 0x00430000u};
const YPlatform::CpuRegisters kNoCache{0x00000001u, 0, 0, 0};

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
      {"GenuineIntel", {0x00000001u, 0, 0, 0x8000004Du}, 0},
      {"GenuineIntel", {0x00004902u, 0, 0, 0}, 0},                              // iteration count not 1
      {"GenuineIntel", {0x00000049u, 0, 0, 0}, 0},                              // the count byte is no descriptor
      {"GenuineIntel", {0x00000001u, 0x0000FF01u, 0, 0x30u}, 0},                // unknown and small caches
      {"AuthenticAMD", {0x00000001u, 0xEC, 0, 0}, 0},
      {"AuthenticAMD", {0x00004D01u, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    ScriptedCache cache(c.vendor, c.leaf2);
    EXPECT_EQ(M().cacheSize(), c.size) << c.vendor << " " << std::hex << c.leaf2.eax << " " << c.leaf2.ebx;
  }
}

// Each of the 43 descriptors alone, in each descriptor byte in turn (but a
// register's top byte for those that would set its bit 31), names its cache
// size; with two sizes present the earlier table entry wins wherever its byte sits.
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
      EXPECT_EQ(M().cacheSize(), g.size) << std::hex << int{descriptor} << " in byte " << std::dec << k;
      k = (k + 1) % 15;
    }
  }
  YPlatform::CpuRegisters both{1, 0, 0, 0};
  place(both, 0, 0x43);   // 512 KiB, first among the bytes
  place(both, 14, 0x48);  // 3 MiB, last among the bytes, earlier in the table
  ScriptedCache cache("GenuineIntel", both);
  EXPECT_EQ(M().cacheSize(), 3 * kMiB);
}

// Copies of every length up to 200 and across the sizes where the copy
// changes its path, at every destination and source alignment, write exactly
// the source's bytes; zeroing does likewise at every destination alignment.
TEST_P(MemoryBuilds, CopyAndZeroWriteExactlyTheirBytesAtEveryAlignment) {
  std::vector<int32_t> sizes;
  for (int32_t n = 1; n <= 200; ++n) sizes.push_back(n);
  for (int32_t n : {255, 256, 511, 512, 513, 4096 + 37}) sizes.push_back(n);
  std::vector<uint8_t> srcBuf = Pattern(4096 + 256, 3);
  std::vector<uint8_t> dstBuf(4096 + 256), expected(dstBuf.size());
  for (int32_t n : sizes) {
    const size_t span = static_cast<size_t>(n) + 64;  // the bytes around the destination that are checked
    for (size_t dof = 0; dof < 16; ++dof) {
      uint8_t* d = AlignedAt(dstBuf, 32 + dof);
      uint8_t* around = d - 32 - dof;
      for (size_t so = 0; so < 16; ++so) {
        const uint8_t* s = AlignedAt(srcBuf, so);
        std::memset(around, 0xEE, span);
        EXPECT_EQ(M().copy(s, d, n), d);
        std::memset(expected.data(), 0xEE, span);
        std::memcpy(expected.data() + 32 + dof, s, static_cast<size_t>(n));
        ASSERT_EQ(0, std::memcmp(around, expected.data(), span)) << "copy n=" << n << " so=" << so << " do=" << dof;
      }
      std::memset(around, 0xEE, span);
      EXPECT_EQ(M().zero(d, n), d);
      std::memset(expected.data() + 32 + dof, 0, static_cast<size_t>(n));
      ASSERT_EQ(0, std::memcmp(around, expected.data(), span)) << "zero n=" << n << " do=" << dof;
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
    ASSERT_EQ(M().copy(s, d, 1000), d);
    EXPECT_EQ(0, std::memcmp(d, s, 1000)) << dist;
    EXPECT_EQ(d[-1], 0xEE);
    EXPECT_EQ(d[1000], 0xEE);
  }
}

// Large copies and zeroes give the same bytes whether or not the probe names
// a cache (the streaming paths), around the build's probe size, a streamed
// copy that ends on a 256 KiB block and one with a tail.
TEST_P(MemoryBuilds, LargeCopyAndZeroGiveTheSameBytesWithEveryCacheAnswer) {
  const int32_t from = StreamFrom(GetParam());
  std::vector<int32_t> sizes = {from - 1, from, 4 * 262144, 2 * 1048576 + 5};
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  const std::vector<uint8_t> zeros(3 << 20, 0);
  std::vector<uint8_t> dst(zeros.size(), 0x5A);
  for (bool known : {true, false}) {
    ScriptedCache cache("GenuineIntel", known ? kHalfMiBCache : kNoCache);
    for (int32_t n : sizes) {
      for (size_t offsets : {0, 5}) {
        uint8_t* d = AlignedAt(dst, offsets);
        const uint8_t* s = LargePatternAt(offsets * 2);
        d[n] = 0x5A;
        M().copy(s, d, n);
        ASSERT_EQ(0, std::memcmp(d, s, static_cast<size_t>(n))) << n << " " << known;
        EXPECT_EQ(d[n], 0x5A);
        M().zero(d + 1, n - 1);
        EXPECT_EQ(d[0], s[0]);
        EXPECT_EQ(d[n], 0x5A);
        ASSERT_EQ(0, std::memcmp(d + 1, zeros.data(), static_cast<size_t>(n) - 1)) << n << " " << known;
      }
    }
  }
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
  cpu.SetLeaf(2, kHalfMiBCache);
  YPlatform::SetCurrentProcessor(&cpu);
  struct Case {
    int32_t bytes;
    size_t srcOffset;
    bool probed;
  };
  const int32_t from = StreamFrom(GetParam());
  const Case cases[] = {{from - 1, 0, false}, {from, 0, true}, {from - 1, 4, false}, {from, 4, true}};
  std::vector<uint8_t> dst(static_cast<size_t>(from) + 128, 0);
  for (const Case& c : cases) {
    cpu.leaf2Calls = 0;
    const uint8_t* s = LargePatternAt(c.srcOffset);
    uint8_t* d = AlignedAt(dst, 0);
    M().copy(s, d, c.bytes);
    EXPECT_EQ(cpu.leaf2Calls > 0, c.probed) << c.bytes << " " << c.srcOffset;
    EXPECT_EQ(0, std::memcmp(d, s, static_cast<size_t>(c.bytes)));
  }
  YPlatform::SetCurrentProcessor(nullptr);
}

// The byte mover gives memmove's result for every overlap, either direction,
// and the public float move likewise.
TEST_P(MemoryBuilds, MoveGivesMemmoveForEveryOverlap) {
  std::vector<int32_t> sizes;
  for (int32_t n = 1; n <= 200; ++n) sizes.push_back(n);
  sizes.push_back(333);
  const int32_t shifts[] = {-37, -16, -9, -4, -1, 0, 1, 3, 4, 8, 12, 16, 33};
  const std::vector<uint8_t> start = Pattern(1024, 17);
  std::vector<uint8_t> buffer(1024), expected(1024);
  for (int32_t n : sizes) {
    for (int32_t shift : shifts) {
      for (size_t base = 0; base < 16; base += 5) {
        buffer = start;
        expected = start;
        uint8_t* s = AlignedAt(buffer, 256 + base);
        uint8_t* d = s + shift;
        std::memmove(expected.data() + (d - buffer.data()), expected.data() + (s - buffer.data()), static_cast<size_t>(n));
        M().move(s, d, n);
        ASSERT_EQ(0, std::memcmp(buffer.data(), expected.data(), buffer.size()))
            << "n=" << n << " shift=" << shift << " base=" << base;
      }
    }
  }
  for (int32_t len = 1; len <= 100; ++len) {
    for (int32_t shift : {-5, -4, -1, 1, 3, 4, 17}) {
      std::vector<float> a(static_cast<size_t>(len) + 40);
      for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i) + 0.5f;
      std::vector<float> want = a;
      std::memmove(want.data() + 20 + shift, want.data() + 20, static_cast<size_t>(len) * 4);
      ASSERT_EQ(M().move32f(a.data() + 20, a.data() + 20 + shift, len), 0);
      ASSERT_EQ(a, want) << len << " " << shift;
    }
  }
}

// The reversals of bytes, halves and floats, in place at every offset; a
// signalling NaN keeps its bits.
TEST_P(MemoryBuilds, FlipReversesEveryKernelAtEveryOffset) {
  for (int32_t len = 1; len <= 80; ++len) {
    for (int32_t off = 0; off < 16; ++off) {
      alignas(16) uint8_t bytes[128];
      alignas(16) uint16_t halves[128];
      alignas(16) float floats[128];
      for (int i = 0; i < 128; ++i) {
        bytes[i] = static_cast<uint8_t>(i);
        halves[i] = static_cast<uint16_t>(i * 3);
        const uint32_t bits = (i == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(i);
        std::memcpy(&floats[i], &bits, 4);
      }
      M().flip8(bytes + off, len);
      M().flip16(halves + off, len);
      ASSERT_EQ(M().flip32f(floats + (off & 3), len), 0);
      for (int32_t i = 0; i < len; ++i) {
        ASSERT_EQ(bytes[off + i], static_cast<uint8_t>(off + len - 1 - i)) << len << " " << off;
        ASSERT_EQ(halves[off + i], static_cast<uint16_t>((off + len - 1 - i) * 3)) << len << " " << off;
        const int32_t from = (off & 3) + len - 1 - i;
        const uint32_t expected = (from == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(from);
        ASSERT_EQ(Bits(floats[(off & 3) + i]), expected) << len << " " << off;
      }
      EXPECT_EQ(bytes[off + len], static_cast<uint8_t>(off + len));
      EXPECT_EQ(halves[off + len], static_cast<uint16_t>((off + len) * 3));
    }
  }
}

TEST_P(MemoryBuildsSse2Only, OutOfPlaceFlipsReverse) {
  for (int32_t n : {1, 15, 16, 17, 33, 40}) {
    std::vector<uint8_t> bytes = Pattern(static_cast<size_t>(n), static_cast<uint8_t>(n));
    std::vector<uint16_t> halves(static_cast<size_t>(n));
    std::vector<float> floats(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      halves[i] = static_cast<uint16_t>(bytes[i] * 257 + i);
      floats[i] = FromBits(0xFFC00000u + static_cast<uint32_t>(i));  // NaNs whose payloads must travel
    }
    std::vector<uint8_t> rb(static_cast<size_t>(n) + 1, 0xEE);
    std::vector<uint16_t> rh(static_cast<size_t>(n) + 1, 0xEEEE);
    std::vector<float> rf(static_cast<size_t>(n) + 1, 7.0f);
    M().flipTo8(bytes.data(), rb.data(), n);
    M().flipTo16(halves.data(), rh.data(), n);
    M().flipTo32f(floats.data(), rf.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(rb[i], bytes[n - 1 - i]) << n;
      ASSERT_EQ(rh[i], halves[n - 1 - i]) << n;
      ASSERT_EQ(Bits(rf[i]), Bits(floats[n - 1 - i])) << n;
    }
    EXPECT_EQ(rb[n], 0xEE);
    EXPECT_EQ(rh[n], 0xEEEE);
    EXPECT_EQ(rf[n], 7.0f);
  }
}

// One fill kernel: the element it stores, byte for byte, and the call.
struct FillKernel {
  int size;
  void (*fill)(const MemoryBuild& m, uint8_t* d, int32_t count);
  uint8_t element[16];
};

// Repeats `k.element` `count` times from `at`.
void WriteElements(const FillKernel& k, uint8_t* at, int64_t count) {
  for (int64_t i = 0; i < count; ++i) std::memcpy(at + i * k.size, k.element, static_cast<size_t>(k.size));
}

TEST_P(MemoryBuilds, FillsReproduceTheBitPatternAtEveryAddress) {
  const FillKernel kernels[] = {
      {4, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set32(0x7FC00001u, d, c); }, {0x01, 0x00, 0xC0, 0x7F}},
      {4, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set32(0xC1D2E3F4u, d, c); }, {0xF4, 0xE3, 0xD2, 0xC1}},
      {8, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set64(0x8000000000000001ull, d, c); }, {1, 0, 0, 0, 0, 0, 0, 0x80}},
      {2, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set16(0x80FEu, d, c); }, {0xFE, 0x80}},
      {2, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set16(0xA1B2, d, c); }, {0xB2, 0xA1}},
      {16,
       [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set64sc(0x0706050403020100ull, 0x8F0E0D0C0B0A0908ull, d, c); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x8F}},
      {16,
       [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set64sc(0x0102030405060708ull, 0x1112131415161718ull, d, c); },
       {8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11}},
  };
  std::vector<int32_t> counts;
  for (int32_t count = 1; count <= 40; ++count) counts.push_back(count);
  counts.push_back(100);
  std::vector<uint8_t> buffer(2048), expected(2048);
  for (int32_t count : counts) {
    for (size_t offset = 0; offset < 16; ++offset) {
      for (const FillKernel& k : kernels) {
        std::fill(buffer.begin(), buffer.end(), 0xCC);
        std::fill(expected.begin(), expected.end(), 0xCC);
        uint8_t* d = AlignedAt(buffer, 64 + offset);
        k.fill(M(), d, count);
        WriteElements(k, expected.data() + (d - buffer.data()), count);
        ASSERT_EQ(0, std::memcmp(buffer.data(), expected.data(), buffer.size()))
            << "size=" << k.size << " count=" << count << " offset=" << offset;
      }
    }
  }
}

// Fills just past each kernel's probe size, streamed (the cache is smaller)
// and not (no cache found), at starts the kernels treat apart.
TEST_P(MemoryBuilds, LargeFillsAgreeWithAndWithoutStreaming) {
  struct Large {
    FillKernel kernel;
    int32_t count;
  };
  const Large larges[] = {
      {{4, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set32(0x11223344u, d, c); }, {0x44, 0x33, 0x22, 0x11}},
       262144 + 9},
      {{8, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set64(0x0102030405060708ull, d, c); }, {8, 7, 6, 5, 4, 3, 2, 1}},
       131072 + 7},
      {{2, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set16(0xA55Au, d, c); }, {0x5A, 0xA5}}, 524288 + 5},
      {{16,
        [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set64sc(0x1111111122222222ull, 0x3333333344444444ull, d, c); },
        {0x22, 0x22, 0x22, 0x22, 0x11, 0x11, 0x11, 0x11, 0x44, 0x44, 0x44, 0x44, 0x33, 0x33, 0x33, 0x33}},
       65536 + 3},
      {{16, [](const MemoryBuild& m, uint8_t* d, int32_t c) { m.set64sc(1, 2, d, c); }, {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
       (262144 + 9) / 4 + 65536},
  };
  for (const Large& l : larges) {
    const FillKernel& k = l.kernel;
    const size_t bytes = static_cast<size_t>(l.count) * static_cast<size_t>(k.size);
    std::vector<uint8_t> want(bytes);
    WriteElements(k, want.data(), l.count);
    std::vector<uint8_t> buffer(bytes + 256);
    for (bool known : {true, false}) {
      ScriptedCache cache("GenuineIntel", known ? kHalfMiBCache : kNoCache);
      for (size_t offset : {0, 2, 4, 8}) {
        uint8_t* d = AlignedAt(buffer, 64 + offset);
        d[-1] = 0xCC;
        d[bytes] = 0xCC;
        k.fill(M(), d, l.count);
        ASSERT_EQ(0, std::memcmp(d, want.data(), bytes)) << "size=" << k.size << " offset=" << offset << " " << known;
        EXPECT_EQ(d[bytes], 0xCC) << k.size;
        EXPECT_EQ(d[-1], 0xCC) << k.size;
      }
    }
  }
}

TEST_P(MemoryBuilds, AllocatorGivesAlignedBlocksAndRefusesEmptyRequests) {
  EXPECT_EQ(M().malloc8u(0), nullptr);
  EXPECT_EQ(M().malloc8u(-3), nullptr);
  for (int32_t size : {1, 3, 31, 32, 33, 100, 4096, 4097}) {
    uint8_t* block = M().malloc8u(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << size;
    std::memset(block, 0x5A, static_cast<size_t>(size));
    M().free(block);
  }
  M().free(nullptr);
}

// A null pointer is reported before a bad length, and a failing call writes nothing.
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
      {"copy null src len 0", M().copy32f(nullptr, f, 0), -8},
      {"copy null dst", M().copy32f(f, nullptr, 4), -8},
      {"copy len 0", M().copy32f(f + 2, f, 0), -6},
      {"copy len -1", M().copy32f(f + 2, f, -1), -6},
      {"copy64 null", M().copy64f(nullptr, g, 1), -8},
      {"copy64 len", M().copy64f(g, g, 0), -6},
      {"copy8 null", M().copy8u(b, nullptr, 1), -8},
      {"copy8 len", M().copy8u(b, b + 2, -5), -6},
      {"move null", M().move32f(nullptr, f, 1), -8},
      {"move null dst len 0", M().move32f(f, nullptr, 0), -8},
      {"move len", M().move32f(f, f + 1, 0), -6},
      {"set null", M().set32f(9.0f, nullptr, 0), -8},
      {"set len", M().set32f(9.0f, f, 0), -6},
      {"set64 null", M().set64f(9.0, nullptr, 1), -8},
      {"set64 len", M().set64f(9.0, g, -2), -6},
      {"zero null", M().zero32f(nullptr, 1), -8},
      {"zero len", M().zero32f(f, 0), -6},
      {"zero64 len", M().zero64f(g, 0), -6},
      {"zero8 null", M().zero8u(nullptr, 0), -8},
      {"zero8 len", M().zero8u(b, -2), -6},
      {"flip null", M().flip32f(nullptr, 0), -8},
      {"flip len", M().flip32f(f, -1), -6},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[1], 2.0f);
  EXPECT_EQ(f[3], 4.0f);
  EXPECT_EQ(g[0], 1.0);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[2], 3);
}

// The public functions give the generic build's bytes at every offset, and a
// fill stores its value's bit pattern: signed zeros and NaN payloads, quiet or
// signalling, are kept; zero is +0.
TEST_P(MemoryBuilds, PublicFunctionsMatchTheGenericBuild) {
  const float specials[] = {kNaN, -0.0f, 1e-42f, -kInf, FromBits(0x7FC01234u), FromBits(0xFF800001u)};
  for (int32_t len : {1, 3, 16, 17, 70, 1000}) {
    for (int32_t offset = 0; offset < 4; ++offset) {
      std::vector<float> src(len + 8), a(len + 8, 5.0f), b(len + 8, 5.0f);
      for (int32_t i = 0; i < len + 8; ++i) src[i] = (i % 5 == 0) ? specials[i % 6] : static_cast<float>(i) * 0.37f;
      ASSERT_EQ(M().copy32f(src.data(), a.data() + offset, len), px_ippsCopy_32f(src.data(), b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      ASSERT_EQ(M().move32f(a.data() + 1, a.data() + offset, len), px_ippsMove_32f(b.data() + 1, b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      for (float value : specials) {
        ASSERT_EQ(M().set32f(value, a.data() + offset, len), px_ippsSet_32f(value, b.data() + offset, len));
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
        ASSERT_EQ(Bits(a[offset + len - 1]), Bits(value));
      }
      ASSERT_EQ(M().zero32f(a.data() + offset, len), px_ippsZero_32f(b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      ASSERT_EQ(Bits(a[offset]), 0u);
      std::vector<double> c(len + 4, 2.0), d(len + 4, 2.0);
      ASSERT_EQ(M().copy64f(reinterpret_cast<const double*>(src.data()), c.data() + (offset & 1), len / 2 + 1), 0);
      ASSERT_EQ(0, std::memcmp(c.data() + (offset & 1), src.data(), static_cast<size_t>(len / 2 + 1) * 8));
      ASSERT_EQ(M().set64f(-0.0, c.data() + (offset & 1), len), px_ippsSet_64f(-0.0, d.data() + (offset & 1), len));
      ASSERT_EQ(0, std::memcmp(c.data(), d.data(), c.size() * 8));
      ASSERT_TRUE(std::signbit(c[static_cast<size_t>(offset & 1)]));
      ASSERT_EQ(M().zero64f(c.data() + (offset & 1), len), px_ippsZero_64f(d.data() + (offset & 1), len));
      ASSERT_EQ(0, std::memcmp(c.data(), d.data(), c.size() * 8));
      ASSERT_FALSE(std::signbit(c[static_cast<size_t>(offset & 1)]));
      std::vector<uint8_t> bytes(static_cast<size_t>(len) + 8, 0xEE);
      ASSERT_EQ(M().copy8u(reinterpret_cast<const uint8_t*>(src.data()), bytes.data() + offset, len), 0);
      ASSERT_EQ(0, std::memcmp(bytes.data() + offset, src.data(), static_cast<size_t>(len)));
      ASSERT_EQ(M().zero8u(bytes.data() + offset, len), 0);
      ASSERT_EQ(bytes[offset + len - 1], 0);
      ASSERT_EQ(bytes[offset + len], 0xEE);
    }
  }
  const uint64_t nanBits = 0xFFF0000000000123ull;
  double nan64, out[3];
  std::memcpy(&nan64, &nanBits, 8);
  ASSERT_EQ(M().set64f(nan64, out, 3), 0);
  for (double v : out) EXPECT_EQ(0, std::memcmp(&v, &nanBits, 8));
}

// The dispatcher reaches the build when its slot is selected.
TEST_P(MemoryBuilds, DispatcherReachesTheBuild) {
  const int build = GetParam();
  YVecBuilds::Selected selected(build);
  EXPECT_EQ(ippsCopy_32f_arraddr[build], M().copy32f);
  EXPECT_EQ(ippsMove_32f_arraddr[build], M().move32f);
  EXPECT_EQ(ippsSet_32f_arraddr[build], M().set32f);
  EXPECT_EQ(ippsSet_64f_arraddr[build], M().set64f);
  EXPECT_EQ(ippsZero_32f_arraddr[build], M().zero32f);
  EXPECT_EQ(ippsFlip_32f_I_arraddr[build], M().flip32f);
  float v[3] = {1, 2, 3};
  float w[3];
  EXPECT_EQ(ippsCopy_32f(v, w, 3), 0);
  EXPECT_EQ(w[2], 3.0f);
  EXPECT_EQ(ippsFlip_32f_I(v, 3), 0);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[2], 1.0f);
  EXPECT_EQ(ippsFlip_32f_I(nullptr, 3), -8);
}

}  // namespace
