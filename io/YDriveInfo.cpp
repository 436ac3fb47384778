#include "io/YDriveInfo.h"

#include <sys/statvfs.h>

#include "core/YException.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YPath.h"

YDriveInfo YGetDriveInfo(const YString& path) {
    YDriveInfo info;
    info.path = path;
    // A folder the setup is about to create lies on the drive of its parent.
    YString probe = YFile::GetAbsolutePath(path);
    for (;;) {
        struct statvfs fs;
        if (statvfs(YFileSupport::ToSystem(probe).c_str(), &fs) == 0) {
            info.totalBytes = static_cast<int64>(fs.f_blocks) * static_cast<int64>(fs.f_frsize);
            info.freeBytes = static_cast<int64>(fs.f_bavail) * static_cast<int64>(fs.f_frsize);
            return info;
        }
        if (probe.Length() <= 1) break;
        probe = YPath::GetParent(probe);
    }
    YFileSupport::Throw("Could not get the drive information of {0}.", path, YException::kDataFailure);
}
