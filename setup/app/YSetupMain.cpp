// Entry point of the installer bundle. The program starts through the
// framework's module start-up like every program of the framework. The
// installer's windows are not built yet; until they are, the module loads the
// bundle's setup definition, reports what it holds and what the framework
// found on this machine, and exits.
#include <cstdio>
#include <string>

#include "app/YModule.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "setup/app/YSetupApplication.h"
#include "core/YFormat.h"
#include "platform/YClock.h"
#include "vector/YVectorDispatch.h"

namespace {

const char* const kBuildNames[] = {"generic", "SSE2", "SSE3", "SSSE3", "SSE4.1"};

bool IsNamed(const YXmlItem& item, const char* name) {
    const YString wanted(name);
    return item.Name().Length() == wanted.Length() &&
           YString::CompareNoCase(item.Name(), 0, wanted, 0, wanted.Length()) == 0;
}

std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

// Counts the "file" entries of a component's log, folders included.
int32 CountFiles(const YXmlItem& item) {
    int32 count = 0;
    for (int32 i = 0; i < item.ChildCount(); ++i) {
        const YXmlItem& child = *item.Child(i);
        if (IsNamed(child, "file"))
            ++count;
        else if (IsNamed(child, "dir"))
            count += CountFiles(child);
    }
    return count;
}

class YSetupReportModule : public YSetupApplication {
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
        try {
            LoadSetupDefinition();
        } catch (const YException& e) {
            std::printf("setup definition: %s\n", Utf8(e.Message()).c_str());
            return 1;
        }
        YLargeResourceLibrary& definition = Definition();
        std::printf("product: %s\n", Utf8(definition.GetRequiredAttribute(YString("name"))).c_str());
        for (int32 i = 0; i < definition.ChildCount(); ++i) {
            const YXmlItem& child = *definition.Child(i);
            if (IsNamed(child, "files"))
                std::printf("component: %s, %d files\n",
                            Utf8(child.GetAttribute(YString("name"), definition.GetRequiredAttribute(YString("name"))))
                                .c_str(),
                            (int)CountFiles(child));
        }
        std::printf("installer windows: not available in this build\n");
        return 0;
    }
};

}  // namespace

void YCreateModuleInstance() {
    YRunModuleFactory([]() -> YModule* { return new YSetupReportModule; });
}

int main(int argc, char** argv) { return YModuleMain(argc, argv); }
