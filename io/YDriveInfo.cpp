#include "io/YDriveInfo.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>

#include "core/YException.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YPath.h"
#include "platform/YPersonsRun.h"

// YLIB_TEST_FREE_BYTES=<n> makes every drive look as if it had at most n
// free bytes, so that a test can run a child into a full disk.
int64 YTestFreeBytesLimit() {
    static const int64 limit = [] {
        const char* text = YPlatform::TestHook("YLIB_TEST_FREE_BYTES");
        if (text == nullptr || *text == 0) return int64(-1);
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        return *end == 0 && value >= 0 ? int64(value) : int64(-1);
    }();
    return limit;
}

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
            if (YTestFreeBytesLimit() >= 0) info.freeBytes = std::min(info.freeBytes, YTestFreeBytesLimit());
            return info;
        }
        if (probe.Length() <= 1) break;
        probe = YPath::GetParent(probe);
    }
    YFileSupport::Throw("Could not get the drive information of {0}.", path, YException::kDataFailure);
}
