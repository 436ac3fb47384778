// The row copier of the image copy: one suite over the builds that have it,
// the SSSE3 build and the SSE4.1 build that compiles its source again (the
// SSE3 build copies its rows by another kernel). Every path is compared with
// memcpy row by row.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/YProcessor.h"
#include "tests/vector/YVectorBuilds.h"
#include "vector/simd/sse3up/YSimdSse3UpKernels.h"
// The SSE4.1 build's names of the SSSE3 kernels.
YSIMD_DECLARE_KERNELS(v8)
YSIMD_DECLARE_KERNELS(p8)
YSIMD_DECLARE_SSE3UP_KERNELS(v8, v8_ownsMove_8u)
YSIMD_DECLARE_SSE3UP_KERNELS(p8, p8_ownsMove_8u)

namespace {

using RowCopier = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);

const RowCopier& CopierOf(int build) {
  static const RowCopier ssse3 = v8_owniCopy8uas, sse41 = p8_owniCopy8uas;
  return build == YVec::kBuildSse41 ? sse41 : ssse3;
}

class RowCopierBuilds : public YVecBuilds::MembersSuite<RowCopier, CopierOf> {};

INSTANTIATE_TEST_SUITE_P(Builds, RowCopierBuilds, ::testing::ValuesIn(YVecBuilds::Runnable({YVec::kBuildSsse3, YVec::kBuildSse41})),
                         YVecBuilds::ParamName);

struct Region {
  int32_t width, rows, srcStep, dstStep;
};

// A heap block of exactly `size` bytes starting on an `alignment` boundary:
// the address sanitizer flags any read past its end.
struct Block {
  Block(size_t size, size_t alignment) {
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size) != 0) std::abort();
    bytes.reset(static_cast<uint8_t*>(p));
  }
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes{nullptr, &std::free};
};

const std::vector<uint8_t>& Noise() {
  static const std::vector<uint8_t> noise = [] {
    std::vector<uint8_t> v(3 << 20);
    uint32_t x = 0x12345678u;
    for (uint8_t& b : v) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return v;
  }();
  return noise;
}

// Copies of `r` from `sourceOffset` bytes into a block that ends exactly at
// the last source row's end, to destinations up to `lastDestOffset` bytes into
// another block, both blocks starting on an `alignment` boundary. Each copy's
// rows must equal their source and every other destination byte keep its value.
class RegionCopy {
 public:
  RegionCopy(const Region& r, size_t sourceOffset, size_t lastDestOffset, size_t alignment = 64)
      : r_(r),
        sourceOffset_(sourceOffset),
        dstSize_(lastDestOffset + static_cast<size_t>(r.rows - 1) * r.dstStep + r.width + 16),
        src_(sourceOffset + static_cast<size_t>(r.rows - 1) * r.srcStep + r.width, alignment),
        dst_(dstSize_, alignment) {
    std::memcpy(src_.bytes.get(), Noise().data(), sourceOffset + static_cast<size_t>(r.rows - 1) * r.srcStep + r.width);
  }

  void Expect(RowCopier copy, size_t destOffset) {
    std::memset(dst_.bytes.get(), 0xEE, dstSize_);
    const uint8_t* s = src_.bytes.get() + sourceOffset_;
    uint8_t* d = dst_.bytes.get() + destOffset;
    copy(s, r_.srcStep, d, r_.dstStep, r_.width, r_.rows);
    // Each row against its source, then put back to the fill value: a byte
    // still different was written outside the rows.
    for (int32_t row = 0; row < r_.rows; ++row) {
      const size_t so = static_cast<size_t>(row) * r_.srcStep, dof = static_cast<size_t>(row) * r_.dstStep;
      ASSERT_EQ(0, std::memcmp(d + dof, s + so, static_cast<size_t>(r_.width))) << Describe(destOffset) << " row " << row;
      std::memset(d + dof, 0xEE, static_cast<size_t>(r_.width));
    }
    // Every byte equals its successor and the first is the fill value.
    const uint8_t* all = dst_.bytes.get();
    ASSERT_TRUE(all[0] == 0xEE && std::memcmp(all, all + 1, dstSize_ - 1) == 0)
        << Describe(destOffset) << ": a write outside the rows";
  }

 private:
  std::string Describe(size_t destOffset) const {
    return "width " + std::to_string(r_.width) + " rows " + std::to_string(r_.rows) +
           " steps " + std::to_string(r_.srcStep) + "/" + std::to_string(r_.dstStep) + " source offset " +
           std::to_string(sourceOffset_) + " destination offset " + std::to_string(destOffset);
  }

