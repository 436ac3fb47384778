/*
 * Writes and reads the signed text that describes a download. Make checks a Statement, lets Body
 * lay out its lines, signs them and appends the signature line. Read takes the same lines in the
 * same order, then verifies the signature over the received bytes. DatesFault afterwards judges
 * the times that Read converted, so it needs a statement filled by Read. Make and DatesFault share
 * SigningOrderFault for the rules that need no clock.
 */
#include "crypto/YSignedDownload.h"

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedBinding.h"

namespace YSignedDownload {

namespace {

// The three first lines must stay equally long (18 characters): Read skips the length of
// kFirstLine whichever of them matched.
const char kFirstLine[] = "signed download 1\n";
const char kBoundLine[] = "signed download 2\n";
const char kDatedLine[] = "signed download 3\n";

// Takes lowercase digits only, as YSHA256::Hex writes them, so a byte string has just one accepted
// spelling. On failure out is left untouched.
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

// A line feed inside a name would add lines of its own to the signed text, so control characters
// are refused. Reading each character as unsigned lets bytes from 128 up pass; as negative values
// they would count as below 32.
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
    // At the very end of the text compare sees an empty rest and the field is refused. With label
    // "size", the line "size 42" yields "42" and moves at by 8, line feed included.
    if (text.compare(*at, start.size(), start) != 0) return false;
    const size_t end = text.find('\n', *at);
    if (end == std::string::npos) return false;
    *value = text.substr(*at + start.size(), end - *at - start.size());
    *at = end + 1;
    return true;
}

// The microseconds of a time in the index writer's form.
bool ExactTime(const std::string& text, int64* microseconds) {
    if (text.size() > 32) return false;
    YDateTime time;
    if (!YDateTime::ReadExact(YString(text.c_str()), &time)) return false;
    *microseconds = time.ToMicroseconds();
    return true;
}

// The order of the lines must match the order of the Field calls in Read: the signing line stands
// between release and expires. A dated statement must be bound too, which Make enforces before it
// comes here.
std::string Body(const Statement& s) {
    const char* const first = s.dated ? kDatedLine : s.bound ? kBoundLine : kFirstLine;
    std::string body = std::string(first) + "filename " + s.name + "\nsize " + std::to_string(s.size) +
                       "\nsha256 " + YSHA256::Hex(s.sha256) + "\n";
    if (s.bound) body += "product " + s.product + "\nrelease " + s.release + "\n";
    if (s.dated) body += "signed " + s.signing + "\n";
    if (s.bound) body += "expires " + s.expires + "\n";
    return body;
}

// Times are of the index writer's form, plain ASCII.
YSignedBinding::Time TimeOf(const std::string& text, int64 at) { return {YString(text.c_str()), at}; }

// The faults of a dated statement that need no clock.
YString SigningOrderFault(const Statement& s) {
    // The signing time stands in for the clock, so the difference is 0 and the clock test cannot
    // fail; what remains is the test that expiry comes after signing.
    const YString fault = YSignedBinding::SigningFault(YTranslate(YString("The statement")),
                                                       TimeOf(s.signing, s.signingTime),
                                                       TimeOf(s.expires, s.expiresTime), s.signingTime);
    if (fault.Length() > 0) return fault;
    return YSignedBinding::DatedAfterSigningFault(YTranslate(YString("The release it carries")),
                                                  TimeOf(s.release, s.releaseTime),
                                                  YTranslate(YString("the statement")),
                                                  TimeOf(s.signing, s.signingTime));
}

}  // namespace

std::string Make(const std::string& secretKey, const Statement& statement) {
    if (!PlainName(statement.name) || statement.size < 0 || statement.sha256.size() != YSHA256::kDigestSize)
        throw YException(YString(), YString("A signed download names a file by a name of visible characters."), 0);
    // The copy receives microseconds converted from the texts, so the order check rests on what
    // will be signed and not on the number fields the caller filled in.
    Statement read = statement;
    if ((read.bound || read.dated) &&
        (!read.bound || !PlainName(read.product) || !ExactTime(read.release, &read.releaseTime) ||
         !ExactTime(read.expires, &read.expiresTime) || (read.dated && !ExactTime(read.signing, &read.signingTime))))
        throw YException(YString(), YString("A signed download names its product by visible characters and its "
                                            "release, signing time and expiry as \"YYYY-MM-DD HH:MM:SS\" UTC "
                                            "times."), 0);
    if (read.dated) {
        const YString fault = SigningOrderFault(read);
        if (fault.Length() > 0) throw YException(YString(), fault, 0);
    }
    const std::string body = Body(statement);
    const std::string signature = YEd25519::Sign(secretKey, body.data(), body.size());
    return body + "signature " + YSHA256::Hex(signature) + "\n";
}

