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
  YPlatform::SetCurrentProcessor(nullptr);
  EXPECT_TRUE(YPlatform::CurrentProcessor().HasCpuid());
}

}  // namespace
