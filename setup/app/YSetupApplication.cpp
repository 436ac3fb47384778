#include "setup/app/YSetupApplication.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "app/YSynchronization.h"
#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "crypto/YEd25519.h"
#include "crypto/YMD5Stream.h"
#include "crypto/YSignedDownload.h"
#include "gui/window/YWindows.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YPath.h"
#include "io/YXmlFileAccess.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "platform/YElevation.h"
#include "platform/YPersonsRun.h"
#include "platform/YSafeFolder.h"
#include "platform/YSystemFolders.h"
#include "setup/app/YRunStart.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWizardMode.h"
#include "setup/app/YWebDownloader.h"
#include "setup/engine/YAdminEnvironment.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallRun.h"
#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YProductPerson.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YWorkerFailure.h"

namespace {

// Diagnostics have no output in this program; the text is made and dropped.
void LogSystemException(const char* context) {
    (void)YFormat::Create("SYSTEM EXCEPTION! {0}").ArgText(context).GetResult();
}

// Whether an input script drives the windows.
bool ScriptPlays() {
    const char* script = YPlatform::SessionValue("YLIB_WS_SCRIPT");
    return script != nullptr && *script != 0;
}

// Whether someone sees or drives the windows: a display form, or the
// headless form playing an input script. A headless run without a script
// shows its boxes on the console, where its user is.
bool WindowsAreSeen() {
    if (ScriptPlays()) return true;
    const char* form = YPlatform::SessionValue("YLIB_WS");
    return form != nullptr && *form != 0 && strcasecmp(form, "headless") != 0;
}

// What a run without seen windows lacks, and the way to run it instead.
YString NoWindowsText() {
    // Started with administrator rights for a person without the session
    // its own relaunch hands on (a person typing pkexec before it, with
    // "root" or without; the run's direct relaunch of the latter has "root"
    // too): nothing of theirs was taken, so no display or script can be
    // given this way.
    if (YPlatform::TookEmptySession())
        return YFileSupport::FromSystem(
            "Setup cannot show its windows: it was started with administrator rights for a person without the "
            "session that its own relaunch hands on (as by typing pkexec before it, with \"root\" or without), and "
            "such a run takes no display or script from its environment. Start setup.bin from your own account "
            "instead, without pkexec and without \"root\": it asks for the administrator's rights itself.");
    const char* form = YPlatform::SessionValue("YLIB_WS");
    const char* display = YPlatform::SessionValue("DISPLAY");
    std::string missing;
    if (form == nullptr || *form == 0 || strcasecmp(form, "headless") == 0)
        missing = "a headless run needs a script of input steps in YLIB_WS_SCRIPT (or YLIB_WS=x11 and a display)";
    else if (strcasecmp(form, "x11") == 0)
        missing = std::string("YLIB_WS=x11 needs an X display it can open, and DISPLAY=\"") +
                  (display != nullptr ? display : "") + "\" is none";
    else
        missing = std::string("YLIB_WS=") + form + " names no window-system form (headless or x11)";
    return YFileSupport::FromSystem("Setup cannot show its windows: " + missing +
                  ". Start it with ./run, which shows them on a reachable display or else plays a script headless.");
}

// Why the window system of this process failed to start; empty when it
// started, or when the form named cannot be used, which NoWindowsText says.
YString& WindowsStartFailure() {
    static YString failure;
    return failure;
}

// Whether the window-system form the environment names cannot be used.
bool FormUnusable() {
    try {
        YCarbon::SelectedForm();
        return false;
    } catch (const YCarbon::FormError&) {
        return true;
    } catch (...) {
        return false;
    }
}

// One step of the folder migration: a failure is shown and the next step
// follows.
void MoveFolder(const YString& from, int32 systemFolder, YSetupFeedback& feedback) {
    try {
        YFile::Move(from, YFile::GetSystemFolder(systemFolder));
    } catch (YException& e) {
        feedback.ShowError(e.Message(), YSetupFeedback::kNoParent);
    }
}

// The run has the administrator's rights, and is not told to count as a
// person's.
bool AdministratorsRun() { return YActsWithAdministratorRights() && YPlatform::RunsAsRoot(); }

// With administrator rights a local bundle installs nothing whose release
// could not be compared or whose key is none: the product's updates would
// be refused, or checked with a key anyone can sign for.
void RefuseLocalUnreadRelease(YXmlItem& definition) {
    if (!AdministratorsRun() || definition.HasSubItem(YString("downloadinformation"))) return;
    const YString name = definition.GetAttribute(YString("name"), YString());
    YDateTime time;
    if (definition.HasAttribute(YString("time")) && !YDateTime::ReadExact(definition.GetCachedAttribute(), &time))
        throw YException("",
                         YFormat::Create(YTranslate("The release of {0} that this installer carries names its time "
                                                    "\"{1}\" (\"time\"), and a time is read only in the form "
                                                    "YYYY-MM-DD HH:MM:SS (UTC): no later release could be shown "
                                                    "newer, and an installer with administrator rights installs no "
                                                    "such release. Get the current installer of {0} from its maker. "
                                                    "Nothing is installed."))
                             .Arg(name)
                             .Arg(definition.GetAttribute(YString("time"), YString()))
                             .GetResult(),
                         YException::kInvalidArgument);
    if (definition.HasAttribute(YString("updatekey")) && !YNamesMakerKey(definition, nullptr))
        throw YException("",
                         YFormat::Create(YTranslate("The release of {0} that this installer carries names its "
                                                    "maker's key (\"updatekey\") {1}, and an installer with "
                                                    "administrator rights installs no release that names no key. "
                                                    "Get the current installer of {0} from its maker. Nothing is "
                                                    "installed."))
                             .Arg(name)
                             .Arg(YEd25519::NoKeyWords(definition.GetAttribute(YString("updatekey"), YString())))
                             .GetResult(),
                         YException::kInvalidArgument);
}

// With administrator rights a local bundle dated ahead of the clock installs
// nothing: its date would count for the product's key and hide its updates.
// Its release is its update's where it carries one; a web installer
// installs nothing of its own.
void RefuseLocalReleaseAhead(YXmlItem& definition) {
    if (!AdministratorsRun() || definition.HasSubItem(YString("downloadinformation"))) return;
    const YString name = definition.GetAttribute(YString("name"), YString());
    YXmlItem* update = definition.HasSubItem(YString("updateinformation"))
                           ? definition.GetRequiredSubItem(YString("updateinformation"))
                           : &definition;
    YRefuseReleaseAhead(name, update->GetAttribute(YString("time"), YString()));
}

}  // namespace

