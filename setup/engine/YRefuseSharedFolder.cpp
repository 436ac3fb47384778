/*
 * Throws before root works in a folder others may write to, naming that folder.
 */
#include "setup/engine/YRefuseSharedFolder.h"

#include <unistd.h>

#include "platform/YFileRights.h"
#include "setup/engine/YInstallPaths.h"

void YRefuseSharedFolder(const YString& mainFolder) {
    // A thread acting as a person has a file user other than 0 even where the process is root.
    if (geteuid() != 0 || YPlatform::ThreadFileUser() != 0) return;
    const std::string shared = YPlatform::SharedFolderOnWay(YRun::SystemText(mainFolder));
    if (shared.empty()) return;
    YRun::Fail("Others than the administrator may write to the folder \"{0}\", so an installer with administrator "
               "rights does not work in it. Make the folder writable by the administrator alone, or choose another "
               "folder.",
               shared);
}
