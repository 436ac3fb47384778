#include "setup/app/YSetupApplication.h"

#include <vector>

#include "app/YSynchronization.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YTranslation.h"
#include "crypto/YMD5Stream.h"
#include "io/YFile.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/app/YWebDownloader.h"

namespace {

// Diagnostics have no output in this program; the text is made and dropped.
void LogSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}

}  // namespace

const char* const YSetupApplication::kBundledDefinition = "Contents/Resources/setup.dat";
const char* const YSetupApplication::kDefinitionName = "setup.dat";
const char* const YSetupApplication::kDefinitionChecksum = "setup.dat.md5";
const char* const YSetupApplication::kCopyExclusion = "Contents/Resources/setup.dat";

YSetupApplication::YSetupApplication() {}

YSetupApplication::~YSetupApplication() {}

void YSetupApplication::LoadDefinitionFrom(YFileStream& file) {
    definitionStream_ = &file;
    definition_.LoadIndex(file);
}

void YSetupApplication::LoadSetupDefinition() {
    try {
        definitionFile_.Open(YFile::JoinPath(Path(), kBundledDefinition), YFileStream::kRead);
    } catch (YException&) {
        try {
            definitionFile_.Open(kDefinitionName, YFileStream::kRead);
        } catch (YException&) {
            throw YException("",
                             "Cannot load setup definition. The installer is corrupt. Please download it again or "
                             "contact support.",
                             YException::kGeneral);
        }
    }
    LoadDefinitionFrom(definitionFile_);
}

void YSetupApplication::LoadDownloadedDefinition() {
    definitionFile_.Open(YFile::JoinPath(YFile::GetCurrentDirectory(), kDefinitionName), YFileStream::kRead);
    LoadDefinitionFrom(definitionFile_);
}

void YSetupApplication::RunMD5Tool(YSetupFeedback& feedback) {
    YSetupProgressGuard progress(feedback);
    try {
        YConsoleStream& console = Console();
        console.WriteLine("Generate MD5");
        const YString name = Arguments().count > 1 ? Arguments()[1] : YString(kDefinitionName);
        console.WriteLine(name);
        YFileStream file;
        file.Open(name, YFileStream::kRead);
        console.WriteLine("Processing...");

        feedback.OpenProgress(YTranslate("Generating MD5..."), 0, 1, false);
        YMD5Stream md5(0);
        YStreamCopyAll(file, md5);
        md5.Finish();
        feedback.HideProgress();
        const YString digest = YMD5StreamHex(md5);
        console.WriteLine(YString("Resulting hash: ") + digest);

        file.Open(name + YString(".md5"), YFileStream::kWrite | YFileStream::kCreate);
        file.WriteLine(digest);
        file.Close();

        feedback.SetClipboardText(digest);
        feedback.ShowText("Resulting MD5 hash is", digest);
    } catch (YException& e) {
        feedback.ShowError(e.Message(), YSetupFeedback::kNoParent);
    }
}

bool YSetupApplication::CheckIntegrity(YSetupFeedback& feedback) {
    YSetupProgressGuard progress(feedback);
    try {
        YFileStream file;
        file.Open(kDefinitionChecksum, YFileStream::kRead);
        const YString recorded = YStream::ReadTextLine(file);
        file.Open(kDefinitionName, YFileStream::kRead);
        const int64 size = file.GetSize();

        feedback.OpenProgress(YTranslate("Checking installer integrity..."), 0, size, false);
        YMD5Stream md5(0);
        std::vector<uint8> buffer(kIntegrityBlock);
        for (;;) {
            const int32 count = file.Read(buffer.data(), kIntegrityBlock);
            if (count <= 0) break;
            md5.Write(buffer.data(), count);
            feedback.SetPosition(file.GetPosition());
        }
        feedback.HideProgress();
        md5.Finish();
        if (YString::CompareNoCase(YMD5StreamHex(md5), 0, recorded, 0, 0x7FFFFFFF) == 0) return true;
        return feedback.AskYesNo(YTranslate("We are very sorry, but the installer is corrupt. It is strongly "
                                            "recommended to download it again.\n\nDo you want to try to install "
                                            "the software anyway?"),
                                 YSetupFeedback::kNoParent, false);
    } catch (YException&) {
        // Without a readable checksum there is nothing to compare.
        return true;
    } catch (...) {
        LogSystemException("No md5 is available.");
        return true;
    }
}

bool YSetupApplication::DownloadInstaller(YSetupFeedback& feedback) {
    YSetupProgressGuard progress(feedback);
    try {
        YWebDownloader downloader(*definition_.GetRequiredSubItem("downloadinformation"), feedback);
        if (downloader.Run() != YWebDownloader::kRunDefinition) return false;
        LoadDownloadedDefinition();
    } catch (YException& e) {
        feedback.ShowError(e.Message(), YSetupFeedback::kNoParent);
        return false;
    }
    // The window stays up while the wizard runs.
    progress.Release();
    return true;
}

bool YSetupApplication::CopySetupBundle(const YString& bundle, const YString& target, int32 attempts,
                                        int32 pause) {
    YList<YString> exclusions;
    exclusions.Add(kCopyExclusion);
    bool copied = false;
    for (int32 attempt = 0; attempt < attempts && !copied; ++attempt) {
        try {
            YFile::Copy(bundle, target, exclusions);
            copied = true;
        } catch (YException&) {
            // The installed copy may still be running; it lets go in time.
            if (attempt + 1 < attempts) YSleepMs(pause);
        }
    }
    if (!copied) return false;
    try {
        YFile::SetAttributes(YFile::JoinPath(target, "Contents/MacOS/setup.bin"), 0777);
    } catch (YException&) {
    } catch (...) {
        LogSystemException("Set setup attributes");
    }
    return true;
}

void YSetupApplication::UpdateSetupCopy() {
    CopySetupBundle(Path(), YFile::JoinPath(YFile::GetCurrentDirectory(), "setup.app"), kCopyAttempts, kCopyPause);
}