bool YNobodySeesWindows(YSetupFeedback& feedback) { return dynamic_cast<YSetupConsoleFeedback*>(&feedback) != nullptr; }

void YRequireWindows(YSetupFeedback& feedback) {
    if (!YNobodySeesWindows(feedback)) return;
    // The run lacks nothing a person could give it: it failed.
    if (WindowsStartFailure().Length() > 0)
        throw YSetupNoWindows(
            YString::Concat(YFileSupport::FromSystem("Setup cannot show its windows: the window system could not start: "),
                            WindowsStartFailure()),
            kSetupFailed);
    throw YSetupNoWindows(NoWindowsText());
}

const char* YSetupModeName(YSetupMode mode) {
    switch (mode) {
    case YSetupMode::kWizard:
        return "The setup wizard";
    case YSetupMode::kUpdateInformation:
        return "The update installer of this update";
    case YSetupMode::kUpdateSearch:
        return "The update search";
    case YSetupMode::kUninstaller:
        return "The uninstaller";
    case YSetupMode::kWebDownloader:
        return "The web downloader";
    }
    return "This mode";
}

bool YSetupKeywordIs(const YString& text, const char* keyword) {
    const YString word(keyword);
    return text.Length() == word.Length() && YString::CompareNoCase(text, 0, word, 0, 0x7FFFFFFF) == 0;
}

bool YSetupFirstArgumentIs(const YList<YString>& arguments, const char* keyword) {
    return arguments.count > 0 && YSetupKeywordIs(arguments[0], keyword);
}

const char* const YSetupApplication::kBundledDefinition = "Contents/Resources/setup.dat";
const char* const YSetupApplication::kDefinitionName = "setup.dat";
const char* const YSetupApplication::kChecksumSuffix = ".md5";
const char* const YSetupApplication::kCopyExclusion = "Contents/Resources/setup.dat";
const char* const YSetupApplication::kInstalledCopy = "setup.app";
const char* const YSetupApplication::kFatalFailure = "Fatal exception occured. Please contact the developer.";

YSetupApplication::YSetupApplication() {}

YSetupApplication::~YSetupApplication() {}

