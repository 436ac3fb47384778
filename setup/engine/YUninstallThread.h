#pragma once

#include "app/YThread.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallLog.h"

// The worker that removes an installed product while the uninstall window
// shows it: replays every install log of the loaded "setup.state" in
// uninstall mode, removes the shortcuts, then deletes "setup.state", the
// installer copy "setup.app" and the main folder when it is empty.
//
// Failed deletions and folder removals, and a shortcut removal that fails in
// both menu folders, are counted in context.failures and the run goes on.
// Any other failure ends the body (the thread absorbs it) with the failures
// counted so far; the owner's end handler words its note by that count.
class YUninstallThread : public YThread {
public:
    YUninstallThread() = default;
    // Waits for a running body to end, then releases the copy buffer.
    ~YUninstallThread() override;

    // --- Inputs, borrowed; set before Start ---
    // The root of the loaded "setup.state".
    YXmlItem* state = nullptr;
    // Its "mainpath".
    YString mainFolder;
    // The folder the state was loaded from; empty: the current folder. The
    // state is refused unless its "mainpath" is this folder and mainFolder.
    YString stateFolder;

    // The run's counters; read failures after the end notification.
    YInstallContext context;
    // From the state's "adminrights" when the body starts.
    bool adminRights = false;

protected:
    // Always 0.
    int32 Thread() override;
};
