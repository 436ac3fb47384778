// The fixed text forms of dates and times and their readings.
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YScan.h"
#include "core/YTranslation.h"

namespace {

// The patterns number their places by the order in which the values are bound, largest unit first.
// Several of them serve for reading as well as writing, so changing one changes what the matching
// Parse accepts.
const char* const kCompactDateTime = "{0:04}{1:02}{2:02} {3:02}{4:02}{5:02}";
const char* const kCompactDateTimeUnderscores = "{0:04}_{1:02}_{2:02} {3:02}_{4:02}_{5:02}";
const char* const kCompactDate = "{0:04}{1:02}{2:02}";
const char* const kDate = "{0:04}-{1:02}-{2:02}";
const char* const kCompactTime = "{0:02}{1:02}{2:02}";
const char* const kTimeWithFraction = "{0:02}:{1:02}:{2:02}.{3}";
const char* const kTime = "{0:02}:{1:02}:{2:02}";
// The year is still bound first, as {0}, although it stands last in the text; this lets DateText
// use one binding order for all date patterns.
const char* const kDateDMY = "{2}.{1}.{0}";
const char* const kHMS = "{0}:{1;02}:{2;02}";

// Byte fields are bound as signed 8-bit values.
inline int64 Byte(uint8 v) { return int8(v); }

YString DateText(const char* pattern, const YDate& d) {
    return YFormat::Create(YString(pattern))
        .ArgInt64(d.year)
        .ArgInt64(Byte(d.month))
        .ArgInt64(Byte(d.day))
        .GetResult();
}

// The microseconds are bound for each pattern, but only kTimeWithFraction has a place {3} that
// shows them.
YString TimeText(const char* pattern, const YTime& t) {
    return YFormat::Create(YString(pattern))
        .ArgInt64(Byte(t.hour))
        .ArgInt64(Byte(t.minute))
        .ArgInt64(Byte(t.second))
        .ArgInt64(t.microsecond)
        .GetResult();
}

// Covers tabs, line ends and other control characters as well as the space.
inline bool IsBlank(char16 c) { return c <= 32; }

// Reads fixed-width decimal fields; a field that does not begin with a digit
// stores 0 and ends the reading, a missing field keeps its value.
int32 ReadFixed(const YString& text, const int32* widths, int32 fields, int32* values) {
    int32 at = 0;
    for (int32 i = 0; i < fields; ++i) {
        // The text ended at a field boundary: the remaining values keep what the caller put there.
        if (at >= text.Length())
            return i;
        int32 consumed = 0;
        const int64 value = YString::ToInt64(text.Mid(at, widths[i]), 10, &consumed);
        values[i] = consumed > 0 ? int32(value) : 0;
        if (consumed == 0)
            return i;
        // Moves by the full width even if fewer characters were digits, so later fields stay in
        // their columns. "20240131" with widths 4, 2, 2 is read at 0, 4 and 6.
        at += widths[i];
    }
    return fields;
}

}  // namespace

YString YDate::ToText() const { return DateText(kDate, *this); }
YString YDate::ToCompactText() const { return DateText(kCompactDate, *this); }
YString YDate::ToTextDMY() const { return DateText(kDateDMY, *this); }

YString YTime::ToText(bool withFraction) const {
    return TimeText(withFraction ? kTimeWithFraction : kTime, *this);
}

YString YTime::ToCompactText() const { return TimeText(kCompactTime, *this); }

// The bytes are widened as signed, as in TimeText; values up to 127 are unchanged.
YString YTime::ToTextHMS() const { return ToTextHMS(int8(hour), int8(minute), int8(second)); }

YString YTime::ToTextHMS(int32 hours, int32 minutes, int32 seconds) {
    return YFormat::Create(YString(kHMS)).ArgInt64(hours).ArgInt64(minutes).ArgInt64(seconds).GetResult();
}

