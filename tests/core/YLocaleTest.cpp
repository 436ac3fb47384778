/*
 * Checks the mapping between YLocale's enum values and their two-character codes, packed codes,
 * display names and parsed names. Loops walk the value ranges up to kLanguageCount and
 * kCountryCount to prove that a value survives the trip to text and back. Literal tables then fix
 * chosen numbers, because a renumbered enum would still round-trip. Returned strings pass through
 * Narrow before they meet plain text. A failed lookup is expected to yield Default, not an
 * exception.
 */
#include "core/YLocale.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using L = YLocale::Language;
using C = YLocale::Country;

// Keeps the low byte of each character, so the result is faithful for the ASCII codes and names
// compared here but would fold wider characters together.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s.CharAt(i));
    return out;
}

// Builds the string through FromText instead of the implicit conversion from a literal, so the
// lookups run on strings made both ways.
YString Owned(const char* s) { return YString::FromText(s); }

TEST(YLocaleTest, CodesFindTheirValuesExactlyAndCaseMatters) {
    EXPECT_EQ(L::English, YLocale::LanguageFromCode("en"));
    EXPECT_EQ(31, int32(YLocale::LanguageFromCode(Owned("en"))));
    EXPECT_EQ(L::Default, YLocale::LanguageFromCode("EN"));
    EXPECT_EQ(L::Default, YLocale::LanguageFromCode("eng"));
    EXPECT_EQ(L::Default, YLocale::LanguageFromCode("e"));
    EXPECT_EQ(L::Default, YLocale::LanguageFromCode("  "));  // never C
    EXPECT_EQ(C::UnitedStates, YLocale::CountryFromCode("US"));
    EXPECT_EQ(225, int32(YLocale::CountryFromCode("US")));
    EXPECT_EQ(C::Default, YLocale::CountryFromCode("us"));
    EXPECT_EQ(C::Default, YLocale::CountryFromCode("  "));
    // Only the low byte of each character counts.
    const char16 wide[] = {char16(0x0165), char16(0x016E), 0};  // low bytes 'e' 'n'
    EXPECT_EQ(L::English, YLocale::LanguageFromCode(YString::FromWide(wide)));
}

TEST(YLocaleTest, EveryCodeRoundTripsAndCodesAreUnique) {
    std::set<std::string> seen;
    // Starts at 2 because Default and C share the code of two blanks: C would come back as
    // Default, and the second blank code would count as a duplicate.
    for (int32 v = 2; v < YLocale::kLanguageCount; ++v) {
        const std::string code = Narrow(YLocale::GetLanguageCode(L(v)));
        // ASSERT stops the test here, since the next check indexes both characters.
        ASSERT_EQ(2u, code.size());
        EXPECT_TRUE(islower(code[0]) && islower(code[1])) << code;
        EXPECT_TRUE(seen.insert(code).second) << code;
        EXPECT_EQ(v, int32(YLocale::LanguageFromCode(YLocale::GetLanguageCode(L(v)))));
        EXPECT_EQ(v, int32(YLocale::LanguageFromPackedCode(YLocale::PackLanguageCode(L(v)))));
    }
    seen.clear();
    // Countries start at 1, as Default is the one entry here with a blank code.
    for (int32 v = 1; v < YLocale::kCountryCount; ++v) {
        const std::string code = Narrow(YLocale::GetCountryCode(C(v)));
        ASSERT_EQ(2u, code.size());
        EXPECT_TRUE(isupper(code[0]) && isupper(code[1])) << code;
        EXPECT_TRUE(seen.insert(code).second) << code;
        EXPECT_EQ(v, int32(YLocale::CountryFromCode(YLocale::GetCountryCode(C(v)))));
    }
}

