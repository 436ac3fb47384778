// Entry point of the installer bundle. The program starts through the
// framework's module start-up like every program of the framework. The
// installer's own modes are not built yet; until they are, the module reports
// what the framework below it found on this machine and exits.
#include <cstdio>

#include "app/YModule.h"
#include "core/YFormat.h"
#include "platform/YClock.h"
#include "vector/YVectorDispatch.h"

namespace {

const char* const kBuildNames[] = {"generic", "SSE2", "SSE3", "SSSE3", "SSE4.1"};

class YSetupReportModule : public YModule {
public:
    int32 Run() override {
        const YSharedBuffer path = Path().ToUtf8(true);
        std::printf("module path: %s\n", path.Data() ? (const char*)path.Data() : "");
        const int32 index = ippJumpIndexForMergedLibs;
        std::printf("vector build: %s\n", index >= 0 && index < 5 ? kBuildNames[index] : "unknown");
        std::printf("processor features:%s%s%s%s%s\n", YCpuFeatureFlags[kCpuSSE2] ? " sse2" : "",
                    YCpuFeatureFlags[kCpuSSE3] ? " sse3" : "", YCpuFeatureFlags[kCpuSSSE3] ? " ssse3" : "",
                    YCpuFeatureFlags[kCpuSSE41] ? " sse4.1" : "", YCpuFeatureFlags[kCpuSSE42] ? " sse4.2" : "");
        std::printf("arguments: %d\n", (int)Arguments().count);
        std::printf("absolute time: %.3f s since 2001-01-01 UTC\n", YPlatform::AbsoluteTime());
        std::printf("installer modes: not available in this build\n");
        return 0;
    }
};

}  // namespace

void YCreateModuleInstance() {
    YRunModuleFactory([]() -> YModule* { return new YSetupReportModule; });
}

int main(int argc, char** argv) { return YModuleMain(argc, argv); }
