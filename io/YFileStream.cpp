/*
 * Reads and writes files and the console as byte streams. One class works on a platform file
 * handle and remembers its 64-bit position; another works on a pair of C stdio handles, and the
 * console stream borrows that pair for standard input and output. In both file classes an open
 * first closes what was open, and an empty path reuses the stored one. Their reads, writes and
 * seeks need an open stream and report failures by throwing.
 */
#include "io/YFileStream.h"

#include <cerrno>
#include <climits>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "platform/YFileSystem.h"

using YFileSupport::Throw;
using YFileSupport::ToSystem;

namespace {

const char kCreateFailed[] =
    "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.";
const char kOpenFailed[] = "File \"{0}\" could not be open. Make sure it exists.";
const char kNotInitialized[] = "File stream is not initialized.";
const char kWriteFailed[] = "Error writing to file \"{0}\". Probably disk full.";
const char kReadFailed[] = "Error reading from file \"{0}\".";
const char kSeekFailed[] = "Could not perform file seek.";

[[noreturn]] void ThrowOpenFailure(const YString& path, uint8 flags) {
    Throw((flags & YFileStream::kCreate) ? kCreateFailed : kOpenFailed, path, YException::kCannotCreate);
}

}  // namespace

// --- YFileStream -----------------------------------------------------------

YFileStream::YFileStream() {}

YFileStream::YFileStream(const YString& path, uint8 flags) { Open(path, flags); }

YFileStream::~YFileStream() { handle_.Close(); }

void YFileStream::Open(const YString& path, uint8 flags) {
    // Close also sets the position to unknown, so a failure further down leaves no stale offset
    // behind.
    Close();
    if (path.Length() > 0) path_ = YFile::GetAbsolutePath(path);
    if (path_.Length() == 0) ThrowOpenFailure(path_, flags);
    // Other bits are dropped before the handle sees them: flags 22 (16 + 4 + 2) open as 6.
    const unsigned mode = flags & (kRead | kWrite | kCreate | kPrivate);
    if (handle_.Open(ToSystem(path_), mode) != 0) ThrowOpenFailure(path_, flags);
    int64_t size = 0;
    // The size itself is not used. A handle that cannot report one is refused here, because IsEnd
    // depends on it later.
    if (handle_.GetSize(&size) != 0) {
        handle_.Close();
        ThrowOpenFailure(path_, flags);
    }
    position_ = 0;
}

void YFileStream::OpenAppend(const YString& path) {
    try {
        // The write bit alone keeps the existing content. The position starts at 0 and Seek takes
        // it to the end, 120 for a file of 120 bytes.
        Open(path, kWrite);
        Seek(0, kEnd);
    } catch (YException&) {
        Open(path, kWrite | kCreate);
    }
}

void YFileStream::Close() {
    handle_.Close();
    position_ = -1;
}

bool YFileStream::IsOpen() { return handle_.IsOpen(); }

void YFileStream::CheckOpen() const {
    if (!handle_.IsOpen()) Throw(kNotInitialized, YException::kNotInitialized);
}

void YFileStream::ThrowReadFailure() const { Throw(kReadFailed, path_, YException::kDataFailure); }

void YFileStream::ThrowWriteFailure() const { Throw(kWriteFailed, path_, YException::kDataFailure); }

void YFileStream::Write(const void* data, int32 count) {
    CheckOpen();
    if (count <= 0) return;
    size_t done = 0;
    if (handle_.Write(data, static_cast<size_t>(count), &done) != 0) {
        // After a failure it is uncertain how far the handle moved, so the next GetPosition asks
        // the handle again.
        position_ = -1;
        ThrowWriteFailure();
    }
    // An unknown position must stay unknown: adding 10 written bytes to -1 would give 9, which
    // looks like a real offset.
    if (position_ >= 0) position_ += static_cast<int64>(done);
}

int32 YFileStream::Read(void* data, int32 count) {
    CheckOpen();
    if (count <= 0) return 0;
    size_t done = 0;
    if (handle_.Read(data, static_cast<size_t>(count), &done) != 0) {
        position_ = -1;
        ThrowReadFailure();
    }
    if (position_ >= 0) position_ += static_cast<int64>(done);
    // The cast cannot overflow, since at most count bytes were asked for.
    return static_cast<int32>(done);
}

