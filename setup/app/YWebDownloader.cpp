/*
 * Fetches an installer from the fastest mirror that answers, checks it, and then starts it or
 * reports that a definition is to be run. RunSteps fixes the order: mirror search, signed
 * statement when there is a maker's key, target, ranges, size, checksum, signed digest. The steps
 * share members: form_ is the query Request sends, start_, size_ and command_ point at entries of
 * it, and cut_ and refusal_ say why the last request failed. With a key the bytes stay in a
 * PrivateFile until KeepVerified has matched them. Failures travel as YException up to RunSteps,
 * which shows them and answers kError.
 */
#include "setup/app/YWebDownloader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/YLargeResourceLibrary.h"
#include "app/YSfx.h"
#include "app/YSynchronization.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "crypto/YEd25519.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YSHA256.h"
#include "crypto/YSignedDownload.h"
#include "io/YDriveInfo.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"
#include "net/YHTTPAnswer.h"
#include "net/YHTTPStream.h"
#include "platform/YClock.h"
#include "platform/YPersonsRun.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YTestWebTimes.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YRunPrograms.h"
#include "setup/engine/YSetupText.h"
#include "setup/engine/YSetupFeedback.h"

namespace {

// Serves the measuring of mirror and chunk times only; pauses and the deadline of a range count
// with Monotonic.
int64 NowMilliseconds() { return int64(YPlatform::AbsoluteTime() * 1000.0); }

// The subtraction is done in whole milliseconds before narrowing to float, so only the short span
// is rounded and not the large absolute time. A span of 1500 ms gives 1.5.
double SecondsSince(int64 start) { return double(float(NowMilliseconds() - start)) * 0.001; }

// Case is ignored because a mirror may write its hex digits in either case. Two empty digests
// compare equal, which the filter at the end of FindMirror relies on for mirrors without a
// checksum.
bool SameDigest(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0; }

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, ' '); }

// Translates the message itself, so callers hand over the plain English literal. It does not
// return, which lets callers use it as the last word of a branch.
[[noreturn]] void Fail(const char* message) { throw YException("", YTranslate(message), YException::kGeneral); }

// A single path component that names a file of the folder itself.
bool IsPlainName(const YString& name) {
    // The empty name is refused first, so name[0] and name[n - 1] exist afterwards. With at most
    // two characters, a dot at both ends matches exactly "." and ".."; a name such as ".a" passes.
    const int32 n = name.Length();
    if (n == 0 || (n <= 2 && name[0] == '.' && name[n - 1] == '.')) return false;
    // Control characters and the slash are refused, so the joined path stays one component below
    // the current folder.
    for (int32 i = 0; i < n; ++i)
        if (name[i] < 32 || name[i] == '/') return false;
    return true;
}

// Percent-encoding of the low bytes, keeping letters, digits and the
// unreserved ".", "-", "_" and "~", which mirrors may compare unencoded.
void AppendQueryText(YString& query, const YString& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int32 i = 0; i < text.Length(); ++i) {
        const char16 c = text[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == '~';
        const char plainText[2] = {char(c), 0};
        // The two halves of the byte pick the digits: "/" is 0x2F, so 2 and 15 give "%2F", and a
        // space, 0x20, gives "%20". The plus sign is not in the plain set either and goes out as
        // "%2B".
        const char escape[4] = {'%', kDigits[(c >> 4) & 0xF], kDigits[c & 0xF], 0};
        query.AppendText(plain ? plainText : escape);
    }
}

// Pauses and deadlines are counted with this clock, so that setting the system time during a
// download neither stretches nor shortens them.
int64 Monotonic() { return int64(YPlatform::MonotonicMilliseconds()); }

// The information reply is a small XML document.
constexpr int64 kInformationLimit = 65536;

// A file of the run's own with no name in any folder: nobody else can open,
// change or swap it, and it is gone with the run.
class PrivateFile : public YStream {
public:
    // memfd_create makes a file that lives in memory; its name is only a label and need not be
    // unique. MFD_CLOEXEC closes the descriptor when another program is executed, so a started
    // installer does not inherit it.
    PrivateFile() : fd_(::memfd_create("ysetup-download", MFD_CLOEXEC)) {
        // Throwing here skips the destructor, as the object was never completed, so close is not
        // called with a negative descriptor.
        if (fd_ < 0) Fail("The download has no room: no file of its own could be made for it.");
    }
    ~PrivateFile() override { ::close(fd_); }
    // A copy would hold the same descriptor and close it a second time, perhaps after the number
    // had been given to another file.
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // Writes at position_ with pwrite, so the kernel's own file offset plays no part. The system
    // may take fewer bytes than asked, hence the loop: the pointer, the rest and the position all
    // move by what was really taken.
    void Write(const void* data, int32 count) override {
        const char* bytes = static_cast<const char*>(data);
        while (count > 0) {
            const ssize_t n = ::pwrite(fd_, bytes, size_t(count), position_);
            if (n < 0 && errno == EINTR) continue;
            // Zero bytes taken counts as a failure too; otherwise the loop would go round without
            // progress.
            if (n <= 0) Fail("The download has no room: its own file could not take more bytes.");
            bytes += n;
            count -= int32(n);
            position_ += n;
        }
    }
    // Collects short reads until count bytes are there or the file ends, so fewer bytes than
    // asked, or 0, means the end. position_ moves only after the loop, so a read error leaves it
    // where it was.
    int32 Read(void* data, int32 count) override {
        int32 done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, static_cast<char*>(data) + done, size_t(count - done), position_ + done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) YStream::ThrowReadError();
            if (n == 0) break;
            done += int32(n);
        }
        position_ += done;
        return done;
    }
    // An origin other than kBegin and kCurrent counts from the end. A position before the start is
    // refused with position_ unchanged; one past the end is allowed, and a write there would leave
    // zeros in the gap.
    void Seek(int64 offset, int32 origin) override {
        const int64 base = origin == kBegin ? 0 : origin == kCurrent ? position_ : GetSize();
        if (base + offset < 0) YStream::ThrowReadError();
        position_ = base + offset;
    }
    int64 GetPosition() override { return position_; }
    int64 GetSize() override {
        struct stat status;
        return ::fstat(fd_, &status) == 0 ? int64(status.st_size) : 0;
    }
    // Each Write hands its bytes straight to the system, so nothing is buffered here that a flush
    // could push out.
    void Flush() override {}
    bool IsOpen() override { return true; }

private:
    int fd_;
    int64 position_ = 0;
};

// The end of every refusal of a download its maker did not sign.
const char kSignedRoad[] =
    " Nothing was kept or run: an installer downloaded by this web installer is used only when its maker signed it.";

