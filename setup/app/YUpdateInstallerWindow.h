#pragma once

#include <exception>
#include <vector>

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YListBox.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupProgress.h"
#include "setup/app/YWorkerWatch.h"
#include "setup/engine/YUpdateInstaller.h"

class YButton;
class YContainer;
class YLayoutSwitch;
class YProgressBar;
class YSetupApplication;
class YSetupFeedback;
class YStatic;
class YStaticMultiLine;

// The window that shows what the update server offers for the installed
// product, lets the user tick the optional packages, and hosts the
// processing thread that downloads and installs them. With an update
// element it describes that one update and installs it from the stream the
// caller sets (localPackageStream).
class YUpdateInstallerWindow : public YWindow, public YUpdateInstaller {
public:
    // A list box whose rows show the window's updates or packages; every
    // refresh rebuilds them, keeping each element's tick.
    class ListBoxType : public YListBox {
    public:
        ListBoxType(YControl* parent, const YString& id, YList<YXmlItem*>* elements);
        void UpdateLayout() override;
        // Whether the row of the index-th element is ticked.
        bool IsTicked(int32 index);

        YList<YXmlItem*>* elements;

    private:
        // The element each row was built from.
        std::vector<YXmlItem*> rowElements_;
    };

    // The search's worker: LoadUpdateIndex off the user-interface thread,
    // so that the window answers the person while the server is asked.
    class SearchThread : public YThread {
    public:
        ~SearchThread() override;
        YUpdateInstallerWindow* window = nullptr;

    protected:
        int32 Thread() override;
    };

    // Loads "setup.state" from the current folder (YUpdateInstaller); the
    // feedback shows the engine's boxes, also from the processing thread.
    YUpdateInstallerWindow(YSetupFeedback& feedback, YXmlItem* updateElement);
    // Stops and joins the search and processing threads before the
    // controls go, cutting off a download in hand.
    ~YUpdateInstallerWindow() override;

    // Starts the search for updates (the engine's LoadUpdateIndex) on its
    // own thread and shows "Searching for updates..." until it ends; the
    // window's modal loop (ShowModal) serves the person meanwhile, and Exit
    // asks and then ends the search at once. The search's end fills both
    // lists and the summary and shows them; it ends the modal loop with 1
    // when nothing is offered (the person has been told), when the search
    // failed (ThrowSearchFailure), or unless keepAfterSearch.
    void StartSearch();
    // After the modal loop: what ended the search with a failure is thrown
    // here; nothing when it found something or nothing, or the person left.
    void ThrowSearchFailure();
    void OnSearchFinished(YOnThreadNotifyParams* params);
    // The count to install, the install button and the summary table.
    void UpdateSummary();

    void OnListChanged(YOnItemParams<YListBoxItem*>* params);
    void OnInstall(YOnClickParams* params);
    void OnClose(YOnClickParams* params);
    // The processing's end, once, whether its notification or the timer
    // finds it first.
    void OnInstallFinished(YOnThreadNotifyParams* params);
    // Looks whether the processing thread has ended.
    void OnTimer() override;

    bool IsPackageMarked(int32 index) override;
    void OnItemStarting(YXmlItem& item) override;

    // The row text of an element: size, date, name and description.
    static YString RowMarkup(const YXmlItem& element);

    YButton* installButton = nullptr;
    YButton* exitButton = nullptr;
    YLayoutSwitch* switchLayout = nullptr;
    YContainer* settings = nullptr;
    YContainer* processing = nullptr;
    YStaticMultiLine* summaryText = nullptr;
    YStatic* processingText = nullptr;
    YStatic* fileInfoText = nullptr;
    YProgressBar* totalProgress = nullptr;
    YProgressBar* fileProgress = nullptr;
    ListBoxType* updatesList = nullptr;
    ListBoxType* packagesList = nullptr;
    YXmlItem* updateElement = nullptr;
    // Items the processing thread began; read after its end.
    int32 itemsStarted = 0;
    // The item count when the installation started.
    int32 itemsAsked = 0;
    bool processingStarted = false;
    // The search runs: from StartSearch until its end was taken.
    bool searching = false;
    // The search found updates or packages to offer.
    bool offered = false;
    // The person closed the window while the search ran.
    bool searchLeft = false;
    // Whether the window's loop goes on with the lists once something is
    // offered (else it ends, for a caller that cannot show them).
    bool keepAfterSearch = true;
    // Every item asked for was installed and no error stopped the run.
    bool installedAll = false;
    // While a box of OnClose is open, the end of the processing waits for
    // it: a box closing over this window would clear its modal result.
    bool closeBoxOpen = false;
    bool finishWaiting = false;
    // How the person's road through the window ended (YSetupExitStatus):
    // kSetupFailed when the search or the installation failed, kSetupLeft
    // when the window was closed before anything was installed (during the
    // search, or cutting off the first download), else kSetupDone (also
    // when nothing was offered).
    int32 ExitStatus() const;
    // The engine's texts, and its bar of the item being installed on the
    // file bar (the total bar counts items, see OnItemStarting).
    YSetupProgress progressSink;

private:
    void StopThread();
    // The search thread's body.
    void Search();

    std::exception_ptr searchFailure_;
    // Why the search thread could not start; empty when it did.
    YString searchStartFailure_;
    SearchThread searchThread_;
    // From the processing's start until its end has been handled.
    YWorkerWatch watch_{*this, processingThread};
    YWorkerWatch searchWatch_{*this, searchThread_};
};

// The update search mode: the update window over the current folder's
// "setup.state", searching and then showing what is offered in one modal
// loop; where nobody sees the windows, the loop ends after the search and an
// offer needs windows (YRequireWindows). Answers the window's ExitStatus.
int32 YRunUpdateManager(YSetupApplication& application);
// The update-information mode: the window in its single-update form installs
// the definition's "updateinformation" from the definition's own stream into
// the product folder, after which this installer becomes the product's copy.
// Answers kSetupDone once both are done, kSetupLeft when the window was
// closed before installing, else kSetupFailed.
int32 YRunUpdateInformationMode(YSetupApplication& application);