void YSetupApplication::StartWindows() {
    WindowsStartFailure().Clear();
    try {
        YWindows::CreateGlobal(this, nullptr, nullptr);
    } catch (...) {
        // Without a window manager the run goes on with the console's boxes;
        // a mode that needs windows tells why there are none.
        if (!FormUnusable()) WindowsStartFailure() = YWorkerFailureText();
    }
    if (YGlobalWindows != nullptr && feedback_ == &consoleFeedback_ && WindowsAreSeen()) feedback_ = &dialogFeedback_;
}

void YSetupApplication::CloseWindows() {
    if (OwnsWindows() && feedback_ == &dialogFeedback_) dialogFeedback_.CloseProgress();
    ShutdownWindows();
    if (YGlobalWindows == nullptr && feedback_ == &dialogFeedback_) feedback_ = &consoleFeedback_;
}

int32 YSetupApplication::Run() {
    try {
        return RunModes();
    } catch (const YCarbon::LoopGuardFailure&) {
        // A script that left the windows waiting: main gives its status.
        throw;
    } catch (YException& e) {
        // Raised before any mode (the relaunch, the folder migration): the
        // run failed.
        Feedback().ShowError(e.Message(), YSetupFeedback::kNoParent);
        CloseWindowsQuietly();
        return kSetupFailed;
    } catch (...) {
        // The program failed, not the installer's data: a crash is told
        // apart from a damaged installer the person declined.
        LogSystemException("YSetupApplication::Run");
        Console().WriteLine(YString(kFatalFailure));
        CloseWindowsQuietly();
        return kSetupFailed;
    }
}

void YSetupApplication::CloseWindowsQuietly() {
    try {
        CloseWindows();
    } catch (YException&) {
    } catch (const YCarbon::LoopGuardFailure&) {
        throw;
    } catch (...) {
        LogSystemException("YSetupApplication::CloseWindows");
    }
}

int32 YSetupApplication::RunModes() {
    // Session, person, product, the drop for a person's product, the
    // windows and the rights: held for the whole run.
    YRunStart start(*this);
    int32 ended = kSetupFailed;
    if (!start.Take(&ended)) return ended;
    YList<YString>& arguments = Arguments();
    const bool hadArguments = start.HadArguments();

    MigrateFolders(Feedback());

    try {
        if (YSetupFirstArgumentIs(arguments, "md5")) return RunMD5Tool(Feedback());
        // Throws where the folder cannot be entered: the run ends with that
        // error rather than taking the start folder for the product's.
        YFile::SetCurrentDirectory(YPath::GetParent(Path()));
        // A run killed here is finished or undone before anything else, so
        // that an installed copy can end an uninstallation cut short.
        // The folder is taken before: the undo may remove it.
        const YString folder = YFile::GetCurrentDirectory();
        const YString state = YFile::JoinPath(folder, YSetupStateFileName());
        // An installed copy's road, from what a killed run left to its mode's
        // end, is the only run on its product: another one refuses it.
        // A person's product: decided, locked with the administrator's
        // rights, then worked on with the person's alone.
        std::unique_ptr<YActAsProductPerson> product;
        std::unique_ptr<YInstallLock> hold;
        YInstallRun::Recovered recovered = YInstallRun::kNothing;
        const bool installed = YFile::Exists(state);
        YList<YString> persons;
        try {
            if (installed) {
                product.reset(new YActAsProductPerson(folder, YActAsProductPerson::kWholeRun));
                hold.reset(new YInstallLock(folder));
            }
            recovered = YInstallRun::Recover(folder, &persons);
        } catch (const YInstallLockRefused& e) {
            return RefusedAtStart(e, installed ? YString() : folder);
        }
        if (persons.count > 0)
            Feedback().ShowInformation(YRun::PersonsEntriesNote(persons), YSetupFeedback::kNoParent, false);
        if (recovered != YInstallRun::kNothing && !YFile::Exists(YFile::JoinPath(Path(), kBundledDefinition)) &&
            !YFile::Exists(YFile::JoinPath(folder, "setup.state"))) {
            // The installed copy ended an uninstallation, or undid an
            // installation killed before its end: the product is gone and
            // nothing is left to run (the copy has no definition to load).
            Feedback().ShowInformation(YTranslate("Uninstallation has been completed."), YSetupFeedback::kNoParent,
                                       false);
            CloseWindows();
            return kSetupDone;
        }
        if (YFile::Exists(YFile::JoinPath(YFile::GetCurrentDirectory(), "setup.state"))) {
            // An installed copy of a person's product: its state is read and
            // acted on with the person's rights only. A state the recovery
            // brought back: its lock is refused as the start's, at once.
            try {
                if (!product) product.reset(new YActAsProductPerson(folder, YActAsProductPerson::kWholeRun));
                if (!hold) hold.reset(new YInstallLock(folder));
            } catch (const YInstallLockRefused& e) {
                return RefusedAtStart(e, YString());
            }
            if (YSetupFirstArgumentIs(arguments, "update")) return RunUpdateSearch();
            // "root" alone still counts as an argument here, as the
            // relaunched run always had one.
            if (hadArguments && (YSetupFirstArgumentIs(arguments, "updatesetup") ||
                                 YSetupKeywordIs(YPath::RemoveExtension(Path()), "updatesetup"))) {
                // No copy is written into a product whose uninstallation
                // has not finished.
                YRefuseUnfinishedAt(state, YString());
                return UpdateSetupCopy(Feedback());
            }
            int32 status;
            if (YSetupFirstArgumentIs(arguments, "uninstall") &&
                Feedback().AskYesNo(YTranslate("Do you want to update the software?"), YSetupFeedback::kNoParent,
                                    false))
                status = RunUpdateSearch();
            else
                status = RunUninstaller();
            CloseWindows();
            return status;
        }

        if (!CheckIntegrity(Feedback())) return kSetupCorruptDeclined;
        try {
            LoadSetupDefinition();
            YSetupDefinition::CheckPathMacros(definition_);
            RefuseLocalReleaseAhead(definition_);
            RefuseLocalUnreadRelease(definition_);
        } catch (YException& e) {
            Feedback().ShowError(e.Message(), YSetupFeedback::kNoParent);
            CloseWindows();
            return kSetupRefused;
        }
        hold.reset();
        int32 status;
        if (definition_.HasSubItem(YString("downloadinformation")))
            status = RunWebDownloader();
        else if (definition_.HasSubItem(YString("updateinformation")))
            status = RunUpdateInformation();
        else {
            YFinishKilledRuns(definition_, Feedback());
            status = RunWizard();
        }
        CloseWindows();
        return status;
    } catch (YException& e) {
        Feedback().ShowError(e.Message(), YSetupFeedback::kNoParent);
        CloseWindows();
        return kSetupFailed;
    } catch (const YSetupNoWindows& e) {
        Feedback().ShowError(e.Message(), YSetupFeedback::kNoParent);
        CloseWindows();
        return e.Status();
    }
}

