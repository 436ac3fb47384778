// Entry point of the installer bundle. The installer's modes are not built
// yet; until they are, the program reports what the framework below it can do
// on this machine and exits.
#include <cstdio>
#include <cstring>

#include "platform/YClock.h"
#include "platform/YProcessor.h"

int main(int argc, char** argv) {
  auto& cpu = YPlatform::CurrentProcessor();
  YPlatform::CpuRegisters leaf0 = cpu.Cpuid(0, 0);
  YPlatform::CpuRegisters leaf1 = cpu.Cpuid(1, 0);
  char vendor[13] = {};
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);

  std::printf("setup.bin: %s\n", argc > 0 ? argv[0] : "");
  std::printf("processor: %s%s%s%s%s\n", vendor, (leaf1.edx & (1u << 26)) ? " sse2" : "",
              (leaf1.ecx & 1u) ? " sse3" : "", (leaf1.ecx & (1u << 9)) ? " ssse3" : "",
              (leaf1.ecx & (1u << 19)) ? " sse4.1" : "");
  std::printf("absolute time: %.3f s since 2001-01-01 UTC\n", YPlatform::AbsoluteTime());
  std::printf("installer modes: not available in this build\n");
  return 0;
}
