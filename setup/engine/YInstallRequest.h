#pragma once

#include <string>

#include "core/YString.h"
#include "core/YTypes.h"
#include "setup/engine/YSetupPathMacros.h"

class YLargeResourceLibrary;

// What the wizard hands to the install worker: the wizard fills it while the
// person chooses, and the worker takes its own copy before it starts, so
// that nothing of the wizard is read from the worker's thread but the
// definition it amends.
struct YInstallRequest {
    // The setup definition, borrowed: its index is the document that the run
    // amends ("currentpath", "mainpath", "adminrights") and saves.
    YLargeResourceLibrary* definition = nullptr;
    // The standard folders and the folders the person chose.
    YSetupPathMacros macros;
    // 1 when the run has administrator rights.
    int32 administratorFlag = 1;
    // The running bundle's root folder, which the installation copies.
    YString modulePath;
    // The definition came from the network with administrator rights: no
    // older release is installed over a newer one (YRefuseOlderRelease).
    bool noOlderRelease = false;
    // With noOlderRelease, the key and the own release that the web
    // installer that downloaded it names: nothing is installed over a
    // product that has left that key (YRefuseProductLeftKey).
    std::string webKey;
    YString webRelease;
};
