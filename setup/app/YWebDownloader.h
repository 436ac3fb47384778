#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"
#include "crypto/YSignedDownload.h"
#include "io/YFileStream.h"
#include "net/YHTTPStream.h"

class YLargeResourceLibrary;
class YMemoryStream;
class YSetupApplication;
class YSetupFeedback;
class YXmlItem;

// The web downloader: fetches the complete installer that a
// "downloadinformation" element names from the fastest of its mirrors into
// the current folder, in checked chunks that a later run resumes, verifies
// the whole file against the mirror's MD5 and repairs it block by block.
//
// Every request is an HTTP/1.0 GET on a new connection whose query is the
// request form: "filename", then "start" and "size" for ranges, then one
// command pair whose value is "gethash" (named "cmd" to ask for a block's
// MD5, "xxx" to ask for its data). Data replies carry the bytes followed by
// the 32 hexadecimal digits of their MD5.
//
// Where the definition names its maker's key (SetMakerKey), the download is
// the maker's signed one: the chosen mirror is asked for the maker's signed
// statement of the file ("filename" and "cmd" = "getsigned",
// YSignedDownload), which must hold for the key and name the definition's
// file; its size and SHA-256 bind the download. The file is fetched into a
// file of the run's own that has no name in any folder, and only once its
// SHA-256 is the signed one is it written beside the installer, loaded or
// run. With administrator rights and no key nothing is fetched; with them
// and a key the statement must name the product, the release it carries
// and its validity, no expired statement is taken, and a setup definition
// is handed with its statement to the wizard's judge (SetJudge) before it
// is kept.
class YWebDownloader {
public:
    static constexpr int32 kChunkSize = 65536;
    static constexpr int32 kBlockSize = 1048576;
    static constexpr int32 kAttempts = 100;
    static constexpr int32 kRedirects = 5;
    static constexpr int32 kDigestLength = 32;
    // Between two attempts of one range.
    static constexpr int32 kRetryPause = 1000;         // milliseconds
    // A request that has not delivered its whole reply by then has failed.
    static constexpr int32 kRequestDeadline = 30000;   // milliseconds
    // The attempts of one range stop after this much time in all.
    static constexpr int32 kRangeDeadline = 300000;    // milliseconds
    // Repair passes after which a mirror that cannot mend the file is left.
    static constexpr int32 kRepairPasses = 3;
    // The response time of no mirror.
    static constexpr double kNoTime = 1.7e308;

    // How a run ended.
    enum Outcome : int32 {
        kEnded = 0,          // stopped or declined by the user
        kStarted = 1,        // the downloaded program has been started
        kRunDefinition = 2,  // the user wants the downloaded setup definition run here
        kError = 3,          // failed, after its error box
        kDownloaded = 4,     // whole (and verified when the mirror gives an MD5); the user runs it later
    };

    // Borrows both; the element is the definition's "downloadinformation".
    YWebDownloader(YXmlItem& information, YSetupFeedback& feedback);
    ~YWebDownloader();
    YWebDownloader(const YWebDownloader&) = delete;
    YWebDownloader& operator=(const YWebDownloader&) = delete;

    // The whole mode up to the question whether to run the result: opens the
    // progress window (the caller closes it when it is done, after running a
    // downloaded definition), finds a mirror, downloads, verifies and
    // repairs, makes the installer copy and starts a downloaded program.
    // Every failure is shown in an error box and ends the run. A run that
    // ends without a whole file removes a target that holds no byte.
    Outcome Run();

    // The times above, for tests (milliseconds); a child run takes them from
    // YLIB_TEST_WEB_TIMES=<pause>,<request deadline>,<range deadline>. They
    // bind the requests of ranges (chunks, block hashes, block data) only:
    // the mirror search keeps kRequestDeadline, so that a test's short
    // deadline for a faulty range never fails the search it expects to pass.
    void SetTimes(int32 retryPause, int32 requestDeadline, int32 rangeDeadline) {
        retryPause_ = retryPause;
        requestDeadline_ = requestDeadline;
        rangeDeadline_ = rangeDeadline;
    }

