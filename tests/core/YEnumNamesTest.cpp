/*
 * Checks the conversions between enum values and their words, for two dozen enums at once and then
 * for the word table itself. Each enum is reduced to a uniform record with a parser, a naming
 * function and its default, so the same loops can test them all for round trips, range checks and
 * unlisted text. Separate cases pin down exception messages and words that occur in more than one
 * table. The last two tests use a crowded word list to exercise the table's hashing and its
 * search.
 */
#include "core/YEnumNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/YEnumNameTable.h"
#include "core/YException.h"

namespace {

// Keeps one char per unit, which is enough for the ASCII words compared here, and gives gtest a
// type it can print.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s.CharAt(i));
    return out;
}

// One enum with its type erased. The functions work on int32, so enums of different types can
// share one vector and one loop.
struct Table {
    const char* name;
    // How many words the enum has; indexes 0 to count - 1 must have a name, and count itself must
    // be refused.
    int32 count;
    std::function<int32(const YString&)> parse;
    std::function<YString(int32)> word;
    // What empty text parses to. This holds for the throwing parsers too: they refuse unlisted
    // words, not empty ones.
    int32 emptyValue;
    bool throws;  // a word that is not listed throws instead of giving emptyValue
};

// Deduces the enum type from the parser's signature and wraps both directions in int32. The word
// function takes an index, not a value, and multiplies it by step: for AlphaOp, index 4 asks for
// the name of value 1024.
template <typename E>
Table Make(const char* name, int32 count, E (*parse)(const YString&), int32 emptyValue, bool throws,
           int32 step = 1) {
    return {name, count, [parse](const YString& t) { return int32(parse(t)); },
            [step](int32 v) { return YEnumName(E(v * step)); }, emptyValue, throws};
}

// The count must match the number of words in the enum's table: one too high fails the round trip,
// one too low fails the range check. Most defaults are 0, but ColorOp and ShapeMode give 1 and
// AttackReleaseSpeed gives 3. A new enum needs one row here to be covered by the three loops
// below.
std::vector<Table> Tables() {
    return {
        Make("ModalValue", 5, &YModalValue::Parse, 0, false),
        Make("Alignment", 11, &YAlignment::Parse, 0, true),
        Make("HorizontalObjectLayout", 3, &YHorizontalObjectLayout::Parse, 0, false),
        Make("VerticalObjectLayout", 3, &YVerticalObjectLayout::Parse, 0, false),
        Make("StdCursor", 14, &YStdCursor::Parse, 0, false),
        Make("StdIcon", 53, &YStdIcon::Parse, 0, false),
        Make("StdBitmap", 5, &YStdBitmap::Parse, 0, false),
        Make("StdFont", 8, &YStdFont::Parse, 0, false),
        Make("StdColor", 8, &YStdColor::Parse, 0, false),
        Make("ThreadPriority", 7, &YThreadPriority::Parse, 0, false),
        Make("ColorOp", 17, &YColorOp::Parse, 1, true),
        Make("AlphaOp", 6, &YAlphaOp::Parse, 0, true, 256),
        Make("BitmapFill", 4, &YBitmapFill::Parse, 0, true),
        Make("ControlType", 21, &YControlType::Parse, 0, false),
        Make("CaptionType", 4, &YCaptionType::Parse, 0, false),
        Make("CheckBoxState", 3, &YCheckBoxState::Parse, 0, false),
        Make("SignalWindowType", 9, &YSignalWindowType::Parse, 0, false),
        Make("FilterType", 9, &YFilterType::Parse, 0, false),
        Make("ToneCharacter", 4, &YToneCharacter::Parse, 0, false),
        Make("EnvelopePointType", 8, &YEnvelopePointType::Parse, 0, false),
        Make("EnvelopeSmoothingType", 2, &YEnvelopeSmoothingType::Parse, 0, false),
        Make("ReleaseTimeMode", 6, &YReleaseTimeMode::Parse, 0, false),
        Make("AttackReleaseSpeed", 8, &YAttackReleaseSpeed::Parse, 3, false),
        Make("ShapeMode", 3, &YShapeMode::Parse, 1, false),
    };
}

// Builds the text through FromText, so that parsers are also tried with strings that are not
// borrowed from a literal.
YString Owned(const std::string& s) { return YString::FromText(s.c_str()); }