int32 YSetupApplication::RefusedAtStart(const YInstallLockRefused& refusal, const YString& installerFolder) {
    YString text = refusal.Message();
    // Without an installed copy here, the start's lock guards the folder
    // that holds the installer, where a run cut short is finished.
    if (installerFolder.Length() > 0 && !refusal.Busy())
        text = YInstallLockRefused::NoPlace(YFormat::Create(YTranslate("\"{0}\", the folder that holds this "
                                                                       "installer, where it finishes a run that was "
                                                                       "cut short"))
                                                .Arg(installerFolder)
                                                .GetResult(),
                                            refusal.Reason());
    // A script plays no answer to a box before the first window: the run
    // says why on its error line and ends at once.
    if (ScriptPlays())
        YSetupPrintError(text);
    else
        Feedback().ShowError(text, YSetupFeedback::kNoParent);
    CloseWindows();
    return kSetupFailed;
}

int32 YSetupApplication::RunMode(YSetupMode mode) {
    // The modes over the state in the current folder hold its product, also
    // when the wizard goes on to the update search.
    std::unique_ptr<YInstallLock> hold;
    if (mode == YSetupMode::kUninstaller || mode == YSetupMode::kUpdateSearch)
        hold.reset(new YInstallLock(YFile::GetCurrentDirectory()));
    if (YSetupModeFunction function = modes_.Get(mode)) return function(*this);
    Feedback().ShowError(YFormat::Create(YTranslate("{0} is not available in this build."))
                             .Arg(YTranslate(YSetupModeName(mode)))
                             .GetResult(),
                         YSetupFeedback::kNoParent);
    return kSetupRefused;
}