    // The maker's Ed25519 public key (32 bytes; empty: none) and whether the
    // run has administrator rights, which download nothing unsigned.
    void SetMakerKey(const std::string& key, bool administratorRights) {
        makerKey_ = key;
        administratorRights_ = administratorRights;
    }
    // The key the web installer's definition (the root that holds
    // "downloadinformation") names as "updatekey"; false where it names
    // none. Throws, saying so, where it names one in a form that is no key.
    static bool MakerKeyOf(YXmlItem& definition, std::string* key);
    // After a signed download ended with kRunDefinition: the verified file,
    // which the run loads instead of the copy beside the installer, which
    // others may be able to change. Null for an unsigned download.
    std::unique_ptr<YStream> TakeVerifiedFile() { return std::move(private_); }

    // --- The steps of Run, in order ---
    // Asks every mirror about the file and keeps the fastest usable one (a
    // tie keeps the earlier one); a reply without "size" or "filename", or
    // whose file name is no plain name, drops the mirror. None: "No mirrors
    // have been found. ...". The others that offer the same file stay in
    // reserve for the repair.
    void FindMirror();
    // The signed download: fetches the maker's signed statement of the file
    // from the chosen mirror and checks it against the key; the file's
    // size, local name and digest become the signed ones. Throws, naming
    // what failed, where it does not hold.
    void FetchSignedStatement();
    // Opens or creates the target in the current folder (asking whether to
    // restart an oversized one) and asks for the go-ahead; false on No. A
    // signed download starts from the bytes the target holds, copied into
    // its own file, and writes nothing beside the installer.
    bool PrepareTarget();
    // Throws "Sorry the file cannot fit into the target drive. ..." when
    // the rest of the file is larger than the volume's free space.
    void CheckFreeSpace();
    // Fetches the missing chunks; false when the user cancelled.
    bool Download();
    // Throws when the file has another size than the mirror's (a larger
    // one kept), naming both, or does not hold the bytes counted.
    void CheckDownloadedSize();
    // Verifies the whole file against the expected MD5 and repairs it; true
    // once it is verified, false when the user declined or cancelled. A
    // mirror whose repairs leave the file wrong kRepairPasses times in a row
    // is left for the next-fastest one; with none left it throws.
    bool VerifyAndRepair();
    // The signed download with administrator rights, once the file's
    // digest is the signed one and before anything is kept: a setup
    // definition must carry the product and release its statement names
    // (throws, naming both, where it does not), and is then handed with its
    // statement to the judge, whose refusal ends the run.
    void CheckRelease();
    // Within CheckRelease: a key moves only forward. A setup definition that
    // names another key of its maker than the web installer's is refused,
    // naming both releases, unless its release is later than the web
    // installer's own ("time" of its definition): a release made before the
    // maker moved to this web installer's key may name a key left after a
    // leak.
    void CheckKeyMovesForward(YLargeResourceLibrary& definition);
    // Judges, for a run with administrator rights, a verified setup
    // definition and its statement before any of it is kept, loaded or
    // run: where it would install and what that would do are the wizard's
    // to judge. Throws, saying why, to refuse it. Without one such a
    // definition is refused.
    using Judge = std::function<void(YLargeResourceLibrary& definition, const YSignedDownload::Statement& statement)>;
    void SetJudge(Judge judge) { judge_ = std::move(judge); }
    // The signed download: throws unless the file's SHA-256 is the signed
    // one; then writes it beside the installer, as the target.
    void KeepVerified();
    // Copies the running program (its payload when it carries one) to
    // "setup.exe" beside the target unless that file exists. Nothing is
    // reported; a copy that fails half-way is removed.
    void MakeInstallerCopy();

