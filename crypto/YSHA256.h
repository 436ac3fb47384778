#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/YString.h"

// SHA-256 through OpenSSL, fed in pieces or in one call, and digests as
// text: what binds a signed entry or download to its exact bytes.
class YSHA256 {
public:
    static constexpr size_t kDigestSize = 32;

    YSHA256();
    ~YSHA256();
    YSHA256(const YSHA256&) = delete;
    YSHA256& operator=(const YSHA256&) = delete;

    void Add(const void* data, size_t size);
    // The 32 bytes of the digest; the object takes no more bytes after it.
    std::string Finish();

    // The 32-byte digest of the bytes; throws YException where OpenSSL
    // cannot make one.
    static std::string Digest(const void* data, size_t size);

    // Bytes as lowercase hexadecimal digits, two a byte.
    static std::string Hex(const std::string& bytes);
    static YString HexText(const std::string& bytes);
    // The count bytes of text written as HexText writes them (either case,
    // blanks around allowed); false where the text is anything else.
    static bool BytesFromHex(const YString& text, size_t count, std::string* bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
