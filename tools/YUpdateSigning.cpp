/*
 * Makes and reads Ed25519 key files, signs files and download statements, and binds packages into
 * an update index. BindIndex records the size and digest of each package and sets the dates; once
 * the index is saved, SignFile signs the exact bytes of that file, so a later edit voids the
 * signature. CheckIndexDates runs in both steps and stops either by throwing. A new signature or
 * statement is computed before the old one is deleted, so a refusal up to that point leaves the
 * old one in place.
 */
#include "tools/YUpdateSigning.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "crypto/YEd25519.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedBinding.h"
#include "crypto/YSignedDownload.h"
#include "app/YLargeResourceLibrary.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallVocabulary.h"
#include "tools/YToolText.h"

namespace YUpdateSigning {

namespace {

[[noreturn]] void Fail(const std::string& message) {
    throw YException(YString(), YToolText::Text(message), 0);
}

// Reads errno, so a caller that cleans up first must save and restore it: close and unlink may
// change it.
[[noreturn]] void FailOn(const std::string& path, const char* what) {
    Fail(std::string(what) + " \"" + path + "\": " + std::strerror(errno));
}

// Writes bytes into a new file of the mode; never over an existing one.
void WriteNew(const std::string& path, const std::string& bytes, mode_t mode) {
    // O_EXCL makes this fail on an existing path. The mode applies from creation, so a key file
    // made with 0600 is at no moment open to other users.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) FailOn(path, "Could not make");
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from done, and an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            errno = error;
            FailOn(path, "Could not write");
        }
        done += size_t(n);
    }
    // Some write errors show only on flushing or closing. The incomplete file is removed, as it
    // would also block the next try.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        errno = error;
        FailOn(path, "Could not write");
    }
}

// The file's bytes (at most a block more than limit), and its status, read
// through one descriptor.
std::string ReadUpTo(const std::string& path, size_t limit, struct stat* status) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, status) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        errno = error;
        FailOn(path, "Could not read");
    }
    std::string bytes;
    char block[65536];
    // Stops once more than limit bytes are held, so a caller can tell an oversized file without
    // reading it whole. With limit 512, a large file ends after the first block, and the caller
    // tests for more than 512.
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            FailOn(path, "Could not read");
        }
        if (n == 0) break;
        bytes.append(block, size_t(n));
    }
    ::close(fd);
    return bytes;
}

// SecretKeyText writes these labels and ReadSecretKey compares them exactly, so changing one would
// make existing secret key files unreadable.
const char kSecretLabel[] = "ed25519 secret key ";
const char kPublicLabel[] = "public key ";

std::string ReadAll(const std::string& path) {
    struct stat status;
    return ReadUpTo(path, std::string::npos, &status);
}

std::string KeyLine(const std::string& key) { return YToolText::Utf8(YEd25519::KeyText(key)) + "\n"; }

// Now, UTC, to the millisecond.
int64 NowMilliseconds() {
    const int64 now = YDateTime::NowMicroseconds();
    return now - now % 1000;
}

// Zero or less means the default. The count is widened before multiplying, because a single day is
// 86,400,000,000 microseconds, beyond 32 bits.
int64 Days(int32 days) { return int64(days > 0 ? days : kDefaultValidDays) * 86400 * 1000000; }

// A time in the one form the installers read (YDateTime::ReadExact).
YString ExactText(int64 microseconds) {
    YDateTime time;
    time.SetFromMicroseconds(microseconds);
    YString out = time.YDate::ToText();
    out.AppendText(" ");
    out.Append(time.YTime::ToText(true));
    return out;
}

// The product ("id", or "name" without one) and release "time" of a setup
// definition's bytes; false for bytes that are no setup definition.
bool DefinitionRelease(const std::string& bytes, std::string* product, std::string* release) {
    // The outputs are set only when the result is true. A definition without "time" gives an empty
    // release, which SignDownload refuses as no valid time.
    YLargeResourceLibrary definition;
    try {
        YMemoryStream stream;
        // Write gets a 32-bit count, so the bytes go in steps of 1 MiB: 2.5 MiB take three writes.
        for (size_t at = 0; at < bytes.size(); at += 1 << 20)
            stream.Write(bytes.data() + at, int32(std::min<size_t>(1 << 20, bytes.size() - at)));
        stream.Seek(0, YStream::kBegin);
        definition.LoadIndex(stream);
    } catch (const YException&) {
        return false;
    }
    if (YXmlItem::CompareNames(definition.Name(), YString("setup")) != 0) return false;
    *product = YToolText::Utf8(YInstallProductOf(definition));
    *release = YToolText::Utf8(definition.GetAttribute(YString("time"), YString()));
    return true;
}

