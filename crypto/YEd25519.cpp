/*
 * Makes, checks and converts Ed25519 keys and signatures, with raw bytes held in strings and
 * OpenSSL doing the curve arithmetic. Raw keys are wrapped in EVP objects for the length of one
 * call, and the owning pointers release them on every way out, exceptions included. Making keys
 * and signing throw when they fail, while checking a signature or reading a key from text answers
 * false. The small-order test guards both of these, so such a key is refused whether it comes as
 * text or as bytes.
 */
#include "crypto/YEd25519.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "crypto/YSHA256.h"

namespace YEd25519 {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Never returns, so callers go on after a failed test without an else branch.
[[noreturn]] void Fail(const char* message) { throw YException(YString(), YString(message), 0); }

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

Key SecretKey(const std::string& secretKey) {
    // The length is tested first so that a malformed key gets its own message, apart from a
    // failure inside OpenSSL.
    if (secretKey.size() != kKeySize) Fail("An Ed25519 secret key is 32 bytes long.");
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(secretKey), secretKey.size()));
    if (!key) Fail("The Ed25519 secret key could not be read.");
    return key;
}

// The y of every point of small order, little-endian, the sign bit (x's)
// aside: 0, 1, the two of order 8, p - 1, and p and p + 1 (non-canonical
// forms of 0 and 1).
const unsigned char kSmallOrderY[][kKeySize] = {
    {0},
    {1},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
};

}  // namespace

bool IsSmallOrder(const std::string& key) {
    if (key.size() != kKeySize) return false;
    const unsigned char* bytes = Bytes(key);
    for (const auto& y : kSmallOrderY) {
        // The top bit of the last byte is the sign of x and is masked off, so both signs of a
        // point match one row. The differences of all 32 bytes are gathered by OR and are zero
        // only on a full match: 01, thirty zero bytes, then 80 matches the row {1}.
        unsigned char differ = (bytes[kKeySize - 1] & 0x7f) ^ y[kKeySize - 1];
        for (size_t i = 0; i + 1 < kKeySize; ++i) differ |= bytes[i] ^ y[i];
        if (differ == 0) return true;
    }
    return false;
}

bool Verify(const std::string& publicKey, const void* message, size_t size, const std::string& signature) {
    // Small-order keys are turned away before OpenSSL sees them, because a signature can hold for
    // such a key without any secret key behind it.
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize || IsSmallOrder(publicKey)) return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    const Context context(EVP_MD_CTX_new());
    if (!key || !context) return false;
    // The digest argument stays null because Ed25519 does its own hashing; the whole message then
    // has to go into one EVP_DigestVerify call.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // An empty message may come with a null pointer, so it is replaced by the address of a real
    // byte, which is not read since size is 0.
    static const unsigned char kNothing = 0;
    const unsigned char* bytes = size == 0 ? &kNothing : static_cast<const unsigned char*>(message);
    // Only 1 means that the signature holds. OpenSSL reports a mismatch as 0 and may report other
    // errors as negative values, so a plain truth test would accept those.
    return EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), bytes, size) == 1;
}

std::string MakeSecretKey() {
    std::string secret(kKeySize, '\0');
    // Any 32 bytes form a valid Ed25519 secret key, so the random bytes need no further test or
    // adjustment.
    if (RAND_priv_bytes(reinterpret_cast<unsigned char*>(&secret[0]), int(secret.size())) != 1)
        Fail("The system's random source gave no bytes for a key.");
    return secret;
}

std::string PublicKeyOf(const std::string& secretKey) {
    const Key key = SecretKey(secretKey);
    std::string publicKey(kKeySize, '\0');
    // Goes in as the room available and comes back as the number of bytes written, which is why it
    // is compared again after the call.
    size_t size = publicKey.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(&publicKey[0]), &size) != 1 ||
        size != kKeySize)
        Fail("The Ed25519 public key could not be made.");
    return publicKey;
}

std::string Sign(const std::string& secretKey, const void* message, size_t size) {
    const Key key = SecretKey(secretKey);
    const Context context(EVP_MD_CTX_new());
    std::string signature(kSignatureSize, '\0');
    size_t length = signature.size();
    static const unsigned char kNothing = 0;
    const unsigned char* bytes = size == 0 ? &kNothing : static_cast<const unsigned char*>(message);
    // The order of the tests matters: a null context stops the chain before it is used, and
    // signing runs only after a successful init. The length, set to the room available, must come
    // back as exactly 64.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &length, bytes, size) != 1 ||
        length != kSignatureSize)
        Fail("The Ed25519 signature could not be made.");
    return signature;
}

YString KeyText(const std::string& key) { return YSHA256::HexText(key); }

bool KeyFromText(const YString& text, std::string* key) {
    std::string read;
    // Reads into a local string so that the caller's key stays unchanged when the text is refused.
    if (!YSHA256::BytesFromHex(text, kKeySize, &read) || IsSmallOrder(read)) return false;
    *key = read;
    return true;
}

YString NoKeyWords(const YString& text) {
    std::string read;
    // Expects text that KeyFromText has refused. There are only two grounds for refusal, so digits
    // that do parse must name a small-order key.
    const bool digits = YSHA256::BytesFromHex(text, kKeySize, &read);
    return YTranslate(digits ? "of small order (as 64 zero digits are): no key, since anyone can make signatures "
                               "that hold for such a key"
                             : "in a form that is not one: 64 hexadecimal digits of an Ed25519 public key");
}

}  // namespace YEd25519
