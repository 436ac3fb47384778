/*
 * Converts between numbers and text. Integer parsing goes through ReadMagnitude and formatting
 * through IntegerText; both work on an unsigned 64-bit magnitude, with the sign handled apart from
 * it. Parsing stops at the first character that does not belong to the number and reports through
 * count how far it got, so trailing text is the caller's to judge. Floating-point values are left
 * to the C library.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YString.h"

namespace {

const char kDigits[] = "0123456789ABCDEF";
const int32 kMaxWidth = 63;

// Gives -1 for whatever is not a digit of the radix. In radix 12 'B' is 11 and accepted, while 'C'
// is 12 and refused.
int32 DigitValue(char16 c, int32 radix) {
    int32 d;
    if (c >= u'0' && c <= u'9') {
        d = c - u'0';
    } else if (radix == 10) {
        return -1;
    } else if (c >= u'A' && c <= u'F') {
        d = c - u'A' + 10;
    } else if (c >= u'a' && c <= u'f') {
        d = c - u'a' + 10;
    } else {
        return -1;
    }
    return d < radix ? d : -1;
}

void CheckRadix(int32 radix) {
    if (radix < 2 || radix > 16) {
        throw YException("", YFormat::Create("Radix {0} is not supported (2 to 16).").ArgInt64(radix).GetResult(),
                         YException::kInvalidArgument);
    }
}

[[noreturn]] void ThrowOverflow(const YString& text) {
    throw YException("", YFormat::Create("The number \"{0}\" is out of range.").Arg(text).GetResult(),
                     YException::kGeneral);
}

// Reads the digits at `from` into a magnitude; refuses one beyond 64 bits.
uint64 ReadMagnitude(const YString& text, int32 radix, int32& i) {
    uint64 magnitude = 0;
    bool overflow = false;
    const int32 n = text.Length();
    for (; i < n; ++i) {
        const int32 d = DigitValue(text[i], radix);
        if (d < 0) break;
        // Tests before multiplying, because the product itself would wrap. In radix 10,
        // 1844674407370955161 may still take a 5, which gives exactly UINT64_MAX, but not a 6. The
        // flag stays set, so later digits cannot hide an overflow.
        if (magnitude > (UINT64_MAX - static_cast<uint64>(d)) / static_cast<uint64>(radix)) overflow = true;
        magnitude = magnitude * static_cast<uint64>(radix) + static_cast<uint64>(d);
    }
    if (overflow) ThrowOverflow(text);
    return magnitude;
}

// Width counts digits without the sign, and the sign goes in front of the padding: -7 with width 3
// and pad '0' gives "-007". A number longer than width is not cut.
YString IntegerText(uint64 magnitude, bool negative, int8 radix, int8 width, char16 pad) {
    CheckRadix(radix);
    if (width > kMaxWidth) {
        throw YException("", YFormat::Create("Number width {0} is out of range (at most 63).").ArgInt64(width).GetResult(),
                         YException::kInvalidArgument);
    }
    // 64 binary digits or 63 pad characters, a sign and room to spare.
    char16 buffer[72];
    int32 start = 72;
    int32 written = 0;
    // Digits come out lowest first, so the buffer is filled from its end. The body runs at least
    // once, which makes zero come out as "0".
    do {
        buffer[--start] = static_cast<char16>(kDigits[magnitude % static_cast<uint64>(radix)]);
        magnitude /= static_cast<uint64>(radix);
        ++written;
    } while (magnitude != 0);
    while (written < width) {
        buffer[--start] = pad;
        ++written;
    }
    if (negative) buffer[--start] = u'-';
    YString text;
    text.AppendChars(buffer + start, 72 - start);
    return text;
}

}  // namespace

// The count includes the sign: "-12ab" gives -12 and 3, and a lone "-" gives 0 and 1. A leading
// '+' or blank is not a digit, so it ends the number at once with count 0.
int64 YString::ToInt64(const YString& text, int32 radix, int32* count) {
    CheckRadix(radix);
    int32 i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative) i = 1;
    const uint64 magnitude = ReadMagnitude(text, radix, i);
    if (count != nullptr) *count = i;
    if (negative) {
        // The negative range reaches one further than the positive, so a magnitude of 2^63 is
        // accepted here. Subtracting from 0 in unsigned arithmetic then yields INT64_MIN without
        // signed overflow.
        if (magnitude > static_cast<uint64>(INT64_MAX) + 1) ThrowOverflow(text);
        return static_cast<int64>(0 - magnitude);
    }
    if (magnitude > static_cast<uint64>(INT64_MAX)) ThrowOverflow(text);
    return static_cast<int64>(magnitude);
}

int64 YString::ParseDecimal(const YString& text, int32* count) { return ToInt64(text, 10, count); }

uint64 YString::ToUInt64(const YString& text, int32 radix, int32* count) {
    CheckRadix(radix);
    int32 i = 0;
    const uint64 magnitude = ReadMagnitude(text, radix, i);
    if (count != nullptr) *count = i;
    return magnitude;
}

YString YString::FromInt64(int64 value, int8 radix, int8 width, char16 pad) {
    // Negated after the cast to unsigned, since INT64_MIN has no positive counterpart in int64.
    const uint64 magnitude = value < 0 ? 0 - static_cast<uint64>(value) : static_cast<uint64>(value);
    return IntegerText(magnitude, value < 0, radix, width, pad);
}

YString YString::FromUInt64(uint64 value, int8 radix, int8 width, char16 pad) {
    return IntegerText(value, false, radix, width, pad);
}

YString YString::FromDouble(double value, int8 decimals) {
    if (decimals < 0 || decimals > 99) {
        throw YException("",
                         YFormat::Create("Number of decimals {0} is out of range (0 to 99).").ArgInt64(decimals).GetResult(),
                         YException::kInvalidArgument);
    }
    // Twelve decimals give "%.012f", the longest form: seven bytes with the terminator. The
    // leading zero does not alter the precision.
    char format[8];
    int32 n = 0;
    format[n++] = '%';
    format[n++] = '.';
    format[n++] = '0';
    if (decimals >= 10) format[n++] = static_cast<char>('0' + decimals / 10);
    format[n++] = static_cast<char>('0' + decimals % 10);
    format[n++] = 'f';
    format[n] = 0;
    return Printf(format, value);
}

YString YString::FromDouble2(double value) { return FromDouble(value, 2); }

YString YString::Printf(const char* format, ...) {
    char buffer[8192];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 8190 characters and still terminated. FromDouble stays far below
    // that, at about 410 characters for the largest double with 99 decimals.
    const int written = std::vsnprintf(buffer, 8191, format, args);
    va_end(args);
    if (written < 0) buffer[0] = 0;
    return FromText(buffer);
}

double YString::ToDouble(const YString& text, int32* count) {
    // Numbers are ASCII: the first character beyond it ends the number.
    std::string bytes;
    const int32 n = text.Length();
    bytes.reserve(static_cast<size_t>(n));
    for (int32 i = 0; i < n; ++i) {
        const char16 c = text[i];
        if (c == 0 || c >= 0x80) break;
        bytes.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    const double value = std::strtod(bytes.c_str(), &end);
    // One byte was copied per character, so the byte offset is also the character count. Blanks
    // that strtod skips are included: " 2.5kg" gives 2.5 and 4.
    if (count != nullptr) *count = static_cast<int32>(end - bytes.c_str());
    return end == bytes.c_str() ? 0.0 : value;
}
