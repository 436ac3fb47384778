/*
 * Checks how the library detects processor features and turns them into the indexes that select a
 * build. Tests describe a fake processor through its CPUID leaves, then call the initialisation,
 * feature or identification functions. Features are probed once and cached, while a separate mask
 * is applied whenever they are read, so changing a leaf needs a forgotten probe but changing the
 * mask does not. The chosen build lives in two global indexes that the fixture saves and restores.
 * The last test runs on the real processor.
 */
#include "vector/YVectorProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/YProcessor.h"
#include "vector/YVectorDispatch.h"

namespace {

using YPlatform::CpuRegisters;
using YPlatform::FakeProcessor;

// CPUID leaf-1 bits.
constexpr uint32_t kEdxMmx = 1u << 23, kEdxSse = 1u << 25, kEdxSse2 = 1u << 26;
constexpr uint32_t kEcxSse3 = 1u << 0, kEcxPclmul = 1u << 1, kEcxSsse3 = 1u << 9, kEcxSse41 = 1u << 19,
                   kEcxSse42 = 1u << 20, kEcxMovbe = 1u << 22, kEcxAes = 1u << 25, kEcxOsxsave = 1u << 27,
                   kEcxAvx = 1u << 28;
constexpr uint32_t kEdxBase = kEdxMmx | kEdxSse | kEdxSse2;

// Presents a fake processor with a fresh probe and restores everything after.
class YVectorProcessor : public ::testing::Test {
 protected:
  // The two jump indexes are process-wide and steer the dispatched functions, so a value left
  // behind by a test would change which build later tests run.
  void SetUp() override {
    savedIndex_ = ippJumpIndexForMergedLibs;
    savedSecond_ = ippJumpIndexForMergedLibsLP;
    YVec::ForgetProcessorProbe();
    YPlatform::SetCurrentProcessor(&cpu_);
  }
  void TearDown() override {
    YPlatform::SetCurrentProcessor(nullptr);
    YVec::ForgetProcessorProbe();
    ippJumpIndexForMergedLibs = savedIndex_;
    ippJumpIndexForMergedLibsLP = savedSecond_;
  }
  // Replaces the vendor, the highest leaf and leaf 1, but does not forget the probe. A test that
  // reads cached features must call ForgetProcessorProbe itself before presenting a different
  // processor.
  void Present(const char* vendor, uint32_t ecx, uint32_t edx, uint32_t maxLeaf = 4) {
    cpu_.SetVendor(vendor, maxLeaf);
    cpu_.SetLeaf(1, CpuRegisters{0x000106A5, 0x00100800, ecx, edx});
  }
  FakeProcessor cpu_;
  int32_t savedIndex_ = 0, savedSecond_ = 0;
};

TEST_F(YVectorProcessor, StaticInitChoosesByGenerationWhateverTheVendor) {
  struct Case {
    const char* what;
    bool hasCpuid;
    const char* vendor;
    uint32_t ecx, edx;
    int32_t index, second;
    YVecStatus result;
  };
  // The highest feature present decides the first index: SSE2 gives 1, SSE3 2, SSSE3 3 and SSE4.1
  // 4, without asking for the lower ones, as the row with SSE4.1 alone shows. The second index is
  // 2 only where SSSE3 comes with MOVBE but without SSE4.1. Another vendor gets the same indexes,
  // yet the result is 20.
  const Case cases[] = {
      {"no CPUID", false, "GenuineIntel", kEcxSse41, kEdxBase, 0, 0, 20},
      {"MMX and SSE only", true, "GenuineIntel", 0, kEdxMmx | kEdxSse, 0, 0, 0},
      {"SSE2", true, "GenuineIntel", 0, kEdxBase, 1, 1, 0},
      {"SSE3", true, "GenuineIntel", kEcxSse3, kEdxBase, 2, 1, 0},
      {"SSSE3", true, "GenuineIntel", kEcxSse3 | kEcxSsse3, kEdxBase, 3, 1, 0},
      {"SSSE3 with MOVBE", true, "GenuineIntel", kEcxSse3 | kEcxSsse3 | kEcxMovbe, kEdxBase, 3, 2, 0},
      {"SSE4.1 with MOVBE", true, "GenuineIntel", kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxMovbe, kEdxBase, 4, 1, 0},
      {"SSE4.2 and AVX", true, "GenuineIntel",
       kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxSse42 | kEcxAvx | kEcxOsxsave, kEdxBase, 4, 1, 0},
      {"SSE4.1 alone", true, "GenuineIntel", kEcxSse41, 0, 4, 1, 0},
      {"other vendor, SSE2", true, "AuthenticAMD", 0, kEdxBase, 1, 1, 20},
      {"other vendor, SSE3", true, "AuthenticAMD", kEcxSse3, kEdxBase, 2, 1, 20},
      {"other vendor, SSE4.1", true, "AuthenticAMD", kEcxSse3 | kEcxSsse3 | kEcxSse41, kEdxBase, 4, 1, 20},
      {"other vendor, nothing", true, "CentaurHauls", 0, 0, 0, 0, 20},
  };
  for (const Case& k : cases) {
    YVec::ForgetProcessorProbe();
    cpu_.hasCpuid = k.hasCpuid;
    Present(k.vendor, k.ecx, k.edx);
    ippJumpIndexForMergedLibs = 3;  // a stale choice must be replaced
    ippJumpIndexForMergedLibsLP = 7;
    EXPECT_EQ(ippStaticInit(), k.result) << k.what;
    EXPECT_EQ(ippJumpIndexForMergedLibs, k.index) << k.what;
    EXPECT_EQ(ippJumpIndexForMergedLibsLP, k.second) << k.what;
  }
}

TEST_F(YVectorProcessor, MaskSetBeforeInitLowersTheBuildAfterwardsOnlyTheReport) {
  Present("GenuineIntel", kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxMovbe, kEdxBase);
  // The processor has features 0x7F. Without 0x40 (SSE4.1) that leaves 0x3F, so the choice falls
  // back to the SSSE3 build, and MOVBE (0x20) now counts towards the second index.
  ASSERT_EQ(ippSetCpuFeaturesMask(~uint64_t{0x40}), 0);
  ASSERT_EQ(ippStaticInit(), 0);
  EXPECT_EQ(ippJumpIndexForMergedLibs, 3);
  EXPECT_EQ(ippJumpIndexForMergedLibsLP, 2);

  ippSetCpuFeaturesMask(~uint64_t{0x60});  // SSE4.1 and MOVBE off
  ASSERT_EQ(ippStaticInit(), 0);
  EXPECT_EQ(ippJumpIndexForMergedLibs, 3);
  EXPECT_EQ(ippJumpIndexForMergedLibsLP, 1);

  // Each call replaces the mask instead of narrowing the previous one, so all ones brings SSE4.1
  // and index 4 back without a new probe.
  ippSetCpuFeaturesMask(~uint64_t{0});
  ASSERT_EQ(ippStaticInit(), 0);
  EXPECT_EQ(ippJumpIndexForMergedLibs, 4);
  ippSetCpuFeaturesMask(0x7);  // after the choice: the report changes, the index does not
  uint64_t features = 0;
  ASSERT_EQ(ippGetCpuFeatures(&features, nullptr), 0);
  EXPECT_EQ(features, 0x7u);
  EXPECT_EQ(ippJumpIndexForMergedLibs, 4);
}

TEST_F(YVectorProcessor, StaticInitCpuCodeTable) {
  struct Row {
    int32_t code, index, second;
  };
  // Explicit codes bypass detection, so no processor is presented here. Code 0x24 is the only row
  // with second index 2, matching SSSE3 with MOVBE in the detected case, and -1 is accepted as the
  // lowest build.
  const Row known[] = {
      {-1, 0, 0},   {0x00, 0, 0}, {0x01, 0, 0}, {0x02, 0, 0}, {0x03, 0, 0}, {0x04, 0, 0}, {0x05, 0, 0},
      {0x10, 0, 0}, {0x40, 0, 0}, {0x60, 0, 0}, {0x06, 1, 1}, {0x07, 1, 1}, {0x09, 1, 1}, {0x11, 1, 1},
      {0x41, 1, 1}, {0x08, 2, 1}, {0x0A, 2, 1}, {0x0B, 2, 1}, {0x20, 2, 1}, {0x42, 2, 1}, {0x21, 3, 1},
      {0x22, 3, 1}, {0x43, 3, 1}, {0x24, 3, 2}, {0x23, 4, 1}, {0x44, 4, 1}, {0x25, 4, 1}, {0x45, 4, 1},
      {0x26, 4, 1}, {0x47, 4, 1},
  };
  std::set<int32_t> listed;
  for (const Row& r : known) {
    listed.insert(r.code);
    // Both indexes start from values that differ from the expected pair in each row: 9 is never a
    // valid second index here, so a call that wrote nothing would fail even where the first index
    // is 2.
    ippJumpIndexForMergedLibs = 2;
    ippJumpIndexForMergedLibsLP = 9;
    EXPECT_EQ(ippStaticInitCpu(r.code), 0) << r.code;
    EXPECT_EQ(ippJumpIndexForMergedLibs, r.index) << r.code;
    EXPECT_EQ(ippJumpIndexForMergedLibsLP, r.second) << r.code;
  }
  // Every other code is refused and changes nothing.
  for (int32_t code : {-2, 0x0C, 0x0F, 0x12, 0x1F, 0x27, 0x3F, 0x46, 0x48, 0x5F, 0x61, 0x1000, INT32_MIN}) {
    // Guards the list itself: a code that also stood in the table above would contradict it.
    ASSERT_EQ(listed.count(code), 0u);
    ippJumpIndexForMergedLibs = 2;
    ippJumpIndexForMergedLibsLP = 9;
    EXPECT_EQ(ippStaticInitCpu(code), 21) << code;
    EXPECT_EQ(ippJumpIndexForMergedLibs, 2) << code;
    EXPECT_EQ(ippJumpIndexForMergedLibsLP, 9) << code;
  }
}

TEST_F(YVectorProcessor, StaticInitCpuMasksTheNewerFeatures) {
  Present("GenuineIntel", kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxSse42 | kEcxAes | kEcxPclmul, kEdxBase);
  struct Case {
    int32_t code;
    uint64_t reported;
  };
  // The processor has 0xCDF. Codes 0x44 and 0x23 hide SSE4.2, AES and PCLMULQDQ (0x80, 0x400,
  // 0x800), leaving 0x5F; 0x45 and 0x25 hide only the last two, leaving 0xDF. The order of the
  // rows matters: 0x21 placed straight after 0x23 would report 0x5F.
  const Case cases[] = {
      {0x44, 0x5F}, {0x23, 0x5F}, {0x45, 0xDF}, {0x25, 0xDF}, {0x26, 0xDF}, {0x21, 0xDF},
  };
  // 0x26 and 0x21 leave the mask that the case before them set.
  for (const Case& k : cases) {
    ASSERT_EQ(ippStaticInitCpu(k.code), 0);
    uint64_t features = 0;
    ASSERT_EQ(ippGetCpuFeatures(&features, nullptr), 0);
    EXPECT_EQ(features, k.reported) << std::hex << k.code;
  }
  // Lifting the mask brings all the features back, which shows that the codes hid them without
  // altering the cached probe.
  ippSetCpuFeaturesMask(~uint64_t{0});
  uint64_t all = 0;
  ippGetCpuFeatures(&all, nullptr);
  EXPECT_EQ(all, 0xCDFu);
}

TEST_F(YVectorProcessor, FeatureBitsComeFromLeafOne) {
  struct Case {
    uint32_t ecx, edx;
    uint64_t xcr0;
    uint64_t expected;
  };
  // Bit 0x100 reports AVX in the processor and 0x200 that the system saves its registers. The
  // latter needs OSXSAVE and both bits 1 and 2 of the extended control register, so 6 gives 0x300
  // while 2 gives only 0x100.
  const Case cases[] = {
      {0, kEdxMmx, 0, 0x1},
      {0, kEdxSse, 0, 0x2},
      {0, kEdxSse2, 0, 0x4},
      {kEcxSse3, 0, 0, 0x8},
      {kEcxSsse3, 0, 0, 0x10},
      {kEcxMovbe, 0, 0, 0x20},
      {kEcxSse41, 0, 0, 0x40},
      {kEcxSse42, 0, 0, 0x80},
      {kEcxAvx, 0, 6, 0x100},  // no OSXSAVE: the system part is not asked
      {kEcxAvx | kEcxOsxsave, 0, 6, 0x300},
      {kEcxAvx | kEcxOsxsave, 0, 2, 0x100},  // the system saves no upper halves
      {kEcxAes, 0, 0, 0x400},
      {kEcxPclmul, 0, 0, 0x800},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 7, 0xFFF},
  };
  for (const Case& k : cases) {
    YVec::ForgetProcessorProbe();
    Present("GenuineIntel", k.ecx, k.edx);
    cpu_.extendedControl = k.xcr0;
    // The second word starts non-zero to prove that it is written as 0 and not merely left alone.
    uint32_t words[2] = {0xDEAD, 0xBEEF};
    ASSERT_EQ(ownGetMaskFeatures(words), 1);
    EXPECT_EQ(words[0], k.expected) << std::hex << k.ecx << " " << k.edx;
    EXPECT_EQ(words[1], 0u);
  }
}

