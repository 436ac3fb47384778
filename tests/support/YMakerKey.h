#pragma once

#include <string>

#include "core/YTypes.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"

namespace ytest {

// The tests' maker of updates: fixed secret keys, so that no test rests on
// a random draw; a second maker's for signatures of someone else's.
inline std::string MakerSecret() { return std::string(32, '\x5a'); }
inline std::string OtherMakerSecret() { return std::string(32, '\x3c'); }

// The public key as a definition's "updatekey" names it.
inline std::string MakerKeyText(const std::string& secret = MakerSecret()) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : YEd25519::PublicKeyOf(secret)) text += {kDigits[byte >> 4], kDigits[byte & 15]};
    return text;
}

// The detached signature of bytes.
inline std::string Signature(const std::string& bytes, const std::string& secret = MakerSecret()) {
    return YEd25519::Sign(secret, bytes.data(), bytes.size());
}

// The maker's signed statement of a download of bytes under name, binding
// the product, its release and an expiry (the second form; a first-form
// statement with bound false).
struct DownloadStatement {
    std::string product = "Product";
    std::string release = "2026-01-01 00:00:00.000";
    std::string expires = "2099-01-01 00:00:00.0";
    bool bound = true;
    std::string secret = MakerSecret();

    std::string Of(const std::string& name, const std::string& bytes) const {
        YSignedDownload::Statement statement;
        statement.name = name;
        statement.size = int64(bytes.size());
        statement.sha256 = YSHA256::Digest(bytes.data(), bytes.size());
        statement.bound = bound;
        statement.product = product;
        statement.release = release;
        statement.expires = expires;
        return YSignedDownload::Make(secret, statement);
    }
};

}  // namespace ytest