  Region r_;
  size_t sourceOffset_, dstSize_;
  Block src_, dst_;
};

// Every width of the short-row, cached and byte-align paths, at every source
// and destination offset within a 16-byte block; the second row, a step
// further, starts at other offsets.
TEST_P(RowCopierBuilds, EveryWidthAtEveryOffset) {
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 200; ++w) widths.push_back(w);
  for (int32_t w : {255, 256, 1000, 4099}) widths.push_back(w);
  for (int32_t w : widths) {
    for (size_t so = 0; so < 16; ++so) {
      RegionCopy copy({w, 2, w + 3, w + 7}, so, 31);
      for (size_t dof = 0; dof < 16; ++dof) {
        copy.Expect(M(), 16 + dof);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Contiguous rows are copied as one row, even when each row is short; rows
// whose steps differ, or exceed the width, stay apart and the gaps keep
// their bytes.
TEST_P(RowCopierBuilds, RowCountsAndSteps) {
  const Region regions[] = {{16, 4, 16, 16},  {20, 3, 20, 20}, {63, 1, 63, 63},   {64, 5, 64, 64},  {1, 200, 1, 1},
                            {40, 7, 40, 48},  {40, 7, 48, 40}, {3, 50, 5, 4},     {70, 9, 200, 71}, {100, 1, 100, 100},
                            {200, 4, 256, 300}, {130, 6, 130, 130}};
  const size_t offsets[][2] = {{0, 0}, {4, 0}, {8, 3}, {12, 9}, {1, 15}, {0, 8}};
  for (const Region& r : regions) {
    for (const auto& o : offsets) RegionCopy(r, o[0], 16 + o[1]).Expect(M(), 16 + o[1]);
  }
}

// Aligned pairs copy backwards when the source's page offset lies 1 to 160
// bytes below the destination's, cyclically, and forwards otherwise: the
// distances on both sides of each switch give exact copies, also for rows
// that cross a page and destinations aligned by the first store.
TEST_P(RowCopierBuilds, PageOffsetDistancesOnBothSidesOfTheDirectionSwitch) {
  const int32_t distances[] = {-177, -176, -161, -160, -16, -1, 0, 1, 16, 160, 176, 3920, 3935, 3936, 4080};
  for (size_t destPage : {size_t{0}, size_t{512}, size_t{4032}, size_t{7}}) {
    for (int32_t dist : distances) {
      const size_t sourcePage = static_cast<size_t>(((static_cast<int64_t>(destPage) + dist) % 4096 + 4096) % 4096);
      for (int32_t w : {64, 127, 1000, 4096 + 63}) {
        RegionCopy(Region{w, 1, w, w}, sourcePage, destPage, 4096).Expect(M(), destPage);
        RegionCopy(Region{w, 2, w + 4096, w + 8192}, sourcePage, destPage, 4096).Expect(M(), destPage);
      }
    }
  }
}

// Presents a processor whose leaf-2 descriptor names a 512 KiB cache, so
// copies of 1 MiB or more take the streaming path when the vendor matches.
class FakeCache {
 public:
  explicit FakeCache(const char* vendor) {
    fake_.SetVendor(vendor, 2);
    fake_.SetLeaf(2, {0x00000001u, 0, 0, 0x00000043u});
    YPlatform::SetCurrentProcessor(&fake_);
  }
  ~FakeCache() { YPlatform::SetCurrentProcessor(nullptr); }

 private:
  YPlatform::FakeProcessor fake_;
};

// Large regions give the same bytes whether they stream (256 KiB chunks,
// then the rest) or go through the cache: one merged row, rows apart, and
// the sizes on both sides of the 1 MiB threshold.
TEST_P(RowCopierBuilds, LargeRegionsStreamingOrNot) {
  const Region regions[] = {{4096, 256, 4096, 4096},
                            {262144 + 100, 4, 262144 + 105, 262144 + 109},
                            {1048575, 1, 1048575, 1048575},
                            {1048576, 1, 1048576, 1048576}};
  for (const Region& r : regions) {
    for (size_t so : {0, 3, 4}) {
      RegionCopy copy(r, so, 25);
      for (const char* vendor : {"GenuineIntel", "AuthenticAMD"}) {
        FakeCache cache(vendor);
        for (size_t dof : {16, 25}) copy.Expect(M(), dof);
      }
    }
  }
}

}  // namespace