TEST_F(YVectorProcessor, FeaturesAreProbedOnceAndKeptWhileNoCpuidIsRetried) {
  cpu_.hasCpuid = false;
  Present("GenuineIntel", kEcxSse3, kEdxBase);
  uint32_t words[2] = {11, 22};
  EXPECT_EQ(ownGetMaskFeatures(words), 0);
  EXPECT_EQ(words[0], 11u);  // untouched
  EXPECT_EQ(words[1], 22u);
  EXPECT_EQ(ownGetFeature(0x8, 0), 0);  // nothing known yet

  cpu_.hasCpuid = true;  // probed again since nothing was cached
  ASSERT_EQ(ownGetMaskFeatures(words), 1);
  EXPECT_EQ(words[0], 0xFu);
  // Leaf 1 now offers SSE4.1 alone. A fresh probe would give 0x40, but 0xF stays because the
  // successful probe was cached.
  cpu_.SetLeaf(1, CpuRegisters{0, 0, kEcxSse41, 0});
  ASSERT_EQ(ownGetMaskFeatures(words), 1);
  EXPECT_EQ(words[0], 0xFu) << "the first probe is kept";
  EXPECT_EQ(ownGetFeature(0x8, 0), 1);
  EXPECT_EQ(ownGetFeature(0x40, 0), 0);
  EXPECT_EQ(ownSetFeatureMask(~0x8u, 0xFFFFFFFFu), 1);
  EXPECT_EQ(ownGetFeature(0x8, 0), 0);
  // 0xC asks for SSE2 and SSE3 together. SSE3 is masked off, yet the answer is 1, so one remaining
  // bit of those asked for is enough.
  EXPECT_EQ(ownGetFeature(0xC, 0), 1);
}