TEST(YEnumNamesTest, EveryWordParsesBackToItsValueInAnySpellingOfCase) {
    for (const Table& t : Tables()) {
        SCOPED_TRACE(t.name);
        // The record does not keep the step, so it is worked out again from the name; the parser
        // returns real values, such as 256 for index 1.
        const int32 step = std::string(t.name) == "AlphaOp" ? 256 : 1;
        for (int32 v = 0; v < t.count; ++v) {
            const YString word = t.word(v);
            // Names must be lent from the static table, not copied into a new string body.
            ASSERT_TRUE(word.IsBorrowed());
            EXPECT_EQ(v * step, t.parse(word)) << Narrow(word);
            std::string upper = Narrow(word), lower = upper;
            for (char& c : upper) c = char(toupper(c));
            for (char& c : lower) c = char(tolower(c));
            EXPECT_EQ(v * step, t.parse(Owned(upper))) << upper;
            // The constructor taking a C string is used here and FromText above, so both kinds of
            // string go through the parser. The local text outlives the call.
            EXPECT_EQ(v * step, t.parse(YString(lower.c_str()))) << lower;
        }
    }
}

TEST(YEnumNamesTest, AValueOutsideItsTableIsRefusedNotReadPastIt) {
    for (const Table& t : Tables()) {
        SCOPED_TRACE(t.name);
        // The index count is the first one past the table, where a bound that is off by one would
        // show.
        EXPECT_THROW(t.word(t.count), YException);
        EXPECT_THROW(t.word(t.count + 1000), YException);
        // Index -1 would become -256 through AlphaOp's step, and the test makes no claim about
        // that value.
        if (std::string(t.name) != "AlphaOp") {
            EXPECT_THROW(t.word(-1), YException);
        }
    }
    EXPECT_EQ("right,bottom", Narrow(YEnumName(YAlignment::RightBottom)));
    EXPECT_EQ("Opto", Narrow(YEnumName(YReleaseTimeMode::Opto)));
    EXPECT_EQ("Logarithmic", Narrow(YEnumName(YShapeMode::Logarithmic)));
    EXPECT_EQ("Custom (logarithmic)", Narrow(YEnumName(YAttackReleaseSpeed::CustomLogarithmic)));
}

TEST(YEnumNamesTest, EmptyAndUnlistedTextGiveTheDefaultOrThrow) {
    for (const Table& t : Tables()) {
        SCOPED_TRACE(t.name);
        // A default-constructed string and one built from empty text must be treated alike.
        EXPECT_EQ(t.emptyValue, t.parse(YString()));
        EXPECT_EQ(t.emptyValue, t.parse(Owned("")));
        // Whole words only: a listed word with a blank around it is not listed.
        const std::string first = Narrow(t.word(0));
        // The variants come from a word that is listed, so a parser that trimmed blanks or matched
        // on a prefix alone would accept them and fail here.
        for (const std::string& text : {std::string("no such word"), " " + first, first + " ", first + "x"}) {
            if (t.throws) {
                EXPECT_THROW(t.parse(Owned(text)), YException) << text;
            } else {
                EXPECT_EQ(t.emptyValue, t.parse(Owned(text))) << text;
            }
        }
    }
}

TEST(YEnumNamesTest, ThrowingParsersReportTheTextUnchanged) {
    // The texts are near misses: "center, top" differs from a listed word by one blank. The
    // message must quote that text with its blanks and case untouched, and AlphaOp words its
    // message differently from the other three.
    struct Case {
        std::function<void(const YString&)> parse;
        const char* text;
        const char* message;
    } cases[] = {
        {[](const YString& t) { YAlignment::Parse(t); }, "center, top",
         "Invalid YAlignment identifier to parse (center, top)."},
        {[](const YString& t) { YColorOp::Parse(t); }, "Blend",
         "Invalid YColorOp identifier to parse (Blend)."},
        {[](const YString& t) { YBitmapFill::Parse(t); }, " Stretch",
         "Invalid YBitmapFill identifier to parse ( Stretch)."},
        {[](const YString& t) { YAlphaOp::Parse(t); }, "Maximum",
         "Invalid alpha operation string to parse (Maximum)."},
    };
    for (const Case& c : cases) {
        try {
            c.parse(Owned(c.text));
            // Reached only when the parser returns normally; without it, a parser that stopped
            // throwing would pass unnoticed.
            ADD_FAILURE() << c.text << " did not throw";
        } catch (const YException& e) {
            EXPECT_EQ(c.message, Narrow(e.Message()));
            EXPECT_EQ(0, e.Context().Length());
            EXPECT_EQ(0, e.Code());
        }
    }
}

