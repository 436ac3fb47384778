#include "platform/YProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using YPlatform::CpuRegisters;
using YPlatform::FakeProcessor;

TEST(YProcessor, RealProcessorReportsSse2) {
  auto& cpu = YPlatform::CurrentProcessor();
  ASSERT_TRUE(cpu.HasCpuid());
  CpuRegisters leaf1 = cpu.Cpuid(1, 0);
  EXPECT_TRUE(leaf1.edx & (1u << 26)) << "x86-64 always has SSE2";
  // Twelve vendor bytes and a terminating zero; CPUID leaf 0 gives the text in the order ebx, edx,
  // ecx.
  char vendor[13] = {};
  CpuRegisters leaf0 = cpu.Cpuid(0, 0);
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  EXPECT_EQ(std::strlen(vendor), 12u);
}

TEST(YProcessor, RealControlWordsRoundTrip) {
  auto& cpu = YPlatform::CurrentProcessor();
  uint32_t saved = cpu.GetMxcsr();
  cpu.SetMxcsr(saved | 0x8040);  // flush-to-zero and denormals-are-zero
  EXPECT_EQ(cpu.GetMxcsr() & 0x8040u, 0x8040u);
  // MXCSR governs the thread's later SSE arithmetic, so the changed modes must not outlive the
  // test.
  cpu.SetMxcsr(saved);
  EXPECT_EQ(cpu.GetMxcsr(), saved);
  uint16_t cw = cpu.GetX87ControlWord();
  cpu.SetX87ControlWord(cw);
  EXPECT_EQ(cpu.GetX87ControlWord(), cw);
}

TEST(YProcessor, FakeProcessorIsInstalledAndRemoved) {
  FakeProcessor fake;
  fake.SetVendor("AuthenticAMD", 1);
  fake.SetLeaf(1, CpuRegisters{0x6F2, 0, 0x1, 0x04000000});
  YPlatform::SetCurrentProcessor(&fake);
  auto& cpu = YPlatform::CurrentProcessor();
  CpuRegisters r0 = cpu.Cpuid(0, 0);
  EXPECT_EQ(r0.eax, 1u);
  EXPECT_EQ(std::memcmp(&r0.ebx, "Auth", 4), 0);
  EXPECT_EQ(std::memcmp(&r0.edx, "enti", 4), 0);
  EXPECT_EQ(std::memcmp(&r0.ecx, "cAMD", 4), 0);
  EXPECT_EQ(cpu.Cpuid(1, 0).eax, 0x6F2u);
  EXPECT_EQ(cpu.Cpuid(7, 0).ebx, 0u) << "unknown leaves read as zeros";
  cpu.SetMxcsr(0x9FC0);
  EXPECT_EQ(fake.mxcsr, 0x9FC0u);
  fake.hasCpuid = false;
  EXPECT_FALSE(cpu.HasCpuid());
  // The fake is a local object: it must be uninstalled before it goes out of scope. The checks
  // above are EXPECTs, which do not return early and skip this.
  YPlatform::SetCurrentProcessor(nullptr);
  EXPECT_TRUE(YPlatform::CurrentProcessor().HasCpuid());
}

TEST(YProcessor, RealStatusWordCounterAndSavedState) {
  auto& cpu = YPlatform::CurrentProcessor();
  cpu.WaitX87();
  cpu.ClearX87Exceptions();
  EXPECT_EQ(cpu.GetX87StatusWord() & 0xFF, 0) << "no exception flag after clearing";
  const uint64_t t0 = cpu.ReadTimeStampCounter();
  const uint64_t t1 = cpu.ReadTimeStampCounter();
  EXPECT_NE(t0, 0u);
  EXPECT_GE(t1, t0);
  // FXSAVE's layout: 512 bytes aligned to 16, with the x87 control word at 0, MXCSR at 24 and its
  // mask at 28.
  alignas(16) uint8_t area[512] = {};
  cpu.SaveFloatingPointState(area);
  uint32_t mxcsr;
  std::memcpy(&mxcsr, area + 24, 4);
  EXPECT_EQ(mxcsr, cpu.GetMxcsr());
  uint16_t fcw;
  std::memcpy(&fcw, area, 2);
  EXPECT_EQ(fcw, cpu.GetX87ControlWord());
}

TEST(YProcessor, FakeStatusWordAndSavedState) {
  FakeProcessor fake;
  fake.x87StatusWord = 0x38FF;
  fake.ClearX87Exceptions();
  EXPECT_EQ(fake.GetX87StatusWord(), 0x3800) << "condition codes and TOP stay";
  fake.mxcsrMask = 0xFFBF;
  fake.mxcsr = 0x1F80;
  alignas(16) uint8_t area[512];
  // A non-zero fill shows that the words read below were written by the save.
  std::memset(area, 0x55, sizeof area);
  fake.SaveFloatingPointState(area);
  uint32_t word;
  std::memcpy(&word, area + 28, 4);
  EXPECT_EQ(word, 0xFFBFu);
  std::memcpy(&word, area + 24, 4);
  EXPECT_EQ(word, 0x1F80u);
  fake.timeStampCounter = 42;
  EXPECT_EQ(fake.ReadTimeStampCounter(), 42u);
}

}  // namespace