    // --- The download state ---
    const YString& DefinitionFileName() const { return definitionFileName_; }
    const YString& MirrorHost() const { return current_.host; }
    const YString& MirrorPath() const { return current_.path; }
    uint16 MirrorPort() const { return current_.port; }
    double MirrorTime() const { return current_.time; }
    int64 FileSize() const { return fileSize_; }
    const YString& LocalFileName() const { return localName_; }
    const YString& ExpectedMD5() const { return expectedMD5_; }
    const YString& TargetPath() const { return targetPath_; }
    int64 Downloaded() const { return downloaded_; }

    // What a mirror offers; the mirrors are kept fastest first.
    struct Mirror {
        YString host;
        YString path;
        uint16 port = 0;
        double time = kNoTime;
        int64 size = 0;
        YString name;
        YString md5;
    };

private:
    // kRefused: the mirror's answer was refused since its end cannot be told
    // (YAnnouncedLength); it is not asked for again.
    enum Fetch { kFetched, kFailed, kCancelled, kRefused };

    Outcome RunSteps();
    // Deletes the target when it holds no byte.
    void RemoveEmptyTarget();

    // Sends the request form to a mirror and reads the whole body, within
    // deadlineMs and at most limit bytes; false for a reply that is no
    // success, too long, too late or refused since its end cannot be told
    // (cut_ says which).
    bool Request(const YString& host, const YString& path, uint16 port, YMemoryStream& body, int64 limit,
                 int32 deadlineMs);
    // The same to the chosen mirror, within the request deadline.
    bool Request(YMemoryStream& body, int64 limit);
    // A data reply of exactly length bytes followed by their MD5.
    bool CheckedData(YMemoryStream& body, int32 length);
    // Before the next attempt of a range that began at started: the pause,
    // during which Cancel is noticed; kFailed when the range's time is up.
    Fetch BeforeRetry(int64 started);
    // One range of exactly length bytes, up to kAttempts attempts; a
    // refused answer ends them (kRefused).
    Fetch FetchRange(YMemoryStream& body, int32 length);
    void SetRange(int64 start, int64 size);
    // Whether the mirror's MD5 of the current range equals local; kFailed
    // also after kAttempts attempts without an answer, kRefused at the
    // first refused one.
    Fetch MirrorBlockMatches(const YString& local);
    bool VerifyFile();
    // One pass over the blocks; false when the user cancelled.
    bool RepairPass();
    // Ends the run for a range that did not come (kFailed, kRefused),
    // naming why.
    void ThrowUnfetched(Fetch fetched);

    void ShowDownloadStopped();
    void ShowRepairStopped();

    YXmlItem& information_;
    YSetupFeedback& feedback_;

    YString definitionFileName_;
    YNameValueList form_;
    YNameValue* start_ = nullptr;
    YNameValue* size_ = nullptr;
    YNameValue* command_ = nullptr;

    // The mirror that requests go to.
    Mirror current_;
    int64 fileSize_ = 0;
    YString localName_;
    YString expectedMD5_;
    std::vector<Mirror> mirrors_;
    size_t mirror_ = 0;
    YString foundMD5_;

    // The signed statement's request's.
    int32 statementDeadline_ = kRequestDeadline;
    int32 retryPause_ = kRetryPause;
    int32 requestDeadline_ = kRequestDeadline;
    int32 rangeDeadline_ = kRangeDeadline;

    YString targetPath_;
    YFileStream target_;
    int64 downloaded_ = 0;

    std::string makerKey_;
    bool administratorRights_ = false;
    std::string signedDigest_;
    YSignedDownload::Statement statement_;
    Judge judge_;
    // How the last request's answer was cut off or refused, where it was;
    // the words of a refusal.
    enum Cut { kCutNone, kCutLong, kCutLate, kCutRefused };
    Cut cut_ = kCutNone;
    YString refusal_;
    // The signed download's own file, and the file the download fills
    // (it, or the target).
    std::unique_ptr<YStream> private_;
    YStream* file_ = &target_;
};

// The web downloader mode of the application: downloads the installer under
// the application's progress window and, when the user wants a downloaded
// definition run, runs the wizard over it before the window closes. Answers
// the wizard's status, or how the download ended (DownloadInstaller).
int32 YRunWebDownloader(YSetupApplication& application);
