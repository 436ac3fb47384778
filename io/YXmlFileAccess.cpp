#include "io/YXmlFileAccess.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YReadAheadStream.h"
#include "platform/YFileHandle.h"
#include "platform/YFileSystem.h"

namespace YLibraryInternals {

namespace {

std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

std::atomic<uint32> temporaryCounter{0};

}  // namespace

std::unique_ptr<YStream> OpenXmlFileForReading(const YString& path) {
    return std::unique_ptr<YStream>(new YFileStream(path, YFileStream::kRead));
}

std::unique_ptr<YStream> OpenXmlFileForLoading(const YString& path) {
    return std::unique_ptr<YStream>(new YReadAheadStream(OpenXmlFileForReading(path)));
}

std::unique_ptr<YStream> CreateReplacement(const YString& path, YString& temporaryPath) {
    // Beside the target, so that the final rename stays on one file system.
    temporaryPath = YString::Concat(YFile::GetAbsolutePath(path),
                                    YString::Printf(".%d-%u.tmp", int(getpid()), unsigned(++temporaryCounter)));
    // Nobody else may read it while it is written: it may replace a private
    // file. Its mode is given at the commit.
    return std::unique_ptr<YStream>(
        new YFileStream(temporaryPath, YFileStream::kWrite | YFileStream::kCreate | YFileStream::kPrivate));
}

void AbandonReplacement(std::unique_ptr<YStream>& stream, const YString& temporaryPath) noexcept {
    try {
        stream.reset();
    } catch (...) {
    }
    YPlatform::Remove(Utf8(temporaryPath));
}

void CommitReplacement(std::unique_ptr<YStream> stream, const YString& temporaryPath, const YString& path) {
    const YString absolute = YFile::GetAbsolutePath(path);
    const std::string target = Utf8(absolute);
    const std::string temporary = Utf8(temporaryPath);
    try {
        YFileStream* file = static_cast<YFileStream*>(stream.get());
        file->Flush();
        // A new file is made as the file layer makes one: 0644 less the
        // umask, which the private replacement did not take.
        YPlatform::KeptMode(target).GiveTo(file->Handle(), 0644 & ~YPlatform::ProcessUmask());
        file->Close();
    } catch (...) {
        AbandonReplacement(stream, temporaryPath);
        throw;
    }
    stream.reset();
    if (YPlatform::ReplaceFile(temporary, target) != 0) {
        YPlatform::Remove(temporary);
        throw YException(
            YString(),
            YFormat::Create(YTranslate("File \"{0}\" could not be created. Make sure there is no write-protected "
                                       "file already existing."))
                .Arg(absolute)
                .GetResult(),
            YException::kCannotCreate);
    }
}

}  // namespace YLibraryInternals
