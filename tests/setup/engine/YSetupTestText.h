#pragma once

#include <string>
#include <vector>

#include "core/YSharedBuffer.h"
#include "core/YString.h"

namespace ytest {

// Strings to and from UTF-8, for fixtures and assertions.
inline std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

inline YString Text(const std::string& text) {
    YSharedBuffer bytes;
    bytes.Resize(int32(text.size()));
    for (size_t i = 0; i < text.size(); ++i) bytes.Writable().Data()[i] = uint8(text[i]);
    YString out;
    out.AssignUtf8(bytes);
    return out;
}

// Names of a person's entries that are not plain text (not valid UTF-8, a
// line break, the replacement character itself, a mark readers drop), each
// with the text the runs show it by; and one that is.
struct ShownName {
    std::string name;
    std::string shown;
};
inline std::vector<ShownName> NamesShown() {
    const std::string mark = "\xEF\xBF\xBD";
    return {
        {"\xFF\xFE", mark + "FF" + mark + "FE"},
        {mark + mark, mark + "EF" + mark + "BF" + mark + "BD" + mark + "EF" + mark + "BF" + mark + "BD"},
        {"two\nlines", "two" + mark + "0Alines"},
        {"\xEF\xBB\xBFmarked", mark + "EF" + mark + "BB" + mark + "BFmarked"},
        {"cut\xC3", "cut" + mark + "C3"},
        {"caf\xC3\xA9 \\ x", "caf\xC3\xA9 \\ x"},
    };
}

}  // namespace ytest