// Whether bytes are an index of updates that names when it was signed or
// until when it is valid (loaded into index); a package, or any other file,
// is not.
bool IsSignedIndex(const std::string& bytes, YXmlItem* index) {
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    // The first byte after a byte order mark and white space must open a tag; other files are
    // turned away here without being parsed.
    if (at >= bytes.size() || bytes[at] != '<') return false;
    try {
        YMemoryStream stream;
        stream.Write(bytes.data(), int32(std::min<size_t>(bytes.size(), 0x7FFFFFFF)));
        stream.Seek(0, YStream::kBegin);
        if (!index->Load(stream)) return false;
    } catch (const YException&) {
        return false;
    }
    // One date is enough, so that an index lacking the other still reaches CheckIndexDates and is
    // refused there, not signed as an ordinary file.
    return index->HasAttribute(YString("signed")) || index->HasAttribute(YString("expires"));
}

}  // namespace

// Neither path may exist. A taken secret path throws before the try block, so an existing secret
// is not deleted; a taken public path removes the secret just made.
void MakeKeyPair(const std::string& secretPath, const std::string& publicPath) {
    const std::string secret = YEd25519::MakeSecretKey();
    WriteNew(secretPath, SecretKeyText(secret), 0600);
    try {
        WriteNew(publicPath, KeyLine(YEd25519::PublicKeyOf(secret)), 0644);
    } catch (...) {
        // Half a pair would refuse the next try: the secret made here goes.
        ::unlink(secretPath.c_str());
        throw;
    }
}

std::string SecretKeyText(const std::string& secretKey) {
    return kSecretLabel + KeyLine(secretKey) + kPublicLabel + KeyLine(YEd25519::PublicKeyOf(secretKey));
}

namespace {

// The shared words on a key text that is no key.
std::string KeyWords(const std::string& text) {
    // The cut keeps a large file given by mistake from filling the message.
    return YToolText::Utf8(YEd25519::NoKeyWords(YToolText::Text(text.substr(0, 256))));
}

}  // namespace

