/*
 * Tests how dates and times are written as text and read back, in the dashed, compact and
 * day-first forms. The loose readers accept incomplete text and fill in defaults, the day-first
 * reader throws, and ReadExact returns false and leaves its output alone. Small helpers build a
 * time, flatten it to one comparable string and capture the message of an exception. A fraction is
 * a plain count of microseconds in these texts, not a decimal part of a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "tests/core/YStringTestUtil.h"

namespace {

YDateTime DT(int y, int mo, int d, int h, int mi, int s, int us = 0) {
    YDateTime t;
    t.year = int16(y);
    t.month = uint8(mo);
    t.day = uint8(d);
    t.hour = uint8(h);
    t.minute = uint8(mi);
    t.second = uint8(s);
    t.microsecond = us;
    return t;
}

// ToText leaves out the microseconds, so they are appended here as an unpadded number: a count of
// 25 shows as ".25".
std::u16string Fields(const YDateTime& t) {
    return U16(t.ToText()) + u"." + U16(YString::FromInt64(t.microsecond, 10, 0, ' '));
}

// Returns the message of the YException that f throws, or a marker text if it throws nothing, so a
// missing exception fails the comparison in the caller. It also checks that the exception carries
// code 0 and no context.
std::u16string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Context().Length(), 0);
        return U16(e.Message());
    }
    return u"<no exception>";
}

TEST(YDateTimeText, Writing) {
    const YDateTime t = DT(2024, 1, 31, 9, 5, 7, 250000);
    EXPECT_EQ(U16(t.ToText()), u"2024-01-31 09:05:07");
    EXPECT_EQ(U16(t.ToCompactText(false)), u"20240131 090507");
    EXPECT_EQ(U16(t.ToCompactText(true)), u"2024_01_31 09_05_07");
    EXPECT_EQ(U16(t.ToTextDMY()), u"31.1.2024 9:05:07");
    // The class name is needed here: a plain ToText on a YDateTime writes date and time together.
    EXPECT_EQ(U16(t.YDate::ToText()), u"2024-01-31");
    EXPECT_EQ(U16(t.YDate::ToCompactText()), u"20240131");
    EXPECT_EQ(U16(t.YDate::ToTextDMY()), u"31.1.2024");
    EXPECT_EQ(U16(t.YTime::ToText(true)), u"09:05:07.250000");
    // 5 microseconds are written as ".5", without padding to six digits. A reader that takes this
    // as half a second would be wrong.
    EXPECT_EQ(U16(DT(2024, 1, 31, 9, 5, 7, 5).YTime::ToText(true)), u"09:05:07.5");
    EXPECT_EQ(U16(t.YTime::ToText(false)), u"09:05:07");
    EXPECT_EQ(U16(t.YTime::ToCompactText()), u"090507");
    EXPECT_EQ(U16(t.YTime::ToTextHMS()), u"9:05:07");
    // Hours are neither padded nor wrapped at 24, unlike the minutes and seconds, which get two
    // digits.
    EXPECT_EQ(U16(YTime::ToTextHMS(120, 3, 4)), u"120:03:04");
    EXPECT_EQ(U16(DT(980, 1, 31, 0, 0, 0).YDate::ToText()), u"0980-01-31");
}

TEST(YDateTimeText, Durations) {
    const struct {
        // 93784 = 26 x 3600 + 3 x 60 + 4. Hours run past 24 instead of turning into days.
        int64 seconds;
        const char16_t* text;
    } cases[] = {{93784, u"26:03:04"}, {59, u"0:00:59"}, {0, u"0:00:00"}, {3600, u"1:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(U16(YTime::DurationToText(c.seconds)), c.text) << c.seconds;
}

TEST(YDateTimeText, ParseDateTime) {
    const struct {
        const char* text;
        const char16_t* fields;
    } cases[] = {
        {"  2024-01-31 09:05:07.25  ", u"2024-01-31 09:05:07.25"},
        {"2024-01-31 09:05:07", u"2024-01-31 09:05:07.0"},
        // A run of blanks between date and time still reads the time.
        {"2024-01-31  09:05:07", u"2024-01-31 09:05:07.0"},
        {"2024-01-31 \t 23:59", u"2024-01-31 23:59:00.0"},
        {"2024-xx-05 10:00:00", u"2024-00-01 10:00:00.0"},
    };
    // In the first row ".25" becomes 25 microseconds. In the last row the unreadable month becomes
    // 0 and ends the reading of the date, so the day is the default 1 and not 5, yet the time is
    // still read.
    for (const auto& c : cases) EXPECT_EQ(Fields(YDateTime::Parse(YString(c.text))), c.fields) << c.text;

    // A date without a time is refused here, although missing minor parts, such as the seconds in
    // "23:59", are filled with 0.
    EXPECT_EQ(MessageOf([] { YDateTime::Parse(YString("2024-01-31")); }), u"Invalid datetime format.");
    EXPECT_EQ(MessageOf([] { YDateTime::Parse(YString("   ")); }), u"Invalid datetime format.");

    // What ToText writes, Parse reads back.
    const YDateTime t = DT(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(Fields(YDateTime::Parse(t.ToText())), Fields(t));
}

TEST(YDateTimeText, ParseParts) {
    const struct {
        const char* text;
        int year, month, day;
    } dates[] = {
        {"2024-xx-05", 2024, 0, 1}, {"2024-02", 2024, 2, 1}, {"", 1980, 1, 1}, {"x", 0, 1, 1},
        {"1-2-3", 1, 2, 3},
    };
    // An empty text keeps the default date of 1980-01-01. A part that is present but not a number
    // gives 0 and stops the reading, so "x" gives year 0 with month and day left at 1.
    for (const auto& c : dates) {
        const YDate d = YDate::Parse(YString(c.text));
        EXPECT_EQ(d.year, c.year) << c.text;
        EXPECT_EQ(d.month, c.month) << c.text;
        EXPECT_EQ(d.day, c.day) << c.text;
    }
    const YTime t = YTime::Parse(YString("09:05:07.5"));
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.microsecond, 5);  // the digits are the count itself, as written

    const struct {
        const char* text;
        int hour, minute, second;
    } hms[] = {{"7:30", 7, 30, 0}, {"x", 0, 0, 0}, {"26:03:04", 26, 3, 4}, {"1:x:5", 1, 0, 0}};
    // "1:x:5" stops at the x, so the 5 is not taken as seconds. Hours above 23 are kept as read.
    for (const auto& c : hms) {
        const YTime v = YTime::ParseHMS(YString(c.text));
        EXPECT_EQ(v.hour, c.hour) << c.text;
        EXPECT_EQ(v.minute, c.minute) << c.text;
        EXPECT_EQ(v.second, c.second) << c.text;
    }
}

TEST(YDateTimeText, ParseDMY) {
    const YDate d = YDate::ParseDMY(YString("31.1.2024"));
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 31);
    // Unlike Parse, the day-first reader fills in nothing: it needs all three numbers and throws
    // when one is missing or unreadable.
    for (const char* bad : {"31.1", "31.x.2024", "", "2024"})
        EXPECT_EQ(MessageOf([bad] { YDate::ParseDMY(YString(bad)); }), u"Not a valid date string.") << bad;
}

TEST(YDateTimeText, CompactReadingsUseFixedWidths) {
    const YDate d = YDate::ParseCompact(YString("20240131"));
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 31);
    // The year takes the first four characters. The month then meets the x and becomes 0, and the
    // day keeps its default of 1.
    const YDate partial = YDate::ParseCompact(YString("2024x"));
    EXPECT_EQ(partial.year, 2024);
    EXPECT_EQ(partial.month, 0);
    EXPECT_EQ(partial.day, 1);
    const YTime t = YTime::ParseCompact(YString("090507"));
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 7);
    // What the compact forms write, they read back.
    const YDateTime v = DT(2031, 11, 9, 23, 0, 59);
    const YDate back = YDate::ParseCompact(v.YDate::ToCompactText());
    EXPECT_EQ(back.year, 2031);
    EXPECT_EQ(back.month, 11);
    EXPECT_EQ(back.day, 9);
    EXPECT_EQ(YTime::ParseCompact(v.YTime::ToCompactText()).second, 59);
}

}  // namespace

namespace {

TEST(YDateTimeText, NumbersBeyond64BitsFallBackToDefaults) {
    // A number too large for 64 bits is handled differently from letters: the month keeps its
    // default of 1 instead of becoming 0. The reading still ends there, so the day is 1 and not 5.
    const YDate d = YDate::Parse(YString("2024-99999999999999999999-05"));
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(YTime::ParseHMS(YString("5:99999999999999999999")).hour, 5);
    // Here there is no default to fall back on, so the oversized year makes the whole date
    // invalid.
    EXPECT_THROW(YDate::ParseDMY(YString("1.1.99999999999999999999")), YException);
}

// Times that bind updates are read in the one form the index writer
// writes, and nothing else: no loose reading.
TEST(YDateTimeText, ReadExactTakesOnlyTheIndexWritersForm) {
    const struct {
        const char* text;
        bool read;
        int us;
    } cases[] = {
        {"2026-01-15 10:00:00", true, 0},
        {"2026-01-15 10:00:00.000", true, 0},
        {"2026-01-15 10:00:00.250000", true, 250000},
        {"2024-02-29 23:59:59.5", true, 5},
        {"yesterday noon", false, 0},
        {"2026-13-45 99:99:99", false, 0},
        {"2025-02-29 00:00:00", false, 0},
        {"2026-04-31 00:00:00", false, 0},
        {"2026-01-15 24:00:00", false, 0},
        {"2026-01-15 10:60:00", false, 0},
        {"2026-01-15 10:00:60", false, 0},
        {"0000-01-01 00:00:00", false, 0},
        {"2026-1-15 10:00:00", false, 0},
        {"2026-01-15  10:00:00", false, 0},
        {" 2026-01-15 10:00:00", false, 0},
        {"2026-01-15 10:00:00 ", false, 0},
        {"2026-01-15T10:00:00", false, 0},
        {"2026-01-15 10:00:00.", false, 0},
        {"2026-01-15 10:00:00.1234567", false, 0},
        {"2026-01-15 10:00:00,5", false, 0},
        {"+026-01-15 10:00:00", false, 0},
        {"2026-01-15 10:00", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // A valid time that no row contains, with nonzero microseconds, so a refused text that
        // changed even one field would be noticed.
        YDateTime time = DT(1999, 9, 9, 9, 9, 9, 9);
        EXPECT_EQ(YDateTime::ReadExact(YString(c.text), &time), c.read) << c.text;
        if (c.read) {
            // The first 19 characters are the date and time up to the seconds. ToText must
            // reproduce them exactly, and the fraction is compared separately as a number.
            EXPECT_EQ(U16(time.ToText()), U16(YString(c.text).Mid(0, 19))) << c.text;
            EXPECT_EQ(time.microsecond, c.us) << c.text;
        } else {
            EXPECT_EQ(Fields(time), Fields(DT(1999, 9, 9, 9, 9, 9, 9))) << c.text;
        }
    }
}

}  // namespace
