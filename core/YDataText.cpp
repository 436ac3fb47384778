/*
 * Turns bytes, byte counts and dotted quads into text, and reads dotted quads back. The quad
 * reader and the quad writer share one pattern, so the text of a quad reads back to the same
 * 32-bit value. The conversions keep no state between calls.
 */
#include "core/YDataText.h"

#include "core/YByteBuffer.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YScan.h"

namespace {
const char kHexDigits[] = "0123456789ABCDEF";
const char* const kQuad = "{0}.{1}.{2}.{3}";
}  // namespace

YString YByteBuffer::ToHex() const {
    YString text;
    if (size_ <= 0)
        return text;
    // The digits are written straight into the string's buffer, so room is made first and the
    // length is set once they are all in place.
    text.Reserve(2 * size_ + 1);
    char16* out = text.WritableChars();
    for (int32 i = 0; i < size_; ++i) {
        out[2 * i] = char16(kHexDigits[data_[i] >> 4]);
        out[2 * i + 1] = char16(kHexDigits[data_[i] & 0xF]);
    }
    text.SetLength(2 * size_);
    return text;
}

// A unit is left only from 2048 on, so the shown number keeps some precision: 2047 gives "2047 B"
// and 2048 gives "2 kB". Each division drops the remainder, so 3071 also gives "2 kB". GB is the
// last step.
YString YString::FromByteSize(int64 count) {
    const char* unit = " B";
    if (count > 2047) {
        count /= 1024;
        unit = " kB";
        if (count > 2047) {
            count /= 1024;
            unit = " MB";
            if (count > 2047) {
                count /= 1024;
                unit = " GB";
            }
        }
    }
    YString text = FromInt64(count, 10, 0, ' ');
    text.AppendText(unit);
    return text;
}

int32 YParseVersion(uint32& out, const YString& text) {
    int64 n[4] = {0, 0, 0, 0};
    try {
        YScan scan = YScan::Create(YString(kQuad), text);
        scan.NextInt64(n[0]).NextInt64(n[1]).NextInt64(n[2]).NextInt64(n[3]);
        if (scan.GetCount() != 4)
            return 1;
    } catch (const YException&) {
        return 1;  // a number beyond 64 bits
    }
    // A number that does not fit its byte would spill into its neighbour.
    for (int64 v : n)
        if (v < 0 || v > 255)
            return 1;
    out = uint32(n[0]) << 24 | uint32(n[1]) << 16 | uint32(n[2]) << 8 | uint32(n[3]);
    return 0;
}

YString YVersionToText(uint32 quad) {
    return YFormat::Create(YString(kQuad))
        .ArgUInt64(quad >> 24)
        .ArgUInt64((quad >> 16) & 0xFF)
        .ArgUInt64((quad >> 8) & 0xFF)
        .ArgUInt64(quad & 0xFF)
        .GetResult();
}