TEST(YEnumNamesTest, WordsThatShareSpellingsAcrossTables) {
    EXPECT_EQ(YAlignment::CenterTop, YAlignment::Parse("CENTER,TOP"));
    EXPECT_EQ(YAlignment::CenterTop, YAlignment::Parse(Owned("Center,Top")));
    // Placeholder words are entries like any other: they parse to their positions, and position 7
    // gives its word back.
    EXPECT_EQ(7, YAlignment::Parse("xxx"));
    EXPECT_EQ(3, YAlignment::Parse("yyy"));
    EXPECT_EQ("xxx", Narrow(YEnumName(YAlignment::Enum(7))));

    EXPECT_EQ(YAttackReleaseSpeed::CustomLogarithmic, YAttackReleaseSpeed::Parse("Custom (logarithmic)"));
    EXPECT_EQ(YAttackReleaseSpeed::Custom, YAttackReleaseSpeed::Parse("custom"));
    // Without the blank before the bracket the word is not listed, so the default comes back
    // instead of an error.
    EXPECT_EQ(YAttackReleaseSpeed::Fast, YAttackReleaseSpeed::Parse("Custom(logarithmic)"));

    EXPECT_EQ(YModalValue::Yes, YModalValue::Parse("yes"));
    EXPECT_EQ(YStdBitmap::Yes, YStdBitmap::Parse("yes"));
    // The same word gives 4, 1 and 5 in three tables, so a value has meaning only together with
    // the enum whose parser returned it.
    EXPECT_EQ(4, YModalValue::Parse("no"));
    EXPECT_EQ(1, YStdBitmap::Parse("no"));
    EXPECT_EQ(5, YStdCursor::Parse("no"));

    EXPECT_EQ(0, YEnvelopePointType::Parse("Mode 1"));
    EXPECT_EQ(0, YEnvelopeSmoothingType::Parse("Mode 1"));
    EXPECT_EQ(2, YEnvelopePointType::Parse("Mode 3"));
    // This table has two words, so "Mode 3" is unlisted here and falls back to 0, though the point
    // types know it as 2.
    EXPECT_EQ(0, YEnvelopeSmoothingType::Parse("Mode 3"));

    EXPECT_EQ(YThreadPriority::Low, YThreadPriority::Parse("Low"));
    EXPECT_EQ(YThreadPriority::Idle, YThreadPriority::Parse("Lowestt"));

    EXPECT_EQ(YAlphaOp::Max, YAlphaOp::Parse("max"));
    // The free function returns the stepped value, 4 * 256, not the position in the table.
    EXPECT_EQ(1024, YParseAlphaOp("Max"));
    EXPECT_EQ("Max", Narrow(YEnumName(YAlphaOp::Max)));

    EXPECT_EQ("LowPass (6dB/oct)", Narrow(YFilterType::GetDisplayName(YFilterType::LowPass6)));
    // A display name is not a word the parser knows. It falls back to Peak, so display text must
    // not be stored and parsed again.
    EXPECT_EQ(YFilterType::Peak, YFilterType::Parse("LowPass (6dB/oct)"));
}

}  // namespace

namespace {

// Words that share long prefixes, so that the prefix search and the chains
// are exercised beyond the short tables above.
const char* const kCrowded[] = {
    "channel", "channel1", "channel2", "channel10", "channel11", "channels", "chan", "c",
    "Channel Left", "Channel Right", "CHANNEL MID", "ch", "cha", "chann", "channe",
};

TEST(YEnumNameTableTest, CrowdedWordsAreEachFoundThroughTheirChains) {
    // The size argument must agree with the fifteen words of the list, which stay different from
    // each other even when case is ignored.
    YEnumWords<15> table(kCrowded);
    // Before the first Find there is no prefix length, so the hash is still its starting value, 1.
    EXPECT_EQ(1u, table.Hash(YString()));  // nothing hashed yet
    // The index found must be the word's position in the list, both as spelled there and in upper
    // case. Words like "chann" and "channe" would be confused by a search that stopped at a shared
    // prefix.
    for (int32 i = 0; i < 15; ++i) {
        EXPECT_EQ(i, table.Find(YString(kCrowded[i]))) << kCrowded[i];
        std::string upper = kCrowded[i];
        for (char& ch : upper) ch = char(toupper(ch));
        EXPECT_EQ(i, table.Find(YString::FromText(upper.c_str()))) << upper;
    }
    EXPECT_GE(table.PrefixLength(), 1);
    for (const char* missing : {"channel3", "chann el", "channel ", "", "Channel  Left", "h"})
        EXPECT_EQ(-1, table.Find(YString(missing))) << missing;
}

TEST(YEnumNameTableTest, HashFoldsCaseAndReadsOnlyThePrefix) {
    YEnumWords<15> table(kCrowded);
    table.Find(YString("c"));  // builds
    // The length is known only once a Find has built the table, so it has to be read after that
    // call.
    const int32 n = table.PrefixLength();
    // Both strings begin with the same n letters and differ after them. Equal hashes therefore
    // show that nothing beyond the prefix is read, and that Find must still compare whole words.
    std::string a(size_t(n), 'q'), b = a;
    a += "tail one";
    b += "other tail";
    EXPECT_EQ(table.Hash(YString::FromText(a.c_str())), table.Hash(YString::FromText(b.c_str())));
    EXPECT_EQ(table.Hash(YString("ABC")), table.Hash(YString("abc")));
}

}  // namespace
