#pragma once

#include <string>

#include "core/YString.h"
#include "io/YXmlItem.h"

// The characters of a text, one byte each (the saved numbers and names are
// plain ASCII).
inline std::string Text(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i) out += char(s[i]);
    return out;
}

// An attribute's text, or "<none>" when the item lacks it.
inline std::string Attr(const YXmlItem& item, const char* name) {
    return Text(item.GetAttribute(YString(name), YString("<none>")));
}
