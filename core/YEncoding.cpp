#include "core/YEncoding.h"

#include <emmintrin.h>
#include <cstdio>
#include <vector>

#include "core/YByteStream.h"
#include "core/YException.h"
#include "core/YTranslation.h"

namespace {

const char16 kReplacement = 0xFFFD;
const char16 kByteOrderMark = 0xFEFF;

// The same failure as YStream::ThrowReadError.
[[noreturn]] void ThrowReadError() {
    throw YException("", YTranslate("Could not read required data from stream."), YException::kDataFailure);
}

void CheckReader(const YTextReader& reader, int32 minimumBuffer) {
    if (reader.stream == nullptr || reader.codec == nullptr) {
        throw YException("", "The text reader is not open.", YException::kNotInitialized);
    }
    if (reader.buffer.Size() < minimumBuffer) {
        throw YException("", "The read buffer of the text reader is too small.", YException::kInvalidArgument);
    }
}

void CheckWriter(const YTextWriter& writer) {
    if (writer.stream == nullptr) {
        throw YException("", "The text writer is not open.", YException::kNotInitialized);
    }
}

// Refills the reader's buffer once its bytes are used up; false at the end
// of the data. An error of the stream passes through.
bool Refill(YTextReader& reader) {
    YByteBuffer& buffer = reader.buffer;
    const int32 got = reader.stream->Read(buffer.Data(), buffer.Size());
    reader.position = 0;
    if (got <= 0) {
        reader.filled = 0;
        return false;
    }
    reader.filled = got < buffer.Size() ? got : buffer.Size();
    return true;
}

// Gathers a line in blocks of 64 characters, so that a long line costs one
// growth of the string per block.
// The end of the run of bytes from `from` that are below 0x80 and neither
// a line feed, a carriage return nor 0; sixteen bytes a step.
int32 AsciiRunEnd(const uint8* data, int32 from, int32 to) {
    int32 end = from;
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    while (to - end >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)),
                                          _mm_cmpeq_epi8(v, zero));
        // A byte from 0x80 up has its top bit set.
        const int mask = _mm_movemask_epi8(_mm_or_si128(stop, v));
        if (mask != 0)
            return end + __builtin_ctz(unsigned(mask));
        end += 16;
    }
    while (end < to && data[end] < 0x80 && data[end] != '\n' && data[end] != '\r' && data[end] != 0)
        ++end;
    return end;
}

class LineBuilder {
public:
    // A line whose body nobody else holds keeps it, so that reading line
    // after line allocates only when a line is longer than any before.
    explicit LineBuilder(YString& line) : line_(line) {
        if (line_.ReferenceCount() == 1)
            line_.SetLength(0);
        else
            line_.Clear();
    }

    void Put(char16 c) {
        block_[count_++] = c;
        if (count_ == kBlock) Flush();
    }
    void Put(const char16* chars, int32 n) {
        for (int32 i = 0; i < n; ++i) Put(chars[i]);
    }
    // Appends n bytes below 0x80, each as its character, in one step.
    void PutAscii(const uint8* bytes, int32 n) {
        Flush();
        const int32 length = line_.Length();
        line_.Reserve(length + n + 1);
        char16* out = line_.WritableChars() + length;
        for (int32 i = 0; i < n; ++i) out[i] = bytes[i];
        line_.SetLength(length + n);
    }
    int32 Length() const { return line_.Length() + count_; }
    // Appends what is gathered; true when the line holds any character.
    bool Flush() {
        if (count_ > 0) line_.AppendChars(block_, count_);
        count_ = 0;
        return line_.Length() > 0;
    }

private:
    static const int32 kBlock = 64;
    YString& line_;
    char16 block_[kBlock];
    int32 count_ = 0;
};

// UTF-8 decoding, one byte at a time. Each overlong form, encoded surrogate,
// value above U+10FFFF, stray byte or broken sequence gives one U+FFFD; the
// byte that breaks a sequence is handed back to be read again.
class Utf8Decoder {
public:
    bool Pending() const { return pending_ > 0; }