// Callers pass the mirror as the first argument and the file name as the second, even where the
// message names them in the other order or leaves the mirror out. Keep that order when adding a
// message, as the translated texts address them by number.
[[noreturn]] void FailSigned(const char* message, const YString& a, const YString& b = YString(),
                             const YString& c = YString(), const YString& d = YString()) {
    YString text = YFormat::Create(YTranslate(message)).Arg(a).Arg(b).Arg(c).Arg(d).GetResult();
    text.Append(YTranslate(kSignedRoad));
    throw YException("", text, YException::kGeneral);
}

// The end of every refusal of a file its maker did sign.
const char kKeptNothing[] = " Nothing was kept or run.";

// Takes finished words and formats nothing, so braces in a message from the judge are not read as
// placeholders.
[[noreturn]] void FailKept(const YString& text) {
    YString words = text;
    words.Append(YTranslate(kKeptNothing));
    throw YException("", words, YException::kGeneral);
}

[[noreturn]] void FailKept(const char* message, const YString& a, const YString& b = YString(),
                           const YString& c = YString(), const YString& d = YString()) {
    FailKept(YFormat::Create(YTranslate(message)).Arg(a).Arg(b).Arg(c).Arg(d).GetResult());
}

// Turns the statement's byte fields into text for messages and comparisons. An empty field skips
// the memcpy and comes out as empty text.
YString Utf8Text(const std::string& bytes) {
    YSharedBuffer buffer;
    buffer.Resize(int32(bytes.size()));
    if (!bytes.empty()) std::memcpy(buffer.Writable().Data(), bytes.data(), bytes.size());
    YString text;
    text.AssignUtf8(buffer);
    return text;
}

