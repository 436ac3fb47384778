/*
 * Converts between streams and plain text, hexadecimal digits and strings with a 16-bit count in
 * front. Counted strings are read through ReadBytes16, which has the whole block before a
 * ReadString16 variant decodes it, so a short read throws with the target text unchanged. Work
 * starts at the stream's current position, except where fromStart asks for a seek first. Formatted
 * output and the comparison of two streams use fixed local buffers.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YStream.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const int32 kMaxString16 = 0xFFFF;

[[noreturn]] void ThrowBadHexCharacter() {
    throw YException("", YTranslate("Invalid character to be converted to a number."), YException::kGeneral);
}

// Reads the little-endian 16-bit count of a String16 or a block.
int32 ReadCount16(YStream& s) {
    uint8 count[2];
    if (s.Read(count, 2) < 2) YStream::ThrowReadError();
    // The bytes 0x2C 0x01 give 44 + 256 = 300; the result lies in 0..65535.
    return count[0] | (count[1] << 8);
}

// The count and bytes of a String16, read whole.
YSharedBuffer ReadBytes16(YStream& s) {
    const int32 count = ReadCount16(s);
    YSharedBuffer bytes;
    bytes.Resize(count);
    // A count of 0 is a valid empty block and needs no Read.
    if (count > 0 && s.Read(bytes.Writable().Data(), count) < count) YStream::ThrowReadError();
    return bytes;
}

}  // namespace

YString YStream::ReadAllAsText(YStream& s, bool fromStart) {
    if (fromStart) s.Seek(0, kBegin);
    YString text;
    char area[256];
    int32 got;
    while ((got = s.Read(area, sizeof(area))) >= 1) {
        for (int32 i = 0; i < got; ++i) {
            // Done before RemoveControlChars, which would otherwise drop the NUL and join the
            // texts on both sides of it.
            if (area[i] == 0) area[i] = '\n';
        }
        text.AppendBytes(area, got);
    }
    text.RemoveControlChars();
    return text;
}

YString YStream::ReadAllAsHex(YStream& s, bool fromStart) {
    if (fromStart) s.Seek(0, kBegin);
    YString text;
    uint8 area[128];
    char digits[256];
    int32 got;
    while ((got = s.Read(area, sizeof(area))) > 0) {
        for (int32 i = 0; i < got; ++i) {
            // Each byte makes two digits, so 128 bytes fill the 256 characters exactly; 0xA7
            // becomes A7.
            digits[2 * i] = kHexDigits[area[i] >> 4];
            digits[2 * i + 1] = kHexDigits[area[i] & 15];
        }
        text.AppendBytes(digits, 2 * got);
    }
    return text;
}

uint8 YHexDigitValue(const char16& c) {
    if (c >= '0' && c <= '9') return static_cast<uint8>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<uint8>(c - 'a' + 10);
    ThrowBadHexCharacter();
}

void YHexToBytes(YByteBuffer& out, const YString& hex) {
    const int32 n = hex.Length();
    if (n % 2 != 0) throw YException("", "Invalid hexa buffer length.", YException::kGeneral);
    // Converted aside first, so a bad character leaves out as it was.
    YByteBuffer bytes;
    bytes.Resize(n / 2);
    for (int32 i = 0; i < n / 2; ++i) {
        // The high digit comes first: 3F gives 3 * 16 + 15 = 63.
        bytes.Data()[i] = static_cast<uint8>(YHexDigitValue(hex[2 * i]) << 4 | YHexDigitValue(hex[2 * i + 1]));
    }
    out = std::move(bytes);
}

// Converts and writes pair by pair, so a bad character throws after the bytes before it are
// already in the stream, whereas YHexToBytes converts the whole text before it hands anything
// over.
void YWriteHexAsBytes(YStream& s, const YString& hex) {
    const int32 pairs = hex.Length() / 2;
    for (int32 i = 0; i < pairs; ++i) {
        const uint8 b = static_cast<uint8>(YHexDigitValue(hex[2 * i]) << 4 | YHexDigitValue(hex[2 * i + 1]));
        s.Write(&b, 1);
    }
}

void YStream::WriteString16(const YString& text, YStream& s) {
    YSharedBuffer bytes = text.EncodeUtf8(false);
    if (bytes.Size() > kMaxString16) {
        // The longest prefix of whole characters whose encoding fits; the
        // encoded length never shrinks as the prefix grows.
        int32 low = 0, high = text.Length();
        // A prefix of low characters fits and one longer than high does not. This holds at the
        // start, as the empty prefix fits and the full text was just found too long.
        while (low < high) {
            // Rounded up so that low = mid makes progress: with low 4 and high 5, mid is 5, while
            // rounding down would give 4 without end.
            const int32 mid = low + (high - low + 1) / 2;
            if (text.Mid(0, mid).EncodeUtf8(false).Size() <= kMaxString16) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        bytes = text.Mid(0, low).EncodeUtf8(false);
    }
    const int32 n = bytes.Size();
    // n is at most 65535 by now, so two bytes hold it; 300 is stored as 0x2C 0x01.
    const uint8 count[2] = {static_cast<uint8>(n & 0xFF), static_cast<uint8>(n >> 8)};
    s.Write(count, 2);
    s.Write(bytes.Data(), n);
}

void YStream::ReadString16(YString& text, YStream& s) { text.AssignUtf8(ReadBytes16(s)); }

void YStream::ReadString16Utf16(YString& text, YStream& s) { text.AssignUTF16(ReadBytes16(s)); }

void YStream::ReadString16Ascii(YString& text, YStream& s) { text.AssignAscii(ReadBytes16(s)); }

void YStream::SkipBlock16(YStream& s) { s.Seek(ReadCount16(s), kCurrent); }

void YStream::Printf(YStream& s, const char* format, ...) {
    char area[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(area, sizeof(area) - 1, format, args);
    va_end(args);
    area[sizeof(area) - 1] = 0;
    // The length is measured because vsnprintf returns that of the uncut text, which can exceed
    // the buffer. A 0 byte printed by the format ends the output there.
    s.Write(area, static_cast<int32>(std::strlen(area)));
}

int32 YStream::Compare(YStream& a, YStream& b) {
    uint8 areaA[4096];
    uint8 areaB[4096];
    for (;;) {
        const int32 gotA = a.Read(areaA, sizeof(areaA));
        const int32 gotB = b.Read(areaB, sizeof(areaB));
        // One stream ended sooner, and the bytes of this chunk are not compared: with 10 and 7
        // bytes left the result is 3, whatever they hold.
        if (gotA != gotB) return gotA - gotB;
        const int32 r = gotA > 0 ? std::memcmp(areaA, areaB, static_cast<size_t>(gotA)) : 0;
        // An equal chunk that is not full means both have ended. Equal streams of a multiple of
        // 4096 bytes finish on a further pair of Reads that return 0.
        if (r != 0 || gotA < static_cast<int32>(sizeof(areaA))) return r;
    }
}
