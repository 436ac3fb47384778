#pragma once

#include <cstddef>

#include "app/YServiceParams.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YModule;
class YSynchronizer;

// The host's memory functions, handed to every library it loads so that
// both sides allocate from one heap.
struct YMemoryFunctions {
    // malloc; a null result throws "Out of memory." (code 0).
    void* (*Allocate)(size_t size);
    // A null pointer throws "NULL cannot be released." (code 0).
    void (*Free)(void* pointer);
    // Size 0 frees (when not null) and answers null; a null pointer
    // allocates; otherwise realloc, a null result throws "Out of memory.".
    void* (*Reallocate)(void* pointer, size_t size);
    void (*Hook4)();
    void (*Hook5)();
};

// The one table of the process; only YModule::DLLLoaded hands it out.
const YMemoryFunctions& YHostMemoryFunctions();

// What a library's initialisation function receives; it lives only for the
// call.
struct YLibraryInitRecord {
    const YMemoryFunctions* memory;
    YSynchronizer* lock;
    YString path;
};

// The exported initialisation function of a library built on the framework.
extern "C" typedef YModule* (*YLibraryInitializeFunction)(YLibraryInitRecord* record);
#define Y_LIBRARY_INITIALIZE_NAME "YLibraryDLLInitialize"

// A loadable library of the framework: its path, the system's handle and
// the library's own module (when it has an initialisation function).
//
// Objects that the library made and that may outlive this object take a
// hold (Hold): the system keeps the library mapped until the last hold and
// the library object itself are gone.
class YDynamicLibrary {
public:
    // Keeps a loaded library in memory while it lives. Movable.
    class LibraryHold {
    public:
        LibraryHold() : handle_(nullptr) {}
        LibraryHold(LibraryHold&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
        LibraryHold& operator=(LibraryHold&& other) noexcept;
        LibraryHold(const LibraryHold&) = delete;
        LibraryHold& operator=(const LibraryHold&) = delete;
        ~LibraryHold() { Release(); }
        void Release();
        bool Holds() const { return handle_ != nullptr; }

    private:
        friend class YDynamicLibrary;
        explicit LibraryHold(void* handle) : handle_(handle) {}
        void* handle_;
    };

    YDynamicLibrary();
    YDynamicLibrary(const YDynamicLibrary&) = delete;
    YDynamicLibrary& operator=(const YDynamicLibrary&) = delete;
    ~YDynamicLibrary();

    // Closes what is open, keeps the path and opens the library; then tells
    // the host module. Throws "Error loading dynamic link library \"{0}\".",
    // and, where MayLoad refuses it, an error naming the library.
    void Load(const YString& path);
    // False where Load refuses the library at path for who may change it:
    // in a process with administrator rights, a library that anyone but the
    // administrator may change (the file or a folder or link on its way),
    // as the code it runs would get those rights; nor may anyone else change
    // a folder the loader searches for it or for what it needs, or a library
    // it needs, in turn (platform/YLibraryNeeds.h); every limit of that
    // judgement refuses. A bare name is found as the loader finds it, a
    // relative path from the working folder. A file that cannot be read as
    // a library is refused there too, saying why.
    static bool MayLoad(const YString& path);
    // Throws "Dynamic link library has not been loaded." when closed.
    void CheckLoaded() const;
    // The symbol's address or null.
    void* GetSymbol(const YString& name) const;
    // Gives the handle back; nothing when closed.
    void Close();
    // A service of the library's module; -1 for an unknown name. Throws
    // when the library has no module.
    intptr_t CallService(const char* name, YServiceParams& params);
    // "YWindowsRegisterStyle" with the flag in slot 0; the service's answer,
    // -1 when the library does not offer it.
    intptr_t RegisterStyle(bool forAllUsers);
    // "YRegisterAllPlugins" with the path as a C text in slot 0.
    void RegisterAllPlugins();
    // A hold on the loaded library (see above).
    LibraryHold Hold() const;

    // Called by Load between the judgement and the opening it allows, so a
    // test can change the library's way there; null: nothing is called.
    static void SetJudgedHookForTesting(void (*hook)(void* data), void* data);

    bool IsLoaded() const { return handle_ != nullptr; }
    const YString& Path() const { return path_; }
    YModule* Module() const { return module_; }
    void SetModule(YModule* module) { module_ = module; }

private:
    YString path_;
    void* handle_;
    YModule* module_;
};
