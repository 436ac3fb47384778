#include "app/YDynamicLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "platform/YElevation.h"
#include "platform/YFileChanger.h"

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

void* HostReallocate(void* pointer, size_t size);

void HostHook() {}

const YMemoryFunctions kHostMemory = {HostAllocate, HostFree, HostReallocate, HostHook, HostHook};

void* HostReallocate(void* pointer, size_t size) {
    if (size == 0) {
        if (pointer != nullptr)
            kHostMemory.Free(pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return kHostMemory.Allocate(size);
    void* block = realloc(pointer, size);
    if (block == nullptr)
        ThrowGeneral("Out of memory.");
    return block;
}

std::string EightBit(const YString& text) {
    YSharedBuffer utf8 = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(utf8.Data()), static_cast<size_t>(utf8.Size()));
}

enum class Loadable { kYes, kRefused, kUnseen };

// With administrator rights a library is loaded only where nobody else may
// change it; kUnseen where its way cannot be looked at.
Loadable Judge(const std::string& name) {
    if (!YPlatform::RunsAsRoot())
        return Loadable::kYes;
    YPlatform::FileChanger changer;
    if (YPlatform::WhoMayChange(name, &changer) != 0)
        return Loadable::kUnseen;
    return changer.kind == YPlatform::FileChanger::Administrator ? Loadable::kYes : Loadable::kRefused;
}

}  // namespace

const YMemoryFunctions& YHostMemoryFunctions() { return kHostMemory; }

YDynamicLibrary::LibraryHold& YDynamicLibrary::LibraryHold::operator=(LibraryHold&& other) noexcept {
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

bool YDynamicLibrary::MayLoad(const YString& path) { return Judge(EightBit(path)) != Loadable::kRefused; }

void YDynamicLibrary::Load(const YString& path) {
    Close();
    path_ = path;
    const std::string name = EightBit(path);
    const Loadable loadable = Judge(name);
    if (loadable == Loadable::kRefused) {
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString::FromText(
                                             "The library \"{0}\" is not loaded: someone other than the "
                                             "administrator may change it, and this process has administrator "
                                             "rights.")))
                             .Arg(path)
                             .GetResult(),
                         YException::kGeneral);
    }
    // With administrator rights, a library whose way cannot be looked at
    // is not opened either: that is what a missing one says.
    void* handle = loadable == Loadable::kYes ? dlopen(name.c_str(), RTLD_NOW) : nullptr;
    if (handle == nullptr) {
        throw YException(YString(),
                         YFormat::Create(YTranslate(YString::FromText("Error loading dynamic link library \"{0}\".")))
                             .Arg(path)
                             .GetResult(),
                         YException::kGeneral);
    }
    handle_ = handle;
    if (YHostModule != nullptr)
        YHostModule->DLLLoaded(*this);
}

void YDynamicLibrary::CheckLoaded() const {
    if (handle_ == nullptr)
        ThrowGeneral("Dynamic link library has not been loaded.");
}

void* YDynamicLibrary::GetSymbol(const YString& name) const {
    CheckLoaded();
    return dlsym(handle_, EightBit(name).c_str());
}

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
    std::string path = EightBit(path_);
    YServiceParams params;
    params.SetPointer(0, path.c_str());
    CallService("YRegisterAllPlugins", params);
}

YDynamicLibrary::LibraryHold YDynamicLibrary::Hold() const {
    CheckLoaded();
    // A second open of a mapped library only counts one more user.
    void* handle = dlopen(EightBit(path_).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        ThrowGeneral("Dynamic link library has not been loaded.");
    return LibraryHold(handle);
}

// --- The host hooks ------------------------------------------------------------

void YModule::DLLLoaded(YDynamicLibrary& library) {
    YLibraryInitRecord record{&YHostMemoryFunctions(), YGlobalLockPointer ? YGlobalLockPointer : &YGlobalLock(),
                              YString::Copy(library.Path())};
    try {
        auto function = reinterpret_cast<YLibraryInitializeFunction>(
            library.GetSymbol(YString::FromText(Y_LIBRARY_INITIALIZE_NAME)));
        if (function != nullptr)
            library.SetModule(function(&record));
    } catch (const YException&) {
        // The library stays loaded without a module.
    } catch (...) {
        (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText("YModule::DLLLoaded").GetResult();
    }
}

void YWindowsModule::DLLLoaded(YDynamicLibrary& library) {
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
