#pragma once

#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"

// The one byte-stream interface. Files, memory, windows onto other streams,
// compression, ciphers, digests and sockets implement it; every reader and
// writer of a format takes a stream. Operations a class leaves out throw
// "Service \"{0}\" is not implemented." (code 1).
//
// Read contract: a Read returns fewer bytes than asked only when the data
// ends, and the end is no error (a Read at the end returns 0).
class YStream : public YObject {
public:
    // Origins of Seek.
    enum Origin : int32 { kBegin = 0, kCurrent = 1, kEnd = 2 };
    // Results of ReadLine.
    enum LineResult : int32 { kLineRead = 0, kLineBufferFull = 1, kLineNoData = 2 };

    YStream() {}
    virtual ~YStream();

    // The inner stream of a filter.
    virtual YStream* GetSubStream();
    // Writes count bytes at the position; a stream that cannot take them throws.
    virtual void Write(const void* data, int32 count);
    // Writes count zero bytes, in pieces of at most 1024.
    virtual void WriteFiller(int32 count);
    // Reads up to count bytes; returns the number read, 0 at the end.
    virtual int32 Read(void* data, int32 count);
    // Reads one line of 8-bit text into buffer (at most size - 1 bytes, then
    // a NUL); a CR is dropped, a LF or NUL ends the line and is not stored.
    // Returns kLineRead, kLineBufferFull (the line goes on) or kLineNoData.
    virtual int32 ReadLine(char* buffer, int32 size);
    // The UTF-8 form of the text, without terminator, in one Write.
    virtual void WriteString(const YString& text);
    // WriteString, then one line feed byte in a second Write.
    virtual void WriteLine(const YString& text);
    // Moves the position. The base can only move forward, by reading.
    virtual void Seek(int64 offset, int32 origin);
    virtual int64 GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    // Ends the stream at the position.
    virtual void Truncate();
    virtual int64 GetSize();
    virtual bool IsOpen();

    // The source text of an initialised byte array of the whole stream:
    // "unsigned char name[size] = {", then lines of bytesPerLine values
    // (decimal, or "0x" and two hexadecimal digits) after the indent, then
    // "};". A prefix, when given, comes first with a blank after it.
    YString DumpAsCArray(const YString& prefix, const YString& name, int32 bytesPerLine, bool hex,
                         const YString& indent);

    // Throws "Could not read required data from stream." (code 256).
    [[noreturn]] static void ThrowReadError();
    // Throws "Service \"{0}\" is not implemented." (code 1) with the phrase.
    [[noreturn]] static void ThrowNotImplemented(const char* phrase);
};
