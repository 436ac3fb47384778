/*
 * Pins the exact text of three helpers: byte counts with a unit, the leading part of a path, and
 * an MD5 digest in hexadecimal. The tests share no state.
 */
#include "setup/engine/YSetupText.h"

#include "crypto/YMD5Stream.h"
#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

TEST(YSetupTextTest, ByteSizesUseAUnitFromTenOfItOn) {
    // Fractions are dropped: 5000000 / 1024 is 4882.8 and gives 4882kB. GB is the largest unit, so
    // 2^50 bytes stay 1048576GB.
    const struct {
        int64 n;
        const char* text;
    } cases[] = {
        {0, "0B"},           {-5, "-5B"},          {10239, "10239B"},        {10240, "10kB"},
        {1048575, "1023kB"}, {5000000, "4882kB"},   {10485759, "10239kB"},    {10485760, "10MB"},
        {10737418239LL, "10239MB"}, {10737418240LL, "10GB"}, {1LL << 50, "1048576GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Utf8(YFormatByteSize(c.n))) << c.n;
}

TEST(YSetupTextTest, PathRoots) {
    // A separator at the very start does not end the root.
    const char* cases[][2] = {
        {"/Volumes/Disk/file.dat", "/Volumes"},
        {"/Volumes", "/Volumes"},
        {"name", "name"},
        {"", ""},
        {"/", "/"},
        {"a/b", "a"},
        {"/a/b\\c", "/a/b"},  // a backslash anywhere wins over an earlier slash
        {"\\share\\dir", "\\share"},
    };
    for (const auto& c : cases) EXPECT_EQ(c[1], Utf8(YGetPathRoot(YString(c[0])))) << c[0];
}

TEST(YSetupTextTest, DigestTextIsUpperCaseHex) {
    YMD5Stream md5(0);
    // "abc" is one of the test inputs of RFC 1321.
    md5.Write("abc", 3);
    md5.Finish();
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", Utf8(YMD5StreamHex(md5)));
}

}  // namespace
