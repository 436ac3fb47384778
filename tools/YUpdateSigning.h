#pragma once

#include <string>

// A maker's key pair for signing updates, and the signatures beside the
// files it signs. Key files hold 64 hexadecimal digits (Ed25519, 32 bytes);
// the public key's digits are what a setup definition's "updatekey" names.
namespace YUpdateSigning {

// Writes a new key pair: the secret key into secretPath, made with mode
// 0600 and never over an existing file, and its public key into
// publicPath. Throws YException naming the file that could not be written.
void MakeKeyPair(const std::string& secretPath, const std::string& publicPath);

// The key of a key file; throws YException where the file cannot be read
// or holds no key.
std::string ReadKey(const std::string& path);

// Writes path + ".sig": the 64-byte signature of the file's bytes made with
// secretKey. Throws YException where the file cannot be read or the
// signature written.
void SignFile(const std::string& secretKey, const std::string& path);

}  // namespace YUpdateSigning
