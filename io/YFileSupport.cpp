/*
 * Converts between the program's strings and date-times and the forms the system uses (UTF-8
 * bytes, Unix seconds), and raises errors with translated messages. Message translates the pattern
 * before the texts go in, so a translation is looked up by the pattern with its placeholders still
 * in it, and the Throw variants that take texts wrap Message's result in a YException.
 */
#include "io/YFileSupport.h"

#include <cstring>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"

namespace YFileSupport {

std::string ToSystem(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

YString FromSystem(const std::string& text) {
    YString result;
    if (text.empty()) return result;
    YSharedBuffer bytes;
    bytes.Resize(static_cast<int32>(text.size()));
    std::memcpy(bytes.Writable().Data(), text.data(), text.size());
    result.AssignUtf8(bytes);
    return result;
}

void Throw(const char* pattern, int32 code) {
    throw YException("", YTranslate(pattern), code);
}

YString Message(const char* pattern, const YString& a) {
    return YFormat::Create(YTranslate(pattern)).Arg(a).GetResult();
}

YString Message(const char* pattern, const YString& a, const YString& b) {
    return YFormat::Create(YTranslate(pattern)).Arg(a).Arg(b).GetResult();
}

void Throw(const char* pattern, const YString& a, int32 code) { throw YException("", Message(pattern, a), code); }

void Throw(const char* pattern, const YString& a, const YString& b, int32 code) {
    throw YException("", Message(pattern, a, b), code);
}

YDateTime FromUnixSeconds(int64 seconds) {
    YDate epoch;
    epoch.year = 1970;
    epoch.month = 1;
    epoch.day = 1;
    static const int64 kEpochDay = YDateTime::GetDayNumber(epoch);
    YDateTime result;
    // The epoch's day number moves the count onto YDateTime's own day scale: 90000 seconds give
    // 01:00 on 1970-01-02, and negative seconds give times before 1970.
    result.SetFromMicroseconds((kEpochDay * 86400 + seconds) * 1000000);
    return result;
}

int64 ToUnixSeconds(const YDateTime& time) { return time.ToSecondsSince(1970); }

}  // namespace YFileSupport
