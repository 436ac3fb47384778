#pragma once

#include <cstring>
#include <string>

#include "core/YSharedBuffer.h"
#include "core/YString.h"

// UTF-8 texts of the command line and of std::string to and from YString,
// for the build tools.
namespace YToolText {

inline YString Text(const std::string& utf8) {
    YSharedBuffer bytes;
    bytes.Resize(int32(utf8.size()));
    if (!utf8.empty()) std::memcpy(bytes.Writable().Data(), utf8.data(), utf8.size());
    YString text;
    text.AssignUtf8(bytes);
    return text;
}

inline std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

}  // namespace YToolText
