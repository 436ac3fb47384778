#pragma once

#include <cstddef>
#include <string>

#include "core/YString.h"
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
// each line ended by a line feed. Its second form binds the release too:
//
//   signed download 2
//   filename, size, sha256 as above
//   product <the "id" of the product's definition>
//   release <the definition's release "time">
//   expires <when the statement stops being valid>
//   signature <of the lines above>
//
// Its third form names when it was signed too, so that a statement signed
// later than the clock, or valid until before it was signed, is told:
//
//   signed download 3
//   filename, size, sha256, product, release as above
//   signed <when it was signed>
//   expires, signature as above
//
// every time UTC in the one form the update index writer writes
// (YDateTime::ReadExact).
namespace YSignedDownload {

// No statement is longer; a mirror's answer is read no further.
constexpr size_t kLimit = 4096;

struct Statement {
    std::string name;
    int64 size = 0;
    std::string sha256;  // 32 bytes
    // The second form: the product, release and validity it binds.
    bool bound = false;
    std::string product;
    std::string release;  // the time's text, as signed
    std::string expires;
    int64 releaseTime = 0;  // microseconds (YDateTime::ToMicroseconds)
    int64 expiresTime = 0;
    // The third form: when it was signed.
    bool dated = false;
    std::string signing;
    int64 signingTime = 0;
};

// The signed statement of the file statement names (digest: 32 bytes), in
// the second form where it is bound and the third where it is dated too;
// throws YException for a name or product that no statement can hold
// (empty, a control character), a time in another form, a dated statement
// valid until no later than it was signed or carrying a release dated after
// it, or a malformed key.
std::string Make(const std::string& secretKey, const Statement& statement);
// The first form's statement of a file of the name, size and digest.
std::string Make(const std::string& secretKey, const std::string& name, int64 size, const std::string& sha256);

enum Check {
    kHolds,       // the statement is whole and signed with the key
    kMalformed,   // not a statement of this form
    kOtherSigner, // a statement whose signature does not hold for the key
    kLooseTime,   // signed with the key, but a time of it is in another form
};

// Reads a statement and checks its signature with publicKey; fills
// statement only where it holds for the key (kHolds, kLooseTime: its
// times' texts name what was signed).
Check Read(const std::string& publicKey, const std::string& bytes, Statement* statement);

// The words refusing a bound statement that holds for its key by its dates
// as the clock stands at now (YDateTime::NowMicroseconds), naming both
// times; empty where they hold. A dated statement signed later than the
// clock (YSignedBinding::kClockAllowance aside), valid until no later than
// it was signed, or carrying a release dated after it was signed, is
// refused; one without a signing time, where its release is dated later
// than the clock. Whether it has expired is the reader's to judge.
YString DatesFault(const Statement& statement, int64 now);

}  // namespace YSignedDownload