TEST_F(YVectorProcessor, GetCpuFeaturesResultsAndRegisters) {
  cpu_.hasCpuid = false;
  // The missing CPUID is reported ahead of the null pointer; once CPUID exists, the same call
  // gives -8.
  EXPECT_EQ(ippGetCpuFeatures(nullptr, nullptr), 36);

  cpu_.hasCpuid = true;
  Present("GenuineIntel", kEcxSse3, kEdxBase);
  cpu_.SetLeaf(7, CpuRegisters{1, 2, 3, 4}, 5);
  EXPECT_EQ(ippGetCpuFeatures(nullptr, nullptr), -8);

  uint64_t features = 123;
  EXPECT_EQ(ippGetCpuFeatures(&features, nullptr), 0);
  EXPECT_EQ(features, 0xFu);

  // The features variable is an input as well: here it is 0, not the marker, so the 7 and 5 in the
  // record are ignored and overwritten with leaf 1.
  uint32_t regs[4] = {7, 0, 5, 0};
  features = 0;
  ASSERT_EQ(ippGetCpuFeatures(&features, regs), 0);
  EXPECT_EQ(regs[0], 0x000106A5u);  // the ordinary request: leaf 1
  EXPECT_EQ(regs[2], kEcxSse3);
  EXPECT_EQ(regs[3], kEdxBase);

  // With the marker in the mask location, the leaf and sub-leaf come from the record.
  std::memcpy(&features, YVec::kCpuidRequestMarker, 8);
  // Leaf 7 goes in through the EAX place and sub-leaf 5 through the ECX place; the registers found
  // there come back in the same record, and the marker is overwritten by the feature mask.
  uint32_t asked[4] = {7, 0, 5, 0};
  ASSERT_EQ(ippGetCpuFeatures(&features, asked), 0);
  EXPECT_EQ(features, 0xFu);
  EXPECT_EQ(asked[0], 1u);
  EXPECT_EQ(asked[1], 2u);
  EXPECT_EQ(asked[2], 3u);
  EXPECT_EQ(asked[3], 4u);
}