// For 93784, the division by 3600 gives 26 hours, the remainder 184 gives 3 minutes, and 93784 %
// 60 gives 4 seconds.
YString YTime::DurationToText(int64 seconds) {
    return YFormat::Create(YString(kHMS))
        .ArgInt64(seconds / 3600)
        .ArgInt64((seconds % 3600) / 60)
        .ArgInt64(seconds % 60)
        .GetResult();
}

YString YDateTime::ToText() const {
    // The base must be named: a plain ToText() here would call this method again without end.
    YString text = YDate::ToText();
    text.AppendText(" ");
    // The fraction is left out, so reading this text back gives 0 microseconds.
    text.Append(YTime::ToText(false));
    return text;
}

YString YDateTime::ToCompactText(bool withUnderscores) const {
    return YFormat::Create(YString(withUnderscores ? kCompactDateTimeUnderscores : kCompactDateTime))
        .ArgInt64(year)
        .ArgInt64(Byte(month))
        .ArgInt64(Byte(day))
        .ArgInt64(Byte(hour))
        .ArgInt64(Byte(minute))
        .ArgInt64(Byte(second))
        .GetResult();
}

YString YDateTime::ToTextDMY() const {
    YString text = YDate::ToTextDMY();
    text.AppendText(" ");
    text.Append(YTime::ToTextHMS());
    return text;
}

YDate YDate::Parse(const YString& text) {
    YDate date;
    try {
        YScan::Create(YString(kDate), text).NextShort(date.year).NextByte(date.month).NextByte(date.day);
    } catch (const YException&) {
        // A number beyond 64 bits: the fields read before it stay.
    }
    return date;
}

YDate YDate::ParseCompact(const YString& text) {
    YDate date;
    const int32 widths[3] = {4, 2, 2};
    // Preset to the default date, so a text that stops early keeps the rest: "2024" gives
    // 2024-01-01. A field that is present but not a number becomes 0 instead, so "2024xx31" gives
    // month 0 and leaves the day at 1.
    int32 values[3] = {date.year, date.month, date.day};
    ReadFixed(text, widths, 3, values);
    date.year = int16(values[0]);
    date.month = uint8(values[1]);
    date.day = uint8(values[2]);
    return date;
}

YDate YDate::ParseDMY(const YString& text) {
    int32 year = 0, month = 0, day = 0;
    YScan scan = YScan::Create(YString(kDateDMY), text);
    // Stays false if the scan throws, so an oversized number and a missing one end in the same
    // exception below. Only the presence of the three numbers is checked, not whether they name a
    // day of the calendar.
    bool complete = false;
    try {
        scan.NextInt(year).NextInt(month).NextInt(day);
        complete = scan.GetCount() == 3;
    } catch (const YException&) {
    }
    if (!complete)
        throw YException(YString(), YTranslate(YString("Not a valid date string."), YString()), 0);
    YDate date;
    date.year = int16(year);
    date.month = uint8(month);
    date.day = uint8(day);
    return date;
}

YTime YTime::Parse(const YString& text) {
    YTime time;
    try {
        // The pattern with the fraction serves both forms: "09:05:07" simply leaves the
        // microseconds at 0.
        YScan::Create(YString(kTimeWithFraction), text)
            .NextByte(time.hour)
            .NextByte(time.minute)
            .NextByte(time.second)
            .NextInt(time.microsecond);
    } catch (const YException&) {
        // A number beyond 64 bits: the fields read before it stay.
    }
    return time;
}

YTime YTime::ParseCompact(const YString& text) {
    YTime time;
    const int32 widths[3] = {2, 2, 2};
    int32 values[3] = {0, 0, 0};
    ReadFixed(text, widths, 3, values);
    time.hour = uint8(values[0]);
    time.minute = uint8(values[1]);
    time.second = uint8(values[2]);
    return time;
}

