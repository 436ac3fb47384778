#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "tests/core/YStringTestUtil.h"

namespace {

struct NumberFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};

// A big number of OpenSSL's, copied by value.
class Number {
public:
    Number() : n_(BN_new()) {}
    explicit Number(BIGNUM* owned) : n_(owned) {}
    Number(const Number& other) : n_(BN_dup(other.get())) {}
    Number& operator=(const Number& other) {
        n_.reset(BN_dup(other.get()));
        return *this;
    }
    BIGNUM* get() const { return n_.get(); }

private:
    std::unique_ptr<BIGNUM, NumberFree> n_;
};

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

// The curve's own arithmetic, apart from the code's: -x^2 + y^2 = 1 +
// d x^2 y^2 over the prime p = 2^255 - 19, in affine coordinates, with
// OpenSSL's big numbers for the field.
class Curve {
public:
    struct Point {
        Number x, y;
    };

    Curve() : context_(BN_CTX_new()) {
        BN_set_bit(p_.get(), 255);
        BN_sub_word(p_.get(), 19);
        // d = -121665 / 121666
        d_ = Times(Minus(Word(0), Word(121665)), Inverse(Word(121666)));
        // The order of the base point's group; the curve holds 8 times as
        // many points.
        BIGNUM* order = order_.get();
        BN_dec2bn(&order, "7237005577332262213973186563042994240857116359379907606001950938285454250989");
    }
    ~Curve() { BN_CTX_free(context_); }

    const Number& Prime() const { return p_; }
    const Number& Order() const { return order_; }
    Point Neutral() const { return {Word(0), Word(1)}; }

    // The point whose y is given and whose x has the parity given; false
    // where y names no point of the curve.
    bool FromY(const Number& y, bool odd, Point* point) const {
        const Number yy = Times(y, y);
        const Number xx = Times(Minus(yy, Word(1)), Inverse(Plus(Times(d_, yy), Word(1))));
        Number x;
        if (BN_is_zero(xx.get())) {
            x = Word(0);
        } else {
            BIGNUM* root = BN_mod_sqrt(nullptr, xx.get(), p_.get(), context_);
            if (root == nullptr) {
                ERR_clear_error();
                return false;
            }
            x = Number(root);
            if (!Equal(Times(x, x), xx)) return false;
        }
        if (BN_is_odd(x.get()) != odd && !BN_is_zero(x.get())) x = Minus(Word(0), x);
        *point = {x, y};
        return true;
    }

    // The curve's addition, complete since d is no square.
    Point Add(const Point& a, const Point& b) const {
        const Number t = Times(d_, Times(Times(a.x, b.x), Times(a.y, b.y)));
        return {Times(Plus(Times(a.x, b.y), Times(a.y, b.x)), Inverse(Plus(Word(1), t))),
                Times(Plus(Times(a.y, b.y), Times(a.x, b.x)), Inverse(Minus(Word(1), t)))};
    }

    Point Multiple(const Number& k, const Point& point) const {
        Point sum = Neutral();
        for (int bit = BN_num_bits(k.get()) - 1; bit >= 0; --bit) {
            sum = Add(sum, sum);
            if (BN_is_bit_set(k.get(), bit)) sum = Add(sum, point);
        }
        return sum;
    }

    static bool Same(const Point& a, const Point& b) { return Equal(a.x, b.x) && Equal(a.y, b.y); }
    static Number Word(unsigned long w) {
        Number n;
        BN_set_word(n.get(), w);
        return n;
    }

private:
    static bool Equal(const Number& a, const Number& b) { return BN_cmp(a.get(), b.get()) == 0; }
    Number Plus(const Number& a, const Number& b) const {
        Number r;
        BN_mod_add(r.get(), a.get(), b.get(), p_.get(), context_);
        return r;
    }
    Number Minus(const Number& a, const Number& b) const {
        Number r;
        BN_mod_sub(r.get(), a.get(), b.get(), p_.get(), context_);
        return r;
    }
    Number Times(const Number& a, const Number& b) const {
        Number r;
        BN_mod_mul(r.get(), a.get(), b.get(), p_.get(), context_);
        return r;
    }
    Number Inverse(const Number& a) const {
        Number r;
        BN_mod_inverse(r.get(), a.get(), p_.get(), context_);
        return r;
    }

    BN_CTX* context_;
    Number p_, d_, order_;
};

