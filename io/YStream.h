#pragma once

#include "core/YByteStream.h"
#include "core/YString.h"
#include "core/YTypes.h"

// The one byte-stream interface. Files, memory, windows onto other streams,
// compression, ciphers, digests and sockets implement it; every reader and
// writer of a format takes a stream. Operations a class leaves out throw
// "Service \"{0}\" is not implemented." (code 1).
//
// Read contract: a Read returns fewer bytes than asked only when the data
// ends, and the end is no error (a Read at the end returns 0).
class YStream : public YByteStream {
public:
    // Origins of Seek.
    enum Origin : int32 { kBegin = 0, kCurrent = 1, kEnd = 2 };
    // Results of ReadLine.
    enum LineResult : int32 { kLineRead = 0, kLineBufferFull = 1, kLineNoData = 2 };

    YStream() {}
    ~YStream() override;

    // The inner stream of a filter.
    virtual YStream* GetSubStream();
    // Writes count bytes at the position; a stream that cannot take them throws.
    void Write(const void* data, int32 count) override;
    // Writes count zero bytes, in pieces of at most 1024.
    virtual void WriteFiller(int32 count);
    // Reads up to count bytes; returns the number read, 0 at the end.
    int32 Read(void* data, int32 count) override;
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

    // --- Helpers on any stream ---
    // One text line through ReadLine with 256-byte pieces; false only when
    // the data has ended and nothing was read.
    static bool TryReadTextLine(YStream& s, YString& line);
    // TryReadTextLine; at the end throws "Could not load a line from stream."
    // (code 256). An empty line is no end.
    static YString ReadTextLine(YStream& s);
    // The next byte that is neither NUL nor CR, 0 when the data has ended.
    static char16 ReadSignificantChar(YStream& s);
    // Seek(0, kBegin).
    static void Rewind(YStream& s);
    // The bytes from the position to the end, or -1 where the stream cannot
    // tell. Readers check a length a header declares against it.
    static int64 BytesLeft(YStream& s);
    // Writes count bytes of value in pieces of at most 256.
    static void WriteBytes(YStream& s, uint8 value, int32 count);
    // Zero bytes up to the next multiple of 512 of the position.
    static void PadTo512(YStream& s);

    // --- Reading and conversion helpers ---
    // The 8-bit text of the rest of the stream (or all of it, fromStart): NUL
    // bytes become line feeds, then control characters other than line feed
    // and tab are removed.
    static YString ReadAllAsText(YStream& s, bool fromStart);
    // The rest of the stream (or all of it) as upper-case hexadecimal text.
    static YString ReadAllAsHex(YStream& s, bool fromStart);
    // [uint16 byte count, little-endian][UTF-8 bytes]. A text of more than
    // 65535 bytes is cut to the longest run of whole characters that fits.
    static void WriteString16(const YString& text, YStream& s);
    // Read such a string: the bytes as UTF-8, as UTF-16 units, or as 8-bit
    // characters, each up to the first 0. Data that ends before the count
    // of bytes is read throws the read error.
    static void ReadString16(YString& text, YStream& s);
    static void ReadString16Utf16(YString& text, YStream& s);
    static void ReadString16Ascii(YString& text, YStream& s);
    // Reads the count and seeks forward over the bytes.
    static void SkipBlock16(YStream& s);
    // printf into the stream; texts are cut after 8190 characters.
    static void Printf(YStream& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Compares the rest of two streams in chunks of 4096 bytes: 0 when equal,
    // the difference of the chunk sizes when one ends first, else the sign of
    // the first differing byte (unsigned).
    static int32 Compare(YStream& a, YStream& b);
};

class YByteBuffer;

// Copies all that source delivers to target, 4096 bytes at a time, until a
// Read returns less.
void YStreamCopyAll(YStream& source, YStream& target);
// Copies at most count bytes, 4096 at a time, until a Read returns less.
void YStreamCopyCount(YStream& source, YStream& target, int32 count);
// YStreamCopyAll with pieces of 1 MB.
void YStreamCopyAllLarge(YStream& source, YStream& target);

// The value of a hexadecimal digit in either case; any other character
// throws "Invalid character to be converted to a number." (code 0).
uint8 YHexDigitValue(const char16& c);
// Hexadecimal text to bytes; an odd length throws "Invalid hexa buffer length.".
void YHexToBytes(YByteBuffer& out, const YString& hex);
// Writes one byte per character pair of the text, each with its own Write;
// an odd last character is ignored.
void YWriteHexAsBytes(YStream& s, const YString& hex);