void YFileStream::Seek(int64 offset, int32 origin) {
    CheckOpen();
    int64_t at = 0;
    if (handle_.Seek(offset, origin, &at) != 0) {
        position_ = -1;
        Throw(kSeekFailed, YException::kDataFailure);
    }
    // Takes the offset the handle reports instead of computing it: -10 from the end of a 100-byte
    // file stores 90.
    position_ = at;
}

int64 YFileStream::GetPosition() {
    CheckOpen();
    if (position_ >= 0) return position_;
    int64_t position = 0;
    if (handle_.GetPosition(&position) != 0) ThrowReadFailure();
    position_ = position;
    return position;
}

void YFileStream::Flush() {
    CheckOpen();
    if (handle_.Flush() != 0) ThrowWriteFailure();
}

// The size now, so that what this stream wrote counts.
bool YFileStream::IsEnd() { return GetPosition() >= GetSize(); }

void YFileStream::Truncate() {
    // GetPosition also does the open check. With the position at 40 in a 100-byte file, 40 bytes
    // remain and IsEnd then holds.
    const int64 position = GetPosition();
    if (handle_.SetSize(position) != 0) ThrowWriteFailure();
}

int64 YFileStream::GetSize() {
    CheckOpen();
    int64_t size = 0;
    if (handle_.GetSize(&size) != 0) ThrowReadFailure();
    return size;
}

// --- YStdFileStream --------------------------------------------------------

YStdFileStream::YStdFileStream() {}

YStdFileStream::YStdFileStream(const YString& path, uint8 flags) { Open(path, flags); }

// The base part is destroyed last, so a derived class that must keep its handles open has to null
// them in its own destructor.
YStdFileStream::~YStdFileStream() { YStdFileStream::Close(); }

void YStdFileStream::Open(const YString& path, uint8 flags) {
    Close();
    if (path.Length() > 0) path_ = path;
    if (path_.Length() == 0) {
        input_ = output_ = nullptr;
        ThrowOpenFailure(path_, flags);
    }
    // Flags 6 give "w+b", 3 gives "r+b" and 1 gives "rb"; 4 alone leaves the mode empty, which
    // counts as a failed open.
    const char* mode = "";
    if (flags & YFileStream::kWrite)
        mode = (flags & YFileStream::kCreate) ? "w+b" : "r+b";
    else if (flags & YFileStream::kRead)
        mode = "rb";
    FILE* file = nullptr;
    if (*mode == 0 || YPlatform::OpenStdioFile(ToSystem(path_), mode, &file) != 0)
        ThrowOpenFailure(path_, flags);
    input_ = output_ = file;
    // Resets what an earlier AttachHandles set, so that IsEnd compares position and size again.
    attached_ = false;
}

void YStdFileStream::OpenAppend(const YString& path) {
    try {
        Open(path, YFileStream::kWrite);
        Seek(0, kEnd);
    } catch (YException&) {
        Open(path, YFileStream::kWrite | YFileStream::kCreate);
    }
}

void YStdFileStream::AttachHandles(FILE* input, FILE* output) {
    path_.Clear();
    // Closes the previous handles, so the ones passed in must not be those the stream already
    // holds. The stream takes the new ones over: a later Close closes them.
    Close();
    input_ = input;
    output_ = output != nullptr ? output : input;
    attached_ = true;
}

void YStdFileStream::Close() {
    if (input_ != nullptr) std::fclose(input_);
    // For a file both members are the same FILE, which must be closed only once.
    if (output_ != nullptr && output_ != input_) std::fclose(output_);
    input_ = output_ = nullptr;
}

bool YStdFileStream::IsOpen() { return input_ != nullptr || output_ != nullptr; }

void YStdFileStream::CheckOpen() const {
    if (input_ == nullptr && output_ == nullptr) Throw(kNotInitialized, YException::kNotInitialized);
}

void YStdFileStream::ThrowReadFailure() const { Throw(kReadFailed, path_, YException::kDataFailure); }

void YStdFileStream::ThrowWriteFailure() const { Throw(kWriteFailed, path_, YException::kDataFailure); }

void YStdFileStream::Write(const void* data, int32 count) {
    CheckOpen();
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        // fwrite may take part of the data: if 60 of 100 bytes go out, the next round offers the
        // remaining 40. No progress, or no output handle, gives 0 and throws.
        const size_t written = output_ != nullptr ? std::fwrite(bytes, 1, static_cast<size_t>(count), output_) : 0;
        if (written == 0) ThrowWriteFailure();
        bytes += written;
        count -= static_cast<int32>(written);
    }
}

