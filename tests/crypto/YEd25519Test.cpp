#include <string>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "tests/core/YStringTestUtil.h"

namespace {

std::string Bytes(const char* hex) {
    std::string out;
    const std::string text = hex;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// The first and third examples of the Ed25519 paper's test vectors.
const std::string kSecret = Bytes("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const std::string kPublic = Bytes("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const std::string kEmptySignature = Bytes(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b");
const std::string kOtherPublic = Bytes("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025");
const std::string kTwoBytes = Bytes("af82");
const std::string kTwoBytesSignature = Bytes(
    "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
    "c027beceea1ec40a");

TEST(YEd25519Test, VerifyHoldsOnlyForTheKeysSignatureOverTheseBytes) {
    const std::string flipped = std::string(1, char(kTwoBytesSignature[0] ^ 1)) + kTwoBytesSignature.substr(1);
    struct Case {
        const char* name;
        std::string key;
        std::string message;
        std::string signature;
        bool holds;
    } cases[] = {
        {"good, empty message", kPublic, "", kEmptySignature, true},
        {"good, two bytes", kOtherPublic, kTwoBytes, kTwoBytesSignature, true},
        {"another key", kPublic, kTwoBytes, kTwoBytesSignature, false},
        {"other bytes", kOtherPublic, Bytes("af83"), kTwoBytesSignature, false},
        {"truncated message", kOtherPublic, kTwoBytes.substr(0, 1), kTwoBytesSignature, false},
        {"longer message", kOtherPublic, kTwoBytes + "x", kTwoBytesSignature, false},
        {"a bit of the signature changed", kOtherPublic, kTwoBytes, flipped, false},
        {"signature one byte short", kOtherPublic, kTwoBytes, kTwoBytesSignature.substr(0, 63), false},
        {"signature one byte long", kOtherPublic, kTwoBytes, kTwoBytesSignature + "x", false},
        {"empty signature", kOtherPublic, kTwoBytes, "", false},
        {"empty key", "", kTwoBytes, kTwoBytesSignature, false},
        {"key one byte short", kOtherPublic.substr(0, 31), kTwoBytes, kTwoBytesSignature, false},
        {"signature of zeros", kOtherPublic, kTwoBytes, std::string(64, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.holds, YEd25519::Verify(c.key, c.message.data(), c.message.size(), c.signature));
    }
}

TEST(YEd25519Test, SigningMakesThePapersSignatureAndAFreshKeySignsWhatItsPublicKeyVerifies) {
    EXPECT_EQ(kPublic, YEd25519::PublicKeyOf(kSecret));
    EXPECT_EQ(kEmptySignature, YEd25519::Sign(kSecret, "", 0));

    const std::string secret = YEd25519::MakeSecretKey();
    ASSERT_EQ(YEd25519::kKeySize, secret.size());
    const std::string message = "an update";
    const std::string signature = YEd25519::Sign(secret, message.data(), message.size());
    EXPECT_TRUE(YEd25519::Verify(YEd25519::PublicKeyOf(secret), message.data(), message.size(), signature));
    EXPECT_FALSE(YEd25519::Verify(kPublic, message.data(), message.size(), signature));
    EXPECT_THROW(YEd25519::Sign(secret.substr(1), "", 0), YException);
}

TEST(YEd25519Test, AKeyTextIsSixtyFourHexadecimalDigits) {
    EXPECT_EQ(u"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", U16(YEd25519::KeyText(kPublic)));
    struct Case {
        const char* text;
        bool read;
    } cases[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", true},
        {" D75A980182B10AB7D54BFED3C964073A0EE172F3DAA62325AF021A68F707511A\n", true},
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511", false},
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a00", false},
        {"g75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", false},
        {"d75a9801 82b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string key = "kept";
        EXPECT_EQ(c.read, YEd25519::KeyFromText(YString(c.text), &key));
        EXPECT_EQ(c.read ? kPublic : std::string("kept"), key);
    }
}

// Every encoding of a point of small order: the seven such y of the curve
// (two beyond the field's prime), each with either sign bit. Anyone can make
// a signature that holds for such a key (for the neutral point, R the
// neutral point and S zero over any message), so none is a key.
TEST(YEd25519Test, NoKeyOfSmallOrderIsReadOrVerifiesAnything) {
    const char* const points[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    };
    const std::string forged = Bytes("01") + std::string(63, '\0');
    const std::string message = "any bytes at all";
    for (const char* point : points) {
        for (const bool negative : {false, true}) {
            std::string key = Bytes(point);
            if (negative) key[31] = char(key[31] | 0x80);
            const std::string text = YSHA256::Hex(key);
            SCOPED_TRACE(text);
            EXPECT_TRUE(YEd25519::IsSmallOrder(key));
            std::string read = "kept";
            EXPECT_FALSE(YEd25519::KeyFromText(YString(text.c_str()), &read));
            EXPECT_EQ(read, "kept");
            EXPECT_FALSE(YEd25519::Verify(key, message.data(), message.size(), forged));
        }
    }
    // A byte away from one of small order, and a key of the paper's, are not.
    std::string near = Bytes(points[1]);
    near[1] = 1;
    EXPECT_FALSE(YEd25519::IsSmallOrder(near));
    EXPECT_FALSE(YEd25519::IsSmallOrder(kPublic));
}

}  // namespace
