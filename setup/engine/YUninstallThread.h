#pragma once

#include "app/YThread.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallLog.h"

// The worker that removes an installed product while the uninstall window
// shows it, as one run that never follows a link: with an install record in
// the loaded "setup.state" it removes the recorded items that nobody changed;
// without one it replays every install log in uninstall mode and removes
// the shortcuts and the installer copy "setup.app". "setup.state" goes last
// when nothing recorded is left, then the main folder when it is empty;
// while anything recorded is left, the installed copy and the links to it
// stay with the state, so that the uninstallation can be run again.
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
    // state is refused unless its "mainpath" names this folder and
    // mainFolder (YSameFolder); the run then takes the state's text.
    YString stateFolder;
    // The window's status line and progress bar; may be null.
    YInstallProgress* progress = nullptr;

    // The run's counters; read failures after the end notification.
    YInstallContext context;
    // From the state's "adminrights" when the body starts.
    bool adminRights = false;
    // What the uninstallation left because somebody changed it (a file of
    // another size or content, a link pointing elsewhere, a folder that is
    // not empty), for the end note. "setup.state" and the installed copy
    // stay while it is not empty.
    YList<YString> leftItems;
    // The bytes of path text the body held, as it committed, for the record
    // it read, the places it checked that against and the steps it took:
    // what a deep tree costs it beyond the loaded state.
    size_t heldPathBytes = 0;

protected:
    // Always 0.
    int32 Thread() override;
};
