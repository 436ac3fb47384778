/*
 * Runs the processor's own instructions behind virtual methods, and answers CPUID and FXSAVE from
 * memory for the fake. Callers reach either through one atomic pointer, where null selects the
 * real processor.
 */
#include "platform/YProcessor.h"

#include <atomic>
#include <cpuid.h>
#include <cstring>

namespace YPlatform {

namespace {
Processor g_realProcessor;
std::atomic<Processor*> g_current{nullptr};
}  // namespace

bool Processor::HasCpuid() const { return true; }  // every x86-64 processor has it

CpuRegisters Processor::Cpuid(uint32_t leaf, uint32_t subleaf) const {
  CpuRegisters r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

uint64_t Processor::ReadExtendedControl(uint32_t index) const {
  uint32_t lo, hi;
  // Without OSXSAVE this instruction raises an invalid-opcode fault, so the CPUID test must come
  // first.
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(index));
  return ((uint64_t)hi << 32) | lo;
}

uint32_t Processor::GetMxcsr() const {
  uint32_t value;
  __asm__ volatile("stmxcsr %0" : "=m"(value));
  return value;
}

void Processor::SetMxcsr(uint32_t value) { __asm__ volatile("ldmxcsr %0" : : "m"(value)); }

uint16_t Processor::GetX87ControlWord() const {
  uint16_t value;
  __asm__ volatile("fnstcw %0" : "=m"(value));
  return value;
}

void Processor::SetX87ControlWord(uint16_t value) { __asm__ volatile("fldcw %0" : : "m"(value)); }

uint16_t Processor::GetX87StatusWord() const {
  uint16_t value;
  __asm__ volatile("fnstsw %0" : "=m"(value));
  return value;
}

void Processor::WaitX87() { __asm__ volatile("fwait"); }

void Processor::ClearX87Exceptions() { __asm__ volatile("fnclex"); }

uint64_t Processor::ReadTimeStampCounter() const {
  uint32_t lo, hi;
  __asm__ volatile("rdtsc" : "=a"(lo), "=d"(hi));
  return ((uint64_t)hi << 32) | lo;
}

void Processor::SaveFloatingPointState(uint8_t* area512) const {
  // The cast to a 512-byte array tells the compiler that the whole area is written, not just its
  // first byte.
  __asm__ volatile("fxsave %0" : "=m"(*reinterpret_cast<uint8_t(*)[512]>(area512)));
}

Processor& CurrentProcessor() {
  Processor* p = g_current.load();
  return p ? *p : g_realProcessor;
}

// References handed out earlier still lead to the previous processor, which must outlive their
// use.
void SetCurrentProcessor(Processor* processor) { g_current.store(processor); }

void FakeProcessor::SetVendor(const char* vendor12, uint32_t maxLeaf) {
  CpuRegisters r;
  r.eax = maxLeaf;
  // CPUID spreads the text over EBX, EDX, ECX in that order: "GenuineIntel" gives "Genu", "ineI",
  // "ntel". Twelve bytes are read whatever the text's length.
  std::memcpy(&r.ebx, vendor12, 4);
  std::memcpy(&r.edx, vendor12 + 4, 4);
  std::memcpy(&r.ecx, vendor12 + 8, 4);
  SetLeaf(0, r);
}

void FakeProcessor::SaveFloatingPointState(uint8_t* area512) const {
  std::memset(area512, 0, 512);
  std::memcpy(area512 + 24, &mxcsr, 4);
  std::memcpy(area512 + 28, &mxcsrMask, 4);
}

CpuRegisters FakeProcessor::Cpuid(uint32_t leaf, uint32_t subleaf) const {
  auto it = leaves_.find({leaf, subleaf});
  // An unset subleaf answers as subleaf 0: with only {7, 0} set, Cpuid(7, 1) returns that entry,
  // not zeros.
  if (it == leaves_.end()) it = leaves_.find({leaf, 0});
  return it == leaves_.end() ? CpuRegisters{} : it->second;
}

}  // namespace YPlatform