// A key's 32 bytes: y little-endian, x's parity in the top bit.
std::string Encoding(const Number& y, bool odd) {
    std::string key(32, '\0');
    BN_bn2lebinpad(y.get(), reinterpret_cast<unsigned char*>(&key[0]), 32);
    if (odd) key[31] = char(key[31] | 0x80);
    return key;
}

// The points of small order, found on the curve: ℓ times any point lies in
// the subgroup of order 8 (the curve holds 8ℓ points), and once 8 distinct
// points are found, each of them 8 times the neutral point, there are no
// more. Every encoding of them is a y below 2^255 that is one of theirs mod
// p, with either top bit. Anyone can make a signature that holds for such a
// key, so none is a key.
TEST(YEd25519Test, NoKeyOfSmallOrderIsReadOrVerifiesAnything) {
    const Curve curve;
    std::vector<Curve::Point> small;
    for (unsigned long y = 2; y < 64 && small.size() < 8; ++y) {
        Curve::Point point;
        if (!curve.FromY(Curve::Word(y), false, &point)) continue;
        const Curve::Point torsion = curve.Multiple(curve.Order(), point);
        bool known = false;
        for (const Curve::Point& s : small) known = known || Curve::Same(s, torsion);
        if (!known) small.push_back(torsion);
    }
    ASSERT_EQ(small.size(), 8u);
    std::set<std::string> keys;
    for (const Curve::Point& s : small) {
        EXPECT_TRUE(Curve::Same(curve.Multiple(Curve::Word(8), s), curve.Neutral()));
        Number beyond;
        BN_add(beyond.get(), s.y.get(), curve.Prime().get());
        for (const bool odd : {false, true}) {
            keys.insert(Encoding(s.y, odd));
            if (BN_num_bits(beyond.get()) <= 255) keys.insert(Encoding(beyond, odd));
        }
    }
    // Seven y (two of them beyond p), each with either top bit.
    EXPECT_EQ(keys.size(), 14u);
    const std::string message = "any bytes at all";
    for (const std::string& key : keys) {
        const std::string text = YSHA256::Hex(key);
        SCOPED_TRACE(text);
        EXPECT_TRUE(YEd25519::IsSmallOrder(key));
        std::string read = "kept";
        EXPECT_FALSE(YEd25519::KeyFromText(YString(text.c_str()), &read));
        EXPECT_EQ(read, "kept");
        EXPECT_FALSE(YEd25519::Verify(key, message.data(), message.size(), Bytes("01") + std::string(63, '\0')));
    }
    // A byte away from one of small order, and a key of the paper's, are not.
    std::string near = Encoding(Curve::Word(1), false);
    near[1] = 1;
    EXPECT_FALSE(YEd25519::IsSmallOrder(near));
    EXPECT_FALSE(YEd25519::IsSmallOrder(kPublic));
}

// For a key encoding the neutral point, R the neutral point and S zero is a
// signature of every message that OpenSSL alone takes; Verify takes none.
TEST(YEd25519Test, TheForgeryAnyoneCanMakeForTheNeutralPointHoldsNowhere) {
    const std::string forged = Bytes("01") + std::string(63, '\0');
    const Number beyond = [] {
        Number n;
        BN_set_bit(n.get(), 255);
        BN_sub_word(n.get(), 18);
        return n;
    }();
    const std::string keys[] = {Encoding(Curve::Word(1), false), Encoding(Curve::Word(1), true),
                                Encoding(beyond, false), Encoding(beyond, true)};
    const std::string messages[] = {"", "any bytes at all", std::string(1000, 'x'), kTwoBytes};
    for (const std::string& key : keys) {
        for (const std::string& message : messages) {
            SCOPED_TRACE(YSHA256::Hex(key) + " over " + std::to_string(message.size()) + " bytes");
            EVP_PKEY* raw = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                        reinterpret_cast<const unsigned char*>(key.data()), 32);
            ASSERT_NE(raw, nullptr);
            EVP_MD_CTX* context = EVP_MD_CTX_new();
            const bool opensslHolds =
                EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, raw) == 1 &&
                EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(forged.data()), forged.size(),
                                 reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
            EVP_MD_CTX_free(context);
            EVP_PKEY_free(raw);
            EXPECT_TRUE(opensslHolds);
            EXPECT_FALSE(YEd25519::Verify(key, message.data(), message.size(), forged));
        }
    }
}

}  // namespace
