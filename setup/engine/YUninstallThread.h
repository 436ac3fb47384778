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
// the shortcuts and the installer copy "setup.app". What stays on purpose
// (the person's, keptItems) does not keep the product: "setup.state" goes
// last, then the main folder when it is empty. What runs the uninstallation
// again goes last: the installed copy after the product's other items, the
// state's backup after the copy, the link that starts its uninstaller after
// the backup. While an item could not go (leftItems), what comes after it
// stays with the state, marked unfinished, so that the uninstallation can
// be run again (copyStays and shortcutStays say which road is there).
//
// Items of the product's that could not be deleted (leftItems), and without
// a record failed removals and a shortcut removal that fails in both menu
// folders, are counted in context.failures and the run goes on.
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
    // The items of the product's the uninstallation could not delete (a
    // refused file, a folder it may not change), for the end note; while it
    // is not empty "setup.state", marked unfinished, stays with the
    // installed copy and its uninstaller's link. Once the run committed,
    // also the folders holding nothing but folders that it cannot tell it
    // made (harmless).
    YList<YString> leftItems;
    // What it left on purpose, where it was: the person's files (changed
    // since the installation, put back, or made in the product's folders),
    // and the files the definition keeps there. They do not keep the
    // product.
    YList<YString> keptItems;
    // What the record names that the product never installed and this run
    // could not delete: entries of someone else's (another user's, another
    // product's), which a hand-edited state may name. They stay, and keep
    // the state unfinished until the lines that name them go from it.
    YList<YString> othersItems;
    // The product ended: its state goes with the run.
    bool finished = false;
    // Once it ended unfinished, what runs the uninstallation again is
    // there: the installed copy's program, and a link that starts its
    // uninstaller.
    bool copyStays = false;
    bool shortcutStays = false;
    // The bytes of path text the body held, as it committed, for the record
    // it read, the places it checked that against and the steps it took:
    // what a deep tree costs it beyond the loaded state.
    size_t heldPathBytes = 0;

    // Runs the uninstallation in the calling thread; what ends it is
    // thrown (the thread's body absorbs it).
    void Uninstall();
    // Each item that could not go on a line of its own after a line feed,
    // followed by the person's entries it holds, which stay: deleting the
    // item would take them too.
    YString LeftLines() const;
    // Where an item that could not go holds the person's entries, the
    // sentence (after a space) that says to delete only the product's
    // there; else empty.
    YString HeldNote() const;
    // The paragraph that names othersItems and the road past them, starting
    // with two line feeds; empty when there are none. finish: how the
    // uninstallation is run again.
    YString OthersNote(const YString& finish) const;

protected:
    // Always 0.
    int32 Thread() override;
};
