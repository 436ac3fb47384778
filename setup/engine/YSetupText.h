#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// Text helpers of the installer's windows. The digest of a hash stream as
// text is YMD5StreamHex (crypto/YHashStream.h).

// A byte count with its unit and no blank: "B" up to 10239 (negative counts
// included), then "kB", "MB" and "GB", each from ten of the unit on and with
// the division truncated: 10240 gives "10kB", 1048575 gives "1023kB".
YString YFormatByteSize(int64 n);

// The leading part of a path: up to the first '\' (or, when there is none,
// the first '/') that follows a separator at the very start; the whole path
// when there is no such separator. "/Volumes/Disk/file" gives "/Volumes".
YString YGetPathRoot(const YString& path);
