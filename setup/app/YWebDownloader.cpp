#include "setup/app/YWebDownloader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/YSfx.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "crypto/YMD5Stream.h"
#include "io/YDriveInfo.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YPath.h"
#include "io/YXmlItem.h"
#include "platform/YClock.h"
#include "platform/YPersonsRun.h"
#include "setup/app/YSetupApplication.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/engine/YRunPrograms.h"
#include "setup/engine/YSetupText.h"
#include "setup/engine/YSetupFeedback.h"

namespace {

int64 NowMilliseconds() { return int64(YPlatform::AbsoluteTime() * 1000.0); }

double SecondsSince(int64 start) { return double(float(NowMilliseconds() - start)) * 0.001; }

bool SameDigest(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0; }

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, ' '); }

[[noreturn]] void Fail(const char* message) { throw YException("", YTranslate(message), YException::kGeneral); }

// A single path component that names a file of the folder itself.
bool IsPlainName(const YString& name) {
    const int32 n = name.Length();
    if (n == 0 || (n <= 2 && name[0] == '.' && name[n - 1] == '.')) return false;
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
        const char escape[4] = {'%', kDigits[(c >> 4) & 0xF], kDigits[c & 0xF], 0};
        query.AppendText(plain ? plainText : escape);
    }
}

int64 Monotonic() { return int64(YPlatform::MonotonicMilliseconds()); }

// The information reply is a small XML document.
constexpr int64 kInformationLimit = 65536;
// A hash reply is a line of 32 digits; a little more leaves room for a line end.
constexpr int64 kHashLineLimit = 4096;

}  // namespace

YWebDownloader::YWebDownloader(YXmlItem& information, YSetupFeedback& feedback)
    : information_(information), feedback_(feedback) {
    // A test hook, so that a child run meets its limits in moments:
    // YLIB_TEST_WEB_TIMES=<retry pause>,<request deadline>,<range deadline>
    // in milliseconds.
    if (const char* text = YPlatform::TestHook("YLIB_TEST_WEB_TIMES")) {
        int32 pause = 0, request = 0, range = 0;
        char end = 0;
        if (std::sscanf(text, "%d,%d,%d%c", &pause, &request, &range, &end) == 3 && pause >= 0 && request > 0 &&
            range > 0)
            SetTimes(pause, request, range);
    }
}

YWebDownloader::~YWebDownloader() {}

YWebDownloader::Outcome YWebDownloader::Run() {
    const Outcome outcome = RunSteps();
    // A run that ends short of a whole file leaves no empty one behind: it
    // holds nothing to resume from.
    if (outcome == kEnded || outcome == kError) RemoveEmptyTarget();
    return outcome;
}

YWebDownloader::Outcome YWebDownloader::RunSteps() {
    try {
        feedback_.OpenProgress(YTranslate("Searching for a mirror server..."), 0, 1, true);
        FindMirror();
        if (!PrepareTarget()) return kEnded;
        CheckFreeSpace();
        if (!Download()) return kEnded;
        CheckDownloadedSize();
        if (expectedMD5_.Length() > 0 && !VerifyAndRepair()) return kEnded;

        MakeInstallerCopy();
        target_.Flush();
        // Without a checksum from the mirror nothing proves the file whole.
        const char* const question =
            expectedMD5_.Length() > 0
                ? "The file has successfuly been downloaded. Do you want to run the installer now?"
                : "The file has been downloaded, but it could not be verified: the mirror gives no checksum for "
                  "it. Do you want to run the installer anyway?";
        const bool run = feedback_.AskYesNo(YTranslate(question), YSetupFeedback::kNoParent, false);
        if (!run || YString::CompareNoCase(YPath::GetExtension(targetPath_), 0, "dat", 0, 0x7FFFFFFF) == 0) {
            target_.Close();
            return run ? kRunDefinition : kDownloaded;
        }
        // Written as a plain file, the program would not start. The mode goes
        // to the file written, through its descriptor: whatever stands at
        // its name by now is not touched.
        const int modeError = target_.Handle().SetMode(0755);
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
        target_.Close();
        feedback_.ShowError(e.Message(), YSetupFeedback::kNoParent);
        return kError;
    }
}