TEST_F(YVectorProcessor, SingleBitTests) {
  struct Case {
    int32_t (*test)();
    uint32_t ecx, edx;
  };
  const Case cases[] = {
      {ipp_has_rdtsc, 0, 1u << 4},       {ipp_is_mmx_extension, 0, kEdxMmx}, {ipp_is_ssx_extension, 0, kEdxSse},
      {ipp_is_wni_extension, 0, kEdxSse2}, {ipp_is_pni_extension, kEcxSse3, 0}, {ipp_is_mni_extension, kEcxSsse3, 0},
      {ipp_is_sse41_extension, kEcxSse41, 0}, {ipp_is_sse42_extension, kEcxSse42, 0}, {ipp_is_movbe, kEcxMovbe, 0},
  };
  // The second half presents every bit except the one under test, so a function that looked at a
  // neighbouring bit would fail. The probe is not forgotten in between, because these functions
  // must follow the leaf as it is now.
  for (const Case& k : cases) {
    Present("GenuineIntel", k.ecx, k.edx);
    EXPECT_EQ(k.test(), 1);
    Present("GenuineIntel", ~k.ecx, ~k.edx);
    EXPECT_EQ(k.test(), 0);
  }
  Present("GenuineIntel", 0, 1u << 28);
  // Bit 28 of EDX alone is not enough: bits 16 to 23 of EBX must also count more than one logical
  // processor. 0x00020000 means two and gives 1, while 0x00010000 means one and gives 0.
  cpu_.SetLeaf(1, CpuRegisters{0, 0x00020000, 0, 1u << 28});
  EXPECT_EQ(ipp_is_htt_extension(), 1);
  cpu_.SetLeaf(1, CpuRegisters{0, 0x00010000, 0, 1u << 28});
  EXPECT_EQ(ipp_is_htt_extension(), 0);
}

