#include "setup/app/YWebDownloader.h"

#include <memory>
#include <vector>

#include "app/YSfx.h"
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
#include "setup/engine/YSetupText.h"
#include "setup/engine/YSetupFeedback.h"

namespace {

int64 NowMilliseconds() { return int64(YPlatform::AbsoluteTime() * 1000.0); }

double SecondsSince(int64 start) { return double(float(NowMilliseconds() - start)) * 0.001; }

bool SameDigest(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF) == 0; }

YString Decimal(int64 value) { return YString::FromInt64(value, 10, 0, ' '); }

[[noreturn]] void Fail(const char* message) { throw YException("", YTranslate(message), YException::kGeneral); }

}  // namespace

YWebDownloader::YWebDownloader(YXmlItem& information, YSetupFeedback& feedback)
    : information_(information), feedback_(feedback) {}

YWebDownloader::~YWebDownloader() {}

YWebDownloader::Outcome YWebDownloader::Run() {
    try {
        feedback_.OpenProgress(YTranslate("Searching for a mirror server..."), 0, 1, true);
        FindMirror();
        if (!PrepareTarget()) return kEnded;
        CheckFreeSpace();
        if (!Download()) return kEnded;
        if (!CheckDownloadedSize()) return kEnded;
        if (expectedMD5_.Length() > 0 && !VerifyAndRepair()) return kEnded;

        MakeInstallerCopy();
        target_.Close();
        if (!feedback_.AskYesNo(YTranslate("The file has successfuly been downloaded. Do you want to run the "
                                           "installer now?"),
                                YSetupFeedback::kNoParent, false))
            return kEnded;
        if (YString::CompareNoCase(YPath::GetExtension(targetPath_), 0, "dat", 0, 0x7FFFFFFF) == 0)
            return kRunDefinition;
        YFile::Execute(targetPath_, nullptr, YString(), false);
        return kStarted;
    } catch (YException& e) {
        target_.Close();
        feedback_.ShowError(e.Message(), YSetupFeedback::kNoParent);
        return kEnded;
    }
}

// --- Requests ----------------------------------------------------------------

bool YWebDownloader::Request(const YString& host, const YString& path, uint16 port, YMemoryStream& body) {
    // A new connection for every request.
    YHTTPStream http;
    http.Get(host, path, &form_, port);
    if (!http.Execute(kRedirects)) return false;
    YStreamCopyAll(http, body);
    YStream::Rewind(body);
    return true;
}

bool YWebDownloader::Request(YMemoryStream& body) { return Request(host_, path_, port_, body); }

int32 YWebDownloader::CheckedData(YMemoryStream& body, int32 limit) {
    const int64 total = body.GetSize();
    if (total <= kDigestLength || total - kDigestLength > limit) return -1;
    const int32 length = int32(total - kDigestLength);
    YStream::Rewind(body);
    const uint8* bytes = body.GetData();
    YMD5Stream md5(0);
    md5.Write(bytes, length);
    md5.Finish();
    YString sent;
    sent.AppendBytes(reinterpret_cast<const char*>(bytes + length), kDigestLength);
    return SameDigest(YMD5StreamHex(md5), sent) ? length : -1;
}

