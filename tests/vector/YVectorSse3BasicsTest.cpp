/*
 * Tests the memory, fill, absolute value, flip and dot product functions of the t7 build against
 * memcpy, memmove, the px build or references written out here. Buffers are larger than the range
 * under test and filled beforehand, so stray writes show up as well as wrong results. AlignedAt
 * puts operands at exact distances from a 64-byte boundary for the alignment sweeps. ScriptedCache
 * replaces the global current processor while it lives, which lets the large copies and fills run
 * both with a known and with an unknown cache size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/YProcessor.h"
#include "vector/YVectorBasics.h"
#include "vector/YVectorDispatch.h"
#include "vector/sse3/YSse3Kernels.h"

namespace {

// Bytes filled with a recognisable pattern that a stray store would change.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // The step of 7 is odd, so 256 consecutive bytes all differ, and i >> 8 shifts each following
  // block by one. With seed 3, index 0 holds 3 and index 256 holds 4, so data displaced by 256
  // bytes is noticed.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

// Rounds the start of the buffer up to a multiple of 64 and adds the offset: data at 0x1010 with
// offset 5 gives 0x1045. Rounding can use up 63 bytes, so callers must allocate that much extra.
// The pointer is valid only until the vector reallocates.
uint8_t* AlignedAt(std::vector<uint8_t>& buffer, size_t offset) {
  const uintptr_t base = (reinterpret_cast<uintptr_t>(buffer.data()) + 63) & ~uintptr_t{63};
  return reinterpret_cast<uint8_t*>(base + offset);
}

// Presents a processor whose vendor and leaf-2 descriptors are scripted.
class ScriptedCache {
 public:
  // The fake is fully set up before it is installed, so code that asks for the current processor
  // never sees it half scripted.
  ScriptedCache(const char* vendor, YPlatform::CpuRegisters leaf2) {
    fake_.SetVendor(vendor, 2);
    fake_.SetLeaf(2, leaf2);
    YPlatform::SetCurrentProcessor(&fake_);
  }
  // Withdraws the pointer while fake_ still exists, since members are destroyed after this body.
  // It installs null and not the previous processor, so instances must not be nested.
  ~ScriptedCache() { YPlatform::SetCurrentProcessor(nullptr); }

 private:
  YPlatform::FakeProcessor fake_;
};

TEST(YVectorSse3Memory, CacheProbeReadsVendorAndDescriptors) {
  struct Case {
    const char* vendor;
    YPlatform::CpuRegisters leaf2;
    int64_t size;
  };
  // Sizes are in bytes, and 0 means no size was found. In the second row the bytes 0x49 and 0x43
  // are both present, and the answer is the 4 MiB of the first, not a sum. The last row carries
  // the 0xEC that gave 24 MiB above, but under another vendor it must yield 0.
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
    // A new processor is installed for each row. The rows expect different answers in one process,
    // so the probe cannot keep the first one it found.
    ScriptedCache cache(c.vendor, c.leaf2);
    EXPECT_EQ(t7_ownsCacheSize(), c.size) << c.vendor << " " << std::hex << c.leaf2.eax << " " << c.leaf2.ebx;
  }
}

// Copies at every destination and source alignment, over the sizes where the
// copy changes its path, compared with the plain copy and with the generic build.
TEST(YVectorSse3Memory, CopyMatchesPlainCopyAtEveryAlignment) {
  // The sizes lie on and next to powers of two, where a copy tends to move from one block size to
  // the next.
  const int32_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 31, 63, 64, 65, 79, 127, 128, 511, 512, 513, 4096 + 37};
  std::vector<uint8_t> srcBuf = Pattern(8192, 3);
  std::vector<uint8_t> dstBuf(8192);
  for (int32_t n : sizes) {
    for (size_t so = 0; so < 16; so += 3) {
      for (size_t dof = 0; dof < 16; ++dof) {
        std::vector<uint8_t> before = Pattern(dstBuf.size(), 101);
        dstBuf = before;
        const uint8_t* s = AlignedAt(srcBuf, so);
        // The destination sits well inside the buffer, leaving filler on both sides. Even the
        // largest size, 4133, ends before byte 6300 of 8192.
        uint8_t* d = AlignedAt(dstBuf, 2048 + dof);
        EXPECT_EQ(t7_ownsCopy_8u(s, d, n), d);
        // The expected buffer starts from the earlier contents and not from zeros, so comparing it
        // whole also proves that nothing outside the n bytes changed.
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
    // A negative distance gets another 4096, which keeps its value modulo 4096: -3936 puts the
    // source 4096 - 3936 + 4096 = 4256 bytes past the aligned base.
    const uint8_t* s = AlignedAt(src, static_cast<size_t>(4096 + dist + (dist < 0 ? 4096 : 0)));
    ASSERT_EQ(t7_ownsCopy_8u(s, d, 1000), d);
    EXPECT_EQ(0, std::memcmp(d, s, 1000)) << dist;
    EXPECT_EQ(d[-1], 0xEE);
    EXPECT_EQ(d[1000], 0xEE);
  }
}

// Large copies with and without a known cache size (the streaming path).
TEST(YVectorSse3Memory, LargeCopyAndZeroGiveTheSameBytesWithEveryCacheAnswer) {
  const YPlatform::CpuRegisters halfMiB{0x00000001u, 0, 0, 0x00430000u};
  const YPlatform::CpuRegisters none{0x00000001u, 0, 0, 0};
  // One byte below 512 KiB, exactly 512 KiB, and two sizes above it that are not multiples of 16,
  // so the large path also has a tail to finish.
  const int32_t sizes[] = {524287, 524288, 524288 + 262144 + 77, 2 * 1024 * 1024 + 5};
  for (bool known : {true, false}) {
    ScriptedCache cache("GenuineIntel", known ? halfMiB : none);
    for (int32_t n : sizes) {
      // With 5 the destination is at offset 5 and the source at 10, so neither is aligned and they
      // differ from each other.
      for (size_t offsets : {0, 5}) {
        std::vector<uint8_t> src = Pattern(static_cast<size_t>(n) + 128, 1);
        std::vector<uint8_t> dst(static_cast<size_t>(n) + 128, 0x5A);
        uint8_t* d = AlignedAt(dst, offsets);
        const uint8_t* s = AlignedAt(src, offsets * 2);
        t7_ownsCopy_8u(s, d, n);
        ASSERT_EQ(0, std::memcmp(d, s, static_cast<size_t>(n))) << n;
        EXPECT_EQ(d[n], 0x5A);
        // Zeroing starts one byte in and covers n - 1 bytes, so d[0] must keep its copied value
        // and d[n] its filler.
        t7_ownsZero_8u(d + 1, n - 1);
        EXPECT_EQ(d[0], s[0]);
        EXPECT_EQ(d[n], 0x5A);
        for (int32_t i = 1; i < n; ++i) ASSERT_EQ(d[i], 0) << i;
      }
    }
  }
}

TEST(YVectorSse3Memory, MoveGivesMemmoveForEveryOverlap) {
  const int32_t sizes[] = {1, 3, 4, 17, 31, 32, 63, 64, 65, 100, 333};
  // Negative shifts move the block down and positive ones up. A shift smaller in size than n makes
  // the ranges overlap, and the larger ones, such as 33 with n = 1, cover separate ranges.
  const int32_t shifts[] = {-37, -16, -9, -4, -1, 0, 1, 3, 4, 8, 12, 16, 33};
  for (int32_t n : sizes) {
    for (int32_t shift : shifts) {
      for (size_t base = 0; base < 16; base += 5) {
        std::vector<uint8_t> buffer = Pattern(1024, 17);
        std::vector<uint8_t> expected = buffer;
        uint8_t* s = AlignedAt(buffer, 256 + base);
        uint8_t* d = s + shift;
        // memmove runs on a copy taken before the move, at the same offsets from the start of the
        // buffer, so it cannot be affected by the kernel.
        std::memmove(expected.data() + (d - buffer.data()), expected.data() + (s - buffer.data()), static_cast<size_t>(n));
        t7_ownsMove_8u_W7(s, d, n);
        ASSERT_EQ(buffer, expected) << "n=" << n << " shift=" << shift << " base=" << base;
      }
    }
  }
}

TEST(YVectorSse3Memory, FillsReproduceTheBitPatternAtEveryAddress) {
  const int32_t counts[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 100};
  for (int32_t count : counts) {
    // Offsets go byte by byte, so elements also start at addresses that are not multiples of their
    // own size.
    for (size_t offset = 0; offset < 16; ++offset) {
      // Hides the differing value parameters behind one signature. The lambdas capture nothing,
      // which is what lets them convert to plain function pointers.
      struct Kernel {
        int size;
        void (*fill)(uint8_t* d, int32_t count);
        uint8_t element[16];
      };
      // The element bytes are in memory order, low byte first: 0xA1B2 is stored as B2 A1. In the
      // 16-byte kernel the first argument fills the lower eight bytes.
      const Kernel kernels[] = {
          {2, [](uint8_t* d, int32_t c) { t7_ownsSet_16u(0xA1B2, d, c); }, {0xB2, 0xA1}},
          {4, [](uint8_t* d, int32_t c) { t7_ownsSet_32s(0x7FC00001u, d, c); }, {0x01, 0x00, 0xC0, 0x7F}},
          {8, [](uint8_t* d, int32_t c) { t7_ownsSet_64s(0x8000000000000001ull, d, c); }, {1, 0, 0, 0, 0, 0, 0, 0x80}},
          {16,
           [](uint8_t* d, int32_t c) { t7_ownsSet_64sc(0x0102030405060708ull, 0x1112131415161718ull, d, c); },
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

TEST(YVectorSse3Memory, LargeFillsAgreeWithAndWithoutStreaming) {
  const YPlatform::CpuRegisters halfMiB{0x00000001u, 0, 0, 0x00430000u};
  const YPlatform::CpuRegisters none{0x00000001u, 0, 0, 0};
  for (bool known : {true, false}) {
    ScriptedCache cache("GenuineIntel", known ? halfMiB : none);
    for (size_t offset : {0, 2, 4, 8}) {
      // 262153 elements of 4 bytes are 1048612 bytes, above the 512 KiB that the scripted cache
      // reports. The 9 extra elements leave a remainder after the large blocks.
      const int32_t count = 262144 + 9;
      std::vector<uint8_t> buffer(static_cast<size_t>(count) * 16 + 128, 0xCC);
      uint8_t* d = AlignedAt(buffer, offset);
      t7_ownsSet_32s(0x11223344u, d, count);
      for (int32_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, d + 4 * i, 4);
        ASSERT_EQ(v, 0x11223344u) << i;
      }
      EXPECT_EQ(d[4 * count], 0xCC);
      // This fill is 65538 + 65536 = 131074 elements of 16 bytes, about 2 MiB, and fits in the
      // buffer, which has room for count of them.
      t7_ownsSet_64sc(1, 2, d, count / 4 + 65536);
      for (int32_t i = 0; i < count / 4 + 65536; ++i) {
        uint64_t v[2];
        std::memcpy(v, d + 16 * static_cast<int64_t>(i), 16);
        ASSERT_TRUE(v[0] == 1 && v[1] == 2) << i;
      }
    }
  }
}

TEST(YVectorSse3Memory, PublicFunctionsCheckBeforeWriting) {
  alignas(16) float f[4] = {1, 2, 3, 4};
  alignas(16) double g[2] = {1, 2};
  uint8_t b[4] = {1, 2, 3, 4};
  struct Case {
    const char* name;
    YVecStatus status;
    YVecStatus expected;
  };
  // The calls run while this array is initialised, and the loop below only compares the stored
  // results. Rows with both a null pointer and length 0 expect -8, so null is reported ahead of a
  // bad length.
  const Case cases[] = {
      {"copy null src len 0", t7_ippsCopy_32f(nullptr, f, 0), -8},
      {"copy null dst", t7_ippsCopy_32f(f, nullptr, 4), -8},
      {"copy len 0", t7_ippsCopy_32f(f + 2, f, 0), -6},
      {"copy len -1", t7_ippsCopy_32f(f + 2, f, -1), -6},
      {"copy64 null", t7_ippsCopy_64f(nullptr, g, 1), -8},
      {"copy64 len", t7_ippsCopy_64f(g, g, 0), -6},
      {"copy8 null", t7_ippsCopy_8u(b, nullptr, 1), -8},
      {"copy8 len", t7_ippsCopy_8u(b, b + 2, -5), -6},
      {"move null", t7_ippsMove_32f(nullptr, f, 1), -8},
      {"move len", t7_ippsMove_32f(f, f + 1, 0), -6},
      {"set null", t7_ippsSet_32f(9.0f, nullptr, 0), -8},
      {"set len", t7_ippsSet_32f(9.0f, f, 0), -6},
      {"set64 null", t7_ippsSet_64f(9.0, nullptr, 1), -8},
      {"set64 len", t7_ippsSet_64f(9.0, g, -2), -6},
      {"zero null", t7_ippsZero_32f(nullptr, 1), -8},
      {"zero len", t7_ippsZero_32f(f, 0), -6},
      {"zero64 len", t7_ippsZero_64f(g, 0), -6},
      {"zero8 null", t7_ippsZero_8u(nullptr, 0), -8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  // The arrays still hold their first values, which shows that the refused calls wrote nothing.
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[3], 4.0f);
  EXPECT_EQ(g[0], 1.0);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(t7_ippsMalloc_8u(0), nullptr);
  EXPECT_EQ(t7_ippsMalloc_8u(-3), nullptr);
  void* block = t7_ippsMalloc_8u(100);
  // This must be an ASSERT, as the memset below needs a real block.
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
  std::memset(block, 1, 100);
  t7_ippsFree(block);
  t7_ippsFree(nullptr);
}

TEST(YVectorSse3Memory, PublicFunctionsMatchTheGenericBuild) {
  // A NaN, a negative zero, a denormal and an infinity. Results are compared with memcmp because
  // == would reject equal NaNs and accept a zero of the wrong sign.
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 1e-42f, -std::numeric_limits<float>::infinity()};
  for (int32_t len : {1, 3, 16, 17, 70, 1000}) {
    for (int32_t offset = 0; offset < 4; ++offset) {
      std::vector<float> src(len + 8), a(len + 8, 5.0f), b(len + 8, 5.0f);
      for (int32_t i = 0; i < len + 8; ++i) src[i] = (i % 5 == 0) ? specials[i % 4] : static_cast<float>(i) * 0.37f;
      ASSERT_EQ(t7_ippsCopy_32f(src.data(), a.data() + offset, len), px_ippsCopy_32f(src.data(), b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      // Source and destination overlap within one buffer. Offset 0 moves the data down by one
      // element, offset 1 moves it onto itself, and 2 and 3 move it up. Both buffers are known to
      // be equal at this point, so the builds start from the same data.
      ASSERT_EQ(t7_ippsMove_32f(a.data() + 1, a.data() + offset, len), px_ippsMove_32f(b.data() + 1, b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      for (float value : specials) {
        ASSERT_EQ(t7_ippsSet_32f(value, a.data() + offset, len), px_ippsSet_32f(value, b.data() + offset, len));
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      }
      ASSERT_EQ(t7_ippsZero_32f(a.data() + offset, len), px_ippsZero_32f(b.data() + offset, len));
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * 4));
      std::vector<double> c(len + 4, 2.0), d(len + 4, 2.0);
      // -0.0 has only its top bit set, so a fill that treated it as plain zero would fail the byte
      // comparison.
      ASSERT_EQ(t7_ippsSet_64f(-0.0, c.data() + (offset & 1), len), px_ippsSet_64f(-0.0, d.data() + (offset & 1), len));
      ASSERT_EQ(0, std::memcmp(c.data(), d.data(), c.size() * 8));
    }
  }
}

// The dispatcher reaches this build when slot 2 is selected.
TEST(YVectorSse3Memory, DispatcherReachesTheSse3Build) {
  // The selected index is shared by the whole process, so it is saved here and restored at the
  // end. The checks between are EXPECTs, which carry on after a failure and so reach the restore.
  const int32_t saved = ippJumpIndexForMergedLibs;
  ippJumpIndexForMergedLibs = YVec::kBuildSse3;
  EXPECT_EQ(ippsCopy_32f_arraddr[YVec::kBuildSse3], &t7_ippsCopy_32f);
  EXPECT_EQ(ippsMove_32f_arraddr[YVec::kBuildSse3], &t7_ippsMove_32f);
  EXPECT_EQ(ippsSet_32f_arraddr[YVec::kBuildSse3], &t7_ippsSet_32f);
  EXPECT_EQ(ippsSet_64f_arraddr[YVec::kBuildSse3], &t7_ippsSet_64f);
  EXPECT_EQ(ippsZero_32f_arraddr[YVec::kBuildSse3], &t7_ippsZero_32f);
  EXPECT_EQ(ippsAbs_32f_arraddr[YVec::kBuildSse3], &t7_ippsAbs_32f);
  EXPECT_EQ(ippsAbs_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsAbs_32f_I);
  EXPECT_EQ(ippsFlip_32f_I_arraddr[YVec::kBuildSse3], &t7_ippsFlip_32f_I);
  EXPECT_EQ(ippsDotProd_32f_arraddr[YVec::kBuildSse3], &t7_ippsDotProd_32f);
  float v[3] = {1, 2, 3};
  float w[3];
  // The checks above read the table slots by number, while this call goes through the public name
  // and so needs the index set beforehand.
  EXPECT_EQ(ippsCopy_32f(v, w, 3), 0);
  EXPECT_EQ(w[2], 3.0f);
  ippJumpIndexForMergedLibs = saved;
}

// ---- absolute value, flip, dot product ----

TEST(YVectorSse3Arithmetic, AbsClearsOnlyTheSignAtEveryAlignment) {
  const float specials[] = {-0.0f, 0.0f, -std::numeric_limits<float>::infinity(), -1e-40f, -3.5f, 2.0f};
  for (int32_t len = 1; len <= 40; ++len) {
    for (int32_t dof = 0; dof < 4; ++dof) {
      for (int32_t sof = 0; sof < 4; sof += 3) {
        alignas(16) float src[48];
        alignas(16) float out[48];
        alignas(16) float ref[48];
        // Scaling by i + 1 varies the ordinary values but keeps each sign, and zeros and
        // infinities stay what they are.
        for (int i = 0; i < 48; ++i) src[i] = specials[i % 6] * static_cast<float>(i + 1);
        const uint32_t negNaN = 0xFFC01234u;
        // The NaN is placed at the very end, so it falls to whatever code handles the last element
        // at each length and alignment.
        std::memcpy(&src[sof + len - 1], &negNaN, 4);
        std::fill(out, out + 48, 7.0f);
        std::fill(ref, ref + 48, 7.0f);
        ASSERT_EQ(t7_ippsAbs_32f(src + sof, out + dof, len), 0);
        ASSERT_EQ(px_ippsAbs_32f(src + sof, ref + dof, len), 0);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << len << " " << dof;
        uint32_t last;
        std::memcpy(&last, &out[dof + len - 1], 4);
        EXPECT_EQ(last, 0x7FC01234u);
        // Only the len elements are replaced by the input; the filler around them still matches
        // ref, so the whole-buffer comparison works again.
        std::memcpy(out + dof, src + sof, len * 4);
        ASSERT_EQ(t7_ippsAbs_32f_I(out + dof, len), 0);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "in place " << len << " " << dof;
      }
    }
  }
  EXPECT_EQ(t7_ippsAbs_32f(nullptr, nullptr, 0), -8);
  float x = -1.0f;
  EXPECT_EQ(t7_ippsAbs_32f(&x, &x, 0), -6);
  EXPECT_EQ(t7_ippsAbs_32f_I(nullptr, 1), -8);
  EXPECT_EQ(t7_ippsAbs_32f_I(&x, -1), -6);
  EXPECT_EQ(x, -1.0f);
}

TEST(YVectorSse3Arithmetic, IntegerAndDoubleAbsKernels) {
  for (int32_t len = 1; len <= 35; ++len) {
    for (int32_t off = 0; off < 8; ++off) {
      alignas(16) int16_t s16[48], d16[48];
      alignas(16) int32_t s32[48], d32[48];
      alignas(16) double s64[48], d64[48];
      for (int i = 0; i < 48; ++i) {
        s16[i] = static_cast<int16_t>(i % 3 == 0 ? INT16_MIN : (i % 3 == 1 ? -i * 100 : i));
        // i % 3 picks the minimum, a negative or a positive value, so neighbouring elements need
        // different treatment: for i = 3, 4, 5 they are INT32_MIN, -400000 and 5.
        s32[i] = i % 3 == 0 ? INT32_MIN : (i % 3 == 1 ? -i * 100000 : i);
        s64[i] = i % 4 == 0 ? -0.0 : -static_cast<double>(i) * 1.5;
      }
      t7_ownippsAbs_16s(s16 + off, d16 + off, len);
      t7_ownippsAbs_32s(s32 + (off & 3), d32 + (off & 3), len);
      t7_ownippsAbs_64f(s64 + (off & 1), d64 + (off & 1), len);
      for (int32_t i = 0; i < len; ++i) {
        const int16_t x16 = s16[off + i];
        // The minimum is handled before std::abs, because for int32_t its magnitude is not
        // representable and std::abs would be undefined.
        ASSERT_EQ(d16[off + i], x16 == INT16_MIN ? INT16_MAX : static_cast<int16_t>(std::abs(x16)));
        const int32_t x32 = s32[(off & 3) + i];
        ASSERT_EQ(d32[(off & 3) + i], x32 == INT32_MIN ? INT32_MAX : std::abs(x32));
        const double y = d64[(off & 1) + i];
        ASSERT_FALSE(std::signbit(y));
        ASSERT_EQ(y, std::fabs(s64[(off & 1) + i]));
      }
      t7_ownippsAbs_64f_I(s64, len);
      for (int32_t i = 0; i < len; ++i) ASSERT_FALSE(std::signbit(s64[i]));
    }
  }
}

TEST(YVectorSse3Arithmetic, FlipReversesEveryKernelAtEveryOffset) {
  // The largest offset plus the largest length is 95, so the 128-element arrays leave room to
  // check the element after the range.
  for (int32_t len = 1; len <= 80; ++len) {
    for (int32_t off = 0; off < 16; ++off) {
      alignas(16) uint8_t bytes[128];
      alignas(16) uint16_t halves[128];
      alignas(16) float floats[128];
      for (int i = 0; i < 128; ++i) {
        // Each element encodes its own index, so its origin can be read from the result. With off
        // = 2 and len = 5, position 2 must receive the value from position 6.
        bytes[i] = static_cast<uint8_t>(i);
        // Values pass 255 from index 86 on, so the high byte has to travel with the low one.
        halves[i] = static_cast<uint16_t>(i * 3);
        // Floats are built from bits because the flip must move them unchanged. Arithmetic on the
        // signalling NaN would set its quiet bit and turn 0x7F800001 into 0x7FC00001.
        const uint32_t bits = (i == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(i);  // a signalling NaN
        std::memcpy(&floats[i], &bits, 4);
      }
      t7_ownsFlip_8u_I_W7(bytes + off, len);
      t7_ownsFlip_16u_I_W7(halves + off, len);
      ASSERT_EQ(t7_ippsFlip_32f_I(floats + (off & 3), len), 0);
      for (int32_t i = 0; i < len; ++i) {
        ASSERT_EQ(bytes[off + i], static_cast<uint8_t>(off + len - 1 - i)) << len << " " << off;
        ASSERT_EQ(halves[off + i], static_cast<uint16_t>((off + len - 1 - i) * 3)) << len << " " << off;
        // The float range starts at off & 3, but the NaN sits at index off, so for larger offsets
        // it lies further inside the range, or beyond it when len is small.
        const int32_t from = (off & 3) + len - 1 - i;
        const uint32_t expected = (from == off) ? 0x7F800001u : 0x3F800000u + static_cast<uint32_t>(from);
        uint32_t got;
        std::memcpy(&got, &floats[(off & 3) + i], 4);
        ASSERT_EQ(got, expected) << len << " " << off;
      }
      EXPECT_EQ(bytes[off + len], static_cast<uint8_t>(off + len));
    }
  }
  EXPECT_EQ(t7_ippsFlip_32f_I(nullptr, 0), -8);
  float x = 1.0f;
  EXPECT_EQ(t7_ippsFlip_32f_I(&x, 0), -6);
}

// The dot product's order of summation, written out independently.
float ReferenceDot(const float* a, const float* b, int32_t n) {
  // Short inputs use two sums, added at the end as o + e. For n = 4 that is (p1 + p3) + (p0 + p2);
  // for n = 5 the last product p4 goes to o although its index is even.
  if (n <= 15) {
    float e = 0, o = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (i % 2 == 0 && i + 1 < n) e = e + a[i] * b[i];
      else o = o + a[i] * b[i];
    }
    return o + e;
  }
  // Sixteen separate running sums, in four groups of four. Which sum a product joins decides how
  // it is rounded, so the loops below must fill them in exactly this order.
  float acc[4][4] = {};
  int32_t i = 0;
  auto addr = [](const float* p) { return reinterpret_cast<uintptr_t>(p); };
  if (addr(a) % 16 != 0 || addr(b) % 16 != 0) {
    // b is the pointer brought to a 16-byte boundary, unless b is off a 4-byte boundary and a is
    // not. If b is already aligned and only a is not, the loop below adds nothing.
    const float* chosen = (addr(b) % 4 != 0 && addr(a) % 4 == 0) ? a : b;
    const bool all = addr(chosen) % 4 != 0;
    for (; i < n && (all || addr(chosen + i) % 16 != 0); ++i) acc[0][0] = acc[0][0] + a[i] * b[i];
  }
  for (; n - i >= 16; i += 16) {
    for (int j = 0; j < 16; ++j) acc[j / 4][j % 4] = acc[j / 4][j % 4] + a[i + j] * b[i + j];
  }
  // What is left after the blocks of 16 goes in pairs to lanes 0 and 1 of the first group, and a
  // last single product to lane 0. A remainder of 5 adds three products to lane 0 and two to lane
  // 1.
  for (; n - i >= 2; i += 2) {
    acc[0][0] = acc[0][0] + a[i] * b[i];
    acc[0][1] = acc[0][1] + a[i + 1] * b[i + 1];
  }
  if (i < n) acc[0][0] = acc[0][0] + a[i] * b[i];
  float l[4];
  for (int k = 0; k < 4; ++k) l[k] = (acc[0][k] + acc[1][k]) + (acc[2][k] + acc[3][k]);
  // Odd lanes are summed first, then even lanes, then the two halves; another grouping could round
  // differently.
  return (l[1] + l[3]) + (l[0] + l[2]);
}

TEST(YVectorSse3Arithmetic, DotProductFollowsItsSummationOrder) {
  alignas(16) float a[80];
  alignas(16) float b[80];
  for (int i = 0; i < 80; ++i) {
    // Large terms of both signs cancel partly and expose the low bits, so a sum taken in another
    // order is likely to differ.
    a[i] = (i % 3 == 0) ? 1.0e7f + static_cast<float>(i) : 0.3f * static_cast<float>(i + 1);
    b[i] = (i % 4 == 1) ? -1.0f : 1.0f + 1.0f / static_cast<float>(i + 2);
  }
  // 15 and 16 lie on either side of the switch from two sums to sixteen; 17, 31 and 47 leave
  // remainders after the blocks.
  for (int32_t n : {1, 2, 7, 15, 16, 17, 31, 32, 47, 60}) {
    for (int32_t oa = 0; oa < 4; ++oa) {
      for (int32_t ob = 0; ob < 4; ++ob) {
        float got = -1;
        ASSERT_EQ(t7_ippsDotProd_32f(a + oa, b + ob, n, &got), 0);
        const float want = ReferenceDot(a + oa, b + ob, n);
        // Exact bits are compared, as a tolerance would hide a changed order of summation.
        ASSERT_EQ(std::memcmp(&got, &want, 4), 0) << n << " " << oa << " " << ob << " " << got << " " << want;
      }
    }
  }
  // Sums of ones this small are exact in any order, so these checks do not depend on ReferenceDot.
  std::vector<float> ones(40, 1.0f);
  float r = 0;
  t7_ippsDotProd_32f(ones.data(), ones.data(), 15, &r);
  EXPECT_EQ(r, 15.0f);
  t7_ippsDotProd_32f(ones.data(), ones.data() + 1, 16, &r);
  EXPECT_EQ(r, 16.0f);
  EXPECT_EQ(t7_ippsDotProd_32f(a, b, 0, nullptr), -8);
  EXPECT_EQ(t7_ippsDotProd_32f(nullptr, b, 4, &r), -8);
  r = 5.0f;
  EXPECT_EQ(t7_ippsDotProd_32f(a, b, 0, &r), -6);
  EXPECT_EQ(r, 5.0f);
}

TEST(YVectorSse3Arithmetic, RealByComplexDotProduct) {
  alignas(16) float a[40];
  alignas(16) YVecComplex32f c[40];
  for (int i = 0; i < 40; ++i) {
    // The real factors run from -2 to 4, so terms of both signs and zeros occur.
    a[i] = static_cast<float>(i % 7) - 2.0f;
    c[i] = {static_cast<float>(i) * 0.5f, 3.0f - static_cast<float>(i % 5)};
  }
  for (int32_t n = 1; n <= 30; ++n) {
    // Offset 1 moves the start of both arrays off their 16-byte boundary, by 4 bytes for a and 8
    // for c.
    for (int32_t off = 0; off < 2; ++off) {
      double re = 0, im = 0;
      for (int32_t i = 0; i < n; ++i) {
        re += static_cast<double>(a[off + i]) * c[off + i].re;
        im += static_cast<double>(a[off + i]) * c[off + i].im;
      }
      YVecComplex32f r;
      t7_DotProd_32f32fc(a + off, c + off, n, &r);
      // Small integers and halves: every partial sum is exact.
      EXPECT_EQ(r.re, static_cast<float>(re)) << n << " " << off;
      EXPECT_EQ(r.im, static_cast<float>(im)) << n << " " << off;
    }
  }
}

}  // namespace
