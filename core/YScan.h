#pragma once

#include <atomic>

#include "core/YString.h"
#include "core/YTypes.h"

// Reads values back out of a text with a pattern of YFormat's kind:
// "{0},{1}" splits "12,34" into two fields. The pattern is matched against
// the input once, by Create; the text of each placeholder becomes a field.
// Extractors then take the fields in the order of their numbers.
//
// A field ends at the first input character equal to the pattern character
// that follows its placeholder, or at the first blank when that character is
// a blank or the pattern ends there. A blank in the pattern matches a run of
// blanks. Matching stops quietly at the first mismatch.
//
// GetCount tells how many placeholders were reached; an extractor whose field
// does not hold a number lowers it to that field's number, after which every
// extractor does nothing. A YScan is a handle on a shared body.
class YScan {
public:
    static constexpr int32 kMaxFields = 32;

    static YScan Create(const YString& pattern, const YString& input);

    YScan(const YScan& other);
    YScan& operator=(const YScan& other);
    ~YScan();

    int32 GetCount() const;

    YScan& NextInt(int32& out);
    YScan& NextUInt(uint32& out);
    YScan& NextShort(int16& out);
    YScan& NextUShort(uint16& out);
    YScan& NextByte(uint8& out);
    YScan& NextSignedByte(int8& out);
    YScan& NextInt64(int64& out);
    YScan& NextFloat(float& out);
    YScan& NextDouble(double& out);
    YScan& NextChar(char16& out);
    // The next field's text as it stands; nothing when no field remains.
    YScan& NextString(YString& out);

private:
    struct Field {
        YString text;
        uint8 flags = 0;  // bit 0: hexadecimal
    };
    struct Body {
        std::atomic<int32> references{1};
        Field fields[kMaxFields];
        YString input;
        int32 found = 0;
        int32 next = 0;
    };

    explicit YScan(Body* body) : body_(body) {}
    void Release();
    bool NextInteger(int64& value);
    bool NextFloating(double& value);

    Body* body_;
};
