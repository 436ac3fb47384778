/*
 * Builds the value from the left, ten times the previous one plus each digit: "42x" gives 42,
 * digits 2.
 */
#include "core/YString.h"

uint64 YString::ParseUInt64Prefix(int32* digits) const {
    uint64 value = 0;
    int32 i = 0;
    for (const int32 n = Length(); i < n; ++i) {
        const char16 c = CharAt(i);
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + uint64(c - u'0');
    }
    if (digits != nullptr)
        *digits = i;
    return value;
}
