#pragma once

#include <cstdint>

#include <functional>

#include "app/YServiceParams.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YResourceLibrary.h"

class YDynamicLibrary;
class YModule;
class YStyle;
class YXmlItem;
class YWindows;

// A service's answer. Answers that carry an object's address are
// pointer-sized.
typedef intptr_t YServiceResult;
// A service: a member of the module's class (or of a base) called with the
// parameter record.
typedef YServiceResult (YModule::*YServiceHandler)(YServiceParams& params);

// The one module object of a process (or of a loadable library built on the
// framework): its path and name, its current language, its named services
// and the program's arguments.
class YModule : public YObject {
public:
    static constexpr int32 kMaxServices = 64;
    // English.
    static constexpr int32 kDefaultLanguage = 31;

    YModule();
    virtual ~YModule();

    // Fills the module: its path when empty, its resources and its name.
    // Never throws.
    virtual void Initialize();
    // The module's work; its answer is the exit code.
    virtual int32 Run();
    // The built-in service "YRegisterAllPlugins" calls it; nothing by default.
    virtual void RegisterAllPlugins(const YString& libraryPath);
    // Told by YDynamicLibrary::Load on the host module: hands the library
    // the host's memory functions and lock and takes its module. Never
    // throws; the library stays loaded.
    virtual void DLLLoaded(YDynamicLibrary& library);

    // --- Translations ---
    // Installs the translation file's table for language, which becomes the
    // module's language. A missing or short file changes nothing.
    void LoadTranslation(int32 language);
    // Appends English and the languages of the translation file, sorted by
    // name; a missing or short file leaves what was read so far, unsorted.
    void GetTranslationLanguages(YList<int32>& languages);
    // The same from a translation definition document; errors pass on and
    // change nothing, the language included.
    void LoadTranslationXml(const YXmlItem& definition, int32 language);
    // English, then the document's known languages in document order.
    void GetTranslationLanguagesXml(const YXmlItem& definition, YList<int32>& languages);

    // Adds a service. The name is borrowed and must outlive the module (a
    // string constant); a full table refuses the service.
    void AddService(const char* name, YServiceHandler handler);
    // Calls the service whose name equals name without regard to ASCII case,
    // the built-in "YRegisterAllPlugins" first; -1 when there is none.
    YServiceResult CallService(const char* name, YServiceParams& params);
    int32 ServiceCount() const { return serviceCount_; }

    // The arguments, trimmed and without empty ones: those that begin with
    // '-' go to switches without it (sorted without regard to case), the
    // others to others in order. Both lists are appended to.
    void SplitArguments(YList<YString>& switches, YList<YString>& others) const;

    const YString& Path() const { return path_; }
    void SetPath(const YString& path) { path_ = path; }
    // The bundle or program as it was started, no link followed (a link to
    // the bundle stays that link); empty when main was not told.
    const YString& StartedPath() const { return startedPath_; }
    void SetStartedPath(const YString& path) { startedPath_ = path; }
    const YString& Name() const { return name_; }
    int32 Language() const { return language_; }
    void SetLanguage(int32 language) { language_ = language; }
    YList<YString>& Arguments() { return arguments_; }
    const YList<YString>& Arguments() const { return arguments_; }
    // The module's resources: the pack built into the program, else the
    // module's resource file.
    YResourceLibrary& Resources() { return resources_; }
    // The built-in translation file image (borrowed, never copied).
    YMemoryStream& TranslationData() { return translationData_; }
    // The standard input and output; destroying the module leaves them open.
    YConsoleStream& Console() { return console_; }

protected:
    YString path_;
    YString startedPath_;
    YString name_;
    YResourceLibrary resources_;
    YMemoryStream translationData_;
    int32 language_;

private:
    struct ServiceEntry {
        const char* name;
        YServiceHandler handler;
    };

    ServiceEntry services_[kMaxServices];
    int32 serviceCount_;
    YList<YString> arguments_;
    YConsoleStream console_;
};

// A module with a window system: it may own the global window manager and
// offers three services to other modules.
class YWindowsModule : public YModule {
public:
    YWindowsModule();
    ~YWindowsModule() override;

