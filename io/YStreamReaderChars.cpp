/*
 * Looks at or takes one character of the current line, with 0 for a line's end as well as for
 * missing data; only GetChar steps on, even past the line's end.
 */
#include "io/YMLParser.h"

char16 YStreamReader::PeekChar() {
    if (!EnsureData()) return 0;
    return position < line.Length() ? line[position] : char16(0);
}

char16 YStreamReader::GetChar() {
    if (!EnsureData()) return 0;
    const char16 c = position < line.Length() ? line[position] : char16(0);
    ++position;
    return c;
}
