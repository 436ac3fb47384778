#pragma once
#include <cstdint>
#include <map>
#include <utility>

// The processor as the vector library and the start-up probe see it: CPUID,
// the extended control register and the floating-point control words. All
// access goes through the current Processor so tests can present any machine.
namespace YPlatform {

struct CpuRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

class Processor {
 public:
  virtual ~Processor() = default;
  virtual bool HasCpuid() const;
  virtual CpuRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const;
  // XGETBV; only meaningful when CPUID reports OSXSAVE.
  virtual uint64_t ReadExtendedControl(uint32_t index) const;
  virtual uint32_t GetMxcsr() const;
  virtual void SetMxcsr(uint32_t value);
  virtual uint16_t GetX87ControlWord() const;
  virtual void SetX87ControlWord(uint16_t value);
  // The x87 status word as it is now (no wait), waiting for pending x87
  // operations, and clearing the x87 exception flags.
  virtual uint16_t GetX87StatusWord() const;
  virtual void WaitX87();
  virtual void ClearX87Exceptions();
  // The time-stamp counter (RDTSC).
  virtual uint64_t ReadTimeStampCounter() const;
  // FXSAVE into a 512-byte area aligned to 16 bytes.
  virtual void SaveFloatingPointState(uint8_t* area512) const;
};

// The processor all probes use: the real one unless a test installed another.
Processor& CurrentProcessor();
// Installs a processor for tests; nullptr restores the real one. Not owned.
void SetCurrentProcessor(Processor* processor);

// A scripted processor: answers CPUID from a table (unknown leaves give zeros),
// keeps its control words in memory.
class FakeProcessor : public Processor {
 public:
  bool hasCpuid = true;
  uint64_t extendedControl = 0;
  uint32_t mxcsr = 0x1F80;
  uint16_t x87ControlWord = 0x037F;
  uint16_t x87StatusWord = 0;
  uint64_t timeStampCounter = 0;
  uint32_t mxcsrMask = 0xFFFF;  // bytes 28..31 of the saved state

  void SetLeaf(uint32_t leaf, CpuRegisters regs, uint32_t subleaf = 0) { leaves_[{leaf, subleaf}] = regs; }
  // Sets the vendor text of leaf 0 ("GenuineIntel", "AuthenticAMD", ...) and its highest leaf.
  void SetVendor(const char* vendor12, uint32_t maxLeaf);

  bool HasCpuid() const override { return hasCpuid; }
  CpuRegisters Cpuid(uint32_t leaf, uint32_t subleaf) const override;
  uint64_t ReadExtendedControl(uint32_t) const override { return extendedControl; }
  uint32_t GetMxcsr() const override { return mxcsr; }
  void SetMxcsr(uint32_t value) override { mxcsr = value; }
  uint16_t GetX87ControlWord() const override { return x87ControlWord; }
  void SetX87ControlWord(uint16_t value) override { x87ControlWord = value; }
  uint16_t GetX87StatusWord() const override { return x87StatusWord; }
  void WaitX87() override {}
  void ClearX87Exceptions() override { x87StatusWord &= 0x7F00; }  // exception, stack-fault, summary and busy bits
  uint64_t ReadTimeStampCounter() const override { return timeStampCounter; }
  void SaveFloatingPointState(uint8_t* area512) const override;

 private:
  std::map<std::pair<uint32_t, uint32_t>, CpuRegisters> leaves_;
};

}  // namespace YPlatform