    // The base, then the services "YWindowsConfiguration",
    // "YWindowsCreateStyle" and "YWindowsRegisterStyle".
    void Initialize() override;
    // A style of the given name; none by default.
    virtual YStyle* CreateStyle(const YString& name);
    // Registers the module's styles; nothing by default.
    virtual void RegisterStyle(bool forAllUsers);
    // The base, then "YWindowsConfiguration" to the library when a global
    // window manager exists.
    void DLLLoaded(YDynamicLibrary& library) override;

    // Deletes the global window manager when this module owns it.
    void ShutdownWindows();
    // Makes windows the global window manager, owned by this module from
    // then on; a global one set before is left as it is, undeleted.
    void AdoptWindows(YWindows* windows);
    bool OwnsWindows() const { return ownsWindows_; }
    // Set by the window system when it created the global window manager
    // for this module.
    void SetOwnsWindows(bool owns) { ownsWindows_ = owns; }

    YServiceResult OnWindowsConfiguration(YServiceParams& params);
    YServiceResult OnCreateStyle(YServiceParams& params);
    YServiceResult OnRegisterStyle(YServiceParams& params);

private:
    bool ownsWindows_;
};

// The global window manager: null when there is none.
extern YWindows* YGlobalWindows;
// Deletes a window manager; defined by the window system.
void YDeleteWindows(YWindows* windows);

// --- Resources ----------------------------------------------------------------

// Data built into the program: a pointer and a size in bytes, or null.
struct YEmbeddedData {
    uint8* data;
    int32 size;
};
// The resource pack and the translation data built into the program. They
// are registered while the program loads, before the core's start-up.
extern YEmbeddedData YEmbeddedResourcePack;
extern YEmbeddedData YEmbeddedTranslationData;
void YRegisterEmbeddedResources(uint8* data, int32 size);

// Loads the built-in pack into the module instance's resources in place and
// attaches the built-in translation data. Never throws.
void YLoadGlobalResources();

// Finds a style definition for the module and hands it to load: the
// resource "ystyle" of the module's resources, else the file "ystyle.yrf"
// beside the module, else in the current folder. A failure of load on the
// resource falls back to the files; without any, throws "No style definition
// has been found.".
void YLoadStyleResource(YModule& module, const std::function<void(YStream&)>& load);

// --- Process-wide module state and program entry ----------------------------

// The one module object of the process; null before the factory ran and
// after YDestroyModuleInstance.
extern YModule* YModuleInstance;
// The module told when a library has been loaded; main sets it.
extern YModule* YHostModule;

// The module factory, supplied by the application: it creates the module
// object through YRunModuleFactory.
void YCreateModuleInstance();
// What every factory does: makes the module, stores it as the instance and,
// when none is set yet, as the host module. A failing construction leaves
// the instance null and throws nothing.
void YRunModuleFactory(YModule* (*make)());
// Deletes the instance through its virtual destructor and clears the
// pointer; nothing that the destructor throws passes on.
void YDestroyModuleInstance();
// The exit-time handler: the module still alive at exit is destroyed here.
void YShutdownAtExit();
// Creates and initialises the instance once when there is none; safe from
// several threads.
void YEnsureModuleInstance();

// The framework's process entry (a program's main calls it).
int YModuleMain(int argc, char** argv);
// The module path that main derives from argv[0]: empty when the program
// cannot be found.
YString YModulePathFromProgram(const char* argv0);
// The same as it was started: absolute, no link followed; empty likewise.
YString YModuleStartedPath(const char* argv0);

// Writes "export name=value" as one line, without quoting.
void YWriteExportLine(YStream& stream, const YString& name, const YString& value);
// Builds the diagnostic listing and drops it: the log writes nothing.
void YLibraryDump();

// The processor-feature flags, each 0 or 1: SSE4.2, SSE4.1, SSSE3, SSE3,
// SSE2, SSE.
enum YCpuFeature : int32 { kCpuSSE42, kCpuSSE41, kCpuSSSE3, kCpuSSE3, kCpuSSE2, kCpuSSE };
extern uint8 YCpuFeatureFlags[6];
// The SSE and SSE2 entries under the names the audio routines test before
// taking a vector path (tests may set them to force either path).
extern uint8& YCpuHasSSE;
extern uint8& YCpuHasSSE2;
// Reads CPUID leaf 1 into the flags, then chooses the vector build.
void YDetectCpuFeatures();
// The ECX and EDX words of CPUID leaf 1.
extern "C" uint32 asm_CPUID_ecx();
extern "C" uint32 asm_CPUID_edx();
