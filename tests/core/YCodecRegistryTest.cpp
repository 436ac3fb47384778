/*
 * Checks the lookup from encoding labels to codecs and the conversions those codecs do. The tests
 * walk kCodePages or lists of known labels and bytes, get the codec through FindCodec as a caller
 * would, and compare decoded characters or encoded bytes with the expected ones. The registry is
 * shared by the whole process, so the last two tests call YResetCodecRegistry, one to see that
 * lookups recover and the other to make threads meet unbuilt tables.
 */
#include "core/YCodecRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"

namespace {

using YEncoding::Codec;
using YEncoding::FindCodec;
using YEncoding::kCodePages;

// Keeps the low byte of each character, which is exact only for text below U+0100, such as the
// names and messages compared here.
std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s.CharAt(i));
    return out;
}

YString Owned(const std::string& s) { return YString::FromText(s.c_str()); }

YSharedBuffer Bytes(const std::vector<uint8>& bytes) {
    YSharedBuffer b;
    b.Resize(int32(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        b.Writable().Data()[i] = bytes[i];
    return b;
}

std::vector<uint8> ToVector(const YSharedBuffer& b) { return std::vector<uint8>(b.Data(), b.Data() + b.Size()); }

YString Chars(std::initializer_list<char16> chars) {
    YString s;
    for (char16 c : chars)
        s.AppendChars(&c, 1);
    return s;
}

// Returns the text of the exception FindCodec throws, after checking that it carries code 0 and an
// empty context. A label that is found yields "(found)", which no expected message equals, so the
// caller's comparison fails.
std::string MessageOf(const std::string& label) {
    try {
        FindCodec(Owned(label));
    } catch (const YException& e) {
        EXPECT_EQ(0, e.Code());
        EXPECT_EQ(0, e.Context().Length());
        return Narrow(e.Message());
    }
    return "(found)";
}

TEST(YCodecRegistryTest, EveryNameAndAliasFindsItsPageInAnyCase) {
    int32 names = 0;
    for (int32 page = 0; page < YEncoding::kCodePageCount; ++page) {
        const char* primary = kCodePages[page].names[0];
        for (const char* name : kCodePages[page].names) {
            if (!name)
                break;
            ++names;
            std::string upper = name, lower = name;
            for (char& c : upper) c = char(toupper(c));
            for (char& c : lower) c = char(tolower(c));
            for (const YString& label : {YString(name), Owned(upper), Owned(lower)}) {
                Codec* codec = FindCodec(label);
                ASSERT_NE(nullptr, codec) << name;
                EXPECT_EQ(primary, Narrow(codec->GetName())) << Narrow(label);
            }
        }
    }
    // The loop can only check names that are present, so the total catches an alias dropped from
    // the table. Adding or removing a name means changing this number.
    EXPECT_EQ(72, names);
}

TEST(YCodecRegistryTest, LabelsOfTheBuiltInCodecs) {
    // The empty label selects ascii, yet the label "ascii" is itself refused in the test below.
    struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"", "ascii"},      {"UTF-8", "utf8"},          {"utf8", "utf8"},          {"Utf-16", "utf16"},
        {"UTF16", "utf16"}, {"Latin2", "ISO-8859-2"},   {"CP1251", "windows-1251"}, {"hp-roman8", "roman8"},
        {"ISO 8859-8-I", "ISO-8859-8"}, {"ISO-8859-1", "windows-1252"}, {"KOI8-RU", "KOI8-U"},
        {"apple roman", "Apple Roman"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, Narrow(FindCodec(YString(c.label))->GetName())) << c.label;
    // Pointers are compared here: a default string gives the one ASCII instance, and an alias
    // gives the same object as the primary name.
    EXPECT_EQ(&YEncoding::ASCIICodec::Instance(), FindCodec(YString()));
    EXPECT_EQ(FindCodec("latin2"), FindCodec("ISO-8859-2"));
}

TEST(YCodecRegistryTest, UnknownLabelsFailWithTheLabelInTheMessage) {
    // Labels are matched whole apart from case: a space before or after is not trimmed, and a
    // prefix such as KOI8 does not pick KOI8-R.
    for (const char* label : {"latin1", "utf-32", "ascii", "UTF 8", " UTF-8", "utf-8 ", "ISO-8859-2 ", "KOI8"})
        EXPECT_EQ(std::string("No codec found for encoding ") + label + ".", MessageOf(label));
}

TEST(YCodecRegistryTest, EveryDefinedByteRoundTripsAndUndefinedBytesDecodeToReplacement) {
    for (int32 page = 0; page < YEncoding::kCodePageCount; ++page) {
        Codec* codec = FindCodec(kCodePages[page].names[0]);
        SCOPED_TRACE(kCodePages[page].names[0]);
        for (int32 b = 1; b < 0x100; ++b) {
            const YString text = codec->Decode(Bytes({uint8(b)}));
            ASSERT_EQ(1, text.Length());
            const char16 c = text.CharAt(0);
            if (b < 0x80) {
                EXPECT_EQ(b, c);
            } else {
                // The table holds just the upper half, so byte 0xC0 is read at index 0x40.
                EXPECT_EQ(kCodePages[page].table[b - 0x80], c);
            }
            // U+FFFD stands for an undefined byte and Encode refuses it, so there is nothing to
            // bring back.
            if (c == 0xFFFD)
                continue;
            // This also proves that no character stands at two bytes of a page, since Encode could
            // give back only one of them.
            EXPECT_EQ(std::vector<uint8>{uint8(b)}, ToVector(codec->Encode(text, false))) << std::hex << b;
        }
        // Decoding stops at a 0 byte; the terminator is one 0 byte.
        EXPECT_EQ(1, codec->Decode(Bytes({0x41, 0x00, 0x42})).Length());
        EXPECT_EQ((std::vector<uint8>{0x41, 0x00}), ToVector(codec->Encode(YString("A"), true)));
    }
}

TEST(YCodecRegistryTest, TablesCarryTheirDeviationsFromTheStandardMappings) {
    // The ISO-8859-1 row expects the euro sign at 0x80 because that label finds the windows-1252
    // page.
    struct {
        const char* page;
        uint8 byte;
        char16 character;
    } cases[] = {
        {"ISO-8859-7", 0xA4, 0xFFFD}, {"ISO-8859-7", 0xA5, 0xFFFD}, {"ISO-8859-7", 0xAA, 0xFFFD},
        {"ISO-8859-8", 0xAF, 0x203E}, {"ISO-8859-8", 0xFD, 0xFFFD}, {"ISO-8859-8", 0xFE, 0xFFFD},
        {"windows-1255", 0xCA, 0xFFFD}, {"Apple Roman", 0xDB, 0x20AC}, {"IBM874", 0x80, 0x20AC},
        {"ISO-8859-1", 0x80, 0x20AC}, {"windows-1252", 0x81, 0xFFFD}, {"roman8", 0x80, 0xFFFD},
        {"roman8", 0x9F, 0xFFFD}, {"ISO-8859-3", 0xA5, 0xFFFD},
        // One known character per page, so that a page in the wrong place shows.
        {"KOI8-R", 0xE1, 0x0410}, {"KOI8-U", 0xA4, 0x0454}, {"ISO-8859-2", 0xA1, 0x0104},
        {"ISO-8859-3", 0xA1, 0x0126}, {"ISO-8859-4", 0xA2, 0x0138}, {"ISO-8859-5", 0xB0, 0x0410},
        {"ISO-8859-6", 0xC7, 0x0627}, {"ISO-8859-7", 0xC1, 0x0391}, {"ISO-8859-8", 0xE0, 0x05D0},
        {"ISO-8859-9", 0xD0, 0x011E}, {"ISO-8859-10", 0xBD, 0x2015}, {"ISO-8859-13", 0xA1, 0x201D},
        {"ISO-8859-14", 0xA1, 0x1E02}, {"ISO-8859-16", 0xA4, 0x20AC}, {"IBM850", 0x80, 0x00C7},
        {"IBM874", 0xA1, 0x0E01}, {"IBM866", 0x80, 0x0410}, {"windows-1250", 0x8A, 0x0160},
        {"windows-1251", 0xC0, 0x0410}, {"windows-1253", 0xC1, 0x0391}, {"windows-1254", 0xD0, 0x011E},
        {"windows-1255", 0xE0, 0x05D0}, {"windows-1256", 0xC7, 0x0627}, {"windows-1257", 0xC0, 0x0104},
        {"windows-1258", 0xC3, 0x0102}, {"Apple Roman", 0x80, 0x00C4}, {"roman8", 0xA1, 0x00C0},
    };
    for (const auto& c : cases) {
        const YString text = FindCodec(c.page)->Decode(Bytes({c.byte}));
        ASSERT_EQ(1, text.Length());
        EXPECT_EQ(c.character, text.CharAt(0)) << c.page << " " << std::hex << int(c.byte);
    }
}

// A character the page lacks is refused, never left out of the bytes.
TEST(YCodecRegistryTest, EncodingRefusesWhatThePageLacks) {
    // The message gives the page's primary name even when an alias was asked for, as with CP1251.
    // In the first row 0x0410 has a byte and the failure comes at the second character, so a text
    // that could be partly encoded must be refused too.
    const struct {
        const char* page;
        std::vector<char16> text;
        bool withTerminator;
        const char* message;
    } cases[] = {
        {"windows-1251", {0x0410, 0x00E9, 0x0041}, false,
         "The character U+00E9 has no byte in the encoding windows-1251."},
        {"CP1251", {0x20AD}, true, "The character U+20AD has no byte in the encoding windows-1251."},
        {"latin2", {0x0104, 0x20AC}, false, "The character U+20AC has no byte in the encoding ISO-8859-2."},
        {"KOI8-R", {0xFFFD}, false, "The character U+FFFD has no byte in the encoding KOI8-R."},
    };
    for (const auto& c : cases) {
        YString text;
        for (char16 ch : c.text)
            text.AppendChars(&ch, 1);
        try {
            FindCodec(c.page)->Encode(text, c.withTerminator);
            ADD_FAILURE() << c.page << ": encoded";
        } catch (const YException& e) {
            EXPECT_EQ(c.message, Narrow(e.Message()));
            EXPECT_EQ(YException::kInvalidArgument, e.Code());
        }
    }
    // What the page holds still encodes, borrowed or owned.
    Codec* cp1251 = FindCodec("windows-1251");
    EXPECT_EQ((std::vector<uint8>{0xC0, 0x41, 0x00}), ToVector(cp1251->Encode(Chars({0x0410, 0x0041}), true)));
    EXPECT_EQ((std::vector<uint8>{'a', 'b'}), ToVector(FindCodec("KOI8-R")->Encode(YString("ab"), false)));
}

TEST(YCodecRegistryTest, ResetEmptiesTheTablesAndLookupsStillWork) {
    Codec* before = FindCodec("latin2");
    EXPECT_EQ((std::vector<uint8>{0xA1}), ToVector(before->Encode(Chars({0x0104}), false)));
    YResetCodecRegistry();
    Codec* after = FindCodec("latin2");
    EXPECT_EQ(before, after);
    EXPECT_EQ((std::vector<uint8>{0xA1}), ToVector(after->Encode(Chars({0x0104}), false)));
    EXPECT_THROW(FindCodec("latin1"), YException);
}

TEST(YCodecRegistryTest, LazyTablesAreBuiltOnceWhenThreadsArriveTogether) {
    // Without the reset, tables built by earlier tests could still be there and the threads would
    // have nothing to race for.
    YResetCodecRegistry();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 50; ++i) {
                Codec* codec = FindCodec("CP1251");
                // In windows-1251, 0x0410 is byte 0xC0 and 0x0401 is byte 0xA8.
                if (ToVector(codec->Encode(Chars({0x0410, 0x0401}), false)) != std::vector<uint8>{0xC0, 0xA8})
                    ++wrong;
            }
        });
    }
    // The threads hold a reference to `wrong`, so they must finish before it is read or destroyed.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
