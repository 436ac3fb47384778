#pragma once

#include "core/YTypes.h"

// The exit statuses of setup.bin. The relaunched run ("root" first) ends
// with one of these; the relaunching run ends with 1 when the relaunched
// run ended with kSetupDone and passes any other status on unchanged.
enum YSetupExitStatus : int32 {
    // The person's road ended as it should: installed, updated, uninstalled.
    kSetupDone = 0,
    // The relaunching run, after a relaunched run that ended with kSetupDone.
    kSetupRelaunched = 1,
    // A step of the input script could not run.
    kSetupScriptFailed = 3,
    // The person left on purpose (Exit, Cancel) and nothing was changed.
    kSetupLeft = 4,
    // The run failed: an error page, a failed install, update or uninstall,
    // an error box that ended the run, or an exception nothing handled.
    kSetupFailed = 5,
    // The setup definition or the installer itself was refused.
    kSetupRefused = 6,
    // There is no way to show or drive the windows (no display, no script).
    kSetupNoWindows = 7,
    // The installer is damaged and the person declined to go on (255 as the
    // process's status).
    kSetupCorruptDeclined = -1,
};