void YSetupApplication::MigrateFolders(YSetupFeedback& feedback) {
    const YString shared = YFileSupport::FromSystem(YPlatform::ResolveSystemPath("/Users/Shared/AppData"));
    if (YFile::IsDirectory(shared)) MoveFolder(shared, 0, feedback);

    const YString appData = YFile::GetAbsolutePath(YString("~/AppData"));
    if (!YFile::IsDirectory(appData)) return;
    MoveFolder(appData, 1, feedback);
    const YString menu = YFile::GetAbsolutePath(YString("~/Menu"));
    if (YFile::IsDirectory(menu)) MoveFolder(menu, 7, feedback);
    const YString tmp = YFile::GetAbsolutePath(YString("~/tmp"));
    if (YFile::IsDirectory(tmp)) {
        try {
            YFile::RemoveDirectory(tmp);
        } catch (YException&) {
            // Not empty or busy: it stays.
        } catch (...) {
            LogSystemException("TMP remove");
        }
    }
}

YString YSetupApplication::DefinitionPath() const {
    const YString bundled = YFile::JoinPath(Path(), kBundledDefinition);
    if (YFile::Exists(bundled)) return bundled;
    return YFile::JoinPath(YFile::GetCurrentDirectory(), kDefinitionName);
}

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

void YSetupApplication::LoadDownloadedDefinition(const YString& path) {
    definitionFile_.Open(path, YFileStream::kRead);
    LoadDefinitionFrom(definitionFile_);
}

void YSetupApplication::LoadVerifiedDefinition(std::unique_ptr<YStream> file) {
    verifiedDefinition_ = std::move(file);
    definitionStream_ = verifiedDefinition_.get();
    definition_.LoadIndex(*verifiedDefinition_);
}

int32 YSetupApplication::RunMD5Tool(YSetupFeedback& feedback) {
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

        file.Close();
        // A checksum file is never left half-written.
        YLibraryInternals::ReplaceFileWith(name + YString(kChecksumSuffix),
                                           [&](YStream& checksum) { checksum.WriteLine(digest); });

        feedback.SetClipboardText(digest);
        feedback.ShowText("Resulting MD5 hash is", digest);
    } catch (YException& e) {
        feedback.ShowError(e.Message(), YSetupFeedback::kNoParent);
        return kSetupFailed;
    }
    return kSetupDone;
}

bool YSetupApplication::CheckIntegrity(YSetupFeedback& feedback) {
    YSetupProgressGuard progress(feedback);
    const YString definition = DefinitionPath();
    YString recorded;
    try {
        YFileStream checksum;
        checksum.Open(definition + YString(kChecksumSuffix), YFileStream::kRead);
        recorded = YStream::ReadTextLine(checksum);
    } catch (YException&) {
        // Without a recorded checksum there is nothing to compare.
        return true;
    } catch (...) {
        LogSystemException("No md5 is available.");
        return true;
    }

    YString digest;
    try {
        YFileStream file;
        file.Open(definition, YFileStream::kRead);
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
        digest = YMD5StreamHex(md5);
    } catch (YException&) {
        // A checksum beside a definition that cannot be read: the installer
        // is damaged, so the user is asked as for a mismatch.
        feedback.HideProgress();
        digest = YString();
    } catch (...) {
        LogSystemException("No md5 is available.");
        return true;
    }
    if (digest.Length() > 0 && recorded.Length() == digest.Length() &&
        YString::CompareNoCase(digest, 0, recorded, 0, 0x7FFFFFFF) == 0)
        return true;
    return feedback.AskYesNo(YTranslate("We are very sorry, but the installer is corrupt. It is strongly "
                                        "recommended to download it again.\n\nDo you want to try to install "
                                        "the software anyway?"),
                             YSetupFeedback::kNoParent, false);
}