std::string ReadSecretKey(const std::string& path) {
    struct stat status;
    const std::string text = ReadUpTo(path, 512, &status);
    std::string single;
    if (text.size() <= 256 && YSHA256::BytesFromHex(YToolText::Text(text), YEd25519::kKeySize, &single))
        Fail("\"" + path + "\" holds a single key, as a public key file does, not a secret key" +
             (YEd25519::IsSmallOrder(single) ? " (and one " + KeyWords(text) + ")" : std::string()) +
             ": give the secret key file that \"ysign key\" made.");
    const size_t secretAt = sizeof kSecretLabel - 1;
    const size_t lineEnd = text.find('\n');
    // In a file made by SecretKeyText the secret starts at 19, the line ends at 83 and the public
    // key starts at 84 + 11 = 95. Without a line feed lineEnd + 1 wraps to 0, but the test below
    // stops before using these offsets.
    const size_t publicAt = lineEnd + 1 + (sizeof kPublicLabel - 1);
    std::string secret, publicKey;
    // The order of the tests matters: the label match after the line feed proves that publicAt
    // lies within the text, and substr would throw past its end.
    if (text.size() > 512 || text.compare(0, secretAt, kSecretLabel) != 0 || lineEnd == std::string::npos ||
        text.compare(lineEnd + 1, sizeof kPublicLabel - 1, kPublicLabel) != 0 ||
        !YSHA256::BytesFromHex(YToolText::Text(text.substr(secretAt, lineEnd - secretAt)), YEd25519::kKeySize,
                               &secret) ||
        !YSHA256::BytesFromHex(YToolText::Text(text.substr(publicAt)), YEd25519::kKeySize, &publicKey))
        Fail("\"" + path + "\" is no secret key file of \"ysign key\".");
    if (YEd25519::IsSmallOrder(publicKey))
        Fail("\"" + path + "\" names its public key " + KeyWords(text.substr(publicAt)) +
             ": it is no secret key file of \"ysign key\", which makes no such key.");
    // Deriving the public key again finds a changed digit in either line, or lines taken from two
    // pairs.
    if (YEd25519::PublicKeyOf(secret) != publicKey)
        Fail("The secret and the public key in \"" + path + "\" do not belong together.");
    // The mask takes the group and other bits: 0600 leaves 0 and passes, 0640 leaves 040 and is
    // refused.
    if ((status.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        Fail("Others than its owner may read or change the secret key file \"" + path + "\" (mode " + mode +
             "), so it may no longer be secret: nothing is signed with it. Make a new key pair with \"ysign key\" "
             "(its secret file is made with mode 0600), or, if nobody could have read it, give it mode 0600.");
    }
    return secret;
}

std::string ReadKey(const std::string& path) {
    const std::string text = ReadAll(path);
    std::string key;
    if (text.size() > 256 || !YEd25519::KeyFromText(YToolText::Text(text), &key))
        Fail("\"" + path + "\" holds no key: it names one " + KeyWords(text) + ".");
    return key;
}

void SignFile(const std::string& secretKey, const std::string& path) {
    const std::string bytes = ReadAll(path);
    // An index of updates is signed only with dates its installers take.
    YXmlItem index;
    // Files that are no dated index skip this check and are signed as they are.
    if (IsSignedIndex(bytes, &index)) CheckIndexDates(index, "\"" + path + "\" is not signed");
    const std::string signature = YEd25519::Sign(secretKey, bytes.data(), bytes.size());
    const std::string target = path + ".sig";
    // A signature of earlier bytes goes: it would no longer hold.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) FailOn(target, "Could not replace");
    // WriteNew refuses an existing file, so the removal above must come first; finding none to
    // remove is no error.
    WriteNew(target, signature, 0644);
}

void SignDownload(const std::string& secretKey, const std::string& folder, const std::string& name,
                  const DownloadRelease& given) {
    const std::string path = folder + "/" + name;
    const std::string bytes = ReadAll(path);
    YSignedDownload::Statement made;
    made.name = name;
    made.size = int64(bytes.size());
    made.sha256 = YSHA256::Digest(bytes.data(), bytes.size());
    made.bound = true;
    // A setup definition names its product and release itself.
    std::string product, release;
    // For a setup definition the given values can only confirm its own; empty ones are not
    // compared.
    if (DefinitionRelease(bytes, &product, &release)) {
        if ((!given.product.empty() && given.product != product) || (!given.release.empty() && given.release != release))
            Fail("\"" + path + "\" is the setup definition of \"" + product + "\" released " + release +
                 ", not of what was given: its statement names what it carries.");
    } else {
        product = given.product;
        release = given.release;
        if (product.empty() || release.empty())
            Fail("\"" + path + "\" is no setup definition, so it does not say which product and release it carries: "
                 "name them (--product and --release).");
    }
    YDateTime releaseTime;
    if (!YDateTime::ReadExact(YToolText::Text(release), &releaseTime))
        Fail("The release \"" + release + "\" of \"" + path + "\" is no time of the form YYYY-MM-DD HH:MM:SS.");
    made.product = product;
    made.release = release;
    // Signed now: a release dated later is refused, naming both times, in
    // either form (the second names no signing time, and its readers judge
    // the release by their clock).
    const int64 now = NowMilliseconds();
    made.signing = YToolText::Utf8(ExactText(now));
    made.dated = given.form != 2;
    // A validDays of zero or less gives the default here, while BindIndex refuses it.
    made.expires = YToolText::Utf8(ExactText(now + Days(given.validDays)));
    const YString ahead = YSignedBinding::DatedAfterSigningFault(
        YTranslate(YString("The release it carries")), {YToolText::Text(release), releaseTime.ToMicroseconds()},
        YTranslate(YString("the statement")), {ExactText(now), now});
    std::string statement;
    try {
        // Thrown only to be caught below, so that this fault and those of Make get the same
        // message with the path.
        if (ahead.Length() > 0) throw YException(YString(), ahead, 0);
        statement = YSignedDownload::Make(secretKey, made);
    } catch (const YException& e) {
        Fail("\"" + path + "\": " + YToolText::Utf8(e.Message()) + " Nothing is signed.");
    }
    const std::string target = path + ".signed";
    // A statement of earlier bytes goes: it would no longer hold.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) FailOn(target, "Could not replace");
    WriteNew(target, statement, 0644);
}

void BindIndex(YXmlItem& index, const YString& packageFolder, int32 validDays) {
    // Tested here because Days would quietly turn 0 into the default.
    if (validDays < 1) Fail("An index is valid for one day at least.");
    if (index.GetAttribute(YString("product"), YString()).Length() == 0)
        Fail("The index names no product (\"product\" on its root): the \"id\" of the product's definition.");
    for (int32 i = 0; i < index.ChildCount(); ++i) {
        YXmlItem& entry = *index.Child(i);
        if (YXmlItem::CompareNames(entry.Name(), YString("update")) != 0) continue;
        const std::string name = YToolText::Utf8(entry.GetRequiredAttribute(YString("filename")));
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            Fail("Update file name \"" + name + "\" is not a plain name.");
        // Size and digest come from one read, so they describe the same bytes. A package that
        // cannot be read throws, and a "size" already present is overwritten.
        const std::string bytes = ReadAll(YToolText::Utf8(packageFolder) + "/" + name);
        entry.SetAttribute(YString("size"), YString::FromInt64(int64(bytes.size()), 10, 0, u' '));
        entry.SetAttribute(YString("sha256"), YSHA256::HexText(YSHA256::Digest(bytes.data(), bytes.size())));
    }
    // With its fraction, so that two indexes signed within a second still
    // differ.
    const int64 now = NowMilliseconds();
    index.SetAttribute(YString("signed"), ExactText(now));
    index.SetAttribute(YString("expires"), ExactText(now + Days(validDays)));
    // Reads the dates back from the tree, so they must be set first. When it throws, the tree is
    // already changed and must not be saved.
    CheckIndexDates(index, "The index is not written");
}

void CheckIndexDates(YXmlItem& index, const std::string& what) {
    // A missing attribute reads as empty text and is refused like a malformed one, so both index
    // dates and the "time" of each update are required.
    const auto read = [&](const YXmlItem& item, const char* name, const std::string& of) {
        YSignedBinding::Time time;
        time.text = item.GetAttribute(YString(name), YString());
        YDateTime read;
        if (!YDateTime::ReadExact(time.text, &read))
            Fail(what + ": the time \"" + YToolText::Utf8(time.text) + "\" (\"" + name + "\") of " + of +
                 " is not of the form YYYY-MM-DD HH:MM:SS, the one the installers read.");
        time.at = read.ToMicroseconds();
        return time;
    };
    const YSignedBinding::Time signing = read(index, "signed", "the index");
    const YSignedBinding::Time expires = read(index, "expires", "the index");
    // The current time takes part in this test, so SignFile can refuse an index that passed
    // earlier in BindIndex.
    YString fault = YSignedBinding::SigningFault(YTranslate(YString("The index of updates")), signing, expires,
                                                 YDateTime::NowMicroseconds());
    // The first fault ends the loop; one found in the index's own dates means no entry is looked
    // at.
    for (int32 i = 0; i < index.ChildCount() && fault.Length() == 0; ++i) {
        YXmlItem& entry = *index.Child(i);
        if (YXmlItem::CompareNames(entry.Name(), YString("update")) != 0) continue;
        const YString name = entry.GetAttribute(YString("name"), YString());
        const YSignedBinding::Time dated = read(entry, "time", "its entry \"" + YToolText::Utf8(name) + "\"");
        fault = YSignedBinding::DatedAfterSigningFault(
            YFormat::Create(YTranslate(YString("The update \"{0}\""))).Arg(name).GetResult(), dated,
            YTranslate(YString("the index of updates")), signing);
    }
    if (fault.Length() > 0) Fail(what + ": " + YToolText::Utf8(fault));
}

}  // namespace YUpdateSigning
