#pragma once

#include <string>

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

}  // namespace ytest