// Products are told apart as the signed index tells them: exactly.
bool SameText(const YString& a, const YString& b) {
    // Case counts here, unlike in SameDigest: "Editor" and "editor" are two products.
    if (a.Length() != b.Length()) return false;
    for (int32 i = 0; i < a.Length(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A hash reply is a line of 32 digits; a little more leaves room for a line end.
constexpr int64 kHashLineLimit = 4096;

}  // namespace

YWebDownloader::YWebDownloader(YXmlItem& information, YSetupFeedback& feedback)
    : information_(information), feedback_(feedback) {
    // A test hook, so that a child run meets its limits in moments.
    YTestWebTimes times;
    // Without the hook the times set by default stay in force. The time for the signed statement
    // is replaced only by a positive value, so 0 keeps the default one.
    if (YReadTestWebTimes(&times)) {
        SetTimes(times.pause, times.request, times.range);
        if (times.answer > 0) statementDeadline_ = times.answer;
    }
}

YWebDownloader::~YWebDownloader() {}

// RunSteps turns each YException into kError, so a failed run passes through the clean-up as well.
// The other outcomes are reached only after the checks, with a whole file that must stay.
YWebDownloader::Outcome YWebDownloader::Run() {
    const Outcome outcome = RunSteps();
    // A run that ends short of a whole file leaves no empty one behind: it
    // holds nothing to resume from.
    if (outcome == kEnded || outcome == kError) RemoveEmptyTarget();
    return outcome;
}

// Each step depends on the ones before it: the statement is compared with the size FindMirror took
// over, PrepareTarget builds the path from the name the statement may have replaced, and
// CheckFreeSpace and Download start from the downloaded_ that PrepareTarget found. The person's No
// or Cancel ends the run with kEnded, without an error box.
YWebDownloader::Outcome YWebDownloader::RunSteps() {
    try {
        // With administrator rights only the maker's signed installer comes
        // from the network: without a key nothing is asked for.
        if (makerKey_.empty() && administratorRights_)
            Fail("This web installer's definition names no key of its maker (\"updatekey\"), so nothing would show "
                 "that the installer the mirrors send comes from its maker, and a web installer with administrator "
                 "rights downloads nothing its maker did not sign. Get the maker's signed installer (or a web "
                 "installer that names the maker's key), or start this web installer from a folder of your own "
                 "without administrator rights: it then downloads with your own rights.");
        feedback_.OpenProgress(YTranslate("Searching for a mirror server..."), 0, 1, true);
        FindMirror();
        // Comes before PrepareTarget, so a refused statement ends the run before any file is
        // opened and before the person is asked about the download.
        if (!makerKey_.empty()) FetchSignedStatement();
        if (!PrepareTarget()) return kEnded;
        CheckFreeSpace();
        if (!Download()) return kEnded;
        CheckDownloadedSize();
        // The mirror's MD5 is optional. With a maker's key this pass is still useful, because it
        // can mend single blocks, for instance in a start taken from the folder, while the SHA-256
        // check in KeepVerified can only accept or refuse the whole.
        if (expectedMD5_.Length() > 0 && !VerifyAndRepair()) return kEnded;
        if (private_) KeepVerified();

        // Comes after the checks, so a run that ends early puts no copy of this program beside the
        // target.
        MakeInstallerCopy();
        target_.Flush();
        // Without a checksum from the mirror nothing proves the file whole.
        const char* const question =
            expectedMD5_.Length() > 0 || private_
                ? "The file has successfuly been downloaded. Do you want to run the installer now?"
                : "The file has been downloaded, but it could not be verified: the mirror gives no checksum for "
                  "it. Do you want to run the installer anyway?";
        const bool run = feedback_.AskYesNo(YTranslate(question), YSetupFeedback::kNoParent, false);
        // A "dat" file is a setup definition and is not started as a program: Yes answers
        // kRunDefinition and leaves the running to the caller. No answers kDownloaded for either
        // kind, and the file stays in the folder.
        if (!run || YString::CompareNoCase(YPath::GetExtension(targetPath_), 0, "dat", 0, 0x7FFFFFFF) == 0) {
            target_.Close();
            // After Yes the private file stays open, rewound by KeepVerified, so that the checked
            // bytes remain readable for the definition's run. After No nothing needs it.
            if (!run) private_.reset();
            return run ? kRunDefinition : kDownloaded;
        }
        private_.reset();
        // Written as a plain file, the program would not start. The mode goes
        // to the file written, through its descriptor: whatever stands at
        // its name by now is not touched.
        const int modeError = target_.Handle().SetMode(0755);
        // Closed before the program is started, because Linux refuses to execute a file that is
        // still open for writing. The result of SetMode is judged only afterwards, so the file is
        // closed on the failing road too.
        target_.Close();
        if (modeError != 0)
            throw YException("",
                             YFormat::Create(YTranslate("Cannot change file attributes for \"{0}\"."))
                                 .Arg(targetPath_)
                                 .GetResult(),
                             YException::kGeneral);
        // The person said Yes: it starts as them.
        YPersonsStart().Execute(targetPath_, nullptr, YString(), false);
        return kStarted;
    } catch (YException& e) {
        // Both files are let go before the error box opens, so neither is held while the person
        // reads it. What was written to the target stays for a later run, unless it is empty
        // (RemoveEmptyTarget).
        target_.Close();
        private_.reset();
        feedback_.ShowError(e.Message(), YSetupFeedback::kNoParent);
        return kError;
    }
}

// Three results: false with the key untouched when the definition names none, true with the key
// filled, and an exception when the attribute is there but holds no key. The last must not become
// false, since an empty key means a download without a signature check.
bool YWebDownloader::MakerKeyOf(YXmlItem& definition, std::string* key) {
    if (!definition.HasAttribute(YString("updatekey"))) return false;
    // GetCachedAttribute takes no name: it answers for the attribute HasAttribute has just looked
    // up, so no other lookup may come between the two.
    const YString text = definition.GetCachedAttribute();
    if (!YEd25519::KeyFromText(text, key))
        throw YException("",
                         YFormat::Create(YTranslate("This web installer's definition names its maker's key "
                                                    "(\"updatekey\") {0}. Nothing is downloaded: get the current "
                                                    "web installer of {1} from its maker."))
                             .Arg(YEd25519::NoKeyWords(text))
                             .Arg(definition.GetAttribute(YString("name"), YString()))
                             .GetResult(),
                         YException::kGeneral);
    return true;
}

// Asks the chosen mirror for the statement and returns only if it holds for this key, product,
// file name and size; every other case throws. On success it has replaced localName_ and set
// statement_ and signedDigest_ for the later steps.
void YWebDownloader::FetchSignedStatement() {
    // The entry joins the "filename" that FindMirror left in the form and serves this one request.
    // It is taken out again below, so that the range requests of Download do not carry it.
    form_.Add(new YNameValue("cmd", "getsigned"));
    YMemoryStream body;
    bool answered = false;
    try {
        // An exception is swallowed so that the entry is removed on that road too. Request has
        // then left cut_ at kCutNone, and the run ends with the general message that no statement
        // was sent.
        answered = Request(current_.host, current_.path, current_.port, body, int64(YSignedDownload::kLimit),
                           statementDeadline_);
    } catch (YException&) {
        // No answer is no signature.
    }
    form_.Delete(form_.count - 1);
    // cut_ still describes the request above, as no other has been made since. The particular
    // reasons are tried first, and the plain "no signed statement" is what remains.
    if (!answered && cut_ == kCutLong)
        FailSigned("What the mirror \"{0}\" sent as its maker's signed statement of \"{1}\" is longer than a "
                   "statement can be ({2} bytes), so it is no such statement.",
                   current_.host, definitionFileName_, Decimal(int64(YSignedDownload::kLimit)));
    if (!answered && cut_ == kCutLate)
        FailSigned("The mirror \"{0}\" did not send its maker's signed statement of \"{1}\" within {2} ms: it was "
                   "cut off there, so nothing shows that the file comes from its maker.",
                   current_.host, definitionFileName_, Decimal(int64(statementDeadline_)));
    if (!answered && cut_ == kCutRefused)
        FailSigned("The mirror \"{0}\" sent its maker's signed statement of \"{1}\" in a form that is refused, so "
                   "nothing shows that the file comes from its maker: {2}",
                   current_.host, definitionFileName_, refusal_);
    if (!answered)
        FailSigned("The mirror \"{0}\" sent no signed statement of its maker for \"{1}\", so nothing shows that the "
                   "file comes from its maker.",
                   current_.host, definitionFileName_);
    YStream::Rewind(body);
    // The length is given explicitly, so a zero byte in the answer does not cut it short before
    // the signature is checked.
    const std::string bytes(reinterpret_cast<const char*>(body.GetData()), size_t(body.GetSize()));
    YSignedDownload::Statement statement;
    // Only kHolds leaves the switch. The other cases end in FailSigned, which does not return, so
    // none of them falls through into the next.
    switch (YSignedDownload::Read(makerKey_, bytes, &statement)) {
        case YSignedDownload::kMalformed:
            FailSigned("What the mirror \"{0}\" sent as its maker's signed statement of \"{1}\" is no such "
                       "statement, so nothing shows that the file comes from its maker.",
                       current_.host, definitionFileName_);
        case YSignedDownload::kOtherSigner:
            FailSigned("The signed statement of \"{1}\" that the mirror \"{0}\" sent does not hold for the key of "
                       "its maker: someone else signed it, or it was changed after it was signed.",
                       current_.host, definitionFileName_);
        case YSignedDownload::kLooseTime: {
            YDateTime signing;
            // Two kinds of time can be at fault. An unreadable signing time is named by itself;
            // otherwise the release and the expiry are shown together.
            if (statement.dated && !YDateTime::ReadExact(Utf8Text(statement.signing), &signing))
                FailSigned("The maker's signed statement of \"{1}\" that the mirror \"{0}\" sent names the time it "
                           "was signed (\"signed\") \"{2}\", and a time is read only in the form YYYY-MM-DD "
                           "HH:MM:SS (UTC).",
                           current_.host, definitionFileName_, Utf8Text(statement.signing));
            FailSigned("The maker's signed statement of \"{1}\" that the mirror \"{0}\" sent names its release "
                       "\"{2}\" and its expiry \"{3}\", and a time is read only in the form YYYY-MM-DD HH:MM:SS "
                       "(UTC).",
                       current_.host, definitionFileName_, Utf8Text(statement.release),
                       Utf8Text(statement.expires));
        }
        case YSignedDownload::kHolds:
            break;
    }
    // With administrator rights the statement must say which release it
    // carries and until when it holds, so that no older release and no
    // statement of a maker's past can be sent again.
    if (!statement.bound && administratorRights_)
        FailSigned("The maker's signed statement of \"{1}\" that the mirror \"{0}\" sent does not say which "
                   "product and release it carries and until when it is valid, so nothing shows that it is not an "
                   "older release sent again, and a web installer with administrator rights takes it as no "
                   "statement.",
                   current_.host, definitionFileName_);
    // Without administrator rights an unbound statement is accepted, and the checks of product and
    // dates are skipped because it names neither. The checks of name and size further down apply
    // to both kinds.
    if (statement.bound) {
        const YString product = Utf8Text(statement.product);
        // The web installer's own definition names the product it installs.
        const YString own =
            YInstallProductOf(information_.Parent() != nullptr ? *information_.Parent() : information_);
        if (!SameText(product, own))
            FailSigned("The mirror \"{0}\" sent its maker's signed statement of \"{1}\" for the product \"{2}\", "
                       "not for this one (\"{3}\").",
                       current_.host, definitionFileName_, product, own);
        // Taken once, so that both date checks and the message speak of the same moment.
        const int64 now = YDateTime::NowMicroseconds();
        const YString fault = YSignedDownload::DatesFault(statement, now);
        if (fault.Length() > 0)
            FailSigned("The mirror \"{0}\" sent its maker's signed statement of \"{1}\", and it is not taken: {2}",
                       current_.host, definitionFileName_, fault);
        // The comparison is strict: a statement still holds at the very microsecond of its expiry.
        if (statement.expiresTime < now) {
            YDateTime at;
            at.SetFromMicroseconds(now);
            FailSigned("The maker's signed statement of \"{1}\" that the mirror \"{0}\" sent was valid until {2} "
                       "UTC, and it is now {3} UTC: the mirror sent a statement that has expired.",
                       current_.host, definitionFileName_, Utf8Text(statement.expires), at.ToText());
        }
    }
    // Kept for CheckRelease, which compares release and product with what the downloaded
    // definition itself carries.
    statement_ = statement;
    const YString name = Utf8Text(statement.name);
    // The names are compared as UTF-8 bytes, so case and every accent count. The sizes are
    // compared first, which keeps memcmp from reading past the shorter of the two.
    const YSharedBuffer asked = definitionFileName_.ToUtf8(false);
    if (size_t(asked.Size()) != statement.name.size() ||
        std::memcmp(asked.Data(), statement.name.data(), statement.name.size()) != 0)
        FailSigned("The mirror \"{0}\" sent its maker's signed statement of \"{2}\", not of \"{1}\": a signature "
                   "holds only for the file it names.",
                   current_.host, definitionFileName_, name);
    // fileSize_ so far came from the mirror's information alone. From here on it is also the
    // signed size, and the loops of Download, VerifyFile and KeepVerified run up to it.
    if (statement.size != fileSize_)
        FailSigned("The mirror \"{0}\" offers \"{1}\" with {2} bytes, but its maker signed it with {3}.",
                   current_.host, definitionFileName_, Decimal(fileSize_), Decimal(statement.size));
    // The file is kept under the name its maker signed, whatever the mirror
    // calls it.
    localName_ = YExtractFileName(name);
    // FindMirror tested the name the mirror gave, but the signed name has just taken its place, so
    // it must pass the same test before PrepareTarget joins it to the folder.
    if (!IsPlainName(localName_))
        FailSigned("The file name \"{1}\" that its maker signed names no file of a folder.", current_.host,
                   definitionFileName_);
    signedDigest_ = statement.sha256;
}

// Called by KeepVerified once the digest has matched and before the target is opened, so a refusal
// here leaves the folder as it was. It returns for anything but a definition and throws to refuse
// one.
void YWebDownloader::CheckRelease() {
    // A program starts as the person, never with administrator rights; a
    // setup definition runs here, and is read first from the checked bytes.
    // A person's run without its maker's key has no key to move from.
    if ((!administratorRights_ && makerKey_.empty()) ||
        YString::CompareNoCase(YPath::GetExtension(localName_), 0, "dat", 0, 0x7FFFFFFF) != 0)
        return;
    YLargeResourceLibrary definition;
    // Hashing left the position at the end of the file, so the index must be read from the start
    // again.
    private_->Seek(0, YStream::kBegin);
    try {
        definition.LoadIndex(*private_);
    } catch (YException&) {
        // A person's run loads it later, and says so there.
        if (!administratorRights_) return;
        FailKept("The file \"{0}\" that its maker signed is no setup definition, so it cannot be run here.",
                 localName_);
    }
    private_->Seek(0, YStream::kBegin);
    // The statement is sure to be bound here, as FetchSignedStatement refuses an unbound one in a
    // run with administrator rights. An unreadable release time, another time or another product
    // each refuses the file.
    if (administratorRights_) {
        const YString release = definition.GetAttribute("time", YString());
        YDateTime carried;
        if (!YDateTime::ReadExact(release, &carried) || carried.ToMicroseconds() != statement_.releaseTime ||
            !SameText(YInstallProductOf(definition), Utf8Text(statement_.product)))
            FailKept("The file \"{0}\" carries the release \"{1}\" of \"{2}\", not the one its maker's "
                     "statement names.",
                     localName_, release, YInstallProductOf(definition));
    }
    // Applies with and without administrator rights, hence its place between the two branches.
    CheckKeyMovesForward(definition);
    if (!administratorRights_) return;
    // Where it would install, and what that would do, is the wizard's to
    // judge.
    if (!judge_) FailKept("Nothing judges the setup definition \"{0}\" before it would run here.", localName_);
    // The judge refuses by throwing. Its words are passed on with the closing sentence that
    // nothing was kept or run.
    try {
        judge_(definition, statement_);
    } catch (YException& e) {
        FailKept(e.Message());
    }
}

// Lets a definition pass if it names the same key as this run or no readable one. If it names
// another key, its release must be strictly later than that of this web installer: an equal time
// is refused.
void YWebDownloader::CheckKeyMovesForward(YLargeResourceLibrary& definition) {
    std::string named;
    // A release that names no key, or none in a key's form, is the judge's.
    if (!YNamesMakerKey(definition, &named) || named == makerKey_) return;
    const YXmlItem& own = information_.Parent() != nullptr ? *information_.Parent() : information_;
    const YString ownRelease = own.GetAttribute(YString("time"), YString());
    const YString release = definition.GetAttribute(YString("time"), YString());
    YDateTime ownTime, releaseTime;
    // Both times must be readable for the comparison to count. If either is missing or in another
    // form, the order of the releases is not shown, and the code goes on to the refusal.
    if (YDateTime::ReadExact(ownRelease, &ownTime) && YDateTime::ReadExact(release, &releaseTime) &&
        releaseTime.ToMicroseconds() > ownTime.ToMicroseconds())
        return;
    const YString name = definition.GetAttribute(YString("name"), YString());
    FailKept("The file \"{0}\" that its maker signed installs the release {1} of {2}, which names another key of "
             "its maker (\"updatekey\") than this web installer does and is not shown to be later than {3}: a "
             "maker moves to a new key only with a later release, so its key may be one its maker has left. Get "
             "the current release of {2} from its maker, or a newer web installer of it.",
             localName_, release, name, YOwnReleaseWords(ownRelease));
}

// Hashes the private file, has CheckRelease judge it, and only then copies it to the target. The
// copy is made from the same private bytes that were hashed, so nothing is read from the folder in
// between.
void YWebDownloader::KeepVerified() {
    feedback_.SetProgress(YTranslate("Verifying..."), 0, fileSize_, 0);
    YSHA256 sha;
    std::vector<uint8> buffer(kBlockSize);
    private_->Seek(0, YStream::kBegin);
    int64 read = 0;
    while (read < fileSize_) {
        feedback_.SetPosition(read);
        const int32 count = private_->Read(buffer.data(), int32(std::min<int64>(kBlockSize, fileSize_ - read)));
        // An early end stops the loop with read below fileSize_, which the test after it treats
        // like a wrong digest.
        if (count <= 0) break;
        sha.Add(buffer.data(), size_t(count));
        read += count;
    }
    if (read != fileSize_ || sha.Finish() != signedDigest_)
        FailSigned("The file \"{1}\" is not the one its maker signed: its SHA-256 is not the one its maker's "
                   "signature names, so it was changed after it was signed (by the mirror \"{0}\", or in what "
                   "was downloaded before).",
                   current_.host, localName_);
    CheckRelease();
    // Only now is anything written beside the installer.
    target_.Open(targetPath_, YFileStream::kRead | YFileStream::kWrite | YFileStream::kCreate);
    // Hashing and CheckRelease have moved the position, and the copy must take the file from its
    // first byte.
    private_->Seek(0, YStream::kBegin);
    YStreamCopyAll(*private_, target_);
    target_.Flush();
    // Left at the start for whoever reads the private file next, as after a kRunDefinition
    // outcome.
    private_->Seek(0, YStream::kBegin);
}

// An empty path means the run ended before PrepareTarget chose a target, so there is nothing to
// look at. The target is closed first, so that the size is looked up and the file deleted with no
// handle of this run on it.
void YWebDownloader::RemoveEmptyTarget() {
    if (targetPath_.Length() == 0) return;
    target_.Close();
    try {
        if (!YFile::Exists(targetPath_)) return;
        bool empty;
        {
            // The probe has a scope of its own, so it is closed again before the file is deleted.
            YFileStream probe(targetPath_, YFileStream::kRead);
            empty = probe.GetSize() == 0;
        }
        if (empty) YFile::Delete(targetPath_);
    } catch (YException&) {
        // What cannot be looked at or removed stays as it is.
    }
}

// --- Requests ----------------------------------------------------------------

bool YWebDownloader::Request(const YString& host, const YString& path, uint16 port, YMemoryStream& body,
                             int64 limit, int32 deadlineMs) {
    // A new connection for every request, and one deadline for all of it,
    // so that a mirror sending a byte now and then cannot hold the run.
    cut_ = kCutNone;
    // The query is written here rather than by the stream, for its encoding;
    // a redirect's location replaces it with its own.
    YString target = YString::Copy(path);
    // Joins the entries in the order they were added: with filename "a b.dat", start 0 and size
    // 500 the path ends in "?filename=a%20b.dat&start=0&size=500".
    for (int32 i = 0; i < form_.count; ++i) {
        target.AppendText(i == 0 ? "?" : "&");
        AppendQueryText(target, form_[i]->name);
        target.AppendText("=");
        AppendQueryText(target, form_[i]->value);
    }
    YHTTPStream http;
    // Every wait of the connection ends there, also one that keeps getting
    // single bytes.
    YHTTPAnswer answer(http, limit, deadlineMs);
    try {
        http.Get(host, target, nullptr, port);
        // An answer that Execute does not accept gives false with cut_ still kCutNone, so callers
        // can tell it from one that was cut off or refused.
        if (!answer.Execute(kRedirects)) return false;
        answer.ReadAll(body);
    } catch (const YHTTPAnswerCut& e) {
        cut_ = e.GetWhy() == YHTTPAnswerCut::kLate ? kCutLate : kCutLong;
        return false;
    } catch (const YException& e) {
        // A refused form is reported by false rather than by an exception, with its words kept in
        // refusal_. FetchRange and MirrorBlockMatches then stop at once instead of using up their
        // attempts.
        if (e.Code() == kAnswerRefused) {
            cut_ = kCutRefused;
            refusal_ = e.Message();
            return false;
        }
        // A connection error after the deadline is counted as lateness, since the deadline may
        // have caused it. Other errors go on to the caller, which decides whether to try again.
        if (!answer.Late()) throw;
        cut_ = kCutLate;
        return false;
    }
    // An answer that came whole but after the deadline is not taken either.
    if (answer.Late()) {
        cut_ = kCutLate;
        return false;
    }
    YStream::Rewind(body);
    return true;
}

// The form used for ranges and hashes: it goes to current_, so once VerifyAndRepair changes the
// mirror, all further requests follow.
bool YWebDownloader::Request(YMemoryStream& body, int64 limit) {
    return Request(current_.host, current_.path, current_.port, body, limit, requestDeadline_);
}

// A range reply is the data followed by its MD5 as hex digits. With 32 digits, a range of 1000
// bytes must arrive as exactly 1032. The digest is computed over the first part and compared with
// the second.
bool YWebDownloader::CheckedData(YMemoryStream& body, int32 length) {
    // Fewer bytes would leave a gap, more would run into the next range.
    if (body.GetSize() != int64(length) + kDigestLength || length <= 0) return false;
    YStream::Rewind(body);
    const uint8* bytes = body.GetData();
    YMD5Stream md5(0);
    md5.Write(bytes, length);
    md5.Finish();
    YString sent;
    sent.AppendBytes(reinterpret_cast<const char*>(bytes + length), kDigestLength);
    return SameDigest(YMD5StreamHex(md5), sent);
}

// Waits out the pause and then judges the time: kCancelled when the person stopped, kFailed when
// the range has used up its time since the first attempt, and kFetched merely for "go on", with
// nothing fetched yet.
YWebDownloader::Fetch YWebDownloader::BeforeRetry(int64 started) {
    // The pause in slices, so that Cancel is seen while it lasts.
    const int64 end = Monotonic() + retryPause_;
    for (;;) {
        if (feedback_.IsCancelled()) return kCancelled;
        const int64 left = end - Monotonic();
        if (left <= 0) break;
        // A pause of 250 ms sleeps 100, 100 and 50 ms, so Cancel is noticed within about a tenth
        // of a second.
        YSleepMs(int32(std::min<int64>(left, 100)));
    }
    return Monotonic() - started >= rangeDeadline_ ? kFailed : kFetched;
}

// On kFetched the body holds length bytes of data plus the digest behind them, so callers must
// write only length bytes. Failed, late and damaged replies use up attempts; a refused form or
// Cancel ends the loop early.
YWebDownloader::Fetch YWebDownloader::FetchRange(YMemoryStream& body, int32 length) {
    const int64 started = Monotonic();
    for (int32 attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            const Fetch next = BeforeRetry(started);
            if (next != kFetched) return next;
        }
        body.Clear();
        try {
            // The limit is exactly the expected reply, so a mirror that sends more is cut off
            // instead of filling memory.
            if (Request(body, int64(length) + kDigestLength) && CheckedData(body, length)) return kFetched;
            // The same request would be refused the same way.
            if (cut_ == kCutRefused) return kRefused;
        } catch (YException&) {
            // A failed attempt.
        }
    }
    return kFailed;
}

// Changes the two form entries in place. They exist only after Download has added them, so this
// must not be called earlier.
void YWebDownloader::SetRange(int64 start, int64 size) {
    start_->value = Decimal(start);
    size_->value = Decimal(size);
}

// Throws for kRefused and kFailed and returns for the other two, so a caller that goes on must
// still test for kCancelled.
void YWebDownloader::ThrowUnfetched(Fetch fetched) {
    if (fetched == kRefused)
        throw YException("",
                         YFormat::Create(YTranslate("The mirror \"{0}\" sent its answer for a part of the installer in "
                                                    "a form that is refused: {1} Please try later."))
                             .Arg(current_.host)
                             .Arg(refusal_)
                             .GetResult(),
                         YException::kGeneral);
    if (fetched == kFailed) Fail("Connection has been lost. Please check your internet connection or try later.");
}

// --- Mirror search -----------------------------------------------------------

void YWebDownloader::FindMirror() {
    // Asks each listed mirror for its information, times the answers and takes over the fastest as
    // current_. The outcome is mirrors_, with the chosen one first and behind it only those that
    // offer the same file.
    definitionFileName_ = information_.GetRequiredAttribute("filename");
    form_.Clear();
    form_.Add(new YNameValue("filename", definitionFileName_));
    // These pointed at entries of the form that has just been cleared. A null command_ also tells
    // VerifyAndRepair that its entry has still to be added.
    start_ = size_ = command_ = nullptr;
    mirrors_.clear();
    // The first mirror whose answer was refused, and the refusal's words.
    YString refusedHost, refused;

    YXmlItemIterator items(information_, "mirror");
    while (YXmlItem* item = items.Next()) {
        try {
            // Each reply fills a record of its own: nothing of a broken
            // reply mixes with a mirror read before it.
            Mirror mirror;
            YSplitURL(item->Text(), mirror.host, mirror.path, mirror.port);
            // The measured time covers the connection, the answer and its parsing, so a mirror
            // that is slow in any of these sorts further back.
            const int64 started = NowMilliseconds();

            YMemoryStream body;
            // The product's deadline whatever the test times say (SetTimes).
            if (!Request(mirror.host, mirror.path, mirror.port, body, kInformationLimit, kRequestDeadline)) {
                // Only the first refusal is kept, and it is shown only if no mirror at all could
                // be used.
                if (cut_ == kCutRefused && refused.Length() == 0) {
                    refusedHost = mirror.host;
                    refused = refusal_;
                }
                continue;
            }
            YXmlItem reply;
            reply.Load(body);

            // A missing "size" or "filename" throws and drops the mirror through the handler
            // below. A missing "md5" is allowed and leaves the checksum empty.
            mirror.size = YString::ToInt64(reply.GetRequiredAttribute("size"), 10);
            // A size below 1 is no file to fetch.
            if (mirror.size <= 0) continue;
            mirror.time = SecondsSince(started);
            // The file goes into the current folder under a plain name.
            mirror.name = YExtractFileName(reply.GetRequiredAttribute("filename"));
            if (!IsPlainName(mirror.name)) continue;
            mirror.md5 = reply.GetAttribute("md5", YString());
            mirrors_.push_back(mirror);
        } catch (YException&) {
            // This mirror cannot serve; the next one may.
        }
    }
    if (mirrors_.empty() && refused.Length() > 0)
        throw YException("",
                         YFormat::Create(YTranslate("No mirrors have been found: the mirror \"{0}\" sent its "
                                                    "information in a form that is refused: {1} Please try later."))
                             .Arg(refusedHost)
                             .Arg(refused)
                             .GetResult(),
                         YException::kGeneral);
    if (mirrors_.empty())
        Fail("No mirrors have been found. Please check your internet connection or try later.");
    // Fastest first; a tie keeps the earlier mirror.
    std::stable_sort(mirrors_.begin(), mirrors_.end(),
                     [](const Mirror& a, const Mirror& b) { return a.time < b.time; });
    mirror_ = 0;
    current_ = mirrors_[0];
    // Size and checksum are set before the filter below, whose test compares the other mirrors
    // with them.
    fileSize_ = mirrors_[0].size;
    localName_ = mirrors_[0].name;
    expectedMD5_ = mirrors_[0].md5;
    // Only a mirror that offers the same file can stand in for the repair.
    mirrors_.erase(std::remove_if(mirrors_.begin() + 1, mirrors_.end(),
                                  [this](const Mirror& m) {
                                      // The name is not compared. With a chosen size of 500, a
                                      // mirror offering 499 goes, and so does one that gives a
                                      // checksum where the chosen mirror gives none.
                                      return m.size != fileSize_ || m.md5.Length() != expectedMD5_.Length() ||
                                             !SameDigest(m.md5, expectedMD5_);
                                  }),
                   mirrors_.end());
}

// --- Target file ---------------------------------------------------------------

bool YWebDownloader::PrepareTarget() {
    // Decides where the bytes go and how many are already there. It leaves downloaded_ at the
    // count found, and the stream positioned so that the first range is added behind them.
    targetPath_ = YFile::JoinPath(YFile::GetCurrentDirectory(), localName_);
    // Read and write: verification and repair read back what was written.
    const uint8 readWrite = YFileStream::kRead | YFileStream::kWrite;
    if (!makerKey_.empty()) {
        // The signed download fills a file of its own; what lies beside the
        // installer is a start, checked with the rest.
        private_.reset(new PrivateFile);
        file_ = private_.get();
        downloaded_ = 0;
        if (YFile::Exists(targetPath_)) {
            YFileStream existing(targetPath_, YFileStream::kRead);
            downloaded_ = existing.GetSize();
            // Copies at most the expected size while downloaded_ keeps the true one. An existing
            // file of 1200 bytes for an installer of 1000 gives 1000 copied and downloaded_ 1200,
            // which brings up the question; after No, CheckDownloadedSize ends the run.
            YStreamCopyCount(existing, *private_, std::min(downloaded_, fileSize_));
            if (downloaded_ > fileSize_ &&
                feedback_.AskYesNo(YTranslate("The setup file is already downloaded, but it is probably corrupt. "
                                              "Do you want to restart the download?"),
                                   YSetupFeedback::kOverProgress, false)) {
                private_.reset(new PrivateFile);
                // The reset has destroyed the file that file_ pointed at, so the pointer must be
                // taken anew.
                file_ = private_.get();
                downloaded_ = 0;
            }
        }
    } else if (YFile::Exists(targetPath_)) {
        target_.Open(targetPath_, readWrite);
        // Download writes at the current position without seeking, so a continued file must stand
        // at its end.
        target_.Seek(0, YStream::kEnd);
        downloaded_ = target_.GetSize();
        if (downloaded_ > fileSize_ &&
            feedback_.AskYesNo(YTranslate("The setup file is already downloaded, but it is probably corrupt. Do "
                                          "you want to restart the download?"),
                               YSetupFeedback::kOverProgress, false)) {
            target_.Open(targetPath_, readWrite | YFileStream::kCreate);
            downloaded_ = 0;
        }
    } else {
        target_.Open(targetPath_, readWrite | YFileStream::kCreate);
        downloaded_ = 0;
    }

    const YString question =
        YFormat::Create(YTranslate("<b>Setup will now download the program installer.</b><p><p>File size: "
                                   "<cred>{0}</cred> ({1}B)<p>Already downloaded: <cred>{2}</cred> ({3}B)<p><p>"
                                   "Target file: {4}<p>Mirror: {5}<p><p><b>You can stop the download any time, "
                                   "start it again and it will continue downloading. Do you want to proceed?</b>"))
            .Arg(YFormatByteSize(fileSize_))
            .ArgInt64(fileSize_)
            .Arg(YFormatByteSize(downloaded_))
            .ArgInt64(downloaded_)
            .Arg(targetPath_)
            .Arg(current_.host)
            .GetResult();
    // After No the target is closed as it was found. One that was newly created is still empty,
    // and Run removes it.
    if (!feedback_.AskYesNo(question, YSetupFeedback::kOverProgress, true)) {
        target_.Close();
        private_.reset();
        return false;
    }
    return true;
}

// Only the missing bytes count: with 400 of 1000 already there, 600 must be free. A file that is
// complete or too large skips the question to the drive.
void YWebDownloader::CheckFreeSpace() {
    const int64 remaining = fileSize_ - downloaded_;
    if (remaining <= 0) return;
    if (remaining <= YGetDriveInfo(YPath::GetParent(targetPath_)).freeBytes) return;
    Fail("Sorry the file cannot fit into the target drive. Please move this installer to a destination with "
         "more free space.");
}

// --- Download ------------------------------------------------------------------

bool YWebDownloader::Download() {
    // Fetches the rest in chunks and adds each to the file once FetchRange has checked its digest,
    // so a stopped download ends at a chunk's border and can go on from there.
    form_.Add(start_ = new YNameValue("start", "0"));
    form_.Add(size_ = new YNameValue("size", "0"));
    // The entries are added before this test, because a repair needs them through SetRange even
    // when nothing is left to download.
    if (fileSize_ <= downloaded_) return true;

    const int64 first = downloaded_;
    double chunkTime = 0;
    YMemoryStream body;
    do {
        // The speed comes from the chunk before; a chunk of half a second shows twice kChunkSize
        // per second. Zero means that nothing was measured yet or the time was too short to
        // measure, and it must not become a divisor. The last, shorter chunk is never used for a
        // speed, since the loop ends after it.
        const YString speed = chunkTime == 0 ? YString("0") : YFormatByteSize(int64(kChunkSize / chunkTime));
        feedback_.SetProgress(YFormat::Create(YTranslate("Downloading {0} of {1} ({2}/s)..."))
                                  .Arg(YFormatByteSize(downloaded_))
                                  .Arg(YFormatByteSize(fileSize_))
                                  .Arg(speed)
                                  .GetResult(),
                              first, fileSize_, downloaded_);
        if (feedback_.IsCancelled()) {
            ShowDownloadStopped();
            return false;
        }
        const int64 rest = fileSize_ - downloaded_;
        // The rest is compared as a 64-bit number and narrowed only when it is below a chunk, so a
        // file beyond 2 GB does not overflow the length.
        const int32 length = rest < kChunkSize ? int32(rest) : kChunkSize;
        SetRange(downloaded_, length);
        const int64 started = NowMilliseconds();
        const Fetch fetched = FetchRange(body, length);
        ThrowUnfetched(fetched);
        if (fetched == kCancelled) {
            ShowDownloadStopped();
            return false;
        }
        YStream::Rewind(body);
        // Writes length bytes and not the whole body, which carries the digest behind the data.
        file_->Write(body.GetData(), length);
        downloaded_ += length;
        chunkTime = SecondsSince(started);
    } while (downloaded_ < fileSize_);
    return true;
}

// The text depends on private_, so it is chosen before the reset. An unsigned target is closed
// with its checked chunks in it, which is what the next run continues from.
void YWebDownloader::ShowDownloadStopped() {
    // A signed download keeps nothing it has not checked.
    feedback_.ShowInformation(YTranslate(private_ ? "The download has been stopped. What was downloaded is not kept: "
                                                    "it was not yet checked against its maker's signature."
                                                  : "The download has been stopped. It will continue when you run "
                                                    "the setup next time."),
                              YSetupFeedback::kOverProgress, false);
    target_.Close();
    private_.reset();
}

void YWebDownloader::CheckDownloadedSize() {
    // Bytes still buffered must reach the file before its size is asked.
    file_->Flush();
    // The signed download holds at most the signed size of an oversized file.
    const int64 size = private_ ? downloaded_ : file_->GetSize();
    if (size != downloaded_)
        throw YException("", "Internal error - the file has different size, than defined.", YException::kGeneral);
    // A file of another size than the mirror's (a larger one kept) cannot
    // be the installer; the person is told why the run ends.
    if (size != fileSize_)
        throw YException("",
                         YFormat::Create(YTranslate("The file \"{0}\" holds {1} bytes, but the installer on the "
                                                    "mirror has {2}: it cannot be the installer. Delete the file, or "
                                                    "run the setup again and restart the download."))
                             .Arg(targetPath_)
                             .ArgInt64(size)
                             .ArgInt64(fileSize_)
                             .GetResult(),
                         YException::kGeneral);
}

// --- Verification and repair -----------------------------------------------------

bool YWebDownloader::VerifyFile() {
    // Computes the MD5 of the whole file and leaves it in foundMD5_, where VerifyAndRepair takes
    // it for its message. The file must also have given all fileSize_ bytes, so one that ends
    // early fails.
    feedback_.SetProgress(YTranslate("Verifying..."), 0, fileSize_, 0);
    file_->Flush();
    file_->Seek(0, YStream::kBegin);
    std::vector<uint8> buffer(kBlockSize);
    YMD5Stream md5(0);
    int64 read = 0;
    while (read < fileSize_) {
        feedback_.SetPosition(read);
        const int64 rest = fileSize_ - read;
        const int32 count = file_->Read(buffer.data(), rest < kBlockSize ? int32(rest) : kBlockSize);
        if (count <= 0) break;
        md5.Write(buffer.data(), count);
        read += count;
    }
    md5.Finish();
    foundMD5_ = YMD5StreamHex(md5);
    return read == fileSize_ && SameDigest(foundMD5_, expectedMD5_);
}

// Asks the mirror for the digest of the range set by SetRange and compares it with the local one.
// kFetched means equal. kFailed covers both a different digest and no usable answer, and
// RepairPass fetches the block anew in either case.
YWebDownloader::Fetch YWebDownloader::MirrorBlockMatches(const YString& local) {
    // RepairPass renames this entry when it fetches a block, so the name must be put back before
    // each request for a hash.
    command_->name = "cmd";
    YMemoryStream body;
    const int64 started = Monotonic();
    for (int32 attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            const Fetch next = BeforeRetry(started);
            if (next == kCancelled) return kCancelled;
            if (next == kFailed) break;
        }
        body.Clear();
        try {
            if (!Request(body, kHashLineLimit)) {
                if (cut_ == kCutRefused) return kRefused;
                continue;
            }
            const YString line = YStream::ReadTextLine(body);
            // A line of another length is no digest and costs an attempt. One of the right length
            // settles the matter at once, equal or not.
            if (line.Length() == local.Length()) return SameDigest(line, local) ? kFetched : kFailed;
        } catch (YException&) {
            // A failed attempt.
        }
    }
    return kFailed;
}

