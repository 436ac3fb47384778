/*
 * Moves UTF-8 text between std::string and YString, and XML documents between byte strings and
 * YXmlItem, with a YMemoryStream in between, so that tests can state and compare exact bytes.
 */
#pragma once

#include <string>

#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"

// Text in and out of the XML tests as UTF-8.
inline YString S(const std::string& utf8) {
    YSharedBuffer bytes;
    bytes.Resize(int32(utf8.size()));
    for (size_t i = 0; i < utf8.size(); ++i)
        bytes.Writable().Data()[i] = uint8(utf8[i]);
    YString s;
    s.AssignUtf8(bytes);
    return s;
}

inline std::string U8(const YString& s) {
    const YSharedBuffer bytes = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

inline void PutBytes(YMemoryStream& stream, const std::string& bytes) {
    stream.Write(bytes.data(), int32(bytes.size()));
    // Writing leaves the position behind the bytes; without the rewind a following Load would
    // start at their end.
    stream.Seek(0, 0);
}

inline std::string StreamBytes(YMemoryStream& stream) {
    const YSharedBuffer content = stream.GetBufferCopy();
    // The size is passed explicitly because UTF-16 output holds zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(content.Data()), size_t(content.Size()));
}

// Loads the bytes into the item; Load's answer.
inline bool LoadBytes(YXmlItem& item, const std::string& bytes) {
    YMemoryStream stream;
    PutBytes(stream, bytes);
    return item.Load(stream);
}

inline std::string SaveBytes(const YXmlItem& item, bool compact, const char* encoding = "utf-8") {
    YMemoryStream stream;
    item.Save(stream, compact, encoding);
    return StreamBytes(stream);
}
