#pragma once

#include <cstddef>
#include <string>

#include "core/YString.h"
#include "core/YTypes.h"

// Ed25519 signatures through OpenSSL: a maker signs with a secret key of 32
// bytes, and whoever holds the public key (32 bytes) checks that the
// 64-byte signature was made with it over exactly these bytes.
namespace YEd25519 {

constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;

// True only where signature is a signature of message made with the secret
// key of publicKey; false for a key or signature of the wrong size, a key
// that is no point of the curve or one of small order, and any signature
// that does not hold.
bool Verify(const std::string& publicKey, const void* message, size_t size, const std::string& signature);

// A new secret key from the system's random source; throws YException where
// none can be made.
std::string MakeSecretKey();
// The public key of secretKey; throws YException for a malformed one.
std::string PublicKeyOf(const std::string& secretKey);
// The signature of message; throws YException for a malformed key.
std::string Sign(const std::string& secretKey, const void* message, size_t size);

// A key as text: lowercase hexadecimal digits, two a byte.
YString KeyText(const std::string& key);
// The key of KeyText's form (either case, spaces around allowed); false where
// the text is anything but kKeySize bytes' digits, or names a key of small
// order.
bool KeyFromText(const YString& text, std::string* key);

// Whether key encodes a point of small order (the neutral point among
// them; 64 zero digits are one): anyone can make a signature that holds
// for such a key, so it is no key of anyone's.
bool IsSmallOrder(const std::string& key);
// Why KeyFromText refuses text, in words that follow "names its maker's
// key": "in a form that is not one: ..." or "of small order ...".
YString NoKeyWords(const YString& text);

}  // namespace YEd25519
