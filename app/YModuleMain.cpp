#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "platform/YCarbon.h"
#include "platform/YFileSystem.h"
#include "platform/YProcessor.h"
#include "platform/YSystemFolders.h"
#include "vector/YVectorProcessor.h"

// The application supplies the factory; a program without one has no module.
void YCreateModuleInstance() __attribute__((weak));

YModule* YModuleInstance = nullptr;
YModule* YHostModule = nullptr;
uint8 YCpuFeatureFlags[6] = {};
uint8& YCpuHasSSE = YCpuFeatureFlags[kCpuSSE];
uint8& YCpuHasSSE2 = YCpuFeatureFlags[kCpuSSE2];

namespace {

const char kFatalMessage[] = "Fatal exception occured. Please contact the developer.";

// Only a headless run's windows wait under a guard; what they waited for is
// the next step of the person's input script.
const char kScriptEndedMessage[] =
    "The windows waited for input that never came: a headless run plays its script (YLIB_WS_SCRIPT), and "
    "the script must play every step up to the end of the run.";
constexpr int kScriptStatus = 3;

// Texts cross the system boundary as UTF-8.
std::string Utf8Of(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

YString TextOfUtf8(const char* bytes) {
    YString text;
    if (bytes == nullptr || *bytes == 0)
        return text;
    YSharedBuffer buffer;
    const int32 n = int32(std::strlen(bytes));
    buffer.Resize(n);
    std::memcpy(buffer.Writable().Data(), bytes, size_t(n));
    text.AssignUtf8(buffer);
    return text;
}

// puts of the text's UTF-8 form.
void PutLine(const YString& text) {
    std::puts(Utf8Of(text).c_str());
    std::fflush(stdout);
}

// The program along the search path when its name has no '/': the first
// piece of PATH (empty pieces passed over) under which it exists.
YString SearchProgram(const YString& name) {
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr)
        return name;
    YList<YString> pieces;
    TextOfUtf8(searchPath).Split(&YPathListSeparator, pieces);
    for (int32 i = 0; i < pieces.count; ++i) {
        if (pieces[i].Length() == 0)
            continue;
        const YString candidate = YFile::JoinPath(pieces[i], name);
        if (YFile::Exists(candidate))
            return candidate;
    }
    return name;
}

// Follows a chain of symbolic links to its end. A relative link text is
// read from the link's own folder; a chain that comes back on itself is an
// error.
YString FollowLinks(YString path) {
    std::set<std::string> seen;
    for (;;) {
        std::string target;
        if (YPlatform::ReadLink(Utf8Of(path), &target) != 0)
            return path;
        if (!seen.insert(Utf8Of(YFile::GetAbsolutePath(path))).second) {
            throw YException(YString(),
                             YFormat::Create(YTranslate("Symbolic links of \"{0}\" form a cycle."))
                                 .Arg(path)
                                 .GetResult(),
                             0);
        }
        const YString text = TextOfUtf8(target.c_str());
        // A link without a folder part lies in the current folder.
        if (YPath::IsAbsolute(text) || path.Find(u'/', 0) < 0)
            path = text;
        else
            path = YFile::JoinPath(YPath::GetParent(path), text);
    }
}

// The text before the first "/Contents/MacOS", found without regard to case.
YString CutAtBundleContents(const YString& path) {
    const int32 at = path.FindNoCase(YString("/Contents/MacOS"), 0);
    if (at < 0)
        return path;
    YString cut = YString::Copy(path);
    cut.Delete(at, cut.Length() - at);
    return cut;
}

// The program argv0 names: along the search path for a bare name.
YString ProgramOf(const char* argv0) {
    YString path = TextOfUtf8(argv0);
    if (path.Length() > 0 && path.Find(u'/', 0) < 0)
        path = SearchProgram(path);
    return path;
}

}  // namespace

YString YModuleStartedPath(const char* argv0) {
    const YString path = ProgramOf(argv0);
    if (path.Length() == 0 || !YFile::Exists(path))
        return YString();
    return CutAtBundleContents(YFile::GetAbsolutePath(path));
}

YString YModulePathFromProgram(const char* argv0) {
    YString path = ProgramOf(argv0);
    if (path.Length() == 0)
        return YString();
    path = YFile::GetAbsolutePath(FollowLinks(path));
    if (!YFile::Exists(path))
        return YString();
    // As the system resolves it: a bundle opened through a link to it, or
    // to a folder on its way, is the bundle the link leads to, beside which
    // its own files lie.
    std::string resolved;
    if (YPlatform::ResolvePath(Utf8Of(path), &resolved) == 0)
        path = TextOfUtf8(resolved.c_str());
    return CutAtBundleContents(path);
}

