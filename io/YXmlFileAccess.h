#pragma once

#include <memory>

#include "core/YString.h"
#include "io/YStream.h"

class YXmlItem;

// How the XML storage reaches files: opening for reading, and writing a file
// that replaces its target only once it is complete.
namespace YLibraryInternals {

// Opens an existing file for reading (flag 1).
std::unique_ptr<YStream> OpenXmlFileForReading(const YString& path);
// The same, read ahead in large blocks, for a load that only reads it
// through to its end.
std::unique_ptr<YStream> OpenXmlFileForLoading(const YString& path);

// Creates a temporary file beside `path`, lets `write` fill it, and puts it
// in the place of `path` in one step. When anything fails the temporary file
// is removed and `path` is left as it was.
template <class Write>
void ReplaceFileWith(const YString& path, Write write);

// The two halves of ReplaceFileWith.
std::unique_ptr<YStream> CreateReplacement(const YString& path, YString& temporaryPath);
void CommitReplacement(std::unique_ptr<YStream> stream, const YString& temporaryPath, const YString& path);
void AbandonReplacement(std::unique_ptr<YStream>& stream, const YString& temporaryPath) noexcept;

template <class Write>
void ReplaceFileWith(const YString& path, Write write) {
    YString temporaryPath;
    std::unique_ptr<YStream> stream = CreateReplacement(path, temporaryPath);
    try {
        write(*stream);
    } catch (...) {
        AbandonReplacement(stream, temporaryPath);
        throw;
    }
    CommitReplacement(std::move(stream), temporaryPath, path);
}

}  // namespace YLibraryInternals