    // Decodes b into out (n characters, at most 2). Returns false when b
    // broke a pending sequence and must be fed again.
    bool Feed(uint8 b, char16* out, int32& n) {
        n = 0;
        if (pending_ > 0) {
            if ((b & 0xC0) != 0x80) {
                pending_ = 0;
                out[n++] = kReplacement;
                return false;
            }
            value_ = (value_ << 6) | (b & 0x3Fu);
            if (--pending_ == 0) Complete(out, n);
            return true;
        }
        if (b < 0x80) {
            out[n++] = b;
        } else if ((b & 0xE0) == 0xC0) {
            Start(b & 0x1Fu, 1, 0x80);
        } else if ((b & 0xF0) == 0xE0) {
            Start(b & 0x0Fu, 2, 0x800);
        } else if ((b & 0xF8) == 0xF0) {
            Start(b & 0x07u, 3, 0x10000);
        } else {
            out[n++] = kReplacement;
        }
        return true;
    }

    // The data ended: a sequence cut off gives one U+FFFD.
    void Finish(char16* out, int32& n) {
        n = 0;
        if (pending_ > 0) {
            pending_ = 0;
            out[n++] = kReplacement;
        }
    }

private:
    void Start(uint32 bits, int32 more, uint32 minimum) {
        value_ = bits;
        pending_ = more;
        minimum_ = minimum;
    }

    void Complete(char16* out, int32& n) {
        const uint32 v = value_;
        if (v < minimum_ || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) {
            out[n++] = kReplacement;
        } else if (v == kByteOrderMark) {
            // dropped wherever it stands
        } else if (v > 0xFFFF) {
            out[n++] = static_cast<char16>(0xD800 + ((v - 0x10000) >> 10));
            out[n++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
        } else {
            out[n++] = static_cast<char16>(v);
        }
    }

    uint32 value_ = 0;
    uint32 minimum_ = 0;
    int32 pending_ = 0;
};

// UTF-8 encoding of a whole text into a byte sink. A surrogate without its
// partner is dropped; the unit after it is encoded as usual.
template <class Sink>
void EncodeUtf8(const YString& text, Sink put, int32 from = 0, int32 to = -1) {
    auto encode = [&put](uint32 v) {
        if (v < 0x80) {
            put(static_cast<uint8>(v));
        } else if (v < 0x800) {
            put(static_cast<uint8>(0xC0 | (v >> 6)));
            put(static_cast<uint8>(0x80 | (v & 0x3F)));
        } else if (v <= 0xFFFF) {
            put(static_cast<uint8>(0xE0 | (v >> 12)));
            put(static_cast<uint8>(0x80 | ((v >> 6) & 0x3F)));
            put(static_cast<uint8>(0x80 | (v & 0x3F)));
        } else if (v >= 0x10FE01 && v <= 0x10FEFF) {
            put(static_cast<uint8>(v & 0xFF));  // a raw byte carried in the text
        } else {
            put(static_cast<uint8>(0xF0 | (v >> 18)));
            put(static_cast<uint8>(0x80 | ((v >> 12) & 0x3F)));
            put(static_cast<uint8>(0x80 | ((v >> 6) & 0x3F)));
            put(static_cast<uint8>(0x80 | (v & 0x3F)));
        }
    };
    uint32 high = 0;
    const int32 n = to < 0 ? text.Length() : to;
    for (int32 i = from; i < n; ++i) {
        const uint32 u = text[i];
        if (high != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                encode(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
                high = 0;
                continue;
            }
            high = 0;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) continue;
        if (u >= 0xD800 && u <= 0xDBFF) {
            high = u;
            continue;
        }
        encode(u);
    }
}

void FlushPending(YTextWriter& writer) {
    writer.stream->Write(writer.buffer.Data(), writer.used);
    writer.used = 0;
}

// Stores one byte in the writer's buffer, writing the buffer out first when
// it is full.
void PutByte(YTextWriter& writer, uint8 b) {
    if (writer.used >= writer.buffer.Size() && writer.used > 0) FlushPending(writer);
    if (writer.buffer.Size() < 1) {
        throw YException("", "The text writer has no buffer.", YException::kNotInitialized);
    }
    writer.buffer.Data()[writer.used++] = b;
}

// Stores one UTF-16 unit, low byte first; both bytes always go out together.
void PutUnit(YTextWriter& writer, char16 unit) {
    if (writer.used >= writer.buffer.Size() - 1 && writer.used > 0) FlushPending(writer);
    if (writer.buffer.Size() < 2) {
        throw YException("", "The text writer has no buffer.", YException::kNotInitialized);
    }
    writer.buffer.Data()[writer.used++] = static_cast<uint8>(unit & 0xFF);
    writer.buffer.Data()[writer.used++] = static_cast<uint8>(unit >> 8);
}

YSharedBuffer EncodeUtf16Units(const YString& text, bool withTerminator) {
    const int32 n = text.Length();
    YSharedBuffer bytes;
    bytes.Resize((n + (withTerminator ? 1 : 0)) * 2);
    uint8* out = bytes.Writable().Data();
    for (int32 i = 0; i < n; ++i) {
        const char16 u = text[i];
        out[2 * i] = static_cast<uint8>(u & 0xFF);
        out[2 * i + 1] = static_cast<uint8>(u >> 8);
    }
    if (withTerminator) {
        out[2 * n] = 0;
        out[2 * n + 1] = 0;
    }
    return bytes;
}

YSharedBuffer EncodeUtf8Bytes(const YString& text, bool withTerminator) {
    YSharedBuffer bytes;
    bytes.Resize(text.Length() * 3 + 1);  // the worst case, cut to size below
    uint8* out = bytes.Writable().Data();
    int32 used = 0;
    // Plain ASCII, the whole of most paths, goes across unchanged; the rest
    // from the first other character on.
    const int32 n = text.Length();
    if (const char16* chars = text.OwnedChars()) {
        while (used < n && chars[used] < 0x80) {
            out[used] = static_cast<uint8>(chars[used]);
            ++used;
        }
    } else if (const char* narrow = text.BorrowedText()) {
        while (used < n && static_cast<uint8>(narrow[used]) < 0x80) {
            out[used] = static_cast<uint8>(narrow[used]);
            ++used;
        }
    }
    EncodeUtf8(text, [&](uint8 b) { out[used++] = b; }, used);
    if (withTerminator) out[used++] = 0;
    bytes.Resize(used);
    return bytes;
}

}  // namespace

