#pragma once

#include "core/YByteBuffer.h"
#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YByteStream;
struct YTextReader;
struct YTextWriter;

namespace YEncoding {

// A text codec: turns bytes into strings and back, reads text line by line
// through a YTextReader and writes it through a buffering YTextWriter.
// Codecs hold no state; each is one process-wide instance that lives until
// exit and is shared by every thread. Users never create or delete them.
class Codec {
public:
    // The codec's name, as a borrowed literal.
    virtual YString GetName() = 0;
    // Decodes the bytes; a 0 byte (or unit) ends the text.
    virtual YString Decode(const YSharedBuffer& bytes) = 0;
    // Encodes the text into a new buffer, with one terminating 0 byte (or unit) when asked.
    virtual YSharedBuffer Encode(const YString& text, bool withTerminator) = 0;
    // Reads and checks the byte-order mark of the encoding, if it has one.
    virtual void ReadHeader(YByteStream& source);
    // Writes the byte-order mark of the encoding, if it has one.
    virtual void WriteHeader(YByteStream& target);
    // Reads the next line into line (without its CR and LF). True when a
    // line was delivered, false when the data ended with nothing read. An
    // error of the stream passes through.
    virtual bool ReadLine(YTextReader& reader, YString& line);
    // ReadLine, except that once the line holds atLeast characters it ends
    // early before the next character that is not a line end (never inside
    // a surrogate pair): whole is then false and the next call goes on with
    // the rest of the same line. Lets a long line be read in bounded pieces.
    // The default reads whole lines.
    virtual bool ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole);
    // Encodes the text into the writer's pending buffer.
    virtual void Write(YTextWriter& writer, const YString& text);
    // Write of the text followed by one line feed.
    virtual void WriteLine(YTextWriter& writer, const YString& text);

protected:
    Codec() {}
    ~Codec() {}
};

// Bytes are characters U+0000..U+00FF; encoding folds accented letters to
// their base letter and keeps the low 8 bits of every character.
class ASCIICodec : public Codec {
public:
    static ASCIICodec& Instance();

    YString GetName() override;
    YString Decode(const YSharedBuffer& bytes) override;
    YSharedBuffer Encode(const YString& text, bool withTerminator) override;
    bool ReadLine(YTextReader& reader, YString& line) override;
    bool ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) override;
    void Write(YTextWriter& writer, const YString& text) override;
};

// UTF-8 without byte-order mark; a decoded U+FEFF is dropped. Each malformed
// sequence decodes to one U+FFFD. Characters U+10FE01..U+10FEFF encode as
// the single raw byte of their low 8 bits.
class UTF8Codec : public Codec {
public:
    static UTF8Codec& Instance();

    YString GetName() override;
    YString Decode(const YSharedBuffer& bytes) override;
    YSharedBuffer Encode(const YString& text, bool withTerminator) override;
    bool ReadLine(YTextReader& reader, YString& line) override;
    bool ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) override;
    void Write(YTextWriter& writer, const YString& text) override;
};

// UTF-16 little-endian with the byte-order mark FF FE.
class UTF16Codec : public Codec {
public:
    static UTF16Codec& Instance();

    YString GetName() override;
    YString Decode(const YSharedBuffer& bytes) override;
    YSharedBuffer Encode(const YString& text, bool withTerminator) override;
    void ReadHeader(YByteStream& source) override;
    void WriteHeader(YByteStream& target) override;
    bool ReadLine(YTextReader& reader, YString& line) override;
    bool ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) override;
    void Write(YTextWriter& writer, const YString& text) override;
};

}  // namespace YEncoding

// Line reading of text from a stream through a codec. The buffer, filled and
// position survive between lines, so each line continues where the last one
// stopped and the codec may change between two lines without losing bytes.
struct YTextReader {
    YByteStream* source = nullptr;  // the stream given to Open
    YByteStream* stream = nullptr;  // the stream the codec reads from (the same)
    YByteBuffer buffer;         // its size is the block size of each read
    int32 filled = 0;           // valid bytes in the buffer
    int32 position = 0;         // next byte not yet consumed
    YEncoding::Codec* codec = nullptr;

    YTextReader() = default;
    YTextReader(const YTextReader&) = delete;
    YTextReader& operator=(const YTextReader&) = delete;

    // Binds the reader to the stream with the codec of the encoding label and
    // a read buffer of bufferSize bytes; the codec reads its header. Open and
    // SetEncoding live with the codec lookup (YEncoding::FindCodec).
    void Open(YByteStream& source, const YString& encoding, int32 bufferSize);
    // Replaces the codec; buffered bytes stay and no header is read.
    void SetEncoding(const YString& encoding);
    // The codec's ReadLine.
    bool ReadLine(YString& line);
    // The codec's ReadLinePart.
    bool ReadLinePart(YString& line, int32 atLeast, bool& whole);
};

// Buffered writing of text to a stream through a codec. Pending bytes go to
// the stream when the buffer overflows, on Flush, and when the writer is
// destroyed.
struct YTextWriter {
    static constexpr int32 kBufferSize = 1024;

    YByteStream* target = nullptr;  // the stream given to Open
    YByteStream* stream = nullptr;  // the stream the pending bytes go to (the same)
    YByteBuffer buffer;
    int32 used = 0;             // pending bytes at the start of the buffer
    YEncoding::Codec* codec = nullptr;

    YTextWriter() = default;
    YTextWriter(const YTextWriter&) = delete;
    YTextWriter& operator=(const YTextWriter&) = delete;
    // Flushes what is pending; an error of the stream is swallowed here.
    ~YTextWriter();

    // Binds the writer to the stream with the codec of the encoding label;
    // the codec writes its header. Lives with the codec lookup.
    void Open(YByteStream& target, const YString& encoding);
    void Write(const YString& text);
    void WriteLine(const YString& text);
    // Writes the pending bytes to the stream and detaches the writer: stream,
    // target and codec become null, the buffer stays.
    void Flush();
};
