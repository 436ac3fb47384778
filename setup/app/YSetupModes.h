#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YSetupApplication;

// The modes that YSetupApplication::Run chooses but that are carried out
// elsewhere: each is a function bound into the application's mode table by
// the program's start-up (YSetupMain.cpp). A mode reads what it needs from
// the application (its definition, its feedback, its arguments), reports
// its failures itself or by throwing YException, which Run's outer handler
// shows, and answers how the person's road ended (YSetupExitStatus), which
// becomes the run's exit status. The current folder is the folder that
// holds the bundle.
enum class YSetupMode : int32 {
    // Not installed, neither "downloadinformation" nor "updateinformation":
    // the setup wizard over the loaded definition.
    kWizard,
    // Not installed, "updateinformation": the installer of one update.
    kUpdateInformation,
    // Installed copy, "update" (or "uninstall" answered Yes): the update
    // installer window over "setup.state".
    kUpdateSearch,
    // Installed copy, any other argument: the uninstall window over
    // "setup.state".
    kUninstaller,
    // Not installed, "downloadinformation": downloads the real installer.
    kWebDownloader,
};

constexpr int32 kSetupModeCount = 5;

typedef int32 (*YSetupModeFunction)(YSetupApplication& application);

// The English name of a mode, as the notice of an unbound mode gives it.
const char* YSetupModeName(YSetupMode mode);

// The run's arguments and keywords compare as whole texts without regard
// to case.
bool YSetupKeywordIs(const YString& text, const char* keyword);
bool YSetupFirstArgumentIs(const YList<YString>& arguments, const char* keyword);

// The table of mode functions; an entry left empty makes the mode tell the
// user that this build cannot run it.
struct YSetupModeTable {
    YSetupModeFunction functions[kSetupModeCount] = {};

    void Bind(YSetupMode mode, YSetupModeFunction function) { functions[int32(mode)] = function; }
    YSetupModeFunction Get(YSetupMode mode) const { return functions[int32(mode)]; }
};
