#pragma once

#include "setup/engine/YInstallThread.h"
#include "setup/engine/YUninstallThread.h"
#include "setup/engine/YSetupPathMacros.h"
#include "tests/setup/engine/YEngineFixture.h"
#include "tests/setup/engine/YThreadEndListener.h"

namespace enginetest {

inline const std::string kMenu = "/Library/Application Support/Sorvanta/Menu";

// The wizard's side of an installation: the setup window's definition,
// macros and administrator flag, the processing page's main folder, and a
// running bundle to copy.
struct Installation {
    std::unique_ptr<YLargeResourceLibrary> library;
    YInstallThread thread;
    YSetupPathMacros& macros = thread.request.macros;
    int32& administratorFlag = thread.request.administratorFlag;
    YString& setupCopyPath = thread.setupCopyPath;
    ThreadEndListener<YInstallThread> window{thread};
    std::string errorSeen = "(not read)";

    explicit Installation(const std::string& xml) {
        library = BuildLibrary(xml);
        macros.CreatePathMacros();
        ytest::WriteFile(T("bundle/Contents/MacOS/setup.bin"), "installer");
        ytest::WriteFile(T("bundle/Contents/Resources/setup.dat"), "payload");
        ytest::WriteFile(T("bundle/Contents/Resources/strings.xml"), "<strings/>");
        thread.request.definition = library.get();
        thread.mainFolder = Text(ytest::RootDir() + "/Applications/Product");
        thread.request.modulePath = Text(T("bundle"));
        window.onEnd = [this](YInstallThread& t) { errorSeen = Utf8(t.errorText); };
    }
    std::string Current(int files, int copy = -1) {
        YXmlItem* item = library->Child(files);
        if (copy >= 0) item = item->Child(copy);
        return Utf8(item->GetAttribute(YString("currentpath"), YString("(none)")));
    }
};

// The uninstallation's body, keeping the error that ended it (the thread
// alone absorbs it).
class ReportingUninstall : public YUninstallThread {
public:
    std::string error;

protected:
    int32 Thread() override {
        try {
            return YUninstallThread::Thread();
        } catch (const YException& e) {
            error = Utf8(e.Message());
            throw;
        }
    }
};

// Adds the items' text to the end of the install record of main's state and
// of the last whole state beside it, as a person's hand may; "" when both
// were written, else what went wrong.
inline std::string AddToRecords(const std::string& main, const std::string& items) {
    for (const char* name : {"/setup.state", "/setup.state.backup"}) {
        std::string text = ytest::ReadFile(main + name);
        const size_t end = text.find("</installrecord>");
        if (end == std::string::npos) return std::string("no record in ") + name;
        text.insert(end, items);
        ytest::WriteFile(main + name, text);
    }
    return std::string();
}

}  // namespace enginetest
