/*
 * Computes SHA-256 with OpenSSL's EVP calls and converts digests to and from hexadecimal text. A
 * hasher takes any number of Add calls and is closed by one Finish; after that the finished flag
 * in Context makes Add and Finish throw before they reach OpenSSL. Digest runs the whole sequence
 * over one buffer. Hashing failures surface as a YException, while BytesFromHex answers bad text
 * with false.
 */
#include "crypto/YSHA256.h"

#include <openssl/evp.h>

#include "core/YException.h"

struct YSHA256::Context {
    EVP_MD_CTX* md = nullptr;
    bool finished = false;
    // Freeing null does nothing, so this also serves when EVP_MD_CTX_new failed and the
    // constructor throws.
    ~Context() { EVP_MD_CTX_free(md); }
};

namespace {

[[noreturn]] void Fail() { throw YException(YString(), YString("The SHA-256 digest could not be made."), 0); }

bool Blank(char16 c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

int Digit(char16 c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

YSHA256::YSHA256() : context_(new Context) {
    context_->md = EVP_MD_CTX_new();
    if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) Fail();
}

YSHA256::~YSHA256() {}

void YSHA256::Add(const void* data, size_t size) {
    if (context_->finished) Fail();
    if (size > 0 && EVP_DigestUpdate(context_->md, data, size) != 1) Fail();
}

std::string YSHA256::Finish() {
    if (context_->finished) Fail();
    // Set before finalizing, so a failed attempt cannot be repeated on the same context.
    context_->finished = true;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_->md, digest, &length) != 1 || length != kDigestSize) Fail();
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string YSHA256::Digest(const void* data, size_t size) {
    YSHA256 sha;
    sha.Add(data, size);
    return sha.Finish();
}

std::string YSHA256::Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

YString YSHA256::HexText(const std::string& bytes) { return YString::FromText(Hex(bytes).c_str()); }

bool YSHA256::BytesFromHex(const YString& text, size_t count, std::string* bytes) {
    int32 first = 0;
    int32 end = text.Length();
    while (first < end && Blank(text[first])) ++first;
    while (end > first && Blank(text[end - 1])) --end;
    // An exact, even length keeps text[i + 1] in range below: a count of 32 needs 64 digits.
    if (size_t(end - first) != count * 2) return false;
    std::string out;
    for (int32 i = first; i < end; i += 2) {
        const int high = Digit(text[i]);
        const int low = Digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // "4f" gives 4 * 16 + 15 = 79.
        out += char(high * 16 + low);
    }
    *bytes = out;
    return true;
}
