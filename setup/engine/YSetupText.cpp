/*
 * Formats byte counts for display and cuts the leading part from a path; neither function keeps
 * any state.
 */
#include "setup/engine/YSetupText.h"

YString YFormatByteSize(int64 n) {
    const char* unit = "B";
    // The largest unit is tested first: 10485760 gives "10MB", while 10485759 falls through to
    // "10239kB".
    if (n >= 10737418240LL) {
        n /= 1073741824LL;
        unit = "GB";
    } else if (n >= 10485760LL) {
        n /= 1048576LL;
        unit = "MB";
    } else if (n >= 10240LL) {
        n /= 1024LL;
        unit = "kB";
    }
    YString text = YString::FromInt64(n, 10, 0, u' ');
    text.AppendText(unit);
    return text;
}

YString YGetPathRoot(const YString& path) {
    // Skipping a leading separator keeps "/Volumes/Disk" from giving an empty root.
    const int32 start = path.Length() > 0 && (path[0] == u'\\' || path[0] == u'/') ? 1 : 0;
    int32 at = path.Find(u'\\', start);
    if (at < 0) at = path.Find(u'/', start);
    return at >= 0 ? path.Mid(0, at) : path;
}