void YWebDownloader::ShowRepairStopped() {
    feedback_.ShowInformation(YTranslate("Repair has been stopped. It will continue when you run the setup next "
                                         "time."),
                              YSetupFeedback::kOverProgress, false);
}

// Goes through the file block by block and replaces only the blocks whose digest the mirror does
// not confirm. True means the pass reached the end, not that the file is right; the next
// VerifyFile decides that.
bool YWebDownloader::RepairPass() {
    int64 position = 0;
    YMemoryStream body;
    while (position < fileSize_) {
        const YString where = YFormatByteSize(position);
        const YString total = YFormatByteSize(fileSize_);
        feedback_.SetProgress(YFormat::Create(YTranslate("Repairing {0} of {1}...")).Arg(where).Arg(total).GetResult(),
                              0, fileSize_, position);
        if (feedback_.IsCancelled()) {
            ShowRepairStopped();
            return false;
        }
        const int64 rest = fileSize_ - position;
        const int32 length = rest < kBlockSize ? int32(rest) : kBlockSize;
        SetRange(position, length);

        file_->Seek(position, YStream::kBegin);
        YMD5Stream md5(0);
        YStreamCopyCount(*file_, md5, length);
        md5.Finish();
        const Fetch matches = MirrorBlockMatches(YMD5StreamHex(md5));
        // kFailed is not thrown here, as it only means that the block has to be fetched. For the
        // fetch itself, below, ThrowUnfetched ends the run on both.
        if (matches == kRefused) ThrowUnfetched(matches);
        if (matches == kCancelled) {
            ShowRepairStopped();
            return false;
        }
        if (matches == kFetched) {
            position += length;
            continue;
        }

        feedback_.SetProgress(YFormat::Create(YTranslate("Fixing {0} of {1}...")).Arg(where).Arg(total).GetResult(),
                              0, fileSize_, position);
        // Under another name the entry no longer asks for a hash, so the same form with the same
        // range brings the block's bytes, as in Download. Renaming spares removing the entry and
        // adding it again for each block.
        command_->name = "xxx";
        // Only a reply of exactly the block's length is written, at the
        // block's own offset: anything else would shift or overrun the rest.
        const Fetch fetched = FetchRange(body, length);
        ThrowUnfetched(fetched);
        if (fetched == kCancelled) {
            ShowRepairStopped();
            return false;
        }
        YStream::Rewind(body);
        // Reading the block for its digest moved the position past it, so the stream must go back
        // before the block is overwritten.
        file_->Seek(position, YStream::kBegin);
        file_->Write(body.GetData(), length);
        position += length;
    }
    file_->Flush();
    return true;
}

