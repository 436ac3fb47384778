/*
 * Opens a shared library, connects it to the host and calls named services in it. Load first runs
 * Judge, which in a process with administrator rights asks whether anyone else could change the
 * library or what the loader takes in with it. It then opens the library and passes itself to the
 * host module's DLLLoaded, which calls the library's initialize function with the host's memory
 * functions and lock and stores the module it answers. CallService goes through that module, so it
 * needs a Load that succeeded and a library that answered a module.
 */
#include "app/YDynamicLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YElevation.h"
#include "platform/YFileChanger.h"
#include "platform/YLibraryNeeds.h"

namespace {

[[noreturn]] void ThrowGeneral(const char* message) {
    throw YException(YString(), YTranslate(YString::FromText(message)), YException::kGeneral);
}

void* HostAllocate(size_t size) {
    void* block = malloc(size);
    if (block == nullptr)
        ThrowGeneral("Out of memory.");
    return block;
}

void HostFree(void* pointer) {
    if (pointer == nullptr)
        ThrowGeneral("NULL cannot be released.");
    free(pointer);
}

// Declared ahead because kHostMemory lists it while its body calls through kHostMemory.
void* HostReallocate(void* pointer, size_t size);

void HostHook() {}

// DLLLoaded hands this table to a library. A block taken through it has to be given back through
// it, so that one heap serves both sides. The last two entries do nothing when called.
const YMemoryFunctions kHostMemory = {HostAllocate, HostFree, HostReallocate, HostHook, HostHook};

void* HostReallocate(void* pointer, size_t size) {
    // Size 0 releases the block and answers null; null with size 0 must not reach Free, which
    // throws on null. A null pointer with a size above 0 is a plain allocation.
    if (size == 0) {
        if (pointer != nullptr)
            kHostMemory.Free(pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return kHostMemory.Allocate(size);
    // When realloc fails the old block is still valid, so after the throw the caller still owns
    // pointer.
    void* block = realloc(pointer, size);
    if (block == nullptr)
        ThrowGeneral("Out of memory.");
    return block;
}

// Shared by all YDynamicLibrary objects; Load calls it between the judgement and the opening, and
// null means no call.
void (*judgedHook)(void*) = nullptr;
void* judgedHookData = nullptr;

std::string EightBit(const YString& text) {
    YSharedBuffer utf8 = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(utf8.Data()), static_cast<size_t>(utf8.Size()));
}

// kUnseen is not the same as kRefused: Load opens neither, but gives a reason only for kRefused,
// and MayLoad answers true for kUnseen.
enum class Loadable { kYes, kRefused, kUnseen };

// Why a library is refused, or empty.
struct Judgement {
    Loadable loadable = Loadable::kYes;
    YString why;
};

YString Formatted(const char* text, const std::string& first = std::string(),
                  const std::string& second = std::string(), const std::string& third = std::string()) {
    // The text is translated with its places still open and filled afterwards, so a translation
    // has to keep {0}, {1} and {2}. Arguments a caller leaves out are passed as empty text.
    return YFormat::Create(YTranslate(YString::FromText(text)))
        .Arg(YFileSupport::FromSystem(first))
        .Arg(YFileSupport::FromSystem(second))
        .Arg(YFileSupport::FromSystem(third))
        .GetResult();
}

// What a limit of the judgement says: {0} the limit, {1} the file or entry
// where it was reached, {2} the library.
const char* LimitText(YPlatform::LibraryRefusal::LimitKind limit) {
    switch (limit) {
    case YPlatform::LibraryRefusal::Depth:
        return "the libraries it needs go more than {0} deep in turn, more than is judged, and this process has "
               "administrator rights.";
    case YPlatform::LibraryRefusal::Libraries:
        return "it needs more than {0} libraries in all, more than are judged, and this process has administrator "
               "rights.";
    case YPlatform::LibraryRefusal::Alternatives:
        return "the run-path entry \"{1}\" of \"{2}\" stands for more than {0} folders, more than are judged, and "
               "this process has administrator rights.";
    case YPlatform::LibraryRefusal::IncludeCycle:
        return "the loader's configuration \"{1}\" includes itself in turn, and this process has administrator "
               "rights.";
    case YPlatform::LibraryRefusal::IncludeDepth:
        return "the loader's configuration includes files more than {0} deep in turn, at \"{1}\", more than is "
               "read, and this process has administrator rights.";
    case YPlatform::LibraryRefusal::Includes:
        return "the loader's configuration includes more than {0} files, at \"{1}\", more than are read, and this "
               "process has administrator rights.";
    case YPlatform::LibraryRefusal::Folders:
        return "the loader's configuration names more than {0} folders, at \"{1}\", more than are judged, and "
               "this process has administrator rights.";
    case YPlatform::LibraryRefusal::Cache:
        return "the loader's cache \"{1}\" is in a form that is not read, and this process has administrator "
               "rights.";
    case YPlatform::LibraryRefusal::LongLine:
        return "the loader's configuration \"{1}\" has a line longer than {0} bytes, more than is read, and this "
               "process has administrator rights.";
    }
    return "";
}

// Why a folder LD_LIBRARY_PATH names is refused, with the road: the
// process started without it, or with folders only the administrator may
// change.
YString EnvironmentRefused(const YPlatform::LibraryRefusal& refusal) {
    return Formatted(refusal.kind == YPlatform::LibraryRefusal::Entry
                         ? "the loader looks for what it needs first in \"{0}\", which LD_LIBRARY_PATH names and "
                           "which names no fixed folder, and this process has administrator rights. Start the "
                           "program without LD_LIBRARY_PATH, or with only absolute folders that nobody but the "
                           "administrator may change."
                         : "the loader looks for what it needs first in \"{0}\", which LD_LIBRARY_PATH names and "
                           "someone other than the administrator may change, and this process has administrator "
                           "rights. Start the program without LD_LIBRARY_PATH, or with only folders that nobody but "
                           "the administrator may change.",
                     refusal.detail);
}

// Why the loader's search for a library by a bare name is refused.
YString FindingRefused(const YPlatform::LibraryRefusal& refusal) {
    // LD_LIBRARY_PATH is dealt with first, whatever the kind, because the way out is to start the
    // program differently, not to change a folder of the library.
    if (refusal.environment) return EnvironmentRefused(refusal);
    switch (refusal.kind) {
    case YPlatform::LibraryRefusal::Folder:
        return Formatted("the loader looks for it in \"{0}\", which someone other than the administrator may "
                         "change, and this process has administrator rights.", refusal.detail);
    case YPlatform::LibraryRefusal::Entry:
        return Formatted("the loader looks for it in \"{0}\" of \"{1}\", which names no fixed folder, and this "
                         "process has administrator rights.", refusal.detail, refusal.library);
    case YPlatform::LibraryRefusal::Missing:
        return Formatted("the loader finds it nowhere.");
    case YPlatform::LibraryRefusal::Limit:
        return Formatted(LimitText(refusal.limit), std::to_string(refusal.most), refusal.detail, refusal.library);
    default:
        return Formatted("\"{0}\" cannot be read as a library of this system: {1}.", refusal.library,
                         refusal.detail);
    }
}

// Why a library, or one it needs in turn, is refused.
YString NeedsRefused(const YPlatform::LibraryRefusal& refusal, const std::string& file) {
    if (refusal.environment) return EnvironmentRefused(refusal);
    // The same kind reads differently for the library itself and for one it needs: a refusal
    // naming file is told as "it needs", one naming another library says which library is meant.
    const bool itself = refusal.library == file;
    switch (refusal.kind) {
    case YPlatform::LibraryRefusal::None:
    case YPlatform::LibraryRefusal::Unreadable:
        return itself ? Formatted("it cannot be read as a library of this system: {0}.", refusal.detail)
                      : Formatted("the library \"{0}\" it needs cannot be read as a library of this system: {1}.",
                                  refusal.library, refusal.detail);
    case YPlatform::LibraryRefusal::Folder:
        return itself ? Formatted("it looks for the libraries it needs in \"{0}\", which someone other than the "
                                  "administrator may change, and this process has administrator rights.",
                                  refusal.detail)
                      : Formatted("the library \"{0}\" it needs looks for its own in \"{1}\", which someone other "
                                  "than the administrator may change, and this process has administrator rights.",
                                  refusal.library, refusal.detail);
    case YPlatform::LibraryRefusal::Entry:
        return itself ? Formatted("it looks for the libraries it needs in \"{0}\", which names no fixed folder, "
                                  "and this process has administrator rights.", refusal.detail)
                      : Formatted("the library \"{0}\" it needs looks for its own in \"{1}\", which names no fixed "
                                  "folder, and this process has administrator rights.", refusal.library,
                                  refusal.detail);
    case YPlatform::LibraryRefusal::Needed:
        return itself ? Formatted("it needs \"{0}\", which someone other than the administrator may change, and "
                                  "this process has administrator rights.", refusal.detail)
                      : Formatted("the library \"{0}\" it needs in turn needs \"{1}\", which someone other than the "
                                  "administrator may change, and this process has administrator rights.",
                                  refusal.library, refusal.detail);
    case YPlatform::LibraryRefusal::Missing:
        return itself ? Formatted("it needs \"{0}\", which the loader finds nowhere.", refusal.detail)
                      : Formatted("the library \"{0}\" it needs in turn needs \"{1}\", which the loader finds "
                                  "nowhere.", refusal.library, refusal.detail);
    case YPlatform::LibraryRefusal::Limit:
        return Formatted(LimitText(refusal.limit), std::to_string(refusal.most), refusal.detail, refusal.library);
    }
    return YString();
}

// With administrator rights a library is loaded only where nobody else may
// change it, nor what the loader takes in with it: every folder it
// searches and every library it needs. kUnseen where its way cannot be
// looked at. *file is what the loader opens.
Judgement Judge(const std::string& name, std::string* file) {
    Judgement judgement;
    *file = name;
    // Without administrator rights nothing is looked at: the answer is kYes and *file is the name
    // as given, even for a library that does not exist.
    if (!YPlatform::RunsAsRoot())
        return judgement;
    YPlatform::LibraryRefusal refusal;
    // The answer is set ahead of the checks it covers: kUnseen until the search has given a
    // result, then kRefused, so a later return that sets nothing more refuses.
    judgement.loadable = Loadable::kUnseen;
    if (YPlatform::FindLibrary(name, file, &refusal) != 0)
        return judgement;
    judgement.loadable = Loadable::kRefused;
    if (refusal.kind != YPlatform::LibraryRefusal::None) {
        judgement.why = FindingRefused(refusal);
        return judgement;
    }
    YPlatform::FileChanger changer;
    if (YPlatform::WhoMayChangeOrCut(*file, &changer) != 0) {
        judgement.loadable = Loadable::kUnseen;
        return judgement;
    }
    if (changer.kind != YPlatform::FileChanger::Administrator) {
        judgement.why = Formatted("someone other than the administrator may change it, and this process has "
                                  "administrator rights.");
        return judgement;
    }
    // refusal can be reused because a kind other than None has already returned above. The file
    // itself is judged before its needs, so its own problem is the one reported.
    if (YPlatform::JudgeLibraryNeeds(*file, &refusal) != 0) {
        judgement.loadable = Loadable::kUnseen;
        return judgement;
    }
    // With administrator rights this is the one way to kYes: the library was found, only the
    // administrator may change it, and its needs brought no refusal.
    if (refusal.kind == YPlatform::LibraryRefusal::None) {
        judgement.loadable = Loadable::kYes;
        return judgement;
    }
    judgement.why = NeedsRefused(refusal, *file);
    return judgement;
}

}  // namespace

const YMemoryFunctions& YHostMemoryFunctions() { return kHostMemory; }

YDynamicLibrary::LibraryHold& YDynamicLibrary::LibraryHold::operator=(LibraryHold&& other) noexcept {
    // Without this test, assigning a hold to itself would close its handle and lose it. Clearing
    // the other's handle leaves one owner, so the same handle is not closed twice.
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void YDynamicLibrary::LibraryHold::Release() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

YDynamicLibrary::YDynamicLibrary() : handle_(nullptr), module_(nullptr) {}

YDynamicLibrary::~YDynamicLibrary() { Close(); }

// Judges without opening the library. False means refused and nothing else, so true is no promise
// that Load will succeed: a missing file without administrator rights also gives true.
bool YDynamicLibrary::MayLoad(const YString& path) {
    std::string file;
    return Judge(EightBit(path), &file).loadable != Loadable::kRefused;
}

void YDynamicLibrary::Load(const YString& path) {
    // The old library goes first, so a Load that fails leaves the object empty with the new path
    // in path_, not with the old library.
    Close();
    path_ = path;
    const std::string name = EightBit(path);
    std::string file;
    const Judgement judgement = Judge(name, &file);
    if (judgedHook != nullptr)
        judgedHook(judgedHookData);
    const Loadable loadable = judgement.loadable;
    if (loadable == Loadable::kRefused) {
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString::FromText("The library \"{0}\" is not loaded: {1}")))
                             .Arg(path)
                             .Arg(judgement.why)
                             .GetResult(),
                         YException::kGeneral);
    }
    // With administrator rights, a library whose way cannot be looked at
    // is not opened either: that is what a missing one says. A bare name is
    // searched again by the loader, which finds what was judged: every
    // folder on its way is one only the administrator may add names to.
    const std::string& open = name.find('/') == std::string::npos ? name : file;
    // RTLD_NOW resolves all undefined symbols at once, so a library lacking one fails here and not
    // at some later call. A kUnseen library gives null without an attempt and ends in the same
    // message as a failed open.
    void* handle = loadable == Loadable::kYes ? dlopen(open.c_str(), RTLD_NOW) : nullptr;
    if (handle == nullptr) {
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString::FromText("Error loading dynamic link library \"{0}\".")))
                             .Arg(path)
                             .GetResult(),
                         YException::kGeneral);
    }
    // Set before DLLLoaded runs, because that asks for a symbol and GetSymbol throws while handle_
    // is null.
    handle_ = handle;
    if (YHostModule != nullptr)
        YHostModule->DLLLoaded(*this);
}

