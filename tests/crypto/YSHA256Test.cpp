/*
 * Checks SHA-256 digests against known hex values, then the reader that turns hex text back into
 * raw bytes. The reader accepts blanks around the text and digits of either case, but succeeds
 * only for exactly the requested number of bytes.
 */
#include <string>

#include <gtest/gtest.h>

#include "crypto/YSHA256.h"
#include "tests/setup/engine/YSetupTestText.h"

namespace {

std::string HexDigest(const std::string& bytes) { return ytest::Utf8(YSHA256::HexText(YSHA256::Digest(bytes.data(), bytes.size()))); }

// The standard's examples, and a million "a"s.
TEST(YSHA256Test, DigestsAreTheStandardsOwn) {
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", HexDigest(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", HexDigest("abc"));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              HexDigest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", HexDigest(std::string(1000000, 'a')));
}

TEST(YSHA256Test, HexTextReadsBackOnlyWhenItIsTheCountsDigits) {
    std::string bytes;
    ASSERT_TRUE(YSHA256::BytesFromHex(YString(" 00Ff7a\n"), 3, &bytes));
    // The explicit length is needed because the first byte is zero, which would otherwise end the
    // literal at once.
    EXPECT_EQ(std::string("\x00\xff\x7a", 3), bytes);
    EXPECT_EQ("00ff7a", ytest::Utf8(YSHA256::HexText(bytes)));
    for (const char* text : {"00ff7", "00ff7a00", "00fg7a", "00 ff7a", "", "+0ff7a"}) {
        SCOPED_TRACE(text);
        // Preset so that a refusal which cleared or partly filled the output would show.
        std::string out = "kept";
        EXPECT_FALSE(YSHA256::BytesFromHex(YString(text), 3, &out));
        EXPECT_EQ("kept", out);
    }
}

}  // namespace
