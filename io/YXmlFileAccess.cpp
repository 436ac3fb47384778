#include "io/YXmlFileAccess.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"

namespace YLibraryInternals {

namespace {

std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

[[noreturn]] void ThrowWithPath(const char* message, const YString& path, int32 code) {
    throw YException(YString(), YFormat::Create(YTranslate(message)).Arg(path).GetResult(), code);
}

// A file stream over the platform's file handle, for the XML storage.
class HandleStream : public YStream {
public:
    HandleStream(const YString& path, unsigned flags) : path_(path) {
        if (handle_.Open(Utf8(path), flags) != 0) {
            if (flags & YPlatform::FileHandle::kCreate)
                ThrowWithPath(
                    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                    path, YException::kCannotCreate);
            ThrowWithPath("File \"{0}\" could not be open. Make sure it exists.", path, YException::kCannotCreate);
        }
    }

    void Write(const void* data, int32 count) override {
        if (count <= 0)
            return;
        size_t done = 0;
        if (handle_.Write(data, size_t(count), &done) != 0 || done != size_t(count))
            ThrowWithPath("Error writing to file \"{0}\". Probably disk full.", path_, YException::kDataFailure);
    }
    int32 Read(void* data, int32 count) override {
        if (count <= 0)
            return 0;
        size_t done = 0;
        if (handle_.Read(data, size_t(count), &done) != 0)
            ThrowWithPath("Error reading from file \"{0}\".", path_, YException::kDataFailure);
        return int32(done);
    }
    void Seek(int64 offset, int32 origin) override {
        if (handle_.Seek(offset, origin == 1 ? 1 : origin == 2 ? 2 : 0) != 0)
            throw YException(YString(), YTranslate("Could not perform file seek."), YException::kDataFailure);
    }
    int64 GetPosition() override {
        int64_t position = 0;
        if (handle_.GetPosition(&position) != 0)
            throw YException(YString(), YTranslate("Could not perform file seek."), YException::kDataFailure);
        return position;
    }
    int64 GetSize() override {
        int64_t size = 0;
        if (handle_.GetSize(&size) != 0)
            ThrowWithPath("Error reading from file \"{0}\".", path_, YException::kDataFailure);
        return size;
    }
    bool IsEnd() override { return GetPosition() >= GetSize(); }
    void Flush() override {
        if (handle_.Flush() != 0)
            ThrowWithPath("Error writing to file \"{0}\". Probably disk full.", path_, YException::kDataFailure);
    }
    bool IsOpen() override { return handle_.IsOpen(); }

    void Close() {
        if (handle_.Close() != 0)
            ThrowWithPath("Error writing to file \"{0}\". Probably disk full.", path_, YException::kDataFailure);
    }

private:
    YPlatform::FileHandle handle_;
    YString path_;
};

std::atomic<uint32> temporaryCounter{0};

}  // namespace

std::unique_ptr<YStream> OpenXmlFileForReading(const YString& path) {
    return std::unique_ptr<YStream>(new HandleStream(path, YPlatform::FileHandle::kRead));
}

std::unique_ptr<YStream> CreateReplacement(const YString& path, YString& temporaryPath) {
    // Beside the target, so that the final rename stays on one file system.
    temporaryPath = YString::Concat(path, YString::Printf(".%d-%u.tmp", int(getpid()), unsigned(++temporaryCounter)));
    return std::unique_ptr<YStream>(
        new HandleStream(temporaryPath, YPlatform::FileHandle::kWrite | YPlatform::FileHandle::kCreate));
}

void AbandonReplacement(std::unique_ptr<YStream>& stream, const YString& temporaryPath) noexcept {
    stream.reset();
    try {
        YPlatform::Remove(Utf8(temporaryPath));
    } catch (...) {
    }
}

void CommitReplacement(std::unique_ptr<YStream> stream, const YString& temporaryPath, const YString& path) {
    try {
        static_cast<HandleStream*>(stream.get())->Flush();
        static_cast<HandleStream*>(stream.get())->Close();
    } catch (...) {
        AbandonReplacement(stream, temporaryPath);
        throw;
    }
    stream.reset();
    const std::string target = Utf8(path);
    const std::string temporary = Utf8(temporaryPath);
    uint16_t mode = 0;
    if (YPlatform::GetFileMode(target, &mode) == 0)
        YPlatform::SetFileMode(temporary, mode);
    if (YPlatform::ReplaceFile(temporary, target) != 0) {
        YPlatform::Remove(temporary);
        ThrowWithPath(
            "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
            path, YException::kCannotCreate);
    }
}

}  // namespace YLibraryInternals