namespace YEncoding {

// --- Codec defaults ---

void Codec::ReadHeader(YByteStream&) {}

void Codec::WriteHeader(YByteStream&) {}

bool Codec::ReadLine(YTextReader& reader, YString& line) {
    CheckReader(reader, 1);
    std::vector<uint8> bytes;
    bool terminated = false;
    for (;;) {
        if (reader.position >= reader.filled && !Refill(reader)) break;
        const uint8 b = reader.buffer.Data()[reader.position++];
        if (b == 0 || b == '\n') {
            terminated = true;
            break;
        }
        if (b != '\r') bytes.push_back(b);
    }
    YSharedBuffer gathered;
    gathered.Resize(static_cast<int32>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) gathered.Writable().Data()[i] = bytes[i];
    line = Decode(gathered);
    return terminated || line.Length() > 0;
}

bool Codec::ReadLinePart(YTextReader& reader, YString& line, int32, bool& whole) {
    whole = true;
    return ReadLine(reader, line);
}

void Codec::Write(YTextWriter& writer, const YString& text) {
    CheckWriter(writer);
    const YSharedBuffer bytes = Encode(text, false);
    if (writer.used > 0) FlushPending(writer);
    writer.stream->Write(bytes.Data(), bytes.Size());
}

void Codec::WriteLine(YTextWriter& writer, const YString& text) {
    YString withLineFeed(text);
    withLineFeed.AppendNewline();
    Write(writer, withLineFeed);
}

// --- ASCII ---

ASCIICodec& ASCIICodec::Instance() {
    static ASCIICodec codec;
    return codec;
}

YString ASCIICodec::GetName() { return "ascii"; }

YString ASCIICodec::Decode(const YSharedBuffer& bytes) {
    const uint8* data = bytes.Data();
    const int32 size = bytes.Size();
    int32 n = 0;
    while (n < size && data[n] != 0) ++n;
    YString text;
    text.Reserve(n + 1);
    char16* out = text.WritableChars();
    for (int32 i = 0; i < n; ++i) out[i] = data[i];
    text.SetLength(n);
    return text;
}

YSharedBuffer ASCIICodec::Encode(const YString& text, bool withTerminator) { return text.EncodeAscii(withTerminator); }

bool ASCIICodec::ReadLine(YTextReader& reader, YString& line) {
    bool whole;
    return ReadLinePart(reader, line, 0x7FFFFFFF, whole);
}

bool ASCIICodec::ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) {
    whole = true;
    CheckReader(reader, 1);
    LineBuilder builder(line);
    for (;;) {
        if (reader.position >= reader.filled && !Refill(reader)) return builder.Flush();
        const uint8 b = reader.buffer.Data()[reader.position];
        if (b != 0 && b != '\n' && b != '\r' && builder.Length() >= atLeast) {
            whole = false;
            builder.Flush();
            return true;
        }
        ++reader.position;
        if (b == 0 || b == '\n') {
            builder.Flush();
            return true;
        }
        if (b != '\r') builder.Put(b);
    }
}

