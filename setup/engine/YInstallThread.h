#pragma once

#include "app/YThread.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "setup/engine/YInstallRequest.h"

class YInstallProgress;

// The worker that performs an installation while the wizard's processing
// page shows it: resolves each component's folder, writes every file, copies
// the running bundle into the main folder as "setup.app" without its setup
// definition, creates the shortcuts and, last of all, writes "setup.state",
// so that an interrupted installation never looks installed.
//
// The owner fills the inputs, adds its handler to NotifyEvent() with its
// event processor set, and starts the thread; the handler reads errorText,
// which stays empty on success. The body does not look at the terminate
// flag: stopping it waits for the whole run.
class YInstallThread : public YThread {
public:
    YInstallThread() = default;
    // Waits for a running body to end.
    ~YInstallThread() override;

    // --- Inputs; set before Start ---
    // The wizard's choices, the definition they amend included.
    YInstallRequest request;
    // The product's main folder.
    YString mainFolder;
    // The page's status line, item line and bars; may be null.
    YInstallProgress* progress = nullptr;

    // --- Results ---
    int32 adminRights = 0;
    // The path of "setup.app" once the run makes it, even when the run then
    // fails; empty before.
    YString setupCopyPath;
    // The person's files found where the run wrote and kept beside, under
    // these paths; the uninstallation puts them back.
    YList<YString> keptFiles;
    // The person's entries the run found under the names it gives its work
    // and its journal, beside the main folder and in it, and left there.
    YList<YString> personsEntries;
    // The shortcuts the run left out because they could not be made, each
    // as "<link>: <reason>".
    YList<YString> leftShortcuts;
    // The message of the failure that ended the run, whatever it was (out of
    // memory included); empty on success.
    YString errorText;

protected:
    // Always 0; every failure is left in errorText.
    int32 Thread() override;

private:
    void Install();
};
