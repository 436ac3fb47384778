#include "setup/engine/YInstallThread.h"

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YFile.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YSetupPathMacros.h"
#include "setup/engine/YShortcuts.h"

namespace {

// The bundle's setup definition holds the whole payload; the copy in the
// main folder only has to run the uninstaller and the update installer.
const char* const kPayload = "Contents/Resources/setup.dat";
const char* const kProgram = "Contents/MacOS/setup.bin";

// Sets "currentpath" of an enabled component or copy to its expanded folder.
void ResolveDestination(YXmlItem& target, const YSetupPathMacros& macros) {
    if (!YInstallFlag(target, "enabled", "0")) return;
    const YString dest = target.HasAttribute(YString("destinationmac"))
                             ? target.GetCachedAttribute()
                             : target.GetRequiredAttribute(YString("destination"));
    target.SetAttribute(YString("currentpath"), macros.ExpandPathMacros(dest));
}

void CheckDestination(const YXmlItem& target, const YString& mainFolder) {
    if (!YInstallFlag(target, "enabled", "0")) return;
    const YString current = target.GetAttribute(YString("currentpath"), YString());
    if (!YIsPathInside(current, mainFolder)) YThrowInvalidInstallName(current);
}

// Clears the copy buffer on every way out of the run.
class ScratchScope {
public:
    explicit ScratchScope(YMemoryStream& scratch) : scratch_(scratch) {}
    ~ScratchScope() { scratch_.Clear(); }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;

private:
    YMemoryStream& scratch_;
};

}  // namespace

YInstallThread::~YInstallThread() {
    Terminate();
    WaitFor(kYWaitForever);
}

int32 YInstallThread::Thread() {
    // The page may be entered again after a failed run.
    errorText.Clear();
    try {
        Install();
    } catch (const YException& e) {
        errorText = e.Message();
    }
    return 0;
}

void YInstallThread::Install() {
    if (library == nullptr || macros == nullptr || administratorFlag == nullptr)
        throw YException(YString(), YString("The installation has nothing to install from."),
                         YException::kInvalidArgument);
    adminRights = *administratorFlag;
    YXmlItem& root = *library;

    for (int32 f = 0; f < root.ChildCount(); ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        ResolveDestination(files, *macros);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) ResolveDestination(*files.Child(k), *macros);
    }
    // Everything the run writes stays inside the main folder, which only this
    // product's state may occupy.
    for (int32 f = 0; f < root.ChildCount(); ++f) {
        YXmlItem& files = *root.Child(f);
        if (!YIsInstallElement(files, "files")) continue;
        CheckDestination(files, mainFolder);
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) CheckDestination(*files.Child(k), mainFolder);
    }
    YCheckMainFolderFree(root, mainFolder);

    YInstallContext context;
    ScratchScope scratchScope(context.scratch);
    context.scratch.SetCapacity(YInstallContext::kBlockSize);
    context.scratch.SetSize(YInstallContext::kBlockSize);
    YInstallFiles(context, root, library, false);

    const YString setupCopy = YFile::JoinPath(mainFolder, YSetupCopyName());
    if (setupCopyPath != nullptr) *setupCopyPath = setupCopy;
    YList<YString> exclusions;
    exclusions.Add(YString(kPayload));
    YFile::Copy(modulePath, setupCopy, exclusions);
    try {
        YFile::SetAttributes(YFile::JoinPath(setupCopy, YString(kProgram)), 0755);
    } catch (const YException&) {
    } catch (...) {
        (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText("Set setup attributes").GetResult();
    }

    YCreateShortcuts(*macros, mainFolder, adminRights,
                     YFile::GetSystemFolder(adminRights != 0 ? kFolderStartMenuPrograms : kFolderUserStartMenuPrograms),
                     root);
    YSaveInstallationState(root, mainFolder, adminRights);
}