void ASCIICodec::Write(YTextWriter& writer, const YString& text) {
    CheckWriter(writer);
    const int32 n = text.Length();
    for (int32 i = 0; i < n; ++i) PutByte(writer, static_cast<uint8>(text[i] & 0xFF));
}

// --- UTF-8 ---

UTF8Codec& UTF8Codec::Instance() {
    static UTF8Codec codec;
    return codec;
}

YString UTF8Codec::GetName() { return "utf8"; }

YString UTF8Codec::Decode(const YSharedBuffer& bytes) {
    const uint8* data = bytes.Data();
    const int32 size = bytes.Size();
    YString text;
    LineBuilder builder(text);
    Utf8Decoder decoder;
    char16 out[2];
    int32 n;
    int32 i = 0;
    while (i < size) {
        const uint8 b = data[i];
        if (b == 0 && !decoder.Pending()) break;
        if (decoder.Feed(b, out, n)) ++i;
        builder.Put(out, n);
    }
    if (i >= size) {
        decoder.Finish(out, n);
        builder.Put(out, n);
    }
    builder.Flush();
    return text;
}

YSharedBuffer UTF8Codec::Encode(const YString& text, bool withTerminator) {
    return EncodeUtf8Bytes(text, withTerminator);
}

bool UTF8Codec::ReadLine(YTextReader& reader, YString& line) {
    bool whole;
    return ReadLinePart(reader, line, 0x7FFFFFFF, whole);
}

bool UTF8Codec::ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) {
    whole = true;
    CheckReader(reader, 1);
    LineBuilder builder(line);
    Utf8Decoder decoder;
    char16 out[2];
    int32 n;
    for (;;) {
        if (reader.position >= reader.filled && !Refill(reader)) {
            decoder.Finish(out, n);
            builder.Put(out, n);
            return builder.Flush();
        }
        const uint8* data = reader.buffer.Data();
        const uint8 b = data[reader.position];
        if (!decoder.Pending()) {
            // Between two characters: a long line may end here.
            if (builder.Length() >= atLeast && b != 0 && b != '\n' && b != '\r') {
                whole = false;
                builder.Flush();
                return true;
            }
            // Plain ASCII goes over in runs, without the decoder.
            int32 end = AsciiRunEnd(data, reader.position, reader.filled);
            if (end > reader.position) {
                const int32 room = atLeast - builder.Length();
                if (end - reader.position > room) end = reader.position + room;
                builder.PutAscii(data + reader.position, end - reader.position);
                reader.position = end;
                continue;
            }
            if (b == 0 || b == '\n') {
                ++reader.position;
                builder.Flush();
                return true;
            }
            if (b == '\r') {
                ++reader.position;
                continue;
            }
        }
        if (decoder.Feed(b, out, n)) ++reader.position;
        builder.Put(out, n);
    }
}

