#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

namespace enginetest {

using ytest::Text;
using ytest::Utf8;

// Every "$T" of the text becomes the test's temporary folder.
inline std::string WithTemp(std::string text) {
    for (size_t at = text.find("$T"); at != std::string::npos; at = text.find("$T", at))
        text.replace(at, 2, ytest::TempDir());
    return text;
}

inline void Parse(YXmlItem& item, const std::string& xml) {
    YMemoryStream stream;
    const std::string text = WithTemp(xml);
    stream.Write(text.data(), static_cast<int32>(text.size()));
    stream.Seek(0, YStream::kBegin);
    item.Load(stream);
}

inline std::string T(const std::string& relative) { return ytest::TempDir() + "/" + relative; }
inline bool Exists(const std::string& relative) {
    struct stat st;
    return lstat(T(relative).c_str(), &st) == 0;
}
// Where the symbolic link points, or "(no link)".
inline std::string LinkTarget(const std::string& path) {
    char buffer[1024];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string("(no link)") : std::string(buffer, static_cast<size_t>(n));
}

// Deletes the folder and what it holds, when it is there.
inline void ClearDir(const std::string& path) {
    if (YFile::Exists(Text(path))) YFile::DeleteTree(Text(path));
}

inline std::string Read(const std::string& relative) { return ytest::ReadFile(T(relative)); }
inline int Mode(const std::string& relative) {
    struct stat st;
    return lstat(T(relative).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The message of the YException that call throws, or "(none)".
template <class Call>
std::string MessageOf(Call call) {
    try {
        call();
    } catch (const YException& e) {
        return Utf8(e.Message());
    }
    return "(none)";
}

// A memory stream that claims more bytes than it holds.
class ShortStream : public YMemoryStream {
public:
    int64 GetSize() override { return YMemoryStream::GetSize() + 10; }
};

// The bytes of a "file" item: its test attribute "data" repeated "repeat"
// times; "short" makes the entry claim ten bytes more than it has.
class DataResolver : public YLargeResourceLibrary::ItemResolver {
public:
    YStream* Resolve(const YString&, YXmlItem& item) override {
        if (YXmlItem::CompareNames(item.Name(), YString("file")) != 0 || !item.HasAttribute(YString("data")))
            return nullptr;
        const std::string data = Utf8(item.GetAttribute(YString("data"), YString()));
        const int32 repeat = item.GetIntAttribute(YString("repeat"), 1);
        YMemoryStream* stream = item.HasAttribute(YString("short")) ? new ShortStream : new YMemoryStream;
        for (int32 i = 0; i < repeat; ++i) stream->Write(data.data(), static_cast<int32>(data.size()));
        stream->Seek(0, YStream::kBegin);
        return stream;
    }
};

inline std::string Repeat(const std::string& data, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += data;
    return out;
}

// A setup definition library made from the XML: every "file" with "data"
// becomes an entry. Its index is the document to install from.
inline std::unique_ptr<YLargeResourceLibrary> BuildLibrary(const std::string& xml, uint32 flags = 0,
                                                           const std::string& name = "setup.dat") {
    YXmlItem definition;
    Parse(definition, xml);
    DataResolver resolver;
    {
        YFileStream out(Text(T(name)), YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceLibrary::Write(YString(), definition, out, resolver, flags);
        out.Close();
    }
    std::unique_ptr<YLargeResourceLibrary> library(new YLargeResourceLibrary);
    library->OpenFile(Text(T(name)));
    return library;
}

}  // namespace enginetest
