/*
 * Computes SHA-256 through an OpenSSL EVP context held in Context. Add may be called repeatedly,
 * then Finish once; the finished flag makes later calls to either throw. Of wraps that sequence
 * for a single buffer, and Hex turns the raw digest into text.
 */
#include "crypto/YSha256.h"

#include <openssl/evp.h>

#include "core/YException.h"

struct YSha256::Context {
    EVP_MD_CTX* md = nullptr;
    bool finished = false;
    ~Context() { EVP_MD_CTX_free(md); }
};

namespace {

[[noreturn]] void Fail() { throw YException(YString(), YString("The SHA-256 digest could not be made."), 0); }

}  // namespace

YSha256::YSha256() : context_(new Context) {
    context_->md = EVP_MD_CTX_new();
    if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) Fail();
}

YSha256::~YSha256() {}

void YSha256::Add(const void* data, size_t size) {
    if (context_->finished) Fail();
    // An empty piece never reaches OpenSSL and leaves the digest as it was.
    if (size > 0 && EVP_DigestUpdate(context_->md, data, size) != 1) Fail();
}

std::string YSha256::Finish() {
    if (context_->finished) Fail();
    context_->finished = true;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->md, digest, &length) != 1 || length != kSize) Fail();
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string YSha256::Of(const void* data, size_t size) {
    YSha256 sha;
    sha.Add(data, size);
    return sha.Finish();
}

std::string YSha256::Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        // The high half goes first: byte 79 is 4 and 15, written "4f".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}