extern "C" uint32 asm_CPUID_ecx() {
    const YPlatform::Processor& cpu = YPlatform::CurrentProcessor();
    return cpu.HasCpuid() ? cpu.Cpuid(1, 0).ecx : 0;
}

extern "C" uint32 asm_CPUID_edx() {
    const YPlatform::Processor& cpu = YPlatform::CurrentProcessor();
    return cpu.HasCpuid() ? cpu.Cpuid(1, 0).edx : 0;
}

void YDetectCpuFeatures() {
    const uint32 ecx = asm_CPUID_ecx();
    const uint32 edx = asm_CPUID_edx();
    YCpuFeatureFlags[kCpuSSE42] = uint8((ecx >> 20) & 1);
    YCpuFeatureFlags[kCpuSSE41] = uint8((ecx >> 19) & 1);
    YCpuFeatureFlags[kCpuSSSE3] = uint8((ecx >> 9) & 1);
    YCpuFeatureFlags[kCpuSSE3] = uint8(ecx & 1);
    YCpuFeatureFlags[kCpuSSE2] = uint8((edx >> 26) & 1);
    YCpuFeatureFlags[kCpuSSE] = uint8((edx >> 25) & 1);
    (void)ippStaticInit();
}

namespace {

// The name the file layer gives temporary files: the module's own.
YString RunningModuleName() {
    if (YModule* module = YModuleInstance)
        return module->Name();
    return YPath::RemoveExtension(TextOfUtf8(YPlatform::ExecutablePath().c_str()));
}

}  // namespace

void YRunModuleFactory(YModule* (*make)()) {
    YFile::SetModuleNameSource(&RunningModuleName);
    try {
        YModuleInstance = make();
    } catch (...) {
        YModuleInstance = nullptr;
        return;
    }
    if (YHostModule == nullptr)
        YHostModule = YModuleInstance;
}

void YDestroyModuleInstance() {
    YModule* module = YModuleInstance;
    if (module == nullptr)
        return;
    // Cleared first, so that a destructor that throws is never run twice.
    YModuleInstance = nullptr;
    if (YHostModule == module)
        YHostModule = nullptr;
    try {
        delete module;
    } catch (...) {
    }
}

void YShutdownAtExit() { YDestroyModuleInstance(); }

void YEnsureModuleInstance() {
    static YLock* lock = new YLock;
    if (lock->Enter(kYWaitForever))
        YThrowCouldNotAcquire();
    try {
        if (YModuleInstance == nullptr && YCreateModuleInstance) {
            YCreateModuleInstance();
            if (YModuleInstance != nullptr) {
                YLoadGlobalResources();
                YModuleInstance->Initialize();
            }
        }
    } catch (...) {
        lock->Leave();
        throw;
    }
    lock->Leave();
}

int YModuleMain(int argc, char** argv) {
    try {
        YDetectCpuFeatures();
        if (YCreateModuleInstance)
            YCreateModuleInstance();
        YModule* module = YModuleInstance;
        // Without a module there is nothing to run.
        if (module == nullptr) {
            PutLine(YString(kFatalMessage));
            return -1;
        }
        YHostModule = module;
        module->SetPath(YModulePathFromProgram(argc > 0 ? argv[0] : nullptr));
        module->SetStartedPath(YModuleStartedPath(argc > 0 ? argv[0] : nullptr));
        for (int i = 1; i < argc; ++i)
            module->Arguments().Add(TextOfUtf8(argv[i]));
        int32 exitCode;
        try {
            module->Initialize();
            exitCode = module->Run();
        } catch (const YException& e) {
            PutLine(e.Message());
            exitCode = -1;
        }
        YDestroyModuleInstance();
        return exitCode;
    } catch (const YCarbon::LoopGuardFailure&) {
        PutLine(YString(kScriptEndedMessage));
        return kScriptStatus;
    } catch (...) {
        // The module stays for the exit-time handler.
        PutLine(YString(kFatalMessage));
        return -1;
    }
}

void YLibraryDump() {
    // The diagnostic log writes nothing in this program.
    (void)YFormat::Create(YString("SSE {0}"))
        .ArgText(YCpuFeatureFlags[kCpuSSE] ? "enabled" : "disabled")
        .GetResult();
}

// The first row of the core's start-up: the module still alive at exit is
// destroyed by the last exit step.
YStartupRow YStartupModuleShutdown() { return {nullptr, &YShutdownAtExit}; }

void YWriteExportLine(YStream& stream, const YString& name, const YString& value) {
    stream.WriteLine(YString("export ") + name + YString("=") + value);
}
