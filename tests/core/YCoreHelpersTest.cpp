/*
 * Tests four small helpers that share no state: reading a number from the start of a string,
 * taking fields out of a formatted text, turning a date into seconds since 1904, and escaping
 * characters for XML. Outputs are mostly filled with marker values first, so the tests can tell a
 * value that was written from one left alone.
 */
#include <gtest/gtest.h>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YPathText.h"
#include "core/YScan.h"
#include "core/YString.h"
#include "tests/core/YStringTestUtil.h"

namespace {

TEST(YStringParseUInt64Prefix, ReadsLeadingDigits) {
    struct Case {
        const char16_t* text;
        uint64 value;
        int32 digits;
    };
    const Case cases[] = {
        {u"12ab", 12, 2},
        {u"x1", 0, 0},
        {u"", 0, 0},
        {u"-5", 0, 0},
        {u" 7", 0, 0},
        {u"18446744073709551615", 18446744073709551615ull, 20},
        {u"18446744073709551616", 0, 20},  // wraps
        {u"0042\u0663", 42, 4},             // only '0' to '9' count
    };
    for (const Case& c : cases) {
        const YString text = YString::FromWide(reinterpret_cast<const char16*>(c.text));
        // -1 is no possible count, so the rows expecting 0 show that the count is stored even when
        // no digit is found.
        int32 digits = -1;
        EXPECT_EQ(text.ParseUInt64Prefix(&digits), c.value) << U16(text).size();
        EXPECT_EQ(digits, c.digits);
    }
    // A borrowed 8-bit text reads the same, and the count is optional.
    EXPECT_EQ(YString("907 days").ParseUInt64Prefix(), 907u);
}

TEST(YScanNextString, TakesFieldsAsTheyStand) {
    YScan scan = YScan::Create("{0},{1};{2}", "12,x y;-3");
    YString a, b("unchanged"), c;
    int32 number = 0;
    // b is passed over here on purpose and used once the three fields are gone. The second field
    // runs up to the ';', so its inner blank belongs to it.
    scan.NextInt(number).NextString(a).NextString(c);
    EXPECT_EQ(number, 12);
    EXPECT_EQ(U16(a), u"x y");
    EXPECT_EQ(U16(c), u"-3");
    // A fourth request finds no field and leaves its argument as it was.
    scan.NextString(b);
    EXPECT_EQ(U16(b), u"unchanged");

    // After a field that is no number, nothing is taken.
    YScan bad = YScan::Create("{0} {1}", "zz text");
    // "zz" fails as a number and stops the scan, so b does not receive "text" although that field
    // is present.
    bad.NextInt(number).NextString(b);
    EXPECT_EQ(U16(b), u"unchanged");
}

// The count is split as high x 2^32 + low. The last second of 9999 is 59 x 4294967296 + 2082075135
// = 255485145599.
TEST(YDateTimeToUTCDateTime, SplitsSecondsSince1904) {
    struct Case {
        int32 year, month, day, hour, minute, second;
        uint16 high;
        uint32 low;
    };
    const Case cases[] = {
        {1904, 1, 1, 0, 0, 0, 0, 0},
        {2001, 1, 1, 0, 0, 1, 0, 3061152001u},
        {9999, 12, 31, 23, 59, 59, 59, 2082075135u},
    };
    for (const Case& c : cases) {
        YDateTime t;
        t.year = c.year;
        t.month = c.month;
        t.day = c.day;
        t.hour = c.hour;
        t.minute = c.minute;
        t.second = c.second;
        // Just short of a full second: the expected counts hold only if it is dropped, not rounded
        // up.
        t.microsecond = 999999;
        // The first row expects 0 for high and low, so they start at other values. The 77 must
        // survive, as the conversion leaves the fraction to the caller.
        YUTCDateTime out{1, 2, 77};
        t.ToUTCDateTime(out);
        EXPECT_EQ(out.highSeconds, c.high) << c.year;
        EXPECT_EQ(out.lowSeconds, c.low) << c.year;
        EXPECT_EQ(out.fraction, 77);
    }
}

TEST(YXmlEscapeLookupSet, FlagsAsciiCharacters) {
    YXmlEscapeLookup lookup;
    lookup.Set('<', YString("&lt;"));
    lookup.Set('"', YString("&quot;"));
    EXPECT_EQ(U16(lookup.Escape(YString("a<\"b"))), u"a&lt;&quot;b");
    // Only ASCII characters may be registered. The refusal must come before the table is changed,
    // which the next line checks.
    EXPECT_THROW(lookup.Set(char(0xE9), YString("&eacute;")), YException);
    EXPECT_EQ(lookup.present[0xE9], 0);
}

}  // namespace
