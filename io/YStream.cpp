/*
 * Supplies the defaults of a byte stream: primitives such as Read and Write refuse by throwing,
 * and line reading, text writing and forward seeking are composed from them, so a class gets these
 * once it supplies the primitives they call. The static helpers and the copy functions go through
 * the virtual calls too, and nothing is buffered from one call to the next. Loops that stop at a
 * short Read rest on the Read contract: a class that returned fewer bytes before its end would
 * make copies and seeks stop early.
 */
#include "io/YStream.h"

#include <cstring>
#include <vector>

#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

YStream::~YStream() {}

void YStream::ThrowReadError() {
    throw YException("", YTranslate("Could not read required data from stream."), YException::kDataFailure);
}

void YStream::ThrowNotImplemented(const char* phrase) {
    throw YException("",
                     YFormat::Create(YTranslate("Service \"{0}\" is not implemented.")).ArgText(phrase).GetResult(),
                     YException::kNotImplemented);
}

YStream* YStream::GetSubStream() { ThrowNotImplemented("return substream"); }

void YStream::Write(const void*, int32) { ThrowNotImplemented("write to stream"); }

void YStream::WriteFiller(int32 count) {
    char zeros[1024];
    std::memset(zeros, 0, sizeof(zeros));
    // Nothing is written for a zero or negative count. For 2500 the pieces are 1024, 1024 and 452.
    while (count > 0) {
        const int32 piece = count < 1024 ? count : 1024;
        Write(zeros, piece);
        count -= piece;
    }
}

int32 YStream::Read(void*, int32) { ThrowNotImplemented("read from stream"); }

int32 YStream::ReadLine(char* buffer, int32 size) {
    // With room for one byte only the NUL fits; with size 0 or less the buffer is not touched.
    if (size <= 1) {
        if (size == 1) buffer[0] = 0;
        return kLineBufferFull;
    }
    int32 result = kLineNoData;
    int32 stored = 0;
    // One byte stays reserved for the NUL. With size 4 and the data abc followed by LF, three
    // characters fill the buffer, kLineBufferFull is returned and the LF stays unread, so the next
    // call returns kLineRead with an empty text.
    while (size - stored > 1) {
        char c;
        if (Read(&c, 1) < 1) {
            buffer[stored] = 0;
            // Still kLineNoData if no character was stored, even when CRs were dropped on the way;
            // a last line without LF gives kLineRead.
            return result;
        }
        if (c == 0 || c == '\n') {
            buffer[stored] = 0;
            return kLineRead;
        }
        if (c == '\r') continue;
        buffer[stored++] = c;
        result = kLineRead;
    }
    buffer[stored] = 0;
    return kLineBufferFull;
}

void YStream::WriteString(const YString& text) {
    const YSharedBuffer bytes = text.EncodeUtf8(false);
    Write(bytes.Data(), bytes.Size());
}

void YStream::WriteLine(const YString& text) {
    WriteString(text);
    const char lineFeed = '\n';
    Write(&lineFeed, 1);
}

void YStream::Seek(int64 offset, int32 origin) {
    int64 distance;
    switch (origin) {
    case kCurrent:
        distance = offset;
        break;
    case kEnd:
        // The target as a distance from the current position: with size 1000 and position 300, an
        // offset of -100 gives 600.
        distance = GetSize() + offset - GetPosition();
        break;
    case kBegin:
        distance = offset - GetPosition();
        break;
    default:
        throw YException("", "Invalid seek origin.", YException::kInvalidArgument);
    }
    // A distance of 0 passes, so seeking to the current position succeeds without a Read.
    if (distance < 0) ThrowNotImplemented("backward seek in a stream");
    char scratch[1024];
    while (distance > 0) {
        const int32 piece = distance < 1024 ? static_cast<int32>(distance) : 1024;
        const int32 got = Read(scratch, piece);
        distance -= piece;
        // The data ended before the target: the position stays at the end and the caller is not
        // told.
        if (got < piece) break;
    }
}

int64 YStream::GetPosition() { ThrowNotImplemented("get stream position"); }

void YStream::Flush() { ThrowNotImplemented("flush stream"); }

bool YStream::IsEnd() { ThrowNotImplemented("end of stream test"); }

void YStream::Truncate() { ThrowNotImplemented("truncate stream"); }

int64 YStream::GetSize() { ThrowNotImplemented("stream size detection"); }

bool YStream::IsOpen() { return true; }

// --- Helpers on any stream ---

int64 YStream::BytesLeft(YStream& s) {
    try {
        return s.GetSize() - s.GetPosition();
    } catch (const YException&) {
        // One of the two calls threw, as the base versions do; 0 is left to mean an empty rest.
        return -1;
    }
}

bool YStream::TryReadTextLine(YStream& s, YString& line) {
    line.Clear();
    char buffer[256];
    int32 result;
    do {
        result = s.ReadLine(buffer, sizeof(buffer));
        // Appended before the result is tested, so a partial last piece counts. At the end of the
        // data ReadLine has stored an empty text, so nothing stale is added.
        line.AppendText(buffer);
    } while (result == kLineBufferFull);
    // A last line of exactly 255 characters without LF gives kLineBufferFull and then kLineNoData;
    // the length test keeps it from being lost.
    return !(result == kLineNoData && line.Length() == 0);
}

YString YStream::ReadTextLine(YStream& s) {
    YString line;
    if (!TryReadTextLine(s, line)) {
        throw YException("", YTranslate("Could not load a line from stream."), YException::kDataFailure);
    }
    return line;
}

char16 YStream::ReadSignificantChar(YStream& s) {
    uint8 c;
    while (s.Read(&c, 1) >= 1) {
        if (c != 0 && c != '\r') return char16(c);
    }
    return 0;
}

void YStream::Rewind(YStream& s) { s.Seek(0, kBegin); }

void YStream::WriteBytes(YStream& s, uint8 value, int32 count) {
    uint8 area[256];
    std::memset(area, value, sizeof(area));
    while (count > 0) {
        const int32 piece = count < 256 ? count : 256;
        s.Write(area, piece);
        count -= piece;
    }
}

void YStream::PadTo512(YStream& s) {
    const int64 position = s.GetPosition();
    const int64 rest = position % 512;
    // At position 1000 the remainder is 488 and 24 bytes follow; at a multiple of 512 nothing is
    // written.
    if (rest != 0) WriteBytes(s, 0, static_cast<int32>(512 - rest));
}

void YStreamCopyAll(YStream& source, YStream& target) {
    uint8 area[4096];
    int32 got;
    do {
        got = source.Read(area, sizeof(area));
        // A source whose length is a multiple of 4096 needs one more Read, which returns 0 and
        // must not reach Write.
        if (got > 0) target.Write(area, got);
    } while (got == static_cast<int32>(sizeof(area)));
}

void YStreamCopyCount(YStream& source, YStream& target, int32 count) {
    uint8 area[4096];
    while (count > 0) {
        const int32 piece = count < 4096 ? count : 4096;
        const int32 got = source.Read(area, piece);
        if (got > 0) {
            target.Write(area, got);
            count -= got;
        }
        // Less than 4096 means either the last, smaller piece or the end of the data; both finish
        // the copy.
        if (got < 4096) break;
    }
}

void YStreamCopyAllLarge(YStream& source, YStream& target) {
    const int32 kPiece = 0x100000;
    // On the heap, since a local array of this size could exhaust a thread's stack.
    std::vector<uint8> area(kPiece);
    int32 got;
    do {
        got = source.Read(area.data(), kPiece);
        if (got > 0) target.Write(area.data(), got);
    } while (got == kPiece);
}