// Alternates checking and repairing until the file matches. Each mirror gets up to kRepairPasses
// passes, then the next in mirrors_ takes over; when none is left, an exception ends the run.
// False is returned only when the person declines or stops the repair.
bool YWebDownloader::VerifyAndRepair() {
    int32 passes = 0;  // repairs of the current mirror that left the file wrong
    for (;;) {
        if (VerifyFile()) return true;
        if (passes >= kRepairPasses) {
            // This mirror cannot mend the file; the next-fastest one that
            // offers the same file may.
            if (mirror_ + 1 >= mirrors_.size())
                throw YException("",
                                 YFormat::Create(YTranslate("The file \"{0}\" does not match its checksum (expected "
                                                            "{1}, found {2}), and no mirror could repair it."))
                                     .Arg(targetPath_)
                                     .Arg(expectedMD5_)
                                     .Arg(foundMD5_)
                                     .GetResult(),
                                 YException::kGeneral);
            // The filter in FindMirror kept only mirrors with the same size and checksum, so
            // fileSize_ and expectedMD5_ stay valid after the change.
            current_ = mirrors_[++mirror_];
            passes = 0;
        }
        if (!feedback_.AskYesNo(YTranslate("The file has not been downloaded correctly, do you want to fix it be "
                                           "cross-checking with the server?"),
                                YSetupFeedback::kNoParent, false))
            return false;
        file_->Seek(0, YStream::kBegin);
        // Added once and then kept in the form for all later passes; only its name changes between
        // hash and block requests.
        if (command_ == nullptr) form_.Add(command_ = new YNameValue("cmd", "gethash"));
        feedback_.ShowProgress();
        if (!RepairPass()) return false;
        ++passes;
    }
}

