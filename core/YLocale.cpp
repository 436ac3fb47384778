/*
 * Translates between the language and country enumerations and their names and two-letter codes.
 * The lists Y_LOCALE_LANGUAGES and Y_LOCALE_COUNTRIES expand into parallel tables, and an
 * enumerator's number is its index in them. Going from a value to text is therefore plain
 * indexing, while going from text to a value is a search whose position is cast back to the
 * enumeration. A search that finds nothing gives 0, which is Default.
 */
#include "core/YLocale.h"

#include "core/YEnumNameTable.h"

namespace {

#define Y_LOCALE_NAME(name, code) #name,
#define Y_LOCALE_CODE(name, code) code
const char* const kLanguageNames[] = {Y_LOCALE_LANGUAGES(Y_LOCALE_NAME)};
const char* const kCountryNames[] = {Y_LOCALE_COUNTRIES(Y_LOCALE_NAME)};
// Two bytes per value, one run of characters.
const char kLanguageCodes[] = Y_LOCALE_LANGUAGES(Y_LOCALE_CODE);
const char kCountryCodes[] = Y_LOCALE_COUNTRIES(Y_LOCALE_CODE);
#undef Y_LOCALE_NAME
#undef Y_LOCALE_CODE

// The counts in the header are written by hand, so these checks stop the build when a list grows
// or shrinks without them.
static_assert(sizeof(kLanguageNames) / sizeof(kLanguageNames[0]) == YLocale::kLanguageCount, "languages");
static_assert(sizeof(kCountryNames) / sizeof(kCountryNames[0]) == YLocale::kCountryCount, "countries");
// Adjacent literals join into one string with a single terminator, hence the + 1: 142 languages
// take 285 bytes. A code of another length would shift the codes after it.
static_assert(sizeof(kLanguageCodes) == 2 * YLocale::kLanguageCount + 1, "language codes");
static_assert(sizeof(kCountryCodes) == 2 * YLocale::kCountryCount + 1, "country codes");

YEnumWords<YLocale::kLanguageCount> gLanguages(kLanguageNames);
YEnumWords<YLocale::kCountryCount> gCountries(kCountryNames);

// The names shown in menus, as wide texts: the English names, except where
// the language's own name is shown.
#define Y_LOCALE_WIDE_NAME(name, code) L## #name,
wchar_t const* const kLanguageDisplayNames[] = {Y_LOCALE_LANGUAGES(Y_LOCALE_WIDE_NAME)};
#undef Y_LOCALE_WIDE_NAME

// The case numbers are positions in Y_LOCALE_LANGUAGES. Inserting or moving an entry ahead of them
// means renumbering them here, which the compiler does not notice.
const wchar_t* LanguageDisplayName(int32 language) {
    switch (language) {
    case 28: return L"Cesky";
    case 42: return L"Deutsch";
    case 58: return L"Italiano";
    case 108: return L"Slovensky";
    default: return kLanguageDisplayNames[language];
    }
}

// Compares whole pairs, so a match cannot straddle two neighbouring codes. The lowest value wins:
// two blanks, shared by Default and C, give 0.
int32 FindCode(const char* codes, int32 count, uint8 first, uint8 second) {
    for (int32 v = 0; v < count; ++v)
        if (uint8(codes[2 * v]) == first && uint8(codes[2 * v + 1]) == second)
            return v;
    return 0;
}

int32 FromCode(const YString& code, const char* codes, int32 count) {
    if (code.Length() != 2)
        return 0;
    return FindCode(codes, count, uint8(code.CharAt(0)), uint8(code.CharAt(1)));
}

YString CodeText(const char* codes, int32 value) {
    const char16 chars[2] = {char16(uint8(codes[2 * value])), char16(uint8(codes[2 * value + 1]))};
    YString s;
    s.AppendChars(chars, 2);
    return s;
}

int32 ParseName(YEnumNameTable& table, const YString& text) {
    if (text.Length() == 0)
        return 0;
    const int32 position = table.Find(text);
    return position < 0 ? 0 : position;
}

}  // namespace

YLocale::Language YLocale::LanguageFromCode(const YString& code) {
    return Language(FromCode(code, kLanguageCodes, kLanguageCount));
}

YLocale::Country YLocale::CountryFromCode(const YString& code) {
    return Country(FromCode(code, kCountryCodes, kCountryCount));
}

YString YLocale::GetLanguageCode(Language language) { return CodeText(kLanguageCodes, int32(language)); }

YString YLocale::GetCountryCode(Country country) { return CodeText(kCountryCodes, int32(country)); }

YString YLocale::GetCode(const YLocale& locale) {
    YString code = GetLanguageCode(locale.language);
    code.AppendText("_");
    code.Append(GetCountryCode(locale.country));
    return code;
}

YString YLocale::GetLanguageName(Language language) {
    return YString::FromWcharText(LanguageDisplayName(int32(language)));
}

YLocale::Language YLocale::ParseLanguage(const YString& text) { return Language(ParseName(gLanguages, text)); }

YLocale::Country YLocale::ParseCountry(const YString& text) { return Country(ParseName(gCountries, text)); }

// For "en" the bytes 0x65 and 0x6E give 0x656E. The uint8 casts keep a negative char from spilling
// its sign bits into the other half.
uint16 YLocale::PackLanguageCode(Language language) {
    const int32 v = int32(language);
    return uint16((uint8(kLanguageCodes[2 * v]) << 8) | uint8(kLanguageCodes[2 * v + 1]));
}

YLocale::Language YLocale::LanguageFromPackedCode(uint16 code) {
    return Language(FindCode(kLanguageCodes, kLanguageCount, uint8(code >> 8), uint8(code & 0xFF)));
}

YString YEnumName(YLocale::Language value) { return YString(kLanguageNames[int32(value)]); }

YString YEnumName(YLocale::Country value) { return YString(kCountryNames[int32(value)]); }