void UTF8Codec::Write(YTextWriter& writer, const YString& text) {
    CheckWriter(writer);
    const int32 n = text.Length();
    int32 i = 0;
    while (i < n) {
        // An ASCII character is its own byte, whatever stands around it, so
        // runs of them go into the buffer directly.
        int32 j = i;
        while (j < n && text[j] < 0x80) ++j;
        while (i < j) {
            if (writer.used >= writer.buffer.Size()) {
                PutByte(writer, static_cast<uint8>(text[i++]));
                continue;
            }
            const int32 room = writer.buffer.Size() - writer.used;
            const int32 m = j - i < room ? j - i : room;
            uint8* out = writer.buffer.Data() + writer.used;
            for (int32 k = 0; k < m; ++k) out[k] = static_cast<uint8>(text[i + k]);
            writer.used += m;
            i += m;
        }
        int32 k = j;
        while (k < n && text[k] >= 0x80) ++k;
        if (k > j) EncodeUtf8(text, [&writer](uint8 b) { PutByte(writer, b); }, j, k);
        i = k;
    }
}

// --- UTF-16 ---

UTF16Codec& UTF16Codec::Instance() {
    static UTF16Codec codec;
    return codec;
}

YString UTF16Codec::GetName() { return "utf16"; }

YString UTF16Codec::Decode(const YSharedBuffer& bytes) {
    const uint8* data = bytes.Data();
    const int32 units = bytes.Size() / 2;
    int32 n = 0;
    while (n < units && (data[2 * n] | data[2 * n + 1]) != 0) ++n;
    YString text;
    text.Reserve(n + 1);
    char16* out = text.WritableChars();
    for (int32 i = 0; i < n; ++i) out[i] = static_cast<char16>(data[2 * i] | (data[2 * i + 1] << 8));
    text.SetLength(n);
    return text;
}

YSharedBuffer UTF16Codec::Encode(const YString& text, bool withTerminator) {
    return EncodeUtf16Units(text, withTerminator);
}

void UTF16Codec::ReadHeader(YByteStream& source) {
    uint8 mark[2];
    for (int32 i = 0; i < 2; ++i) {
        if (source.Read(&mark[i], 1) != 1) ThrowReadError();
    }
    if (mark[0] != 0xFF || mark[1] != 0xFE) {
        throw YException("", YTranslate("The text does not begin with the UTF-16 byte-order mark FF FE."),
                         YException::kGeneral);
    }
}

void UTF16Codec::WriteHeader(YByteStream& target) {
    const uint8 first = 0xFF;
    const uint8 second = 0xFE;
    target.Write(&first, 1);
    target.Write(&second, 1);
}

bool UTF16Codec::ReadLine(YTextReader& reader, YString& line) {
    bool whole;
    return ReadLinePart(reader, line, 0x7FFFFFFF, whole);
}

bool UTF16Codec::ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) {
    whole = true;
    CheckReader(reader, 2);
    LineBuilder builder(line);
    for (;;) {
        if (reader.filled - reader.position < 2) {
            // Keep the odd byte of a unit that the last read cut in two.
            uint8* data = reader.buffer.Data();
            const int32 leftover = reader.filled > reader.position ? reader.filled - reader.position : 0;
            if (leftover > 0) data[0] = data[reader.position];
            const int32 got = reader.stream->Read(data + leftover, reader.buffer.Size() - leftover);
            reader.position = 0;
            if (got <= 0) {
                reader.filled = leftover;
                return builder.Flush();
            }
            const int32 room = reader.buffer.Size() - leftover;
            reader.filled = leftover + (got < room ? got : room);
            continue;
        }
        const uint8* data = reader.buffer.Data() + reader.position;
        const char16 unit = static_cast<char16>(data[0] | (data[1] << 8));
        // A low surrogate stays with the high one before it.
        if (unit != 0 && unit != 10 && unit != 13 && (unit < 0xDC00 || unit > 0xDFFF) && builder.Length() >= atLeast) {
            whole = false;
            builder.Flush();
            return true;
        }
        reader.position += 2;
        if (unit == 13) continue;
        if (unit == 0 || unit == 10) {
            builder.Flush();
            return true;
        }
        builder.Put(unit);
    }
}

