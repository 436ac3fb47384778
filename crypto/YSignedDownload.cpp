#include "crypto/YSignedDownload.h"

#include "core/YException.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"

namespace YSignedDownload {

namespace {

const char kFirstLine[] = "signed download 1\n";

bool FromHex(const std::string& text, size_t bytes, std::string* out) {
    if (text.size() != bytes * 2) return false;
    std::string result;
    for (size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        result += char(value);
    }
    *out = result;
    return true;
}

bool PlainName(const std::string& name) {
    if (name.empty()) return false;
    for (const unsigned char c : name)
        if (c < 32 || c == 127) return false;
    return true;
}

// The value of the line at at that starts with label and a blank; moves at
// past its line feed.
bool Field(const std::string& text, size_t* at, const char* label, std::string* value) {
    const std::string start = std::string(label) + " ";
    if (text.compare(*at, start.size(), start) != 0) return false;
    const size_t end = text.find('\n', *at);
    if (end == std::string::npos) return false;
    *value = text.substr(*at + start.size(), end - *at - start.size());
    *at = end + 1;
    return true;
}

std::string Body(const std::string& name, int64 size, const std::string& sha256) {
    return std::string(kFirstLine) + "filename " + name + "\nsize " + std::to_string(size) + "\nsha256 " +
           YSHA256::Hex(sha256) + "\n";
}

}  // namespace

std::string Make(const std::string& secretKey, const std::string& name, int64 size, const std::string& sha256) {
    if (!PlainName(name) || size < 0 || sha256.size() != YSHA256::kDigestSize)
        throw YException(YString(), YString("A signed download names a file by a name of visible characters."), 0);
    const std::string body = Body(name, size, sha256);
    const std::string signature = YEd25519::Sign(secretKey, body.data(), body.size());
    return body + "signature " + YSHA256::Hex(signature) + "\n";
}

Check Read(const std::string& publicKey, const std::string& bytes, Statement* statement) {
    if (bytes.size() > kLimit || bytes.compare(0, sizeof kFirstLine - 1, kFirstLine) != 0) return kMalformed;
    size_t at = sizeof kFirstLine - 1;
    Statement read;
    std::string size, digest, signatureText, signature;
    if (!Field(bytes, &at, "filename", &read.name) || !PlainName(read.name) || !Field(bytes, &at, "size", &size) ||
        !Field(bytes, &at, "sha256", &digest) || !FromHex(digest, YSHA256::kDigestSize, &read.sha256))
        return kMalformed;
    const size_t signedEnd = at;
    if (!Field(bytes, &at, "signature", &signatureText) || at != bytes.size() ||
        !FromHex(signatureText, YEd25519::kSignatureSize, &signature))
        return kMalformed;
    if (size.empty() || size.size() > 18 || (size.size() > 1 && size[0] == '0')) return kMalformed;
    for (const char c : size)
        if (c < '0' || c > '9') return kMalformed;
    read.size = std::stoll(size);
    if (!YEd25519::Verify(publicKey, bytes.data(), signedEnd, signature)) return kOtherSigner;
    *statement = read;
    return kHolds;
}

}  // namespace YSignedDownload