int32 YWebDownloader::FetchRange(YMemoryStream& body, int32 limit) {
    for (int32 attempt = 0; attempt < kAttempts; ++attempt) {
        body.Clear();
        try {
            if (!Request(body)) continue;
        } catch (YException&) {
            continue;
        }
        const int32 length = CheckedData(body, limit);
        if (length >= 0) return length;
    }
    return -1;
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

    YXmlItemIterator mirrors(information_, "mirror");
    while (YXmlItem* mirror = mirrors.Next()) {
        try {
            YString host, path;
            uint16 port = 0;
            YSplitURL(mirror->Text(), host, path, port);
            const int64 started = NowMilliseconds();

            YMemoryStream body;
            if (!Request(host, path, port, body)) continue;
            YXmlItem reply;
            reply.Load(body);

            const int64 size = YString::ToInt64(reply.GetRequiredAttribute("size"), 10);
            // A size below 1 is no file to fetch.
            if (size <= 0) continue;
            const double time = SecondsSince(started);
            if (!(time < time_)) continue;
            // Everything is read before anything is recorded, so that a
            // broken reply never mixes with the mirror chosen before it.
            const YString name = YExtractFileName(reply.GetRequiredAttribute("filename"));
            const YString md5 = reply.GetAttribute("md5", YString());
            time_ = time;
            host_ = host;
            path_ = path;
            port_ = port;
            fileSize_ = size;
            localName_ = name;
            expectedMD5_ = md5;
        } catch (YException&) {
            // This mirror cannot serve; the next one may.
        }
    }
    if (time_ == kNoTime) Fail("No mirrors have been found. Please check your internet connection or try later.");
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
            .Arg(host_)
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
    if (remaining > YGetDriveInfo(YPath::GetParent(targetPath_)).freeBytes)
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
            feedback_.ShowInformation(YTranslate("The download has been stopped. It will continue when you run "
                                                 "the setup next time."),
                                      YSetupFeedback::kOverProgress, false);
            target_.Close();
            return false;
        }
        const int64 rest = fileSize_ - downloaded_;
        const int32 length = rest < kChunkSize ? int32(rest) : kChunkSize;
        SetRange(downloaded_, length);
        const int64 started = NowMilliseconds();
        // A mirror may send fewer bytes than asked, or more; the end of the
        // download deals with a file that grew beyond its size.
        const int32 got = FetchRange(body, 0x7FFFFFFF - kDigestLength);
        if (got < 0) ThrowConnectionLost();
        YStream::Rewind(body);
        target_.Write(body.GetData(), got);
        downloaded_ += got;
        chunkTime = SecondsSince(started);
    } while (downloaded_ < fileSize_);
    return true;
}

bool YWebDownloader::CheckDownloadedSize() {
    target_.Flush();
    const int64 size = target_.GetSize();
    if (size != downloaded_)
        throw YException("", "Internal error - the file has different size, than defined.", YException::kGeneral);
    if (size != fileSize_) {
        target_.Close();
        return false;
    }
    return true;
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
    return read == fileSize_ && SameDigest(YMD5StreamHex(md5), expectedMD5_);
}

bool YWebDownloader::MirrorBlockMatches(const YString& local) {
    command_->name = "cmd";
    YMemoryStream body;
    for (int32 attempt = 0; attempt < kAttempts; ++attempt) {
        body.Clear();
        try {
            if (!Request(body)) continue;
            const YString line = YStream::ReadTextLine(body);
            if (line.Length() == local.Length()) return SameDigest(line, local);
        } catch (YException&) {
            // A failed attempt; the next one follows at once.
        }
    }
    return false;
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
            feedback_.ShowInformation(YTranslate("Repair has been stopped. It will continue when you run the setup "
                                                 "next time."),
                                      YSetupFeedback::kOverProgress, false);
            return false;
        }
        const int64 rest = fileSize_ - position;
        const int32 length = rest < kBlockSize ? int32(rest) : kBlockSize;
        SetRange(position, length);

        target_.Seek(position, YStream::kBegin);
        YMD5Stream md5(0);
        YStreamCopyCount(target_, md5, length);
        md5.Finish();
        if (MirrorBlockMatches(YMD5StreamHex(md5))) {
            position += length;
            continue;
        }

        feedback_.SetProgress(YFormat::Create(YTranslate("Fixing {0} of {1}...")).Arg(where).Arg(total).GetResult(),
                              0, fileSize_, position);
        command_->name = "xxx";
        // More bytes than the block holds would overwrite the next block
        // unchecked, or grow the file beyond its size.
        const int32 got = FetchRange(body, length);
        if (got < 0) ThrowConnectionLost();
        YStream::Rewind(body);
        target_.Seek(position, YStream::kBegin);
        target_.Write(body.GetData(), got);
        position += got;
    }
    target_.Flush();
    return true;
}

bool YWebDownloader::VerifyAndRepair() {
    for (;;) {
        if (VerifyFile()) return true;
        if (!feedback_.AskYesNo(YTranslate("The file has not been downloaded correctly, do you want to fix it be "
                                           "cross-checking with the server?"),
                                YSetupFeedback::kNoParent, false))
            return false;
        target_.Seek(0, YStream::kBegin);
        if (command_ == nullptr) form_.Add(command_ = new YNameValue("cmd", "gethash"));
        feedback_.ShowProgress();
        if (!RepairPass()) return false;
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
