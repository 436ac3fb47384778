#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YMemoryStream.h"

namespace imagetest {

inline std::string Text(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s.CharAt(i));
    return out;
}

// The message and code of the YException that f throws ("" and -1 when it
// throws none).
inline std::pair<std::string, int32> Failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return {Text(e.Message()), e.Code()};
    }
    return {"", -1};
}

// A memory stream holding the bytes, positioned at its start.
inline void Fill(YMemoryStream& s, const std::string& bytes) {
    s.Write(bytes.data(), int32(bytes.size()));
    s.Seek(0, YStream::kBegin);
}

inline std::string Contents(YMemoryStream& s) {
    s.Seek(0, YStream::kBegin);
    return std::string(reinterpret_cast<const char*>(s.GetData()), size_t(s.GetLength()));
}

}  // namespace imagetest
