#pragma once

#include <cstdio>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YStream.h"
#include "platform/YFileHandle.h"

// A file as a stream, with 64-bit positions and no buffering of its own.
// Open flags: 1 read, 2 write, 4 create (an existing file is replaced).
// Callers use 1 (read), 6 (create and write), 2 (write), 3 (read and write).
class YFileStream : public YStream {
public:
    enum : uint8 { kRead = 1, kWrite = 2, kCreate = 4, kPrivate = 8 };

    YFileStream();
    // Opens at once; a failed open throws out of the constructor.
    YFileStream(const YString& path, uint8 flags);
    ~YFileStream() override;

    // Closes first. A non-empty path is made absolute and stored; an empty
    // one reopens the stored path. Failure throws code 257 and leaves the
    // stream closed with the path stored.
    void Open(const YString& path, uint8 flags);
    // Opens an existing file for writing at its end, or creates it.
    void OpenAppend(const YString& path);

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;
    // origin 1 from the position, 2 from the end, anything else the start.
    void Seek(int64 offset, int32 origin) override;
    int64 GetPosition() override;
    void Flush() override;
    // The position has reached the file's size.
    bool IsEnd() override;
    // The file ends at the position.
    void Truncate() override;
    int64 GetSize() override;
    bool IsOpen() override;
    virtual void Close();

    // The absolute path; empty before the first open.
    const YString& Path() const { return path_; }
    // The open file, for copies that bypass the stream.
    const YPlatform::FileHandle& Handle() const { return handle_; }

protected:
    // "File stream is not initialized." (code 258) when closed.
    void CheckOpen() const;

private:
    [[noreturn]] void ThrowReadFailure() const;
    [[noreturn]] void ThrowWriteFailure() const;

    YString path_;
    YPlatform::FileHandle handle_;
    // Where the handle is, kept so that reading in blocks asks the system
    // once; -1 when unknown (after a failure).
    int64 position_ = -1;
};

// A file over C stdio with 32-bit positions: the base of the console stream.
// The input handle reads, tells and seeks; the output handle writes and
// flushes; for a file both are the same handle.
class YStdFileStream : public YStream {
public:
    YStdFileStream();
    YStdFileStream(const YString& path, uint8 flags);
    ~YStdFileStream() override;

    // Modes: with the write bit "w+b" (create bit) or "r+b"; else "rb" with
    // the read bit; nothing opens without either. The path is kept as given.
    void Open(const YString& path, uint8 flags);
    void OpenAppend(const YString& path);
    // Works on given handles instead of a file: the path is cleared, the
    // stream closed, the write handle defaults to the read handle, and the
    // stream never ends by position.
    void AttachHandles(FILE* input, FILE* output);

    void Write(const void* data, int32 count) override;
    int32 Read(void* data, int32 count) override;
    // The offset must fit 32 bits; origins 0, 1 and 2 only.
    void Seek(int64 offset, int32 origin) override;
    int64 GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    // Cuts the file at the position; the stream stays open as it was, at
    // the same position.
    void Truncate() override;
    int64 GetSize() override;
    bool IsOpen() override;
    virtual void Close();

    const YString& Path() const { return path_; }

protected:
    void CheckOpen() const;
    [[noreturn]] void ThrowWriteFailure() const;
    [[noreturn]] void ThrowReadFailure() const;

    YString path_;
    FILE* input_ = nullptr;
    FILE* output_ = nullptr;
    // Given handles have no size to end at.
    bool attached_ = false;
};

// The process's standard input and output as a stream. Destroying it leaves
// both standard handles open.
class YConsoleStream : public YStdFileStream {
public:
    YConsoleStream();
    ~YConsoleStream() override;

    // Byte by byte to the standard output.
    void Write(const void* data, int32 count) override;
    // Byte by byte from the standard input, up to its end.
    int32 Read(void* data, int32 count) override;
    // ReadLine is the stream interface's, byte by byte through Read: a CR is
    // dropped, a line longer than the buffer comes in pieces.
    void WriteString(const YString& text) override;
    void WriteLine(const YString& text) override;
};

// Sends the process's standard output to the file (created or replaced), or
// back to the terminal for the empty path.
void YRedirectConsole(const YString& path);

// Appends an existing file's content to target; a missing file adds nothing.
void YCopyFileToStream(const YString& path, YStream& target);
