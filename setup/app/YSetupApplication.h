#pragma once

#include <memory>
#include <string>

#include "app/YLargeResourceLibrary.h"
#include "app/YModule.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"
#include "setup/app/YSetupConsoleFeedback.h"
#include "setup/app/YSetupDialogFeedback.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupModes.h"

class YSetupFeedback;

// Thrown where a window would wait for a person but nobody can see or drive
// it: the run's boxes are console lines (no window manager, or headless
// without an input script). Not a YException, so that no mode mistakes it for
// its own failure; Run reports it and ends with its status: kSetupNoWindows,
// or kSetupFailed when the window system failed to start.
class YSetupNoWindows {
public:
    explicit YSetupNoWindows(const YString& message, int32 status = kSetupNoWindows)
        : message_(message), status_(status) {}
    const YString& Message() const { return message_; }
    int32 Status() const { return status_; }

private:
    YString message_;
    int32 status_;
};

// Whether nobody sees the windows of a run with this feedback: its boxes are
// the console's lines.
bool YNobodySeesWindows(YSetupFeedback& feedback);
// Throws YSetupNoWindows, saying in one line what is missing and how to run
// setup.bin instead, when nobody sees the windows; when the window system
// of the run failed to start (no memory, no thread), saying that instead,
// with kSetupFailed. Called before a window that waits for a person is made
// or run modally.
void YRequireWindows(YSetupFeedback& feedback);

class YInstallLockRefused;

// The installer's module object. It keeps the setup definition open for the
// whole run, because the files it installs are entries of the same file.
class YSetupApplication : public YWindowsModule {
public:
    // The setup definition inside the bundle, below the module path.
    static const char* const kBundledDefinition;
    // Its name beside the bundle, and the name of a downloaded definition.
    static const char* const kDefinitionName;
    // What the name of a checksum file adds to the name of its file.
    static const char* const kChecksumSuffix;
    // What the self-update copy keeps out of the installed copy.
    static const char* const kCopyExclusion;
    // The installed copy of the installer beside "setup.state".
    static const char* const kInstalledCopy;
    // The line that tells of an exception that is not the framework's.
    static const char* const kFatalFailure;
    static constexpr int32 kCopyAttempts = 10;
    static constexpr int32 kCopyPause = 1000;  // milliseconds
    static constexpr int32 kIntegrityBlock = 1048576;

    YSetupApplication();
    ~YSetupApplication() override;

    // Chooses the mode of the process and runs it: relaunches itself with
    // administrator rights ("root" followed by this run's arguments) unless
    // the first argument is "root", which is then dropped; moves the folders
    // of an older layout; then the MD5 tool ("md5"), or, from the folder that
    // holds the bundle, the modes of an installed copy (beside
    // "setup.state": "update", "updatesetup" or a bundle named so,
    // "uninstall" with its question, else the uninstaller) or of a fresh
    // installer (integrity check, definition, then the web downloader, the
    // update-information mode or the wizard). Answers a YSetupExitStatus:
    // the mode's own status; after a relaunch the relaunched run's status,
    // with kSetupRelaunched in place of kSetupDone; -1 when the user
    // declines a corrupt installer (kSetupCorruptDeclined); kSetupRefused
    // when the definition cannot be loaded or names folders that nothing
    // defines (YSetupDefinition::CheckPathMacros); kSetupFailed after a
    // YException, which is shown, and after any other exception, which is
    // told in the line kFatalFailure. Only the loop guard's failure of a
    // script leaves it, for main to report.
    int32 Run() override;

    // Where boxes and progress go: the dialogs while this module's window
    // manager runs and someone sees it (YLIB_WS names a display form, or an
    // input script plays), else the console; unless set (not owned; null
    // restores that choice).
    YSetupFeedback& Feedback() { return *feedback_; }
    void SetFeedback(YSetupFeedback* feedback) { feedback_ = feedback ? feedback : &consoleFeedback_; }
    // The mode functions that Run calls.
    YSetupModeTable& Modes() { return modes_; }
    // 1 exactly when this run has administrator rights: it is the relaunched
    // "root" run or runs as root. Set by Run.
    int32 AdminRights() const { return adminRights_; }
    // The definition is the web downloader's signed one, taken with
    // administrator rights.
    bool FromNetwork() const { return fromNetwork_; }
    // With FromNetwork, the key and the own release the web installer names.
    const std::string& WebKey() const { return webKey_; }
    const YString& WebRelease() const { return webRelease_; }
    void SetAdminRights(int32 rights) { adminRights_ = rights; }

    // The modes that other parts carry out, through the mode table.
    int32 RunWizard() { return RunMode(YSetupMode::kWizard); }
    int32 RunUpdateInformation() { return RunMode(YSetupMode::kUpdateInformation); }
    int32 RunUpdateSearch() { return RunMode(YSetupMode::kUpdateSearch); }
    int32 RunUninstaller() { return RunMode(YSetupMode::kUninstaller); }
    int32 RunWebDownloader() { return RunMode(YSetupMode::kWebDownloader); }
    // Calls the bound function and answers its status; an unbound mode tells
    // the user in an error box that this build cannot run it and answers
    // kSetupRefused.
    int32 RunMode(YSetupMode mode);

    // Moves the folders of an older layout: "/Users/Shared/AppData" (below
    // the root folder) into system folder 0; "~/AppData" into system folder
    // 1 and then "~/Menu" into system folder 7 and an empty "~/tmp" removed.
    // A move that fails is shown in an error box and the next one follows.
    void MigrateFolders(YSetupFeedback& feedback);