// --- The end ---------------------------------------------------------------------

void YWebDownloader::MakeInstallerCopy() {
    // Puts a copy of this program as "setup.exe" beside the target. A file already of that name is
    // left alone, which also covers a target that is itself called so.
    const YString copy = YPath::GetSibling(targetPath_, "setup.exe");
    if (YFile::Exists(copy)) return;
    bool created = false;
    try {
        YSfx program;
        std::unique_ptr<YStream> whole;
        YStream* source = &program;
        // If the YSfx is open, it is the source itself; otherwise the stream from OpenStub is, and
        // whole owns that one until the copy is done.
        if (!program.IsOpen()) {
            whole.reset(program.OpenStub());
            source = whole.get();
        }
        YFileStream out;
        out.Open(copy, YFileStream::kWrite | YFileStream::kCreate);
        // Set only after the file was opened for writing, so a failure before that deletes nothing
        // this method did not make.
        created = true;
        YStreamCopyAll(*source, out);
        // Closing inside the try lets a failure at the last write count as a failed copy too.
        out.Close();
    } catch (YException&) {
        // The copy is a convenience; a partial one would pass for whole on
        // the next run, so it goes.
        if (created) {
            // A failing delete is swallowed as well: an exception leaving this method would reach
            // the handler in RunSteps and turn a good download into kError.
            try {
                YFile::Delete(copy);
            } catch (YException&) {
            }
        }
    }
}

int32 YRunWebDownloader(YSetupApplication& application) {
    YSetupFeedback& feedback = application.Feedback();
    int32 status = kSetupDone;
    // False means there is nothing to go on with, and status then holds the answer for the whole
    // run. Only true leads on to the wizard.
    if (!application.DownloadInstaller(feedback, &status)) return status;
    // The progress window stays up while the wizard runs.
    YSetupProgressGuard progress(feedback);
    return application.RunWizard();
}