void UTF16Codec::Write(YTextWriter& writer, const YString& text) {
    CheckWriter(writer);
    const int32 n = text.Length();
    for (int32 i = 0; i < n; ++i) PutUnit(writer, text[i]);
}

}  // namespace YEncoding

// --- Reader and writer ---

bool YTextReader::ReadLine(YString& line) {
    if (codec == nullptr) throw YException("", "The text reader is not open.", YException::kNotInitialized);
    return codec->ReadLine(*this, line);
}

bool YTextReader::ReadLinePart(YString& line, int32 atLeast, bool& whole) {
    if (codec == nullptr) throw YException("", "The text reader is not open.", YException::kNotInitialized);
    return codec->ReadLinePart(*this, line, atLeast, whole);
}

YTextWriter::~YTextWriter() {
    try {
        if (stream != nullptr && used > 0) Flush();
    } catch (...) {
        // A destructor cannot report the failure; the bytes are lost.
    }
}

void YTextWriter::Write(const YString& text) {
    if (codec == nullptr) throw YException("", "The text writer is not open.", YException::kNotInitialized);
    codec->Write(*this, text);
}

void YTextWriter::WriteLine(const YString& text) {
    if (codec == nullptr) throw YException("", "The text writer is not open.", YException::kNotInitialized);
    codec->WriteLine(*this, text);
}

void YTextWriter::Flush() {
    if (used > 0) {
        CheckWriter(*this);
        FlushPending(*this);
    }
    stream = nullptr;
    target = nullptr;
    codec = nullptr;
}

// --- String conversions ---

YSharedBuffer YString::ToUtf8(bool withTerminator) const {
    if (IsBorrowed()) {
        // A literal's bytes are taken as UTF-8 already and lent as they are.
        YSharedBuffer bytes;
        bytes.Writable().Attach(reinterpret_cast<uint8*>(const_cast<char*>(BorrowedText())),
                                Length() + (withTerminator ? 1 : 0));
        return bytes;
    }
    return EncodeUtf8(withTerminator);
}

YSharedBuffer YString::EncodeUtf8(bool withTerminator) const { return EncodeUtf8Bytes(*this, withTerminator); }

YSharedBuffer YString::ToUtf16(bool withTerminator) const {
    if (IsBorrowed()) return EncodeUtf16(withTerminator);
    // Lends the string's own characters: valid while the string lives unchanged.
    YSharedBuffer bytes;
    bytes.Writable().Attach(reinterpret_cast<uint8*>(const_cast<char16*>(OwnedChars())),
                            (Length() + (withTerminator ? 1 : 0)) * 2);
    return bytes;
}

YSharedBuffer YString::EncodeUtf16(bool withTerminator) const { return EncodeUtf16Units(*this, withTerminator); }

void YString::AssignUtf8(const YSharedBuffer& bytes) { *this = YEncoding::UTF8Codec::Instance().Decode(bytes); }

void YString::Print() const {
    const YSharedBuffer bytes = ToUtf8(true);
    std::puts(reinterpret_cast<const char*>(bytes.Data()));
}

namespace {

// Writes [uint16 n, little-endian][n bytes]; a text longer than a 16-bit
// count can describe is refused before anything is written.
void WriteCounted(YByteStream& stream, const YSharedBuffer& bytes) {
    const int32 n = bytes.Size();
    if (n > 0xFFFF) {
        throw YException("",
                         YTranslate("The text is too long to be written with a 16-bit length (65535 bytes at most)."),
                         YException::kInvalidArgument);
    }
    const uint8 count[2] = {static_cast<uint8>(n & 0xFF), static_cast<uint8>(n >> 8)};
    stream.Write(count, 2);
    if (n > 0) stream.Write(bytes.Data(), n);
}

}  // namespace

void YString::WriteCountedAscii(YByteStream& stream) const { WriteCounted(stream, ToAscii(false)); }

void YString::WriteCountedUtf16(YByteStream& stream) const { WriteCounted(stream, EncodeUtf16(false)); }
