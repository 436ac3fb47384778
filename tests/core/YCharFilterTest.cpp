/*
 * Checks a set of shared character filters against the exact characters each must accept. Cases
 * pairs a filter with its expected mask and ASCII set, and the main test then asks it about all
 * 65536 UTF-16 code units, so both a missing and an extra character fail.
 */
#include "core/YCharFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FilterCase {
    const char* name;
    const YCharFilter::Interface* filter;
    int32 mask;
    // Every ASCII character the filter takes; nothing outside ASCII is taken
    // unless `takesAll`.
    std::string accepted;
    bool takesAll;
};

std::string Range(char from, char to) {
    std::string s;
    // Both ends are included. The counter is a char, so `to` must stay below the largest char
    // value or the loop would not end.
    for (char c = from; c <= to; ++c)
        s += c;
    return s;
}

std::vector<FilterCase> Cases() {
    const std::string letters = Range('A', 'Z') + Range('a', 'z');
    const std::string digits = Range('0', '9');
    return {
        {"All", &YCharFilter::AllFilter, 23, "", true},
        {"Letters", &YCharFilter::LettersFilter, 1, letters, false},
        {"AlphaStrict", &YCharFilter::AlphaStrictFilter, 3, letters + digits, false},
        {"Alpha", &YCharFilter::AlphaFilter, 7, letters + digits + "-. ", false},
        {"Integer", &YCharFilter::IntegerFilter, 2, digits + "-", false},
        {"Float", &YCharFilter::FloatFilter, 6, digits + "-.", false},
        {"IntegerHexa", &YCharFilter::IntegerHexaFilter, 10, digits + "ABCDEFabcdef", false},
    };
}

TEST(YCharFilterTest, EachFilterTakesExactlyItsCharacters) {
    for (const FilterCase& fc : Cases()) {
        SCOPED_TRACE(fc.name);
        EXPECT_EQ(fc.mask, fc.filter->GetMask());
        // The counter is wider than char16, which would wrap from 0xFFFF to 0 and loop for good.
        for (uint32 c = 0; c <= 0xFFFF; ++c) {
            const char16 ch = char16(c);
            // The range test guards the narrowing: 0x0141 cut to a char would be 'A' and be
            // expected wrongly.
            const bool expected = fc.takesAll || (c < 0x80 && fc.accepted.find(char(c)) != std::string::npos);
            ASSERT_EQ(expected, fc.filter->Accepts(ch)) << "character " << std::hex << c;
        }
    }
}

TEST(YCharFilterTest, WholeCharacterIsCompared) {
    // Characters whose low byte is an accepted ASCII code are still refused.
    EXPECT_FALSE(YCharFilter::IntegerHexaFilter.Accepts(u'\u0141'));
    EXPECT_FALSE(YCharFilter::IntegerHexaFilter.Accepts(u'\u0441'));
    EXPECT_FALSE(YCharFilter::LettersFilter.Accepts(u'\u00E9'));
    EXPECT_FALSE(YCharFilter::IntegerFilter.Accepts(u'\u0137'));  // low byte '7'
    EXPECT_TRUE(YCharFilter::AllFilter.Accepts(u'\0'));
    EXPECT_TRUE(YCharFilter::AllFilter.Accepts(u'\uFFFF'));
}

}  // namespace
