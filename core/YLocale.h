#pragma once
#include "core/YLocaleList.h"
#include "core/YString.h"
#include "core/YTypes.h"

// A language and a country. Both are enumerations with an English name per
// value (parsed and named as the other word tables are) and a two-letter code.
struct YLocale {
#define Y_LOCALE_ENUMERATOR(name, code) name,
    enum class Language : int32 { Y_LOCALE_LANGUAGES(Y_LOCALE_ENUMERATOR) };
    enum class Country : int32 { Y_LOCALE_COUNTRIES(Y_LOCALE_ENUMERATOR) };
#undef Y_LOCALE_ENUMERATOR
    static constexpr int32 kLanguageCount = 142;
    static constexpr int32 kCountryCount = 241;

    Language language;
    Country country;

    // Exactly two characters whose low bytes equal a code, case included;
    // anything else gives Default.
    static Language LanguageFromCode(const YString& code);
    static Country CountryFromCode(const YString& code);
    // The code as a new two-character string (two blanks for Default and C).
    static YString GetLanguageCode(Language language);
    static YString GetCountryCode(Country country);
    // Language code, "_", country code: "en_US".
    static YString GetCode(const YLocale& locale);
    // The name shown in menus; the language's own name for Czech, German,
    // Italian and Slovak.
    static YString GetLanguageName(Language language);
    // Whole English names without regard to case; empty or unlisted text gives Default.
    static Language ParseLanguage(const YString& text);
    static Country ParseCountry(const YString& text);
    // The code's first byte in the high 8 bits, the second in the low 8 bits.
    static uint16 PackLanguageCode(Language language);
    static Language LanguageFromPackedCode(uint16 code);
};

YString YEnumName(YLocale::Language value);
YString YEnumName(YLocale::Country value);