void YDynamicLibrary::SetJudgedHookForTesting(void (*hook)(void* data), void* data) {
    judgedHook = hook;
    judgedHookData = data;
}

void YDynamicLibrary::CheckLoaded() const {
    if (handle_ == nullptr)
        ThrowGeneral("Dynamic link library has not been loaded.");
}

void* YDynamicLibrary::GetSymbol(const YString& name) const {
    CheckLoaded();
    return dlsym(handle_, EightBit(name).c_str());
}

// dlclose gives up this object's use, and a LibraryHold still alive keeps the library mapped.
// module_ came from the library's code, so it must not outlive the handle; clearing the handle
// makes a second Close do nothing.
void YDynamicLibrary::Close() {
    if (handle_ == nullptr)
        return;
    dlclose(handle_);
    handle_ = nullptr;
    module_ = nullptr;
}

intptr_t YDynamicLibrary::CallService(const char* name, YServiceParams& params) {
    CheckLoaded();
    if (module_ == nullptr)
        ThrowGeneral("The library does not support Sorvanta service access.");
    return module_->CallService(name, params);
}

intptr_t YDynamicLibrary::RegisterStyle(bool forAllUsers) {
    YServiceParams params(forAllUsers ? 1 : 0);
    return CallService("YWindowsRegisterStyle", params);
}