bool YSetupApplication::DownloadInstaller(YSetupFeedback& feedback, int32* status) {
    YSetupProgressGuard progress(feedback);
    // A started program, a file downloaded whole that the user runs later,
    // or a run the user stopped or declined, ends the road here; a failure
    // has shown its box.
    int32 ended = kSetupFailed;
    try {
        YWebDownloader downloader(*definition_.GetRequiredSubItem("downloadinformation"), feedback);
        // Administrator rights download only what the maker signed.
        std::string key;
        YWebDownloader::MakerKeyOf(definition_, &key);
        const bool administratorRights = AdministratorsRun();
        downloader.SetMakerKey(key, administratorRights);
        const YString ownRelease = definition_.GetAttribute(YString("time"), YString());
        downloader.SetJudge([&key, &ownRelease](YLargeResourceLibrary& definition,
                                                const YSignedDownload::Statement& statement) {
            YJudgeDownloadedDefinition(definition, statement);
            YJudgeInstalledKey(definition, key, ownRelease);
        });
        const YWebDownloader::Outcome outcome = downloader.Run();
        if (outcome == YWebDownloader::kRunDefinition) {
            // From here on a failure is the downloaded definition's.
            ended = kSetupRefused;
            // The signed download is loaded as it was checked, not from the
            // copy beside the installer.
            if (std::unique_ptr<YStream> verified = downloader.TakeVerifiedFile()) {
                LoadVerifiedDefinition(std::move(verified));
                fromNetwork_ = administratorRights;
                webKey_ = key;
                webRelease_ = ownRelease;
            } else
                LoadDownloadedDefinition(downloader.TargetPath());
            YSetupDefinition::CheckPathMacros(definition_);
            // The window stays up while the wizard runs.
            progress.Release();
            return true;
        }
        if (outcome == YWebDownloader::kStarted || outcome == YWebDownloader::kDownloaded) ended = kSetupDone;
        if (outcome == YWebDownloader::kEnded) ended = kSetupLeft;
    } catch (YException& e) {
        feedback.ShowError(e.Message(), YSetupFeedback::kNoParent);
    }
    if (status != nullptr) *status = ended;
    return false;
}

bool YSetupApplication::CopySetupBundle(const YString& bundle, const YString& target, int32 attempts,
                                        int32 pause, YString* failure) {
    YList<YString> exclusions;
    exclusions.Add(kCopyExclusion);
    const std::string whole = YRun::SystemText(YFile::GetAbsolutePath(target));
    std::string parent;
    std::string name;
    YRun::Split(whole, &parent, &name);
    for (int32 attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) YSleepMs(pause);
        // The copy this attempt made, removed when the attempt fails.
        YString made;
        try {
            YPlatform::SafeFolder folder;
            if (const int error = folder.Open(parent, parent, false, 0)) YRun::FailCreate(parent, error);
            // An entry under a work name that this attempt did not make is
            // the person's, whatever left it: it stays, and a free name is
            // taken instead.
            const std::string fresh = YRun::FreeWorkName(folder, name, YRun::kNew, whole);
            if (const int error = folder.MakeFolder(fresh, 0755)) YRun::FailCreate(folder.Join(fresh), error);
            made = YFileSupport::FromSystem(folder.Join(fresh));
            YFile::Copy(bundle, made, exclusions);
            try {
                YFile::SetAttributes(YFile::JoinPath(made, "Contents/MacOS/setup.bin"), 0755);
            } catch (YException&) {
            } catch (...) {
                LogSystemException("Set setup attributes");
            }
            YPlatform::FileInfo info;
            const bool replacing = folder.Info(name, &info) != ENOENT;
            const std::string old = replacing ? YRun::FreeWorkName(folder, name, YRun::kOld, whole) : name + YRun::kOld;
            try {
                YRun::PutInPlace(folder, whole, name, replacing, fresh, old);
            } catch (...) {
                YPlatform::FileInfo put;
                if (replacing && folder.Info(name, &put) == ENOENT) folder.Rename(old, name, false);
                throw;
            }
            made = YString();
            if (replacing) {
                try {
                    YFile::DeleteTree(YFileSupport::FromSystem(folder.Join(old)));
                } catch (YException&) {
                    // The new copy is in place; the old one stays beside it.
                }
            }
            return true;
        } catch (YException& e) {
            if (failure != nullptr) *failure = e.Message();
        }
        try {
            if (made.Length() > 0) YFile::DeleteTree(made);
        } catch (YException&) {
        }
    }
    return false;
}

int32 YSetupApplication::UpdateSetupCopy(YSetupFeedback& feedback) {
    YSetupProgressGuard progress(feedback);
    feedback.OpenProgress(YTranslate("Updating the installer..."), 0, 1, false);
    const YString target = YFile::JoinPath(YFile::GetCurrentDirectory(), kInstalledCopy);
    YString failure;
    const bool copied = CopySetupBundle(Path(), target, kCopyAttempts, copyPause_, &failure);
    feedback.HideProgress();
    if (copied) return kSetupDone;
    feedback.ShowError(YFormat::Create(YTranslate("The installer in \"{0}\" could not be updated.\n\n{1}"))
                           .Arg(target)
                           .Arg(failure)
                           .GetResult(),
                       YSetupFeedback::kNoParent);
    return kSetupFailed;
}
