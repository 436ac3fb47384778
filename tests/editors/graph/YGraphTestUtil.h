#pragma once

#include <string>

#include "core/YString.h"

// The text as 8-bit characters (the texts compared here are ASCII).
inline std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i) out += char(s.CharAt(i));
    return out;
}
