#pragma once

#include <cstddef>
#include <string>

#include "core/YString.h"

// SHA-256 through OpenSSL, and digests as text: what binds a signed index's
// entry to the exact bytes of its package.
namespace YSHA256 {

constexpr size_t kDigestSize = 32;

// The 32-byte digest of the bytes; throws YException where OpenSSL cannot
// make one.
std::string Digest(const void* data, size_t size);

// Bytes as lowercase hexadecimal digits, two a byte.
YString HexText(const std::string& bytes);
// The count bytes of text written as HexText writes them (either case,
// blanks around allowed); false where the text is anything else.
bool BytesFromHex(const YString& text, size_t count, std::string* bytes);

}  // namespace YSHA256