TEST(YLocaleTest, FixedEntriesOfBothTables) {
    struct {
        int32 value;
        const char* name;
        const char* code;
    } languages[] = {{0, "Default", "  "}, {1, "C", "  "}, {2, "Abkhazian", "ab"}, {28, "Czech", "cs"},
                     {31, "English", "en"}, {42, "German", "de"}, {81, "Moldavian", "mo"},
                     {101, "SerboCroatian", "sh"}, {140, "Zulu", "zu"}, {141, "Nynorsk", "nn"}},
      countries[] = {{0, "Default", "  "}, {1, "Afghanistan", "AF"}, {14, "Austria", "AT"},
                     {62, "EastTimor", "TL"}, {75, "MetropolitanFrance", "FX"}, {82, "Germany", "DE"},
                     {152, "NetherlandsAntilles", "AN"}, {224, "UnitedKingdom", "GB"},
                     {238, "Yugoslavia", "YU"}, {240, "Zimbabwe", "ZW"}};
    for (const auto& l : languages) {
        EXPECT_EQ(l.name, Narrow(YEnumName(L(l.value))));
        EXPECT_EQ(l.code, Narrow(YLocale::GetLanguageCode(L(l.value))));
    }
    for (const auto& c : countries) {
        EXPECT_EQ(c.name, Narrow(YEnumName(C(c.value))));
        EXPECT_EQ(c.code, Narrow(YLocale::GetCountryCode(C(c.value))));
    }
    EXPECT_EQ("de_AT", Narrow(YLocale::GetCode({L::German, C::Austria})));
    EXPECT_EQ("  _  ", Narrow(YLocale::GetCode({L::Default, C::Default})));
    // The first character goes into the high byte: 'e' is 0x65 and 'n' is 0x6E, giving 0x656E. Two
    // blanks give 0x2020, which unpacks to Default even though C packs to it.
    EXPECT_EQ(0x656E, YLocale::PackLanguageCode(L::English));
    EXPECT_EQ(0x2020, YLocale::PackLanguageCode(L::C));
    EXPECT_EQ(L::English, YLocale::LanguageFromPackedCode(0x656E));
    EXPECT_EQ(L::Default, YLocale::LanguageFromPackedCode(0x2020));
    EXPECT_EQ(L::Default, YLocale::LanguageFromPackedCode(0x7A7A));
}

TEST(YLocaleTest, DisplayNamesDifferOnlyWhereTheOwnNameIsShown) {
    const std::pair<int32, const char*> own[] = {{28, "Cesky"}, {42, "Deutsch"}, {58, "Italiano"}, {108, "Slovensky"}};
    for (int32 v = 0; v < YLocale::kLanguageCount; ++v) {
        // The enum name is the expected display name unless the value is listed in own; a new
        // own-language name has to be added there.
        std::string expected = Narrow(YEnumName(L(v)));
        for (const auto& o : own)
            if (o.first == v)
                expected = o.second;
        EXPECT_EQ(expected, Narrow(YLocale::GetLanguageName(L(v)))) << v;
    }
    EXPECT_EQ("German", Narrow(YEnumName(L::German)));
}

TEST(YLocaleTest, NamesParseWithoutRegardToCase) {
    // Unlike the codes, names are distinct from value 0 on. For 0 itself a match and a failed
    // lookup look the same, as both give Default.
    for (int32 v = 0; v < YLocale::kLanguageCount; ++v)
        EXPECT_EQ(v, int32(YLocale::ParseLanguage(YEnumName(L(v)))));
    for (int32 v = 0; v < YLocale::kCountryCount; ++v)
        EXPECT_EQ(v, int32(YLocale::ParseCountry(YEnumName(C(v)))));
    EXPECT_EQ(C::UnitedStates, YLocale::ParseCountry(Owned("unitedstates")));
    // Only case is forgiven: the blank inside the name makes it unknown. The display name
    // "Deutsch" is likewise not parsed, because the lookup uses enum names.
    EXPECT_EQ(C::Default, YLocale::ParseCountry(Owned("United States")));
    EXPECT_EQ(L::Nynorsk, YLocale::ParseLanguage("NYNORSK"));
    EXPECT_EQ(L::Default, YLocale::ParseLanguage(""));
    EXPECT_EQ(L::Default, YLocale::ParseLanguage("Deutsch"));
    EXPECT_EQ(L::Tonga, YLocale::ParseLanguage("Tonga"));
    EXPECT_EQ(C::Tonga, YLocale::ParseCountry("Tonga"));
}

}  // namespace