TEST_F(YVectorProcessor, VendorCoresAndLongModeTests) {
  Present("GenuineIntel", 0, 0, 0xB);
  EXPECT_EQ(ipp_is_GenuineIntel(), 1);
  EXPECT_EQ(ipp_max_cpuid_input(), 0xB);
  // The top six bits of EAX hold the core count less one, so 5 means 6 cores; the low bits 0x121
  // must not disturb the result.
  cpu_.SetLeaf(4, CpuRegisters{(5u << 26) | 0x121, 0, 0, 0});
  EXPECT_EQ(ipp_get_cores_on_die(), 6);
  Present("GenuineIntel", 0, 0, 3);
  EXPECT_EQ(ipp_get_cores_on_die(), 1) << "leaf 4 not available";
  // Differs from the real name in a single letter near the end, so comparing only the beginning of
  // the vendor string would not pass.
  Present("GenuineIotel", 0, 0, 3);
  EXPECT_EQ(ipp_is_GenuineIntel(), 0);

  // The long mode bit is set from the start but counts only once leaf 0x80000000 announces that
  // leaf 0x80000001 exists.
  cpu_.SetLeaf(0x80000001u, CpuRegisters{0, 0, 0, 1u << 29});
  cpu_.SetLeaf(0x80000000u, CpuRegisters{0x80000000u, 0, 0, 0});
  EXPECT_EQ(ipp_is_em64t_extension(), 0) << "highest extended leaf below 0x80000001";
  cpu_.SetLeaf(0x80000000u, CpuRegisters{0x80000008u, 0, 0, 0});
  EXPECT_EQ(ipp_is_em64t_extension(), 1);
  cpu_.SetLeaf(0x80000001u, CpuRegisters{0, 0, 0, 0});
  EXPECT_EQ(ipp_is_em64t_extension(), 0);

  cpu_.timeStampCounter = 0x123456789ull;
  EXPECT_EQ(ipp_get_pentium_counter(), 0x123456789ull);
}

