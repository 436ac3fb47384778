#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// What the setup learns about the drive that holds a path.
struct YDriveInfo {
    YString path;
    YString name;        // empty on this system
    YString format;      // empty on this system
    int32 kind = 5;
    int64 totalBytes = 0;
    int64 freeBytes = 0; // what an ordinary user may still write
};

// The drive of the path: the path itself when it exists, else its nearest
// existing parent folder. Throws "Could not get the drive information of
// {0}." when not even the root can be asked. A test hook:
// YLIB_TEST_FREE_BYTES=<n> caps the free bytes of every drive at n.
YDriveInfo YGetDriveInfo(const YString& path);
// The cap of that hook, -1 without one; whoever asks a drive for its free
// bytes another way applies it too.
int64 YTestFreeBytesLimit();
