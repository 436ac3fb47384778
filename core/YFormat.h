#pragma once

#include <atomic>
#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"

// Builds a text from a pattern with numbered placeholders ("{0}", "{1;02}",
// "{0;.2}", "{0x;02}") and arguments bound one after the other in the order
// of the placeholder numbers. The pattern is parsed once, by Create; each
// bound argument is inserted at its placeholder(s). Placeholders that never
// receive an argument contribute nothing to the result.
//
// Pattern grammar: "{{" and "}}" give one brace, "}c" gives c. A placeholder
// is "{" + an optional number (at most three characters, 0 to 31) + options up
// to "}": ' ' or '0' followed by a width of at most two characters sets the
// pad character and width of an integer, '.' + at most two characters the
// number of decimals of a double, '+' asks for a plus sign, 'x' for radix 16;
// any other character is skipped.
//
// A YFormat is a handle on a shared body; copies share it.
class YFormat {
public:
    static constexpr int32 kMaxPlaceholders = 32;

    static YFormat Create(const YString& pattern);

    YFormat(const YFormat& other);
    YFormat& operator=(const YFormat& other);
    ~YFormat();

    YFormat& Arg(const YString& text);
    YFormat& ArgText(const char* text);
    YFormat& ArgWide(const char16* text);
    YFormat& ArgChar(char16 c);
    YFormat& ArgInt64(int64 value);
    YFormat& ArgInt64Radix(int64 value, int8 radix);
    YFormat& ArgUInt64(uint64 value);
    YFormat& ArgUInt64Radix(uint64 value, int8 radix);
    YFormat& ArgDouble(double value);
    YFormat& ArgDoublePrecision(double value, int8 decimals);

    // The text built so far; shares the body's result text.
    YString GetResult() const;

private:
    struct Entry {
        uint8 flags = 0;  // bit 0: hexadecimal, bit 1: plus sign
        int8 width = 0;
        char pad = ' ';
        int8 precision = 4;
    };
    // One place in the result that receives the argument of `number`.
    // Occurrences are kept in pattern order, so a later occurrence always
    // stands after an earlier one, also when both are at the same position.
    struct Occurrence {
        int32 number;
        int32 position;
    };
    struct Body {
        std::atomic<int32> references{1};
        Entry entries[kMaxPlaceholders];
        std::vector<Occurrence> occurrences;
        YString result;
        int32 count = 0;
        int32 next = 0;
    };

    explicit YFormat(Body* body) : body_(body) {}
    void Release();
    const Entry* NextEntry() const;
    YFormat& Bind(const YString& text);

    Body* body_;
};