std::string Make(const std::string& secretKey, const std::string& name, int64 size, const std::string& sha256) {
    // bound and dated stay false, which selects the first form.
    Statement statement;
    statement.name = name;
    statement.size = size;
    statement.sha256 = sha256;
    return Make(secretKey, statement);
}

Check Read(const std::string& publicKey, const std::string& bytes, Statement* statement) {
    Statement read;
    // sizeof counts the terminating zero of the literal, hence the - 1.
    read.dated = bytes.compare(0, sizeof kDatedLine - 1, kDatedLine) == 0;
    read.bound = read.dated || bytes.compare(0, sizeof kBoundLine - 1, kBoundLine) == 0;
    if (bytes.size() > kLimit || (!read.bound && bytes.compare(0, sizeof kFirstLine - 1, kFirstLine) != 0))
        return kMalformed;
    size_t at = sizeof kFirstLine - 1;
    std::string size, digest, signatureText, signature;
    if (!Field(bytes, &at, "filename", &read.name) || !PlainName(read.name) || !Field(bytes, &at, "size", &size) ||
        !Field(bytes, &at, "sha256", &digest) || !FromHex(digest, YSHA256::kDigestSize, &read.sha256))
        return kMalformed;
    if (read.bound && (!Field(bytes, &at, "product", &read.product) || !PlainName(read.product) ||
                       !Field(bytes, &at, "release", &read.release) ||
                       (read.dated && !Field(bytes, &at, "signed", &read.signing)) ||
                       !Field(bytes, &at, "expires", &read.expires)))
        return kMalformed;
    // The signature covers all bytes before its own line, including the line feed that ends the
    // expires or sha256 line.
    const size_t signedEnd = at;
    // at must have reached the end here, so nothing may follow the signature line.
    if (!Field(bytes, &at, "signature", &signatureText) || at != bytes.size() ||
        !FromHex(signatureText, YEd25519::kSignatureSize, &signature))
        return kMalformed;
    // Up to 18 digits always fit an int64, so stoll below cannot overflow. Leading zeros are
    // refused to leave one spelling for each size: "0" passes, "042" does not.
    if (size.empty() || size.size() > 18 || (size.size() > 1 && size[0] == '0')) return kMalformed;
    for (const char c : size)
        if (c < '0' || c > '9') return kMalformed;
    read.size = std::stoll(size);
    if (!YEd25519::Verify(publicKey, bytes.data(), signedEnd, signature)) return kOtherSigner;
    // Times are converted only once the signature holds, so kLooseTime means that the key did sign
    // them. The checks stop at the first loose time, and the microseconds not reached stay 0.
    const bool exact = !read.bound || (ExactTime(read.release, &read.releaseTime) &&
                                       ExactTime(read.expires, &read.expiresTime) &&
                                       (!read.dated || ExactTime(read.signing, &read.signingTime)));
    *statement = read;
    return exact ? kHolds : kLooseTime;
}

YString DatesFault(const Statement& statement, int64 now) {
    if (!statement.bound) return YString();
    if (!statement.dated)
        return YSignedBinding::DatedAfterClockFault(YTranslate(YString("The release it carries")),
                                                    TimeOf(statement.release, statement.releaseTime), now);
    // With the allowance of 5 minutes and a clock at 12:00, a signing time of 12:04 passes and
    // 12:06 is refused.
    const YString fault = YSignedBinding::SigningFault(YTranslate(YString("The statement")),
                                                       TimeOf(statement.signing, statement.signingTime),
                                                       TimeOf(statement.expires, statement.expiresTime), now);
    // Expiry has passed its test by now; this call adds the test that the release is not dated
    // after the signing.
    return fault.Length() > 0 ? fault : SigningOrderFault(statement);
}

}  // namespace YSignedDownload
