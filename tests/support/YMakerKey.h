#pragma once

#include <string>

#include "crypto/YEd25519.h"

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

}  // namespace ytest