void YDynamicLibrary::RegisterAllPlugins() {
    CheckLoaded();
    // Kept in a local because params is given just a pointer into it; the text is gone once this
    // method returns, so a service has to copy what it wants to keep.
    std::string path = EightBit(path_);
    YServiceParams params;
    params.SetPointer(0, path.c_str());
    CallService("YRegisterAllPlugins", params);
}

YDynamicLibrary::LibraryHold YDynamicLibrary::Hold() const {
    // RTLD_NOLOAD asks for a library that is already mapped and answers null when it is not. The
    // handle is the hold's own, so the library stays mapped after Close until the hold is
    // released.
    CheckLoaded();
    // A second open of a mapped library only counts one more user.
    void* handle = dlopen(EightBit(path_).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        ThrowGeneral("Dynamic link library has not been loaded.");
    return LibraryHold(handle);
}

// --- The host hooks ------------------------------------------------------------

void YModule::DLLLoaded(YDynamicLibrary& library) {
    // The record lives just for this call, so the initialize function has to copy what it wants to
    // keep from it. YGlobalLockPointer, when set, takes the place of YGlobalLock().
    YLibraryInitRecord record{&YHostMemoryFunctions(), YGlobalLockPointer ? YGlobalLockPointer : &YGlobalLock(),
                              YString::Copy(library.Path())};
    try {
        auto function = reinterpret_cast<YLibraryInitializeFunction>(
            library.GetSymbol(YString::FromText(Y_LIBRARY_INITIALIZE_NAME)));
        // A library without the initialize function is accepted: module_ stays null, and a later
        // CallService throws.
        if (function != nullptr)
            library.SetModule(function(&record));
    } catch (const YException&) {
        // The library stays loaded without a module.
    } catch (...) {
        (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText("YModule::DLLLoaded").GetResult();
    }
}

void YWindowsModule::DLLLoaded(YDynamicLibrary& library) {
    // The base goes first because it stores the module that CallService below needs.
    YModule::DLLLoaded(library);
    try {
        if (YGlobalWindows != nullptr) {
            YServiceParams params(reinterpret_cast<intptr_t>(YGlobalWindows));
            library.CallService("YWindowsConfiguration", params);
        }
    } catch (const YException&) {
        // A library without a module takes no configuration.
    } catch (...) {
        (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText("YWindowsModule::DLLLoaded").GetResult();
    }
}
