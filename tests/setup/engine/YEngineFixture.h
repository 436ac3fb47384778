#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/YLargeResourceLibrary.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "platform/YFileFaults.h"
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

// The root or home folder of the sandbox made anew, empty (0755): a run's
// lock lies there, as on a real system, where both are always there.
inline void EmptySandboxFolder(const std::string& path) {
    ClearDir(path);
    YFile::CreatePath(Text(path));
}

using Snapshot = std::map<std::string, std::string>;

// path -> kind, mode, size and content (or link text) of every entry below
// folder, links never followed; a missing folder lists nothing.
inline void ListTree(const std::string& folder, const std::string& prefix, Snapshot& out) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        char mode[8];
        snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        std::string line = std::string(mode) + " " + std::to_string(st.st_size) + " ";
        if (S_ISLNK(st.st_mode)) {
            out[prefix + name] = "link " + LinkTarget(path);
        } else if (S_ISDIR(st.st_mode)) {
            out[prefix + name] = "dir " + line;
            ListTree(path, prefix + name + "/", out);
        } else if (!S_ISREG(st.st_mode)) {
            // A FIFO or device: reading it would wait for a writer.
            out[prefix + name] = "special " + line;
        } else {
            out[prefix + name] = "file " + line + ytest::ReadFile(path);
        }
    }
    closedir(dir);
}

// The test's root and home folders, listed: the sandbox a run works in.
inline Snapshot Sandbox() {
    Snapshot out;
    ListTree(ytest::RootDir(), "root/", out);
    ListTree(ytest::HomeDir(), "home/", out);
    return out;
}

// Runs body in a child that a fault rule kills at the given step, after
// skip such steps went through; true when it was killed there.
template <class Body>
inline bool KilledAt(const std::string& path, YPlatform::FileOp op, Body body, int skip = 0) {
    const pid_t child = fork();
    if (child == 0) {
        YPlatform::FailFileOperation(path, YPlatform::kKillProcess, op, skip);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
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