    // The definition Run loads: "Contents/Resources/setup.dat" below the
    // module path when it exists, else "setup.dat" in the current folder.
    YString DefinitionPath() const;
    // Opens "Contents/Resources/setup.dat" below the module path, or else
    // "setup.dat" in the current folder, and loads its index as the setup
    // definition. Neither file: "Cannot load setup definition. The
    // installer is corrupt. Please download it again or contact support.";
    // a file that is no library throws the library's error.
    void LoadSetupDefinition();
    // Opens the definition the web downloader left at path, whatever its
    // name, and loads it as the setup definition.
    void LoadDownloadedDefinition(const YString& path);
    // Loads the web downloader's signed and verified file as the setup
    // definition, keeping it for the run.
    void LoadVerifiedDefinition(std::unique_ptr<YStream> file);

    // The "md5" mode: digests the second argument's file ("setup.dat"
    // without one), writes the digest as a line into the file's name with
    // ".md5" appended (replaced in one step, 33 bytes), reports it on the
    // console, puts it on the clipboard and shows it: kSetupDone. A failure
    // is shown in an error box, nothing after it is done: kSetupFailed.
    int32 RunMD5Tool(YSetupFeedback& feedback);
    // Compares the MD5 of DefinitionPath() with the first line of the
    // checksum file beside it; a mismatch asks whether to go on. Without a
    // checksum file (or with an empty one) there is nothing to compare and
    // the answer is true; a definition that cannot be read is a mismatch.
    // False only when the user declines.
    bool CheckIntegrity(YSetupFeedback& feedback);
    // The web downloader mode up to the wizard: downloads the installer that
    // the definition's "downloadinformation" names (YWebDownloader). When the
    // user wants a downloaded definition run, loads it and answers true with
    // the progress window still shown: the caller runs the wizard and then
    // closes it. Otherwise the window is closed, after the error box of a
    // failure, and status (when given) says how the road ended: kSetupDone
    // when a downloaded program was started or the whole file is left for
    // the user to run later, kSetupLeft when the user stopped or declined,
    // kSetupRefused when the downloaded definition cannot be loaded or used,
    // kSetupFailed after another failure and at a file larger than the
    // mirror says.
    bool DownloadInstaller(YSetupFeedback& feedback, int32* status = nullptr);
    // The "updatesetup" mode: replaces "setup.app" in the current folder by
    // a copy of the bundle without its setup definition, under a progress
    // window: kSetupDone; the last failure is shown in an error box:
    // kSetupFailed.
    int32 UpdateSetupCopy(YSetupFeedback& feedback);
    // The pause between its attempts (kCopyPause; tests shorten it).
    void SetCopyPause(int32 milliseconds) { copyPause_ = milliseconds; }

    // The copy of UpdateSetupCopy with its attempts and pause given: the
    // bundle is copied beside the target as "<target>.ysetup-new" (or the
    // first free name after it: an entry there is the person's and stays),
    // its program made 0755, and put in the target's place, so that a
    // running copy of the old program does not block it. True when an
    // attempt succeeded; otherwise failure holds the last error.
    static bool CopySetupBundle(const YString& bundle, const YString& target, int32 attempts, int32 pause,
                                YString* failure);

    YFileStream& DefinitionFile() { return definitionFile_; }
    YStream* DefinitionStream() const { return definitionStream_; }
    YLargeResourceLibrary& Definition() { return definition_; }
    // The product the run works on as its start decided it, once, before
    // its windows (and whether the rights are given up for it): the
    // installed copy's folder, or the main folder the update's definition
    // names or the wizard's folders page resolves, absolute; empty where
    // the start named none (a download, a definition it could not read).
    const YString& ProductFolder() const { return productFolder_; }

private:
    // The start decides the product and starts the windows between its
    // steps, and tells a refusal of its locks as the modes do.
    friend class YRunStart;

    // Run without the handling of exceptions that no mode handled.
    int32 RunModes();
    void LoadDefinitionFrom(YFileStream& file);
    // Creates the global window manager for this module; the boxes become
    // dialogs when it runs and is seen. When it cannot be made, the boxes
    // stay the console's and the failure, unless it is a window-system form
    // that cannot be used, is kept for YRequireWindows to tell.
    void StartWindows();
    // Shuts it down; the boxes go back to the console.
    void CloseWindows();
    // The same after a failure: a further failure of its own is dropped.
    void CloseWindowsQuietly();
    // The start refused by the lock of its folder's product (or, with
    // installerFolder, of the folder holding the installer): the message,
    // and the failure status at once.
    int32 RefusedAtStart(const YInstallLockRefused& refusal, const YString& installerFolder);

    YFileStream definitionFile_;
    std::unique_ptr<YStream> verifiedDefinition_;
    bool fromNetwork_ = false;
    std::string webKey_;
    YString webRelease_;
    YStream* definitionStream_ = nullptr;
    YLargeResourceLibrary definition_;
    YSetupConsoleFeedback consoleFeedback_;
    YSetupDialogFeedback dialogFeedback_;
    YSetupFeedback* feedback_ = &consoleFeedback_;
    YSetupModeTable modes_;
    int32 adminRights_ = 0;
    YString productFolder_;
    int32 copyPause_ = kCopyPause;
};
