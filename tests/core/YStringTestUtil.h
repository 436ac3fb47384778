#pragma once

#include <string>

#include "core/YString.h"

// The characters of a string as a standard 16-bit string, for assertions.
inline std::u16string U16(const YString& s) {
    std::u16string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out.push_back(s.CharAt(i));
    return out;
}
