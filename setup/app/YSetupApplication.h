#pragma once

#include "app/YLargeResourceLibrary.h"
#include "app/YModule.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"

class YSetupFeedback;

// The installer's module object. It keeps the setup definition open for the
// whole run, because the files it installs are entries of the same file.
class YSetupApplication : public YWindowsModule {
public:
    // The setup definition inside the bundle, below the module path.
    static const char* const kBundledDefinition;
    // Its name beside the bundle, and the name of a downloaded definition.
    static const char* const kDefinitionName;
    // The checksum file of the definition beside the bundle.
    static const char* const kDefinitionChecksum;
    // What the self-update copy keeps out of the installed copy.
    static const char* const kCopyExclusion;
    static constexpr int32 kCopyAttempts = 10000;
    static constexpr int32 kCopyPause = 1000;  // milliseconds
    static constexpr int32 kIntegrityBlock = 1048576;

    YSetupApplication();
    ~YSetupApplication() override;

    // Opens "Contents/Resources/setup.dat" below the module path, or else
    // "setup.dat" in the current folder, and loads its index as the setup
    // definition. Neither file: "Cannot load setup definition. The
    // installer is corrupt. Please download it again or contact support.";
    // a file that is no library throws the library's error.
    void LoadSetupDefinition();
    // Opens "setup.dat" in the current folder, as the web downloader leaves
    // it, and loads it as the setup definition.
    void LoadDownloadedDefinition();

    // The "md5" mode: digests the second argument's file ("setup.dat"
    // without one), writes the digest as a line into the file's name with
    // ".md5" appended, reports it on the console, puts it on the clipboard
    // and shows it. A failure is shown in an error box and nothing after it
    // is done.
    void RunMD5Tool(YSetupFeedback& feedback);
    // Compares the MD5 of "setup.dat" in the current folder with the first
    // line of "setup.dat.md5"; a mismatch asks whether to go on. False only
    // when the user declines; any failure counts as a match.
    bool CheckIntegrity(YSetupFeedback& feedback);
    // The web downloader mode up to the wizard: downloads the installer that
    // the definition's "downloadinformation" names (YWebDownloader). When the
    // user wants a downloaded definition run, loads it and answers true with
    // the progress window still shown: the caller runs the wizard and then
    // closes it. Otherwise the window is closed, after the error box of a
    // failure.
    bool DownloadInstaller(YSetupFeedback& feedback);
    // The "updatesetup" mode: copies the bundle over "setup.app" in the
    // current folder without the setup definition, retrying while the
    // target is busy, and makes its program executable.
    void UpdateSetupCopy();

    // The copy of UpdateSetupCopy with its attempts and pause given: true
    // when a copy succeeded.
    static bool CopySetupBundle(const YString& bundle, const YString& target, int32 attempts, int32 pause);

    YFileStream& DefinitionFile() { return definitionFile_; }
    YStream* DefinitionStream() const { return definitionStream_; }
    YLargeResourceLibrary& Definition() { return definition_; }

private:
    void LoadDefinitionFrom(YFileStream& file);

    YFileStream definitionFile_;
    YStream* definitionStream_ = nullptr;
    YLargeResourceLibrary definition_;
};
