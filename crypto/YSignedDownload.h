#pragma once

#include <cstddef>
#include <string>

#include "core/YTypes.h"

// What a maker signs for a file that download mirrors serve: the name the
// web installer asks the mirrors for, the file's exact size and its SHA-256,
// signed together with Ed25519, so that a signature holds for that one file
// under that one name and for no other bytes. Its text:
//
//   signed download 1
//   filename <name>
//   size <decimal bytes>
//   sha256 <64 lowercase hexadecimal digits>
//   signature <128 hexadecimal digits: the signature of the lines above>
//
// each line ended by a line feed.
namespace YSignedDownload {

// No statement is longer; a mirror's answer is read no further.
constexpr size_t kLimit = 4096;

struct Statement {
    std::string name;
    int64 size = 0;
    std::string sha256;  // 32 bytes
};

// The signed statement of a file of the name, size and digest (32 bytes);
// throws YException for a name that no statement can hold (empty, a control
// character) or a malformed key.
std::string Make(const std::string& secretKey, const std::string& name, int64 size, const std::string& sha256);

enum Check {
    kHolds,       // the statement is whole and signed with the key
    kMalformed,   // not a statement of this form
    kOtherSigner, // a statement whose signature does not hold for the key
};

// Reads a statement and checks its signature with publicKey; fills
// statement only where it holds.
Check Read(const std::string& publicKey, const std::string& bytes, Statement* statement);

}  // namespace YSignedDownload
