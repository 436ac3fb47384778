#include "crypto/YBigInteger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YSharedBuffer.h"

namespace {

std::string Utf8(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

TEST(YBigIntegerHex, FullAndCompactForms) {
    struct Case {
        std::vector<uint32> words;  // least significant first
        const char* full;
        const char* compact;
    };
    const Case cases[] = {
        {{}, "", "0"},
        {{0}, "00000000", "0"},
        {{0, 0, 0}, "000000000000000000000000", "0"},
        {{0x1, 0xABC}, "00000ABC00000001", "ABC00000001"},
        {{0xF}, "0000000F", "F"},
        {{0x0, 0x1}, "0000000100000000", "100000000"},
        {{0xDEADBEEF, 0x0}, "00000000DEADBEEF", "DEADBEEF"},
        {{0x12, 0x0, 0x80000000}, "800000000000000000000012", "800000000000000000000012"},
        {{0x5, 0x10, 0x0, 0x0}, "00000000000000000000001000000005", "1000000005"},
    };
    for (const Case& c : cases) {
        YBigInteger a;
        a.Resize(int32(c.words.size()));
        for (size_t i = 0; i < c.words.size(); ++i) a.Words()[i] = c.words[i];
        EXPECT_EQ(c.full, Utf8(YBigInteger::ToHex(a))) << c.compact;
        EXPECT_EQ(c.compact, Utf8(YBigInteger::ToHexCompact(a))) << c.full;
    }
}

}  // namespace
