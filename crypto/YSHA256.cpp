#include "crypto/YSHA256.h"

#include <openssl/evp.h>

#include "core/YException.h"

namespace YSHA256 {

std::string Digest(const void* data, size_t size) {
    std::string digest(kDigestSize, '\0');
    unsigned int length = 0;
    static const unsigned char kNothing = 0;
    const void* bytes = size == 0 ? &kNothing : data;
    if (EVP_Digest(bytes, size, reinterpret_cast<unsigned char*>(&digest[0]), &length, EVP_sha256(), nullptr) != 1 ||
        length != kDigestSize)
        throw YException(YString(), YString("The SHA-256 digest could not be made."), 0);
    return digest;
}

YString HexText(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return YString::FromText(text.c_str());
}

namespace {

bool Blank(char16 c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

int Digit(char16 c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

bool BytesFromHex(const YString& text, size_t count, std::string* bytes) {
    int32 first = 0;
    int32 end = text.Length();
    while (first < end && Blank(text[first])) ++first;
    while (end > first && Blank(text[end - 1])) --end;
    if (size_t(end - first) != count * 2) return false;
    std::string out;
    for (int32 i = first; i < end; i += 2) {
        const int high = Digit(text[i]);
        const int low = Digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out += char(high * 16 + low);
    }
    *bytes = out;
    return true;
}

}  // namespace YSHA256
