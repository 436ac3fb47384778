/*
 * Checks how the library sizes the processor's caches, handles the x87 and SSE control and status
 * registers, and classifies doubles by their bits. The fixture's tests load registers into a fake
 * processor, call the library, then compare what it returned and, for the control and status
 * registers, what it left behind. The cache size is determined once and kept, so a test that
 * changes CPUID leaves must forget the probe before it can see a new answer. The two tests outside
 * the fixture use the real registers, which are put back afterwards, and plain bit patterns.
 */
#include "vector/YVectorProcessorState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/YProcessor.h"
#include "vector/YVectorProcessor.h"

namespace {

using YPlatform::CpuRegisters;
using YPlatform::FakeProcessor;

class YVectorProcessorState : public ::testing::Test {
 protected:
  // The probe is forgotten on both sides of a test: before it, so that no earlier answer hides the
  // fake, and after it, so that no answer taken from the fake outlives it.
  void SetUp() override {
    YVec::ForgetProcessorProbe();
    YPlatform::SetCurrentProcessor(&cpu_);
  }
  void TearDown() override {
    YPlatform::SetCurrentProcessor(nullptr);
    YVec::ForgetProcessorProbe();
  }
  FakeProcessor cpu_;
};

// Leaf 4 sub-leaf registers for a cache: type, ways, partitions, line size, sets.
CpuRegisters Leaf4(uint32_t type, uint32_t ways, uint32_t partitions, uint32_t line, uint32_t sets) {
  // CPUID stores each of these counts less one. For 8 ways, 1 partition, 64-byte lines and 64
  // sets, EBX holds 7 << 22 | 63 and ECX holds 63; the size is the product 8 * 1 * 64 * 64 = 32768
  // bytes.
  return CpuRegisters{type, ((ways - 1) << 22) | ((partitions - 1) << 12) | (line - 1), sets - 1, 0};
}

TEST_F(YVectorProcessorState, CacheSizeFromDeterministicLeaf) {
  struct Case {
    const char* what;
    std::vector<CpuRegisters> subleaves;
    YVecStatus status;
    int32_t size;
  };
  const CpuRegisters end{0, 0, 0, 0};
  // The largest data or unified cache wins: 16 ways * 64 bytes * 8192 sets = 8388608. The
  // instruction cache in the second case would come to 64 MB, so counting it by mistake could not
  // go unnoticed.
  const Case cases[] = {
      {"L1d, L1i, L2, L3: the largest", {Leaf4(1, 8, 1, 64, 64), Leaf4(2, 8, 1, 64, 64), Leaf4(3, 4, 1, 64, 1024),
                                         Leaf4(3, 16, 1, 64, 8192), end}, 0, 8388608},
      {"an instruction cache of any size is skipped", {Leaf4(1, 8, 1, 64, 64), Leaf4(2, 16, 1, 64, 65536), end},
       0, 32768},
      {"only an instruction cache", {Leaf4(2, 8, 1, 64, 64), end}, 37, 0},
      {"type 0 ends the list", {end, Leaf4(3, 16, 1, 64, 8192)}, 37, 0},
  };
  for (const Case& k : cases) {
    YVec::ForgetProcessorProbe();
    cpu_ = FakeProcessor();
    cpu_.SetVendor("GenuineIntel", 4);
    for (uint32_t i = 0; i < k.subleaves.size(); ++i) cpu_.SetLeaf(4, k.subleaves[i], i);
    // A list that does not close itself still needs a type 0 entry after its last cache, as in the
    // last case, where the list starts with one.
    cpu_.SetLeaf(4, end, static_cast<uint32_t>(k.subleaves.size()));
    // Starting from -1 shows that a failing call also writes the size, as 0.
    int32_t size = -1;
    EXPECT_EQ(ippGetMaxCacheSizeB(&size), k.status) << k.what;
    EXPECT_EQ(size, k.size) << k.what;
  }
}

TEST_F(YVectorProcessorState, CacheSizeFromDescriptors) {
  struct Case {
    const char* what;
    CpuRegisters leaf2;
    YVecStatus status;
    int32_t size;
  };
  const Case cases[] = {
      {"0x2C is unknown, 0x7D is 2 MB", {0x00007D01, 0, 0, 0x0000002C}, 0, 2097152},
      {"the largest named cache wins", {0x21438001, 0x000000EC, 0, 0}, 0, 25165824},
      {"descriptor in EBX, EAX otherwise empty", {0x00000001, 0x00003A00, 0, 0}, 0, 196608},
      {"bit 31 hides a register", {0x00000001, 0x800000EC, 0x00000041, 0}, 0, 131072},
      {"leaf must be run twice", {0x00007D02, 0, 0, 0}, 37, 0},
      {"no known descriptor", {0x00000001, 0x2C2C2C2C, 0, 0}, 37, 0},
  };
  for (const Case& k : cases) {
    YVec::ForgetProcessorProbe();
    cpu_ = FakeProcessor();
    // With 2 as the highest leaf, leaf 4 is out of reach and the size has to come from the
    // descriptor bytes of leaf 2. The low byte of EAX is the number of times to run the leaf, not
    // a descriptor.
    cpu_.SetVendor("GenuineIntel", 2);
    cpu_.SetLeaf(2, k.leaf2);
    int32_t size = -1;
    EXPECT_EQ(ippGetMaxCacheSizeB(&size), k.status) << k.what;
    EXPECT_EQ(size, k.size) << k.what;
  }
}

TEST_F(YVectorProcessorState, CacheSizeIsDeterminedOnceFailuresIncluded) {
  int32_t size = 5;
  EXPECT_EQ(ippGetMaxCacheSizeB(nullptr), -8);

  cpu_.SetVendor("AuthenticAMD", 4);
  // This leaf describes a valid 8 MB cache, so the refusal with 36 comes from the vendor alone.
  cpu_.SetLeaf(4, Leaf4(3, 16, 1, 64, 8192), 0);
  EXPECT_EQ(ippGetMaxCacheSizeB(&size), 36);
  EXPECT_EQ(size, 0);
  cpu_.SetVendor("GenuineIntel", 4);  // the vendor changes; the first answer stays
  size = 5;
  EXPECT_EQ(ippGetMaxCacheSizeB(&size), 36);
  EXPECT_EQ(size, 0);

  YVec::ForgetProcessorProbe();
  EXPECT_EQ(ippGetMaxCacheSizeB(&size), 0);
  EXPECT_EQ(size, 8388608);
  // A 64-byte cache and then no CPUID at all: either would change the answer if the processor were
  // asked again.
  cpu_.SetLeaf(4, Leaf4(3, 1, 1, 64, 1), 0);
  cpu_.hasCpuid = false;
  EXPECT_EQ(ippGetMaxCacheSizeB(&size), 0);
  EXPECT_EQ(size, 8388608);

  for (bool hasCpuid : {false, true}) {
    YVec::ForgetProcessorProbe();
    cpu_.hasCpuid = hasCpuid;
    cpu_.SetVendor("GenuineIntel", 1);  // highest leaf below 2 when CPUID exists
    EXPECT_EQ(ippGetMaxCacheSizeB(&size), 36);
    EXPECT_EQ(size, 0);
  }
}

TEST_F(YVectorProcessorState, Control87ConvertsBothWays) {
  struct Case {
    uint16_t before;
    uint32_t value, mask;
    uint32_t returned;
    uint16_t after;
  };
  // The returned word is the state after the change, in the portable layout. In the unmasking row,
  // 0x8001F loses 0x18 and gains 0x40200, giving 0xC0207; in the x87 word the same change clears
  // bits 0 and 2, sets the rounding field to 0x800 and sets bit 12, giving 0x1B3A.
  const Case cases[] = {
      // Default word: all exceptions masked, 64-bit precision, nearest. Rounding toward zero only.
      {0x037F, 0x300, 0x300, 0x8031F, 0x0F3F},
      // Reading alone (mask 0) rewrites the undescribed bits 6 and 13..15 as 0.
      {0xE37F, 0, 0, 0x8001F, 0x033F},
      // Precision 53-bit, then 24-bit, then the field value 0x30000 which also means 24-bit.
      {0x037F, 0x10000, 0x30000, 0x9001F, 0x023F},
      {0x037F, 0x20000, 0x30000, 0xA001F, 0x003F},
      {0x037F, 0x30000, 0x30000, 0xB001F, 0x003F},
      // Unmask division by zero and invalid; affine infinity on; round up.
      {0x037F, 0x40200, 0x40318, 0xC0207, 0x1B3A},
      // The reserved precision 0x100 reads as 64-bit.
      {0x0100, 0, 0, 0x0, 0x0300},
      {0x0C00, 0, 0, 0x20300, 0x0C00},
  };
  for (const Case& k : cases) {
    cpu_.x87ControlWord = k.before;
    EXPECT_EQ(ipp_control87(k.value, k.mask), k.returned) << std::hex << k.before << " " << k.value;
    EXPECT_EQ(cpu_.x87ControlWord, k.after) << std::hex << k.before << " " << k.value;
  }
}

TEST_F(YVectorProcessorState, StatusFlagsReadAndCleared) {
  cpu_.x87StatusWord = 0x3800 | 0x3F;  // TOP field and every exception flag
  EXPECT_EQ(ipp_status87(), 0x8001Fu);
  EXPECT_EQ(cpu_.x87StatusWord, 0x383F) << "reading clears nothing";
  EXPECT_EQ(ipp_clear87(), 0x8001Fu);
  EXPECT_EQ(cpu_.x87StatusWord, 0x3800);
  // The portable flags are ordered differently from the hardware's: bit 5 (precision) becomes 0x1
  // and bit 2 (division by zero) becomes 0x8, together 0x9. ps_clear_fpu returns the raw word
  // instead.
  cpu_.x87StatusWord = 0x0024;  // precision and division by zero
  EXPECT_EQ(ipp_status87(), 0x9u);
  EXPECT_EQ(ps_clear_fpu(), 0x0024);
  EXPECT_EQ(ps_get_sw_fpu(), 0);
}

TEST_F(YVectorProcessorState, ControlRegisterHelpers) {
  cpu_.x87ControlWord = 0x037F;
  // The setters return the old word and replace only the masked bits, so 0x037F becomes 0x0F7F
  // here, and the next call turns 0x0F7F into 0x0E7F.
  EXPECT_EQ(ps_set_cw_fpu(0x0C00 | 0x1, 0x0C00), 0x037F);
  EXPECT_EQ(ps_get_cw_fpu(), 0x0F7F);
  EXPECT_EQ(ipp_set_rcpc_fpu(0x0200, 0x0300), 0x0F7F);
  EXPECT_EQ(cpu_.x87ControlWord, 0x0E7F);
  cpu_.x87ControlWord = 0x1234;
  EXPECT_EQ(ipp_set_rcpc_fpu(0x0200, 0x0300), 0x1234) << "already so: nothing loaded";
  EXPECT_EQ(cpu_.x87ControlWord, 0x1234);
  ipp_set_cw_fpu(0x027F);
  EXPECT_EQ(cpu_.x87ControlWord, 0x027F);

  cpu_.mxcsr = 0x1FBF;
  // The mask 0x807F clears the six exception flags and sets bits 6 and 15: 0x1FBF becomes 0x1F80,
  // then 0x9FC0.
  EXPECT_EQ(ps_set_ssx(0x8040, 0x8040 | 0x3F), 0x1FBFu);
  EXPECT_EQ(ps_get_ssx(), 0x9FC0u);
  EXPECT_EQ(ipp_set_rc_ssx(0x6000), 0x9FC0u);
  EXPECT_EQ(cpu_.mxcsr, 0xFFC0u);
  EXPECT_EQ(ipp_clear_ssx(), 0xFFC0u);
  EXPECT_EQ(cpu_.mxcsr, 0x1F80u);
  ipp_set_cw_ssx(0x1F80 | 0x2000);
  EXPECT_EQ(cpu_.mxcsr, 0x3F80u);
}

TEST_F(YVectorProcessorState, DenormalsAreZeroSupportFromSavedState) {
  struct Case {
    uint32_t mxcsrMask;
    int32_t expected;
  };
  // Only bit 6 of the saved MXCSR mask decides; 0xFFBF has every other low bit set and still gives
  // 0.
  const Case cases[] = {{0xFFFF, 1}, {0xFFBF, 0}, {0, 0}, {0x40, 1}};
  for (const Case& k : cases) {
    cpu_.mxcsrMask = k.mxcsrMask;
    EXPECT_EQ(ipp_tst_daz_ssx(), k.expected) << std::hex << k.mxcsrMask;
  }
  YPlatform::SetCurrentProcessor(nullptr);
  const int32_t real = ipp_tst_daz_ssx();  // the real instruction runs without harm
  EXPECT_TRUE(real == 0 || real == 1);
}

TEST(YVectorProcessorStateReal, RealRegistersRoundTrip) {
  const uint32_t mxcsr = ps_get_ssx();
  EXPECT_EQ(ipp_set_rc_ssx(0x6000), mxcsr);
  EXPECT_EQ(ps_get_ssx() & 0x6000u, 0x6000u);
  // The rounding mode belongs to the running thread, so both control words are loaded back whole;
  // otherwise later floating-point work would round toward zero.
  ipp_set_cw_ssx(mxcsr);
  EXPECT_EQ(ps_get_ssx(), mxcsr);
  const uint16_t cw = ps_get_cw_fpu();
  const uint32_t portable = ipp_control87(0x300, 0x300);
  EXPECT_EQ(portable & 0x300u, 0x300u);
  EXPECT_EQ(ps_get_cw_fpu() & 0xC00, 0xC00);
  ipp_set_cw_fpu(cw);
  EXPECT_EQ(ps_get_cw_fpu(), cw);
}

TEST(YVectorProcessorStateDoubles, NanAndFiniteOnBitPatterns) {
  auto fromBits = [](uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
  };
  struct Case {
    uint64_t bits;
    int32_t isnan, finite;
  };
  // An exponent of all ones means infinity when the fraction is zero and NaN otherwise. The
  // pattern with only the lowest fraction bit set catches a test that looks at just the upper half
  // of the double.
  const Case cases[] = {
      {0x7FF0000000000000ull, 0, 0},  // +inf
      {0xFFF0000000000000ull, 0, 0},  // -inf
      {0x7FF0000000000001ull, 1, 0},  // lowest fraction bit only
      {0x7FF8000000000000ull, 1, 0},  // quiet bit only
      {0xFFFFFFFFFFFFFFFFull, 1, 0},
      {0x7FEFFFFFFFFFFFFFull, 0, 1},  // largest finite
      {0x0000000000000001ull, 0, 1},  // smallest subnormal
      {0x8000000000000000ull, 0, 1},  // -0
  };
  for (const Case& k : cases) {
    EXPECT_EQ(ipp_isnan(fromBits(k.bits)), k.isnan) << std::hex << k.bits;
    EXPECT_EQ(ipp_finite(fromBits(k.bits)), k.finite) << std::hex << k.bits;
  }
}

}  // namespace
