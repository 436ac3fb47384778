// A program built on the module frame for the tests of program start-up: its
// module reports what main gave it and ends the way its first argument asks.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/YDynamicLibrary.h"
#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "platform/YCarbon.h"
#include "core/YSharedBuffer.h"

namespace {

// The length is passed explicitly, so the result does not depend on a terminating zero in the
// buffer.
std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

// Collects pieces of up to 256 bytes until Read returns zero or less, so a negative result ends
// the text just as the end of the stream does.
std::string ReadAll(YStream& stream) {
    std::string out;
    char buffer[256];
    int32 n;
    while ((n = stream.Read(buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    return out;
}

// Run first reports what the module knows about its start, then follows the command in the first
// argument. An unknown or absent command falls through to the end and returns 0.
class ProbeModule : public YWindowsModule {
public:
    // Also when the exit-time handler runs it: the process-wide lock and the
    // thread slot are still there.
    ~ProbeModule() override {
        // The result is true when the lock was not taken, so the lock is left below only if it was
        // really entered.
        const bool notAcquired = YEnterGlobalLock();
        YClearThreadSlot();
        if (!notAcquired)
            YLeaveGlobalLock();
        std::printf(notAcquired ? "lock lost\n" : "module destroyed\n");
        // The process may be about to end, so the line is pushed out at once.
        std::fflush(stdout);
    }

    int32 Run() override {
        std::printf("path=%s\n", Utf8(Path()).c_str());
        std::printf("started=%s\n", Utf8(StartedPath()).c_str());
        std::printf("name=%s\n", Utf8(Name()).c_str());
        std::printf("file-layer-name=%s\n", Utf8(YFile::GetModuleName()).c_str());
        std::string arguments;
        // Joins the arguments with bars: a and b give "a|b", and no arguments give an empty text.
        for (int32 i = 0; i < Arguments().count; ++i)
            arguments += (i ? "|" : "") + Utf8(Arguments()[i]);
        std::printf("args=%s\n", arguments.c_str());
        // The commands below may leave by an exception, so the report has to be out before they
        // start.
        std::fflush(stdout);
        const std::string command = Arguments().count > 0 ? Utf8(Arguments()[0]) : std::string();
        // "exit 3" makes Run return 3. A second argument that is not a number makes std::stoi
        // throw instead.
        if (command == "exit" && Arguments().count > 1)
            return int32(std::stoi(Utf8(Arguments()[1])));
        // This and the next two commands throw three different kinds of exception. Run catches
        // none of them, so each one reaches the caller of Run.
        if (command == "throw-framework")
            throw YException(YString("probe"), YString("The probe failed on purpose."), 0);
        if (command == "throw-other")
            throw std::runtime_error("not a framework exception");
        if (command == "wait-forever")
            throw YCarbon::LoopGuardFailure("event loop waits forever with nothing that could wake it");
        if (command == "resources") {
            std::string ids;
            for (int32 i = 0; i < Resources().EntryCount(); ++i)
                ids += (i ? "|" : "") + Utf8(Resources().Entry(i).id);
            std::printf("resources=%s\n", ids.c_str());
            // The resource is asked for in lower case and then fetched in upper case, so this
            // works only if the lookup ignores case.
            if (Resources().Contains(YString("greeting")))
                std::printf("greeting=%s", ReadAll(Resources().FindResource(YString("GREETING")).Open()).c_str());
        }
        // A refused load is reported by its message and is not an error of the program: Run still
        // returns 0. The library object lives only until the end of this block.
        if (command == "load-library" && Arguments().count > 1) {
            YDynamicLibrary library;
            try {
                library.Load(Arguments()[1]);
                std::printf("library=loaded\n");
            } catch (const YException& e) {
                std::printf("library=%s\n", Utf8(e.Message()).c_str());
            }
        }
        if (command == "style") {
            // The test style reads its definition as a pack.
            YResourceLibrary style;
            // The callback fills the local style by reference, so the pack must be read before the
            // name and the mark are printed.
            YLoadStyleResource(*this, [&](YStream& stream) { YLoadResourcePackFromStream(style, stream); });
            std::printf("style=%s:%s", Utf8(style.GetAttribute(YString("name"), YString())).c_str(),
                        ReadAll(style.FindResource(YString("mark")).Open()).c_str());
        }
        std::fflush(stdout);
        return 0;
    }
};

}  // namespace

// With YPROBE_FAILING_MODULE set, the module cannot be constructed.
void YCreateModuleInstance() {
    YRunModuleFactory([]() -> YModule* {
        // Only the presence of the variable counts, so an empty value also makes the factory
        // throw. The exception starts inside the factory and therefore passes through
        // YRunModuleFactory.
        if (std::getenv("YPROBE_FAILING_MODULE") != nullptr)
            throw YException(YString(), YString("No module today."), 0);
        return new ProbeModule;
    });
}

int main(int argc, char** argv) { return YModuleMain(argc, argv); }
