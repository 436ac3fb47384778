#include "crypto/YEd25519.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "core/YException.h"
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

[[noreturn]] void Fail(const char* message) { throw YException(YString(), YString(message), 0); }

const unsigned char* Bytes(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

Key SecretKey(const std::string& secretKey) {
    if (secretKey.size() != kKeySize) Fail("An Ed25519 secret key is 32 bytes long.");
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, Bytes(secretKey), secretKey.size()));
    if (!key) Fail("The Ed25519 secret key could not be read.");
    return key;
}

}  // namespace

bool Verify(const std::string& publicKey, const void* message, size_t size, const std::string& signature) {
    if (publicKey.size() != kKeySize || signature.size() != kSignatureSize) return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    const Context context(EVP_MD_CTX_new());
    if (!key || !context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    static const unsigned char kNothing = 0;
    const unsigned char* bytes = size == 0 ? &kNothing : static_cast<const unsigned char*>(message);
    return EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), bytes, size) == 1;
}

std::string MakeSecretKey() {
    std::string secret(kKeySize, '\0');
    if (RAND_priv_bytes(reinterpret_cast<unsigned char*>(&secret[0]), int(secret.size())) != 1)
        Fail("The system's random source gave no bytes for a key.");
    return secret;
}

std::string PublicKeyOf(const std::string& secretKey) {
    const Key key = SecretKey(secretKey);
    std::string publicKey(kKeySize, '\0');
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
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &length, bytes, size) != 1 ||
        length != kSignatureSize)
        Fail("The Ed25519 signature could not be made.");
    return signature;
}

YString KeyText(const std::string& key) { return YSHA256::HexText(key); }

bool KeyFromText(const YString& text, std::string* key) { return YSHA256::BytesFromHex(text, kKeySize, key); }

}  // namespace YEd25519
