// A program that hosts plug-ins: it needs a library it finds through its
// own run-path, maps the libraries its first arguments name as it is (the
// loader alone), then loads its last argument through YDynamicLibrary and
// calls the answer of the plug-in. Ends 0 where it loaded, 1 where the
// load was refused (the refusal's words on standard output), 2 where the
// loader could not map a library named before it.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "app/YDynamicLibrary.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"

extern "C" int YFixtureHostedAnswer();

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::printf("host %d\n", YFixtureHostedAnswer());
    for (int i = 1; i + 1 < argc; ++i) {
        if (dlopen(argv[i], RTLD_NOW) == nullptr) {
            std::printf("%s\n", dlerror());
            return 2;
        }
    }
    YDynamicLibrary library;
    try {
        library.Load(YString::FromText(argv[argc - 1]));
    } catch (const YException& e) {
        const YSharedBuffer bytes = e.Message().ToUtf8(false);
        std::printf("%s\n", std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size())).c_str());
        return 1;
    }
    for (const char* name : {"YFixtureGuestAnswer", "YFixtureNeedingAnswer"}) {
        if (void* answer = library.GetSymbol(YString::FromText(name)))
            std::printf("answer %d\n", reinterpret_cast<int (*)()>(answer)());
    }
    return 0;
}
