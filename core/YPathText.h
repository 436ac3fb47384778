#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// Text helpers for paths ('/' separated), URLs and XML character escaping.
// They only compute text; the file system is the file layer's.

// "/" (a borrowed literal).
YString YPathSeparator();
// Appends the pieces of the path between '/' characters (YString::Split).
void YSplitPath(const YString& path, YList<YString>& out);
// The text after the last '\' when the path holds one, else after the last
// '/', else the whole path: "a/b\c/d" gives "c/d".
YString YExtractFileName(const YString& path);
// True when "://" occurs in the text.
bool YIsUrl(const YString& text);

namespace YPath {
// Appends "." and the extension to name in place; returns a copy of it.
YString AddExtension(YString& name, const YString& extension);
// Not empty and beginning with '/'.
bool IsAbsolute(const YString& path);
// Exactly "/".
bool IsRoot(const YString& path);
}  // namespace YPath

// Percent-encoding in place; both return a copy of the result. A character
// is written as '%' and the two upper-case hexadecimal digits of its low 8
// bits, so a character above U+00FF loses its high byte.
// Encodes every character except 'A' to 'Z', 'a' to 'z' and '0' to '9'.
YString YUrlEncode(YString& text);
// Encodes every character whose low byte, read as signed, is at or below 32
// (low bytes 0x00 to 0x20 and 0x80 to 0xFF).
YString YUrlEncodeControls(YString& text);

// A copy with & < > ' " and line feed replaced by their entities
// ("&amp;" ... "&#10;").
YString YXmlEscapeText(const YString& text);

// Constant-time escaping: a flag and a replacement text for each of the 256
// characters below U+0100. A new lookup has every flag clear; the file layer
// fills it from the entity table.
struct YXmlEscapeLookup {
    uint8 present[256] = {};
    YString replacements[256];

    // Flags c and gives it the replacement text. Only characters 0 to 127
    // can be set; any other throws.
    void Set(char c, const YString& text);
    // A copy in which every flagged character is replaced by its text.
    YString Escape(const YString& text) const;
};
