#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"
#include "net/YHTTPStream.h"

class YMemoryStream;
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
class YWebDownloader {
public:
    static constexpr int32 kChunkSize = 65536;
    static constexpr int32 kBlockSize = 1048576;
    static constexpr int32 kAttempts = 100;
    static constexpr int32 kRedirects = 5;
    static constexpr int32 kDigestLength = 32;
    // The response time of no mirror.
    static constexpr double kNoTime = 1.7e308;

    // How a run ended.
    enum Outcome : int32 {
        kEnded = 0,          // stopped, declined, failed (after its error box) or finished
        kStarted = 1,        // the downloaded program has been started
        kRunDefinition = 2,  // the user wants the downloaded setup definition run here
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
    // Every failure is shown in an error box and ends the run.
    Outcome Run();

    // --- The steps of Run, in order ---
    // Asks every mirror about the file and keeps the fastest usable one;
    // none: "No mirrors have been found. ...".
    void FindMirror();
    // Opens or creates the target in the current folder (asking whether to
    // restart an oversized one) and asks for the go-ahead; false on No.
    bool PrepareTarget();
    // Throws "Sorry the file cannot fit into the target drive. ..." when
    // the rest of the file is larger than the volume's free space.
    void CheckFreeSpace();
    // Fetches the missing chunks; false when the user cancelled.
    bool Download();
    // True when the file has exactly the mirror's size; throws when the file
    // does not hold the bytes counted.
    bool CheckDownloadedSize();
    // Verifies the whole file against the expected MD5 and repairs it; true
    // once it is verified, false when the user declined or cancelled.
    bool VerifyAndRepair();
    // Copies the running program (its payload when it carries one) to
    // "setup.exe" beside the target unless that file exists. Nothing is
    // reported; a copy that fails half-way is removed.
    void MakeInstallerCopy();

    // --- The download state ---
    const YString& DefinitionFileName() const { return definitionFileName_; }
    const YString& MirrorHost() const { return host_; }
    const YString& MirrorPath() const { return path_; }
    uint16 MirrorPort() const { return port_; }
    double MirrorTime() const { return time_; }
    int64 FileSize() const { return fileSize_; }
    const YString& LocalFileName() const { return localName_; }
    const YString& ExpectedMD5() const { return expectedMD5_; }
    const YString& TargetPath() const { return targetPath_; }
    int64 Downloaded() const { return downloaded_; }

private:
    // Sends the request form to a mirror and reads the whole body; false
    // for a reply that is no success.
    bool Request(const YString& host, const YString& path, uint16 port, YMemoryStream& body);
    // The same to the chosen mirror.
    bool Request(YMemoryStream& body);
    // A data reply whose last 32 bytes are the MD5 of the bytes before them,
    // and that holds at most limit bytes of data: their number, else -1.
    int32 CheckedData(YMemoryStream& body, int32 limit);
    // One range of data, up to 100 attempts; the data's length, else -1.
    int32 FetchRange(YMemoryStream& body, int32 limit);
    void SetRange(int64 start, int64 size);
    // The mirror's MD5 of the current range equals local; false also after
    // 100 attempts without an answer.
    bool MirrorBlockMatches(const YString& local);
    bool VerifyFile();
    // One pass over the blocks; false when the user cancelled.
    bool RepairPass();
    [[noreturn]] void ThrowConnectionLost();

    YXmlItem& information_;
    YSetupFeedback& feedback_;

    YString definitionFileName_;
    YNameValueList form_;
    YNameValue* start_ = nullptr;
    YNameValue* size_ = nullptr;
    YNameValue* command_ = nullptr;

    YString host_;
    YString path_;
    uint16 port_ = 0;
    double time_ = kNoTime;
    int64 fileSize_ = 0;
    YString localName_;
    YString expectedMD5_;

    YString targetPath_;
    YFileStream target_;
    int64 downloaded_ = 0;
};