void YWebDownloader::RemoveEmptyTarget() {
    if (targetPath_.Length() == 0) return;
    target_.Close();
    try {
        if (!YFile::Exists(targetPath_)) return;
        bool empty;
        {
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
    const int64 deadline = Monotonic() + deadlineMs;
    // The query is written here rather than by the stream, for its encoding;
    // a redirect's location replaces it with its own.
    YString target = YString::Copy(path);
    for (int32 i = 0; i < form_.count; ++i) {
        target.AppendText(i == 0 ? "?" : "&");
        AppendQueryText(target, form_[i]->name);
        target.AppendText("=");
        AppendQueryText(target, form_[i]->value);
    }
    YHTTPStream http;
    http.SetTimeouts(deadlineMs, deadlineMs);
    // Every wait of the connection ends there, also one that keeps getting
    // single bytes.
    http.SetDeadline(uint64(deadline));
    http.Get(host, target, nullptr, port);
    if (!http.Execute(kRedirects)) return false;
    std::vector<uint8> buffer(65536);
    for (;;) {
        const int64 left = deadline - Monotonic();
        if (left <= 0) return false;
        http.SetTimeouts(deadlineMs, int32(left));
        const int32 count = http.Read(buffer.data(), int32(buffer.size()));
        if (count <= 0) break;
        if (body.GetSize() + count > limit) return false;
        body.Write(buffer.data(), count);
    }
    if (Monotonic() > deadline) return false;
    YStream::Rewind(body);
    return true;
}

bool YWebDownloader::Request(YMemoryStream& body, int64 limit) {
    return Request(current_.host, current_.path, current_.port, body, limit, requestDeadline_);
}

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

YWebDownloader::Fetch YWebDownloader::BeforeRetry(int64 started) {
    // The pause in slices, so that Cancel is seen while it lasts.
    const int64 end = Monotonic() + retryPause_;
    for (;;) {
        if (feedback_.IsCancelled()) return kCancelled;
        const int64 left = end - Monotonic();
        if (left <= 0) break;
        YSleepMs(int32(std::min<int64>(left, 100)));
    }
    return Monotonic() - started >= rangeDeadline_ ? kFailed : kFetched;
}

YWebDownloader::Fetch YWebDownloader::FetchRange(YMemoryStream& body, int32 length) {
    const int64 started = Monotonic();
    for (int32 attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            const Fetch next = BeforeRetry(started);
            if (next != kFetched) return next;
        }
        body.Clear();
        try {
            if (Request(body, int64(length) + kDigestLength) && CheckedData(body, length)) return kFetched;
        } catch (YException&) {
            // A failed attempt.
        }
    }
    return kFailed;
}

void YWebDownloader::SetRange(int64 start, int64 size) {
    start_->value = Decimal(start);
    size_->value = Decimal(size);
}

void YWebDownloader::ThrowConnectionLost() {
    Fail("Connection has been lost. Please check your internet connection or try later.");
}

// --- Mirror search -----------------------------------------------------------

void YWebDownloader::FindMirror() {
    definitionFileName_ = information_.GetRequiredAttribute("filename");
    form_.Clear();
    form_.Add(new YNameValue("filename", definitionFileName_));
    start_ = size_ = command_ = nullptr;
    mirrors_.clear();

    YXmlItemIterator items(information_, "mirror");
    while (YXmlItem* item = items.Next()) {
        try {
            // Each reply fills a record of its own: nothing of a broken
            // reply mixes with a mirror read before it.
            Mirror mirror;
            YSplitURL(item->Text(), mirror.host, mirror.path, mirror.port);
            const int64 started = NowMilliseconds();

            YMemoryStream body;
            // The product's deadline whatever the test times say (SetTimes).
            if (!Request(mirror.host, mirror.path, mirror.port, body, kInformationLimit, kRequestDeadline)) continue;
            YXmlItem reply;
            reply.Load(body);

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
    if (mirrors_.empty())
        Fail("No mirrors have been found. Please check your internet connection or try later.");
    // Fastest first; a tie keeps the earlier mirror.
    std::stable_sort(mirrors_.begin(), mirrors_.end(),
                     [](const Mirror& a, const Mirror& b) { return a.time < b.time; });
    mirror_ = 0;
    current_ = mirrors_[0];
    fileSize_ = mirrors_[0].size;
    localName_ = mirrors_[0].name;
    expectedMD5_ = mirrors_[0].md5;
    // Only a mirror that offers the same file can stand in for the repair.
    mirrors_.erase(std::remove_if(mirrors_.begin() + 1, mirrors_.end(),
                                  [this](const Mirror& m) {
                                      return m.size != fileSize_ || m.md5.Length() != expectedMD5_.Length() ||
                                             !SameDigest(m.md5, expectedMD5_);
                                  }),
                   mirrors_.end());
}

// --- Target file ---------------------------------------------------------------

bool YWebDownloader::PrepareTarget() {
    targetPath_ = YFile::JoinPath(YFile::GetCurrentDirectory(), localName_);
    // Read and write: verification and repair read back what was written.
    const uint8 readWrite = YFileStream::kRead | YFileStream::kWrite;
    if (YFile::Exists(targetPath_)) {
        target_.Open(targetPath_, readWrite);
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
    if (!feedback_.AskYesNo(question, YSetupFeedback::kOverProgress, true)) {
        target_.Close();
        return false;
    }
    return true;
}

void YWebDownloader::CheckFreeSpace() {
    const int64 remaining = fileSize_ - downloaded_;
    if (remaining <= 0) return;
    if (remaining <= YGetDriveInfo(YPath::GetParent(targetPath_)).freeBytes) return;
    Fail("Sorry the file cannot fit into the target drive. Please move this installer to a destination with "
         "more free space.");
}

// --- Download ------------------------------------------------------------------

bool YWebDownloader::Download() {
    form_.Add(start_ = new YNameValue("start", "0"));
    form_.Add(size_ = new YNameValue("size", "0"));
    if (fileSize_ <= downloaded_) return true;

    const int64 first = downloaded_;
    double chunkTime = 0;
    YMemoryStream body;
    do {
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
        const int32 length = rest < kChunkSize ? int32(rest) : kChunkSize;
        SetRange(downloaded_, length);
        const int64 started = NowMilliseconds();
        const Fetch fetched = FetchRange(body, length);
        if (fetched == kFailed) ThrowConnectionLost();
        if (fetched == kCancelled) {
            ShowDownloadStopped();
            return false;
        }
        YStream::Rewind(body);
        target_.Write(body.GetData(), length);
        downloaded_ += length;
        chunkTime = SecondsSince(started);
    } while (downloaded_ < fileSize_);
    return true;
}

void YWebDownloader::ShowDownloadStopped() {
    feedback_.ShowInformation(YTranslate("The download has been stopped. It will continue when you run the setup "
                                         "next time."),
                              YSetupFeedback::kOverProgress, false);
    target_.Close();
}

void YWebDownloader::CheckDownloadedSize() {
    target_.Flush();
    const int64 size = target_.GetSize();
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
    feedback_.SetProgress(YTranslate("Verifying..."), 0, fileSize_, 0);
    target_.Flush();
    target_.Seek(0, YStream::kBegin);
    std::vector<uint8> buffer(kBlockSize);
    YMD5Stream md5(0);
    int64 read = 0;
    while (read < fileSize_) {
        feedback_.SetPosition(read);
        const int64 rest = fileSize_ - read;
        const int32 count = target_.Read(buffer.data(), rest < kBlockSize ? int32(rest) : kBlockSize);
        if (count <= 0) break;
        md5.Write(buffer.data(), count);
        read += count;
    }
    md5.Finish();
    foundMD5_ = YMD5StreamHex(md5);
    return read == fileSize_ && SameDigest(foundMD5_, expectedMD5_);
}

YWebDownloader::Fetch YWebDownloader::MirrorBlockMatches(const YString& local) {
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
            if (!Request(body, kHashLineLimit)) continue;
            const YString line = YStream::ReadTextLine(body);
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

        target_.Seek(position, YStream::kBegin);
        YMD5Stream md5(0);
        YStreamCopyCount(target_, md5, length);
        md5.Finish();
        const Fetch matches = MirrorBlockMatches(YMD5StreamHex(md5));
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
        command_->name = "xxx";
        // Only a reply of exactly the block's length is written, at the
        // block's own offset: anything else would shift or overrun the rest.
        const Fetch fetched = FetchRange(body, length);
        if (fetched == kFailed) ThrowConnectionLost();
        if (fetched == kCancelled) {
            ShowRepairStopped();
            return false;
        }
        YStream::Rewind(body);
        target_.Seek(position, YStream::kBegin);
        target_.Write(body.GetData(), length);
        position += length;
    }
    target_.Flush();
    return true;
}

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
            current_ = mirrors_[++mirror_];
            passes = 0;
        }
        if (!feedback_.AskYesNo(YTranslate("The file has not been downloaded correctly, do you want to fix it be "
                                           "cross-checking with the server?"),
                                YSetupFeedback::kNoParent, false))
            return false;
        target_.Seek(0, YStream::kBegin);
        if (command_ == nullptr) form_.Add(command_ = new YNameValue("cmd", "gethash"));
        feedback_.ShowProgress();
        if (!RepairPass()) return false;
        ++passes;
    }
}

// --- The end ---------------------------------------------------------------------

void YWebDownloader::MakeInstallerCopy() {
    const YString copy = YPath::GetSibling(targetPath_, "setup.exe");
    if (YFile::Exists(copy)) return;
    bool created = false;
    try {
        YSfx program;
        std::unique_ptr<YStream> whole;
        YStream* source = &program;
        if (!program.IsOpen()) {
            whole.reset(program.OpenStub());
            source = whole.get();
        }
        YFileStream out;
        out.Open(copy, YFileStream::kWrite | YFileStream::kCreate);
        created = true;
        YStreamCopyAll(*source, out);
        out.Close();
    } catch (YException&) {
        // The copy is a convenience; a partial one would pass for whole on
        // the next run, so it goes.
        if (created) {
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
    if (!application.DownloadInstaller(feedback, &status)) return status;
    // The progress window stays up while the wizard runs.
    YSetupProgressGuard progress(feedback);
    return application.RunWizard();
}