int32 YStdFileStream::Read(void* data, int32 count) {
    CheckOpen();
    if (count <= 0 || input_ == nullptr) return 0;
    const size_t got = std::fread(data, 1, static_cast<size_t>(count), input_);
    // A short count at the end of the file is a normal result; it throws only when the error flag
    // is set without the end flag.
    if (got < static_cast<size_t>(count) && std::ferror(input_) && !std::feof(input_)) ThrowReadFailure();
    return static_cast<int32>(got);
}

void YStdFileStream::Seek(int64 offset, int32 origin) {
    CheckOpen();
    // A 64-bit offset cut to 32 bits would land somewhere else in the file.
    if (input_ == nullptr || offset < INT32_MIN || offset > INT32_MAX ||
        std::fseek(input_, static_cast<long>(offset), origin) != 0)
        Throw(kSeekFailed, YException::kDataFailure);
}

int64 YStdFileStream::GetPosition() {
    CheckOpen();
    if (input_ == nullptr) return 0;
    const long position = std::ftell(input_);
    if (position < 0) ThrowReadFailure();
    return position;
}

void YStdFileStream::Flush() {
    CheckOpen();
    if (output_ != nullptr && std::fflush(output_) != 0) ThrowWriteFailure();
}

// The size now, so that what this stream wrote counts.
bool YStdFileStream::IsEnd() { return !attached_ && GetPosition() >= GetSize(); }

void YStdFileStream::Truncate() {
    // Read before the flush because both the cut and the final seek use it; ftell already counts
    // bytes that are still buffered.
    const int64 position = GetPosition();
    // What stdio still holds must reach the file before the cut, or it would
    // land behind it later.
    Flush();
    // The cut goes by the path, past the FILE, so stdio's buffer has to be settled on both sides
    // of it.
    if (YPlatform::SetFileSize(ToSystem(path_), position) != 0) ThrowWriteFailure();
    // Drops what stdio read ahead of the cut; the stream stays as it was.
    Seek(position, kBegin);
}

int64 YStdFileStream::GetSize() {
    CheckOpen();
    if (input_ == nullptr) return 0;
    const long saved = std::ftell(input_);
    // Measures by moving to the end and back. The seek also writes out pending output, so those
    // bytes are counted.
    if (saved < 0 || std::fseek(input_, 0, SEEK_END) != 0) ThrowReadFailure();
    const long size = std::ftell(input_);
    // Goes back before the result is checked, so a failed ftell does not leave the stream at the
    // end.
    std::fseek(input_, saved, SEEK_SET);
    if (size < 0) ThrowReadFailure();
    return size;
}

// --- YConsoleStream --------------------------------------------------------

YConsoleStream::YConsoleStream() {
    input_ = stdin;
    output_ = stdout;
}

// The base destructor runs next and would close stdin and stdout; with both members null it finds
// nothing to close.
YConsoleStream::~YConsoleStream() { input_ = output_ = nullptr; }

void YConsoleStream::Write(const void* data, int32 count) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int32 i = 0; i < count; ++i) std::putchar(bytes[i]);
}

int32 YConsoleStream::Read(void* data, int32 count) {
    unsigned char* bytes = static_cast<unsigned char*>(data);
    int32 stored = 0;
    while (stored < count) {
        // Kept as an int so that a byte 0xFF, returned as 255, differs from EOF.
        const int c = std::getchar();
        if (c == EOF) break;
        bytes[stored++] = static_cast<unsigned char>(c);
    }
    return stored;
}

void YConsoleStream::WriteString(const YString& text) {
    if (output_ == nullptr) return;
    std::fputs(ToSystem(text).c_str(), output_);
}

void YConsoleStream::WriteLine(const YString& text) {
    WriteString(text);
    if (output_ != nullptr) std::fputc('\n', output_);
}

// --- Helpers ---------------------------------------------------------------

void YRedirectConsole(const YString& path) {
    const std::string target = path.Length() > 0 ? ToSystem(path) : std::string("/dev/tty");
    std::fflush(stdout);
    // freopen reuses the same FILE object, so a console stream that holds stdout follows the
    // redirection.
    if (std::freopen(target.c_str(), "w", stdout) == nullptr)
        Throw(kCreateFailed, path.Length() > 0 ? path : YString("/dev/tty"), YException::kCannotCreate);
}

void YCopyFileToStream(const YString& path, YStream& target) {
    if (!YFile::Exists(path)) return;
    // If the copy throws, the destructor still closes the file.
    YFileStream file(path, YFileStream::kRead);
    YStreamCopyAll(file, target);
    file.Close();
}
