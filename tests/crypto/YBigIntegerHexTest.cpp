/*
 * Checks the two hexadecimal texts of a YBigInteger against a table. ToHex writes eight digits for
 * each word, most significant word first, while ToHexCompact leaves out leading zeros but keeps a
 * single "0" for zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YSharedBuffer.h"
#include "crypto/YBigInteger.h"

namespace {

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

TEST(YBigIntegerHex, FullAndCompactTexts) {
    struct Case {
        std::vector<uint32> words;  // least significant first
        const char* full;
        const char* compact;
    } cases[] = {
        {{0x1, 0xABC}, "00000ABC00000001", "ABC00000001"},
        {{0x0}, "00000000", "0"},
        {{}, "", "0"},
        {{0x0, 0x0, 0x0}, "000000000000000000000000", "0"},
        // Zero words on top are skipped; zero words below stay whole.
        {{0x0, 0x10, 0x0}, "000000000000001000000000", "1000000000"},
        {{0xFFFFFFFFu, 0x80000000u}, "80000000FFFFFFFF", "80000000FFFFFFFF"},
        {{0x0000F00Du}, "0000F00D", "F00D"},
    };
    for (const Case& c : cases) {
        YBigInteger a;
        // The word count has to be set before Words is written through. It also shows in the
        // result: three zero words give 24 digits from ToHex.
        a.Resize(int32(c.words.size()));
        for (size_t i = 0; i < c.words.size(); ++i) a.Words()[i] = c.words[i];
        EXPECT_EQ(c.full, Utf8(YBigInteger::ToHex(a))) << c.compact;
        EXPECT_EQ(c.compact, Utf8(YBigInteger::ToHexCompact(a))) << c.full;
    }
}

}  // namespace