TEST_F(YVectorProcessor, IdentificationRecord) {
  cpu_.SetVendor("GenuineIntel", 4);
  // Extended family 0x01, extended model 0x2, type 1, family 6, model 0xA, stepping 5.
  const uint32_t eax = (0x01u << 20) | (0x2u << 16) | (1u << 12) | (6u << 8) | (0xAu << 4) | 5u;
  const uint32_t edx = kEdxMmx | kEdxSse | kEdxSse2 | (1u << 28);
  const uint32_t ecx = kEcxSse3 | kEcxSsse3 | kEcxSse41 | kEcxMovbe | kEcxOsxsave;
  cpu_.SetLeaf(1, CpuRegisters{eax, 0x00040000, ecx, edx});
  cpu_.SetLeaf(2, CpuRegisters{0x665B5001, 0, 0, 0x007A7000});
  cpu_.SetLeaf(4, CpuRegisters{3u << 26, 0, 0, 0});
  cpu_.SetLeaf(0x80000000u, CpuRegisters{0x80000001u, 0, 0, 0});
  cpu_.SetLeaf(0x80000001u, CpuRegisters{0, 0, 0, 1u << 29});
  int32_t ident[23];
  // The filler reveals words the function does not write: the ninth is expected to keep -77.
  for (int32_t& w : ident) w = -77;
  ipp_get_pentium_ident(ident);
  // The extended fields stay apart from the basic ones. From EAX 0x001216A5, the family is
  // reported as 6 with 0x01 in word 19, and the model as 0xA with 0x2 in word 20, not as a
  // combined 0x2A.
  const int32_t expected[23] = {6, 5, 0xA, 1, static_cast<int32_t>(edx), 0x665B5001, 0x007A7000, 1, -77, 1, 1,
                                1, 1, 1, 1, 4, 1, 0, 0x01, 0x2, 1, 0, 1};
  for (int i = 0; i < 23; ++i) EXPECT_EQ(ident[i], expected[i]) << "word " << i + 1;
}

TEST(YVectorProcessorReal, TheRealProcessorGetsAtLeastTheSse2Build) {
  const int32_t saved = ippJumpIndexForMergedLibs;
  YVec::ForgetProcessorProbe();
  const YVecStatus status = ippStaticInit();
  // A processor of another vendor legitimately gives 20, so either status passes, and the index is
  // checked only against the range from SSE2 to SSE4.1.
  EXPECT_TRUE(status == 0 || status == 20);
  EXPECT_GE(ippJumpIndexForMergedLibs, 1);
  EXPECT_LE(ippJumpIndexForMergedLibs, 4);
  EXPECT_EQ(ippStaticInit(), status) << "a second call chooses the same";
  YVec::ForgetProcessorProbe();
  ippJumpIndexForMergedLibs = saved;
}

}  // namespace
