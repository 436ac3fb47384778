#pragma once

#include <string>

#include "core/YTypes.h"

class YString;
class YXmlItem;

// A maker's key pair for signing updates, and the signatures beside the
// files it signs. Key files hold 64 hexadecimal digits (Ed25519, 32 bytes);
// the public key's digits are what a setup definition's "updatekey" names.
namespace YUpdateSigning {

// Writes a new key pair: the secret key file (SecretKeyText) into
// secretPath, made with mode 0600, and its public key into publicPath,
// both never over an existing file: both files are made, or neither.
// Throws YException naming the file that could not be written.
void MakeKeyPair(const std::string& secretPath, const std::string& publicPath);

// The text of a secret key file: the secret key's digits and, on a second
// line, its public key's, each after a label, so that a public key file is
// never taken for a secret one.
std::string SecretKeyText(const std::string& secretKey);

// The secret key of a secret key file. Throws YException, naming the file,
// where others than its owner may read or change it, where it holds a
// single key (a public key file), or where its two keys do not belong
// together.
std::string ReadSecretKey(const std::string& path);

// The key of a key file; throws YException where the file cannot be read
// or holds no key.
std::string ReadKey(const std::string& path);

// Writes path + ".sig": the 64-byte signature of the file's bytes made with
// secretKey. Throws YException where the file cannot be read or the
// signature written, and where it is an index of updates (an XML document
// whose root names "signed" or "expires") that CheckIndexDates refuses.
void SignFile(const std::string& secretKey, const std::string& path);

// What a download's statement binds besides the file: the product and the
// release it carries, and for how many days it is valid.
struct DownloadRelease {
    // Empty: the setup definition's own "id" (its "name" without one) and
    // release "time"; a file that is no setup definition must name both.
    std::string product;
    std::string release;
    int32 validDays = 0;  // 0: kDefaultValidDays
    // The statement's form: 3 names when it was signed; 2 does not, and is
    // the one the web installers of the previous release read.
    int32 form = 3;
};

// Writes <folder>/<name>.signed: the signed statement (YSignedDownload, in
// the form given) of the file <folder>/<name> under name, the name the web
// installer's definition asks the mirrors for, binding the product and
// release of given and an expiry validDays from now, and in the third form
// the signing time (now). Throws YException, naming it, where the file
// cannot be read, where it names no product or release (or one other than
// given names), where its release is dated after now, or where the
// statement cannot be written.
void SignDownload(const std::string& secretKey, const std::string& folder, const std::string& name,
                  const DownloadRelease& given);

// Writes into an update index what the maker's signature of it binds: each
// "update" entry's exact "size" and SHA-256 digest ("sha256") of its file
// in packageFolder, and on the root when it was signed ("signed": now, UTC,
// to the millisecond) and until when it is valid ("expires": validDays
// later). The root must name the product ("product"). Throws YException
// naming what is missing (the product, an entry's file), and where an entry
// is dated later than now (CheckIndexDates).
void BindIndex(YXmlItem& index, const YString& packageFolder, int32 validDays);

// Throws YException, naming the times and what (the index's file), unless
// the index's "signed" and "expires" and each "update" entry's "time" are
// times of the one form the installers read, it was signed no later than
// the clock allows (YSignedBinding::kClockAllowance), it expires after it
// was signed, and no entry is dated after it was signed: the installers
// refuse any other.
void CheckIndexDates(YXmlItem& index, const std::string& what);

// The validity an index gets unless its maker names another.
constexpr int32 kDefaultValidDays = 30;

}  // namespace YUpdateSigning
