#include "setup/engine/YUninstallThread.h"

#include "core/YException.h"
#include "io/YFile.h"
#include "setup/engine/YInstallFiles.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YShortcuts.h"

YUninstallThread::~YUninstallThread() {
    Terminate();
    WaitFor(kYWaitForever);
    context.scratch.Clear();
}

int32 YUninstallThread::Thread() {
    if (state == nullptr)
        throw YException(YString(), YString("There is no installation state to uninstall."),
                         YException::kInvalidArgument);
    YXmlItem& root = *state;
    YCheckInstallationState(root, stateFolder.Length() > 0 ? stateFolder : YFile::GetCurrentDirectory());
    if (!YIsPathInside(mainFolder, root.GetRequiredAttribute(YString("mainpath"))) ||
        !YIsPathInside(root.GetRequiredAttribute(YString("mainpath")), mainFolder))
        YThrowInvalidInstallName(mainFolder);
    adminRights = YString::ToInt64(root.GetRequiredAttribute(YString("adminrights")), 10) != 0;

    YInstallFiles(context, root, nullptr, true);

    try {
        YRemoveShortcuts(adminRights, YFile::GetSystemFolder(adminRights ? kFolderStartMenuPrograms
                                                                         : kFolderUserStartMenuPrograms),
                         root);
    } catch (const YException&) {
        try {
            YRemoveShortcuts(adminRights,
                             YFile::GetSystemFolder(adminRights ? kFolderStartMenu : kFolderUserStartMenu), root);
        } catch (const YException&) {
            ++context.failures;
        }
    }

    YFile::Delete(YFile::JoinPath(mainFolder, YSetupStateFileName()));
    try {
        YFile::DeleteTree(YFile::JoinPath(mainFolder, YSetupCopyName()));
    } catch (const YException&) {
    }
    try {
        YFile::RemoveDirectory(mainFolder);
    } catch (const YException&) {
    }
    return 0;
}