YTime YTime::ParseHMS(const YString& text) {
    // Read into wide temporaries and copied only as far as the count of fields found: "9:05" finds
    // two and gives 9:05:00.
    int32 values[3] = {0, 0, 0};
    YScan scan = YScan::Create(YString(kHMS), text);
    int32 found = 0;
    try {
        scan.NextInt(values[0]).NextInt(values[1]).NextInt(values[2]);
        found = scan.GetCount();
    } catch (const YException&) {
        found = 3;  // a number beyond 64 bits: the fields not read stay 0
    }
    YTime time;
    time.hour = uint8(found >= 1 ? values[0] : 0);
    time.minute = uint8(found >= 2 ? values[1] : 0);
    time.second = uint8(found >= 3 ? values[2] : 0);
    return time;
}

YDateTime YDateTime::Parse(const YString& source) {
    YString text(source);
    // Trimmed first, so that a leading blank is not taken for the one between date and time.
    text.Trim();
    // The separator must begin with a space; after it, the loop below also skips tabs and other
    // control characters.
    const int32 blank = text.Find(' ', 0);
    if (blank < 0)
        throw YException(YString(), YString("Invalid datetime format."), 0);
    // A run of blanks may stand between the date and the time.
    int32 timeStart = blank + 1;
    while (timeStart < text.Length() && IsBlank(text.CharAt(timeStart)))
        ++timeStart;
    YDateTime result;
    // Assigning through the base replaces only that half of the result, so the date and the time
    // are read independently and each falls back by its own rules.
    static_cast<YDate&>(result) = YDate::Parse(text.Mid(0, blank));
    static_cast<YTime&>(result) = YTime::Parse(text.Mid(timeStart, text.Length() - timeStart));
    return result;
}

bool YDateTime::ReadExact(const YString& text, YDateTime* out) {
    // "YYYY-MM-DD HH:MM:SS" is 19 characters; a fraction adds 2 to 7.
    const int32 length = text.Length();
    // Length 20 is refused because it could only be a point with no digits after it.
    if (length != 19 && (length < 21 || length > 26)) return false;
    // 'd' stands for a digit; each other character must match exactly.
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    int32 fields[7] = {0, 0, 0, 0, 0, 0, 0};
    int32 field = 0;
    for (int32 i = 0; i < 19; ++i) {
        const char16 c = text.CharAt(i);
        if (kShape[i] != 'd') {
            if (c != char16(kShape[i])) return false;
            // A separator closes one number and opens the next, so year, month, day, hour, minute
            // and second land in fields 0 to 5.
            ++field;
            continue;
        }
        if (c < '0' || c > '9') return false;
        fields[field] = fields[field] * 10 + (c - '0');
    }
    if (length > 19) {
        if (text.CharAt(19) != '.') return false;
        for (int32 i = 20; i < length; ++i) {
            const char16 c = text.CharAt(i);
            if (c < '0' || c > '9') return false;
            // The digits are a count of microseconds, not a decimal fraction: ".25" is 25
            // microseconds. Six digits at most keep it below 1000000.
            fields[6] = fields[6] * 10 + (c - '0');
        }
    }
    // Filled in a local value, so *out is untouched whenever the result is false.
    YDateTime time;
    time.year = int16(fields[0]);
    time.month = uint8(fields[1]);
    time.day = uint8(fields[2]);
    // Tests the full integers rather than the narrowed members. The month must be checked before
    // it indexes the table below, and second 60 is refused here.
    if (fields[0] < 1 || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 || fields[3] > 23 || fields[4] > 59 ||
        fields[5] > 59)
        return false;
    static const int32 kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The date part of time is already set, as the leap-year test needs its year: 2024-02-29
    // passes and 2023-02-29 does not.
    const int32 days = kDays[fields[1] - 1] + (fields[1] == 2 && IsLeapYear(time) ? 1 : 0);
    if (fields[2] > days) return false;
    time.hour = uint8(fields[3]);
    time.minute = uint8(fields[4]);
    time.second = uint8(fields[5]);
    time.microsecond = fields[6];
    *out = time;
    return true;
}
